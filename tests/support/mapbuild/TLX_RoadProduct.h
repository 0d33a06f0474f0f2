// The test map builder's road products of several tiles: a lattice of road nodes laid over
// cols x rows tiles side by side, each tile holding the square of nodes inside its box (the
// nodes on a shared border belong to both tiles, at the same position) with links between
// lattice neighbours, and an edge-node table of its border nodes. Every tile has its own map
// id, and all share one series and family, so that the route search can carry on across
// borders.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "TLX_MapBuilder.h"
#include "TLX_RoadGraph.h"

namespace tlx::mapbuild::road {

struct ProductTile_t {
  Built_t built;
  uint32_t mapId = 0;  // also the base name, in eight digits
  uint32_t col = 0, row = 0;
  // The tile's nodes, by lattice position (gx, gy) inside the tile, and their graph ids.
  std::vector<uint32_t> gx, gy, nodeIds;
  uint32_t borderCount = 0;  // records of the edge-node table
  std::vector<Link_t> links;  // the tile's links between its nodes (by their index above)
};

struct RoadProduct_t {
  uint32_t cols = 0, rows = 0;
  uint32_t side = 0;   // nodes along a tile's side, corners included
  int32_t step = 0;    // semicircles between lattice neighbours
  int32_t lat0 = 0, lon0 = 0;  // the south-west corner
  uint16_t series = 0, family = 0;
  std::vector<ProductTile_t> tiles;  // row by row from the south-west

  // The position of lattice node (gx, gy).
  Node_t At(uint32_t gx, uint32_t gy) const;
  // The tile at column and row.
  ProductTile_t const& Tile(uint32_t col, uint32_t row) const { return tiles.at(row * cols + col); }
  // The graph id of lattice node (gx, gy) in the tile; all ones when the tile lacks it.
  uint32_t NodeId(ProductTile_t const& tile, uint32_t gx, uint32_t gy) const;
  // Writes every tile's loose sub-files into the folder.
  void Write(std::string const& folder) const;
};

// Appends the edge-node table of a tile's border nodes (position and graph id each) to its
// routing graph and points the graph's header at it: records sorted by longitude, then
// latitude.
void AppendEdgeNodes(Built_t& built, std::vector<Node_t> const& border, std::vector<uint32_t> const& ids);

// cols x rows tiles of side x side nodes (side at least 2) whose map ids count from
// firstMapId; the lattice offset moves every position off the 256-unit grid (a multiple of
// 16 below 256), so that edge records need their precision bits. With netLinks every lattice
// link also gets a record in the tile's road network (unnamed, one line), so that the link
// records can be read, and the graph's links carry their record offsets. A dresser, when
// given, may add to each tile's graph (transit access records, say) before it is written;
// the graph's nodes are the tile's lattice nodes row by row from the south-west.
RoadProduct_t GridRoadProduct(uint32_t cols, uint32_t rows, uint32_t side, uint16_t series, uint16_t family,
                              uint32_t firstMapId = 1, int32_t offset = 0, bool netLinks = false,
                              std::function<void(ProductTile_t const&, Graph_t&)> const& dress = nullptr);

}  // namespace tlx::mapbuild::road
