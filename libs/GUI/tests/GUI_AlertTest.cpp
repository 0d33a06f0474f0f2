/*
 * Runs the alert and message box functions with scripted answers and checks the texts, the buttons
 * and the result codes. AnswerNextAlert sets up the answer before a call that blocks, and
 * SeenAlert_t then holds what the box showed. Sheets and workers need the main thread's event
 * loop, so their tests turn it with RunQtUntil. Two tests block the main thread on purpose to see
 * how a worker's request ends.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <optional>
#include <thread>

#include "AK_Alert.h"
#include "AK_Error.h"
#include "AK_Window.h"
#include "BASE_Exception.h"
#include "FND_MainThreadCall.h"
#include "FND_RunLoop.h"
#include "GUI_MessageBox.h"
#include "GUI_SmartAlert.h"
#include "TLX_AlertDriver.h"
#include "TLX_Application.h"

using tlx::test::AnswerNextAlert;
using tlx::test::SeenAlert_t;

namespace gui_alert_test {

// Turns the event loop until the condition holds or the limit has passed, and returns the
// condition's final value. The condition is called every 2 ms and again at the end, so it must
// bear being called repeatedly.
bool RunQtUntil(const std::function<bool()>& done, int limitMs = 5000) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (done()) loop.quit();
  });
  poll.start(2);
  // The loop is the timer's receiver, so a limit that runs out after the function has returned
  // reaches nothing.
  QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
  // A condition that already holds skips the loop, which would otherwise run until the first poll.
  if (!done()) loop.exec();
  return done();
}

// ---- The smart alert ----

TEST(SmartAlert, ButtonsByRoleAnswerWithTheLegacyCodes) {
  auto plain = GUISmartAlert::alertWithMessageText(L"Saved", std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  auto seen = std::make_shared<SeenAlert_t>();
  AnswerNextAlert(seen, 0);
  EXPECT_EQ(plain->runModal(), ak::kAlertDefaultReturn);
  EXPECT_EQ(seen->buttons, std::vector<std::wstring>{L"OK"});  // the system's single button

  // The informative text holds format marks to show that it is displayed as it stands and not used
  // as a format.
  auto three = GUISmartAlert::alertWithMessageText(L"Replace?", L"Replace", L"Keep both", L"Stop",
                                                   L"%d files, 100% sure, %@");
  // The pairs are button index and code: the first button answers 1, the second 0 and the third
  // -1.
  for (const auto& [pressed, code] : std::vector<std::pair<int, long>>{{0, 1}, {1, 0}, {2, -1}}) {
    seen = std::make_shared<SeenAlert_t>();
    AnswerNextAlert(seen, pressed);
    EXPECT_EQ(three->runModal(), code);
    EXPECT_EQ(seen->buttons, (std::vector<std::wstring>{L"Replace", L"Keep both", L"Stop"}));
    EXPECT_EQ(seen->informative, L"%d files, 100% sure, %@");
    EXPECT_EQ(seen->message, L"Replace?");
  }
}

TEST(SmartAlert, MadeAndRunFromAWorkerOnTheMainThread) {
  auto seen = std::make_shared<SeenAlert_t>();
  AnswerNextAlert(seen, 1);
  // 99 is none of the codes the alert returns, so it marks that the worker has no answer yet.
  std::atomic<long> code{99};
  std::thread worker([&] {
    auto alert = GUISmartAlert::alertWithMessageText(L"Import", L"Go", L"Skip", std::nullopt, std::nullopt);
    code = alert->runModal();
  });
  // The worker's alert runs on the main thread, so the loop must turn until the code is there.
  // Joining first would leave both threads waiting for each other.
  EXPECT_TRUE(RunQtUntil([&] { return code.load() != 99; }));
  worker.join();
  EXPECT_EQ(code.load(), ak::kAlertAlternateReturn);
}

// ---- The alert additions ----

TEST(AlertAdditions, AlertFromAnErrorJoinsItsTexts) {
  // The description becomes the message. The informative text joins the reason, the suggestion and
  // the underlying error's two texts, in that order, with an empty line between them and without
  // the empty ones.
  struct Case_t {
    ak::Error_t error;
    std::wstring informative;
  };
  auto underlying = std::make_shared<ak::Error_t>();
  underlying->localizedDescription = L"Disk full";
  underlying->localizedFailureReason = L"No space left";
  std::vector<Case_t> cases;
  {
    ak::Error_t e;
    e.localizedDescription = L"Export failed";
    e.localizedRecoverySuggestion = L"Choose another folder";
    cases.push_back({e, L"Choose another folder"});  // empty reason: no leading newlines
  }
  {
    ak::Error_t e;
    e.localizedDescription = L"Export failed";
    e.underlyingError = underlying;
    cases.push_back({e, L"Disk full\n\nNo space left"});  // only the underlying error's text
  }
  {
    ak::Error_t e;
    e.localizedDescription = L"Export failed";
    e.localizedFailureReason = L"The movie could not be written";
    e.localizedRecoverySuggestion = L"Try again";
    e.underlyingError = underlying;
    cases.push_back({e, L"The movie could not be written\n\nTry again\n\nDisk full\n\nNo space left"});
  }
  {
    // With nothing but a description the informative text stays empty, and the description is not
    // repeated there.
    ak::Error_t e;
    e.localizedDescription = L"Export failed";
    cases.push_back({e, L""});
  }
  for (const auto& c : cases) {
    auto alert = NSAlertGUIAdditions::gui_alertWithError(&c.error);
    EXPECT_EQ(alert->messageText(), L"Export failed");
    EXPECT_EQ(alert->informativeText(), c.informative);
  }
  ak::Error_t withOptions;
  withOptions.localizedRecoveryOptions = {L"Retry", L"Cancel"};
  EXPECT_EQ(NSAlertGUIAdditions::gui_alertWithError(&withOptions)->buttonTitles(),
            (std::vector<std::wstring>{L"Retry", L"Cancel"}));
  auto empty = NSAlertGUIAdditions::gui_alertWithError(nullptr);
  EXPECT_EQ(empty->messageText(), L"");
  // The text made here starts with the error's own description and leaves the underlying error
  // out, unlike the informative text of the same case.
  EXPECT_EQ(NSAlertGUIAdditions::localizedTextFromError(cases[2].error, true),
            L"Export failed\n\nThe movie could not be written\n\nTry again");
}

TEST(AlertAdditions, SheetCallsItsBlockOnTheMainThreadAfterItEnds) {
  ak::Window_t window;
  window.makeKeyAndOrderFront();
  auto alert = ak::Alert_t::Make();
  alert->setMessageText(L"Upload finished");
  alert->addButtonWithTitle(L"Show");
  alert->addButtonWithTitle(L"Close");
  long got = 0;
  int calls = 0;
  bool onMain = false;
  // The call returns before the sheet is answered, so the block's results are checked only after
  // the loop has turned. The locals it captures by reference must outlive the sheet.
  NSAlertGUIAdditions::gui_beginSheetModalForWindow(*alert, &window, [&](long code) {
    ++calls;
    got = code;
    onMain = fnd::RunLoop_t::Main().IsCurrent();
  });
  // The alert itself keeps the block while the sheet is open, under this key, and lets go of it
  // once the block has run.
  EXPECT_NE(alert->associatedObject(NSAlertGUIAdditions::kCompletionHandlerKey), nullptr);
  auto seen = std::make_shared<SeenAlert_t>();
  AnswerNextAlert(seen, 1);
  EXPECT_TRUE(RunQtUntil([&] { return calls > 0; }));
  EXPECT_EQ(got, ak::kAlertSecondButtonReturn);
  EXPECT_TRUE(onMain);
  EXPECT_EQ(alert->associatedObject(NSAlertGUIAdditions::kCompletionHandlerKey), nullptr);

  // An end reported for another alert than the one that began the sheet calls nothing.
  auto other = ak::Alert_t::Make();
  NSAlertGUIAdditions::gui_beginSheetModalForWindow(*alert, &window, [&](long) { ++calls; });
  NSAlertGUIAdditions::alertDidEnd(*alert, *other, ak::kAlertFirstButtonReturn);
  // The condition never holds, so this simply turns the loop for 50 ms and gives a wrongly
  // delivered call time to arrive.
  RunQtUntil([] { return false; }, 50);
  EXPECT_EQ(calls, 1);
  // The second sheet is still open and its block still waiting, so a real answer now brings the
  // count to 2.
  seen = std::make_shared<SeenAlert_t>();
  AnswerNextAlert(seen, 0);
  EXPECT_TRUE(RunQtUntil([&] { return calls == 2; }));
}

TEST(AlertAdditions, TheSuppressionBoxIsReadAfterTheAnswer) {
  ak::Window_t window;
  window.makeKeyAndOrderFront();
  for (bool tick : {true, false}) {
    auto alert = ak::Alert_t::Make();
    alert->setMessageText(L"Replace the gauges?");
    alert->addButtonWithTitle(L"Continue");
    alert->setShowsSuppressionButton(tick);
    // The optional tells a block that has not run yet from one that read an unticked box.
    std::optional<bool> state;
    alert->beginSheetModalForWidget(window.widget(), [&](long) { state = alert->suppressionButtonChecked(); });
    QMessageBox* box = nullptr;
    ASSERT_TRUE(RunQtUntil([&] { return (box = tlx::test::VisibleMessageBox()) != nullptr; }));
    // Without the suppression button there is no box to tick, and the state read afterwards is
    // false.
    EXPECT_EQ(box->checkBox() != nullptr, tick);
    if (box->checkBox()) box->checkBox()->setChecked(true);
    box->buttons().front()->click();
    EXPECT_TRUE(RunQtUntil([&] { return state.has_value(); }));
    EXPECT_EQ(state, std::optional<bool>(tick));
  }
}

// ---- Ask, Tell and the timed message box ----

TEST(GuiAsk, FlagsChooseTheButtonsAndResults) {
  struct Case_t {
    unsigned int flags;
    int pressed;
    std::vector<std::wstring> buttons;
    int result;
  };
  // In these rows OK gives 1, Cancel 2, Yes 6 and No 7. The set with three buttons shows Cancel in
  // the middle, so index 1 gives 2 and index 2 gives 7.
  const std::vector<Case_t> cases = {
      {0x40, 0, {L"OK"}, 1},
      {0x24, 0, {L"Yes", L"No"}, 6},
      {0x24, 1, {L"Yes", L"No"}, 7},
      {0x01, 1, {L"OK", L"Cancel"}, 2},
      {0x03, 0, {L"Yes", L"Cancel", L"No"}, 6},
      {0x03, 1, {L"Yes", L"Cancel", L"No"}, 2},
      {0x03, 2, {L"Yes", L"Cancel", L"No"}, 7},
  };
  for (const auto& c : cases) {
    auto seen = std::make_shared<SeenAlert_t>();
    AnswerNextAlert(seen, c.pressed);
    EXPECT_EQ(gui::Ask(L"Merge the tracks?", c.flags), c.result) << std::hex << c.flags;
    EXPECT_EQ(seen->buttons, c.buttons);
    EXPECT_EQ(seen->message, L"Merge the tracks?");
    EXPECT_EQ(seen->informative, L"");
  }
  auto seen = std::make_shared<SeenAlert_t>();
  AnswerNextAlert(seen, 1);
  // Without flags the second button gives 2, the result of Cancel.
  EXPECT_EQ(gui::Ask(L"Go on?"), 2);
  seen = std::make_shared<SeenAlert_t>();
  AnswerNextAlert(seen, 0);
  gui::Tell(L"Done.");
  EXPECT_EQ(seen->buttons, std::vector<std::wstring>{L"OK"});

  // Flags that name no known set of buttons throw before a box appears, as the check after the
  // loop shows.
  for (unsigned int flags : {2u, 5u, 15u}) {
    EXPECT_THROW(gui::Ask(L"Never shown", flags), base::except::OutOfRange_t);
  }
  EXPECT_EQ(tlx::test::VisibleMessageBox(), nullptr);
}

TEST(GuiAsk, FreeTitlesLeaveEmptyButtonsOut) {
  auto seen = std::make_shared<SeenAlert_t>();
  AnswerNextAlert(seen, 0);
  EXPECT_EQ(gui::Ask(L"Route ready", L"12 points", L"", L"", L""), 0);
  EXPECT_EQ(seen->buttons, std::vector<std::wstring>{L"OK"});
  EXPECT_EQ(seen->informative, L"12 points");
  seen = std::make_shared<SeenAlert_t>();
  AnswerNextAlert(seen, 2);
  EXPECT_EQ(gui::Ask(L"Route ready", L"", L"Open", L"Later", L"Delete"), 2);
  seen = std::make_shared<SeenAlert_t>();
  AnswerNextAlert(seen, 1);
  // The result is the position of the title among the three, not the index of the button: with the
  // middle title empty, Delete is button 1 but still gives 2.
  EXPECT_EQ(gui::Ask(L"Route ready", L"", L"Open", L"", L"Delete"), 2);  // Delete is the other button
  EXPECT_EQ(seen->buttons, (std::vector<std::wstring>{L"Open", L"Delete"}));
}

TEST(GuiAsk, AWorkerAskingWhileTheMainThreadWaitsForItGetsAnError) {
  std::atomic<bool> threw{false};
  std::thread worker([&] {
    // The pause gives the main thread time to enter the blocked scope before the worker asks.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    try {
      gui::Ask(L"Import the rest?", 4);
    } catch (const base::thread::Exception_t&) {
      threw = true;
    }
  });
  {
    // The scope marks the main thread as waiting, so the request fails at once. Without it the
    // worker would wait for a thread that is itself waiting in join().
    fnd::MainThreadBlockedScope_t blocked;
    worker.join();
  }
  EXPECT_TRUE(threw);
}

TEST(GuiMessageBox, DefaultButtonCancelAndTimeOutGiveTheDefaultResult) {
  // Set 3 with the third button default: Cancel comes first and is the Return key.
  auto seen = std::make_shared<SeenAlert_t>();
  AnswerNextAlert(seen, -1);
  EXPECT_EQ(gui::MessageBox(nullptr, L"Stop the transfer?", L"Device", 0x203, 0), 2);
  EXPECT_EQ(seen->buttons, (std::vector<std::wstring>{L"Cancel", L"Yes", L"No"}));
  EXPECT_EQ(seen->defaultIndex, 0);
  EXPECT_EQ(seen->message, L"Device");
  EXPECT_EQ(seen->informative, L"Stop the transfer?");
  EXPECT_EQ(seen->icon, QMessageBox::Warning);

  seen = std::make_shared<SeenAlert_t>();
  AnswerNextAlert(seen, 2);
  // The default button has moved to the front, so index 2 is now No and gives 7.
  EXPECT_EQ(gui::MessageBox(nullptr, L"Stop?", L"Device", 0x203, 0), 7);
  seen = std::make_shared<SeenAlert_t>();
  AnswerNextAlert(seen, 1);
  // No is the default here and comes first, so index 1 is Yes and gives 6.
  EXPECT_EQ(gui::MessageBox(nullptr, L"Stop?", L"Device", 0x104, 0), 6);

  // Nobody answers: the time-out gives the default result.
  seen = std::make_shared<SeenAlert_t>();
  AnswerNextAlert(seen, -3);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(gui::MessageBox(nullptr, L"Stop?", L"Device", 0x203, 0.15), 2);
  // The elapsed time and the seen flag together show that the box was really up until the
  // time-out, and did not fail at once with the same result.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
  EXPECT_TRUE(seen->seen);
  EXPECT_EQ(tlx::test::VisibleMessageBox(), nullptr);

  // Closed without a button: a cancel.
  seen = std::make_shared<SeenAlert_t>();
  AnswerNextAlert(seen, -2);
  // 7 is the result of No, the default button here, so closing the box gives the default's result
  // and not Cancel's 2.
  EXPECT_EQ(gui::MessageBox(nullptr, L"Stop?", L"Device", 0x103, 0), 7);

  // The first two ask for a third button as default in sets of two. The last asks for a default
  // position beyond the third.
  for (unsigned int flags : {0x201u, 0x204u, 0x002u, 0x005u, 0x300u + 3u}) {
    EXPECT_THROW(gui::MessageBox(nullptr, L"Never shown", L"", flags, 0), base::except::OutOfRange_t) << std::hex << flags;
  }
}

TEST(GuiMessageBox, AFailedDisplayGivesTheDefaultResultAndIsLogged) {
  // 0 is no button's result, so the 7 checked below must come from the call.
  std::atomic<int> result{0};
  testing::internal::CaptureStdout();
  std::thread worker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    result = gui::MessageBox(nullptr, L"Card removed during import", L"Import", 0x104, 0);
  });
  {
    fnd::MainThreadBlockedScope_t blocked;
    worker.join();
  }
  const std::string log = testing::internal::GetCapturedStdout();
  // Where Ask throws, MessageBox returns the default result, No, and writes the text of the box to
  // the log.
  EXPECT_EQ(result.load(), 7);
  EXPECT_NE(log.find("Card removed during import"), std::string::npos) << log;
}

}  // namespace gui_alert_test
