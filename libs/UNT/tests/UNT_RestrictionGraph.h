// A fixture for the restriction tests: a small builder graph (a row of nodes joined by
// links, one block) written into a tile and opened as a routing node work area, with
// helpers that read a node and its link-level restriction records.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "MDB_HostPort.h"
#include "MDB_NodeAdjacency.h"
#include "MDB_Restrictions.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteEnds.h"
#include "MDB_RoadGraph.h"
#include "MDB_Tile.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapTileFolder.h"
#include "TLX_RestrictionRecords.h"
#include "TLX_RoadGraph.h"
#include "UNT_LinkCostConfig.h"

namespace unt_restriction_graph {

namespace mb = tlx::mapbuild;

// n nodes west to east, 0x4000 semicircles apart, links i -> i + 1 with netId 10 + 3i.
inline mb::road::Graph_t Row(uint32_t n, uint8_t speedCat = 4) {
  mb::road::Graph_t g;
  for (uint32_t i = 0; i < n; ++i) g.nodes.push_back({0x10000000, static_cast<int32_t>(0x08000000 + i * 0x4000), {}});
  for (uint32_t i = 0; i + 1 < n; ++i) {
    mb::road::Link_t k;
    k.from = i;
    k.to = i + 1;
    k.netId = 10 + 3 * i;
    k.speedCat = speedCat;
    k.fromHeading = 64;
    k.toHeading = 192;
    k.length = mb::road::ModelLength(g.nodes[i], g.nodes[i + 1]) / 256 * 256 + 256;
    g.links.push_back(k);
  }
  g.nodesPerBlock = 32;
  return g;
}

// A restriction from node a to node a + 1 along their link.
inline mb::road::Restriction_t Step(uint32_t a, uint8_t type, uint8_t subtype = 0) {
  mb::road::Restriction_t r;
  r.type = type;
  r.subtype = subtype;
  r.nodes = {a, a + 1};
  r.links = {a};
  return r;
}

// A daily time window from start to end minutes.
inline mb::DateTimeMod_t Window(uint16_t start, uint16_t end) {
  mb::DateTimeMod_t m;
  m.window = mb::DateTimeMod_t::kTimes;
  m.startMin = start;
  m.endMin = end;
  return m;
}

class RestrictionGraph_t : public ::testing::Test {
 public:
  ~RestrictionGraph_t() override { Close(); }

  // The link-cost-only configuration of route searches: metres, no turn or node costs, no
  // levels.
  static void LinkCostOnly(MDB_rte_cfg_type* cfg) {
    unt_link_cost_config::LinkCostOnly(cfg);
    cfg->map_slot_cnt = 4;
    cfg->map_cache_cap2 = 4;
  }

  // A route end at model node `at` of model link k (two-way), dist units away from it.
  MDB_rte_goal_type End(uint32_t k, bool at_from, uint32_t dist = 0) const {
    mb::road::Link_t const& l = mGraph.links[k];
    MDB_rte_goal_type e;
    mdb_initialize_goal_type(&e, mWa.map_id);
    e.node_a = mWritten.nodeIds[l.from];
    e.node_b = mWritten.nodeIds[l.to];
    e.node_a_num = 0;
    e.node_b_num = 1;
    e.lnk = l.netId;
    e.dist_a = at_from ? dist : l.length - dist;
    e.dist_b = l.length - e.dist_a;
    e.flags = kMdbGoalUseA | kMdbGoalUseB | (4u << 12) | (4u << 19);
    mb::road::Node_t const& n = mGraph.nodes[at_from ? l.from : l.to];
    e.posn = {n.lat, n.lon};
    e.seg_start = e.posn;
    return e;
  }

  void Close() {
    mdb_fclose(&mWa.nod.file);
    mdb_fclose(&mWa.nod.file2);
  }

  void Open(mb::road::Graph_t const& g) {
    Close();
    mGraph = g;
    mWritten = mb::road::BuildNod(g);
    mb::Tile_t tile;
    tile.name = "ROADS";
    tile.roadGraph = g;
    mWa = MDB_rte_nod_wa_type{};
    mWa.map_id = 77;
    mb::Built_t const built = mb::Build(tile);
    mFolder.Place(built);
    ASSERT_EQ(MDB_open_nod_file(&mWa.nod, built.Name().c_str(), mFolder.Host(), nullptr, 0), 0u);
  }

  // The node of a model node, its block header and the file position after its adjacency
  // list (where its restriction offsets start); adjacencies into out when given.
  void Node(uint32_t model, MDB_rte_node_block_type* blk, MDB_rte_node_info_type* node, uint32_t* list_end,
            MDB_adj_node_info_type* out = nullptr, uint8_t* cnt = nullptr) {
    blk->blk_id = mWritten.blockIds[model];
    ASSERT_EQ(MDB_rte_get_node_block_header(&mWa, blk, nullptr), 0u);
    node->node_id = mWritten.nodeIds[model];
    ASSERT_EQ(mdb_rte_get_node_info_frmt2(&mWa.nod, blk, node, 0), 0u);
    MDB_adj_node_info_type local[16];
    uint8_t n = 0;
    MDB_rte_adj_wa_type req;
    req.aw_nod = &mWa.nod;
    req.aw_node = node;
    req.aw_blk = blk;
    req.aw_cnt_out = &n;
    req.aw_out = out ? out : local;
    req.aw_max_cnt = 16;
    req.aw_end_out = list_end;
    ASSERT_EQ(MDB_rte_get_node_adj_list_frmt2(&mWa, &req, nullptr), 0u);
    if (cnt) *cnt = n;
  }

  // The link-level records of a model node, in its list's order.
  std::vector<MDB_rte_restriction_type> Records(uint32_t model) {
    MDB_rte_node_block_type blk;
    MDB_rte_node_info_type node;
    uint32_t end = 0;
    Node(model, &blk, &node, &end);
    std::vector<MDB_rte_restriction_type> out;
    MDB_rte_restr_link_iter_type it;
    MDB_rte_restriction_type r;
    for (unsigned s = MDB_rte_get_first_restr(&mWa, end, &blk, &it, &r, nullptr, 0xFFFFFFFF); s != 3;
         s = MDB_rte_get_next_restr(&mWa, &it, &r, 0xFFFFFFFF)) {
      EXPECT_EQ(s, 0u);
      if (s != 0) break;
      out.push_back(r);
    }
    return out;
  }

  mb::TileFolder_t mFolder;
  MDB_rte_nod_wa_type mWa{};
  mb::road::Graph_t mGraph;
  mb::road::Written_t mWritten;
};

}  // namespace unt_restriction_graph
