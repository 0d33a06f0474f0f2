/*
 * Checks that tasks run on worker threads, at most four at a time, and that their completion
 * handlers run on the main run loop. The test thread is the one that turns this loop, so no
 * handler runs while it sleeps or polls. Tests therefore poll for what workers do and run the loop
 * for what handlers do. Gated work items let a test choose the order in which tasks finish. The
 * last tests cover calls handed to the main thread and the text of stack traces.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_MainThread.h"
#include "BASE_StackTrace.h"
#include "BASE_TaskPool.h"
#include "FND_RunLoop.h"

using namespace std::chrono_literals;
using base::thread::AsyncTask_t;

namespace base_taskpooltest {

fnd::RunLoopTime_t In(std::chrono::milliseconds ms) { return fnd::RunLoopClock_t::now() + ms; }

bool RunMainUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
  return fnd::RunLoop_t::Main().RunUntil(done, In(limit));
}
// Gives an unwanted extra call the time to show itself before a test checks its counts.
void RunMainFor(std::chrono::milliseconds ms) { fnd::RunLoop_t::Main().RunUntil(In(ms)); }

// Polls (off the main loop) until `done` or the limit.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
  // The deadline is fixed once, and the condition is asked before the clock, so one that already
  // holds succeeds even with a limit of zero.
  const auto until = In(limit);
  while (!done()) {
    if (fnd::RunLoopClock_t::now() >= until) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Work items that block until the test lets them go (never longer than five seconds, so
// a failing test cannot hang a worker for ever).
struct Gates_t {
  // Atomics can be neither copied nor moved, so both vectors get their full size here and cannot
  // grow later.
  explicit Gates_t(int count) : open(count), started(count) {
    for (auto& g : open) g = false;
    for (auto& s : started) s = false;
  }
  // The returned function keeps a pointer to this object, which must outlive the tasks that run
  // it. The result, ten times the index, lets a test match results to tasks.
  std::function<int()> Work(int index) {
    return [this, index] {
      started[index] = true;
      const int now = ++running;
      int seen = maxRunning.load();
      // Raises the maximum without a lock. A failed exchange reloads seen: with now = 3 and seen =
      // 2, if another worker has just stored 4, seen becomes 4 and the loop ends without lowering
      // it.
      while (now > seen && !maxRunning.compare_exchange_weak(seen, now)) {
      }
      WaitUntil([&] { return open[index].load(); });
      --running;
      return index * 10;
    };
  }
  std::vector<std::atomic<bool>> open;
  std::vector<std::atomic<bool>> started;
  std::atomic<int> running{0};
  std::atomic<int> maxRunning{0};
};

TEST(TaskPool, FiveTasksRunFourAtATimeAndDeliverInCompletionOrder) {
  Gates_t gates(5);
  const auto mainId = std::this_thread::get_id();
  std::vector<int> delivered;
  std::vector<int> results;
  bool offMain = false;
  std::vector<std::shared_ptr<AsyncTask_t<int>>> tasks;
  for (int i = 0; i < 5; ++i) {
    auto task = AsyncTask_t<int>::NewInstance();
    task->Run(gates.Work(i));
    // The handler writes plain vectors without a lock, which holds only because it runs on the
    // thread that reads them; offMain records any breach. The index is captured by value, as the
    // loop variable is gone by then.
    task->SetCompletionHandler([&, i](AsyncTask_t<int>& done) {
      if (std::this_thread::get_id() != mainId) offMain = true;
      delivered.push_back(i);
      results.push_back(done.GetResult());
    });
    tasks.push_back(task);
  }
  for (auto& task : tasks) task->Start();

  ASSERT_TRUE(WaitUntil([&] { return gates.running.load() == 4; }));
  // Leaves time for a fifth task to start by mistake; without the pause the count of 4 could be
  // read too early.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(gates.running.load(), 4);
  EXPECT_FALSE(gates.started[4].load());

  // Let them finish in an order other than the start order; each result must reach the
  // main loop before the next task is let go.
  const std::vector<int> order{2, 0, 4, 3, 1};
  for (size_t k = 0; k < order.size(); ++k) {
    const int index = order[k];
    // Task 4 starts only after task 2 has given up its worker, so its start is awaited before its
    // gate opens.
    ASSERT_TRUE(WaitUntil([&] { return gates.started[index].load(); })) << "task " << index << " never started";
    gates.open[index] = true;
    ASSERT_TRUE(RunMainUntil([&] { return delivered.size() == k + 1; })) << "task " << index;
  }
  EXPECT_EQ(delivered, order);
  EXPECT_EQ(results, (std::vector<int>{20, 0, 40, 30, 10}));
  // The highest number ever running at once, which also covers the moments when one task took over
  // from another.
  EXPECT_EQ(gates.maxRunning.load(), 4);
  EXPECT_FALSE(offMain);
}

TEST(TaskPool, CancelledTasksNeverDeliver) {
  Gates_t gates(6);
  std::atomic<int> handled{0};
  std::vector<int> delivered;
  std::vector<std::shared_ptr<AsyncTask_t<int>>> tasks;
  for (int i = 0; i < 6; ++i) {
    auto task = AsyncTask_t<int>::NewInstance();
    task->Run(gates.Work(i));
    task->SetCompletionHandler([&, i](AsyncTask_t<int>&) {
      ++handled;
      delivered.push_back(i);
    });
    tasks.push_back(task);
  }
  // Four tasks fill all the workers, so the tasks started after them must queue.
  for (int i = 0; i < 4; ++i) tasks[i]->Start();
  ASSERT_TRUE(WaitUntil([&] { return gates.running.load() == 4; }));
  // Task 4 waits for a worker and is cancelled there; task 0 is cancelled while it runs.
  tasks[4]->Start();
  tasks[4]->Cancel();
  // Cancelling does not stop work under way: task 0 still waits at its gate and ends normally, but
  // its handler must not run.
  tasks[0]->Cancel();
  tasks[5]->Start();
  for (int i = 0; i < 4; ++i) gates.open[i] = true;
  // Task 5 was queued behind the cancelled task 4, so its start shows that the queue moves past a
  // cancelled entry.
  ASSERT_TRUE(WaitUntil([&] { return gates.started[5].load(); }));
  gates.open[5] = true;
  ASSERT_TRUE(RunMainUntil([&] { return handled.load() == 4; }));
  RunMainFor(300ms);
  EXPECT_FALSE(gates.started[4].load());
  EXPECT_EQ(handled.load(), 4);
  // Tasks 1 to 3 are released together and may finish in any order, so the list is sorted before
  // the comparison.
  std::sort(delivered.begin(), delivered.end());
  EXPECT_EQ(delivered, (std::vector<int>{1, 2, 3, 5}));
  // Task 0 ran to its end, yet its result is refused because it was cancelled.
  EXPECT_THROW(tasks[0]->GetResult(), base::thread::Exception_t);
}

TEST(TaskPool, AThrowingTaskHandsItsExceptionToTheHandlerAndTheWorkersCarryOn) {
  auto failing = AsyncTask_t<std::string>::NewInstance();
  failing->Run([]() -> std::string { throw std::runtime_error("broken download"); });
  std::string caught;
  bool failedDone = false;
  failing->SetCompletionHandler([&](AsyncTask_t<std::string>& task) {
    try {
      // The exception thrown on the worker is kept with the task and thrown again here, on the
      // main loop, with its type intact.
      task.GetResult();
    } catch (const std::runtime_error& e) {
      caught = e.what();
    }
    failedDone = true;
  });
  failing->Start();
  ASSERT_TRUE(RunMainUntil([&] { return failedDone; }));
  EXPECT_EQ(caught, "broken download");

  std::vector<std::shared_ptr<AsyncTask_t<bool>>> more;
  std::atomic<int> count{0};
  // Eight tasks, twice as many as can run at once, must all still be delivered after the failure.
  for (int i = 0; i < 8; ++i) {
    auto task = AsyncTask_t<bool>::NewInstance();
    task->Run([] { return true; });
    task->SetCompletionHandler([&](AsyncTask_t<bool>& t) { count += t.GetResult() ? 1 : 0; });
    task->Start();
    more.push_back(task);
  }
  ASSERT_TRUE(RunMainUntil([&] { return count.load() == 8; }));
}

TEST(TaskPool, GetResultRefusesCancelledTasksAndTasksWithoutWork) {
  auto cancelled = AsyncTask_t<bool>::NewInstance();
  cancelled->Run([] { return true; });
  cancelled->Cancel();
  try {
    cancelled->GetResult();
    FAIL() << "no error";
  } catch (const base::thread::Exception_t& e) {
    EXPECT_EQ(e.Message(), L"Can't get result of a cancelled task");
  }
  // This task was given no work, so it fails with another message than the cancelled one.
  auto idle = AsyncTask_t<bool>::NewInstance();
  try {
    idle->GetResult();
    FAIL() << "no error";
  } catch (const base::thread::Exception_t& e) {
    EXPECT_EQ(e.Message(), L"Future state is invalid");
  }

  // Start needs a shared pointer to the task itself, which an object on the stack does not have.
  // Tasks meant to be started come from NewInstance.
  AsyncTask_t<bool> unshared;
  EXPECT_THROW(unshared.Start(), std::bad_weak_ptr);
}

TEST(TaskPool, AddTaskOfNullLogsAndChangesNothing) {
  base::thread::TaskThreadPool_t pool;
  testing::internal::CaptureStdout();
  pool.AddTask(nullptr);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("base::thread::ThreadPool_t - AddTask: task is null"), std::string::npos);
}

TEST(TaskPool, ShutdownWaitsForTheRunningTask) {
  // Both flags are declared outside the block because the task writes them until the pool is gone.
  std::atomic<bool> finished{false};
  std::atomic<bool> started{false};
  {
    base::thread::TaskThreadPool_t pool;
    auto task = AsyncTask_t<bool>::NewInstance();
    task->Run([&] {
      started = true;
      std::this_thread::sleep_for(150ms);
      finished = true;
      return true;
    });
    pool.AddTask(task);
    // Without this wait the pool could be destroyed while the task is still queued, which is
    // another case than the one tested here.
    ASSERT_TRUE(WaitUntil([&] { return started.load(); }));
  }
  EXPECT_TRUE(finished.load());
}

TEST(MainThread, RunOnMainThreadRunsOnceOnTheMainLoopAndIgnoresEmptyFunctions) {
  // Empties the loop of anything earlier tests left behind, so that the timeout below proves that
  // the empty function queued nothing.
  while (fnd::RunLoop_t::Main().RunOnce(fnd::RunLoopClock_t::now()) == fnd::RunLoop_t::Result_t::HandledSource) {
  }
  base::thread::RunOnMainThread(std::function<void()>());
  EXPECT_EQ(fnd::RunLoop_t::Main().RunOnce(fnd::RunLoopClock_t::now()), fnd::RunLoop_t::Result_t::TimedOut);

  const auto mainId = std::this_thread::get_id();
  std::atomic<int> calls{0};
  std::atomic<bool> onMain{false};
  std::thread worker([&] {
    base::thread::RunOnMainThread([&] {
      onMain = std::this_thread::get_id() == mainId;
      ++calls;
    });
  });
  // The main loop is not running during this join, so RunOnMainThread must return without waiting
  // for the call; otherwise both threads would wait for ever.
  worker.join();
  ASSERT_TRUE(RunMainUntil([&] { return calls.load() > 0; }));
  RunMainFor(30ms);
  EXPECT_EQ(calls.load(), 1);
  EXPECT_TRUE(onMain.load());
}

TEST(MainThread, RunOnMainAfterDelayWaitsTheWholeSeconds) {
  std::atomic<bool> ran{false};
  // Taken before the worker exists, so the measured time can only be longer than the delay, never
  // shorter.
  const auto start = fnd::RunLoopClock_t::now();
  fnd::RunLoopTime_t when;
  std::thread worker([&] {
    base::thread::RunOnMainAfterDelay(
        [&] {
          // Both the write here and the read below happen on the main thread, so the time needs no
          // lock.
          when = fnd::RunLoopClock_t::now();
          ran = true;
        },
        1);
  });
  worker.join();
  ASSERT_TRUE(RunMainUntil([&] { return ran.load(); }, 4000ms));
  EXPECT_GE(when - start, 1000ms);
}

TEST(StackTrace, ListsTheFramesAndDemanglesLinkageNames) {
  const std::wstring trace = base::thread::StackTrace();
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back(), L'\n');
  // Each frame ends in a line break, so this counts frames.
  EXPECT_GE(std::count(trace.begin(), trace.end(), L'\n'), 3);

  using base::thread::detail::DemangleStackLine;
  // Only the linkage name is replaced; the offset and address stay, and the underscore in the
  // folder name does not mislead the search.
  EXPECT_EQ(DemangleStackLine("/opt/my_app/bin/tool(_ZN3foo3barEv+0x1a) [0x5555]"),
            "/opt/my_app/bin/tool(foo::bar()+0x1a) [0x5555]");
  // A second layout, with the name in a column of its own; the final "i" of the linkage name
  // becomes the int parameter.
  EXPECT_EQ(DemangleStackLine("3   tool   0x0000000100003f2c _ZN3foo3barEi + 44"),
            "3   tool   0x0000000100003f2c foo::bar(int) + 44");
  EXPECT_EQ(DemangleStackLine("/lib/libc.so.6(+0x271ca) [0x7f00]"), "/lib/libc.so.6(+0x271ca) [0x7f00]");
  // A plain C name is not a mangled one, so the line stays as it was.
  EXPECT_EQ(DemangleStackLine("tool(main+0x10) [0x1]"), "tool(main+0x10) [0x1]");
}

}  // namespace base_taskpooltest
