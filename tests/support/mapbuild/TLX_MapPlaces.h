// The LBL tables that name a tile's places and hold its photos, for built tiles: countries
// (table 1), regions (table 2), cities (table 3) with their optional language fields and
// chains of records of one place in several languages, and the photo index (table 27) with
// the photos' data. Test support only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "TLX_MapBuilder.h"

namespace tlx::mapbuild {

// Chain position of a record: 0 alone, 1 first of a chain, 2 inside it, 3 its last.
struct Country_t {
  uint32_t label = 0;
  uint8_t chain = 0;
  uint8_t language = 0;  // written when the table carries language bytes
};

struct Region_t {
  uint16_t country = 0;
  uint32_t label = 0;
  uint8_t chain = 0;
  uint8_t language = 0;
};

struct City_t {
  uint32_t label = 0;              // a city that is not a map point
  std::optional<uint32_t> point;   // a city that is a map point: its location (bits 16-31 subdivision, 15 extended, 0-11 item)
  uint16_t parent = 0;             // region number, or with countryParent a country number
  bool countryParent = false;
  uint8_t chain = 0;
  uint8_t language = 0;
};

struct PlaceTables_t {
  std::vector<Country_t> countries;
  std::vector<Region_t> regions;
  std::vector<City_t> cities;
  bool languages = false;  // the records carry language fields (and chain positions, for cities)
};

// Writes the three tables into the tile's LBL tables 1 to 3 with their flags.
void AddPlaceTables(Tile_t& tile, PlaceTables_t const& places);

struct Photo_t {
  Bytes first;
  std::optional<Bytes> second;     // a second blob (every photo then has one)
  std::optional<uint32_t> related; // a related photo number (every photo then has one; 0xFFFFFFFF none)
};

// Writes the photo index into LBL table 27 and the photos' data after it.
void AddPhotoTable(Tile_t& tile, std::vector<Photo_t> const& photos);

}  // namespace tlx::mapbuild
