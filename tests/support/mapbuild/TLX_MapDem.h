// The DEM sub-file of the test map builder: the header, the layer table (two sets, levels in
// feet or metres), per layer the tile table and the coded tiles. The tiles are coded by a
// small encoder of the elevation line coder (predictive Golomb-Rice with a run mode and an
// error bound, written here as the inverse of the engine's decoding steps), since no outside
// encoder of that coder exists.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tlx::mapbuild {

using Bytes = std::vector<uint8_t>;

namespace dem {

// Codes one tile of width x height samples (row-major, each 0 to maxval). With an error bound
// the decoder gives back the reconstruction, which `reconstructed` receives (for near 0 the
// samples themselves). Throws std::invalid_argument for a sample above maxval.
Bytes EncodeTile(std::vector<uint16_t> const& samples, uint16_t width, uint16_t height, uint16_t maxval, uint16_t near,
                 std::vector<uint16_t>* reconstructed = nullptr);

// One tile of a layer: base height, the largest coded value, the flags byte and the coded
// values (empty for a tile that is all base height). `data` replaces the coded bytes.
struct Tile_t {
  int16_t base = 0;
  uint16_t maxDiff = 0;
  uint8_t flags = 0;
  std::vector<uint16_t> values;
  std::optional<Bytes> data;
};

struct Layer_t {
  uint8_t set = 0;
  uint8_t level = 0;
  uint16_t tileW = 8, tileH = 8, lastW = 8, lastH = 8;
  uint32_t cols = 1, rows = 1;
  uint16_t near = 0;
  int32_t west = 0, north = 0x100000;
  int32_t latStep = 0x1000, lonStep = 0x1000;
  int16_t minHgt = INT16_MIN, maxHgt = INT16_MAX;
  // Tile record layout (bits 0-1 offset bytes - 1, bit 2 two-byte base, bit 3 two-byte maximum
  // difference, bit 4 flags byte) and record size; by default the smallest that holds the tiles.
  std::optional<uint16_t> recordLayout;
  std::optional<uint16_t> recordSize;
  std::vector<Tile_t> tiles;  // row-major, rows x cols
};

struct Dem_t {
  uint16_t headerLength = 41;
  uint16_t format = 1;
  uint32_t unit = 0;  // header flags: 0 metres, 1 feet
  uint32_t layerFlags = 0;
  uint16_t layerRecordSize = 60;
  std::vector<Layer_t> layers;
};

// The sub-file; positions inside it count from `base`, where it lies in its file.
Bytes BuildDem(Dem_t const& dem, uint32_t base);

// A layer of tiles cut from a raster of heights (row-major, width x height, in the layer's
// unit; kNoHeight for none): each tile's base is its lowest height; a tile with samples
// without height has flags bit 0 and a band of 2 x near + 1 coded values above its heights
// reserved for them.
constexpr int32_t kNoHeight = INT32_MIN;
Layer_t RasterLayer(std::vector<int32_t> const& heights, uint32_t width, uint32_t height, uint16_t tileW, uint16_t tileH,
                    uint16_t near);

// A raster of smooth random terrain with a few summits, reproducible from the seed.
std::vector<int32_t> RandomTerrain(uint32_t width, uint32_t height, int32_t low, int32_t high, uint32_t seed);

// A few DEM sub-files for seeds: metres and feet, flat and coded tiles, a missing-data band,
// a second layer set.
std::vector<Dem_t> SampleDems();

}  // namespace dem
}  // namespace tlx::mapbuild
