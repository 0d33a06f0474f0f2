// Seeds of the node expansion target: the start node's id (four bytes, little-endian), then
// the routing graph of a test map builder graph: the builder's grid with its one-way rules,
// timed records and zones, a row of nodes, and a random planar network, each started at its
// first node and at a middle one, and at the middle one with detour avoidance on; the grid
// also cut.
#include <string>

#include "FUZZ_Seeds.h"
#include "TLX_RoadGraph.h"

namespace tlx::fuzz {

Seeds_t RteExpandSeeds() {
  namespace road = mapbuild::road;
  Seeds_t seeds;
  road::Graph_t const grid = road::GridGraph(6, 5, 4);
  road::Graph_t row;
  for (uint32_t i = 0; i < 5; ++i) row.nodes.push_back({0x10000000, static_cast<int32_t>(0x08000000 + i * 0x4000), {}});
  for (uint32_t i = 0; i + 1 < 5; ++i) {
    road::Link_t k;
    k.from = i;
    k.to = i + 1;
    k.netId = 10 + 3 * i;
    k.speedCat = 4;
    k.fromHeading = 64;
    k.toHeading = 192;
    k.length = road::ModelLength(row.nodes[i], row.nodes[i + 1]) / 256 * 256 + 256;
    row.links.push_back(k);
  }
  road::Graph_t const planar = road::RandomPlanarGraph(80, 5);
  std::pair<char const*, road::Graph_t const*> const graphs[] = {{"grid", &grid}, {"row", &row}, {"planar", &planar}};
  for (auto const& [name, g] : graphs) {
    road::Written_t const w = road::BuildNod(*g);
    for (uint32_t model : {0u, static_cast<uint32_t>(g->nodes.size() / 2)}) {
      uint32_t const id = w.nodeIds[model];
      SeedBytes_t bytes = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id >> 16),
                           static_cast<uint8_t>(id >> 24)};
      bytes.insert(bytes.end(), w.nod.begin(), w.nod.end());
      seeds.emplace_back(std::string(name) + "-n" + std::to_string(model), bytes);
      if (model != 0) {
        SeedBytes_t detour = bytes;
        detour[3] = static_cast<uint8_t>(detour[3] | 1);
        seeds.emplace_back(std::string(name) + "-detour-n" + std::to_string(model), detour);
      }
      if (g == &grid && model == 0) {
        bytes.resize(4 + w.nod.size() * 2 / 3);
        seeds.emplace_back(std::string(name) + "-cut", bytes);
      }
    }
  }
  return seeds;
}

}  // namespace tlx::fuzz
