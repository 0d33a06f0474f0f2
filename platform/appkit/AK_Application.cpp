#include "AK_Application.h"

#include <QApplication>

#include <atomic>

#include "AK_MainLoopAdapter.h"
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

int Application_t::Run() { return QApplication::exec(); }

void Application_t::Terminate(int code) { QCoreApplication::exit(code); }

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
