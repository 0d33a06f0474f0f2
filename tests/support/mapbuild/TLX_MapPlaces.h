// The LBL tables that name a tile's places and hold its photos, for built tiles: countries
// (table 1), regions (table 2), cities (table 3) with their optional language fields and
// chains of records of one place in several languages, the country-information section
// (record 28) and the region ISO-code section (record 37) the records refer to, the postal
// codes (table 7) with their finder section (record 23), and the photo index (table 27)
// with the photos' data. Test support only.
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
  uint32_t info = 0;     // 1 + the index of its country-information record, 0 none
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
  uint32_t iso = 0;  // region ISO-code record number, 0 none (written when the tile has codes)
};

// A record of the country-information section, bit-packed least significant bit first:
// flag byte, 4 bits, 22 bits, 3 bits, 16 bits, then (with countByte) the count byte and one
// language entry (8 and 4 bits), then the values the section's presence flags announce
// (24, 16 and 10 bits); padded to whole bytes.
struct CountryInfo_t {
  uint8_t value4 = 0, value3 = 0;
  uint32_t value22 = 0;
  uint16_t value16 = 0;
  std::optional<uint8_t> countByte;  // c + 1 language entries (255 none); sets flag bit 0
  uint8_t language = 0, languageValue = 0;
  uint32_t value24 = 0;
  uint16_t value16b = 0, value10 = 0;
};

struct PlaceTables_t {
  std::vector<Country_t> countries;
  std::vector<Region_t> regions;
  std::vector<City_t> cities;
  bool languages = false;  // the records carry language fields (and chain positions, for cities)
  bool pointCities = true;  // the city table's flags allow cities that are map points
  // Country-information records (countries then carry references), presence flags of the
  // optional values (bits 0-2) and, when larger, the section's size (zero-padded).
  std::vector<CountryInfo_t> countryInfo;
  uint8_t countryInfoPresence = 0;
  uint32_t countryInfoSize = 0;
  // Region ISO codes (24-bit values; cities then carry ISO references) and their record size.
  std::vector<uint32_t> isoCodes;
  uint16_t isoRecordSize = 3;
};

// Where the sections' records went.
struct PlaceLayout_t {
  std::vector<uint32_t> countryInfoOffsets;  // of each country-information record
};

// Writes the three tables into the tile's LBL tables 1 to 3 with their flags, and the
// side sections the records refer to (raising the LBL header length to reach them).
PlaceLayout_t AddPlaceTables(Tile_t& tile, PlaceTables_t const& places);

// One entry of a postal-code finder record: its trailing characters (of the 6-bit label
// alphabet's first row), its position in 24-bit map units, and for an extended block its
// items (payloads) and values.
struct FinderEntry_t {
  std::string suffix;
  int32_t lon = 0, lat = 0;
  std::vector<Bytes> items;       // at least one when values A, B or offsets are written
  uint32_t valueA = 0, valueB = 0;  // 22 bits each
  int32_t offsetLon = 0, offsetLat = 0;
};

struct FinderRecord_t {
  bool flag = false;
  uint32_t postalCode = 1;  // the postal-code record (from 1) whose name the codes share
  std::vector<FinderEntry_t> entries;
  // The sign mode of each axis: a fixed sign for every delta when all deltas agree (and
  // fixedSigns), else a sign bit per non-zero delta.
  bool fixedSigns = true;
  uint32_t extended24 = 0;  // the extended block's leading 24 bits
};

// The finder section: flags as the tile header stores them (the Huffman table number and
// k are filled in), its records, and the postal codes (labels) of table 7.
struct FinderSection_t {
  uint8_t suffixChars = 1;   // k
  uint32_t extraFlags = 0;   // bits 6-13 of the flags
  std::vector<uint32_t> postalCodes;
  std::vector<FinderRecord_t> records;
};

// Writes table 7, the finder section (record 23) and the section's Huffman table, which is
// appended to the tile's table list as number tableNumber (the count of tables already
// there, at most 7). Returns each record's offset in the section.
std::vector<uint32_t> AddPostalCodeFinder(Tile_t& tile, FinderSection_t const& finder, uint8_t tableNumber = 0);

// A prefecture or a city of a prefecture: its labels (A shown, B searched), its first child
// (or, with sharesWith, the record of its own table whose children it uses: label A then has
// bit 23) and its sort-key block, the children's offsets from the first child in name order.
struct JpnParent_t {
  uint32_t labelA = 0, labelB = 0;
  uint32_t firstChild = 0;
  uint32_t sharesWith = 0;
  std::vector<uint32_t> sortKeys;
};

struct JpnHousingArea_t {
  uint32_t labelA = 0, labelB = 0;
  uint32_t coord1 = 0, coord2 = 0;  // 24-bit map units
};

// A table's layout: which labels its records carry, the width of a parent's sort-key block
// offset (0 none), and further flag bits as given.
struct JpnLayout_t {
  bool labelA = true, labelB = true;
  uint8_t keyOffsetBytes = 0;
  bool coordinates = true;  // housing areas
  uint32_t extraFlags = 0;
};

struct JapanTables_t {
  std::vector<JpnParent_t> prefectures, cities;
  std::vector<JpnHousingArea_t> areas;
  JpnLayout_t prefectureLayout, cityLayout, areaLayout;
};

// Writes LBL tables 16 to 18 and the sort-key areas 24 (the prefectures' blocks) and 25
// (the cities' blocks), each block's entries as wide as the parent's child range needs.
void AddJapaneseTables(Tile_t& tile, JapanTables_t const& tables);

struct Photo_t {
  Bytes first;
  std::optional<Bytes> second;     // a second blob (every photo then has one)
  std::optional<uint32_t> related; // a related photo number (every photo then has one; 0xFFFFFFFF none)
};

// Writes the photo index into LBL table 27 and the photos' data after it.
void AddPhotoTable(Tile_t& tile, std::vector<Photo_t> const& photos);

}  // namespace tlx::mapbuild

namespace tlx::mapbuild {

// A tile "PLACES" with every place section: countries, regions and cities in language
// chains with point cities, country-information records, region ISO codes and a postal-code
// finder with extended blocks (record offsets kept), and Japanese prefectures, cities and
// housing areas with sort keys and a prefecture sharing another's cities. For seeds and
// fuzz targets.
struct PlacesSample_t {
  Tile_t tile;
  std::vector<uint32_t> finderRecords;
};
PlacesSample_t SamplePlacesTile();

}  // namespace tlx::mapbuild
