// Seeds of the routing graph target: the test map builder's graphs (a grid with elevations
// and restrictions, a random planar network with a node shift, a first-format grid), whole
// and cut.
#include <string>

#include "FUZZ_Seeds.h"
#include "TLX_RoadGraph.h"

namespace tlx::fuzz {

Seeds_t RteNodFileSeeds() {
  namespace road = mapbuild::road;
  Seeds_t seeds;
  road::Graph_t grid = road::GridGraph(5, 4, 1);
  road::Graph_t planar = road::RandomPlanarGraph(60, 2);
  planar.nodeShift = 1;
  road::Graph_t first = road::GridGraph(4, 3, 3);
  first.format = 1;
  first.restrictions.clear();
  for (auto& p : first.nodes) {
    p.lat &= ~0xFF;
    p.lon &= ~0xFF;
    p.elevation.reset();
  }
  std::pair<char const*, road::Graph_t const*> const graphs[] = {{"grid", &grid}, {"planar", &planar}, {"f1", &first}};
  for (auto const& [name, g] : graphs) {
    road::Bytes const bytes = road::BuildNod(*g).nod;
    seeds.emplace_back(name, SeedBytes_t(bytes.begin(), bytes.end()));
    seeds.emplace_back(std::string(name) + "-cut",
                       SeedBytes_t(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() * 2 / 3)));
  }
  return seeds;
}

}  // namespace tlx::fuzz
