// The custom drawing types file: a small file assembled by hand against the writer, the
// header limits, type keys, data offset widths, styles, line variants, the draw order,
// descriptions, point images and patterns, brand images and labels, and cut or damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GLO_SmartPtr.h"
#include "MDB_TypFile.h"
#include "MPL_HostPort.h"
#include "TLX_TestFolder.h"
#include "TLX_TypFile.h"

namespace unt_typ_file_test {

using namespace tlx::mapbuild::typ;

// Appends the low `width` bytes of v, lowest first: Le(b, 91, 2) adds 0x5B, 0x00. Higher bits are
// dropped without notice, so a value too large for its field is cut, not reported. The width may
// not exceed 8, the size of v.
void Le(Bytes& b, uint64_t v, unsigned width) {
  for (unsigned i = 0; i < width; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A file written into a private folder and opened into a work area.
class TypFolder_t : public tlx::test::TempFolder_t {
 public:
  // The work area is not set up by hand here, and Open closes it before its first use, so
  // MDB_typ_close has to accept a work area that was never opened.
  TypFolder_t() : tlx::test::TempFolder_t("unt_typ_"), mHost(new MDB_user_hndl_type_struct) {
    mHost->folder = base::string::FromUtf8(Path().string() + "/");
  }
  // The body runs before mHost and the temporary folder of the base class are destroyed, so the
  // file is closed while both still exist. This also covers files that MDB_typ_open refused, which
  // stay attached.
  ~TypFolder_t() { MDB_typ_close(&wa); }
  // A copy would hold the same open file in its own wa and both destructors would close it.
  TypFolder_t(TypFolder_t const&) = delete;
  TypFolder_t& operator=(TypFolder_t const&) = delete;

  // Each call closes the previous file and writes the same name again, so one folder serves a
  // whole test. Positions taken from an earlier file, such as label_position, mean nothing after
  // the next Open.
  unsigned Open(Bytes const& bytes) {
    MDB_typ_close(&wa);
    MakeFile("TEST.TYP", tlx::test::Bytes(bytes.begin(), bytes.end()));
    return MDB_typ_open(&wa, "TEST.TYP", mHost.Get());
  }
  unsigned Open(File_t const& file) { return Open(Build(file).bytes); }

  MDB_typ_wa_type wa;

 private:
  glo::SmartPtr_t<MDB_user_hndl_type_struct> mHost;
};

// A complete area record of 4 bytes: the flag byte and one 3-byte colour. Flag 0x02 leaves out the
// second day colour, which then reads as kMdbTypNoColour; flag 0x00 would need two colours.
// DataOffsetWidthFollowsSectionLength counts on the 4 bytes.
Bytes Solid(uint32_t colour) {
  Bytes r{0x02};  // one day colour, no night colours
  Colour(r, colour);
  return r;
}

// Header of 91 bytes, no points or lines, one area 0x80/0 with two day colours, assembled
// from the header table: data at 91, the area index at 98, an empty draw order at 101.
TEST(TypFile, HandAssembledFileMatchesWriterAndReads) {
  Bytes hand;
  Le(hand, 91, 2);
  for (char c : std::string("TALVEX TYP")) hand.push_back(static_cast<uint8_t>(c));
  Le(hand, 1, 2);
  // The length, tag and format word take 2 + 10 + 2 = 14 bytes; zeros fill up to 21, where the
  // code page goes. The numbers in the comments below are byte positions in the header, so a field
  // added or widened here shifts all that follow.
  hand.resize(21, 0);
  Le(hand, 1252, 2);
  Le(hand, 91, 4), Le(hand, 0, 4);  // 23: points
  Le(hand, 91, 4), Le(hand, 0, 4);  // 31: lines
  Le(hand, 91, 4), Le(hand, 7, 4);  // 39: areas, 7 bytes
  Le(hand, 77, 2), hand.push_back(3), hand.push_back(0);
  // Each index entry takes 10 bytes: position of the index, size of one record, length of the
  // whole index. The point and line indexes are empty, so they can share position 98 with the area
  // index.
  Le(hand, 98, 4), Le(hand, 3, 2), Le(hand, 0, 4);    // 51: point index
  Le(hand, 98, 4), Le(hand, 3, 2), Le(hand, 0, 4);    // 61: line index
  Le(hand, 98, 4), Le(hand, 3, 2), Le(hand, 3, 4);    // 71: area index, one 3-byte record
  Le(hand, 101, 4), Le(hand, 5, 2), Le(hand, 0, 4);   // 81: draw order
  ASSERT_EQ(hand.size(), 91u);
  hand.insert(hand.end(), {0x00, 0x33, 0x22, 0x11, 0x66, 0x55, 0x44});  // 91: the area record
  // The key is stored low byte first, so 0x2000 becomes 0x00, 0x20. The third byte is the record's
  // offset from the start of the area data at 91, not from the start of the file.
  hand.insert(hand.end(), {0x00, 0x20, 0x00});                          // 98: key 0x2000, offset 0

  File_t f;
  f.headerLength = 91;
  f.family = 77, f.product = 3;
  Bytes area{0x00};
  Colour(area, 0x112233), Colour(area, 0x445566);
  f.areas = {{0x80, 0, area}};
  // The writer must give the same bytes as the hand-made file. The later tests build their input
  // with the writer, so this comparison is what ties them to the format and not just to the
  // writer's own idea of it.
  EXPECT_EQ(Build(f).bytes, hand);

  TypFolder_t folder;
  ASSERT_EQ(folder.Open(hand), MDB_OK);
  EXPECT_EQ(folder.wa.family_id, 77);
  EXPECT_EQ(folder.wa.product_id, 3);
  EXPECT_EQ(folder.wa.code_page, 1252);
  EXPECT_EQ(folder.wa.area_count, 1u);
  // These three counts belong to header fields beyond the 91 bytes, so a short header has to leave
  // them at zero.
  EXPECT_EQ(folder.wa.brand_count, 0u);
  EXPECT_EQ(folder.wa.line_variant_count, 0u);
  EXPECT_EQ(folder.wa.brand_id_count, 0u);
  MDB_typ_carea_tag_type style;
  ASSERT_EQ(MDB_typ_get_carea_info(&folder.wa, 0x80, 0, &style), MDB_OK);
  EXPECT_EQ(style.day_colour_1, 0x112233u);
  EXPECT_EQ(style.day_colour_2, 0x445566u);
  EXPECT_EQ(style.night_colour_1, 0x112233u);  // copies of the day colours
  EXPECT_EQ(style.style, 1);
  EXPECT_EQ(style.label_position, -1);
  // The subtype is part of the key: type 0x80 exists only with subtype 0, and asking for subtype 1
  // does not fall back to it.
  EXPECT_EQ(MDB_typ_get_carea_info(&folder.wa, 0x80, 1, &style), MDB_NONE);
  uint32_t position = 0, count = 0;
  int16_t types[4];
  int32_t masks[4];
  EXPECT_EQ(MDB_typ_read_area_lyrs(&folder.wa, &position, types, masks, &count, 4, false), MDB_NONE);
}

TEST(TypFile, HeaderLengthTagAndFormatWord) {
  TypFolder_t folder;
  File_t f;
  // 91 is the shortest header accepted; one byte less is refused.
  f.headerLength = 90;
  EXPECT_EQ(folder.Open(f), MDB_FAIL);
  EXPECT_NE(folder.wa.file, nullptr);  // a refused file stays attached until closed
  MDB_typ_close(&folder.wa);
  EXPECT_EQ(folder.wa.file, nullptr);
  // After closing, the cursor holds the all-ones value, which cannot be taken for a record number
  // within an index.
  EXPECT_EQ(folder.wa.cursor, 0xFFFFFFFFu);
  f.headerLength = 91;
  EXPECT_EQ(folder.Open(f), MDB_OK);
  // Past 174 bytes nothing is read: a brand index there would not be seen, and the fields up
  // to 174 are.
  f.headerLength = 200;
  f.lineVariants = {{0x01, 0, 1, 1, Solid(1)}};
  f.lines = {{0x01, 0, Solid(2)}};
  ASSERT_EQ(folder.Open(f), MDB_OK);
  EXPECT_EQ(folder.wa.line_variant_count, 1u);
  f.formatWord = 2;
  EXPECT_EQ(folder.Open(f), MDB_FAIL);
  Bytes bad = Build(File_t()).bytes;
  // Byte 2 is the first character of the tag, right after the 2-byte header length.
  bad[2] = 'X';
  EXPECT_EQ(folder.Open(bad), MDB_FAIL);
  EXPECT_EQ(folder.Open(Bytes{0xAE}), MDB_FAIL);  // not even the length
}

TEST(TypFile, TypeKeys) {
  struct Case_t {
    uint8_t kind;
    uint16_t type;
    uint8_t subtype;
    uint32_t key;
  };
  // Below a limit the key is type << 5 | subtype: 0x7F with 5 gives 0x0FE0 + 5 = 0x0FE5. From the
  // limit on it is 0x2000 | (type - limit) << 5 | subtype: area 0x17F with 31 gives 0x2000 +
  // 0x1FE0 + 31 = 0x3FFF. The limit depends on the kind: 0x80 for areas, 0x40 for lines, 0x100 for
  // points. The cases sit on both sides of it for areas and points.
  for (Case_t c : {Case_t{MDB_TYP_KIND_AREA, 0x7F, 0, 0x0FE0}, Case_t{MDB_TYP_KIND_AREA, 0x7F, 5, 0x0FE5},
                   Case_t{MDB_TYP_KIND_AREA, 0x80, 0, 0x2000}, Case_t{MDB_TYP_KIND_AREA, 0x17F, 31, 0x3FFF},
                   Case_t{MDB_TYP_KIND_LINE, 0x40, 0, 0x2000}, Case_t{MDB_TYP_KIND_POINT, 0x100, 0, 0x2000},
                   Case_t{MDB_TYP_KIND_POINT, 0xFF, 1, 0x1FE1}}) {
    mdb_typ_loc_wa_type loc;
    loc.kind = c.kind, loc.type = c.type, loc.subtype = c.subtype;
    EXPECT_EQ(mdb_typ_key(&loc), c.key) << int{c.kind} << " " << c.type;
  }
  // The same keys written by the writer, looked up and iterated back.
  TypFolder_t folder;
  File_t f;
  // The areas are given out of key order on purpose for the check below. Their colours count 1 to
  // 4 in the order of this list, so the lookup loop can tell which record it got.
  f.areas = {{0x7F, 3, Solid(1)}, {0x80, 0, Solid(2)}, {0x17F, 31, Solid(3)}, {0x10, 0, Solid(4)}};
  f.points = {{0x100, 0, Bytes{0}}, {0xFF, 1, Bytes{0}}};
  ASSERT_EQ(folder.Open(f), MDB_OK);
  MDB_typ_carea_tag_type style;
  uint32_t colour = 1;
  for (auto const& a : f.areas) {
    ASSERT_EQ(MDB_typ_get_carea_info(&folder.wa, a.type, a.subtype, &style), MDB_OK);
    EXPECT_EQ(style.day_colour_1, colour++);
    EXPECT_EQ(style.day_colour_2, kMdbTypNoColour);
  }
  EXPECT_EQ(MDB_typ_get_carea_info(&folder.wa, 0x17F, 30, &style), MDB_NONE);
  MDB_typ_item_type item;
  // Each step of the iteration fills the structure that info points to. The type must fit the kind
  // asked for, so info is set again before the points are walked, and the structure has to live as
  // long as the walk.
  item.info = &style;
  std::vector<std::pair<uint16_t, uint8_t>> seen;
  for (unsigned s = MDB_typ_get_first(&folder.wa, MDB_TYP_KIND_AREA, &item); s == MDB_OK;
       s = MDB_typ_get_nxt(&folder.wa, MDB_TYP_KIND_AREA, &item)) {
    seen.emplace_back(item.type, item.subtype);
  }
  // In key order.
  EXPECT_EQ(seen, (std::vector<std::pair<uint16_t, uint8_t>>{{0x10, 0}, {0x7F, 3}, {0x80, 0}, {0x17F, 31}}));
  MDB_typ_cpnt_info_type point;
  item.info = &point;
  ASSERT_EQ(MDB_typ_get_first(&folder.wa, MDB_TYP_KIND_POINT, &item), MDB_OK);
  EXPECT_EQ(item.type, 0xFF);
  ASSERT_EQ(MDB_typ_get_nxt(&folder.wa, MDB_TYP_KIND_POINT, &item), MDB_OK);
  EXPECT_EQ(item.type, 0x100);
  // The point's flag byte is 0, so it has no image; the all-ones position says so.
  EXPECT_EQ(point.image_position, 0xFFFFFFFFu);
  EXPECT_EQ(MDB_typ_get_nxt(&folder.wa, MDB_TYP_KIND_POINT, &item), MDB_NONE);
  // An unknown kind is an error, not an empty list, which would give MDB_NONE.
  EXPECT_EQ(MDB_typ_get_first(&folder.wa, 7, &item), MDB_FAIL);
}

TEST(TypFile, DataOffsetWidthFollowsSectionLength) {
  TypFolder_t folder;
  // An index record is a 2-byte key plus a data offset just wide enough for the section's length:
  // 255 bytes need one byte, so 3 in all, and 256 need two, so 4.
  for (auto [length, recordSize] : {std::pair{255u, 3u}, std::pair{256u, 4u}, std::pair{1u, 3u}}) {
    File_t f;
    f.areas = {{0x01, 0, Solid(0xABCDEF)}, {0x02, 0, Solid(0x123456)}};
    // The two solid records take 8 bytes and the padding makes up the rest: 247 for a length of
    // 255. With length 1 the unsigned subtraction wraps, and the next line puts 1 in its place.
    f.areaPadding = length - 8;
    if (length == 1) f.areas.resize(0), f.areaPadding = 1;
    TypBuilt_t const built = Build(f);
    // The area index entry starts at 71 with a 4-byte position, so its record size is the two
    // bytes at 75, low byte first.
    uint32_t const size = built.bytes[75] | built.bytes[76] << 8;
    EXPECT_EQ(size, recordSize) << length;
    ASSERT_EQ(folder.Open(built.bytes), MDB_OK);
    EXPECT_EQ(folder.wa.area_data_length, length);
    if (length == 1) continue;
    MDB_typ_carea_tag_type style;
    ASSERT_EQ(MDB_typ_get_carea_info(&folder.wa, 0x02, 0, &style), MDB_OK) << length;
    // The second record starts at offset 4. It is found only if the reader steps over the first
    // index record with the size stored in the header.
    EXPECT_EQ(style.day_colour_1, 0x123456u);
  }
}

TEST(TypFile, AreaLineAndPointRecords) {
  TypFolder_t folder;
  File_t f;
  Bytes area{0x3D};  // night colours (one), pattern, label block, extension
  Colour(area, 0x010203), Colour(area, 0x040506), Colour(area, 0x070809);
  // 128 bytes give one bit for each of the 1024 pixels that MDB_typ_expand_carea_info writes.
  for (int i = 0; i < 128; ++i) area.push_back(static_cast<uint8_t>(i));
  Bytes const label = LabelBlock({{0, "Park"}});
  area.insert(area.end(), label.begin(), label.end());
  // The low three bits are the font, 0x08 announces a day label colour and 0x10 a night one. 0x17
  // is therefore font 7 with a night colour only, and the day colour has to read as none.
  area.push_back(0x17);  // night label colour, font 7 reads as 0
  Colour(area, 0xFEDCBA);
  f.areas = {{0x05, 0, area}};
  Bytes line;
  Le(line, 0x0F00 | 2 << 3 | 0x02, 2);  // two rows, one day colour, pattern flag, label, extension, second flag
  Colour(line, 0x111111);
  // Two rows of 4 bytes, which makes 32 pixels a row. The label block follows at once, so a wrong
  // row count would also spoil the label and the extension.
  line.insert(line.end(), {1, 2, 3, 4, 5, 6, 7, 8});
  line.insert(line.end(), label.begin(), label.end());
  line.push_back(0x0B);  // day label colour, font 3
  Colour(line, 0x222222);
  Bytes widths;
  // With no pattern rows, width bytes take the place of the pattern. Style 6 stores the width
  // alone, and border_width reads 0; style 2, used in the variant test below, stores width and
  // border.
  Le(widths, 0x0006, 2);  // no second colours: the width byte only
  Colour(widths, 0x333333);
  widths.push_back(7);
  f.lines = {{0x02, 0, line}, {0x03, 0, widths}};
  ASSERT_EQ(folder.Open(f), MDB_OK);

  MDB_typ_carea_tag_type a;
  ASSERT_EQ(MDB_typ_get_carea_info(&folder.wa, 0x05, 0, &a), MDB_OK);
  EXPECT_EQ(a.day_colour_2, 0x040506u);
  EXPECT_EQ(a.night_colour_1, 0x070809u);
  EXPECT_EQ(a.night_colour_2, kMdbTypNoColour);
  EXPECT_EQ(a.style, 2);
  EXPECT_EQ(a.pattern[127], 127);
  EXPECT_NE(a.label_position, -1);
  EXPECT_EQ(a.day_label_colour, kMdbTypNoColour);
  EXPECT_EQ(a.night_label_colour, 0xFEDCBAu);
  char text[16];
  // The label block holds language 0 only, so asking for language 4 gives that text.
  EXPECT_EQ(MDB_typ_get_desc(&folder.wa, static_cast<uint32_t>(a.label_position), 4, text, sizeof text), MDB_OK);
  EXPECT_STREQ(text, "Park");

  MDB_typ_cline_tag_type l;
  ASSERT_EQ(MDB_typ_get_cline_info(&folder.wa, 0x02, 0, &l), MDB_OK);
  EXPECT_EQ(l.pattern_rows, 2);
  EXPECT_EQ(l.day_colour_2, kMdbTypNoColour);
  EXPECT_EQ(l.pattern[7], 8);
  // The style field is put together from the flag word and the extension byte: 0x10 + 0x06 + 0x01
  // = 0x17.
  EXPECT_EQ(l.style, 0x10 | 3 << 1 | 0x01);  // second flag, font 3, pattern flag (bit 9)
  EXPECT_EQ(l.day_label_colour, 0x222222u);
  EXPECT_NE(l.label_position, -1);
  ASSERT_EQ(MDB_typ_get_cline_info(&folder.wa, 0x03, 0, &l), MDB_OK);
  EXPECT_EQ(l.width, 7);
  EXPECT_EQ(l.border_width, 0);
  EXPECT_EQ(l.label_position, -1);
  uint32_t out[64];
  EXPECT_EQ(MDB_typ_expand_cline_info(&l, true, out), MDB_FAIL);  // no pattern
}

TEST(TypFile, LineVariantsFallBackToThePlainLine) {
  TypFolder_t folder;
  File_t f;
  Bytes plain, variant;
  // The record is the flag word, one colour, then width and border. The two records differ in
  // colour, which shows below which one was read.
  Le(plain, 0x0002, 2), Colour(plain, 0xAAAAAA), plain.insert(plain.end(), {1, 0});
  Le(variant, 0x0002, 2), Colour(variant, 0xBBBBBB), variant.insert(variant.end(), {2, 0});
  f.lines = {{0x10, 1, plain}};
  f.lineVariants = {{0x10, 1, 4, 5, variant}};
  ASSERT_EQ(folder.Open(f), MDB_OK);
  MDB_typ_cline_tag_type l;
  ASSERT_EQ(MDB_typ_get_cline_info_ex(&folder.wa, 0x10, 1, 4, 5, &l), MDB_OK);
  EXPECT_EQ(l.day_colour_1, 0xBBBBBBu);
  // Both variant numbers must match. With 4 and 6 there is no variant record, so the plain line
  // with the same type and subtype is given, and the caller gets no sign of the change.
  ASSERT_EQ(MDB_typ_get_cline_info_ex(&folder.wa, 0x10, 1, 4, 6, &l), MDB_OK);
  EXPECT_EQ(l.day_colour_1, 0xAAAAAAu);
  // 255 as the first variant does not match just any variant here: the plain line is returned
  // although the second number fits.
  ASSERT_EQ(MDB_typ_get_cline_info_ex(&folder.wa, 0x10, 1, 255, 5, &l), MDB_OK);
  EXPECT_EQ(l.day_colour_1, 0xAAAAAAu);
  // Type 0x11 has neither a variant nor a plain line, so the fallback ends in MDB_NONE.
  EXPECT_EQ(MDB_typ_get_cline_info_ex(&folder.wa, 0x11, 1, 4, 5, &l), MDB_NONE);
  MDB_typ_item_type item;
  item.info = &l;
  ASSERT_EQ(MDB_typ_get_first(&folder.wa, MDB_TYP_KIND_LINE_VARIANT, &item), MDB_OK);
  EXPECT_EQ(item.type, 0x10);
  EXPECT_EQ(item.variant_1, 4);
  EXPECT_EQ(item.variant_2, 5);
  EXPECT_EQ(l.day_colour_1, 0xBBBBBBu);
}

TEST(TypFile, DrawOrderLevelsBothWays) {
  TypFolder_t folder;
  File_t f;
  // Each entry is a type and a subtype mask, and the entry {0, 0} separates two levels.
  f.drawOrder = {{1, 0}, {2, 0x6}, {0, 0}, {3, 0}};
  // The hand-assembled file has records of 5 bytes. With 7, the reader finds the entries only if
  // it steps by the size given in the header.
  f.drawOrderRecordSize = 7;
  ASSERT_EQ(folder.Open(f), MDB_OK);
  auto levels = [&](bool backwards, uint32_t max) {
    std::vector<std::vector<int>> out;
    // The position starts at 0 in both directions and is carried from call to call by the reader;
    // it must not be changed between calls.
    uint32_t position = 0, count = 0;
    int16_t types[8];
    int32_t masks[8];
    // Bounds the loop should the reader never report the end; the longest walk here needs three
    // levels and the closing MDB_NONE.
    for (int guard = 0; guard < 10; ++guard) {
      unsigned const s = MDB_typ_read_area_lyrs(&folder.wa, &position, types, masks, &count, max, backwards);
      if (s != MDB_OK) {
        EXPECT_EQ(s, MDB_NONE);
        break;
      }
      std::vector<int> level;
      for (uint32_t i = 0; i < count; ++i) {
        level.push_back(types[i]);
        // A mask of 0 in the file comes back as -1, all subtypes; any other mask is passed on as
        // stored.
        EXPECT_EQ(masks[i], types[i] == 0x82 ? 0x6 : -1);
      }
      out.push_back(level);
    }
    return out;
  };
  // Type 2 has a subtype mask: the extended type 0x82.
  EXPECT_EQ(levels(false, 8), (std::vector<std::vector<int>>{{1, 0x82}, {3}}));
  // Backwards turns round both the levels and the types inside each level.
  EXPECT_EQ(levels(true, 8), (std::vector<std::vector<int>>{{3}, {0x82, 1}}));
  // When a level holds more types than fit, the rest comes with the next call. One call is then no
  // longer one level: 1 and 0x82 arrive apart though they share a level.
  EXPECT_EQ(levels(false, 1), (std::vector<std::vector<int>>{{1}, {0x82}, {3}}));
}

TEST(TypFile, DescriptionsByLanguage) {
  TypFolder_t folder;
  File_t f;
  Bytes area = Solid(1);
  // Solid sets flag 0x02 only; 0x10 tells the reader that a label block follows the colours.
  area[0] |= 0x10;
  Bytes const label = LabelBlock({{0, "Lake"}, {2, "Lac"}, {3, "See"}});
  area.insert(area.end(), label.begin(), label.end());
  f.areas = {{0x3C, 0, area}};
  ASSERT_EQ(folder.Open(f), MDB_OK);
  MDB_typ_carea_tag_type a;
  ASSERT_EQ(MDB_typ_get_carea_info(&folder.wa, 0x3C, 0, &a), MDB_OK);
  auto const at = static_cast<uint32_t>(a.label_position);
  char text[16];
  EXPECT_EQ(MDB_typ_get_desc(&folder.wa, at, 2, text, sizeof text), MDB_OK);
  EXPECT_STREQ(text, "Lac");
  // Language 5 is not in the block, so the text of language 0 is given with MDB_OK.
  EXPECT_EQ(MDB_typ_get_desc(&folder.wa, at, 5, text, sizeof text), MDB_OK);
  EXPECT_STREQ(text, "Lake");
  EXPECT_EQ(MDB_typ_get_desc(&folder.wa, at, 3, text, sizeof text), MDB_OK);
  EXPECT_STREQ(text, "See");
  // A short buffer is not an error: the text is cut to two characters and the terminator.
  char small[3];
  EXPECT_EQ(MDB_typ_get_desc(&folder.wa, at, 0, small, sizeof small), MDB_OK);
  EXPECT_STREQ(small, "La");
  // A label_position of -1, meaning no label, turns into this value when cast, so passing it on
  // unchecked gives MDB_NONE.
  EXPECT_EQ(MDB_typ_get_desc(&folder.wa, 0xFFFFFFFFu, 0, text, sizeof text), MDB_NONE);
}

TEST(TypFile, PointImagesColoursAndBits) {
  struct Case_t {
    uint32_t stored, mode, count;
    uint8_t bits;
  };
  TypFolder_t folder;
  // Mode 1 adds a transparent colour after the stored ones: 2 stored make 3, which take 2 bits a
  // pixel. The bits are not always the fewest possible: 15 stored make 16 and take 8 bits, and 4
  // colours in mode 2 take 4.
  for (Case_t c : {Case_t{2, 1, 3, 2}, Case_t{15, 1, 16, 8}, Case_t{1, 0, 1, 1}, Case_t{4, 2, 4, 4}}) {
    Image_t img;
    img.width = 3, img.height = 1;
    img.day.mode = c.mode;
    for (uint32_t i = 0; i < c.stored; ++i) img.day.colours.push_back(0x100 * (i + 1));
    // The middle pixel uses the last index, which in mode 1 is the added transparent colour.
    img.day.pixels = {0, c.count - 1, 0};
    File_t f;
    Bytes point{0x01};
    Bytes const block = ImageBlock(img);
    point.insert(point.end(), block.begin(), block.end());
    f.points = {{0x20, 0, point}};
    ASSERT_EQ(folder.Open(f), MDB_OK);
    MDB_typ_cpnt_info_type p;
    ASSERT_EQ(MDB_typ_get_cpnt_info(&folder.wa, 0x20, 0, &p), MDB_OK);
    EXPECT_EQ(p.day_colour_count, c.count) << c.stored;
    EXPECT_EQ(p.day_pixel_bits, c.bits) << c.stored;
    EXPECT_EQ(p.flags & 1, c.mode == 1 ? 1 : 0);
    std::vector<uint32_t> colours(p.day_colour_count);
    // The bytes are rounded up: 3 pixels of 2 bits need (6 + 7) / 8 = 1 byte, 3 pixels of 4 bits
    // need (12 + 7) / 8 = 2.
    std::vector<uint8_t> indices(((3u * p.day_pixel_bits + 7) / 8));
    MDB_typ_image_type image{colours.data(), static_cast<uint32_t>(colours.size()), indices.data(),
                             static_cast<uint32_t>(indices.size())};
    ASSERT_EQ(MDB_typ_get_cpnt_sym(&folder.wa, &p, &image, true), MDB_OK);
    uint32_t out[3];
    ASSERT_EQ(MDB_typ_expand_cpnt_info(&p, &image, true, out), MDB_OK);
    EXPECT_EQ(out[0], 0x100u);
    EXPECT_EQ(out[1], c.mode == 1 ? kMdbTypNoColour : (c.mode == 2 ? 0x100u * c.count : 0x100u * c.count));
    // One colour too few must be refused as a whole, not filled as far as it goes. The count
    // includes the added transparent colour, so buffers are sized from day_colour_count and not
    // from the stored colours.
    image.colour_capacity = p.day_colour_count - 1;
    EXPECT_EQ(MDB_typ_get_cpnt_sym(&folder.wa, &p, &image, true), MDB_NO_ROOM);
  }
}

TEST(TypFile, TransparencyNibblesNightImagesAndTrueColour) {
  TypFolder_t folder;
  Image_t img;
  img.width = 2, img.height = 2;
  img.day.mode = 2;
  // Mode 2 keeps a 4-bit value above the colour, and reading widens it to the top byte: 15 gives
  // 0xFF, 1 gives 0x10 and not the repeated 0x11. Mode 3, used for the night part, has the full
  // top byte, and 0x7F stays 0x7F.
  img.day.colours = {0xF0000AA, 0x10000BB};  // nibble 15, nibble 1
  img.day.pixels = {0, 1, 1, 0};
  img.night = true;
  img.nightPart.mode = 3;
  img.nightPart.colours = {0x7F0000CC, 0x000000DD, 0x000000EE};
  img.nightPart.pixels = {2, 2, 1, 0};
  Image_t colourOnly = img;  // night colours over the day indices
  // Without night pixels the day indices 0, 1, 1, 0 are used with the night colours, giving C1,
  // C2, C2, C1.
  colourOnly.nightPart.pixels.clear();
  colourOnly.nightPart.colours = {0x0000C1, 0x0000C2};
  colourOnly.nightPart.mode = 0;
  Image_t truecolour;
  truecolour.width = 3, truecolour.height = 1;
  // No palette is stored here: each pixel is a colour itself, and those equal to the key come out
  // as no colour.
  truecolour.day.mode = 1, truecolour.day.key = 0x00FF00;
  truecolour.day.pixels = {0x00FF00, 0x123456, 0x00FF00};
  File_t f;
  auto point = [](uint8_t flags, Image_t const& image) {
    Bytes r{flags};
    Bytes const block = ImageBlock(image);
    r.insert(r.end(), block.begin(), block.end());
    Bytes const label = LabelBlock({{0, "x"}});
    // 0x04 marks the label block placed after the image. Its text is found only if the reader
    // worked out the image's stored length correctly, night part included.
    r[0] |= 0x04;
    r.insert(r.end(), label.begin(), label.end());
    return r;
  };
  f.points = {{1, 0, point(0x03, img)}, {2, 0, point(0x02, colourOnly)}, {3, 0, point(0x01, truecolour)}};
  ASSERT_EQ(folder.Open(f), MDB_OK);
  auto expand = [&](uint16_t type, bool day) {
    MDB_typ_cpnt_info_type p;
    EXPECT_EQ(MDB_typ_get_cpnt_info(&folder.wa, type, 0, &p), MDB_OK);
    // The label block after the image is found: the image was skipped whole.
    char text[4];
    EXPECT_EQ(MDB_typ_get_desc(&folder.wa, static_cast<uint32_t>(p.label_position), 0, text, 4), MDB_OK);
    EXPECT_STREQ(text, "x");
    std::vector<uint32_t> colours(16);
    std::vector<uint8_t> indices(16);
    // With 0 colour bits there are no indices, so none are asked for, and the colour buffer
    // receives one colour per pixel; 16 is enough for the 3 pixels.
    bool const palette = p.day_colour_bits != 0;
    MDB_typ_image_type image{colours.data(), 16, palette ? indices.data() : nullptr, palette ? 16u : 0u};
    EXPECT_EQ(MDB_typ_get_cpnt_sym(&folder.wa, &p, &image, day), MDB_OK);
    std::vector<uint32_t> out(uint32_t{p.width} * p.height);
    EXPECT_EQ(MDB_typ_expand_cpnt_info(&p, &image, day, out.data()), MDB_OK);
    return out;
  };
  EXPECT_EQ(expand(1, true), (std::vector<uint32_t>{0xFF0000AA, 0x100000BB, 0x100000BB, 0xFF0000AA}));
  EXPECT_EQ(expand(1, false), (std::vector<uint32_t>{0x000000EE, 0x000000EE, 0x000000DD, 0x7F0000CC}));
  EXPECT_EQ(expand(2, false), (std::vector<uint32_t>{0xC1, 0xC2, 0xC2, 0xC1}));
  EXPECT_EQ(expand(3, true), (std::vector<uint32_t>{kMdbTypNoColour, 0x123456, kMdbTypNoColour}));
}

TEST(TypFile, AreaPatternExpansion) {
  MDB_typ_carea_tag_type a;
  a.style = 2;
  a.day_colour_1 = 0x1, a.day_colour_2 = 0x2, a.night_colour_1 = 0x3, a.night_colour_2 = 0x4;
  // The lowest bit of a byte is its first pixel: bit 0 of byte 0 is pixel 0, and bit 7 of byte 127
  // is pixel 127 * 8 + 7 = 1023. A set bit takes the first colour, a clear one the second.
  a.pattern[0] = 0x01;
  a.pattern[127] = 0x80;
  std::vector<uint32_t> out(1024);
  ASSERT_EQ(MDB_typ_expand_carea_info(&a, true, out.data()), MDB_OK);
  EXPECT_EQ(out[0], 1u);
  for (int i = 1; i < 8; ++i) EXPECT_EQ(out[i], 2u);
  EXPECT_EQ(out[1023], 1u);
  ASSERT_EQ(MDB_typ_expand_carea_info(&a, false, out.data()), MDB_OK);
  EXPECT_EQ(out[0], 3u);
  EXPECT_EQ(out[1], 4u);
  a.style = 1;
  ASSERT_EQ(MDB_typ_expand_carea_info(&a, true, out.data()), MDB_OK);
  // Style 1 ignores the pattern: pixel 5, the second colour before, is now the first.
  EXPECT_EQ(out[5], 1u);
  uint32_t palette[2] = {7, 8};
  uint8_t const data[] = {0x03};
  uint32_t px[2];
  EXPECT_EQ(mdb_type_expand_img(palette, 2, 2, 2, 1, data, px), MDB_FAIL);  // index 3 is past the palette
}

// An image of a single colour, with every pixel at index 0. The colour serves as a mark that tells
// which of a brand's bitmaps was chosen.
Image_t Sized(uint8_t w, uint8_t h, uint32_t colour) {
  Image_t img;
  img.width = w, img.height = h;
  img.day.colours = {colour};
  img.day.pixels.assign(std::size_t{w} * h, 0);
  return img;
}

File_t BrandFile() {
  File_t f;
  // The brands cover a choice between sizes, a bitmap beside two vector images (the first with day
  // data only), a count byte of 0x40 without images, and an identifier above 0xFFFF. The tests
  // below name them by identifier, so a change here reaches several of them.
  f.brands = {
      {1, BrandRecord(3, {BrandBitmap(1, Sized(12, 12, 0xA)), BrandBitmap(1, Sized(16, 24, 0xB)),
                          BrandBitmap(1, Sized(16, 16, 0xC))})},
      {2, BrandRecord(2, {BrandBitmap(1, Sized(12, 12, 0xA)), BrandBitmap(1, Sized(16, 10, 0xB))})},
      {3, BrandRecord(3, {BrandBitmap(1, Sized(16, 16, 0xC)), BrandVector(0x04, 1, 1, {9, 8, 7}, {}),
                          BrandVector(0x08, 1, 1, {1}, {2, 3})})},
      {4, BrandRecord(0x40, {})},
      {0x12345, BrandRecord(1, {BrandBitmap(1, Sized(20, 20, 0xD))})},
  };
  // 0x12345 lies between 0x10000 and 0x1FFFF and so needs 17 bits.
  f.brandKeyBits = 17;
  return f;
}

TEST(TypBrands, ImageNearestToTheWantedSize) {
  TypFolder_t folder;
  ASSERT_EQ(folder.Open(BrandFile()), MDB_OK);
  MDB_typ_image_info_type info;
  // Asked for 0 by 0, the reader picks 16 by 16 over 12 by 12 and 16 by 24. Colour 0xC below
  // confirms that the pixels come from the same bitmap as the size.
  ASSERT_EQ(MDB_typ_get_cbrand_image_info(1, &folder.wa, &info, true, 0, 0), MDB_OK);
  EXPECT_EQ(info.width, 16);
  EXPECT_EQ(info.height, 16);
  MDB_typ_cpnt_info_type p;
  mdb_typ_image_info_as_cpnt(&info, &p);
  uint32_t colour = 0;
  // 16 by 16 pixels at one bit each are exactly 32 bytes.
  std::vector<uint8_t> indices(32);
  MDB_typ_image_type image{&colour, 1, indices.data(), 32};
  ASSERT_EQ(MDB_typ_get_cbrand_image(&folder.wa, &info, &image, true), MDB_OK);
  EXPECT_EQ(colour, 0xCu);
  // 12 by 12 stays the best: 16 by 10 is better in width only.
  ASSERT_EQ(MDB_typ_get_cbrand_image_info(2, &folder.wa, &info, true, 16, 16), MDB_OK);
  EXPECT_EQ(info.width, 12);
  // Wanted 20 by 20 of a brand with a 3-byte identifier.
  ASSERT_EQ(MDB_typ_get_cbrand_image_info(0x12345, &folder.wa, &info, false, 20, 20), MDB_OK);
  EXPECT_EQ(info.width, 20);
  EXPECT_EQ(info.day, 0);
  EXPECT_EQ(MDB_typ_get_cbrand_image_info(4, &folder.wa, &info, true, 0, 0), MDB_FAIL);   // count byte 0x40
  EXPECT_EQ(MDB_typ_get_cbrand_image_info(77, &folder.wa, &info, true, 0, 0), MDB_FAIL);  // no such brand
  // Starts at 9 to show that the call sets the count to 0 even when it returns MDB_NONE.
  uint8_t count = 9;
  EXPECT_EQ(mdb_typ_get_cbrand_count(0x40, &count), MDB_NONE);
  EXPECT_EQ(count, 0);
}

TEST(TypBrands, VectorImages) {
  TypFolder_t folder;
  ASSERT_EQ(folder.Open(BrandFile()), MDB_OK);
  MDB_typ_image_info_type info;
  MDB_typ_cbrand_image_options_type options;
  ASSERT_EQ(MDB_typ_get_cbrand_image_info_ex(3, &folder.wa, &info, &options), MDB_OK);
  EXPECT_EQ(info.is_vector, 0);  // without prefer_vector an exact bitmap, never a vector
  options.prefer_vector = 1;
  ASSERT_EQ(MDB_typ_get_cbrand_image_info_ex(3, &folder.wa, &info, &options), MDB_OK);
  ASSERT_EQ(info.is_vector, 1);
  EXPECT_EQ(info.vector_day_length, 3u);
  EXPECT_EQ(info.vector_night_position, 0xFFFFFFFFu);
  char bytes[4] = {};
  // The call takes the address of the pointer but writes into the array it points to. The pointer
  // still serves for the later calls, and the array must hold the vector's length, 3 bytes at most
  // here.
  char* buffer = bytes;
  ASSERT_EQ(MDB_typ_get_cbrand_svgz_image(&folder.wa, &info, &buffer), MDB_OK);
  EXPECT_EQ(std::string(bytes, 3), std::string("\x09\x08\x07"));
  // The day field chooses which data is read, so one info serves both without a new lookup. This
  // vector has no night data, hence MDB_NONE.
  info.day = 0;
  EXPECT_EQ(MDB_typ_get_cbrand_svgz_image(&folder.wa, &info, &buffer), MDB_NONE);
  // Every image of the brand described in order, the vectors too.
  MDB_typ_cbrand_info_type brand;
  MDB_typ_item_type item;
  item.info = &brand;
  std::vector<uint32_t> ids;
  // MDB_NONE is let through so that a brand without images, such as 4, cannot stop the walk. The
  // end is therefore told by the cursor, which equals brand_count once the last record has been
  // read.
  for (unsigned s = MDB_typ_get_first(&folder.wa, MDB_TYP_KIND_BRAND, &item); s == MDB_OK || s == MDB_NONE;
       s = MDB_typ_get_nxt(&folder.wa, MDB_TYP_KIND_BRAND, &item)) {
    // Past the last record, brand would still hold the previous one, and its identifier would be
    // listed twice.
    if (folder.wa.cursor > folder.wa.brand_count) break;
    ids.push_back(brand.brand_id);
    if (brand.brand_id == 3) {
      ASSERT_EQ(brand.image_count, 3);
      // The array has room for exactly the count checked above. The call gets no capacity, so the
      // caller must provide one entry per image.
      MDB_typ_image_review_info_type entries[3];
      ASSERT_EQ(mdb_typ_get_all_review_image_info(&brand, &folder.wa, entries), MDB_OK);
      EXPECT_EQ(entries[0].info.width, 16);
      EXPECT_EQ(entries[1].info.is_vector, 1);
      EXPECT_EQ(entries[2].info.vector_night_length, 2u);
      EXPECT_EQ(entries[2].brand_id, 3u);
      MDB_typ_image_info_type night = entries[2].info;
      night.day = 0;
      ASSERT_EQ(MDB_typ_get_cbrand_svgz_image(&folder.wa, &night, &buffer), MDB_OK);
      EXPECT_EQ(std::string(bytes, 2), std::string("\x02\x03"));
    }
    if (folder.wa.cursor == folder.wa.brand_count) break;
  }
  EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 3, 4, 0x12345}));
}

TEST(TypBrands, LabelsVariantsAndLists) {
  TypFolder_t folder;
  File_t f;
  // The texts start at offsets 0, 4 and 8, and the pool is 14 bytes long.
  f.labelPool = {'O', 'n', 'e', 0, 'T', 'w', 'o', 0, 'T', 'h', 'r', 'e', 'e', 0};
  // Each entry is a brand, a label offset and a byte with the variant in its low bits. 0x80 marks
  // the default: 0x82 is variant 2 and answers for variant 9, which brand 7 lacks.
  f.ids = {{7, 0, 0x01}, {7, 4, 0x82}, {7, 8, 0x03}, {8, 8, 0x05}};
  ASSERT_EQ(folder.Open(f), MDB_OK);
  char text[8];
  for (auto [variant, expected] : {std::pair{3, "Three"}, std::pair{1, "One"}, std::pair{9, "Two"}}) {
    ASSERT_EQ(MDB_typ_find_brand_label_ex2(&folder.wa, 7, text, sizeof text, true, static_cast<uint8_t>(variant)),
              MDB_OK);
    EXPECT_STREQ(text, expected) << variant;
  }
  EXPECT_EQ(MDB_typ_find_brand_label(&folder.wa, 8, text, sizeof text), MDB_OK);
  EXPECT_STREQ(text, "Three");
  EXPECT_EQ(MDB_typ_find_brand_label(&folder.wa, 6, text, sizeof text), MDB_NONE);
  char one[1];
  // Room for one byte holds just the terminator, and that still counts as success.
  EXPECT_EQ(MDB_typ_get_lbl(&folder.wa, 4, one, 1), MDB_OK);
  EXPECT_EQ(one[0], 0);
  // 14 is the pool's length, the first offset outside it.
  EXPECT_EQ(MDB_typ_get_lbl(&folder.wa, 14, text, sizeof text), MDB_NONE);
  char small[3];
  EXPECT_EQ(MDB_typ_get_lbl(&folder.wa, 8, small, sizeof small), MDB_OK);
  EXPECT_STREQ(small, "Th");
  // Without a default mark variant 9 gives the first match; the table at the alternative place
  // is not the table that need_table asks for.
  f.ids = {{7, 0, 0x01}, {7, 4, 0x02}};
  f.idTableAtAlternative = true;
  ASSERT_EQ(folder.Open(f), MDB_OK);
  EXPECT_EQ(MDB_typ_find_brand_label_ex2(&folder.wa, 7, text, sizeof text, true, 9), MDB_NONE);
  ASSERT_EQ(MDB_typ_find_brand_label_ex2(&folder.wa, 7, text, sizeof text, false, 9), MDB_OK);
  EXPECT_STREQ(text, "One");
  // A pool in this format does not stop the file from opening; only reading a label fails.
  f.labelPoolFormat = 1;
  ASSERT_EQ(folder.Open(f), MDB_OK);
  EXPECT_EQ(MDB_typ_get_lbl(&folder.wa, 0, text, sizeof text), MDB_FAIL);
  uint32_t ids[4];
  uint32_t count = 0;
  EXPECT_EQ(MDB_typ_find_brand_ids(&folder.wa, "One", true, 4, ids, &count), MDB_NONE);  // empty name table

  uint32_t const sorted[] = {3, 5, 9};
  for (auto [id, in] : {std::pair{5u, 1}, std::pair{9u, 1}, std::pair{3u, 1}, std::pair{4u, 0}, std::pair{10u, 0}}) {
    EXPECT_EQ(MDB_typ_is_brand_in_array(id, sorted, 3), in) << id;
  }
  // A length of 0 finds nothing, although 3 stands first in the array.
  EXPECT_EQ(MDB_typ_is_brand_in_array(3, sorted, 0), 0);
}

TEST(TypBrands, NameSearchWithByteCollation) {
  TypFolder_t folder;
  File_t f;
  f.labelPool = {'C', 'a', 'f', 'e', 0, 'S', 'h', 'o', 'p', 0, 'S', 'h', 'o', 'p', 'p', 'e', 'r', 0};
  // Each entry is a label offset and a brand. The names are in order while the brands run
  // downwards, so the results show which of the two orders they follow.
  f.names = {{0, 30}, {5, 20}, {10, 10}};
  ASSERT_EQ(folder.Open(f), MDB_OK);
  uint32_t ids[4];
  uint32_t count = 0;
  EXPECT_EQ(MDB_typ_find_brand_ids(&folder.wa, "Shop", true, 4, ids, &count), MDB_FAIL);  // no collation
  MDB_srt_wa_tag_type bytes;  // no sort table: byte order
  bytes.code_page = 1252;
  // The work area keeps the pointer, so the later change of bytes.code_page takes effect in the
  // next search.
  folder.wa.collation = &bytes;
  ASSERT_EQ(MDB_typ_find_brand_ids(&folder.wa, "Shop", true, 4, ids, &count), MDB_OK);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(ids[0], 20u);
  EXPECT_EQ(MDB_typ_find_brand_ids(&folder.wa, "Shopx", true, 4, ids, &count), MDB_NONE);
  // With false the text may stand anywhere in the name: "hop" is in Shop and Shopper. The brands
  // come back in rising order, 10 before 20, not in the order of the names.
  ASSERT_EQ(MDB_typ_find_brand_ids(&folder.wa, "hop", false, 4, ids, &count), MDB_OK);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(ids[0], 10u);
  EXPECT_EQ(ids[1], 20u);
  EXPECT_EQ(MDB_typ_find_brand_ids(&folder.wa, "hop", false, 1, ids, &count), MDB_NO_ROOM);
  // The writer's code page is 1252 unless set; a collation for another one is refused.
  bytes.code_page = 932;
  EXPECT_EQ(MDB_typ_find_brand_ids(&folder.wa, "Shop", true, 4, ids, &count), MDB_FAIL);
}

// Every query over every prefix of the sample files and over files whose index offsets point
// past their sections: status codes only (the sanitizers catch any read outside).
TEST(TypFile, CutAndDamagedFilesGiveStatusCodes) {
  TypFolder_t folder;
  std::vector<Bytes> const samples = SampleFiles();
  auto exercise = [&](Bytes const& bytes) {
    if (folder.Open(bytes) != MDB_OK) return;
    MDB_typ_carea_tag_type a;
    MDB_typ_cline_tag_type l;
    MDB_typ_cpnt_info_type p;
    for (uint16_t t : {0x7F, 0x80, 0x17F, 0x01, 0x40, 0x2F, 0x100}) {
      for (uint8_t s : {0, 1, 2, 3, 31}) {
        EXPECT_LE(MDB_typ_get_carea_info(&folder.wa, t, s, &a), 3u);
        EXPECT_LE(MDB_typ_get_cline_info_ex(&folder.wa, t, s, 1, 2, &l), 3u);
        // The image and label calls depend on what this lookup puts into p, so they run only when
        // it succeeds.
        if (MDB_typ_get_cpnt_info(&folder.wa, t, s, &p) == MDB_OK) {
          uint32_t colours[64];
          uint8_t indices[64];
          MDB_typ_image_type image{colours, 64, indices, 64};
          for (bool day : {true, false}) EXPECT_LE(MDB_typ_get_cpnt_sym(&folder.wa, &p, &image, day), 3u);
          char text[8];
          EXPECT_LE(MDB_typ_get_desc(&folder.wa, static_cast<uint32_t>(p.label_position), 2, text, 8), 3u);
        }
      }
    }
    uint32_t position = 0, count = 0;
    int16_t types[4];
    int32_t masks[4];
    // Odd calls go backwards from a position that a forward call left, so the reader also meets
    // positions from the other direction.
    for (int i = 0; i < 6; ++i) EXPECT_LE(MDB_typ_read_area_lyrs(&folder.wa, &position, types, masks, &count, 4, i % 2), 3u);
    MDB_typ_image_info_type info;
    for (uint32_t id : {5u, 9u}) {
      if (MDB_typ_get_cbrand_image_info(id, &folder.wa, &info, true, 0, 0) == MDB_OK) {
        uint32_t colours[64];
        uint8_t indices[64];
        MDB_typ_image_type image{colours, 64, indices, 64};
        EXPECT_LE(MDB_typ_get_cbrand_image(&folder.wa, &info, &image, false), 3u);
      }
    }
    char text[8];
    EXPECT_LE(MDB_typ_find_brand_label_ex2(&folder.wa, 5, text, sizeof text, false, 9), 3u);
  };
  for (Bytes const& sample : samples) {
    // Lengths below 200 are tried one by one, which takes in each cut within the 174 header bytes
    // that are read; beyond that, one length in seven.
    for (std::size_t n = 0; n <= sample.size(); n += (n < 200 ? 1 : 7)) {
      exercise(Bytes(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(n)));
    }
  }
  // An index entry whose data offset lies past its section has no record.
  File_t f;
  f.areas = {{0x01, 0, Solid(1)}};
  TypBuilt_t built = Build(f);
  // Byte 2 of the index record is the data offset, after the 2-byte key. 0xF0 is 240, far past the
  // 4 bytes of the area section.
  built.bytes[built.areaIndex + 2] = 0xF0;
  ASSERT_EQ(folder.Open(built.bytes), MDB_OK);
  MDB_typ_carea_tag_type a;
  EXPECT_EQ(MDB_typ_get_carea_info(&folder.wa, 0x01, 0, &a), MDB_NONE);
  MDB_typ_item_type item;
  item.info = &a;
  // The same damaged entry gives MDB_NONE in a lookup but MDB_FAIL in a walk, where MDB_NONE would
  // look like the end of the list.
  EXPECT_EQ(MDB_typ_get_first(&folder.wa, MDB_TYP_KIND_AREA, &item), MDB_FAIL);
}

TEST(TypFile, UnmarkedRoutingMaps) {
  int n = 0;
  // The counter is wider than the 16-bit family number; a uint16_t could never reach 0x10000 and
  // the loop would not end.
  for (unsigned family = 0; family < 0x10000; ++family) n += mdb_is_unmarked_abe_map(static_cast<uint16_t>(family));
  // The total over all family numbers catches an entry added or lost anywhere, which the single
  // values below would miss.
  EXPECT_EQ(n, 58);
  EXPECT_TRUE(mdb_is_unmarked_abe_map(3078));
  EXPECT_FALSE(mdb_is_unmarked_abe_map(3079));
  EXPECT_FALSE(mdb_is_unmarked_abe_map(3087));
  EXPECT_TRUE(mdb_is_unmarked_abe_map(3095));
}

}  // namespace unt_typ_file_test
