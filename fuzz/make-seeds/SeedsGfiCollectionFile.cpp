// Seeds of the collection-file target (gfi_collection_file): the collection-file tests'
// file of every data-version gate, as the version byte, the header-version byte and the
// body.
#include "FUZZ_Seeds.h"
#include "GfiCollectionFileSupport.h"

namespace tlx::fuzz {

Seeds_t GfiCollectionFileSeeds() {
  Seeds_t seeds;
  for (auto const& [name, bytes] : gfitest::GateFiles()) {
    auto const version = static_cast<unsigned short>(std::stoi(name));
    std::size_t const header = gfitest::Header(version).size();
    SeedBytes_t seed{static_cast<uint8_t>(version - 100), 1};
    seed.insert(seed.end(), bytes.begin() + static_cast<long>(header), bytes.end());
    seeds.emplace_back("gate-" + name, seed);
  }
  return seeds;
}

}  // namespace tlx::fuzz
