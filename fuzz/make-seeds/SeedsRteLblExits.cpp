// Seeds of the exit target: the label sub-files of the exit writer's sample tiles (exit
// records and entry-point groups), whole and cut inside their tables.
#include <string>

#include "FUZZ_Seeds.h"
#include "TLX_RoadExits.h"

namespace tlx::fuzz {

Seeds_t RteLblExitsSeeds() {
  Seeds_t seeds;
  std::vector<mapbuild::Tile_t> const tiles = mapbuild::exits::SampleTiles();
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    mapbuild::Bytes const lbl = mapbuild::Build(tiles[i]).SubFile(".LBL");
    seeds.emplace_back("lbl" + std::to_string(i), SeedBytes_t(lbl.begin(), lbl.end()));
    seeds.emplace_back("lbl" + std::to_string(i) + "-cut", SeedBytes_t(lbl.begin(), lbl.end() - 8));
  }
  return seeds;
}

}  // namespace tlx::fuzz
