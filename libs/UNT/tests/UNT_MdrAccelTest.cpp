// The search index's acceleration tables: the tables of the area, their entries, prefix
// searches that narrow a typed name to a range of big-table records, and the per-region
// variants through entry ranges and through blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MDB_MdrAccel.h"
#include "MDB_MdrFile.h"
#include "TLX_SearchIndex.h"
#include "UNT_MdrFolder.h"

namespace unt_mdr_accel_test {

namespace mdr = tlx::mapbuild::mdr;

// The sample's nine cities as a big table: FRANKFURT 1, KASSEL 2, MUNICH 3, NEUSTADT 4-6,
// NUREMBERG 7, PARIS 8, VERSAILLES 9; two-letter prefixes with 1-byte record numbers.
std::vector<mdr::AccelEntry_t> CityEntries() {
  return {{"FR", 1}, {"KA", 2}, {"MU", 3}, {"NE", 4}, {"NU", 7}, {"PA", 8}, {"VE", 9}};
}

constexpr uint16_t kHeader = mdr::AccelHeader(2, 1);

TEST(MdbMdrAccel, TablesOfTheArea) {
  mdr::Product_t p;
  p.mapIds = {1};
  mdr::AccelTable_t padded{mdr::AccelHeader(3, 2, 2), 0, {{"ABC", 300}, {"AB", 2}}, {}};
  p.accel = {{kHeader, 0, CityEntries(), {}}, padded, {0x8000, 0x1234, {}, {1, 2, 3, 4, 5, 6}}, {0x0002, 0, {}, {}}};
  unt_test::MdrFolder_t folder;
  ASSERT_EQ(0u, folder.Open(mdr::Build(p)));
  MDB_mdr_work_area_type* wa = &folder.Area();
  MDB_mdr_splfnd_tbl_type t;
  ASSERT_EQ(0u, mdb_mdr_get_splfnd_tbl(wa, 1, 9, &t));
  EXPECT_EQ(7u, t.cnt);
  EXPECT_EQ(9u, t.total);
  EXPECT_EQ(21u, t.data_sz);
  MDB_mdr_splfnd_entry_type e;
  ASSERT_EQ(0u, mdb_mdr_get_splfnd_entry(wa, &t, &e, 4));
  EXPECT_EQ(std::string("NE"), e.prefix);
  EXPECT_EQ(4u, e.rnum);
  EXPECT_EQ(1u, mdb_mdr_get_splfnd_entry(wa, &t, &e, 8));
  EXPECT_EQ(1u, mdb_mdr_get_splfnd_entry(wa, &t, &e, 0));
  ASSERT_EQ(0u, mdb_mdr_get_splfnd_tbl(wa, 2, 500, &t));
  EXPECT_EQ(2u, t.cnt);
  ASSERT_EQ(0u, mdb_mdr_get_splfnd_entry(wa, &t, &e, 1));
  EXPECT_EQ(std::string("ABC"), e.prefix);
  EXPECT_EQ(300u, e.rnum);
  ASSERT_EQ(0u, mdb_mdr_get_splfnd_entry(wa, &t, &e, 2));
  EXPECT_EQ(std::string("AB"), e.prefix);
  ASSERT_EQ(0u, mdb_mdr_get_splfnd_tbl(wa, 3, 9, &t));
  EXPECT_EQ(0x8000, t.hdr);
  EXPECT_EQ(0x1234, t.word2);
  EXPECT_EQ(6u, t.data_sz);
  EXPECT_EQ(1u, mdb_mdr_get_splfnd_tbl(wa, 4, 9, &t));  // neither kind
  EXPECT_EQ(1u, mdb_mdr_get_splfnd_tbl(wa, 5, 9, &t));  // past the area
  EXPECT_EQ(1u, mdb_mdr_get_splfnd_tbl(wa, 0, 9, &t));
  // No secondary find-by-name file is ever attached.
  EXPECT_EQ(1u, mdb_fbn_get_splfnd_tbl(wa, 1, 9, &t));
  mdr::Product_t empty;
  unt_test::MdrFolder_t none;
  ASSERT_EQ(0u, none.Open(mdr::Build(empty)));
  EXPECT_EQ(1u, mdb_mdr_get_splfnd_tbl(&none.Area(), 1, 9, &t));
}

TEST(MdbMdrAccel, PrefixSearchNarrowsToARecordRange) {
  mdr::Product_t p;
  p.mapIds = {1};
  p.accel = {{kHeader, 0, CityEntries(), {}}};
  unt_test::MdrFolder_t folder;
  ASSERT_EQ(0u, folder.Open(mdr::Build(p)));
  MDB_mdr_work_area_type* wa = &folder.Area();
  MDB_mdr_splfnd_tbl_type t;
  ASSERT_EQ(0u, mdb_mdr_get_splfnd_tbl(wa, 1, 9, &t));
  struct Case_t { std::string key; bool entries; uint32_t first, count, position; };
  for (Case_t const& c : {Case_t{"M", false, 3, 1, 2}, {"MU", false, 3, 1, 2},
                          {"NEUSTADT", false, 4, 3, 3},  // compared over the prefix length
                          {"N", false, 4, 4, 3}, {"N", true, 4, 2, 3},
                          {"AA", false, 1, 0, 0},   // before every prefix
                          {"ZZ", false, 9, 1, 6},   // after every prefix: to the table's end
                          {"O", false, 8, 0, 5},    // between prefixes: nothing
                          {"PA", false, 8, 1, 5},   // the next entry is the last one
                          {"VE", false, 9, 1, 6}}) {
    uint32_t first = 0, count = 9, position = 99;
    ASSERT_EQ(0u, mdb_mdr_accel_srch(wa, &t, &first, &count, &position, c.key.c_str(),
                                     static_cast<uint32_t>(c.key.size()), c.entries))
        << c.key;
    EXPECT_EQ(c.first, first) << c.key;
    EXPECT_EQ(c.count, count) << c.key;
    EXPECT_EQ(c.position, position) << c.key;
  }
}

TEST(MdbMdrAccel, RegionsThroughEntryRanges) {
  // Country spellings with 1-byte acceleration positions: France's entries 1 to 3, then
  // Germany's from 4.
  mdr::Product_t p;
  p.mapIds = {1};
  p.countryLists = {{1, 1, 0}, {1, 2, 0}};
  p.countrySpellingFlags = 0x10;
  mdr::Spelling_t fr, de;
  fr.list = 1, fr.accPos = 1;
  de.list = 2, de.accPos = 4;
  p.countrySpellings = {fr, de};
  p.accel = {{kHeader, 0, {{"PA", 1}, {"RO", 3}, {"VE", 5}, {"BE", 6}, {"MU", 8}, {"NU", 9}}, {}}};
  unt_test::MdrFolder_t folder;
  ASSERT_EQ(0u, folder.Open(mdr::Build(p)));
  MDB_mdr_work_area_type* wa = &folder.Area();
  uint32_t first = 0, last = 0;
  ASSERT_EQ(0u, mdb_mdr_get_csc_acc_tbl_range(wa, 6, 1, 10, &first, &last));
  EXPECT_EQ(1u, first);
  EXPECT_EQ(3u, last);
  ASSERT_EQ(0u, mdb_mdr_get_csc_acc_tbl_range(wa, 6, 2, 10, &first, &last));
  EXPECT_EQ(4u, first);
  EXPECT_EQ(6u, last);
  EXPECT_EQ(1u, mdb_mdr_get_csc_acc_tbl_range(wa, 6, 0, 10, &first, &last));
  EXPECT_EQ(1u, mdb_mdr_get_csc_acc_tbl_range(wa, 6, 1, 8, &first, &last));
  EXPECT_EQ(1u, mdb_mdr_get_csc_acc_tbl_range(wa, 6, 1, 9, &first, &last));  // no state spellings
  MDB_mdr_splfnd_tbl_type t;
  ASSERT_EQ(0u, mdb_mdr_get_splfnd_tbl(wa, 1, 10, &t));
  struct Case_t { uint32_t region; std::string key; uint32_t first, count; };
  // Without a match the first record is where the key would stand: after every prefix of a
  // region, the next region's first record, or one past the big table after the last region.
  for (Case_t const& c : {Case_t{1, "RO", 3, 2}, {1, "V", 5, 1}, {2, "M", 8, 1}, {2, "NU", 9, 2}, {2, "A", 6, 0},
                          {1, "Z", 6, 0}, {1, "Q", 3, 0}, {2, "Z", 11, 0}}) {
    uint32_t f = 0, n = 0;
    ASSERT_EQ(0u, mdb_mdr_csc_accel_srch(wa, &t, &f, &n, nullptr, c.key.c_str(), static_cast<uint32_t>(c.key.size()),
                                         c.region, 10, false))
        << c.key;
    EXPECT_EQ(c.first, f) << c.region << " " << c.key;
    EXPECT_EQ(c.count, n) << c.region << " " << c.key;
  }
}

// State spellings with block header words: each state's entries form a block of the block
// table, numbered from the state's first state locality record.
mdr::Product_t BlockProduct(std::size_t strayBytes) {
  mdr::Product_t p;
  p.mapIds = {1};
  p.stateLists = {{1, 1, 1, 0}, {1, 2, 1, 0}, {1, 3, 1, 0}};
  p.stateSpellingFlags = 0x2 | 0x08 | 0x20;
  uint16_t const h = kHeader;
  mdr::Spelling_t a, b, c;
  a.list = 1, a.locality = 1, a.accPos = 0, a.accHeader = h;
  b.list = 2, b.locality = 4, b.accPos = 6, b.accHeader = h;
  c.list = 3, c.locality = 6, c.accPos = 12, c.accHeader = h;
  p.stateSpellings = {a, b, c};
  p.stateLocalityFlags = 0x1000;
  for (uint32_t i = 1; i <= 8; ++i) p.compactStateLocalities.push_back({i, 0});
  mdr::Bytes blocks = mdr::AccelEntries(h, {{"AB", 0}, {"CD", 2}});
  for (auto const& [entries, base] : {std::pair{std::vector<mdr::AccelEntry_t>{{"EF", 0}, {"GH", 1}}, 0},
                                      std::pair{std::vector<mdr::AccelEntry_t>{{"IJ", 0}}, 0}}) {
    (void)base;
    mdr::Bytes const more = mdr::AccelEntries(h, entries);
    blocks.insert(blocks.end(), more.begin(), more.end());
  }
  blocks.insert(blocks.end(), strayBytes, 0);
  p.accel = {{0x8000, 0, {}, blocks}};
  return p;
}

TEST(MdbMdrAccel, RegionsThroughBlocks) {
  mdr::Product_t const p = BlockProduct(0);
  unt_test::MdrFolder_t folder;
  ASSERT_EQ(0u, folder.Open(mdr::Build(p)));
  MDB_mdr_work_area_type* wa = &folder.Area();
  MDB_mdr_splfnd_tbl_type t;
  ASSERT_EQ(0u, mdb_mdr_get_splfnd_tbl(wa, 1, 8, &t));
  ASSERT_EQ(15u, t.data_sz);
  struct Block_t { uint32_t spelling, ofs, cnt, base, last; };
  for (Block_t const& c : {Block_t{1, 0, 2, 1, 3}, {2, 6, 2, 4, 5}, {3, 12, 1, 6, 8}}) {
    mdb_mdr_accel_blk_info_type b;
    ASSERT_EQ(0u, mdb_mdr_get_state_lloc_accel_block_info(wa, c.spelling, t.data_sz, &b)) << c.spelling;
    EXPECT_EQ(c.ofs, b.ofs) << c.spelling;
    EXPECT_EQ(c.cnt, b.cnt) << c.spelling;
    EXPECT_EQ(c.base, b.base) << c.spelling;
    EXPECT_EQ(c.last, b.last) << c.spelling;  // the last block reaches the table's end
    EXPECT_EQ(kHeader, b.hdr);
  }
  struct Case_t { uint32_t region; std::string key; uint32_t first, count, last; };
  // After every prefix of a block: one past the region's last record.
  for (Case_t const& c : {Case_t{1, "A", 1, 2, 3}, {1, "CD", 3, 1, 3}, {2, "G", 5, 1, 5}, {2, "E", 4, 1, 5},
                          {3, "IJK", 6, 3, 8}, {1, "Z", 4, 0, 3}, {2, "F", 5, 0, 5}, {2, "A", 4, 0, 5},
                          {3, "Z", 9, 0, 8}}) {
    uint32_t f = 0, n = 0, last = 0;
    ASSERT_EQ(0u, mdb_mdr_csc_accel_srch(wa, &t, &f, &n, nullptr, c.key.c_str(), static_cast<uint32_t>(c.key.size()),
                                         c.region, 9, false, &last))
        << c.key;
    EXPECT_EQ(c.first, f) << c.key;
    EXPECT_EQ(c.count, n) << c.key;
    EXPECT_EQ(c.last, last) << c.key;
  }
  // A block that is not a whole number of entries.
  unt_test::MdrFolder_t stray;
  ASSERT_EQ(0u, stray.Open(mdr::Build(BlockProduct(1))));
  ASSERT_EQ(0u, mdb_mdr_get_splfnd_tbl(&stray.Area(), 1, 8, &t));
  mdb_mdr_accel_blk_info_type b;
  EXPECT_EQ(1u, mdb_mdr_get_state_lloc_accel_block_info(&stray.Area(), 3, t.data_sz, &b));
  EXPECT_EQ(0u, mdb_mdr_get_state_lloc_accel_block_info(&stray.Area(), 2, t.data_sz, &b));
  EXPECT_EQ(1u, mdb_mdr_get_state_lloc_accel_block_info(&stray.Area(), 4, t.data_sz, &b));
}

}  // namespace unt_mdr_accel_test
