// Seeds of the intersection search target: the network sub-file of the crossing streets'
// tile, whole and cut inside its link section.
#include "FUZZ_Seeds.h"
#include "TLX_MapRoads.h"

namespace tlx::fuzz {

Seeds_t MdbIntersectionSearchSeeds() {
  Seeds_t seeds;
  mapbuild::net::Bytes const bytes = mapbuild::CrossingStreetsTile().net.bytes;
  seeds.emplace_back("streets", SeedBytes_t(bytes.begin(), bytes.end()));
  seeds.emplace_back("streets-cut", SeedBytes_t(bytes.begin(), bytes.begin() + bytes.size() / 2));
  return seeds;
}

}  // namespace tlx::fuzz
