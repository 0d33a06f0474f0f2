/*
 * Runs tasks in order of arrival, one at a time, and lets a caller cancel one task or shut down
 * the whole queue. ProcessTaskQueue takes the front task, installs its end handler and starts it;
 * the task's PostProcess leads back to CurrentTaskProcessed, which sets the final state and starts
 * the next. A set mCurrentTask means the queue is busy.
 */
#include "HUD_ShareTask.h"

#include "BASE_System.h"

namespace hud::share {

Task_t::Task_t(std::function<void(State_t)> const& stateCallback) : mStateCallback(stateCallback) {}

Task_t::~Task_t() = default;

void Task_t::State(State_t state) {
  if (state == mState) return;
  mState = state;
  if (mStateCallback) mStateCallback(state);
}

void Task_t::Cancel() {
  if (mState == State_t::Pending) {
    State(State_t::Cancelled);
    PostProcess(false);
  } else if (mState == State_t::Running) {
    State(State_t::CancelRequested);
    CancelProcess();
  }
}

void Task_t::PostProcess(bool result) {
  if (mPostProcessHandler) {
    // A copy: the handler may start the next task, which may replace this one's handler.
    const auto handler = mPostProcessHandler;
    handler(result);
  } else {
    base::system::Log(0, "Task manager failed to set the post process handler. Task will not complete.");
  }
}

TaskManager_t::TaskManager_t() : mSelf(std::make_shared<TaskManager_t*>(this)) {}

TaskManager_t::~TaskManager_t() = default;

void TaskManager_t::AddToTaskQueue(base::memory::chk_shared_ptr<Task_t> const& task) {
  task->State(Task_t::State_t::Pending);
  mQueue.push_back(task);
  ProcessTaskQueue();
}

void TaskManager_t::ProcessTaskQueue() {
  if (mCurrentTask || mQueue.empty() || mShuttingDown) return;
  mCurrentTask = mQueue.front().shared();
  mQueue.pop_front();
  mCurrentTask->State(Task_t::State_t::Running);
  std::weak_ptr<TaskManager_t*> manager = mSelf;
  Task_t* const task = mCurrentTask.get();
  // The handler holds a plain pointer to its task, used only for comparison: a shared one would
  // make the task own itself. A report from a task that is no longer current is ignored.
  mCurrentTask->PostProcessHandler([manager, task](bool result) {
    const auto self = manager.lock();
    if (!self) return;
    TaskManager_t& owner = **self;
    if (owner.mCurrentTask.get() == task) owner.CurrentTaskProcessed(result);
  });
  mCurrentTask->Process();
}

void TaskManager_t::CurrentTaskProcessed(bool result) {
  if (!mCurrentTask) return;
  const std::shared_ptr<Task_t> task = mCurrentTask;
  // Success wins over a cancel request: work that finished before it could stop still ends as
  // Succeeded.
  if (result) {
    task->State(Task_t::State_t::Succeeded);
  } else if (task->State() == Task_t::State_t::CancelRequested) {
    task->State(Task_t::State_t::Cancelled);
  } else {
    task->State(Task_t::State_t::Failed);
  }
  // Must come before ProcessTaskQueue, which returns at once while a current task is set.
  mCurrentTask.reset();
  if (mShuttingDown) {
    if (mShutdownHandler) {
      const auto handler = std::move(mShutdownHandler);
      mShutdownHandler = nullptr;
      handler();
    }
  } else {
    ProcessTaskQueue();
  }
}

void TaskManager_t::CancelTask(std::shared_ptr<Task_t const> const& task) {
  if (!task) return;
  for (auto it = mQueue.begin(); it != mQueue.end();) {
    if (it->get() == task.get()) {
      // This copy keeps the task alive after its queue entry is erased.
      const auto waiting = it->shared();
      it = mQueue.erase(it);
      waiting->Cancel();
    } else {
      ++it;
    }
  }
  if (mCurrentTask && mCurrentTask.get() == task.get()) {
    const auto running = mCurrentTask;
    running->Cancel();
  }
}

void TaskManager_t::Shutdown(std::function<void()> const& handler) {
  // Set first, so that no task ending during the shutdown starts another.
  mShuttingDown = true;
  auto queue = std::move(mQueue);
  mQueue.clear();
  for (auto const& task : queue) task->Cancel();
  if (mCurrentTask) {
    // Stored before the cancel, because the work may end inside that call and CurrentTaskProcessed
    // then needs the handler.
    mShutdownHandler = handler;
    const auto running = mCurrentTask;
    running->Cancel();
  } else if (handler) {
    handler();
  }
}

}  // namespace hud::share
