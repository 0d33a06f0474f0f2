// Seeds of the route finder target: the start and the goal node's ids (four bytes each,
// little-endian), then the routing graph of a test map builder graph: the builder's grid from
// its first to its last node and to a middle one, and a random planar network; the grid also
// cut.
#include <string>

#include "FUZZ_Seeds.h"
#include "TLX_RoadGraph.h"

namespace tlx::fuzz {

Seeds_t RteRouteSeeds() {
  namespace road = mapbuild::road;
  Seeds_t seeds;
  road::Graph_t const grid = road::GridGraph(6, 5, 4);
  road::Graph_t const planar = road::RandomPlanarGraph(120, 9);
  std::pair<char const*, road::Graph_t const*> const graphs[] = {{"grid", &grid}, {"planar", &planar}};
  for (auto const& [name, g] : graphs) {
    road::Written_t const w = road::BuildNod(*g);
    uint32_t const n = static_cast<uint32_t>(g->nodes.size());
    for (uint32_t to : {n - 1, n / 2}) {
      SeedBytes_t bytes;
      for (uint32_t id : {w.nodeIds[0], w.nodeIds[to]})
        for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(id >> (8 * b)));
      bytes.insert(bytes.end(), w.nod.begin(), w.nod.end());
      seeds.emplace_back(std::string(name) + "-to" + std::to_string(to), bytes);
      if (g == &grid && to == n - 1) {
        bytes.resize(8 + w.nod.size() * 2 / 3);
        seeds.emplace_back(std::string(name) + "-cut", bytes);
      }
    }
  }
  return seeds;
}

}  // namespace tlx::fuzz
