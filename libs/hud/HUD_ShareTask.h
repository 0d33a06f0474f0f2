// The tasks of the overlay-sharing client and the queue that runs them one at a time.
// Everything here is used on the main thread only.
#pragma once

#include <functional>
#include <list>
#include <memory>

#include "BASE_ChkPtr.h"

namespace hud::share {

class Task_t : public std::enable_shared_from_this<Task_t> {
 public:
  enum class State_t : int32_t {
    Pending = 0,
    Running = 1,
    CancelRequested = 2,
    Cancelled = 3,
    Succeeded = 4,
    Failed = 5,
  };

  explicit Task_t(std::function<void(State_t)> const& stateCallback);
  virtual ~Task_t();
  Task_t(Task_t const&) = delete;
  Task_t& operator=(Task_t const&) = delete;

  // Starts the work; it ends, exactly once, with PostProcess(true or false).
  virtual void Process() = 0;
  // Asks running work to stop.
  virtual void CancelProcess() = 0;

  State_t State() const { return mState; }
  // Stores a new state and tells the state callback; the same state again does nothing.
  void State(State_t state);
  // A waiting task ends cancelled at once; running work is asked to stop.
  void Cancel();
  // Reports the end of the work to the handler the queue installed.
  void PostProcess(bool result);
  void PostProcessHandler(std::function<void(bool)> const& handler) { mPostProcessHandler = handler; }

 private:
  State_t mState = State_t::Pending;
  std::function<void(State_t)> mStateCallback;
  std::function<void(bool)> mPostProcessHandler;
};

// A first-in-first-out queue that runs its tasks strictly one after another.
class TaskManager_t {
 public:
  TaskManager_t();
  // Releases the waiting tasks and the running one without callbacks. The running task's
  // end then reaches nothing: its handler holds only a weak reference to the manager.
  ~TaskManager_t();
  TaskManager_t(TaskManager_t const&) = delete;
  TaskManager_t& operator=(TaskManager_t const&) = delete;

  void AddToTaskQueue(base::memory::chk_shared_ptr<Task_t> const& task);
  void ProcessTaskQueue();
  void CurrentTaskProcessed(bool result);
  void CancelTask(std::shared_ptr<Task_t const> const& task);
  // Starts no more tasks, cancels every one and calls the handler once nothing runs.
  void Shutdown(std::function<void()> const& handler);

  bool IsIdle() const { return !mCurrentTask; }
  size_t QueueLength() const { return mQueue.size(); }

 private:
  std::list<base::memory::chk_shared_ptr<Task_t>> mQueue;
  std::shared_ptr<Task_t> mCurrentTask;
  bool mShuttingDown = false;
  std::function<void()> mShutdownHandler;
  // What the handlers of started tasks hold to reach the manager while it lives.
  std::shared_ptr<TaskManager_t*> mSelf;
};

}  // namespace hud::share
