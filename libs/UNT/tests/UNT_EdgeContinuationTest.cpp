// The road continued across a tile border without the same-series edge-node link: the
// nearest node around a position in a map work area (forward or backward, heading, usable
// ends, road or map-jump line types), and the border node's continuation through the nearest
// node of a tile of another series, of a loaded candidate, or of the caller's own map. Two
// towns of 4 x 3 streets side by side share their border column of nodes.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "MDB_Frame.h"
#include "MDB_Lines.h"
#include "MDB_LinkGeometry.h"
#include "MDB_NetLinks.h"
#include "MDB_NodeAccess.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteEnds.h"
#include "MDB_Tile.h"
#include "RTE_EdgeNodes.h"
#include "RTE_Guidance.h"
#include "RTE_ManeuverBuilder.h"
#include "RTE_ManeuverTypes.h"
#include "RTE_MapCache.h"
#include "RTE_WorkArea.h"
#include "RTE_util.h"
#include "TLX_MapHost.h"
#include "TLX_MapTileFolder.h"
#include "TLX_RouteGrid.h"
#include "TLX_TestFolder.h"
#include "UNT_SearchFixture.h"

namespace unt_edge_continuation_test {

namespace mb = tlx::mapbuild;

constexpr int32_t kLat = 0x10000000, kLon = 0x08000000;
constexpr int32_t kStep = 0x4000;
constexpr uint32_t kNone = 0xFFFFFFFF;

// One town tile as built and opened.
struct Town_t {
  mb::routegrid::Grid_t grid{kLat, kLon, kStep};
  mb::linkgeo::RoadTile_t road;
  mb::Built_t built;
  std::vector<uint32_t> nodeIds;
  std::unique_ptr<MDB_work_area_tag_type> map;
};

class EdgeContinuation_t : public ::testing::Test {
 protected:
  // Town 0 lies west of town 1; town 0's east column is town 1's west column.
  void SetUp() override { Build(7, 8); }
  void TearDown() override { Close(); }

  void Build(uint8_t seriesWest, uint8_t seriesEast) {
    Close();
    uint8_t const series[2] = {seriesWest, seriesEast};
    for (uint32_t t = 0; t < 2; ++t) {
      Town_t& town = mTowns[t];
      int32_t const lat = kLat + static_cast<int32_t>(t) * mEastDlat;
      int32_t const lon = kLon + static_cast<int32_t>(t) * (3 * kStep + mEastDlon);
      town.grid = mb::routegrid::Grid_t{lat, lon, kStep};
      // The street from node 0 to node 1 of the west town is a line type only roads admit.
      if (t == 0) town.grid.links[0].type = 6;
      std::string const name = "TOWN" + std::to_string(t);
      uint32_t const number = 0x2460 + t;
      mb::Bytes refs;
      {
        mb::TileFolder_t first;
        ASSERT_EQ(first.Open(town.grid.Build(town.road, nullptr, number, name.c_str(), series[t])), 0u);
        ASSERT_TRUE(mb::routegrid::RoadRefs(&first.Area(), town.road.netIds, refs));
      }
      town.built = town.grid.Build(town.road, &refs, number, name.c_str(), series[t]);
      town.built.Write(mFolder.Path().string());
      town.nodeIds = mb::road::BuildNod(*town.road.tile.roadGraph).nodeIds;
    }
    mHost = mb::BundleHost(mFolder.Path());
    for (Town_t& town : mTowns) {
      town.map = std::make_unique<MDB_work_area_tag_type>();
      MDB_create_work_area(town.map.get());
      ASSERT_EQ(MDB_open(town.map.get(), town.built.Name().c_str(), nullptr, mHost.Get()), 0u);
      town.map->cur_lvl = town.map->min_lvl;
    }
    MDB_create_work_area(&mAux);
    mAuxMade = true;
  }
  void Close() {
    for (auto& wa : mOwned) MDB_close_rte_nod_work_area(wa.get());
    mOwned.clear();
    for (auto& slot : mSlots) MDB_close_rte_nod_work_area(&slot);
    for (Town_t& town : mTowns) {
      if (!town.map) continue;
      MDB_close(town.map.get());
      MDB_destroy_work_area(town.map.get());
      town.map.reset();
    }
    if (mAuxMade) {
      MDB_close(&mAux);
      MDB_destroy_work_area(&mAux);
      mAuxMade = false;
    }
  }
  MDB_rte_nod_wa_type* NodWa(uint32_t t) {
    mOwned.emplace_back(new MDB_rte_nod_wa_type);
    MDB_rte_nod_wa_type* wa = mOwned.back().get();
    EXPECT_EQ(MDB_open_rte_nod_work_area(mTowns[t].map.get(), wa, 1, 1), 0u);
    return wa;
  }
  // A calculation over a map cache of room for four tiles, the auxiliary map work area set.
  void Calculation(unt_search_fixture::Search_t& search) {
    mCfg = MDB_rte_cfg_type{};
    MDB_init_route_config(&mCfg);
    mCfg.map_slot_cnt = 4;
    mCfg.map_cache_cap2 = 4;
    mCfg.maps_cached = 4;
    mCfg.node_index_bits = 24;
    search->cfg = &mCfg;
    mSlots.assign(4, MDB_rte_nod_wa_type{});
    mTable.assign(4, nullptr);
    RTE_map_cache_type cache{};
    cache.wa_tbl = mTable.data();
    cache.wa_free = mSlots.data() + mSlots.size();
    cache.free_bytes = static_cast<uint32_t>(mSlots.size() * sizeof(MDB_rte_nod_wa_type));
    cache.max_open = 4;
    cache.max_maps = 4;
    search->maps = cache;
    search->cos_lat = 0x7FFFFFFF;
    search->budget_wa = &mAux;
  }
  // A calculation with both towns in its map cache.
  void BothTiles(unt_search_fixture::Search_t& search, int16_t* west, int16_t* east) {
    Calculation(search);
    ASSERT_EQ(RTE_add_map(search.wa.get(), NodWa(0), west, 1), 0u);
    ASSERT_EQ(RTE_add_map(search.wa.get(), NodWa(1), east, 1), 0u);
  }
  // Town t's node n as the search reads it.
  MDB_rte_node_info_type Node(MDB_rte_nod_wa_type* wa, uint32_t t, uint32_t n) {
    MDB_rte_node_info_type info;
    info.node_id = mTowns[t].nodeIds[n];
    MDB_rte_node_block_type blk;
    EXPECT_EQ(MDB_get_node_info(wa, &blk, &info), 0u);
    return info;
  }
  unsigned Nearest(uint32_t t, scposn_type posn, MDB_rte_goal_type* goal, uint8_t heading = 0, uint8_t headingSet = 0,
                   uint8_t roads = 1, uint8_t usable = 0, bool withLine = true) {
    MDB_uline_type line;
    return rte_find_nrst_node(&mCfg, withLine ? &line : nullptr, mTowns[t].map.get(), &posn, goal, 1, heading,
                              headingSet, 500, roads, usable);
  }
  static bool HasNode(MDB_adj_node_info_type const* out, uint8_t cnt, uint32_t node) {
    for (uint8_t i = 0; i < cnt; ++i)
      if (out[i].adj_node == node) return true;
    return false;
  }
  void CloseCache(unt_search_fixture::Search_t& search) {
    for (int16_t i = 0; i < search->maps.map_cnt; ++i)
      if (search->maps.wa_tbl[i] != nullptr) MDB_close_rte_nod_work_area(search->maps.wa_tbl[i]);
  }

  // How far the east town lies north and east of its place beside the west town (0 and 0:
  // they share the border nodes).
  int32_t mEastDlat = 0, mEastDlon = 0;
  tlx::test::TempFolder_t mFolder{"tlx_edge_cont_"};
  glo::SmartPtr_t<MDB_user_hndl_type_struct> mHost;
  Town_t mTowns[2];
  MDB_work_area_tag_type mAux{};
  bool mAuxMade = false;
  MDB_rte_cfg_type mCfg{};
  std::vector<std::unique_ptr<MDB_rte_nod_wa_type>> mOwned;
  std::vector<MDB_rte_nod_wa_type> mSlots;
  std::vector<MDB_rte_nod_wa_type*> mTable;
};

TEST_F(EdgeContinuation_t, NearestNodeAroundAPosition) {
  MDB_init_route_config(&mCfg);
  Town_t const& w = mTowns[0];
  mb::road::Node_t const& n4 = w.grid.nodes[4];
  // Halfway up the street north from node 4 (type 1): both its end nodes, both usable.
  scposn_type const mid{n4.lat + kStep / 2, n4.lon + 40};
  w.map->line_filter = mpl::Filter_t(6, 6, mpl::Filter_t::Exclusive);
  MDB_rte_goal_type goal;
  ASSERT_EQ(Nearest(0, mid, &goal), 0u);
  EXPECT_EQ(goal.node_a, w.nodeIds[4]);
  EXPECT_EQ(goal.node_b, w.nodeIds[8]);
  EXPECT_EQ(goal.flags & (kMdbGoalUseA | kMdbGoalUseB), kMdbGoalUseA | kMdbGoalUseB);
  EXPECT_TRUE(w.map->line_filter.exclusive()) << "the caller's line filter is put back";
  EXPECT_FALSE(w.map->line_filter.has(6));
  // Heading north: only node 8 ahead is usable; with usable_only the other end is cleared.
  ASSERT_EQ(Nearest(0, mid, &goal, 0, 1), 0u);
  EXPECT_EQ(goal.node_a, w.nodeIds[4]) << "kept without usable_only";
  EXPECT_EQ(goal.flags & (kMdbGoalUseA | kMdbGoalUseB), kMdbGoalUseB);
  ASSERT_EQ(Nearest(0, mid, &goal, 0, 1, 1, 1), 0u);
  EXPECT_EQ(goal.node_a, kNone);
  EXPECT_EQ(goal.node_b, w.nodeIds[8]);
  // Without a line buffer: 1, the goal's nodes all ones.
  goal.node_a = goal.node_b = 7;
  EXPECT_EQ(Nearest(0, mid, &goal, 0, 0, 1, 0, false), 1u);
  EXPECT_EQ(goal.node_a, kNone);
  EXPECT_EQ(goal.node_b, kNone);
  EXPECT_FALSE(w.map->line_filter.has(6));
}

TEST_F(EdgeContinuation_t, MapJumpTypesPassRoadsTheyDoNotList) {
  MDB_init_route_config(&mCfg);
  Town_t const& w = mTowns[0];
  // Just north of the street from node 0 to node 1 (type 6), a third of the way along.
  scposn_type const near{w.grid.nodes[0].lat + 30, w.grid.nodes[0].lon + kStep / 3};
  uint32_t const street01 = w.road.netIds[0];
  MDB_rte_goal_type goal;
  ASSERT_EQ(Nearest(0, near, &goal), 0u);
  EXPECT_EQ(goal.lnk, street01) << "a road type";
  ASSERT_EQ(Nearest(0, near, &goal, 0, 0, 0), 0u);
  EXPECT_NE(goal.lnk, street01) << "type 6 is not a map-jump type";
  EXPECT_TRUE(goal.node_a == w.nodeIds[0] || goal.node_b == w.nodeIds[0]) << "the street north from node 0";
}

TEST_F(EdgeContinuation_t, BorderContinuesIntoAnotherSeries) {
  unt_search_fixture::Search_t search(16);
  int16_t west = -1, east = -1;
  ASSERT_NO_FATAL_FAILURE(BothTiles(search, &west, &east));
  MDB_rte_nod_wa_type* tile = RTE_get_map(search.wa.get(), west, 1);
  ASSERT_NE(tile->series_id, RTE_get_map(search.wa.get(), east, 1)->series_id);
  tile = RTE_get_map(search.wa.get(), west, 1);
  MDB_rte_node_info_type const border = Node(tile, 0, 7);  // the west town's east column, middle row
  MDB_adj_node_info_type out[4];
  uint8_t cnt = 0;
  int16_t map = west;
  ASSERT_EQ(rte_get_multi_map_adjacency(search.wa.get(), &search->fwd, out, &border, 3, 0, tile, &cnt, &map, 0, 0), 0u);
  EXPECT_EQ(map, east);
  ASSERT_GE(cnt, 1);
  EXPECT_TRUE(HasNode(out, cnt, mTowns[1].nodeIds[4])) << "the east town's node at the border position";
  EXPECT_EQ(out[0].adj_link, kNone);
  EXPECT_EQ(out[0].dist_m, 0u);
  EXPECT_EQ(search->fwd.series_chg_cnt, 0) << "road class 3 does not count";
  EXPECT_EQ(mAux.map_id, RTE_get_map(search.wa.get(), east, 1)->map_id) << "searched through the auxiliary map";
  // Without the auxiliary map work area no other series is searched.
  search->budget_wa = nullptr;
  tile = RTE_get_map(search.wa.get(), west, 1);
  EXPECT_EQ(rte_get_multi_map_adjacency(search.wa.get(), &search->fwd, out, &border, 3, 0, tile, &cnt, &map, 0, 0), 3u);
  EXPECT_EQ(cnt, 0);
  // From links of road class 0 a direction changes series three times, then no more.
  search->budget_wa = &mAux;
  for (int i = 0; i < 3; ++i) {
    tile = RTE_get_map(search.wa.get(), west, 1);
    ASSERT_EQ(rte_get_multi_map_adjacency(search.wa.get(), &search->fwd, out, &border, 0, 0, tile, &cnt, &map, 0, 0), 0u);
  }
  EXPECT_EQ(search->fwd.series_chg_cnt, 3);
  tile = RTE_get_map(search.wa.get(), west, 1);
  EXPECT_EQ(rte_get_multi_map_adjacency(search.wa.get(), &search->fwd, out, &border, 0, 0, tile, &cnt, &map, 0, 0), 3u);
  tile = RTE_get_map(search.wa.get(), west, 1);
  EXPECT_EQ(rte_get_multi_map_adjacency(search.wa.get(), &search->rev, out, &border, 0, 0, tile, &cnt, &map, 0, 0), 0u)
      << "the other direction counts its own";
  // An interior node finds no node of the other tile within 100.
  MDB_rte_node_info_type const inner = Node(tile, 0, 5);
  tile = RTE_get_map(search.wa.get(), west, 1);
  EXPECT_EQ(rte_get_multi_map_adjacency(search.wa.get(), &search->fwd, out, &inner, 3, 0, tile, &cnt, &map, 0, 0), 3u);
  CloseCache(search);
}

TEST_F(EdgeContinuation_t, EstimateMovesThePositionAlongTheHeading) {
  // The east town 10 m east of its place: the west town's border node 7 faces its node 4
  // across a gap of 10 m.
  mEastDlon = 1072;
  Build(7, 8);
  unt_search_fixture::Search_t search(16);
  int16_t west = -1, east = -1;
  ASSERT_NO_FATAL_FAILURE(BothTiles(search, &west, &east));
  MDB_rte_nod_wa_type* tile = RTE_get_map(search.wa.get(), west, 1);
  MDB_rte_node_info_type const border = Node(tile, 0, 7);
  MDB_adj_node_info_type out[4];
  uint8_t cnt = 0;
  int16_t map = west;
  uint32_t dist[2] = {};
  for (uint8_t estimate = 0; estimate < 2; ++estimate) {
    tile = RTE_get_map(search.wa.get(), west, 1);
    ASSERT_EQ(rte_get_multi_map_adjacency(search.wa.get(), &search->fwd, out, &border, 3, 0, tile, &cnt, &map, 64,
                                          estimate),
              0u);
    ASSERT_TRUE(HasNode(out, cnt, mTowns[1].nodeIds[4]));
    dist[estimate] = out[0].dist_m;
  }
  EXPECT_NEAR(dist[0], 10, 1) << "from the border node";
  EXPECT_LE(dist[1], 1u) << "from 10 m east of it";
  CloseCache(search);
}

// The map-loading callback of the tests: hands over the prepared work areas.
struct Loader_t {
  std::vector<MDB_rte_nod_wa_type*> candidates;
  static uint8_t Load(scposn_type const*, RTE_map_cache_node_type*, MDB_rte_nod_wa_type* buf, uint8_t max, uint16_t,
                      void* ud) {
    auto* self = static_cast<Loader_t*>(ud);
    uint8_t n = 0;
    for (MDB_rte_nod_wa_type* wa : self->candidates) {
      if (n == max) break;
      buf[n++] = *wa;
      *wa = MDB_rte_nod_wa_type{};  // the buffer owns the files now
    }
    self->candidates.clear();
    return n;
  }
};

TEST_F(EdgeContinuation_t, LoadedTileOfAnotherSeriesJoinsTheCache) {
  unt_search_fixture::Search_t search(16);
  Calculation(search);
  std::vector<MDB_rte_nod_wa_type> buffer(4);
  search->maps.map_buf = buffer.data();
  int16_t west = -1;
  ASSERT_EQ(RTE_add_map(search.wa.get(), NodWa(0), &west, 1), 0u);
  Loader_t loader;
  loader.candidates = {NodWa(1)};
  loader.candidates[0]->wa_flags = 3;
  search->map_nod_cb = &Loader_t::Load;
  search->map_nod_ud = &loader;
  MDB_rte_nod_wa_type* tile = RTE_get_map(search.wa.get(), west, 1);
  MDB_rte_node_info_type const border = Node(tile, 0, 3);  // the west town's south-east corner
  MDB_adj_node_info_type out[4];
  uint8_t cnt = 0;
  int16_t map = west;
  ASSERT_EQ(rte_get_multi_map_adjacency(search.wa.get(), &search->fwd, out, &border, 0, 0, tile, &cnt, &map, 0, 0), 0u);
  EXPECT_EQ(search->maps.map_cnt, 2) << "the tile found joins the cache";
  EXPECT_EQ(RTE_get_map(search.wa.get(), map, 1)->map_id, mTowns[1].map->map_id);
  EXPECT_TRUE(HasNode(out, cnt, mTowns[1].nodeIds[0]));
  EXPECT_EQ(search->fwd.series_chg_cnt, 1) << "road class 0 counts the change";
  CloseCache(search);
  for (auto& wa : buffer) MDB_close_rte_nod_work_area(&wa);
}

// The transit search's tile-edge step into a tile of another series: only among the map
// loader's candidates, through the auxiliary map work area; mode 0 answers that a
// continuation exists, mode 1 converts the goal at one node.
TEST_F(EdgeContinuation_t, TransitEdgeAdjacencyIntoAnotherSeries) {
  std::vector<MDB_rte_nod_wa_type*> table(4, nullptr);
  std::vector<RTE_map_cache_node_type> nodes(4);
  std::vector<MDB_rte_nod_wa_type> buffer(4);
  RTE_map_cache_type cache{};
  cache.wa_tbl = table.data();
  cache.max_open = 4;
  cache.max_maps = 4;
  cache.map_buf = buffer.data();
  cache.max_buf_maps = 4;
  MDB_rte_nod_wa_type* west = NodWa(0);
  int16_t wi = -1;
  ASSERT_EQ(rte_add_map_with_mem(&cache, west, &wi, 0, nullptr, 24, &nodes[0]), 0u);
  mCfg = MDB_rte_cfg_type{};
  MDB_init_route_config(&mCfg);
  Loader_t loader;
  RTE_edge_transit_req_type req;
  req.cache = &cache;
  req.map_cb = &Loader_t::Load;
  req.map_ud = &loader;
  req.cfg = &mCfg;
  MDB_rte_node_info_type const border = Node(west, 0, 7);  // the west town's east column, middle row
  rte_init_position_factor(&req.factor, border.posn.lat);
  MDB_adj_node_info_type out[2];
  uint8_t cnt = 0;
  MDB_rte_nod_wa_type* found = nullptr;
  auto const edge = [&](uint8_t mode) {
    loader.candidates = {NodWa(1)};
    loader.candidates[0]->wa_flags = 3;
    unsigned const s = rte_get_edge_adjacency(&border, west, nullptr, &req, &found, out, mode, &cnt);
    if (found != nullptr) MDB_close_rte_nod_work_area(found);
    return s;
  };
  EXPECT_EQ(edge(2), 3u) << "without the auxiliary map work area";
  EXPECT_EQ(found, nullptr);
  req.aux_map = &mAux;
  ASSERT_EQ(edge(2), 0u);
  ASSERT_NE(found, nullptr);
  ASSERT_EQ(cnt, 1);
  EXPECT_EQ(out[0].adj_node, mTowns[1].nodeIds[4]) << "the east town's node at the border position";
  EXPECT_EQ(out[0].dist_m, 0u);
  EXPECT_EQ(mAux.map_id, mTowns[1].map->map_id) << "searched through the auxiliary map";
  EXPECT_EQ(edge(0), 2u);
  EXPECT_EQ(cnt, 0);
  EXPECT_NE(found, nullptr);
  EXPECT_EQ(edge(1), 0u);
  EXPECT_EQ(cnt, 1);
}

TEST_F(EdgeContinuation_t, SameSeriesWithoutEdgeLinkFallsBackToTheCallersMap) {
  Build(7, 7);  // one series, and neither tile lists its border nodes
  unt_search_fixture::Search_t search(16);
  int16_t west = -1, east = -1;
  ASSERT_NO_FATAL_FAILURE(BothTiles(search, &west, &east));
  MDB_rte_nod_wa_type* tile = RTE_get_map(search.wa.get(), west, 1);
  MDB_rte_node_info_type const border = Node(tile, 0, 11);  // the west town's north-east corner
  MDB_adj_node_info_type out[4];
  uint8_t cnt = 0;
  int16_t map = west;
  EXPECT_EQ(rte_get_multi_map_adjacency(search.wa.get(), &search->fwd, out, &border, 3, 0, tile, &cnt, &map, 0, 0), 3u)
      << "no edge table and no caller's map";
  // The east town is the caller's current map: from the fallback level on, its nearest node
  // (the town's nodes are of level 0, so the fallback level is lowered to reach them).
  search->stop_map_ctx = mTowns[1].map.get();
  search->stop_map = east;
  mCfg.fallback_lvl = 1;
  tile = RTE_get_map(search.wa.get(), west, 1);
  EXPECT_EQ(rte_get_multi_map_adjacency(search.wa.get(), &search->fwd, out, &border, 3, 0, tile, &cnt, &map, 0, 0), 3u)
      << "below the fallback level";
  mCfg.fallback_lvl = 0;
  tile = RTE_get_map(search.wa.get(), west, 1);
  ASSERT_EQ(rte_get_multi_map_adjacency(search.wa.get(), &search->fwd, out, &border, 3, 0, tile, &cnt, &map, 0, 0), 0u);
  EXPECT_EQ(map, east);
  EXPECT_TRUE(HasNode(out, cnt, mTowns[1].nodeIds[8]));
  CloseCache(search);
}

// The manoeuvre builder's source over the two towns, the east one half a block north (the
// west town's border nodes lie halfway along the east town's west column and the other way
// round) or half a block west (the west town's border nodes lie halfway along the east
// town's east-west streets); every link a plain road.
class TownJumps_t : public EdgeContinuation_t {
 protected:
  void SetUp() override {
    mEastDlat = kStep / 2;
    EdgeContinuation_t::SetUp();
    MDB_init_route_config(&mCfg);
    mCfg.guid_opt_f = 1;  // keep every entry
    for (uint32_t t = 0; t < 2; ++t) mGraphs[t] = NodWa(t);
  }
  static MDB_rte_nod_wa_type* Graph(void* ctx, uint32_t map_id) {
    auto* self = static_cast<TownJumps_t*>(ctx);
    for (uint32_t t = 0; t < 2; ++t)
      if (self->mTowns[t].map->map_id == map_id) return self->mGraphs[t];
    return nullptr;
  }
  static unsigned Vals(void*, uint32_t, uint32_t, rte_mnvr_link_vals_type* out) {
    *out = rte_mnvr_link_vals_type{};
    return 0;
  }
  // The series work area asked for by the builder when a jump first needs it.
  static MDB_work_area_tag_type* SeriesArea(void* ctx) {
    auto* self = static_cast<TownJumps_t*>(ctx);
    ++self->mSeriesAsks;
    return &self->mAux;
  }
  static MDB_work_area_tag_type* Map(void* ctx, uint32_t map_id) {
    auto* self = static_cast<TownJumps_t*>(ctx);
    for (uint32_t t = 0; t < 2; ++t)
      if (self->mTowns[t].map->map_id == map_id) return self->mTowns[t].map.get();
    return nullptr;
  }
  void Add(uint32_t t, uint32_t node, uint32_t link) {
    MDB_rte_node_id_type e{};
    e.map_id = mTowns[t].map->map_id;
    mdb_rte_set_node_node(&e, mTowns[t].nodeIds[node]);
    mdb_rte_set_node_link(&e, link == kNone ? 0xFFFFFF : mTowns[t].road.netIds[link]);
    e.nl_flags = kRteNlFwd;  // every street of the route runs east along its node order
    mEntries[mRte.cnt++] = e;
  }
  // East along the middle row from the west town's node 6 to its border node 7, the jump into
  // the east town (to its node `next`, leaving by link `nextLink`), on to its node `after`.
  unsigned Build(uint32_t next = 4, uint32_t nextLink = 7, uint32_t after = 5, uint32_t afterLink = 9) {
    mRte = RTE_mnvr_route_type{};
    mRte.entries = mEntries.data();
    mRte.cap = static_cast<uint32_t>(mEntries.size());
    mRte.trans = mTrans.data();
    mRte.trans_cap = mTransCap;
    Add(0, 6, 11);
    Add(0, 7, kNone);
    if (mDoubled) Add(1, next, kNone);
    Add(1, next, nextLink);
    Add(1, after, afterLink);
    mB.cfg = &mCfg;
    mB.src = rte_mnvr_src_type{this, Graph, Vals, nullptr, nullptr, Map, mSeriesAsked ? SeriesArea : nullptr};
    mB.start_link = mTowns[0].road.netIds[9];  // the street from node 5 to node 6
    mB.start_node_a = mTowns[0].nodeIds[5];
    mB.start_node_b = mTowns[0].nodeIds[6];
    mB.dest_link = mdb_rte_node_link(mEntries[mRte.cnt - 1]);
    if (mB.series_wa == nullptr && mSeriesMap && !mSeriesAsked) mB.series_wa = &mAux;
    return rte_build_maneuvers(&mB, &mRte);
  }
  // Whether the link meets node n of town t.
  bool AtNode(uint32_t t, uint32_t n, uint32_t link) {
    MDB_adj_node_info_type adj[8];
    uint8_t cnt = 0;
    EXPECT_EQ(MDB_get_node_adj_list(mGraphs[t], mTowns[t].nodeIds[n], adj, 8, &cnt, nullptr, nullptr, 1), 0u);
    for (uint8_t i = 0; i < cnt; ++i)
      if (adj[i].adj_link == link) return true;
    return false;
  }

  MDB_rte_nod_wa_type* mGraphs[2] = {};
  std::array<MDB_rte_node_id_type, 12> mEntries{};
  std::array<MDB_rte_jump_type, 4> mTrans{};
  uint32_t mTransCap = 4;
  bool mSeriesMap = true;
  bool mSeriesAsked = false;  // the series work area from the source, asked for when needed
  int mSeriesAsks = 0;
  bool mDoubled = false;  // the jump's second half an entry of its own without a link
  RTE_mnvr_route_type mRte;
  rte_mnvr_build_type mB;
};

TEST_F(TownJumps_t, JumpKindsSnapIntoTheMapEntered) {
  struct Case_t {
    char const* what;
    int cur;  // the town that is the calculation's current map, -1 none
    bool forced;
    uint8_t kind;
    bool asked = false;  // the series work area asked for from the source
  };
  Case_t const cases[] = {
      {"a series map", -1, false, 3},
      {"a series map asked for", -1, false, 3, true},
      {"into the current map", 1, false, 1},
      {"out of the current map", 0, false, 2},
      {"forced at the jump node", -1, true, 4},
      {"into the current map, nothing asked for", 1, false, 1, true},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.what);
    mSeriesAsked = c.asked;
    mSeriesAsks = 0;
    bool const into_next = c.kind == 1 || c.kind == 3;
    // Kinds 1 and 3 snap the west town's node 7 onto the east town's street from node 4 to
    // node 5 (the east town half a block west), kinds 2 and 4 the east town's node 4 onto
    // the west town's street from node 7 to node 11 (the east town half a block north).
    mEastDlat = into_next ? 0 : kStep / 2;
    mEastDlon = into_next ? -kStep / 2 : 0;
    EdgeContinuation_t::Build(7, 8);
    for (uint32_t t = 0; t < 2; ++t) mGraphs[t] = NodWa(t);
    mB = rte_mnvr_build_type{};
    if (c.cur >= 0) {
      mB.cur_map_id = mTowns[c.cur].map->map_id;
      mB.cur_map_wa = mTowns[c.cur].map.get();
    }
    mB.jump_node = c.forced ? mTowns[0].nodeIds[7] : kNone;
    // Kinds 1 and 3: on to the east town's node 5 and north from it; 2 and 4: east from node 4.
    ASSERT_EQ(into_next ? Build(5, 10, 9, 15) : Build(), 0u);
    ASSERT_EQ(mRte.trans_cnt, 1u);
    if (c.asked) { EXPECT_EQ(mSeriesAsks, c.kind == 3 ? 1 : 0) << "asked for only when a series map is opened"; }
    MDB_rte_jump_type const& t = mTrans[0];
    uint8_t const turn = rte_get_turn_maneuver(static_cast<uint8_t>((t.jump_flags & kRteNlTurnAngle) << 2));
    ASSERT_EQ(mRte.cnt, 5u) << "an entry inserted at the jump";
    EXPECT_EQ(mEntries[0].mnvr & kRteMnvrTypeMask, 0);
    if (into_next) {
      // The stretch across the jump runs east to the east town's node 5, where the route
      // turns left.
      mb::road::Node_t const& w7 = mTowns[0].grid.nodes[7];
      EXPECT_NEAR(t.jump_posn.lat, w7.lat, 1);
      EXPECT_NEAR(t.jump_posn.lon, w7.lon, 1);
      EXPECT_EQ(turn, RTE_MNVR_LEFT) << (t.jump_flags & kRteNlTurnAngle);
      EXPECT_EQ(mEntries[1].mnvr, RTE_MNVR_JUMP_FIRST | c.kind << 5);
      EXPECT_EQ(mdb_rte_node_link(mEntries[1]), 0xFFFFFFu);
      EXPECT_EQ(mEntries[2].mnvr, RTE_MNVR_JUMP_SECOND | c.kind << 5);
      EXPECT_EQ(mdb_rte_node_node(mEntries[2]), 0xFFFFFFu);
      EXPECT_EQ(mdb_rte_node_link(mEntries[2]), mTowns[1].road.netIds[7]) << "the street from node 4 to node 5";
      EXPECT_NEAR(static_cast<double>(mEntries[2].dist), kStep / 2 * 0.92388, 2) << "half a block to node 5";
      EXPECT_EQ(mEntries[2].nl_flags, t.jump_flags);
      EXPECT_EQ(mdb_rte_node_node(mEntries[3]), mTowns[1].nodeIds[5]);
      EXPECT_EQ(mdb_rte_node_link(mEntries[3]), mTowns[1].road.netIds[10]);
      EXPECT_EQ(mEntries[3].mnvr & kRteMnvrTypeMask, RTE_MNVR_LEFT);
    } else {
      // The route turns left at the west town's node 7 onto the street north, then the
      // stretch across the jump; the second half is emptied.
      mb::road::Node_t const& e4 = mTowns[1].grid.nodes[4];
      EXPECT_EQ(t.jump_posn.lat, e4.lat);
      EXPECT_EQ(t.jump_posn.lon, e4.lon);
      EXPECT_EQ(turn, RTE_MNVR_LEFT) << (t.jump_flags & kRteNlTurnAngle);
      EXPECT_EQ(mEntries[1].mnvr, RTE_MNVR_LEFT | c.kind << 5);
      EXPECT_EQ(mEntries[2].mnvr, RTE_MNVR_JUMP_FIRST | c.kind << 5);
      EXPECT_EQ(mdb_rte_node_node(mEntries[2]), mTowns[0].nodeIds[7]);
      EXPECT_EQ(mdb_rte_node_link(mEntries[2]), mTowns[0].road.netIds[13]) << "the street from node 7 to node 11";
      EXPECT_EQ(mEntries[2].nl_flags, t.jump_flags);
      EXPECT_EQ(mEntries[3].mnvr, RTE_MNVR_JUMP_SECOND | c.kind << 5);
      EXPECT_EQ(mdb_rte_node_link(mEntries[3]), 0xFFFFFFu);
      EXPECT_EQ(mdb_rte_node_node(mEntries[3]), 0xFFFFFFu);
    }
  }
}

TEST_F(TownJumps_t, ASnappedLinkMissingTheNextNodeFails) {
  // The jump reaches the east town at node 4, but the route goes on from its node 8.
  EXPECT_EQ(Build(8, 14, 9, 15), 1u);
  // No transition record left for the jump: 2.
  mTransCap = 0;
  EXPECT_EQ(Build(), 2u);
}

TEST_F(TownJumps_t, ASecondHalfWithoutLinkTakesTheRecord) {
  // Kind 3 with the east town half a block west; the jump's second half is an entry of the
  // east town's node 5 without a link, before the one leaving it north.
  mEastDlon = -kStep / 2;
  EdgeContinuation_t::Build(7, 8);
  for (uint32_t t = 0; t < 2; ++t) mGraphs[t] = NodWa(t);
  mDoubled = true;
  ASSERT_EQ(Build(5, 10, 9, 15), 0u);
  EXPECT_EQ(mRte.trans_cnt, 1u);
  ASSERT_EQ(mRte.cnt, 6u) << "an entry inserted at the jump";
  EXPECT_EQ(mEntries[1].mnvr, RTE_MNVR_JUMP_FIRST | 3 << 5);
  EXPECT_EQ(mEntries[2].mnvr, RTE_MNVR_JUMP_SECOND | 3 << 5);
  EXPECT_EQ(mdb_rte_node_link(mEntries[2]), mTowns[1].road.netIds[7]) << "the snapped street";
  EXPECT_EQ(mdb_rte_node_node(mEntries[3]), mTowns[1].nodeIds[5]);
  // Too few transition records for the second half: 2.
  mTransCap = 0;
  EXPECT_EQ(Build(5, 10, 9, 15), 2u);
}

TEST_F(TownJumps_t, OneSeriesNeedsNoSnapping) {
  EdgeContinuation_t::Build(7, 7);
  for (uint32_t t = 0; t < 2; ++t) mGraphs[t] = NodWa(t);
  mSeriesMap = false;  // a snap would fail without a series map
  ASSERT_EQ(Build(), 0u);
  EXPECT_EQ(mRte.trans_cnt, 0u) << "no transition record";
  ASSERT_EQ(mRte.cnt, 4u);
  EXPECT_EQ(mEntries[1].mnvr, RTE_MNVR_JUMP_FIRST) << "kind 0";
  EXPECT_NE(mEntries[2].mnvr & kRteMnvrTypeMask, RTE_MNVR_JUMP_SECOND);
}

}  // namespace unt_edge_continuation_test
