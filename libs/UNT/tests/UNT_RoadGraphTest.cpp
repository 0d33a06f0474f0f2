// The routing graph readers: golden records assembled by hand from the format's worked
// cases, and round trips of the test map builder's graphs (grid, random planar network,
// first-format variant) against the builder's in-memory model.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "FIL_CachedReadFile.h"
#include "MDB_AdjBlockCache.h"
#include "MDB_AdjListCache.h"
#include "MDB_FileBuffers.h"
#include "MDB_GraphWindow.h"
#include "MDB_HostPort.h"
#include "MDB_LinkRouting.h"
#include "MDB_NodeAccess.h"
#include "MDB_NodeAdjacency.h"
#include "MDB_NodeElevation.h"
#include "MDB_RestrictionData.h"
#include "MDB_Restrictions.h"
#include "MDB_RoadGraph.h"
#include "MDB_RoadLinks.h"
#include "MDB_RouteConfig.h"
#include "MDB_Tile.h"
#include "MDB_TimeModifiers.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapTileFolder.h"
#include "TLX_RoadGraph.h"
#include "TLX_TimeModifiers.h"

namespace unt_road_graph_test {

using Bytes = std::vector<uint8_t>;
namespace mb = tlx::mapbuild;

void Put(Bytes& b, uint32_t at, uint64_t v, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

// A second-format ".NOD" sub-file laid out by hand: header of 127 bytes, extended header of
// 38, the node data, then the block location table of one-byte entries.
Bytes HandNod(uint32_t nodFlags, Bytes const& data, Bytes const& table, uint8_t blkShift = 0, uint8_t nodeShift = 0) {
  Bytes b(127 + 38, 0);
  Put(b, 0, 127, 2);
  std::memcpy(b.data() + 2, "TALVEX NOD", 10);
  Put(b, 12, 1, 2);
  Put(b, 29, nodFlags, 4);
  b[33] = blkShift;
  b[34] = nodeShift;
  Put(b, 47, 38, 2);
  Put(b, 103, 165, 4);                 // node data start
  Put(b, 107, data.size(), 4);         // node data length
  Put(b, 111, 2, 2);                   // link-type record size
  Put(b, 113, 165 + data.size(), 4);   // block table
  Put(b, 117, table.size(), 4);
  Put(b, 121, 1, 2);
  Put(b, 123, 0, 4);                   // one-byte entries
  b.insert(b.end(), data.begin(), data.end());
  b.insert(b.end(), table.begin(), table.end());
  return b;
}

class RoadGraph_t : public ::testing::Test {
 public:
  ~RoadGraph_t() override { Close(); }

  void Close() {
    mdb_fclose(&mWa.nod.file);
    mdb_fclose(&mWa.nod.file2);
  }

  // Opens a sub-file given as bytes.
  unsigned OpenBytes(Bytes const& nod) {
    mb::Tile_t tile;
    tile.name = "ROADS";
    tile.nodHeaderLength = 127;
    mb::Built_t built = mb::Build(tile);
    built.Truncate(".NOD", 0);
    built.Patch(".NOD", 0, nod);
    return OpenBuilt(built);
  }

  // Opens a tile whose routing graph the builder writes from the model.
  unsigned OpenGraph(mb::road::Graph_t const& g) {
    mb::Tile_t tile;
    tile.name = "ROADS";
    tile.roadGraph = g;
    return OpenBuilt(mb::Build(tile));
  }

  unsigned OpenBuilt(mb::Built_t const& built) {
    Close();
    mWa = MDB_rte_nod_wa_type{};
    mWa.map_id = 77;
    mFolder.Place(built);
    return MDB_open_nod_file(&mWa.nod, built.Name().c_str(), mFolder.Host(), nullptr, 0);
  }

  MDB_nod_wa_type* Nod() { return &mWa.nod; }
  MDB_rte_nod_wa_type* Wa() { return &mWa; }

  // The node's block header and record.
  void Node(uint32_t id, MDB_rte_node_block_type* blk, MDB_rte_node_info_type* node) {
    blk->blk_id = MDB_rte_get_node_blk_id(&mWa, id, 0);
    ASSERT_EQ(mdb_get_node_block_header_cached_frmt2(Nod(), blk), 0u);
    node->node_id = id;
    ASSERT_EQ(mdb_rte_get_node_info_frmt2(Nod(), blk, node, 0), 0u);
  }

  // A request for the node's list, without filters.
  static MDB_rte_adj_wa_type Request(MDB_nod_wa_type* nod, MDB_rte_node_block_type const& blk,
                                     MDB_rte_node_info_type const& node, MDB_adj_node_info_type* out, uint8_t max,
                                     uint8_t* count, uint32_t* end = nullptr) {
    MDB_rte_adj_wa_type req;
    req.aw_nod = nod;
    req.aw_node = &node;
    req.aw_blk = &blk;
    req.aw_cnt_out = count;
    req.aw_out = out;
    req.aw_max_cnt = max;
    req.aw_end_out = end;
    return req;
  }

  unsigned Adj(MDB_rte_node_block_type const& blk, MDB_rte_node_info_type const& node, MDB_adj_node_info_type* out,
               uint8_t max, uint8_t* count, uint32_t* end = nullptr) {
    MDB_rte_adj_wa_type req = Request(Nod(), blk, node, out, max, count, end);
    return MDB_rte_get_node_adj_list_frmt2(&mWa, &req, nullptr);
  }

  mb::TileFolder_t mFolder;
  MDB_rte_nod_wa_type mWa{};
};

// A node record whose list is given: flag byte 0x00 (12-bit deltas, zero), list bytes.
Bytes PlainNode(Bytes const& list) {
  Bytes b(4 + list.size(), 0x00);
  std::copy(list.begin(), list.end(), b.begin() + 4);
  return b;
}

TEST_F(RoadGraph_t, GoldenBlocksAndNodes) {
  // Node at 0 (4 bytes), header of block 0 at 4 (19 bytes, no links), node at 23, the
  // header of block 1 at 27.
  Bytes hdr(19, 0);
  Bytes data = {0x00, 0x00, 0x00, 0x00};
  data.insert(data.end(), hdr.begin(), hdr.end());
  Bytes const bad = {0x07, 0x00, 0x00, 0x00};
  data.insert(data.end(), bad.begin(), bad.end());
  data.insert(data.end(), hdr.begin(), hdr.end());
  ASSERT_EQ(OpenBytes(HandNod(0, data, {4, 27})), 0u);
  EXPECT_EQ(MDB_rte_get_node_blk_id(&mWa, 0, 0), 4u);
  // The first byte after a block header belongs to the next block.
  EXPECT_EQ(MDB_rte_get_node_blk_id(&mWa, 23, 0), 27u);
  EXPECT_EQ(MDB_rte_get_node_blk_id(&mWa, 0, 0), 4u);  // again, from the location cache
  MDB_rte_node_block_type blk;
  blk.blk_id = 27;
  ASSERT_EQ(mdb_get_node_block_header_frmt2(Nod(), &blk), 0u);
  MDB_rte_node_info_type node;
  node.node_id = 23;
  // Low flag bits 7 are invalid.
  EXPECT_EQ(mdb_rte_get_node_info_frmt2(Nod(), &blk, &node, 0), 1u);
  node.node_id = 0;
  EXPECT_EQ(mdb_rte_get_node_info_frmt2(Nod(), &blk, &node, 0), 0u);
  EXPECT_EQ(node.hdr_len, 4u);
  // A block id past the node data, and an external id index equal to the count.
  blk.blk_id = 200;
  EXPECT_EQ(mdb_get_node_block_header_frmt2(Nod(), &blk), 1u);
  blk.blk_id = 4;
  ASSERT_EQ(mdb_get_node_block_header_frmt2(Nod(), &blk), 0u);
  uint32_t id = 0;
  EXPECT_EQ(mdb_get_extern_node_id_frmt2(Nod(), &blk, 0, &id), 1u);
  EXPECT_EQ(id, 0xFFFFFFFFu);
}

TEST_F(RoadGraph_t, HeadersCachedByIdAreNotFoundByIndex) {
  // Blocks 4 (index 0) and 27 (index 1), each with a distinct position.
  Bytes hdr(19, 0);
  Bytes data = {0x00, 0x00, 0x00, 0x00};
  hdr[2] = 0x11;
  data.insert(data.end(), hdr.begin(), hdr.end());
  data.insert(data.end(), {0x00, 0x00, 0x00, 0x00});
  hdr[2] = 0x22;
  data.insert(data.end(), hdr.begin(), hdr.end());
  ASSERT_EQ(OpenBytes(HandNod(0, data, {4, 27})), 0u);
  // A read by id whose record carries no table index (as the node readers make them) ...
  MDB_rte_node_block_type by_id;
  by_id.blk_id = 27;
  ASSERT_EQ(mdb_get_node_block_header_cached_frmt2(Nod(), &by_id), 0u);
  EXPECT_EQ(by_id.posn.lon, 0x22);
  // ... does not answer for the block at table index 0, nor the one at index 1 by a guess.
  for (uint32_t ndx : {0u, 1u, 0u}) {
    SCOPED_TRACE(ndx);
    MDB_rte_node_block_type blk;
    ASSERT_EQ(mdb_get_blk_from_ndx_frmt2(Nod(), ndx, &blk), 0u);
    EXPECT_EQ(blk.blk_id, ndx == 0 ? 4u : 27u);
    EXPECT_EQ(blk.blk_ndx, ndx);
    EXPECT_EQ(blk.posn.lon, ndx == 0 ? 0x11 : 0x22);
  }
  // The entries read by index still answer by id.
  MDB_rte_node_block_type again;
  again.blk_id = 4;
  ASSERT_EQ(mdb_get_node_block_header_cached_frmt2(Nod(), &again), 0u);
  EXPECT_EQ(again.posn.lon, 0x11);
}

TEST_F(RoadGraph_t, ShiftsBeyondAWordNameNoNode) {
  // A fuzz finding: a node shift of 200 made the id computations shift past 64 bits.
  ASSERT_EQ(OpenBytes(HandNod(0, {0x00, 0x00, 0x00, 0x00}, {4}, 0, 200)), 0u);
  EXPECT_FALSE(mdb_nod_is_frmt2(Nod()));
  MDB_rte_node_block_type blk;
  MDB_rte_node_info_type node;
  node.node_id = 1;
  EXPECT_EQ(mdb_rte_get_node_info_frmt2(Nod(), &blk, &node, 0), 1u);
  EXPECT_EQ(mdb_rte_get_node_info_frmt1(&mWa, nullptr, &blk, &node), 1u);
}

TEST_F(RoadGraph_t, GoldenPreferredMaskAndFailedReads) {
  // Header: flags 0x8000 (preferred section), position, base, no links; preferred flags 1,
  // count 1 (stored 0), bits 2 (stored 1), map 0b1010, entry bits 0b11.
  Bytes const data = {0x00, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                      0x01, 0x00, 0x01, 0x0A, 0x00, 0x00, 0x00, 0x03,
                      // a second header at 27 that runs past the end of the file
                      0x00, 0x00, 0x00};
  ASSERT_EQ(OpenBytes(HandNod(0, data, {0, 27})), 0u);
  MDB_rte_node_block_type blk;
  blk.blk_id = 0;
  ASSERT_EQ(mdb_get_node_block_header_cached_frmt2(Nod(), &blk), 0u);
  EXPECT_EQ(blk.prfrd_cnt, 1u);
  EXPECT_EQ(blk.prfrd_bits, 2u);
  EXPECT_EQ(mdb_get_node_block_prfrd_mask_from_ndx_frmt2(Nod(), &blk, 1), 0b1010u);
  EXPECT_EQ(mdb_get_node_block_prfrd_mask_from_ndx_frmt2(Nod(), &blk, 0), 0u);
  // A header read that fails leaves every cache as it was, and is tried again next time.
  uint8_t mru[sizeof Nod()->blk_hdr_mru];
  std::memcpy(mru, Nod()->blk_hdr_mru, sizeof mru);
  MDB_rte_node_block_type entries[4] = {};
  for (auto& e : entries) e.map_id = 0;
  MDB_rte_adj_link_cache_type cache;
  cache.blk_cache = entries;
  cache.blk_cache_cap = 4;
  MDB_rte_node_block_type broken;
  broken.blk_id = 27;
  EXPECT_EQ(mdb_get_node_block_header_cached_frmt2(Nod(), &broken), 1u);
  broken.blk_id = 27;
  EXPECT_EQ(MDB_rte_get_node_block_header(&mWa, &broken, &cache), 1u);
  EXPECT_EQ(std::memcmp(mru, Nod()->blk_hdr_mru, sizeof mru), 0);
  EXPECT_EQ(cache.blk_misses, 0u);
  EXPECT_EQ(entries[0].map_id, 0u);
  broken.blk_id = 27;
  EXPECT_EQ(mdb_get_node_block_header_cached_frmt2(Nod(), &broken), 1u);
  // A good read enters both caches; the second request is a hit.
  blk.blk_id = 0;
  ASSERT_EQ(MDB_rte_get_node_block_header(&mWa, &blk, &cache), 0u);
  ASSERT_EQ(MDB_rte_get_node_block_header(&mWa, &blk, &cache), 0u);
  EXPECT_EQ(cache.blk_misses, 1u);
  EXPECT_EQ(cache.blk_hits, 1u);
  EXPECT_EQ(blk.map_id, 77u);
}

TEST_F(RoadGraph_t, GoldenAdjacencyLists) {
  struct Case_t {
    char const* name;
    Bytes list;
    uint8_t max;
    unsigned result;
    std::vector<uint8_t> headings;
  };
  std::vector<Case_t> const cases = {
      // First header with bit 7: one stub (code 1 once bit 5 takes bit 6), heading 0x40.
      {"last", {0x90, 0x40}, 8, 0, {0x40}},
      // Stub 250, waiting stub, stub 10: the waiting one ends between them at 2.
      {"one waiting", {0x10, 0xFA, 0x30, 0x90, 0x0A}, 8, 0, {250, 2, 10}},
      {"two waiting", {0x10, 0xFA, 0x30, 0x30, 0x90, 0x0A}, 8, 0, {250, 2, 6, 10}},
      // Room for one: the second entry gives 2 with the first stored.
      {"full", {0x10, 0xFA, 0x10, 0x20, 0x90, 0x0A}, 1, 2, {250}},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes data = PlainNode(c.list);
    uint32_t const hdr = static_cast<uint32_t>(data.size());
    data.resize(hdr + 19, 0);
    ASSERT_EQ(OpenBytes(HandNod(0, data, {static_cast<uint8_t>(hdr)})), 0u);
    MDB_rte_node_block_type blk;
    MDB_rte_node_info_type node;
    Node(0, &blk, &node);
    MDB_adj_node_info_type out[8];
    uint8_t count = 0;
    uint32_t end = 0;
    EXPECT_EQ(Adj(blk, node, out, c.max, &count, &end), c.result);
    ASSERT_EQ(count, c.headings.size());
    for (uint32_t i = 0; i < count; ++i) {
      EXPECT_EQ(out[i].heading, c.headings[i]) << i;
      EXPECT_EQ(out[i].adj_node, 0xFFFFFFFFu);
      EXPECT_EQ(out[i].adj_bits & 0x0C, 0);
    }
    if (c.result == 0) {
      EXPECT_EQ(end, 165 + 4 + c.list.size());
    }
    // The walker of lists without self-contained entries stops at the first stub (code 1).
    uint8_t const ndx = 0;
    MDB_rte_adj_wa_type req = Request(Nod(), blk, node, out, 8, &count);
    req.aw_want_ndx = &ndx;
    EXPECT_EQ(mdb_rte_get_rel_draw_adj(&req), 0u);
    EXPECT_EQ(count, 0u);
  }
}

TEST_F(RoadGraph_t, GoldenSelfContainedEntryWithTwentyBitLength) {
  // Node A (flags 0x60: self-contained entries, external ids allowed) with one forward
  // entry: header 0xC0, link index 0, heading 0x20, first-forward marker 1, length prefix
  // 0b1111 and 20 bits 0xABCDE, node reference 0x0C0 (relative, delta 12), two bits 0.
  Bytes data = {0x60, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x20, 0xDF, 0x9B, 0x57, 0x81, 0x01};
  // Node B at 12: a stub.
  Bytes const b = {0x60, 0x00, 0x00, 0x00, 0x90, 0x40};
  data.insert(data.end(), b.begin(), b.end());
  // Block header at 18: flags 0x60 (32-bit link ids), link bits 44, one link, one type;
  // the link record (head 0, id 0x12345678), the type record (type 3 from index 0).
  Bytes const hdr = {0x60, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x2C, 0x00, 0x01, 0x00, 0x01,
                     0x00, 0x80, 0x67, 0x45, 0x23, 0x01, 0x03, 0x00};
  data.insert(data.end(), hdr.begin(), hdr.end());
  ASSERT_EQ(OpenBytes(HandNod(0, data, {18})), 0u);
  MDB_rte_node_block_type blk;
  MDB_rte_node_info_type node;
  Node(0, &blk, &node);
  MDB_adj_node_info_type out[4];
  uint8_t count = 0;
  ASSERT_EQ(Adj(blk, node, out, 4, &count), 0u);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(out[0].adj_node, 12u);
  EXPECT_EQ(out[0].adj_link, 0x12345678u);
  EXPECT_EQ(out[0].dist, 0xABCDEu << 8);
  EXPECT_EQ(out[0].heading, 0x20);
  EXPECT_EQ(out[0].adj_bits & 3, 3);  // first-forward marker, relative node
  EXPECT_EQ(out[0].adj_flags & kMdbAdjForward, kMdbAdjForward);
  EXPECT_EQ((out[0].adj_class >> 2) & 0xF, 3);
  EXPECT_EQ(out[0].dist_m, mdb_rte_dist_to_m(0xABCDEu << 8));
  // The drawing walker finds the forward entry by link index or by link id, as decoded.
  MDB_rte_adj_wa_type req = Request(Nod(), blk, node, out, 4, &count);
  uint8_t const ndx = 0;
  uint32_t const id = 0x12345678, other = 5;
  req.aw_want_ndx = &ndx;
  ASSERT_EQ(mdb_rte_get_abs_draw_adj(&req), 0u);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(out[0].adj_node, 12u);
  EXPECT_EQ(out[0].dist, 0xABCDEu << 8);
  EXPECT_EQ(out[0].heading, 0x20);
  req.aw_want_ndx = nullptr;
  req.aw_want_link = &id;
  ASSERT_EQ(mdb_rte_get_abs_draw_adj(&req), 0u);
  EXPECT_EQ(count, 1u);
  req.aw_want_link = &other;
  ASSERT_EQ(mdb_rte_get_abs_draw_adj(&req), 0u);
  EXPECT_EQ(count, 0u);
  // An index of 0xFF names no link and reads nothing.
  MDB_rte_link_info_frmt2_type rec;
  rec.li_link_ndx = 0xFF;
  EXPECT_EQ(MDB_rte_get_link_info_by_index(&mWa, &rec, &blk, nullptr, 0), 1u);
  MDB_rte_link_type_type type;
  ASSERT_EQ(mdb_find_link_type_frmt2(Nod(), &blk, 0, &type), 0u);
  EXPECT_EQ(type.type, 3u);
  EXPECT_EQ(type.end, 1u);
}

TEST_F(RoadGraph_t, GoldenSecondarySelfContainedEntry) {
  // Node A (flags 0x60) with two forward entries over link index 0, the second carrying on
  // along the same link to a farther node (as the test map builder writes a link that passes
  // a node). Entry 1: header 0x40 (bit 5 clear on the first entry, forced after), link index
  // 0, heading 0x20, first-forward marker 1, length prefix 0b1010 (seven bits: 5) and four
  // bits 0, node reference 0x0D0 (relative, delta 13) and two bits 0. Entry 2: header 0xC0
  // (last, forward, no link index: the same kind, so no heading either), no marker (not the
  // first forward entry of its group), length prefix 0b0110 (3) and four bits 0, node
  // reference 0x130 (delta 19) and two bits 0.
  Bytes data = {0x60, 0x00, 0x00, 0x00, 0x40, 0x00, 0x20, 0x15, 0xA0, 0x01, 0x6C, 0x00, 0x13};
  // Nodes B at 13 and C at 19: stubs, at A's position.
  Bytes const stub = {0x60, 0x00, 0x00, 0x00, 0x90, 0x40};
  data.insert(data.end(), stub.begin(), stub.end());
  data.insert(data.end(), stub.begin(), stub.end());
  // Block header at 25, as in the entry above: one link (id 0x12345678), one type (3).
  Bytes const hdr = {0x60, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x2C, 0x00, 0x01, 0x00, 0x01,
                     0x00, 0x80, 0x67, 0x45, 0x23, 0x01, 0x03, 0x00};
  data.insert(data.end(), hdr.begin(), hdr.end());
  ASSERT_EQ(OpenBytes(HandNod(0, data, {25})), 0u);
  MDB_rte_node_block_type blk;
  MDB_rte_node_info_type node;
  Node(0, &blk, &node);
  MDB_adj_node_info_type out[4];
  uint8_t count = 0;
  // A secondary entry at the level of the record before it is kept only when all are kept.
  MDB_rte_adj_wa_type req = Request(Nod(), blk, node, out, 4, &count);
  req.aw_keep_all = 1;
  ASSERT_EQ(MDB_rte_get_node_adj_list_frmt2(&mWa, &req, nullptr), 0u);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(out[0].adj_node, 13u);
  EXPECT_EQ(out[0].adj_link, 0x12345678u);
  EXPECT_EQ(out[0].heading, 0x20);
  EXPECT_EQ(out[0].dist, 5u << 8);
  EXPECT_EQ(out[0].adj_bits & 1, 1);  // first-forward marker
  EXPECT_EQ(out[0].adj_flags & (kMdbAdjForward | kMdbAdjSecondary), kMdbAdjForward);
  EXPECT_EQ(out[0].adj_primary_ordinal, 0);
  // The second takes the link and the heading of the first, its length adds on to the
  // first's (no heading came between), and it is secondary to node B.
  EXPECT_EQ(out[1].adj_node, 19u);
  EXPECT_EQ(out[1].adj_link, 0x12345678u);
  EXPECT_EQ(out[1].heading, 0x20);
  EXPECT_EQ(out[1].dist, (5u + 3u) << 8);
  EXPECT_EQ(out[1].adj_bits & 1, 0);
  EXPECT_EQ(out[1].adj_flags & (kMdbAdjForward | kMdbAdjSecondary), kMdbAdjForward | kMdbAdjSecondary);
  EXPECT_EQ(out[1].primary_node, 13u);
  EXPECT_EQ(out[1].adj_primary_ordinal, 1);
  // Without keeping all, the secondary entry at the first's level is left out.
  req = Request(Nod(), blk, node, out, 4, &count);
  ASSERT_EQ(MDB_rte_get_node_adj_list_frmt2(&mWa, &req, nullptr), 0u);
  EXPECT_EQ(count, 1u);
}

TEST_F(RoadGraph_t, GoldenCompletedEntries) {
  // Lists without self-contained entries. Node A at 0: code 6 (forward, link index 0, node
  // reference 0x040: relative, delta 8, one bit 0), so heading and length come from the
  // straight line to B. Node B at 8, 0x100 east of A (12-bit delta 0x100): code 0
  // (backward, previous link index, heading 0xC0, node reference 0x1C0 and one bit 1: delta
  // -8), completed from A's forward entry towards B.
  Bytes data = {0x00, 0x00, 0x00, 0x00, 0xE0, 0x00, 0x40, 0x00, 0x00, 0x00, 0x01, 0x00, 0x80, 0xC0, 0xC0, 0x03};
  Bytes const hdr = {0x60, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x2C, 0x00, 0x01, 0x00, 0x01,
                     0x00, 0x80, 0x67, 0x45, 0x23, 0x01, 0x03, 0x00};
  data.insert(data.end(), hdr.begin(), hdr.end());
  ASSERT_EQ(OpenBytes(HandNod(0, data, {16})), 0u);
  MDB_rte_node_block_type blk;
  MDB_rte_node_info_type a, b;
  Node(0, &blk, &a);
  Node(8, &blk, &b);
  EXPECT_EQ(b.posn.lon, 0x10000);
  MDB_adj_node_info_type out[4];
  uint8_t count = 0;
  ASSERT_EQ(Adj(blk, a, out, 4, &count), 0u);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(out[0].adj_node, 8u);
  EXPECT_EQ(out[0].adj_link, 0x12345678u);
  EXPECT_EQ(out[0].heading, 64);  // east
  EXPECT_EQ(out[0].dist, 0x10000u);  // the straight line, to a multiple of 256
  EXPECT_EQ(out[0].straightness, 0xFF);
  ASSERT_EQ(Adj(blk, b, out, 4, &count), 0u);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(out[0].adj_node, 0u);
  EXPECT_EQ(out[0].adj_link, 0x12345678u);
  EXPECT_EQ(out[0].adj_link_ndx, 0);
  EXPECT_EQ(out[0].heading, 0xC0);
  EXPECT_EQ(out[0].end_heading, 0xC0);  // A's heading turned round
  EXPECT_EQ(out[0].dist, 0x10000u);
  EXPECT_EQ(out[0].adj_flags & kMdbAdjForward, 0u);
}

TEST_F(RoadGraph_t, GoldenElevationOffsetsAndRestrictionReferences) {
  // Elevation offsets: size 3, sign 1, magnitude 2047 (14 bits 0x3FFF); then size 0.
  // Restriction references behind them: 01 00 02 80 00 80 (top bits end an entry).
  Bytes data = {0xFF, 0x3F, 0x00, 0x01, 0x00, 0x02, 0x80, 0x00, 0x80};
  data.resize(data.size() + 19, 0);
  ASSERT_EQ(OpenBytes(HandNod(0, data, {9})), 0u);
  mdb_fbitbuf_tag_type fb;
  ASSERT_EQ(mdb_fbitbuf_init(Nod()->file2, 165, 0, &fb), 0u);
  int16_t offset = 0;
  ASSERT_EQ(read_node_elevation_offset(&fb, &offset), 0u);
  EXPECT_EQ(offset, -2047);
  ASSERT_EQ(read_node_elevation_offset(&fb, &offset), 0u);
  EXPECT_EQ(offset, 0);
  EXPECT_EQ(mdb_nod_bit_pos(&fb), 165u * 8 + 16);
  MDB_rte_node_block_type blk;
  struct Case_t {
    uint32_t len;
    uint32_t moved;
  };
  for (Case_t const c : {Case_t{127, 4}, Case_t{32766, 4}, Case_t{32767, 6}}) {
    blk.restr_sect_len = c.len;
    uint32_t pos = 165 + 3;
    ASSERT_EQ(mdb_move_past_restrictions(&mWa, &blk, &pos), 0u);
    EXPECT_EQ(pos, 165 + 3 + c.moved) << c.len;
  }
}

// Restriction records of one block, laid out by hand. Link level: R1 a one-way rule (type
// 3, subtype 1) over nodes 0 and 6 and link index 0; R2 an area speed (nibble 15 then 3)
// with a modifier list (07:00-09:00), speed byte 0x2A and one transport modifier (kind 1,
// flags 0x12, value 0x1234); R3 nibble 15 then 12; R4 with an access byte 0x10. Block level:
// B1 type 28 with attribute bit 4 and no payload; B2 type 19 with a 2-byte payload 2A 00.
struct RestrFixture_t {
  Bytes nod;
  uint32_t blk = 12;
  uint32_t list = 0;      // file position of the node's offset list
  uint32_t r2 = 8, r3 = 0, r4 = 0;
  uint32_t dtm = 0;       // file position of R2's modifiers
  uint32_t blockRecords = 0;
};

RestrFixture_t Restrictions() {
  RestrFixture_t f;
  tlx::mapbuild::DateTimeMod_t window;
  window.window = tlx::mapbuild::DateTimeMod_t::kTimes;
  window.startMin = 420;
  window.endMin = 540;
  Bytes const mods = tlx::mapbuild::EncodeDateTimeMods({window});
  Bytes records = {0x13, 0x20, 0x00, 0x0C, 0x80, 0x06, 0x80, 0x00};
  Bytes r2 = {0x3F, 0x01, 0x04, 0x0C, 0x80};
  uint32_t const dtmInSection = static_cast<uint32_t>(records.size() + r2.size());
  r2.insert(r2.end(), mods.begin(), mods.end());
  Bytes const tail = {0x2A, 0x01, 0x12, 0x00, 0x34, 0x12};
  r2.insert(r2.end(), tail.begin(), tail.end());
  records.insert(records.end(), r2.begin(), r2.end());
  f.r3 = static_cast<uint32_t>(records.size());
  Bytes const r3 = {0xCF, 0x00, 0x00, 0x0C, 0x80};
  records.insert(records.end(), r3.begin(), r3.end());
  f.r4 = static_cast<uint32_t>(records.size());
  Bytes const r4 = {0x01, 0x08, 0x00, 0x10, 0x0C, 0x80};
  records.insert(records.end(), r4.begin(), r4.end());
  Bytes data = {0x60, 0, 0, 0, 0x90, 0x40, 0x60, 0, 0, 0, 0x90, 0x40};
  Bytes const hdr = {0x61, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x2C, 0x00, 0x01, 0x00, 0x01,
                     0x00, 0x80, 0x67, 0x45, 0x23, 0x01, 0x03, 0x00};
  data.insert(data.end(), hdr.begin(), hdr.end());
  data.push_back(static_cast<uint8_t>(records.size()));
  uint32_t const section = 165 + static_cast<uint32_t>(data.size());
  f.dtm = section + dtmInSection;
  data.insert(data.end(), records.begin(), records.end());
  Bytes const chain = {0x80, 0x01, 10, 0xCF, 0x10, 0x00, 0x01, 0x3F, 0x00, 0x00, 0x05, 0x2A, 0x00};
  f.blockRecords = 165 + static_cast<uint32_t>(data.size()) + 3;
  data.insert(data.end(), chain.begin(), chain.end());
  f.list = 165 + static_cast<uint32_t>(data.size());
  Bytes const list = {0x00, 0x08, static_cast<uint8_t>(f.r3), static_cast<uint8_t>(0x80 | f.r4)};
  data.insert(data.end(), list.begin(), list.end());
  f.nod = HandNod(0, data, {12});
  // The graph-level section: the same two records as the block's.
  Put(f.nod, 127 + 14, f.blockRecords, 4);
  Put(f.nod, 127 + 18, 10, 4);
  return f;
}

TEST_F(RoadGraph_t, GoldenLinkLevelRestrictions) {
  RestrFixture_t const f = Restrictions();
  ASSERT_EQ(OpenBytes(f.nod), 0u);
  MDB_rte_node_block_type blk;
  blk.blk_id = f.blk;
  ASSERT_EQ(mdb_get_node_block_header_frmt2(Nod(), &blk), 0u);
  ASSERT_EQ(blk.blk_restr_len, 10u);
  MDB_rte_restr_link_iter_type it;
  MDB_rte_restriction_type r;
  ASSERT_EQ(MDB_rte_get_first_restr(&mWa, f.list, &blk, &it, &r, nullptr, 0xFFFFFFFF), 0u);
  EXPECT_EQ(r.restr_type, 3);
  EXPECT_EQ(r.restr_attr, 1);
  EXPECT_EQ(r.path_node_cnt, 2);
  EXPECT_EQ(r.nodes[0], 0u);
  EXPECT_EQ(r.nodes[1], 6u);
  EXPECT_EQ(r.links[0], 0x12345678u);
  EXPECT_EQ(r.dtm_ofst, 0u);
  ASSERT_EQ(MDB_rte_get_next_restr(&mWa, &it, &r, 0xFFFFFFFF), 0u);
  EXPECT_EQ(r.restr_type, 19);
  EXPECT_EQ(r.restr_attr, 0x10);
  EXPECT_EQ(r.dtm_ofst, f.dtm);
  EXPECT_EQ(r.speed_byte, 0x2A);
  ASSERT_NE(r.trans_mod_ofst, 0u);
  uint32_t pos = r.trans_mod_ofst;
  mdb_rte_trans_mod_type_tag mod;
  ASSERT_EQ(MDB_rte_get_trans_mod(&pos, Nod()->file, &mod), 0u);
  EXPECT_EQ(mod.mod_kind, 1);
  EXPECT_EQ(mod.mod_flags, 0x12);
  EXPECT_EQ(mod.mod_value, 0x1234u);
  EXPECT_EQ(pos, r.trans_mod_ofst + 5);
  // The modifiers found by the record hold from 07:00 to 09:00.
  date_type const day{6, 15, 2026};
  time_type const inside{8, 0, 0}, outside{10, 0, 0};
  EXPECT_EQ(mdb_read_time_in_dtm_range(&day, &inside, nullptr, nullptr, nullptr, r.dtm_ofst, 0, Nod()->file), 0u);
  EXPECT_EQ(mdb_read_time_in_dtm_range(&day, &outside, nullptr, nullptr, nullptr, r.dtm_ofst, 0, Nod()->file), 3u);
  // Nibble 15 then 12: type 28, subtype 0.
  ASSERT_EQ(MDB_rte_get_next_restr(&mWa, &it, &r, 0xFFFFFFFF), 0u);
  EXPECT_EQ(r.restr_type, 28);
  EXPECT_EQ(r.restr_attr, 0);
  // The access byte's bit 4 moves to bit 8. The entry with the end bit is still returned;
  // the call after it answers 3.
  ASSERT_EQ(MDB_rte_get_next_restr(&mWa, &it, &r, 0xFFFFFFFF), 0u);
  EXPECT_EQ(r.access, 0x100);
  EXPECT_EQ(MDB_rte_get_next_restr(&mWa, &it, &r, 0xFFFFFFFF), 3u);
  // A type left out of the mask stops after the header.
  ASSERT_EQ(MDB_rte_get_restr(&mWa, &blk, &r, 0, nullptr, ~(1u << 3)), 0u);
  EXPECT_EQ(r.restr_type, 3);
  EXPECT_EQ(r.path_node_cnt, 0);
  // An offset at the section's end is refused without reading.
  EXPECT_EQ(MDB_rte_get_restr(&mWa, &blk, &r, blk.restr_sect_len, nullptr, 0xFFFFFFFF), 1u);
  uint32_t offsets[8];
  uint32_t count = 0;
  ASSERT_EQ(MDB_get_restriction_offsets(&mWa, f.list, &blk, offsets, 8, &count), 0u);
  ASSERT_EQ(count, 4u);
  EXPECT_EQ(offsets[3], f.r4);
}

TEST_F(RoadGraph_t, GoldenTransportRestrictionWithTrailingFlags) {
  // A node at 0, then block 4: flags 0x8001 (one-byte restriction length, preferred
  // section), no links; the section chain's extension part gives the block trailing flags.
  Bytes data = {0x00, 0x00, 0x00, 0x00};
  Bytes hdr(19, 0);
  hdr[0] = 0x01, hdr[1] = 0x80;
  data.insert(data.end(), hdr.begin(), hdr.end());
  // A transport restriction (extended type 1) on one node of the block: its transport
  // information (subtype, 24-bit latitude and longitude), then the trailing flags, group bit
  // set; a second record with clear flags follows.
  Bytes const r0 = {0x1F, 0x00, 0x00, 0x00, 0x80, 0x07, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x01};
  Bytes const r1 = {0x03, 0x00, 0x00, 0x00, 0x80, 0x00};
  data.push_back(static_cast<uint8_t>(r0.size() + r1.size()));
  uint32_t const section = 165 + static_cast<uint32_t>(data.size());
  data.insert(data.end(), r0.begin(), r0.end());
  data.insert(data.end(), r1.begin(), r1.end());
  data.insert(data.end(), {0x80, 0x80, 0x01, 0x02});  // preferred, chain, extension XF, XB
  uint32_t const list = 165 + static_cast<uint32_t>(data.size());
  data.insert(data.end(), {0x00, static_cast<uint8_t>(0x80 | r0.size())});
  ASSERT_EQ(OpenBytes(HandNod(0, data, {4})), 0u);
  MDB_rte_node_block_type blk;
  blk.blk_id = 4;
  ASSERT_EQ(mdb_get_node_block_header_frmt2(Nod(), &blk), 0u);
  ASSERT_EQ(blk.ext_bit1, 1u);
  MDB_rte_restr_link_iter_type it;
  MDB_rte_restriction_type r;
  ASSERT_EQ(MDB_rte_get_first_restr(&mWa, list, &blk, &it, &r, nullptr, 0xFFFFFFFF), 0u);
  EXPECT_EQ(r.restr_type, 17);
  EXPECT_EQ(r.trans_info_ofst, section + 5);
  EXPECT_EQ(r.group_flag, 1u);
  MDB_rte_transport_type t;
  ASSERT_EQ(MDB_rte_get_transport_info(Nod()->file, &r, &t), 0u);
  EXPECT_EQ(t.trans_subtype, 7u);
  EXPECT_EQ(t.trans_end.lat, 0x332211 << 8);
  ASSERT_EQ(MDB_rte_get_next_restr(&mWa, &it, &r, 0xFFFFFFFF), 0u);
  EXPECT_EQ(r.restr_type, 3);
  EXPECT_EQ(r.group_flag, 0u);
  EXPECT_EQ(MDB_rte_get_next_restr(&mWa, &it, &r, 0xFFFFFFFF), 3u);
}

TEST_F(RoadGraph_t, GoldenRestrictionOffsetWidths) {
  // Entries 05 then 03 with the end bit, in widths 1, 2 and 3.
  Bytes data = {0x05, 0x83, 0x05, 0x00, 0x03, 0x80, 0x05, 0x00, 0x00, 0x03, 0x00, 0x80};
  data.resize(data.size() + 19, 0);
  ASSERT_EQ(OpenBytes(HandNod(0, data, {12})), 0u);
  struct Case_t {
    uint32_t len, at;
  };
  for (Case_t const c : {Case_t{127, 0}, Case_t{128, 2}, Case_t{32766, 2}, Case_t{32767, 6}}) {
    MDB_rte_node_block_type blk;
    blk.restr_sect_len = c.len;
    uint32_t offsets[4] = {};
    uint32_t count = 0;
    ASSERT_EQ(MDB_get_restriction_offsets(&mWa, 165 + c.at, &blk, offsets, 4, &count), 0u) << c.len;
    ASSERT_EQ(count, 2u) << c.len;
    EXPECT_EQ(offsets[0], 5u);
    EXPECT_EQ(offsets[1], 3u);
    // An offset not below the section length is refused.
    blk.restr_sect_len = 5;
    EXPECT_EQ(MDB_get_restriction_offsets(&mWa, 165 + c.at, &blk, offsets, 4, &count), 1u);
  }
}

TEST_F(RoadGraph_t, GoldenBlockAndGraphLevelRestrictions) {
  RestrFixture_t const f = Restrictions();
  ASSERT_EQ(OpenBytes(f.nod), 0u);
  MDB_rte_node_block_type blk;
  blk.blk_id = f.blk;
  ASSERT_EQ(mdb_get_node_block_header_frmt2(Nod(), &blk), 0u);
  MDB_rte_restr_high_iter_type it;
  MDB_rte_restriction_type r;
  for (uint8_t level : {uint8_t{1}, uint8_t{2}}) {
    SCOPED_TRACE(level);
    unsigned s = level == 1 ? MDB_rte_get_first_block_restr(&mWa, &blk, &it, &r) : MDB_rte_get_first_nod_restr(&mWa, &blk, &it, &r);
    ASSERT_EQ(s, 0u);
    EXPECT_EQ(r.restr_type, 28);
    EXPECT_EQ(r.restr_attr, 0x10);
    EXPECT_EQ(r.restr_level, level);
    s = level == 1 ? MDB_rte_get_next_block_restr(&mWa, &it, &r) : MDB_rte_get_next_nod_restr(&mWa, &it, &r);
    ASSERT_EQ(s, 0u);
    EXPECT_EQ(r.restr_type, 19);
    EXPECT_EQ(r.speed_byte, 0x2A);
    s = level == 1 ? MDB_rte_get_next_block_restr(&mWa, &it, &r) : MDB_rte_get_next_nod_restr(&mWa, &it, &r);
    EXPECT_EQ(s, 3u);
  }
  // All levels: without links the walk starts at block level; with them the link records
  // come first. Both end after the graph level's two records.
  for (uint8_t links : {uint8_t{0}, uint8_t{1}}) {
    MDB_rte_restr_all_iter_type all;
    std::vector<uint8_t> seen;
    unsigned s = MDB_rte_get_first_restr_all_levels(&mWa, f.list, &blk, &all, &r, nullptr, 0xFFFFFFFF, links);
    while (s == 0 && seen.size() < 20) {
      seen.push_back(r.restr_level);
      s = MDB_rte_get_next_restr_all_levels(&mWa, &all, &blk, &r, 0xFFFFFFFF);
    }
    EXPECT_EQ(s, 3u);
    std::vector<uint8_t> expected = {1, 1, 2, 2};
    if (links) expected.insert(expected.begin(), {0, 0, 0, 0});
    EXPECT_EQ(seen, expected);
  }
  // A block without a block-level section.
  MDB_rte_node_block_type plain = blk;
  plain.blk_restr_len = 0;
  EXPECT_EQ(MDB_rte_get_first_block_restr(&mWa, &plain, &it, &r), 3u);
}

// Every node of a builder graph reads back as the model has it.
void CheckRoundTrip(RoadGraph_t* t, mb::road::Graph_t const& g) {
  mb::Tile_t tile;
  tile.name = "ROADS";
  tile.roadGraph = g;
  mb::road::Written_t const w = mb::road::BuildNod(g);
  ASSERT_EQ(t->OpenBuilt(mb::Build(tile)), 0u);
  MDB_rte_nod_wa_type* wa = t->Wa();
  std::vector<std::vector<std::pair<uint32_t, bool>>> expected(g.nodes.size());
  for (uint32_t l = 0; l < g.links.size(); ++l) {
    expected[g.links[l].from].emplace_back(l, true);
    expected[g.links[l].to].emplace_back(l, false);
  }
  uint32_t records = 0, restrictions = 0, isolated = 0;
  for (uint32_t i = 0; i < g.nodes.size(); ++i) {
    SCOPED_TRACE("node " + std::to_string(i));
    uint32_t const id = w.nodeIds[i];
    ASSERT_EQ(MDB_rte_get_node_blk_id(wa, id, 0), w.blockIds[i]);
    MDB_rte_node_block_type blk;
    blk.blk_id = w.blockIds[i];
    ASSERT_EQ(MDB_rte_get_node_block_header(wa, &blk, nullptr), 0u);
    MDB_rte_node_info_type node;
    node.node_id = id;
    ASSERT_EQ(mdb_rte_get_node_info_frmt2(&wa->nod, &blk, &node, 0), 0u);
    EXPECT_EQ(node.posn.lat, g.nodes[i].lat);
    EXPECT_EQ(node.posn.lon, g.nodes[i].lon);
    MDB_adj_node_info_type out[16];
    uint8_t count = 0;
    uint32_t end = 0;
    MDB_rte_adj_wa_type req = RoadGraph_t::Request(&wa->nod, blk, node, out, 16, &count, &end);
    ASSERT_EQ(MDB_rte_get_node_adj_list_frmt2(wa, &req, nullptr), 0u);
    if (expected[i].empty()) {
      // A node without links has one stub.
      ASSERT_EQ(count, 1u);
      EXPECT_EQ(out[0].adj_node, 0xFFFFFFFFu);
      ++isolated;
      continue;
    }
    ASSERT_EQ(count, expected[i].size());
    for (uint32_t e = 0; e < count; ++e) {
      mb::road::Link_t const& k = g.links[expected[i][e].first];
      bool const fwd = expected[i][e].second;
      EXPECT_EQ(out[e].adj_node, w.nodeIds[fwd ? k.to : k.from]) << e;
      EXPECT_EQ(out[e].adj_link, k.netId) << e;
      EXPECT_EQ(out[e].dist, k.length) << e;
      EXPECT_EQ(out[e].heading, fwd ? k.fromHeading : k.toHeading) << e;
      EXPECT_EQ((out[e].adj_flags & kMdbAdjForward) != 0, fwd) << e;
      EXPECT_EQ((out[e].adj_flags & kMdbAdjOneWayAlong) != 0, fwd && k.oneWay) << e;
      EXPECT_EQ((out[e].adj_flags & kMdbAdjOneWayAgainst) != 0, !fwd && k.oneWay) << e;
      EXPECT_EQ((out[e].adj_flags >> 11) & 7, k.level) << e;
      EXPECT_EQ((out[e].adj_flags >> 14) & 7, k.speedCat) << e;
      EXPECT_EQ((out[e].adj_class >> 2) & 0xF, mdb_rte_link_type_class(k.type)) << e;
      ++records;
    }
    // The node's restrictions follow its list.
    std::vector<mb::road::Restriction_t const*> own;
    for (auto const& r : g.restrictions)
      if (r.nodes[0] == i) own.push_back(&r);
    EXPECT_EQ((node.node_flags & 0x10) != 0, !own.empty());
    if (!own.empty()) {
      MDB_rte_restr_link_iter_type it;
      MDB_rte_restriction_type r;
      unsigned s = MDB_rte_get_first_restr(wa, end, &blk, &it, &r, nullptr, 0xFFFFFFFF);
      for (mb::road::Restriction_t const* x : own) {
        ASSERT_EQ(s, 0u);
        EXPECT_EQ(r.restr_type, x->type);
        EXPECT_EQ(r.restr_attr & 0xF, x->subtype);
        ASSERT_EQ(r.path_node_cnt, x->nodes.size());
        for (uint32_t k = 0; k < x->nodes.size(); ++k) EXPECT_EQ(r.nodes[k], w.nodeIds[x->nodes[k]]);
        for (uint32_t k = 0; k < x->links.size(); ++k) EXPECT_EQ(r.links[k], g.links[x->links[k]].netId);
        EXPECT_EQ(r.dtm_ofst != 0, !x->mods.empty());
        if (!x->mods.empty()) {
          date_type const day{3, 2, 2027};
          time_type const morning{8, 30, 0}, noon{12, 0, 0};
          EXPECT_EQ(mdb_read_time_in_dtm_range(&day, &morning, nullptr, nullptr, nullptr, r.dtm_ofst, 0, wa->nod.file), 0u);
          EXPECT_EQ(mdb_read_time_in_dtm_range(&day, &noon, nullptr, nullptr, nullptr, r.dtm_ofst, 0, wa->nod.file), 3u);
        }
        s = MDB_rte_get_next_restr(wa, &it, &r, 0xFFFFFFFF);
      }
      EXPECT_EQ(s, 3u);
      ++restrictions;
    }
    int16_t elev = 0;
    unsigned const s = MDB_get_node_elev(wa, id, 0, &elev, nullptr, nullptr, nullptr);
    if (g.nodes[i].elevation) {
      ASSERT_EQ(s, 0u);
      EXPECT_EQ(elev, *g.nodes[i].elevation);
    } else {
      EXPECT_EQ(s, 3u);
    }
    MDB_rte_node_ext_info_type ext;
    ext.xwant_elev = 1;
    ASSERT_EQ(MDB_rte_get_node_ext_info_frmt2(wa, id, &blk, &node, &ext, &end), 0u);
    EXPECT_EQ(ext.xelev, g.nodes[i].elevation ? *g.nodes[i].elevation : INT16_MIN);
  }
  EXPECT_EQ(records, 2 * g.links.size());
  uint32_t lonely = 0;
  for (uint32_t i = 0; i < g.nodes.size(); ++i) lonely += expected[i].empty();
  EXPECT_EQ(isolated, lonely);
  uint32_t firsts = 0;
  for (uint32_t i = 0; i < g.nodes.size(); ++i)
    firsts += std::any_of(g.restrictions.begin(), g.restrictions.end(), [i](auto const& r) { return r.nodes[0] == i; });
  EXPECT_EQ(restrictions, firsts);
}

// A routing graph cut short while it is open (its medium gone, the file replaced by a shorter
// one): the bundle's graph handles keep the pages they have read, and every node whose pages
// were never read fails its reads with a status, as through a page cache; nothing past the
// cut comes back as data, and the nodes read before the cut still read as the model has them.
TEST_F(RoadGraph_t, AGraphCutShortWhileOpenFailsTheReadsPastTheCut) {
  mb::road::Graph_t const g = mb::road::GridGraph(40, 40, 5);
  mb::Tile_t tile;
  tile.name = "ROADS";
  tile.roadGraph = g;
  mb::road::Written_t const w = mb::road::BuildNod(g);
  // The node's block header, record and list: the first status that is not 0.
  auto read = [&](uint32_t i) -> unsigned {
    MDB_rte_node_block_type blk;
    blk.blk_id = MDB_rte_get_node_blk_id(&mWa, w.nodeIds[i], 0);
    if (unsigned const s = MDB_rte_get_node_block_header(&mWa, &blk, nullptr)) return s;
    MDB_rte_node_info_type node;
    node.node_id = w.nodeIds[i];
    if (unsigned const s = mdb_rte_get_node_info_frmt2(&mWa.nod, &blk, &node, 0)) return s;
    if (node.posn.lat != g.nodes[i].lat || node.posn.lon != g.nodes[i].lon) return 100;
    MDB_adj_node_info_type out[16];
    uint8_t count = 0;
    MDB_rte_adj_wa_type req = Request(&mWa.nod, blk, node, out, 16, &count);
    if (unsigned const s = MDB_rte_get_node_adj_list_frmt2(&mWa, &req, nullptr)) return s;
    return count == 0 ? 101 : 0;
  };
  ASSERT_EQ(OpenBuilt(mb::Build(tile)), 0u);
  auto* held = dynamic_cast<fil::CachedReadFile_t*>(mWa.nod.file);
  ASSERT_NE(held, nullptr);
  EXPECT_TRUE(held->HoldsPages());
  std::filesystem::path const file = mFolder.Path() / "ROADS.NOD";
  uint64_t const size = std::filesystem::file_size(file);
  ASSERT_GT(size, 16u * 4096u);
  for (uint32_t i = 0; i < g.nodes.size(); ++i) ASSERT_EQ(read(i), 0u) << i;

  // Opened afresh, the first tenth read, then the file cut at half its size.
  ASSERT_EQ(OpenBuilt(mb::Build(tile)), 0u);
  uint32_t const first = static_cast<uint32_t>(g.nodes.size() / 10);
  for (uint32_t i = 0; i < first; ++i) ASSERT_EQ(read(i), 0u) << i;
  std::filesystem::resize_file(file, size / 2);
  // Nodes on pages wholly past the cut and before the pages of the block location table at
  // the file's end (read with the first node: they are held, as a page cache would have them).
  auto u32 = [&w](uint32_t at) { return w.nod[at] | w.nod[at + 1] << 8 | w.nod[at + 2] << 16 | uint32_t{w.nod[at + 3]} << 24; };
  uint64_t const data = u32(103), table = u32(113);
  uint32_t past = 0;
  for (uint32_t i = first; i < g.nodes.size(); ++i) {
    uint64_t const at = data + (uint64_t{w.nodeIds[i]} << g.nodeShift);
    if (at < size / 2 + 4096 || at + 4096 > table - table % 4096) continue;
    EXPECT_NE(read(i), 0u) << i;
    ++past;
  }
  EXPECT_GT(past, g.nodes.size() / 4);
  for (uint32_t i = 0; i < first; ++i) EXPECT_EQ(read(i), 0u) << i;
}

TEST_F(RoadGraph_t, RoundTripGrid) {
  mb::road::Graph_t const g = mb::road::GridGraph(10, 10, 5);
  EXPECT_EQ(g.nodes.size(), 100u);
  EXPECT_GE(g.restrictions.size(), 10u);
  CheckRoundTrip(this, g);
}

TEST_F(RoadGraph_t, RoundTripRandomPlanar) {
  mb::road::Graph_t g = mb::road::RandomPlanarGraph(500, 11);
  g.nodeShift = 1;
  // One node without links.
  g.nodes.push_back(mb::road::Node_t{g.nodes.back().lat + 0x100, g.nodes.back().lon + 0x40, std::nullopt});
  CheckRoundTrip(this, g);
}

// The search's door into second-format lists keeps decoded lists per thread. Over a built
// graph with routing levels, vehicle modifiers and rush-hour categories, every read of a
// sample of nodes under a shuffled mix of filters, configurations and room gives exactly
// what the plain decoder gives (result, count, records, end offset), and the cache is hit;
// a graph opened afterwards under the same ids reads its own lists.
TEST_F(RoadGraph_t, CachedListsMatchPlainDecodes) {
  auto graph = [](uint32_t seed) {
    mb::road::Graph_t g = mb::road::RandomPlanarGraph(300, seed);
    g.vehModKinds = 1u << 0 | 1u << 6;
    std::mt19937 rng(seed);
    for (mb::road::Link_t const& k : g.links) {
      if (rng() % 3 == 0) g.vehMods[k.netId] = {static_cast<uint32_t>(rng() % 8), static_cast<uint32_t>(rng() % 8)};
      if (rng() % 3 == 0) g.rushHour[k.netId] = {static_cast<uint8_t>(rng() % 8), static_cast<uint8_t>(rng() % 8)};
    }
    return g;
  };
  mb::road::Graph_t const g = graph(31);
  mb::road::Written_t const w = mb::road::BuildNod(g);
  ASSERT_EQ(OpenGraph(g), 0u);
  // Configurations: none, a car, trucks of two sub-kinds, both rush-hour choices.
  struct Cfg_t {
    bool given;
    uint8_t kind, subkind, rush;
  } const cfgs[] = {{false, 0, 0, 0}, {true, 0, 255, 0}, {true, 6, 1, 0},  {true, 6, 2, 0},
                    {true, 0, 255, 1}, {true, 0, 255, 2}, {true, 6, 255, 2}};
  // Filters (what they name is taken from the node's own list): none, levels 1-3, all
  // levels from 2, one link, one far node, one direction, the mark bit.
  enum { kNone, kLvl1, kLvl2, kLvl3, kAllFrom2, kLink, kNode, kFwd, kBwd, kMark0, kMark1, kFilters };
  std::mt19937 rng(7);
  std::vector<uint32_t> nodes;
  for (uint32_t i = 0; i < 60; ++i) nodes.push_back(w.nodeIds[rng() % w.nodeIds.size()]);
  struct Read_t {
    uint32_t node;
    uint8_t cfg, filter, max;
  };
  std::vector<Read_t> reads;
  for (uint32_t n : nodes)
    for (uint8_t c = 0; c < std::size(cfgs); ++c)
      for (uint8_t f = 0; f < kFilters; ++f)
        for (uint8_t max : {uint8_t{16}, uint8_t{2}}) reads.push_back({n, c, f, max});
  uint64_t const hits_before = mdb_adj_list_cache_hits();
  uint32_t differ_by_input = 0;
  for (int pass = 0; pass < 2; ++pass) {
    std::shuffle(reads.begin(), reads.end(), rng);
    for (Read_t const& r : reads) {
      SCOPED_TRACE("node " + std::to_string(r.node) + " cfg " + std::to_string(r.cfg) + " filter " +
                   std::to_string(r.filter) + " max " + std::to_string(r.max));
      MDB_rte_node_block_type blk;
      MDB_rte_node_info_type node;
      Node(r.node, &blk, &node);
      MDB_rte_cfg_type cfg;
      MDB_init_route_config(&cfg);
      cfg.vehicle_kind = cfgs[r.cfg].kind;
      cfg.vehicle_subkind = cfgs[r.cfg].subkind;
      cfg.rush_hour_mode = cfgs[r.cfg].rush;
      MDB_rte_cfg_type const* use_cfg = cfgs[r.cfg].given ? &cfg : nullptr;
      // The names for the filters, from the node's full list.
      MDB_adj_node_info_type all[16];
      uint8_t all_cnt = 0;
      ASSERT_EQ(Adj(blk, node, all, 16, &all_cnt), 0u);
      MDB_adj_node_info_type const& named = all[all_cnt / 2];
      uint32_t const want_node = named.adj_node, want_link = named.adj_link;
      uint8_t const fwd = 1, bwd = 0, mark0 = 0, mark1 = 1;
      MDB_rte_adj_filter_type f;
      switch (r.filter) {
        case kLvl1: f.min_level = 1; break;
        case kLvl2: f.min_level = 2; break;
        case kLvl3: f.min_level = 3; break;
        case kAllFrom2: f.min_level = 2, f.all_levels = 1; break;
        case kLink: f.want_link = &want_link; break;
        case kNode: f.want_node = &want_node; break;
        case kFwd: f.want_dir = &fwd; break;
        case kBwd: f.want_dir = &bwd; break;
        case kMark0: f.want_mark = &mark0; break;
        case kMark1: f.want_mark = &mark1; break;
        default: break;
      }
      MDB_adj_node_info_type cached[16], plain[16];
      uint8_t cached_cnt = 0xEE, plain_cnt = 0xEE;
      uint32_t cached_end = 0xEEEEEEEE, plain_end = 0xEEEEEEEE;
      unsigned const cs = MDB_rte_get_node_adj_list(Wa(), nullptr, use_cfg, &node, &blk, cached, r.max, &cached_cnt,
                                                    &cached_end, &f);
      MDB_rte_adj_wa_type req = Request(Nod(), blk, node, plain, r.max, &plain_cnt, &plain_end);
      req.aw_min_lvl = f.min_level;
      req.aw_keep_all = f.all_levels;
      req.aw_want_node = f.want_node;
      req.aw_want_link = f.want_link;
      req.aw_want_kind = f.want_dir;
      req.aw_want_attr13 = f.want_mark;
      unsigned const ps = MDB_rte_get_node_adj_list_frmt2(Wa(), &req, nullptr, use_cfg);
      ASSERT_EQ(cs, ps);
      ASSERT_EQ(cached_cnt, plain_cnt);
      EXPECT_EQ(cached_end, plain_end);
      EXPECT_EQ(std::memcmp(cached, plain, sizeof plain[0] * plain_cnt), 0);
      // Whether this input changes the list at all (so that the mix tells keys apart).
      if (plain_cnt != all_cnt || std::memcmp(plain, all, sizeof plain[0] * plain_cnt) != 0) ++differ_by_input;
    }
  }
  EXPECT_GT(mdb_adj_list_cache_hits() - hits_before, reads.size() / 8);
  EXPECT_GT(differ_by_input, reads.size() / 2);

  // The same nodes with other speed categories, opened afresh: the node records, blocks and ids
  // are those read before, and still the lists are the new file's.
  auto lists = [&](bool through_cache) {
    std::vector<std::vector<MDB_adj_node_info_type>> out;
    for (uint32_t id : nodes) {
      MDB_rte_node_block_type blk;
      MDB_rte_node_info_type node;
      Node(id, &blk, &node);
      MDB_adj_node_info_type recs[16];
      uint8_t cnt = 0;
      unsigned const s = through_cache ? MDB_rte_get_node_adj_list(Wa(), nullptr, nullptr, &node, &blk, recs, 16, &cnt,
                                                                   nullptr, nullptr)
                                       : Adj(blk, node, recs, 16, &cnt);
      EXPECT_EQ(s, 0u) << id;
      out.emplace_back(recs, recs + cnt);
    }
    return out;
  };
  auto const before = lists(true);
  mb::road::Graph_t other = g;
  for (mb::road::Link_t& k : other.links) k.speedCat = static_cast<uint8_t>((k.speedCat + 3) % 8);
  mb::Tile_t tile2;
  tile2.name = "ROADS";
  tile2.roadGraph = other;
  // Closed in reverse order, so that an allocator that hands out the last freed block first
  // may give the new handles the old ones' addresses; the host port's open-and-close count
  // tells the files apart then.
  mdb_fclose(&mWa.nod.file2);
  mdb_fclose(&mWa.nod.file);
  ASSERT_EQ(OpenBuilt(mb::Build(tile2)), 0u);
  auto const after = lists(true), after_plain = lists(false);
  uint32_t changed = 0;
  for (uint32_t i = 0; i < nodes.size(); ++i) {
    ASSERT_EQ(after[i].size(), after_plain[i].size()) << i;
    ASSERT_EQ(after[i].size(), before[i].size()) << i;
    if (after[i].empty()) continue;
    EXPECT_EQ(std::memcmp(after[i].data(), after_plain[i].data(), sizeof after[i][0] * after[i].size()), 0) << i;
    changed += std::memcmp(after[i].data(), before[i].data(), sizeof after[i][0] * after[i].size()) != 0;
  }
  EXPECT_GT(changed, nodes.size() / 2);
}

// A configuration that asks for no vehicle modifiers and no rush-hour classes decodes the
// lists as no configuration does, so its reads share the lists kept for reads without one
// (the goal checks read a node's list both ways): each second read is a hit and equals the
// plain decode; a truck sub-kind on a block with modifiers is not served from them.
TEST_F(RoadGraph_t, ConfigurationsThatChangeNoListShareTheKeptLists) {
  mb::road::Graph_t g = mb::road::RandomPlanarGraph(200, 5);
  g.vehModKinds = 1u << 0 | 1u << 6;
  std::mt19937 rng(5);
  for (mb::road::Link_t const& k : g.links)
    if (rng() % 2 == 0) g.vehMods[k.netId] = {static_cast<uint32_t>(rng() % 8), static_cast<uint32_t>(rng() % 8)};
  mb::road::Written_t const w = mb::road::BuildNod(g);
  ASSERT_EQ(OpenGraph(g), 0u);
  MDB_rte_cfg_type car, truck;
  MDB_init_route_config(&car);
  MDB_init_route_config(&truck);
  truck.vehicle_kind = 6;
  truck.vehicle_subkind = 1;
  uint32_t shared = 0, truck_differs = 0, read = 0;
  for (uint32_t id : w.nodeIds) {
    SCOPED_TRACE("node " + std::to_string(id));
    MDB_rte_node_block_type blk;
    MDB_rte_node_info_type node;
    Node(id, &blk, &node);
    MDB_adj_node_info_type plain[16], first[16], second[16];
    uint8_t plain_cnt = 0, first_cnt = 0, second_cnt = 0;
    ASSERT_EQ(Adj(blk, node, plain, 16, &plain_cnt), 0u);
    if (plain_cnt == 0) continue;
    // Towards one far node, as the goal checks ask (a level filter alone is served from the
    // block's decoded lists instead).
    uint32_t const far = plain[0].adj_node;
    MDB_rte_adj_filter_type f;
    f.all_levels = 1;
    f.want_node = &far;
    ASSERT_EQ(MDB_rte_get_node_adj_list(Wa(), nullptr, nullptr, &node, &blk, first, 16, &first_cnt, nullptr, &f), 0u);
    uint64_t const hits = mdb_adj_list_cache_hits();
    ASSERT_EQ(MDB_rte_get_node_adj_list(Wa(), nullptr, &car, &node, &blk, second, 16, &second_cnt, nullptr, &f), 0u);
    shared += mdb_adj_list_cache_hits() == hits + 1;
    ++read;
    ASSERT_EQ(second_cnt, first_cnt);
    EXPECT_EQ(std::memcmp(second, first, sizeof first[0] * first_cnt), 0);
    // The truck's list, through the cache and decoded plainly, with its own modifier bits.
    MDB_adj_node_info_type cached[16], fresh[16];
    uint8_t cached_cnt = 0, fresh_cnt = 0;
    ASSERT_EQ(MDB_rte_get_node_adj_list(Wa(), nullptr, &truck, &node, &blk, cached, 16, &cached_cnt, nullptr, &f), 0u);
    MDB_rte_adj_wa_type req = Request(Nod(), blk, node, fresh, 16, &fresh_cnt, nullptr);
    req.aw_keep_all = 1;
    req.aw_want_node = &far;
    ASSERT_EQ(MDB_rte_get_node_adj_list_frmt2(Wa(), &req, nullptr, &truck), 0u);
    ASSERT_EQ(cached_cnt, fresh_cnt);
    EXPECT_EQ(std::memcmp(cached, fresh, sizeof fresh[0] * fresh_cnt), 0);
    truck_differs += std::memcmp(fresh, first, sizeof fresh[0] * std::min(fresh_cnt, first_cnt)) != 0;
  }
  EXPECT_EQ(shared, read);
  EXPECT_GT(read, w.nodeIds.size() / 2);
  EXPECT_GT(truck_differs, 0u);
}

// A read towards one far node or along one link over all levels is taken from the node's whole
// list (the goal checks read each node that way for every neighbour and link). Over graphs with
// routing levels, shared link ids (several stretches of one network link), one-way links,
// external nodes across small blocks, vehicle modifiers and rush-hour classes, every node is
// read towards each far node and along each link of its list, both at once (matching and not),
// all ones, and names no list holds, with room for none, one, two and thirty records and
// under five configurations: status, count, every record (also the untouched room behind them)
// and list end are the decoder's, and the reads are taken from whole lists; the filters of
// other forms are read as before.
TEST_F(RoadGraph_t, FilteredReadsFromWholeListsAsDecoded) {
  auto graph = [](mb::road::Graph_t g, uint32_t seed, uint32_t per_block) {
    std::mt19937 rng(seed);
    g.nodesPerBlock = per_block;
    g.vehModKinds = 1u << 0 | 1u << 6;
    for (mb::road::Link_t& k : g.links) {
      k.level = static_cast<uint8_t>(rng() % 4);
      if (rng() % 5 == 0) k.oneWay = true;
      if (rng() % 3 == 0) g.vehMods[k.netId] = {static_cast<uint32_t>(rng() % 8), static_cast<uint32_t>(rng() % 8)};
      if (rng() % 3 == 0) g.rushHour[k.netId] = {static_cast<uint8_t>(rng() % 8), static_cast<uint8_t>(rng() % 8)};
    }
    return g;
  };
  mb::road::Graph_t shared = mb::road::RandomPlanarGraph(200, 41);
  // Consecutive links of one network link share its id.
  for (std::size_t i = 1; i < shared.links.size(); i += 3) shared.links[i].netId = shared.links[i - 1].netId;
  struct Variant_t {
    char const* name;
    mb::road::Graph_t g;
  };
  std::vector<Variant_t> const variants = {
      {"grid", graph(mb::road::GridGraph(8, 8, 5), 1, 10)},
      {"planar", graph(mb::road::RandomPlanarGraph(250, 17), 2, 24)},
      {"shared ids", graph(shared, 3, 16)},
  };
  struct Cfg_t {
    bool given;
    uint8_t kind, subkind, rush;
  } const cfgs[] = {{false, 0, 0, 0}, {true, 0, 255, 0}, {true, 6, 1, 0}, {true, 0, 255, 1}, {true, 6, 2, 2}};
  bool const was = mdb_set_adj_list_from_whole(true);
  uint64_t const whole_before = mdb_adj_list_from_whole_reads();
  uint32_t compared = 0, no_room = 0, kept_some = 0, other_forms = 0;
  for (Variant_t const& v : variants) {
    SCOPED_TRACE(v.name);
    mb::road::Written_t const w = mb::road::BuildNod(v.g);
    ASSERT_EQ(OpenGraph(v.g), 0u);
    for (uint32_t id : w.nodeIds) {
      MDB_rte_node_block_type blk;
      MDB_rte_node_info_type node;
      Node(id, &blk, &node);
      MDB_adj_node_info_type all[30];
      uint8_t all_cnt = 0;
      ASSERT_EQ(Adj(blk, node, all, 30, &all_cnt), 0u);
      // The names asked for: each record's far node and link, all ones, and some no list holds.
      std::vector<uint32_t> far_nodes = {0xFFFFFFFF, id, id + 100000}, links = {0xFFFFFFFF, 0x7FFFFF};
      for (uint8_t i = 0; i < all_cnt; ++i) far_nodes.push_back(all[i].adj_node), links.push_back(all[i].adj_link);
      struct Ask_t {
        uint32_t const* node;
        uint32_t const* link;
        uint8_t all_levels, min_level;
        uint8_t const* dir;
      };
      std::vector<Ask_t> asks;
      uint8_t const fwd = 1;
      for (uint32_t const& n : far_nodes) asks.push_back({&n, nullptr, 1, 0, nullptr});
      for (uint32_t const& l : links) asks.push_back({nullptr, &l, 1, 0, nullptr});
      for (uint8_t i = 0; i < all_cnt; ++i) {
        asks.push_back({&far_nodes[3 + i], &links[2 + i], 1, 0, nullptr});
        asks.push_back({&far_nodes[3 + i], &links[2 + (i + 1) % all_cnt], 1, 0, nullptr});
        // Forms read as before: levels filtered, some levels only, a direction.
        asks.push_back({&far_nodes[3 + i], nullptr, 0, 0, nullptr});
        asks.push_back({nullptr, &links[2 + i], 1, 2, nullptr});
        asks.push_back({&far_nodes[3 + i], nullptr, 1, 0, &fwd});
      }
      for (Ask_t const& a : asks)
        for (uint8_t max : {uint8_t{0}, uint8_t{1}, uint8_t{2}, uint8_t{30}})
          for (Cfg_t const& c : cfgs) {
            MDB_rte_cfg_type cfg;
            MDB_init_route_config(&cfg);
            cfg.vehicle_kind = c.kind;
            cfg.vehicle_subkind = c.subkind;
            cfg.rush_hour_mode = c.rush;
            MDB_rte_cfg_type const* const use_cfg = c.given ? &cfg : nullptr;
            MDB_rte_adj_filter_type f;
            f.want_node = a.node;
            f.want_link = a.link;
            f.all_levels = a.all_levels;
            f.min_level = a.min_level;
            f.want_dir = a.dir;
            MDB_adj_node_info_type got[30], plain[30];
            std::memset(static_cast<void*>(got), 0xEE, sizeof got);
            std::memset(static_cast<void*>(plain), 0xEE, sizeof plain);
            uint8_t got_cnt = 0xEE, plain_cnt = 0xEE;
            uint32_t got_end = 0xEEEEEEEE, plain_end = 0xEEEEEEEE;
            unsigned const gs =
                MDB_rte_get_node_adj_list(Wa(), nullptr, use_cfg, &node, &blk, got, max, &got_cnt, &got_end, &f);
            MDB_rte_adj_wa_type req = Request(Nod(), blk, node, plain, max, &plain_cnt, &plain_end);
            req.aw_min_lvl = f.min_level;
            req.aw_keep_all = f.all_levels;
            req.aw_want_node = f.want_node;
            req.aw_want_link = f.want_link;
            req.aw_want_kind = f.want_dir;
            uint32_t end = 0;
            req.aw_end_out = &end;
            unsigned const ps = MDB_rte_get_node_adj_list_frmt2(Wa(), &req, nullptr, use_cfg);
            // The door writes the list end only on success, as the decoder's own read does.
            if (ps == MDB_OK) plain_end = end;
            ASSERT_EQ(gs, ps) << "node " << id << " max " << int{max};
            ASSERT_EQ(got_cnt, plain_cnt) << "node " << id << " max " << int{max};
            ASSERT_EQ(got_end, plain_end) << "node " << id << " max " << int{max};
            ASSERT_EQ(std::memcmp(got, plain, sizeof got), 0) << "node " << id << " max " << int{max};
            ++compared;
            no_room += ps == MDB_NO_ROOM;
            kept_some += ps == MDB_OK && plain_cnt > 0;
            other_forms += a.all_levels == 0 || a.min_level != 0 || a.dir != nullptr;
          }
    }
  }
  uint64_t const whole = mdb_adj_list_from_whole_reads() - whole_before;
  mdb_set_adj_list_from_whole(was);
  EXPECT_GT(whole, compared / 3);
  EXPECT_LT(whole, compared - other_forms);
  EXPECT_GT(no_room, compared / 20);
  EXPECT_GT(kept_some, compared / 10);
}

// The node, list and link readers take their fields from the thread's window of a node block
// when it holds them. Over built graphs with every record variety (routing levels, one-way
// and typed links, access masks, vehicle modifiers and activity markers, rush-hour
// categories, link-level restrictions with modifiers, block-relative link ids, external
// nodes, elevations, blocks too large for the window), read in storing and in shuffled
// order, every read gives what the same read through the file gives: the block location
// table's entries and the blocks found by offset, node records, lists under filters,
// configurations and room (also through the node-access reader, whose lists served from the
// thread's decoded lists of each block are compared with the decoder's), the drawing walkers'
// entries, link records in their three forms, link types,
// external ids, rush-hour categories, modifier and marker values. A graph opened in the
// place of another reads its own bytes.
TEST_F(RoadGraph_t, WindowedReadsMatchFileReads) {
  auto graph = [](mb::road::Graph_t g, uint32_t seed, uint32_t per_block) {
    std::mt19937 rng(seed);
    g.nodesPerBlock = per_block;
    g.vehModKinds = 1u << 0 | 1u << 6;
    g.actKinds = 1u << 2;
    g.relativeIds = true;
    for (mb::road::Link_t& k : g.links) {
      if (rng() % 3 == 0) g.vehMods[k.netId] = {static_cast<uint32_t>(rng() % 8), static_cast<uint32_t>(rng() % 8)};
      if (rng() % 4 == 0) g.actMarks[k.netId] = {static_cast<uint32_t>(1 + rng() % 7)};
      if (rng() % 3 == 0) g.rushHour[k.netId] = {static_cast<uint8_t>(rng() % 8), static_cast<uint8_t>(rng() % 8)};
      if (rng() % 4 == 0) k.access = static_cast<uint16_t>(rng() % 0x400);
    }
    return g;
  };
  struct Variant_t {
    char const* name;
    mb::road::Graph_t g;
  };
  mb::road::Graph_t shifted = mb::road::RandomPlanarGraph(400, 23);
  shifted.nodeShift = 1;
  std::vector<Variant_t> const variants = {
      {"grid", graph(mb::road::GridGraph(10, 10, 5), 1, 10)},
      {"planar", graph(shifted, 2, 24)},
      {"large blocks", graph(mb::road::RandomPlanarGraph(300, 5), 3, 80)},
  };
  struct Cfg_t {
    bool given;
    uint8_t kind, subkind, rush;
  } const cfgs[] = {{false, 0, 0, 0}, {true, 6, 1, 0}, {true, 0, 255, 1}, {true, 6, 2, 2}, {true, 6, 2, 0},
                    {true, 0, 1, 0},  {true, 0, 0, 0}};
  // With decoded_lists the node-access reader's lists are taken from the decoder instead.
  bool decoded_lists = false;
  // Everything the readers give for the nodes in the order given, as one sequence of values.
  auto trace = [&](std::vector<uint32_t> const& ids) {
    std::vector<uint64_t> t;
    auto put = [&t](uint64_t v) { t.push_back(v); };
    // The block location table entry by entry (one past its end too), and the block found for
    // the offsets at and around each entry's bounds.
    uint32_t const entries = Nod()->blk_tbl_rec_size ? Nod()->blk_tbl_len / Nod()->blk_tbl_rec_size : 0;
    for (uint32_t ndx = 0; ndx <= entries; ++ndx) {
      MDB_rte_blk_lctn_type l;
      put(mdb_get_blk_lctn_type_frmt2(Nod(), &l, ndx));
      put(l.lctn_start), put(l.lctn_end), put(l.lctn_ndx), put(l.lctn_raw);
      for (uint32_t d : {0u, 1u, 2u}) {
        MDB_rte_blk_lctn_type found;
        put(mdb_find_blk_lctn_type_frmt2(Nod(), l.lctn_end + d - 1, &found));
        put(found.lctn_start), put(found.lctn_end), put(found.lctn_ndx), put(found.lctn_raw);
      }
    }
    for (size_t at = 0; at < ids.size(); ++at) {
      uint32_t const id = ids[at];
      MDB_rte_node_block_type blk;
      blk.blk_id = MDB_rte_get_node_blk_id(Wa(), id, 0);
      put(blk.blk_id);
      put(mdb_get_node_block_header_frmt2(Nod(), &blk));
      MDB_rte_node_info_type node;
      for (uint8_t rnd : {uint8_t{12}, uint8_t{0}}) {
        node = MDB_rte_node_info_type{};
        node.node_id = id;
        put(mdb_rte_get_node_info_frmt2(Nod(), &blk, &node, rnd));
        for (uint64_t v : {uint64_t(uint32_t(node.posn.lat)), uint64_t(uint32_t(node.posn.lon)),
                           uint64_t(uint32_t(node.rnd_posn.lat)), uint64_t(uint32_t(node.rnd_posn.lon)),
                           uint64_t{node.hdr_len}, uint64_t{node.node_flags}, uint64_t{node.blk_id}})
          put(v);
      }
      MDB_adj_node_info_type all[16];
      uint8_t all_cnt = 0;
      put(Adj(blk, node, all, 16, &all_cnt));
      uint32_t const want_node = all_cnt ? all[all_cnt / 2].adj_node : 0, want_link = all_cnt ? all[all_cnt / 2].adj_link : 0;
      uint8_t const fwd = 1, mark1 = 1;
      // Each filter under one of the configurations, in turn from node to node.
      for (int filter = 0; filter < 6; ++filter)
        for (uint8_t max : {uint8_t{16}, uint8_t{1}}) {
          Cfg_t const& c = cfgs[(at + static_cast<size_t>(filter)) % std::size(cfgs)];
          MDB_rte_cfg_type cfg;
          MDB_init_route_config(&cfg);
          cfg.vehicle_kind = c.kind;
          cfg.vehicle_subkind = c.subkind;
          cfg.rush_hour_mode = c.rush;
          MDB_adj_node_info_type recs[16];
          uint8_t cnt = 0xEE;
          uint32_t end = 0xEEEEEEEE;
          MDB_rte_adj_wa_type req = Request(Nod(), blk, node, recs, max, &cnt, &end);
          if (filter == 1) req.aw_min_lvl = 2;
          if (filter == 2) req.aw_min_lvl = 3, req.aw_keep_all = 1;
          if (filter == 3) req.aw_want_link = &want_link;
          if (filter == 4) req.aw_want_node = &want_node, req.aw_want_kind = &fwd;
          if (filter == 5) req.aw_want_attr13 = &mark1;
          put(MDB_rte_get_node_adj_list_frmt2(Wa(), &req, nullptr, c.given ? &cfg : nullptr));
          put(cnt);
          put(end);
          for (uint8_t i = 0; i < cnt && i < 16; ++i) {
            uint8_t bytes[sizeof recs[0]];
            std::memcpy(bytes, &recs[i], sizeof bytes);
            for (uint8_t b : bytes) put(b);
          }
        }
      // The node-access reader under the level filters alone (served from the thread's
      // decoded lists of the block when on) under every configuration, then with less room,
      // the node record or the block header changed (each read after the same read unchanged,
      // so that a cache blind to the change answers the unchanged list).
      struct Level_t {
        uint8_t min, all;
      } const levels[] = {{0, 0}, {2, 0}, {2, 1}, {3, 1}};
      for (int variant = 0; variant < static_cast<int>(std::size(cfgs) * std::size(levels)) + 4; ++variant) {
        bool const changed = variant >= static_cast<int>(std::size(cfgs) * std::size(levels));
        int const change = changed ? variant - static_cast<int>(std::size(cfgs) * std::size(levels)) : -1;
        Cfg_t const& c = cfgs[changed ? (change == 3 ? 1 : 0) : variant % std::size(cfgs)];
        Level_t const& l = levels[changed ? 0 : variant / std::size(cfgs)];
        MDB_rte_cfg_type cfg;
        MDB_init_route_config(&cfg);
        cfg.vehicle_kind = c.kind;
        cfg.vehicle_subkind = c.subkind;
        cfg.rush_hour_mode = c.rush;
        MDB_rte_adj_filter_type f;
        f.min_level = l.min;
        f.all_levels = l.all;
        MDB_rte_node_info_type moved = node;
        MDB_rte_node_block_type other_blk = blk;
        if (change == 1) moved.posn.lat += 0x10000;
        if (change == 2) other_blk.prfrd_flags ^= 0x10;
        if (change == 3) other_blk.veh_mod_cnt = 0;
        uint8_t const max = change == 0 ? 1 : 16;
        MDB_adj_node_info_type recs[16];
        uint8_t cnt = 0xEE;
        uint32_t end = 0xEEEEEEEE;
        if (decoded_lists) {
          MDB_rte_adj_wa_type req = Request(Nod(), other_blk, moved, recs, max, &cnt, &end);
          req.aw_min_lvl = f.min_level;
          req.aw_keep_all = f.all_levels;
          put(MDB_rte_get_node_adj_list_frmt2(Wa(), &req, nullptr, c.given ? &cfg : nullptr));
        } else {
          put(MDB_rte_get_node_adj_list(Wa(), nullptr, c.given ? &cfg : nullptr, &moved, &other_blk, recs, max, &cnt,
                                        &end, variant == 0 ? nullptr : &f));
        }
        put(cnt);
        put(end);
        for (uint8_t i = 0; i < cnt && i < 16; ++i) {
          uint8_t bytes[sizeof recs[0]];
          std::memcpy(bytes, &recs[i], sizeof bytes);
          for (uint8_t b : bytes) put(b);
        }
      }
      // The block's tables, read with the window placed by the node's reads (at every third
      // node, which keeps the test short and still meets the window in every state).
      for (uint32_t l = 0; at % 3 == 0 && l <= blk.link_cnt; ++l) {
        for (uint8_t form : {0, 1, 2}) {
          MDB_rte_link_info_frmt2_type rec;
          rec.li_link_ndx = static_cast<uint8_t>(l);
          put(mdb_get_link_info_frmt2(Nod(), &blk, &rec, form != 1, form == 2));
          for (uint64_t v : {uint64_t{rec.li_map_id}, uint64_t{rec.li_blk_id}, uint64_t{rec.li_link_id}, uint64_t{rec.li_attr},
                             uint64_t{rec.li_attr2}, uint64_t{rec.li_start_node}, uint64_t{rec.li_prfrd_mask},
                             uint64_t{rec.li_access_mask}, uint64_t{rec.li_link_ndx}, uint64_t{rec.li_veh_mod_ndx},
                             uint64_t{rec.li_act_ndx}, uint64_t{rec.li_bits2}, uint64_t{rec.li_byte}})
            put(v);
          if (form == 0 && rec.li_veh_mod_ndx != 0)
            for (uint8_t kind : {0, 6}) {
              uint32_t v = 0xEEEE;
              put(mdb_get_node_block_veh_mod_frmt2(Nod(), &blk, rec.li_veh_mod_ndx, kind, &v));
              put(v);
            }
          if (form == 0 && rec.li_act_ndx != 0) {
            uint32_t v = 0xEEEE;
            put(mdb_get_node_block_act_marker_frmt2(Nod(), &blk, rec.li_act_ndx, 2, &v));
            put(v);
          }
        }
        // The drawing walkers' first forward entry of the link at this node.
        for (bool rel : {false, true}) {
          uint8_t const want = static_cast<uint8_t>(l);
          MDB_adj_node_info_type drawn[1];
          uint8_t cnt = 0xEE;
          MDB_rte_adj_wa_type req = Request(Nod(), blk, node, drawn, 1, &cnt);
          req.aw_want_ndx = &want;
          put(rel ? mdb_rte_get_rel_draw_adj(&req) : mdb_rte_get_abs_draw_adj(&req));
          put(cnt);
          if (cnt == 1) {
            uint8_t bytes[sizeof drawn[0]];
            std::memcpy(bytes, &drawn[0], sizeof bytes);
            for (uint8_t b : bytes) put(b);
          }
        }
        MDB_rte_link_type_type type;
        put(mdb_find_link_type_frmt2(Nod(), &blk, static_cast<uint8_t>(l), &type));
        put(type.type), put(type.first), put(type.end);
        uint8_t cat = 0xEE, cat2 = 0xEE;
        put(mdb_get_rushhour_cats(Nod(), &blk, l, &cat, &cat2));
        put(cat), put(cat2);
      }
      for (uint32_t x = 0; at % 3 == 0 && x <= blk.ext_node_cnt; ++x) {
        uint32_t ext = 0;
        put(mdb_get_extern_node_id_frmt2(Nod(), &blk, x, &ext));
        put(ext);
      }
    }
    return t;
  };
  auto compare = [](std::vector<uint64_t> const& windowed, std::vector<uint64_t> const& plain) {
    ASSERT_EQ(windowed.size(), plain.size());
    auto const at = std::mismatch(windowed.begin(), windowed.end(), plain.begin());
    EXPECT_TRUE(at.first == windowed.end()) << "first difference at value " << (at.first - windowed.begin());
  };
  std::mt19937 rng(41);
  for (Variant_t const& v : variants) {
    SCOPED_TRACE(v.name);
    mb::road::Written_t const w = mb::road::BuildNod(v.g);
    ASSERT_EQ(OpenGraph(v.g), 0u);
    std::vector<uint32_t> in_order = w.nodeIds;
    std::sort(in_order.begin(), in_order.end());
    std::vector<uint32_t> shuffled = w.nodeIds;
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    // The shuffled order meets the block entries the first order left.
    uint64_t const served_before = mdb_adj_block_cache_hits();
    auto const windowed = trace(in_order), windowed_shuffled = trace(shuffled);
    EXPECT_GT(mdb_adj_block_cache_hits() - served_before, w.nodeIds.size());
    // The same with the kept lists whole instead of packed (as lists that do not pack are kept).
    EXPECT_TRUE(mdb_adj_block_cache_pack(false));
    uint64_t const whole_before = mdb_adj_block_cache_hits();
    auto const windowed_whole = trace(in_order), windowed_whole_shuffled = trace(shuffled);
    EXPECT_GT(mdb_adj_block_cache_hits() - whole_before, w.nodeIds.size());
    mdb_adj_block_cache_pack(true);
    bool const was = mdb_graph_window_reads(false);
    EXPECT_TRUE(was);
    EXPECT_TRUE(mdb_adj_block_cache_use(false));
    decoded_lists = true;
    auto const plain = trace(in_order), plain_shuffled = trace(shuffled);
    decoded_lists = false;
    mdb_graph_window_reads(true);
    mdb_adj_block_cache_use(true);
    compare(windowed, plain);
    compare(windowed_whole, plain);
    compare(windowed_whole_shuffled, plain_shuffled);
    compare(windowed_shuffled, plain_shuffled);
    EXPECT_GT(windowed.size(), 1000u * w.nodeIds.size() / 10);
  }
  // A graph of other speeds opened in the place of one whose bytes the window holds.
  mb::road::Graph_t other = variants[1].g;
  for (mb::road::Link_t& k : other.links) k.speedCat = static_cast<uint8_t>((k.speedCat + 3) % 8);
  mb::road::Written_t const w = mb::road::BuildNod(other);
  std::vector<uint32_t> ids(w.nodeIds.begin(), w.nodeIds.begin() + 60);
  mb::Tile_t first, second;
  first.name = second.name = "ROADS";
  first.roadGraph = variants[1].g;
  second.roadGraph = other;
  ASSERT_EQ(OpenBuilt(mb::Build(first)), 0u);
  auto const before = trace(ids);
  mdb_fclose(&mWa.nod.file2);
  mdb_fclose(&mWa.nod.file);
  ASSERT_EQ(OpenBuilt(mb::Build(second)), 0u);
  // From the node read last, whose block the window still holds.
  std::reverse(ids.begin(), ids.end());
  auto const windowed = trace(ids);
  mdb_graph_window_reads(false);
  mdb_adj_block_cache_use(false);
  decoded_lists = true;
  auto const plain = trace(ids);
  decoded_lists = false;
  mdb_graph_window_reads(true);
  mdb_adj_block_cache_use(true);
  compare(windowed, plain);
  std::reverse(ids.begin(), ids.end());
  EXPECT_NE(before, trace(ids));
  // A decoded list is served again only while the host port opened and closed nothing.
  auto served = [&] {
    MDB_rte_node_block_type blk;
    MDB_rte_node_info_type node;
    Node(ids[0], &blk, &node);
    MDB_adj_node_info_type recs[16];
    uint8_t cnt = 0;
    uint64_t const hits = mdb_adj_block_cache_hits();
    EXPECT_EQ(MDB_rte_get_node_adj_list(Wa(), nullptr, nullptr, &node, &blk, recs, 16, &cnt, nullptr, nullptr), 0u);
    return mdb_adj_block_cache_hits() - hits;
  };
  EXPECT_EQ(served(), 1u);
  mdb_file_type extra = nullptr;
  ASSERT_EQ(mdb_fopen(mFolder.Host(), &extra, "ROADS.NOD"), 0u);
  mdb_fclose(&extra);
  EXPECT_EQ(served(), 0u);
  EXPECT_EQ(served(), 1u);
}

// The combined read of a node, its block header and its list gives what the separate reads
// give (location, header, node record, list) for every node of built graphs, in order and
// shuffled, under level filters, configurations and rounding, while the block entries are
// emptied, switched to whole lists, outdated by a file opened and closed, filled by separate
// reads with a changed header, or left from another graph opened in the same place.
TEST_F(RoadGraph_t, CombinedNodeReadMatchesSeparateReads) {
  struct Setting_t {
    uint8_t min_level, all_levels, rnd, cfg;
  } const settings[] = {{0, 0, 0, 0}, {2, 0, 12, 1}, {3, 1, 0, 2}, {1, 0, 7, 0}};
  // Configurations 1 and 2, and from 3 on one of twenty others (vehicle kinds 0-9, both
  // rush-hour modes).
  auto config = [](uint8_t which, MDB_rte_cfg_type* cfg) -> MDB_rte_cfg_type const* {
    if (which == 0) return nullptr;
    MDB_init_route_config(cfg);
    cfg->vehicle_kind = which < 3 ? 6 : which % 10;
    cfg->vehicle_subkind = which == 1 || (which >= 3 && which % 3 == 0) ? 2 : 255;
    cfg->rush_hour_mode = which == 1 ? 2 : which < 3 ? 1 : 1 + which % 2;
    return cfg;
  };
  // Every output field of one read as a sequence of values (status first).
  auto values = [](bool ok, MDB_rte_node_block_type const& b, MDB_rte_node_info_type const& n,
                   MDB_adj_node_info_type const* recs, uint8_t cnt, uint32_t end) {
    std::vector<uint64_t> v = {ok,
                               b.blk_id, b.map_id, uint32_t(b.posn.lat), uint32_t(b.posn.lon), b.restr_sect_len,
                               b.link_cnt, b.ext_node_cnt, b.f1_tail, b.access_mask_cnt, b.link_type_cnt, b.opt_mask1,
                               b.opt_mask2, b.opt_mask3, b.ext_bit1, b.link_bits, b.hdr_flags, b.blk_ndx, b.base_link_id,
                               b.prfrd_flags, b.prfrd_cnt, b.prfrd_bits, b.prfrd_map, b.sect_flags, b.blk_restr_len,
                               b.veh_mod_cnt, b.veh_mod_bits, b.veh_mod_kinds, b.veh_mod_ofst, uint16_t(b.elev_base0),
                               uint16_t(b.elev_base1), uint16_t(b.elev_base2), b.act_cnt, b.act_bits, b.act_kinds,
                               b.act_ofst,
                               n.node_id, n.map_id, uint32_t(n.posn.lat), uint32_t(n.posn.lon), uint32_t(n.rnd_posn.lat),
                               uint32_t(n.rnd_posn.lon), n.blk_id, n.node_flags, n.blk_delta, n.hdr_len, cnt, end};
    for (uint8_t i = 0; i < cnt; ++i) {
      uint8_t bytes[sizeof recs[0]];
      std::memcpy(bytes, &recs[i], sizeof bytes);
      v.insert(v.end(), bytes, bytes + sizeof bytes);
    }
    return v;
  };
  // The separate reads (the caller's block index and node's block delta given as 5 and 3).
  auto separate = [&](uint32_t id, Setting_t const& st, uint8_t max) {
    MDB_rte_cfg_type c;
    MDB_rte_cfg_type const* cfg = config(st.cfg, &c);
    Wa()->rsltn_bits = st.rnd;
    MDB_rte_node_block_type blk;
    blk.blk_ndx = 5;
    blk.blk_id = MDB_rte_get_node_blk_id(Wa(), id, 0);
    MDB_rte_node_info_type node;
    node.node_id = id;
    node.blk_delta = 3;
    node.map_id = Wa()->map_id;
    bool ok = MDB_rte_get_node_block_header(Wa(), &blk, nullptr) == 0 &&
              mdb_rte_get_node_info_frmt2(Nod(), &blk, &node, st.rnd) == 0;
    node.blk_id = blk.blk_id;
    MDB_adj_node_info_type recs[30] = {};
    uint8_t cnt = 0;
    uint32_t end = 0;
    MDB_rte_adj_filter_type filter;
    filter.min_level = st.min_level;
    filter.all_levels = st.all_levels;
    ok = ok && MDB_rte_get_node_adj_list(Wa(), nullptr, cfg, &node, &blk, recs, max, &cnt, &end, &filter) == 0;
    return values(ok, blk, node, recs, cnt, end);
  };
  std::size_t combined_reads = 0;
  auto combined = [&](uint32_t id, Setting_t const& st, uint8_t max) {
    MDB_rte_cfg_type c;
    MDB_rte_cfg_type const* cfg = config(st.cfg, &c);
    Wa()->rsltn_bits = st.rnd;
    MDB_rte_node_block_type blk;
    blk.blk_ndx = 5;
    MDB_rte_node_info_type node;
    node.node_id = id;
    node.blk_delta = 3;
    // The records' room as callers give it: on every third read 4 bytes past a 16-byte
    // boundary (the records' own alignment), as the route search's raw room may lie.
    ++combined_reads;
    constexpr std::size_t kRoom = 30 * sizeof(MDB_adj_node_info_type);
    alignas(16) unsigned char raw[kRoom + 16];
    unsigned char* const room = raw + (combined_reads % 3 == 0 ? alignof(MDB_adj_node_info_type) : 0);
    static_assert(alignof(MDB_adj_node_info_type) == 4);
    auto* const recs = reinterpret_cast<MDB_adj_node_info_type*>(room);
    std::memset(room, 0xA5, kRoom);
    uint8_t cnt = 0;
    uint32_t end = 0;
    bool const ok = mdb_adj_block_node(Wa(), cfg, st.min_level, st.all_levels, &blk, &node, recs, max, &cnt, &end);
    // The caller's room past the records it was given left as it was.
    EXPECT_TRUE(std::all_of(room + std::size_t{cnt} * sizeof recs[0], room + kRoom,
                            [](unsigned char b) { return b == 0xA5; }))
        << "node " << id << " count " << unsigned{cnt};
    if (!ok) {
      // Nothing written: the caller's structures as they were.
      MDB_rte_node_block_type fresh;
      fresh.blk_ndx = 5;
      EXPECT_EQ(values(true, blk, node, recs, cnt, end)[1], fresh.blk_id);
      EXPECT_EQ(cnt, 0u);
      return separate(id, st, max);  // as the expansion falls back
    }
    return values(ok, blk, node, recs, cnt, end);
  };
  // The disturbance before the read at step i.
  auto disturb = [&](size_t i, uint32_t id) {
    switch (i % 11) {
      case 3:
        mdb_adj_block_cache_clear();
        break;
      case 5: {
        mdb_file_type extra = nullptr;
        ASSERT_EQ(mdb_fopen(mFolder.Host(), &extra, "ROADS.NOD"), 0u);
        mdb_fclose(&extra);
        break;
      }
      case 7: {
        // The node's list read separately under a header the caller changed: kept in an entry
        // of that header, which the combined read must not take for the file's.
        MDB_rte_node_block_type blk;
        MDB_rte_node_info_type node;
        Node(id, &blk, &node);
        blk.posn.lat += 1 << 20;
        blk.blk_ndx = 5;
        node.posn.lat += 1 << 20;
        MDB_adj_node_info_type recs[30];
        uint8_t cnt = 0;
        MDB_rte_get_node_adj_list(Wa(), nullptr, nullptr, &node, &blk, recs, 30, &cnt, nullptr, nullptr);
        break;
      }
      case 9:
        mdb_adj_block_cache_pack(i % 2 == 0);
        break;
      default:
        break;
    }
  };
  auto run_all = [&](std::vector<uint32_t> const& ids, bool use_combined, bool disturbed) {
    std::vector<uint64_t> t;
    size_t step = 0;
    // Each node under every setting in turn (the entry of the read before is another
    // setting's), twice over.
    for (int pass = 0; pass < 2; ++pass)
      for (uint32_t id : ids)
        for (Setting_t const& st : settings)
          for (uint8_t max : {uint8_t{30}, uint8_t{1}}) {
            if (disturbed) disturb(step, id);
            ++step;
            auto const v = use_combined ? combined(id, st, max) : separate(id, st, max);
            t.insert(t.end(), v.begin(), v.end());
          }
    return t;
  };
  auto compare = [](std::vector<uint64_t> const& got, std::vector<uint64_t> const& want) {
    ASSERT_EQ(got.size(), want.size());
    auto const at = std::mismatch(got.begin(), got.end(), want.begin());
    EXPECT_TRUE(at.first == got.end()) << "first difference at value " << (at.first - got.begin());
  };
  mb::road::Graph_t planar = mb::road::RandomPlanarGraph(500, 9);
  planar.nodesPerBlock = 24;
  planar.vehModKinds = 1u << 0 | 1u << 6;
  {
    std::mt19937 rng(5);
    for (mb::road::Link_t& k : planar.links) {
      if (rng() % 3 == 0) planar.vehMods[k.netId] = {static_cast<uint32_t>(rng() % 8), static_cast<uint32_t>(rng() % 8)};
      if (rng() % 3 == 0) planar.rushHour[k.netId] = {static_cast<uint8_t>(rng() % 8), static_cast<uint8_t>(rng() % 8)};
    }
  }
  mb::road::Graph_t shifted = mb::road::RandomPlanarGraph(300, 4);
  shifted.nodeShift = 1;
  shifted.nodesPerBlock = 80;
  // A grid with two hubs linked to far nodes: lists of 12 and 19 records, and of 2 to 6
  // beside them.
  mb::road::Graph_t hubs = mb::road::GridGraph(10, 10, 5);
  for (uint32_t n = 0; n < 100; n += 7)
    for (uint32_t hub : {44u, 55u}) {
      if (hub == 55 && n % 2 != 0) continue;
      mb::road::Link_t k;
      k.from = hub;
      k.to = n;
      k.netId = static_cast<uint32_t>(hubs.links.size()) * 3 + 7;
      k.fromHeading = static_cast<uint8_t>(n * 17);
      k.toHeading = static_cast<uint8_t>(n * 17 + 128);
      k.length = 256 * (40 + n);
      hubs.links.push_back(k);
    }
  std::mt19937 rng(17);
  for (mb::road::Graph_t const& g : {mb::road::GridGraph(10, 10, 5), planar, shifted, hubs}) {
    mb::road::Written_t const w = mb::road::BuildNod(g);
    ASSERT_EQ(OpenGraph(g), 0u);
    std::vector<uint32_t> in_order = w.nodeIds;
    std::sort(in_order.begin(), in_order.end());
    std::vector<uint32_t> shuffled = w.nodeIds;
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    for (auto const* ids : {&in_order, &shuffled}) {
      mdb_adj_block_cache_use(false);
      auto const want = run_all(*ids, false, false);
      mdb_adj_block_cache_use(true);
      uint64_t const hits = mdb_adj_block_node_hits();
      compare(run_all(*ids, true, false), want);
      // The second pass is served whole from the entries.
      EXPECT_GT(mdb_adj_block_node_hits() - hits, 3 * ids->size());
      compare(run_all(*ids, true, true), want);
      mdb_adj_block_cache_pack(true);
    }
  }
  // Another graph opened in the place of the last one: the combined read gives its values.
  mb::road::Graph_t other = planar;
  for (mb::road::Link_t& k : other.links) k.speedCat = static_cast<uint8_t>((k.speedCat + 3) % 8);
  mb::road::Written_t const w = mb::road::BuildNod(other);
  mb::Tile_t first, second;
  first.name = second.name = "ROADS";
  first.roadGraph = planar;
  second.roadGraph = other;
  ASSERT_EQ(OpenBuilt(mb::Build(first)), 0u);
  auto const before = run_all(w.nodeIds, true, false);
  ASSERT_EQ(OpenBuilt(mb::Build(second)), 0u);
  // From the node read last, whose entry the last read took.
  std::vector<uint32_t> reversed(w.nodeIds.rbegin(), w.nodeIds.rend());
  auto const after = run_all(reversed, true, false);
  mdb_adj_block_cache_use(false);
  compare(after, run_all(reversed, false, false));
  mdb_adj_block_cache_use(true);
  EXPECT_NE(before, run_all(w.nodeIds, true, false));
  // Reads under 40 map ids (more graph keys than a thread keeps layouts for) in runs of 10,
  // and under 23 configurations (more than a layout's variants) in runs of 15, with the
  // layouts' bytes bounded to a few blocks' lists and as they are, so that layouts are
  // replaced, outgrow their variants and are emptied between reads: each node read twice in
  // a row and the node read 40 reads before once more, every read as the separate reads give
  // it.
  std::size_t const bound = mdb_adj_block_cache_bound(std::size_t{48} << 10);
  for (std::size_t const bytes : {std::size_t{48} << 10, bound}) {
    mdb_adj_block_cache_bound(bytes);
    uint32_t const map_id = Wa()->map_id;
    std::vector<uint32_t> mixed = w.nodeIds;
    std::shuffle(mixed.begin(), mixed.end(), rng);
    uint64_t const hits = mdb_adj_block_node_hits();
    auto setting = [](size_t i) {
      return Setting_t{static_cast<uint8_t>(i / 7 % 3), static_cast<uint8_t>(i / 11 % 2), static_cast<uint8_t>(i / 40 % 2 * 9),
                       static_cast<uint8_t>(3 + i / 15 % 23)};
    };
    for (int pass = 0; pass < 2; ++pass)
      for (size_t i = 0; i < mixed.size(); ++i) {
        Wa()->map_id = static_cast<uint32_t>(1 + (i / 10 + pass) % 40);
        for (int again = 0; again < 2; ++again) compare(combined(mixed[i], setting(i), 30), separate(mixed[i], setting(i), 30));
        // The same node under the next map id: not the reading kept under this one.
        Wa()->map_id = Wa()->map_id % 40 + 1;
        compare(combined(mixed[i], setting(i), 30), separate(mixed[i], setting(i), 30));
        if (i >= 40) {
          size_t const j = i - 40;
          Wa()->map_id = static_cast<uint32_t>(1 + (j / 10 + pass) % 40);
          compare(combined(mixed[j], setting(j), 30), separate(mixed[j], setting(j), 30));
        }
      }
    // At least the second read of each node served from its layout.
    EXPECT_GE(mdb_adj_block_node_hits() - hits, 2 * mixed.size());
    Wa()->map_id = map_id;
  }
  mdb_adj_block_cache_bound(bound);
  // A node's reading is served again while other files open and close; after the graph's own
  // files are closed and opened again, from the same layout when the host vouches for the
  // files' bytes being the same, and read afresh when the host cannot vouch for them (just
  // written) or another graph lies in the same place (the same handles, most likely).
  auto served_all = [&](std::vector<uint32_t> const& ids) {
    uint64_t const hits = mdb_adj_block_node_hits();
    for (uint32_t id : ids) compare(combined(id, settings[1], 30), separate(id, settings[1], 30));
    return mdb_adj_block_node_hits() - hits;
  };
  auto served = [&] { return served_all({w.nodeIds[3]}); };
  auto reopen = [&] {
    Close();
    ASSERT_EQ(MDB_open_nod_file(&mWa.nod, "ROADS", mFolder.Host(), nullptr, 0), 0u);
  };
  auto const settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(2100)); };
  // The graph's files marked as changed just now, so that the host cannot vouch for their
  // bytes at the next open however long the steps before took (on a loaded machine the
  // tile's writing can lie more than the settling time back).
  auto const touch = [&] {
    for (auto const& entry : std::filesystem::directory_iterator(mFolder.Path()))
      if (entry.is_regular_file()) std::filesystem::last_write_time(entry.path(), std::filesystem::file_time_type::clock::now());
  };
  served();
  EXPECT_EQ(served(), 1u);
  {
    mdb_file_type extra = nullptr;
    ASSERT_EQ(mdb_fopen(mFolder.Host(), &extra, "ROADS.NOD"), 0u);
    mdb_fclose(&extra);
  }
  EXPECT_EQ(served(), 1u);
  touch();
  reopen();
  EXPECT_EQ(served(), 0u);
  EXPECT_EQ(served(), 1u);
  settle();
  reopen();
  EXPECT_EQ(served_all(w.nodeIds), 0u);
  uint64_t started = 0, found_again = 0;
  mdb_adj_block_node_layouts(&started, &found_again);
  for (int again = 0; again < 2; ++again) {
    reopen();
    EXPECT_EQ(served_all(w.nodeIds), w.nodeIds.size());
  }
  uint64_t started_after = 0, found_after = 0;
  mdb_adj_block_node_layouts(&started_after, &found_after);
  EXPECT_EQ(started_after, started);
  EXPECT_EQ(found_after, found_again + 2);
  // The first graph written in the place of the second: neither at once nor once settled is
  // the second's layout taken for it.
  ASSERT_EQ(OpenBuilt(mb::Build(first)), 0u);
  EXPECT_EQ(served_all(w.nodeIds), 0u);
  settle();
  reopen();
  EXPECT_EQ(served_all(w.nodeIds), 0u);
  EXPECT_EQ(served_all(w.nodeIds), w.nodeIds.size());
  // A walk in the order the nodes were kept finds each node where the last read of its
  // layout left off, with no look-up by id; any other order looks its nodes up. Every read as
  // the separate reads give it, under two settings in turn (so that the node kept next is
  // sometimes of another variant): in order, backwards, every third node, the same node twice,
  // two graphs in turn in the same work area, and in order after the graph's files are closed
  // and opened again unchanged.
  {
    mb::TileFolder_t folder2;
    mb::Tile_t third;
    third.name = "ROADS";
    third.roadGraph = other;
    folder2.Place(mb::Build(third));
    // The same map id: only the files tell the two graphs apart.
    MDB_rte_nod_wa_type wa2{};
    wa2.map_id = mWa.map_id;
    ASSERT_EQ(MDB_open_nod_file(&wa2.nod, "ROADS", folder2.Host(), nullptr, 0), 0u);
    size_t const n = w.nodeIds.size();
    auto setting_of = [&](size_t k) { return settings[k % 2]; };
    // What the separate reads give, for each graph (index 0 the work area's, 1 wa2's).
    std::vector<std::vector<uint64_t>> want[2];
    for (int g = 0; g < 2; ++g) {
      if (g == 1) std::swap(mWa, wa2);
      for (size_t k = 0; k < n; ++k) want[g].push_back(separate(w.nodeIds[k], setting_of(k), 30));
      if (g == 1) std::swap(mWa, wa2);
    }
    // The combined reads of the nodes at these places (graph g), each compared: the look-ups
    // they made, and whether every one was served from a layout.
    auto walk = [&](std::vector<size_t> const& at, int g) {
      uint64_t const hits = mdb_adj_block_node_hits(), lookups = mdb_adj_block_node_lookups();
      if (g == 1) std::swap(mWa, wa2);
      for (size_t k : at) compare(combined(w.nodeIds[k], setting_of(k), 30), want[g][k]);
      if (g == 1) std::swap(mWa, wa2);
      EXPECT_EQ(mdb_adj_block_node_hits() - hits, at.size());
      return mdb_adj_block_node_lookups() - lookups;
    };
    std::vector<size_t> forward(n), backward(n), third_ones, twice;
    for (size_t k = 0; k < n; ++k) forward[k] = k, backward[k] = n - 1 - k;
    for (size_t k = 0; k < n; k += 3) third_ones.push_back(k);
    for (size_t k = 0; k < n; ++k) twice.insert(twice.end(), {k, k});
    mdb_adj_block_cache_clear();
    uint64_t const hits = mdb_adj_block_node_hits();
    for (size_t k : forward) compare(combined(w.nodeIds[k], setting_of(k), 30), want[0][k]);
    EXPECT_EQ(mdb_adj_block_node_hits(), hits);
    // Only the first node of a walk in order is looked up (nothing was served before it).
    EXPECT_EQ(walk(forward, 0), 1u);
    EXPECT_EQ(walk(backward, 0), n);
    EXPECT_EQ(walk(third_ones, 0), third_ones.size());
    // The second read of each node looks it up; the first finds it where the second read of
    // the node before left off (but for the first node).
    EXPECT_EQ(walk(twice, 0), n + 1);
    EXPECT_EQ(walk(forward, 0), 1u);
    // Two graphs in turn: the second's nodes kept in order between reads of the first's,
    // then both served, each from where the last read of its own layout left off.
    uint64_t lookups = 0;
    for (size_t k = 0; k < n; ++k) {
      lookups += walk({k}, 0);
      std::swap(mWa, wa2);
      compare(combined(w.nodeIds[k], setting_of(k), 30), want[1][k]);
      std::swap(mWa, wa2);
    }
    EXPECT_EQ(lookups, 1u);
    lookups = 0;
    for (size_t k = 0; k < n; ++k) lookups += walk({k}, 0) + walk({k}, 1);
    EXPECT_EQ(lookups, 2u);
    settle();
    reopen();
    EXPECT_EQ(walk(forward, 0), 1u);
    EXPECT_EQ(walk(forward, 0), 1u);
    mdb_fclose(&wa2.nod.file);
    mdb_fclose(&wa2.nod.file2);
  }
  // Off, the combined read serves nothing.
  mdb_adj_block_cache_use(false);
  MDB_rte_node_block_type blk;
  MDB_rte_node_info_type node;
  node.node_id = w.nodeIds[0];
  MDB_adj_node_info_type recs[30];
  uint8_t cnt = 0;
  EXPECT_FALSE(mdb_adj_block_node(Wa(), nullptr, 0, 0, &blk, &node, recs, 30, &cnt, nullptr));
  mdb_adj_block_cache_use(true);
}

// The link type of every index of a block is filled from the block's type table in one pass
// when the table's first indices rise strictly, and searched index by index otherwise. Over a
// graph of typed links whose blocks' type tables are rewritten into every shape (as written,
// a first start above 0, gaps, equal starts, falling starts, one record), every index 0-255
// of every block gives through the window what the search over the table read from the file
// gives (the file path's cache of recent types emptied before each lookup, so that it
// searches too), and over tables of rising starts the adjacency lists stay those read
// through the file.
// The block entries emptied when they are full (here after every few nodes) leave the node
// layouts as they are: a long search over a large product fills the entries many times, and
// every node it read before is still served from its layout afterwards, without a new layout
// or a file read; every read as the separate reads give it.
TEST_F(RoadGraph_t, FullBlockEntriesLeaveTheNodeLayouts) {
  mb::road::Graph_t const g = mb::road::RandomPlanarGraph(400, 12);
  mb::road::Written_t const w = mb::road::BuildNod(g);
  mb::Tile_t tile;
  tile.name = "ROADS";
  tile.roadGraph = g;
  ASSERT_EQ(OpenBuilt(mb::Build(tile)), 0u);
  // The node, its block header and its list read apart (the expansion's fallback), and in one.
  auto separate = [&](uint32_t id, std::vector<MDB_adj_node_info_type>& recs, scposn_type& posn) {
    MDB_rte_node_block_type blk;
    MDB_rte_node_info_type node;
    Node(id, &blk, &node);
    MDB_adj_node_info_type out[30];
    uint8_t cnt = 0;
    uint32_t end = 0;
    MDB_rte_adj_filter_type filter;
    ASSERT_EQ(MDB_rte_get_node_adj_list(Wa(), nullptr, nullptr, &node, &blk, out, 30, &cnt, &end, &filter), 0u);
    recs.assign(out, out + cnt);
    posn = node.posn;
  };
  auto combined = [&](uint32_t id, std::vector<MDB_adj_node_info_type>& recs, scposn_type& posn) {
    MDB_rte_node_block_type blk;
    MDB_rte_node_info_type node;
    node.node_id = id;
    MDB_adj_node_info_type out[30];
    uint8_t cnt = 0;
    uint32_t end = 0;
    ASSERT_TRUE(mdb_adj_block_node(Wa(), nullptr, 0, 0, &blk, &node, out, 30, &cnt, &end));
    recs.assign(out, out + cnt);
    posn = node.posn;
  };
  auto same = [&](uint32_t id) {
    std::vector<MDB_adj_node_info_type> a, b;
    scposn_type pa{}, pb{};
    separate(id, a, pa);
    combined(id, b, pb);
    ASSERT_EQ(a.size(), b.size()) << id;
    EXPECT_EQ(pa.lat, pb.lat);
    EXPECT_EQ(pa.lon, pb.lon);
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(std::memcmp(&a[i], &b[i], sizeof a[i]), 0) << id << " " << i;
  };
  uint32_t const bound = mdb_adj_block_entries_bound(8);
  for (uint32_t id : w.nodeIds) same(id);
  uint64_t started = 0, found_again = 0;
  mdb_adj_block_node_layouts(&started, &found_again);
  uint64_t const hits = mdb_adj_block_node_hits();
  for (uint32_t id : w.nodeIds) same(id);
  uint64_t started_after = 0, found_after = 0;
  mdb_adj_block_node_layouts(&started_after, &found_after);
  EXPECT_EQ(mdb_adj_block_node_hits() - hits, w.nodeIds.size());
  EXPECT_EQ(started_after, started);
  mdb_adj_block_entries_bound(bound);
}

TEST_F(RoadGraph_t, BlockLinkTypeTableMatchesTheSearch) {
  // Links of twelve types, and a graph of one type (one record a block).
  for (bool const one_type : {false, true}) {
    SCOPED_TRACE(one_type ? "one type" : "twelve types");
    mb::road::Graph_t g = mb::road::RandomPlanarGraph(300, 9);
    g.nodesPerBlock = 16;
    std::mt19937 rng(5);
    for (mb::road::Link_t& k : g.links) k.type = static_cast<uint8_t>(one_type ? 4 : 1 + rng() % 12);
    mb::road::Written_t const w = mb::road::BuildNod(g);
    mb::Tile_t tile;
    tile.name = "ROADS";
    tile.roadGraph = g;
    mb::Built_t built = mb::Build(tile);
    ASSERT_EQ(OpenBuilt(built), 0u);
    // One node of every block, and each block's type table as written.
    struct Block_t {
      uint32_t node;
      uint64_t table;
      uint32_t cnt, link_cnt;
    };
    std::vector<Block_t> blocks;
    uint32_t const size = Nod()->f2_link_type_size;
    ASSERT_GE(size, 2u);
    for (uint32_t id : w.nodeIds) {
      MDB_rte_node_block_type blk;
      MDB_rte_node_info_type node;
      Node(id, &blk, &node);
      uint64_t const table = mdb_nod_blk_link_types_frmt2(Nod(), &blk);
      bool known = false;
      for (Block_t const& b : blocks) known |= b.table == table;
      if (!known) blocks.push_back({id, table, blk.link_type_cnt, blk.link_cnt});
    }
    uint32_t multi = 0;
    for (Block_t const& b : blocks) multi += one_type ? b.cnt == 1 : b.cnt >= 3;
    ASSERT_GT(multi, blocks.size() / 2);
    // Shapes of the records' first indices, by record i of n over a block of m links.
    auto shape = [](int kind, uint32_t i, uint32_t n, uint32_t m, uint8_t written) -> uint8_t {
      switch (kind) {
        case 1: return static_cast<uint8_t>(written + 1);                    // no record starts at 0
        case 2: return static_cast<uint8_t>(i * (m / n + 3));                // gaps, past the links
        case 3: return static_cast<uint8_t>(i / 2 * 2);                      // equal pairs
        case 4: return static_cast<uint8_t>((n - i) * 3);                    // falling
        case 5: return i == 0 ? static_cast<uint8_t>(m / 2) : written;       // the first after the second
        default: return written;
      }
    };
    for (int kind = 0; kind < 6; ++kind) {
      SCOPED_TRACE("shape " + std::to_string(kind));
      mb::Built_t patched = built;
      // Read the written tables back from the unpatched file.
      ASSERT_EQ(OpenBuilt(built), 0u);
      for (Block_t const& b : blocks) {
        Bytes table(b.cnt * size);
        ASSERT_EQ(mdb_fread(Nod()->file, static_cast<int32_t>(b.table), table.data(), static_cast<uint32_t>(table.size()),
                            nullptr),
                  0u);
        for (uint32_t i = 0; i < b.cnt; ++i)
          table[i * size + 1] = shape(kind, i, b.cnt, b.link_cnt, table[i * size + 1]);
        patched.Patch(".NOD", static_cast<uint32_t>(b.table), table);
      }
      ASSERT_EQ(OpenBuilt(patched), 0u);
      auto trace = [&] {
        std::vector<uint32_t> t;
        for (Block_t const& b : blocks) {
          MDB_rte_node_block_type blk;
          MDB_rte_node_info_type node;
          Node(b.node, &blk, &node);
          MDB_adj_node_info_type recs[16];
          uint8_t cnt = 0xEE;
          // The lists only over tables of rising starts: over the others the file path's cache
          // of recent types may answer a range that the search would not give.
          if (kind <= 2) {
            t.push_back(Adj(blk, node, recs, 16, &cnt));
            t.push_back(cnt);
            for (uint8_t i = 0; i < cnt && i < 16; ++i) t.push_back(recs[i].adj_type_bits), t.push_back(recs[i].adj_class);
          } else {
            Adj(blk, node, recs, 16, &cnt);
          }
          for (uint32_t ndx = 0; ndx < 256; ++ndx) {
            for (MDB_rte_link_type_mru_type& e : Nod()->lnk_type_mru) e = MDB_rte_link_type_mru_type{};
            MDB_rte_link_type_type type;
            t.push_back(mdb_find_link_type_frmt2(Nod(), &blk, static_cast<uint8_t>(ndx), &type));
            t.push_back(uint32_t{type.type} << 16 | uint32_t{type.first} << 8 | type.end);
          }
        }
        return t;
      };
      auto const windowed = trace();
      mdb_graph_window_reads(false);
      auto const plain = trace();
      mdb_graph_window_reads(true);
      ASSERT_EQ(windowed.size(), plain.size());
      auto const at = std::mismatch(windowed.begin(), windowed.end(), plain.begin());
      EXPECT_TRUE(at.first == windowed.end()) << "first difference at value " << (at.first - windowed.begin());
    }
  }
}

// The block of an offset is found in the thread's copy of the location table by the first
// block end at or above it when the ends rise strictly, and by the search over the entries
// otherwise. Over a table as written and rewritten into other shapes (two equal ends, two
// ends swapped, all ends equal), every offset at and around each end and every node's offset
// gives the block that the search through the file gives (windowed reads off), and the
// look-up answers only for the table as written.
TEST_F(RoadGraph_t, LocationLookUpMatchesTheSearch) {
  mb::road::Graph_t g = mb::road::RandomPlanarGraph(400, 13);
  g.nodesPerBlock = 12;
  mb::road::Written_t const w = mb::road::BuildNod(g);
  mb::Tile_t tile;
  tile.name = "ROADS";
  tile.roadGraph = g;
  mb::Built_t const built = mb::Build(tile);
  ASSERT_EQ(OpenBuilt(built), 0u);
  uint32_t const ofst = Nod()->blk_tbl_ofst, len = Nod()->blk_tbl_len, rec = Nod()->blk_tbl_rec_size;
  uint32_t const width = (Nod()->blk_tbl_flags & 3) + 1;
  ASSERT_GT(rec, 0u);
  uint32_t const count = len / rec;
  ASSERT_GE(count, 10u);
  Bytes written(len);
  ASSERT_EQ(mdb_fread(Nod()->file, static_cast<int32_t>(ofst), written.data(), len, nullptr), 0u);
  auto value = [&](Bytes const& t, uint32_t i) {
    uint32_t v = 0;
    for (uint32_t b = 0; b < width; ++b) v |= uint32_t{t[i * rec + b]} << (8 * b);
    return v;
  };
  auto put_value = [&](Bytes& t, uint32_t i, uint32_t v) {
    for (uint32_t b = 0; b < width; ++b) t[i * rec + b] = static_cast<uint8_t>(v >> (8 * b));
  };
  for (int shape = 0; shape < 4; ++shape) {
    SCOPED_TRACE("shape " + std::to_string(shape));
    Bytes table = written;
    uint32_t const mid = count / 2;
    if (shape == 1) put_value(table, mid, value(table, mid - 1));  // an empty block
    if (shape == 2) {                                               // two ends swapped
      uint32_t const a = value(table, mid), b = value(table, mid + 1);
      put_value(table, mid, b);
      put_value(table, mid + 1, a);
    }
    if (shape == 3)
      for (uint32_t i = 0; i < count; ++i) put_value(table, i, value(written, mid));
    mb::Built_t patched = built;
    patched.Patch(".NOD", ofst, table);
    ASSERT_EQ(OpenBuilt(patched), 0u);
    std::vector<uint32_t> offsets;
    for (uint32_t i = 0; i < count; ++i)
      for (uint32_t d : {0u, 1u, 2u}) offsets.push_back((value(written, i) << Nod()->blk_shift) + d - 1);
    for (uint32_t id : w.nodeIds) offsets.push_back(id << Nod()->node_shift);
    auto trace = [&] {
      std::vector<uint32_t> t;
      for (uint32_t offset : offsets) {
        // Each offset from an emptied memory of recent blocks, so that every one is looked up.
        for (MDB_rte_blk_lctn_type& e : Nod()->blk_lctn_mru) e = MDB_rte_blk_lctn_type{};
        MDB_rte_blk_lctn_type found;
        t.push_back(mdb_find_blk_lctn_type_frmt2(Nod(), offset, &found));
        t.push_back(found.lctn_start), t.push_back(found.lctn_end), t.push_back(found.lctn_ndx), t.push_back(found.lctn_raw);
      }
      return t;
    };
    uint32_t first = 0;
    EXPECT_EQ(mdb_graph_lctn_first_end(Nod(), 0, &first), shape == 0);
    auto const windowed = trace();
    mdb_graph_window_reads(false);
    auto const plain = trace();
    mdb_graph_window_reads(true);
    ASSERT_EQ(windowed.size(), plain.size());
    auto const at = std::mismatch(windowed.begin(), windowed.end(), plain.begin());
    EXPECT_TRUE(at.first == windowed.end()) << "first difference at value " << (at.first - windowed.begin());
  }
}

// A thread reading the graphs of more tiles than it keeps copies and windows of, in turn (as a
// search whose fronts and continuations go from tile to tile and from block to block): every
// graph's blocks are found from that graph's own location table, and its node records and
// lists read from windows of its own bytes, the same as the reads through the file give,
// whether the copy or window was kept or has to be read again.
TEST_F(RoadGraph_t, ReadsInTurnOverManyGraphsUseEachGraphsOwnTableAndWindows) {
  constexpr uint32_t kGraphs = 20;
  struct Graph_t {
    std::unique_ptr<mb::TileFolder_t> folder;
    MDB_rte_nod_wa_type wa;
    std::vector<uint32_t> offsets;
    std::vector<uint32_t> ids;
  };
  std::vector<Graph_t> graphs(kGraphs);
  for (uint32_t k = 0; k < kGraphs; ++k) {
    mb::road::Graph_t g = mb::road::RandomPlanarGraph(150 + 40 * k, 20 + k);
    g.nodesPerBlock = 6 + k % 7;
    mb::road::Written_t const w = mb::road::BuildNod(g);
    mb::Tile_t tile;
    tile.name = "ROADS";
    tile.roadGraph = g;
    Graph_t& x = graphs[k];
    x.folder = std::make_unique<mb::TileFolder_t>();
    mb::Built_t const built = mb::Build(tile);
    x.folder->Place(built);
    x.wa = MDB_rte_nod_wa_type{};
    x.wa.map_id = static_cast<uint16_t>(k + 1);
    ASSERT_EQ(MDB_open_nod_file(&x.wa.nod, built.Name().c_str(), x.folder->Host(), nullptr, 0), 0u);
    uint32_t const rec = x.wa.nod.blk_tbl_rec_size;
    ASSERT_GT(rec, 0u);
    uint32_t const count = x.wa.nod.blk_tbl_len / rec;
    ASSERT_GE(count, 4u);
    for (uint32_t id : w.nodeIds) x.offsets.push_back(id << x.wa.nod.node_shift);
    x.ids = w.nodeIds;
  }
  // Look-ups spread over the graphs: each round asks every graph, each time from a small run
  // of graphs in another order, so that copies are made, kept, pushed out and made again.
  auto trace = [&] {
    std::vector<uint32_t> t;
    std::mt19937 rnd(5);
    for (int round = 0; round < 60; ++round) {
      uint32_t const span = 2 + round % 19;
      for (uint32_t step = 0; step < 3 * span; ++step) {
        Graph_t& x = graphs[(round * 7 + rnd() % span) % kGraphs];
        for (MDB_rte_blk_lctn_type& e : x.wa.nod.blk_lctn_mru) e = MDB_rte_blk_lctn_type{};
        uint32_t const offset = x.offsets[rnd() % x.offsets.size()];
        MDB_rte_blk_lctn_type found;
        t.push_back(mdb_find_blk_lctn_type_frmt2(&x.wa.nod, offset, &found));
        t.insert(t.end(), {found.lctn_start, found.lctn_end, found.lctn_ndx, found.lctn_raw});
        // A node of the graph, its record and its list.
        uint32_t const id = x.ids[rnd() % x.ids.size()];
        MDB_rte_node_block_type blk;
        blk.blk_id = MDB_rte_get_node_blk_id(&x.wa, id, 0);
        t.push_back(mdb_get_node_block_header_cached_frmt2(&x.wa.nod, &blk));
        MDB_rte_node_info_type node;
        node.node_id = id;
        t.push_back(mdb_rte_get_node_info_frmt2(&x.wa.nod, &blk, &node, 0));
        t.insert(t.end(), {static_cast<uint32_t>(node.posn.lat), static_cast<uint32_t>(node.posn.lon), node.node_flags});
        MDB_adj_node_info_type recs[16];
        uint8_t cnt = 0;
        MDB_rte_adj_wa_type req = Request(&x.wa.nod, blk, node, recs, 16, &cnt);
        t.push_back(MDB_rte_get_node_adj_list_frmt2(&x.wa, &req, nullptr));
        t.push_back(cnt);
        for (uint8_t i = 0; i < cnt && i < 16; ++i)
          t.insert(t.end(), {recs[i].adj_node, recs[i].adj_link, recs[i].dist, recs[i].adj_flags, recs[i].heading});
      }
    }
    return t;
  };
  uint32_t first = 0;
  EXPECT_TRUE(mdb_graph_lctn_first_end(&graphs[0].wa.nod, 0, &first)) << "the look-up answers from the copy";
  // The block entries of the thread's graph reader off, so that the records come from the
  // windows or the file alone.
  bool const blocks_were = mdb_adj_block_cache_use(false);
  auto const windowed = trace();
  mdb_graph_window_reads(false);
  auto const plain = trace();
  mdb_graph_window_reads(true);
  mdb_adj_block_cache_use(blocks_were);
  ASSERT_EQ(windowed.size(), plain.size());
  auto const at = std::mismatch(windowed.begin(), windowed.end(), plain.begin());
  EXPECT_TRUE(at.first == windowed.end()) << "first difference at value " << (at.first - windowed.begin());
  for (Graph_t& x : graphs) {
    mdb_fclose(&x.wa.nod.file);
    mdb_fclose(&x.wa.nod.file2);
  }
}

TEST_F(RoadGraph_t, FirstFormatBlocksNodesAndLinks) {
  mb::road::Graph_t g = mb::road::GridGraph(6, 4, 3);
  g.format = 1;
  g.restrictions.clear();
  for (auto& p : g.nodes) {
    p.lat &= ~0xFF;
    p.lon &= ~0xFF;
    p.elevation.reset();
  }
  mb::road::Written_t const w = mb::road::BuildNod(g);
  ASSERT_EQ(OpenGraph(g), 0u);
  EXPECT_FALSE(mdb_nod_is_frmt2(Nod()));
  for (uint32_t i = 0; i < g.nodes.size(); ++i) {
    MDB_rte_node_block_type blk;
    MDB_rte_node_info_type node;
    node.node_id = w.nodeIds[i];
    mWa.rsltn_bits = 0;
    ASSERT_EQ(mdb_rte_get_node_info_frmt1(&mWa, nullptr, &blk, &node), 0u) << i;
    EXPECT_EQ(node.blk_id, w.blockIds[i]);
    EXPECT_EQ(node.posn.lat, g.nodes[i].lat);
    EXPECT_EQ(node.posn.lon, g.nodes[i].lon);
    EXPECT_EQ(node.rnd_posn.lat, node.posn.lat);
    // Rounding to 10 bits.
    mWa.rsltn_bits = 10;
    ASSERT_EQ(mdb_rte_get_node_info_frmt1(&mWa, nullptr, &blk, &node), 0u);
    EXPECT_EQ(node.rnd_posn.lat % (1 << 22), 0);
    // Every link of the block reads back with its id and one-way bit.
    for (uint8_t l = 0; l < blk.link_cnt; ++l) {
      MDB_rte_link_info_frmt2_type rec;
      rec.li_blk_id = blk.blk_id;
      rec.li_link_ndx = l;
      ASSERT_EQ(MDB_rte_get_link_info_by_index(&mWa, &rec, &blk, nullptr, 0), 0u);
      bool found = false;
      for (auto const& k : g.links) {
        if (k.netId != rec.li_link_id) continue;
        found = true;
        EXPECT_EQ((rec.li_attr >> 3) & 1, k.oneWay ? 1u : 0u);
        EXPECT_EQ(rec.li_attr & 0x700, 0x700u);
      }
      EXPECT_TRUE(found) << rec.li_link_id;
    }
    uint32_t id = 0;
    EXPECT_EQ(MDB_rte_get_external_node_id(&mWa, &blk, blk.ext_node_cnt, &id, nullptr), 1u);
  }
  // A first-format graph has no block-level records: "first" answers 3, "next" 1.
  MDB_rte_node_block_type blk;
  blk.blk_id = w.blockIds[0];
  ASSERT_EQ(MDB_rte_get_node_block_header(&mWa, &blk, nullptr), 0u);
  MDB_rte_restr_high_iter_type it;
  MDB_rte_restriction_type r;
  EXPECT_EQ(MDB_rte_get_first_block_restr(&mWa, &blk, &it, &r), 3u);
  EXPECT_EQ(MDB_rte_get_next_block_restr(&mWa, &it, &r), 1u);
}

}  // namespace unt_road_graph_test
