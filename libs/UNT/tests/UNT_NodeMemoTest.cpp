// The memory of node expansions of one search loop: an entry serves only the work area whose
// loop is running and the map work area, graph file, resolution, map, node and level it was
// kept for, and a new loop starts empty.
#include <gtest/gtest.h>

#include <vector>

#include "MDB_Frame.h"
#include "RTE_NodeMemo.h"
#include "RTE_WorkArea.h"

namespace unt_node_memo_test {

// An expansion's reads of cnt adjacencies, every field telling which node it came from.
struct Reads_t {
  explicit Reads_t(uint32_t node, uint8_t cnt, bool fixed) : adjs(cnt), flags(cnt), attr_lo(cnt), zone(cnt) {
    r.node.node_id = node;
    r.node.posn = {static_cast<int32_t>(node * 7), static_cast<int32_t>(node * 11)};
    r.blk.blk_id = node / 16;
    r.list_end = node * 3;
    r.list_status = 4;
    r.cnt = cnt;
    r.fixed = fixed ? 1 : 0;
    for (uint8_t i = 0; i < cnt; ++i) {
      adjs[i].adj_node = node + 1 + i;
      adjs[i].adj_link = node * 100 + i;
      flags[i] = 0x4000u * i + node;
      attr_lo[i] = static_cast<uint8_t>(i + 1);
      zone[i] = static_cast<uint8_t>(i % 3);
    }
    r.adjs = adjs.data();
    r.flags = flags.data();
    r.attr_lo = attr_lo.data();
    r.zone = zone.data();
  }
  RTE_node_memo_type r;
  std::vector<MDB_adj_node_info_type> adjs;
  std::vector<uint32_t> flags;
  std::vector<uint8_t> attr_lo, zone;
};

TEST(NodeMemo, AKeptExpansionServesOnlyItsLoopMapNodeAndLevel) {
  RTE_wa_type wa, other_wa;
  MDB_rte_nod_wa_type nod, other_nod;
  nod.map_id = other_nod.map_id = 5;
  EXPECT_EQ(rte_node_memo_store(&wa, &nod, 0, Reads_t(9, 2, true).r), nullptr) << "not armed";
  rte_node_memo_begin(&wa);
  ASSERT_TRUE(rte_node_memo_armed(&wa));
  EXPECT_FALSE(rte_node_memo_armed(&other_wa));
  Reads_t const a(9, 3, true), b(10, 0, false);
  RTE_node_memo_type* ka = rte_node_memo_store(&wa, &nod, 1, a.r);
  ASSERT_NE(ka, nullptr);
  ASSERT_NE(rte_node_memo_store(&wa, &nod, 1, b.r), nullptr);
  ka->far[2] = {1, 2};
  ka->far_known = 4;

  RTE_node_memo_type const* f = rte_node_memo_find(&wa, &nod, 9, 1);
  ASSERT_EQ(f, ka);
  EXPECT_EQ(f->node.posn.lat, 63);
  EXPECT_EQ(f->blk.blk_id, 0u);
  EXPECT_EQ(f->list_end, 27u);
  EXPECT_EQ(f->list_status, 4u);
  ASSERT_EQ(f->cnt, 3);
  for (uint8_t i = 0; i < 3; ++i) {
    EXPECT_EQ(f->adjs[i].adj_link, 900u + i);
    EXPECT_EQ(f->flags[i], a.flags[i]);
    EXPECT_EQ(f->attr_lo[i], a.attr_lo[i]);
    EXPECT_EQ(f->zone[i], a.zone[i]);
  }
  EXPECT_EQ(f->far_known, 4u);
  EXPECT_EQ(rte_node_memo_find(&wa, &nod, 10, 1)->cnt, 0);
  EXPECT_EQ(rte_node_memo_find(&wa, &nod, 10, 1)->fixed, 0);

  // Everything of the key tells entries apart.
  EXPECT_EQ(rte_node_memo_find(&wa, &nod, 9, 0), nullptr) << "another level";
  EXPECT_EQ(rte_node_memo_find(&wa, &nod, 11, 1), nullptr) << "another node";
  EXPECT_EQ(rte_node_memo_find(&wa, &other_nod, 9, 1), nullptr) << "another map work area";
  EXPECT_EQ(rte_node_memo_find(&other_wa, &nod, 9, 1), nullptr) << "another work area's loop";
  struct Change_t {
    char const* what;
    void (*change)(MDB_rte_nod_wa_type*);
  } const changes[] = {
      {"another map in the work area", [](MDB_rte_nod_wa_type* n) { n->map_id = 6; }},
      {"another resolution", [](MDB_rte_nod_wa_type* n) { n->rsltn_bits = 3; }},
      {"another graph file", [](MDB_rte_nod_wa_type* n) { n->nod.file = reinterpret_cast<mdb_file_type>(n); }},
  };
  for (Change_t const& c : changes) {
    MDB_rte_nod_wa_type const kept = nod;
    c.change(&nod);
    EXPECT_EQ(rte_node_memo_find(&wa, &nod, 9, 1), nullptr) << c.what;
    nod = kept;
    EXPECT_EQ(rte_node_memo_find(&wa, &nod, 9, 1), ka) << c.what;
  }

  // Storing a key again keeps the newer reads.
  RTE_node_memo_type* again = rte_node_memo_store(&wa, &nod, 1, Reads_t(9, 1, false).r);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(rte_node_memo_find(&wa, &nod, 9, 1), again);
  EXPECT_EQ(again->cnt, 1);
  EXPECT_EQ(again->far_known, 0u);

  // The loop's end disarms it, and the next loop starts empty.
  rte_node_memo_end(&wa);
  EXPECT_EQ(rte_node_memo_find(&wa, &nod, 9, 1), nullptr);
  rte_node_memo_begin(&wa);
  EXPECT_EQ(rte_node_memo_find(&wa, &nod, 9, 1), nullptr);
  EXPECT_EQ(rte_node_memo_find(&wa, &nod, 10, 1), nullptr);

  // Switched off it keeps nothing.
  rte_node_memo_enable(false);
  EXPECT_FALSE(rte_node_memo_armed(&wa));
  EXPECT_EQ(rte_node_memo_store(&wa, &nod, 1, a.r), nullptr);
  rte_node_memo_enable(true);
  rte_node_memo_begin(&wa);
  EXPECT_NE(rte_node_memo_store(&wa, &nod, 1, a.r), nullptr);
  rte_node_memo_end(&wa);
}

TEST(NodeMemo, AFullMemoryKeepsNoMoreAndStillAnswers) {
  RTE_wa_type wa;
  MDB_rte_nod_wa_type nod;
  nod.map_id = 5;
  rte_node_memo_begin(&wa);
  // Nodes of 30 adjacencies each until the memory refuses one.
  Reads_t big(0, 30, true);
  uint32_t kept = 0;
  for (uint32_t n = 0; n < 100000; ++n) {
    big.r.node.node_id = n;
    if (rte_node_memo_store(&wa, &nod, 0, big.r) == nullptr) break;
    ++kept;
  }
  ASSERT_GT(kept, 1000u);
  ASSERT_LT(kept, 100000u) << "the memory is bounded";
  EXPECT_NE(rte_node_memo_find(&wa, &nod, 0, 0), nullptr);
  EXPECT_NE(rte_node_memo_find(&wa, &nod, kept - 1, 0), nullptr);
  EXPECT_EQ(rte_node_memo_find(&wa, &nod, kept, 0), nullptr);
  rte_node_memo_end(&wa);
}

}  // namespace unt_node_memo_test
