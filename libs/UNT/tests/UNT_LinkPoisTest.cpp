// Link point-of-interest groups in the extended points of builder tiles: the points of a
// group walked by the point query and read by item, their types, positions from the
// Huffman-coded delta stream (fixed and per-delta signs), names and segment numbers; groups
// of one point and groups announcing 32 points; the attributes of a point block.
#include <gtest/gtest.h>

#include <vector>

#include "MDB_Geometry.h"
#include "MDB_Labels.h"
#include "MDB_LinkGeometry.h"
#include "MDB_LinkPois.h"
#include "MDB_NetLinks.h"
#include "MDB_PointInfo.h"
#include "MDB_Points.h"
#include "MDB_RoadGraph.h"
#include "TLX_AddressData.h"
#include "TLX_AddressStreets.h"
#include "TLX_LinkGeometry.h"
#include "TLX_MapLabels.h"
#include "TLX_LinkPois.h"
#include "TLX_MapTileFolder.h"

namespace unt_link_pois_test {

using namespace tlx::mapbuild;

ExtPoint_t X(uint8_t type, uint8_t subtype, int16_t lon, int16_t lat) {
  ExtPoint_t p;
  p.type = type, p.subtype = subtype, p.lon = lon, p.lat = lat;
  return p;
}

lpl::Point_t P(uint8_t typeByte, int32_t dlon, int32_t dlat, uint32_t label) {
  lpl::Point_t p;
  p.typeByte = typeByte;
  p.delta = {dlon, dlat};
  p.label = label;
  return p;
}

struct Got_t {
  uint16_t type;
  uint8_t subtype;
  uint32_t item, lbl;
  scposn_type posn;
  int16_t seg;
};

class UntLinkPois : public ::testing::Test {
 protected:
  // A subdivision with point 0x105, the group at (10, 20), point 0x106.
  MDB_work_area_tag_type& Open(lpl::Group_t const& g) {
    Tile_t t = FullTile("LPOIS", {{0, false, 24, 1}});
    t.year = 2005;
    t.mapNumber = 0x1357;  // the point query needs a map number
    t.huffmanTables = linkgeo::DeltaTable().Record();
    Subdivision_t a;
    a.halfWidth = a.halfHeight = 0x1000;
    a.points = {{0x2C, 3, 30, 40, 0}};  // a classic point: the walk reads them first
    ExtPoint_t group = X(10, lpl::GroupSubtype(g), 10, 20);
    group.classFields = lpl::EncodeGroup(g, linkgeo::DeltaTable());
    a.extPoints = {X(0x05, 1, 0, 0), group, X(0x06, 2, 3, 3)};
    t.subdivisions = {a};
    EXPECT_EQ(MDB_OK, mFolder.Open(Build(t)));
    MDB_work_area_tag_type& area = mFolder.Area();
    area.rgn_flags = (area.rgn_flags & ~0x1Eu) | 1 << 1;  // the delta table is table 0
    area.srch_bbox = {0x2000 * 256, 0x2000 * 256, -0x2000 * 256, -0x2000 * 256};
    return area;
  }
  std::vector<Got_t> Walk(MDB_work_area_tag_type& area, unsigned* last) {
    std::vector<Got_t> out;
    MDB_upnt_type p;
    unsigned s = MDB_get_1st_pnt(&area, &p, nullptr);
    while (s == MDB_OK && out.size() < 400) {
      if (p.lctn & kMdbLctnExt) out.push_back({p.type, p.subtype, p.lctn & kMdbLctnItem, p.lbl, p.posn, p.lpl_seg});
      s = MDB_get_nxt_pnt(&area, &p, nullptr);
    }
    *last = s;
    return out;
  }
  TileFolder_t mFolder;
};

// The group's first point lies where the record does: 10 and 20 level units from the centre.
constexpr int32_t kUnit = 256;

TEST_F(UntLinkPois, PointsOfAGroupWalkedAndReadByItem) {
  lpl::Group_t g;
  g.roadRef = 0x0123;
  g.wideRef = true;
  g.latSign = -1;  // latitude deltas all negative, without sign bits; longitude with them
  g.points = {P(0x00 | 3, 0, 0, 0x111), P(0x20 | 7, 5, -2, 0x222), P(0x40, -3, 0, 0x333), P(0xE0 | 31, 128, -128, 0)};
  g.points[1].segment = 9;
  MDB_work_area_tag_type& area = Open(g);
  unsigned last = 0;
  std::vector<Got_t> const got = Walk(area, &last);
  EXPECT_EQ(MDB_NONE, last);
  ASSERT_EQ(6u, got.size()) << last;
  EXPECT_EQ(0x105, got[0].type);
  EXPECT_EQ(0x106, got[5].type);
  EXPECT_EQ(6u, got[5].item);
  scposn_type const o = got[1].posn;
  EXPECT_EQ(got[0].posn.lat + 20 * kUnit, o.lat);
  struct Want_t {
    uint16_t type;
    uint8_t subtype;
    int32_t lon, lat;  // level units from the first point
    uint32_t lbl;
    int16_t seg;
  } const want[] = {{267, 3, 0, 0, 0x111, 0}, {268, 7, 5, -2, 0x222, 9}, {269, 0, 2, -2, 0x333, 0},
                    {274, 31, 130, -130, 0, 0}};
  for (size_t i = 0; i < 4; ++i) {
    Got_t const& p = got[1 + i];
    EXPECT_EQ(want[i].type, p.type) << i;
    EXPECT_EQ(want[i].subtype, p.subtype) << i;
    EXPECT_EQ(2 + i, p.item) << i;
    EXPECT_EQ(want[i].lbl, p.lbl) << i;
    EXPECT_EQ(o.lon + want[i].lon * kUnit, p.posn.lon) << i;
    EXPECT_EQ(o.lat + want[i].lat * kUnit, p.posn.lat) << i;
    EXPECT_EQ(want[i].seg, p.seg) << i;
  }
  // Direct reads: a point inside the group, the point after it, the group's first point.
  for (uint32_t item : {4u, 6u, 2u, 5u}) {
    MDB_upnt_type p;
    MDB_init_pnt(&p, 0x10000 | kMdbLctnExt | item);
    ASSERT_EQ(MDB_OK, MDB_get_pnt(&area, &p, nullptr)) << item;
    EXPECT_EQ(got[item - 1].type, p.type) << item;
    EXPECT_EQ(got[item - 1].posn.lon, p.posn.lon) << item;
    EXPECT_EQ(got[item - 1].posn.lat, p.posn.lat) << item;
  }
  // The group's word carries the road reference + 1.
  EXPECT_EQ(0x0124u, area.lpl_word & 0x1FFFF);
}

TEST_F(UntLinkPois, GroupOfOnePointEndsAtOnce) {
  lpl::Group_t g;
  g.points = {P(0x20, 0, 0, 0x42)};
  MDB_work_area_tag_type& area = Open(g);
  MDB_upnt_type p;
  MDB_init_pnt(&p, 0x10000 | kMdbLctnExt | 2);
  ASSERT_EQ(MDB_OK, MDB_get_pnt(&area, &p, nullptr));
  EXPECT_EQ(268, p.type);
  EXPECT_EQ(0x42u, p.lbl);
  EXPECT_EQ(0, area.lpl_active);
  MDB_upnt_type next;
  EXPECT_EQ(MDB_FAIL, mdb_get_nxt_lpl_pnt(&area, &next, nullptr));
  MDB_init_pnt(&p, 0x10000 | kMdbLctnExt | 3);
  ASSERT_EQ(MDB_OK, MDB_get_pnt(&area, &p, nullptr));
  EXPECT_EQ(0x106, p.type);
}

TEST_F(UntLinkPois, GroupsAnnouncingThirtyTwoPointsCountThemInAByte) {
  for (size_t n : {32u, 40u, 200u}) {
    lpl::Group_t g;
    g.lonSign = 1;
    for (size_t i = 0; i < n; ++i) g.points.push_back(P(0x20, i == 0 ? 0 : 1, static_cast<int32_t>(i % 3) - 1, static_cast<uint32_t>(i)));
    ASSERT_EQ(31, lpl::GroupSubtype(g));
    MDB_work_area_tag_type& area = Open(g);
    unsigned last = 0;
    std::vector<Got_t> const got = Walk(area, &last);
    ASSERT_EQ(n + 2, got.size()) << n;
    EXPECT_EQ(0x106, got.back().type);
    EXPECT_EQ(n + 2, got.back().item);
    EXPECT_EQ(got[1].posn.lon + static_cast<int32_t>(n - 1) * kUnit, got[n].posn.lon) << n;
    EXPECT_EQ(n - 1, got[n].lbl) << n;
    // The point after the group, read directly, skips it by its real count.
    MDB_upnt_type p;
    MDB_init_pnt(&p, 0x10000 | kMdbLctnExt | static_cast<uint32_t>(n + 2));
    ASSERT_EQ(MDB_OK, MDB_get_pnt(&area, &p, nullptr));
    EXPECT_EQ(0x106, p.type);
  }
}

TEST_F(UntLinkPois, AttributesOfAPointBlock) {
  lpl::Group_t g;
  g.ext = 0x02 | 0x0C | 0x10 | 0x20;  // 8 segment bits, stored class, further links, second label
  using N = lpl::Point_t;
  struct Case {
    N::Number_t kind;
    uint32_t number;
    uint8_t no_num;
  } const cases[] = {{N::k8, 200, 0}, {N::k12, 3000, 0}, {N::k16, 60000, 0}, {N::kLabel, 0x12345, 1}, {N::kNone, 0, 1}};
  for (Case const& c : cases) {
    lpl::Point_t p = P(0, 0, 0, 0x3456);
    p.segment = 0xA5;
    p.odd = true;
    p.cls = 2;
    p.nMore = 5;
    p.numberKind = c.kind;
    p.number = c.number;
    p.lbl2 = 0x2ABCD;
    p.brand = 1;
    p.lengthForm = 1;  // four spare bits in the length field
    g.points = {p, P(0, 1, 1, 0)};
    MDB_work_area_tag_type& area = Open(g);
    MDB_upnt_type pnt;
    MDB_init_pnt(&pnt, 0x10000 | kMdbLctnExt | 2);
    ASSERT_EQ(MDB_OK, MDB_get_pnt(&area, &pnt, nullptr));
    EXPECT_EQ(0xA5, pnt.lpl_seg);
    lpl_name_attr_t attr;
    ASSERT_EQ(MDB_OK, get_name_attr(&area, &pnt, &attr)) << c.kind;
    EXPECT_EQ(0x3456u, attr.name);
    EXPECT_EQ(0xA5, attr.seg);
    EXPECT_EQ(1, attr.odd);
    EXPECT_EQ(2, attr.cls);
    EXPECT_EQ(5, attr.n_more);
    EXPECT_EQ(c.no_num, attr.no_num) << c.kind;
    EXPECT_EQ(c.kind == N::kNone ? 0xFFFFFFFFu : c.number, attr.num) << c.kind;
    EXPECT_EQ(0x2ABCDu, attr.lbl2);
    EXPECT_EQ(1u, attr.brand);
    uint32_t brand = 0;
    ASSERT_EQ(MDB_OK, mdb_get_lpl_brand_id(&area, &pnt, &brand));
    EXPECT_EQ(1u, brand);
    EXPECT_EQ(MDB_FAIL, mdb_get_lpl_brand_id(&area, &pnt, nullptr));
    // A brand-carrying type with a record takes the brand from the block, without the road
    // that this tile lacks.
    MDB_upnt_type branded = pnt;
    branded.type = 0x10B, branded.pinfo = 0;
    brand = 0;
    EXPECT_EQ(MDB_OK, MDB_get_brand_id(&area, &branded, &brand));
    EXPECT_EQ(1u, brand);
  }
}

// The information of a group point on a road with address data: the road is the third link
// of the sample road (three lines of one node step each, every point a routing node), named
// MAIN ST, with three address segments; the subdivision's road references 1, 2 and 3 name
// its lines 0, 2 and 1.
class UntLinkPoiAddress : public ::testing::Test {
 protected:
  MDB_work_area_tag_type& Open(lpl::Point_t const& point, uint16_t ref, bool withAddress = true) {
    std::vector<road::Node_t> nodes;
    std::vector<linkgeo::Link_t> links;
    linkgeo::SampleRoad(&nodes, &links);
    LabelSection_t labels(9);
    uint32_t const main = labels.Add("MAIN ST");
    mKiosk = labels.Add("KIOSK");
    mUnit = labels.Add("12B");
    links[2].names = {{main, false}};
    if (withAddress) {
      adr::CompactHeader_t c;
      c.cityCount = 20, c.zipCount = 20;
      adr::Stream_t numbers;
      numbers.ranges = {adr::OddEven(1, 9, 2, 10), adr::OddEven(101, 109, 110, 102), adr::OddEven(201, 209, 202, 210)};
      c.numbers = adr::EncodeStream(numbers);
      links[2].address = adr::EncodeCompactHeader(c);
    }
    // The street-sorted list names the road, as the address header needs.
    linkgeo::RoadTile_t road = linkgeo::BuildRoadTile(nodes, links, 8, {{2, 0}});
    road.tile.labelData = labels.Data();
    road.tile.year = 2005;
    road.tile.mapNumber = 0x1357;
    Built_t built = Build(road.tile);
    built.Truncate(".NET", 0);
    built.Patch(".NET", 0, road.net);
    EXPECT_EQ(MDB_OK, mFolder.Open(built));
    uint32_t blk = 0xFFFFFFFFu;
    uint16_t ndx = 0;
    EXPECT_EQ(MDB_OK, mdb_find_link_node_block_ndx(&mFolder.Area(), road.netIds[2], &blk));
    EXPECT_EQ(MDB_OK, mdb_get_lnk_node_info_frmt2(&mFolder.Area(), road.netIds[2], blk, &ndx, nullptr));
    Subdivision_t sub;
    sub.halfWidth = sub.halfHeight = 0x1000;
    auto const lo = static_cast<uint8_t>(ndx);
    sub.roadRefs = EncodeRoadRefGroup(blk, 1, {lo}, {static_cast<uint16_t>(lo | 2u << 8)}, {lo});
    lpl::Group_t g;
    g.roadRef = static_cast<uint16_t>(ref - 1);
    g.points = {point};
    ExtPoint_t group = X(10, lpl::GroupSubtype(g), 10, 20);
    group.classFields = lpl::EncodeGroup(g, linkgeo::DeltaTable());
    sub.extPoints = {group};
    road.tile.subdivisions = {sub};
    built = Build(road.tile);
    built.Truncate(".NET", 0);
    built.Patch(".NET", 0, road.net);
    EXPECT_EQ(MDB_OK, mFolder.Open(built));
    MDB_work_area_tag_type& area = mFolder.Area();
    area.cur_lvl = area.min_lvl;
    area.rgn_flags = (area.rgn_flags & ~0x1Eu) | 1 << 1;
    return area;
  }
  unsigned Info(MDB_work_area_tag_type& area, MDB_upinfo_tag_type* info) {
    MDB_upnt_type pnt;
    MDB_init_pnt(&pnt, 0x10000 | kMdbLctnExt | 1);
    EXPECT_EQ(MDB_OK, MDB_get_pnt(&area, &pnt, nullptr));
    return mdb_get_lpl_epnt_info(&area, &pnt, info, MDB_LBL_MAP_CODE_PAGE);
  }
  TileFolder_t mFolder;
  uint32_t mKiosk = 0, mUnit = 0;
};

TEST_F(UntLinkPoiAddress, HouseNumbersOnTheirRoadsRanges) {
  using N = lpl::Point_t;
  struct Case_t {
    char const* what;
    uint16_t ref, segment;
    bool odd;
    N::Number_t kind;
    uint32_t number;
    char const* street;
  } const cases[] = {
      {"first segment, first side, ascending", 1, 0, false, N::k8, 4, "5 MAIN ST"},
      {"second segment, second side, descending", 1, 1, true, N::k8, 2, "108 MAIN ST"},
      // Line 1: the node point that line 0 starts with (its end is line 1's start) moves the
      // entry to the second segment.
      {"after the node points of the lines before", 3, 0, false, N::k8, 0, "101 MAIN ST"},
      {"a number given as a label", 1, 0, false, N::kLabel, 0, "12B MAIN ST"},
      {"no number", 1, 0, false, N::kNone, 0, "MAIN ST"},
  };
  Open(P(0, 0, 0, 0), 1);  // lays out the labels
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.what);
    N p = P(0, 0, 0, 0);
    p.segment = c.segment;
    p.odd = c.odd;
    p.numberKind = c.kind;
    p.number = c.kind == N::kLabel ? 0 : c.number;
    if (c.kind == N::kLabel) p.number = mUnit;
    p.label = mKiosk;
    MDB_work_area_tag_type* area = &Open(p, c.ref);
    MDB_upinfo_tag_type info;
    ASSERT_EQ(MDB_OK, Info(*area, &info));
    EXPECT_STREQ(c.street, info.street);
    EXPECT_EQ(mKiosk, info.lbl_id);
    EXPECT_EQ(6, info.poi_class);
    // The point information reader takes a group point's record from here too.
    MDB_upnt_type pnt;
    MDB_init_pnt(&pnt, 0x10000 | kMdbLctnExt | 1);
    ASSERT_EQ(MDB_OK, MDB_get_pnt(area, &pnt, nullptr));
    MDB_upinfo_tag_type same;
    ASSERT_EQ(MDB_OK, MDB_get_pinfo_with_opts(area, &same, &pnt, MDB_LBL_MAP_CODE_PAGE));
    EXPECT_STREQ(c.street, same.street);
  }
  // A number on a road without address data is refused.
  N p = P(0, 0, 0, 0);
  p.numberKind = N::k8, p.number = 3;
  MDB_work_area_tag_type& area = Open(p, 1, false);
  MDB_upinfo_tag_type info;
  EXPECT_EQ(MDB_FAIL, Info(area, &info));
}

}  // namespace unt_link_pois_test
