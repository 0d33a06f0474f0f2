// The test writer of search indexes ("TALVEX MDR"): the header with its gated descriptors,
// and the tables of maps, countries, states, their lists and spellings, cities, streets,
// localities, features with their header, group and label tables, postal codes and
// postal-code finders, laid out as the index readers expect them, with a plain label area.
// Field widths follow from the table counts as the index defines them. Test support only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tlx::mapbuild::mdr {

using Bytes = std::vector<uint8_t>;

// One descriptor's table: its bytes and what the descriptor says of them. size 0 means the
// byte count of data (bit tables set size and recSize in bits).
struct Table_t {
  Bytes data;
  uint32_t recSize = 0;
  uint32_t flags = 0;
  uint32_t size = 0;
  uint32_t extra[2] = {0, 0};
};

// A land-survey descriptor.
struct Survey_t {
  uint32_t ofs = 0, count = 0;
  uint16_t recBits = 0;
  uint32_t flags = 0;
};

// The file as descriptors over raw tables. Tables are laid out after the header in the
// order of their header offsets; a table left out has an all-zero descriptor.
struct File_t {
  uint16_t headerLength = 772;
  std::string tag = "TALVEX MDR";
  uint16_t version = 1;
  uint16_t codePage = 1252, sortId1 = 0, sortId2 = 0;
  std::map<uint32_t, Table_t> tables;  // by descriptor offset (29 to 764)
  std::map<uint32_t, uint32_t> words;  // u32 fields at 616, 640, 728 (620 and 704 are set from the strings)
  std::string delims;                  // the word delimiter string, none when empty
  std::string bloomDelims;             // the Bloom filter delimiter string, none when empty
  bool surveys = false;                // write a land-survey sub-header
  uint16_t surveyLength = 72;          // its length word
  Survey_t survey[5];
  // The five tables' bytes, placed after the sub-header; a table given here gets its offset
  // set there.
  std::vector<Bytes> surveyData;
};

// Bit records of fixed size: each record's fields (value, bits) in order, least significant
// bit of each byte first, every record padded to recBits.
using BitFields_t = std::vector<std::pair<uint64_t, unsigned>>;
Bytes BitRecords(std::vector<BitFields_t> const& records, unsigned recBits);

Bytes Build(File_t const& file);

// The records of a product's index, as the readers unpack them. Labels are index label
// offsets into the label area (Product_t::Label), mapLabel fields offsets into a map's labels.
struct Country_t { uint32_t map = 1, number = 0, label = 0; };
struct State_t { uint32_t map = 1, number = 0, country = 0, label = 0; };
struct CountryList_t { uint32_t map = 1, number = 0, mapLabel = 0; };
struct StateList_t { uint32_t map = 1, number = 0, country = 0, mapLabel = 0; };
struct Spelling_t {
  uint32_t list = 0, label = 0, locality = 0, base = 0, cityFirst = 0, stateFirst = 0;
  uint32_t accPos = 0, accHeader = 0;
  bool isBase = true, everyLanguage = true;
  uint8_t language = 0;
  uint32_t finder = 0, locality2 = 0, addressFormat = 0;
  uint64_t content = 0;
};
struct City_t {
  uint32_t map = 1, number = 0, mapLabel = 0, region = 0, label = 0xFFFFFFFF;
  bool flagged = false;
  uint32_t locality = 0, localityPos = 0, regionSpelling = 0, base = 0;
  bool isBase = true, flag6 = true;
  uint8_t value = 0;
  uint32_t addressFormat = 0;
};
// A street or a full locality record (combined field: flag, low k bits, the rest).
struct Street_t {
  uint32_t map = 1, mapLabel = 0, label = 0xFFFFFFFF;
  uint8_t byte = 0;
  bool flag = false;
  uint32_t low = 0, high = 0;
};
// A compact locality record.
struct CompactLocality_t { uint32_t street = 0; uint8_t flags = 0; };
struct Feature_t {
  uint32_t map = 1, point = 0, mapLabel = 0, city = 0, label = 0xFFFFFFFF;
  bool flag7 = true, flag6 = true;
  uint8_t value = 0;
  uint32_t next = 0, further = 0;
  uint32_t indirect = 0;  // 1-based feature label record instead of mapLabel and feature byte
};
struct FeatureLabel_t { uint32_t mapLabel = 0; bool flag7 = true, flag6 = true; uint8_t value = 0; };
struct FeatureType_t { uint8_t type = 0; uint32_t firstGroup = 0; };
struct FeatureGroup_t { uint8_t subtype = 0; uint32_t feature = 0; bool flag = false; };
struct PostalCode_t { uint32_t map = 1, number = 0, label = 0xFFFFFFFF; };
struct Finder_t { uint32_t block = 0; uint8_t value = 0; uint32_t label = 0xFFFFFFFF; bool flag = false; };
struct FinderBlock_t { uint32_t map = 1, value = 0, region = 0; };

// An acceleration table: entries (header bit 0) or blocks (bit 15, the blocks' bytes in
// blocks, each made by AccelEntries with its own header word).
struct AccelEntry_t { std::string prefix; uint32_t record = 0; };
struct AccelTable_t {
  uint16_t header = 0;
  uint16_t second = 0;
  std::vector<AccelEntry_t> entries;
  Bytes blocks;
};
// The entries in the layout of a header word: prefix (NUL-padded), record number, padding.
Bytes AccelEntries(uint16_t header, std::vector<AccelEntry_t> const& entries);
// The header word of entries with prefixes of that length and numbers of that width.
constexpr uint16_t AccelHeader(unsigned prefix, unsigned width, unsigned padding = 0) {
  return static_cast<uint16_t>(1u | ((width - 1) << 1) | ((prefix + width + padding - 2) << 3) | ((prefix - 1) << 8));
}

struct Product_t {
  std::vector<uint32_t> mapIds;  // ascending
  std::vector<Country_t> countries;
  std::vector<State_t> states;
  std::vector<CountryList_t> countryLists;
  std::vector<StateList_t> stateLists;
  uint32_t countrySpellingFlags = 0x1, stateSpellingFlags = 0x1;
  std::vector<Spelling_t> countrySpellings, stateSpellings;
  uint16_t countryCitySize = 2, countryStateSize = 2, stateCitySize = 2;
  std::vector<uint32_t> countryCities, countryStates, stateCities;
  uint32_t cityFlags = 0;
  std::vector<City_t> cities;
  uint32_t streetFlags = 0;
  std::vector<Street_t> streets;
  // Localities: full records, or with a compact flag compact records of the given size.
  uint32_t cityLocalityFlags = 0, stateLocalityFlags = 0, countryLocalityFlags = 0;
  uint16_t compactSize = 3;
  std::vector<Street_t> cityLocalities, stateLocalities, countryLocalities;
  std::vector<CompactLocality_t> compactCityLocalities, compactStateLocalities, compactCountryLocalities;
  uint32_t featureFlags = 0;
  std::vector<Feature_t> features;
  std::vector<FeatureLabel_t> featureLabels;
  uint16_t featureTypeSize = 3;
  std::vector<FeatureType_t> featureTypes;
  std::vector<FeatureGroup_t> featureGroups;
  uint32_t postalCodeFlags = 0;
  std::vector<PostalCode_t> postalCodes;
  uint32_t finderFlags = 0, finderBlockFlags = 0;
  std::vector<Finder_t> finders;
  std::vector<FinderBlock_t> finderBlocks;
  uint8_t stateFinderBits = 0, countryFinderBits = 0;
  std::vector<uint32_t> stateFinders, countryFinders;
  uint32_t addressFormats = 0;  // records of 4 zero bytes
  uint32_t zoneFlags = 0;
  std::vector<std::pair<uint32_t, uint32_t>> zones;  // (Z & 1 field, Z & 2 field)
  std::vector<std::string> names;  // the label area's texts, NUL-terminated in this order
  std::vector<AccelTable_t> accel;
  uint8_t labelCoding = 0;         // 0 plain, 1 Huffman-coded over the names' bytes
  std::string delims;              // the word delimiter string, none when empty
  uint16_t headerLength = 772;

  // The offset of the n-th name (0-based) in the label area.
  uint32_t Label(std::size_t n) const;
};

// The offsets of the names in the label area as the coding lays them out.
std::vector<uint32_t> LabelOffsets(Product_t const& product);

// The file of a product: every table filled from its records.
File_t Layout(Product_t const& product);
Bytes Build(Product_t const& product);

// The bytes needed for a record number of a table of count records (1 for 0).
unsigned RnumWidth(uint64_t count);

// The sample product of the index tests: three maps, about 50 names.
Product_t SampleProduct();
// Sample index files for fuzz seeds.
std::vector<Bytes> SampleFiles();

// The index of a product whose map-id table also locates every map's record-number block:
// records of recordSize bytes (8: map id and block offset; 12 or more: also an extension
// block offset), map-id flags with bit 0 set, and after the tables, per map, the block (the
// offsets and counts of the map's lists of feature, street, city, postal-code, city-,
// state- and country-locality and postal-code finder record numbers) followed by those
// lists, each ascending, in the width the table's record count needs. A record belongs to
// the map its map field names (compact localities: their street's map; finders: their
// block's map).
Bytes BuildWithRecordNumbers(Product_t const& product, uint16_t recordSize = 8);

// A map family's index over maps 1 .. maps (ids 70001 ...), built for trimming: one country
// "LANDIA" on every map, states of consecutive map ranges, per map cities (one of them also
// on the next map: a city cut by a map border), streets, postal codes and points of interest
// in two feature types, with the state and country alpha and spelling tables and the
// state-city, country-city and country-state tables. Every table is sorted by name as an
// index is. At maps = 4 with 2 states: 5 cities, 20 streets, 30 points of interest.
Product_t TrimSchema(uint32_t maps, uint32_t states);
// The streets of every map of the schema and where their names lie in the map's own label
// data: a trimmed index keeps only these map labels, so the tiles of the schema's maps must
// hold street k's name at TrimSchemaMapLabel(k).
constexpr uint32_t kTrimSchemaStreets = 5;

// The schema in the source form of the second layout: state tables and no country alpha,
// spelling or cross tables (countries false), or the reverse; the region's localities
// compact, one block a spelling over its maps' streets; city localities compact, naming
// those localities; each city record that starts a run of one name in one region marked
// (bit 23 of its map label).
Product_t SecondLayoutSchema(uint32_t maps, uint32_t states, bool countries);
// BuildWithRecordNumbers with the second layout's map-id flag (bit 1) and the locality flag
// (0x800) of the missing state or country tables.
Bytes BuildSecondLayout(Product_t const& product);
constexpr uint32_t TrimSchemaMapLabel(uint32_t k) { return 0x200 + 16 * k; }
std::string TrimSchemaStreetName(uint32_t k);

}  // namespace tlx::mapbuild::mdr
