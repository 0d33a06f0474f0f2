// The node reader keeps the nodes it decoded by graph file: a node read again comes back as it
// was first read, and a graph closed and another one opened in its place is read afresh.
#include <gtest/gtest.h>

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

}  // namespace unt_node_reader_cache_test
