// Road links of an opened map: the link functions of the map (headers, the line walk, the
// place of a line in its link, whether the map is routed on) and mpl::Link_t, which reads a
// link as one run of points over its lines, in either direction, with its polylines.
#include <gtest/gtest.h>

#include <vector>

#include "GEO_Position.h"
#include "GLO_LookupTables.h"
#include "MDB_Lines.h"
#include "MDB_NetLinks.h"
#include "MPL_Link.h"
#include "MDB_LinkRouting.h"
#include "MDB_Sublinks.h"
#include "MDB_NearestLines.h"
#include "MPL_MapReference.h"
#include "MPL_OpenedMap.h"
#include "MPL_ProductFixture.h"
#include "TLX_LinkGeometry.h"
#include "TLX_RoadGraph.h"
#include "TLX_RoadNetFile.h"

namespace mpl_link_tests {

using namespace tlx::mapbuild;

constexpr uint32_t kSubdivision = 3;

// A tile whose lines 2 and 3 (line indexes count from 1) have 3 and 4 points, lines 1 (a
// ramp) and 4 two, and the links of the model.
struct RoadMap_t {
  explicit RoadMap_t(net::Net_t const& model) : tile(MakeTile()), built(Build(tile)), file(net::BuildNetFile(model)) {
    built.Truncate(".NET", 0);
    built.Patch(".NET", 0, file.bytes);
    opened = std::make_unique<mpl_test::OpenedMap_t>(tile, built);
  }
  static Tile_t MakeTile() {
    // Three levels, one subdivision each; the lines lie in the most detailed one (number 3),
    // the level the search resolution 24 chooses and the network's first level.
    Tile_t t = FullTile("ROADS", {{0, false, 24, 1}, {1, false, 22, 1}, {2, false, 20, 1}});
    t.mapNumber = 0x5153;  // map id 0 stands for no map
    Subdivision_t top, mid, sub;
    mid.parent = 0;
    sub.parent = 1;
    sub.lat = 0x1000, sub.lon = 0x2000;
    std::vector<std::vector<std::pair<int, int>>> const shapes = {
        {{0, 0}, {4, 1}}, {{10, 0}, {12, 3}, {15, 7}}, {{15, 7}, {18, 9}, {20, 12}, {25, 13}}, {{30, 0}, {33, 2}}};
    for (auto const& shape : shapes) {
      Feature_t f;
      // Line 1 is a ramp.
      f.type = sub.lines.empty() ? 0x08 : 0x01, f.label = 0;
      for (auto const& [lat, lon] : shape) f.points.push_back({lat, lon});
      sub.lines.push_back(f);
    }
    t.subdivisions = {top, mid, sub};
    return t;
  }
  // The points of line index i as the line reader gives them.
  std::vector<scposn_type> Points(uint8_t i) const {
    MDB_uline_type l;
    MDB_init_line(&l, (kSubdivision << 16) | i);
    EXPECT_EQ(0u, MDB_get_line(&opened->map.WorkArea(), &l, 0x7FFF, nullptr));
    return l.ual.pnts;
  }
  Tile_t tile;
  Built_t built;
  net::NetFile_t file;
  std::unique_ptr<mpl_test::OpenedMap_t> opened;
};

net::F1Link_t Lines(std::vector<uint8_t> const& indexes, uint32_t label = 1) {
  net::F1Link_t k;
  k.names = {{label, {}}};
  k.levels = {{}};
  for (uint8_t i : indexes) k.levels[0].push_back({kSubdivision, i});
  return k;
}

// The resolution of the level whose line references the links carry.
constexpr unsigned char kResolution = 24;

bool Same(scposn_type const& a, scposn_type const& b) { return a.lat == b.lat && a.lon == b.lon; }

class MplLink : public ::testing::Test {
 protected:
  void SetUp() override {
    net::Net_t model;
    model.f1 = {Lines({2, 3}), Lines({4}, 0), Lines({1})};
    road = std::make_unique<RoadMap_t>(model);
    reference = std::make_unique<mpl::MapReference_t>(road->opened->map, 1);
    line1 = road->Points(2);
    line2 = road->Points(3);
    ASSERT_EQ(line1.size(), 3u);
    ASSERT_EQ(line2.size(), 4u);
  }
  uint32_t LinkId(std::size_t k) const { return road->file.f1Offsets[k]; }
  // The opened map's product in the product directory, as a map reference needs it.
  mpl_product_fixture::Installed_t installed{0x00120001, 1};
  mpl_product_fixture::Products_t products{{installed.product}};
  std::unique_ptr<RoadMap_t> road;
  std::unique_ptr<mpl::MapReference_t> reference;
  std::vector<scposn_type> line1, line2;
};

TEST_F(MplLink, WalksThePointsOfItsLinesInBothDirections) {
  for (auto direction : {mpl::Link_t::eAsStored, mpl::Link_t::eReversed}) {
    mpl::Link_t const link(*reference, LinkId(0), kResolution, direction);
    std::vector<scposn_type> expected;
    if (direction == mpl::Link_t::eAsStored) {
      expected = line1;
      expected.insert(expected.end(), line2.begin(), line2.end());
    } else {
      // The lines come in the reversed header's order, each line's points reversed.
      expected.assign(line2.rbegin(), line2.rend());
      expected.insert(expected.end(), line1.rbegin(), line1.rend());
    }
    EXPECT_EQ(link.max_size(), 7u);
    EXPECT_FALSE(link.empty());
    std::vector<scposn_type> walked(link.begin(), link.end());
    ASSERT_EQ(walked.size(), expected.size());
    for (std::size_t i = 0; i < walked.size(); ++i) EXPECT_TRUE(Same(walked[i], expected[i])) << i;
    std::vector<scposn_type> backwards(link.rbegin(), link.rend());
    ASSERT_EQ(backwards.size(), 7u);
    EXPECT_TRUE(Same(backwards.front(), expected.back()));
    EXPECT_TRUE(Same(link.front(), expected.front()));
    EXPECT_TRUE(Same(link.back(), expected.back()));
  }
  mpl::Link_t const link(*reference, LinkId(0), kResolution, mpl::Link_t::eAsStored);
  mpl::Link_t::iterator last = link.end();
  --last;
  EXPECT_EQ(last.Line(), 1u);
  EXPECT_EQ(last.Point(), 3u);
  mpl::Link_t::iterator first = link.begin();
  --first;
  EXPECT_TRUE(first.equals(link.begin()));
  // Stepping back from a line's first point lands on the previous line's last point.
  mpl::Link_t::iterator second = link.find(1, 0);
  --second;
  EXPECT_EQ(second.Line(), 0u);
  EXPECT_EQ(second.Point(), 2u);
  EXPECT_TRUE(link.find(1, 3) != link.end());
  EXPECT_TRUE(link.find(0, 3) == link.end());
  EXPECT_TRUE(link.find(5, 0) == link.end());
  EXPECT_TRUE(link.begin().less_than(link.find(0, 1)));
  EXPECT_FALSE(link.find(1, 0).less_than(link.find(0, 2)));
}

TEST_F(MplLink, PolylinesBetweenPointsAndPlaces) {
  mpl::Link_t const link(*reference, LinkId(0), kResolution, mpl::Link_t::eAsStored);
  auto at = [&](unsigned short line, unsigned short point) { return link.find(line, point); };
  // Forwards both ends included; backwards the same points the other way round.
  geo::Polyline_t const forward = link.polyline(at(0, 1), at(1, 1));
  ASSERT_EQ(forward.size(), 4u);
  geo::Polyline_t const backward = link.polyline(at(1, 1), at(0, 1));
  ASSERT_EQ(backward.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(forward[i] == backward[3 - i]) << i;
  }
  EXPECT_TRUE(forward.front() == static_cast<geo::Position_t>(line1[1]));
  // Two places on one segment give just the two.
  scposn_type p, q;
  p.lat = 1, p.lon = 2, q.lat = 3, q.lon = 4;
  mpl::Link_t::Position_t const a{at(1, 1), at(1, 2), p}, b{at(1, 1), at(1, 2), q};
  EXPECT_EQ(link.polyline(a, b).size(), 2u);
  // Forward over points: a place on segment 0-1 of line 0 to one on segment 1-2 of line 1
  // takes the points from line 0's second point up to but not including line 1's third.
  mpl::Link_t::Position_t const c{at(0, 0), at(0, 1), p}, d{at(1, 1), at(1, 2), q};
  geo::Polyline_t const cd = link.polyline(c, d);
  ASSERT_EQ(cd.size(), 2u + 4u);
  EXPECT_TRUE(cd[1] == static_cast<geo::Position_t>(line1[1]));
  EXPECT_TRUE(cd[4] == static_cast<geo::Position_t>(line2[1]));
  // Backward: from d's first point down to but not including c's first point.
  geo::Polyline_t const dc = link.polyline(d, c);
  ASSERT_EQ(dc.size(), 2u + 4u);
  EXPECT_TRUE(dc[1] == static_cast<geo::Position_t>(line2[1]));
  EXPECT_TRUE(dc[4] == static_cast<geo::Position_t>(line1[1]));
}

TEST_F(MplLink, APlaceOffTheLinkIsNeverReadAsAPoint) {
  // A place whose iterators stand at the end (a goal whose line and point are not on the
  // link) to a place on it: the walk back starts at the link's last point.
  mpl::Link_t const link(*reference, LinkId(0), kResolution, mpl::Link_t::eAsStored);
  scposn_type p, q;
  p.lat = 1, p.lon = 2, q.lat = 3, q.lon = 4;
  mpl::Link_t::Position_t const off{link.end(), link.end(), p}, on{link.find(1, 1), link.find(1, 2), q};
  geo::Polyline_t const back = link.polyline(off, on);
  ASSERT_EQ(back.size(), 2u + 2u);
  EXPECT_TRUE(back[1] == static_cast<geo::Position_t>(line2[3]));
  EXPECT_TRUE(back[2] == static_cast<geo::Position_t>(line2[2]));
  // The point walk from or to the end reads only the link's points.
  EXPECT_EQ(link.polyline(link.end(), link.find(1, 2)).size(), 2u);
  EXPECT_EQ(link.polyline(link.find(1, 2), link.end()).size(), 2u);
}

TEST_F(MplLink, RoadQuestionsAndTheLineWalkOfTheMap) {
  mpl::Link_t const named(*reference, LinkId(0), kResolution, mpl::Link_t::eAsStored);
  mpl::Link_t const unnamed(*reference, LinkId(1), kResolution, mpl::Link_t::eAsStored);
  EXPECT_FALSE(named.IsUnnamed());
  EXPECT_TRUE(unnamed.IsUnnamed());
  EXPECT_EQ(named.Type(), 0x01);
  EXPECT_FALSE(named.IsRamp());
  EXPECT_TRUE(mpl::Link_t(*reference, LinkId(2), kResolution, mpl::Link_t::eAsStored).IsRamp());
  EXPECT_EQ(unnamed.max_size(), 2u);
  // The map's own walk: as many lines as the header says, then the end.
  mpl::Map_t const& map = road->opened->map;
  MDB_ulnk_hdr_type header;
  map.GetLnkHdr(LinkId(0), false, header);
  EXPECT_EQ(header.n_lines, 2u);
  std::size_t lines = 0;
  for (MDB_uline_type const& line : map.FindLinkLines(header)) {
    EXPECT_FALSE(line.ual.pnts.empty());
    ++lines;
  }
  EXPECT_EQ(lines, 2u);
  unsigned int second = (kSubdivision << 16) | 3u;
  EXPECT_EQ(map.GetLinkLineIndex(header, second), 1u);
  // The maps of this product are never routed on.
  EXPECT_FALSE(map.IsRouteable());
  EXPECT_DEATH(map.GetLnkHdr(0xFFFFFFFF, false, header), "");
  EXPECT_DEATH(map.GetLnkHdr(0x7FFFFF, false, header), "");
}

// The builder's sample road of the second network format, with its routing graph, opened as
// a map: links found by their routing nodes.
TEST(MplLinkNodes, ALinkFindsThePointsOfItsRoutingNodes) {
  mpl_product_fixture::Installed_t installed{0x00120001, 1};
  mpl_product_fixture::Products_t products{{installed.product}};
  std::vector<road::Node_t> nodes;
  std::vector<linkgeo::Link_t> links;
  linkgeo::SampleRoad(&nodes, &links);
  linkgeo::RoadTile_t road = linkgeo::BuildRoadTile(nodes, links);
  road.tile.mapNumber = 0x5155;  // map id 0 stands for no map
  std::vector<uint32_t> const nodeIds = road::BuildNod(*road.tile.roadGraph).nodeIds;
  Built_t built = Build(road.tile);
  built.Truncate(".NET", 0);
  built.Patch(".NET", 0, road.net);
  mpl_test::OpenedMap_t opened(road.tile, built);
  mpl::Map_t& map = opened.map;
  ASSERT_TRUE(map.IsOpen());
  EXPECT_FALSE(map.IsRouteable());  // a map of product 0x00120001
  MDB_work_area_tag_type const& wa = map.WorkArea();
  unsigned char const detailed = wa.lvl_bits[wa.min_lvl];
  mpl::MapReference_t const reference(map, 1);
  // Link 2 runs over model nodes 2, 3, 4 and 5, one line between each two.
  uint32_t const link = road.netIds[2];
  mpl::Link_t const walked(reference, link, detailed, mpl::Link_t::eAsStored);
  ASSERT_FALSE(walked.empty());
  for (uint32_t k : {2u, 5u}) {
    MDB_rte_aseg_info_tag_type const at = map.GetNodeSegpoint(link, nodeIds[k]);
    EXPECT_EQ(at.pnt.lat, nodes[k].lat) << k;
    mpl::Link_t::iterator const i = walked.find(nodeIds[k]);
    ASSERT_TRUE(i != walked.end()) << k;
    EXPECT_EQ(i->lat, nodes[k].lat) << k;
    EXPECT_EQ(i->lon, nodes[k].lon) << k;
  }
  EXPECT_EQ(map.GetNodeSegpointIdx(link, nodeIds[4]), 2u);
  EXPECT_DEATH((void)map.GetNodeSegpointIdx(link, 0xFFFFFFFF), "");
  // The points are kept by the tile's number: asked again after other files were opened and
  // closed (which ends what the engine keeps by its count of opens and closes), the same
  // points, taken as kept; the map of another tile with the same link and node ids, one node
  // moved, answers with its own points.
  auto points = [&](mpl::Map_t const& on) {
    std::vector<int64_t> out;
    for (uint32_t k : {2u, 3u, 4u, 5u}) {
      MDB_rte_aseg_info_tag_type const at = on.GetNodeSegpoint(link, nodeIds[k]);
      out.insert(out.end(), {at.link, at.node, at.line_ndx, at.pnt.lat, at.pnt.lon, at.pnt_ndx, at.node_pnt_ndx,
                             at.node_cnt, at.spd_cls, at.dist});
    }
    return out;
  };
  std::vector<road::Node_t> moved = nodes;
  moved[3].lat += 0x800;
  linkgeo::RoadTile_t movedRoad = linkgeo::BuildRoadTile(moved, links);
  movedRoad.tile.mapNumber = 0x5155;
  Built_t movedBuilt = Build(movedRoad.tile);
  movedBuilt.Truncate(".NET", 0);
  movedBuilt.Patch(".NET", 0, movedRoad.net);
  mpl_test::OpenedMap_t movedOpened(movedRoad.tile, movedBuilt);
  ASSERT_EQ(movedRoad.netIds[2], link);
  bool const keptWas = mpl::SetKeptNodeSegpoints(false);
  std::vector<int64_t> const fresh = points(map), freshMoved = points(movedOpened.map);
  EXPECT_NE(fresh, freshMoved);
  mpl::SetKeptNodeSegpoints(true);
  EXPECT_EQ(fresh, points(map));
  { mpl_test::OpenedMap_t const elsewhere(road.tile, built); }
  uint64_t const hits = mpl::KeptNodeSegpointHits();
  EXPECT_EQ(fresh, points(map));
  EXPECT_EQ(4u, mpl::KeptNodeSegpointHits() - hits);
  EXPECT_EQ(freshMoved, points(movedOpened.map));
  EXPECT_EQ(fresh, points(map));
  mpl::SetKeptNodeSegpoints(keptWas);
  // The nearest place on the link to node 3's position is the node itself.
  MDB_uline_type line;
  MDB_nrst_linfo_type info;
  info.lnk_ofs = link;
  map.Resolution(detailed);
  ASSERT_TRUE(map.XrefLine(static_cast<geo::Position_t>(scposn_type{nodes[3].lat, nodes[3].lon}), line, info));
  EXPECT_EQ(info.metric, 0u);
  mpl::Map_t closed;
  EXPECT_FALSE(closed.XrefLine(geo::Position_t(), line, info));
  // The place on the link nearest node 4's position: the node's own point.
  mdb_link_pnt_info_tag_type place;
  map.GetLinkPoint(link, scposn_type{nodes[4].lat, nodes[4].lon}, place);
  EXPECT_EQ(place.posn.lat, nodes[4].lat);
  EXPECT_EQ(place.posn.lon, nodes[4].lon);
}

}  // namespace mpl_link_tests
