// The editor's quit. The toolkit cannot answer a quit request later, so this controller
// takes every request (the Quit command, the main window's close button) and negotiates
// it with the registered terminate delegates; the process ends only when it says yes.
//
// Asking: each delegate is asked applicationCanTerminate in registration order; the first
// NO cancels the quit (the refusing part asks the user itself). Then each is told
// readyForApplicationTerminate; the ones answering NO are waited for behind a sheet, until
// each has reported with delegateReadyForApplicationTerminate (from any thread: the report
// is handed to the main run loop). Once deferred, a quit cannot be called off.
//
// Main thread, except delegateReadyForApplicationTerminate.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "CW_ApplicationTermination.h"

namespace cw {

class QuitController final : public AppDelegateTermination {
 public:
  enum class State_t { Idle, Asking, Waiting, Ending };

  // What the quit does to the window and the process.
  struct Hooks_t {
    // Shows the waiting sheet (with its spinning indicator) on the main window; ends it.
    std::function<void()> showWaitingSheet;
    std::function<void()> endWaitingSheet;
    // Clears the redo stack, then the undo stack, of the journal (the window's close).
    std::function<void()> clearJournal;
    // The last steps before the process ends (window closed, usage data recorded, the
    // usage database shut down, the reporter told), then the process' end.
    std::function<void()> willTerminate;
    std::function<void()> terminate;
  };

  explicit QuitController(Hooks_t hooks);
  ~QuitController() override;
  QuitController(const QuitController&) = delete;
  QuitController& operator=(const QuitController&) = delete;

  void addApplicationTerminateDelegate(ApplicationTerminationDelegate* delegate) override;
  void removeApplicationTerminateDelegate(ApplicationTerminationDelegate* delegate) override;
  // Any thread; the work is done on the main run loop.
  void delegateReadyForApplicationTerminate(ApplicationTerminationDelegate* delegate) override;

  // Asks the delegates' applicationCanTerminate in order; false at the first NO.
  bool delegatesAllowApplicationTerminate();
  // A quit request (the Quit command). True when the process ends now; false when the quit
  // was cancelled or is waiting for busy delegates (see state()).
  bool requestQuit();
  // The main window's close button: the journal is cleared and a quit is requested; the
  // window stays (the answer is always false: the close event is refused).
  bool mainWindowShouldClose();

  State_t state() const { return mState; }
  size_t delegatesNotReady() const { return mNotReady.size(); }
  const std::vector<ApplicationTerminationDelegate*>& delegates() const { return mDelegates; }

 private:
  void readyOnMainThread(ApplicationTerminationDelegate* delegate);
  void finish();

  Hooks_t mHooks;
  State_t mState = State_t::Idle;
  std::vector<ApplicationTerminationDelegate*> mDelegates;
  std::vector<ApplicationTerminationDelegate*> mNotReady;
  // Reports queued from other threads check that the controller still exists.
  std::shared_ptr<bool> mAlive;
};

}  // namespace cw
