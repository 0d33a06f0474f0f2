// The local-field readers and the photo and region-rule class fields, read from
// hand-assembled bytes placed after a built tile's RGN sub-file.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

#include "MDB_Fields.h"
#include "MDB_HostPort.h"
#include "MDB_LocalFields.h"
#include "TLX_MapLabels.h"
#include "TLX_MapMarine.h"
#include "TLX_MapTileFolder.h"

namespace unt_local_fields_test {

using namespace tlx::mapbuild;
using Values = std::vector<int64_t>;

// Serves in two roles: passed as a position it stands for an absent field or list, and as a label
// it is what the alias reader gives for a number past the end of the list.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// One reader check. The bytes become a record of the built tile, `read` is called with the open
// work area and the position of the first byte, and whatever it returns must equal `expected`
// element by element.
struct Case_t {
  char const* name;
  Bytes bytes;
  // Returns the reader's status first and the decoded fields after it, so one vector comparison
  // covers both. The elements are 64 bits wide, so 32-bit results such as 0x12345678 keep their
  // value.
  std::function<Values(MDB_work_area_tag_type*, uint32_t)> read;
  Values expected;
};

TEST(UntLocalFields, Readers) {
  Case_t const cases[] = {
      {"clearance: flags with sizes 1 and 2 in slots 1 and 3",
       {0x0F, 0x02, 0x01, 0x00, 0x00, 0x7F, 0x34, 0x12},
       [](MDB_work_area_tag_type* wa, uint32_t at) {
         MDB_lcl_clear_info_tag_type c;
         // The order in the braces matters: a braced list is evaluated left to right, so the
         // reader has filled `c` before its members are copied. The same items as plain function
         // arguments would have no such order. The header byte 0x0F announces 0x0F >> 1 = 7 bytes;
         // the last three are the values, 0x7F for slot 1 and 0x34, 0x12, low byte first, for slot
         // 3. Slots without a size read as 0.
         return Values{MDB_get_lcl_clear_info(wa, at, &c), c.clear_val1, c.clear_val2, c.clear_val3, c.clear_val4};
       },
       {0, 0x7F, 0, 0x1234, 0}},
      {"clearance of length 0 is refused", {0x01},
       [](MDB_work_area_tag_type* wa, uint32_t at) {
         MDB_lcl_clear_info_tag_type c;
         // A header of 0x01 gives length 0x01 >> 1 = 0. Only the status is returned, because `c`
         // has no values to compare after a refusal.
         return Values{MDB_get_lcl_clear_info(wa, at, &c)};
       },
       {1}},
      {"text font: all parts given",
       {0x09, 0x01 | 0x02 | 0x04 | 0x08 | 0x10 | 0x20, 0x9A, 0x05, 0x77},
       [](MDB_work_area_tag_type* wa, uint32_t at) {
         MDB_lcl_txtfnt_type f;
         // The byte 0x9A is split into its low four bits (0x0A), the next two (1) and the top two
         // (2). The following 0x05 comes out as 261, which is 256 + 5, and 0x77 is the extra byte.
         return Values{MDB_get_lcl_txtfnt(wa, at, &f), f.font_lo, f.font_mid, f.font_hi, f.font_val, f.flag_a,
                       f.flag_b, f.extra, f.given};
       },
       {0, 0x0A, 1, 2, 261, 1, 1, 0x77, 3}},
      {"text font without the font bit: size 8", {0x05, 0x00, 0x9A},
       [](MDB_work_area_tag_type* wa, uint32_t at) {
         MDB_lcl_txtfnt_type f;
         // The flag byte is 0, so the 0x9A behind it must not be taken as a font: the size falls
         // back to 8 and `given` stays 0.
         return Values{MDB_get_lcl_txtfnt(wa, at, &f), f.font_lo, f.given};
       },
       {0, 8, 0}},
      {"airport data: two flag bytes, a 3-byte value", {0x0B, 0x22, 0x01, 0x56, 0x34, 0x12},
       [](MDB_work_area_tag_type* wa, uint32_t at) {
         MDB_lcl_airptdat_type d;
         // Five bytes follow the header (0x0B >> 1). Both numbers are stored low byte first: 0x22,
         // 0x01 gives 0x0122 and 0x56, 0x34, 0x12 gives 0x123456.
         return Values{MDB_get_lcl_airptdat(wa, at, &d), d.ap_flags, d.ap_value};
       },
       {0, 0x0122, 0x123456}},
      {"group identifier", {0x09, 0x78, 0x56, 0x34, 0x12},
       [](MDB_work_area_tag_type* wa, uint32_t at) {
         uint32_t id = 0;
         return Values{MDB_get_lcl_group_id(wa, at, &id), id};
       },
       {0, 0x12345678}},
      {"landmark: a number, then 4 bits plus the header's base", {0x03, 0x05},
       [](MDB_work_area_tag_type* wa, uint32_t at) {
         MDB_lcl_landmark_info_type l;
         // The stored 5 is added to the base of 100 that the loop below puts into the tile, giving
         // 105. The second call has no field to read and must answer 3; it comes last so that
         // `l.landmark` is copied from the first call.
         return Values{MDB_get_lcl_landmark_info(wa, at, &l), l.landmark, MDB_get_lcl_landmark_info(wa, kNone, &l)};
       },
       {0, 105, 3}},
      {"point symbol of two bytes", {0x34, 0x12},
       [](MDB_work_area_tag_type* wa, uint32_t at) {
         uint32_t symbol = 0;
         // This field has no length byte in front: 0x34 is already the low byte of the symbol.
         return Values{MDB_get_lcl_pnt_symbol(wa, at, &symbol), symbol};
       },
       {0, 0x1234}},
      {"colour style, fill style and generalization level", {0xC5, 0xFB},
       [](MDB_work_area_tag_type* wa, uint32_t at) {
         uint8_t style = 0, colour = 0, hi = 0, lo = 0, mid = 0;
         MDB_lcl_genlvl_type g;
         // Three readers decode the same two bytes in turn, each from position `at`, so none
         // depends on where another stopped.
         Values v{MDB_get_lcl_color_style(wa, at, &style, &colour), style, colour};
         // Taken low byte first the bytes are 0xFBC5. The expected parts agree with its top six
         // bits (0x3E), lowest six (0x05) and the four between (0x0F).
         v.insert(v.end(), {MDB_get_lcl_fill_style(wa, at, &hi, &lo, &mid), hi, lo, mid});
         // The levels come from the first byte alone: 0xC5 has 5 in its low half and 0x0C in its
         // high half.
         v.insert(v.end(), {MDB_get_lcl_line_genlvl(wa, at, &g), g.lvl_lo, g.lvl_hi});
         return v;
       },
       {0, 0x0F, 0x05, 0, 0x3E, 0x05, 0x0F, 0, 5, 0x0C}},
      {"label vertices: at most the count asked", {0x0F, 0x02, 0x01, 0x00, 0x0A, 0x02, 0x01, 0x0B},
       [](MDB_work_area_tag_type* wa, uint32_t at) {
         uint32_t count = 0, got = 0;
         MDB_lcl_labelvertex_type r[2];
         Values v{MDB_get_lcl_labelvertex_cnt(wa, at, &count), count};
         // With room for one record the reader must report 1 although the field holds 2. `r[1]` is
         // not looked at until the second call, which asks for two, has filled it. A record is a
         // two-byte index, low byte first, and a value byte: 0x02, 0x01, 0x0B is index 0x102 with
         // value 0x0B.
         v.insert(v.end(), {MDB_get_lcl_labelvertex_recs(wa, at, r, 1, &got), got, r[0].lv_index, r[0].lv_value});
         v.insert(v.end(), {MDB_get_lcl_labelvertex_recs(wa, at, r, 2, &got), got, r[1].lv_index, r[1].lv_value});
         return v;
       },
       {0, 2, 0, 1, 1, 0x0A, 0, 2, 0x102, 0x0B}},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.name);
    MarineTile_t m = MarineTile({}, 0, 0, {}, 0, {c.bytes});
    m.tile.rgnFlags = 1;
    // The landmark base: the landmark case expects 100 + 5.
    m.tile.rgnExtValue48 = 100;
    TileFolder_t folder;
    uint32_t base = 0;
    Built_t built = m.Build(&base);
    // Has to be done between building and opening, since the folder is opened on these bytes.
    built.Patch(".RGN", m.tile.rgnHeaderLength + 44, {0x03});  // landmarks of 4 bits
    ASSERT_EQ(folder.Open(built), MDB_OK);
    MDB_work_area_tag_type* wa = &folder.Area();
    // Field tables as a map's RGN header gives them: first size codes 1, the point table's
    // fourth code 1, the line table's tenth code 0.
    wa->ext_line_blk[5] = 0x1;
    // These tables are set on the open area, after Open and before the read, because the fields
    // without a length byte of their own depend on them for their size.
    wa->ext_area_blk[5] = 0x1;
    wa->ext_point_blk[5] = 0x1 << 6;
    // `rgnAt` is relative to the base that Build reported, so the sum is the position of the
    // record's first byte.
    EXPECT_EQ(c.read(wa, base + m.rgnAt[0]), c.expected);
  }
}

TEST(UntLocalFields, ResolutionMasks) {
  // The command byte holds the operation in its top three bits and the bit number n in the lower
  // five: 0x45 is operation 2 with n = 5, which sets bits 0 to 3, and 0x7C is operation 3 with n =
  // 28. A first byte of 0x80 plus a count starts a list of such commands, applied in order to one
  // mask. Clearing in a still empty mask starts from all bits set, so the later "set 4" in that
  // case changes nothing.
  struct Mask_t {
    char const* name;
    Bytes bytes;
    unsigned status;
    uint32_t mask;
  };
  Mask_t const masks[] = {
      {"0: all bits but n", {0x03, 0x05}, 0, ~(1u << 5)},
      {"1: bit n", {0x03, 0x25}, 0, 1u << 5},
      {"2: bits 0 to n - 2", {0x03, 0x45}, 0, 0x0F},
      {"3: bits n to 31", {0x03, 0x7C}, 0, 0xF0000000u},
      {"list: set 3, set 7", {0x07, 0x82, 0x23, 0x27}, 0, 0x88},
      {"list: clear 2 of an empty mask", {0x07, 0x82, 0x02, 0x24}, 0, ~(1u << 2)},
      {"list: a range from the previous bit to n", {0x07, 0x82, 0x22, 0x45}, 0, 0x3C},
      {"list: 3 on the last command", {0x07, 0x82, 0x21, 0x7E}, 0, 0xC0000002u},
      {"list of one command is refused", {0x05, 0x81, 0x21}, 1, 0},
  };
  for (Mask_t const& m : masks) {
    SCOPED_TRACE(m.name);
    MarineTile_t t = MarineTile({}, 0, 0, {}, 0, {m.bytes});
    TileFolder_t folder;
    uint32_t base = 0;
    ASSERT_EQ(folder.Open(t.Build(&base)), MDB_OK);
    MDB_lcl_resodisp_type r;
    EXPECT_EQ(MDB_get_lcl_resodisp(&folder.Area(), base + t.rgnAt[0], &r), m.status);
    // Checked after a refusal as well, where the mask must be 0.
    EXPECT_EQ(r.reso_mask, m.mask);
  }
}

// Photo references (classes 15, 16) and region rules (class 19), and their refusal
// without data.
TEST(UntLocalFields, PhotoAndRegionRuleClasses) {
  // Four records, read in this order with one running position; the last has a single byte and no
  // data behind it. In the second and third, 0x21 and 0x0D are length bytes for 16 and 6 bytes.
  MarineTile_t m = MarineTile({}, 0, 0, {}, 0,
                              {{0xA2, 0x07, 0x99},
                               {0xF1, 0x21, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0},
                               {0xE1, 0x0D, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                               {0x05}});
  TileFolder_t folder;
  uint32_t base = 0;
  ASSERT_EQ(folder.Open(m.Build(&base)), MDB_OK);
  MDB_work_area_tag_type* wa = &folder.Area();
  MDB_aux_info_tag_type aux;
  // Class 15 with c = 0xA2 (two bytes, flag b): no photo table, so an index of 0 bytes,
  // then the byte and the top byte of word 1.
  uint32_t pos = base + m.rgnAt[0];
  ASSERT_EQ(mdb_get_class_flds(wa, kMdbClassKindPoint, 0x107, 13, &pos, &aux), MDB_OK);
  EXPECT_EQ(aux.aux_class, 15);
  EXPECT_EQ(aux.data.photo.photo_flag_a, 0);
  EXPECT_EQ(aux.data.photo.photo_flag_b, 1);
  EXPECT_EQ(aux.data.photo.photo_byte, 0x07);
  // The one remaining data byte, 0x99, lands in the top byte of the word and the lower three bytes
  // are 0.
  EXPECT_EQ(aux.data.photo.photo_word1, 0x99000000u);
  EXPECT_EQ(aux.data.photo.photo_end, base + m.rgnAt[0] + 3);
  // The reader moves the position to the next record, and the calls below rely on that: a wrong
  // end here would make them decode from the wrong byte.
  EXPECT_EQ(pos, base + m.rgnAt[1]);
  // Class 16, variable size 16 with c bit 0: flags 0x18 | 0, 0x18 | 2; four words.
  ASSERT_EQ(mdb_get_class_flds(wa, kMdbClassKindArea, 0x86, 19, &pos, &aux), MDB_OK);
  EXPECT_EQ(aux.aux_class, 16);
  EXPECT_EQ(aux.data.photo.photo_flag_a, 0x18);
  EXPECT_EQ(aux.data.photo.photo_flag_b, 0x1A);
  // Sixteen bytes make four words, so the fifth must read 0.
  EXPECT_EQ(Values({aux.data.photo.photo_word1, aux.data.photo.photo_word2, aux.data.photo.photo_word3,
                    aux.data.photo.photo_word4, aux.data.photo.photo_word5}),
            Values({1, 2, 3, 4, 0}));
  EXPECT_EQ(pos, base + m.rgnAt[2]);
  // Class 19 over all-ones bits: the region number of 1 bit (no region table), 7, 1, 2, 9,
  // 1, 2, 9 bits, then 10 bits of which 8 are kept; c bit 1 is the flag.
  ASSERT_EQ(mdb_get_class_flds(wa, kMdbClassKindArea, 0x93, 8, &pos, &aux), MDB_OK);
  EXPECT_EQ(aux.aux_class, 19);
  EXPECT_EQ(Values({aux.data.rule.rule_region, aux.data.rule.rule_a, aux.data.rule.rule_b1, aux.data.rule.rule_b2,
                    aux.data.rule.rule_b3, aux.data.rule.rule_c1, aux.data.rule.rule_c2, aux.data.rule.rule_c3,
                    aux.data.rule.rule_d, aux.data.rule.rule_flag}),
            Values({1, 0x7F, 1, 3, 0x1FF, 1, 3, 0x1FF, 0xFF, 0}));
  EXPECT_EQ(pos, base + m.rgnAt[3]);
  // Without data the three classes are malformed, and the position stays.
  for (auto [kind, type, subtype] : {std::tuple{kMdbClassKindPoint, 0x107, 13}, std::tuple{kMdbClassKindArea, 0x86, 19},
                                     std::tuple{kMdbClassKindArea, 0x93, 8}}) {
    // A fresh copy for each class, so that a position moved by one call could not carry over into
    // the next.
    uint32_t at = base + m.rgnAt[3];
    EXPECT_EQ(mdb_get_class_flds(wa, static_cast<uint8_t>(kind), static_cast<uint16_t>(type),
                                 static_cast<uint8_t>(subtype), &at, &aux),
              MDB_FAIL);
    EXPECT_EQ(at, base + m.rgnAt[3]);
  }
}

// Alternate names by number and by the user's language; a variable-size field's extent.
TEST(UntLocalFields, AliasesByNumberAndLanguage) {
  uint8_t const mine = MDB_get_language();
  // Always differs from the user's language, also at the top of the 6-bit range, where 63 wraps to
  // 0.
  uint8_t const other = static_cast<uint8_t>((mine + 1) & 0x3F);
  // Own label in another language, then a kind-2 entry in the user's language (passed
  // over), then a kind-1 entry in it, marked last.
  uint32_t const entries[] = {0x111u | 2u << 22 | uint32_t{mine} << 24, 0x222u | 1u << 22 | uint32_t{mine} << 24 | 1u << 31};
  // The length is 0x13 >> 1 = 9: the byte with the own label's language, then two entries of four
  // bytes.
  Bytes bytes = {0x13, static_cast<uint8_t>(0x40 | other)};
  for (uint32_t e : entries)
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(e >> (8 * i)));
  MarineTile_t m = MarineTile({}, 0, 0, {}, 0, {bytes});
  TileFolder_t folder;
  uint32_t base = 0;
  ASSERT_EQ(folder.Open(m.Build(&base)), MDB_OK);
  MDB_work_area_tag_type* wa = &folder.Area();
  uint32_t const at = base + m.rgnAt[0];
  // The index starts at 9, a value no case expects, so the 0 checked further down must have been
  // written by the reader.
  uint32_t label = 0, index = 9;
  ASSERT_EQ(mdb_get_alias_lang_idx(wa, at, 0x55, &label, &index), MDB_OK);
  EXPECT_EQ(label, 0x222u);
  // Entries count from 1, number 0 being the own label, so the second entry is 2.
  EXPECT_EQ(index, 2u);
  ASSERT_EQ(mdb_get_alias_lang_idx(wa, 0xFFFFFFFFu, 0x55, &label, &index), MDB_OK);
  EXPECT_EQ(label, 0x55u);  // no list: the own label in no matching language
  EXPECT_EQ(index, 0u);
  // A number past the last entry still succeeds and gives kNone as the label, so callers must test
  // the label and not just the status.
  for (auto [n, expected] : {std::pair{0u, 0x55u}, std::pair{1u, 0x111u}, std::pair{2u, 0x222u}, std::pair{3u, kNone}}) {
    ASSERT_EQ(MDB_get_alias_id(wa, at, 0x55, &label, n), MDB_OK);
    EXPECT_EQ(label, expected) << n;
  }
  uint32_t start = 0, end = 0;
  ASSERT_EQ(mdb_get_lcl_type_info(wa, at, &start, &end), MDB_OK);
  EXPECT_EQ(start, at + 1);
  // The end lies just past the field: the header byte plus the 9 bytes it announces.
  EXPECT_EQ(end, at + 1 + 9);
}

// An alias is found by its reference, else by its text; neither gives 0.
TEST(UntLocalFields, AliasNumberByReferenceOrText) {
  LabelSection_t labels(9);
  uint32_t const own = labels.Add("NORTH"), south = labels.Add("SOUTH"), west = labels.Add("WEST");
  uint32_t const southAgain = labels.Add("SOUTH"), east = labels.Add("EAST");
  Bytes bytes = {0x13, 0x40};
  // The list is built from `west` and `south`, numbered 1 and 2 in that order; bit 31 on the
  // second marks the end. `southAgain` and `east` are not entered.
  for (uint32_t e : {west, south | 1u << 31})
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(e >> (8 * i)));
  MarineTile_t m = MarineTile({}, 0, 0, {}, 0, {bytes});
  // The label text has to be in the tile for the comparison by text, and its coding of 9 matches
  // the one the label section was made with.
  m.tile.labelData = labels.Data();
  m.tile.lblCoding = 9;
  TileFolder_t folder;
  uint32_t base = 0;
  ASSERT_EQ(folder.Open(m.Build(&base)), MDB_OK);
  uint32_t const at = base + m.rgnAt[0];
  EXPECT_EQ(mdb_get_alias_idx(&folder.Area(), at, own, south), 2u);
  EXPECT_EQ(mdb_get_alias_idx(&folder.Area(), at, own, west), 1u);
  EXPECT_EQ(mdb_get_alias_idx(&folder.Area(), at, own, southAgain), 2u);  // by its text
  EXPECT_EQ(mdb_get_alias_idx(&folder.Area(), at, own, east), 0u);
}

}  // namespace unt_local_fields_test
