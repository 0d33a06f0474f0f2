// The process-wide entry to automatic routing: callers hand it a range of a route's vias,
// it has the legs calculated over the roads on a worker thread and writes the result back
// on the calling thread; the installed display sees the progress and the outcome.
//
// One calculation runs at a time: a request that arrives while one runs waits in a queue
// and is sent when the running one has given its final report, so that every final report
// reaches its own request's display and completion. A request for a route whose own
// calculation is running or waiting makes that one stale: the running one's result, which
// was calculated on the route as it was before the edit, is not written back, and one
// waiting request recalculates the vias of both. Vias that an edit moved to other indexes
// (a via inserted or removed before them) cannot be told apart any more: the request then
// covers the whole route.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <vector>

#include "GDB_Route.h"
#include "GDB_WaypointId.h"
#include "GLO_AutoPtr.h"

namespace gdb {
class Database_t;
}

namespace art {

class AutoRouterImpl_t;
class RouteCompletionIntf_t;
class RouteDisplayIntf_t;

class AutoRouteManager_t {
 public:
  AutoRouteManager_t();
  ~AutoRouteManager_t();
  AutoRouteManager_t(AutoRouteManager_t const&) = delete;
  AutoRouteManager_t& operator=(AutoRouteManager_t const&) = delete;

  // Installs the display (owned from now on), replacing the one before.
  void SetDisplay(glo::AutoPtr<RouteDisplayIntf_t> display);
  RouteDisplayIntf_t* Display() const { return mDisplay.get(); }

  // Starts a calculation of the legs between the vias `first` and `last` of the route over
  // the maps of the product; returns at once. Without an installed display a broken
  // precondition. The completion, its route and its database must stay alive until the
  // calculation's final report has arrived (or until AbortRouting/Shutdown).
  void CalculateRoute(RouteCompletionIntf_t& completion, gdb::Route_t& route, gdb::Database_t& db,
                      gdb::Route_t::via_iterator first, gdb::Route_t::via_iterator last, unsigned int productId);
  // Asks the running calculation to stop and drops the requests that wait.
  void AbortRouting();
  // Gives up the calculations whose result would go to the completion: its waiting
  // requests are dropped and a running one is aborted (a completion that goes away first).
  void Forget(RouteCompletionIntf_t const& completion);
  // Stops and destroys the worker link and the display, and waits up to `bound` until the
  // worker thread has ended (a calculation ends at its next check for a cancel), so that
  // nothing of it outlasts the caller's next steps (the process's exit). Answers whether it
  // ended; when not, says so in the system log. A second call does nothing and answers true.
  static constexpr std::chrono::milliseconds kShutdownBound{10000};
  bool Shutdown(std::chrono::milliseconds bound = kShutdownBound);

  // Whether a calculation whose result goes to the completion is running or waits.
  bool Pending(RouteCompletionIntf_t const& completion) const;

  AutoRouterImpl_t* Impl() const { return mImpl.get(); }
  // Requests that wait for the running one.
  std::size_t Waiting() const { return mQueue.size(); }

 private:
  struct Request_t {
    RouteCompletionIntf_t* completion = nullptr;
    gdb::Route_t* route = nullptr;
    gdb::Database_t* db = nullptr;
    std::size_t first = 0;
    std::size_t last = 0;
    unsigned int productId = 0;
    // The keys of the vias from first through last when the request was made: an edit that
    // inserted or removed vias before them moved them to other indexes.
    std::vector<gdb::WaypointId_t> keys;
  };
  class QueueDisplay_t;

  static void Record(Request_t& request);
  // The request over the whole route when its vias are no longer at its indexes.
  static void Refit(Request_t& request);
  void Send(Request_t request);
  void Idle();
  // Called by the queue's display after a final report: sends the next waiting request.
  void SendNext();

  std::unique_ptr<RouteDisplayIntf_t> mDisplay;
  std::unique_ptr<QueueDisplay_t> mQueueDisplay;
  std::unique_ptr<AutoRouterImpl_t> mImpl;
  std::deque<Request_t> mQueue;
  // The running request (no completion when none runs) and whether its result is stale.
  Request_t mRunning{};
  bool mStale = false;
};

// The manager, made on first use on the calling thread (the caller's thread of every
// calculation) and destroyed at process exit (shut down there unless it was before).
AutoRouteManager_t& AutoRouteManager();

}  // namespace art
