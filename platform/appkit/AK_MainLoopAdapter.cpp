#include "AK_MainLoopAdapter.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>

#include "FND_RunLoop.h"

namespace ak {
namespace ak_main_loop_adapter {

// Work items a single Drain() runs before it lets the toolkit deliver its own events;
// the rest follows in a drain queued right behind them.
constexpr int kDrainBudget = 64;

}  // namespace ak_main_loop_adapter

struct MainLoopAdapter_t::Impl_t {
  QObject context;  // owns the notifier and the timers; their callbacks die with it
  QSocketNotifier* notifier = nullptr;
  // A fresh timer for every arming: the toolkit never fires a timer again while its own
  // callback runs, and a callback may run a modal alert for minutes.
  QPointer<QTimer> timer;
  int waitDepth = 0;  // runs of the main loop waiting through WaitOnMainThread
  bool drainQueued = false;
  // The notifier or the timer went off while a run waited through us: that run may have
  // left work in other modes or consumed our timer. Drained once the toolkit's own loop
  // is about to sleep again.
  bool missed = false;
  unsigned long drains = 0;
};

MainLoopAdapter_t::MainLoopAdapter_t() : mImpl(std::make_unique<Impl_t>()) {
  fnd::RunLoop_t& main = fnd::RunLoop_t::Main();
  mImpl->notifier = new QSocketNotifier(main.WaitFd(), QSocketNotifier::Read, &mImpl->context);
  QObject::connect(mImpl->notifier, &QSocketNotifier::activated, &mImpl->context, [this] { OnReady(); });
  if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &mImpl->context, [this] {
      if (mImpl->waitDepth == 0 && mImpl->missed) QueueDrain();
    });
  }
  fnd::SetMainLoopDriver(this);
  // Whatever was posted before the application existed.
  QueueDrain();
}

MainLoopAdapter_t::~MainLoopAdapter_t() {
  if (fnd::MainLoopDriver() == this) fnd::SetMainLoopDriver(nullptr);
}

unsigned long MainLoopAdapter_t::DrainCount() const { return mImpl->drains; }

void MainLoopAdapter_t::OnReady() {
  // While a run of the main loop waits through us, that run handles the work itself.
  if (mImpl->waitDepth > 0) {
    mImpl->missed = true;
    return;
  }
  Drain();
}

void MainLoopAdapter_t::QueueDrain() {
  if (mImpl->drainQueued) return;
  mImpl->drainQueued = true;
  QTimer::singleShot(0, &mImpl->context, [this] {
    mImpl->drainQueued = false;
    OnReady();
  });
}

void MainLoopAdapter_t::Drain() {
  using namespace ak_main_loop_adapter;
  fnd::RunLoop_t& main = fnd::RunLoop_t::Main();
  ++mImpl->drains;
  mImpl->missed = false;
  bool more = false;
  for (int i = 0; i < kDrainBudget; ++i) {
    more = main.RunOnce(fnd::kDefaultRunLoopMode, fnd::RunLoopClock_t::now()) ==
           fnd::RunLoop_t::Result_t::HandledSource;
    if (!more) break;
  }
  // Posted functions left over no longer show on the descriptor: come back for them.
  if (more) QueueDrain();
  if (mImpl->timer) mImpl->timer->deleteLater();
  fnd::RunLoopTime_t next;
  if (!main.NextTimerTime(fnd::kDefaultRunLoopMode, next)) return;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - fnd::RunLoopClock_t::now()).count();
  auto* timer = new QTimer(&mImpl->context);
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer, &QTimer::timeout, &mImpl->context, [this] { OnReady(); });
  timer->start(static_cast<int>(std::max<long long>(0, std::min<long long>(wait, 24LL * 3600 * 1000))));
  mImpl->timer = timer;
}

void MainLoopAdapter_t::WaitOnMainThread(int fd, int timeoutMs) {
  // The notifier watches `fd` already (it is the main loop's own descriptor): its event
  // ends the wait below. A timer bounds it.
  (void)fd;
  ++mImpl->waitDepth;
  QTimer bound;
  if (timeoutMs >= 0) {
    bound.setSingleShot(true);
    bound.setTimerType(Qt::PreciseTimer);
    QObject::connect(&bound, &QTimer::timeout, [] {});
    bound.start(timeoutMs);
  }
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  --mImpl->waitDepth;
}

}  // namespace ak
