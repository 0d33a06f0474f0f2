// Bytes as the TRE sub-file of the second of two tiles in a product folder (the first a
// whole built tile, the second built whole but for its TRE), the folder listed as a bundle
// maps database whose best tile is chosen for positions inside both tiles, inside the
// second only, outside both and at the poles, at resolutions below, inside and above the
// tiles' ranges. The tile table is built from each tile's outline and resolution range on
// the first choice; the answer is always a tile of the folder, or an exception of the map
// layer when a tile does not open, never another error or a crash (seeds: the tiles of the
// best-tile tests with other outlines and level tables, whole and cut).
#include <cstddef>
#include <cstdint>
#include <string>

#include "BASE_Utf.h"
#include "GEO_Position.h"
#include "GLO_SmartPtr.h"
#include "MPL_Exception.h"
#include "MPL_MapsDatabase.h"
#include "TLX_FuzzSupport.h"
#include "TLX_MapBuilder.h"

namespace mpl_best_tile_fuzz {

// The first tile of the folder, and the second one but for its TRE sub-file.
tlx::mapbuild::Tile_t FolderTile(std::string const& name, int32_t north, int32_t east, uint8_t lowBits,
                                 uint8_t highBits) {
  tlx::mapbuild::Tile_t tile;
  tile.name = name;
  tile.north = north, tile.east = east, tile.south = 0, tile.west = 0;
  tile.levels = {{0, false, highBits, 4}, {1, false, lowBits, 1}};
  return tile;
}

}  // namespace mpl_best_tile_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace mpl_best_tile_fuzz;
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  static tlx::mapbuild::Built_t const first = tlx::mapbuild::Build(FolderTile("A", 0x1000, 0x1000, 18, 22));
  static tlx::mapbuild::Built_t const second = [] {
    tlx::mapbuild::Built_t built = tlx::mapbuild::Build(FolderTile("B", 0x2000, 0x2000, 20, 24));
    built.Remove(".TRE");
    return built;
  }();
  scratch.Clear();
  first.Write(scratch.Path().string());
  second.Write(scratch.Path().string());
  tlx::fuzz::WriteFile(scratch / "B.TRE", data, size);

  mpl::MapsDatabase_t const database(glo::SmartPtr_t<mpl::MapsDatabaseIntf_t const>(
      new mpl::MapsDatabaseBundle_t(base::string::FromUtf8(scratch.Path().string() + "/"))));
  struct At_t {
    int32_t lat, lon;
  };
  // In 24-bit semicircles: in both tiles, in the second only, in neither, at either pole
  // and across the 180-degree meridian.
  At_t const positions[] = {{0x800, 0x800}, {0x1800, 0x1800}, {-0x100, -0x100},
                            {0x3FFFFF, 0}, {-0x400000, 0}, {0, -0x800000}};
  for (At_t const& at : positions) {
    for (uint8_t const resolution : {0, 17, 21, 25, 255}) {
      try {
        std::wstring const name =
            database.FindBestMap(0, geo::Position_t(at.lat * 256, at.lon * 256), resolution);
        tlx::fuzz::Check(name == L"A" || name == L"B", "the best tile is a tile of the folder");
      } catch (mpl::Exception_t const&) {
      }
    }
  }
  return 0;
}
