// Map information, level selection and the box helpers.
#include <gtest/gtest.h>

#include "MDB_MapInfo.h"
#include "TLX_MapTileFolder.h"

namespace {

using namespace tlx::mapbuild;

constexpr int32_t kDegree = 11930465;  // semicircles, rounded down

MDB_work_area_tag_type Levels(std::initializer_list<Level_t> levels) {
  MDB_work_area_tag_type area;
  MDB_create_work_area(&area);
  area.inherited_lvls = 0xFFFF;
  area.min_lvl = 8;
  area.max_lvl = 0;
  for (Level_t const& l : levels) {
    area.lvl_first_subdiv[l.number] = l.subdivisions;
    area.lvl_bits[l.number] = area.lvl_use_bits[l.number] = l.bits;
    if (!l.inherited) area.inherited_lvls = static_cast<uint16_t>(area.inherited_lvls & ~(1u << l.number));
    area.min_lvl = std::min<uint8_t>(area.min_lvl, l.number);
    area.max_lvl = std::max<uint8_t>(area.max_lvl, l.number);
  }
  return area;
}

TEST(MdbSetResolution, PicksTheFirstLevelAtMostTheBits) {
  MDB_work_area_tag_type area = Levels({{0, false, 24, 9}, {1, false, 22, 3}, {2, true, 20, 2}, {3, false, 18, 1}});
  struct Case_t {
    uint8_t bits;
    int8_t step;
    uint8_t level;
  };
  for (Case_t c : {Case_t{30, 0, 0}, {24, 0, 0}, {23, 0, 1}, {22, 0, 1},
                   {0, 0, 1},            // nothing qualifies: the last qualifying level below the top
                   {19, 0, 1},           // level 2 is inherited, the top level 3 is never chosen
                   {24, 1, 1}, {24, 2, 3}, {24, 5, 3}, {22, -1, 0}, {22, -4, 0}}) {
    EXPECT_EQ(area.lvl_use_bits[c.level], MDB_set_rsltn(&area, c.bits, c.step)) << int(c.bits) << " " << int(c.step);
    EXPECT_EQ(c.level, area.cur_lvl) << int(c.bits) << " " << int(c.step);
  }
  MDB_destroy_work_area(&area);
}

TEST(MdbSearchBox, BoxesAroundAPosition) {
  MDB_work_area_tag_type area;
  MDB_create_work_area(&area);
  scposn_type const north80{80 * kDegree, 10 * kDegree};
  MDB_set_srch_bbox(&area, &north80, 1 << 29, 0);
  EXPECT_EQ(1 << 30, area.srch_bbox.north);
  EXPECT_EQ(80 * kDegree - (1 << 29), area.srch_bbox.south);
  // The longitude half-width is widened by 1/cos(80 degrees) = 5.76; it does not fit, so the
  // radius stays.
  EXPECT_EQ(10 * kDegree + (1 << 29), area.srch_bbox.east);
  EXPECT_EQ(-(1 << 30) - 1, area.excl_bbox.north);

  scposn_type const equator{0, 0};
  MDB_set_srch_bbox(&area, &equator, 1000, 10);
  EXPECT_EQ(1000, area.srch_bbox.north);
  EXPECT_NEAR(1000, area.srch_bbox.east, 1);
  EXPECT_EQ(10, area.excl_bbox.north);

  scposn_type const lat60{60 * kDegree, 0};
  MDB_set_srch_bbox(&area, &lat60, 100000, 0);
  EXPECT_NEAR(200000, area.srch_bbox.east, 2);

  scposn_type const pole{1 << 30, 0};
  MDB_set_srch_bbox(&area, &pole, 1000, 0);  // cosine 0: factor 1
  EXPECT_EQ(1000, area.srch_bbox.east);
  MDB_destroy_work_area(&area);
}

TEST(MdbBoxes, UnionIntersectionAndOverlapAcross180) {
  MDB_bbox_type const east{10 * kDegree, 179 * kDegree, 0, 170 * kDegree};
  MDB_bbox_type const west{10 * kDegree, -170 * kDegree, 0, -179 * kDegree};
  MDB_bbox_type both;
  MDB_add_bbxs(&both, &east, &west);
  EXPECT_EQ(170 * kDegree, both.west);
  EXPECT_EQ(-170 * kDegree, both.east);

  MDB_bbox_type const wide{20 * kDegree, -175 * kDegree, -5 * kDegree, 170 * kDegree};
  MDB_bbox_type const narrow{10 * kDegree, -170 * kDegree, 0, 178 * kDegree};
  MDB_bbox_type cut;
  MDB_combine_bbxs(&cut, &wide, &narrow);
  EXPECT_EQ(10 * kDegree, cut.north);
  EXPECT_EQ(0, cut.south);
  EXPECT_EQ(178 * kDegree, cut.west);
  EXPECT_EQ(-175 * kDegree, cut.east);

  uint8_t overlap = 9;
  MDB_bbxs_ovrlp(&east, &west, &overlap);
  EXPECT_EQ(0, overlap);
  MDB_bbxs_ovrlp(&wide, &west, &overlap);
  EXPECT_EQ(1, overlap);
  MDB_bbox_type const touching{0, 179 * kDegree, -10 * kDegree, 178 * kDegree};
  MDB_bbxs_ovrlp(&east, &touching, &overlap);  // they share the edge at latitude 0
  EXPECT_EQ(1, overlap);
  EXPECT_EQ(3u, mdb_calc_alen(5, 4));

  MDB_bbox_type box{100, 100, -100, -100};
  scposn_type const centre{0, 0};
  MDB_tighten_bbx(&box, &centre, 0x7FFFFFFF, 50);
  EXPECT_EQ(50, box.north);
  EXPECT_EQ(-50, box.west);

  scposn_type const a{0, 0}, b{0, 100000};
  MDB_bbox_type rough;
  MDB_calc_rough_bbox(&a, &b, 0, &rough);
  EXPECT_EQ(100000, rough.east);
  EXPECT_EQ(0, rough.west);
  MDB_calc_rough_bbox(&a, &b, 400000, &rough);  // a short segment: a box of the width around it
  EXPECT_GT(rough.north, 100000);
  EXPECT_LT(rough.west, -100000);
}

// The intersection keeps only what both boxes cover, whichever edge of the wider box the
// narrower one crosses, also when the wider box is the whole world (the search box of a
// freshly opened tile) and the narrower one lies in the western hemisphere.
TEST(MdbBoxes, IntersectionAcrossTheWiderBoxsWestEdge) {
  struct Case_t {
    MDB_bbox_type wide, narrow, cut;
  };
  Case_t const cases[] = {
      // A narrower box sticking out west of the wider one.
      {{10 * kDegree, 10 * kDegree, -10 * kDegree, -10 * kDegree},
       {5 * kDegree, -5 * kDegree, -5 * kDegree, -20 * kDegree},
       {5 * kDegree, -5 * kDegree, -5 * kDegree, -10 * kDegree}},
      // The same across 180 degrees: the wider box from 170 E to 170 W, the narrower one from
      // 160 E to 175 E.
      {{10 * kDegree, -170 * kDegree, -10 * kDegree, 170 * kDegree},
       {5 * kDegree, 175 * kDegree, -5 * kDegree, 160 * kDegree},
       {5 * kDegree, 175 * kDegree, -5 * kDegree, 170 * kDegree}},
      // The whole world and a box west of Greenwich.
      {kMdbWorldBbox, {5 * kDegree, -5 * kDegree, -5 * kDegree, -20 * kDegree},
       {5 * kDegree, -5 * kDegree, -5 * kDegree, -20 * kDegree}},
  };
  for (Case_t const& c : cases) {
    for (bool swapped : {false, true}) {
      MDB_bbox_type cut;
      if (swapped) {
        MDB_combine_bbxs(&cut, &c.narrow, &c.wide);
      } else {
        MDB_combine_bbxs(&cut, &c.wide, &c.narrow);
      }
      EXPECT_EQ(c.cut.north, cut.north);
      EXPECT_EQ(c.cut.south, cut.south);
      EXPECT_EQ(c.cut.west, cut.west) << c.narrow.west << " swapped " << swapped;
      EXPECT_EQ(c.cut.east, cut.east) << c.narrow.east << " swapped " << swapped;
    }
  }

  // A nearest search tightens the whole-world box to the radius around its position.
  MDB_bbox_type box = kMdbWorldBbox;
  scposn_type const centre{0, -30 * kDegree};
  MDB_tighten_bbx(&box, &centre, 0x7FFFFFFF, kDegree);
  EXPECT_EQ(-31 * kDegree, box.west);
  EXPECT_EQ(-29 * kDegree, box.east);
}

TEST(MdbMapInfo, SummaryOfAnOpenTile) {
  TileFolder_t folder;
  Tile_t tile = FullTile("INFO", {{0, false, 24, 4}, {1, true, 22, 2}, {2, false, 20, 1}});
  tile.year = 2004, tile.month = 3;
  tile.treHeaderLength = 212;
  tile.displayWord = 0x3 | (0x1F << 8) | (1u << 6);
  tile.mapFlags = 1 | (0x12 << 8) | (18 << 16);
  tile.scale = 1000;
  tile.family = 77;
  tile.mapRevision = 0x01020304;
  tile.copyrights = {0x123456, 0x000010, 0xABCDEF};
  tile.extOffsetRecords = 8, tile.extOffsetRecordSize = 13, tile.extOffsetFlags = 3u << 11;
  tile.lblTables[3] = {10, 5, 0, {}};  // cities, flags bit 31 clear
  tile.lblTables[4] = {6, 3, 0, {}};   // point-of-interest index
  ASSERT_EQ(MDB_OK, folder.Open(Build(tile)));
  MDB_map_info_tag_type info;
  uint32_t ids[4] = {};
  ASSERT_EQ(MDB_OK, MDB_get_map_info(&folder.Area(), &info, 2, ids));
  EXPECT_EQ(2, info.rsltn_cnt);
  EXPECT_EQ(24, info.rsltns[0]);
  EXPECT_EQ(20, info.rsltns[1]);
  EXPECT_EQ(3 + 24, info.top_bits);
  EXPECT_EQ(0x1F | 0x20, info.disp_bits);
  EXPECT_EQ(0x12, info.flags_byte);
  EXPECT_EQ(18, info.series);
  EXPECT_EQ(195, info.scale_rsltn);  // floor(3 * -20 + 255)
  EXPECT_EQ(77, info.family);
  EXPECT_EQ((2004 - 1900) * 16 + 3, info.date_code);
  EXPECT_EQ(0x01020304u, info.map_rev);
  EXPECT_EQ(folder.Area().map_id, info.map_id);
  uint32_t const caps = (1u << 0) | (1u << 4) | (1u << 5) | (1u << 6) | (1u << 7) | (1u << 14) | (1u << 17) |
                        (1u << 18) | (1u << 22);
  EXPECT_EQ(caps, info.caps);
  EXPECT_EQ(0x123456u, ids[0]);
  EXPECT_EQ(0x10u, ids[1]);
  EXPECT_EQ(0u, ids[2]);
  EXPECT_EQ(MDB_OK, MDB_get_map_info(&folder.Area(), &info, 0, nullptr));

  MDB_get_map_fam_ser_rsltn(&folder.Area(), &info);
  EXPECT_EQ(18, info.series);
  EXPECT_EQ(2, info.rsltn_cnt);
  EXPECT_EQ(0u, info.caps);

  MDB_close(&folder.Area());
  EXPECT_EQ(MDB_FAIL, MDB_get_map_info(&folder.Area(), &info, 0, nullptr));
  EXPECT_EQ(77, info.family);
}

TEST(MdbMapInfo, CityAndPointOfInterestSearchFromThePointTypes) {
  // Without the label tables, the point types of the current level tell whether city (bit
  // 17) and point-of-interest (bit 18) search is possible.
  struct Case_t {
    uint8_t type;
    uint32_t caps;
  } const cases[] = {{0x05, 1u << 17}, {0x0D, 1u << 17}, {0x2C, 1u << 18}, {0x30, 1u << 18}, {0x0E, 0}, {0x40, 0}};
  for (Case_t const& c : cases) {
    Tile_t tile = FullTile("SRCH", {{0, false, 24, 1}});
    Subdivision_t sub;
    sub.halfWidth = sub.halfHeight = 0x1000;
    sub.points = {{c.type, 0, 10, 20, 0}};
    tile.subdivisions = {sub};
    TileFolder_t folder;
    ASSERT_EQ(MDB_OK, folder.Open(Build(tile)));
    MDB_work_area_tag_type& area = folder.Area();
    area.point_filter.insert(0x2A);  // the caller's filter, left as it was
    MDB_map_info_tag_type info;
    ASSERT_EQ(MDB_OK, MDB_get_map_info(&area, &info, 0, nullptr));
    EXPECT_EQ(c.caps, info.caps & ((1u << 17) | (1u << 18))) << std::hex << int{c.type};
    EXPECT_EQ(1u, area.point_filter.size());
    EXPECT_TRUE(area.point_filter.exclusive());
  }
}

}  // namespace
