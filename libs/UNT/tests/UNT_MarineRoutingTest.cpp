// The marine routing sub-file: a hand-assembled layer read record by record, refusals of the
// header, and the marine routing writer's layers read back against their model.
#include <gtest/gtest.h>

#include <cstring>

#include "MDB_MarineRouting.h"
#include "TLX_MapTileFolder.h"
#include "TLX_MarineRouting.h"

namespace unt_marine_routing_test {

using namespace tlx::mapbuild;
using Bytes = std::vector<uint8_t>;

// Writes v low byte first into b[at] to b[at + 3]. The vector isn't grown, so it must already hold
// at + 4 bytes.
void Put(Bytes& b, size_t at, uint32_t v) {
  for (uint32_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

class UntMarineRouting : public ::testing::Test {
 protected:
  // Runs even when an ASSERT has left the test body early, so the file is released. The close must
  // also accept a work area without a file, as after the refused opens.
  ~UntMarineRouting() override { mdb_mar_close(&mWa); }
  // A container tile with the sub-file made for its position (none: no ".MAR").
  unsigned Open(Bytes (*make)(uint32_t base, void* ctx), void* ctx, bool container = true) {
    Tile_t tile = FullTile("SEA", {{0, false, 24, 1}});
    Built_t built = container ? Build(tile, Container_t{}) : Build(tile);
    // The sub-file stores absolute positions, so make needs the base it will land on. NextPosition
    // has to be asked right before Append; appending something in between would shift the data
    // away from its stored positions.
    if (make) built.Append(".MAR", make(built.NextPosition(), ctx));
    mdb_mar_close(&mWa);
    mFolder.Place(built);
    return mdb_mar_read_header(&mWa, "SEA", mFolder.Host(), 7);
  }
  TileFolder_t mFolder;
  mdb_mar_wa_t mWa;
};

// One layer at depth 10, assembled by hand: two nodes (node 0 flagged in its first
// adjacency field, with a radius list; node 1 without), one adjacency from 0 to 1 with its
// back-adjacency, two vertices in one block, a bridge at node 1.
Bytes Golden(uint32_t base, void* version) {
  // The header takes 53 bytes and the layer record 92, so the tables start at 145.
  Bytes b(145, 0);
  b[0] = 53;
  std::memcpy(b.data() + 2, "TALVEX MAR", 10);
  b[12] = static_cast<uint8_t>(*static_cast<uint16_t*>(version));
  Put(b, 21, base + 53), Put(b, 29, 92), Put(b, 37, 92);
  // These 22 fields of 4 bytes fill 88 bytes of the record; the four single bytes after them
  // complete the 92. The tables follow without gaps: 145 plus 6 node bytes is 151, plus 8 vertex
  // bytes 159, plus 12 block bytes 171. Resizing one table moves the positions of those behind it.
  uint32_t const fields[] = {10, 2, base + 145, 3, 6, base + 151, 4, 8, base + 159, 12, 12, base + 171, 4, 4,
                             base + 175, 1, 1, base + 176, 2, base + 178, 3, 3};
  for (size_t i = 0; i < std::size(fields); ++i) Put(b, 53 + 4 * i, fields[i]);
  b[53 + 88] = 1, b[53 + 89] = 1, b[53 + 90] = 4, b[53 + 91] = 55;
  Bytes const data = {0x80, 0x00, 0x00, 0x01, 0x00, 0xFF,                          // nodes
                      0x01, 0x00, 0x01, 0x40, 0x03, 0x00, 0x00, 0x00,              // vertices
                      0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00,  // block
                      0x01, 0x02, 0x00, 0x01,                                      // adjacency
                      0x00,                                                        // back-adjacency
                      0x4B, 0x00,                                                  // radii
                      0x01, 0x23, 0x01};                                           // bridge
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

TEST_F(UntMarineRouting, GoldenLayer) {
  uint16_t version = 1;
  ASSERT_EQ(MDB_OK, Open(Golden, &version));
  EXPECT_EQ(7u, mWa.value);
  EXPECT_EQ(1u, mWa.lyr_cnt);
  EXPECT_EQ(10u, mWa.lyr.lyr_depth);
  EXPECT_EQ(2u, mWa.lyr.node_cnt);
  EXPECT_EQ(2, mWa.lyr.flag_kind);

  mdb_mar_node_t n0, n1;
  n0.mnode_ndx = 0, n1.mnode_ndx = 1;
  ASSERT_EQ(MDB_OK, mdb_mar_read_node(&mWa, &n0));
  ASSERT_EQ(MDB_OK, mdb_mar_read_node(&mWa, &n1));
  EXPECT_EQ(1, n0.mnode_flag);
  EXPECT_EQ(0u, n0.first_adj);
  // The node records store starts, not counts. Node 0 starts at adjacency 0 and node 1 at 1, which
  // leaves node 0 one; node 1 runs to the table's end and has none.
  EXPECT_EQ(1u, n0.adj_cnt);
  EXPECT_EQ(0u, n0.badj_cnt);
  EXPECT_EQ(0u, n0.rad_bit_ofst);
  EXPECT_EQ(0, n1.mnode_flag);
  EXPECT_EQ(0u, n1.adj_cnt);
  EXPECT_EQ(1u, n1.badj_cnt);
  // Node 1's last byte, 0xFF, marks a missing radius list and comes back widened to 32 bits.
  EXPECT_EQ(0xFFFFFFFFu, n1.rad_bit_ofst);
  mdb_mar_node_t bad;
  bad.mnode_ndx = 2;
  EXPECT_EQ(MDB_FAIL, mdb_mar_read_node(&mWa, &bad));

  mdb_mar_adj_t a;
  ASSERT_EQ(MDB_OK, mdb_mar_read_adj(&mWa, 0, 0, &a));
  // The low 24 bits hold the other node, bit 24 the flag of vtx1 and bit 25 that of vtx2.
  EXPECT_EQ(0x01000001u, a.word);
  // The vertex offset is added to its block's origin and the sum multiplied by 16: latitude (0x200
  // + 1) * 16 = 0x2010, longitude (0x100 + 2) * 16 = 0x1020.
  EXPECT_EQ(0x2010, a.vtx1.lat);
  EXPECT_EQ(0x1020, a.vtx1.lon);
  EXPECT_EQ(0x2030, a.vtx2.lat);
  EXPECT_EQ(0x1000, a.vtx2.lon);
  // From its second node: the first node, the vertices and their flags swapped.
  ASSERT_EQ(MDB_OK, mdb_mar_read_adj(&mWa, 0, 1, &a));
  EXPECT_EQ(0x02000000u, a.word);
  EXPECT_EQ(0x2030, a.vtx1.lat);
  EXPECT_EQ(0x2010, a.vtx2.lat);
  EXPECT_EQ(MDB_FAIL, mdb_mar_read_adj(&mWa, 1, 0, &a));
  mdb_mar_adj_read_wa_t it;
  // Node 1 has no forward adjacency, so the first call already gives the back one and the next
  // call ends the walk.
  it.node = n1;
  ASSERT_EQ(MDB_OK, mdb_mar_read_frst_adj(&mWa, &it, &a));
  EXPECT_EQ(0u, a.word & 0xFFFFFF);
  EXPECT_EQ(MDB_NONE, mdb_mar_read_nxt_adj(&mWa, &it, &a));
  EXPECT_EQ(MDB_FAIL, mdb_mar_read_bk_adj(&mWa, 1, 1, &a));

  scposn_type p;
  uint8_t flag = 0;
  EXPECT_EQ(MDB_NONE, mar_read_vtx(&mWa, 0x02, &p, &flag));  // block 1 of 1
  ASSERT_EQ(MDB_OK, mar_read_vtx(&mWa, 0x01, &p, &flag));
  EXPECT_EQ(0x2030, p.lat);
  EXPECT_EQ(0, flag);

  int32_t h = 0;
  ASSERT_EQ(MDB_OK, mdb_mar_read_bridge_height(&mWa, 1, &h));
  EXPECT_EQ(0x123, h);
  EXPECT_EQ(MDB_NONE, mdb_mar_read_bridge_height(&mWa, 0, &h));

  struct Radius_t {
    mdb_mar_node_t const* node;
    uint32_t entry;
    uint8_t radius;
  };
  // Read from the lowest bit up, 0x4B is a presence bit, four bits holding 5, an absent entry,
  // then a present entry holding 0. With the scale 55, 5 gives 5 * (255 - 55) / 15 = 66; a stored
  // 0 counts as 1 and gives 13. An absent entry or a node without a list reads 255.
  for (Radius_t const r : {Radius_t{&n0, 0, 66}, Radius_t{&n0, 1, 255}, Radius_t{&n0, 2, 13},
                           Radius_t{&n0, 0xFFFFFFFF, 0}, Radius_t{&n1, 0, 255}}) {
    uint8_t radius = 1;
    ASSERT_EQ(MDB_OK, mdb_mar_read_radius(&mWa, r.node, r.entry, &radius));
    EXPECT_EQ(r.radius, radius) << r.entry;
  }

  EXPECT_EQ(MDB_OK, mdb_mar_open_layer_at_depth(&mWa, 10));
  EXPECT_EQ(MDB_OK, mdb_mar_open_layer_at_depth(&mWa, 3));
  // A layer serves depths up to its own, so 3 opens the layer of depth 10 and 11 finds none. The
  // failed search leaves the open layer in place, as the next two checks show.
  EXPECT_EQ(MDB_NONE, mdb_mar_open_layer_at_depth(&mWa, 11));
  EXPECT_EQ(10u, mWa.lyr.lyr_depth);
  EXPECT_EQ(0u, mWa.lyr.lyr_ndx);
}

TEST_F(UntMarineRouting, Refusals) {
  uint16_t version = 2;
  EXPECT_EQ(MDB_FAIL, Open(Golden, &version));
  EXPECT_EQ(nullptr, mWa.file);
  version = 1;
  EXPECT_EQ(MDB_NONE, Open(Golden, &version, false));  // loose sub-files: no container
  EXPECT_EQ(MDB_NONE, Open(nullptr, nullptr));          // a container without the sub-file
  mdb_mar_lyr_info_t l;
  // The last Open left no layer to read, so the request must fail instead of using the state of an
  // earlier one.
  EXPECT_EQ(MDB_FAIL, mdb_mar_read_layer_header(&mWa, 0, &l));
}

Bytes Written(uint32_t base, void* ctx) {
  auto* m = static_cast<mar::Mar_t*>(ctx);
  // The base goes into the caller's model and has to be set before BuildMarFile lays out the
  // positions.
  m->base = base;
  return mar::BuildMarFile(*m);
}

TEST_F(UntMarineRouting, WriterRoundTrip) {
  mar::Mar_t model = mar::SampleMar();
  // A third, deeper layer with a denser graph and 3-byte bridge heights.
  mar::Layer_t deep;
  deep.depth = 90;
  deep.flagKind = 3;
  deep.bridgeHeightBytes = 3;
  deep.vertexSize = 6;
  for (uint32_t n = 0; n < 12; ++n) deep.nodes.push_back({n % 3 == 0, n % 4 == 1 ? std::vector<std::optional<uint32_t>>{std::nullopt, 9u} : std::vector<std::optional<uint32_t>>{}});
  for (uint32_t n = 0; n < 12; ++n) {
    for (uint32_t d : {1u, 5u}) {
      // 7 and 12 share no factor, so n * 7 % 12 visits each node once per d: each is the first
      // node of two adjacencies and the second of two. The first nodes come as 0, 7, 2, 9 and so
      // on, not sorted.
      mar::Adjacency_t a{(n * 7) % 12, (n * 7 + d) % 12, {int32_t(n) * -3000, int32_t(d) * 999, d == 1}, {int32_t(n) * 512, -int32_t(d) * 4096, n % 2 == 0}};
      deep.adjacencies.push_back(a);
    }
  }
  // 70000 doesn't fit in two bytes, -1 checks the sign extension from three, and the nodes are
  // deliberately out of order.
  deep.bridges = {{11, 70000}, {3, 5}, {7, -1}};
  model.layers.push_back(deep);
  ASSERT_EQ(MDB_OK, Open(Written, &model));
  ASSERT_EQ(3u, mWa.lyr_cnt);
  ASSERT_EQ(MDB_OK, mdb_mar_open_layer_at_depth(&mWa, 60));
  EXPECT_EQ(90u, mWa.lyr.lyr_depth);

  for (uint32_t depth : {20u, 50u, 90u}) {
    SCOPED_TRACE(depth);
    ASSERT_EQ(MDB_OK, mdb_mar_open_layer_at_depth(&mWa, depth));
    mar::Layer_t const& l = *std::find_if(model.layers.begin(), model.layers.end(),
                                          [&](mar::Layer_t const& x) { return x.depth == depth; });
    std::vector<uint32_t> const order = mar::WrittenOrder(l);
    for (uint32_t n = 0; n < l.nodes.size(); ++n) {
      SCOPED_TRACE(n);
      mdb_mar_node_t node;
      node.mnode_ndx = n;
      ASSERT_EQ(MDB_OK, mdb_mar_read_node(&mWa, &node));
      EXPECT_EQ(l.flagKind ? l.nodes[n].flag : false, node.mnode_flag != 0);
      // Expected: forward adjacencies in written order, then the back ones.
      struct Want_t {
        uint32_t other;
        mar::Vertex_t a, b;
      };
      std::vector<Want_t> want;
      for (uint32_t k : order) {
        // The word has 24 bits for the node, so a missing second node is expected as 0xFFFFFF.
        mar::Adjacency_t const& a = l.adjacencies[k];
        if (a.first == n) want.push_back({a.second == mar::kNoNode ? 0xFFFFFFu : a.second, a.v1, a.v2});
      }
      for (uint32_t k : order) {
        mar::Adjacency_t const& a = l.adjacencies[k];
        if (a.second == n) want.push_back({a.first, a.v2, a.v1});
      }
      mdb_mar_adj_read_wa_t it;
      it.node = node;
      mdb_mar_adj_t got;
      unsigned s = mdb_mar_read_frst_adj(&mWa, &it, &got);
      for (Want_t const& w : want) {
        ASSERT_EQ(MDB_OK, s);
        EXPECT_EQ(w.other, got.word & 0xFFFFFF);
        EXPECT_EQ(w.a.flag, (got.word >> 24) & 1);
        EXPECT_EQ(w.b.flag, (got.word >> 25) & 1);
        // Positions are stored in steps of 16, so the low four bits are lost and negative values
        // round down: -3000 comes back as -3008.
        EXPECT_EQ(w.a.lat & ~15, got.vtx1.lat);
        EXPECT_EQ(w.a.lon & ~15, got.vtx1.lon);
        EXPECT_EQ(w.b.lat & ~15, got.vtx2.lat);
        EXPECT_EQ(w.b.lon & ~15, got.vtx2.lon);
        s = mdb_mar_read_nxt_adj(&mWa, &it, &got);
      }
      EXPECT_EQ(MDB_NONE, s);
      for (uint32_t e = 0; e < 3; ++e) {
        uint8_t radius = 0;
        ASSERT_EQ(MDB_OK, mdb_mar_read_radius(&mWa, &node, e, &radius));
        auto const& radii = l.nodes[n].radii;
        uint8_t expected = 255;
        if (e < radii.size() && radii[e]) {
          expected = static_cast<uint8_t>(std::max(*radii[e], 1u) * (255u - l.radiusScale) / ((1u << l.radiusBits) - 1));
        }
        if (radii.empty()) expected = 255;
        // The read itself must still succeed here; only its value is left unchecked.
        if (e >= radii.size() && !radii.empty()) continue;  // past the list: whatever follows
        EXPECT_EQ(expected, radius) << e;
      }
      int32_t h = 0;
      auto const b = std::find_if(l.bridges.begin(), l.bridges.end(), [&](mar::Bridge_t const& x) { return x.node == n; });
      EXPECT_EQ(b == l.bridges.end() ? MDB_NONE : MDB_OK, mdb_mar_read_bridge_height(&mWa, n, &h));
      if (b != l.bridges.end()) { EXPECT_EQ(b->height, h); }
    }
  }
}

}  // namespace unt_marine_routing_test
