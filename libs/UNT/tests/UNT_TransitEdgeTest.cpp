// The transit search across tile edges: a walk on a product of road tiles side by side (the
// builder's lattice, whose tiles share their border nodes and list them in their edge-node
// tables) goes on into the neighbouring tile at a border node, from the tiles of the search's
// map cache or from those the host's map loader brings; a full map cache stops it with 2.
// Journeys are checked against a plain Dijkstra over the lattice's walking times; the
// tile-edge step itself by its records, modes and results; the guidance of walks across the
// border by their manoeuvres, against the same walk on one tile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <memory>
#include <queue>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "MDB_Frame.h"
#include "MDB_Lines.h"
#include "MDB_HostPort.h"
#include "MDB_Nearest.h"
#include "MDB_NodeAccess.h"
#include "MDB_NodeAdjacency.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteEnds.h"
#include "MDB_Tile.h"
#include "RTE_EdgeNodes.h"
#include "RTE_RouteStart.h"
#include "RTE_ManeuverTypes.h"
#include "RTE_MapCache.h"
#include "RTE_CalcRoute.h"
#include "RTE_TransitExpansion.h"
#include "RTE_TransitGuidance.h"
#include "RTE_TransitRoute.h"
#include "RTE_TransitSearch.h"
#include "RTE_TransitSolutions.h"
#include "RTE_util.h"
#include "TLX_MapHost.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapProduct.h"
#include "TLX_MapTileFolder.h"
#include "TLX_RoadGraph.h"
#include "TLX_RoadProduct.h"
#include "TLX_RouteGrid.h"
#include "TLX_TestFolder.h"
#include "UNT_TransitFileFixture.h"

namespace unt_transit_edge_test {

namespace mb = tlx::mapbuild;
namespace tt = tlx::mapbuild::transit;

constexpr uint32_t kNone = 0xFFFFFFFFu;

// The location step of the tests that set both ends and open their graphs by hand.
unsigned KeepEnds(MDB_rte_srch_wa_type*, RTE_located_type*, void*) { return MDB_OK; }

uint32_t OpenFiles() {
  uint32_t n = 0;
  for ([[maybe_unused]] auto const& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// A row of road tiles of 3 x 3 lattice nodes (series 7), each opened in a map work area.
class TransitEdge : public ::testing::Test {
 protected:
  // With link records the tiles' links have the records guidance reads.
  void Make(uint32_t cols, uint32_t side = 3, uint32_t first_map = 101, bool link_records = false,
            std::function<void(mb::road::ProductTile_t const&, mb::road::Graph_t&)> const& dress = nullptr) {
    mProduct = mb::road::GridRoadProduct(cols, 1, side, 7, 0x0102, first_map, 0x30, link_records, dress);
    mProduct.Write(mFolder.Path().string());
    mHost = mb::BundleHost(mFolder.Path());
    for (auto const& t : mProduct.tiles) {
      auto* map = new MDB_work_area_tag_type;
      MDB_create_work_area(map);
      mMaps.emplace_back(map);
      ASSERT_EQ(MDB_open(map, mb::ImageName(t.mapId).c_str(), nullptr, mHost.Get()), 0u);
    }
  }
  void TearDown() override { Unmake(); }
  // A node work area over tile i that owns its files.
  MDB_rte_nod_wa_type* NodWa(uint32_t i) {
    mOwned.emplace_back(new MDB_rte_nod_wa_type);
    MDB_rte_nod_wa_type* wa = mOwned.back().get();
    EXPECT_EQ(MDB_open_rte_nod_work_area(mMaps.at(i).get(), wa, 1, 1), 0u);
    return wa;
  }
  uint32_t TileOf(uint32_t gx) const {
    uint32_t const span = mProduct.side - 1;
    return gx / span < mProduct.cols ? gx / span : mProduct.cols - 1;
  }
  // Closes the product's maps, for another product in the same test.
  void Unmake() {
    for (auto& wa : mOwned) MDB_close_rte_nod_work_area(wa.get());
    for (auto& map : mMaps) {
      MDB_close(map.get());
      MDB_destroy_work_area(map.get());
    }
    mOwned.clear();
    mMaps.clear();
  }
  // A goal standing on lattice node (gx, gy) of the tile (by default the one holding it).
  MDB_rte_goal_type Goal(uint32_t gx, uint32_t gy, uint32_t tile) const {
    MDB_rte_goal_type g;
    mb::road::Node_t const p = mProduct.At(gx, gy);
    g.posn = scposn_type{p.lat, p.lon};
    g.node_a = mProduct.NodeId(mProduct.tiles[tile], gx, gy);
    g.node_b = kNone;
    g.lnk = kNone;
    g.map_id = mProduct.tiles[tile].mapId;
    return g;
  }
  // An end standing on lattice node (gx, gy) of the tile, on the link to (hx, hy): node_a is
  // the link's first node, node_b its last; headings from the end towards each node.
  MDB_rte_goal_type OnLink(uint32_t gx, uint32_t gy, uint32_t hx, uint32_t hy, uint32_t tile) const {
    mb::road::ProductTile_t const& t = mProduct.tiles[tile];
    MDB_rte_goal_type g = Goal(gx, gy, tile);
    uint32_t const here = mProduct.NodeId(t, gx, gy), there = mProduct.NodeId(t, hx, hy);
    bool from_here = true;
    for (mb::road::Link_t const& k : t.links) {
      uint32_t const a = t.nodeIds[k.from], b = t.nodeIds[k.to];
      if ((a == here && b == there) || (a == there && b == here)) g.lnk = k.netId, from_here = a == here;
    }
    uint32_t const len = (mb::road::ModelLength(mProduct.At(gx, gy), mProduct.At(hx, hy)) + 255) / 256 * 256;
    uint8_t const along = mb::road::ModelHeading(mProduct.At(gx, gy), mProduct.At(hx, hy));
    uint8_t const back = static_cast<uint8_t>(along + 128);
    g.node_a = from_here ? here : there, g.node_b = from_here ? there : here;
    g.dist_a = from_here ? 0 : len, g.dist_b = from_here ? len : 0;
    g.heading_a = from_here ? back : along, g.heading_b = from_here ? along : back;
    g.flags = kMdbGoalUseA | kMdbGoalUseB | (4u << 12) | (4u << 19);
    g.seg_start = g.posn;
    return g;
  }
  MDB_rte_node_info_type Node(MDB_rte_nod_wa_type* wa, uint32_t tile, uint32_t gx, uint32_t gy) {
    MDB_rte_node_info_type n;
    n.node_id = mProduct.NodeId(mProduct.tiles[tile], gx, gy);
    MDB_rte_node_block_type b;
    EXPECT_EQ(MDB_get_node_info(wa, &b, &n), MDB_OK);
    return n;
  }
  // The least walking time between two lattice nodes, a plain Dijkstra over every tile's links
  // with their lengths as the tiles' adjacency lists give them, at the walking speed.
  uint32_t LeastTime(uint32_t from_x, uint32_t from_y, uint32_t to_x, uint32_t to_y, uint32_t speed,
                     uint32_t* metres) {
    using Key = std::pair<uint32_t, uint32_t>;
    std::map<Key, std::vector<std::pair<Key, uint32_t>>> links;
    for (uint32_t t = 0; t < mProduct.tiles.size(); ++t) {
      MDB_rte_nod_wa_type* wa = NodWa(t);
      mb::road::ProductTile_t const& tile = mProduct.tiles[t];
      for (uint32_t i = 0; i < tile.nodeIds.size(); ++i) {
        MDB_rte_node_info_type n;
        n.node_id = tile.nodeIds[i];
        MDB_rte_node_block_type b;
        EXPECT_EQ(MDB_get_node_info(wa, &b, &n), MDB_OK);
        MDB_adj_node_info_type out[8];
        uint8_t count = 0;
        MDB_rte_get_node_adj_list(wa, nullptr, nullptr, &n, &b, out, 8, &count, nullptr, nullptr);
        for (uint8_t k = 0; k < count; ++k) {
          for (uint32_t j = 0; j < tile.nodeIds.size(); ++j) {
            if (tile.nodeIds[j] == out[k].adj_node) {
              links[{tile.gx[i], tile.gy[i]}].push_back({{tile.gx[j], tile.gy[j]}, out[k].dist_m});
            }
          }
        }
      }
    }
    std::map<Key, std::pair<uint32_t, uint32_t>> best;  // time, metres
    using Item = std::tuple<uint32_t, uint32_t, Key>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    queue.push({0, 0, {from_x, from_y}});
    best[{from_x, from_y}] = {0, 0};
    while (!queue.empty()) {
      auto const [t, m, at] = queue.top();
      queue.pop();
      if (best[at].first != t) continue;
      if (at == Key{to_x, to_y}) {
        *metres = m;
        return t;
      }
      for (auto const& [next, dist] : links[at]) {
        uint32_t const nt = t + static_cast<uint32_t>((200ull * dist + 1) / (2ull * speed));
        auto const found = best.find(next);
        if (found == best.end() || nt < found->second.first) {
          best[next] = {nt, m + dist};
          queue.push({nt, m + dist, next});
        }
      }
    }
    return kNone;
  }

  // The host's map loader: the tiles whose box holds the position, of the series asked for, that
  // the cache does not hold yet, opened with their own files.
  static uint8_t Load(scposn_type const* posn, RTE_map_cache_node_type* nodes, MDB_rte_nod_wa_type* buf, uint8_t max,
                      uint16_t series, void* user) {
    auto* self = static_cast<TransitEdge*>(user);
    ++self->mLoads;
    uint8_t n = 0;
    for (uint32_t t = 0; t < self->mMaps.size() && n < max; ++t) {
      bool held = false;
      for (RTE_map_cache_node_type const* c = nodes; c != nullptr; c = c->next) held |= c->map_id == self->mProduct.tiles[t].mapId;
      if (held) continue;
      MDB_rte_nod_wa_type& wa = buf[n];
      if (MDB_open_rte_nod_work_area(self->mMaps[t].get(), &wa, 1, 1) != 0) continue;
      uint8_t inside = 0;
      MDB_pnt_in_bbx(&wa.map_bbox, posn, &inside);
      if (!inside || (series != 0 && wa.series_id != series)) {
        MDB_close_rte_nod_work_area(&wa);
        continue;
      }
      ++n;
    }
    self->mLoaded += n;
    return n;
  }

  // A walk-only search between the goals over the ends' node work areas.
  unsigned Walk(MDB_rte_goal_type* start, MDB_rte_goal_type* dest, MDB_rte_nod_wa_type* start_wa,
                MDB_rte_nod_wa_type* dest_wa, bool loader, uint8_t max_maps = 8) {
    date_type const monday{12, 21, 2026};
    time_type const six{6, 0, 0};
    MDB_rte_multi_init_config(&mCfg, &monday, &six);
    for (uint32_t m = 2; m <= 10; ++m) mCfg.modeWeight[m] = 255;
    mCfg.maxMaps = max_maps;
    mMemory.assign(1024 * 1024, 0);
    mWa = _RTE_multimodal_wa_type();
    mWa.memBlock = mMemory.data();
    mWa.memSize = static_cast<uint32_t>(mMemory.size());
    mWa.startNodWa = start_wa, mWa.destNodWa = dest_wa;
    mWa.startGoal = start, mWa.destGoal = dest;
    mWa.config = &mCfg;
    mWa.transitFileCb = [](void*, uint32_t const*, _MDB_multi_nod_wa_type*, uint8_t, uint8_t* opened,
                           void*) -> unsigned {
      *opened = 0;  // no transit data
      return MDB_OK;
    };
    if (loader) mWa.mapOpenCb = &TransitEdge::Load, mWa.mapOpenUser = this;
    return RTE_multimodal_calc(&mWa);
  }

  unsigned Guide(MDB_rte_goal_type const& start, MDB_rte_goal_type const& dest, bool loader,
                 std::vector<struct Guided_t>* out);

  tlx::test::TempFolder_t mFolder{"tlx_transit_edge_"};
  mb::road::RoadProduct_t mProduct;
  glo::SmartPtr_t<MDB_user_hndl_type_struct> mHost;
  std::vector<std::unique_ptr<MDB_work_area_tag_type>> mMaps;
  std::vector<std::unique_ptr<MDB_rte_nod_wa_type>> mOwned;
  _MDB_rte_multi_config_type mCfg;
  std::vector<uint8_t> mMemory;
  _RTE_multimodal_wa_type mWa;
  uint32_t mLoads = 0, mLoaded = 0;
};

// Walks between the two tiles of a 2 x 1 product in both directions, along the row and
// diagonally across the lattice: the least walking time and its length, the first node in the
// start's tile and the last in the destination's.
TEST_F(TransitEdge, WalkCrossesIntoTheNeighbouringTile) {
  Make(2);
  struct Case_t {
    uint32_t fx, fy, tx, ty;
  };
  for (Case_t const c : {Case_t{0, 1, 4, 1}, Case_t{4, 0, 0, 2}, Case_t{1, 2, 3, 0}, Case_t{3, 1, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << c.fx << "," << c.fy << " -> " << c.tx << "," << c.ty);
    uint32_t const ts = TileOf(c.fx), td = TileOf(c.tx);
    ASSERT_NE(ts, td);
    MDB_rte_goal_type start = Goal(c.fx, c.fy, ts), dest = Goal(c.tx, c.ty, td);
    ASSERT_EQ(Walk(&start, &dest, NodWa(ts), NodWa(td), false), MDB_OK);
    uint32_t metres = 0;
    uint32_t const least = LeastTime(c.fx, c.fy, c.tx, c.ty, rte_multi_speed_cms(mCfg.modeSpeedMph[1]), &metres);
    MDB_rte_multi_sol_type const& sol = *mWa.solutions;
    EXPECT_EQ(sol.solTotalTime, least);
    EXPECT_EQ(sol.solTotalWalk, metres);
    ASSERT_GE(sol.solNodeCount, 2u);
    EXPECT_EQ(sol.solNodes[0].solMapId, mProduct.tiles[ts].mapId);
    EXPECT_EQ(sol.solNodes[0].solRoadNode, start.node_a);
    EXPECT_EQ(sol.solNodes[sol.solNodeCount - 1].solMapId, mProduct.tiles[td].mapId);
    EXPECT_EQ(sol.solNodes[sol.solNodeCount - 1].solRoadNode, dest.node_a);
  }
}

// A row of three tiles: a walk from the first to the last needs the middle tile, which only
// the host's map loader has; its files are closed when the search ends. A map cache of two
// tiles (the ends') is full when the walk reaches the middle tile: 2.
TEST_F(TransitEdge, TheMapLoaderBringsTheMiddleTileAndAFullCacheGives2) {
  Make(3);
  MDB_rte_goal_type start = Goal(0, 1, 0), dest = Goal(6, 1, 2);
  MDB_rte_nod_wa_type* a = NodWa(0);
  MDB_rte_nod_wa_type* b = NodWa(2);
  EXPECT_EQ(Walk(&start, &dest, a, b, false), MDB_NONE) << "without the loader the middle tile is not to be had";
  uint32_t metres = 0;
  uint32_t const least = LeastTime(0, 1, 6, 1, rte_multi_speed_cms(mCfg.modeSpeedMph[1]), &metres);
  uint32_t const files = OpenFiles();
  ASSERT_EQ(Walk(&start, &dest, a, b, true), MDB_OK);
  EXPECT_GT(mLoads, 0u);
  EXPECT_GT(mLoaded, 0u);
  EXPECT_EQ(OpenFiles(), files) << "the loaded tiles are closed";
  MDB_rte_multi_sol_type const& sol = *mWa.solutions;
  EXPECT_EQ(sol.solTotalTime, least);
  EXPECT_EQ(sol.solTotalWalk, metres);
  bool middle = false;
  for (uint32_t i = 0; i < sol.solNodeCount; ++i) middle |= sol.solNodes[i].solMapId == mProduct.tiles[1].mapId;
  EXPECT_TRUE(middle);
  EXPECT_EQ(Walk(&start, &dest, a, b, true, 2), MDB_NO_ROOM);
  EXPECT_EQ(OpenFiles(), files);
}

// The tile-edge step at a border node of the west tile of a 2 x 1 product, with both tiles in
// the map cache: the record into the east tile, the modes, a heading, a node off the border,
// a transit file that does not serve the east tile, and the loader's candidates without
// cache nodes.
TEST_F(TransitEdge, EdgeAdjacencyIntoTheNeighbour) {
  Make(2);
  std::vector<MDB_rte_nod_wa_type*> table(4, nullptr);
  std::vector<RTE_map_cache_node_type> nodes(4);
  RTE_map_cache_type cache{};
  cache.wa_tbl = table.data();
  cache.max_open = 4;
  cache.max_maps = 4;
  MDB_rte_nod_wa_type* west = NodWa(0);
  MDB_rte_nod_wa_type* east = NodWa(1);
  int16_t wi = -1, ei = -1;
  ASSERT_EQ(rte_add_map_with_mem(&cache, west, &wi, 0, nullptr, 24, &nodes[0]), MDB_OK);
  ASSERT_EQ(rte_add_map_with_mem(&cache, east, &ei, 0, nullptr, 24, &nodes[1]), MDB_OK);
  RTE_edge_transit_req_type req;
  req.cache = &cache;
  rte_init_position_factor(&req.factor, mProduct.At(2, 1).lat);
  MDB_rte_node_info_type const border = Node(west, 0, 2, 1);
  uint32_t const across = mProduct.NodeId(mProduct.tiles[1], 2, 1);
  MDB_adj_node_info_type out[2];
  uint8_t cnt = 0;
  MDB_rte_nod_wa_type* found = nullptr;
  ASSERT_EQ(rte_get_edge_adjacency(&border, west, nullptr, &req, &found, out, 2, &cnt), MDB_OK);
  ASSERT_EQ(cnt, 1);
  EXPECT_EQ(found, east);
  EXPECT_EQ(out[0].adj_node, across);
  EXPECT_EQ(out[0].adj_link, kNone);
  EXPECT_EQ(out[0].adj_link_ndx, 0xFF);
  EXPECT_EQ(out[0].dist_m, 0u);
  // Mode 0 answers that a continuation exists; mode 1 converts a goal at one node.
  EXPECT_EQ(rte_get_edge_adjacency(&border, west, nullptr, &req, &found, out, 0, &cnt), MDB_NO_ROOM);
  EXPECT_EQ(cnt, 0);
  EXPECT_EQ(found, east);
  EXPECT_EQ(rte_get_edge_adjacency(&border, west, nullptr, &req, &found, out, 1, &cnt), MDB_OK);
  EXPECT_EQ(cnt, 1);
  // Heading east the tile ahead is found by the border node's own position; heading west the
  // position ahead lies in the west tile alone.
  uint8_t const east_heading = mb::road::ModelHeading(mProduct.At(1, 1), mProduct.At(2, 1));
  uint8_t const west_heading = static_cast<uint8_t>(east_heading ^ 128);
  ASSERT_EQ(rte_get_edge_adjacency(&border, west, &east_heading, &req, &found, out, 2, &cnt), MDB_OK);
  EXPECT_EQ(cnt, 1);
  EXPECT_EQ(out[0].adj_node, across);
  EXPECT_EQ(rte_get_edge_adjacency(&border, west, &west_heading, &req, &found, out, 2, &cnt), MDB_NONE);
  // Off the border.
  MDB_rte_node_info_type const inner = Node(west, 0, 1, 1);
  EXPECT_EQ(rte_get_edge_adjacency(&inner, west, nullptr, &req, &found, out, 2, &cnt), MDB_NONE);
  EXPECT_EQ(found, nullptr);
  // A transit file that serves the west tile only, then both.
  unt_transit_fixture::TransitFolder_t transit;
  tt::File_t file = tt::SampleTimetable();
  file.maps = {mProduct.tiles[0].mapId};
  ASSERT_EQ(transit.Open(file), MDB_OK);
  req.transit = &transit.wa;
  EXPECT_EQ(rte_get_edge_adjacency(&border, west, nullptr, &req, &found, out, 2, &cnt), MDB_NONE);
  file.maps = {mProduct.tiles[0].mapId, mProduct.tiles[1].mapId};
  for (tt::Stop_t& s : file.stops) s.map = 0;
  ASSERT_EQ(transit.Open(file), MDB_OK);
  EXPECT_EQ(rte_get_edge_adjacency(&border, west, nullptr, &req, &found, out, 2, &cnt), MDB_OK);
  req.transit = nullptr;

  // Without cache nodes the loader's candidates are searched; the one found is the caller's.
  std::vector<MDB_rte_nod_wa_type> buf(4);
  RTE_map_cache_type bare{};
  bare.map_buf = buf.data();
  bare.max_maps = 4;
  bare.max_buf_maps = 4;
  req.cache = &bare;
  EXPECT_EQ(rte_get_edge_adjacency(&border, west, nullptr, &req, &found, out, 2, &cnt), MDB_NONE) << "no loader";
  req.map_cb = &TransitEdge::Load;
  req.map_ud = this;
  uint32_t const files = OpenFiles();
  ASSERT_EQ(rte_get_edge_adjacency(&border, west, nullptr, &req, &found, out, 2, &cnt), MDB_OK);
  EXPECT_EQ(mLoaded, 2u) << "both tiles hold the border";
  ASSERT_EQ(cnt, 1);
  EXPECT_EQ(out[0].adj_node, across);
  ASSERT_TRUE(found >= buf.data() && found < buf.data() + buf.size());
  EXPECT_EQ(found->map_id, mProduct.tiles[1].mapId);
  MDB_close_rte_nod_work_area(found);
  EXPECT_EQ(OpenFiles(), files) << "the candidate not chosen is closed";
  // Without a buffer size a cache with no room left loads nothing.
  bare.max_buf_maps = 0;
  bare.map_cnt = 4;
  EXPECT_EQ(rte_get_edge_adjacency(&border, west, nullptr, &req, &found, out, 2, &cnt), MDB_NONE);
  EXPECT_EQ(mLoaded, 2u);
}

// The sample timetable's stops split over three maps (stop 0; stops 1-2; stops 3-5): a ride
// from stop 0 to stop 3 along line A passes the middle map's stops, whose tile neither end
// stands on. Without the host's map loader those stops are passed over (no route); with it
// the journey is the one of the single-map timetable, and the loaded tile is closed after.
TEST(TransitEdgeTargets, AStopInAMapOfNoEndNeedsTheMapLoader) {
  tt::File_t model = tt::SampleTimetable();
  uint32_t const maps[3] = {0x00A1B2C3, 0x00A1B2C4, 0x00A1B2C5};
  auto const single = model;
  model.maps = {maps[0], maps[1], maps[2]};
  uint32_t const stop_map[6] = {0, 1, 1, 2, 2, 2};
  for (uint32_t i = 0; i < 6; ++i) model.stops[i].map = stop_map[i];
  for (tt::Access_t& a : model.accesses) a.map = stop_map[a.stop];
  // The middle map's routing graph: a street of two nodes.
  mb::road::Graph_t g;
  g.nodes = {mb::road::Node_t{model.stops[1].lat, model.stops[1].lon, {}},
             mb::road::Node_t{model.stops[2].lat, model.stops[2].lon, {}}};
  mb::road::Link_t k;
  k.from = 0, k.to = 1, k.netId = 10;
  k.fromHeading = mb::road::ModelHeading(g.nodes[0], g.nodes[1]);
  k.toHeading = mb::road::ModelHeading(g.nodes[1], g.nodes[0]);
  k.length = mb::road::ModelLength(g.nodes[0], g.nodes[1]) / 256 * 256;
  g.links = {k};
  mb::TileFolder_t roads;
  mb::Tile_t tile;
  tile.name = "MIDDLE";
  tile.nodHeaderLength = 127;
  mb::Built_t built = mb::Build(tile);
  built.Truncate(".NOD", 0);
  built.Patch(".NOD", 0, mb::road::BuildNod(g).nod);
  roads.Place(built);
  struct Loader_t {
    mb::TileFolder_t* folder;
    std::string name;
    uint32_t map_id;
    uint32_t calls = 0;
  } loader{&roads, built.Name(), maps[1]};
  auto const load = [](scposn_type const*, RTE_map_cache_node_type*, MDB_rte_nod_wa_type* buf, uint8_t max, uint16_t,
                       void* user) -> uint8_t {
    auto* l = static_cast<Loader_t*>(user);
    ++l->calls;
    if (max == 0) return 0;
    buf[0] = MDB_rte_nod_wa_type{};
    if (MDB_open_nod_file(&buf[0].nod, l->name.c_str(), l->folder->Host(), nullptr, 0) != 0) return 0;
    buf[0].map_id = l->map_id;
    buf[0].wa_flags = 3;  // its own files, closed by the search after use
    return 1;
  };
  auto const journey = [&](tt::File_t const& file, uint32_t start_map, uint32_t dest_map, bool with_loader,
                           uint32_t* total, bool* middle) {
    unt_transit_fixture::TransitFolder_t transit;
    EXPECT_EQ(transit.Open(file), MDB_OK);
    _MDB_rte_multi_config_type cfg;
    date_type const monday{12, 21, 2026};
    time_type const six{6, 0, 0};
    MDB_rte_multi_init_config(&cfg, &monday, &six);
    auto const goal = [&](uint32_t stop, uint32_t map) {
      MDB_rte_goal_type r;
      r.posn = scposn_type{file.stops[stop].lat, file.stops[stop].lon};
      r.node_a = stop + 1, r.node_b = kNone, r.lnk = kNone, r.map_id = map, r.flags = 0x4000002u;
      return r;
    };
    MDB_rte_goal_type start = goal(0, start_map), dest = goal(3, dest_map);
    std::vector<uint8_t> memory(1024 * 1024);
    _RTE_multimodal_wa_type wa;
    wa.memBlock = memory.data();
    wa.memSize = static_cast<uint32_t>(memory.size());
    wa.startGoal = &start, wa.destGoal = &dest;
    wa.config = &cfg;
    wa.transitFileCb = [](void*, uint32_t const*, _MDB_multi_nod_wa_type* w, uint8_t, uint8_t* opened,
                          void* user) -> unsigned {
      *opened = 0;
      if (unsigned const s = static_cast<unt_transit_fixture::TransitFolder_t*>(user)->OpenInto(w)) return s;
      *opened = 1;
      return MDB_OK;
    };
    wa.transitFileUser = &transit;
    if (with_loader) wa.mapOpenCb = load, wa.mapOpenUser = &loader;
    unsigned const s = RTE_multimodal_calc(&wa);
    if (s == MDB_OK) {
      *total = wa.solutions->solTotalTime;
      *middle = false;
      for (uint32_t i = 0; i < wa.solutions->solNodeCount; ++i) *middle |= wa.solutions->solNodes[i].solMapId == maps[1];
    }
    MDB_close_multimodal_wa(&wa.transitWa);
    return s;
  };
  uint32_t expected = 0, total = 0;
  bool middle = false;
  ASSERT_EQ(journey(single, single.maps[0], single.maps[0], false, &expected, &middle), MDB_OK);
  EXPECT_EQ(journey(model, maps[0], maps[2], false, &total, &middle), MDB_NONE);
  uint32_t const files = OpenFiles();
  ASSERT_EQ(journey(model, maps[0], maps[2], true, &total, &middle), MDB_OK);
  EXPECT_GT(loader.calls, 0u);
  EXPECT_EQ(total, expected);
  EXPECT_TRUE(middle) << "the ride passes the middle map's stops";
  EXPECT_EQ(OpenFiles(), files);
}

// REPRO
// A road node of a guided journey: its tile, lattice position and manoeuvre.
struct Guided_t {
  uint32_t tile, gx, gy;
  uint8_t mnvr;
  bool operator==(Guided_t const& o) const {
    return tile == o.tile && gx == o.gx && gy == o.gy && mnvr == o.mnvr;
  }
};
std::ostream& operator<<(std::ostream& os, Guided_t const& g) {
  return os << "tile " << g.tile << " (" << g.gx << "," << g.gy << ") " << unsigned{g.mnvr};
}

// A walk-only journey through the transit routing entry, with its guidance: 0 and the road
// nodes in route order, or the entry's result.
unsigned TransitEdge::Guide(MDB_rte_goal_type const& start, MDB_rte_goal_type const& dest, bool loader,
                            std::vector<Guided_t>* out) {
  date_type const monday{12, 21, 2026};
  time_type const six{6, 0, 0};
  MDB_rte_multi_init_config(&mCfg, &monday, &six);
  for (uint32_t m = 2; m <= 10; ++m) mCfg.modeWeight[m] = 255;
  MDB_rte_srch_wa_type srch;
  MDB_init_rte_srch_wa(&srch);
  mMemory.assign(1024 * 1024, 0);
  srch.buf = mMemory.data();
  srch.buf_size = mMemory.size();
  srch.transit_cfg = &mCfg;
  srch.aux_cb = [](void*, uint32_t const*, _MDB_multi_nod_wa_type*, uint8_t, uint8_t* opened, void*) -> unsigned {
    *opened = 0;  // no transit data
    return MDB_OK;
  };
  MDB_rte_cfg_type road;
  MDB_init_route_config(&road);
  srch.cfg = &road;
  if (loader) srch.map_nod_cb = &TransitEdge::Load, srch.map_nod_ud = this;
  srch.start_goal = start, srch.dest_goal = dest;
  srch.start_posn = start.posn, srch.goal_posn = dest.posn;
  // The entry closes the ends' work areas.
  uint32_t const first = mProduct.tiles[0].mapId;
  EXPECT_EQ(MDB_open_rte_nod_work_area(mMaps.at(start.map_id - first).get(), &srch.start_nod_wa, 1, 1), 0u);
  EXPECT_EQ(MDB_open_rte_nod_work_area(mMaps.at(dest.map_id - first).get(), &srch.goal_nod_wa, 1, 1), 0u);
  if (unsigned const s = rte_multimodal_route(&srch, KeepEnds, nullptr)) return s;
  out->clear();
  MDB_rte_multi_sol_type const& sol = *srch.transit_sols;
  for (uint32_t i = 0; i < sol.solNodeCount; ++i) {
    _MDB_rte_multi_sol_node_type const& n = sol.solNodes[i];
    EXPECT_EQ(n.solTransitId, kNone);
    uint32_t const t = n.solMapId - first;
    mb::road::ProductTile_t const& tile = mProduct.tiles.at(t);
    Guided_t g{t, kNone, kNone, n.solManeuver};
    for (uint32_t k = 0; k < tile.nodeIds.size(); ++k)
      if (tile.nodeIds[k] == n.solRoadNode) g.gx = tile.gx[k], g.gy = tile.gy[k];
    out->push_back(g);
  }
  return MDB_OK;
}

// A walk from (1, 0) north to (1, 1), east across the border of a 2 x 1 product to (3, 1) and
// north to (3, 2) gets its guidance: a right turn in the west tile, a left turn in the east
// tile, and at the border the tile change between two tiles of one series (map jump of kind
// 0). The same walk on one tile of 5 x 5 lattice nodes at the same places, where no border
// lies, has the same manoeuvres. Without link records in the tiles (as the lattice product
// has them by default) the manoeuvre builder's link reads answer 3, inside one tile as well.
TEST_F(TransitEdge, AWalkAcrossTheBorderGetsItsGuidance) {
  uint8_t const jump = RTE_MNVR_JUMP_FIRST;  // kind 0 in bits 5-7
  std::vector<Guided_t> across, one;
  Make(2);
  EXPECT_EQ(Guide(OnLink(1, 0, 1, 1, 0), OnLink(3, 2, 4, 2, 1), false, &across), MDB_NONE)
      << "tiles without link records";
  Unmake();
  Make(2, 3, 201, true);
  ASSERT_EQ(Guide(OnLink(1, 0, 1, 1, 0), OnLink(3, 2, 4, 2, 1), false, &across), MDB_OK);
  std::vector<Guided_t> const want = {{0, 1, 1, RTE_MNVR_RIGHT}, {0, 2, 1, jump},
                                      {1, 2, 1, RTE_MNVR_NONE},  {1, 3, 1, RTE_MNVR_LEFT},
                                      {1, 3, 2, RTE_MNVR_RIGHT}};
  EXPECT_EQ(across, want);
  Unmake();
  Make(1, 5, 301, true);
  ASSERT_EQ(Guide(OnLink(1, 0, 1, 1, 0), OnLink(3, 2, 4, 2, 0), false, &one), MDB_OK);
  std::vector<Guided_t> without_border;
  for (Guided_t g : across) {
    if (g.mnvr == jump) continue;
    g.tile = 0;
    without_border.push_back(g);
  }
  EXPECT_EQ(one, without_border);
}

// A walk along a row of three tiles crosses the middle one, which neither end stands on: the
// host's map loader brings it for the search and again for the guidance, and its files are
// closed after. Without the loader's tile for the guidance the manoeuvre builder would not
// find the middle tile's nodes (1).
TEST_F(TransitEdge, GuidanceOfAWalkThroughATileOfNoEnd) {
  Make(3, 3, 101, true);
  std::vector<Guided_t> nodes;
  uint32_t const files = OpenFiles();
  ASSERT_EQ(Guide(OnLink(1, 0, 1, 1, 0), OnLink(5, 2, 6, 2, 2), true, &nodes), MDB_OK);
  EXPECT_EQ(OpenFiles(), files) << "the loaded tile is closed";
  uint8_t const jump = RTE_MNVR_JUMP_FIRST;
  std::vector<Guided_t> turns;
  bool middle = false;
  for (Guided_t const& g : nodes) {
    middle |= g.tile == 1;
    if (g.mnvr != RTE_MNVR_NONE && g.mnvr != jump) turns.push_back(g);
  }
  EXPECT_TRUE(middle);
  // North, east along row 1, north and east along row 2: right, left and right, whichever
  // node of row 1 the walk leaves it at.
  ASSERT_EQ(turns.size(), 3u);
  EXPECT_EQ(turns[0], (Guided_t{0, 1, 1, RTE_MNVR_RIGHT}));
  EXPECT_EQ(turns[1].mnvr, RTE_MNVR_LEFT);
  EXPECT_EQ(turns[1].gy, 1u);
  EXPECT_EQ(turns[2].mnvr, RTE_MNVR_RIGHT);
  EXPECT_EQ(turns[2].gx, turns[1].gx);
  EXPECT_EQ(turns[2].gy, 2u);
}

// A ride from a stop in the first tile of a row of three to a stop in the middle tile, then a
// walk from that stop's access at lattice node (3, 1) east across the border to the
// destination in the last tile. The middle tile, where the walk starts, is neither end's:
// the guidance asks the host's map loader for it at the position of the access the walk
// leaves, and closes it after; without that tile its walking piece would answer 1.
TEST_F(TransitEdge, AWalkAfterAStopInATileOfNoEndGetsItsGuidance) {
  // The middle tile's graph: access record 0 on lattice node (3, 1), 7 m off the road.
  auto const dress = [](mb::road::ProductTile_t const& t, mb::road::Graph_t& g) {
    if (t.col != 1) return;
    for (uint32_t i = 0; i < t.gx.size(); ++i) {
      if (t.gx[i] != 3 || t.gy[i] != 1) continue;
      g.accessRecords = {mb::road::AccessRecord_t{0x04, i, 0, 7, 0, g.nodes[i].lat + 512, g.nodes[i].lon}};
      g.nodeAccesses[i] = {0};
    }
  };
  Make(3, 3, 101, true, dress);
  // Stop 0 in the first tile, stop 1 (with its access) in the middle one, a line between them
  // every 10 minutes.
  tt::File_t file;
  file.segmentLayout = 0x04;
  file.maps = {mProduct.tiles[0].mapId, mProduct.tiles[1].mapId, mProduct.tiles[2].mapId};
  tt::Stop_t first, second;
  first.lat = mProduct.At(1, 1).lat + 256, first.lon = mProduct.At(1, 1).lon, first.poiKey = 10, first.map = 0;
  second.lat = mProduct.At(3, 1).lat + 512, second.lon = mProduct.At(3, 1).lon + 256, second.poiKey = 20, second.map = 1;
  tt::Segment_t ride;
  ride.flags = tt::kSegSchedule, ride.target = 1, ride.strand = 0, ride.mode = 2, ride.value = 2, ride.schedule = 0;
  first.forward = {ride};
  ride.target = 0;
  second.reverse = {ride};
  tt::Segment_t out;
  out.flags = tt::kSegAccess | tt::kSegWalk, out.target = 0, out.mode = 1, out.value = 60;
  second.forward = {out};
  file.stops = {first, second};
  file.labels = {"Line A", "City Transit", "Metro Co"};
  file.systems = {tt::System_t{{{1, 1}}, tt::kNone}};
  file.companies = {tt::Company_t{{{1, 2}}, false, {}}};
  tt::Line_t line;
  line.type = 3, line.names = {{1, 0}}, line.system = 0, line.company = 0;
  file.lines = {line};
  file.strands = {tt::Strand_t{0, {0, 1}}};
  tt::Schedule_t every10;
  every10.intervals = {tt::Interval_t{0x7F, 360, 12, 10}};
  file.schedules = {every10};
  tt::Access_t access;
  access.flags = 0x01, access.stop = 1, access.cost = 30, access.map = 1;
  access.lat = mProduct.At(3, 1).lat + 512, access.lon = mProduct.At(3, 1).lon;
  file.accesses = {access};
  unt_transit_fixture::TransitFolder_t transit;
  ASSERT_EQ(transit.Open(file), MDB_OK);

  date_type const monday{12, 21, 2026};
  time_type const six{6, 0, 0};
  MDB_rte_multi_init_config(&mCfg, &monday, &six);
  MDB_rte_goal_type start;
  start.posn = scposn_type{first.lat, first.lon};
  start.node_a = 1, start.node_b = kNone, start.lnk = kNone, start.map_id = mProduct.tiles[0].mapId;
  start.flags = 0x4000002u;  // standing on stop 0
  MDB_rte_goal_type const dest = OnLink(5, 1, 6, 1, 2);
  auto const route = [&](MDB_rte_srch_wa_type* srch) {
    MDB_init_rte_srch_wa(srch);
    mMemory.assign(1024 * 1024, 0);
    srch->buf = mMemory.data();
    srch->buf_size = mMemory.size();
    srch->transit_cfg = &mCfg;
    srch->aux_cb = [](void*, uint32_t const*, _MDB_multi_nod_wa_type* w, uint8_t, uint8_t* opened,
                      void* user) -> unsigned {
      *opened = 0;
      if (unsigned const s = static_cast<unt_transit_fixture::TransitFolder_t*>(user)->OpenInto(w)) return s;
      *opened = 1;
      return MDB_OK;
    };
    srch->aux_ud = &transit;
    srch->map_nod_cb = &TransitEdge::Load, srch->map_nod_ud = this;
    srch->start_goal = start, srch->dest_goal = dest;
    srch->start_posn = start.posn, srch->goal_posn = dest.posn;
    EXPECT_EQ(MDB_open_rte_nod_work_area(mMaps.at(0).get(), &srch->start_nod_wa, 1, 1), 0u);
    EXPECT_EQ(MDB_open_rte_nod_work_area(mMaps.at(2).get(), &srch->goal_nod_wa, 1, 1), 0u);
    return rte_multimodal_route(srch, KeepEnds, nullptr);
  };
  uint32_t const files = OpenFiles();
  MDB_rte_srch_wa_type srch;
  ASSERT_EQ(route(&srch), MDB_OK);
  EXPECT_EQ(OpenFiles(), files) << "the loaded tile is closed";
  ASSERT_NE(srch.transit_sols, nullptr);
  MDB_rte_multi_sol_type const& sol = *srch.transit_sols;
  // Board at stop 0, alight at stop 1, leave through the access, then the walk: the first
  // road node in the middle tile, the border, and the destination's node in the last tile.
  std::vector<Guided_t> walk;
  std::vector<uint8_t> kinds;
  for (uint32_t i = 0; i < sol.solNodeCount; ++i) {
    _MDB_rte_multi_sol_node_type const& n = sol.solNodes[i];
    if (n.solTransitId != kNone) {
      EXPECT_TRUE(walk.empty()) << "no transit after the walk";
      kinds.push_back(n.solGuideFlags & 15u);
      continue;
    }
    uint32_t const t = n.solMapId - mProduct.tiles[0].mapId;
    mb::road::ProductTile_t const& tile = mProduct.tiles.at(t);
    Guided_t g{t, kNone, kNone, static_cast<uint8_t>(n.solManeuver & 31u)};
    for (uint32_t k = 0; k < tile.nodeIds.size(); ++k)
      if (tile.nodeIds[k] == n.solRoadNode) g.gx = tile.gx[k], g.gy = tile.gy[k];
    walk.push_back(g);
  }
  EXPECT_EQ(kinds, (std::vector<uint8_t>{kRteGuideBoard, kRteGuideAlight, kRteGuideLeave}));
  ASSERT_GE(walk.size(), 2u);
  EXPECT_EQ(walk.front().tile, 1u);
  EXPECT_EQ(walk.front().gx, 3u);
  EXPECT_EQ(walk.front().gy, 1u);
  EXPECT_EQ(walk.back().tile, 2u);
  EXPECT_EQ(walk.back().gx, 5u);
}

// Two towns of the route tests' grid of streets, each built into a tile of its own, the second
// 0x300 units east of the first (tiles hold positions in 256-unit steps): map 101 (product 3) has no transit data, map 201 (product 5) has a
// transit file that lists it. The host offers map 101 first (and, when asked, map 101's tile
// once more as a base map, id 901). The entry locates both ends itself over the maps the host
// offers.
class TransitEnds : public ::testing::Test {
 protected:
  static constexpr int32_t kLat = 0x10000000, kLon = 0x08000000, kStep = 0x4000;
  struct Town_t {
    Town_t(int32_t lon, uint32_t number) : grid(kLat, lon, kStep), number(number) {}
    // Built twice: the second build's subdivision names the links by their road references.
    void Build() {
      ASSERT_EQ(folder.Open(grid.Build(road, nullptr, number)), MDB_OK);
      ASSERT_TRUE(mb::routegrid::RoadRefs(&folder.Area(), road.netIds, refs));
      mb::Built_t const built = grid.Build(road, &refs, number);
      name = built.Name();
      ASSERT_EQ(folder.Open(built), MDB_OK);
      mapId = folder.Area().map_id;
      MDB_close(&folder.Area());
    }
    mb::routegrid::Grid_t grid;
    uint32_t number;
    mb::linkgeo::RoadTile_t road;
    mb::Bytes refs;
    mb::TileFolder_t folder;
    std::string name;
    uint32_t mapId = 0;
  };
  void SetUp() override {
    mPlain.Build();
    mTransit.Build();
    ASSERT_NE(mPlain.mapId, mTransit.mapId);
    tt::File_t file = tt::SampleTimetable();
    file.maps = {mTransit.mapId};
    ASSERT_EQ(mFile.Open(file), MDB_OK);
    date_type const monday{12, 21, 2026};
    time_type const six{6, 0, 0};
    MDB_rte_multi_init_config(&mCfg, &monday, &six);
    for (uint32_t m = 2; m <= 10; ++m) mCfg.modeWeight[m] = 255;  // on foot
    MDB_init_route_config(&mRoad);
    MDB_init_rte_srch_wa(&mSrch);
    mMemory.assign(1024 * 1024, 0);
    mSrch.buf = mMemory.data();
    mSrch.buf_size = mMemory.size();
    mSrch.cfg = &mRoad;
    mSrch.start_radius = 500;
    mSrch.map_enum_cb = &TransitEnds::Enumerate;
    mSrch.map_enum_ud = this;
    mSrch.transit_cfg = &mCfg;
    mSrch.aux_cb = &TransitEnds::OpenTransit;
    mSrch.aux_ud = this;
    // The start 0x100 units west of map 101's second street north (0x400 west of map 201's),
    // between the first two rows; the goal 0x100 units east of map 201's, between the last two
    // rows.
    mb::road::Node_t const s = mPlain.grid.nodes[1], g = mTransit.grid.nodes[9];
    mSrch.start_posn = scposn_type{s.lat + 0x1000, s.lon - 0x100};
    mSrch.goal_posn = scposn_type{g.lat - 0x1000, g.lon + 0x100};
  }

  static MDB_rte_map_info_type Info(Town_t& t, uint32_t map_id, uint16_t product_id, uint8_t is_base) {
    MDB_rte_map_info_type info =
        mb::routegrid::TownMapInfo(map_id, t.folder.Host(), t.name, kLat, t.grid.lon, 0x100000);
    info.product_id = product_id;
    info.family_id = 0x0102;
    info.is_base = is_base;
    return info;
  }
  static uint8_t Enumerate(uint8_t first, MDB_rte_map_info_type* info, MDB_bbox_type const*, MDB_bbox_type const*,
                           MDB_rte_cfg_type const*, void* ud) {
    auto* self = static_cast<TransitEnds*>(ud);
    if (first) self->mOffered = 0;
    switch (self->mOffered++) {
      case 0: *info = Info(self->mPlain, self->mPlain.mapId, 3, 0); return 0;
      case 1: *info = Info(self->mTransit, self->mTransit.mapId, 5, 0); return 0;
      case 2: if (!self->mWithBase) return 1; *info = Info(self->mPlain, 901, 1, 1); return 0;
      default: return 1;
    }
  }
  // The transit file of map 201; the other maps have none.
  static unsigned OpenTransit(void*, uint32_t const* map_id, _MDB_multi_nod_wa_type* wa, uint8_t, uint8_t* opened,
                              void* user) {
    auto* self = static_cast<TransitEnds*>(user);
    *opened = 0;
    if (*map_id != self->mTransit.mapId) return MDB_OK;
    if (unsigned const s = self->mFile.OpenInto(wa)) return s;
    *opened = 1;
    return MDB_OK;
  }

  Town_t mPlain{kLon, 101}, mTransit{kLon + 0x300, 201};
  unt_transit_fixture::TransitFolder_t mFile;
  _MDB_rte_multi_config_type mCfg;
  MDB_rte_cfg_type mRoad{};
  MDB_rte_srch_wa_type mSrch;
  std::vector<uint8_t> mMemory;
  uint32_t mOffered = 0;
  bool mWithBase = false;
};

// The start lies nearer map 101's roads, and map 101 comes first in the host's order and by
// product, yet the map with transit data is tried first and keeps both ends: the journey
// walks in map 201 only. With a base map among the candidates, its work area at the head of
// the buffer is left alone by the search and closed with its files at the end.
TEST_F(TransitEnds, TheMapWithTransitDataIsChosenForBothEnds) {
  for (bool const base : {false, true}) {
    SCOPED_TRACE(base ? "with a base map" : "without a base map");
    mWithBase = base;
    uint32_t const files = OpenFiles();
    _MDB_rte_multi_config_type const before = mCfg;
    ASSERT_EQ(MDB_multimodal_route(&mSrch), MDB_OK);
    EXPECT_EQ(OpenFiles(), files) << "every map and graph the set-up opened is closed";
    EXPECT_EQ(std::memcmp(&before, &mCfg, sizeof mCfg), 0);
    EXPECT_EQ(mSrch.start_goal.map_id, mTransit.mapId);
    EXPECT_EQ(mSrch.dest_goal.map_id, mTransit.mapId);
    ASSERT_GE(mSrch.transit_sol_cnt, 1);
    MDB_rte_multi_sol_type const& sol = *mSrch.transit_sols;
    // Along the street through node 5, the one road node between the two ends' links.
    ASSERT_EQ(sol.solNodeCount, 1u);
    EXPECT_EQ(sol.solNodes[0].solRoadNode, mb::road::BuildNod(*mTransit.road.tile.roadGraph).nodeIds[5]);
    for (uint32_t i = 0; i < sol.solNodeCount; ++i) {
      EXPECT_EQ(sol.solNodes[i].solTransitId, kNone);
      EXPECT_EQ(sol.solNodes[i].solMapId, mTransit.mapId) << i;
    }
    // The solutions lie in the block past the base map's work area.
    if (base) {
      EXPECT_GE(reinterpret_cast<uint8_t const*>(mSrch.transit_sols), mMemory.data() + rte_base_wa_size());
    }
  }
}

// No map near the goal: the set-up's 6 comes back, the start's graph is closed and the
// caller's transit configuration is as it was.
TEST_F(TransitEnds, AGoalWithoutAMapGivesTheSetUpsCode) {
  mSrch.goal_posn.lat += 0x400000;
  mCfg.maxWalkDistance = 13000;
  _MDB_rte_multi_config_type const before = mCfg;
  uint32_t const files = OpenFiles();
  EXPECT_EQ(MDB_multimodal_route(&mSrch), kRteGoalNotFound);
  EXPECT_EQ(OpenFiles(), files);
  EXPECT_EQ(std::memcmp(&before, &mCfg, sizeof mCfg), 0);
  EXPECT_EQ(mSrch.transit_sols, nullptr);
}

// The goal at a walking piece's end: the road node's position snapped onto the network of a
// town tile (streets with their lines), only the lines of the node's link asked. At node 5,
// where four streets meet at distance 0, each street's link gives the goal on that link's
// own line, standing on the node. Without the tile's map, or for a link the tile lacks, the
// goal stands at the node with no line; a stop is no road node.
TEST(TransitGuidanceGoal, APieceEndsGoalIsSnappedOntoItsOwnLink) {
  constexpr int32_t kLat = 0x10000000, kLon = 0x08000000;
  mb::routegrid::Grid_t grid{kLat, kLon, 0x4000};
  mb::linkgeo::RoadTile_t road;
  mb::TileFolder_t folder;
  mb::Bytes refs;
  ASSERT_EQ(folder.Open(grid.Build(road, nullptr)), MDB_OK);
  ASSERT_TRUE(mb::routegrid::RoadRefs(&folder.Area(), road.netIds, refs));
  ASSERT_EQ(folder.Open(grid.Build(road, &refs)), MDB_OK);
  MDB_work_area_tag_type* map = &folder.Area();
  std::vector<uint32_t> const ids = mb::road::BuildNod(*road.tile.roadGraph).nodeIds;
  MDB_rte_nod_wa_type nod;
  ASSERT_EQ(MDB_open_rte_nod_work_area(map, &nod, 1, 1), 0u);
  uint32_t const centre = grid.Index(1, 1), here = ids[centre];
  uint32_t links = 0;
  std::set<uint32_t> lines;  // the street lines snapped onto
  MDB_uline_type line;
  MDB_rte_goal_type goal;
  _MDB_rte_multi_sol_node_type n;
  n.solRoadNode = here, n.solMapId = map->map_id;
  for (uint32_t k = 0; k < grid.links.size(); ++k) {
    uint32_t const a = grid.links[k].nodes.front(), b = grid.links[k].nodes.back();
    if (a != centre && b != centre) continue;
    SCOPED_TRACE(testing::Message() << "link " << a << "-" << b);
    ++links;
    n.solLink = road.netIds[k];
    ASSERT_EQ(create_goal(&nod, map, &n, &line, &goal), MDB_OK);
    EXPECT_EQ(goal.lnk, road.netIds[k]);
    // On the node: its end of the link at distance 0, the whole link to the other end.
    bool const at_a = goal.node_a == here;
    EXPECT_TRUE(at_a || goal.node_b == here);
    EXPECT_EQ(at_a ? goal.dist_a : goal.dist_b, 0u);
    EXPECT_GT(at_a ? goal.dist_b : goal.dist_a, 0u);
    EXPECT_NE(goal.flags & (at_a ? kMdbGoalUseA : kMdbGoalUseB), 0u) << "the node's end is usable";
    EXPECT_EQ(goal.map_id, map->map_id);
    lines.insert(goal.line_id);
    ASSERT_EQ(create_goal(&nod, nullptr, &n, &line, &goal), MDB_OK);
    EXPECT_EQ(goal.node_a, here);
    EXPECT_EQ(goal.node_b, kNone);
    EXPECT_EQ(goal.lnk, road.netIds[k]);
  }
  EXPECT_EQ(links, 4u);
  EXPECT_EQ(lines.size(), 4u) << "each link's own line";
  n.solLink = 0xABCDE0;
  ASSERT_EQ(create_goal(&nod, map, &n, &line, &goal), MDB_OK);
  EXPECT_EQ(goal.node_a, here);
  EXPECT_EQ(goal.node_b, kNone);
  n.solTransitId = 1;
  EXPECT_EQ(create_goal(&nod, map, &n, &line, &goal), MDB_FAIL);
  MDB_close_rte_nod_work_area(&nod);
}

}  // namespace unt_transit_edge_test
