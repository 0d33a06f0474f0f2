// Seeds of the place search target: the place searches' index products (plain, with leading
// cities, with an acceleration table, with a state lacking its finder list), whole and cut
// inside the tables.
#include <string>

#include "FUZZ_Seeds.h"
#include "TLX_SearchIndexPlaces.h"

namespace tlx::fuzz {

Seeds_t MdrPlaceSearchSeeds() {
  namespace mdr = mapbuild::mdr;
  std::vector<mdr::Bytes> files = {mdr::Build(mdr::PlacesProduct(4)), mdr::Build(mdr::PlacesProduct(4, 20)),
                                   mdr::Build(mdr::PlacesProduct(4, 0, true))};
  mdr::Product_t p = mdr::PlacesProduct(4);
  p.stateSpellings[1].finder = 0;
  p.cityFlags &= ~0x10u;  // runs found by comparison
  files.push_back(mdr::Build(p));
  Seeds_t seeds;
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string const name = "places" + std::to_string(i);
    seeds.emplace_back(name, SeedBytes_t(files[i].begin(), files[i].end()));
    seeds.emplace_back(name + "-cut", SeedBytes_t(files[i].begin(), files[i].end() - 60));
  }
  return seeds;
}

}  // namespace tlx::fuzz
