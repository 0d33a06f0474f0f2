#include "ART_AutoRouteManager.h"

#include <algorithm>
#include <iterator>

#include "ART_AutoRouterImpl.h"
#include "ART_RouteDisplay.h"
#include "BASE_System.h"

namespace art {

// Stands between the impl and the installed display: forwards every report (the final one
// of a stale request excepted) and, after a final one, sends the next waiting request.
class AutoRouteManager_t::QueueDisplay_t : public RouteDisplayIntf_t {
 public:
  explicit QueueDisplay_t(AutoRouteManager_t& manager) : mManager(manager) {}

  void RouteStarted() override {
    if (RouteDisplayIntf_t* display = mManager.Display()) display->RouteStarted();
  }
  void RouteCompleted() override {
    RouteDisplayIntf_t* display = mManager.Display();
    if (display != nullptr && !mManager.mStale) display->RouteCompleted();
    Ended();
  }
  void RouteCancelled(std::wstring const& reason) override {
    RouteDisplayIntf_t* display = mManager.Display();
    if (display != nullptr && !mManager.mStale) display->RouteCancelled(reason);
    Ended();
  }
  void RouteError(glo::Exception_t const& error) override {
    RouteDisplayIntf_t* display = mManager.Display();
    if (display != nullptr && !mManager.mStale) display->RouteError(error);
    Ended();
  }
  void ProgressChanged(unsigned int percent) override {
    if (RouteDisplayIntf_t* display = mManager.Display()) display->ProgressChanged(percent);
  }
  void SegmentChanged(std::wstring const& text) override {
    if (RouteDisplayIntf_t* display = mManager.Display()) display->SegmentChanged(text);
  }

 private:
  void Ended() {
    mManager.Idle();
    mManager.SendNext();
  }

  AutoRouteManager_t& mManager;
};

AutoRouteManager_t::AutoRouteManager_t()
    : mQueueDisplay(std::make_unique<QueueDisplay_t>(*this)), mImpl(std::make_unique<AutoRouterImpl_t>()) {}

AutoRouteManager_t::~AutoRouteManager_t() {
  try {
    Shutdown();
  } catch (...) {
    // A destructor does not throw: the worker's link goes with the impl all the same.
  }
}

void AutoRouteManager_t::SetDisplay(glo::AutoPtr<RouteDisplayIntf_t> display) { mDisplay.reset(display.release()); }

void AutoRouteManager_t::Idle() {
  mRunning = Request_t{};
  mStale = false;
}

void AutoRouteManager_t::CalculateRoute(RouteCompletionIntf_t& completion, gdb::Route_t& route, gdb::Database_t& db,
                                        gdb::Route_t::via_iterator first, gdb::Route_t::via_iterator last,
                                        unsigned int productId) {
  if (!mDisplay) ::base::except::Assert_t("libs/ART/impl/ART_AutoRouteManager", 63);
  if (!mImpl) return;
  std::size_t const firstVia = static_cast<std::size_t>(std::distance(route.via_begin(), first));
  std::size_t const lastVia = firstVia + static_cast<std::size_t>(std::distance(first, last));
  Request_t request{&completion, &route, &db, firstVia, lastVia, productId, {}};
  Record(request);
  if (mRunning.completion == nullptr) {
    Send(request);
    return;
  }
  // Earlier vias of one route are taken where the edits since left them: the merged range
  // is recorded again over the route as it is now.
  auto merge = [&request](Request_t earlier) {
    earlier.route = request.route;
    Refit(earlier);
    request.first = std::min(request.first, earlier.first);
    request.last = std::max(request.last, earlier.last);
    Record(request);
  };
  if (mRunning.completion == &completion) {
    // The running result no longer fits the route: it is dropped, and its vias are
    // calculated again with the new ones.
    mImpl->DropResult();
    mStale = true;
    merge(mRunning);
  }
  for (Request_t& waiting : mQueue) {
    if (waiting.completion != &completion) continue;
    merge(waiting);
    waiting = request;
    return;
  }
  mQueue.push_back(request);
}

void AutoRouteManager_t::Record(Request_t& request) {
  request.keys.clear();
  gdb::Route_t const& route = *request.route;
  auto via = route.Via(request.first);
  for (std::size_t i = request.first; i <= request.last && via != route.via_end(); ++i, ++via) {
    request.keys.push_back(via->via.WaypointId());
  }
}

void AutoRouteManager_t::Refit(Request_t& request) {
  gdb::Route_t const& route = *request.route;
  auto via = route.Via(request.first);
  bool inPlace = true;
  for (gdb::WaypointId_t const& key : request.keys) {
    if (via == route.via_end() || key < via->via.WaypointId() || via->via.WaypointId() < key) {
      inPlace = false;
      break;
    }
    ++via;
  }
  if (inPlace) return;
  // Which vias moved where is not known: every leg of the route is calculated.
  request.first = 0;
  request.last = route.Segments().size();
  Record(request);
}

void AutoRouteManager_t::Send(Request_t request) {
  Refit(request);
  gdb::Route_t& route = *request.route;
  auto const first = route.Via(request.first);
  if (first == route.via_end() || std::next(first) == route.via_end()) return;
  mRunning = request;
  mStale = false;
  try {
    mImpl->CalculateRoute(*mQueueDisplay, *request.completion, route, *request.db, first, route.Via(request.last),
                          request.productId);
  } catch (...) {
    Idle();
    throw;
  }
}

void AutoRouteManager_t::SendNext() {
  while (mRunning.completion == nullptr && !mQueue.empty() && mImpl) {
    Request_t const next = mQueue.front();
    mQueue.pop_front();
    Send(next);
  }
}

void AutoRouteManager_t::AbortRouting() {
  mQueue.clear();
  if (!mImpl) return;
  mImpl->Abort();
  // The cancelled calculation reports nothing: the next request may go at once.
  Idle();
}

void AutoRouteManager_t::Forget(RouteCompletionIntf_t const& completion) {
  for (auto it = mQueue.begin(); it != mQueue.end();) {
    it = it->completion == &completion ? mQueue.erase(it) : std::next(it);
  }
  if (mRunning.completion != &completion || !mImpl) return;
  mImpl->Abort();
  Idle();
  SendNext();
}

bool AutoRouteManager_t::Pending(RouteCompletionIntf_t const& completion) const {
  if (mRunning.completion == &completion) return true;
  return std::any_of(mQueue.begin(), mQueue.end(),
                     [&](Request_t const& waiting) { return waiting.completion == &completion; });
}

bool AutoRouteManager_t::Shutdown(std::chrono::milliseconds bound) {
  mQueue.clear();
  bool ended = true;
  if (mImpl) {
    mImpl->Abort();
    // Destroying the impl releases its proxy of the worker, which ends the worker's loop;
    // the thread then destroys the worker and its proxy of the impl on its own.
    thr::ThreadEnd_t const worker = mImpl->WorkerThread();
    mImpl.reset();
    ended = worker.WaitFor(bound);
    if (!ended) {
      base::system::Log(0, "The auto-route worker thread did not end within %lld ms of the shutdown",
                        static_cast<long long>(bound.count()));
    }
  }
  Idle();
  mDisplay.reset();
  return ended;
}

AutoRouteManager_t& AutoRouteManager() {
  static AutoRouteManager_t manager;
  return manager;
}

}  // namespace art
