// Seeds of the search index target: the index writer's sample files and its street samples,
// whole and cut inside the header and inside the tables.
#include <string>

#include "FUZZ_Seeds.h"
#include "TLX_SearchIndex.h"
#include "TLX_StreetIndex.h"

namespace tlx::fuzz {

Seeds_t MdrIndexSeeds() {
  Seeds_t seeds;
  std::vector<mapbuild::mdr::Bytes> files = mapbuild::mdr::SampleFiles();
  for (mapbuild::mdr::Bytes& f : mapbuild::mdr::StreetSampleFiles()) files.push_back(std::move(f));
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string const name = "mdr" + std::to_string(i);
    seeds.emplace_back(name, SeedBytes_t(files[i].begin(), files[i].end()));
    seeds.emplace_back(name + "-header", SeedBytes_t(files[i].begin(), files[i].begin() + 400));
    seeds.emplace_back(name + "-cut", SeedBytes_t(files[i].begin(), files[i].end() - 40));
  }
  return seeds;
}

}  // namespace tlx::fuzz
