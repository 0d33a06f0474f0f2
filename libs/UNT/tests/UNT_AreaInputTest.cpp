// Damaged tiles under the area walk: corrupted section pointers, subdivisions pointing past
// the data, sections beyond the 12-bit item numbers, refinement codings that do not exist
// and truncated streams give status codes, never a read outside the sub-file (the test
// build runs under ASan and UBSan). Also the zone reference and the builder's limits.
#include <gtest/gtest.h>

#include <stdexcept>

#include "MDB_Areas.h"
#include "TLX_MapTileFolder.h"

namespace {

using namespace tlx::mapbuild;

uint32_t Offset(Built_t const& built, char const* subFile, char const* name) {
  for (Field_t const& f : built.Fields())
    if (f.subFile == subFile && f.name.rfind(name, 0) == 0) return f.offset;
  ADD_FAILURE() << "no field " << name;
  return 0;
}

// Walks every level with the filter empty and inclusive of 0x8D: the last status of each
// walk, which must end (each walk reads at most a bounded number of areas).
std::vector<unsigned> WalkAll(MDB_work_area_tag_type& a) {
  std::vector<unsigned> out;
  for (int level = a.min_lvl; level <= a.max_lvl; ++level) {
    for (bool filtered : {false, true}) {
      a.cur_lvl = static_cast<uint8_t>(level);
      a.area_filter = mpl::Filter_t(filtered ? mpl::Filter_t::Inclusive : mpl::Filter_t::Exclusive);
      if (filtered) a.area_filter.insert(0x8D, 0);
      mdb_ual_type_tag r;
      unsigned s = MDB_get_1st_area(&a, &r, 257, nullptr);
      int n = 0;
      while (s == MDB_OK && ++n < 100000) s = MDB_get_nxt_area(&a, &r, 257, nullptr);
      out.push_back(s);
    }
  }
  return out;
}

bool AllIn(std::vector<unsigned> const& statuses, std::initializer_list<unsigned> allowed) {
  for (unsigned s : statuses)
    if (std::find(allowed.begin(), allowed.end(), s) == allowed.end()) return false;
  return true;
}

bool Has(std::vector<unsigned> const& statuses, unsigned status) {
  return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
}

TEST(UntAreaInput, DamagedTilesGiveStatusCodes) {
  Tile_t const good = AreaSampleTiles()[0];
  Built_t const base = Build(good);
  uint32_t const data = Offset(base, ".RGN", "feature data (");
  uint32_t const table = Offset(base, ".TRE", "subdivision table");
  uint32_t const dataSize = static_cast<uint32_t>(base.SubFile(".RGN").size());
  struct Case_t {
    char const* name;
    std::function<void(Built_t&)> damage;
    unsigned must;  // a status that must come, 0 for none
  };
  std::vector<Case_t> const cases = {
      {"sound", [](Built_t&) {}, 0},
      // The offset of subdivision 4 (the first of the most detailed level) beyond its end.
      {"subdivision offset beyond its end", [&](Built_t& b) { b.Patch(".TRE", table + 16 * 3, {0xF0, 0xFF, 0xFF, 0x8F}); }, 1},
      {"end of data past the RGN data", [&](Built_t& b) {
         uint32_t const end = table + 16 * 3 + 14 * 4;
         b.Patch(".TRE", end, {0xFF, 0xFF, 0x00, 0x00});
       }, 0},
      {"subdivision data past the file", [&](Built_t& b) {
         uint32_t const last = table + 16 * 3 + 14 * 3;
         b.Patch(".TRE", last, {0x00, 0xFF, 0x00, 0x80});
       }, 1},
      {"RGN cut inside the data", [&](Built_t& b) { b.Truncate(".RGN", data + 20); }, 0},
      {"RGN cut inside the extended areas", [&](Built_t& b) { b.Truncate(".RGN", dataSize - 30); }, 0},
      {"stream bytes overwritten", [&](Built_t& b) {
         for (uint32_t at = data; at + 4 < dataSize; at += 7) b.Patch(".RGN", at, {0xFF});
       }, 0},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.name);
    Built_t built = base;
    c.damage(built);
    TileFolder_t folder;
    ASSERT_EQ(folder.Open(built), MDB_OK);
    std::vector<unsigned> const statuses = WalkAll(folder.Area());
    EXPECT_TRUE(AllIn(statuses, {1, 2, 3}));
    if (c.must) {
      EXPECT_TRUE(Has(statuses, c.must));
    }
  }
}

TEST(UntAreaInput, CorruptedSectionPointers) {
  Tile_t tile = AreaSampleTiles()[0];
  Feature_t line;
  line.type = 0x01;
  line.points = {{0, 0}, {5, 5}};
  tile.subdivisions[3].lines = {line};  // subdivision 4 now starts with a section pointer
  Built_t const base = Build(tile);
  uint32_t const data = Offset(base, ".RGN", "feature data (");
  uint32_t const table = Offset(base, ".TRE", "subdivision table");
  Bytes const& tre = base.SubFile(".TRE");
  uint32_t const at = data + (uint32_t{tre[table + 48]} | uint32_t{tre[table + 49]} << 8);
  for (Bytes pointer : {Bytes{0xFF, 0xFF}, Bytes{0x00, 0x00}, Bytes{0x01, 0x00}}) {
    Built_t built = base;
    built.Patch(".RGN", at, pointer);
    TileFolder_t folder;
    ASSERT_EQ(folder.Open(built), MDB_OK);
    std::vector<unsigned> const statuses = WalkAll(folder.Area());
    EXPECT_TRUE(AllIn(statuses, {1, 2, 3}));
    EXPECT_TRUE(Has(statuses, 1));
  }
}

TEST(UntAreaInput, SectionsBeyondTheItemNumbersAreRefused) {
  for (bool extended : {false, true}) {
    SCOPED_TRACE(extended ? "extended" : "classic");
    Tile_t t = AreaSampleTiles()[0];
    t.levels = {{0, false, 24, 1}};
    Subdivision_t s;
    Feature_t f;
    f.type = 0x0D;
    f.points = {{0, 0}, {1, 1}};
    (extended ? s.extAreas : s.areas).assign(4096, f);
    t.subdivisions = {s};
    EXPECT_THROW(Build(t), std::invalid_argument);
    t.unchecked = true;
    TileFolder_t folder;
    ASSERT_EQ(folder.Open(Build(t)), MDB_OK);
    MDB_work_area_tag_type& a = folder.Area();
    mdb_ual_type_tag r;
    unsigned status = MDB_get_1st_area(&a, &r, 257, nullptr);
    int n = 0;
    while (status == MDB_OK) {
      ++n;
      status = MDB_get_nxt_area(&a, &r, 257, nullptr);
    }
    EXPECT_EQ(status, MDB_FAIL);
    EXPECT_EQ(n, 4094);  // items 1 to 4094 come; the 4095th leaves one more behind it
  }
}

TEST(UntAreaInput, BuilderLimits) {
  Tile_t t = AreaSampleTiles()[0];
  t.year = 2000;
  EXPECT_THROW(Build(t), std::invalid_argument);
  t = AreaSampleTiles()[0];
  t.rgnHeaderLength = 104;
  EXPECT_THROW(Build(t), std::invalid_argument);
  t = AreaSampleTiles()[0];
  t.treHeaderLength = 170;
  EXPECT_THROW(Build(t), std::invalid_argument);
  t = AreaSampleTiles()[0];
  t.levels = {{0, false, 24, 1}};
  Subdivision_t big;
  Feature_t f;
  f.type = 0x0D;
  for (int k = 0; k < 4000; ++k) f.points.push_back({k, (k % 2) * 1000});
  big.areas.assign(12, f);  // about 78,000 bytes
  t.subdivisions = {big};
  EXPECT_THROW(Build(t), std::invalid_argument);
}

TEST(UntAreaInput, TheZoneReferenceIsThePositionOfLocalField5) {
  for (uint32_t widthBits : {0u, 1u}) {
    Tile_t t = AreaSampleTiles()[0];
    t.rgnFlags = 1 | widthBits << 8;
    Built_t const built = Build(t);
    TileFolder_t folder;
    ASSERT_EQ(folder.Open(built), MDB_OK);
    MDB_work_area_tag_type& a = folder.Area();
    a.area_filter.make_inclusive();
    a.area_filter.insert(0x8D, 0);
    mdb_ual_type_tag r;
    std::vector<uint32_t> zones;
    for (unsigned s = MDB_get_1st_area(&a, &r, 257, nullptr); s == MDB_OK; s = MDB_get_nxt_area(&a, &r, 257, nullptr)) {
      ASSERT_NE(r.tz_ref, 0xFFFFFFFFu);
      Bytes const& rgn = built.SubFile(".RGN");
      uint32_t zone = rgn.at(r.tz_ref);
      if (widthBits) zone |= uint32_t{rgn.at(r.tz_ref + 1)} << 8;
      zones.push_back(zone);
    }
    EXPECT_EQ(zones, (std::vector<uint32_t>{2, 3, 4, 5}));
    // Classic areas and extended areas without the field have none.
    a.area_filter = mpl::Filter_t(mpl::Filter_t::Inclusive);
    a.area_filter.insert(0x0E, 0);
    a.area_filter.insert(0x9D, 3);
    int n = 0;
    for (unsigned s = MDB_get_1st_area(&a, &r, 257, nullptr); s == MDB_OK; s = MDB_get_nxt_area(&a, &r, 257, nullptr), ++n)
      EXPECT_EQ(r.tz_ref, 0xFFFFFFFFu);
    EXPECT_EQ(n, 8);
  }
}

}  // namespace
