// The route result: compaction of a path's node links over a builder graph, the tolls
// collected along it, the heap reorganisation that turns node links into route entries, and
// moving a finished route block.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "MDB_RouteConfig.h"
#include "MDB_RouteEnds.h"
#include "MDB_TollBooths.h"
#include "RTE_RouteResult.h"
#include "RTE_WorkArea.h"
#include "UNT_RestrictionGraph.h"
#include "UNT_SearchFixture.h"

namespace unt_route_result_test {

namespace mb = tlx::mapbuild;
using unt_restriction_graph::Row;

class RouteResult_t : public unt_restriction_graph::RestrictionGraph_t {
 public:
  RouteResult_t() {
    MDB_init_route_config(&mCfg);
    mSearch->cfg = &mCfg;
    mTable[0] = &mWa;
    mSearch->maps.wa_tbl = mTable;
    mSearch->maps.map_cnt = 1;
    mSearch->fwd.goal = &mGoal;
    mSearch->rev.goal = &mStart;
  }

  // A chain of node links at the given model nodes, each leaving along the link with the given
  // net id (all ones for the last), allocated from the calculation's heap.
  _mdb_rte_node_link_t* Chain(std::vector<uint32_t> const& nodes, std::vector<uint32_t> const& links) {
    _mdb_rte_node_link_t* first = nullptr;
    _mdb_rte_node_link_t** at = &first;
    for (size_t i = 0; i < nodes.size(); ++i) {
      auto* nl = new (mdb_blk_heap_alloc(&mSearch->heap)) _mdb_rte_node_link_t{};
      nl->e.map_id = mWa.map_id;
      mdb_rte_set_node_node(&nl->e, mWritten.nodeIds[nodes[i]]);
      mdb_rte_set_node_link(&nl->e, i < links.size() ? links[i] : kMdbRteNoLink);
      *at = nl;
      at = &nl->next;
    }
    mRte.link_cnt = static_cast<uint32_t>(nodes.size());
    return first;
  }

  // The builder's stored length of the adjacency from model node a to b.
  uint32_t AdjDist(uint32_t a, uint32_t b) {
    MDB_rte_node_block_type blk;
    MDB_rte_node_info_type node;
    uint32_t end = 0;
    MDB_adj_node_info_type out[16];
    uint8_t cnt = 0;
    Node(a, &blk, &node, &end, out, &cnt);
    for (uint8_t i = 0; i < cnt; ++i)
      if (out[i].adj_node == mWritten.nodeIds[b]) return out[i].dist;
    ADD_FAILURE() << "no adjacency " << a << " -> " << b;
    return 0;
  }

  unt_search_fixture::Search_t mSearch{64};
  MDB_rte_cfg_type mCfg{};
  MDB_rte_nod_wa_type* mTable[1] = {};
  MDB_rte_goal_type mGoal{}, mStart{};
  MDB_rte_type mRte{};
};

// n nodes in a row whose first `shared` links are one network link (net id 10).
mb::road::Graph_t SharedRow(uint32_t n, uint32_t shared) {
  mb::road::Graph_t g = Row(n);
  for (uint32_t i = 0; i < shared; ++i) g.links[i].netId = 10;
  return g;
}

TEST_F(RouteResult_t, NodeLinksOfOneLinkWithEqualAttributesMergeIntoOneEntry) {
  Open(SharedRow(5, 3));
  uint32_t const free_before = mSearch->heap.free_cnt;
  _mdb_rte_node_link_t* first = Chain({0, 1, 2, 3, 4}, {10, 10, 10, 19});
  ASSERT_EQ(compact_route(mSearch.wa.get(), &mRte, first, 0), 0u);
  EXPECT_EQ(mRte.link_cnt, 3u);
  EXPECT_EQ(mSearch->heap.free_cnt, free_before - 3) << "the two merged node links went back to the heap";
  uint32_t const sum = AdjDist(0, 1) + AdjDist(1, 2) + AdjDist(2, 3);
  ASSERT_NE(first->next, nullptr);
  EXPECT_EQ(first->e.dist, sum);
  EXPECT_GT(sum, AdjDist(0, 1));
  EXPECT_EQ(mdb_rte_node_node(first->next->e), mWritten.nodeIds[3]);
  EXPECT_EQ(first->next->e.dist, AdjDist(3, 4));
  EXPECT_EQ(first->e.road_class, first->next->e.road_class);
  EXPECT_NE(first->e.nl_flags & kMdbNlForward, 0u) << "travelled from the link's first node";
  EXPECT_EQ(mdb_rte_node_node(first->next->next->e), mWritten.nodeIds[4]);
  EXPECT_EQ(first->next->next->next, nullptr);

  // Guidance keeps every node link.
  mCfg.guid_opt_f = 1;
  first = Chain({0, 1, 2, 3}, {10, 10, 10});
  ASSERT_EQ(compact_route(mSearch.wa.get(), &mRte, first, 0), 0u);
  EXPECT_EQ(mRte.link_cnt, 4u);
  EXPECT_EQ(first->e.dist, AdjDist(0, 1));
}

TEST_F(RouteResult_t, SingleNodeLinkAndMissingLinks) {
  Open(Row(3));
  _mdb_rte_node_link_t* one = Chain({1}, {});
  ASSERT_EQ(compact_route(mSearch.wa.get(), &mRte, one, 0), 0u);
  EXPECT_EQ(one->e.road_class, 8);
  EXPECT_EQ(one->e.speed_class, 7);
  EXPECT_EQ(one->e.lnk_attr, static_cast<int16_t>(0x8000));
  EXPECT_EQ(mRte.link_cnt, 1u);
  // A link the two nodes do not share is a broken path.
  _mdb_rte_node_link_t* broken = Chain({0, 1, 2}, {10, 99});
  EXPECT_EQ(compact_route(mSearch.wa.get(), &mRte, broken, 0), 1u);
  // A node of a map outside the cache.
  _mdb_rte_node_link_t* stray = Chain({0, 1}, {10});
  stray->e.map_id = 5;
  EXPECT_EQ(compact_route(mSearch.wa.get(), &mRte, stray, 0), 1u);
}

// A type-10 toll record on the step from a to a + 1: role 1 ticket exit, 2 ticket entry, 3 toll
// point, with one any-date modifier carrying the ticket key and the fee.
mb::road::Restriction_t Toll(uint32_t a, uint8_t role, uint32_t key, uint32_t fee) {
  mb::road::Restriction_t r = unt_restriction_graph::Step(a, 10, role);
  mb::DateTimeMod_t m;
  m.ext1Size = 3;
  m.ext1 = key;
  m.ext2Size = 2;
  m.ext2 = fee;
  r.mods = {m};
  return r;
}

TEST_F(RouteResult_t, TicketEntryAndItsExitAddTheExitFeeOnce) {
  mb::road::Graph_t g = Row(6);
  g.restrictions = {Toll(0, 2, 0x55, 0), Toll(1, 2, 0x55, 0), Toll(2, 1, 0x55, 350), Toll(3, 3, 0, 40),
                    Toll(4, 1, 0x77, 900)};
  Open(g);
  MDB_rte_monetary_cost_wa_t money;
  MDB_rte_init_monetary_cost_wa(&money);
  MDB_detailed_fee_info_t lines[4];
  money.fee_infos = lines;
  money.fee_info_cnt = 4;
  mSearch->money_wa = &money;
  date_type d{7, 1, 2026};
  time_type t{10, 0, 0};
  mCfg.date = &d;
  mCfg.time = &t;

  _mdb_rte_node_link_t* first = Chain({0, 1, 2, 3, 4, 5}, {10, 13, 16, 19, 22});
  ASSERT_EQ(get_route_money_costs(mSearch.wa.get(), &mRte, first, 0), 0u);
  EXPECT_EQ(money.cnt, 1u) << "the entry key is recorded once";
  EXPECT_EQ(money.items[0], 0x55u);
  EXPECT_EQ(money.status, 390u) << "the exit's fee once and the toll point; the exit without entry adds nothing";
  EXPECT_EQ(money.fee_cnt, 2u);
  EXPECT_EQ(lines[0].fee_kind, 3);
  EXPECT_EQ(lines[0].fee_total, 350u);
  EXPECT_EQ(lines[1].fee_kind, 2);
  EXPECT_EQ(lines[1].fee_total, 40u);

  // A later attempt: keys of earlier attempts are found, new keys go into the attempt's run.
  mSearch->money_wa = &money;
  money.mark = money.cnt;
  money.status = 0;
  mb::road::Graph_t g2 = Row(4);
  g2.restrictions = {Toll(0, 2, 0x33, 0), Toll(1, 1, 0x55, 70), Toll(2, 2, 0x66, 0)};
  Open(g2);
  _mdb_rte_node_link_t* again = Chain({0, 1, 2, 3}, {10, 13, 16});
  ASSERT_EQ(get_route_money_costs(mSearch.wa.get(), &mRte, again, 0), 0u);
  EXPECT_EQ(money.status, 70u);
  ASSERT_EQ(money.cnt, 3u);
  EXPECT_EQ(money.items[0], 0x55u);
  EXPECT_EQ(money.items[1], 0x33u);
  EXPECT_EQ(money.items[2], 0x66u);
  // Costs already incomplete are not collected again.
  money.status = kMdbMoneyIncomplete;
  ASSERT_EQ(get_route_money_costs(mSearch.wa.get(), &mRte, again, 0), 0u);
  EXPECT_EQ(money.cnt, 3u);
  EXPECT_EQ(MDB_rte_destroy_monetary_cost_wa(&money), kMdbMoneyIncomplete);
  EXPECT_EQ(money.items, nullptr);
}

TEST_F(RouteResult_t, TollsCountInTheirDirectionOfTravel) {
  struct Case_t {
    bool both_ways;
    std::vector<uint32_t> nodes;
    uint32_t flags;  // nl_flags of the first node link
    uint32_t want;
  };
  // A toll point on the step 0 -> 1, listed at both nodes.
  for (Case_t const& c : {Case_t{false, {0, 1}, 0, 40}, Case_t{false, {1, 0}, 0, 0}, Case_t{true, {1, 0}, 0, 40},
                          Case_t{false, {0, 1}, kMdbNlReverse, 40}, Case_t{false, {1, 0}, kMdbNlReverse, 0}}) {
    mb::road::Graph_t g = Row(3);
    mb::road::Restriction_t r = Toll(0, 3, 0, 40);
    r.bothWays = c.both_ways;
    r.alsoListedAt = {1};
    g.restrictions = {r};
    Open(g);
    MDB_rte_monetary_cost_wa_t money;
    MDB_rte_init_monetary_cost_wa(&money);
    mSearch->money_wa = &money;
    _mdb_rte_node_link_t* first = Chain(c.nodes, {10});
    first->e.nl_flags = c.flags;
    ASSERT_EQ(get_route_money_costs(mSearch.wa.get(), &mRte, first, 0), 0u);
    EXPECT_EQ(money.status, c.want) << c.both_ways << " " << c.nodes[0] << " " << c.flags;
    MDB_rte_destroy_monetary_cost_wa(&money);
  }
}

TEST_F(RouteResult_t, TollsOnTheGoalLinkCountTowardsTheEndNode) {
  mb::road::Graph_t g = Row(3);
  g.restrictions = {Toll(0, 3, 0, 25)};
  g.restrictions[0].alsoListedAt = {1};
  Open(g);
  MDB_rte_monetary_cost_wa_t money;
  MDB_rte_init_monetary_cost_wa(&money);
  mSearch->money_wa = &money;
  mGoal.map_id = mWa.map_id;
  mGoal.node_a = mWritten.nodeIds[0];
  mGoal.node_b = mWritten.nodeIds[1];
  mGoal.lnk = 10;
  mGoal.dist_a = 500;
  mGoal.dist_b = 700;
  ASSERT_EQ(RTE_get_goal_money_restrs(mSearch.wa.get(), mGoal.node_a, 0), 0u);
  EXPECT_EQ(money.status, 25u);
  // An end that sits at node_a without having been moved onto it passes nothing there.
  money.status = 0;
  mGoal.dist_a = 0;
  ASSERT_EQ(RTE_get_goal_money_restrs(mSearch.wa.get(), mGoal.node_a, 0), 0u);
  EXPECT_EQ(money.status, 0u);
  mGoal.flags |= kMdbGoalOnNode;
  ASSERT_EQ(RTE_get_goal_money_restrs(mSearch.wa.get(), mGoal.node_a, 0), 0u);
  EXPECT_EQ(money.status, 25u);
  // The route's first half reads the start end's tolls (the reverse search's goal: a start
  // before node_b travels towards it) but keeps the fee sum as it was; the fee still counts.
  mStart = mGoal;
  mGoal = MDB_rte_goal_type{};
  money.status = 0;
  money.fee_cnt = 0;
  _mdb_rte_node_link_t* first = Chain({1}, {});
  mRte.link_cnt = 1;
  ASSERT_EQ(get_route_money_costs(mSearch.wa.get(), &mRte, first, 1), 0u);
  EXPECT_EQ(money.status, 0u);
  EXPECT_EQ(money.fee_cnt, 1u);
  mGoal = mStart;
  // The end's map must be in the cache.
  mGoal.map_id = 4;
  EXPECT_EQ(RTE_get_goal_money_restrs(mSearch.wa.get(), mGoal.node_a, 0), 1u);
  MDB_rte_destroy_monetary_cost_wa(&money);
}

TEST(RouteResult, ReorganisationTurnsNodeLinksIntoEntriesInPlace) {
  // Node links and two map cache records scattered over a heap, some lying where the entries
  // go: every entry comes out in chain order, the records survive above the entries.
  unt_search_fixture::Search_t search(40);
  RTE_wa_type* wa = search.wa.get();
  std::vector<void*> blocks;
  while (void* b = mdb_blk_heap_alloc(&wa->heap)) blocks.push_back(b);
  ASSERT_GE(blocks.size(), 12u);
  // The header and the entry array start at the heap's first free block.
  auto* rte = new (blocks[0]) MDB_rte_type{};
  rte->links = reinterpret_cast<MDB_rte_node_id_type*>(static_cast<uint8_t*>(blocks[0]) + sizeof(MDB_rte_type));
  // Chain order deliberately against memory order; block 1 (a node link) and block 2 (a map
  // cache record) lie in the entries' way.
  size_t const order[6] = {5, 8, 7, 1, 9, 3};
  _mdb_rte_node_link_t* first = nullptr;
  _mdb_rte_node_link_t** at = &first;
  for (uint32_t i = 0; i < 6; ++i) {
    auto* nl = new (blocks[order[i]]) _mdb_rte_node_link_t{};
    nl->e.map_id = 100 + i;
    nl->e.dist = 1000 * (i + 1);
    *at = nl;
    at = &nl->next;
  }
  auto* c1 = new (blocks[2]) RTE_map_cache_node_type{};
  auto* c2 = new (blocks[6]) RTE_map_cache_node_type{};
  c1->map_id = 7;
  c1->next = c2;
  c2->map_id = 8;
  wa->maps.node_list = c1;
  rte->link_cnt = 6;
  uint8_t* const top = wa->heap.mem + wa->heap.mem_sz;
  uint8_t* mem_end = nullptr;
  ASSERT_EQ(reorg_rte_heap(wa, first, rte, 8, &mem_end), 0u);
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(rte->links[i].map_id, 100 + i) << i;
    EXPECT_EQ(rte->links[i].dist, 1000 * (i + 1)) << i;
  }
  EXPECT_EQ(mem_end, reinterpret_cast<uint8_t*>(rte->links + 8));
  ASSERT_NE(wa->maps.node_list, nullptr);
  EXPECT_EQ(wa->maps.node_list->map_id, 7u);
  ASSERT_NE(wa->maps.node_list->next, nullptr);
  EXPECT_EQ(wa->maps.node_list->next->map_id, 8u);
  EXPECT_EQ(wa->maps.node_list->next->next, nullptr);
  // The records went to the top, the higher one first.
  EXPECT_EQ(reinterpret_cast<uint8_t*>(wa->maps.node_list->next), top - 56);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(wa->maps.node_list), top - 112);
  // The rebuilt heap lies between the route's memory and the moved records.
  EXPECT_EQ(wa->heap.mem, mem_end);
  EXPECT_LE(wa->heap.mem + wa->heap.mem_sz, top - 112);
  EXPECT_GT(wa->heap.free_cnt, 0u);
}

TEST(RouteResult, MovingARouteRebasesItsPointersAndSizesItsBlock) {
  alignas(8) uint8_t buf[2048] = {};
  auto* rte = new (buf + 512) MDB_rte_type{};
  rte->trans_cnt = 1;
  rte->trans = buf + 512 + 112;
  rte->links = reinterpret_cast<MDB_rte_node_id_type*>(buf + 512 + 112 + 20);
  rte->link_cnt = 3;
  for (uint32_t i = 0; i < 3; ++i) rte->links[i].dist = 7 * i + 1;
  // Without toll zones and guidance records: header, transitions and entries only.
  EXPECT_EQ(mdb_rte_size(rte), 112u + 20 + 3 * 48);
  MDB_rte_type* moved = mdb_move_rte(buf, rte);
  ASSERT_EQ(static_cast<void*>(moved), static_cast<void*>(buf));
  EXPECT_EQ(reinterpret_cast<uint8_t*>(moved->links), buf + 132);
  EXPECT_EQ(moved->trans, buf + 112);
  EXPECT_EQ(moved->zone_ids, nullptr);
  EXPECT_EQ(moved->links[2].dist, 15u);
  // With guidance records stored further up, the gap up to them counts.
  moved->mnvr_cnt = 2;
  moved->mnvrs = buf + 1000;
  EXPECT_EQ(mdb_rte_size(moved), 112u + 20 + 3 * 48 + 2 * 68 + (1000 - 132 - 144));
  moved->zone_cnt = 1;
  moved->zone_ids = reinterpret_cast<uint32_t*>(buf + 800);
  moved->zone_entries = reinterpret_cast<uint32_t*>(buf + 804);
  moved->mnvrs = buf + 808;
  buf[808 + 135] = 0x5A;  // the last byte of the guidance records
  EXPECT_EQ(mdb_rte_size(moved), 112u + 20 + 3 * 48 + 8 + 2 * 68 + (800 - 132 - 144));
  MDB_rte_type* up = mdb_move_rte(buf + 16, moved);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(up->zone_ids), buf + 816);
  EXPECT_EQ(up->mnvrs, buf + 824);
  EXPECT_EQ(up->mnvrs[135], 0x5A);
  EXPECT_EQ(up->links[1].dist, 8u);
}

// A finished route whose guidance records and toll-zone lists lie far above its entries, moved
// down and up by distances at which the source and destination blocks are apart, overlap
// slightly, or overlap so that one piece's destination covers the other piece's source: every
// byte of the header, transition records, entries, zone lists and records lands where the
// whole block's move puts it. Where the blocks lie apart, the free room between the entries
// and the stored data is not written at the destination.
TEST(RouteResult, MovingARouteKeepsEveryStoredByteAndLeavesItsFreeRoom) {
  constexpr std::ptrdiff_t kSrc = 6000;
  constexpr std::size_t kHead = 112 + 20 + 3 * 48;  // header, one transition record, three entries
  constexpr std::size_t kData = 2700;               // the zone lists, then two guidance records
  constexpr std::size_t kSize = kData + 8 + 2 * 68;
  struct Case_t {
    std::ptrdiff_t delta;
    bool apart;
  };
  for (Case_t const c : {Case_t{-6000, true}, Case_t{-2504, false}, Case_t{-16, false}, Case_t{16, false},
                         Case_t{2504, false}, Case_t{6000, true}}) {
    SCOPED_TRACE(c.delta);
    alignas(8) static uint8_t buf[16384];
    std::memset(buf, 0x11, sizeof buf);
    uint8_t* const src = buf + kSrc;
    auto* rte = new (src) MDB_rte_type{};
    rte->trans_cnt = 1;
    rte->trans = src + 112;
    rte->links = reinterpret_cast<MDB_rte_node_id_type*>(src + 132);
    rte->link_cnt = 3;
    rte->dist = 4321;
    rte->zone_cnt = 1;
    rte->zone_ids = reinterpret_cast<uint32_t*>(src + kData);
    rte->zone_entries = reinterpret_cast<uint32_t*>(src + kData + 4);
    rte->mnvr_cnt = 2;
    rte->mnvrs = src + kData + 8;
    // Every byte after the header a value of its offset; the free room a filler of its own.
    for (std::size_t i = 112; i < kSize; ++i) src[i] = static_cast<uint8_t>(i * 7 + 3);
    std::memset(src + kHead, 0xEE, kData - kHead);
    ASSERT_EQ(mdb_rte_size(rte), kSize);
    std::vector<uint8_t> const before(src, src + kSize);

    uint8_t* const dst = src + c.delta;
    MDB_rte_type* const moved = mdb_move_rte(dst, rte);
    ASSERT_EQ(static_cast<void*>(moved), static_cast<void*>(dst));
    EXPECT_EQ(moved->dist, 4321u);
    EXPECT_EQ(moved->link_cnt, 3u);
    EXPECT_EQ(moved->trans, dst + 112);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(moved->links), dst + 132);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(moved->zone_ids), dst + kData);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(moved->zone_entries), dst + kData + 4);
    EXPECT_EQ(moved->mnvrs, dst + kData + 8);
    EXPECT_EQ(mdb_rte_size(moved), kSize);
    for (std::size_t i = 112; i < kHead; ++i) ASSERT_EQ(dst[i], before[i]) << "head byte " << i;
    for (std::size_t i = kData; i < kSize; ++i) ASSERT_EQ(dst[i], before[i]) << "stored byte " << i;
    if (c.apart) {
      for (std::size_t i = kHead; i < kData; ++i) ASSERT_EQ(dst[i], 0x11) << "free room byte " << i;
    }
  }
}

}  // namespace unt_route_result_test
