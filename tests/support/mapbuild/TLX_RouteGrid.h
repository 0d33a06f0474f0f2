// The route tests' towns: a grid of streets built into one tile whose subdivision names the
// links by road references (read back from a first build of the same tile), ready to be
// offered to the route search. The small town is a 4 x 3 grid of streets named "GRID ST";
// the named town gives every row and every column a street name of its own and moves its
// nodes off the grid a little (seeded), so that shortest routes have no ties.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <queue>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "MDB_Frame.h"
#include "MDB_LinkGeometry.h"
#include "MDB_NetLinks.h"
#include "MDB_RouteConfig.h"
#include "TLX_LinkGeometry.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapLabels.h"

namespace tlx::mapbuild::routegrid {

struct Grid_t {
  std::vector<road::Node_t> nodes;
  std::vector<linkgeo::Link_t> links;
  Bytes labels;
  int32_t lat = 0, lon = 0;
  uint32_t cols = 4, rows = 3;
  int32_t step = 0;
  // The street name of each row (south first) and each column (west first); the labels
  // give the names in the map's own case.
  std::vector<std::string> rowNames, colNames;
  // Areas of the tile's subdivision (for example a coverage clip area, type 0x4B), their
  // vertices in 256-semicircle units relative to (lat, lon) >> 8.
  std::vector<Feature_t> areas;
  // Changes the finished tile before it is written (a tile of a product of several: its own
  // box, its family, its display flags).
  std::function<void(Tile_t&)> customize;

  // Nodes kStep apart from (lat, lon), row by row; a link to the east and to the north of each.
  Grid_t(int32_t south, int32_t west, int32_t step) : lat(south), lon(west), step(step) {
    Make(std::vector<std::string>(rows, "GRID ST"), std::vector<std::string>(cols, "GRID ST"), 0);
  }
  // The named town: cols x rows nodes about `step` apart (each moved by up to a quarter step
  // with the seed), rows named "ROW <n> ST" and columns "COL <n> AVE" (n from 1).
  Grid_t(int32_t south, int32_t west, int32_t step, uint32_t cols, uint32_t rows, uint32_t seed)
      : lat(south), lon(west), cols(cols), rows(rows), step(step) {
    std::vector<std::string> r, c;
    for (uint32_t y = 0; y < rows; ++y) r.push_back("ROW " + std::to_string(y + 1) + " ST");
    for (uint32_t x = 0; x < cols; ++x) c.push_back("COL " + std::to_string(x + 1) + " AVE");
    Make(r, c, seed);
  }

  uint32_t Index(uint32_t x, uint32_t y) const { return y * cols + x; }

  // The tile of map number 0x2468 into road (its subdivision with the road references when
  // refs is not null), its network patched in. A test of several tiles gives each its own map
  // number, base name and series.
  Built_t Build(linkgeo::RoadTile_t& road, Bytes const* refs, uint32_t mapNumber = 0x2468, char const* name = nullptr,
                uint8_t series = 0) const {
    road = linkgeo::BuildRoadTile(nodes, links);
    Tile_t& t = road.tile;
    t.mapNumber = mapNumber;
    if (name != nullptr) t.name = name;
    if (series != 0) t.mapFlags |= uint32_t{series} << 16;
    t.labelData = labels;
    // The tile and its one subdivision reach past the town on every side.
    int32_t const span = static_cast<int32_t>(std::max(cols, rows)) * step >> 8;
    int32_t const reach = std::max<int32_t>(0x1000, span + 0x400);
    t.north = (lat >> 8) + reach, t.south = (lat >> 8) - reach;
    t.east = (lon >> 8) + reach, t.west = (lon >> 8) - reach;
    Subdivision_t sub;
    sub.lat = lat >> 8, sub.lon = lon >> 8;
    sub.halfWidth = sub.halfHeight = static_cast<uint16_t>(std::min<int32_t>(0x7FFF, std::max<int32_t>(0x800, span + 0x200)));
    sub.areas = areas;
    t.subdivisions = {sub};
    if (refs) {
      // A subdivision numbers its road references in 12 bits and reads at most 256 groups:
      // a large town spreads its references over subdivisions of bands of node blocks, each
      // reaching over the rows of its blocks' nodes and the row north of them.
      std::vector<std::pair<uint32_t, Bytes>> const bands = Bands(*refs);
      if (bands.size() == 1) t.subdivisions[0].roadRefs = bands[0].second;
      if (bands.size() > 1) {
        t.subdivisions.clear();
        for (auto const& [band, groups] : bands) {
          uint32_t const firstNode = band * kBandBlocks * kNodesPerBlock;
          uint32_t const y0 = firstNode / cols;
          uint32_t const y1 = std::min(rows - 1, (firstNode + kBandBlocks * kNodesPerBlock - 1) / cols + 1);
          Subdivision_t b = sub;
          if (!t.subdivisions.empty()) b.areas.clear();
          int32_t const south = lat + static_cast<int32_t>(y0) * step, north = lat + static_cast<int32_t>(y1) * step;
          b.lat = (south / 2 + north / 2) >> 8;
          b.halfHeight = static_cast<uint16_t>(((north - south) / 2 + step) >> 8);
          b.roadRefs = groups;
          t.subdivisions.push_back(b);
        }
      }
    }
    t.levels[0].subdivisions = static_cast<uint16_t>(t.subdivisions.size());
    if (customize) customize(t);
    Built_t built = mapbuild::Build(t);
    built.Truncate(".NET", 0);
    built.Patch(".NET", 0, road.net);
    return built;
  }

 private:
  // Node blocks of the road tile (as BuildRoadTile lays them out) and blocks a band of road
  // references covers.
  static constexpr uint32_t kNodesPerBlock = 8, kBandBlocks = 128;

  // The groups of a road-reference section by band of node blocks (the band number, the
  // groups' bytes), in block order. Each group starts with its length field and its widths
  // byte; its base, the node block, follows in as many bytes as the count of blocks needs.
  std::vector<std::pair<uint32_t, Bytes>> Bands(Bytes const& refs) const {
    uint32_t const blocks = static_cast<uint32_t>((nodes.size() + kNodesPerBlock - 1) / kNodesPerBlock);
    uint32_t const baseBytes = RoadRefBaseBytes(blocks);
    std::vector<std::pair<uint32_t, Bytes>> out;
    std::size_t p = 0;
    while (p < refs.size()) {
      uint32_t const b0 = refs[p];
      uint32_t const n = (b0 & 1) ? 1 : (b0 & 2) ? 2 : (b0 & 4) ? 3 : 4;
      if (p + n > refs.size()) throw std::invalid_argument("a road-reference group cut short");
      uint32_t field = 0;
      for (uint32_t i = 0; i < n; ++i) field |= uint32_t{refs[p + i]} << (8 * i);
      uint32_t const length = field >> (n == 1 ? 1 : n == 2 ? 2 : 3);
      std::size_t const end = p + n + length;
      if (end > refs.size() || length < 1 + baseBytes) throw std::invalid_argument("a road-reference group cut short");
      uint32_t base = 0;
      for (uint32_t i = 0; i < baseBytes; ++i) base |= uint32_t{refs[p + n + 1 + i]} << (8 * i);
      uint32_t const band = base / kBandBlocks;
      if (out.empty() || out.back().first != band) out.emplace_back(band, Bytes{});
      out.back().second.insert(out.back().second.end(), refs.begin() + static_cast<std::ptrdiff_t>(p),
                               refs.begin() + static_cast<std::ptrdiff_t>(end));
      p = end;
    }
    return out;
  }

  void Make(std::vector<std::string> const& r, std::vector<std::string> const& c, uint32_t seed) {
    rowNames = r, colNames = c;
    std::mt19937 rnd(seed);
    // Whole units of the map's 24-bit level (256 semicircles), as node positions must be.
    int32_t const jitter = seed ? step / 4 / 256 : 0;
    auto moved = [&]() { return jitter ? (static_cast<int32_t>(rnd() % (2 * jitter + 1)) - jitter) * 256 : 0; };
    for (uint32_t y = 0; y < rows; ++y)
      for (uint32_t x = 0; x < cols; ++x) {
        road::Node_t n;
        n.lat = lat + static_cast<int32_t>(y) * step + moved();
        n.lon = lon + static_cast<int32_t>(x) * step + moved();
        nodes.push_back(n);
      }
    LabelSection_t section(9);
    std::vector<uint32_t> rowLabel, colLabel;
    std::vector<std::pair<std::string, uint32_t>> added;
    auto label = [&](std::string const& name) {
      for (auto const& [text, id] : added)
        if (text == name) return id;
      uint32_t const id = section.Add(name);
      added.emplace_back(name, id);
      return id;
    };
    for (std::string const& name : r) rowLabel.push_back(label(name));
    for (std::string const& name : c) colLabel.push_back(label(name));
    auto link = [&](uint32_t a, uint32_t b, uint32_t name) {
      linkgeo::Link_t l;
      l.nodes = {a, b};
      l.between.assign(3, {});
      l.singleLine = true;
      l.names = {{name, false}};
      links.push_back(l);
    };
    for (uint32_t y = 0; y < rows; ++y)
      for (uint32_t x = 0; x < cols; ++x) {
        uint32_t const i = Index(x, y);
        if (x + 1 < cols) link(i, i + 1, rowLabel[y]);
        if (y + 1 < rows) link(i, i + cols, colLabel[x]);
      }
    labels = section.Data();
  }
};

// The candidate map the route tests' map enumeration offers: the opened town tile of the
// host, routable, with a box reaching `reach` semicircles past (lat, lon) to the north-east
// and 0x100000 to the south-west.
inline MDB_rte_map_info_type TownMapInfo(uint32_t mapId, MDB_user_hndl_type_struct* host, std::string const& name,
                                         int32_t lat, int32_t lon, int32_t reach) {
  MDB_rte_map_info_type info{};
  info.map_id = mapId;
  info.product_id = 1;
  info.user_hndl = host;
  info.map_flags = 1u << 14;
  info.bbox = {lat + reach, lon + reach, lat - 0x100000, lon - 0x100000};
  std::snprintf(info.file_name, sizeof info.file_name, "%s", name.c_str());
  return info;
}

// The configuration whose costs a plain Dijkstra over the builder's link lengths knows:
// link costs only (no turn, node, class or type costs, no routing levels), node ids of 24
// bits, no distance limit.
inline void LinkCostsOnly(MDB_rte_cfg_type& cfg) {
  MDB_init_route_config_max_distance(&cfg, 0xFFFFFFFF);
  for (uint8_t& l : cfg.road_class_avoid) l = 0;
  for (uint8_t& l : cfg.link_type_level) l = 0;
  cfg.marked_link_factor = cfg.toll_factor = cfg.unpaved_factor = 0;
  cfg.turn_cost_factor = cfg.node_cost_factor = 0;
  cfg.lvl_opt = 0;
  cfg.node_index_bits = 24;
}

// The same with the search held on level 0 and four graphs kept open.
inline void LinkCostOnly(MDB_rte_cfg_type& cfg) {
  LinkCostsOnly(cfg);
  cfg.max_lvl = 0;
  cfg.map_cache_cap2 = 4;
}

// The road references of the network links, grouped by node block, as the opened first
// build's engine places them; false when the engine cannot place one (or places a link
// beyond the 256 that a reference's low byte can name in a block). A group's base, the
// node block, takes as many bytes as the graph's count of node blocks needs.
inline bool RoadRefs(MDB_work_area_tag_type* area, std::vector<uint32_t> const& netIds, Bytes& refs) {
  std::vector<std::vector<uint8_t>> byBlock;
  for (uint32_t id : netIds) {
    uint32_t blk = 0xFFFFFFFF;
    uint16_t ndx = 0;
    if (mdb_find_link_node_block_ndx(area, id, &blk) != MDB_OK) return false;
    if (mdb_get_lnk_node_info_frmt2(area, id, blk, &ndx, nullptr) != MDB_OK) return false;
    if (ndx > 0xFF) return false;
    if (byBlock.size() <= blk) byBlock.resize(blk + 1);
    byBlock[blk].push_back(static_cast<uint8_t>(ndx));
  }
  // The node-block table of the graph the builder wrote: its size and its record size.
  uint8_t const* h = area->nod.hdr;
  uint32_t const tableSize = h[117] | uint32_t{h[118]} << 8 | uint32_t{h[119]} << 16 | uint32_t{h[120]} << 24;
  uint32_t const recordSize = h[121] | uint32_t{h[122]} << 8;
  uint32_t const blocks = recordSize ? tableSize / recordSize : static_cast<uint32_t>(byBlock.size());
  refs.clear();
  for (uint32_t b = 0; b < byBlock.size(); ++b) {
    if (byBlock[b].empty()) continue;
    Bytes const group = EncodeRoadRefGroup(b, RoadRefBaseBytes(blocks), byBlock[b], {}, {});
    refs.insert(refs.end(), group.begin(), group.end());
  }
  return true;
}

// The tests' plain Dijkstra over adjacency lists of (neighbour, length): the nodes of a least
// path from `from` to `to` (from first) and its length, all ones when `to` is not reached.
using Adjacency_t = std::vector<std::vector<std::pair<uint32_t, uint64_t>>>;
inline std::pair<std::vector<uint32_t>, uint64_t> ShortestPath(Adjacency_t const& adjacent, uint32_t from,
                                                               uint32_t to) {
  constexpr uint64_t kFar = std::numeric_limits<uint64_t>::max();
  std::vector<uint64_t> dist(adjacent.size(), kFar);
  std::vector<uint32_t> prev(adjacent.size(), 0xFFFFFFFF);
  using Entry = std::pair<uint64_t, uint32_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  dist[from] = 0;
  open.push({0, from});
  while (!open.empty()) {
    auto const [d, n] = open.top();
    open.pop();
    if (d != dist[n]) continue;
    if (n == to) break;
    for (auto const& [m, len] : adjacent[n])
      if (d + len < dist[m]) {
        dist[m] = d + len;
        prev[m] = n;
        open.push({dist[m], m});
      }
  }
  std::vector<uint32_t> path;
  if (dist[to] != kFar)
    for (uint32_t n = to; n != 0xFFFFFFFF; n = prev[n]) path.push_back(n);
  std::reverse(path.begin(), path.end());
  return {path, dist[to]};
}

// The length of a path along the lists (the first link between each two consecutive nodes);
// with `unlinked`, the positions of the steps whose nodes have no link between them.
inline uint64_t PathLength(Adjacency_t const& adjacent, std::vector<uint32_t> const& path,
                           std::vector<std::size_t>* unlinked = nullptr) {
  uint64_t total = 0;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    bool linked = false;
    for (auto const& [m, len] : adjacent[path[i]])
      if (m == path[i + 1]) {
        total += len, linked = true;
        break;
      }
    if (!linked && unlinked != nullptr) unlinked->push_back(i);
  }
  return total;
}

// The lists in plain arrays: node k's neighbours and lengths at [first[k], first[k + 1]).
inline void ToArrays(Adjacency_t const& adjacent, std::vector<uint32_t>& first, std::vector<uint32_t>& to,
                     std::vector<uint64_t>& length) {
  first.clear(), to.clear(), length.clear();
  for (auto const& list : adjacent) {
    first.push_back(static_cast<uint32_t>(to.size()));
    for (auto const& [m, len] : list) to.push_back(m), length.push_back(len);
  }
  first.push_back(static_cast<uint32_t>(to.size()));
}

}  // namespace tlx::mapbuild::routegrid
