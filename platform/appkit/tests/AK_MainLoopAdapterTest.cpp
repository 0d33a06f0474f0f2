// The main run loop driven by Qt's event loop: the cases the foundation's run-loop tests
// run by hand (posted functions, timers, descriptor watchers, synchronous main-thread
// calls, modes), here with nothing but Qt's loop running.
#include <gtest/gtest.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "AK_Application.h"
#include "AK_MainLoopAdapter.h"
#include "AK_Modal.h"
#include "AK_Window.h"
#include "BASE_Exception.h"
#include "BASE_ObjectConveniences.h"
#include "FND_MainLoop.h"
#include "FND_MainThreadCall.h"
#include "FND_RunLoop.h"
#include "TLX_Application.h"

using namespace std::chrono_literals;
using fnd::RunLoop_t;

namespace ak_main_loop_adapter_test {

// Runs Qt's own event loop (never the run loop directly) until `done` or the time limit.
bool RunQtUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 3000ms) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  poll.start(1);
  QTimer::singleShot(static_cast<int>(limit.count()), &loop, &QEventLoop::quit);
  if (!done()) loop.exec();
  return done();
}

TEST(MainLoopAdapter, IsTheMainLoopsDriver) {
  ASSERT_NE(ak::Application_t::Shared(), nullptr);
  EXPECT_EQ(fnd::MainLoopDriver(), &ak::Application_t::Shared()->Adapter());
}

TEST(MainLoopAdapter, PostedFunctionsFromOtherThreadsRunOnTheMainThreadInOrder) {
  const auto mainId = std::this_thread::get_id();
  std::vector<int> order;
  bool wrongThread = false;
  std::thread poster([&] {
    for (int i = 0; i < 200; ++i) {  // more than one drain's budget
      RunLoop_t::Main().Post([&, i] {
        if (std::this_thread::get_id() != mainId) wrongThread = true;
        order.push_back(i);
      });
    }
  });
  poster.join();
  EXPECT_TRUE(RunQtUntil([&] { return order.size() == 200; }));
  EXPECT_FALSE(wrongThread);
  for (int i = 0; i < static_cast<int>(order.size()); ++i) ASSERT_EQ(order[i], i);
}

TEST(MainLoopAdapter, TimersFireOnceOrRepeatUnderQtsLoop) {
  const auto start = std::chrono::steady_clock::now();
  int oneShot = 0;
  auto once = RunLoop_t::Main().AddTimer(20ms, false, [&] { ++oneShot; });
  int repeats = 0;
  std::shared_ptr<fnd::RunLoopTimer_t> repeating;
  repeating = RunLoop_t::Main().AddTimer(5ms, true, [&] {
    if (++repeats == 3) repeating->Invalidate();
  });
  EXPECT_TRUE(RunQtUntil([&] { return oneShot == 1 && repeats == 3; }));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
  EXPECT_FALSE(once->IsValid());
  // Nothing fires after the timers are done.
  RunQtUntil([] { return false; }, 60ms);
  EXPECT_EQ(oneShot, 1);
  EXPECT_EQ(repeats, 3);

  // A timer scheduled from another thread wakes Qt's loop and fires on the main thread.
  std::atomic<bool> onMain{false};
  std::thread starter([&] {
    RunLoop_t::Main().AddTimer(30ms, false, [&] { onMain = RunLoop_t::Main().IsCurrent(); });
  });
  starter.join();
  EXPECT_TRUE(RunQtUntil([&] { return onMain.load(); }));
}

TEST(MainLoopAdapter, DescriptorWatchersFireUnderQtsLoop) {
  const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  ASSERT_GE(fd, 0);
  int calls = 0;
  auto source = RunLoop_t::Main().AddFdSource(fd, EPOLLIN, [&](uint32_t) {
    uint64_t value;
    ASSERT_EQ(read(fd, &value, sizeof value), static_cast<ssize_t>(sizeof value));
    ++calls;
  });
  std::thread writer([fd] {
    std::this_thread::sleep_for(20ms);
    const uint64_t one = 1;
    ASSERT_EQ(write(fd, &one, sizeof one), static_cast<ssize_t>(sizeof one));
  });
  EXPECT_TRUE(RunQtUntil([&] { return calls == 1; }));
  writer.join();
  source->Invalidate();
  close(fd);
}

TEST(MainLoopAdapter, WorkerWaitsForItsMainThreadResultWhileQtRuns) {
  std::atomic<bool> done{false};
  bool ranOnMain = false;
  std::thread worker([&] {
    NSObjectAdditions::performBlockOnMainThread([&] { ranOnMain = RunLoop_t::Main().IsCurrent(); }, true);
    int value = 0;
    fnd::CallOnMainThreadAndWait([&] { value = 42; });
    EXPECT_EQ(value, 42);
    done = true;
  });
  EXPECT_TRUE(RunQtUntil([&] { return done.load(); }));
  worker.join();
  EXPECT_TRUE(ranOnMain);
}

TEST(MainLoopAdapter, WaitsOfTheMainLoopKeepQtEventsFlowing) {
  // A run of the main loop made directly (a synchronous wait) waits through the adapter:
  // Qt's timers fire meanwhile, and the run still sees its own work.
  bool qtTimerFired = false;
  QTimer::singleShot(10, [&] { qtTimerFired = true; });
  bool posted = false;
  std::thread poster([&] {
    std::this_thread::sleep_for(40ms);
    RunLoop_t::Main().Post([&] { posted = true; });
  });
  EXPECT_TRUE(RunLoop_t::Main().RunUntil([&] { return posted; }, fnd::RunLoopClock_t::now() + 3000ms));
  poster.join();
  EXPECT_TRUE(qtTimerFired);
}

TEST(MainLoopAdapter, ModalRunsFireCommonWorkAndLeaveDefaultModeWorkForLater) {
  bool common = false;
  bool defaultOnly = false;
  bool qtTimer = false;
  bool stop = false;
  RunLoop_t::Main().Post([&] { defaultOnly = true; }, fnd::kDefaultRunLoopMode);
  RunLoop_t::Main().Post([&] { common = true; });
  QTimer::singleShot(30, [&] { qtTimer = true; });
  auto timer = RunLoop_t::Main().AddTimer(60ms, false, [&] { stop = true; });
  EXPECT_TRUE(ak::RunModalUntil([&] { return stop; }, 3000ms));
  EXPECT_TRUE(common);
  EXPECT_TRUE(qtTimer);
  EXPECT_FALSE(defaultOnly);
  // Back in Qt's own loop the default-mode work runs.
  EXPECT_TRUE(RunQtUntil([&] { return defaultOnly; }));

  // A modal run with a time limit ends at it.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ak::RunModalUntil([] { return false; }, 50ms));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
}

TEST(MainLoopAdapter, WorkerCallFailsInsteadOfDeadlockingWhenTheMainThreadWaitsForIt) {
  // The worker asks after the main thread began to wait for it...
  std::atomic<bool> threw{false};
  std::atomic<bool> ran{false};
  {
    fnd::MainThreadBlockedScope_t blocked;
    std::thread worker([&] {
      try {
        fnd::CallOnMainThreadAndWait([&] { ran = true; });
      } catch (const base::thread::Exception_t&) {
        threw = true;
      }
    });
    worker.join();
  }
  EXPECT_TRUE(threw);

  // ...and before: its waiting call is abandoned when the main thread starts waiting.
  threw = false;
  std::atomic<bool> asking{false};
  std::thread worker([&] {
    asking = true;
    try {
      fnd::CallOnMainThreadAndWait([&] { ran = true; });
    } catch (const base::thread::Exception_t&) {
      threw = true;
    }
  });
  while (!asking) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(20ms);
  {
    fnd::MainThreadBlockedScope_t blocked;
    worker.join();
  }
  EXPECT_TRUE(threw);
  // The abandoned call never runs, not even when the main loop gets to it later.
  RunQtUntil([] { return false; }, 50ms);
  EXPECT_FALSE(ran);
}

TEST(MainLoopAdapter, ModalWindowRunsUntilStoppedAndAbortCodesReachTheCaller) {
  ak::Window_t window;
  QTimer::singleShot(20, [] { ak::StopModalWithCode(7); });
  EXPECT_EQ(ak::RunModalForWindow(window), 7);
  EXPECT_EQ(ak::ModalDepth(), 0);

  QTimer::singleShot(20, [] { ak::AbortModal(); });
  EXPECT_EQ(ak::RunModalForWindow(window), ak::kModalResponseAbort);

  // Closing the window ends the run without a code of its own.
  QTimer::singleShot(20, [&] { window.close(); });
  EXPECT_EQ(ak::RunModalForWindow(window), ak::kModalResponseStop);

  // A session runs while its caller polls it.
  ak::ModalSession_t* session = ak::BeginModalSession(window);
  EXPECT_EQ(ak::RunModalSession(session), ak::kModalResponseContinue);
  ak::AbortModal();
  EXPECT_EQ(ak::RunModalSession(session), ak::kModalResponseAbort);
  ak::EndModalSession(session);
  EXPECT_EQ(ak::ModalDepth(), 0);
}

}  // namespace ak_main_loop_adapter_test
