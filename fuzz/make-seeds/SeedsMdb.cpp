// Seeds of the map tile target: the test map builder's sample tiles, each as a ".TMP"
// container (with a full and a short container header) and as each of its sub-files.
#include <string>

#include "FUZZ_Seeds.h"
#include "TLX_MapBuilder.h"

namespace tlx::fuzz {

Seeds_t MdbOpenTileSeeds() {
  Seeds_t seeds;
  std::vector<mapbuild::Tile_t> const tiles = mapbuild::SampleTiles();
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    std::string const tile = "tile" + std::to_string(i);
    for (uint16_t length : {uint16_t{53}, uint16_t{41}}) {
      mapbuild::Built_t const packed = mapbuild::Build(tiles[i], mapbuild::Container_t{length, 1, 0});
      mapbuild::Bytes const bytes = packed.ContainerBytes();
      seeds.emplace_back(tile + "-container" + std::to_string(length), SeedBytes_t(bytes.begin(), bytes.end()));
    }
    mapbuild::Built_t const loose = mapbuild::Build(tiles[i]);
    for (auto const& [extension, bytes] : loose.SubFiles()) {
      seeds.emplace_back(tile + "-" + extension.substr(1), SeedBytes_t(bytes.begin(), bytes.end()));
    }
  }
  return seeds;
}

Seeds_t MdbAreasSeeds() {
  Seeds_t seeds;
  std::vector<mapbuild::Tile_t> const tiles = mapbuild::AreaSampleTiles();
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    mapbuild::Built_t const built = mapbuild::Build(tiles[i]);
    mapbuild::Bytes const& rgn = built.SubFile(".RGN");
    SeedBytes_t bytes(1, static_cast<SeedBytes_t::value_type>(i));
    bytes.insert(bytes.end(), rgn.begin(), rgn.end());
    seeds.emplace_back("areas" + std::to_string(i), bytes);
    // Cut inside the feature data.
    bytes.resize(bytes.size() * 2 / 3);
    seeds.emplace_back("areas" + std::to_string(i) + "-cut", bytes);
  }
  return seeds;
}

}  // namespace tlx::fuzz
