// The progress reporter: steps of more than 2, the cap at 100, segment and calculation
// shares, status texts and the cancel test, reported to a stand-in router.
#include <gtest/gtest.h>

#include <iterator>

#include "ART_AutoRouterImpl.h"
#include "ArtRouterStub.h"
#include "ART_RouteProgress.h"
#include "GDB_Path.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_WaypointId.h"
#include "THR_Cancel.h"

namespace art::routeprogresstest {

struct Router_t : test::RouterStub_t {
  std::vector<unsigned> reported;
  std::vector<std::wstring> texts;
  void SegmentChanged(std::wstring const& text) override { texts.push_back(text); }
  void ProgressChanged(unsigned const& percent) override { reported.push_back(percent); }
};

gdb::Route_t Vias(int count) {
  gdb::Route_t route;
  for (int i = 0; i < count; ++i)
    route.push_back(gdb::RouteWaypoint_t(gdb::WaypointId_t(gdb::Name_t(std::wstring(1, L'a' + i))), gdb::Path_t()),
                    gdb::Path_t(), false);
  return route;
}

TEST(ArtRouteProgress, ReportsStepsAboveTwoAndCapsAt100) {
  gdb::Route_t const route = Vias(2);
  Router_t router;
  thr::CancelRequestedFunctor_t cancel;
  AutoRouteBuilderBase_t::Progress_t progress(router, cancel, route);
  progress.ReportProgress(40);
  progress.ReportProgress(42);  // not more than 2 away
  progress.ReportProgress(43);
  progress.ReportProgress(45);
  progress.ReportProgress(99);
  progress.ReportProgress(100);  // 100 always, once
  progress.ReportProgress(100);
  progress.ReportProgress(101);
  EXPECT_EQ(router.reported, (std::vector<unsigned>{40, 43, 99, 100}));

  Router_t capped;
  AutoRouteBuilderBase_t::Progress_t over(capped, cancel, route);
  over.ReportProgress(101);
  EXPECT_EQ(capped.reported, (std::vector<unsigned>{100}));

  EXPECT_FALSE(progress.CancelRequested());
  cancel.Set();
  EXPECT_TRUE(progress.CancelRequested());
  progress.StatusText(L"a to b");
  EXPECT_EQ(router.texts, (std::vector<std::wstring>{L"a to b"}));
}

TEST(ArtRouteProgress, SharesOfSegmentsAndCalculation) {
  gdb::Route_t const route = Vias(5);
  thr::CancelRequestedFunctor_t cancel;
  // Legs between the second via and the route's end: three legs, 70 percent search each.
  Router_t router;
  AutoRouteBuilderBase_t::Progress_t legs(router, cancel, route, std::next(route.via_begin()), route.via_end());
  legs.CalculationPercentage(50);   // 0 + 50 × 70 / 100 / 3 = 11
  legs.ProcessingPercentage(50);    // 0 + (70 + 15) / 3 = 28
  legs.SegmentCompleted();          // 33
  legs.CalculationPercentage(100);  // 33 + 23 = 56
  legs.SegmentCompleted();          // 66
  legs.SegmentCompleted();          // 100
  EXPECT_EQ(router.reported, (std::vector<unsigned>{11, 28, 33, 56, 66, 100}));

  // Two vias not at the end: two legs.
  Router_t inner;
  AutoRouteBuilderBase_t::Progress_t two(inner, cancel, route, route.via_begin(), std::next(route.via_begin(), 2));
  two.SegmentCompleted();
  EXPECT_EQ(inner.reported, (std::vector<unsigned>{50}));

  // The whole route: one segment per point, all calculation.
  Router_t whole;
  AutoRouteBuilderBase_t::Progress_t all(whole, cancel, route);
  all.CalculationPercentage(50);  // 50 / 5 = 10
  all.SegmentCompleted();         // 20
  EXPECT_EQ(whole.reported, (std::vector<unsigned>{10, 20}));
}

}  // namespace art::routeprogresstest
