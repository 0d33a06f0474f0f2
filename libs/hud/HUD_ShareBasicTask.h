// A sharing task whose work is one function run on the task pool. The work gets the
// task's cancel flag so that it can stop early; the task reports the work's result on the
// main thread, false when a cancel was asked or the work raised an error.
#pragma once

#include <atomic>
#include <functional>

#include "HUD_ShareTask.h"

namespace hud::share {

class BasicTask_t : public Task_t {
 public:
  using Work_t = std::function<bool(std::atomic<bool>&)>;

  BasicTask_t(std::function<void(State_t)> const& stateCallback, Work_t const& work);

  void Process() override;
  void CancelProcess() override;

 private:
  Work_t mWork;
  std::atomic<bool> mCancel{false};
};

}  // namespace hud::share
