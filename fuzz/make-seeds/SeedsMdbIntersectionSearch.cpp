// Seeds of the intersection search target: the network sub-files of the crossing streets'
// tiles (first-format links and routing graph), whole and cut inside their link sections.
#include <string>

#include "FUZZ_Seeds.h"
#include "TLX_MapRoads.h"

namespace tlx::fuzz {

Seeds_t MdbIntersectionSearchSeeds() {
  Seeds_t seeds;
  // The first byte chooses the tile: 0 the first-format links, 1 the routing graph.
  auto add = [&seeds](std::string const& name, uint8_t tile, mapbuild::net::Bytes const& bytes) {
    SeedBytes_t whole{tile};
    whole.insert(whole.end(), bytes.begin(), bytes.end());
    seeds.emplace_back(name, whole);
    seeds.emplace_back(name + "-cut", SeedBytes_t(whole.begin(), whole.begin() + 1 + bytes.size() / 2));
  };
  add("streets", 0, mapbuild::CrossingStreetsTile().net.bytes);
  add("graph", 1, mapbuild::CrossingStreetsGraphTile().net);
  return seeds;
}

}  // namespace tlx::fuzz
