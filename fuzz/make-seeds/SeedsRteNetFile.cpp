// Seeds of the network sub-file target: the network writer's sample sub-files (F1 and F2),
// whole and cut inside their link sections.
#include <string>

#include "FUZZ_Seeds.h"
#include "TLX_RoadNetFile.h"

namespace tlx::fuzz {

Seeds_t RteNetFileSeeds() {
  Seeds_t seeds;
  std::vector<mapbuild::net::Net_t> const nets = mapbuild::net::SampleNets();
  for (std::size_t i = 0; i < nets.size(); ++i) {
    mapbuild::net::Bytes const bytes = mapbuild::net::BuildNetFile(nets[i]).bytes;
    seeds.emplace_back("net" + std::to_string(i), SeedBytes_t(bytes.begin(), bytes.end()));
    seeds.emplace_back("net" + std::to_string(i) + "-cut", SeedBytes_t(bytes.begin(), bytes.begin() + 130));
  }
  return seeds;
}

}  // namespace tlx::fuzz
