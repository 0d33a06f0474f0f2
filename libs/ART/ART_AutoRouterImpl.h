// The caller's side of automatic routing. The impl lives on the thread that made the
// auto-route manager; it owns the link to the worker thread, sends each calculation there
// and receives the worker's reports as messages: the status text of the leg being worked
// on, the percentage done, and one final report (the result, a cancel with its reason, or
// an error). The builders on the worker thread report through a proxy of this interface.
#pragma once

#include <string>

#include "GDB_Route.h"
#include "GLO_Exception.h"
#include "GLO_SmartPtr.h"
#include "THR_Object.h"
#include "THR_Thread.h"

namespace gdb {
class Database_t;
}

namespace art {

class AutoRouteWorkerIntf_t;
class RouteCompletionIntf_t;
class RouteDisplayIntf_t;

class AutoRouterImplIntf_t : public thr::Interface_t {
 public:
  static constexpr thr::Function_t kProgressChanged = 4;
  static constexpr thr::Function_t kRouteCancelled = 5;
  static constexpr thr::Function_t kRouteCompleted = 6;
  static constexpr thr::Function_t kRouteError = 7;
  static constexpr thr::Function_t kSegmentChanged = 8;
  static constexpr thr::Function_t kRegisterartAutoRouteWorker = 9;

  // Synchronous: returns once the caller's thread has stored the worker.
  virtual void RegisterartAutoRouteWorker(glo::SmartPtr_t<AutoRouteWorkerIntf_t>& worker) = 0;
  virtual void SegmentChanged(std::wstring const& text) = 0;
  virtual void ProgressChanged(unsigned int const& percent) = 0;
  // Hands over the result route (a gdb::Route_t) and the waypoint copies (an
  // art::RouteWaypoints_t); both were allocated with new and pass with the call.
  virtual void RouteCompleted(void* const& route, void* const& waypoints) = 0;
  virtual void RouteCancelled(std::wstring const& reason) = 0;
  virtual void RouteError(glo::Exception_t const& error) = 0;
};

class AutoRouterImpl_t : public AutoRouterImplIntf_t, public thr::Object_t {
 public:
  AutoRouterImpl_t();
  ~AutoRouterImpl_t() override;

  void Cancel() override;
  void Push(thr::Stack_t& stack) const override;
  // The impl is never popped: a broken precondition.
  void Pop(thr::Stack_t& stack) override;

  // Copies the route and the waypoints its vias from `first` through `last` (through the
  // last via when `last` is the end) name, starts the worker on first use and sends the
  // calculation; returns at once. A via whose waypoint the database lacks is a broken
  // precondition, before anything is sent.
  void CalculateRoute(RouteDisplayIntf_t& display, RouteCompletionIntf_t& completion, gdb::Route_t& route,
                      gdb::Database_t& db, gdb::Route_t::via_iterator first, gdb::Route_t::via_iterator last,
                      unsigned int productId);
  // Starts the worker thread and handles messages until it has registered.
  void StartThread();
  // Asks a running calculation to stop; nothing when no worker has registered.
  void Abort();
  // The running calculation's result will not be written back (its display still hears
  // how it ended).
  void DropResult() { mCompletion = nullptr; }

  void RegisterartAutoRouteWorker(glo::SmartPtr_t<AutoRouteWorkerIntf_t>& worker) override;
  void SegmentChanged(std::wstring const& text) override;
  void ProgressChanged(unsigned int const& percent) override;
  void RouteCompleted(void* const& route, void* const& waypoints) override;
  void RouteCancelled(std::wstring const& reason) override;
  void RouteError(glo::Exception_t const& error) override;

  bool HasWorker() const { return static_cast<bool>(mWorker); }
  glo::SmartPtr_t<AutoRouteWorkerIntf_t> const& Worker() const { return mWorker; }
  // The end of the worker thread (ended when none was started): the worker's loop ends
  // when the impl goes, and an owner waits for this before the process may go on to exit.
  thr::ThreadEnd_t const& WorkerThread() const { return mWorkerThread; }
  // Whether a request is running: its display and completion are set.
  bool Running() const { return mDisplay != nullptr; }

 private:
  void Clear();

  glo::SmartPtr_t<AutoRouteWorkerIntf_t> mWorker;
  thr::ThreadEnd_t mWorkerThread;
  RouteDisplayIntf_t* mDisplay = nullptr;
  RouteCompletionIntf_t* mCompletion = nullptr;
  // The route copy the running request sent: a result that comes back with another one
  // belongs to a request given up before it (its result was already on its way).
  void const* mSent = nullptr;
};

// Dispatches the worker's messages to the impl on the caller's thread.
class AutoRouterImplRef_t : public thr::LocalReference_t {
 public:
  explicit AutoRouterImplRef_t(AutoRouterImpl_t& impl);
  thr::ObjectId_t const& ObjectId() const override;
  void Call(thr::Function_t const& function, thr::Stack_t& stack) override;
  std::string Name() const override;

 private:
  AutoRouterImpl_t& mImpl;
};

// The worker's handle on the impl: every report is a message to the caller's thread.
class AutoRouterImplProxy_t : public AutoRouterImplIntf_t, public thr::Proxy_t {
 public:
  void Cancel() override;
  void Push(thr::Stack_t& stack) const override;
  void Pop(thr::Stack_t& stack) override;

  void RegisterartAutoRouteWorker(glo::SmartPtr_t<AutoRouteWorkerIntf_t>& worker) override;
  void SegmentChanged(std::wstring const& text) override;
  void ProgressChanged(unsigned int const& percent) override;
  void RouteCompleted(void* const& route, void* const& waypoints) override;
  void RouteCancelled(std::wstring const& reason) override;
  void RouteError(glo::Exception_t const& error) override;
};

}  // namespace art
