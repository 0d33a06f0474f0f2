// The time-zone map strategy registered once in a test process, as start-up registers it
// (start-up itself also builds the menus, which some tests of this program must see built
// first by themselves).
#pragma once

#include <mutex>

#include "GLO_AutoPtr.h"
#include "MPL_MapsDataFactory.h"
#include "MPL_TimeZoneMapStrategy.h"

namespace mpl_time_zone_start_up {

inline void RegisterTimeZoneMapStrategy() {
  static std::once_flag once;
  std::call_once(once, [] {
    glo::AutoPtr<mpl::OpenTimeZoneMapStrategyIntf_t> strategy(new mpl::OpenTimeZoneMapStrategy_t);
    mpl::MapsDataFactory().AddOpenTimeZoneMapStrategy(strategy);
  });
}

}  // namespace mpl_time_zone_start_up
