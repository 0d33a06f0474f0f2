// Random line tiles for the nearest-line tests and benchmarks. Test support only.
#pragma once

#include <cstdint>
#include <vector>

#include "TLX_MapBuilder.h"

namespace tlx::mapbuild {

// A line feature of the type (and subtype), label and vertices.
Feature_t LineFeature(uint8_t type, uint32_t label, std::vector<Delta_t> points, uint8_t subtype = 0);

// A tile "RLINES" of one 24-bit level: a square grid of subdivisions of half-width 0x400
// (24-bit units) at a spacing of 0x800 around (0, 0), each holding perSubdivision classic
// two-way lines of type 6 without labels (count in all), of 2 to 5 vertices a short random
// walk apart. The same seed gives the same tile.
Tile_t RandomLineTile(uint32_t count, uint32_t perSubdivision, uint32_t seed);

// The same lines (same count, per subdivision and seed) under a subdivision tree as real
// maps have one: a 20-bit level above whose subdivisions, without features, each cover a
// block of block x block subdivisions of the grid.
Tile_t RandomLineTreeTile(uint32_t count, uint32_t perSubdivision, uint32_t seed, uint32_t block);

}  // namespace tlx::mapbuild
