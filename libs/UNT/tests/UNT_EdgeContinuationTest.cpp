// The road continued across a tile border without the same-series edge-node link: the
// nearest node around a position in a map work area (forward or backward, heading, usable
// ends, road or map-jump line types), and the border node's continuation through the nearest
// node of a tile of another series, of a loaded candidate, or of the caller's own map. Two
// towns of 4 x 3 streets side by side share their border column of nodes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MDB_Frame.h"
#include "MDB_LinkGeometry.h"
#include "MDB_NetLinks.h"
#include "MDB_NodeAccess.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteEnds.h"
#include "MDB_Tile.h"
#include "RTE_EdgeNodes.h"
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
      town.grid = mb::routegrid::Grid_t{kLat, kLon + static_cast<int32_t>(3 * t) * kStep, kStep};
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
  Calculation(search);
  int16_t west = -1, east = -1;
  ASSERT_EQ(RTE_add_map(search.wa.get(), NodWa(0), &west, 1), 0u);
  ASSERT_EQ(RTE_add_map(search.wa.get(), NodWa(1), &east, 1), 0u);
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

TEST_F(EdgeContinuation_t, SameSeriesWithoutEdgeLinkFallsBackToTheCallersMap) {
  Build(7, 7);  // one series, and neither tile lists its border nodes
  unt_search_fixture::Search_t search(16);
  Calculation(search);
  int16_t west = -1, east = -1;
  ASSERT_EQ(RTE_add_map(search.wa.get(), NodWa(0), &west, 1), 0u);
  ASSERT_EQ(RTE_add_map(search.wa.get(), NodWa(1), &east, 1), 0u);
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

}  // namespace unt_edge_continuation_test
