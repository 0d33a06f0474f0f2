// The test map builder's writer of partition heuristic side files (side-file kind 4, tag
// "TALVEX SID"): the side-file header naming the content section, the 60-byte heuristic
// header, the partition tree in pre-order (split values as deltas on the nearest ancestor
// of the same kind, leaf ids explicit or implicit) and the N x N value matrix in blocks of
// side B (a base per block, values of w bits, all ones for no connection). A generator
// partitions a road graph by alternating median splits and fills the matrix with lower
// bounds from a plain Dijkstra over the graph's links. Test support only.
#pragma once

#include <cstdint>
#include <vector>

#include "TLX_RoadGraph.h"

namespace tlx::mapbuild::ppd {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kNone = 0xFFFFFFFFu;

// One tree node in heap order (children 2i + 1 and 2i + 2): kind 0 leaf (value: partition
// id), 1 latitude split, 2 longitude split (value: coordinate >> 4), 3 an invalid node.
struct Node_t {
  uint8_t kind = 0;
  int32_t value = 0;
};

struct Ppd_t {
  int32_t north = 0, east = 0, south = 0, west = 0;
  uint32_t partitions = 0, blockSide = 1;
  uint8_t valueWidth = 16;  // 8 to 23
  uint8_t baseBytes = 2;    // 1 to 4
  uint16_t familyId = 0;
  uint8_t headerWidth = 6;  // bits of a node header, 1 to 8
  uint8_t leafIdWidth = 8;  // a multiple of 4; 0: implicit ids
  uint32_t headerLength = 60;
  std::vector<Node_t> tree;      // heap order, the nodes the pre-order walk reaches
  std::vector<uint32_t> values;  // partitions x partitions, row-major; kNone: no connection
};

// The whole side file.
Bytes Build(Ppd_t const& file);

struct Partitioned_t {
  Ppd_t ppd;
  std::vector<uint32_t> partitionOf;  // by model node
};

// The graph's box, a tree of `depth` alternating median splits (latitude first) with leaf
// ids left to right, and the matrix: for every pair the least link-length sum (in units of
// 256 distance units, rounded down) from any node of the first partition to any node of the
// second, following one-way links one way only.
Partitioned_t PartitionGraph(road::Graph_t const& graph, uint32_t depth, uint32_t blockSide);

}  // namespace tlx::mapbuild::ppd
