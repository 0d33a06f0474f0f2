/*
 * Checks the message box from flags to answer code, with real alerts answered by a test driver,
 * with a controller in place of the modal run, and with questions asked from worker threads. Tests
 * that show an alert arm the driver first, because Ask does not return until the alert is
 * answered. The worker tests keep the main thread's loop running while the worker waits, except
 * for the one that blocks it on purpose to get the error.
 */
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <thread>

#include "AK_Alert.h"
#include "BASE_Exception.h"
#include "FND_MainThreadCall.h"
#include "FND_RunLoop.h"
#include "TLX_AlertDriver.h"
#include "TLX_Application.h"
#include "TUI_MessageBox.h"

using tlx::test::AnswerNextAlert;
using tlx::test::SeenAlert_t;

namespace tui_message_box_test {

// One flags value with the buttons it must give; titles and answers run in parallel, so answers[i]
// belongs to titles[i].
struct Row_t {
  unsigned int flags;
  std::vector<std::wstring> titles;  // in the order added; the first is the default
  std::vector<int> answers;          // of the buttons in that order
};

TEST(TuiMessageBox, ButtonsDefaultButtonAndAnswersFollowTheFlags) {
  const std::vector<Row_t> rows = {
      {0x000, {L"OK"}, {1}},
      {0x200, {L"OK"}, {1}},  // the OK set ignores the default-button field
      {0x001, {L"OK", L"Cancel"}, {1, 2}},
      {0x101, {L"Cancel", L"OK"}, {2, 1}},
      {0x002, {L"Abort", L"Retry", L"Ignore"}, {3, 4, 5}},
      {0x102, {L"Retry", L"Abort", L"Ignore"}, {4, 3, 5}},
      {0x202, {L"Ignore", L"Abort", L"Retry"}, {5, 3, 4}},
      {0x003, {L"Yes", L"No", L"Cancel"}, {6, 7, 2}},
      {0x103, {L"No", L"Yes", L"Cancel"}, {7, 6, 2}},
      {0x213, {L"Cancel", L"Yes", L"No"}, {2, 6, 7}},
      {0x024, {L"Yes", L"No"}, {6, 7}},
      {0x104, {L"No", L"Yes"}, {7, 6}},
      {0x005, {L"Retry", L"Cancel"}, {4, 2}},
      {0x105, {L"Cancel", L"Retry"}, {2, 4}},
  };
  // One box serves all the rows, so the test also covers replacing the finished alert of the
  // question before.
  tui::MessageBox_t box;
  for (const auto& row : rows) {
    // Asks once for each button of the row, so that each position is matched with its answer and
    // not only the default one.
    for (size_t pressed = 0; pressed < row.titles.size(); ++pressed) {
      SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << row.flags << ", button " << pressed);
      // Shared with the driver, which fills it in while Ask is still running.
      auto seen = std::make_shared<SeenAlert_t>();
      AnswerNextAlert(seen, static_cast<int>(pressed));
      EXPECT_EQ(box.Ask(L"Continue the transfer?", row.flags), row.answers[pressed]);
      // Stops the test here if no alert came up, since the fields checked below would then hold
      // nothing of use.
      ASSERT_TRUE(seen->seen);
      EXPECT_EQ(seen->buttons, row.titles);
      EXPECT_EQ(seen->defaultIndex, 0);
      EXPECT_EQ(seen->informative, L"Continue the transfer?");
    }
  }
}

// 0x40 and 0x00 both give the information icon, as styles other than 0x10 and 0x30 fall into the
// informational case.
TEST(TuiMessageBox, StyleBitsChooseTheIcon) {
  tui::MessageBox_t box;
  for (const auto& [flags, icon] : std::vector<std::pair<unsigned, QMessageBox::Icon>>{
           {0x10, QMessageBox::Critical}, {0x30, QMessageBox::Warning}, {0x40, QMessageBox::Information},
           {0x00, QMessageBox::Information}}) {
    auto seen = std::make_shared<SeenAlert_t>();
    AnswerNextAlert(seen, 0);
    box.Ask(L"Styled", flags);
    EXPECT_EQ(seen->icon, icon) << std::hex << flags;
  }
}

TEST(TuiMessageBox, TheQuestionIsShownAsItStandsNotAsMarkup) {
  // A file name from a memory card goes into the text: tags in it are neither drawn nor
  // made into live links, and the line breaks stay.
  const std::wstring text = L"<a href=\"file:///etc\">card</a> <b>ride</b>.fit could not be read.\n\nTry again.";
  tui::MessageBox_t box;
  auto seen = std::make_shared<SeenAlert_t>();
  AnswerNextAlert(seen, 0);
  EXPECT_EQ(box.Ask(text, 0x30), tui::kAnswerOk);
  ASSERT_TRUE(seen->seen);
  EXPECT_EQ(seen->informative, text);
  EXPECT_FALSE(seen->informativeAsMarkup);
}

TEST(TuiMessageBox, AnAlertClosedWithoutAButtonGivesTheFirstButtonsAnswer) {
  tui::MessageBox_t box;
  auto seen = std::make_shared<SeenAlert_t>();
  AnswerNextAlert(seen, -2);
  // 0x104 puts No in front of Yes, so closing the alert without a choice counts as No and nothing
  // is deleted.
  EXPECT_EQ(box.Ask(L"Delete?", 0x104), tui::kAnswerNo);
  EXPECT_TRUE(seen->seen);
}

TEST(TuiMessageBoxDeathTest, InvalidFlagsFailTheAssertionWithoutShowingAnything) {
  // In this style the child process runs the test binary anew instead of going on from a fork,
  // which matters in a program that may have other threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // 0x201, 0x204 and 0x205 ask for a third default button in a two-button set, 0x6 is no known
  // set, and in 0x302 the default field 0x300 names no button.
  for (unsigned int flags : {0x201u, 0x6u, 0x204u, 0x205u, 0x302u}) {
    std::vector<tui::MessageBoxButton_t> buttons;
    EXPECT_FALSE(tui::MessageBoxButtons(flags, buttons)) << std::hex << flags;
  }
  // The assertion aborts before any alert exists (a box on screen would block the child).
  tui::MessageBox_t box;
  EXPECT_EXIT(box.Ask(L"Never shown", 0x201), testing::KilledBySignal(SIGABRT), "");
  EXPECT_EXIT(box.Ask(L"Never shown", 6), testing::KilledBySignal(SIGABRT), "");
}

TEST(TuiMessageBox, TheSilentBoxAnswersZero) {
  EXPECT_EQ(tui::DummyMessageBox(), tui::DummyMessageBox());
  // 0x201 would end the process in a real box; the silent box does not look at the flags.
  for (unsigned int flags : {0x0u, 0x104u, 0x213u, 0x201u}) EXPECT_EQ(tui::DummyMessageBox()->Ask(L"?", flags), 0);
  EXPECT_EQ(tlx::test::VisibleMessageBox(), nullptr);
}

TEST(TuiMessageBox, AWorkersQuestionWaitsForTheMainThreadsAnswer) {
  tui::MessageBox_t box;
  auto seen = std::make_shared<SeenAlert_t>();
  // Position 1 of Retry, Cancel is Cancel, the answer expected at the end.
  AnswerNextAlert(seen, 1);
  // No answer code is -1, so this value means that the worker has no answer yet.
  std::atomic<int> answer{-1};
  // Starts as true so that the check below passes only if the worker has really run and written
  // false.
  std::atomic<bool> onMain{true};
  std::thread worker([&] {
    onMain = fnd::RunLoop_t::Main().IsCurrent();
    answer = box.Ask(L"Retry reading the device?", 0x005);
  });
  // The main thread has to run its loop here, because the worker's question is carried out on it.
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (answer.load() != -1) loop.quit();
  });
  poll.start(2);
  // Ends the loop after five seconds when no answer has come by then.
  QTimer::singleShot(5000, &loop, &QEventLoop::quit);
  loop.exec();
  worker.join();
  EXPECT_FALSE(onMain);
  EXPECT_TRUE(seen->seen);
  EXPECT_EQ(answer.load(), tui::kAnswerCancel);
}

TEST(TuiMessageBox, AWorkerAskingWhileTheMainThreadWaitsForItGetsAnError) {
  tui::MessageBox_t box;
  std::atomic<bool> threw{false};
  std::thread worker([&] {
    // Gives the main thread time to enter the blocked scope before the question is asked.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    try {
      box.Ask(L"Retry?", 0x005);
    } catch (const base::thread::Exception_t&) {
      threw = true;
    }
  });
  {
    // The main thread joins the worker without running its loop: without the guard,
    // both threads would wait for ever.
    fnd::MainThreadBlockedScope_t blocked;
    worker.join();
  }
  EXPECT_TRUE(threw);
}

// Stands in for a window controller: it records what the alert holds and hands back a preset code
// without showing anything.
class Controller_t : public TUIMessageBoxController {
 public:
  void showMessageBox(TUIMessageBox& box) override {
    onMain = fnd::RunLoop_t::Main().IsCurrent();
    titles = box.alert()->buttonTitles();
    message = box.alert()->messageText();
    informative = box.alert()->informativeText();
    box.setResponse(response);
  }
  long response = 1001;
  bool onMain = false;
  std::vector<std::wstring> titles;
  std::wstring message, informative;
};

TEST(TuiMessageBox, AControllerShowsTheAlertAndHandsBackItsReturnCode) {
  Controller_t controller;
  TUIMessageBox wrapper(&controller);
  wrapper.setTitle(L"Device");
  // The preset 1001 means the second button, and in Yes, No, Cancel that is No.
  EXPECT_EQ(wrapper.messageBoxInterface()->Ask(L"Abort the transfer?", 0x003), tui::kAnswerNo);
  EXPECT_EQ(controller.titles, (std::vector<std::wstring>{L"Yes", L"No", L"Cancel"}));
  EXPECT_EQ(controller.message, L"Device");
  EXPECT_EQ(controller.informative, L"Abort the transfer?");
  controller.response = 1002;
  EXPECT_EQ(wrapper.messageBoxInterface()->Ask(L"Abort the transfer?", 0x003), tui::kAnswerCancel);
  // Any other code (the alert was stopped or aborted) gives the first button's answer.
  controller.response = -1001;
  EXPECT_EQ(wrapper.messageBoxInterface()->Ask(L"Abort the transfer?", 0x003), tui::kAnswerYes);

  // From a worker, the controller still runs on the main thread.
  controller.response = 1000;
  std::atomic<int> answer{-1};
  // The worker only waits here; the loop below runs its question on the main thread in slices of
  // up to 50 milliseconds until the answer is stored.
  std::thread worker([&] { answer = wrapper.messageBoxInterface()->Ask(L"Go on?", 0x004); });
  while (answer.load() == -1) fnd::RunLoop_t::Main().RunOnce(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(50));
  worker.join();
  EXPECT_TRUE(controller.onMain);
  EXPECT_EQ(answer.load(), tui::kAnswerYes);
}

}  // namespace tui_message_box_test
