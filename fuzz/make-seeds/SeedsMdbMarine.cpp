// Seeds of the marine target: the builder's marine sample, its RGN pieces after an even
// byte, its LBL text table after an odd one (offset shift 1), and both cut in half.
#include "FUZZ_Seeds.h"
#include "TLX_MapMarine.h"

namespace tlx::fuzz {

Seeds_t MdbMarineSeeds() {
  mapbuild::MarineSample_t const sample = mapbuild::SampleMarineTile();
  mapbuild::Bytes const& rgn = sample.tile.rgnTail;
  mapbuild::Bytes const& text = sample.tile.tile.lblTables.at(15).data;
  Seeds_t seeds;
  auto add = [&seeds](char const* name, uint8_t first, uint8_t second, mapbuild::Bytes const& bytes, std::size_t n) {
    SeedBytes_t seed{first, second};
    seed.insert(seed.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    seeds.emplace_back(name, seed);
  };
  add("marine-rgn", 0, 0, rgn, rgn.size());
  add("marine-rgn-cut", 0, 0, rgn, rgn.size() / 2);
  add("marine-text", 3, 46, text, text.size());
  add("marine-text-cut", 3, 30, text, text.size() / 2);
  return seeds;
}

}  // namespace tlx::fuzz
