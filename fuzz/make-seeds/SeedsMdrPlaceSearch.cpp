// Seeds of the place search target: the place searches' index products (plain, with leading
// cities, with an acceleration table, with a state lacking its finder list, with Japanese
// address levels), whole and cut inside the tables.
#include <string>

#include "FUZZ_Seeds.h"
#include "TLX_SearchIndexJapanese.h"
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
  // Japanese address levels with POI lists (names in map labels, which no map gives here).
  mdr::JapanIndex_t j;
  j.poiLists = {{0x12345, 7}, {4}};
  mdr::JapanLevel_t level;
  level.mapBits = 2, level.sort = true;
  for (uint32_t i = 0; i < 5; ++i) {
    mdr::JapanAddress_t a;
    a.map = 1, a.nameLabel = 0x80000001u + i, a.type = i == 2 ? 0x10 : (i == 3 ? 0x20 : 0);
    a.poiList = static_cast<int32_t>(i % 3) - 1;
    level.records.push_back(a);
  }
  j.levels = {level, level};
  j.levels[1].coordBits = 12;
  files.push_back(mdr::BuildJapanese(mdr::PlacesProduct(4), j));
  Seeds_t seeds;
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string const name = "places" + std::to_string(i);
    seeds.emplace_back(name, SeedBytes_t(files[i].begin(), files[i].end()));
    seeds.emplace_back(name + "-cut", SeedBytes_t(files[i].begin(), files[i].end() - 60));
  }
  return seeds;
}

}  // namespace tlx::fuzz
