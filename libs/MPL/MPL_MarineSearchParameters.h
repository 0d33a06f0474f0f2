// The category menu of the marine configuration: the outdoor menu with its marine and other
// groups replaced by marine versions, and the offshore services, inland services and marine
// lines added.
#pragma once

#include "MPL_OutdoorSearchParameters.h"

namespace mpl {

class MarineSearchParameters_t : public OutdoorSearchParameters_t {
 public:
  // The outdoor entries without 226 and 234, and the five marine groups: 27 entries.
  MarineSearchParameters_t();
  ~MarineSearchParameters_t() override;
};

}  // namespace mpl
