// The search index's name Bloom filters (hash, masks, nibbles, loading on demand) and its
// land-survey records with their child ranges, over files of the index writer.
#include <gtest/gtest.h>

#include <vector>

#include "MDB_MdrBloom.h"
#include "MDB_MdrFile.h"
#include "TLX_SearchIndex.h"
#include "UNT_MdrFolder.h"

namespace unt_mdr_bloom_test {

namespace mdr = tlx::mapbuild::mdr;

TEST(MdbMdrBloom, HashIsDjb2) {
  EXPECT_EQ(5381u, MDB_blm_get_hash_code(""));
  EXPECT_EQ(177670u, MDB_blm_get_hash_code("a"));
  EXPECT_EQ(5863208u, MDB_blm_get_hash_code("ab"));
  EXPECT_EQ(0xC1AA6509u, MDB_blm_get_hash_code("MUNICH"));  // python3, modulo 2^32
  EXPECT_EQ(5381u * 33 + 0xE9, MDB_blm_get_hash_code("\xE9"));  // bytes unsigned
}

// Filters 0 (d = 0), 1 (d = 31) and 2 (d = 1), each of the bytes 12 34.
mdr::File_t Filters() {
  mdr::File_t f;
  uint32_t params[3] = {0x20, 31, 1};  // bits above the low five are not the code
  for (uint32_t i = 0; i < 3; ++i) {
    mdr::Table_t t;
    t.data = {0x12, 0x34};
    t.extra[0] = params[i];
    f.tables[668 + 12 * i] = t;
  }
  return f;
}

TEST(MdbMdrBloom, EntriesByMaskedHash) {
  unt_test::MdrFolder_t folder;
  ASSERT_EQ(0u, folder.Open(mdr::Build(Filters())));
  MDB_mdr_work_area_type* wa = &folder.Area();
  struct Case_t { uint8_t kind; uint32_t hash; uint8_t entry; };
  for (int loaded = 0; loaded < 2; ++loaded) {
    for (Case_t c : {Case_t{0, 0x00000000, 0x1}, {0, 0x00000001, 0x12}, {0, 0x00000002, 0x3}, {0, 0x00000003, 0x34},
                     {0, 0x00800003, 0x34},   // d = 0: 23 bits, bit 23 ignored
                     {0, 0x00400003, 0x00},   // bit 22 counts: far beyond the filter
                     {1, 0x00000003, 0x34}, {1, 0x80000003, 0x00},  // d = 31: all 32 bits
                     {1, 0x00000004, 0x00},   // byte position 2: the size itself
                     {2, 0xFFFFFFFE, 0x3}, {2, 0xFFFFFFFD, 0x12},   // d = 1: two bits
                     {3, 0x00000000, 0x00}}) {
      EXPECT_EQ(c.entry, MDB_blm_lookup_hash_code(wa, c.hash, c.kind)) << int{c.kind} << " " << c.hash;
    }
    for (uint8_t kind = 0; kind < 3; ++kind) ASSERT_EQ(0u, MDB_blm_open_filter(wa, kind));
  }
  // A second opening keeps the loaded copy; closing frees it; closing again does nothing.
  void* const image = wa->bloom_img[1];
  ASSERT_NE(nullptr, image);
  EXPECT_EQ(0u, MDB_blm_open_filter(wa, 1));
  EXPECT_EQ(image, wa->bloom_img[1]);
  MDB_blm_close_filter(wa, 1);
  EXPECT_EQ(nullptr, wa->bloom_img[1]);
  MDB_blm_close_filter(wa, 1);
  MDB_blm_close_filter(wa, 7);
  EXPECT_EQ(1u, MDB_blm_open_filter(wa, 3));
  // Closing the index releases the others.
  MDB_mdr_close(wa);
  EXPECT_EQ(nullptr, wa->bloom_img[0]);
  EXPECT_EQ(0u, wa->bloom[0].sz);
}

TEST(MdbMdrBloom, AbsentAndOversizedFilters) {
  mdr::File_t f = Filters();
  f.tables.erase(680);
  f.tables[692].size = 1000;  // claims more than the file holds
  unt_test::MdrFolder_t folder;
  ASSERT_EQ(0u, folder.Open(mdr::Build(f)));
  EXPECT_EQ(3u, MDB_blm_open_filter(&folder.Area(), 1));
  EXPECT_EQ(1u, MDB_blm_open_filter(&folder.Area(), 2));
  EXPECT_EQ(nullptr, folder.Area().bloom_img[2]);
  EXPECT_EQ(0, MDB_blm_lookup_hash_code(&folder.Area(), 0, 1));
}

// Two survey states, three townships, two ranges, two sections, two objects over three maps;
// the field widths by hand from the record table: a 24-bit label, 2 bits of map number, a
// K-bit key (K = 3 from the object flags 2), the child numbers in the bits of their counts.
mdr::File_t Survey() {
  mdr::File_t f;
  mdr::Table_t maps;
  maps.data = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
  maps.recSize = 4;
  f.tables[29] = maps;
  f.surveys = true;
  f.survey[0] = {0, 2, 38, 1};
  f.survey[1] = {0, 3, 14, 0};
  f.survey[2] = {0, 2, 15, 0};
  f.survey[3] = {0, 2, 12, 0};
  f.survey[4] = {0, 2, 101, 2};
  f.surveyData = {
      mdr::BitRecords({{{0x123456, 24}, {0x55, 7}, {1, 2}, {5, 3}, {1, 2}},
                       {{0xABCDEF, 24}, {0x7F, 7}, {3, 2}, {7, 3}, {3, 2}}}, 38),
      mdr::BitRecords({{{1, 1}, {2, 2}, {0x1FF, 9}, {1, 2}}, {{0, 1}, {3, 2}, {5, 9}, {1, 2}},
                       {{1, 1}, {0, 2}, {300, 9}, {2, 2}}}, 14),
      mdr::BitRecords({{{1, 1}, {1, 2}, {0, 1}, {77, 9}, {1, 2}}, {{0, 1}, {2, 2}, {1, 1}, {88, 9}, {2, 2}}}, 15),
      mdr::BitRecords({{{1023, 10}, {1, 2}}, {{5, 10}, {2, 2}}}, 12),
      mdr::BitRecords({{{2, 2}, {0x800000, 24}, {0x7FFFFF, 24}, {0x000001, 24}, {0xFFFFFF, 24}, {6, 3}},
                       {{1, 2}, {0, 24}, {0, 24}, {0, 24}, {0, 24}, {0, 3}}}, 101)};
  return f;
}

TEST(MdbMdrLandSurvey, RecordsReadBackAsWritten) {
  unt_test::MdrFolder_t folder;
  ASSERT_EQ(0u, folder.Open(mdr::Build(Survey())));
  MDB_mdr_work_area_type* wa = &folder.Area();
  MDB_mdr_pls_ustate_type st;
  ASSERT_EQ(0u, MDB_mdr_get_pls_state(wa, 2, &st));
  EXPECT_EQ(0xABCDEFu, st.lbl);
  EXPECT_EQ(0x7F, st.code);
  EXPECT_EQ(3u, st.map);
  EXPECT_EQ(7u, st.key);
  EXPECT_EQ(3u, st.first_township);
  EXPECT_EQ(1u, MDB_mdr_get_pls_state(wa, 3, &st));
  EXPECT_EQ(0xFFFFFFFFu, st.lbl);
  MDB_mdr_pls_utownship_type tw;
  ASSERT_EQ(0u, MDB_mdr_get_pls_township(wa, 1, &tw));
  EXPECT_EQ(1, tw.v1);
  EXPECT_EQ(2, tw.v2);
  EXPECT_EQ(0x1FF, tw.number);
  EXPECT_EQ(1u, tw.first_range);
  MDB_mdr_pls_urange_type rg;
  ASSERT_EQ(0u, MDB_mdr_get_pls_range(wa, 2, &rg));
  EXPECT_EQ(0, rg.v1);
  EXPECT_EQ(2, rg.v2);
  EXPECT_EQ(1, rg.v3);
  EXPECT_EQ(88, rg.number);
  EXPECT_EQ(2u, rg.first_section);
  MDB_mdr_pls_usection_type sc;
  ASSERT_EQ(0u, MDB_mdr_get_pls_section(wa, 1, &sc));
  EXPECT_EQ(1023, sc.number);
  EXPECT_EQ(1u, sc.first_object);
  MDB_mdr_pls_uobj_type ob;
  ASSERT_EQ(0u, MDB_mdr_get_pls_obj(wa, 1, &ob));
  EXPECT_EQ(2u, ob.map);
  EXPECT_EQ(0x100, ob.coords[0]);
  EXPECT_EQ(static_cast<int32_t>(0xFFFFFF00u), ob.coords[1]);
  EXPECT_EQ(static_cast<int32_t>(0x80000000u), ob.coords[2]);  // 24-bit 0x800000
  EXPECT_EQ(0x7FFFFF00, ob.coords[3]);
  EXPECT_EQ(6u, ob.key);
  EXPECT_EQ(1u, MDB_mdr_get_pls_obj(wa, 0, &ob));
}

TEST(MdbMdrLandSurvey, ChildRanges) {
  unt_test::MdrFolder_t folder;
  ASSERT_EQ(0u, folder.Open(mdr::Build(Survey())));
  MDB_mdr_work_area_type* wa = &folder.Area();
  using Range_t = unsigned (*)(MDB_mdr_work_area_type*, uint32_t, uint32_t*, uint32_t*);
  struct Case_t { Range_t range; uint32_t n; unsigned status; uint32_t first, last; };
  for (Case_t c : {Case_t{&MDB_mdr_get_pls_state_range, 1, 0, 1, 2},
                   {&MDB_mdr_get_pls_state_range, 2, 0, 3, 3},  // the last state: to the township count
                   {&MDB_mdr_get_pls_township_range, 2, 0, 1, 1}, {&MDB_mdr_get_pls_township_range, 3, 0, 2, 2},
                   {&MDB_mdr_get_pls_range_range, 1, 0, 1, 1}, {&MDB_mdr_get_pls_range_range, 2, 0, 2, 2},
                   {&MDB_mdr_get_pls_section_range, 2, 0, 2, 2}, {&MDB_mdr_get_pls_section_range, 3, 1, 0, 0}}) {
    uint32_t first = 9, last = 9;
    EXPECT_EQ(c.status, c.range(wa, c.n, &first, &last)) << c.n;
    EXPECT_EQ(c.first, first) << c.n;
    EXPECT_EQ(c.last, last) << c.n;
  }
}

}  // namespace unt_mdr_bloom_test
