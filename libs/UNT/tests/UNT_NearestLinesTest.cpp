// The nearest point of one line (position codes, one-way sectors, sides, the bearing rule)
// on hand-made line records, and the nearest-line query over built tiles: ranking and ties,
// lines that never qualify, wanted names through the links' labels, selectors, the search
// box kept, the progress stop, and a random tile checked against a linear scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "DSK_Disk.h"
#include "MDB_Frame.h"
#include "MDB_LinkLines.h"
#include "MDB_Lines.h"
#include "MDB_MapInfo.h"
#include "MDB_Nearest.h"
#include "MDB_NearestLines.h"
#include "MDB_Search.h"
#include "MPL_FileMedia.h"
#include "MPL_Filter.h"
#include "MPL_HostPort.h"
#include "MPL_MapsDatabase.h"
#include "MTH_FixedPoint.h"
#include "TLX_MapHost.h"
#include "TLX_MapImage.h"
#include "TLX_MapLabels.h"
#include "TLX_MapLines.h"
#include "TLX_MapTileFolder.h"
#include "TLX_TestFolder.h"
#include "UNT_ProgressStop.h"
#include "UNT_TrackGrid.h"

namespace unt_nearest_lines_test {

using namespace tlx::mapbuild;

constexpr uint16_t kRead = 0x101;
constexpr uint32_t kNone = 0xFFFFFFFF;

// 24-bit semicircles as engine positions.
scposn_type At(int32_t lat24, int32_t lon24) { return {lat24 * 256, lon24 * 256}; }

int32_t K(scposn_type const& p) {
  int32_t const k = mdb_fxd_cos_s32(p.lat);
  return k == 0 ? 1 : k;
}

// A line record over 24-bit vertices given as {lat, lon}.
MDB_uline_type Record(std::vector<std::pair<int32_t, int32_t>> const& vertices, bool oneway = false) {
  MDB_uline_type l;
  MDB_init_line(&l, 0x10001);
  l.oneway = oneway ? 1 : 0;
  l.ual.type = 6;
  for (auto const& [lat, lon] : vertices) l.ual.pnts.push_back(At(lat, lon));
  return l;
}

bool SameBox(MDB_bbox_type const& a, MDB_bbox_type const& b) {
  return a.north == b.north && a.east == b.east && a.south == b.south && a.west == b.west;
}

TEST(UntNearestLine, PositionCodesSidesAndTheEarlierOfEqualSegments) {
  // West to east along latitude 0: vertices at longitudes 0, 100, 200.
  MDB_uline_type const line = Record({{0, 0}, {0, 100}, {0, 200}});
  struct Case_t {
    scposn_type p;
    uint16_t seg;
    uint8_t code, side;
    scposn_type nearest;
    uint32_t metric;
  };
  Case_t const cases[] = {
      {At(0, -10), 0, 0, 1, At(0, 0), 10 * 256},     // before the first vertex (on the line's extension)
      {At(10, 100), 0, 1, 0, At(0, 100), 10 * 256},  // over the inner vertex: both segments tie, the first stays
      {At(-5, 50), 0, 1, 1, At(0, 50), 5 * 256},     // south of the first segment: right of it
      {At(3, 150), 1, 1, 0, At(0, 150), 3 * 256},    // north: left
      {At(0, 210), 1, 2, 1, At(0, 200), 10 * 256},   // beyond the last vertex
  };
  for (Case_t const& c : cases) {
    MDB_nrst_linfo_type info;
    ASSERT_EQ(1, MDB_get_nrst_linfo(&c.p, K(c.p), nullptr, &line, &info));
    EXPECT_EQ(c.seg, info.seg_ndx) << c.p.lon;
    EXPECT_EQ(c.code, info.seg_pos) << c.p.lon;
    EXPECT_EQ(c.side, info.side) << c.p.lon;
    // The cosine factor at latitude 0 falls short of 1 by one unit: a unit of rounding.
    EXPECT_EQ(c.nearest.lat, info.posn.lat) << c.p.lon;
    EXPECT_NEAR(c.nearest.lon, info.posn.lon, 1) << c.p.lon;
    EXPECT_NEAR(c.metric, info.metric, 1) << c.p.lon;
    EXPECT_EQ(10, info.dir);
    EXPECT_EQ(line.ual.pnts[c.seg].lon, info.seg_a.lon);
    EXPECT_EQ(line.ual.pnts[c.seg + 1].lon, info.seg_b.lon);
  }
  // A box that misses every segment measures nothing; one that meets only the second
  // segment measures that one.
  scposn_type const p = At(0, -10);
  MDB_nrst_linfo_type info;
  MDB_bbox_type const away = {At(60, 0).lat, At(0, 60).lon, At(50, 0).lat, At(0, 50).lon};
  EXPECT_EQ(0, MDB_get_nrst_linfo(&p, K(p), &away, &line, &info));
  EXPECT_EQ(kNone, info.metric);
  MDB_bbox_type const second = {At(1, 0).lat, At(0, 180).lon, At(-1, 0).lat, At(0, 150).lon};
  ASSERT_EQ(1, MDB_get_nrst_linfo(&p, K(p), &second, &line, &info));
  EXPECT_EQ(1, info.seg_ndx);
  EXPECT_EQ(1, info.seg_pos);  // the second segment's first vertex is no end of the line
  // One vertex is no segment.
  MDB_uline_type const dot = Record({{5, 5}});
  EXPECT_EQ(0, MDB_get_nrst_linfo(&p, K(p), nullptr, &dot, &info));
}

TEST(UntNearestLine, OneWaySectorIsThatOfTheNearestSegment) {
  // South, east, north, then north-west.
  std::vector<std::pair<int32_t, int32_t>> const v = {{300, 0}, {100, 0}, {100, 200}, {300, 200}, {400, 100}};
  MDB_uline_type const oneway = Record(v, true);
  struct Case_t {
    scposn_type p;
    uint8_t dir;
  };
  for (Case_t const& c : {Case_t{At(200, -10), 6}, Case_t{At(90, 100), 4}, Case_t{At(200, 210), 2},
                          Case_t{At(360, 140), 9}}) {
    MDB_nrst_linfo_type info;
    ASSERT_EQ(1, MDB_get_nrst_linfo(&c.p, K(c.p), nullptr, &oneway, &info));
    EXPECT_EQ(c.dir, info.dir) << c.p.lat << " " << c.p.lon;
  }
  // A zero-length nearest segment has no sector; a two-way line none at all.
  MDB_uline_type const still = Record({{7, 7}, {7, 7}}, true);
  scposn_type const p = At(0, 0);
  MDB_nrst_linfo_type info;
  ASSERT_EQ(1, MDB_get_nrst_linfo(&p, K(p), nullptr, &still, &info));
  EXPECT_EQ(1, info.dir);
  MDB_uline_type const twoway = Record(v);
  ASSERT_EQ(1, MDB_get_nrst_linfo(&p, K(p), nullptr, &twoway, &info));
  EXPECT_EQ(10, info.dir);
}

TEST(UntNearestLine, BearingPrefersTheMatchingSegmentOfAOneWayLine) {
  // North along longitude 0, a short step east, then south along longitude 20, which lies
  // nearer to the position.
  std::vector<std::pair<int32_t, int32_t>> const v = {{0, 0}, {200, 0}, {200, 20}, {0, 20}};
  scposn_type const p = At(100, 15);
  uint32_t const radius = 1000 * 256;
  uint32_t const north = 0, south = 0x80000000u;
  MDB_uline_type const oneway = Record(v, true), twoway = Record(v);
  MDB_nrst_linfo_type info;
  ASSERT_EQ(1, MDB_get_nrst_linfo_brg(&p, north, K(p), radius, &oneway, &info));
  EXPECT_EQ(0, info.seg_ndx);
  EXPECT_NEAR(15 * 256, info.metric, 1);
  EXPECT_EQ(1, info.dir);  // the bearing form leaves the sector undetermined
  ASSERT_EQ(1, MDB_get_nrst_linfo_brg(&p, south, K(p), radius, &oneway, &info));
  EXPECT_EQ(2, info.seg_ndx);
  // A two-way line gives the nearest whatever the bearing.
  ASSERT_EQ(1, MDB_get_nrst_linfo_brg(&p, north, K(p), radius, &twoway, &info));
  EXPECT_EQ(2, info.seg_ndx);
  EXPECT_EQ(10, info.dir);
  // East lies 90 degrees from both: within 135 degrees the nearer matched one wins; a
  // narrow limit matches neither and falls back to the nearest.
  ASSERT_EQ(1, MDB_get_nrst_linfo_brg(&p, 0x40000000u, K(p), radius, &oneway, &info));
  EXPECT_EQ(2, info.seg_ndx);
  ASSERT_EQ(1, MDB_get_nrst_linfo_brg_lmt(&p, 0x20000000u, K(p), radius, &oneway, &info, 0x10000000));
  EXPECT_EQ(2, info.seg_ndx);
  // Segments beyond the radius do not count.
  ASSERT_EQ(1, MDB_get_nrst_linfo_brg(&p, north, K(p), 10 * 256, &oneway, &info));
  EXPECT_EQ(2, info.seg_ndx);
  EXPECT_EQ(0, MDB_get_nrst_linfo_brg(&p, north, K(p), 4 * 256, &oneway, &info));
}

TEST(UntNearestLine, SegmentHeadings) {
  scposn_type const a = At(100, 100);
  struct Case_t {
    scposn_type to;
    uint8_t heading;
  };
  for (Case_t const& c : {Case_t{At(100, 200), 64}, Case_t{At(200, 100), 0}, Case_t{At(0, 100), 128},
                          Case_t{At(100, 0), 192}, Case_t{At(100, 100), 0}, Case_t{At(200, 200), 32}}) {
    EXPECT_EQ(c.heading, mdb_rte_calc_seg_angle(&a, &c.to)) << c.to.lat << " " << c.to.lon;
  }
  MDB_rte_goal_type goal;
  goal.flags = 7;
  goal.line_type = 3;
  mdb_initialize_goal_type(&goal, 0x4321);
  EXPECT_EQ(0x4321u, goal.map_id);
  EXPECT_EQ(kNone, goal.node_a);
  EXPECT_EQ(kNone, goal.node_b);
  EXPECT_EQ(kNone, goal.lnk);
  EXPECT_EQ(0u, goal.flags);
  EXPECT_EQ(0, goal.line_type);
}

// --- the query over built tiles ---


Tile_t LinesTile(std::vector<Feature_t> lines, Bytes labels = {0}) {
  Tile_t t = FullTile("NLINES", {{0, false, 24, 1}});
  t.year = 2005;
  t.mapNumber = 0x2468;
  t.labelData = std::move(labels);
  Subdivision_t s;
  s.halfWidth = s.halfHeight = 0x1000;
  s.lines = std::move(lines);
  t.subdivisions = {s};
  return t;
}

using unt_test::Calls_t;
using unt_test::Progress;

class NearestLines : public ::testing::Test {
 protected:
  void Open(Tile_t const& tile) {
    ASSERT_EQ(MDB_OK, mFolder.Open(Build(tile)));
    Area().srch_bbox = {0x2000 * 256, 0x2000 * 256, -0x2000 * 256, -0x2000 * 256};
    mBox = Area().srch_bbox;
    mIds.clear();
    MDB_uline_type l;
    for (unsigned s = MDB_get_1st_line(&Area(), &l, kRead, nullptr); s == MDB_OK; s = MDB_get_nxt_line(&Area(), &l, kRead, nullptr))
      mIds.push_back(l.ual.lctn);
  }
  MDB_work_area_tag_type& Area() { return mFolder.Area(); }
  void ExpectBoxKept() { EXPECT_TRUE(SameBox(mBox, Area().srch_bbox)); }
  std::vector<uint32_t> Ids(MDB_nrst_linfo_type const* r, int n) {
    std::vector<uint32_t> ids;
    for (int i = 0; i < n; ++i) ids.push_back(r[i].line_id);
    return ids;
  }

  TileFolder_t mFolder;
  std::vector<uint32_t> mIds;
  MDB_bbox_type mBox{};
};

TEST_F(NearestLines, RanksByDistanceWithTheLaterOfEqualLinesFirst) {
  // A and B lie 10 north and 10 south of the origin, C (one vertex) on it, D farther east.
  Open(LinesTile({LineFeature(6, 0, {{-100, 10}, {100, 10}}), LineFeature(6, 0, {{-100, -10}, {100, -10}}), LineFeature(6, 0, {{0, 0}}),
                  LineFeature(6, 0, {{300, -100}, {300, 100}})}));
  ASSERT_EQ(4u, mIds.size());
  scposn_type const p = At(0, 0);
  MDB_uline_type line;
  MDB_nrst_linfo_type r[5];
  ASSERT_EQ(MDB_OK, MDB_get_nrst_lines(&Area(), &p, &line, kRead, r, 1, nullptr));
  ExpectBoxKept();
  EXPECT_EQ(mIds[1], r[0].line_id);
  EXPECT_EQ(mIds[1], line.ual.lctn);
  EXPECT_EQ(10u * 256, r[0].metric);
  ASSERT_EQ(MDB_OK, MDB_get_nrst_lines(&Area(), &p, &line, kRead, r, 5, nullptr));
  ExpectBoxKept();
  EXPECT_EQ((std::vector<uint32_t>{mIds[1], mIds[0], mIds[3], kNone, kNone}), Ids(r, 5));
  EXPECT_EQ(mIds[1], line.ual.lctn);  // read back after D was read last
  EXPECT_EQ(0, r[0].side);            // north of the eastward B: to its left
  for (int i = 3; i < 5; ++i) {
    EXPECT_EQ(kNone, r[i].lnk_ofs);
    EXPECT_EQ(kNone, r[i].line_val);
    EXPECT_EQ(kNone, r[i].metric);
    EXPECT_EQ(0, r[i].seg_ndx);
  }
  // Selector kind 1: lines of a link; none of these is a road.
  mdb_dsrd_id_info_type selector;
  selector.kind = 1;
  selector.id = 7;
  EXPECT_EQ(MDB_NONE, mdb_get_nrst_lines(&Area(), &p, &line, kRead, r, 2, &selector));
  EXPECT_EQ(kNone, r[0].line_id);
  selector.id = kNone;
  ASSERT_EQ(MDB_OK, mdb_get_nrst_lines(&Area(), &p, &line, kRead, r, 2, &selector));
  EXPECT_EQ(mIds[1], r[0].line_id);
  ExpectBoxKept();
}

TEST_F(NearestLines, OutsideTheBoxTheProgressStopAndWhatNeedsTheRoadNetwork) {
  Open(LinesTile({LineFeature(6, 0, {{-100, 10}, {100, 10}}), LineFeature(6, 0, {{-100, -10}, {100, -10}})}));
  MDB_uline_type line;
  MDB_nrst_linfo_type r[2];
  Calls_t calls;
  MDB_set_srch_prg_cb(&Area(), Progress, &calls);
  scposn_type const outside = At(0x3000, 0);
  EXPECT_EQ(MDB_NONE, MDB_get_nrst_lines(&Area(), &outside, &line, kRead, r, 2, nullptr));
  EXPECT_EQ(0, calls.count);
  EXPECT_EQ(kNone, r[0].line_id);
  ExpectBoxKept();
  // The second call stops the walk after one line: it stays in the results.
  calls.stopAt = 1;
  scposn_type const p = At(0, 0);
  EXPECT_EQ(MDB_STOPPED, MDB_get_nrst_lines(&Area(), &p, &line, kRead, r, 2, nullptr));
  EXPECT_EQ(mIds[0], r[0].line_id);
  EXPECT_EQ(kNone, r[1].line_id);
  ExpectBoxKept();
  MDB_set_srch_prg_cb(&Area(), nullptr, nullptr);
  // Lines that are no road rank last for a vehicle (access class 2); a network-line query
  // needs its link list.
  uint8_t const vehicle = 0;
  EXPECT_EQ(MDB_OK, mdb_get_nrst_lines_ex(&Area(), &p, &line, kRead, r, 2, nullptr, &vehicle, nullptr));
  EXPECT_EQ(2, r[0].access);
  EXPECT_EQ(2, r[1].access);
  EXPECT_EQ(MDB_FAIL, MDB_get_nrst_net_line(&Area(), &p, &line, kRead, r, nullptr));
  ExpectBoxKept();
}

// A link table standing in for the road network's link headers.
std::map<uint32_t, MDB_nrst_lnk_src_type::Header_t>& Links() {
  static std::map<uint32_t, MDB_nrst_lnk_src_type::Header_t> links;
  return links;
}

unsigned LinkHeader(MDB_work_area_tag_type*, uint32_t link, MDB_nrst_lnk_src_type::Header_t* header) {
  auto const it = Links().find(link);
  if (it == Links().end()) return MDB_FAIL;
  *header = it->second;
  return MDB_OK;
}

unsigned LinkLabel(MDB_work_area_tag_type*, uint32_t link, uint32_t label) {
  auto const it = Links().find(link);
  if (it == Links().end()) return MDB_FAIL;
  for (uint32_t l : it->second.labels)
    if (l == label) return MDB_OK;
  return MDB_NONE;
}

class WithLinks : public NearestLines {
 protected:
  void SetUp() override {
    LabelSection_t labels(9);
    mElm = labels.Add("ELM");
    mMain = labels.Add("MAIN");
    // A road of link 0x10 named ELM 5 north, a plain line 8 south, a road of link 0x11 12
    // north whose continuation link 0x12 is named MAIN.
    Open(LinesTile({LineFeature(6, 0x800010, {{-100, 5}, {100, 5}}), LineFeature(6, 0, {{-100, -8}, {100, -8}}),
                    LineFeature(6, 0x800011, {{-100, 12}, {100, 12}})},
                   labels.Data()));
    Links().clear();
    MDB_nrst_lnk_src_type::Header_t elm, unnamed, main;
    elm.labels[0] = mElm;
    elm.has_address = 1;
    unnamed.labels[0] = 0;
    unnamed.next = 0x12;
    main.labels[2] = mMain;
    Links()[0x10] = elm;
    Links()[0x11] = unnamed;
    Links()[0x12] = main;
    mPrevious = mdb_set_nrst_lnk_src(&mSource);
  }
  void TearDown() override { mdb_set_nrst_lnk_src(mPrevious); }

  uint32_t mElm = 0, mMain = 0;
  MDB_nrst_lnk_src_type mSource{LinkHeader, LinkLabel};
  MDB_nrst_lnk_src_type const* mPrevious = nullptr;
};

TEST_F(WithLinks, AWantedNameRanksTheRoadsCarryingItFirst) {
  ASSERT_EQ(3u, mIds.size());
  scposn_type const p = At(0, 0);
  MDB_uline_type line;
  MDB_nrst_linfo_type r[3];
  ASSERT_EQ(MDB_OK, mdb_get_nrst_lines_ex(&Area(), &p, &line, kRead, r, 3, nullptr, nullptr, nullptr));
  EXPECT_EQ((std::vector<uint32_t>{mIds[0], mIds[1], mIds[2]}), Ids(r, 3));
  EXPECT_EQ(0x10u, r[0].lnk_ofs);
  EXPECT_EQ(kNone, r[1].lnk_ofs);
  // The name contains MAIN (ignoring case), carried by the farther road's continuation.
  ASSERT_EQ(MDB_OK, mdb_get_nrst_lines_ex(&Area(), &p, &line, kRead, r, 3, nullptr, nullptr, L"Main Street"));
  ExpectBoxKept();
  EXPECT_EQ((std::vector<uint32_t>{mIds[2], mIds[0], mIds[1]}), Ids(r, 3));
  EXPECT_EQ((std::vector<int>{0, 1, 1}), (std::vector<int>{r[0].name_mismatch, r[1].name_mismatch, r[2].name_mismatch}));
  EXPECT_EQ(mIds[2], line.ual.lctn);
  // With one slot the matching road still wins over nearer ones; an empty name is none.
  ASSERT_EQ(MDB_OK, mdb_get_nrst_lines_ex(&Area(), &p, &line, kRead, r, 1, nullptr, nullptr, L"elm road"));
  EXPECT_EQ(mIds[0], r[0].line_id);
  ASSERT_EQ(MDB_OK, mdb_get_nrst_lines_ex(&Area(), &p, &line, kRead, r, 1, nullptr, nullptr, L""));
  EXPECT_EQ(mIds[0], r[0].line_id);
  EXPECT_EQ(0, r[0].name_mismatch);
  // A failed link read ends the query with its code, the candidate kept.
  Links().erase(0x12);
  EXPECT_EQ(MDB_FAIL, mdb_get_nrst_lines_ex(&Area(), &p, &line, kRead, r, 3, nullptr, nullptr, L"Main"));
  EXPECT_EQ(mIds[0], r[0].line_id);
  ExpectBoxKept();
}

TEST_F(WithLinks, SelectorsByLabelAndByAddressData) {
  scposn_type const p = At(0, 0);
  MDB_uline_type line;
  MDB_nrst_linfo_type r[3];
  mdb_dsrd_id_info_type selector;
  selector.kind = 1;
  selector.id = 0x11;
  ASSERT_EQ(MDB_OK, mdb_get_nrst_lines(&Area(), &p, &line, kRead, r, 3, &selector));
  EXPECT_EQ((std::vector<uint32_t>{mIds[2], kNone, kNone}), Ids(r, 3));
  selector.kind = 2;
  selector.id = mElm;
  ASSERT_EQ(MDB_OK, mdb_get_nrst_lines(&Area(), &p, &line, kRead, r, 3, &selector));
  EXPECT_EQ((std::vector<uint32_t>{mIds[0], kNone, kNone}), Ids(r, 3));
  selector.kind = 3;
  ASSERT_EQ(MDB_OK, mdb_get_nrst_lines(&Area(), &p, &line, kRead, r, 3, &selector));
  EXPECT_EQ((std::vector<uint32_t>{mIds[0], kNone, kNone}), Ids(r, 3));
  // Without the link source a road candidate cannot be judged.
  mdb_set_nrst_lnk_src(nullptr);
  EXPECT_EQ(MDB_FAIL, mdb_get_nrst_lines(&Area(), &p, &line, kRead, r, 3, &selector));
  ExpectBoxKept();
}

// 5,000 random lines in 25 subdivisions; the query's nearest line and distance against a
// linear scan of the same lines, the later of equal lines winning.
TEST_F(NearestLines, AgreesWithALinearScan) {
  std::mt19937 random(133);
  Open(RandomLineTile(5000, 200, 133));
  std::vector<MDB_uline_type> all;
  MDB_uline_type l;
  for (unsigned s = MDB_get_1st_line(&Area(), &l, kRead, nullptr); s == MDB_OK; s = MDB_get_nxt_line(&Area(), &l, kRead, nullptr))
    all.push_back(l);
  ASSERT_EQ(5000u, all.size());
  std::vector<std::pair<int32_t, int32_t>> latitudes;  // the least and the greatest of each line
  for (MDB_uline_type const& line : all) {
    auto const [low, high] = std::minmax_element(line.ual.pnts.begin(), line.ual.pnts.end(),
                                                 [](scposn_type const& a, scposn_type const& b) { return a.lat < b.lat; });
    latitudes.emplace_back(low->lat, high->lat);
  }
  std::uniform_int_distribution<int32_t> coordinate(-0x1400, 0x1400);
  for (int q = 0; q < 1000; ++q) {
    scposn_type const p = At(coordinate(random), coordinate(random));
    int32_t const k = K(p);
    uint32_t best = kNone, id = kNone;
    for (std::size_t j = 0; j < all.size(); ++j) {
      MDB_uline_type const& line = all[j];
      // Every distance is at least the latitude gap to the line: lines farther than the
      // best so far cannot win, equal ones still can.
      int64_t const gap = std::max<int64_t>({0, int64_t{latitudes[j].first} - p.lat, int64_t{p.lat} - latitudes[j].second});
      if (gap > best) continue;
      for (std::size_t i = 0; i + 1 < line.ual.pnts.size(); ++i) {
        scposn_type nearest;
        uint32_t const d = mdb_nearest_segpnt(&line.ual.pnts[i], &line.ual.pnts[i + 1], &p, &nearest, k);
        if (d <= best) best = d, id = line.ual.lctn;
      }
    }
    MDB_nrst_linfo_type r[1];
    ASSERT_EQ(MDB_OK, MDB_get_nrst_lines(&Area(), &p, &l, kRead, r, 1, nullptr));
    ASSERT_EQ(best, r[0].metric) << q;
    ASSERT_EQ(id, r[0].line_id) << q;
  }
  ExpectBoxKept();
}

// The same lines under a subdivision tree (the benchmark's tile form) give the same
// nearest distances.
TEST_F(NearestLines, ASubdivisionTreeGivesTheSameAnswers) {
  std::mt19937 random(211);
  std::uniform_int_distribution<int32_t> coordinate(-0x1400, 0x1400);
  std::vector<scposn_type> positions;
  for (int q = 0; q < 200; ++q) positions.push_back(At(coordinate(random), coordinate(random)));
  std::vector<uint32_t> flat;
  Open(RandomLineTile(2000, 100, 7));
  MDB_uline_type l;
  MDB_nrst_linfo_type r[1];
  for (scposn_type const& p : positions) {
    ASSERT_EQ(MDB_OK, MDB_get_nrst_lines(&Area(), &p, &l, kRead, r, 1, nullptr));
    flat.push_back(r[0].metric);
  }
  Open(RandomLineTreeTile(2000, 100, 7, 4));
  ASSERT_EQ(2000u, mIds.size());
  EXPECT_EQ(1, Area().max_lvl);
  for (std::size_t q = 0; q < positions.size(); ++q) {
    ASSERT_EQ(MDB_OK, MDB_get_nrst_lines(&Area(), &positions[q], &l, kRead, r, 1, nullptr));
    ASSERT_EQ(flat[q], r[0].metric) << q;
  }
  ExpectBoxKept();
}

// Road-reference lines whose remembered box misses the search box are passed over without
// being decoded again, and the others are taken as they were decoded. Over built street grids
// (two tiles opened in turn into one work area, so that lines of one tile must never serve
// the other), random positions, radii and line filters (none, the road types, a type no
// street has) give exactly the results of the walk that decodes every line afresh.
bool SameResult(MDB_nrst_linfo_type const& a, MDB_nrst_linfo_type const& b) {
  auto same = [](scposn_type const& p, scposn_type const& q) { return p.lat == q.lat && p.lon == q.lon; };
  return a.line_id == b.line_id && a.lnk_ofs == b.lnk_ofs && a.line_val == b.line_val && same(a.seg_a, b.seg_a) &&
         same(a.seg_b, b.seg_b) && a.seg_ndx == b.seg_ndx && a.line_type == b.line_type && a.subtype == b.subtype &&
         a.side == b.side && a.dir == b.dir && a.seg_pos == b.seg_pos && a.metric == b.metric && same(a.posn, b.posn) &&
         a.access == b.access && a.name_mismatch == b.name_mismatch;
}

// The second walk found what the first found: every slot, and the line's place and size.
void ExpectSameLines(unsigned status, MDB_nrst_linfo_type const* plain, MDB_nrst_linfo_type const* fast,
                     uint16_t slots, MDB_uline_type const& plain_line, MDB_uline_type const& fast_line) {
  for (uint16_t i = 0; i < slots; ++i) ASSERT_TRUE(SameResult(plain[i], fast[i])) << "slot " << i;
  if (status == MDB_OK) {
    EXPECT_EQ(plain_line.ual.lctn, fast_line.ual.lctn);
    EXPECT_EQ(plain_line.ual.pnts.size(), fast_line.ual.pnts.size());
  }
}

// The nearest lines at p found twice: by the walk that decodes every line afresh, in a work
// area of its own opened by `open` (so that it neither learns nor takes up anything) with the
// area's boxes and filter, then by the area's walk with remembered boxes. Both statuses.
template <class Open>
std::pair<unsigned, unsigned> PlainAndRemembered(MDB_work_area_tag_type& area, Open const& open, scposn_type const& p,
                                                 MDB_nrst_linfo_type* plain, MDB_nrst_linfo_type* fast, uint16_t slots,
                                                 MDB_uline_type& plain_line, MDB_uline_type& fast_line) {
  MDB_work_area_tag_type own;
  MDB_create_work_area(&own);
  EXPECT_EQ(MDB_OK, open(&own));
  MDB_set_rsltn(&own, 24, 0);
  own.srch_bbox = area.srch_bbox, own.excl_bbox = area.excl_bbox, own.line_filter = area.line_filter;
  bool const was = mdb_set_line_boxes(false);
  unsigned const want = mdb_get_nrst_lines(&own, &p, &plain_line, kRead, plain, slots, nullptr);
  MDB_close(&own);
  MDB_destroy_work_area(&own);
  mdb_set_line_boxes(true);
  unsigned const got = mdb_get_nrst_lines(&area, &p, &fast_line, kRead, fast, slots, nullptr);
  mdb_set_line_boxes(was);
  return {want, got};
}

TEST(UntNearestLineBoxes, RememberedBoxesGiveTheAnswersOfDecodingEveryLine) {
  constexpr uint16_t kSlots = 6;
  unt_track_grid::TrackGrid_t coarse(10, 10, 0x4000), fine(14, 12, 0x2C00);
  ASSERT_EQ(0u, coarse.Build());
  ASSERT_EQ(0u, fine.Build());
  MDB_work_area_tag_type area;
  MDB_create_work_area(&area);
  std::mt19937 random(131);
  std::uniform_real_distribution<double> unit(-0.1, 1.1);
  std::uniform_int_distribution<int32_t> metres(3, 600);
  uint64_t const passed_before = mdb_line_boxes_passed();
  unsigned found = 0, filtered = 0;
  mpl::Filter_t none{mpl::Filter_t::Exclusive}, roads{mpl::Filter_t::Inclusive}, other{mpl::Filter_t::Inclusive};
  for (uint16_t type : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
    mpl::FilterElement_t e(type, nullptr, 0);
    e.All();
    roads.insert(e);
  }
  mpl::FilterElement_t far_type(0x1E, nullptr, 0);
  far_type.All();
  other.insert(far_type);
  std::uniform_int_distribution<int> pick(0, 5);
  for (int round = 0; round < 6; ++round) {
    unt_track_grid::TrackGrid_t& grid = round % 2 == 0 ? coarse : fine;
    uint32_t const w = round % 2 == 0 ? 10 : 14, h = round % 2 == 0 ? 10 : 12;
    MDB_init_work_area(&area);
    ASSERT_EQ(MDB_OK, grid.OpenInto(&area)) << round;
    MDB_set_rsltn(&area, 24, 0);
    for (int q = 0; q < 150; ++q) {
      scposn_type const p{unt_track_grid::TrackGrid_t::kLat + static_cast<int32_t>(unit(random) * (h - 1) * grid.Step()),
                          unt_track_grid::TrackGrid_t::kLon + static_cast<int32_t>(unit(random) * (w - 1) * grid.Step())};
      MDB_set_srch_bbox(&area, &p, metres(random) * 107, 0);
      int const which = pick(random);
      area.line_filter = which == 0 ? other : which < 3 ? roads : none;
      filtered += which == 0;
      MDB_nrst_linfo_type plain[kSlots], fast[kSlots];
      MDB_uline_type plain_line, fast_line;
      bool const was = mdb_set_line_boxes(false);
      unsigned const want = mdb_get_nrst_lines(&area, &p, &plain_line, kRead, plain, kSlots, nullptr);
      mdb_set_line_boxes(true);
      unsigned const got = mdb_get_nrst_lines(&area, &p, &fast_line, kRead, fast, kSlots, nullptr);
      mdb_set_line_boxes(was);
      ASSERT_EQ(want, got) << round << " " << q;
      if (which == 0) {
        EXPECT_EQ(want, MDB_NONE);
      }
      found += want == MDB_OK;
      ASSERT_NO_FATAL_FAILURE(ExpectSameLines(want, plain, fast, kSlots, plain_line, fast_line)) << round << " " << q;
    }
    MDB_close(&area);
  }
  MDB_destroy_work_area(&area);
  // Most queries find roads, and the remembered boxes did pass lines over.
  EXPECT_GT(found, 500u);
  EXPECT_GT(filtered, 80u);
  EXPECT_GT(mdb_line_boxes_passed() - passed_before, 100000u);
}

// The boxes and lines remembered for a tile outlive its closing: a later opening of the same
// tile through the same host handle takes them up, as a route's end searches do when each
// opens its tiles into a new work area. Two street grids with the same map id in folders of
// their own, opened in turn each into a new work area, give at random positions (on nodes and
// at cell centres for ties, past the grid's edges), radii and filters exactly the answers of
// the walk that decodes every line afresh; what is kept is taken up, and the lines passed
// over by kept boxes are many.
TEST(UntNearestLineBoxes, BoxesKeptPastClosingServeOnlyTheSameTileReopened) {
  constexpr uint16_t kSlots = 4;
  unt_track_grid::TrackGrid_t coarse(10, 10, 0x4000), fine(14, 12, 0x2C00);
  ASSERT_EQ(0u, coarse.Build());
  ASSERT_EQ(0u, fine.Build());
  std::mt19937 random(137);
  std::uniform_real_distribution<double> unit(-0.1, 1.1);
  std::uniform_int_distribution<int32_t> metres(3, 600);
  mpl::Filter_t none{mpl::Filter_t::Exclusive}, roads{mpl::Filter_t::Inclusive};
  for (uint16_t type : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
    mpl::FilterElement_t e(type, nullptr, 0);
    e.All();
    roads.insert(e);
  }
  bool const kept_was = mdb_set_kept_line_boxes(true);
  uint64_t const adopted_before = mdb_kept_line_boxes_adopted();
  uint64_t const passed_before = mdb_line_boxes_passed();
  unsigned found = 0;
  for (int round = 0; round < 12; ++round) {
    bool const first = round % 3 != 1;  // coarse, fine, coarse, coarse, fine, ...
    unt_track_grid::TrackGrid_t& grid = first ? coarse : fine;
    uint32_t const w = first ? 10 : 14, h = first ? 10 : 12;
    MDB_work_area_tag_type area;
    MDB_create_work_area(&area);
    ASSERT_EQ(MDB_OK, grid.OpenInto(&area)) << round;
    MDB_set_rsltn(&area, 24, 0);
    std::uniform_int_distribution<uint32_t> column(0, w - 1), row(0, h - 1);
    for (int q = 0; q < 25; ++q) {
      scposn_type p{unt_track_grid::TrackGrid_t::kLat + static_cast<int32_t>(unit(random) * (h - 1) * grid.Step()),
                    unt_track_grid::TrackGrid_t::kLon + static_cast<int32_t>(unit(random) * (w - 1) * grid.Step())};
      if (q % 4 < 2) {
        // Ties: exactly on a node (its links at distance 0), or a cell's centre (four streets
        // at the same distance).
        int32_t const half = q % 4 == 1 ? grid.Step() / 2 : 0;
        p = {unt_track_grid::TrackGrid_t::kLat + static_cast<int32_t>(row(random)) * grid.Step() + half,
             unt_track_grid::TrackGrid_t::kLon + static_cast<int32_t>(column(random)) * grid.Step() + half};
      }
      MDB_set_srch_bbox(&area, &p, metres(random) * 107, 0);
      area.line_filter = q % 3 == 0 ? roads : none;
      MDB_nrst_linfo_type plain[kSlots], fast[kSlots];
      MDB_uline_type plain_line, fast_line;
      auto const [want, got] = PlainAndRemembered(
          area, [&](MDB_work_area_tag_type* own) { return grid.OpenInto(own); }, p, plain, fast, kSlots, plain_line,
          fast_line);
      ASSERT_EQ(want, got) << round << " " << q;
      found += want == MDB_OK;
      ASSERT_NO_FATAL_FAILURE(ExpectSameLines(want, plain, fast, kSlots, plain_line, fast_line)) << round << " " << q;
    }
    MDB_close(&area);
    MDB_destroy_work_area(&area);
  }
  // Every opening after each grid's first took up what the one before left.
  EXPECT_EQ(10u, mdb_kept_line_boxes_adopted() - adopted_before);
  EXPECT_GT(found, 200u);
  EXPECT_GT(mdb_line_boxes_passed() - passed_before, 10000u);
  mdb_set_kept_line_boxes(false);
  uint64_t const adopted_off = mdb_kept_line_boxes_adopted();
  for (int round = 0; round < 2; ++round) {
    MDB_work_area_tag_type area;
    MDB_create_work_area(&area);
    ASSERT_EQ(MDB_OK, coarse.OpenInto(&area));
    MDB_set_rsltn(&area, 24, 0);
    scposn_type const p{unt_track_grid::TrackGrid_t::kLat, unt_track_grid::TrackGrid_t::kLon};
    MDB_set_srch_bbox(&area, &p, 300 * 107, 0);
    MDB_nrst_linfo_type r[kSlots];
    MDB_uline_type l;
    EXPECT_EQ(MDB_OK, mdb_get_nrst_lines(&area, &p, &l, kRead, r, kSlots, nullptr));
    MDB_close(&area);
    MDB_destroy_work_area(&area);
  }
  EXPECT_EQ(adopted_off, mdb_kept_line_boxes_adopted());
  mdb_set_kept_line_boxes(kept_was);
}

// Nearest-line queries at random places of the grid, through a new work area opened through
// the host, each answered as the walk that decodes every line afresh answers it (through its
// own work area, learning and taking up nothing); whether the opening took up kept boxes.
uint64_t KeptLinesQueriesAsPlain(unt_track_grid::TrackGrid_t& grid, MDB_user_hndl_type_struct* host, std::mt19937& random) {
  constexpr uint16_t kSlots = 4;
  std::uniform_real_distribution<double> unit(-0.1, 1.1);
  std::uniform_int_distribution<int32_t> metres(3, 600);
  uint64_t const adopted = mdb_kept_line_boxes_adopted();
  MDB_work_area_tag_type area;
  MDB_create_work_area(&area);
  EXPECT_EQ(MDB_OK, MDB_open(&area, grid.Name().c_str(), nullptr, host));
  MDB_set_rsltn(&area, 24, 0);
  for (int q = 0; q < 12; ++q) {
    scposn_type const p{unt_track_grid::TrackGrid_t::kLat + static_cast<int32_t>(unit(random) * 9 * grid.Step()),
                        unt_track_grid::TrackGrid_t::kLon + static_cast<int32_t>(unit(random) * 9 * grid.Step())};
    MDB_set_srch_bbox(&area, &p, metres(random) * 107, 0);
    MDB_nrst_linfo_type plain[kSlots], fast[kSlots];
    MDB_uline_type plain_line, fast_line;
    auto const [want, got] = PlainAndRemembered(
        area, [&](MDB_work_area_tag_type* own) { return MDB_open(own, grid.Name().c_str(), nullptr, host); }, p, plain,
        fast, kSlots, plain_line, fast_line);
    EXPECT_EQ(want, got) << q;
    ExpectSameLines(want, plain, fast, kSlots, plain_line, fast_line);
  }
  MDB_close(&area);
  MDB_destroy_work_area(&area);
  return mdb_kept_line_boxes_adopted() - adopted;
}

// A tile's kept boxes are taken up through another host handle (as the route builder makes
// new map references, so new handles, for every request) when the host vouches for the bytes
// of every file the opening read being those of the kept tile's: the same unchanged files
// reopened. Not for a copy of the files in another folder, nor when a file was changed since
// (marked as changed just before the reopening, so that its times cannot vouch for it), nor
// when the tile lies in a disk image (whose files the host never vouches for), not even an
// image of the same files: there only the same handle's reopening takes them up. Every answer is that of the walk that decodes afresh.
TEST(UntNearestLineBoxes, BoxesKeptPastClosingServeAnotherHandleOnlyOverTheSameBytes) {
  unt_track_grid::TrackGrid_t grid(10, 10, 0x4000);
  ASSERT_EQ(0u, grid.Build());
  // The same files in a disk image, opened as two maps databases over two disks.
  tlx::test::TempFolder_t images("tlx_kept_lines_image_");
  std::vector<ImageFile_t> files;
  for (auto const& entry : std::filesystem::directory_iterator(grid.Folder())) {
    std::ifstream in(entry.path(), std::ios::binary);
    files.push_back({entry.path().filename().string(), Bytes(std::istreambuf_iterator<char>(in), {})});
  }
  std::string const image = (images.Path() / "map.img").string();
  WriteMapImage(image, files);
  // The same files copied into another folder: the same bytes in other files, which the
  // host's identities tell apart (other files may hold other bytes behind the same headers).
  tlx::test::TempFolder_t copy("tlx_kept_lines_copy_");
  for (auto const& entry : std::filesystem::directory_iterator(grid.Folder()))
    std::filesystem::copy_file(entry.path(), copy.Path() / entry.path().filename());
  auto image_host = [&] {
    thr::CancelRequestedFunctor_t const never;
    glo::SmartPtr_t<dsk::Media_t> const medium(new mpl::FileMedia_t(base::string::FromUtf8(image), true, std::wstring(), never));
    dsk::DiskPtr_t const disk(new dsk::Disk_t(medium, 64));
    glo::SmartPtr_t<MDB_user_hndl_type_struct> host(new MDB_user_hndl_type_struct);
    host->database = mpl::MapsDatabase_t(glo::SmartPtr_t<mpl::MapsDatabaseIntf_t const>(new mpl::MapsDatabaseImage_t(disk)));
    return host;
  };
  // Past the time within which the host cannot tell a change by the files' times.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  bool const kept_was = mdb_set_kept_line_boxes(false);
  mdb_set_kept_line_boxes(true);
  std::mt19937 random(1370);
  auto folder_host = [&] { return BundleHost(grid.Folder()); };
  auto const first = folder_host();
  EXPECT_EQ(0u, KeptLinesQueriesAsPlain(grid, first.Get(), random));
  // Other handles over the same unchanged files, one after another.
  for (int again = 0; again < 2; ++again) {
    auto const other = folder_host();
    EXPECT_EQ(1u, KeptLinesQueriesAsPlain(grid, other.Get(), random)) << again;
  }
  {
    auto const copied = BundleHost(copy.Path());
    EXPECT_EQ(0u, KeptLinesQueriesAsPlain(grid, copied.Get(), random));
  }
  // The image's tile: its own handle's reopening only.
  auto const image1 = image_host(), image2 = image_host();
  EXPECT_EQ(0u, KeptLinesQueriesAsPlain(grid, image1.Get(), random));
  EXPECT_EQ(0u, KeptLinesQueriesAsPlain(grid, image2.Get(), random));
  EXPECT_EQ(1u, KeptLinesQueriesAsPlain(grid, image2.Get(), random));
  // Switched off, another handle finds nothing to take up.
  bool const by_bytes_was = mdb_set_kept_line_boxes_by_bytes(false);
  {
    auto const other = folder_host();
    EXPECT_EQ(0u, KeptLinesQueriesAsPlain(grid, other.Get(), random));
  }
  mdb_set_kept_line_boxes_by_bytes(by_bytes_was);
  // The tile's files marked as changed: another handle does not take the kept boxes up, the
  // same handle's reopening still does.
  for (auto const& entry : std::filesystem::directory_iterator(grid.Folder()))
    std::filesystem::last_write_time(entry.path(), std::filesystem::file_time_type::clock::now());
  auto const changed = folder_host();
  EXPECT_EQ(0u, KeptLinesQueriesAsPlain(grid, changed.Get(), random));
  EXPECT_EQ(1u, KeptLinesQueriesAsPlain(grid, changed.Get(), random));
  mdb_set_kept_line_boxes(kept_was);
}

}  // namespace unt_nearest_lines_test

namespace unt_nearest_lines_test {

// What one step of the line walk leaves behind: its status, the line's location (its other
// fields when a line was found), the walk's location and the reference cursor.
struct WalkStep_t {
  unsigned status = 0;
  uint32_t lctn = 0, line_lctn = 0, draw_blk = 0;
  uint16_t type = 0, draw_lnk = 0, draw_line = 0;
  MDB_bbox_type box{};
  std::vector<scposn_type> pnts;
  uint32_t rref[5] = {};
  uint16_t rref_n[3] = {};
  uint16_t rref_b[4] = {};
  bool operator==(WalkStep_t const& o) const {
    auto same_box = [](MDB_bbox_type const& a, MDB_bbox_type const& b) {
      return a.north == b.north && a.south == b.south && a.east == b.east && a.west == b.west;
    };
    bool const same_pnts = std::equal(pnts.begin(), pnts.end(), o.pnts.begin(), o.pnts.end(),
                                      [](scposn_type const& a, scposn_type const& b) { return a.lat == b.lat && a.lon == b.lon; });
    return status == o.status && lctn == o.lctn && line_lctn == o.line_lctn && draw_blk == o.draw_blk && type == o.type &&
           draw_lnk == o.draw_lnk && draw_line == o.draw_line && same_box(box, o.box) && same_pnts &&
           std::equal(std::begin(rref), std::end(rref), std::begin(o.rref)) &&
           std::equal(std::begin(rref_n), std::end(rref_n), std::begin(o.rref_n)) &&
           std::equal(std::begin(rref_b), std::end(rref_b), std::begin(o.rref_b));
  }
};

WalkStep_t TakeStep(unsigned status, MDB_work_area_tag_type const& area, MDB_uline_type const& line) {
  WalkStep_t s;
  s.status = status;
  s.line_lctn = area.line_lctn;
  s.lctn = line.ual.lctn;
  s.rref[0] = area.rref_base, s.rref[1] = area.rref_count, s.rref[2] = area.rref_next;
  s.rref[3] = area.rref_start_pos, s.rref[4] = area.rref_pos;
  s.rref_n[0] = area.rref_n1, s.rref_n[1] = area.rref_n10, s.rref_n[2] = area.rref_n2;
  s.rref_b[0] = area.rref_lo, s.rref_b[1] = area.rref_hi, s.rref_b[2] = area.rref_ndx, s.rref_b[3] = area.rref_grp;
  if (status == MDB_OK) {
    s.type = line.ual.type, s.box = line.ual.bbox;
    s.pnts.assign(line.ual.pnts.begin(), line.ual.pnts.end());
    s.draw_blk = area.draw_blk, s.draw_lnk = area.draw_lnk, s.draw_line = area.draw_line;
  }
  return s;
}

// Walks the lines of the search box (at most `limit` steps), recording each step.
std::vector<WalkStep_t> WalkLines(MDB_work_area_tag_type* area, std::size_t limit = 100000) {
  std::vector<WalkStep_t> steps;
  MDB_uline_type line;
  unsigned status = MDB_get_1st_line(area, &line, kRead, nullptr);
  steps.push_back(TakeStep(status, *area, line));
  while (status == MDB_OK && steps.size() < limit) {
    status = MDB_get_nxt_line(area, &line, kRead, nullptr);
    steps.push_back(TakeStep(status, *area, line));
  }
  return steps;
}

// Passing over a run of references by their remembered boxes in one step leaves every step of
// the walk as the plain walk, which decodes every reference, leaves it: the lines found, the
// walk's location and the reference cursor (each reference's own fields included), over
// grids whose references fall into several groups, at two levels, with radii from a few
// metres to past the grid and with line filters.
TEST(UntNearestLineBoxes, PassedRunsLeaveTheWalkAsThePlainWalk) {
  unt_track_grid::TrackGrid_t small(9, 7, 0x4000), large(26, 22, 0x2C00);
  ASSERT_EQ(0u, small.Build());
  ASSERT_EQ(0u, large.Build());
  MDB_work_area_tag_type area;
  MDB_create_work_area(&area);
  std::mt19937 random(1311);
  std::uniform_real_distribution<double> unit(-0.1, 1.1);
  std::uniform_int_distribution<int> pick(0, 4);
  mpl::Filter_t none{mpl::Filter_t::Exclusive}, some{mpl::Filter_t::Inclusive};
  for (uint16_t type : {1, 2, 3, 4, 5, 6}) {
    mpl::FilterElement_t e(type, nullptr, 0);
    e.All();
    some.insert(e);
  }
  uint64_t const passed_before = mdb_line_boxes_passed();
  std::size_t found = 0;
  for (int round = 0; round < 4; ++round) {
    unt_track_grid::TrackGrid_t& grid = round % 2 == 0 ? large : small;
    uint32_t const w = round % 2 == 0 ? 26 : 9, h = round % 2 == 0 ? 22 : 7;
    MDB_init_work_area(&area);
    ASSERT_EQ(MDB_OK, grid.OpenInto(&area)) << round;
    MDB_set_rsltn(&area, round < 2 ? 24 : 20, 0);
    for (int q = 0; q < 60; ++q) {
      scposn_type const p{unt_track_grid::TrackGrid_t::kLat + static_cast<int32_t>(unit(random) * (h - 1) * grid.Step()),
                          unt_track_grid::TrackGrid_t::kLon + static_cast<int32_t>(unit(random) * (w - 1) * grid.Step())};
      int32_t const radius = std::array<int32_t, 5>{5, 60, 250, 900, 6000}[q % 5] * 107;
      MDB_set_srch_bbox(&area, &p, radius, q % 7 == 0 ? radius / 3 : 0);
      area.line_filter = pick(random) == 0 ? some : none;
      bool const was = mdb_set_line_boxes(false);
      std::vector<WalkStep_t> const plain = WalkLines(&area);
      mdb_set_line_boxes(true);
      // A box is known once its line was decoded: the first queries of a tile stop their
      // walks after a few lines, leaving the memory's blocks of references partly known for
      // the next ones; the second walk of each query passes runs of references over.
      std::size_t const limit = q < 30 ? 1 + q % 4 : plain.size();
      std::vector<WalkStep_t> const learning = WalkLines(&area, limit);
      std::vector<WalkStep_t> const fast = WalkLines(&area, limit);
      mdb_set_line_boxes(was);
      ASSERT_EQ(std::min(limit, plain.size()), fast.size()) << round << " " << q;
      for (std::size_t i = 0; i < fast.size(); ++i) {
        ASSERT_TRUE(plain[i] == learning[i]) << round << " " << q << " " << i;
        ASSERT_TRUE(plain[i] == fast[i]) << round << " " << q << " " << i;
      }
      found += plain.size() - 1;
    }
    MDB_close(&area);
  }
  MDB_destroy_work_area(&area);
  EXPECT_GT(found, 2000u);
  EXPECT_GT(mdb_line_boxes_passed() - passed_before, 20000u);
}

}  // namespace unt_nearest_lines_test

namespace unt_nearest_lines_test {

// A road reference read by its location (the reference found by its number) gives the same
// line and leaves the same cursor whether the group headers before it are read each time or
// taken as read once, for every reference of a grid's subdivision in a shuffled order, and
// past its last one.
TEST(UntNearestLineBoxes, RoadReferencesByNumberAsFromTheHeaders) {
  unt_track_grid::TrackGrid_t grid(26, 22, 0x2C00);
  ASSERT_EQ(0u, grid.Build());
  MDB_work_area_tag_type area;
  MDB_create_work_area(&area);
  ASSERT_EQ(MDB_OK, grid.OpenInto(&area));
  MDB_set_rsltn(&area, 24, 0);
  scposn_type const p{unt_track_grid::TrackGrid_t::kLat, unt_track_grid::TrackGrid_t::kLon};
  MDB_set_srch_bbox(&area, &p, 100000 * 107, 0);
  std::vector<WalkStep_t> const all = WalkLines(&area);
  ASSERT_GT(all.size(), 1000u);
  uint32_t const refs = all[all.size() - 2].lctn;  // the last road reference found
  ASSERT_NE(0u, refs & kMdbLctnRoadRef);
  std::vector<uint32_t> numbers;
  for (uint32_t n = 1; n <= (refs & kMdbLctnItem) + 3; ++n) numbers.push_back(n);
  std::shuffle(numbers.begin(), numbers.end(), std::mt19937(126));
  std::size_t compared = 0;
  for (uint32_t const n : numbers) {
    WalkStep_t got[2];
    for (int heads = 0; heads < 2; ++heads) {
      bool const was = mdb_set_road_ref_heads(heads == 1);
      MDB_uline_type line;
      MDB_init_line(&line, (refs & ~kMdbLctnItem) | n);
      unsigned const status = MDB_get_line(&area, &line, kRead, nullptr);
      mdb_set_road_ref_heads(was);
      got[heads] = TakeStep(status, area, line);
    }
    ASSERT_TRUE(got[0] == got[1]) << n << " status " << got[0].status << "/" << got[1].status << " pos "
                                  << got[0].rref[4] << "/" << got[1].rref[4] << " ndx " << int{got[0].rref_b[2]} << "/"
                                  << int{got[1].rref_b[2]} << " grp " << int{got[0].rref_b[3]} << "/" << int{got[1].rref_b[3]}
                                  << " lctn " << got[0].lctn << "/" << got[1].lctn << " pts " << got[0].pnts.size() << "/" << got[1].pnts.size();
    compared += got[0].status == MDB_OK;
  }
  EXPECT_EQ(compared, refs & kMdbLctnItem);
  MDB_close(&area);
  MDB_destroy_work_area(&area);
}

}  // namespace unt_nearest_lines_test

namespace unt_nearest_lines_test {

// The hinted query (each query started from the lines a wider walk found around the ones
// before it) answers as the full walk: over two street grids opened in turn into one work
// area, points swept along and beside every street (on it, a few metres off, near the search
// radius, half-way to the next street, where the distances to two streets tie), the
// junctions (where four streets tie at distance 0), jumps to random points far from the last
// answer and off the grid, one, two or six result slots (so that the search box narrows while
// the walk runs), exclusion boxes and line filters changing between sweeps. Every status,
// result slot and line record is that of the full walk, and most queries are answered from
// the held lines.
TEST(UntNearestLineHint, HintedQueriesAnswerAsTheFullWalk) {
  constexpr int32_t kMetre = 107;
  unt_track_grid::TrackGrid_t coarse(10, 9, 0x4000), fine(13, 11, 0x2C00);
  ASSERT_EQ(0u, coarse.Build());
  ASSERT_EQ(0u, fine.Build());
  MDB_work_area_tag_type area;
  MDB_create_work_area(&area);
  mdb_nrst_lines_hint_type* const hint = mdb_new_nrst_lines_hint(100 * kMetre);
  mpl::Filter_t none{mpl::Filter_t::Exclusive}, other{mpl::Filter_t::Inclusive};
  mpl::FilterElement_t far_type(0x1E, nullptr, 0);
  far_type.All();
  other.insert(far_type);
  std::mt19937 random(1312);
  std::uniform_real_distribution<double> unit(-0.1, 1.1);
  std::size_t queries = 0, found = 0, ties = 0;
  auto same_line = [](MDB_uline_type const& a, MDB_uline_type const& b) {
    return a.ual.lctn == b.ual.lctn && a.net_off == b.net_off && a.ual.type == b.ual.type && a.oneway == b.oneway &&
           SameBox(a.ual.bbox, b.ual.bbox) &&
           std::equal(a.ual.pnts.begin(), a.ual.pnts.end(), b.ual.pnts.begin(), b.ual.pnts.end(),
                      [](scposn_type const& p, scposn_type const& q) { return p.lat == q.lat && p.lon == q.lon; });
  };
  for (int round = 0; round < 3; ++round) {
    unt_track_grid::TrackGrid_t& grid = round == 1 ? fine : coarse;
    uint32_t const w = round == 1 ? 13 : 10, h = round == 1 ? 11 : 9;
    MDB_init_work_area(&area);
    ASSERT_EQ(MDB_OK, grid.OpenInto(&area)) << round;
    MDB_set_rsltn(&area, 24, 0);
    auto ask = [&](scposn_type const& p, int32_t radius, int32_t inner, uint16_t n) {
      MDB_set_srch_bbox(&area, &p, radius, inner);
      MDB_bbox_type const box = area.srch_bbox;
      MDB_nrst_linfo_type plain[6], hinted[6], bare[6];
      MDB_uline_type plain_line, hinted_line;
      bool const hinted_first = queries % 2 == 0;
      unsigned got = 0, want = 0, bare_got = 0;
      // The query without a line record, first, between or last.
      int const bare_at = static_cast<int>(queries % 3);
      auto ask_bare = [&] { bare_got = mdb_get_nrst_lines_hinted(&area, &p, nullptr, kRead, bare, n, hint); };
      if (bare_at == 0) ask_bare();
      if (hinted_first) got = mdb_get_nrst_lines_hinted(&area, &p, &hinted_line, kRead, hinted, n, hint);
      if (bare_at == 1) ask_bare();
      want = mdb_get_nrst_lines(&area, &p, &plain_line, kRead, plain, n, nullptr);
      if (!hinted_first) got = mdb_get_nrst_lines_hinted(&area, &p, &hinted_line, kRead, hinted, n, hint);
      if (bare_at == 2) ask_bare();
      EXPECT_TRUE(SameBox(box, area.srch_bbox));
      ++queries;
      if (want != got) return testing::AssertionFailure() << "status " << want << " " << got;
      if (want != bare_got) return testing::AssertionFailure() << "status without a record " << want << " " << bare_got;
      for (uint16_t i = 0; i < n; ++i) {
        if (!SameResult(plain[i], hinted[i]))
          return testing::AssertionFailure() << "slot " << i << " line " << plain[i].line_id << " " << hinted[i].line_id
                                             << " metric " << plain[i].metric << " " << hinted[i].metric;
        if (!SameResult(plain[i], bare[i]))
          return testing::AssertionFailure() << "slot " << i << " without a record: line " << plain[i].line_id << " "
                                             << bare[i].line_id << " metric " << plain[i].metric << " " << bare[i].metric;
      }
      if (want == MDB_OK) {
        ++found;
        ties += n > 1 && plain[1].line_id != kNone && plain[0].metric == plain[1].metric;
        if (!same_line(plain_line, hinted_line)) return testing::AssertionFailure() << "line record";
      }
      return testing::AssertionSuccess();
    };
    for (uint32_t k = 0; k < grid.LinkCount(); ++k) {
      auto const [a, b] = grid.Ends(k);
      scposn_type const pa = grid.Posn(a), pb = grid.Posn(b);
      bool const east_west = pa.lat == pb.lat;
      area.line_filter = k % 11 == 5 ? other : none;
      uint16_t const n = std::array<uint16_t, 3>{6, 2, 1}[k % 3];
      int32_t const inner = k % 7 == 3 ? 8 * kMetre : 0;
      // Along the street and beside it, then half-way to the next street (a tie when it
      // lies within the radius) and the far junction.
      for (int32_t offset : {0, 3 * kMetre, -12 * kMetre, 47 * kMetre, -grid.Step() / 2, grid.Step() / 2}) {
        int32_t const radius = (offset == grid.Step() / 2 || offset == -grid.Step() / 2) ? grid.Step() / 2 + kMetre : 50 * kMetre;
        for (int step = 0; step <= 16; ++step) {
          scposn_type p{pa.lat + static_cast<int32_t>((int64_t{pb.lat} - pa.lat) * step / 16),
                        pa.lon + static_cast<int32_t>((int64_t{pb.lon} - pa.lon) * step / 16)};
          (east_west ? p.lat : p.lon) += offset;
          ASSERT_TRUE(ask(p, radius, inner, n)) << round << " link " << k << " offset " << offset << " step " << step;
        }
      }
      // A point far from the last answer, at times off the grid.
      if (k % 4 == 0) {
        scposn_type const p{unt_track_grid::TrackGrid_t::kLat + static_cast<int32_t>(unit(random) * (h - 1) * grid.Step()),
                            unt_track_grid::TrackGrid_t::kLon + static_cast<int32_t>(unit(random) * (w - 1) * grid.Step())};
        ASSERT_TRUE(ask(p, 50 * kMetre, 0, n)) << round << " far point after link " << k;
      }
    }
    MDB_close(&area);
  }
  uint64_t const replays = mdb_nrst_lines_hint_replays(hint), walks = mdb_nrst_lines_hint_walks(hint);
  mdb_free_nrst_lines_hint(hint);
  MDB_destroy_work_area(&area);
  EXPECT_GT(found, queries / 2);
  EXPECT_GT(ties, 500u);
  // Most queries start from lines held for an earlier one; each far point, each jump to the
  // next offset or street and each filter change walks anew.
  EXPECT_GT(replays, queries * 3 / 4);
  EXPECT_LT(walks, queries / 4);
}

// A search box that spans the 180-degree meridian is never answered from lines held for a
// box just west of it: the held box covers only part of the wider box's longitudes, so a
// line between its east edge and the meridian would be missed.
TEST(UntNearestLineHint, ABoxAcrossTheMeridianIsWalkedAfresh) {
  // One subdivision whose east edge is the meridian: a line far west in it and one close to
  // the meridian, both running north-south.
  Tile_t t = LinesTile({LineFeature(6, 0, {{-0x800, -0x400}, {-0x800, 0x400}}), LineFeature(6, 0, {{0xF00, -0x400}, {0xF00, 0x400}})});
  t.west = 0x7FD000, t.east = 0x7FFFFF, t.south = -0x1000, t.north = 0x1000;
  t.subdivisions[0].lon = 0x7FF000;
  t.subdivisions[0].halfWidth = 0xFFF;
  TileFolder_t folder;
  ASSERT_EQ(MDB_OK, folder.Open(Build(t)));
  MDB_work_area_tag_type& area = folder.Area();
  MDB_set_rsltn(&area, 24, 0);
  std::unique_ptr<mdb_nrst_lines_hint_type, void (*)(mdb_nrst_lines_hint_type*)> const held(
      mdb_new_nrst_lines_hint(0x200 * 256), &mdb_free_nrst_lines_hint);
  mdb_nrst_lines_hint_type* const hint = held.get();
  MDB_nrst_linfo_type plain[2], hinted[2];
  MDB_uline_type plain_line, hinted_line;
  // Near the western line: the hint walks a box that stays west of the meridian.
  scposn_type const west = At(0, 0x7FE840);
  MDB_set_srch_bbox(&area, &west, 0x100 * 256, 0);
  ASSERT_EQ(MDB_OK, mdb_get_nrst_lines_hinted(&area, &west, &hinted_line, kRead, hinted, 2, hint));
  // Near the meridian: the box wraps round to negative longitudes.
  scposn_type const east = At(0, 0x7FFE00);
  MDB_set_srch_bbox(&area, &east, 0x300 * 256, 0);
  ASSERT_LT(area.srch_bbox.east, area.srch_bbox.west);
  unsigned const want = mdb_get_nrst_lines(&area, &east, &plain_line, kRead, plain, 2, nullptr);
  unsigned const got = mdb_get_nrst_lines_hinted(&area, &east, &hinted_line, kRead, hinted, 2, hint);
  ASSERT_EQ(MDB_OK, want);
  EXPECT_EQ(0x10002u, plain[0].line_id);  // the line near the meridian, 0x100 units away
  ASSERT_EQ(want, got);
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(SameResult(plain[i], hinted[i])) << "slot " << i;
}

// A road-reference line read by its location is taken as the walk kept it: every line of a
// grid's subdivision read so after a walk gives the line, drawing position and reference
// cursor of a read that decodes it afresh, at the level of its subdivision and at a level
// above (whose walk keeps other records).
TEST(UntNearestLineBoxes, LinesReadByLocationAsDecodedAfresh) {
  unt_track_grid::TrackGrid_t grid(12, 10, 0x2C00);
  ASSERT_EQ(0u, grid.Build());
  MDB_work_area_tag_type area;
  MDB_create_work_area(&area);
  ASSERT_EQ(MDB_OK, grid.OpenInto(&area));
  uint64_t const hits = mdb_direct_kept_line_hits();
  std::size_t compared = 0;
  for (uint8_t resolution : {24, 20}) {
    MDB_set_rsltn(&area, resolution, 0);
    scposn_type const p{unt_track_grid::TrackGrid_t::kLat, unt_track_grid::TrackGrid_t::kLon};
    MDB_set_srch_bbox(&area, &p, 100000 * 107, 0);
    std::vector<WalkStep_t> const all = WalkLines(&area);
    std::vector<uint32_t> locations;
    for (WalkStep_t const& s : all)
      if (s.status == MDB_OK && (s.lctn & kMdbLctnRoadRef)) locations.push_back(s.lctn);
    if (resolution == 24) {
      ASSERT_GT(locations.size(), 200u);
    }
    std::shuffle(locations.begin(), locations.end(), std::mt19937(131));
    for (uint32_t const lctn : locations) {
      WalkStep_t got[2];
      // The kept read first: it must set what the fresh read after it sets, from what the
      // read of the line before left behind.
      for (int kept = 1; kept >= 0; --kept) {
        bool const was = mdb_set_direct_kept_lines(kept == 1);
        MDB_uline_type line;
        MDB_init_line(&line, lctn);
        unsigned const status = MDB_get_line(&area, &line, kRead, nullptr);
        mdb_set_direct_kept_lines(was);
        got[kept] = TakeStep(status, area, line);
      }
      ASSERT_TRUE(got[0] == got[1]) << int{resolution} << " " << lctn;
      ASSERT_EQ(MDB_OK, got[0].status);
      ++compared;
    }
  }
  EXPECT_GT(compared, 200u);
  EXPECT_GT(mdb_direct_kept_line_hits() - hits, 200u);
  MDB_close(&area);
  MDB_destroy_work_area(&area);
}

}  // namespace unt_nearest_lines_test

namespace unt_nearest_lines_test {

// Every line of every link of the area's tile, each read with several options, as the values
// that tell two readings apart (status, type, location, label, box, the link fields and
// every point).
std::vector<int64_t> LinkLinesOf(MDB_work_area_tag_type* area, std::vector<uint32_t> const& links) {
  std::vector<int64_t> out;
  area->cur_lvl = area->min_lvl;
  for (uint32_t const link : links)
    for (uint16_t const opts : {uint16_t{0}, uint16_t{0x101}, uint16_t{0x8101}}) {
      MDB_ulnk_hdr_type h;
      h.lnk_ofs = link;
      out.push_back(MDB_get_lnk_hdr(area, &h, 0, nullptr, 0));
      MDB_uline_type line;
      unsigned s = MDB_get_lnk_1st_line(area, &h, &line, opts);
      for (int n = 0; n < 4 && s == MDB_OK; ++n) {
        out.insert(out.end(), {int64_t{line.ual.type}, int64_t{line.ual.lctn}, int64_t{line.ual.lbl},
                               int64_t{line.ual.bbox.north}, int64_t{line.ual.bbox.west}, int64_t{line.net_off},
                               int64_t{line.lnk_ndx}, int64_t{line.oneway}, int64_t{line.lnk_attr},
                               static_cast<int64_t>(line.ual.pnts.size())});
        for (scposn_type const& p : line.ual.pnts) out.insert(out.end(), {p.lat, p.lon});
        s = MDB_get_lnk_next_line(area, &h, &line, opts);
      }
      out.push_back(s);
    }
  return out;
}

// A tile's number (under which its link lines are kept) is shared by every opening of the same
// tile: through the same host handle, and through another handle over the same unchanged
// files; never by another tile, nor by a copy of the same files in another folder (whose bytes
// the host does not vouch for being those), nor by an opening of files changed since. The link
// lines read through one work area serve another work area over the same tile (as a route is
// read back through a map's own work area after the search read the same tile through its
// own), each answer as decoded afresh; another tile with the same link ids gets its own lines.
TEST(UntKeptTiles, OneNumberForTheSameBytesAndTheLinkLinesReadAsAfresh) {
  unt_track_grid::TrackGrid_t grid(6, 5, 0x4000), other(6, 5, 0x2800);
  ASSERT_EQ(0u, grid.Build());
  ASSERT_EQ(0u, other.Build());
  tlx::test::TempFolder_t copy("tlx_kept_tiles_copy_");
  for (auto const& entry : std::filesystem::directory_iterator(grid.Folder()))
    std::filesystem::copy_file(entry.path(), copy.Path() / entry.path().filename());
  // Past the time within which the host cannot tell a change by the files' times.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  std::vector<uint32_t> links;
  for (uint32_t y = 0; y < 5; ++y)
    for (uint32_t x = 0; x + 1 < 6; ++x) links.push_back(grid.NetId(grid.Node(x, y), grid.Node(x + 1, y)));
  ASSERT_EQ(links.size(), 25u);
  struct Opened_t {
    MDB_work_area_tag_type area{};
    Opened_t() { MDB_create_work_area(&area); }
    ~Opened_t() {
      MDB_close(&area);
      MDB_destroy_work_area(&area);
    }
  };
  auto const folder_host = BundleHost(grid.Folder()), copy_host = BundleHost(copy.Path());
  Opened_t a, b, c, d, e;
  ASSERT_EQ(MDB_OK, grid.OpenInto(&a.area));
  ASSERT_EQ(MDB_OK, grid.OpenInto(&b.area));
  ASSERT_EQ(MDB_OK, other.OpenInto(&c.area));
  ASSERT_EQ(MDB_OK, MDB_open(&d.area, grid.Name().c_str(), nullptr, folder_host.Get()));
  ASSERT_EQ(MDB_OK, MDB_open(&e.area, grid.Name().c_str(), nullptr, copy_host.Get()));
  uint64_t const tile = mdb_kept_tile_serial(&a.area);
  EXPECT_NE(0u, tile);
  EXPECT_EQ(tile, mdb_kept_tile_serial(&b.area));
  EXPECT_EQ(tile, mdb_kept_tile_serial(&d.area));
  EXPECT_NE(tile, mdb_kept_tile_serial(&c.area));
  EXPECT_NE(0u, mdb_kept_tile_serial(&c.area));
  EXPECT_NE(tile, mdb_kept_tile_serial(&e.area));
  EXPECT_EQ(tile, mdb_kept_tile_serial(&a.area));
  // The answers decoded afresh, keeping nothing.
  bool const memo_was = mdb_set_lnk_line_memo(false);
  auto const fresh = LinkLinesOf(&a.area, links), fresh_other = LinkLinesOf(&c.area, links);
  EXPECT_NE(fresh, fresh_other);
  mdb_set_lnk_line_memo(true);
  EXPECT_EQ(fresh, LinkLinesOf(&a.area, links));
  // Through the other work areas over the same bytes every line is one kept (each link has
  // one line here, read with three options).
  for (Opened_t* through : {&b, &d}) {
    uint64_t const hits = mdb_lnk_line_memo_hits();
    EXPECT_EQ(fresh, LinkLinesOf(&through->area, links));
    EXPECT_GE(mdb_lnk_line_memo_hits() - hits, 3 * links.size());
  }
  EXPECT_EQ(fresh_other, LinkLinesOf(&c.area, links));
  EXPECT_EQ(fresh, LinkLinesOf(&e.area, links));
  // A later opening of the same files through another handle, the first one closed.
  MDB_close(&a.area);
  ASSERT_EQ(MDB_OK, MDB_open(&a.area, grid.Name().c_str(), nullptr, folder_host.Get()));
  EXPECT_EQ(tile, mdb_kept_tile_serial(&a.area));
  // Files changed since: not the same bytes for another handle.
  for (auto const& entry : std::filesystem::directory_iterator(grid.Folder()))
    std::filesystem::last_write_time(entry.path(), std::filesystem::file_time_type::clock::now());
  auto const changed_host = BundleHost(grid.Folder());
  Opened_t f;
  ASSERT_EQ(MDB_OK, MDB_open(&f.area, grid.Name().c_str(), nullptr, changed_host.Get()));
  EXPECT_NE(tile, mdb_kept_tile_serial(&f.area));
  // Switched off: no tile is numbered.
  bool const serials_was = mdb_set_kept_tile_serials(false);
  EXPECT_EQ(0u, mdb_kept_tile_serial(&a.area));
  EXPECT_EQ(fresh, LinkLinesOf(&b.area, links));
  mdb_set_kept_tile_serials(serials_was);
  mdb_set_lnk_line_memo(memo_was);
}

}  // namespace unt_nearest_lines_test
