// Seeds of the tile place-section and Japanese-address targets: the LBL sub-file of the builder's places sample,
// whole and cut in half.
#include "FUZZ_Seeds.h"
#include "TLX_MapPlaces.h"

namespace tlx::fuzz {

Seeds_t MdbTileCscSeeds() {
  mapbuild::Built_t const built = mapbuild::Build(mapbuild::SamplePlacesTile().tile);
  mapbuild::Bytes const& lbl = built.SubFile(".LBL");
  return {{"places", SeedBytes_t(lbl.begin(), lbl.end())},
          {"places-cut", SeedBytes_t(lbl.begin(), lbl.begin() + static_cast<std::ptrdiff_t>(lbl.size() / 2))}};
}

}  // namespace tlx::fuzz
