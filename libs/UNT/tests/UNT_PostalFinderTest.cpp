// The postal-code finder section of built tiles: the entries' texts and positions through
// both sign modes, the extended block with item counts, values and offsets, and the
// refusals (entry beyond the record, a tile without postal codes, reserved flags, a record
// cut inside its deltas).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "MDB_Labels.h"
#include "MDB_PostalFinder.h"
#include "TLX_MapLabels.h"
#include "TLX_MapPlaces.h"
#include "TLX_MapTileFolder.h"

namespace unt_postal_finder_test {

using namespace tlx::mapbuild;

FinderEntry_t E(std::string suffix, int32_t lon, int32_t lat) {
  FinderEntry_t e;
  e.suffix = std::move(suffix), e.lon = lon, e.lat = lat;
  return e;
}

struct FinderTile_t {
  Tile_t tile;
  std::vector<uint32_t> records;
};

FinderTile_t FinderTile(uint32_t extraFlags = 0) {
  FinderTile_t t{FullTile("FINDER", {{0, false, 24, 1}}), {}};
  LabelSection_t labels(9);
  FinderSection_t f;
  f.suffixChars = 2;
  f.extraFlags = extraFlags;
  f.postalCodes = {labels.Add("AB1"), labels.Add("CD2"), labels.Add("EF3")};
  t.tile.labelData = labels.Data();
  FinderRecord_t one;  // one entry: no deltas
  one.flag = true, one.postalCode = 3, one.entries = {E("4X", 0x123456, 0x7ABCDE)};
  FinderRecord_t fixed;  // longitudes only rise, latitudes only fall: one sign per axis
  fixed.postalCode = 1, fixed.entries = {E("1A", 100, 200), E("2B", 103, 190), E("3C", 110, 180)};
  FinderRecord_t mixed;  // longitudes both ways: a sign bit per non-zero delta
  mixed.postalCode = 2, mixed.entries = {E("9 ", 100, -5), E("8Z", 90, -5), E("7Y", 90, -5), E("6W", 95, -3)};
  if (extraFlags & 0x100) {
    Bytes const payload{0xAA, 0xBB};
    for (FinderRecord_t* r : {&one, &fixed, &mixed}) {
      for (FinderEntry_t& e : r->entries) e.items = {payload};
    }
    fixed.entries[1].items = {};                       // no items
    fixed.entries[0].items = {Bytes(200, 7), payload};  // a two-byte size, then a second item
    fixed.entries[2].valueA = 0x2AAAAA, fixed.entries[2].valueB = 0x155555;
    fixed.entries[2].offsetLon = -4, fixed.entries[2].offsetLat = 6;
  }
  f.records = {one, fixed, mixed};
  t.records = AddPostalCodeFinder(t.tile, f, 0);
  return t;
}

class UntPostalFinder : public ::testing::Test {
 protected:
  void Open(uint32_t extraFlags = 0) {
    FinderTile_t t = FinderTile(extraFlags);
    records = t.records;
    ASSERT_EQ(folder.Open(Build(t.tile)), 0u);
  }
  TileFolder_t folder;
  std::vector<uint32_t> records;
};

TEST_F(UntPostalFinder, EntriesTextsAndPositions) {
  Open();
  struct Case {
    int record;
    uint16_t entry;
    uint32_t pcode;
    uint8_t flag;
    char const* text;
    int32_t lon, lat;  // map units
  };
  for (Case const& c : {Case{0, 0, 2, 1, "EF34X", 0x123456, 0x7ABCDE}, Case{1, 0, 0, 0, "AB11A", 100, 200},
                        Case{1, 1, 0, 0, "AB12B", 103, 190}, Case{1, 2, 0, 0, "AB13C", 110, 180},
                        Case{2, 0, 1, 0, "CD29 ", 100, -5}, Case{2, 1, 1, 0, "CD28Z", 90, -5},
                        Case{2, 2, 1, 0, "CD27Y", 90, -5}, Case{2, 3, 1, 0, "CD26W", 95, -3}}) {
    scposn_type at;
    uint32_t pcode = 9;
    uint8_t flag = 9;
    char text[32];
    ASSERT_EQ(MDB_get_pcode_fndr_info(&folder.Area(), records[c.record], c.entry, &at, &pcode, &flag, text, sizeof text,
                                      MDB_LBL_MAP_CODE_PAGE, nullptr),
              0u)
        << c.record << " " << c.entry;
    EXPECT_EQ(pcode, c.pcode);
    EXPECT_EQ(flag, c.flag);
    EXPECT_STREQ(text, c.text);
    // 24-bit values delivered as 32-bit semicircles: the value shifted left by 8.
    EXPECT_EQ(at.lon, static_cast<int32_t>(static_cast<uint32_t>(c.lon) << 8)) << c.record << " " << c.entry;
    EXPECT_EQ(at.lat, static_cast<int32_t>(static_cast<uint32_t>(c.lat) << 8)) << c.record << " " << c.entry;
  }
  // Wide text by default, cut to the buffer.
  wchar_t wide[4];
  ASSERT_EQ(MDB_get_pcode_fndr_info(&folder.Area(), records[1], 2, nullptr, nullptr, nullptr, wide, sizeof wide, 0, nullptr),
            0u);
  EXPECT_EQ(std::wstring(wide), L"AB1");
  char small[4];
  ASSERT_EQ(MDB_get_pcode_fndr_info(&folder.Area(), records[1], 2, nullptr, nullptr, nullptr, small, sizeof small,
                                    MDB_LBL_MAP_CODE_PAGE, nullptr),
            0u);
  EXPECT_STREQ(small, "AB1");
  // Entry N of N gives 1, with the record's numbers still reported.
  uint32_t pcode = 9;
  scposn_type at;
  EXPECT_EQ(MDB_get_pcode_fndr_info(&folder.Area(), records[2], 4, &at, &pcode, nullptr, nullptr, 0, 0, nullptr), MDB_FAIL);
  EXPECT_EQ(pcode, 1u);
  EXPECT_EQ(MDB_get_pcode_fndr_info(&folder.Area(), records[0], 1, &at, nullptr, nullptr, nullptr, 0, 0, nullptr), MDB_FAIL);
}

TEST_F(UntPostalFinder, ExtendedBlock) {
  Open(0x100 | 0x200 | 0x400 | 0x800 | 0x1000);
  MDB_work_area_tag_type& a = folder.Area();
  scposn_type at;
  MDB_pcode_fndr_ext_info_type ext;
  // Entry 2 of the fixed record: its values and offsets after two entries' items were skipped.
  ASSERT_EQ(MDB_get_pcode_fndr_info(&a, records[1], 2, &at, nullptr, nullptr, nullptr, 0, 0, &ext), 0u);
  EXPECT_EQ(ext.item_cnt, 1u);
  EXPECT_EQ(ext.value_a, 0x2AAAAAu);
  EXPECT_EQ(ext.value_b, 0x155555u);
  EXPECT_EQ(ext.lon, (110 - 4) << 8);
  EXPECT_EQ(ext.lat, (180 + 6) << 8);
  EXPECT_EQ(at.lon, 110 << 8);
  // Entry 1 has no items: nothing more is read.
  ASSERT_EQ(MDB_get_pcode_fndr_info(&a, records[1], 1, &at, nullptr, nullptr, nullptr, 0, 0, &ext), 0u);
  EXPECT_EQ(ext.item_cnt, 0u);
  EXPECT_EQ(ext.value_a, 0xFFFFFFFFu);
  ASSERT_EQ(MDB_get_pcode_fndr_info(&a, records[1], 0, &at, nullptr, nullptr, nullptr, 0, 0, &ext), 0u);
  EXPECT_EQ(ext.item_cnt, 2u);
  EXPECT_EQ(ext.value_a, 0u);
  EXPECT_EQ(ext.lon, 100 << 8);
  // The texts still read with the block present.
  char text[16];
  ASSERT_EQ(MDB_get_pcode_fndr_info(&a, records[2], 3, &at, nullptr, nullptr, text, sizeof text, MDB_LBL_MAP_CODE_PAGE, &ext),
            0u);
  EXPECT_STREQ(text, "CD26W");
  EXPECT_EQ(at.lon, 95 << 8);
}

TEST(UntPostalFinderDamaged, Refusals) {
  FinderTile_t t = FinderTile();
  Built_t const built = Build(t.tile);
  // The section's header record 23 at 334: offset, size, flags.
  auto status = [&](Built_t const& b, uint32_t record, uint16_t entry) {
    TileFolder_t folder;
    EXPECT_EQ(folder.Open(b), 0u);
    scposn_type at;
    return MDB_get_pcode_fndr_info(&folder.Area(), record, entry, &at, nullptr, nullptr, nullptr, 0, 0, nullptr);
  };
  EXPECT_EQ(status(built, t.records[2], 3), 0u);
  // Reserved flag bits 6-7.
  Built_t reserved = built;
  reserved.Patch(".LBL", 342, {static_cast<uint8_t>(built.SubFile(".LBL")[342] | 0x40)});
  EXPECT_EQ(status(reserved, t.records[2], 3), MDB_FAIL);
  // A section that ends inside the last record's deltas.
  Built_t cut = built;
  uint32_t const size = t.records[2] + 8;
  cut.Patch(".LBL", 338, {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8), 0, 0});
  EXPECT_EQ(status(cut, t.records[2], 3), MDB_FAIL);
  EXPECT_EQ(status(cut, t.records[2] + 8, 0), MDB_FAIL);  // an offset past the section
  // A tile without postal codes.
  Tile_t none = t.tile;
  none.lblTables.erase(7);
  EXPECT_EQ(status(Build(none), t.records[0], 0), MDB_FAIL);
}

// A record assembled by hand from the layout (most significant bit first): the flag, the
// entry count - 1 as a code, the postal-code number, each entry's trailing character, the
// padding, the base position, a fixed negative sign for longitudes and per-delta signs for
// latitudes, then entry 1's two deltas and the latitude's sign bit.
TEST(UntPostalFinderByHand, RecordBits) {
  Huffman_t::Options_t options;
  options.symbolBits = 16;
  Huffman_t const table = Huffman_t::FromLengths({{0, 2}, {1, 2}, {2, 2}, {3, 2}}, options);
  std::vector<bool> bits;
  auto put = [&bits](uint32_t value, uint32_t n) {
    for (uint32_t i = n; i-- > 0;) bits.push_back(((value >> i) & 1) != 0);
  };
  auto code = [&](uint32_t symbol) { put(table.Code(symbol), table.CodeLength(symbol)); };
  auto pad = [&bits] {
    while (bits.size() % 8) bits.push_back(false);
  };
  put(1, 1), code(1), put(1, 1), put(1, 6), put(2, 6), pad();  // 'A' is code 1, 'B' code 2
  put(0x10, 24), put(0x20, 24);
  put(1, 1), put(1, 1), put(0, 1);  // longitudes all negative; latitudes signed per delta
  code(3), code(2), put(0, 1), pad();
  Bytes section;
  for (size_t i = 0; i < bits.size(); i += 8) {
    uint8_t b = 0;
    for (size_t j = 0; j < 8; ++j) b = static_cast<uint8_t>(b << 1 | (bits[i + j] ? 1 : 0));
    section.push_back(b);
  }
  Tile_t tile = FullTile("BYHAND", {{0, false, 24, 1}});
  LabelSection_t labels(9);
  uint32_t const first = labels.Add("X1"), second = labels.Add("Y2");
  tile.labelData = labels.Data();
  tile.lblTables[7] = {0, 3, 0, {static_cast<uint8_t>(first), 0, 0, static_cast<uint8_t>(second), 0, 0}};
  tile.lblTables[23] = {0, 0, 1u << 3, section};  // Huffman table 0, one trailing character
  tile.huffmanTables = table.Record();
  tile.rgnHeaderLength = 125;
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(Build(tile)), 0u);
  struct Case {
    uint16_t entry;
    char const* text;
    int32_t lon, lat;
  };
  for (Case const& c : {Case{0, "Y2A", 0x10, 0x20}, Case{1, "Y2B", 0x10 - 3, 0x20 + 2}}) {
    scposn_type at;
    uint32_t pcode = 0;
    uint8_t flag = 0;
    char text[8];
    ASSERT_EQ(MDB_get_pcode_fndr_info(&folder.Area(), 0, c.entry, &at, &pcode, &flag, text, sizeof text,
                                      MDB_LBL_MAP_CODE_PAGE, nullptr),
              0u);
    EXPECT_EQ(pcode, 1u);
    EXPECT_EQ(flag, 1);
    EXPECT_STREQ(text, c.text);
    EXPECT_EQ(at.lon, c.lon << 8) << c.entry;
    EXPECT_EQ(at.lat, c.lat << 8) << c.entry;
  }
}

}  // namespace unt_postal_finder_test
