// Seeds of the best-tile target: the TRE sub-files of the second tile of the best-tile
// tests, with its outline and level table as the tests build it, with every level
// inherited (no level to show), with a single level, with an outline past the pole, and
// cut in half.
#include <string>
#include <vector>

#include "FUZZ_Seeds.h"
#include "TLX_MapBuilder.h"

namespace tlx::fuzz {

namespace mpl_best_tile_seeds {

// The TRE sub-file of a tile of the given name, north edge and levels.
SeedBytes_t TreOf(std::string const& name, int32_t north, std::vector<mapbuild::Level_t> const& levels) {
  mapbuild::Tile_t tile;
  tile.name = name;
  tile.north = north, tile.east = 0x2000, tile.south = 0, tile.west = 0;
  tile.levels = levels;
  mapbuild::Built_t const built = mapbuild::Build(tile);
  mapbuild::Bytes const& bytes = built.SubFile(".TRE");
  return SeedBytes_t(bytes.begin(), bytes.end());
}

}  // namespace mpl_best_tile_seeds

Seeds_t MplBestTileSeeds() {
  using mpl_best_tile_seeds::TreOf;
  std::string const name(1, 'B');
  Seeds_t seeds;
  SeedBytes_t const tested = TreOf(name, 0x2000, {{0, false, 24, 4}, {1, false, 20, 1}});
  seeds.emplace_back("two-levels", tested);
  seeds.emplace_back("all-inherited", TreOf(name, 0x2000, {{0, true, 24, 4}, {1, true, 20, 1}}));
  seeds.emplace_back("one-level", TreOf(name, 0x2000, {{0, false, 21, 1}}));
  seeds.emplace_back("past-the-pole", TreOf(name, 0x7FFFFF, {{0, false, 24, 4}, {1, false, 20, 1}}));
  seeds.emplace_back("cut", SeedBytes_t(tested.begin(), tested.begin() + tested.size() / 2));
  return seeds;
}

}  // namespace tlx::fuzz
