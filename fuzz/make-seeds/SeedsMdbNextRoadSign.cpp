// Seeds of the next-sign target: the network and routing-graph sub-files of the builder's
// sign junction tile, whole and cut in half.
#include <string>

#include "FUZZ_Seeds.h"
#include "TLX_MapRoads.h"

namespace tlx::fuzz {

Seeds_t MdbNextRoadSignSeeds() {
  Seeds_t seeds;
  mapbuild::SignJunction_t const j = mapbuild::SignJunctionTile(0, true);
  // The first byte chooses the sub-file: 0 the network, 1 the routing graph.
  auto add = [&seeds](std::string const& name, uint8_t which, std::vector<uint8_t> const& bytes) {
    SeedBytes_t whole{which};
    whole.insert(whole.end(), bytes.begin(), bytes.end());
    seeds.emplace_back(name, whole);
    seeds.emplace_back(name + "-cut", SeedBytes_t(whole.begin(), whole.begin() + 1 + bytes.size() / 2));
  };
  add("net", 0, j.road.net);
  add("nod", 1, j.built.SubFile(".NOD"));
  return seeds;
}

}  // namespace tlx::fuzz
