// Writes a marine routing sub-file ("TALVEX MAR") from a model of layers, the inverse of the
// engine's marine routing readers. Each node's forward adjacencies are the adjacencies whose
// first node it is (kept together, in node order); its back-adjacencies list those whose
// second node it is. Every vertex has a record of its own; vertex blocks hold up to
// 2^vtxBits vertices with the smallest coordinates of the block as their base.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tlx::mapbuild::mar {

using Bytes = std::vector<uint8_t>;

struct Vertex_t {
  int32_t lat = 0, lon = 0;  // semicircles; the low 4 bits are dropped
  bool flag = false;
};

struct Node_t {
  bool flag = false;
  // Radius entries: a code of radBits bits, or none; no list at all when empty.
  std::vector<std::optional<uint32_t>> radii;
};

struct Adjacency_t {
  uint32_t first = 0, second = 0;  // node indexes; second may be kNoNode
  Vertex_t v1, v2;
};

constexpr uint32_t kNoNode = 0xFFFFFFFF;

struct Bridge_t {
  uint32_t node = 0;
  int32_t height = -1;  // -1 unknown (all ones)
};

struct Layer_t {
  uint32_t depth = 0;
  uint8_t flagKind = 0;  // 0 none, 1 radius offset, 2 first adjacency, 3 first back-adjacency
  std::vector<Node_t> nodes;
  std::vector<Adjacency_t> adjacencies;  // any order; written sorted by first node
  std::vector<Bridge_t> bridges;         // any order; written sorted by node
  uint8_t vertexSize = 5;                // bytes of a vertex
  uint8_t vertexBits = 3, blockBits = 5;
  uint8_t radiusBits = 4, radiusScale = 55;
  uint8_t bridgeHeightBytes = 2;
};

struct Mar_t {
  std::vector<Layer_t> layers;  // ascending depth
  uint16_t version = 1;
  uint32_t base = 0;  // where the sub-file starts in its container (offsets are file offsets)
};

// The adjacency order as written (indexes into layer.adjacencies), for tests.
std::vector<uint32_t> WrittenOrder(Layer_t const& layer);
Bytes BuildMarFile(Mar_t const& mar);
// A two-layer sample for seeds.
Mar_t SampleMar();

}  // namespace tlx::mapbuild::mar
