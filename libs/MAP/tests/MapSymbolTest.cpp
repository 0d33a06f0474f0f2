// Point symbols: the point style table's rows, row defaults and outer default, the chart's
// override codes, the NOAA and IALA buoy tables, marine lights by sectors and colour, and
// the stations of marine series, in the order the lookup decides.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "MAP_Symbol.h"
#include "MPL_MapFeatures.h"
#include "TLX_MapDrawFixture.h"

namespace map_symbol_test {

TEST(MapSymbol, DefaultSymbolsByTypeAndSubtype) {
  struct Case_t {
    unsigned short type;
    unsigned char subtype;
    int index;
  };
  Case_t const cases[] = {
      {0x0016, 0x05, 45},  {0x0016, 0x30, 47}, {0x9999, 0x00, 1},   {0x002F, 0x0F, 79},  {0x013B, 0x01, 0},
      {0x0145, 0x00, 163}, {0x001B, 0x16, 62}, {0x001B, 0x00, 47},  {0x0012, 0x07, 135}, {0x0106, 0x00, 0},
      {0x010C, 0x07, 147}, {0x002B, 0x01, 16}, {0x0110, 0x1E, 12},  {0x0102, 0x03, 88},  {0x0102, 0x10, 83},
      {0x0102, 0x18, 97},  {0x0102, 0x19, 88}, {0x0103, 0x01, 0},   {0x0103, 0x03, 87},  {0x0107, 0x0F, 292},
      {0x0107, 0x0D, 1},   {0x0145, 0x0F, 1},  {0x0145, 0x10, 1},   {0x0072, 0x00, 162}, {0x0057, 0x00, 29},
      {0x0056, 0x00, 1},   {0x0144, 0x02, 0},  {0x0137, 0x0C, 33},  {0x0059, 0x04, 81},  {0x0066, 0x16, 143},
      {0x0000, 0x00, 1},   {0xFFFF, 0xFF, 1},   {0x01FF, 0x00, 1},   {0x0200, 0x05, 1},   {0x0016, 0xFF, 47}};
  for (Case_t const& c : cases) {
    EXPECT_EQ(map::LookupDefaultSymbolImage(c.type, c.subtype), c.index) << std::hex << c.type << "/" << int(c.subtype);
  }
}

// The drawing lookup reads a flat copy of the point style table: it must give what the
// two-level table gives for every type and subtype (all subtypes of every type up to past
// the flat rows, a spread of subtypes for every other type).
TEST(MapSymbol, TheFlatLookupGivesThePlainTablesIndexForEveryType) {
  std::size_t differences = 0;
  for (unsigned type = 0; type <= 0xFFFF; ++type) {
    bool const every = type < 2 * map::symbol_flat::gcTypes;
    for (unsigned s = 0; s < 256; s += every ? 1 : 17) {
      auto const t = static_cast<unsigned short>(type);
      auto const sub = static_cast<unsigned char>(s);
      int const plain = map::symbol_flat::PlainLookup(t, sub);
      if (map::LookupDefaultSymbolImage(t, sub) != plain && ++differences <= 5) {
        ADD_FAILURE() << std::hex << type << "/" << s << ": " << std::dec << map::LookupDefaultSymbolImage(t, sub)
                      << " against " << plain;
      }
    }
  }
  EXPECT_EQ(differences, 0u);
}

// The first lookups of a process fill the flat table: threads that look up at once, before
// anything filled it, each get the plain table's answers (each waits for the one fill, which
// is published once it is whole). Run alone, in a process of its own; among other tests the
// table is filled already.
TEST(MapSymbolAlone, FirstLookupsFromSeveralThreadsGiveThePlainTablesIndexes) {
  if (map::symbol_flat::gUnfilled.load() == 0) GTEST_SKIP() << "the table is filled: runs alone";
  std::vector<int> wrong(4, 0);
  std::vector<std::thread> threads;
  for (int k = 0; k < 4; ++k) {
    threads.emplace_back([k, &wrong] {
      for (unsigned type = static_cast<unsigned>(k); type <= map::symbol_flat::gcTypes; type += 4) {
        for (unsigned s = 0; s < 256; s += 5) {
          auto const t = static_cast<unsigned short>(type);
          auto const sub = static_cast<unsigned char>(s);
          if (map::LookupDefaultSymbolImage(t, sub) != map::symbol_flat::PlainLookup(t, sub)) ++wrong[k];
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int k = 0; k < 4; ++k) EXPECT_EQ(wrong[k], 0) << "thread " << k;
}

TEST(MapSymbol, OverrideCodesAndTheBuoyageTables) {
  struct Code_t {
    unsigned int code;
    int index;
  };
  for (Code_t c : {Code_t{0, 168}, {7, 0}, {96, 0}, {97, 0}, {98, 218}, {95, 247}, {128, 278}, {129, 0}, {1000, 0},
                   {117, 166}, {49, 133}}) {
    EXPECT_EQ(map::LookupOverrideSymbolImage(c.code), c.index) << c.code;
  }
  struct Case_t {
    unsigned short type;
    unsigned char subtype;
    int noaa;
    int iala;
  };
  Case_t const cases[] = {{0x0102, 0x16, 279, 160}, {0x0101, 0x03, 272, 272}, {0x0103, 0x00, 1, 1},
                          {0x0102, 0x00, 277, 152}, {0x0102, 0x14, 276, 273}, {0x0102, 0x15, 273, 273},
                          {0x0102, 0x13, 275, 273}, {0x0102, 0x0D, 278, 278}, {0x0102, 0x30, 277, 277},
                          {0x0101, 0x0B, 272, 272}, {0x0102, 0x17, 92, 92}};
  for (Case_t const& c : cases) {
    EXPECT_EQ(map::LookupNoaaSymbolImage(c.type, c.subtype), c.noaa) << std::hex << c.type << "/" << int(c.subtype);
    EXPECT_EQ(map::LookupIALASymbolImage(c.type, c.subtype), c.iala) << std::hex << c.type << "/" << int(c.subtype);
  }
}

mpl::Point_t Point(unsigned short type, unsigned char subtype) {
  mpl::Point_t point{};
  point.record.type = type;
  point.record.subtype = subtype;
  return point;
}

mpl::Point_t Light(uint8_t colour, uint32_t sectors) {
  mpl::Point_t point = Point(0x0101, 0x00);
  point.aux.aux_class = 7;
  point.aux.data.light.lt_colour = colour;
  point.aux.data.light.lt_sctr_pos = sectors;
  return point;
}

TEST(MapSymbol, StaticSymbolsInTheOrderTheLookupDecides) {
  glo::Optional_t<unsigned int> const none;
  struct Case_t {
    char const* what;
    mpl::Point_t point;
    uint8_t series;
    glo::Optional_t<unsigned int> code;
    int index;
  };
  Case_t const cases[] = {
      {"light colour 2", Light(2, 0), 0, none, 116},
      {"light with sectors", Light(2, 1234), 0, none, 117},
      {"light colour 9", Light(9, 0), 0, none, 1},
      {"light colour 0", Light(0, 0), 0, none, 1},
      {"light colour 8", Light(8, 0), 0, none, 140},
      // The light decides before the chart's code.
      {"light with a code", Light(5, 0), 29, 0u, 119},
      {"light without a light record", Point(0x0101, 0x00), 0, none, 114},
      {"code 0", Point(0x0016, 0x05), 0, 0u, 168},
      {"code 7 falls through", Point(0x0016, 0x05), 0, 7u, 45},
      {"code 1000 falls through to the station", Point(0x001D, 0x04), 29, 1000u, 193},
      {"tide station series 29", Point(0x001D, 0x06), 29, none, 259},
      {"current station series 31", Point(0x001D, 0x04), 31, none, 193},
      {"station subtype 9", Point(0x001D, 0x09), 29, none, 80},
      {"station other series", Point(0x001D, 0x04), 28, none, 80},
      {"station other series 6", Point(0x001D, 0x06), 0, none, 80},
      {"0x0012 marine", Point(0x0012, 0x00), 29, none, 224},
      {"0x0012 other", Point(0x0012, 0x00), 0, none, 135},
      {"0x0108 marine", Point(0x0108, 0x01), 31, none, 223},
      {"0x0107/03 marine", Point(0x0107, 0x03), 29, none, 271},
      {"0x0107/0D marine", Point(0x0107, 0x0D), 29, none, 233},
      {"0x0107/02 marine", Point(0x0107, 0x02), 29, none, 125},
      {"0x0107/03 other", Point(0x0107, 0x03), 30, none, 134},
  };
  for (Case_t const& c : cases) EXPECT_EQ(map::LookupStaticSymbolImage(c.point, c.series, c.code), c.index) << c.what;
}

TEST(MapSymbol, AMapGivesItsSeriesToTheLookup) {
  struct Case_t {
    uint32_t series;
    int station;
  };
  uint32_t product = 0x00460001;
  for (Case_t const c : {Case_t{29, 193}, {31, 193}, {18, 80}}) {
    tlx::mapbuild::drawfixture::DrawProduct_t const p(
        product++,
        {{1, std::nullopt, std::nullopt,
          [&c](tlx::mapbuild::Tile_t& t) { t.mapFlags = (c.series << 16) | (t.mapFlags & 0xFFFFu); }}},
        {});
    mpl::Map_t const map = p.factory.OpenMap(1, glo::Optional_t<unsigned int>(), L"");
    ASSERT_EQ(map.Series(), c.series);
    // A point without local fields has no chart code: the series decides.
    EXPECT_EQ(map::LookupStaticSymbolImage(map, Point(0x001D, 0x04)), c.station) << c.series;
    EXPECT_EQ(map::LookupStaticSymbolImage(map, Point(0x0016, 0x05)), 45) << c.series;
    EXPECT_EQ(map::LookupStaticSymbolImage(map, Light(6, 0)), 138) << c.series;
  }
}

TEST(MapSymbol, TablesBuiltOnceFromManyThreads) {
  std::vector<std::thread> threads;
  std::vector<int> seen(8);
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&seen, i] {
      seen[i] = map::LookupIALASymbolImage(0x0102, 0x16) + map::LookupDefaultSymbolImage(0x0016, 0x05);
    });
  }
  for (std::thread& thread : threads) thread.join();
  map::InitializeSymbolTables();
  for (int value : seen) EXPECT_EQ(value, 160 + 45);
}

}  // namespace map_symbol_test
