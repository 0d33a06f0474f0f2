// The route tests' small town: a 4 x 3 grid of streets named "GRID ST", built into one tile
// whose subdivision names the links by road references (read back from a first build of the
// same tile), ready to be offered to the route search.
#pragma once

#include <cstdint>
#include <vector>

#include "MDB_Frame.h"
#include "MDB_LinkGeometry.h"
#include "MDB_NetLinks.h"
#include "TLX_LinkGeometry.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapLabels.h"

namespace tlx::mapbuild::routegrid {

struct Grid_t {
  std::vector<road::Node_t> nodes;
  std::vector<linkgeo::Link_t> links;
  Bytes labels;
  int32_t lat = 0, lon = 0;

  // Nodes kStep apart from (lat, lon), row by row; a link to the east and to the north of each.
  Grid_t(int32_t south, int32_t west, int32_t step) : lat(south), lon(west) {
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 4; ++x) {
        road::Node_t n;
        n.lat = lat + y * step, n.lon = lon + x * step;
        nodes.push_back(n);
      }
    LabelSection_t section(9);
    uint32_t const name = section.Add("GRID ST");
    auto link = [&](uint32_t a, uint32_t b) {
      linkgeo::Link_t l;
      l.nodes = {a, b};
      l.between.assign(3, {});
      l.singleLine = true;
      l.names = {{name, false}};
      links.push_back(l);
    };
    for (uint32_t y = 0; y < 3; ++y)
      for (uint32_t x = 0; x < 4; ++x) {
        uint32_t const i = y * 4 + x;
        if (x + 1 < 4) link(i, i + 1);
        if (y + 1 < 3) link(i, i + 4);
      }
    labels = section.Data();
  }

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
    t.north = (lat >> 8) + 0x1000, t.south = (lat >> 8) - 0x1000;
    t.east = (lon >> 8) + 0x1000, t.west = (lon >> 8) - 0x1000;
    Subdivision_t sub;
    sub.lat = lat >> 8, sub.lon = lon >> 8;
    sub.halfWidth = sub.halfHeight = 0x800;
    if (refs) sub.roadRefs = *refs;
    t.subdivisions = {sub};
    Built_t built = mapbuild::Build(t);
    built.Truncate(".NET", 0);
    built.Patch(".NET", 0, road.net);
    return built;
  }
};

// The road references of the network links, grouped by node block, as the opened first
// build's engine places them; false when the engine cannot place one.
inline bool RoadRefs(MDB_work_area_tag_type* area, std::vector<uint32_t> const& netIds, Bytes& refs) {
  std::vector<std::vector<uint8_t>> byBlock;
  for (uint32_t id : netIds) {
    uint32_t blk = 0xFFFFFFFF;
    uint16_t ndx = 0;
    if (mdb_find_link_node_block_ndx(area, id, &blk) != MDB_OK) return false;
    if (mdb_get_lnk_node_info_frmt2(area, id, blk, &ndx, nullptr) != MDB_OK) return false;
    if (byBlock.size() <= blk) byBlock.resize(blk + 1);
    byBlock[blk].push_back(static_cast<uint8_t>(ndx));
  }
  refs.clear();
  for (uint32_t b = 0; b < byBlock.size(); ++b) {
    if (byBlock[b].empty()) continue;
    Bytes const group = EncodeRoadRefGroup(b, 1, byBlock[b], {}, {});
    refs.insert(refs.end(), group.begin(), group.end());
  }
  return true;
}

}  // namespace tlx::mapbuild::routegrid
