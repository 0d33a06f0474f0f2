/*
 * Turns a model of layers into the bytes of the sub-file. BuildMarFile reserves the header and the
 * whole layer table first, has Lay encode a layer into separate byte tables, then appends those
 * tables and writes their offsets and sizes back into the reserved entry. Lay takes the adjacency
 * order from WrittenOrder, and vertices, back lists and node fields all use positions in that
 * order, not in the model's. Field widths follow from the counts, so a larger model can change the
 * record sizes.
 */
#include "TLX_MarineRouting.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <stdexcept>

#include "TLX_BitWriter.h"

namespace tlx::mapbuild::mar {

namespace tlx_marine_routing {

// The fewest bytes that hold the bound itself, not just the values below it: 255 takes one byte,
// 256 two. Callers can therefore store a count as an end value, or an index plus one.
uint32_t SizedBytes(uint32_t bound) { return bound < 256 ? 1 : bound <= 0xFFFF ? 2 : bound <= 0xFFFFFF ? 3 : 4; }

void Put(Bytes& out, uint32_t value, uint32_t bytes) {
  for (uint32_t i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Overwrites four bytes, low byte first, so they must already exist in the buffer.
void Set(Bytes& out, size_t at, uint32_t value) {
  for (uint32_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Shifting a 32-bit value by 32 is undefined, hence the separate case.
uint32_t Mask(uint32_t bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u; }

// The tables of one layer, each with its offset from the layer data's start.
struct LayerData_t {
  Bytes nodes, vertices, blocks, adjs, backs, radii, bridges;
  uint32_t nodeSize = 0, adjSize = 0, backSize = 0, bridgeSize = 0;
};

LayerData_t Lay(Layer_t const& l, uint32_t at) {
  LayerData_t d;
  uint32_t const nodes = static_cast<uint32_t>(l.nodes.size());
  std::vector<uint32_t> const order = WrittenOrder(l);
  for (Adjacency_t const& a : l.adjacencies) {
    // The second node may be absent, but a joined node must exist and differ from the first. Later
    // steps index per-node arrays by these values unchecked.
    if (a.first >= nodes || (a.second != kNoNode && a.second >= nodes) || a.first == a.second)
      throw std::invalid_argument("an adjacency joins two nodes of its layer");
  }
  uint32_t const adjCount = static_cast<uint32_t>(order.size());
  // Vertices: two an adjacency, in written order, blocks of 2^vertexBits.
  uint32_t const perBlock = 1u << l.vertexBits;
  // One bit of the record is kept for the flag and the rest is halved: 5 bytes give 39 / 2 = 19
  // bits for each coordinate.
  uint32_t const valueBits = (8u * l.vertexSize - 1) / 2;
  std::vector<Vertex_t> vertices;
  for (uint32_t k : order) vertices.push_back(l.adjacencies[k].v1), vertices.push_back(l.adjacencies[k].v2);
  uint32_t const blockCount = static_cast<uint32_t>((vertices.size() + perBlock - 1) / perBlock);
  // A reference has only blockBits bits for the block. With 3 vertex bits and 5 block bits that is
  // 32 blocks of 8 vertices, so 128 adjacencies at most.
  if (blockCount > (1u << l.blockBits)) throw std::invalid_argument("too many vertex blocks for blockBits");
  for (uint32_t b = 0; b < blockCount; ++b) {
    size_t const from = size_t{b} * perBlock, to = std::min(vertices.size(), from + perBlock);
    int32_t latBase = INT32_MAX, lonBase = INT32_MAX;
    // The base is the minimum of each coordinate taken separately, so the stored differences are
    // never negative, and it may match no actual vertex.
    for (size_t i = from; i < to; ++i) latBase = std::min(latBase, vertices[i].lat >> 4), lonBase = std::min(lonBase, vertices[i].lon >> 4);
    Put(d.blocks, static_cast<uint32_t>(d.vertices.size()), 4);
    Put(d.blocks, static_cast<uint32_t>(lonBase), 4);
    Put(d.blocks, static_cast<uint32_t>(latBase), 4);
    for (size_t i = from; i < to; ++i) {
      // Widened to 64 bits because the difference of two 32-bit coordinates can overflow.
      int64_t const dl = int64_t{vertices[i].lat >> 4} - latBase, dn = int64_t{vertices[i].lon >> 4} - lonBase;
      if (dl > Mask(valueBits) || dn > Mask(valueBits)) throw std::invalid_argument("a vertex too far from its block base");
      BitWriter_t w;
      w.Put(static_cast<uint32_t>(dl), valueBits);
      w.Put(static_cast<uint32_t>(dn), valueBits);
      w.Put(vertices[i].flag ? 1 : 0, 1);
      // Pads to the full record size, since vertices are found by a fixed stride.
      w.bytes.resize(l.vertexSize, 0);
      d.vertices.insert(d.vertices.end(), w.bytes.begin(), w.bytes.end());
    }
  }
  uint32_t const refBytes = (uint32_t{l.vertexBits} + l.blockBits + 7) / 8;
  uint32_t const nodeBytes = SizedBytes(nodes);
  d.adjSize = 2 * nodeBytes + 2 * refBytes;
  for (uint32_t i = 0; i < adjCount; ++i) {
    Adjacency_t const& a = l.adjacencies[order[i]];
    // Node numbers are stored plus one, which frees 0 to mean no second node; that is why
    // nodeBytes is sized for the count itself.
    Put(d.adjs, a.first + 1, nodeBytes);
    Put(d.adjs, a.second == kNoNode ? 0 : a.second + 1, nodeBytes);
    // Block number above, place within the block below: with 3 vertex bits, vertex 13 is block 1,
    // place 5, stored as 1 << 3 | 5.
    for (uint32_t v = 2 * i; v < 2 * i + 2; ++v) Put(d.adjs, (v / perBlock) << l.vertexBits | (v % perBlock), refBytes);
  }
  // Back-adjacencies, grouped by second node.
  d.backSize = SizedBytes(adjCount);
  std::vector<uint32_t> firstBack(nodes + 1, 0), firstAdj(nodes + 1, adjCount);
  uint32_t backs = 0;
  for (uint32_t n = 0; n < nodes; ++n) {
    firstBack[n] = backs;
    for (uint32_t i = 0; i < adjCount; ++i) {
      // Stores the adjacency's written position. An adjacency without a second node matches no n
      // and so gets no back entry.
      if (l.adjacencies[order[i]].second == n) Put(d.backs, i, d.backSize), ++backs;
    }
  }
  // Going downwards lets the lowest position win, which is the start of the node's run.
  for (uint32_t i = adjCount; i-- > 0;) firstAdj[l.adjacencies[order[i]].first] = i;
  // A node without adjacencies takes the start of the next node, or adjCount at the end, so its
  // run comes out empty. This has to go from the last node down for gaps of several nodes to fill.
  for (uint32_t n = nodes; n-- > 0;) firstAdj[n] = std::min(firstAdj[n], firstAdj[n + 1]);
  // Radius lists.
  BitWriter_t radii;
  std::vector<uint32_t> radiusAt(nodes, 0xFFFFFFFF);
  for (uint32_t n = 0; n < nodes; ++n) {
    if (l.nodes[n].radii.empty()) continue;
    // The position is in bits, as lists follow each other without padding. In the sample a list of
    // code, none, code takes 5 + 1 + 5 = 11 bits, so the second list starts at bit 11.
    radiusAt[n] = static_cast<uint32_t>(radii.bits);
    for (auto const& r : l.nodes[n].radii) {
      radii.Put(r ? 1 : 0, 1);
      if (r) radii.Put(*r, l.radiusBits);
    }
  }
  d.radii = radii.bytes;
  uint32_t const radBound = static_cast<uint32_t>(d.radii.size() * 8);
  uint32_t const fieldBytes[3] = {SizedBytes(adjCount), SizedBytes(backs), SizedBytes(radBound)};
  d.nodeSize = fieldBytes[0] + fieldBytes[1] + fieldBytes[2];
  for (uint32_t n = 0; n < nodes; ++n) {
    uint32_t values[3] = {firstAdj[n], firstBack[n], 0};
    // Maps flagKind to the field whose top bit carries the node flag: 1 to the radius offset, 2 to
    // the first adjacency, 3 to the first back-adjacency, 0 to none.
    static constexpr int kField[4] = {-1, 2, 0, 1};
    int const k = kField[l.flagKind & 3];
    // All ones means no radius list. When the flag shares this field the mark is one bit shorter,
    // 0x7F rather than 0xFF in a one-byte field, so the flag can still be told apart.
    uint32_t const radBits = 8 * fieldBytes[2] - (k == 2 ? 1 : 0);
    values[2] = radiusAt[n] == 0xFFFFFFFFu ? Mask(radBits) : radiusAt[n];
    if (k >= 0) {
      uint32_t const top = 8 * fieldBytes[k] - 1;
      if (values[k] > Mask(top)) throw std::invalid_argument("a node field leaves no room for its flag");
      if (l.nodes[n].flag) values[k] |= 1u << top;
    }
    for (int i = 0; i < 3; ++i) Put(d.nodes, values[i], fieldBytes[i]);
  }
  std::vector<Bridge_t> bridges = l.bridges;
  std::sort(bridges.begin(), bridges.end(), [](Bridge_t const& a, Bridge_t const& b) { return a.node < b.node; });
  d.bridgeSize = nodeBytes + l.bridgeHeightBytes;
  for (Bridge_t const& b : bridges) {
    // The node index is stored as it is here, without the plus one of the adjacencies.
    Put(d.bridges, b.node, nodeBytes);
    Put(d.bridges, b.height < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(b.height), l.bridgeHeightBytes);
  }
  (void)at;
  return d;
}

}  // namespace tlx_marine_routing

std::vector<uint32_t> WrittenOrder(Layer_t const& layer) {
  std::vector<uint32_t> order(layer.adjacencies.size());
  std::iota(order.begin(), order.end(), 0u);
  // The sort must be stable: adjacencies of one node keep their model order, so tests can predict
  // positions.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return layer.adjacencies[a].first < layer.adjacencies[b].first;
  });
  return order;
}

Bytes BuildMarFile(Mar_t const& mar) {
  using namespace tlx_marine_routing;
  // The 53-byte header, then the layer table of 92 bytes a layer, then the layers' data.
  uint32_t const table = 53;
  Bytes out(table + 92 * mar.layers.size(), 0);
  out[0] = 53;
  std::memcpy(out.data() + 2, "TALVEX MAR", 10);
  out[12] = static_cast<uint8_t>(mar.version), out[13] = static_cast<uint8_t>(mar.version >> 8);
  Set(out, 21, mar.base + table);
  Set(out, 29, 92);
  Set(out, 37, static_cast<uint32_t>(92 * mar.layers.size()));
  for (size_t i = 0; i < mar.layers.size(); ++i) {
    Layer_t const& l = mar.layers[i];
    LayerData_t const d = Lay(l, static_cast<uint32_t>(out.size()));
    size_t const h = table + 92 * i;
    Set(out, h + 0, l.depth);
    Set(out, h + 4, l.flagKind);
    // Appends one table and fills its entry at h + field. Entries are addressed by index because
    // the insert may move the buffer. The offset must be taken before the insert, while the size
    // of out is still the table's start.
    auto place = [&](size_t field, Bytes const& data, uint32_t size) {
      Set(out, h + field, mar.base + static_cast<uint32_t>(out.size()));
      if (size != 0xFFFFFFFFu) {
        Set(out, h + field + 4, size);
        Set(out, h + field + 8, static_cast<uint32_t>(data.size()));
      } else {
        Set(out, h + field + 4, static_cast<uint32_t>(data.size()));
      }
      out.insert(out.end(), data.begin(), data.end());
    };
    place(8, d.nodes, d.nodeSize);
    place(20, d.vertices, l.vertexSize);
    place(32, d.blocks, 12);
    place(44, d.adjs, d.adjSize);
    place(56, d.backs, d.backSize);
    // The radii are a bit string without a record size, so their entry is two words instead of
    // three and the bridges' entry follows at 76, not 80.
    place(68, d.radii, 0xFFFFFFFFu);
    place(76, d.bridges, d.bridgeSize);
    out[h + 88] = l.vertexBits, out[h + 89] = l.blockBits, out[h + 90] = l.radiusBits, out[h + 91] = l.radiusScale;
  }
  return out;
}

Mar_t SampleMar() {
  Mar_t mar;
  for (uint32_t depth : {20u, 50u}) {
    Layer_t l;
    l.depth = depth;
    l.flagKind = static_cast<uint8_t>(depth == 20 ? 2 : 1);
    for (uint32_t n = 0; n < 6; ++n) {
      Node_t node;
      node.flag = n % 2;
      if (n % 3 == 0) node.radii = {3u, std::nullopt, 15u};
      l.nodes.push_back(node);
    }
    for (uint32_t n = 0; n < 6; ++n) {
      l.adjacencies.push_back({n, (n + 1) % 6, {int32_t(n) * 4096, 0, n % 2 == 1}, {int32_t(n + 1) * 4096, 160, false}});
    }
    // An open-ended adjacency of node 2, added last, so the sort moves it from index 6 to position
    // 3 and the written order differs from the model's.
    l.adjacencies.push_back({2, kNoNode, {0, 0, false}, {16, 16, true}});
    l.bridges = {{1, 12}, {4, -1}};
    mar.layers.push_back(l);
  }
  return mar;
}

}  // namespace tlx::mapbuild::mar
