#include "AK_Application.h"

#include <QApplication>

#include <atomic>

#include "AK_MainLoopAdapter.h"
#include "AK_Modal.h"
#include "BASE_Exception.h"
#include "FND_RunLoop.h"

namespace ak {
namespace ak_application {

Application_t* gShared = nullptr;  // main thread only
std::function<void()>& TerminateRequestHandler() {  // main thread only
  static std::function<void()> handler;
  return handler;
}
std::atomic<unsigned long> gBeeps{0};
// How many times Terminate() was called in this process.
std::atomic<unsigned long> gTerminations{0};
// True while Run() runs the toolkit's loop; the code of a Terminate() outside it is kept for
// the next Run() (gExitPending), since the toolkit drops a quit asked before its loop runs.
std::atomic<bool> gRunning{false};
std::atomic<bool> gExitPending{false};
std::atomic<int> gPendingExitCode{0};

}  // namespace ak_application

struct Application_t::Impl_t {
  Impl_t(int& argc, char** argv) : app(argc, argv) {}
  QApplication app;
};

Application_t::Application_t(int& argc, char** argv) {
  BASE_ASSERT(fnd::RunLoop_t::Main().IsCurrent());
  BASE_ASSERT(ak_application::gShared == nullptr);
  mImpl = std::make_unique<Impl_t>(argc, argv);
  mAdapter = std::make_unique<MainLoopAdapter_t>();
  ak_application::gShared = this;
}

Application_t::~Application_t() {
  ak_application::gShared = nullptr;
  mAdapter.reset();
  mImpl.reset();
}

int Application_t::Run() {
  // A quit asked before the loop ran (from a modal run at start-up, say) ends it at once.
  if (ak_application::gExitPending.exchange(false)) return ak_application::gPendingExitCode.load();
  ak_application::gRunning = true;
  const int code = QApplication::exec();
  ak_application::gRunning = false;
  return code;
}

void Application_t::Terminate(int code) {
  ++ak_application::gTerminations;
  if (!ak_application::gRunning) {
    ak_application::gPendingExitCode = code;
    ak_application::gExitPending = true;
  }
  QCoreApplication::exit(code);
  // A modal run that ends on a quit tests its condition again.
  WakeModalRuns();
}

unsigned long Application_t::TerminationCount() { return ak_application::gTerminations.load(); }

void Application_t::RequestTerminate() {
  // A copy: the quit path may install another handler while it runs.
  const std::function<void()> handler = ak_application::TerminateRequestHandler();
  if (handler) {
    handler();
  } else {
    Terminate(0);
  }
}

void Application_t::SetTerminateRequestHandler(std::function<void()> handler) {
  ak_application::TerminateRequestHandler() = std::move(handler);
}

Application_t* Application_t::Shared() { return ak_application::gShared; }

bool Application_t::CanShowUserInterface() {
  return ak_application::gShared != nullptr && fnd::RunLoop_t::Main().IsCurrent();
}

void Beep() {
  ++ak_application::gBeeps;
  if (ak_application::gShared) QApplication::beep();
}

}  // namespace ak

namespace ak {
unsigned long BeepCount() { return ak_application::gBeeps.load(); }
}  // namespace ak
