// Seeds of the speed-segment index target: the index writer's sample files (hash tables of
// the one-key and both lookup forms, extra values, a second list, a line region; a short
// header), whole and cut inside the node block.
#include <string>

#include "FUZZ_Seeds.h"
#include "MDB_Mph.h"
#include "TLX_G2sFile.h"

namespace tlx::fuzz {

Seeds_t MdbG2sSeeds() {
  Seeds_t seeds;
  std::vector<mapbuild::g2s::Bytes> const files = mapbuild::g2s::SampleFiles(MDB_mph_lookup);
  for (std::size_t i = 0; i < files.size(); ++i) {
    seeds.emplace_back("g2s" + std::to_string(i), SeedBytes_t(files[i].begin(), files[i].end()));
    SeedBytes_t cut(files[i].begin(), files[i].begin() + static_cast<long>(files[i].size() * 2 / 3));
    seeds.emplace_back("g2s" + std::to_string(i) + "-cut", cut);
  }
  return seeds;
}

}  // namespace tlx::fuzz
