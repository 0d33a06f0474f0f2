// The parts of the search-index size estimate that both layouts share: the state and country
// tables scaled by the share of maps kept, and the tables estimated after the margin (token
// tables, postal-code finders, Japanese addresses, phone numbers).
#pragma once

#include <cstdint>

namespace mdr {

class Trimmer_t;

// Sets the trimmer's kept-map ratio (n of the source's maps) and returns the state and
// country tables' estimate.
uint64_t EstimateRegionTables(Trimmer_t& t, uint32_t n);
// The tables estimated after the margin, for n selected maps.
uint64_t EstimateTablesAfterMargin(Trimmer_t& t, uint32_t n);

}  // namespace mdr
