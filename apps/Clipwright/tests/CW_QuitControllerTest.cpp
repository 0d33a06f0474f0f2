// The quit negotiation with terminate delegates made here.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "CW_QuitController.h"
#include "FND_RunLoop.h"

namespace cw_quit_controller_test {

using cw::QuitController;

// Plays a part of the program that is asked whether the app may quit. Both answers are plain
// fields, so a test can change its mind between two requests, and each question is written to the
// log as name plus ".can" or ".ready". The order of the questions can then be compared as a list
// of strings.
struct Delegate_t : ApplicationTerminationDelegate {
  Delegate_t(std::vector<std::string>& log, std::string name, bool canTerminate, bool ready)
      : log(log), name(std::move(name)), canTerminate(canTerminate), ready(ready) {}
  bool applicationCanTerminate() override {
    log.push_back(name + ".can");
    return canTerminate;
  }
  bool readyForApplicationTerminate() override {
    log.push_back(name + ".ready");
    return ready;
  }
  // A reference to the fixture's log, so delegates and controller callbacks write into one
  // sequence and their relative order shows. The log must outlive the delegate.
  std::vector<std::string>& log;
  std::string name;
  bool canTerminate;
  bool ready;
};

class Quit : public ::testing::Test {
 protected:
  // The callbacks are passed by position: show the sheet, end it, clear the journal, announce the
  // end, terminate. The last one also counts, so a test can see a second termination.
  Quit()
      : quit({[this] { log.push_back("sheet"); },
              [this] { log.push_back("endSheet"); },
              [this] { log.push_back("clearJournal"); },
              [this] { log.push_back("willTerminate"); },
              [this] {
                log.push_back("terminate");
                ++terminations;
              }}) {}

  // Gives up after five seconds without failing the test, so the caller has to check terminations
  // afterwards.
  void RunMainLoopUntilTerminated() {
    fnd::RunLoop_t::Main().RunUntil([this] { return terminations > 0; },
                                    fnd::RunLoopClock_t::now() + std::chrono::seconds(5));
  }

  std::vector<std::string> log;
  int terminations = 0;
  // Declared after log and terminations, so it is destroyed before the members its callbacks write
  // to.
  QuitController quit;
};

TEST_F(Quit, NothingBusyQuitsAtOnceWithoutASheet) {
  Delegate_t a(log, "a", true, true), b(log, "b", true, true);
  quit.addApplicationTerminateDelegate(&a);
  quit.addApplicationTerminateDelegate(&b);
  // True means the quit went through within the call. False covers both a refusal and a wait,
  // which state() tells apart as Idle and Waiting.
  EXPECT_TRUE(quit.requestQuit());
  // Every delegate gives its consent before the first is asked whether it is ready.
  EXPECT_EQ(log, (std::vector<std::string>{"a.can", "b.can", "a.ready", "b.ready", "willTerminate", "terminate"}));
  EXPECT_EQ(quit.state(), QuitController::State_t::Ending);
}

TEST_F(Quit, TheFirstRefusalStopsTheAskingAndCancelsTheQuit) {
  Delegate_t a(log, "a", true, true), b(log, "b", false, true), c(log, "c", true, true);
  for (Delegate_t* d : {&a, &b, &c}) quit.addApplicationTerminateDelegate(d);
  EXPECT_FALSE(quit.requestQuit());
  // Neither "c.can" nor any ".ready" appears: the refusal by b ends the round before the second
  // question.
  EXPECT_EQ(log, (std::vector<std::string>{"a.can", "b.can"}));
  EXPECT_EQ(quit.state(), QuitController::State_t::Idle);
  // The refusing part agrees later and starts a new quit, which goes through.
  b.canTerminate = true;
  log.clear();
  EXPECT_TRUE(quit.requestQuit());
  EXPECT_EQ(terminations, 1);
}

TEST_F(Quit, RemovedDelegatesAreNotAsked) {
  Delegate_t a(log, "a", false, true);
  quit.addApplicationTerminateDelegate(&a);
  quit.removeApplicationTerminateDelegate(&a);
  EXPECT_TRUE(quit.requestQuit());
  // The removed delegate would have refused, so a quit that goes through proves it was not
  // consulted.
  EXPECT_EQ(log, (std::vector<std::string>{"willTerminate", "terminate"}));
}

// Two busy delegates, reporting in both orders, one of them from another thread.
TEST_F(Quit, TheSheetStaysUntilEveryBusyDelegateHasReported) {
  for (bool firstFromThread : {true, false}) {
    SCOPED_TRACE(firstFromThread ? "first from a thread" : "second from a thread");
    log.clear();
    terminations = 0;
    // A new controller each round starts out idle with no delegates. Its terminate callback only
    // counts, which leaves "willTerminate" as the last log entry.
    QuitController local({[this] { log.push_back("sheet"); }, [this] { log.push_back("endSheet"); }, {},
                          [this] { log.push_back("willTerminate"); }, [this] { ++terminations; }});
    Delegate_t idle(log, "idle", true, true), a(log, "a", true, false), b(log, "b", true, false);
    for (Delegate_t* d : {&a, &idle, &b}) local.addApplicationTerminateDelegate(d);
    EXPECT_FALSE(local.requestQuit());
    EXPECT_EQ(local.state(), QuitController::State_t::Waiting);
    // a and b answer that they are not ready while idle does, so two of the three are counted.
    EXPECT_EQ(local.delegatesNotReady(), 2u);
    EXPECT_EQ(log.back(), "sheet");
    // A second quit request while waiting asks nobody again.
    size_t asked = log.size();
    EXPECT_FALSE(local.requestQuit());
    EXPECT_EQ(log.size(), asked);

    Delegate_t* threaded = firstFromThread ? &b : &a;
    Delegate_t* onMain = firstFromThread ? &a : &b;
    if (firstFromThread) {
      std::thread([&] { local.delegateReadyForApplicationTerminate(threaded); }).join();
      // join() only shows that the reporting call has returned. The main loop is run until the
      // count drops from 2 to 1.
      fnd::RunLoop_t::Main().RunUntil([&] { return local.delegatesNotReady() == 1; },
                                      fnd::RunLoopClock_t::now() + std::chrono::seconds(5));
      EXPECT_EQ(local.delegatesNotReady(), 1u);
      EXPECT_EQ(terminations, 0);
      local.delegateReadyForApplicationTerminate(onMain);
    } else {
      local.delegateReadyForApplicationTerminate(onMain);
      EXPECT_EQ(terminations, 0);
      EXPECT_EQ(local.state(), QuitController::State_t::Waiting);
      std::thread([&] { local.delegateReadyForApplicationTerminate(threaded); }).join();
      RunMainLoopUntilTerminated();
    }
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(log[log.size() - 2], "endSheet");
    EXPECT_EQ(log.back(), "willTerminate");
    // A report that comes twice ends nothing twice.
    local.delegateReadyForApplicationTerminate(threaded);
    EXPECT_EQ(terminations, 1);
  }
}

TEST_F(Quit, ClosingTheMainWindowClearsTheJournalStartsAQuitAndKeepsTheWindow) {
  Delegate_t busy(log, "busy", true, false);
  quit.addApplicationTerminateDelegate(&busy);
  EXPECT_FALSE(quit.mainWindowShouldClose());
  EXPECT_EQ(log, (std::vector<std::string>{"clearJournal", "busy.can", "busy.ready", "sheet"}));
  EXPECT_EQ(terminations, 0);
  quit.delegateReadyForApplicationTerminate(&busy);
  // Reported on the main thread, the last delegate ends the quit within the call, with no run of
  // the loop.
  EXPECT_EQ(terminations, 1);
}

TEST_F(Quit, AClosedWindowWithARefusingDelegateStillHasItsJournalCleared) {
  Delegate_t refusing(log, "refusing", false, true);
  quit.addApplicationTerminateDelegate(&refusing);
  EXPECT_FALSE(quit.mainWindowShouldClose());
  // The journal is cleared before anyone is asked, so a refusal comes too late to keep it.
  EXPECT_EQ(log, (std::vector<std::string>{"clearJournal", "refusing.can"}));
  EXPECT_EQ(quit.state(), QuitController::State_t::Idle);
}

}  // namespace cw_quit_controller_test
