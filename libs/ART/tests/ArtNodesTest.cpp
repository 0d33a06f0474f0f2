// Route points without map data, the sublink conversion and the owning, cloning list.
#include <gtest/gtest.h>

#include "ART_Nodes.h"
#include "MDB_RouteRecord.h"

namespace art::nodestest {

// The factor is about 107.173 per unit, so 1 gives 107.17 and drops to 107: results go to the
// nearest whole number, not always up or down.
TEST(ArtNodes, SublinkUnits) {
  EXPECT_EQ(SublinkUnits(0), 0u);
  EXPECT_EQ(SublinkUnits(1), 107u);
  EXPECT_EQ(SublinkUnits(1000), 107173u);
  EXPECT_EQ(SublinkUnits(3), 322u);  // 321.52 rounds up
}

TEST(ArtNodes, RawPositionFromAnUnsetRecord) {
  // The record's constructor must leave the three ids unset; the checks below depend on it, since
  // only the position is filled in.
  MDB_rte_node_id_type record;  // link, node and map all unset
  record.posn.lat = 123456;
  record.posn.lon = -654321;
  NodeList_t list;
  list.AddRawPosition(record);
  ASSERT_EQ(list.Size(), 1u);
  AbstNode_t const& raw = list.FrontNode();
  EXPECT_EQ(raw.Maneuver().Turn(), 23u);
  EXPECT_EQ(raw.MapId(), 0u);
  EXPECT_EQ(raw.LinkId(), 0xFFFFFFFFu);
  EXPECT_EQ(raw.NodeId(), 0xFFFFFFFFu);
  EXPECT_EQ(raw.LinkType(), 0xFFFF);
  EXPECT_EQ(raw.SublinkLength(), 0u);
  EXPECT_TRUE(raw.Label().empty());
  // Converted back, the position must equal the record's exactly, so the conversion may lose no
  // unit in either direction or sign.
  scposn_type back;
  back.cvt(raw.Position());
  EXPECT_EQ(back.lat, 123456);
  EXPECT_EQ(back.lon, -654321);
}

TEST(ArtNodes, ListCopiesCloneAndOwn) {
  NodeList_t list;
  for (int i = 0; i < 3; ++i) {
    MDB_rte_node_id_type record;
    record.posn.lat = i * 100;
    list.AddRawPosition(record);
  }
  list[1].DirectionText(L"Turn left");
  NodeList_t copy(list);
  ASSERT_EQ(copy.Size(), 3u);
  EXPECT_NE(&copy[1], &list[1]);
  EXPECT_EQ(copy[1].DirectionText(), L"Turn left");
  list[1].DirectionText(L"changed");
  EXPECT_EQ(copy[1].DirectionText(), L"Turn left");

  // The target already holds one point; assignment must replace it, giving 3 points and not 4.
  NodeList_t assigned;
  assigned.AddRawPosition(MDB_rte_node_id_type{});
  assigned = list;
  EXPECT_EQ(assigned.Size(), 3u);
  EXPECT_EQ(assigned[1].DirectionText(), L"changed");
  // Self-assignment must not empty the list before cloning from it.
  assigned = assigned;
  EXPECT_EQ(assigned.Size(), 3u);
  assigned.ClearNodeList();
  EXPECT_TRUE(assigned.Empty());
  // Index 3 is one past the last of three points and must end the process. The death test runs it
  // in a child process, so the list here survives.
  EXPECT_DEATH(list[3], "");
}

}  // namespace art::nodestest
