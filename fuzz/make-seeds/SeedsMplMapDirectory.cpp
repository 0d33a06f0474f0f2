// Seeds of the map directory target: the place searches' index product and the index tests'
// sample product with a sort file of code page 1252 and of code page 0 and without one, and
// a product of old country and state tables whose labels carry abbreviations, each whole
// and cut inside its tables.
#include <string>

#include "FUZZ_Seeds.h"
#include "TLX_SearchIndex.h"
#include "TLX_SearchIndexPlaces.h"

namespace tlx::fuzz {

namespace seeds_mpl_map_directory {

// Countries and states of two maps in the old tables: names with their abbreviations after
// the separator, one country named like another's abbreviation, one held by both maps.
mapbuild::mdr::Product_t OldTables() {
  mapbuild::mdr::Product_t p;
  p.mapIds = {1001, 1002};
  auto name = [&p](std::string const& text) {
    uint32_t const at = p.Label(p.names.size());
    p.names.push_back(text);
    return at;
  };
  uint32_t const germany = name("GERMANY\x1D" "DE"), denmark = name("DENMARK\x1D" "DK"), dk = name("DK");
  uint32_t const france = name("FRANCE\x1D" "FR");
  p.countries = {{1, 1, germany}, {1, 2, denmark}, {1, 3, dk}, {2, 1, france}, {2, 2, germany}};
  p.states = {{1, 1, 1, name("HESSE\x1D" "HE")}, {2, 1, 2, name("ALSACE")}};
  return p;
}

// The index of a product, naming sort table 1 (the sort file the target writes holds it).
mapbuild::mdr::Bytes IndexFile(mapbuild::mdr::Product_t const& product) {
  mapbuild::mdr::File_t file = mapbuild::mdr::Layout(product);
  file.sortId1 = 1;
  file.sortId2 = 1;
  return mapbuild::mdr::Build(file);
}

}  // namespace seeds_mpl_map_directory

Seeds_t MplMapDirectorySeeds() {
  namespace mdr = mapbuild::mdr;
  std::vector<std::pair<std::string, mdr::Bytes>> const files = {
      {"places", seeds_mpl_map_directory::IndexFile(mdr::PlacesProduct(4))},
      {"sample", seeds_mpl_map_directory::IndexFile(mdr::SampleProduct())},
      {"old-tables", seeds_mpl_map_directory::IndexFile(seeds_mpl_map_directory::OldTables())}};
  Seeds_t seeds;
  for (auto const& [name, bytes] : files) {
    // First byte: 1 a sort file of code page 1252, 3 one of code page 0, 0 none.
    for (uint8_t head : {uint8_t{1}, uint8_t{3}, uint8_t{0}}) {
      std::string const tag = name + "-sort" + std::to_string(head);
      seeds.emplace_back(tag, Prefixed({head}, bytes));
      seeds.emplace_back(tag + "-cut", Prefixed({head}, mdr::Bytes(bytes.begin(), bytes.end() - bytes.size() / 3)));
    }
  }
  return seeds;
}

}  // namespace tlx::fuzz
