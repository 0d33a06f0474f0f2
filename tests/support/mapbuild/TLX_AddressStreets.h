// Tiles of named streets with address data for the address-search tests and benchmarks: each
// link of a street is one line of its own with plain first-format address data (one range of
// the main stream, optionally a secondary range, one city and postal code for the whole
// link) or none, and the street-sorted link list orders the links by street name.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TLX_AddressData.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapLabels.h"

namespace tlx::mapbuild::adr {

struct StreetLink_t {
  uint32_t street = 0;  // index into the tile's street names
  bool hasAdr = true;
  Range_t range;
  int32_t city = 0, zip = 0;
  std::optional<Range_t> secondary;
};

struct StreetTile_t {
  std::string name = "STREETS";
  uint32_t mapNumber = 0;
  uint16_t year = 2000;
  std::vector<std::string> streets;
  std::vector<StreetLink_t> links;
  bool withList = true;       // write the street-sorted link list
  uint32_t placeCount = 20;   // city and postal-code records of the tile (the list value widths)
  // Further names of links (indexes into the street names), by link.
  std::vector<std::vector<uint32_t>> moreNames;
  // Called on the tile before it is built, with its label section (labels added there are
  // written too).
  std::function<void(Tile_t&, LabelSection_t&)> adjust;
};

struct BuiltStreets_t {
  Built_t built;
  std::vector<uint32_t> labels;  // by street
  std::vector<uint32_t> links;   // link offsets, by link
  Bytes net;                     // the network sub-file
};

// The tile; links are laid out 200 a subdivision, each line two points long.
BuiltStreets_t BuildStreetTile(StreetTile_t const& tile);

// A range of odd numbers on the first side and even ones on the second.
inline Range_t OddEven(int32_t a0, int32_t a1, int32_t b0, int32_t b1) {
  Range_t r;
  r.parity[0] = 2, r.first[0] = a0, r.last[0] = a1;
  r.parity[1] = 1, r.first[1] = b0, r.last[1] = b1;
  return r;
}

// A small street tile for seeds: two streets of one name and a third, a link without
// address data, a secondary range.
StreetTile_t SampleStreetTile();

}  // namespace tlx::mapbuild::adr
