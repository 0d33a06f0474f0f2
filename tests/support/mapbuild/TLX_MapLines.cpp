#include "TLX_MapLines.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace tlx::mapbuild {

Feature_t LineFeature(uint8_t type, uint32_t label, std::vector<Delta_t> points, uint8_t subtype) {
  Feature_t f;
  f.type = type;
  f.subtype = subtype;
  f.label = label;
  f.points = std::move(points);
  return f;
}

Tile_t RandomLineTile(uint32_t count, uint32_t perSubdivision, uint32_t seed) {
  if (perSubdivision == 0 || count == 0) throw std::invalid_argument("line counts");
  uint32_t const cells = (count + perSubdivision - 1) / perSubdivision;
  uint32_t side = 1;
  while (side * side < cells) ++side;
  Tile_t t = FullTile("RLINES", {{0, false, 24, static_cast<uint16_t>(cells)}});
  t.year = 2005;
  t.mapNumber = 0x1357;
  uint32_t state = seed * 2654435761u + 1;
  auto next = [&state] {
    state ^= state << 13, state ^= state >> 17, state ^= state << 5;
    return state;
  };
  auto within = [&next](int32_t half) { return static_cast<int32_t>(next() % static_cast<uint32_t>(2 * half + 1)) - half; };
  int32_t const origin = -static_cast<int32_t>(side - 1) * 0x400;
  uint32_t left = count;
  for (uint32_t c = 0; c < cells; ++c) {
    Subdivision_t s;
    s.lat = origin + static_cast<int32_t>(c / side) * 0x800;
    s.lon = origin + static_cast<int32_t>(c % side) * 0x800;
    s.halfWidth = s.halfHeight = 0x400;
    for (uint32_t j = 0; j < perSubdivision && left > 0; ++j, --left) {
      Feature_t f = LineFeature(6, 0, {});
      Delta_t d{within(0x3C0), within(0x3C0)};
      for (uint32_t n = 2 + next() % 4; n > 0; --n) {
        f.points.push_back(d);
        d.lon = std::clamp(d.lon + within(0x40), -0x3F0, 0x3F0);
        d.lat = std::clamp(d.lat + within(0x40), -0x3F0, 0x3F0);
      }
      s.lines.push_back(std::move(f));
    }
    t.subdivisions.push_back(std::move(s));
  }
  return t;
}

}  // namespace tlx::mapbuild
