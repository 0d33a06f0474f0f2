// Seeds of the custom drawing types target: the types-file writer's sample files, whole and
// cut inside their sections.
#include <string>

#include "FUZZ_Seeds.h"
#include "TLX_TypFile.h"

namespace tlx::fuzz {

Seeds_t MdbTypSeeds() {
  Seeds_t seeds;
  std::vector<mapbuild::typ::Bytes> const files = mapbuild::typ::SampleFiles();
  for (std::size_t i = 0; i < files.size(); ++i) {
    seeds.emplace_back("typ" + std::to_string(i), SeedBytes_t(files[i].begin(), files[i].end()));
    SeedBytes_t cut(files[i].begin(), files[i].begin() + static_cast<std::ptrdiff_t>(files[i].size() * 2 / 3));
    seeds.emplace_back("typ" + std::to_string(i) + "-cut", cut);
  }
  return seeds;
}

}  // namespace tlx::fuzz
