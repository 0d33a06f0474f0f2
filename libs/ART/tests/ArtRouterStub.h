// A router of the builders' reports on the test's own thread: every report does nothing
// until a test overrides it; and a router that records the reports and keeps the completed
// route. Header-only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ART_RouteWaypoints.h"
#include "GDB_Route.h"

#include "ART_AutoRouterImpl.h"

namespace art::test {

struct RouterStub_t : AutoRouterImplIntf_t {
  void Cancel() override {}
  void Push(thr::Stack_t&) const override {}
  void Pop(thr::Stack_t&) override {}
  void RegisterartAutoRouteWorker(glo::SmartPtr_t<AutoRouteWorkerIntf_t>&) override {}
  void SegmentChanged(std::wstring const&) override {}
  void ProgressChanged(unsigned int const&) override {}
  void RouteCompleted(void* const&, void* const&) override {}
  void RouteCancelled(std::wstring const&) override {}
  void RouteError(glo::Exception_t const&) override {}
};

// The reports of one request, in order, and the route and waypoints of the completed one.
struct RecordingRouter_t : RouterStub_t {
  std::vector<std::wstring> events;
  std::unique_ptr<gdb::Route_t> route;
  std::unique_ptr<RouteWaypoints_t> waypoints;
  void SegmentChanged(std::wstring const& text) override { events.push_back(L"segment " + text); }
  void RouteCompleted(void* const& r, void* const& w) override {
    events.push_back(L"completed");
    route.reset(static_cast<gdb::Route_t*>(r));
    waypoints.reset(static_cast<RouteWaypoints_t*>(w));
  }
  void RouteCancelled(std::wstring const& reason) override { events.push_back(L"cancelled " + reason); }
  void RouteError(glo::Exception_t const& error) override { events.push_back(L"error " + error.Message()); }
  // The segment reports that name a leg ("... to ...").
  std::size_t Segments() const {
    std::size_t n = 0;
    for (auto const& e : events) n += e.rfind(L"segment ", 0) == 0 && e.find(L" to ") != std::wstring::npos;
    return n;
  }
};

}  // namespace art::test
