// Point queries over built tiles: indexed points before ordinary ones, 9-byte records with
// a subtype, point information offsets, the search and exclusion boxes, filters, direct
// reads by location and the label of a point.
#include <gtest/gtest.h>

#include <vector>

#include "MDB_Labels.h"
#include "MDB_Nearest.h"
#include "MDB_Points.h"
#include "TLX_MapLabels.h"
#include "TLX_MapTileFolder.h"

namespace unt_points_test {

using namespace tlx::mapbuild;

struct Got_t {
  uint16_t type;
  uint8_t subtype;
  uint32_t item, lbl, pinfo;
  int32_t lat, lon;
  bool operator==(Got_t const& o) const {
    return type == o.type && subtype == o.subtype && item == o.item && lbl == o.lbl && pinfo == o.pinfo &&
           lat == o.lat && lon == o.lon;
  }
};

std::ostream& operator<<(std::ostream& os, Got_t const& g) {
  return os << "type 0x" << std::hex << g.type << "/" << int{g.subtype} << " item " << std::dec << g.item << " lbl "
            << g.lbl << " pinfo " << g.pinfo << " at " << g.lat << "," << g.lon;
}

Point_t P(uint8_t type, uint32_t field, int16_t lon, int16_t lat, uint8_t subtype = 0) {
  return {type, field, lon, lat, subtype};
}

// Subdivision centres are 24-bit units; with 24 bits per coordinate a level unit is 256.
Got_t G(uint16_t type, uint8_t subtype, uint32_t item, uint32_t lbl, uint32_t pinfo, int32_t clat, int32_t clon,
        int16_t lon, int16_t lat) {
  return {type, subtype, item, lbl, pinfo, (clat + lat) * 256, (clon + lon) * 256};
}

Tile_t PointTile() {
  Tile_t t = FullTile("POINTS", {{0, false, 24, 2}});
  t.mapNumber = 0x2468;
  Subdivision_t a;
  a.halfWidth = a.halfHeight = 0x1000;
  a.indexedPoints = {P(0x2A, 5, 10, 20), P(0x2B, 6, -10, -20), P(0x64, 0xC00007, 0x100, 0x100)};
  a.points = {P(0x2C, 0x400003, 30, 40), P(0x2D, 0x800009, -30, -40, 0xC5)};
  Subdivision_t b;
  b.lon = 0x4000, b.lat = 0;
  b.halfWidth = b.halfHeight = 0x800;
  b.points = {P(0x2A, 11, 0, 0)};
  a.lines = {};
  t.subdivisions = {a, b};
  return t;
}

std::vector<Got_t> Walk(MDB_work_area_tag_type& area) {
  std::vector<Got_t> out;
  MDB_upnt_type p;
  unsigned s = MDB_get_1st_pnt(&area, &p, nullptr);
  while (s == MDB_OK) {
    out.push_back({p.type, p.subtype, p.lctn & 0xFFF, p.lbl, p.pinfo, p.posn.lat, p.posn.lon});
    s = MDB_get_nxt_pnt(&area, &p, nullptr);
  }
  EXPECT_EQ(s, MDB_NONE);
  return out;
}

class UntPoints : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(folder.Open(Build(PointTile())), 0u); }
  TileFolder_t folder;
};

TEST_F(UntPoints, IndexedPointsComeFirst) {
  MDB_work_area_tag_type& a = folder.Area();
  a.srch_bbox = {0x2000 * 256, 0x2000 * 256, -0x2000 * 256, -0x2000 * 256};
  std::vector<Got_t> const want = {G(0x2A, 0, 1, 5, 0xFFFFFFFF, 0, 0, 10, 20), G(0x2B, 0, 2, 6, 0xFFFFFFFF, 0, 0, -10, -20),
                                   // bits 22-23 of an indexed point's field are not its flags
                                   G(0x64, 0, 3, 7, 0xFFFFFFFF, 0, 0, 0x100, 0x100),
                                   G(0x2C, 0, 4, 0xFFFFFFFF, 3, 0, 0, 30, 40), G(0x2D, 5, 5, 9, 0xFFFFFFFF, 0, 0, -30, -40)};
  EXPECT_EQ(Walk(a), want);
  // The whole tile: the second subdivision's point after the first's.
  a.srch_bbox = {0x4000 * 256, 0x5000 * 256, -0x4000 * 256, -0x2000 * 256};
  std::vector<Got_t> all = want;
  all.push_back(G(0x2A, 0, 1, 11, 0xFFFFFFFF, 0, 0x4000, 0, 0));
  EXPECT_EQ(Walk(a), all);
  // Filters: inclusive keeps its type, exclusive the others.
  a.point_filter.make_inclusive();
  a.point_filter.insert(mpl::FilterElement_t(0x2A, 0));
  std::vector<Got_t> got = Walk(a);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].item, 1u);
  a.point_filter = mpl::Filter_t(mpl::Filter_t::Exclusive);
  a.point_filter.insert(mpl::FilterElement_t(0x2A, 0));
  EXPECT_EQ(Walk(a).size(), 4u);
  // The exclusion box takes out the first subdivision's points that lie in it.
  a.point_filter = mpl::Filter_t(mpl::Filter_t::Exclusive);
  a.excl_bbox = {25 * 256, 15 * 256, 15 * 256, 5 * 256};
  EXPECT_EQ(Walk(a).size(), all.size() - 1);
}

TEST_F(UntPoints, SearchBoxEdges) {
  MDB_work_area_tag_type& a = folder.Area();
  // The box's west edge runs through the first point; north lies one unit below the second.
  int32_t const lon = 10 * 256, lat = 20 * 256;
  a.srch_bbox = {lat, lon + 100, lat - 100, lon};
  std::vector<Got_t> got = Walk(a);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].item, 1u);
  a.srch_bbox = {lat - 1, lon + 100, lat - 100, lon};
  EXPECT_TRUE(Walk(a).empty());
  uint8_t inside = 9;
  scposn_type p{lat, lon};
  MDB_bbox_type box{lat, lon + 5, lat - 5, lon};
  MDB_pnt_in_bbx(&box, &p, &inside);
  EXPECT_EQ(inside, 1);
  p.lat = lat + 1;
  MDB_pnt_in_bbx(&box, &p, &inside);
  EXPECT_EQ(inside, 0);
}

TEST_F(UntPoints, DirectReadsAndLabels) {
  MDB_work_area_tag_type& a = folder.Area();
  MDB_upnt_type p;
  MDB_init_pnt(&p, (1u << 16) | 5);
  ASSERT_EQ(MDB_get_pnt(&a, &p, nullptr), 0u);
  EXPECT_EQ(p.type, 0x2D);
  EXPECT_EQ(p.subtype, 5);
  MDB_init_pnt(&p, (1u << 16) | 1);
  ASSERT_EQ(MDB_get_pnt(&a, &p, nullptr), 0u);
  MDB_init_pnt(&p, (1u << 16) | 4);  // rewound by item 1, steps over nothing
  ASSERT_EQ(MDB_get_pnt(&a, &p, nullptr), 0u);
  EXPECT_EQ(p.type, 0x2C);
  EXPECT_EQ(p.pinfo, 3u);
  MDB_init_pnt(&p, (1u << 16) | 6);
  EXPECT_EQ(MDB_get_pnt(&a, &p, nullptr), 3u);
  MDB_init_pnt(&p, (1u << 16) | 6 | 0x8000);
  EXPECT_EQ(MDB_get_pnt(&a, &p, nullptr), 3u);
  MDB_init_pnt(&p, (2u << 16) | 1);
  ASSERT_EQ(MDB_get_pnt(&a, &p, nullptr), 0u);
  EXPECT_EQ(p.lbl, 11u);
}

TEST(UntPointLabels, ThroughThePointInformationRecord) {
  Tile_t t = PointTile();
  LabelSection_t section(9);
  uint32_t const name = section.Add("CAFE MAIN");
  t.labelData = section.Data();
  t.subdivisions[0].points[0].field = 0x400000 | 2;  // point information at offset 2
  Bytes info(8, 0);
  info[2] = static_cast<uint8_t>(name), info[3] = static_cast<uint8_t>(name >> 8), info[4] = static_cast<uint8_t>(name >> 16);
  t.lblTables[5] = {static_cast<uint32_t>(info.size()), 0, 0, info};
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(Build(t)), 0u);
  MDB_upnt_type p;
  MDB_init_pnt(&p, (1u << 16) | 4);
  char text[152];
  ASSERT_EQ(MDB_get_lbl_id_ex(&folder.Area(), &p, 4, text, sizeof text, MDB_LBL_MAP_CODE_PAGE | MDB_LBL_TITLE_CASE, nullptr), 0u);
  EXPECT_STREQ(text, "Cafe Main");
  EXPECT_EQ(p.lbl, name);
  // A point without a name gets the name of its kind.
  MDB_init_pnt(&p, (2u << 16) | 1);
  ASSERT_EQ(MDB_get_pnt(&folder.Area(), &p, nullptr), 0u);
  p.lbl = 0;
  ASSERT_EQ(MDB_get_lbl_id_ex(&folder.Area(), &p, 4, text, sizeof text, MDB_LBL_MAP_CODE_PAGE | MDB_LBL_GENERIC, nullptr), 0u);
  EXPECT_STRNE(text, "");
}

}  // namespace unt_points_test
