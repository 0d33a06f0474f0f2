/*
 * Runs quitting as a small state machine: each registered delegate may veto, then each is asked
 * whether it is ready, and the program ends at once or after the last late delegate has reported.
 * Reports may come from another thread, but the state and lists change on the main thread, where
 * late reports are posted.
 */
#include "CW_QuitController.h"

#include <algorithm>

#include "FND_RunLoop.h"

namespace cw {

QuitController::QuitController(Hooks_t hooks) : mHooks(std::move(hooks)), mAlive(std::make_shared<bool>(true)) {}

QuitController::~QuitController() { *mAlive = false; }

void QuitController::addApplicationTerminateDelegate(ApplicationTerminationDelegate* delegate) {
  if (delegate) mDelegates.push_back(delegate);
}

void QuitController::removeApplicationTerminateDelegate(ApplicationTerminationDelegate* delegate) {
  mDelegates.erase(std::remove(mDelegates.begin(), mDelegates.end(), delegate), mDelegates.end());
  // A delegate that goes away while it is waited for can no longer report.
  if (mState == State_t::Waiting) readyOnMainThread(delegate);
}

void QuitController::delegateReadyForApplicationTerminate(ApplicationTerminationDelegate* delegate) {
  fnd::RunLoop_t& main = fnd::RunLoop_t::Main();
  if (main.IsCurrent()) {
    readyOnMainThread(delegate);
    return;
  }
  // The posted task can outlive the controller, so it checks this flag before it touches the
  // captured pointer.
  std::weak_ptr<bool> alive = mAlive;
  main.Post([this, alive, delegate] {
    auto flag = alive.lock();
    if (flag && *flag) readyOnMainThread(delegate);
  });
}

bool QuitController::delegatesAllowApplicationTerminate() {
  // A copy: a delegate may register or leave while it answers.
  const std::vector<ApplicationTerminationDelegate*> delegates = mDelegates;
  for (ApplicationTerminationDelegate* delegate : delegates) {
    if (!delegate->applicationCanTerminate()) return false;
  }
  return true;
}

bool QuitController::requestQuit() {
  // A quit already deferred or ending stays as it is: only its last report ends it.
  if (mState != State_t::Idle) return false;
  // Leaving Idle first makes a nested request from a delegate's answer return false. A veto
  // restores Idle, so quitting can be tried again.
  mState = State_t::Asking;
  if (!delegatesAllowApplicationTerminate()) {
    mState = State_t::Idle;
    return false;
  }
  mNotReady.clear();
  const std::vector<ApplicationTerminationDelegate*> delegates = mDelegates;
  for (ApplicationTerminationDelegate* delegate : delegates) {
    if (!delegate->readyForApplicationTerminate()) mNotReady.push_back(delegate);
  }
  if (mNotReady.empty()) {
    finish();
    return true;
  }
  mState = State_t::Waiting;
  if (mHooks.showWaitingSheet) mHooks.showWaitingSheet();
  return false;
}

bool QuitController::mainWindowShouldClose() {
  // Closing again while a quit is pending must not clear the journal a second time.
  if (mState == State_t::Idle && mHooks.clearJournal) mHooks.clearJournal();
  requestQuit();
  return false;
}

void QuitController::readyOnMainThread(ApplicationTerminationDelegate* delegate) {
  auto found = std::find(mNotReady.begin(), mNotReady.end(), delegate);
  // Repeated or unexpected reports end here.
  if (found == mNotReady.end()) return;
  mNotReady.erase(found);
  // With two late delegates, the first report leaves one entry and returns; the second empties the
  // list and finishes.
  if (mState != State_t::Waiting || !mNotReady.empty()) return;
  if (mHooks.endWaitingSheet) mHooks.endWaitingSheet();
  finish();
}

void QuitController::finish() {
  // Set before the hooks run, so a quit requested from inside them is refused.
  mState = State_t::Ending;
  if (mHooks.willTerminate) mHooks.willTerminate();
  if (mHooks.terminate) mHooks.terminate();
}

}  // namespace cw
