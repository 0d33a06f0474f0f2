// The worker's side of automatic routing: an object on a thread of its own that receives
// calculations from the caller's impl, runs the auto-route builder over the maps of a
// product and reports back through a proxy of the impl.
#pragma once

#include <cstdint>
#include <string>

#include "GDB_Route.h"
#include "GLO_AutoPtr.h"
#include "GLO_SmartPtr.h"
#include "THR_Object.h"

namespace gdb {
class RoutePreferencesIntf_t;
class RouteTrail_t;
}  // namespace gdb

namespace thr {
class ThreadEnd_t;
}

namespace art {

class AutoRouterImplIntf_t;
class RouteWaypoints_t;

class AutoRouteWorkerIntf_t : public thr::Interface_t {
 public:
  static constexpr thr::Function_t kCalculateRoute = 4;

  // Asynchronous. The route (a gdb::Route_t) and the waypoint copies (an
  // art::RouteWaypoints_t) pass with the call; the preferences (a
  // gdb::RoutePreferencesIntf_t) and the trail (a gdb::RouteTrail_t, may be null) are
  // only read. The vias are counted from 0; the last may be past the route's last via.
  virtual void CalculateRoute(void* const& route, void* const& waypoints, unsigned long const& firstVia,
                              unsigned long const& lastVia, void* const& preferences, unsigned int const& productId,
                              void* const& trail) = 0;
};

// One calculation as the worker hands it to the builder: the route copy and the waypoint
// set it owns, the vias between which legs are built, what it reads.
struct AutoRouteRequest_t {
  glo::AutoPtr<gdb::Route_t> route;
  glo::AutoPtr<RouteWaypoints_t> waypoints;
  gdb::Route_t::via_iterator first;
  gdb::Route_t::via_iterator last;
  gdb::RoutePreferencesIntf_t const* preferences = nullptr;
  gdb::RouteTrail_t const* trail = nullptr;
  unsigned int productId = 0;
};

class AutoRouteWorker_t : public AutoRouteWorkerIntf_t, public thr::Object_t {
 public:
  // What runs one calculation on the worker thread: by default the auto-route builder.
  // It reports through the router and, as its last word, completes or cancels; after a
  // cancel it reports nothing. Exceptions that leave it become reports.
  using Calculation_t = void (*)(AutoRouterImplIntf_t& router, AutoRouteRequest_t& request,
                                 thr::CancelRequested_t& cancel);

  explicit AutoRouteWorker_t(AutoRouterImplIntf_t& router);
  ~AutoRouteWorker_t() override;

  void Cancel() override;
  void Push(thr::Stack_t& stack) const override;
  // The worker is never popped: a broken precondition.
  void Pop(thr::Stack_t& stack) override;

  void CalculateRoute(void* const& route, void* const& waypoints, unsigned long const& firstVia,
                      unsigned long const& lastVia, void* const& preferences, unsigned int const& productId,
                      void* const& trail) override;

  // Starts the worker thread with the impl's address; the thread registers the worker
  // with the impl and serves it until the impl lets go. Answers the thread's end.
  static thr::ThreadEnd_t StartThread(AutoRouterImplIntf_t& impl);
  static void ThreadEntryPoint(thr::Stack_t& stack);

  // The calculation that workers run from now on: a routing double that a test installs
  // in place of the builder; null restores the builder.
  static void SetCalculation(Calculation_t calculation);

 private:
  AutoRouterImplIntf_t& mRouter;
};

// Dispatches the impl's messages to the worker on the worker thread.
class AutoRouteWorkerRef_t : public thr::LocalReference_t {
 public:
  explicit AutoRouteWorkerRef_t(AutoRouteWorker_t& worker);
  thr::ObjectId_t const& ObjectId() const override;
  void Call(thr::Function_t const& function, thr::Stack_t& stack) override;
  std::string Name() const override;

 private:
  AutoRouteWorker_t& mWorker;
};

// The impl's handle on the worker.
class AutoRouteWorkerProxy_t : public AutoRouteWorkerIntf_t, public thr::Proxy_t {
 public:
  void Cancel() override;
  void Push(thr::Stack_t& stack) const override;
  void Pop(thr::Stack_t& stack) override;

  void CalculateRoute(void* const& route, void* const& waypoints, unsigned long const& firstVia,
                      unsigned long const& lastVia, void* const& preferences, unsigned int const& productId,
                      void* const& trail) override;
};

// The builder's calculation (the worker's default).
void RunAutoRouteBuilder(AutoRouterImplIntf_t& router, AutoRouteRequest_t& request,
                         thr::CancelRequested_t& cancel);

}  // namespace art
