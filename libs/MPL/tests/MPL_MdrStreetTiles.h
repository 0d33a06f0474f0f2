// Tiles of named streets for the family searches through a search index: ELM ST with
// address data, numbered by map, and the crossing streets of the intersection tests.
#pragma once

#include <cstdint>
#include <functional>

#include "TLX_AddressStreets.h"
#include "TLX_MapProduct.h"
#include "TLX_MapRoads.h"

namespace mpl_mdr_street_tiles {

// Map r holds ELM ST with one link: 1-19 / 2-20 in map 1, 21-39 / 22-40 in map 2, 41-59 /
// 42-60 in map 3 and so on; its city is number r + 1 of the tile, its postal code 5. adjust
// (when given) changes the tile before it is built.
inline tlx::mapbuild::adr::BuiltStreets_t ElmStreetTile(
    uint32_t r, std::function<void(tlx::mapbuild::Tile_t&, tlx::mapbuild::LabelSection_t&)> adjust = {}) {
  namespace adr = tlx::mapbuild::adr;
  adr::StreetTile_t t;
  t.name = tlx::mapbuild::ImageName(r);
  t.mapNumber = r;
  t.year = 2005;
  t.streets = {"ELM ST"};
  int32_t const base = 20 * static_cast<int32_t>(r - 1);
  t.links = {{0, true, adr::OddEven(base + 1, base + 19, base + 2, base + 20), static_cast<int32_t>(r + 1), 5, {}}};
  t.adjust = std::move(adjust);
  return adr::BuildStreetTile(t);
}

// Map r of the crossing streets (with extraMain further MAIN ST links), its network patched in.
inline tlx::mapbuild::Built_t CrossingTile(uint32_t r, uint32_t extraMain = 0) {
  tlx::mapbuild::CrossingStreets_t s = tlx::mapbuild::CrossingStreetsTile(extraMain);
  s.tile.name = tlx::mapbuild::ImageName(r);
  s.tile.mapNumber = r;
  s.tile.year = 2005;
  tlx::mapbuild::Built_t built = tlx::mapbuild::Build(s.tile);
  built.Truncate(".NET", 0);
  built.Patch(".NET", 0, s.net.bytes);
  return built;
}

}  // namespace mpl_mdr_street_tiles
