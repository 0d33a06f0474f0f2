// Road lines for the crossing and intersection tests: classic lines that name a
// road-network link, one-way or two-way, and a one-level tile holding them. Test support
// only.
#pragma once

#include <cstdint>
#include <vector>

#include "TLX_MapBuilder.h"

namespace tlx::mapbuild {

// A classic road line of the type (ramps are 8 and 9) on the link: its label field carries
// the link (bit 23 set), its type byte the one-way bit 6. Vertices in level units.
Feature_t RoadFeature(uint8_t type, uint32_t link, std::vector<Delta_t> points, bool oneway = false);

// A tile "ROADS" of one 24-bit level and one subdivision of half-width 0x1000 around (0, 0)
// holding the lines in order.
Tile_t RoadTile(std::vector<Feature_t> lines);

}  // namespace tlx::mapbuild
