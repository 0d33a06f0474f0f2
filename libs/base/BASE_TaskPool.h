// Background tasks on one process-wide pool of four worker threads and a manager
// thread; each task's result is handed to its completion handler on the main run loop.
//
// A task's life: NewInstance(), Run(f), set the completion handler, Start(). A worker
// runs f; the manager posts the task's PostResult() to the main run loop in the order
// the tasks completed; the handler reads the result with GetResult(). Cancel() stops a
// task at the next check: a task cancelled before a worker takes it never runs, one
// cancelled while it runs is not posted, and after a cancel GetResult() throws.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace base::thread {

class AsyncTaskBase_t : public std::enable_shared_from_this<AsyncTaskBase_t> {
 public:
  AsyncTaskBase_t() = default;
  AsyncTaskBase_t(const AsyncTaskBase_t&) = delete;
  AsyncTaskBase_t& operator=(const AsyncTaskBase_t&) = delete;
  // Marks the task cancelled.
  virtual ~AsyncTaskBase_t();

  // Hands the task to the process-wide pool. A task not owned through a shared pointer
  // cannot be started (std::bad_weak_ptr).
  void Start();
  virtual void Cancel();
  bool IsCancelled() const { return mCancelled.load(); }

  virtual void RunOnBackground() = 0;
  virtual void PostResult() = 0;

 private:
  std::atomic<bool> mCancelled{false};
};

namespace detail {
[[noreturn]] void ThrowCancelledResult();
[[noreturn]] void ThrowInvalidFuture();
}  // namespace detail

template <class T>
class AsyncTask_t : public AsyncTaskBase_t {
 public:
  using CompletionHandler_t = std::function<void(AsyncTask_t<T>&)>;

  static std::shared_ptr<AsyncTask_t<T>> NewInstance() { return std::make_shared<AsyncTask_t<T>>(); }

  // Makes `f` (no arguments, returns T) the task's work: its value, or the exception it
  // throws, becomes the task's result.
  template <class F>
  void Run(F f) {
    mFuture = mPromise.get_future().share();
    mBackground = [f = std::move(f)](std::promise<T> promise) mutable {
      try {
        promise.set_value(f());
      } catch (...) {
        promise.set_exception(std::current_exception());
      }
    };
  }

  // Called on the main thread with the task when its result is there.
  void SetCompletionHandler(CompletionHandler_t handler) { mHandler = std::move(handler); }

  void RunOnBackground() override {
    if (mBackground) mBackground(std::move(mPromise));
  }
  void PostResult() override {
    if (mHandler) mHandler(*this);
  }

  // The result (waiting for it), or the exception the work threw. Throws
  // base::thread::Exception_t for a cancelled task and for one without Run.
  T GetResult() const {
    if (IsCancelled()) detail::ThrowCancelledResult();
    if (!mFuture.valid()) detail::ThrowInvalidFuture();
    return mFuture.get();
  }

 private:
  std::promise<T> mPromise;
  std::shared_future<T> mFuture;
  std::function<void(std::promise<T>)> mBackground;
  CompletionHandler_t mHandler;
};

// Runs `block` on the pool and forgets it: the stand-in for work queued on the global
// concurrent queue. Nothing is posted back; what `block` throws is dropped with its task,
// so a block that must report a failure catches it itself.
void RunOnTaskPool(std::function<void()> block);

// One worker of the pool.
class TaskThread_t {
 public:
  using FinishedCallback_t = std::function<void(std::shared_ptr<AsyncTaskBase_t>)>;

  explicit TaskThread_t(std::function<void()> readyCallback);
  // Lets a running task finish, then joins the thread.
  virtual ~TaskThread_t();
  TaskThread_t(const TaskThread_t&) = delete;
  TaskThread_t& operator=(const TaskThread_t&) = delete;

  // Gives an idle worker a task; false when it is busy or shutting down.
  bool SetTask(std::shared_ptr<AsyncTaskBase_t> task, FinishedCallback_t finishedCallback);
  bool IsReady() const { return mReady.load(); }
  bool HasTask() const { return mHasTask.load(); }
  int32_t ThreadNumber() const { return mThreadNumber; }

 private:
  void ThreadMain();

  const int32_t mThreadNumber;
  std::atomic<bool> mReady{false};
  std::atomic<bool> mRunning{true};
  std::function<void()> mReadyCallback;
  std::shared_ptr<AsyncTaskBase_t> mTask;  // guarded by mMutex
  std::atomic<bool> mHasTask{false};       // mTask is set; read by the manager without the lock
  FinishedCallback_t mFinishedCallback;
  std::mutex mMutex;
  std::condition_variable mCondition;
  std::thread mThread;
};

// The pool: four workers and a manager thread that hands pending tasks to idle workers
// and posts completed ones to the main run loop. Used through AsyncTaskBase_t::Start.
class TaskThreadPool_t {
 public:
  TaskThreadPool_t();
  // Drops pending and completed tasks, lets running tasks finish and joins every thread.
  ~TaskThreadPool_t();
  TaskThreadPool_t(const TaskThreadPool_t&) = delete;
  TaskThreadPool_t& operator=(const TaskThreadPool_t&) = delete;

  void AddTask(std::shared_ptr<AsyncTaskBase_t> task);
  void TaskCompleted(std::shared_ptr<AsyncTaskBase_t> task);
  void ThreadReady();

 private:
  void ManagerMain();
  void Dispatch();
  void PostResults();

  std::vector<std::shared_ptr<TaskThread_t>> mWorkers;
  std::thread mManager;
  std::deque<std::shared_ptr<AsyncTaskBase_t>> mPending;
  std::deque<std::shared_ptr<AsyncTaskBase_t>> mCompleted;
  std::mutex mMutex;
  std::atomic<bool> mRunning{true};
  std::condition_variable mCondition;
  std::condition_variable mStartup;
  bool mManagerStarted = false;
};

}  // namespace base::thread
