/*
 * Generates repeatable line data: a seeded number sequence fills a square grid of subdivisions
 * with short random walks. RandomLineTreeTile calls RandomLineTile first and moves the finished
 * subdivisions under a coarser level, so both shapes hold the same lines. Parents go into the
 * subdivision list before the children, and each child names its parent by index in that list.
 */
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
  // Rounds up, so 10 lines at 4 each need 3 cells and the last one holds 2.
  uint32_t const cells = (count + perSubdivision - 1) / perSubdivision;
  uint32_t side = 1;
  while (side * side < cells) ++side;
  Tile_t t = FullTile("RLINES", {{0, false, 24, static_cast<uint16_t>(cells)}});
  t.year = 2005;
  t.mapNumber = 0x1357;
  // The + 1 turns seed 0 into state 1; xorshift never leaves state 0.
  uint32_t state = seed * 2654435761u + 1;
  auto next = [&state] {
    state ^= state << 13, state ^= state >> 17, state ^= state << 5;
    return state;
  };
  // For half 0x3C0 the modulus is 0x781, which gives -0x3C0 to 0x3C0 inclusive.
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
        // The clamp keeps the walk inside the subdivision's half-width of 0x400.
        d.lon = std::clamp(d.lon + within(0x40), -0x3F0, 0x3F0);
        d.lat = std::clamp(d.lat + within(0x40), -0x3F0, 0x3F0);
      }
      s.lines.push_back(std::move(f));
    }
    t.subdivisions.push_back(std::move(s));
  }
  return t;
}

Tile_t RandomLineTreeTile(uint32_t count, uint32_t perSubdivision, uint32_t seed, uint32_t block) {
  if (block == 0) throw std::invalid_argument("block");
  Tile_t grid = RandomLineTile(count, perSubdivision, seed);
  uint32_t const cells = static_cast<uint32_t>(grid.subdivisions.size());
  uint32_t side = 1;
  while (side * side < cells) ++side;
  uint32_t const blocks = (side + block - 1) / block;
  int32_t const origin = -static_cast<int32_t>(side - 1) * 0x400;
  Tile_t t = FullTile("RLINES", {{0, false, 24, static_cast<uint16_t>(cells)}, {1, false, 20, 0}});
  t.year = grid.year;
  t.mapNumber = grid.mapNumber;
  // The parents first, then the grid's subdivisions grouped by parent.
  std::vector<std::vector<Subdivision_t>> children(blocks * blocks);
  for (uint32_t c = 0; c < cells; ++c) {
    // With side 4 and block 2, cell 6 is row 1, column 2, so its parent is 0 * 2 + 1 = 1.
    uint32_t const parent = (c / side) / block * blocks + (c % side) / block;
    grid.subdivisions[c].parent = static_cast<int>(parent);
    children[parent].push_back(std::move(grid.subdivisions[c]));
  }
  for (uint32_t b = 0; b < blocks * blocks; ++b) {
    if (children[b].empty()) continue;
    Subdivision_t top;
    // The centre of the block's cells, in 24-bit units; the half size in 20-bit units.
    int32_t const span = static_cast<int32_t>(block) * 0x800;
    // origin - 0x400 is the grid's edge: for side 4 and block 2 it is -0x1000, the span is 0x1000
    // and the first centre -0x800.
    top.lat = origin - 0x400 + static_cast<int32_t>(b / blocks) * span + span / 2;
    top.lon = origin - 0x400 + static_cast<int32_t>(b % blocks) * span + span / 2;
    top.halfWidth = top.halfHeight = static_cast<uint16_t>(span / 2 / 16);
    int const index = static_cast<int>(t.subdivisions.size());
    // Skipped empty blocks let index fall behind b, so the children get their final parent here.
    for (Subdivision_t& child : children[b]) child.parent = index;
    t.subdivisions.push_back(std::move(top));
  }
  uint16_t parents = static_cast<uint16_t>(t.subdivisions.size());
  t.levels[1].subdivisions = parents;
  // Groups go out in the order of their parents, which keeps siblings next to each other.
  for (auto& group : children)
    for (Subdivision_t& child : group) t.subdivisions.push_back(std::move(child));
  return t;
}

}  // namespace tlx::mapbuild
