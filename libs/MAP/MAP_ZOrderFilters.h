// The drawing orders of map areas and lines: per kind of tile (ordinary map, marine chart,
// fishing chart) a list of inclusive filters, lowest layer first. A feature belongs to the
// layer of every entry that passes its type and subtype. Shared, read-only lists made on
// first use; callers that change a list copy it.
#pragma once

#include <vector>

#include "MPL_Filter.h"

namespace map {

std::vector<mpl::Filter_t> const& DefaultAreaZOrderFilters();
std::vector<mpl::Filter_t> const& DefaultLineZOrderFilters();
std::vector<mpl::Filter_t> const& MarineAreaZOrderFilters();
std::vector<mpl::Filter_t> const& MarineLineZOrderFilters();
std::vector<mpl::Filter_t> const& FishingAreaZOrderFilters();
std::vector<mpl::Filter_t> const& FishingLineZOrderFilters();

}  // namespace map
