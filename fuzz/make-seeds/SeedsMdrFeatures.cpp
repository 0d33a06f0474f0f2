// Seeds of the feature spell-find target: the feature-search writer's sample index with a
// feature index and type lists, without them, and with an acceleration table, whole and cut
// inside its tables.
#include <string>

#include "FUZZ_Seeds.h"
#include "TLX_FeatureSearch.h"

namespace tlx::fuzz {

Seeds_t MdrFeatureFindSeeds() {
  using namespace mapbuild::mdr;
  Seeds_t seeds;
  FeatureIndexOptions_t const options[] = {{2, true, 0}, {0, false, 0}, {3, true, 1}};
  for (std::size_t i = 0; i < 3; ++i) {
    Bytes const file = Build(FeatureProduct(SampleFeatures(), options[i]).file);
    std::string const name = "features" + std::to_string(i);
    seeds.emplace_back(name, SeedBytes_t(file.begin(), file.end()));
    seeds.emplace_back(name + "-cut", SeedBytes_t(file.begin(), file.end() - 30));
  }
  return seeds;
}

}  // namespace tlx::fuzz
