// Extended points over built tiles: the record bytes against a hand-assembled record, the
// walk after the classic points, labels, class fields with embedded point information,
// replacement types and the filter on the replaced pair, switched-off types, link point
// lists and damaged sections; the embedded point information (house numbers, street line,
// indexes) from bit streams assembled here, and the split of an address into its unit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "MDB_ExtPoints.h"
#include "MDB_Fields.h"
#include "MDB_FileBuffers.h"
#include "MDB_Geometry.h"
#include "MDB_Labels.h"
#include "MDB_PointInfo.h"
#include "MDB_Points.h"
#include "TLX_MapLabels.h"
#include "TLX_MapTileFolder.h"

namespace unt_ext_points_test {

using namespace tlx::mapbuild;

ExtPoint_t X(uint8_t type, uint8_t subtype, int16_t lon, int16_t lat) {
  ExtPoint_t p;
  p.type = type, p.subtype = subtype, p.lon = lon, p.lat = lat;
  return p;
}

Tile_t ExtTile() {
  Tile_t t = FullTile("XPOINTS", {{0, false, 24, 1}});
  t.year = 2005;
  t.mapNumber = 0x1357;
  Subdivision_t a;
  a.halfWidth = a.halfHeight = 0x1000;
  a.points = {{0x2C, 3, 30, 40, 0}};
  ExtPoint_t named = X(0x05, 3, 0x10, -2);
  named.label = 0x123456;
  ExtPoint_t unnamed = X(0x06, 1, 1, 1);
  unnamed.label = 0x400001;  // a top byte of 0x40 or more gives no label
  ExtPoint_t replaced = X(0x07, 2, 2, 2);
  replaced.replacement = 0x0F45;  // a known replacement: type 0x145, subtype 15
  ExtPoint_t unknown = X(0x08, 4, 3, 3);
  unknown.replacement = 0x1A05;  // type 0x105 subtype 26: not a known replacement
  ExtPoint_t switched = X(0x39, 0, 4, 4);  // type 0x139: switched off by the function flags
  ExtPoint_t info = X(0x0B, 0, 5, 5);
  info.classFields = {0xC0, 0x21, 0x00, 0x00};  // three data bytes: the label 0x21
  a.extPoints = {named, unnamed, replaced, unknown, switched, info};
  t.subdivisions = {a};
  return t;
}

struct Got_t {
  uint16_t type;
  uint8_t subtype;
  uint32_t lctn, lbl;
  bool operator==(Got_t const& o) const {
    return type == o.type && subtype == o.subtype && lctn == o.lctn && lbl == o.lbl;
  }
};

std::ostream& operator<<(std::ostream& os, Got_t const& g) {
  return os << std::hex << "type 0x" << g.type << "/" << std::dec << int{g.subtype} << std::hex << " at 0x" << g.lctn
            << " lbl 0x" << g.lbl;
}

std::vector<Got_t> Walk(MDB_work_area_tag_type& area, unsigned* last) {
  std::vector<Got_t> out;
  MDB_upnt_type p;
  unsigned s = MDB_get_1st_pnt(&area, &p, nullptr);
  while (s == MDB_OK && out.size() < 100) {
    out.push_back({p.type, p.subtype, p.lctn, p.lbl});
    s = MDB_get_nxt_pnt(&area, &p, nullptr);
  }
  *last = s;
  return out;
}

class UntExtPoints : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(folder.Open(Build(ExtTile())), 0u);
    folder.Area().srch_bbox = {0x2000 * 256, 0x2000 * 256, -0x2000 * 256, -0x2000 * 256};
  }
  TileFolder_t folder;
};

TEST(UntExtPointsBytes, RecordAsAssembledByHand) {
  Tile_t t = ExtTile();
  t.subdivisions[0].extPoints.resize(1);
  Built_t const built = Build(t);
  Bytes const& rgn = built.SubFile(".RGN");
  auto u32 = [&rgn](std::size_t at) {
    return uint32_t{rgn[at]} | uint32_t{rgn[at + 1]} << 8 | uint32_t{rgn[at + 2]} << 16 | uint32_t{rgn[at + 3]} << 24;
  };
  // Type byte, flags (subtype 3, label follows), longitude 0x10, latitude -2, label.
  Bytes const want = {0x05, 0x23, 0x10, 0x00, 0xFE, 0xFF, 0x56, 0x34, 0x12};
  ASSERT_EQ(u32(89), want.size());
  uint32_t const at = u32(85);
  EXPECT_EQ(Bytes(rgn.begin() + at, rgn.begin() + at + want.size()), want);
  // The field table: the replacement field 6 with a local mask, two bytes.
  EXPECT_EQ(u32(101), kReplacementFieldMask);
  EXPECT_EQ(u32(105), 1u);
  // A replacement goes after its local mask byte 0x03.
  t.subdivisions[0].extPoints = {ExtTile().subdivisions[0].extPoints[2]};
  Built_t const second = Build(t);
  Bytes const& r2 = second.SubFile(".RGN");
  uint32_t const at2 = uint32_t{r2[85]} | uint32_t{r2[86]} << 8;
  Bytes const want2 = {0x07, 0x42, 0x02, 0x00, 0x02, 0x00, 0x03, 0x45, 0x0F};
  EXPECT_EQ(Bytes(r2.begin() + at2, r2.begin() + at2 + want2.size()), want2);
}

TEST_F(UntExtPoints, WalkAfterTheClassicPoints) {
  unsigned last = 0;
  std::vector<Got_t> const got = Walk(folder.Area(), &last);
  EXPECT_EQ(last, MDB_NONE);
  constexpr uint32_t kX = 0x10000 | kMdbLctnExt;
  std::vector<Got_t> const want = {{0x2C, 0, 0x10001, 3},
                                   {0x105, 3, kX | 1, 0x123456},
                                   {0x106, 1, kX | 2, 0},
                                   {0x145, 15, kX | 3, 0},
                                   {0x108, 4, kX | 4, 0},  // an unknown replacement leaves the point as it is
                                   // 0x139 (item 5) is switched off
                                   {0x10B, 0, kX | 6, 0xFFFFFFFF}};  // no aux record: no label from the class fields
  EXPECT_EQ(got, want);
}

TEST_F(UntExtPoints, FilterDecidesOnTheReplacedType) {
  MDB_work_area_tag_type& a = folder.Area();
  a.point_filter.make_inclusive();
  a.point_filter.insert(mpl::FilterElement_t(0x145, 15));
  unsigned last = 0;
  std::vector<Got_t> got = Walk(a, &last);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, 0x145);
  // The point's own pair no longer matches.
  a.point_filter = mpl::Filter_t(mpl::Filter_t::Inclusive);
  a.point_filter.insert(mpl::FilterElement_t(0x107, 2));
  EXPECT_TRUE(Walk(a, &last).empty());
  EXPECT_EQ(last, MDB_NONE);
  // An exclusive filter of one type keeps the others.
  a.point_filter = mpl::Filter_t(mpl::Filter_t::Exclusive);
  a.point_filter.insert(mpl::FilterElement_t(0x105, 3));
  got = Walk(a, &last);
  EXPECT_EQ(got.size(), 5u);
  for (Got_t const& g : got) EXPECT_NE(g.type, 0x105);
}

TEST_F(UntExtPoints, DirectReads) {
  MDB_work_area_tag_type& a = folder.Area();
  MDB_upnt_type p;
  MDB_aux_info_tag_type aux;
  // Read out of order: the cursor rewinds.
  MDB_init_pnt(&p, 0x10000 | kMdbLctnExt | 6);
  ASSERT_EQ(MDB_get_pnt(&a, &p, &aux), 0u);
  EXPECT_EQ(p.type, 0x10B);
  EXPECT_EQ(p.lbl, 0x21u);  // the label the class fields give
  EXPECT_NE(p.pinfo, 0xFFFFFFFFu);
  EXPECT_EQ(aux.aux_class, 14);
  MDB_init_pnt(&p, 0x10000 | kMdbLctnExt | 3);
  ASSERT_EQ(MDB_get_pnt(&a, &p, nullptr), 0u);
  EXPECT_EQ(p.type, 0x145);
  EXPECT_EQ(p.subtype, 15);
  EXPECT_EQ(p.orig_type, 0x107);
  EXPECT_EQ(p.orig_subtype, 2);
  // The position: offsets from the centre in level units of 256.
  MDB_init_pnt(&p, 0x10000 | kMdbLctnExt | 1);
  ASSERT_EQ(MDB_get_pnt(&a, &p, nullptr), 0u);
  EXPECT_EQ(p.posn.lon, 0x10 * 256);
  EXPECT_EQ(p.posn.lat, -2 * 256);
  MDB_init_pnt(&p, 0x10000 | kMdbLctnExt | 5);
  EXPECT_EQ(MDB_get_pnt(&a, &p, nullptr), MDB_NONE);  // switched off
  MDB_init_pnt(&p, 0x10000 | kMdbLctnExt | 7);
  EXPECT_EQ(MDB_get_pnt(&a, &p, nullptr), MDB_NONE);  // past the section
  MDB_init_pnt(&p, 0x10000 | kMdbLctnExt);
  EXPECT_EQ(MDB_get_pnt(&a, &p, nullptr), MDB_FAIL);  // item 0
}

// A link point list without its group record (class fields) is stepped over by the count
// it announces; the point it stands for cannot be read.
TEST(UntExtPointsMore, LinkPointListWithoutItsGroup) {
  Tile_t t = ExtTile();
  t.subdivisions[0].extPoints = {X(0x05, 0, 0, 0), X(10, 0, 1, 1), X(0x06, 0, 2, 2)};
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(Build(t)), 0u);
  MDB_upnt_type p;
  MDB_init_pnt(&p, 0x10000 | kMdbLctnExt | 3);
  ASSERT_EQ(MDB_get_pnt(&folder.Area(), &p, nullptr), 0u);
  EXPECT_EQ(p.type, 0x106);
  MDB_init_pnt(&p, 0x10000 | kMdbLctnExt | 2);
  EXPECT_EQ(MDB_get_pnt(&folder.Area(), &p, nullptr), MDB_FAIL);
}

TEST(UntExtPointsMore, StadiumPoints) {
  Tile_t t = ExtTile();
  t.rgnFlags |= 1;  // the extended header, whose u32 at offset 14 holds the stadium flags
  Built_t built = Build(t);
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(built), 0u);
  MDB_upnt_type stadium;
  stadium.type = 0x10D, stadium.subtype = 22;
  EXPECT_EQ(mdb_pnt_needs_external_info_check(&folder.Area(), &stadium), 0u);
  uint32_t const ext = t.rgnHeaderLength;
  built.Patch(".RGN", ext + 14, {0x02});
  ASSERT_EQ(folder.Open(built), 0u);
  EXPECT_EQ(mdb_pnt_needs_external_info_check(&folder.Area(), &stadium), 1u);
  stadium.subtype = 23;
  EXPECT_EQ(mdb_pnt_needs_external_info_check(&folder.Area(), &stadium), 0u);
}

// Stadium points (0x10D/22) the filter refuses, decided by their external record (local
// field 11) of kind 3: the record's bits 0, 1 and 2 stand for the rows 0x10D/24, 25 and 26.
TEST(UntExtPointsMore, StadiumPointsByTheirExternalRecord) {
  Tile_t t = FullTile("STADIUMS", {{0, false, 24, 1}});
  t.year = 2005;
  t.mapNumber = 0x1358;
  t.rgnFlags |= 1;
  // Point field 11 only, of variable size, each record starting with a local mask.
  t.extPointTable[1] = (1u << 10) | (1u << 29);
  t.extPointTable[2] = 3;
  Subdivision_t a;
  a.halfWidth = a.halfHeight = 0x1000;
  // The field: its length 7, a two-byte header (one record, 8-bit kinds), kind 3, value.
  auto external = [](uint8_t value) {
    ExtPoint_t p = X(0x0D, 22, 1, 1);
    p.localFields = {0x03, 0x0F, 0x48, 0x00, 0x03, value, 0x00, 0x00, 0x00};
    return p;
  };
  ExtPoint_t bare = X(0x0D, 22, 2, 2);  // no external information
  a.extPoints = {external(0x02), external(0x05), bare, X(0x0D, 25, 3, 3)};
  t.subdivisions = {a};
  Built_t built = Build(t);
  built.Patch(".RGN", t.rgnHeaderLength + 14, {0x07});  // the stadium flags: all three rows
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(built), 0u);
  MDB_work_area_tag_type& wa = folder.Area();
  wa.srch_bbox = {0x2000 * 256, 0x2000 * 256, -0x2000 * 256, -0x2000 * 256};
  wa.point_filter.make_inclusive();
  wa.point_filter.insert(mpl::FilterElement_t(0x10D, 25));
  constexpr uint32_t kX = 0x10000 | kMdbLctnExt;
  unsigned last = 0;
  std::vector<Got_t> got = Walk(wa, &last);
  EXPECT_EQ(last, MDB_NONE);
  // Bit 1 set: kept; bits 0 and 2 (rows 24 and 26), or no external record: dropped.
  EXPECT_EQ(got, (std::vector<Got_t>{{0x10D, 22, kX | 1, 0}, {0x10D, 25, kX | 4, 0}}));
  // Each stadium point passes by a row whose bit it has and whose pair the filter accepts.
  wa.point_filter = mpl::Filter_t(mpl::Filter_t::Inclusive);
  wa.point_filter.insert(mpl::FilterElement_t(0x10D, 24));
  wa.point_filter.insert(mpl::FilterElement_t(0x10D, 25));
  got = Walk(wa, &last);
  EXPECT_EQ(got, (std::vector<Got_t>{{0x10D, 22, kX | 1, 0}, {0x10D, 22, kX | 2, 0}, {0x10D, 25, kX | 4, 0}}));
  wa.point_filter = mpl::Filter_t(mpl::Filter_t::Inclusive);
  wa.point_filter.insert(mpl::FilterElement_t(0x10D, 26));
  got = Walk(wa, &last);
  EXPECT_EQ(got, (std::vector<Got_t>{{0x10D, 22, kX | 2, 0}}));
}

TEST(UntExtPointsMore, DamagedSections) {
  Tile_t t = ExtTile();
  Built_t built = Build(t);
  Bytes const& rgn = built.SubFile(".RGN");
  uint32_t const at = uint32_t{rgn[85]} | uint32_t{rgn[86]} << 8;
  struct Case {
    uint32_t offset;
    Bytes bytes;
  };
  // A label flag on the last record reads past the section; a class field of variable
  // size claims more bytes than there are.
  uint32_t const last = static_cast<uint32_t>(rgn.size()) - at;
  for (Case const& c : {Case{at + 1, {0xFF}}, Case{at + last - 4, {0xFF, 0xFF, 0xFF, 0x7F}}}) {
    Built_t damaged = built;
    damaged.Patch(".RGN", c.offset, c.bytes);
    TileFolder_t folder;
    ASSERT_EQ(folder.Open(damaged), 0u);
    folder.Area().srch_bbox = {0x2000 * 256, 0x2000 * 256, -0x2000 * 256, -0x2000 * 256};
    unsigned status = 0;
    Walk(folder.Area(), &status);
    EXPECT_LE(status, 3u);
    EXPECT_NE(status, 0u);
  }
}

}  // namespace unt_ext_points_test

namespace unt_ext_points_test {

// Bits least significant first, as the engine's forward bit reader takes them.
class Bits_t {
 public:
  Bits_t& Put(uint32_t value, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
      if (mCount % 8 == 0) mBytes.push_back(0);
      if ((value >> i) & 1) mBytes.back() |= static_cast<uint8_t>(1u << (mCount % 8));
      ++mCount;
    }
    return *this;
  }
  Bytes const& Data() const { return mBytes; }

 private:
  Bytes mBytes;
  uint32_t mCount = 0;
};

// Class fields of a point type with embedded information: 0xF0, the length, the stream.
Bytes Embedded(Bits_t const& bits) {
  Bytes out = {0xF0};
  Bytes const length = EncodeVarSize(static_cast<uint32_t>(bits.Data().size()));
  out.insert(out.end(), length.begin(), length.end());
  out.insert(out.end(), bits.Data().begin(), bits.Data().end());
  return out;
}

struct Embedded_t {
  unsigned status;
  std::string street;
  uint32_t num_len, street_len, line_len, street_lbl_id, city_idx;
};

Embedded_t ReadEmbedded(Bits_t const& bits, uint32_t cities = 0, uint32_t poiFlags = 0,
                        MDB_upinfo_tag_type* out = nullptr) {
  Tile_t t = ExtTile();
  if (poiFlags) t.lblTables[5] = {0, 0, poiFlags};
  LabelSection_t labels(9);
  uint32_t const main = labels.Add("MAIN ST");
  t.labelData = labels.Data();
  if (cities) t.lblTables[3] = {cities * 5, 5, 0};
  ExtPoint_t p = X(0x0B, 0, 0, 0);
  p.classFields = Embedded(bits);
  t.subdivisions[0].extPoints = {p};
  TileFolder_t folder;
  EXPECT_EQ(folder.Open(Build(t)), 0u);
  EXPECT_EQ(main, 1u);
  MDB_upnt_type point;
  MDB_init_pnt(&point, 0x10000 | kMdbLctnExt | 1);
  MDB_aux_info_tag_type aux;
  EXPECT_EQ(MDB_get_pnt(&folder.Area(), &point, &aux), 0u);
  MDB_upinfo_tag_type info;
  unsigned const s = mdb_get_embedded_epnt_info(&folder.Area(), &point, &info, MDB_LBL_MAP_CODE_PAGE);
  if (out) *out = info;
  // The point-information reader hands extended points to the same reader.
  MDB_upinfo_tag_type same;
  EXPECT_EQ(MDB_get_pinfo_with_opts(&folder.Area(), &same, &point, MDB_LBL_MAP_CODE_PAGE), s);
  EXPECT_STREQ(same.street, info.street);
  return {s, info.street, info.num_len, info.street_len, info.line_len, info.street_lbl_id, info.city_idx};
}

TEST(UntEmbeddedInfo, HouseNumbersAndStreetLines) {
  // Label 0x21, house number 0x8C 0xAB (1 1 3 -: 113), street label 1, no city, postal code or phone.
  Bits_t plain;
  plain.Put(0x21, 22).Put(1, 1).Put(0x8C, 8).Put(0xAB, 8).Put(1, 1).Put(1, 22).Put(0, 3);
  Embedded_t e = ReadEmbedded(plain);
  ASSERT_EQ(e.status, 0u);
  EXPECT_EQ(e.street, "113 MAIN ST");
  EXPECT_EQ(e.num_len, 3u);
  EXPECT_EQ(e.street_len, 7u);
  EXPECT_EQ(e.line_len, 0u);
  EXPECT_EQ(e.street_lbl_id, 1u);
  // 0x8C 0x17 0xA3 give 112132; no street.
  Bits_t longer;
  longer.Put(0x21, 22).Put(1, 1).Put(0x8C, 8).Put(0x17, 8).Put(0xA3, 8).Put(0, 4);
  e = ReadEmbedded(longer);
  ASSERT_EQ(e.status, 0u);
  EXPECT_EQ(e.street, "112132");
  // 5-21: house number 5, unit designator 2 and 1 (5 * 11 + 10 = 65, then 2 * 11 + 1 = 23 | 0x80).
  Bits_t unit;
  unit.Put(0x21, 22).Put(1, 1).Put(0x80 | 65, 8).Put(0x80 | 23, 8).Put(1, 1).Put(1, 22).Put(0, 3);
  e = ReadEmbedded(unit);
  ASSERT_EQ(e.status, 0u);
  EXPECT_EQ(e.street, "5 MAIN ST BLDG 1");
  EXPECT_EQ(e.num_len, 1u);
  EXPECT_EQ(e.line_len, 6u);
  // A city index in a map of three cities: 2 bits, plus 1; in a map without cities: 1.
  Bits_t city;
  city.Put(0x21, 22).Put(0, 1).Put(0, 1).Put(1, 1).Put(2, 2).Put(0, 2);
  e = ReadEmbedded(city, 3);
  ASSERT_EQ(e.status, 0u);
  EXPECT_EQ(e.city_idx, 3u);
  EXPECT_EQ(ReadEmbedded(city).status, MDB_FAIL);
}

TEST(UntEmbeddedInfo, LaterFieldsByTheTableFlags) {
  // Brand of 4 bits (flags bits 14-18: 3), alternative label (bit 13), a 24-bit value (bit
  // 24), an opening-hours block of 2 bytes (bit 25) and extension flags (bit 26) whose bit 1
  // adds a one-bit value and bits 2 and 3 a list of one-bit values with stop bits.
  uint32_t const flags = (3u << 14) | (1u << 13) | (1u << 24) | (1u << 25) | (1u << 26);
  Bits_t bits;
  bits.Put(0x21, 22).Put(0, 1).Put(0, 1).Put(0, 3);             // no house number, street, indexes or phone
  bits.Put(1, 1).Put(0xB, 4);                                   // brand 11
  bits.Put(1, 1).Put(0x2345, 22);                               // alternative label
  bits.Put(1, 1).Put(0xABCDEF, 24);                             // 24-bit value
  bits.Put(1, 1).Put(2 << 1 | 1, 8).Put(0xFFFF, 16);            // hours: length 2, stepped over
  bits.Put(1, 1).Put(0, 2).Put(0x0E, 8);                        // extension flags 0x0E
  bits.Put(1, 1);                                               // the value (one bit)
  bits.Put(1, 1).Put(0, 1).Put(0, 1).Put(0, 1).Put(1, 1).Put(1, 1);  // values 1, 0, 1 and their stop bits
  MDB_upinfo_tag_type info;
  Embedded_t const e = ReadEmbedded(bits, 0, flags, &info);
  ASSERT_EQ(e.status, 0u);
  EXPECT_EQ(info.brand_id, 0xBu);
  EXPECT_EQ(info.alt_lbl_id, 0x2345u);
  EXPECT_EQ(info.ext_val24, 0xABCDEFu);
  EXPECT_EQ(info.hours_flag, 1);
  EXPECT_NE(info.hours_pos, 0xFFFFFFFFu);
  EXPECT_EQ(info.hours_bit, (22u + 5 + 5 + 23 + 25 + 1 + 8) % 8);
  EXPECT_EQ(info.pinfo_xflags, 0x0Eu);
  EXPECT_EQ(info.ext_value, 1u);
  EXPECT_EQ(info.ext_values[0], 1u);
  EXPECT_EQ(info.ext_values[1], 0u);
  EXPECT_EQ(info.ext_values[2], 1u);
  EXPECT_EQ(info.ext_values[3], 0xFFFFFFFFu);
  // The same bits without the flags: only the brand, which needs none.
  Embedded_t const plain = ReadEmbedded(bits, 0, 0, &info);
  ASSERT_EQ(plain.status, 0u);
  EXPECT_EQ(info.brand_id, 1u);  // one bit by the flags' width 0 + 1
  EXPECT_EQ(info.alt_lbl_id, 0xFFFFFFFFu);
  EXPECT_EQ(info.hours_flag, 0);
}

TEST(UntEmbeddedInfo, PhoneFormats) {
  Tile_t t = ExtTile();
  t.lblHeaderLength = 472;  // up to the phone-format table (record 32)
  LabelSection_t labels(9);
  uint32_t const a = labels.Add("(3) 3-4"), b = labels.Add("30.3.4"), own = labels.Add("CALL US");
  t.labelData = labels.Data();
  auto table = [&](uint32_t flags) {
    LblTable_t phone;
    phone.recordSize = 3, phone.flags = flags;
    for (uint32_t label : {a, b}) phone.data.insert(phone.data.end(), {uint8_t(label), uint8_t(label >> 8), uint8_t(label >> 16)});
    return phone;
  };
  struct Case {
    uint32_t flags;
    Bits_t bits;
    unsigned status;
    char const* formatted;
  };
  Case const cases[] = {
      {0, Bits_t().Put(1, 1).Put(0, 1), 0, "(555) 123-4567"},                   // unary index 1
      {0, Bits_t().Put(1, 1).Put(1, 1).Put(0, 1), 0, "555.123.4567"},           // unary index 2
      {0, Bits_t().Put(7, 3).Put(0, 1), 1, "555-123-4567"},                     // unary index 3: past the table
      {1, Bits_t().Put(0, 1).Put(1, 1).Put(own, 22), 0, "CALL US"},             // a label of its own
      {1, Bits_t().Put(0, 1).Put(0, 1), 0, "555-123-4567"},                     // none: the number as it is
      {4, Bits_t().Put(0, 1).Put(1, 1).Put(0, 2), 1, "555-123-4567"},           // n-bit index 0 + 7: past the table
  };
  for (Case const& c : cases) {
    t.lblTables[32] = table(c.flags);
    TileFolder_t folder;
    ASSERT_EQ(folder.Open(Build(t)), 0u);
    mdb_mbitbuf_mem_type mem{c.bits.Data().data(), static_cast<uint32_t>(c.bits.Data().size())};
    mdb_fbitbuf_tag_type fb;
    ASSERT_EQ(mdb_fbitbuf_init_custom(nullptr, 0, 0, mdb_fbitbuf_in_mem_rebuf, &mem, &fb), 0u);
    char formatted[152];
    EXPECT_EQ(mdb_get_phone_format(&folder.Area(), &fb, "555-123-4567", formatted), c.status) << c.formatted;
    EXPECT_STREQ(formatted, c.formatted);
  }
}

TEST(UntEmbeddedInfo, AddressSplit) {
  MDB_work_area_tag_type area{};
  struct Case {
    char const* text;
    char const* street;
    char const* unit;
    uint32_t capacity;
    unsigned status;
  };
  for (Case const& c : {Case{"5-2MAIN", "5", "BLDG MAIN", 32, 0}, Case{"12--3", "12-3", "", 32, 0},
                        Case{"7-9A", "7", "", 32, 0}, Case{"7-0", "7", "# ", 32, 0}, Case{"5-2MAIN", "5", "", 9, 2},
                        Case{"5-2MAIN", "5", "BLDG MAIN", 10, 0}}) {
    char street[32];
    std::snprintf(street, sizeof street, "%s", c.text);
    char unit[32] = "x";
    EXPECT_EQ(mdb_split_epnt_addr(&area, street, unit, c.capacity), c.status) << c.text;
    EXPECT_STREQ(street, c.street) << c.text;
    EXPECT_STREQ(unit, c.unit) << c.text;
  }
  char street[4] = "1", unit[4];
  EXPECT_EQ(mdb_split_epnt_addr(&area, street, unit, 0), MDB_FAIL);
}

TEST(UntEmbeddedInfo, NoEmbeddedInformation) {
  Tile_t t = ExtTile();
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(Build(t)), 0u);
  MDB_upnt_type point;
  MDB_init_pnt(&point, 0x10000 | kMdbLctnExt | 6);  // class fields 0xC0 ...: below 0xF0
  MDB_aux_info_tag_type aux;
  ASSERT_EQ(MDB_get_pnt(&folder.Area(), &point, &aux), 0u);
  MDB_upinfo_tag_type info;
  EXPECT_EQ(mdb_get_embedded_epnt_info(&folder.Area(), &point, &info, 0), MDB_FAIL);
  point.pinfo = 0xFFFFFFFF;
  EXPECT_EQ(mdb_get_embedded_epnt_info(&folder.Area(), &point, &info, 0), MDB_FAIL);
}

}  // namespace unt_ext_points_test
