// The category menu of the outdoor configuration: cities, all points of interest, the
// point groups with their subtypes, the land-survey group, banks and hospitals, and the
// line entries of the map display settings.
#pragma once

#include "MPL_SearchParameters.h"

namespace mpl {

class OutdoorSearchParameters_t : public MdbSearchParameters_t {
 public:
  // Fills the root with the 24 first-level entries; their static nodes are built on the
  // first construction and shared by every later one.
  OutdoorSearchParameters_t();
  ~OutdoorSearchParameters_t() override;
};

}  // namespace mpl
