/*
 * Runs the caller's end of a calculation: it copies the route and its waypoints, sends the copies
 * to the worker and, when the result returns, writes it into the completion's route and database.
 * Reports leave the worker thread through the proxy as messages, which the reference object
 * unpacks and passes to the impl on its own thread. Display, completion and the address of the
 * sent copy together stand for the running request; they are set when it is sent and cleared
 * before its final report is passed on.
 */
#include "ART_AutoRouterImpl.h"

#include <iterator>
#include <memory>

#include "ART_AutoRouteWorker.h"
#include "ART_RouteDisplay.h"
#include "ART_RouteWaypoints.h"
#include "GDB_Database.h"
#include "GDB_ProfileManagerIntf.h"
#include "GDB_RouteTrail.h"
#include "THR_Thread.h"

namespace art {

namespace art_auto_router_impl {

// A call's arguments must be used up exactly, before the impl is called.
void CheckEmpty(thr::Stack_t const& stack, uint16_t line) {
  if (!stack.empty()) throw thr::Exception_t("libs/ART/impl/ART_AutoRouterImplRef", line, L"");
}

}  // namespace art_auto_router_impl

// ---- AutoRouterImpl_t ------------------------------------------------------------------

AutoRouterImpl_t::AutoRouterImpl_t() {
  AddReference(glo::AutoPtr<thr::LocalReference_t>(new AutoRouterImplRef_t(*this)));
}

// Releasing the worker proxy lets the worker's loop end; a running calculation sees a
// cancel at its next check.
AutoRouterImpl_t::~AutoRouterImpl_t() = default;

void AutoRouterImpl_t::Cancel() { RequestCancel(); }
void AutoRouterImpl_t::Push(thr::Stack_t& stack) const { PushOnStack(stack); }
void AutoRouterImpl_t::Pop(thr::Stack_t&) { ::base::except::Assert_t("libs/ART/impl/ART_AutoRouterImpl", 218); }

void AutoRouterImpl_t::CalculateRoute(RouteDisplayIntf_t& display, RouteCompletionIntf_t& completion,
                                      gdb::Route_t& route, gdb::Database_t& db, gdb::Route_t::via_iterator first,
                                      gdb::Route_t::via_iterator last, unsigned int productId) {
  mDisplay = &display;
  mCompletion = &completion;
  // The worker gets copies of its own, so the caller may go on editing the route and the database
  // while it calculates.
  auto copy = std::make_unique<gdb::Route_t>(route);
  auto waypoints = std::make_unique<RouteWaypoints_t>();
  // The last via counts too, so the loop's end is one past it: with last at via 3 it stops at 4.
  // The end iterator must not be advanced, so it is taken as it is.
  auto const through = last == route.via_end() ? last : std::next(last);
  for (auto via = first; via != through; ++via) {
    gdb::WaypointId_t const& key = via->via.WaypointId();
    auto const found = db.wpt_find(key);
    if (found == db.wpt_end()) ::base::except::Assert_t("libs/ART/impl/ART_AutoRouterImpl", 43);
    // A route may name the same waypoint at several vias; one copy is enough.
    if (waypoints->find(key) == waypoints->end()) waypoints->emplace(key, found->second);
  }
  if (!mWorker) StartThread();
  gdb::RouteTrail_t* trail = copy->Extensions().GetExtension<gdb::RouteTrail_t>(0).get();
  gdb::RoutePreferencesIntf_t const* preferences = nullptr;
  // A profile id wins over preferences held by the route itself, and a route with neither gets
  // profile 1. That is set in the copy, so the caller's route can show it only once a result is
  // written back.
  if (copy->ProfileId() != 0) {
    preferences = &pro::ProfileManager().Preferences(copy->ProfileId());
  } else if (copy->Preferences().IsKnown()) {
    preferences = &copy->Preferences().Value();
  } else {
    copy->ProfileId(1);
    copy->ProfileAssigned(true);
    preferences = &pro::ProfileManager().Preferences(1);
  }
  // Iterators into the caller's route mean nothing in the copy, so indexes are sent. With 4 vias,
  // first at 1 and last at the end, firstVia is 1 and lastVia is 1 + 3 = 4.
  unsigned long const firstVia = static_cast<unsigned long>(std::distance(route.via_begin(), first));
  unsigned long const lastVia = firstVia + static_cast<unsigned long>(std::distance(first, last));
  // Released only now, so that both copies are freed if a step above throws; from here they belong
  // to the message and then to the worker.
  void* const routePointer = copy.release();
  void* const waypointsPointer = waypoints.release();
  mSent = routePointer;
  mWorker->CalculateRoute(routePointer, waypointsPointer, firstVia, lastVia,
                          const_cast<gdb::RoutePreferencesIntf_t*>(preferences), productId, trail);
  // Told last, so that a request which failed above is never shown as started.
  display.RouteStarted();
}

void AutoRouterImpl_t::StartThread() {
  // The worker registers with a synchronous call that this thread has to answer, so a wait that
  // handled no messages would block both threads.
  mWorkerThread = AutoRouteWorker_t::StartThread(*this);
  while (!mWorker) thr::ProcessMessageWithInfiniteWait();
}

// The targets of the given-up request are forgotten at once: its caller may go away, and
// a report that was already on its way finds nowhere to go.
void AutoRouterImpl_t::Abort() {
  if (!mWorker) return;
  mWorker->Cancel();
  Clear();
}

// With mSent null no late result matches, and with mDisplay null Running() answers false.
void AutoRouterImpl_t::Clear() {
  mDisplay = nullptr;
  mCompletion = nullptr;
  mSent = nullptr;
}

// Storing the proxy is what ends the wait in StartThread.
void AutoRouterImpl_t::RegisterartAutoRouteWorker(glo::SmartPtr_t<AutoRouteWorkerIntf_t>& worker) { mWorker = worker; }

void AutoRouterImpl_t::SegmentChanged(std::wstring const& text) {
  // No display is set after an abort or a final report; a status text that arrives then is
  // dropped.
  if (mDisplay != nullptr) mDisplay->SegmentChanged(text);
}

void AutoRouterImpl_t::ProgressChanged(unsigned int const& percent) {
  if (mDisplay != nullptr) mDisplay->ProgressChanged(percent);
}

// The targets are cleared before the display hears the final report, so that a display
// may start the next request from there.
void AutoRouterImpl_t::RouteCancelled(std::wstring const& reason) {
  RouteDisplayIntf_t* const display = mDisplay;
  Clear();
  if (display != nullptr) display->RouteCancelled(reason);
}

void AutoRouterImpl_t::RouteError(glo::Exception_t const& error) {
  RouteDisplayIntf_t* const display = mDisplay;
  Clear();
  if (display != nullptr) display->RouteError(error);
}

void AutoRouterImpl_t::RouteCompleted(void* const& route, void* const& waypoints) {
  // Adopted before any return, so a result that is turned away is freed as well. Until then its
  // memory is in use, so a newer copy cannot have the same address and the comparison with mSent
  // holds.
  std::unique_ptr<gdb::Route_t> const result(static_cast<gdb::Route_t*>(route));
  std::unique_ptr<RouteWaypoints_t> const copies(static_cast<RouteWaypoints_t*>(waypoints));
  // The result of a request given up (aborted, or forgotten by its caller) that was already
  // on its way when the next request went out: it must not be written into the next
  // request's route, nor end that request.
  if (route != mSent) return;
  RouteDisplayIntf_t* const display = mDisplay;
  RouteCompletionIntf_t* const completion = mCompletion;
  Clear();
  // A result whose request was given up, or dropped as stale, has nowhere to go.
  if (completion != nullptr) {
    // DropResult clears the completion but leaves the display, so a stale result skips this block
    // and its end is still reported.
    completion->CompletionRoute() = *result;
    gdb::Database_t& db = completion->CompletionDB();
    for (auto const& [key, copy] : *copies) {
      auto const stored = db.wpt_find(key);
      if (stored == db.wpt_end()) ::base::except::Assert_t("libs/ART/impl/ART_AutoRouterImpl", 134);
      if (!stored->second.Equals(copy)) db.wpt_update(key, copy, true);
    }
    // Called when route and waypoints are both in place, and before the display hears of the end.
    completion->CompletionWritten();
  }
  if (display != nullptr) display->RouteCompleted();
}

// ---- AutoRouterImplRef_t ---------------------------------------------------------------

AutoRouterImplRef_t::AutoRouterImplRef_t(AutoRouterImpl_t& impl) : LocalReference_t(impl), mImpl(impl) {}

thr::ObjectId_t const& AutoRouterImplRef_t::ObjectId() const { return mImpl.Id(); }

std::string AutoRouterImplRef_t::Name() const { return "art::AutoRouterImplRef_t"; }

void AutoRouterImplRef_t::Call(thr::Function_t const& function, thr::Stack_t& stack) {
  using art_auto_router_impl::CheckEmpty;
  switch (function) {
    case AutoRouterImplIntf_t::kRegisterartAutoRouteWorker: {
      glo::SmartPtr_t<AutoRouteWorkerIntf_t> worker(new AutoRouteWorkerProxy_t);
      stack >> worker;
      CheckEmpty(stack, 90);
      mImpl.RegisterartAutoRouteWorker(worker);
      break;
    }
    case AutoRouterImplIntf_t::kSegmentChanged: {
      std::wstring text;
      stack >> text;
      CheckEmpty(stack, 104);
      mImpl.SegmentChanged(text);
      break;
    }
    case AutoRouterImplIntf_t::kProgressChanged: {
      unsigned int percent = 0;
      stack >> percent;
      CheckEmpty(stack, 118);
      mImpl.ProgressChanged(percent);
      break;
    }
    case AutoRouterImplIntf_t::kRouteCompleted: {
      void* route = nullptr;
      void* waypoints = nullptr;
      // The proxy pushes the route and then the waypoints, so they come off the other way round;
      // swapped, each pointer would be cast to the wrong type.
      stack >> waypoints >> route;
      CheckEmpty(stack, 134);
      mImpl.RouteCompleted(route, waypoints);
      break;
    }
    case AutoRouterImplIntf_t::kRouteCancelled: {
      std::wstring reason;
      stack >> reason;
      CheckEmpty(stack, 148);
      mImpl.RouteCancelled(reason);
      break;
    }
    case AutoRouterImplIntf_t::kRouteError: {
      // A placeholder for the stack to fill; the display gets a plain glo::Exception_t, whatever
      // type was thrown on the worker thread.
      glo::Exception_t error("", 0, std::wstring());
      stack >> error;
      CheckEmpty(stack, 162);
      mImpl.RouteError(error);
      break;
    }
    default:
      throw thr::Exception_t("libs/ART/impl/ART_AutoRouterImplRef", 76, L"");
  }
}

// ---- AutoRouterImplProxy_t -------------------------------------------------------------

void AutoRouterImplProxy_t::Cancel() { RequestCancel(); }
void AutoRouterImplProxy_t::Push(thr::Stack_t& stack) const { PushOnStack(stack); }
void AutoRouterImplProxy_t::Pop(thr::Stack_t& stack) { PopOffStack(stack); }

void AutoRouterImplProxy_t::RegisterartAutoRouteWorker(glo::SmartPtr_t<AutoRouteWorkerIntf_t>& worker) {
  thr::Stack_t stack;
  stack << worker;
  CallSync(kRegisterartAutoRouteWorker, stack);
}

void AutoRouterImplProxy_t::SegmentChanged(std::wstring const& text) {
  thr::Stack_t stack;
  stack << text;
  CallAsync(kSegmentChanged, stack);
}

void AutoRouterImplProxy_t::ProgressChanged(unsigned int const& percent) {
  thr::Stack_t stack;
  stack << percent;
  CallAsync(kProgressChanged, stack);
}

void AutoRouterImplProxy_t::RouteCompleted(void* const& route, void* const& waypoints) {
  thr::Stack_t stack;
  stack << static_cast<void const*>(route) << static_cast<void const*>(waypoints);
  // Only the addresses travel, which works because both threads share one address space; the impl
  // frees what arrives.
  CallAsync(kRouteCompleted, stack);
}

void AutoRouterImplProxy_t::RouteCancelled(std::wstring const& reason) {
  thr::Stack_t stack;
  stack << reason;
  CallAsync(kRouteCancelled, stack);
}

void AutoRouterImplProxy_t::RouteError(glo::Exception_t const& error) {
  thr::Stack_t stack;
  stack << error;
  CallAsync(kRouteError, stack);
}

}  // namespace art
