// Business directory entries, related points and external records of extended points,
// read from bit-packed fields placed after a built tile's RGN sub-file, with the widths
// and bases of its RGN extended header.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "MDB_PointFields.h"
#include "TLX_MapMarine.h"
#include "TLX_MapTileFolder.h"

namespace unt_point_fields_test {

using namespace tlx::mapbuild;
using Values = std::vector<int64_t>;

// Fields of the given widths, least significant bit first, padded to whole bytes.
Bytes Pack(std::initializer_list<std::pair<uint32_t, unsigned>> fields) {
  Bytes out;
  unsigned bit = 0;
  for (auto [value, width] : fields) {
    for (unsigned i = 0; i < width; ++i, ++bit) {
      if (bit % 8 == 0) out.push_back(0);
      if ((value >> i) & 1) out.back() |= static_cast<uint8_t>(1u << (bit % 8));
    }
  }
  return out;
}

Bytes U32(uint32_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)}; }

Bytes WithLength(Bytes body) {
  Bytes out = EncodeVarSize(static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// A tile whose RGN extended header holds the given values (offset, u32) and the pieces.
struct FieldTile_t {
  TileFolder_t folder;
  MarineTile_t m;
  uint32_t base = 0;
  FieldTile_t(std::vector<Bytes> const& pieces, std::initializer_list<std::pair<uint32_t, uint32_t>> header) {
    m = MarineTile({}, 0, 0, {}, 0, pieces);
    m.tile.rgnFlags = 1;
    Built_t built = m.Build(&base);
    for (auto [offset, value] : header) built.Patch(".RGN", m.tile.rgnHeaderLength + offset, U32(value));
    EXPECT_EQ(folder.Open(built), MDB_OK);
  }
  uint32_t At(std::size_t piece) const { return base + m.rgnAt[piece]; }
};

TEST(UntPointFields, BusinessDirectoryEntry) {
  // Text width 8, kind width 4, identifier width 6; identifiers count from 1000.
  uint32_t const widths = 7 | 3 << 5 | 5 << 10;
  Bytes const entry = WithLength(Pack({{37, 6}, {1, 1}, {2, 8}, {0x41, 8}, {3, 4}, {0x42, 8}, {9, 4}}));
  FieldTile_t t({entry, {0x01}}, {{36, widths}, {40, 1000}});
  MDB_work_area_tag_type* wa = &t.folder.Area();
  MDB_lcl_yellow_pages_wa_type yp;
  ASSERT_EQ(MDB_get_lcl_pnt_yellow_pages_init(wa, t.At(0), &yp), MDB_OK);
  EXPECT_EQ(mdb_get_lcl_pnt_yellow_pages_desc_text_count(&yp), 2u);
  MDB_lcl_yellow_pages_info_type info;
  ASSERT_EQ(MDB_get_lcl_pnt_yellow_pages_info(wa, &yp, &info), MDB_OK);
  EXPECT_EQ(info.yp_id, 1037u);
  EXPECT_EQ(info.yp_flag, 1);
  MDB_lcl_yellow_text_type texts[3];
  uint32_t count = 0;
  ASSERT_EQ(mdb_get_lcl_pnt_yellow_pages_desc_text_list(wa, &yp, texts, 3, &count), MDB_OK);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(Values({texts[0].yt_lbl, texts[0].yt_kind, texts[1].yt_lbl, texts[1].yt_kind}), Values({0x41, 3, 0x42, 9}));
  MDB_lcl_yellow_text_type text;
  ASSERT_EQ(MDB_get_lcl_pnt_yellow_text_info(wa, &yp, 9, &text), MDB_OK);
  EXPECT_EQ(text.yt_lbl, 0x42u);
  ASSERT_EQ(MDB_get_lcl_pnt_yellow_text_info(wa, &yp, 5, &text), MDB_OK);
  EXPECT_EQ(text.yt_lbl, 0x41u);  // no description of kind 5: the first
  EXPECT_EQ(MDB_get_lcl_pnt_yellow_pages_init(wa, t.At(1), &yp), MDB_FAIL);  // length 0
}

TEST(UntPointFields, RelatedPoints) {
  // Widths 3, 5 and 6 bits, counts of 4 bits; the table lies 100 bytes past the offset.
  uint32_t const widths = 2 | 4 << 5 | 5 << 10 | 3 << 15;
  Bytes const table = Pack({{2, 4}, {0xABC, 12}, {0x1234, 16}, {1, 1}, {33, 6}, {17, 5},
                            {0x001, 12}, {0xFFFF, 16}, {0, 1}, {5, 6}, {3, 5}});
  FieldTile_t t({table}, {{56, widths}, {60, 100}});
  MDB_work_area_tag_type* wa = &t.folder.Area();
  MDB_lcl_poi_to_poi_wa_type pp;
  ASSERT_EQ(MDB_get_lcl_pnt_poi_to_poi_open_wa(wa, t.At(0) - 100, &pp), MDB_OK);
  EXPECT_EQ(pp.pp_count, 2u);
  MDB_lcl_poi_to_poi_rel_type rel[3];
  uint32_t count = 0;
  ASSERT_EQ(MDB_get_lcl_pnt_poi_to_poi_info(wa, &pp, rel, 3, &count), MDB_OK);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(Values({rel[0].rel_word, rel[0].rel_b, rel[0].rel_c}), Values({0x12348ABC, 33, 17}));
  EXPECT_EQ(Values({rel[1].rel_word, rel[1].rel_b, rel[1].rel_c}), Values({0xFFFF0001, 5, 3}));
  MDB_get_lcl_pnt_poi_to_poi_init_wa(&pp);
  EXPECT_EQ(pp.pp_count, 0u);
  EXPECT_EQ(pp.pp_pos, 0xFFFFFFFFu);
  MDB_lcl_poi_to_poi_rel_type_init(&rel[0]);
  EXPECT_EQ(rel[0].rel_word, 0xFFFFFFFFu);
}

TEST(UntPointFields, ExternalRecords) {
  // A two-byte header (bits 6-7 of its first byte 1): two records of an 8-bit kind and a
  // 32-bit value; a one-byte header with bit 4: two records led by their lengths.
  Bytes valued = {0x49, 0x00, 0x07, 0x78, 0x56, 0x34, 0x12, 0x09, 0x01, 0x00, 0x00, 0x00};
  Bytes lengths = {0x11, 0x05, 0x0A, 0xFF, 0x03, 0x06};
  FieldTile_t t({WithLength(valued), WithLength(lengths)}, {});
  MDB_work_area_tag_type* wa = &t.folder.Area();
  for (auto [piece, expected] : {std::pair{0, std::vector<Values>{{7, 0x12345678}, {9, 1}}},
                                 std::pair{1, std::vector<Values>{{0xA, 2}, {6, 1}}}}) {
    SCOPED_TRACE(piece);
    MDB_external_info_sws_type w;
    ASSERT_EQ(MDB_get_lcl_pnt_extrnal_info(wa, t.At(piece), &w.info), MDB_OK);
    EXPECT_EQ(w.info.ext_count, 2);
    std::vector<Values> got;
    unsigned s = MDB_get_1st_external_record(wa, &w);
    for (; s == MDB_OK && got.size() < 5; s = MDB_get_nxt_external_record(wa, &w)) got.push_back({w.ext_kind, w.ext_value});
    EXPECT_EQ(s, MDB_NONE);
    EXPECT_EQ(got, expected);
  }
  EXPECT_EQ(MDB_get_1st_external_record(wa, nullptr), MDB_FAIL);
}

}  // namespace unt_point_fields_test
