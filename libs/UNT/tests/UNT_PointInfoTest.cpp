// Point information records of built tiles: the digit-packed numbers (bytes assembled by
// hand), the street line of house number, street and unit, local field masks, records cut
// by their table's end, the landmark of a point's local fields, and table-compressed phone
// numbers.
#include <gtest/gtest.h>

#include <cstring>

#include "MDB_Labels.h"
#include "MDB_PointInfo.h"
#include "MDB_Points.h"
#include "TLX_MapLabels.h"
#include "TLX_MapMarine.h"
#include "TLX_MapTileFolder.h"

namespace unt_pointinfo_test {

using namespace tlx::mapbuild;

TEST(UntPointInfo, DigitPackedNumbers) {
  struct Case {
    Bytes bytes;
    std::string text;
    uint32_t used;
  };
  for (Case const& c : {Case{{0x8C, 0xAB}, "113", 2}, Case{{0x8C, 0x17, 0xA3}, "112132", 3}, Case{{0x8C, 0xA1}, "1130", 2},
                        Case{{0x8C, 0xF8, 0x55}, "11", 2}}) {  // 0x78 = 120: two trailing "-"
    char text[104];
    uint32_t label = 0;
    EXPECT_EQ(mdb_decode_bcd_plus(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), text, &label), c.used);
    EXPECT_EQ(std::string(text), c.text);
  }
  char text[104];
  uint32_t label = 0;
  Bytes const ref = {0x01, 0x34, 0x12};
  EXPECT_EQ(mdb_decode_bcd_plus(ref.data(), 3, text, &label), 3u);
  EXPECT_EQ(label, 0x11234u);
  // More than 103 symbols are cut.
  Bytes longer(80, 0x0C);
  longer[0] = 0x8C;
  longer.back() = 0x8C;
  mdb_decode_bcd_plus(longer.data(), static_cast<uint32_t>(longer.size()), text, &label);
  EXPECT_EQ(std::strlen(text), 103u);
}

// A tile with a point information table of the records given (global mask as given) and
// the labels "MAIN ST" (reference in street) and "CAFE".
struct InfoTile_t {
  Tile_t tile;
  uint32_t street = 0, name = 0;
};

InfoTile_t MakeTile(uint32_t mask, Bytes const& records) {
  InfoTile_t t;
  t.tile = FullTile("INFO", {{0, false, 24, 1}});
  t.tile.mapNumber = 0x7777;
  LabelSection_t section(9);
  t.street = section.Add("MAIN ST");
  t.name = section.Add("CAFE");
  t.tile.labelData = section.Data();
  t.tile.lblTables[5] = {static_cast<uint32_t>(records.size()), 0, mask, records};
  return t;
}

void Put24(Bytes& b, uint32_t v) {
  for (int i = 0; i < 3; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

MDB_upnt_type PointAt(uint32_t pinfo, uint16_t type = 0x2A) {
  MDB_upnt_type p;
  MDB_init_pnt(&p, 0);
  p.type = type;
  p.pinfo = pinfo;
  return p;
}

TEST(UntPointInfo, StreetLineOfHouseNumberStreetAndUnit) {
  // House number 1 2 - - 3 - 6 2 0 1: pairs 13, 120, 43, 68, 1.
  Bytes const number = {0x8D, 0x78, 0x2B, 0x44, 0x81};
  Bytes rec;
  Put24(rec, 0);  // the name: filled below
  rec.insert(rec.end(), number.begin(), number.end());
  Put24(rec, 0);  // the street: filled below
  rec.insert(rec.end(), {0x8C, 0x17, 0xA3});  // phone 112132
  InfoTile_t t = MakeTile(0x13, {});
  rec[0] = static_cast<uint8_t>(t.name);
  rec[3 + number.size()] = static_cast<uint8_t>(t.street);
  // A second record: number alone; a third: bit 23 with a local mask of value 1.
  std::size_t const second = rec.size();
  Put24(rec, t.name);
  rec.insert(rec.end(), {0x8C, 0xA1});
  Put24(rec, t.street);
  rec.insert(rec.end(), {0x8C, 0xA1});
  std::size_t const third = rec.size();
  Put24(rec, t.name | 0x800000u);
  rec.push_back(0x81);
  rec.insert(rec.end(), {0x8C, 0xAB});
  t.tile.lblTables[5] = {static_cast<uint32_t>(rec.size()), 0, 0x13, rec};
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(Build(t.tile)), 0u);
  MDB_upinfo_tag_type info;
  MDB_upnt_type p = PointAt(0);
  ASSERT_EQ(MDB_get_pinfo(&folder.Area(), &info, &p), 0u);
  EXPECT_EQ(info.lbl_id, t.name);
  EXPECT_STREQ(info.street, "12-3 MAIN ST STE 201");
  EXPECT_EQ(info.num_len, 4);
  EXPECT_EQ(info.street_len, 7);
  EXPECT_EQ(info.line_len, std::strlen("12-3 MAIN ST STE 201"));
  EXPECT_STREQ(info.phone, "112132");
  p = PointAt(static_cast<uint32_t>(second));
  ASSERT_EQ(MDB_get_pinfo(&folder.Area(), &info, &p), 0u);
  EXPECT_STREQ(info.street, "1130 MAIN ST");
  EXPECT_EQ(info.line_len, 0);
  p = PointAt(static_cast<uint32_t>(third));
  ASSERT_EQ(MDB_get_pinfo(&folder.Area(), &info, &p), 0u);
  EXPECT_STREQ(info.street, "113");  // the house number, no street, no trailing space
  EXPECT_EQ(info.street_lbl_id, 0xFFFFFFFFu);
  EXPECT_STREQ(info.phone, "");
  // Wide texts unless the map's code page is asked for.
  p = PointAt(0);
  ASSERT_EQ(MDB_get_pinfo_with_opts(&folder.Area(), &info, &p, 0), 0u);
  EXPECT_EQ(std::wstring(reinterpret_cast<wchar_t const*>(info.street)), L"12-3 MAIN ST STE 201");
  // No record, a record out of range.
  p = PointAt(0xFFFFFFFF);
  EXPECT_EQ(MDB_get_pinfo(&folder.Area(), &info, &p), 3u);
  p = PointAt(static_cast<uint32_t>(rec.size()));
  EXPECT_EQ(MDB_get_pinfo(&folder.Area(), &info, &p), 3u);
  // Extended point types are read from their embedded information: none at RGN position 0.
  p = PointAt(0, 0x10B);
  EXPECT_EQ(MDB_get_pinfo(&folder.Area(), &info, &p), 1u);
  EXPECT_EQ(info.poi_class, 6);
}

TEST(UntPointInfo, RecordsCutByTheTableEnd) {
  InfoTile_t t = MakeTile(0x13 | 0x80, {});
  Bytes rec;
  Put24(rec, t.name);
  rec.insert(rec.end(), {0x8C, 0x17});  // a digit field without its last byte
  t.tile.lblTables[5] = {static_cast<uint32_t>(rec.size()), 0, 0x13, rec};
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(Build(t.tile)), 0u);
  MDB_upinfo_tag_type info;
  MDB_upnt_type p = PointAt(0);
  EXPECT_EQ(MDB_get_pinfo(&folder.Area(), &info, &p), 1u);
  EXPECT_EQ(info.lbl_id, t.name);
  EXPECT_STREQ(info.street, "");
  // An extended block longer than the table.
  Bytes block;
  Put24(block, t.name);
  block.insert(block.end(), {0xFF, 0x01});  // length 127, flags 1
  t.tile.lblTables[5] = {static_cast<uint32_t>(block.size()), 0, 0x80, block};
  ASSERT_EQ(folder.Open(Build(t.tile)), 0u);
  EXPECT_EQ(MDB_get_pinfo(&folder.Area(), &info, &p), 1u);
}

TEST(UntPointInfo, LandmarkOfThePointsLocalFields) {
  // The landmark field after the tile's RGN data: a length of 1, then 4 bits of 5; the
  // extended header's base is 100. The record: the name alone.
  MarineTile_t m = MarineTile({}, 0, 0, {}, 0, {{0x03, 0x05}});
  m.tile.rgnFlags = 1;
  m.tile.rgnExtValue48 = 100;
  Bytes rec;
  Put24(rec, 7);
  m.tile.lblTables[5] = {static_cast<uint32_t>(rec.size()), 0, 0, rec};
  uint32_t base = 0;
  Built_t built = m.Build(&base);
  built.Patch(".RGN", m.tile.rgnHeaderLength + 44, {0x03});  // landmarks of 4 bits
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(built), 0u);
  MDB_upinfo_tag_type info;
  MDB_upnt_type p = PointAt(0, 0x12A);
  ASSERT_EQ(MDB_get_pinfo(&folder.Area(), &info, &p), 0u);
  EXPECT_EQ(info.landmark_id, 0xFFFFFFFFu);
  p.lcl_flds.pos_g = base + m.rgnAt[0];
  ASSERT_EQ(MDB_get_pinfo(&folder.Area(), &info, &p), 0u);
  EXPECT_EQ(info.lbl_id, 7u);
  EXPECT_EQ(info.landmark_id, 105u);
}

TEST(UntPointInfo, TableCompressedPhoneNumbers) {
  Tile_t tile = FullTile("PHONE", {{0, false, 24, 1}});
  tile.mapNumber = 0x7778;
  // One bit 1 (compressed), no prefix bits (one prefix record), no offset bits (one middle
  // record), then 14 bits of 42 (N = 4): 1 | 42 << 1 = 0x55, least significant bit first.
  tile.labelData = {0x00, 0x55, 0x00, 0x00, 0x00};
  tile.lblTables[5] = {0, 0, 4u << 9, {}};
  tile.lblTables[21] = {4, 4, 3 | 1u << 3, {'+', '4', '9', 0}};
  tile.lblTables[22] = {2, 2, 2, {'3', '0'}};
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(Build(tile)), 0u);
  MDB_work_area_tag_type& a = folder.Area();
  mdb_fbitbuf_tag_type bits;
  ASSERT_EQ(mdb_fbitbuf_init(a.lbl_file, a.lbl_data_ofs + 1, 0, &bits), 0u);
  char text[32];
  uint32_t used = 0;
  ASSERT_EQ(mdb_get_phone_num(&a, &bits, text, sizeof text, &used), 0u);
  EXPECT_STREQ(text, "+49300042");
  EXPECT_EQ(used, 15u);
  ASSERT_EQ(mdb_fbitbuf_init(a.lbl_file, a.lbl_data_ofs + 1, 0, &bits), 0u);
  EXPECT_EQ(mdb_get_phone_num(&a, &bits, text, 8, &used), 2u);  // no room for the digits
  EXPECT_EQ(mdb_get_phone_num(&a, nullptr, text, sizeof text, &used), 1u);
}

}  // namespace unt_pointinfo_test
