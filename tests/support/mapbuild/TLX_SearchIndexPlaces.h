// Search index products for the place searches: cities of five maps in two states with
// runs of identical places, marked and street-less cities, cities of other languages, the
// state and country city tables, postal codes present in several maps and postal-code
// finders with their state and country lists. The name order is fixed by construction and
// listed below, so tests can state expected sequences. Test support only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TLX_SearchIndex.h"

namespace tlx::mapbuild::mdr {

// Cities (1-based, name order; state N north, S south):
//   1 AMBER m1 N            2-6 BROOK m1-m5 N (one place)   7 BROOK m2 S
//   8 CEDAR m1 S (marked)   9 CEDARVILLE m3 N (no streets)  10 DUNE m2 N (language 0)
//   11 ELM m4 N (the user's language only)   12 FERN m5 S (another language only)
//   13-14 GLEN m1, m3 S (one place)   15 HARBOR m2 N (a base city of language 0)   16 IVY m5 N
// With leading > 0, that many cities "AA000", "AA001", ... (more digits above 1,000 cities)
// of map 1, state N come first and
// every number above moves by it.
// Postal codes: 10115 in maps 1-4, 20095 m2, 30159 m5, 40210 m1 and m3.
// Finders: 1 AMBER (N), 2 BAY (S), 3 CEDAR (N), 4 HAVEN (S); state spellings 1 NORTH and 2
// SOUTH, country spelling 1 ATLANTIS. language is the user's language (ELM's).
// accel adds an acceleration table of one-letter prefixes over the cities.
Product_t PlacesProduct(uint8_t language, uint32_t leading = 0, bool accel = false);

// The names of the cities in PlacesProduct's order.
std::vector<std::string> PlaceNames(uint32_t leading = 0);

}  // namespace tlx::mapbuild::mdr
