// The street half of the test writer of search indexes: street occurrences laid out as the
// index keeps them, sorted by body (the name without its prefix), the caller's order kept
// within a body group, with one index label per distinct name, run-start marks on the first
// entry of each run of identical names, body-group start marks and the prefix and suffix
// codes in the combined field; the street lists of cities, states and countries in their
// locality tables; the locality index; and generated products of many names. Test support.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TLX_SearchIndex.h"

namespace tlx::mapbuild::mdr {

// One occurrence of a street in one map.
struct StreetEntry_t {
  std::string name;     // the full name
  uint8_t prefix = 0;   // its leading bytes that are not part of the body
  uint32_t map = 1;
  uint32_t prefixCode = 0, suffixCode = 0;
  uint32_t city = 0;     // the index city whose list holds it (1-based), 0 none
  uint32_t state = 0;    // the state spelling whose list holds it, 0 none
  uint32_t country = 0;  // the country spelling whose list holds it, 0 none
};

struct StreetLayout_t {
  bool runMarks = true;           // street table and locality tables carry run-start marks
  unsigned combinedBytes = 2;     // width of the combined field, 0 none
  unsigned prefixBits = 3;        // k
  unsigned localityIndexKey = 0;  // key bytes of the locality index, 0 none
  unsigned accelPrefix = 0;       // prefix length of an acceleration table over the streets, 0 none
};

// What the layout made: the entries in list order, and each list's entry numbers.
struct StreetTables_t {
  std::vector<StreetEntry_t> streets;  // the street table's order
  std::vector<uint32_t> cityList, stateList, countryList;  // street numbers (1-based) per locality entry
  std::vector<std::string> localityKeys;                   // the locality index's keys
  std::vector<uint32_t> localityFirst;                     // their first streets
};

// Sorts the entries and fills the product's streets, locality tables, the first list record
// of its cities (city flags get 0x100) and spellings (their flags get 0x2) and names.
StreetTables_t AddStreets(Product_t& product, std::vector<StreetEntry_t> entries, StreetLayout_t const& layout);
// The index file of such a product, with its locality index when the layout asks for one.
Bytes BuildStreets(Product_t const& product, StreetTables_t const& tables, StreetLayout_t const& layout);

// A product of count generated street names (pronounceable words, some repeated in several
// maps) over maps maps, deterministic for a seed; the names in sorted order are returned.
Product_t GeneratedStreetProduct(uint32_t count, uint32_t maps, uint32_t seed, StreetLayout_t const& layout,
                                 StreetTables_t* tables);

// Sample index files with street lists for fuzz seeds: generated names in the layouts above,
// with city, state and country lists.
std::vector<Bytes> StreetSampleFiles();

}  // namespace tlx::mapbuild::mdr
