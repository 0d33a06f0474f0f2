#include "BASE_TaskPool.h"

#include "BASE_Exception.h"
#include "BASE_MainThread.h"
#include "BASE_System.h"

namespace base::thread {
namespace {

std::atomic<int32_t> gThreadCounter{0};

TaskThreadPool_t& ThreadPool() {
  static TaskThreadPool_t pool;
  return pool;
}

}  // namespace

namespace detail {
void ThrowCancelledResult() { BASE_THROW(base::thread::Exception_t, L"Can't get result of a cancelled task"); }
void ThrowInvalidFuture() { BASE_THROW(base::thread::Exception_t, L"Future state is invalid"); }
}  // namespace detail

// ---- Tasks ----

AsyncTaskBase_t::~AsyncTaskBase_t() { mCancelled.store(true); }

void AsyncTaskBase_t::Start() {
  std::shared_ptr<AsyncTaskBase_t> self = shared_from_this();
  ThreadPool().AddTask(std::move(self));
}

void AsyncTaskBase_t::Cancel() { mCancelled.store(true); }

// ---- Workers ----

TaskThread_t::TaskThread_t(std::function<void()> readyCallback)
    : mThreadNumber(gThreadCounter.fetch_add(1)), mReadyCallback(std::move(readyCallback)) {
  mThread = std::thread([this] { ThreadMain(); });
}

TaskThread_t::~TaskThread_t() {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mRunning.store(false);
    mTask.reset();
    mHasTask.store(false);
    mCondition.notify_all();
  }
  if (mThread.joinable()) mThread.join();
}

bool TaskThread_t::SetTask(std::shared_ptr<AsyncTaskBase_t> task, FinishedCallback_t finishedCallback) {
  if (!mReady.load()) {
    base::system::Log(0, "base::thread::Thread_t - Tried to set a task when it working on one");
    return false;
  }
  if (!mRunning.load()) return false;
  std::lock_guard<std::mutex> lock(mMutex);
  mFinishedCallback = std::move(finishedCallback);
  mTask = std::move(task);
  mHasTask.store(mTask != nullptr);
  mCondition.notify_one();
  return true;
}

void TaskThread_t::ThreadMain() {
  std::unique_lock<std::mutex> lock(mMutex);
  while (mRunning.load()) {
    mReady.store(true);
    lock.unlock();
    if (mRunning.load() && mReadyCallback) mReadyCallback();
    lock.lock();
    if (!mTask && mRunning.load()) {
      mCondition.wait(lock);
      if (!mTask) continue;
    }
    if (!mTask || !mRunning.load()) continue;
    mReady.store(false);
    std::shared_ptr<AsyncTaskBase_t> task = mTask;
    FinishedCallback_t finished = mFinishedCallback;
    // The task and the finished callback run without the worker's lock: the callback
    // takes the pool's lock, and the manager takes the pool's lock before a worker's, so
    // holding both here in the other order could deadlock (and every such nesting is
    // one order fewer to reason about). The worker is not ready meanwhile, so the
    // manager leaves it alone.
    lock.unlock();
    try {
      task->RunOnBackground();
    } catch (...) {
      base::system::Log(0, "base::thread::Thread_t - Task threw exception");
    }
    try {
      if (finished) finished(task);
    } catch (...) {
      base::system::Log(0, "base::thread::Thread_t - Finished callback threw exception");
    }
    task.reset();
    lock.lock();
    mTask.reset();
    mHasTask.store(false);
  }
}

// ---- Pool ----

TaskThreadPool_t::TaskThreadPool_t() {
  for (int i = 0; i < 4; ++i) mWorkers.push_back(std::make_shared<TaskThread_t>([this] { ThreadReady(); }));
  std::unique_lock<std::mutex> lock(mMutex);
  mManager = std::thread([this] { ManagerMain(); });
  mStartup.wait(lock, [this] { return mManagerStarted; });
}

TaskThreadPool_t::~TaskThreadPool_t() {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mRunning.store(false);
    mPending.clear();
    mCompleted.clear();
    mCondition.notify_all();
  }
  // Never with the pool's lock held: a worker may be waiting for it in a callback.
  mWorkers.clear();
  if (mManager.joinable()) mManager.join();
}

void TaskThreadPool_t::AddTask(std::shared_ptr<AsyncTaskBase_t> task) {
  if (!task) {
    base::system::Log(0, "base::thread::ThreadPool_t - AddTask: task is null");
    return;
  }
  if (!mRunning.load()) return;
  std::lock_guard<std::mutex> lock(mMutex);
  if (!mRunning.load()) return;
  mPending.push_back(std::move(task));
  mCondition.notify_one();
}

void TaskThreadPool_t::TaskCompleted(std::shared_ptr<AsyncTaskBase_t> task) {
  if (!mRunning.load()) return;
  std::lock_guard<std::mutex> lock(mMutex);
  if (!mRunning.load()) return;
  mCompleted.push_back(std::move(task));
  mCondition.notify_one();
}

void TaskThreadPool_t::ThreadReady() {
  if (!mRunning.load()) return;
  std::lock_guard<std::mutex> lock(mMutex);
  mCondition.notify_one();
}

void TaskThreadPool_t::ManagerMain() {
  std::unique_lock<std::mutex> lock(mMutex);
  while (mRunning.load()) {
    mManagerStarted = true;
    mStartup.notify_all();
    mCondition.wait(lock);
    if (!mRunning.load()) break;
    try {
      Dispatch();
      PostResults();
    } catch (...) {
      base::system::Log(0, "base::thread::TaskThreadPool_t - Manager threw an exception");
    }
  }
}

void TaskThreadPool_t::Dispatch() {
  if (mPending.empty()) return;
  for (auto& worker : mWorkers) {
    if (!worker->IsReady() || worker->HasTask()) continue;
    while (!mPending.empty() && (!mPending.front() || mPending.front()->IsCancelled())) mPending.pop_front();
    if (mPending.empty()) return;
    if (worker->SetTask(mPending.front(), [this](std::shared_ptr<AsyncTaskBase_t> task) {
          TaskCompleted(std::move(task));
        })) {
      mPending.pop_front();
    }
  }
}

void TaskThreadPool_t::PostResults() {
  for (auto& task : mCompleted) {
    if (!task || task->IsCancelled()) continue;
    std::shared_ptr<AsyncTaskBase_t> keep = task;
    RunOnMainThread([keep] { keep->PostResult(); });
  }
  mCompleted.clear();
}

void RunOnTaskPool(std::function<void()> block) {
  auto task = AsyncTask_t<int>::NewInstance();
  task->Run([block = std::move(block)] {
    block();
    return 0;
  });
  task->Start();
}

}  // namespace base::thread
