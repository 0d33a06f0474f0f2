/*
 * Builds a grid of map tiles whose road graphs meet at shared border nodes. Each tile takes its
 * square of one common lattice, links the neighbours, may swap in a graph tied to network records,
 * lets the caller's dresser add to it, and only then is built. The edge-node table goes on last,
 * because it is appended to the finished routing sub-file and needs the ids that BuildNod gave the
 * nodes. Lattice positions come from RoadProduct_t::At, so two tiles compute the same coordinates
 * on their common border.
 */
#include "TLX_RoadProduct.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <tuple>

#include "TLX_LinkGeometry.h"


namespace tlx_road_product {

using tlx::mapbuild::Bytes;

// Low byte first. Bytes of the value above n are dropped, and n may be at most 8, since a wider
// shift is undefined.
void Le(Bytes& out, uint64_t value, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

Bytes LeBytes(uint64_t value, uint32_t n) {
  Bytes b;
  Le(b, value, n);
  return b;
}

// An edge record: 24-bit longitude and latitude, 24-bit node id, and one byte with the
// four bits below the 24-bit grid of each coordinate.
Bytes EdgeRecord(int32_t lat, int32_t lon, uint32_t id) {
  Bytes r;
  Le(r, static_cast<uint32_t>(lon) >> 8, 3);
  Le(r, (static_cast<uint32_t>(lat) >> 8) & 0x7FFFFF, 3);
  Le(r, id, 3);
  // Bits 4 to 7 of each coordinate, longitude in the low half: at offset 16 both halves are 1 and
  // the byte is 0x11. Bits 0 to 3 are not stored.
  r.push_back(static_cast<uint8_t>(((static_cast<uint32_t>(lon) >> 4) & 15) | ((static_cast<uint32_t>(lat) >> 4) & 15) << 4));
  return r;
}

// The tile's base name: its map id in eight digits.
std::string TileName(uint32_t id) {
  std::string digits = std::to_string(id);
  return std::string(digits.size() < 8 ? 8 - digits.size() : 0, '0') + digits;
}

}  // namespace tlx_road_product

namespace tlx::mapbuild::road {

Node_t RoadProduct_t::At(uint32_t gx, uint32_t gy) const {
  Node_t n;
  n.lat = lat0 + static_cast<int32_t>(gy) * step;
  n.lon = lon0 + static_cast<int32_t>(gx) * step;
  return n;
}

// Positions are counted over the whole product, not within the tile, so a border node is found in
// each tile that shares it, with that tile's own id.
uint32_t RoadProduct_t::NodeId(ProductTile_t const& tile, uint32_t gx, uint32_t gy) const {
  for (size_t i = 0; i < tile.gx.size(); ++i)
    if (tile.gx[i] == gx && tile.gy[i] == gy) return tile.nodeIds[i];
  return 0xFFFFFFFF;
}

void AppendEdgeNodes(Built_t& built, std::vector<Node_t> const& border, std::vector<uint32_t> const& ids) {
  using namespace tlx_road_product;
  std::vector<std::tuple<int32_t, int32_t, uint32_t>> sorted;
  for (std::size_t i = 0; i < border.size(); ++i) sorted.emplace_back(border[i].lon, border[i].lat, ids.at(i));
  std::sort(sorted.begin(), sorted.end());
  Bytes table;
  for (auto const& [lon, lat, id] : sorted) {
    Bytes const r = EdgeRecord(lat, lon, id);
    table.insert(table.end(), r.begin(), r.end());
  }
  // The size is read before the patch, because it is the place where the table will start and
  // which the header must name.
  auto const at = static_cast<uint32_t>(built.SubFile(".NOD").size());
  built.Patch(".NOD", at, table);
  built.Patch(".NOD", 49, LeBytes(at, 4));
  built.Patch(".NOD", 53, LeBytes(table.size(), 4));
  // Ten is the size of one EdgeRecord (3 + 3 + 3 + 1 bytes); change the two together.
  built.Patch(".NOD", 57, LeBytes(10, 2));
}

void RoadProduct_t::Write(std::string const& folder) const {
  for (ProductTile_t const& t : tiles) t.built.Write(folder);
}

RoadProduct_t GridRoadProduct(uint32_t cols, uint32_t rows, uint32_t side, uint16_t series, uint16_t family,
                              uint32_t firstMapId, int32_t offset, bool netLinks,
                              std::function<void(ProductTile_t const&, Graph_t&)> const& dress) {
  using namespace tlx_road_product;
  if (side < 2 || cols == 0 || rows == 0) throw std::invalid_argument("a product needs tiles of two nodes a side");
  // EdgeRecord keeps nothing below bit 4, so a finer offset would be lost in the table.
  if (offset < 0 || offset >= 256 || offset % 16 != 0) throw std::invalid_argument("offset: a multiple of 16 below 256");
  RoadProduct_t p;
  p.cols = cols, p.rows = rows, p.side = side;
  p.step = 0x4000;
  p.lat0 = 0x01000000 + offset;
  p.lon0 = 0x02000000 + offset;
  p.series = series, p.family = family;
  // Tiles advance by one less than their side, so neighbours share a line of nodes: with side 3,
  // column 0 spans gx 0 to 2 and column 1 spans 2 to 4.
  uint32_t const span = side - 1;
  for (uint32_t row = 0; row < rows; ++row) {
    for (uint32_t col = 0; col < cols; ++col) {
      ProductTile_t pt;
      pt.mapId = firstMapId + row * cols + col;
      pt.col = col, pt.row = row;
      Graph_t g;
      for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) {
          pt.gx.push_back(col * span + x);
          pt.gy.push_back(row * span + y);
          g.nodes.push_back(p.At(col * span + x, row * span + y));
        }
      uint32_t net = 0;
      auto link = [&](uint32_t a, uint32_t b) {
        Link_t k;
        k.from = a, k.to = b;
        k.netId = 16 * ++net;
        k.fromHeading = ModelHeading(g.nodes[a], g.nodes[b]);
        k.toHeading = ModelHeading(g.nodes[b], g.nodes[a]);
        k.length = (ModelLength(g.nodes[a], g.nodes[b]) + 255) / 256 * 256;
        g.links.push_back(k);
      };
      for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) {
          uint32_t const i = y * side + x;
          if (x + 1 < side) link(i, i + 1);
          if (y + 1 < side) link(i, i + side);
        }
      // With network links the graph is the road tile's, whose links are named by their records.
      linkgeo::RoadTile_t road;
      if (netLinks) {
        std::vector<linkgeo::Link_t> records;
        for (Link_t const& k : g.links) {
          linkgeo::Link_t l;
          l.nodes = {k.from, k.to};
          l.between.assign(3, {});
          l.singleLine = true;
          records.push_back(l);
        }
        road = linkgeo::BuildRoadTile(g.nodes, records);
        g = *road.tile.roadGraph;
      }
      // The dresser can read the tile's place and lattice lists, but nodeIds, links and built are
      // not filled yet. It runs before BuildNod so that its changes reach both the ids and the
      // built tile.
      if (dress) dress(pt, g);
      Written_t const written = BuildNod(g, 0);
      pt.nodeIds = written.nodeIds;
      pt.links = g.links;

      Node_t const sw = p.At(col * span, row * span), ne = p.At((col + 1) * span, (row + 1) * span);
      Tile_t t = FullTile(TileName(pt.mapId), {{0, false, 24, 1}});
      if (netLinks) {
        t = road.tile;
        t.name = TileName(pt.mapId);
      }
      t.year = 2005;
      t.mapNumber = pt.mapId;
      t.family = family;
      t.mapFlags = uint32_t{static_cast<uint8_t>(series)} << 16;
      // The box in 24-bit units, widened to hold the offset positions on its edges.
      t.south = sw.lat >> 8, t.west = sw.lon >> 8;
      t.north = (ne.lat + 255) >> 8, t.east = (ne.lon + 255) >> 8;
      Subdivision_t sub;
      sub.lat = (t.north + t.south) / 2;
      sub.lon = (t.east + t.west) / 2;
      // The extra one covers the half lost in the division: a box 129 units wide has its centre 64
      // from the west edge and 65 from the east.
      sub.halfWidth = static_cast<uint16_t>((t.east - t.west) / 2 + 1);
      sub.halfHeight = static_cast<uint16_t>((t.north - t.south) / 2 + 1);
      t.subdivisions = {sub};
      t.roadGraph = g;
      pt.built = Build(t);
      if (netLinks) {
        pt.built.Truncate(".NET", 0);
        pt.built.Patch(".NET", 0, road.net);
      }

      // The edge-node table after the graph.
      std::vector<Node_t> border;
      std::vector<uint32_t> ids;
      for (uint32_t i = 0; i < g.nodes.size(); ++i) {
        uint32_t const x = i % side, y = i / side;
        // Splitting the index into x and y relies on the nodes staying row by row. The outer sides
        // of the product count as border too; with side 3, eight of the nine nodes qualify.
        if (x == 0 || y == 0 || x == span || y == span) border.push_back(g.nodes[i]), ids.push_back(pt.nodeIds[i]);
      }
      AppendEdgeNodes(pt.built, border, ids);
      pt.borderCount = static_cast<uint32_t>(border.size());
      p.tiles.push_back(std::move(pt));
    }
  }
  return p;
}

}  // namespace tlx::mapbuild::road
