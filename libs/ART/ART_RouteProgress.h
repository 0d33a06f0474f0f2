// The progress reporter of a route calculation: turns completed segments and the share of
// the engine's search into a percentage for the router, reported only in steps of more
// than 2 (and at 100), and polls the cancel test.
#pragma once

#include <cstdint>
#include <string>

#include "ART_AutoRouteBuilderBase.h"
#include "GDB_Route.h"

namespace art {

class AutoRouteBuilderBase_t::Progress_t {
 public:
  // Over the legs between two vias: the search takes 70 percent of each leg.
  Progress_t(AutoRouterImplIntf_t& router, thr::CancelRequested_t& cancel, gdb::Route_t const& route,
             gdb::Route_t::const_via_iterator first, gdb::Route_t::const_via_iterator last);
  // Over every point of the route (vias and nodes), all of it calculation.
  Progress_t(AutoRouterImplIntf_t& router, thr::CancelRequested_t& cancel, gdb::Route_t const& route);

  bool CancelRequested() const;
  void SegmentCompleted();
  void ReportProgress(unsigned percent);
  void CalculationPercentage(unsigned percent);
  void ProcessingPercentage(unsigned percent);
  void StatusText(std::wstring const& text);

 private:
  AutoRouterImplIntf_t& mRouter;
  thr::CancelRequested_t& mCancel;
  uint32_t mSegments = 0;
  uint32_t mCompleted = 0;
  uint32_t mShare = 100;
  uint32_t mBase = 0;
  uint32_t mLast = 0;
};

}  // namespace art
