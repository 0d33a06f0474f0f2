// Transit adjacencies over the builder's sample timetable: segment decoding (end of list,
// stored and recomputed walking lengths), timing against the schedules forward and reverse
// with transfer shifts, unscheduled allowances, walking times, filters, compaction, the stop
// behind an access, and the road graph's access records and access-list counts.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "MDB_Frame.h"
#include "MDB_NodeAccess.h"
#include "MDB_RoadGraph.h"
#include "RTE_TransitAdjacencies.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapTileFolder.h"
#include "TLX_RoadGraph.h"
#include "UNT_TransitFileFixture.h"

namespace unt_transit_adjacencies_test {

namespace tt = tlx::mapbuild::transit;
using unt_transit_fixture::TransitFolder_t;

constexpr uint32_t kNone = 0xFFFFFFFFu;

struct Query_t {
  RTE_multimodal_adj_req_type req;
  RTE_multimodal_adj_filter_type filter;
  RTE_multimodal_ride_ctx_type ctx;
  _RTE_multimodal_adj_type out[16];
  uint8_t count = 0;

  explicit Query_t(_MDB_multi_nod_wa_type const* wa, uint32_t map) {
    req.transit = wa;
    req.mapId = map;
    // Stop ids and access ids overlap: one kind of place at a time.
    filter.useRoadNodes = filter.useEntrances = filter.useAccessStop = 0;
    filter.dayOfWeek = 2;  // Monday
    ctx.speeds[1] = {14, 10};  // 1.4 m/s
  }
  unsigned Run(uint32_t place, bool with_ctx = true, uint8_t room = 16) {
    return RTE_get_multimodal_adjs(&req, place, &filter, with_ctx ? &ctx : nullptr, out, room, &count);
  }
};

class TransitAdjacencies : public ::testing::Test {
 protected:
  void SetUp() override {
    model = tt::SampleTimetable();
    // A ride every minute of the day for the reverse cases.
    tt::Schedule_t all;
    all.intervals = {tt::Interval_t{0x7F, 0, 1440, 1}};
    model.schedules.push_back(all);
  }
  void Open() { ASSERT_EQ(folder.Open(model, &layout), MDB_OK); }
  TransitFolder_t folder;
  tt::File_t model;
  tt::Layout_t layout;
};

TEST_F(TransitAdjacencies, SegmentsUntimed) {
  model.stops[4].emptyForward = true;
  model.stops[4].forward.clear();
  Open();
  Query_t q(&folder.wa, model.maps[0]);
  q.ctx.boardMin = 2;
  ASSERT_EQ(q.Run(3), MDB_OK);  // stop 2: line A on, line B on
  ASSERT_EQ(q.count, 2);
  EXPECT_EQ(q.out[0].targetId, 4u);
  EXPECT_EQ(q.out[0].strandId, layout.strandIds[0]);
  EXPECT_EQ(q.out[0].adjKind, kRteMultiKindStop);
  EXPECT_EQ(q.out[0].adjCost, 120u);  // two minutes
  EXPECT_EQ(q.out[0].waitSec, 120u);  // boarding
  EXPECT_EQ(q.out[0].adjDay, 2);
  EXPECT_EQ(q.out[1].targetId, 6u);
  EXPECT_EQ(q.out[1].adjCost, 180u);
  // Without a ride context a stop adjacency's cost stays 0.
  ASSERT_EQ(q.Run(3, false), MDB_OK);
  EXPECT_EQ(q.out[0].adjCost, 0u);
  // A list whose first record has target index 0.
  EXPECT_EQ(q.Run(5), MDB_NONE);
  EXPECT_EQ(q.count, 0);
  EXPECT_EQ(q.Run(3, true, 0), MDB_NO_ROOM);
  // Staying on the strand, and changing to another line's strand.
  q.ctx.curStrand = layout.strandIds[0];
  q.ctx.sameLineMin = 1, q.ctx.transferMin = 4, q.ctx.companyChangeMin = 9;
  ASSERT_EQ(q.Run(3), MDB_OK);
  EXPECT_EQ(q.out[0].waitSec, 60u);
  EXPECT_EQ(q.out[1].waitSec, 240u);  // same company and system: the transfer only
  // The mode filter keeps walks only.
  q.filter.modeMask = 1u << 1;
  EXPECT_EQ(q.Run(3), MDB_NONE);
  ASSERT_EQ(q.Run(4), MDB_OK);
  ASSERT_EQ(q.count, 1);
  EXPECT_EQ(q.out[0].adjMode, 1);
}

TEST_F(TransitAdjacencies, WalkLengths) {
  model.stops[5].forward[0].flags = tt::kSegWalk | tt::kSegStoredLength;
  Open();
  Query_t q(&folder.wa, model.maps[0]);
  uint32_t const cosine = 1u << 31;
  q.req.cosine = &cosine;
  // Stop 3 to stop 5: 4 steps south and 2 east of 25600 semicircles, recomputed: 1075 m.
  ASSERT_EQ(q.Run(4, false), MDB_OK);
  ASSERT_EQ(q.count, 1);
  EXPECT_EQ(q.out[0].adjCost, 0u);  // a walk to a stop without a ride context
  ASSERT_EQ(q.Run(4), MDB_OK);
  EXPECT_EQ(q.out[0].adjCost, (2u * 10 * 1075 + 1) / 28);
  // With bit 5 the stored 900 m stand although both positions are known.
  ASSERT_EQ(q.Run(6), MDB_OK);
  EXPECT_EQ(q.out[0].adjCost, (2u * 10 * 900 + 1) / 28);
  q.ctx.speeds[1].speed = 0;
  ASSERT_EQ(q.Run(6), MDB_OK);
  EXPECT_EQ(q.out[0].adjCost, 0u);
}

TEST_F(TransitAdjacencies, TimedForwardAndTransfers) {
  Open();
  Query_t q(&folder.wa, model.maps[0]);
  q.filter.wantSchedules = 1;
  q.filter.timeOfDay = 380;  // 06:20
  ASSERT_EQ(q.Run(2), MDB_OK);  // stop 1, line A leaving at 06:02 + k x 10
  ASSERT_EQ(q.count, 1);
  EXPECT_EQ(q.out[0].departSec, 382u * 60);
  EXPECT_EQ(q.out[0].waitSec, 120u);
  EXPECT_EQ(q.out[0].nextDepartSec, 392u * 60);
  EXPECT_EQ(q.out[0].adjCost, 120u);
  q.filter.timeOfDay = 471;  // 07:51: after the last departure at 07:52 none follows
  ASSERT_EQ(q.Run(2), MDB_OK);
  EXPECT_EQ(q.out[0].departSec, 472u * 60);
  EXPECT_EQ(q.out[0].nextDepartSec, kNone);
  q.filter.timeOfDay = 473;
  EXPECT_EQ(q.Run(2), MDB_NONE);
  // Line B runs on weekdays only.
  q.filter.timeOfDay = 360;
  q.filter.dayOfWeek = 1;
  ASSERT_EQ(q.Run(3), MDB_OK);
  ASSERT_EQ(q.count, 1);
  EXPECT_EQ(q.out[0].strandId, layout.strandIds[0]);
  q.filter.dayOfWeek = 2;
  // On line A at stop 2, changing to line B with a 3-minute transfer: 06:03, then 06:05.
  q.ctx.curStrand = layout.strandIds[0];
  q.ctx.transferMin = 3;
  ASSERT_EQ(q.Run(3), MDB_OK);
  ASSERT_EQ(q.count, 2);
  EXPECT_EQ(q.out[0].departSec, 364u * 60);  // staying on line A: no shift
  EXPECT_EQ(q.out[0].waitSec, 240u);
  EXPECT_EQ(q.out[1].departSec, 365u * 60);
  EXPECT_EQ(q.out[1].waitSec, 300u);
  // Another company adds its allowance before the transfer.
  q.ctx.companyChangeMin = 4;
  model.companies.push_back(model.companies[0]);
  model.lines[1].company = 1;
  Open();
  q = Query_t(&folder.wa, model.maps[0]);
  q.filter.wantSchedules = 1, q.filter.timeOfDay = 360;
  q.ctx.curStrand = layout.strandIds[0], q.ctx.transferMin = 3, q.ctx.companyChangeMin = 4;
  ASSERT_EQ(q.Run(3), MDB_OK);
  EXPECT_EQ(q.out[1].departSec, 380u * 60);  // 06:07 is after 06:05: the next at 06:20
  EXPECT_EQ(q.out[1].waitSec, 20u * 60);
}

TEST_F(TransitAdjacencies, TimedReverse) {
  // Stop 3's reverse ride from stop 2 takes 10 minutes and runs every minute.
  model.stops[3].reverse[0].value = 10;
  model.stops[3].reverse[0].schedule = 4;
  model.stops[5].reverse[0].schedule = 4;
  Open();
  Query_t q(&folder.wa, model.maps[0]);
  q.filter.wantSchedules = 1, q.filter.reverse = 1;
  q.filter.timeOfDay = 5;  // 00:05: a 10-minute ride cannot have arrived
  ASSERT_EQ(q.Run(4), MDB_OK);
  ASSERT_EQ(q.count, 1);
  EXPECT_EQ(q.out[0].adjMode, 1);  // only the walk is left
  q.filter.timeOfDay = 30;
  ASSERT_EQ(q.Run(4), MDB_OK);
  ASSERT_EQ(q.count, 2);
  EXPECT_EQ(q.out[0].targetId, 3u);
  EXPECT_EQ(q.out[0].departSec, 20u * 60);
  EXPECT_EQ(q.out[0].waitSec, 0u);
  // Reverse with a transfer: subtracted when t is above the allowance, added when it is not
  // (the behaviour left open: a reverse query this close to midnight looks later).
  q.ctx.curStrand = layout.strandIds[0], q.ctx.transferMin = 3;
  q.filter.timeOfDay = 100;
  ASSERT_EQ(q.Run(6), MDB_OK);  // stop 5, line B from stop 2, 3 minutes
  EXPECT_EQ(q.out[0].departSec, (100u - 3 - 3) * 60);
  q.filter.timeOfDay = 6;  // t = 3 after the ride: not above 3
  ASSERT_EQ(q.Run(6), MDB_OK);
  EXPECT_EQ(q.out[0].departSec, 6u * 60);
}

TEST_F(TransitAdjacencies, CompactionKeepsTheCheaper) {
  // Stop 0: two rides to stop 1 on line A (5 and 3 minutes) and a walk to stop 1.
  tt::Segment_t slow = model.stops[0].forward[0];
  slow.value = 5, slow.flags = 0;
  tt::Segment_t fast = slow;
  fast.value = 3;
  tt::Segment_t walk;
  walk.flags = tt::kSegWalk | tt::kSegStoredLength, walk.target = 1, walk.mode = 1, walk.value = 700;
  model.stops[0].forward = {slow, fast, walk};
  Open();
  Query_t q(&folder.wa, model.maps[0]);
  ASSERT_EQ(q.Run(1, true, 2), MDB_OK);
  ASSERT_EQ(q.count, 2);
  EXPECT_EQ(q.out[0].adjMode, 2);
  EXPECT_EQ(q.out[0].adjCost, 180u);
  EXPECT_EQ(q.out[1].adjMode, 1);
  // A room of one is still full after compaction.
  EXPECT_EQ(q.Run(1, true, 1), MDB_NO_ROOM);
  EXPECT_EQ(q.count, 1);
  // No compaction while there is room: both rides stay.
  ASSERT_EQ(q.Run(1, true, 3), MDB_OK);
  EXPECT_EQ(q.count, 3);
}

TEST_F(TransitAdjacencies, AccessToStop) {
  Open();
  Query_t q(&folder.wa, model.maps[0]);
  q.filter.useSegments = 0, q.filter.useAccessStop = 1;
  q.ctx.boardMin = 1;
  ASSERT_EQ(q.Run(1), MDB_OK);
  ASSERT_EQ(q.count, 1);
  EXPECT_EQ(q.out[0].targetId, 1u);
  EXPECT_EQ(q.out[0].adjKind, kRteMultiKindStop);
  EXPECT_EQ(q.out[0].adjCost, (2u * 10 * 45 + 1) / 28);
  EXPECT_EQ(q.out[0].waitSec, 60u);
  // Access flags 0x21: bit 0 to flag bit 7, bit 5 to flag bit 4.
  EXPECT_EQ(q.out[0].adjFlags, 0x90);
  EXPECT_EQ(q.Run(3), MDB_NONE);  // no such access
}

TEST(TransitRoadAccess, CountsWidthsAndRecords) {
  EXPECT_EQ(rte_node_access_count(31, 4), 35u);
  EXPECT_EQ(rte_node_access_count(0xE0 | 31, 250), 25u);  // modulo 256
  EXPECT_EQ(rte_node_access_count(0xE5, 9), 5u);
  EXPECT_EQ(rte_node_access_count(0, 9), 0u);
  for (auto [records, bits] : {std::pair{255u, 8u}, std::pair{256u, 16u}, std::pair{65535u, 16u},
                               std::pair{65536u, 24u}, std::pair{16777215u, 24u}, std::pair{16777216u, 32u}}) {
    EXPECT_EQ(rte_node_access_index_bits(records), bits) << records;
  }
  // Two road access records assembled by hand: layout 0b0101 (1-byte offset, 2-byte
  // distance), then layout 0 (offset 2^exponent).
  TransitFolder_t folder;
  tt::Bytes const bytes = {0xEE, 0xEE,  // before the section
                           0x0B, 0x34, 0x12, 0x00, 0x02, 0x07, 0x2C, 0x01, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06,
                           0x20, 0x01, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  MDB_nod_wa_type nod;
  nod.file2 = folder.Raw(bytes);
  nod.acc_ofst = 2, nod.ext_val_cnt = 14, nod.ext_val_sum = 28, nod.acc_layout = 0x5;
  _rte_entrance_record_type r;
  ASSERT_EQ(read_nod_access_record(&nod, 0, &r), MDB_OK);
  EXPECT_EQ(r.accFlags, 0x0B);
  EXPECT_EQ(r.nodeId, 0x1234u);
  EXPECT_EQ(r.linkNumber, 2);
  EXPECT_EQ(r.offRoad, 7u);
  EXPECT_EQ(r.along, 300u);
  EXPECT_EQ(r.position.lat, 0x03020100);
  EXPECT_EQ(r.position.lon, 0x06050400);
  nod.acc_layout = 0x4;
  ASSERT_EQ(read_nod_access_record(&nod, 1, &r), MDB_OK);
  EXPECT_EQ(r.offRoad, 4u);  // 2^2
  EXPECT_EQ(r.nodeId, 1u);
  EXPECT_EQ(r.along, 0x10u);
  EXPECT_EQ(read_nod_access_record(&nod, 2, &r), MDB_NONE);
  nod.ext_val_cnt = 0;
  EXPECT_EQ(read_nod_access_record(&nod, 0, &r), MDB_NONE);
  nod.file2 = nullptr;
}

}  // namespace unt_transit_adjacencies_test

namespace unt_transit_road_access_test {

namespace mb = tlx::mapbuild;
namespace tt = tlx::mapbuild::transit;
using unt_transit_fixture::TransitFolder_t;

// Three road nodes in a row (0 - 1 - 2) with transit accesses on node 1: access 1 at node 1
// itself, access 2 along the link from node 0, optionally 33 more at node 1; the transit
// file's accesses of the same map lead to stops 0 and 5 of the sample timetable.
class TransitRoadGraph : public ::testing::Test {
 protected:
  void Build(uint32_t extra = 0) {
    mb::road::Graph_t g;
    for (int i = 0; i < 3; ++i) {
      mb::road::Node_t n;
      n.lat = 0x10000000, n.lon = 0x08000000 + i * 0x4000;
      g.nodes.push_back(n);
    }
    for (uint32_t i = 0; i < 2; ++i) {
      mb::road::Link_t k;
      k.from = i, k.to = i + 1, k.netId = 10 * (i + 1);
      k.fromHeading = mb::road::ModelHeading(g.nodes[i], g.nodes[i + 1]);
      k.toHeading = mb::road::ModelHeading(g.nodes[i + 1], g.nodes[i]);
      k.length = mb::road::ModelLength(g.nodes[i], g.nodes[i + 1]) / 256 * 256;
      g.links.push_back(k);
    }
    mb::road::AccessRecord_t at_node{0x04 /* direction 1 */, 1, 0, 7, 30, 0x10000100, 0x08004000};
    mb::road::AccessRecord_t along{0x03 /* along a link, side 1 */, 0, 0, 5, 40, 0x10000100, 0x08002000};
    g.accessRecords = {at_node, along};
    for (uint32_t i = 0; i < extra; ++i) g.accessRecords.push_back(at_node);
    for (uint32_t i = 0; i < g.accessRecords.size(); ++i) g.nodeAccesses[1].push_back(i);
    Open(g, extra);
  }
  void Open(mb::road::Graph_t const& g, uint32_t extra = 0) {
    mdb_fclose(&nod.nod.file);
    mdb_fclose(&nod.nod.file2);
    ASSERT_EQ(unt_transit_fixture::OpenRoadGraph(g, mFolder, &nod, 77, &ids), MDB_OK);
    tt::File_t f = tt::SampleTimetable();
    f.maps = {77};
    for (uint32_t i = 0; i < extra; ++i) f.accesses.push_back(f.accesses[0]);
    ASSERT_EQ(transit.Open(f), MDB_OK);
    model = f;
  }
  void Node(uint32_t model_node) {
    node = MDB_rte_node_info_type{};
    node.node_id = ids[model_node];
    ASSERT_EQ(MDB_get_node_info(&nod, &block, &node), MDB_OK);
    req = RTE_multimodal_adj_req_type{};
    req.transit = &transit.wa;
    req.nodWa = &nod;
    req.block = &block;
    req.node = &node;
  }
  // The adjacency of node `from` that leads to node `to`.
  MDB_adj_node_info_type Adjacency(uint32_t from, uint32_t to) {
    return unt_transit_fixture::AdjacencyTo(&nod, ids[from], ids[to]);
  }
  ~TransitRoadGraph() override {
    mdb_fclose(&nod.nod.file);
    mdb_fclose(&nod.nod.file2);
  }

  mb::TileFolder_t mFolder;
  TransitFolder_t transit;
  tt::File_t model;
  MDB_rte_nod_wa_type nod{};
  MDB_rte_node_block_type block;
  MDB_rte_node_info_type node;
  RTE_multimodal_adj_req_type req;
  std::vector<uint32_t> ids;
};

TEST_F(TransitRoadGraph, AccessesOfARoadNode) {
  Build();
  Node(1);
  EXPECT_TRUE(rte_is_access_available(&nod, &block, &node, nullptr));
  _rte_prv_multimodal_adj a;
  _rte_prv_transit_adj_wa state;
  ASSERT_EQ(get_next_adjacency_entrance(true, &req, node.node_id, &a, &state), MDB_OK);
  // At the node: link number 0, the block's first link (the one from node 0).
  EXPECT_EQ(a.kind, kRteMultiKindRoadAccess);
  EXPECT_EQ(a.targetId, 1u);
  EXPECT_EQ(a.targetMapId, 77u);
  EXPECT_EQ(a.cost, 37u);
  EXPECT_EQ(a.roadOffset, 7u);
  EXPECT_EQ(a.sideFlag, 1);
  EXPECT_EQ(a.travelDir, 1);
  EXPECT_EQ(a.walkFlag, 1);
  ASSERT_EQ(get_next_adjacency_entrance(false, &req, node.node_id, &a, &state), MDB_OK);
  // Along the link from node 0: the rest of that link, mirrored.
  MDB_adj_node_info_type const to0 = Adjacency(1, 0);
  EXPECT_EQ(a.targetId, 2u);
  EXPECT_EQ(a.strandId, to0.adj_link);
  EXPECT_EQ(a.cost, to0.dist_m - 40 + 5);
  EXPECT_EQ(a.sideFlag, 1);
  EXPECT_EQ(a.travelDir, 1);  // direction 0 seen from the other end
  EXPECT_EQ(get_next_adjacency_entrance(false, &req, node.node_id, &a, &state), MDB_NONE);
  // Through the merge: walks with their metres split into off and along the road.
  RTE_multimodal_adj_filter_type filter;
  filter.useSegments = filter.useRoadNodes = filter.useAccessStop = 0;
  _RTE_multimodal_adj_type out[4];
  uint8_t count = 0;
  ASSERT_EQ(RTE_get_multimodal_adjs(&req, node.node_id, &filter, nullptr, out, 4, &count), MDB_OK);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(out[0].offRoad, 7u);
  EXPECT_EQ(out[0].alongRoad, 30u);
  EXPECT_EQ(out[0].adjCost, 37u);  // no ride context: the metres
  EXPECT_EQ(out[0].adjFlags & 0x301u, 0x101u);  // side flag, direction 1
  // Nodes without accesses.
  Node(2);
  EXPECT_FALSE(rte_is_access_available(&nod, &block, &node, nullptr));
  EXPECT_EQ(get_next_adjacency_entrance(true, &req, node.node_id, &a, &state), MDB_NONE);
}

TEST_F(TransitRoadGraph, AccessRecordsOfANodeThroughNodeAccess) {
  Build();
  Node(1);
  MDB_adj_node_info_type const to0 = Adjacency(1, 0);
  MDB_rte_node_access_type out[4];
  uint8_t cnt = 9;
  ASSERT_EQ(MDB_get_node_access_adjs(&nod, ids[1], out, 4, &cnt), MDB_OK);
  ASSERT_EQ(cnt, 2);
  EXPECT_EQ(out[0].acc_target, 1u);
  EXPECT_EQ(out[0].acc_off_road, 7u);
  EXPECT_EQ(out[0].acc_along_road, 30u);
  EXPECT_EQ(out[0].acc_dir, 1);
  EXPECT_EQ(out[0].acc_side, 1);
  EXPECT_EQ(out[1].acc_target, 2u);
  EXPECT_EQ(out[1].acc_strand, to0.adj_link);
  EXPECT_EQ(out[1].acc_off_road, 5u);
  EXPECT_EQ(out[1].acc_dir, 1);
  // Room for one: the first is stored and 2 says there are more.
  ASSERT_EQ(MDB_get_node_access_adjs(&nod, ids[1], out, 1, &cnt), MDB_NO_ROOM);
  EXPECT_EQ(cnt, 1);
  EXPECT_EQ(out[0].acc_target, 1u);
  // A node without accesses.
  ASSERT_EQ(MDB_get_node_access_adjs(&nod, ids[2], out, 4, &cnt), MDB_OK);
  EXPECT_EQ(cnt, 0);
}

// The link number of an access record is the index of the carrying link in its node's block,
// which need not be the link's place in the node's adjacency list: node 1 reaches link index 0
// (from node 0) and link index 2 (to node 2), while link index 1 joins nodes 2 and 3.
TEST_F(TransitRoadGraph, LinkNumberIsTheBlockLinkIndex) {
  mb::road::Graph_t g;
  for (int i = 0; i < 4; ++i) {
    mb::road::Node_t n;
    n.lat = 0x10000000, n.lon = 0x08000000 + i * 0x4000;
    g.nodes.push_back(n);
  }
  for (auto [from, to] : {std::pair{0u, 1u}, std::pair{2u, 3u}, std::pair{1u, 2u}}) {
    mb::road::Link_t k;
    k.from = from, k.to = to, k.netId = 10 * (static_cast<uint32_t>(g.links.size()) + 1);
    k.fromHeading = mb::road::ModelHeading(g.nodes[from], g.nodes[to]);
    k.toHeading = mb::road::ModelHeading(g.nodes[to], g.nodes[from]);
    k.length = mb::road::ModelLength(g.nodes[from], g.nodes[to]) / 256 * 256;
    g.links.push_back(k);
  }
  // At node 1 along the link to node 2 (link index 2), side 0, direction 0.
  g.accessRecords = {{0x01, 1, 2, 5, 40, 0x10000100, 0x08006000}};
  g.nodeAccesses[1] = {0};
  Open(g);
  Node(1);
  MDB_adj_node_info_type const to2 = Adjacency(1, 2);
  ASSERT_EQ(to2.adj_link_ndx, 2);  // while the node's list has two places
  _rte_prv_multimodal_adj a;
  _rte_prv_transit_adj_wa state;
  ASSERT_EQ(get_next_adjacency_entrance(true, &req, node.node_id, &a, &state), MDB_OK);
  EXPECT_EQ(a.strandId, to2.adj_link);
  // From the access: node 1 over that link, then the link's far end, node 2.
  RTE_multimodal_adj_filter_type filter;
  filter.useSegments = filter.useEntrances = filter.useAccessStop = 0;
  _RTE_multimodal_adj_type out[4];
  uint8_t count = 0;
  ASSERT_EQ(RTE_get_multimodal_adjs(&req, 1, &filter, nullptr, out, 4, &count), MDB_OK);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(out[0].targetId, ids[1]);
  EXPECT_EQ(out[0].strandId, to2.adj_link);
  EXPECT_EQ(out[1].targetId, ids[2]);
  EXPECT_EQ(out[1].strandId, to2.adj_link);
  EXPECT_EQ(out[1].adjCost, to2.dist_m - 40 + 5);
}

// An access along a link from another node, where two links join the nodes: the record's
// link number picks the carrying one, with its own length.
TEST_F(TransitRoadGraph, AlongTheLinkTheRecordNames) {
  mb::road::Graph_t g;
  for (int i = 0; i < 2; ++i) {
    mb::road::Node_t n;
    n.lat = 0x10000000, n.lon = 0x08000000 + i * 0x4000;
    g.nodes.push_back(n);
  }
  for (uint32_t stretch : {1u, 3u}) {
    mb::road::Link_t k;
    k.from = 0, k.to = 1, k.netId = 10 * (static_cast<uint32_t>(g.links.size()) + 1);
    k.fromHeading = mb::road::ModelHeading(g.nodes[0], g.nodes[1]);
    k.toHeading = mb::road::ModelHeading(g.nodes[1], g.nodes[0]);
    k.length = stretch * mb::road::ModelLength(g.nodes[0], g.nodes[1]) / 256 * 256;
    g.links.push_back(k);
  }
  // At node 0 along its link index 1 (the longer link), listed on node 1.
  g.accessRecords = {{0x01, 0, 1, 5, 40, 0x10000100, 0x08002000}};
  g.nodeAccesses[1] = {0};
  Open(g);
  Node(1);
  MDB_adj_node_info_type list[4];
  uint8_t count = 0;
  ASSERT_EQ(MDB_rte_get_node_adj_list(&nod, nullptr, nullptr, &node, &block, list, 4, &count, nullptr, nullptr), MDB_OK);
  ASSERT_EQ(count, 2);
  MDB_adj_node_info_type const& longer = list[0].dist_m > list[1].dist_m ? list[0] : list[1];
  ASSERT_GT(longer.dist_m, 2 * std::min(list[0].dist_m, list[1].dist_m));
  _rte_prv_multimodal_adj a;
  _rte_prv_transit_adj_wa state;
  ASSERT_EQ(get_next_adjacency_entrance(true, &req, node.node_id, &a, &state), MDB_OK);
  EXPECT_EQ(a.strandId, longer.adj_link);
  EXPECT_EQ(a.cost, longer.dist_m - 40 + 5);
}

TEST_F(TransitRoadGraph, ACountOf31ThenMore) {
  Build(33);  // 35 accesses on node 1
  Node(1);
  _rte_prv_multimodal_adj a;
  _rte_prv_transit_adj_wa state;
  uint32_t n = 0;
  for (bool first = true; get_next_adjacency_entrance(first, &req, node.node_id, &a, &state) == MDB_OK; first = false) {
    ++n;
  }
  EXPECT_EQ(n, 35u);
}

TEST_F(TransitRoadGraph, RoadNodesOfAnAccessAndNearestStop) {
  Build();
  Node(1);
  RTE_multimodal_adj_filter_type filter;
  filter.useSegments = filter.useEntrances = filter.useAccessStop = 0;
  _RTE_multimodal_adj_type out[4];
  uint8_t count = 0;
  // The access along the link reaches both of its ends.
  ASSERT_EQ(RTE_get_multimodal_adjs(&req, 2, &filter, nullptr, out, 4, &count), MDB_OK);
  ASSERT_EQ(count, 2);
  MDB_adj_node_info_type const to1 = Adjacency(0, 1);
  EXPECT_EQ(out[0].targetId, ids[0]);
  EXPECT_EQ(out[0].adjKind, kRteMultiKindRoadNode);
  EXPECT_EQ(out[0].adjCost, 45u);
  EXPECT_EQ(out[1].targetId, ids[1]);
  EXPECT_EQ(out[1].adjCost, to1.dist_m - 40 + 5);
  EXPECT_EQ(out[1].strandId, to1.adj_link);
  // The access at the node reaches that node only.
  ASSERT_EQ(RTE_get_multimodal_adjs(&req, 1, &filter, nullptr, out, 4, &count), MDB_OK);
  EXPECT_EQ(count, 1);
  // Nearest stop: of the stops behind the node's accesses (stops 0 and 5), the one nearer
  // to a position beside stop 5.
  scposn_type const near5{model.stops[5].lat + 256, model.stops[5].lon};
  _RTE_multimodal_adj_type nearest;
  uint32_t distance = 0;
  ASSERT_EQ(RTE_get_nearest_stop(&req, &near5, &nearest, &distance), MDB_OK);
  EXPECT_EQ(nearest.targetId, 6u);
  EXPECT_EQ(nearest.strandId, 0xFFFFFFFFu);
  EXPECT_LT(distance, 5u);
}

}  // namespace unt_transit_road_access_test

namespace unt_transit_timing_model_test {

namespace tt = tlx::mapbuild::transit;
using unt_transit_fixture::TransitFolder_t;

// The earliest departure at or after t (forward) or latest at or before t (reverse) of a
// model schedule on a day, computed from the model's lists; -1 for none.
int ModelDeparture(tt::Schedule_t const& s, uint8_t day_bit, int t, bool reverse) {
  if ((s.days & day_bit) == 0) return -1;
  int best = -1;
  auto const take = [&](int d) {
    if (reverse ? (d <= t && d > best) : (d >= t && (best < 0 || d < best))) best = d;
  };
  for (tt::Interval_t const& iv : s.intervals) {
    if ((iv.days & day_bit) == 0) continue;
    for (int k = 0; k < iv.count; ++k) take(iv.start + k * iv.period);
  }
  for (tt::Group_t const& g : s.groups) {
    if ((g.days & day_bit) == 0) continue;
    for (uint16_t d : g.times) take(d);
  }
  return best;
}

// Forward and reverse timing of every scheduled ride of a timetable with varied schedules
// against the model, at random times and days.
TEST(TransitTimingModel, DeparturesAgreeWithTheModel) {
  std::mt19937 rng(7140);
  tt::File_t f = tt::SampleTimetable();
  f.schedules.clear();
  for (int i = 0; i < 6; ++i) {
    tt::Schedule_t s;
    s.days = static_cast<uint8_t>(rng() % 127 + 1);
    for (int k = rng() % 3; k > 0; --k) {
      s.intervals.push_back(tt::Interval_t{static_cast<uint8_t>(rng() % 127 + 1), static_cast<uint16_t>(rng() % 1200),
                                           static_cast<uint16_t>(1 + rng() % 20), static_cast<uint16_t>(rng() % 40)});
    }
    for (int k = rng() % 3; k > 0; --k) {
      tt::Group_t g{static_cast<uint8_t>(rng() % 127 + 1), {}};
      for (int n = 1 + rng() % 7; n > 0; --n) g.times.push_back(static_cast<uint16_t>(rng() % 1440));
      s.groups.push_back(g);
    }
    f.schedules.push_back(s);
  }
  uint32_t next = 0;
  for (tt::Stop_t& s : f.stops) {
    for (tt::Segment_t& seg : s.forward) {
      if (seg.schedule != tt::kNone) seg.schedule = next++ % f.schedules.size();
    }
    for (tt::Segment_t& seg : s.reverse) {
      if (seg.schedule != tt::kNone) seg.schedule = next++ % f.schedules.size();
    }
  }
  TransitFolder_t folder;
  tt::Layout_t layout;
  ASSERT_EQ(folder.Open(f, &layout), MDB_OK);
  int checked = 0;
  for (int round = 0; round < 2000; ++round) {
    uint32_t const stop = rng() % f.stops.size();
    bool const reverse = rng() % 2 == 1;
    RTE_multimodal_adj_req_type req;
    req.transit = &folder.wa;
    RTE_multimodal_adj_filter_type filter;
    filter.useRoadNodes = filter.useEntrances = filter.useAccessStop = 0;
    filter.wantSchedules = 1;
    filter.reverse = reverse;
    filter.timeOfDay = static_cast<uint16_t>(rng() % 1440);
    filter.dayOfWeek = static_cast<uint8_t>(1 + rng() % 7);
    _RTE_multimodal_adj_type out[8];
    uint8_t count = 0;
    unsigned const s = RTE_get_multimodal_adjs(&req, stop + 1, &filter, nullptr, out, 8, &count);
    ASSERT_TRUE(s == MDB_OK || s == MDB_NONE);
    std::vector<tt::Segment_t> const& list = reverse ? f.stops[stop].reverse : f.stops[stop].forward;
    uint8_t k = 0;
    for (tt::Segment_t const& seg : list) {
      if (seg.schedule == tt::kNone) {
        ++k;  // untimed walks pass unchanged
        continue;
      }
      int const ride = static_cast<int>(seg.value);
      int const t = reverse ? filter.timeOfDay - ride : filter.timeOfDay;
      int const want = t < 0 ? -1 : ModelDeparture(f.schedules[seg.schedule], tt::Day(filter.dayOfWeek), t, reverse);
      if (want < 0) continue;  // dropped
      ASSERT_LT(k, count);
      EXPECT_EQ(out[k].departSec, static_cast<uint32_t>(want) * 60) << round;
      EXPECT_EQ(out[k].waitSec, static_cast<uint32_t>(reverse ? t - want : want - t) * 60) << round;
      ++k;
      ++checked;
    }
    EXPECT_EQ(k, count) << round;
  }
  EXPECT_GT(checked, 100);
}

}  // namespace unt_transit_timing_model_test
