// Seeds of the elevation target: the test map builder's sample DEM sub-files, whole and cut
// inside their coded tiles.
#include <string>

#include "FUZZ_Seeds.h"
#include "TLX_MapDem.h"

namespace tlx::fuzz {

Seeds_t MdbDemSeeds() {
  Seeds_t seeds;
  std::vector<mapbuild::dem::Dem_t> const dems = mapbuild::dem::SampleDems();
  for (std::size_t i = 0; i < dems.size(); ++i) {
    mapbuild::Bytes const bytes = mapbuild::dem::BuildDem(dems[i], 0);
    seeds.emplace_back("dem" + std::to_string(i), SeedBytes_t(bytes.begin(), bytes.end()));
    SeedBytes_t cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() * 3 / 4));
    seeds.emplace_back("dem" + std::to_string(i) + "-cut", cut);
  }
  return seeds;
}

}  // namespace tlx::fuzz
