// Seeds of the traffic file target: the traffic-file writer's sample files, whole and cut
// inside the country table.
#include <string>

#include "FUZZ_Seeds.h"
#include "TLX_TrfFile.h"

namespace tlx::fuzz {

Seeds_t MdbTrfSeeds() {
  Seeds_t seeds;
  std::vector<mapbuild::trf::Bytes> const files = mapbuild::trf::SampleFiles();
  for (std::size_t i = 0; i < files.size(); ++i) {
    seeds.emplace_back("trf" + std::to_string(i), SeedBytes_t(files[i].begin(), files[i].end()));
    SeedBytes_t cut(files[i].begin(), files[i].begin() + 110);
    seeds.emplace_back("trf" + std::to_string(i) + "-cut", cut);
  }
  return seeds;
}

}  // namespace tlx::fuzz
