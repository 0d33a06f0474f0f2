// Natural-guidance landmarks: preposition tables and preferred-label lists assembled by hand
// (read through a tile's sub-file that carries them after its own bytes) and the landmark
// type mapping.
#include <gtest/gtest.h>

#include "MDB_Landmarks.h"
#include "TLX_MapTileFolder.h"
#include "TLX_RoadNetFile.h"
#include "TLX_RoadSigns.h"

namespace unt_landmarks_test {

using namespace tlx::mapbuild;
using Bytes = std::vector<uint8_t>;

class UntLandmarks : public ::testing::Test {
 protected:
  // Opens a tile whose network sub-file carries the bytes after a bare header; the result
  // is where they start.
  uint32_t Open(Bytes const& bytes) {
    net::Net_t n;
    Bytes file = net::BuildNetFile(n).bytes;
    uint32_t const at = static_cast<uint32_t>(file.size());
    file.insert(file.end(), bytes.begin(), bytes.end());
    EXPECT_EQ(MDB_OK, mFolder.Open(signs::NetTile(file)));
    return at;
  }
  TileFolder_t mFolder;
};

TEST_F(UntLandmarks, GoldenPrepositions) {
  // Format: list positions of 8 bits, counts of 3, labels of 16, languages of 6, kinds of 2;
  // records of 11 bits: #1 at 0 with 2 entries, #2 at 6 with 1, #3 with none.
  uint32_t const fmt = 7u << 4 | 2u << 9 | 15u << 12 | 5u << 22 | 1u << 25;
  Bytes const table = {0x00, 0x32, 0xC8, 0x01, 0x00};
  Bytes const lists = {0x34, 0x12, 0x43, 0x78, 0x56, 0x87, 0xBC, 0x9A, 0x03};
  Bytes bytes = table;
  bytes.insert(bytes.end(), lists.begin(), lists.end());
  uint32_t const at = Open(bytes);
  MDB_rte_ng_prep_tbl_type tbl;
  tbl.file = mFolder.Area().net_file;
  tbl.ofs = at, tbl.len = 5, tbl.rec_bits = 11, tbl.fmt = fmt, tbl.list_base = at + 5;
  struct Case_t {
    uint16_t number;
    uint8_t lang;
    unsigned status;
    uint32_t label;
    uint8_t got_lang, kind;
  } const cases[] = {
      {1, 7, MDB_OK, 0x5678, 7, 2},   {1, 3, MDB_OK, 0x1234, 3, 1}, {1, 9, MDB_NONE, 0x5678, 7, 2},
      {2, 3, MDB_OK, 0x9ABC, 3, 0},   {3, 3, MDB_FAIL, 0, 0, 0},    {4, 3, MDB_FAIL, 0, 0, 0},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.number * 100 + c.lang);
    MDB_rte_natural_guidance_preposition_type p;
    EXPECT_EQ(c.status, mdb_rte_get_natural_guidance_preposition(&tbl, c.number, c.lang, &p));
    EXPECT_EQ(c.number, p.prep_ndx);
    EXPECT_EQ(c.label, p.prep_label);
    EXPECT_EQ(c.got_lang, p.prep_lang);
    EXPECT_EQ(c.kind, p.prep_kind);
  }
  // Number 0: index 0, the rest untouched.
  MDB_rte_natural_guidance_preposition_type p;
  p.prep_ndx = 9, p.prep_label = 0x77, p.prep_lang = 4;
  EXPECT_EQ(MDB_FAIL, mdb_rte_get_natural_guidance_preposition(&tbl, 0, 3, &p));
  EXPECT_EQ(0, p.prep_ndx);
  EXPECT_EQ(0x77u, p.prep_label);
  EXPECT_EQ(4, p.prep_lang);
  // A list that reaches past the file.
  tbl.list_base = at + 12;
  EXPECT_EQ(MDB_FAIL, mdb_rte_get_natural_guidance_preposition(&tbl, 1, 3, &p));
  // No table.
  EXPECT_EQ(MDB_FAIL, mdb_rte_get_natural_guidance_preposition(nullptr, 1, 3, &p));
}

TEST_F(UntLandmarks, GoldenPreferredLabels) {
  // Labels of 8 bits, languages of 4: {language 2} for the record's own label, then
  // {0xAB, 5} and {0xCD, 6, last}; a second list of its first entry only (language 2, last);
  // zeros.
  Bytes const bytes = {0x62, 0xB5, 0x34, 0x5B, 0x12, 0x00, 0x00};
  uint32_t const at = Open(bytes);
  mdb_file_type const file = mFolder.Area().net_file;
  struct Case_t {
    uint32_t ofst;
    uint8_t lang;
    uint32_t want;
  } const cases[] = {{at, 2, 0x11}, {at, 5, 0xAB}, {at, 6, 0xCD}, {at, 9, 0x11},
                     {at + 4, 5, 0x11}, {at + 4, 2, 0x11}};
  for (Case_t const& c : cases) {
    uint32_t lbl = 0x11;
    EXPECT_EQ(MDB_OK, mdb_rte_get_natural_guidance_preferred_lbl_id(file, c.ofst, c.lang, 8, 4, &lbl));
    EXPECT_EQ(c.want, lbl) << int(c.lang);
  }
  mdb_rte_ng_pref_lbl_iter_type it;
  uint32_t lbl = 0;
  uint8_t lang = 0;
  ASSERT_EQ(MDB_OK, mdb_rte_natural_guidance_pref_lbl_get_first(file, at, 8, 4, 0x11, &it, &lbl, &lang));
  EXPECT_EQ(2, lang);
  ASSERT_EQ(MDB_OK, mdb_rte_natural_guidance_pref_lbl_get_next(&it, &lbl, &lang));
  ASSERT_EQ(MDB_OK, mdb_rte_natural_guidance_pref_lbl_get_next(&it, &lbl, &lang));
  EXPECT_EQ(MDB_NONE, mdb_rte_natural_guidance_pref_lbl_get_next(&it, &lbl, &lang));
  EXPECT_EQ(MDB_FAIL, mdb_rte_natural_guidance_pref_lbl_get_first(nullptr, at, 8, 4, 0, &it, &lbl, &lang));
  EXPECT_EQ(MDB_FAIL, mdb_rte_get_natural_guidance_preferred_lbl_id(file, at, 2, 8, 4, nullptr));
  // A list without its last mark runs into the file's end.
  lbl = 0x11;
  EXPECT_EQ(MDB_FAIL, mdb_rte_get_natural_guidance_preferred_lbl_id(file, at + 5, 7, 8, 4, &lbl));
}

TEST(UntLandmarkType, Mapping) {
  uint8_t const want[] = {0, 10, 2, 1, 0, 0};
  int const codes[] = {0, 1, 2, 3, 4, -1};
  for (int i = 0; i < 6; ++i) {
    uint8_t t = 99;
    mdb_set_landmark_type(&t, codes[i]);
    EXPECT_EQ(want[i], t) << codes[i];
  }
}

}  // namespace unt_landmarks_test
