/*
 * Takes a route calculation over to a thread of its own and runs it there. The proxy packs the
 * arguments into a stack, the reference object unpacks them on the worker's thread and calls the
 * worker, which adopts the copies, runs the installed calculation and turns what it throws into
 * reports through mRouter. The thread's entry point registers the worker with the impl before it
 * enters the message loop.
 */
#include "ART_AutoRouteWorker.h"

#include <atomic>
#include <exception>

#include "ART_AutoRouterImpl.h"
#include "ART_RouteWaypoints.h"
#include "FIL_Exception.h"
#include "GDB_RoutePreferences.h"
#include "GDB_RouteTrail.h"
#include "THR_Thread.h"

namespace art {

namespace art_auto_route_worker {

// Shared between threads: one may install a function while a worker loads it, hence the atomic. As
// a local static it is made on the first call.
std::atomic<AutoRouteWorker_t::Calculation_t>& Calculation() {
  static std::atomic<AutoRouteWorker_t::Calculation_t> calculation{nullptr};
  return calculation;
}

}  // namespace art_auto_route_worker

// ---- AutoRouteWorker_t -----------------------------------------------------------------

AutoRouteWorker_t::AutoRouteWorker_t(AutoRouterImplIntf_t& router) : mRouter(router) {
  AddReference(glo::AutoPtr<thr::LocalReference_t>(new AutoRouteWorkerRef_t(*this)));
}

AutoRouteWorker_t::~AutoRouteWorker_t() = default;

void AutoRouteWorker_t::Cancel() { RequestCancel(); }
void AutoRouteWorker_t::Push(thr::Stack_t& stack) const { PushOnStack(stack); }
void AutoRouteWorker_t::Pop(thr::Stack_t&) { ::base::except::Assert_t("libs/ART/impl/ART_AutoRouteWorker", 181); }

void AutoRouteWorker_t::SetCalculation(Calculation_t calculation) {
  art_auto_route_worker::Calculation().store(calculation);
}

void AutoRouteWorker_t::CalculateRoute(void* const& route, void* const& waypoints, unsigned long const& firstVia,
                                       unsigned long const& lastVia, void* const& preferences,
                                       unsigned int const& productId, void* const& trail) {
  AutoRouteRequest_t request;
  // Both copies are adopted before anything that could throw, so they are freed with the request
  // unless the calculation takes them out.
  request.route.reset(static_cast<gdb::Route_t*>(route));
  request.waypoints.reset(static_cast<RouteWaypoints_t*>(waypoints));
  // The iterators are made anew from indexes because they must point into this copy: for a route
  // of 4 vias, firstVia 1 and lastVia 4 span the vias 1 to 3 and end past the last.
  request.first = request.route->Via(firstVia);
  request.last = request.route->Via(lastVia);
  request.preferences = static_cast<gdb::RoutePreferencesIntf_t const*>(preferences);
  request.trail = static_cast<gdb::RouteTrail_t const*>(trail);
  request.productId = productId;
  // Loaded once, so a change made while this calculation runs counts from the next one on.
  Calculation_t calculation = art_auto_route_worker::Calculation().load();
  if (calculation == nullptr) calculation = &RunAutoRouteBuilder;
  thr::CancelRequestedFunctor_t cancel(this);
  try {
    calculation(mRouter, request, cancel);
  } catch (glo::Terminate_t const&) {
    // A cancel that unwound the calculation: nothing is reported.
  } catch (fil::MediaUnavailable_t const&) {
    // Lost media ends the request as a cancel with a reason, so the display hears RouteCancelled
    // and not RouteError.
    mRouter.RouteCancelled(L"Media Removed");
  } catch (glo::Exception_t const& error) {
    mRouter.RouteError(error);
  } catch (...) {
    // RouteError takes a glo::Exception_t, so anything of another type is wrapped in one with a
    // fixed text.
    mRouter.RouteError(glo::Exception_t("libs/ART/impl/ART_AutoRouteWorker", 114, std::wstring(L"Unhandled Exception")));
  }
}

thr::ThreadEnd_t AutoRouteWorker_t::StartThread(AutoRouterImplIntf_t& impl) {
  thr::Stack_t arguments;
  arguments << impl;
  return thr::StartThread(&AutoRouteWorker_t::ThreadEntryPoint, arguments);
}

void AutoRouteWorker_t::ThreadEntryPoint(thr::Stack_t& stack) {
  thr::SetThreadName("art::AutoRouteWorker");
  glo::SmartPtr_t<AutoRouterImplIntf_t> impl(new AutoRouterImplProxy_t);
  stack >> *impl;
  {
    glo::SmartPtr_t<AutoRouteWorker_t> worker(new AutoRouteWorker_t(*impl));
    glo::SmartPtr_t<AutoRouteWorkerIntf_t> registered(worker.Get());
    impl->RegisterartAutoRouteWorker(registered);
    registered.Set(nullptr);
    // The registration waits for the impl's answer and handles this thread's messages
    // meanwhile, so the first request may run, and a shutdown release the impl's proxy of
    // the worker, before the loop starts. With no proxy left nothing comes any more: the
    // loop, which waits for a message before it looks at the count, would never end.
    if (worker->ReferenceCount() != 0) worker->RunLoop();
  }
  // The worker keeps a reference to *impl, so the inner scope destroys it before the proxy is let
  // go.
  impl.Set(nullptr);
}

// ---- AutoRouteWorkerRef_t --------------------------------------------------------------

AutoRouteWorkerRef_t::AutoRouteWorkerRef_t(AutoRouteWorker_t& worker) : LocalReference_t(worker), mWorker(worker) {}

thr::ObjectId_t const& AutoRouteWorkerRef_t::ObjectId() const { return mWorker.Id(); }

std::string AutoRouteWorkerRef_t::Name() const { return "art::AutoRouteWorkerRef_t"; }

void AutoRouteWorkerRef_t::Call(thr::Function_t const& function, thr::Stack_t& stack) {
  if (function != AutoRouteWorkerIntf_t::kCalculateRoute) {
    throw thr::Exception_t("libs/ART/impl/ART_AutoRouteWorkerRef", 55, L"");
  }
  void* waypoints = nullptr;
  void* trail = nullptr;
  void* preferences = nullptr;
  void* route = nullptr;
  unsigned int productId = 0;
  unsigned long lastVia = 0;
  unsigned long firstVia = 0;
  // Popped in the reverse of the order in which the proxy's CalculateRoute pushes: the waypoints
  // went on last and come off first. A change to one list must be made in the other.
  stack >> waypoints >> trail >> preferences >> route >> productId >> lastVia >> firstVia;
  if (!stack.empty()) throw thr::Exception_t("libs/ART/impl/ART_AutoRouteWorkerRef", 81, L"");
  mWorker.CalculateRoute(route, waypoints, firstVia, lastVia, preferences, productId, trail);
}

// ---- AutoRouteWorkerProxy_t ------------------------------------------------------------

void AutoRouteWorkerProxy_t::Cancel() { RequestCancel(); }
void AutoRouteWorkerProxy_t::Push(thr::Stack_t& stack) const { PushOnStack(stack); }
void AutoRouteWorkerProxy_t::Pop(thr::Stack_t& stack) { PopOffStack(stack); }

void AutoRouteWorkerProxy_t::CalculateRoute(void* const& route, void* const& waypoints, unsigned long const& firstVia,
                                            unsigned long const& lastVia, void* const& preferences,
                                            unsigned int const& productId, void* const& trail) {
  thr::Stack_t stack;
  stack << firstVia << lastVia << productId << static_cast<void const*>(route)
        << static_cast<void const*>(preferences) << static_cast<void const*>(trail)
        << static_cast<void const*>(waypoints);
  // Returns without waiting for the calculation. The worker adopts route and waypoints, so the
  // sender must not touch or free them after this.
  CallAsync(kCalculateRoute, stack);
}

}  // namespace art
