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

}  // namespace tlx::fuzz

#include "TLX_MapLabels.h"

namespace tlx::fuzz {

Seeds_t MdbLabelsSeeds() {
  Seeds_t seeds;
  for (uint8_t encoding : {6, 7, 9, 10, 11, 12}) {
    mapbuild::Built_t const built = mapbuild::Build(mapbuild::SampleLabelTile(encoding).tile);
    mapbuild::Bytes const& lbl = built.SubFile(".LBL");
    seeds.emplace_back("labels" + std::to_string(encoding), SeedBytes_t(lbl.begin(), lbl.end()));
  }
  return seeds;
}

Seeds_t MdbPointsLinesSeeds() {
  mapbuild::Built_t const built = mapbuild::Build(mapbuild::SamplePointTile());
  mapbuild::Bytes const& rgn = built.SubFile(".RGN");
  return {{"points", SeedBytes_t(rgn.begin(), rgn.end())}};
}

}  // namespace tlx::fuzz
