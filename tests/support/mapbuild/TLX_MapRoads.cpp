#include "TLX_MapRoads.h"

#include <stdexcept>
#include <utility>

#include "TLX_MapLines.h"

namespace tlx::mapbuild {

Feature_t RoadFeature(uint8_t type, uint32_t link, std::vector<Delta_t> points, bool oneway) {
  if (type > 0x3F || link > 0x3FFFFF) throw std::invalid_argument("road type or link");
  return LineFeature(static_cast<uint8_t>(type | (oneway ? 0x40 : 0)), 0x800000u | link, std::move(points));
}

Tile_t RoadTile(std::vector<Feature_t> lines) {
  Tile_t t = FullTile("ROADS", {{0, false, 24, 1}});
  t.year = 2006;
  t.mapNumber = 0x1336;
  Subdivision_t s;
  s.halfWidth = s.halfHeight = 0x1000;
  s.lines = std::move(lines);
  t.subdivisions = {s};
  return t;
}

}  // namespace tlx::mapbuild
