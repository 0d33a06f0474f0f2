// A builder base that calculates nothing, for tests that drive its callbacks themselves, and
// the map units of a routing graph's link length in metres, rounded to the nearest.
// Header-only.
#pragma once

#include <cstdint>

#include "ART_AutoRouteBuilderBase.h"
#include "THR_Cancel.h"

namespace art::test {

struct NoCalculationBuilder_t : AutoRouteBuilderBase_t {
  using AutoRouteBuilderBase_t::AutoRouteBuilderBase_t;
  void Calculate(thr::CancelRequested_t&) override {}
};

inline uint64_t Metres(uint32_t units) { return ((uint64_t{units} * 40076594u >> 31) + 1) >> 1; }

}  // namespace art::test
