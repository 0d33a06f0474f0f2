/*
 * Turns a partition tree and a matrix of lower bounds into side-file bytes, and derives both from
 * a road graph. PartitionGraph splits the nodes at medians into a full binary tree, numbers the
 * leaves and runs one search per leaf to fill the matrix. Build takes such a Ppd_t, or one filled
 * by hand, and lays out the side header, heuristic header, tree bits and value blocks in that
 * order. Offsets inside the content count from its first byte, the length field included.
 */
#include "TLX_PpdFile.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <queue>
#include <stdexcept>

#include "TLX_BitWriter.h"
#include "TLX_SideFiles.h"

namespace tlx::mapbuild::ppd {

namespace tlx_ppd_file {

void Put(Bytes& b, uint64_t v, unsigned n) {
  for (unsigned i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The width 4x + 4 (x 0 to 7) that holds the signed value.
uint32_t SignedWidth(int64_t v) {
  // Tries 4, 8, 12 and so on: 7 and -8 fit in 4 bits, 8 needs 8. Split values of two coordinates
  // shifted right by 4 differ by less than 32 bits can hold.
  for (uint32_t w = 4; w < 32; w += 4) {
    if (v >= -(int64_t{1} << (w - 1)) && v < (int64_t{1} << (w - 1))) return w;
  }
  return 32;
}

// Writes the node and then its two subtrees, so the recursion ends at leaves and invalid nodes. A
// split whose child index passes the end of the tree throws.
void PutNode(Ppd_t const& f, BitWriter_t& w, uint32_t index) {
  if (index >= f.tree.size()) throw std::invalid_argument("a split without both children");
  Node_t const& n = f.tree[index];
  if (n.kind == 0) {
    w.Put(0, f.headerWidth);
    // With a width of 0 no id is written, and the id is then implied by the leaf's place in the
    // walk.
    if (f.leafIdWidth) w.Put(static_cast<uint32_t>(n.value), f.leafIdWidth);
    return;
  }
  if (n.kind == 3) {
    w.Put(3, f.headerWidth);
    return;
  }
  int64_t base = 0;
  // Climbs by parent index until a split of the same kind turns up; without one the base stays 0.
  // In an alternating tree node 3 skips its parent 1 and takes its delta from node 0.
  for (uint32_t up = index; up != 0;) {
    up = (up - 1) / 2;
    if (f.tree[up].kind == n.kind) {
      base = f.tree[up].value;
      break;
    }
  }
  int64_t const delta = int64_t{n.value} - base;
  uint32_t const width = SignedWidth(delta);
  // The kind fills bits 0-1 and the width code the bits above. A latitude split with delta 100
  // needs 8 bits, so code 1 and header value 5.
  w.Put(n.kind | ((width - 4) / 4) << 2, f.headerWidth);
  // The mask keeps the two's complement form in the chosen width: -3 in 4 bits is 13.
  w.Put(static_cast<uint64_t>(delta) & ((uint64_t{1} << width) - 1), width);
  PutNode(f, w, 2 * index + 1);
  PutNode(f, w, 2 * index + 2);
}

}  // namespace tlx_ppd_file

namespace tpf = tlx_ppd_file;

Bytes Build(Ppd_t const& f) {
  SideFile_t side;
  side.key = 4;
  side.description = "Partition heuristic";
  // The header is built once just to learn its size, which is where the content starts, and again
  // with that offset filled in. This relies on the offset's value not changing the size.
  uint32_t const start = static_cast<uint32_t>(BuildSideFile(side).size());
  side.value24 = start;
  Bytes out = BuildSideFile(side);

  BitWriter_t tree;
  if (!f.tree.empty()) tpf::PutNode(f, tree, 0);
  uint32_t const b = f.blockSide;
  uint32_t const w = f.valueWidth;
  // Bits are rounded up to bytes and blocks to 4 bytes: side 4, 10-bit values and a 2-byte base
  // give 22 bytes and a stride of 24.
  uint32_t const blockBytes = f.baseBytes + (b * b * w + 7) / 8;
  uint32_t const stride = (blockBytes + 3) / 4 * 4;
  uint32_t const treeAt = 4 + f.headerLength;
  uint32_t const blocksAt = (treeAt + static_cast<uint32_t>(tree.bytes.size()) + 3) / 4 * 4;

  // The header's length, then the header cut or padded to that length.
  Bytes content;
  tpf::Put(content, f.headerLength, 4);
  for (int32_t v : {f.north, f.east, f.south, f.west}) tpf::Put(content, static_cast<uint32_t>(v), 4);
  tpf::Put(content, f.partitions, 4);
  tpf::Put(content, b, 4);
  // Both widths are stored reduced: 16-bit values and a 2-byte base give 8 | 1 << 4 = 24.
  tpf::Put(content, (w - 8u) | uint32_t{f.baseBytes - 1u} << 4, 4);
  tpf::Put(content, blocksAt, 4);
  tpf::Put(content, 0, 4);
  tpf::Put(content, stride, 4);
  tpf::Put(content, uint32_t{f.headerWidth - 1u} | uint32_t{f.leafIdWidth / 4u} << 3, 4);
  tpf::Put(content, std::max<size_t>(f.tree.size(), 1), 4);
  tpf::Put(content, treeAt, 4);
  tpf::Put(content, tree.bytes.size(), 4);
  tpf::Put(content, f.familyId, 2);
  tpf::Put(content, 0, 2);
  content.resize(4 + std::size_t{f.headerLength}, 0);
  content.insert(content.end(), tree.bytes.begin(), tree.bytes.end());
  content.resize(blocksAt, 0);
  // The matrix is cut into per x per blocks, so the partition count must be a multiple of the
  // block side.
  uint32_t const per = b == 0 ? 0 : f.partitions / b;
  uint32_t const allOnes = (1u << w) - 1;
  for (uint32_t rb = 0; rb < per; ++rb) {
    for (uint32_t cb = 0; cb < per; ++cb) {
      uint64_t base = std::numeric_limits<uint64_t>::max();
      for (uint32_t r = 0; r < b; ++r)
        for (uint32_t c = 0; c < b; ++c) {
          uint32_t const v = f.values[(rb * b + r) * f.partitions + cb * b + c];
          if (v != kNone) base = std::min<uint64_t>(base, v);
        }
      // A block without any connection has no minimum; base 0 stands in and its values are all
      // stored as all ones.
      if (base == std::numeric_limits<uint64_t>::max()) base = 0;
      // A base too large for its bytes is capped and the rest goes into the values: minimum 300
      // with a 1-byte base gives base 255 and value 45.
      base = std::min<uint64_t>(base, (uint64_t{1} << (8 * f.baseBytes)) - 1);
      Bytes block;
      tpf::Put(block, base, f.baseBytes);
      BitWriter_t bits;
      for (uint32_t r = 0; r < b; ++r)
        for (uint32_t c = 0; c < b; ++c) {
          uint32_t const v = f.values[(rb * b + r) * f.partitions + cb * b + c];
          // A value too large for the width is stored smaller: still a lower bound.
          uint64_t const raw = v == kNone ? allOnes : std::min<uint64_t>(v - base, allOnes - 1u);
          bits.Put(raw, w);
        }
      block.insert(block.end(), bits.bytes.begin(), bits.bytes.end());
      block.resize(stride, 0);
      content.insert(content.end(), block.begin(), block.end());
    }
  }
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

Partitioned_t PartitionGraph(road::Graph_t const& graph, uint32_t depth, uint32_t blockSide) {
  Partitioned_t p;
  Ppd_t& f = p.ppd;
  uint32_t const n = static_cast<uint32_t>(graph.nodes.size());
  f.north = f.east = std::numeric_limits<int32_t>::min();
  f.south = f.west = std::numeric_limits<int32_t>::max();
  for (road::Node_t const& node : graph.nodes) {
    f.north = std::max(f.north, node.lat), f.south = std::min(f.south, node.lat);
    f.east = std::max(f.east, node.lon), f.west = std::min(f.west, node.lon);
  }
  f.partitions = 1u << depth;
  f.blockSide = blockSide;
  // A full tree: depth 3 has 15 nodes, of which the last 8 are leaves.
  f.tree.assign((2u << depth) - 1, Node_t());
  p.partitionOf.assign(n, 0);
  std::function<void(std::vector<uint32_t>, uint32_t, uint32_t)> split = [&](std::vector<uint32_t> nodes,
                                                                              uint32_t index, uint32_t level) {
    if (level == depth) {
      // Leaves are the last heap level, so subtracting the count of inner nodes numbers them from
      // 0: at depth 2, indices 3 to 6 become ids 0 to 3.
      uint32_t const id = index - ((1u << depth) - 1);
      f.tree[index] = {0, static_cast<int32_t>(id)};
      for (uint32_t k : nodes) p.partitionOf[k] = id;
      return;
    }
    bool const lat = level % 2 == 0;
    // Nodes are compared at the precision the split value is stored in, so partitionOf agrees with
    // a descent through the written tree.
    auto coord = [&](uint32_t k) { return (lat ? graph.nodes[k].lat : graph.nodes[k].lon) >> 4; };
    std::sort(nodes.begin(), nodes.end(), [&](uint32_t a, uint32_t b) { return coord(a) < coord(b); });
    // Nodes equal to the median go right, so a side can be empty: 5, 5, 5, 9 split at 5 sends all
    // four right. An empty side is still split down to full depth, with value 0.
    int32_t const value = nodes.empty() ? 0 : coord(nodes[nodes.size() / 2]);
    f.tree[index] = {static_cast<uint8_t>(lat ? 1 : 2), value};
    std::vector<uint32_t> left, right;
    for (uint32_t k : nodes) (coord(k) >= value ? right : left).push_back(k);
    split(left, 2 * index + 1, level + 1);
    split(right, 2 * index + 2, level + 1);
  };
  std::vector<uint32_t> all(n);
  for (uint32_t k = 0; k < n; ++k) all[k] = k;
  split(all, 0, 0);

  // Lower bounds: a Dijkstra from all nodes of each partition at once.
  std::vector<std::vector<std::pair<uint32_t, uint64_t>>> out(n);
  for (road::Link_t const& l : graph.links) {
    out[l.from].push_back({l.to, l.length});
    if (!l.oneWay) out[l.to].push_back({l.from, l.length});
  }
  uint32_t const parts = f.partitions;
  f.values.assign(uint64_t{parts} * parts, kNone);
  using Entry = std::pair<uint64_t, uint32_t>;
  for (uint32_t from = 0; from < parts; ++from) {
    std::vector<uint64_t> dist(n, std::numeric_limits<uint64_t>::max());
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    for (uint32_t k = 0; k < n; ++k)
      if (p.partitionOf[k] == from) dist[k] = 0, open.push({0, k});
    while (!open.empty()) {
      auto const [d, k] = open.top();
      open.pop();
      // A node is pushed again when its distance drops; the outdated entries are skipped here.
      if (d != dist[k]) continue;
      for (auto const& [to, len] : out[k]) {
        if (d + len < dist[to]) dist[to] = d + len, open.push({d + len, to});
      }
    }
    for (uint32_t k = 0; k < n; ++k) {
      if (dist[k] == std::numeric_limits<uint64_t>::max()) continue;
      uint32_t& v = f.values[uint64_t{from} * parts + p.partitionOf[k]];
      v = std::min<uint64_t>(v, dist[k] / 256);
    }
    // The diagonal is 0 even for a partition without nodes, whose other values stay kNone.
    f.values[uint64_t{from} * parts + from] = 0;
  }
  return p;
}

}  // namespace tlx::mapbuild::ppd
