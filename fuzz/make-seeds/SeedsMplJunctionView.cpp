// Seeds of the junction-view target: the builder's sample junction-view file, whole and cut
// at and around page boundaries of the product file cache, and empty.
#include "FUZZ_Seeds.h"
#include "TLX_JunctionViewFile.h"

namespace tlx::fuzz {

Seeds_t MplJunctionViewSeeds() {
  Seeds_t seeds;
  SeedBytes_t const sample = tlx::mapbuild::SampleJunctionViewFile();
  seeds.emplace_back("sample", sample);
  for (std::size_t const size : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{4097},
                                 std::size_t{12 * 4096 + 1}}) {
    seeds.emplace_back("cut-" + std::to_string(size), SeedBytes_t(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(size)));
  }
  return seeds;
}

}  // namespace tlx::fuzz
