// A router of the builders' reports on the test's own thread: every report does nothing
// until a test overrides it. Header-only.
#pragma once

#include <string>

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

}  // namespace art::test
