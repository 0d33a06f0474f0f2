// Seeds of the traffic trimmer target: the test map builder's traffic families, the
// hand-assembled golden file, and both cut inside their info tables.
#include <string>

#include "FUZZ_Seeds.h"
#include "TLX_TestPaths.h"
#include "TLX_TrfFamily.h"

namespace tlx::fuzz {

Seeds_t TrfFileSeeds() {
  Seeds_t seeds;
  std::vector<mapbuild::trf::FamilyBytes> files = mapbuild::trf::SampleFamilies();
  files.push_back(mapbuild::trf::ReadHexFile(tlx::test::SourceDir() + "/tests/data/trf/golden.hex"));
  for (std::size_t i = 0; i < files.size(); ++i) {
    seeds.emplace_back("family" + std::to_string(i), SeedBytes_t(files[i].begin(), files[i].end()));
    seeds.emplace_back("family" + std::to_string(i) + "-cut",
                       SeedBytes_t(files[i].begin(), files[i].begin() + static_cast<std::ptrdiff_t>(files[i].size() * 2 / 3)));
  }
  return seeds;
}

}  // namespace tlx::fuzz
