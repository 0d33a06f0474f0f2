// Routes across the tiles of a product: a lattice of roads over 3 x 3 tiles whose shared
// border nodes are listed in each tile's edge-node table. The route finder starts in one
// corner tile, walks from tile to tile through the border nodes (the tiles beyond the ends'
// come from the host's map loader) under a limit of two open routing graphs, and its cost
// is compared with a Dijkstra of Boost.Graph over the product's lattice. Over 2 x 2 tiles,
// fastest routes with and without a partition heuristic file cost what a Dijkstra over the
// lattice's link times gives, also where they run along a border through the corner where
// the four tiles meet.
#include <gtest/gtest.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "MDB_Frame.h"
#include "MDB_HostPort.h"
#include "MDB_NearestLines.h"
#include "MDB_NodeAccess.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteEnds.h"
#include "MDB_RouteRecord.h"
#include "MDB_Tile.h"
#include "RTE_Avoidance.h"
#include "RTE_MapCache.h"
#include "RTE_RouteFinder.h"
#include "RTE_WorkArea.h"
#include "TLX_MapHost.h"
#include "TLX_MapProduct.h"
#include "TLX_RoadProduct.h"
#include "TLX_TestFolder.h"
#include "TLX_PpdFile.h"
#include "UNT_LinkCostConfig.h"
#include "UNT_PpdFiles.h"

namespace unt_product_route_test {

namespace mb = tlx::mapbuild;
constexpr uint32_t X = 0xFFFFFFFF;
constexpr uint32_t kSide = 6;  // nodes along a tile's side
constexpr uint32_t kSpan = kSide - 1;

uint32_t Metres(uint32_t units) { return static_cast<uint32_t>(((uint64_t{units} * 40076594u >> 31) + 1) >> 1); }

class ProductRoute_t : public ::testing::Test {
 public:
  // Tiles along each side of the product.
  virtual uint32_t Tiles() const { return 3; }
  uint32_t TileCount() const { return Tiles() * Tiles(); }
  uint32_t Lattice() const { return Tiles() * kSpan + 1; }

  void SetUp() override {
    mProduct = mb::road::GridRoadProduct(Tiles(), Tiles(), kSide, 7, 0x0102, 101, 0x30, true);
    mProduct.Write(mFolder.Path().string());
    mHost = mb::BundleHost(mFolder.Path());
    for (auto const& t : mProduct.tiles) {
      auto* map = new MDB_work_area_tag_type;
      MDB_create_work_area(map);
      mMaps.emplace_back(map);
      ASSERT_EQ(MDB_open(map, mb::ImageName(t.mapId).c_str(), nullptr, mHost.Get()), 0u);
    }
    unt_link_cost_config::LinkCostOnly(&mCfg);
    mCfg.map_slot_cnt = static_cast<uint8_t>(TileCount());
    mCfg.map_cache_cap2 = 2;  // two routing graphs open at a time
    mCfg.maps_cached = 4;
  }
  void TearDown() override {
    for (auto& wa : mEnds) MDB_close_rte_nod_work_area(wa.get());
    for (auto& map : mMaps) {
      MDB_close(map.get());
      MDB_destroy_work_area(map.get());
    }
  }

  mb::road::ProductTile_t const& T(uint32_t i) const { return mProduct.tiles[i]; }

  // The host's map loader: a routing graph for every tile whose box holds the position.
  static uint8_t Load(scposn_type const* posn, RTE_map_cache_node_type*, MDB_rte_nod_wa_type* buf, uint8_t max,
                      uint16_t, void* ud) {
    auto* self = static_cast<ProductRoute_t*>(ud);
    ++self->mLoads;
    uint8_t n = 0;
    for (uint32_t i = 0; i < self->TileCount() && n < max; ++i) {
      mb::road::Node_t const sw = self->mProduct.At(T(self, i).col * kSpan, T(self, i).row * kSpan);
      mb::road::Node_t const ne = self->mProduct.At((T(self, i).col + 1) * kSpan, (T(self, i).row + 1) * kSpan);
      if (posn->lat < sw.lat || posn->lat > ne.lat || posn->lon < sw.lon || posn->lon > ne.lon) continue;
      buf[n] = MDB_rte_nod_wa_type{};
      if (MDB_open_rte_nod_work_area(self->mMaps[i].get(), &buf[n], 1, 1) == 0) ++n;
    }
    return n;
  }
  static mb::road::ProductTile_t const& T(ProductRoute_t const* self, uint32_t i) { return self->mProduct.tiles[i]; }

  // The network link id of the lattice link from (gx, gy) east (or north) inside tile i.
  uint32_t LinkId(uint32_t i, uint32_t gx, uint32_t gy, bool east) const {
    uint32_t const x = gx - T(i).col * kSpan, y = gy - T(i).row * kSpan;
    uint32_t const from = y * kSide + x, to = east ? from + 1 : from + kSide;
    for (mb::road::Link_t const& k : T(i).links)
      if (k.from == from && k.to == to) return k.netId;
    return X;
  }

  // An end at lattice node (gx, gy) of tile i, on the link east from it.
  MDB_rte_goal_type End(uint32_t i, uint32_t gx, uint32_t gy) const {
    MDB_rte_goal_type e;
    mdb_initialize_goal_type(&e, T(i).mapId);
    e.node_a = mProduct.NodeId(T(i), gx, gy);
    e.node_b = mProduct.NodeId(T(i), gx + 1, gy);
    e.node_b_num = 1;
    e.lnk = LinkId(i, gx, gy, true);
    e.dist_a = 0;
    e.dist_b = (mb::road::ModelLength(mProduct.At(gx, gy), mProduct.At(gx + 1, gy)) + 255) / 256 * 256;
    e.flags = kMdbGoalUseA | kMdbGoalUseB | (4u << 12) | (4u << 19);
    mb::road::Node_t const n = mProduct.At(gx, gy);
    e.posn = {n.lat, n.lon};
    e.seg_start = e.posn;
    return e;
  }

  MDB_rte_nod_wa_type* EndMap(uint32_t i) {
    mEnds.emplace_back(new MDB_rte_nod_wa_type);
    EXPECT_EQ(MDB_open_rte_nod_work_area(mMaps[i].get(), mEnds.back().get(), 1, 1), 0u);
    return mEnds.back().get();
  }

  // Metres from lattice node (gx, gy) to every lattice node, over the lattice's links.
  std::vector<uint64_t> Dijkstra(uint32_t gx, uint32_t gy) const {
    uint32_t const n = Lattice();
    using G = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, uint64_t>>;
    G bg(n * n);
    for (uint32_t y = 0; y < n; ++y)
      for (uint32_t x = 0; x < n; ++x) {
        auto len = [&](uint32_t x2, uint32_t y2) {
          return uint64_t{Metres((mb::road::ModelLength(mProduct.At(x, y), mProduct.At(x2, y2)) + 255) / 256 * 256)};
        };
        if (x + 1 < n) boost::add_edge(y * n + x, y * n + x + 1, len(x + 1, y), bg);
        if (y + 1 < n) boost::add_edge(y * n + x, (y + 1) * n + x, len(x, y + 1), bg);
      }
    std::vector<uint64_t> d(n * n);
    boost::dijkstra_shortest_paths(
        bg, gy * n + gx,
        boost::distance_map(boost::make_iterator_property_map(d.begin(), boost::get(boost::vertex_index, bg))));
    return d;
  }

  uint32_t Find(MDB_rte_nod_wa_type* s_nod, MDB_rte_goal_type* s, MDB_rte_nod_wa_type* g_nod, MDB_rte_goal_type* g) {
    mStats = MDB_rte_stats_type{};
    uint32_t const bytes = mBufBytes != 0 ? mBufBytes : static_cast<uint32_t>(mBuf.size() * 8);
    return MDB_find_route(s_nod, s, g_nod, g, nullptr, mBuf.data(), bytes, &mCfg,
                          &mStats, &Load, this, nullptr, nullptr, mDynCost, mDynCostUd, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr);
  }
  MDB_rte_type const* Route() const { return reinterpret_cast<MDB_rte_type const*>(mBuf.data()); }

  tlx::test::TempFolder_t mFolder{"tlx_rte_product_"};
  mb::road::RoadProduct_t mProduct;
  glo::SmartPtr_t<MDB_user_hndl_type_struct> mHost;
  std::vector<std::unique_ptr<MDB_work_area_tag_type>> mMaps;
  std::vector<std::unique_ptr<MDB_rte_nod_wa_type>> mEnds;
  MDB_rte_cfg_type mCfg{};
  MDB_rte_stats_type mStats{};
  uint32_t mLoads = 0;
  uint32_t mBufBytes = 0;  // the buffer's length given to the finder; 0 for all of it
  RTE_dyn_cost_cb_type mDynCost = nullptr;  // the dynamic-cost callback given to the finder
  void* mDynCostUd = nullptr;
  std::vector<uint64_t> mBuf = std::vector<uint64_t>(size_t{2} << 20 >> 3);
};

TEST_F(ProductRoute_t, RoutesAcrossTheTilesMatchDijkstra) {
  // Pairs of interior nodes in different tiles, from one corner tile to the other and
  // across: the route walks through border nodes into tiles that only the loader provides.
  std::mt19937 rnd(3);
  uint32_t const n = Lattice();
  uint32_t crossed = 0;
  for (int k = 0; k < 12; ++k) {
    uint32_t const ts = k == 0 ? 0 : rnd() % 9, tg = k == 0 ? 8 : rnd() % 9;
    if (ts == tg) continue;
    // Interior lattice nodes of each tile, with the east neighbour still inside the tile.
    uint32_t const sx = T(ts).col * kSpan + 1 + rnd() % (kSpan - 2), sy = T(ts).row * kSpan + 1 + rnd() % (kSpan - 1);
    uint32_t const gx = T(tg).col * kSpan + 1 + rnd() % (kSpan - 2), gy = T(tg).row * kSpan + 1 + rnd() % (kSpan - 1);
    MDB_rte_goal_type s = End(ts, sx, sy), g = End(tg, gx, gy);
    uint64_t const want = Dijkstra(sx, sy)[gy * n + gx];
    ASSERT_EQ(Find(EndMap(ts), &s, EndMap(tg), &g), 0u) << "pair " << k;
    EXPECT_GE(uint64_t{mStats.final_cost} + 3, want) << k;
    EXPECT_LE(static_cast<double>(mStats.final_cost), 1.01 * static_cast<double>(want) + 3) << k;
    // The entries: the first in the start's tile, the last in the goal's, a border crossing
    // stored with no link.
    MDB_rte_type const* r = Route();
    ASSERT_GE(r->link_cnt, 2u);
    EXPECT_EQ(r->links[0].map_id, T(ts).mapId);
    EXPECT_EQ(r->links[r->link_cnt - 1].map_id, T(tg).mapId);
    uint32_t const n0 = mdb_rte_node_node(r->links[0]);
    EXPECT_TRUE(n0 == s.node_a || n0 == s.node_b);
    std::set<uint32_t> maps;
    uint32_t borders = 0;
    for (uint32_t i = 0; i < r->link_cnt; ++i) {
      maps.insert(r->links[i].map_id);
      if (i + 1 < r->link_cnt && r->links[i].map_id != r->links[i + 1].map_id) {
        ++borders;
        EXPECT_EQ(mdb_rte_node_link(r->links[i]), kMdbRteNoLink) << "entry " << i << " crosses a border";
      }
    }
    EXPECT_GE(borders, 1u);
    if (k == 0) {
      EXPECT_GE(maps.size(), 3u) << "corner to corner passes the middle tile";
      EXPECT_GT(mStats.map_cache.reopens, 0u) << "with two graphs open, the others were closed and reopened";
    }
    ++crossed;
  }
  EXPECT_GE(crossed, 8u);
  EXPECT_GT(mLoads, 0u) << "tiles beyond the ends' came from the loader";
}

// Avoidances across the tiles: from the west tile of the middle row to the east one along a
// lattice row, with an avoided box over that row and the rows beside it in the middle tile.
// The route goes round it, as long as a Dijkstra over the lattice without the links that
// touch the box (the box's geometry is read in the middle tile's own map while the search
// runs in others too); a dynamic-cost callback asked on the way is told local node ids of
// the graph it is given, in every tile.
TEST_F(ProductRoute_t, AnAvoidedBoxAndTheDynamicCostAcrossTheTiles) {
  uint32_t const n = Lattice();
  uint32_t const sx = 1, gx = n - 3, y = kSpan + kSpan / 2;
  mb::road::Node_t const a = mProduct.At(kSpan + 1, y - 1), b = mProduct.At(2 * kSpan - 1, y + 1);
  int32_t const q = (mProduct.At(1, 0).lon - mProduct.At(0, 0).lon) / 4;
  MDB_bbox_type const box{b.lat + q, b.lon + q, a.lat - q, a.lon - q};
  auto touches = [&](uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2) {
    mb::road::Node_t const p = mProduct.At(x1, y1), r = mProduct.At(x2, y2);
    return std::max(p.lat, r.lat) >= box.south && std::min(p.lat, r.lat) <= box.north &&
           std::max(p.lon, r.lon) >= box.west && std::min(p.lon, r.lon) <= box.east;
  };
  // Dijkstra over the lattice without the box's links.
  std::vector<uint64_t> d(n * n, ~uint64_t{0});
  std::vector<bool> done(n * n);
  d[y * n + sx] = 0;
  for (;;) {
    uint32_t best = ~0u;
    for (uint32_t v = 0; v < n * n; ++v)
      if (!done[v] && d[v] != ~uint64_t{0} && (best == ~0u || d[v] < d[best])) best = v;
    if (best == ~0u) break;
    done[best] = true;
    uint32_t const bx = best % n, by = best / n;
    int const steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (auto const& st : steps) {
      int const nx = static_cast<int>(bx) + st[0], ny = static_cast<int>(by) + st[1];
      if (nx < 0 || ny < 0 || nx >= static_cast<int>(n) || ny >= static_cast<int>(n)) continue;
      auto const ux = static_cast<uint32_t>(nx), uy = static_cast<uint32_t>(ny);
      if (touches(bx, by, ux, uy)) continue;
      uint64_t const len =
          Metres((mb::road::ModelLength(mProduct.At(bx, by), mProduct.At(ux, uy)) + 255) / 256 * 256);
      d[uy * n + ux] = std::min(d[uy * n + ux], d[best] + len);
    }
  }
  uint64_t const around = d[y * n + gx];
  uint64_t const straight = Dijkstra(sx, y)[y * n + gx];
  ASSERT_GT(around, straight + 100) << "the box blocks the row";

  struct Asked_t {
    uint32_t calls = 0, non_local = 0, other_tiles = 0;
    uint32_t start_map = 0;
  } asked;
  asked.start_map = T(3).mapId;
  mDynCost = [](RTE_dyn_cost_rec_type const* rec, void* ud) -> uint32_t {
    auto* s = static_cast<Asked_t*>(ud);
    ++s->calls;
    if (rec->node_from >> 24 != 0 || rec->node_to >> 24 != 0) ++s->non_local;
    if (rec->nod_wa != nullptr && rec->nod_wa->map_id != s->start_map) ++s->other_tiles;
    return 0;
  };
  mDynCostUd = &asked;
  mCfg.avoid_areas = &box;
  mCfg.avoid_area_cnt = 1;
  MDB_rte_goal_type s = End(3, sx, y), g = End(5, gx, y);
  ASSERT_EQ(Find(EndMap(3), &s, EndMap(5), &g), 0u);
  EXPECT_GE(uint64_t{mStats.final_cost} + 3, around);
  EXPECT_LE(static_cast<double>(mStats.final_cost), 1.01 * static_cast<double>(around) + 3);
  EXPECT_GT(asked.other_tiles, 0u) << "the callback was asked in the tiles beyond the start's";
  EXPECT_EQ(asked.non_local, 0u) << "of " << asked.calls << " calls";
}

// Open file descriptors of this process.
uint32_t OpenFds() {
  uint32_t n = 0;
  for ([[maybe_unused]] auto const& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

TEST_F(ProductRoute_t, SearchesThatRunOutOfRoomCloseTheirTilesAndLeaveTheNextWhole) {
  // Corner to corner over the tiles the loader opens: with buffers too small for the search
  // the finder gives 2 and closes every routing graph it opened into the buffer; the next
  // search in the same buffer, with all of it, finds the route of the full-size search.
  uint32_t const n = Lattice();
  MDB_rte_goal_type const s0 = End(0, 1, 1), g0 = End(TileCount() - 1, n - 3, n - 2);
  // The ends' work areas are the calculation's (it closes them): new ones for each search.
  auto find = [&] {
    MDB_rte_goal_type s = s0, g = g0;
    return Find(EndMap(0), &s, EndMap(TileCount() - 1), &g);
  };
  ASSERT_EQ(find(), 0u);
  uint32_t const want = mStats.final_cost;
  uint32_t const fds = OpenFds();
  uint32_t failed = 0;
  for (uint32_t bytes = 40000; bytes < 400000; bytes += bytes / 8) {
    SCOPED_TRACE(testing::Message() << "buffer " << bytes);
    mBufBytes = bytes;
    uint32_t const r = find();
    ASSERT_TRUE(r == 0 || r == 2) << r;
    if (r == 2) {
      ++failed;
      EXPECT_EQ(OpenFds(), fds) << "a routing graph the failed search opened stays open";
    }
    mBufBytes = 0;
    ASSERT_EQ(find(), 0u);
    EXPECT_EQ(mStats.final_cost, want);
    EXPECT_EQ(OpenFds(), fds);
  }
  EXPECT_GT(failed, 3u) << "the sweep reaches buffers the search runs out of";
}

// The partition estimate on a product of 2 x 2 tiles: a partition heuristic file over the
// whole lattice whose values are lower bounds of the fastest-mode costs between partitions
// (each link's cost from the per-metre time the search charges, less a margin for its
// rounding). Routes between 200 pairs cost exactly what a plain Dijkstra over the lattice's
// link times gives, with the file and without it, and the search closes fewer entries with it.
class PpdProductRoute_t : public ProductRoute_t {
 public:
  uint32_t Tiles() const override { return 2; }

  // The fastest-mode time of a lattice link: its metres at the class speed of its category
  // (the lattice's links are of category 0 without a speed limit step), rounded as a link's
  // time is.
  uint64_t LinkTime(uint32_t x, uint32_t y, uint32_t x2, uint32_t y2) const {
    uint64_t const m = Metres((mb::road::ModelLength(mProduct.At(x, y), mProduct.At(x2, y2)) + 255) / 256 * 256);
    uint64_t const factor = 10240u / mCfg.class_speeds[0];
    return ((m * factor >> 9) + 1) >> 1;
  }
  // Times from lattice node (gx, gy) to every lattice node, over the lattice's links.
  std::vector<uint64_t> FastestDijkstra(uint32_t gx, uint32_t gy) const {
    uint32_t const n = Lattice();
    using G = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, uint64_t>>;
    G bg(n * n);
    for (uint32_t y = 0; y < n; ++y)
      for (uint32_t x = 0; x < n; ++x) {
        if (x + 1 < n) boost::add_edge(y * n + x, y * n + x + 1, LinkTime(x, y, x + 1, y), bg);
        if (y + 1 < n) boost::add_edge(y * n + x, (y + 1) * n + x, LinkTime(x, y, x, y + 1), bg);
      }
    std::vector<uint64_t> d(n * n);
    boost::dijkstra_shortest_paths(
        bg, gy * n + gx,
        boost::distance_map(boost::make_iterator_property_map(d.begin(), boost::get(boost::vertex_index, bg))));
    return d;
  }
};

TEST_F(PpdProductRoute_t, PartitionEstimateKeepsCostsAndExpandsLess) {
  mCfg.cost_model = 1;
  mCfg.ppd_cnt = 4;
  uint32_t const n = Lattice();
  auto tileOf = [&](uint32_t gx, uint32_t gy) {
    return std::min(gy / kSpan, Tiles() - 1) * Tiles() + std::min(gx / kSpan, Tiles() - 1);
  };
  // Ends at lattice nodes with their east neighbour in the same tile.
  std::mt19937 rnd(11);
  auto pick = [&] {
    for (;;) {
      uint32_t const x = rnd() % (n - 1), y = rnd() % n;
      uint32_t const t = tileOf(x, y);
      if (x + 1 <= (T(t).col + 1) * kSpan && x >= T(t).col * kSpan) return std::pair{x, y};
    }
  };
  auto route = [&](std::pair<uint32_t, uint32_t> a, std::pair<uint32_t, uint32_t> b, uint8_t ppd) {
    mCfg.ppd_on = ppd;
    uint32_t const ts = tileOf(a.first, a.second), tg = tileOf(b.first, b.second);
    MDB_rte_goal_type s = End(ts, a.first, a.second), g = End(tg, b.first, b.second);
    // The end pieces at the speed of the lattice's links (category 0, no speed limit step).
    for (MDB_rte_goal_type* e : {&s, &g}) e->flags = (e->flags & ~(0x7Fu << 12 | 0x7Fu << 19)) | 7u << 15 | 7u << 22;
    uint32_t const r = Find(EndMap(ts), &s, EndMap(tg), &g);
    // The route's own time (the search's cost of its best solution adds the meeting's turn).
    uint32_t const time = r == 0 ? Route()->time : 0;
    return std::tuple{r, time, mStats.closed_cnt, mStats.ppd_cache_hits + mStats.ppd_cache_misses};
  };

  // The search's time per metre on these roads, from one long route without the file.
  auto const [r0, cost0, closed0, looked0] = route({0, 0}, {n - 2, n - 1}, 0);
  ASSERT_EQ(r0, 0u);
  uint64_t const metres0 = Dijkstra(0, 0)[(n - 1) * n + n - 2];
  double const per_metre = static_cast<double>(cost0) / static_cast<double>(metres0);
  ASSERT_GT(per_metre, 0.0);

  // The whole lattice as one graph whose link lengths carry the lower-bound costs (in units of
  // 256, as the writer sums them).
  mb::road::Graph_t g;
  for (uint32_t y = 0; y < n; ++y)
    for (uint32_t x = 0; x < n; ++x) g.nodes.push_back(mProduct.At(x, y));
  auto link = [&](uint32_t a, uint32_t b) {
    mb::road::Link_t k;
    k.from = a, k.to = b;
    uint32_t const m =
        Metres((mb::road::ModelLength(g.nodes[a], g.nodes[b]) + 255) / 256 * 256);
    double const lower = 0.9 * per_metre * m - 1.0;
    k.length = static_cast<uint32_t>(lower > 0 ? lower : 0) * 256;
    g.links.push_back(k);
  };
  for (uint32_t y = 0; y < n; ++y)
    for (uint32_t x = 0; x < n; ++x) {
      if (x + 1 < n) link(y * n + x, y * n + x + 1);
      if (y + 1 < n) link(y * n + x, (y + 1) * n + x);
    }
  mb::ppd::Partitioned_t part = mb::ppd::PartitionGraph(g, 4, 4);
  // The box a little beyond the outer nodes, so that ends on the edge lie inside it.
  part.ppd.north += 0x100, part.ppd.east += 0x100, part.ppd.south -= 0x100, part.ppd.west -= 0x100;
  unt_ppd_files::Listed_t listed({part.ppd});

  uint64_t closed_with = 0, closed_without = 0, looked_up = 0;
  uint32_t fewer = 0, pairs = 0, equal = 0;
  for (int k = 0; k < 200; ++k) {
    auto const a = pick(), b = pick();
    if (a == b) continue;
    SCOPED_TRACE(testing::Message() << "pair " << k << ": (" << a.first << ", " << a.second << ") to (" << b.first
                                    << ", " << b.second << ")");
    auto const [r1, cost1, closed1, seen1] = route(a, b, 0);
    auto const [r2, cost2, closed2, seen2] = route(a, b, 1);
    ASSERT_EQ(r1, 0u);
    ASSERT_EQ(r2, 0u);
    // The ends lie at lattice nodes, each end piece a whole link of the lattice's speed.
    uint64_t const want = FastestDijkstra(a.first, a.second)[b.second * n + b.first];
    EXPECT_EQ(cost1, want) << "without the file";
    EXPECT_EQ(cost2, want) << "with the file";
    if (cost2 == cost1) ++equal;
    EXPECT_EQ(seen1, 0u) << "no estimate without the file";
    closed_without += closed1, closed_with += closed2, looked_up += seen2;
    if (closed2 < closed1) ++fewer;
    ++pairs;
  }
  EXPECT_GT(pairs, 190u);
  EXPECT_EQ(equal, pairs);
  EXPECT_GT(looked_up, 0u) << "the search asked the partition estimate";
  EXPECT_LT(closed_with, closed_without) << "the estimate narrows the search";
  EXPECT_GT(fewer, pairs / 4);
  std::cout << "closed entries over " << pairs << " pairs: " << closed_without << " without the file, " << closed_with
            << " with it (" << fewer << " pairs fewer); equal costs " << equal << "\n";
}

}  // namespace unt_product_route_test
