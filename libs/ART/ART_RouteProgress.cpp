/*
 * Turns finished segments and the engine's percentages into one overall percentage for the router.
 * Within a segment the search fills the first mShare percent and the processing the rest, on top
 * of the base set by the completed segments.
 */
#include "ART_RouteProgress.h"

#include <iterator>

#include "ART_AutoRouterImpl.h"
#include "BASE_Exception.h"
#include "BASE_System.h"
#include "THR_Cancel.h"
#include "WIN_SystemInfo.h"

namespace art {

AutoRouteBuilderBase_t::Progress_t::Progress_t(AutoRouterImplIntf_t& router, thr::CancelRequested_t& cancel,
                                               gdb::Route_t const& route, gdb::Route_t::const_via_iterator first,
                                               gdb::Route_t::const_via_iterator last)
    : mRouter(router), mCancel(cancel), mShare(70) {
  auto count = static_cast<uint32_t>(std::distance(first, last));
  // The route's last via starts no leg.
  if (last == route.via_end() && count > 0) --count;
  mSegments = count;
  // The percentages divide by mSegments, so the range must hold at least one leg.
  BASE_ASSERT(mSegments != 0);
}

AutoRouteBuilderBase_t::Progress_t::Progress_t(AutoRouterImplIntf_t& router, thr::CancelRequested_t& cancel,
                                               gdb::Route_t const& route)
    : mRouter(router), mCancel(cancel), mSegments(static_cast<uint32_t>(route.total_size())), mShare(100) {
  BASE_ASSERT(mSegments != 0);
}

bool AutoRouteBuilderBase_t::Progress_t::CancelRequested() const { return mCancel(); }

void AutoRouteBuilderBase_t::Progress_t::SegmentCompleted() {
  ++mCompleted;
  // Computed from the count, so rounding does not add up: three segments give 33, 66, 100.
  mBase = mCompleted * 100 / mSegments;
  ReportProgress(mBase);
}

void AutoRouteBuilderBase_t::Progress_t::CalculationPercentage(unsigned percent) {
  // With one of 4 segments done, a share of 70 and 50 percent: 25 + 35 / 4 = 33.
  ReportProgress(mBase + percent * mShare / 100 / mSegments);
}

void AutoRouteBuilderBase_t::Progress_t::ProcessingPercentage(unsigned percent) {
  // In the same segment at 50 percent: 25 + (70 + 15) / 4 = 46.
  ReportProgress(mBase + (mShare + (100 - mShare) * percent / 100) / mSegments);
}

void AutoRouteBuilderBase_t::Progress_t::ReportProgress(unsigned percent) {
  uint32_t p = percent;
  if (p > 100) {
    p = 100;
    if (!base::system::AppMetaData().IsRelease()) win::Log(std::string("Route progress incremented past 100%\n"));
  }
  // After 40, a 42 is dropped and a 43 goes out; 100 goes out even after 99, but not twice in a
  // row.
  uint32_t const change = p > mLast ? p - mLast : mLast - p;
  if (change > 2 || (p == 100 && mLast != 100)) {
    mRouter.ProgressChanged(p);
    mLast = p;
  }
}

void AutoRouteBuilderBase_t::Progress_t::StatusText(std::wstring const& text) { mRouter.SegmentChanged(text); }

}  // namespace art
