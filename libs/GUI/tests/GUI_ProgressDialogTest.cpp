/*
 * Checks the progress dialog's text lines, bar and Cancel button, including titles set from a
 * worker thread and a modal run ended by Cancel. The tests all use the one object that
 * sharedController() returns, so texts, progress and the finished flag outlive a test and are set
 * again where they matter.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <thread>

#include "AK_Modal.h"
#include "AK_Window.h"
#include "FND_RunLoop.h"
#include "GUI_ProgressDialogController.h"

namespace gui_progress_dialog_test {

using Controller_t = ProgressDialogController;

TEST(ProgressDialog, OneControllerLinesByNumberAndTextFromAnyThread) {
  Controller_t& dialog = Controller_t::sharedController();
  std::atomic<Controller_t*> fromWorker{nullptr};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    fromWorker = &Controller_t::sharedController();
    dialog.setTitle(L"Importing clips", 5881);
    dialog.setTitle(L"Clip 3 of 7", 5883);
    done = true;
  });
  const auto limit = fnd::RunLoopClock_t::now() + std::chrono::seconds(5);
  while (!done.load() && fnd::RunLoopClock_t::now() < limit) {
    // The main thread keeps its run loop turning while the worker sets titles, so that work handed
    // over to it can run. Nothing turns the loop again before the checks, so both titles must have
    // been applied by the time done is seen.
    fnd::RunLoop_t::Main().RunOnce(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(10));
  }
  worker.join();
  EXPECT_EQ(fromWorker.load(), &dialog);
  EXPECT_EQ(dialog.textfield1()->text().toStdWString(), L"Importing clips");
  EXPECT_EQ(dialog.title(), L"Clip 3 of 7");
  // 5881 writes the first line, while 5882 and 5883 both write the line that title() returns. The
  // numbers on either side, 5880 and 5884, change nothing.
  dialog.setTitle(L"Clip 4 of 7", 5882);
  EXPECT_EQ(dialog.title(), L"Clip 4 of 7");
  dialog.setTitle(L"ignored", 5884);
  dialog.setTitle(L"ignored", 5880);
  EXPECT_EQ(dialog.textfield1()->text().toStdWString(), L"Importing clips");
  EXPECT_EQ(dialog.title(), L"Clip 4 of 7");
}

TEST(ProgressDialog, AnUnchangedProgressValueIsNotSetAgain) {
  Controller_t& dialog = Controller_t::sharedController();
  // Puts the bar at a known value other than 42, so the next call is a real change whatever an
  // earlier test left. Only the difference in updates counts, as the counter is shared too.
  dialog.setProgress(10);
  const int updates = dialog.barUpdates();
  dialog.setProgress(42);
  dialog.setProgress(42);
  EXPECT_EQ(dialog.barUpdates(), updates + 1);
  EXPECT_EQ(dialog.progress(), 42);
  EXPECT_EQ(dialog.progressIndicator()->value(), 42);
}

TEST(ProgressDialog, IndefiniteProgressAndTheSecondLine) {
  Controller_t& dialog = Controller_t::sharedController();
  dialog.setTitle(L"Title", 5881);
  dialog.setTitle(L"Text", 5882);
  dialog.startIndefiniteProgress();
  // A QProgressBar whose minimum and maximum are both 0 shows a busy bar; a maximum of 100 brings
  // the percentage back.
  EXPECT_EQ(dialog.progressIndicator()->maximum(), 0);
  EXPECT_TRUE(dialog.textfield2()->isHidden());
  dialog.stopIndefiniteProgress();
  EXPECT_EQ(dialog.progressIndicator()->maximum(), 100);
  EXPECT_FALSE(dialog.textfield2()->isHidden());

  // Already indeterminate: the second line stays as it is.
  dialog.startIndefiniteProgressShowAllText();
  EXPECT_FALSE(dialog.textfield2()->isHidden());
  dialog.startIndefiniteProgress();
  EXPECT_FALSE(dialog.textfield2()->isHidden());
  dialog.stopIndefiniteProgress();

  dialog.startIndefiniteProgressAndClearText();
  EXPECT_EQ(dialog.textfield1()->text(), QString());
  EXPECT_EQ(dialog.title(), L"");
  EXPECT_FALSE(dialog.textfield2()->isHidden());
  dialog.stopIndefiniteProgress();
}

TEST(ProgressDialog, CancelEndsTheModalRunAndTheBarGetsItsWidthBack) {
  Controller_t& dialog = Controller_t::sharedController();
  // The flag may still be set from an earlier run on the shared dialog, and the check after the
  // click would then prove nothing.
  dialog.setIsFinished(false);
  // Read while Cancel is showing: hiding the button widens the bar to the second line's width, and
  // showing it again must restore this one.
  const int width = dialog.progressIndicator()->width();
  ak::ModalSession_t* session = ak::BeginModalSession(dialog.window());
  dialog.setSession(session);
  EXPECT_EQ(ak::RunModalSession(session), ak::kModalResponseContinue);
  dialog.hideCancel();
  EXPECT_TRUE(dialog.cancelButton()->isHidden());
  EXPECT_EQ(dialog.progressIndicator()->width(), dialog.textfield2()->width());
  dialog.showCancel();
  EXPECT_FALSE(dialog.cancelButton()->isHidden());
  EXPECT_EQ(dialog.progressIndicator()->width(), width);
  dialog.disableCancel();
  EXPECT_FALSE(dialog.cancelButton()->isEnabled());
  // click() does nothing on a disabled button, so Cancel must be enabled first. The next turn of
  // the session then answers with abort instead of continue.
  dialog.enableCancel();
  dialog.cancelButton()->click();
  EXPECT_TRUE(dialog.isFinished());
  EXPECT_EQ(ak::RunModalSession(session), ak::kModalResponseAbort);
  ak::EndModalSession(session);
  dialog.window().close();
}

}  // namespace gui_progress_dialog_test
