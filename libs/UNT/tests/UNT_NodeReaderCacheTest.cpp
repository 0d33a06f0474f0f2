// The node reader keeps the nodes it decoded by graph file: a node read again comes back as it
// was first read, and a graph closed and another one opened in its place is read afresh.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "MDB_HostPort.h"
#include "RTE_util.h"
#include "UNT_RestrictionGraph.h"

namespace unt_node_reader_cache_test {

namespace mb = tlx::mapbuild;
using unt_restriction_graph::Row;

class NodeReaderCache_t : public unt_restriction_graph::RestrictionGraph_t {
 public:
  MDB_rte_node_info_type Read(uint32_t model, MDB_rte_node_block_type* blk = nullptr) {
    MDB_rte_node_block_type b;
    MDB_rte_node_info_type n;
    n.node_id = mWritten.nodeIds[model];
    EXPECT_EQ(RTE_get_node_info(&mWa, blk != nullptr ? blk : &b, &n, nullptr), 0u);
    return n;
  }
};

TEST_F(NodeReaderCache_t, ARepeatedReadGivesTheFirstRecord) {
  Open(Row(4));
  for (uint32_t i = 0; i < 4; ++i) {
    MDB_rte_node_block_type b1, b2;
    MDB_rte_node_info_type const a = Read(i, &b1);
    MDB_rte_node_info_type const b = Read(i, &b2);
    EXPECT_EQ(a.posn.lat, mGraph.nodes[i].lat);
    EXPECT_EQ(a.posn.lon, mGraph.nodes[i].lon);
    EXPECT_EQ(b.posn.lat, a.posn.lat);
    EXPECT_EQ(b.posn.lon, a.posn.lon);
    EXPECT_EQ(b.node_flags, a.node_flags);
    EXPECT_EQ(b.hdr_len, a.hdr_len);
    EXPECT_EQ(b.blk_id, a.blk_id);
    EXPECT_EQ(b.map_id, 77u);
    EXPECT_EQ(b2.blk_id, b1.blk_id);
    EXPECT_EQ(b2.link_cnt, b1.link_cnt);
    EXPECT_EQ(b2.posn.lat, b1.posn.lat);
  }
  // Another node work area over the same file names its own map.
  mWa.map_id = 78;
  EXPECT_EQ(Read(2).map_id, 78u);
}

TEST_F(NodeReaderCache_t, AnotherGraphOpenedInItsPlaceIsReadAfresh) {
  Open(Row(4));
  MDB_rte_node_info_type const before = Read(2);
  uint32_t const generation = mdb_file_generation();
  // The same ids at other positions: one degree further north.
  mb::road::Graph_t moved = Row(4);
  for (mb::road::Node_t& n : moved.nodes) n.lat += 0x00B60B60;
  Open(moved);
  EXPECT_NE(mdb_file_generation(), generation) << "closing and opening files moves the count";
  MDB_rte_node_info_type const after = Read(2);
  EXPECT_EQ(after.posn.lat, moved.nodes[2].lat);
  EXPECT_NE(after.posn.lat, before.posn.lat);
}

// Nodes read for the first time take their block's header from the reader's table of recent
// headers: every field of the block and the node equals a read with the table off, the index
// the caller gave stays, and a graph opened in the old one's place is read afresh.
TEST_F(NodeReaderCache_t, FirstReadsOfABlocksNodesTakeItsKeptHeader) {
  mb::road::Graph_t const g = Row(600);
  auto read_all = [&](bool kept, uint32_t blk_ndx) {
    bool const was = rte_node_header_cache_use(kept);
    Open(g);  // a new file generation: nothing of an earlier read is kept
    std::vector<std::pair<MDB_rte_node_block_type, MDB_rte_node_info_type>> out;
    for (uint32_t i = 0; i < g.nodes.size(); ++i) {
      MDB_rte_node_block_type b;
      b.blk_ndx = blk_ndx + i;
      MDB_rte_node_info_type const n = Read(i, &b);
      out.emplace_back(b, n);
    }
    rte_node_header_cache_use(was);
    return out;
  };
  auto const plain = read_all(false, 0);
  uint64_t const hits = rte_node_header_cache_hits();
  auto const kept = read_all(true, 1000);
  EXPECT_GT(rte_node_header_cache_hits() - hits, 300u) << "most nodes share a block read before";
  std::set<uint32_t> blocks;
  for (size_t i = 0; i < plain.size(); ++i) {
    SCOPED_TRACE(i);
    MDB_rte_node_block_type const& a = plain[i].first;
    MDB_rte_node_block_type const& b = kept[i].first;
    blocks.insert(a.blk_id);
    EXPECT_EQ(b.blk_ndx, 1000u + i) << "the caller's index";
    EXPECT_EQ(a.blk_ndx, 0u + i);
    auto fields = [](MDB_rte_node_block_type const& x) {
      return std::vector<int64_t>{x.blk_id, x.map_id, x.posn.lat, x.posn.lon, x.restr_sect_len, x.link_cnt, x.ext_node_cnt,
                                  x.f1_tail, x.access_mask_cnt, x.link_type_cnt, x.opt_mask1, x.opt_mask2, x.opt_mask3,
                                  x.ext_bit1, x.link_bits, x.hdr_flags, x.base_link_id, x.prfrd_flags, x.prfrd_cnt,
                                  x.prfrd_bits, x.prfrd_map, x.sect_flags, x.blk_restr_len, x.veh_mod_cnt,
                                  x.veh_mod_bits, x.veh_mod_kinds, x.veh_mod_ofst, x.elev_base0, x.elev_base1,
                                  x.elev_base2, x.act_cnt, x.act_bits, x.act_kinds, x.act_ofst};
    };
    EXPECT_EQ(fields(a), fields(b));
    MDB_rte_node_info_type const& n = plain[i].second;
    MDB_rte_node_info_type const& m = kept[i].second;
    EXPECT_EQ(std::vector<int64_t>({n.node_id, n.map_id, n.posn.lat, n.posn.lon, n.blk_id, n.node_flags, n.hdr_len}),
              std::vector<int64_t>({m.node_id, m.map_id, m.posn.lat, m.posn.lon, m.blk_id, m.node_flags, m.hdr_len}));
  }
  EXPECT_GT(blocks.size(), 2u) << "the row spans several blocks";
  // The same block ids in a graph opened in its place, one degree further north.
  mb::road::Graph_t moved = g;
  for (mb::road::Node_t& n : moved.nodes) n.lat += 0x00B60B60;
  Open(moved);
  MDB_rte_node_block_type b;
  MDB_rte_node_info_type const n = Read(5, &b);
  EXPECT_EQ(n.posn.lat, moved.nodes[5].lat);
  EXPECT_NE(b.posn.lat, plain[5].first.posn.lat) << "the block's header read afresh";
}

}  // namespace unt_node_reader_cache_test
