// Seeds of the marine routing target: the marine routing writer's sample sub-file, placed
// after the target's container tile, whole and cut inside its first layer's data.
#include "FUZZ_Seeds.h"
#include "TLX_MapBuilder.h"
#include "TLX_MarineRouting.h"

namespace tlx::fuzz {

Seeds_t RteMarFileSeeds() {
  mapbuild::Built_t const tile = mapbuild::Build(mapbuild::FullTile("SEA", {{0, false, 24, 1}}), mapbuild::Container_t{});
  mapbuild::mar::Mar_t mar = mapbuild::mar::SampleMar();
  mar.base = tile.NextPosition();
  mapbuild::Bytes const bytes = mapbuild::mar::BuildMarFile(mar);
  Seeds_t seeds;
  seeds.emplace_back("mar", SeedBytes_t(bytes.begin(), bytes.end()));
  seeds.emplace_back("mar-cut", SeedBytes_t(bytes.begin(), bytes.begin() + 260));
  return seeds;
}

}  // namespace tlx::fuzz
