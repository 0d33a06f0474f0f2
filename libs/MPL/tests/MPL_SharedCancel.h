// A cancel test for the map library's tests whose clones all ask one shared flag, so that
// a test can cancel what a medium does with its own copy.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "GLO_AutoPtr.h"
#include "THR_Cancel.h"

namespace mpl_shared_cancel {

class SharedCancel_t : public thr::CancelRequested_t {
 public:
  explicit SharedCancel_t(std::shared_ptr<std::atomic<bool>> flag) : mFlag(std::move(flag)) {}
  void Clear() override { *mFlag = false; }
  glo::AutoPtr<thr::CancelRequested_t> Clone() override { return glo::AutoPtr<thr::CancelRequested_t>(new SharedCancel_t(mFlag)); }
  glo::AutoPtr<thr::CancelRequested_t> Clone() const override {
    return glo::AutoPtr<thr::CancelRequested_t>(new SharedCancel_t(mFlag));
  }
  void Set() override { *mFlag = true; }
  int Wait(win::Duration_t) const override { return *mFlag ? 0 : 1; }
  int Wait(const std::vector<int>&, win::Duration_t) const override { return *mFlag ? 0 : 1; }
  bool operator()() const override { return *mFlag; }

 private:
  std::shared_ptr<std::atomic<bool>> mFlag;
};

}  // namespace mpl_shared_cancel
