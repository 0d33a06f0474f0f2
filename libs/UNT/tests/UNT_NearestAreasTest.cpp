// The area queries around a position over built tiles with overlapping areas: containing
// areas in walk order, nearest areas by distance with ties in walk order and empty slots,
// positions outside the search box, the progress callback, the search box kept, and the
// background polygon of the most detailed level with every query setting restored.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

#include "MDB_Areas.h"
#include "MDB_Fields.h"
#include "MDB_MapInfo.h"
#include "MDB_Nearest.h"
#include "MDB_Search.h"
#include "TLX_MapTileFolder.h"
#include "UNT_TrackGrid.h"

namespace unt_nearest_areas_test {

using namespace tlx::mapbuild;

constexpr uint16_t kRead = 0x101;

// 24-bit semicircles as engine positions.
scposn_type At(int32_t lat24, int32_t lon24) { return {lat24 * 256, lon24 * 256}; }

std::vector<Delta_t> Square(int32_t lat, int32_t lon, int32_t half) {
  return {{lon - half, lat - half}, {lon + half, lat - half}, {lon + half, lat + half}, {lon - half, lat + half}};
}

Feature_t Area(uint8_t type, std::vector<Delta_t> points) {
  Feature_t f;
  f.type = type;
  f.points = std::move(points);
  return f;
}

Tile_t NearTile(std::vector<Level_t> levels, std::vector<Subdivision_t> subs) {
  Tile_t t = FullTile("NEAR", levels);
  t.year = 2005;
  t.treHeaderLength = 188;
  t.rgnHeaderLength = 125;
  t.mapNumber = 0x4321;
  t.subdivisions = std::move(subs);
  return t;
}

// One level of 24 bits, one subdivision around (0, 0): the classic background D, then the
// extended areas A (large), B (small, inside A), C (away to the north-east), E (small,
// around Q) and F (the same square as C). In walk order: D, A, B, C, E, F.
enum { kD, kA, kB, kC, kE, kF, kAreas };
Tile_t OverlappingTile() {
  Subdivision_t s;
  s.halfWidth = s.halfHeight = 0x1000;
  s.areas = {Area(0x4B, Square(0, 0, 0x900))};
  s.extAreas = {Area(0x0D, Square(0, 0, 0x400)), Area(0x0D, Square(0x100, 0x100, 0x100)),
                Area(0x0D, Square(0x800, 0x800, 0x100)), Area(0x0D, Square(0x600, 0x600, 0x80)),
                Area(0x0D, Square(0x800, 0x800, 0x100))};
  return NearTile({{0, false, 24, 1}}, {s});
}

// The feature ids of the areas in walk order, from a walk of the whole tile.
std::vector<uint32_t> Ids(MDB_work_area_tag_type& a) {
  std::vector<uint32_t> ids;
  mdb_ual_type_tag r;
  for (unsigned s = MDB_get_1st_area(&a, &r, kRead, nullptr); s == MDB_OK; s = MDB_get_nxt_area(&a, &r, kRead, nullptr)) {
    ids.push_back(r.lctn);
  }
  return ids;
}

struct Calls_t {
  int count = 0;
  int stopAt = -1;  // the call that answers 0
};

uint8_t Progress(uint8_t valid, uint8_t percent, void* context) {
  auto* calls = static_cast<Calls_t*>(context);
  EXPECT_EQ(0, valid);
  EXPECT_EQ(0, percent);
  return calls->count++ == calls->stopAt ? 0 : 1;
}

bool SameBox(MDB_bbox_type const& a, MDB_bbox_type const& b) {
  return a.north == b.north && a.east == b.east && a.south == b.south && a.west == b.west;
}

class NearestAreas : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(MDB_OK, mFolder.Open(Build(OverlappingTile())));
    mIds = Ids(Area());
    ASSERT_EQ(static_cast<std::size_t>(kAreas), mIds.size());
    Area().srch_bbox = {0x2000 * 256, 0x2000 * 256, -0x2000 * 256, -0x2000 * 256};
    mBox = Area().srch_bbox;
  }
  MDB_work_area_tag_type& Area() { return mFolder.Area(); }
  void ExpectBoxKept() { EXPECT_TRUE(SameBox(mBox, Area().srch_bbox)); }

  TileFolder_t mFolder;
  std::vector<uint32_t> mIds;
  MDB_bbox_type mBox{};
};

TEST_F(NearestAreas, FirstAndNextWalkTheContainingAreasInWalkOrder) {
  scposn_type const p = At(0x100, 0x100);  // in D, A and B
  mdb_ual_type_tag r;
  MDB_aux_info_tag_type aux;
  std::vector<uint32_t> got;
  for (unsigned s = MDB_get_1st_nrst_area(&Area(), &p, &r, kRead, &aux); s == MDB_OK;
       s = MDB_get_nxt_nrst_area(&Area(), &p, &r, kRead, &aux)) {
    got.push_back(r.lctn);
    ExpectBoxKept();
  }
  ExpectBoxKept();
  EXPECT_EQ((std::vector<uint32_t>{mIds[kD], mIds[kA], mIds[kB]}), got);
  // The next form asks the progress callback before each area it reads, but goes on.
  Calls_t calls;
  calls.stopAt = 0;
  MDB_set_srch_prg_cb(&Area(), Progress, &calls);
  ASSERT_EQ(MDB_OK, MDB_get_1st_nrst_area(&Area(), &p, &r, kRead, &aux));
  EXPECT_EQ(0, calls.count);
  ASSERT_EQ(MDB_OK, MDB_get_nxt_nrst_area(&Area(), &p, &r, kRead, &aux));
  EXPECT_EQ(mIds[kA], r.lctn);
  EXPECT_EQ(1, calls.count);
}

TEST_F(NearestAreas, ContainmentModeFillsSlotsThenMarksTheRestEmpty) {
  scposn_type const p = At(0x100, 0x100);
  mdb_ual_type_tag r;
  uint32_t ids[5];
  MDB_aux_info_tag_type auxs[5];
  ASSERT_EQ(MDB_OK, MDB_get_nrst_areas(&Area(), &p, &r, kRead, ids, auxs, 5));
  ExpectBoxKept();
  EXPECT_EQ((std::vector<uint32_t>{mIds[kD], mIds[kA], mIds[kB], 0xFFFFFFFF, 0xFFFFFFFF}), std::vector<uint32_t>(ids, ids + 5));
  EXPECT_NE(0xFF, auxs[0].aux_class);
  EXPECT_EQ(0xFF, auxs[3].aux_class);
  EXPECT_EQ(0xFF, auxs[4].aux_class);
  // Two slots: the first two containing areas.
  ASSERT_EQ(MDB_OK, MDB_get_nrst_areas(&Area(), &p, &r, kRead, ids, auxs, 2));
  EXPECT_EQ(mIds[kA], ids[1]);
  // The single form gives the first.
  ASSERT_EQ(MDB_OK, MDB_get_nrst_area(&Area(), &p, &r, kRead, nullptr));
  EXPECT_EQ(mIds[kD], r.lctn);
  ExpectBoxKept();
}

TEST_F(NearestAreas, NearestModeSortsByDistanceWithTiesInWalkOrder) {
  // Q lies in D and E; then C and F (the same square) are nearest, then A, then B.
  scposn_type const q = At(0x600, 0x600);
  mdb_ual_type_tag r;
  uint32_t ids[8];
  MDB_aux_info_tag_type auxs[8];
  ASSERT_EQ(MDB_OK, MDB_get_nrst_areas(&Area(), &q, &r, kRead | 0x8000, ids, auxs, 8));
  ExpectBoxKept();
  std::vector<uint32_t> const want = {mIds[kD], mIds[kE], mIds[kC], mIds[kF], mIds[kA], mIds[kB], 0xFFFFFFFF, 0xFFFFFFFF};
  EXPECT_EQ(want, std::vector<uint32_t>(ids, ids + 8));
  for (int i = 0; i < 6; ++i) EXPECT_NE(0xFF, auxs[i].aux_class) << i;
  for (int i = 6; i < 8; ++i) {
    EXPECT_EQ(0xFF, auxs[i].aux_class) << i;
    EXPECT_EQ(0, auxs[i].data.raw[0]) << i;
  }
  // Fewer slots keep the nearest; the last one falls off.
  ASSERT_EQ(MDB_OK, MDB_get_nrst_areas(&Area(), &q, &r, kRead | 0x8000, ids, nullptr, 3));
  EXPECT_EQ((std::vector<uint32_t>{mIds[kD], mIds[kE], mIds[kC]}), std::vector<uint32_t>(ids, ids + 3));
  // Nearest mode does not test the position against the search box: every area of the box
  // is a candidate, even for a position outside it.
  scposn_type const far = At(0x3000, 0x3000);
  ASSERT_EQ(MDB_OK, MDB_get_nrst_areas(&Area(), &far, &r, kRead | 0x8000, ids, nullptr, 1));
  EXPECT_EQ(mIds[kD], ids[0]);  // D's north-east corner (0x900, 0x900) is as near as C's
  ExpectBoxKept();
  // Without an id array the top bit does not select nearest mode.
  ASSERT_EQ(MDB_OK, MDB_get_nrst_areas(&Area(), &q, &r, kRead | 0x8000, nullptr, auxs, 3));
  EXPECT_EQ(0xFF, auxs[2].aux_class);  // containment: D and E only
}

TEST_F(NearestAreas, OutsideTheSearchBoxNothingIsRead) {
  Calls_t calls;
  MDB_set_srch_prg_cb(&Area(), Progress, &calls);
  scposn_type const outside = At(0x3000, 0);
  mdb_ual_type_tag r;
  r.lctn = 0xABCDEF;
  uint32_t ids[2] = {1, 2};
  EXPECT_EQ(MDB_NONE, MDB_get_nrst_area(&Area(), &outside, &r, kRead, nullptr));
  EXPECT_EQ(MDB_NONE, MDB_get_1st_nrst_area(&Area(), &outside, &r, kRead, nullptr));
  EXPECT_EQ(MDB_NONE, MDB_get_nrst_areas(&Area(), &outside, &r, kRead, ids, nullptr, 2));
  EXPECT_EQ(0xABCDEFu, r.lctn);
  EXPECT_EQ(0, calls.count);
  EXPECT_EQ(0xFFFFFFFFu, ids[0]);  // only the empty-slot marks
  ExpectBoxKept();
  // A position where no area lies.
  scposn_type const empty = At(-0x1800, 0x1800);
  EXPECT_EQ(MDB_NONE, MDB_get_nrst_area(&Area(), &empty, &r, kRead, nullptr));
  ExpectBoxKept();
}

TEST_F(NearestAreas, AStopByTheProgressCallbackKeepsWhatWasFound) {
  scposn_type const p = At(0x100, 0x100);
  mdb_ual_type_tag r;
  uint32_t ids[4];
  Calls_t calls;
  calls.stopAt = 1;  // before the second read
  MDB_set_srch_prg_cb(&Area(), Progress, &calls);
  ASSERT_EQ(MDB_OK, MDB_get_nrst_areas(&Area(), &p, &r, kRead, ids, nullptr, 4));
  EXPECT_EQ(mIds[kD], ids[0]);
  EXPECT_EQ(0xFFFFFFFFu, ids[1]);
  ExpectBoxKept();
  calls = Calls_t{};
  calls.stopAt = 0;  // before the first read: nothing
  EXPECT_EQ(MDB_NONE, MDB_get_nrst_areas(&Area(), &p, &r, kRead, ids, nullptr, 4));
  ExpectBoxKept();
  calls = Calls_t{};
  calls.stopAt = 2;
  ASSERT_EQ(MDB_OK, MDB_get_nrst_areas(&Area(), &p, &r, kRead | 0x8000, ids, nullptr, 4));
  EXPECT_EQ(mIds[kD], ids[0]);
  EXPECT_EQ(mIds[kA], ids[1]);
  EXPECT_EQ(0xFFFFFFFFu, ids[2]);
  ExpectBoxKept();
}

// Two levels: the coarse one (20 bits) has a background square of its own and another area;
// the detailed one (24 bits) a background triangle, a wide other area and an extended
// background area elsewhere.
Tile_t TwoLevels() {
  Subdivision_t top;
  top.halfWidth = top.halfHeight = 0x400;
  top.areas = {Area(0x4B, Square(0, 0, 0x100)), Area(0x0E, Square(0, 0, 0x100))};
  Subdivision_t detailed;
  detailed.parent = 0;
  detailed.halfWidth = detailed.halfHeight = 0x1000;
  detailed.areas = {Area(0x0E, Square(0, 0, 0x800)), Area(0x4B, {{-0x400, -0x400}, {0x400, -0x400}, {0, 0x400}})};
  detailed.extAreas = {Area(0x0D, Square(0xC00, 0xC00, 0x100))};
  return NearTile({{0, false, 24, 1}, {1, false, 20, 1}}, {top, detailed});
}

TEST(NearestAreasClip, BackgroundOfTheMostDetailedLevelWithEverySettingRestored) {
  TileFolder_t folder;
  ASSERT_EQ(MDB_OK, folder.Open(Build(TwoLevels())));
  MDB_work_area_tag_type& a = folder.Area();
  a.cur_lvl = 1;  // the coarse level, which has a background area of its own
  a.srch_bbox = {0x10000, 0x10000, -0x10000, -0x10000};
  a.excl_bbox = {5, 5, -5, -5};
  a.area_filter = mpl::Filter_t(mpl::Filter_t::Exclusive);
  a.area_filter.insert(0x4B, 0);
  a.point_filter = mpl::Filter_t(mpl::Filter_t::Inclusive);
  a.point_filter.insert(0x2F, 3);
  a.line_filter.insert(0x01, 0);
  a.bldg_fltr_on = 1;
  a.bldg_min_hgt = 77;
  a.rgn_fltr_mask = 0x5;
  MDB_work_area_tag_type before;
  MDB_create_work_area(&before);
  MDB_copy_work_area(&before, &a);

  scposn_type const p = At(0, 0);
  mdb_ual_type_tag r;
  MDB_aux_info_tag_type aux;
  ASSERT_EQ(MDB_OK, MDB_get_nrst_clip_poly(&a, &p, &r, kRead, &aux));
  EXPECT_EQ(0x4B, r.type);
  EXPECT_EQ(3u, r.pnts.size());  // the detailed level's triangle
  EXPECT_EQ(before.cur_lvl, a.cur_lvl);
  EXPECT_TRUE(SameBox(before.srch_bbox, a.srch_bbox));
  EXPECT_TRUE(SameBox(before.excl_bbox, a.excl_bbox));
  EXPECT_TRUE(before.area_filter.Equals(a.area_filter));
  EXPECT_TRUE(before.point_filter.Equals(a.point_filter));
  EXPECT_TRUE(before.line_filter.Equals(a.line_filter));
  EXPECT_EQ(1, a.bldg_fltr_on);
  EXPECT_EQ(77u, a.bldg_min_hgt);
  EXPECT_EQ(0x5u, a.rgn_fltr_mask);

  // The extended background area away from the triangle.
  scposn_type const q = At(0xC00, 0xC00);
  ASSERT_EQ(MDB_OK, MDB_get_nrst_clip_poly(&a, &q, &r, kRead, &aux));
  EXPECT_EQ(0x8D, r.type);
  // No background area where only the other area lies.
  scposn_type const other = At(-0x700, 0x700);
  EXPECT_EQ(MDB_NONE, MDB_get_nrst_clip_poly(&a, &other, &r, kRead, &aux));
  EXPECT_EQ(before.cur_lvl, a.cur_lvl);
  EXPECT_TRUE(before.area_filter.Equals(a.area_filter));
  MDB_destroy_work_area(&before);
}

// The background query with a hint answers as the query without: random walks of positions
// (short steps, and jumps anywhere) over three tiles opened in turn into one work area with one
// hint per margin kept across them: the two-level tile above (background areas of both kinds
// among other areas), a street grid without background areas and the same grid with a clip
// area, at the same coordinates. Status, record and every query setting are compared; the
// hinted queries must have been answered without reading somewhere.
TEST(NearestAreasClip, HintedQueriesAnswerAsTheQueryWithout) {
  TileFolder_t folder;
  Built_t const two = Build(TwoLevels());
  folder.Place(two);
  unt_track_grid::TrackGrid_t open(6, 5, 0x4000), clipped(6, 5, 0x4000);
  clipped.Clip(1, 1, 2, 3, 0x2000);
  ASSERT_EQ(0u, open.Build());
  ASSERT_EQ(0u, clipped.Build());
  MDB_work_area_tag_type area;
  MDB_create_work_area(&area);
  // Where the positions lie: the triangle, the square north-east of it and the other area
  // around them; the grid's clip area and the streets east and north of it.
  scposn_type const grid_corner{unt_track_grid::TrackGrid_t::kLat, unt_track_grid::TrackGrid_t::kLon - 0x2000};
  struct Place_t {
    scposn_type south_west;
    int32_t extent;
  } const places[] = {{At(-0x600, -0x600), 0x1300 * 256}, {grid_corner, 5 * 0x4000}, {grid_corner, 5 * 0x4000}};
  mdb_clip_poly_hint_type* hints[] = {mdb_new_clip_poly_hint(0x1000), mdb_new_clip_poly_hint(0x8000),
                                      mdb_new_clip_poly_hint(0x40000)};
  std::mt19937 random(2812);
  uint64_t found = 0, none = 0;
  for (int round = 0; round < 4; ++round) {
    int const t = round % 3;
    MDB_init_work_area(&area);
    if (t == 0) {
      ASSERT_EQ(MDB_OK, MDB_open(&area, two.Name().c_str(), nullptr, folder.Host()));
    } else {
      ASSERT_EQ(MDB_OK, (t == 1 ? open : clipped).OpenInto(&area));
    }
    // Query settings of the caller's own, to be kept.
    area.cur_lvl = area.max_lvl > area.min_lvl + 1 ? static_cast<uint8_t>(area.min_lvl + 1) : area.min_lvl;
    area.srch_bbox = {0x20000000, 0x20000000, -0x20000000, -0x20000000};
    area.excl_bbox = {5, 5, -5, -5};
    area.point_filter = mpl::Filter_t(mpl::Filter_t::Inclusive);
    area.point_filter.insert(0x2F, 3);
    area.line_filter = mpl::Filter_t(mpl::Filter_t::Inclusive);
    area.line_filter.insert(0x01, 0);
    area.area_filter = mpl::Filter_t(mpl::Filter_t::Exclusive);
    area.area_filter.insert(0x4B, 0);
    area.bldg_fltr_on = 1;
    area.bldg_min_hgt = 77;
    area.rgn_fltr_mask = 0x5;
    MDB_work_area_tag_type before;
    MDB_create_work_area(&before);
    MDB_copy_work_area(&before, &area);
    Place_t const& tile = places[t];
    std::uniform_int_distribution<int32_t> anywhere(0, tile.extent), step(-tile.extent / 40, tile.extent / 40);
    scposn_type p{tile.south_west.lat + anywhere(random), tile.south_west.lon + anywhere(random)};
    for (int i = 0; i < 900; ++i) {
      SCOPED_TRACE(testing::Message() << "round " << round << " query " << i);
      if (i % 60 == 59) {
        p = {tile.south_west.lat + anywhere(random), tile.south_west.lon + anywhere(random)};
      } else {
        p.lat += step(random);
        p.lon += step(random);
      }
      mdb_clip_poly_hint_type* const hint = hints[(i / 300) % 3];
      mdb_ual_type_tag plain, hinted;
      unsigned const s = MDB_get_nrst_clip_poly(&area, &p, &plain, kRead, nullptr);
      ASSERT_EQ(s, mdb_get_nrst_clip_poly_hinted(&area, &p, &hinted, kRead, nullptr, hint));
      if (s == MDB_OK) {
        ++found;
        EXPECT_EQ(plain.type, hinted.type);
        EXPECT_EQ(plain.lctn, hinted.lctn);
        EXPECT_TRUE(SameBox(plain.bbox, hinted.bbox));
        ASSERT_EQ(plain.pnts.size(), hinted.pnts.size());
        for (std::size_t k = 0; k < plain.pnts.size(); ++k) {
          EXPECT_EQ(plain.pnts[k].lat, hinted.pnts[k].lat);
          EXPECT_EQ(plain.pnts[k].lon, hinted.pnts[k].lon);
        }
      } else {
        ++none;
      }
      ASSERT_EQ(before.cur_lvl, area.cur_lvl);
      ASSERT_TRUE(SameBox(before.srch_bbox, area.srch_bbox));
      ASSERT_TRUE(SameBox(before.excl_bbox, area.excl_bbox));
      ASSERT_TRUE(before.area_filter.Equals(area.area_filter));
      ASSERT_TRUE(before.point_filter.Equals(area.point_filter));
      ASSERT_TRUE(before.line_filter.Equals(area.line_filter));
      ASSERT_EQ(before.bldg_fltr_on, area.bldg_fltr_on);
      ASSERT_EQ(before.bldg_min_hgt, area.bldg_min_hgt);
      ASSERT_EQ(before.rgn_fltr_mask, area.rgn_fltr_mask);
    }
    MDB_destroy_work_area(&before);
    MDB_close(&area);
  }
  EXPECT_GT(found, 200u);
  EXPECT_GT(none, 1000u);
  uint64_t skips = 0, walks = 0;
  for (mdb_clip_poly_hint_type* hint : hints) {
    skips += mdb_clip_poly_hint_skips(hint);
    walks += mdb_clip_poly_hint_walks(hint);
    mdb_free_clip_poly_hint(hint);
  }
  EXPECT_GT(skips, 500u) << "queries answered without reading";
  EXPECT_GT(walks, 100u);
  MDB_destroy_work_area(&area);
}

// A strip one unit high, n vertices: east along latitude 0, back west along latitude 1.
Tile_t StripTile(std::size_t n, bool unchecked) {
  Subdivision_t s;
  s.halfWidth = s.halfHeight = 0;  // 0x8000
  std::vector<Delta_t> points;
  int32_t const half = static_cast<int32_t>(n / 2);
  for (int32_t i = 0; i < half; ++i) points.push_back({i - half / 2, 0});
  for (int32_t i = static_cast<int32_t>(n) - half - 1; i >= 0; --i) points.push_back({i - half / 2, 1});
  s.extAreas = {Area(0x0D, points)};
  Tile_t t = NearTile({{0, false, 24, 1}}, {s});
  t.unchecked = unchecked;
  return t;
}

TEST(NearestAreasLimits, AnAreaOfMoreThan65535VerticesIsRefusedNotCut) {
  EXPECT_THROW(Build(StripTile(65536, false)), std::invalid_argument);
  TileFolder_t folder;
  ASSERT_EQ(MDB_OK, folder.Open(Build(StripTile(65535, false))));
  mdb_ual_type_tag r;
  ASSERT_EQ(MDB_OK, MDB_get_1st_area(&folder.Area(), &r, kRead, nullptr));
  EXPECT_EQ(65535u, r.pnts.size());
  scposn_type const inside{128, 0};  // half a unit north of the strip's south side
  EXPECT_EQ(1, MDB_pnt_in_polygon(r.pnts.data(), static_cast<uint32_t>(r.pnts.size()), r.bbox, &inside));
  ASSERT_EQ(MDB_OK, folder.Open(Build(StripTile(65536, true))));
  EXPECT_EQ(MDB_FAIL, MDB_get_1st_area(&folder.Area(), &r, kRead, nullptr));
  EXPECT_EQ(MDB_NONE, MDB_get_nrst_area(&folder.Area(), &inside, &r, kRead, nullptr));  // the failure ends the walk
}

}  // namespace unt_nearest_areas_test
