// The route search of one leg over a built tile opened as a map of an installed product: the
// route tests' 4 x 3 grid of named streets, offered to the engine by the test's map
// enumeration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ArtBuilderStub.h"
#include "ART_AutoRoute.h"
#include "ART_AutoRouteBuilderBase.h"
#include "ART_AutoRouterImpl.h"
#include "ART_CalcRoute.h"
#include "ART_Nodes.h"
#include "ART_RouteConfig.h"
#include "ArtRouterStub.h"
#include "MPL_Link.h"
#include "MPL_MapReference.h"
#include "BASE_Exception.h"
#include "GEO_Polyline.h"
#include "MDB_NodeAccess.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteRecord.h"
#include "MPL_Exception.h"
#include "GDB_Path.h"
#include "GDB_RoutePreferences.h"
#include "GDB_RouteNode.h"
#include "GDB_RoutePointPosition.h"
#include "GDB_RouteWaypoint.h"
#include "GLO_Exception.h"
#include "MPL_MapCaching.h"
#include "THR_Cancel.h"
#include "MPL_MapFactory.h"
#include "MPL_OpenedMap.h"
#include "MPL_ProductFixture.h"
#include "TLX_RouteGrid.h"

namespace art_calc_route_test {

namespace mb = tlx::mapbuild;
constexpr int32_t kLat = 0x10000000, kLon = 0x08000000;
constexpr int32_t kStep = 0x4000;
constexpr uint32_t kProduct = 0x00120001;

class ArtCalcRoute : public ::testing::Test {
 protected:
  void SetUp() override {
    // A first build gives the links' block positions; the second names them by road
    // references in the subdivision.
    Build(nullptr);
    ASSERT_TRUE(mb::routegrid::RoadRefs(&mOpened->map.WorkArea(), mRoad.netIds, mRefs));
    Build(&mRefs);
    MDB_init_route_config_max_distance(&mCfg, 0xFFFFFFFF);
    mCfg.node_index_bits = 24;
    mCfg.map_cache_cap2 = 4;
    mCallbacks.routeMaps = Enumerate;
    mCallbacks.routeMapsData = this;
  }
  void Build(mb::Bytes const* refs) {
    mOpened.reset();
    mb::Built_t const built = mGrid.Build(mRoad, refs);
    mName = built.Name();
    mOpened = std::make_unique<mpl_test::OpenedMap_t>(mRoad.tile, built);
    ASSERT_TRUE(mOpened->map.IsOpen());
    mNodeIds = mb::road::BuildNod(*mRoad.tile.roadGraph).nodeIds;
  }
  static uint8_t Enumerate(uint8_t first, MDB_rte_map_info_type* info, MDB_bbox_type const*, MDB_bbox_type const*,
                           MDB_rte_cfg_type const*, void* ud) {
    auto* self = static_cast<ArtCalcRoute*>(ud);
    if (!first) return 1;
    *info = mb::routegrid::TownMapInfo(self->mOpened->map.Id(), self->mOpened->folder.Host(), self->mName, kLat, kLon,
                                       0x100000);
    return 0;
  }
  geo::Position_t Near(uint32_t node) const {
    scposn_type const p{mNodes[node].lat + 40, mNodes[node].lon + 700};
    return static_cast<geo::Position_t>(p);
  }
  int Model(uint32_t id) const {
    for (uint32_t i = 0; i < mNodeIds.size(); ++i)
      if (mNodeIds[i] == id) return static_cast<int>(i);
    return -1;
  }

  mpl_product_fixture::Installed_t mInstalled{kProduct, 1};
  mpl_product_fixture::Products_t mProducts{{mInstalled.product}};
  mb::routegrid::Grid_t mGrid{kLat, kLon, kStep};
  std::vector<mb::road::Node_t> const& mNodes = mGrid.nodes;
  std::vector<uint32_t> mNodeIds;
  mb::Bytes mRefs;
  mb::linkgeo::RoadTile_t mRoad;
  std::unique_ptr<mpl_test::OpenedMap_t> mOpened;
  std::string mName;
  MDB_rte_cfg_type mCfg{};
  art::RouteCallbacks_t mCallbacks;
};

TEST_F(ArtCalcRoute, APositionPairIsRoutedOverTheMapInBothBufferModes) {
  for (bool growing : {true, false}) {
    MDB_rte_type const* r = art::SearchRoute(mOpened->map, Near(0), Near(10), mCfg, mCallbacks, 500, growing);
    ASSERT_NE(r, nullptr) << growing;
    ASSERT_GE(r->link_cnt, 2u);
    int const first = Model(mdb_rte_node_node(r->links[0]));
    int const last = Model(mdb_rte_node_node(r->links[r->link_cnt - 1]));
    EXPECT_TRUE(first == 0 || first == 1) << first;
    EXPECT_TRUE(last == 10 || last == 11) << last;
    EXPECT_GE(r->dist, 4u * 140);
    EXPECT_LE(r->dist, 6u * 160);
  }
}

// An avoided area set with the route preferences keeps the route out of it: along the
// south row from node 0 to node 3, a box over nodes 1 and 2 sends the route round by the
// row north of it (nodes 4 to 7), at least two blocks longer.
TEST_F(ArtCalcRoute, AnAvoidedAreaOfThePreferencesKeepsTheRouteOutOfIt) {
  gdb::RoutePreferences_t prefs;
  prefs.CalcType(gdb::RoutePreferencesIntf_t::ShorterDistance);
  auto route = [&](std::vector<MDB_bbox_type> const& boxes) {
    auto made = art::RouteConfigForDataFormat(prefs, 0, boxes);
    MDB_rte_cfg_type cfg = *made;
    cfg.node_index_bits = mCfg.node_index_bits;
    cfg.map_cache_cap2 = mCfg.map_cache_cap2;
    std::vector<int> nodes;
    uint32_t dist = 0;
    MDB_rte_type const* r = art::SearchRoute(mOpened->map, Near(0), Near(3), cfg, mCallbacks, 500, true);
    EXPECT_NE(r, nullptr);
    if (r == nullptr) return std::make_pair(nodes, dist);
    for (uint32_t i = 0; i < r->link_cnt; ++i) nodes.push_back(Model(mdb_rte_node_node(r->links[i])));
    dist = r->dist;
    return std::make_pair(nodes, dist);
  };
  auto const [plain, plain_dist] = route({});
  auto const passes = [](std::vector<int> const& nodes, int n) {
    return std::find(nodes.begin(), nodes.end(), n) != nodes.end();
  };
  EXPECT_TRUE(passes(plain, 1) && passes(plain, 2));
  std::vector<MDB_bbox_type> const box = {{std::max(mNodes[1].lat, mNodes[2].lat) + kStep / 4,
                                           mNodes[2].lon + kStep / 4, std::min(mNodes[1].lat, mNodes[2].lat) - kStep / 4,
                                           mNodes[1].lon - kStep / 4}};
  auto const [around, around_dist] = route(box);
  ASSERT_FALSE(around.empty());
  EXPECT_FALSE(passes(around, 1) || passes(around, 2));
  EXPECT_TRUE(passes(around, 5) && passes(around, 6));
  EXPECT_GE(around_dist, plain_dist + 2 * 140);
}

TEST_F(ArtCalcRoute, EndsOffTheRoadGiveNoRouteAndBrokenRequestsThrow) {
  // A goal far from every road: the engine finds no goal, which is no route.
  geo::Position_t const far = static_cast<geo::Position_t>(scposn_type{kLat + 0x80000, kLon + 0x80000});
  EXPECT_EQ(art::SearchRoute(mOpened->map, Near(0), far, mCfg, mCallbacks, 500, true), nullptr);
  // Radius 0 is a bad request: the engine's code 1.
  try {
    art::SearchRoute(mOpened->map, Near(0), Near(10), mCfg, mCallbacks, 0, true);
    ADD_FAILURE() << "no exception";
  } catch (mpl::MdbException_t const& e) {
    EXPECT_NE(std::string(e.what()).find("Error code: 1"), std::string::npos) << e.what();
  }
  // Along a line from near one road to near another the conversion finds the first road: a
  // route.
  geo::Polyline_t line;
  line.push_back(Near(0));
  line.push_back(Near(10));
  EXPECT_NE(art::SearchAlongLine(mOpened->map, line, mCfg, mCallbacks, true), nullptr);
  // A line of one position routes from that position to itself, in both buffer modes.
  for (bool const growing : {true, false}) {
    geo::Polyline_t one;
    one.push_back(Near(5));
    MDB_rte_type const* r = art::SearchAlongLine(mOpened->map, one, mCfg, mCallbacks, growing);
    ASSERT_NE(r, nullptr) << growing;
    EXPECT_LE(r->dist, 1u) << growing;
  }
  mpl::Map_t closed;
  EXPECT_DEATH(art::SearchRoute(closed, Near(0), Near(10), mCfg, mCallbacks, 500, true), "");
  EXPECT_DEATH(art::SearchAlongLine(mOpened->map, geo::Polyline_t(), mCfg, mCallbacks, true), "");
}

TEST_F(ArtCalcRoute, TheNodeWorkAreaOpensOverTheMapAndTheProductGivesTheNodeBits) {
  {
    art::RouteNodeWorkArea_t area;
    art::OpenRteNodWorkArea(mOpened->map, area.Area(), false);
    EXPECT_EQ(area.Area().map_id, mOpened->map.Id());
    MDB_close_rte_nod_work_area(&area.Area());
  }
  mCfg.node_index_bits = 7;
  art::SetMaxNodeBits(mOpened->map, mCfg);
  uint8_t const product = mInstalled.product.MaxNodeBits();
  EXPECT_EQ(mCfg.node_index_bits, product == 0 ? 7 : product);
}

// A record of the route with its node taken away: a point along the route's link, which
// answers the record's link and no node (0xFFFFFFFF, never the record's 0xFFFFFF).
TEST_F(ArtCalcRoute, ARecordWithALinkButNoNodeIsAPointAlongTheLink) {
  MDB_rte_type const* r = art::SearchRoute(mOpened->map, Near(0), Near(10), mCfg, mCallbacks, 500, true);
  ASSERT_NE(r, nullptr);
  ASSERT_GE(r->link_cnt, 2u);
  MDB_rte_node_id_type record = r->links[1];
  uint32_t const link = mdb_rte_node_link(record);
  ASSERT_NE(link, 0xFFFFFFu);
  mdb_rte_set_node_node(&record, 0xFFFFFF);
  record.mnvr = 0;
  record.dist = 1;
  mpl::MapReference_t const reference(mOpened->map, 1);
  art::NodeList_t list;
  list.AddLinkPosition(record, reference);
  art::AbstNode_t const& at = list.FrontNode();
  EXPECT_EQ(at.LinkId(), link);
  EXPECT_EQ(at.TmapLinkId(), link);
  EXPECT_EQ(at.NodeId(), 0xFFFFFFFFu);
  EXPECT_EQ(at.MapId(), mOpened->map.Id());
  EXPECT_EQ(at.SublinkLength(), 107u);
  EXPECT_FALSE(at.Label().empty());
  art::NodeList_t const copy(list);
  EXPECT_EQ(copy.FrontNode().Label(), at.Label());
  // On its own link the point lies between a stored point and the next; on another link
  // it is nowhere.
  unsigned char const detailed = mOpened->map.WorkArea().lvl_bits[mOpened->map.WorkArea().min_lvl];
  mpl::Link_t const own(reference, link, detailed, mpl::Link_t::eAsStored);
  mpl::Link_t::Position_t const on = at.PointOn(own);
  EXPECT_TRUE(on.first != own.end());
  EXPECT_EQ(on.position.lat, record.posn.lat);
  uint32_t const other = mRoad.netIds[0] == link ? mRoad.netIds[1] : mRoad.netIds[0];
  mpl::Link_t const elsewhere(reference, other, detailed, mpl::Link_t::eAsStored);
  mpl::Link_t::Position_t const off = at.PointOn(elsewhere);
  EXPECT_TRUE(off.first == elsewhere.end());
  EXPECT_TRUE(off.second == elsewhere.end());
  EXPECT_EQ(off.position.lat, 0);
}

// The grid town routed and read back: the start goal, routing nodes on the grid's node ids
// and the end goal, the totals of the route record, the start instruction and a sentence at
// every turn, all naming the grid's street.
TEST_F(ArtCalcRoute, CalcRouteReadsTheRouteBackWithGoalsNodesAndDirections) {
  mpl::MapCaching_t caching(mpl::MapFactory(), 40);
  glo::AutoPtr<mpl::MapReference_t> reference(new mpl::MapReference_t(mOpened->map, 1));
  caching.Insert(reference, false);
  mCfg.vehicle_kind = 0;
  for (uint8_t level : {uint8_t{4}, uint8_t{0}}) {
    mCfg.max_lvl = level;
    MDB_rte_type const* raw = art::SearchRoute(mOpened->map, Near(0), Near(10), mCfg, mCallbacks, 500, level != 0);
    ASSERT_NE(raw, nullptr);
    uint32_t const records = raw->link_cnt, dist = raw->dist, time = raw->time;
    art::AutoRoute_t const route = art::CalcRoute(mOpened->map, true, Near(0), Near(10), mCfg, false, Enumerate,
                                                  nullptr, nullptr, caching, nullptr, this, 500, nullptr, 0);
    art::NodeList_t const& nodes = route.Nodes();
    ASSERT_EQ(nodes.Size(), records + 2u) << int(level);
    EXPECT_TRUE(route.FirstLeg());
    EXPECT_EQ(route.Distance(), dist);
    EXPECT_EQ(route.Time(), time);
    EXPECT_EQ(nodes.FrontNode().Maneuver().Turn(), 22u);
    EXPECT_EQ(nodes.BackNode().Maneuver().Turn(), 23u);
    EXPECT_EQ(nodes.FrontNode().Label(), L"Grid St");
    for (std::size_t i = 1; i + 1 < nodes.Size(); ++i) {
      int const model = Model(nodes[i].NodeId());
      ASSERT_GE(model, 0) << i;
      // Each node lies where the grid put it.
      scposn_type at{};
      at.cvt(nodes[i].Position());
      EXPECT_EQ(at.lat, mNodes[model].lat) << i;
      EXPECT_EQ(at.lon, mNodes[model].lon) << i;
      EXPECT_NE(nodes[i].LinkId(), 0xFFFFFFFFu);
      EXPECT_EQ(nodes[i].MapId(), mOpened->map.Id());
    }
    // The start instruction names the street; every turn gets a sentence with it.
    EXPECT_NE(nodes.FrontNode().DirectionText().find(L"Grid St"), std::wstring::npos)
        << nodes.FrontNode().DirectionText();
    for (std::size_t i = 1; i + 1 < nodes.Size(); ++i) {
      unsigned const turn = nodes[i].Maneuver().Turn();
      if (turn == 0) continue;
      EXPECT_NE(nodes[i].DirectionText().find(L"Grid St"), std::wstring::npos) << i << " turn " << turn << " " << nodes[i].DirectionText();
    }
    // A copy clones every point with its text.
    art::AutoRoute_t copy;
    copy = route;
    ASSERT_EQ(copy.Nodes().Size(), nodes.Size());
    EXPECT_EQ(copy.Nodes().FrontNode().DirectionText(), nodes.FrontNode().DirectionText());
  }
  // No route: the empty result.
  geo::Position_t const far = static_cast<geo::Position_t>(scposn_type{kLat + 0x80000, kLon + 0x80000});
  art::AutoRoute_t const none = art::CalcRoute(mOpened->map, true, Near(0), far, mCfg, false, Enumerate, nullptr,
                                               nullptr, caching, nullptr, this, 500, nullptr, 0);
  EXPECT_TRUE(none.Nodes().Empty());
  EXPECT_FALSE(none.FirstLeg());
  EXPECT_EQ(none.Distance(), 0u);
}

// The route record read without goals: a record with nothing set is a bare position, a
// record without node a point along its link, a map the cache lacks the routing map error.
TEST_F(ArtCalcRoute, ARouteWithoutGoalsReadsEveryKindOfRecord) {
  MDB_rte_type const* raw = art::SearchRoute(mOpened->map, Near(0), Near(10), mCfg, mCallbacks, 500, true);
  ASSERT_NE(raw, nullptr);
  std::vector<MDB_rte_node_id_type> records(raw->links, raw->links + raw->link_cnt);
  MDB_rte_node_id_type bare;
  bare.map_id = 0;
  bare.posn = {kLat, kLon};
  MDB_rte_node_id_type along = records[1];
  mdb_rte_set_node_node(&along, 0xFFFFFF);
  along.mnvr = 0;
  records.insert(records.begin() + 1, along);
  records.push_back(bare);
  MDB_rte_type route = *raw;
  route.links = records.data();
  route.link_cnt = static_cast<uint32_t>(records.size());
  mpl::MapCaching_t caching(mpl::MapFactory(), 40);
  EXPECT_THROW(art::AutoRoute_t(false, route, 0, caching), art::AutoRoutingMapException_t);
  glo::AutoPtr<mpl::MapReference_t> reference(new mpl::MapReference_t(mOpened->map, 1));
  caching.Insert(reference, false);
  art::AutoRoute_t const result(false, route, 0, caching);
  art::NodeList_t const& nodes = result.Nodes();
  ASSERT_EQ(nodes.Size(), records.size());
  EXPECT_EQ(nodes[1].NodeId(), 0xFFFFFFFFu);
  EXPECT_EQ(nodes[1].LinkId(), mdb_rte_node_link(along));
  EXPECT_EQ(nodes.BackNode().MapId(), 0u);
  EXPECT_EQ(nodes.BackNode().Maneuver().Turn(), 23u);
  EXPECT_EQ(nodes[0].NodeId(), mdb_rte_node_node(records[0]));
}

struct Router_t : art::test::RouterStub_t {};

// The waypoint copies of a test calculation.
struct Waypoints_t : gdb::RoutePointPositionIntf_t {
  art::AutoRouteBuilderBase_t::Waypoints_t map;
  geo::Position_t Position(gdb::WaypointId_t const& id) const override { return map.at(id).Position(); }
};

using Builder_t = art::test::NoCalculationBuilder_t;

// The calculated route inserted after a via: the first point's leg is straight from the via,
// every later leg follows its link from point to point; route nodes carry the points' map
// data and texts; a cancel between two points ends the insertion.
TEST_F(ArtCalcRoute, ProcessRouteInsertsThePointsWithTheirLinkGeometry) {
  mpl::MapFactory_t factory = mpl::MapFactory();
  mpl::MapCaching_t caching(factory, 40);
  glo::AutoPtr<mpl::MapReference_t> reference(new mpl::MapReference_t(mOpened->map, 1));
  caching.Insert(reference, false);
  art::AutoRoute_t const route = art::CalcRoute(mOpened->map, true, Near(0), Near(10), mCfg, false, Enumerate,
                                                nullptr, nullptr, caching, nullptr, this, 500, nullptr, 0);
  art::NodeList_t const& nodes = route.Nodes();
  ASSERT_GE(nodes.Size(), 4u);

  geo::Position_t const home = static_cast<geo::Position_t>(scposn_type{kLat - 0x800, kLon - 0x800});
  gdb::WaypointId_t const a(gdb::Name_t(L"A")), b(gdb::Name_t(L"B"));
  auto* waypoints = new Waypoints_t;
  waypoints->map.emplace(a, gdb::Waypoint_t(home));
  waypoints->map.emplace(b, gdb::Waypoint_t(Near(10)));
  auto* copy = new gdb::Route_t;
  copy->push_back(gdb::RouteWaypoint_t(a, gdb::Path_t()), gdb::Path_t(), false);
  copy->push_back(gdb::RouteWaypoint_t(b, gdb::Path_t()), gdb::Path_t(), false);
  glo::AutoPtr<gdb::Route_t> owned(copy);
  glo::AutoPtr<gdb::RoutePointPositionIntf_t> set(waypoints);
  Router_t router;
  Builder_t builder(router, factory, caching, owned, set, nullptr, 0);
  thr::CancelRequestedFunctor_t cancel;

  // The start goal and the first routing node: two points on one link.
  art::NodeList_t pair;
  pair.Add(nodes[0].Clone());
  pair.Add(nodes[1].Clone());
  gdb::Route_t::iterator const last = builder.ProcessRoute(cancel, pair, waypoints->map.find(a), ++copy->begin());
  ASSERT_EQ(copy->total_size(), 4u);
  gdb::Route_t::iterator point = copy->begin();
  gdb::Path_t const& first = point->Path();  // the via's leg to the start goal
  ASSERT_EQ(first.Polyline().size(), 2u);
  EXPECT_TRUE(first.Polyline()[0] == home);
  EXPECT_TRUE(first.Polyline()[1] == nodes[0].Position());
  ++point;
  ASSERT_TRUE(point->IsRouteNode());
  EXPECT_EQ(point->RouteNode().NodeId(), nodes[0].NodeId());
  EXPECT_EQ(point->RouteNode().WaypointType().Type(), 12);
  EXPECT_EQ(point->TurnDirections(), nodes[0].DirectionText());
  gdb::Path_t const& along = point->Path();
  EXPECT_EQ(along.Type(), gdb::Path_t::RoadLink);
  EXPECT_EQ(along.LinkId(), nodes[0].LinkId());
  EXPECT_EQ(along.MapId(), mOpened->map.Id());
  // The grid's links have shape points between their nodes: the leg has more than its ends.
  ASSERT_GT(along.Polyline().size(), 2u);
  EXPECT_TRUE(along.Polyline()[0] == nodes[0].Position());
  EXPECT_TRUE(along.Polyline()[along.Polyline().size() - 1] == nodes[1].Position());
  ++point;
  EXPECT_TRUE(point == last);
  EXPECT_EQ(point->RouteNode().NodeId(), nodes[1].NodeId());
  EXPECT_EQ(point->RouteNode().WaypointType().Type(), 10);

  // The whole route after the second via: one point each, and a cancel stops it.
  gdb::Route_t::iterator const end = builder.ProcessRoute(cancel, nodes, waypoints->map.find(b), copy->end());
  EXPECT_EQ(copy->total_size(), 4u + nodes.Size());
  EXPECT_EQ(end->RouteNode().WaypointType().Type(), 12);
  cancel.Set();
  EXPECT_THROW(builder.ProcessRoute(cancel, nodes, waypoints->map.find(b), copy->end()), glo::Terminate_t);
  art::NodeList_t one;
  one.Add(nodes[0].Clone());
  EXPECT_DEATH(builder.ProcessRoute(cancel, one, waypoints->map.find(b), copy->end()), "");
}

}  // namespace art_calc_route_test
