// Assistant windows on the off-screen platform: pages, buttons that follow the current page,
// moving on and back, the animated resize and the notifications.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "AK_Geometry.h"
#include "NOTIFICATION_Center.h"
#include "TLX_QtWait.h"
#include "TY_AssistantWindowController.h"

namespace ty_assistant_window_test {

using namespace std::chrono_literals;

// A page of a given size that counts the notices it gets.
class Page_t : public TYStandardAssistantViewController {
 public:
  // With `waits` false the assistant moves on by itself after Continue; with true it stays on the
  // page until the page posts its finished notice.
  Page_t(int width, int height, bool waits = false) : mWidth(width), mHeight(height), mWaits(waits) {}
  bool sendsNotificationToContinue() override { return mWaits; }
  void continueBtnClicked() override { ++continues; }
  void backBtnClicked() override { ++backs; }
  void viewWillBeDisplayed() override { ++willDisplay; }
  void viewDidFinishDisplaying() override { ++didFinish; }
  int continues = 0;
  int backs = 0;
  int willDisplay = 0;
  int didFinish = 0;

 protected:
  // The widget's size at this moment is the page size the assistant works from. It has no parent
  // yet, and an odd width or height is rounded up later, when the page is added.
  QWidget* loadView() override {
    auto* view = new QWidget;
    view->resize(mWidth, mHeight);
    return view;
  }

 private:
  int mWidth;
  int mHeight;
  bool mWaits;
};

// Records the senders of one notification name while it lives.
struct Recorder_t {
  // The recorder's own address is the observer key, and the lambda writes through `this`. A notice
  // without info still counts, as a null sender, so the length of `senders` is the number of
  // notices.
  explicit Recorder_t(const char* name) {
    notification::DefaultCenter().AddObserver(name, this, [this](const notification::Center_t::InfoPtr_t& info) {
      senders.push_back(info ? info->Sender() : nullptr);
    });
  }
  // Without this the center would keep a lambda that points into a destroyed recorder.
  ~Recorder_t() { notification::DefaultCenter().RemoveObserver(this); }
  std::vector<void*> senders;
};

// The condition is never true, so the event loop runs for the full 50 ms. Tests use it before
// checking that something did not happen, to give late events a chance to arrive.
void Settle() { tlx::test::WaitFor([] { return false; }, 50ms); }

// Two assistants are tried: one with a single page and the default final title, and one with two
// pages and a title of its own, to show that the final title belongs to the last page rather than
// to the first run of the window.
TEST(AssistantWindow, OnePageCarriesTheFinalTitleHidesBackAndContinueFinishes) {
  // Declared outside the block so that it outlives the first assistant. It filters by notification
  // name, not by sender.
  Recorder_t finished(cAssistantFinished);
  {
    TYAssistantWindowController assistant;
    auto page = std::make_shared<Page_t>(300, 200);
    assistant.addAssistantViewController(page);
    // The non-modal run returns at once, so the test can look at the window and click in it
    // directly.
    assistant.runAndIsModal(false);
    ASSERT_TRUE(assistant.window()->isVisible());
    // A sole page is also the last page, so it gets the final title straight away, and there is
    // nothing to go back to.
    EXPECT_EQ(assistant.continueButton()->text(), "Close");
    EXPECT_TRUE(assistant.backButton()->isHidden());
    EXPECT_TRUE(assistant.otherButton()->isHidden());
    EXPECT_EQ(assistant.window()->windowTitle(), "Assistant");
    EXPECT_EQ(page->willDisplay, 1);
    QTest::mouseClick(assistant.continueButton(), Qt::LeftButton);
    EXPECT_EQ(page->continues, 1);
    // The notice may come after the click has returned, so it is waited for. Five seconds is just
    // the upper limit; the wait ends as soon as the condition holds.
    ASSERT_TRUE(tlx::test::WaitFor([&] { return !finished.senders.empty(); }, 5s));
    EXPECT_EQ(finished.senders, std::vector<void*>{&assistant});
    // The window goes away after the finished notice, not necessarily together with it, hence a
    // second wait.
    EXPECT_TRUE(tlx::test::WaitFor([&] { return !assistant.window()->isVisible(); }, 5s));
  }
  TYAssistantWindowController designer(nullptr, std::wstring(L"Done"));
  designer.addAssistantViewController(std::make_shared<Page_t>(300, 200));
  designer.addAssistantViewController(std::make_shared<Page_t>(300, 200));
  designer.runAndIsModal(false);
  EXPECT_EQ(designer.continueButton()->text(), "Continue");
  QTest::mouseClick(designer.continueButton(), Qt::LeftButton);
  // The current controller changes in the course of the move to page two. The button texts are
  // read only after that, because they follow the current page.
  ASSERT_TRUE(tlx::test::WaitFor([&] { return designer.currentViewController() == designer.viewControllers()[1]; }, 5s));
  EXPECT_EQ(designer.continueButton()->text(), "Done");
  EXPECT_FALSE(designer.backButton()->isHidden());
  EXPECT_EQ(designer.backButton()->text(), "Back");
  // Back stands against Continue.
  EXPECT_DOUBLE_EQ(ak::Frame(designer.backButton()).MaxX(), ak::Frame(designer.continueButton()).MinX());
}

// The expected course is: close is refused with a beep, Continue moves to page two, Continue there
// ends the run.
TEST(AssistantWindow, AModalRunEndsOnTheLastPageAndItsCloseBoxBeeps) {
  TYAssistantWindowController assistant;
  auto first = std::make_shared<Page_t>(320, 220);
  auto second = std::make_shared<Page_t>(320, 220);
  assistant.addAssistantViewControllers({first, second});
  Recorder_t changed(cAssistantWindowControllerChanged);
  Recorder_t finished(cAssistantFinished);
  // The count covers the whole process, so earlier tests may have raised it. Only the difference
  // is meaningful.
  unsigned long beepsBefore = ak::BeepCount();
  bool stayedOpen = false;
  // Scheduled before the run because runAndIsModal(true) blocks; the lambda then executes inside
  // the modal event loop.
  QTimer::singleShot(50, [&] {
    assistant.window()->close();
    // Full opacity matters as well as visibility: a window that had begun to fade out would still
    // be visible here.
    stayedOpen = assistant.window()->isVisible() && assistant.window()->windowOpacity() == 1.0;
    QTest::mouseClick(assistant.continueButton(), Qt::LeftButton);
    // The second click is scheduled from within the first callback, so the 400 ms count from the
    // first click and leave time for the change of page. Clicking at once could hit the button
    // while page one is still being replaced.
    QTimer::singleShot(400, [&] { QTest::mouseClick(assistant.continueButton(), Qt::LeftButton); });
  });
  QTimer guard;  // a run that never ends fails instead of hanging
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] { assistant.closeWithoutAnimation(); });
  assistant.runAndIsModal(true);
  EXPECT_FALSE(assistant.isRunningModal());
  EXPECT_GT(ak::BeepCount(), beepsBefore);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(finished.senders, std::vector<void*>{&assistant});
  // The senders are compared as untyped addresses. A base part of an object may lie at another
  // address than the object itself, so the pointers are cast to the protocol type before they
  // become void*.
  const std::vector<void*> pages{static_cast<TYAssistantViewControllerProtocol*>(first.get()),
                                 static_cast<TYAssistantViewControllerProtocol*>(second.get())};
  // The first page is announced too, so two pages give two notices, in the order shown.
  EXPECT_EQ(changed.senders, pages);
  EXPECT_TRUE(tlx::test::WaitFor([&] { return !assistant.window()->isVisible(); }, 5s));
}

TEST(AssistantWindow, APageThatSendsItsOwnNoticeStaysUntilItPostsIt) {
  TYAssistantWindowController assistant;
  auto waiting = std::make_shared<Page_t>(300, 200, true);
  auto other = std::make_shared<Page_t>(300, 200);
  auto last = std::make_shared<Page_t>(300, 200);
  // The `other` page is deliberately left out of the list; it exists to post a notice that the
  // assistant has to ignore.
  assistant.addAssistantViewControllers({waiting, last});
  assistant.runAndIsModal(false);
  assistant.continueBtnClicked();
  Settle();
  // The page is told about Continue even though the assistant stays: this is the call in which a
  // waiting page would start its work.
  EXPECT_EQ(waiting->continues, 1);
  EXPECT_EQ(assistant.currentViewController(), waiting.get());
  other->postAssistantViewControllerFinished();  // not the current page: nothing
  Settle();
  EXPECT_EQ(assistant.currentViewController(), waiting.get());
  waiting->postAssistantViewControllerFinished();
  EXPECT_TRUE(tlx::test::WaitFor([&] { return assistant.currentViewController() == last.get(); }, 5s));
}

TEST(AssistantWindow, BackOnTheFirstPageOnlyTellsThePage) {
  TYAssistantWindowController assistant;
  auto first = std::make_shared<Page_t>(300, 200);
  auto second = std::make_shared<Page_t>(300, 200);
  assistant.addAssistantViewControllers({first, second});
  assistant.runAndIsModal(false);
  // Taken before Back so that an unwanted resize or move would show up in the comparison.
  const ak::Rect_t frame = ak::Frame(assistant.window());
  assistant.backBtnClicked();
  EXPECT_EQ(first->backs, 1);
  EXPECT_EQ(assistant.currentViewController(), first.get());
  EXPECT_EQ(ak::Frame(assistant.window()), frame);
  // Still 1 from the first display: Back on the first page does not show the page again.
  EXPECT_EQ(first->willDisplay, 1);
  // Jumps straight to page two without Continue, so that the following Back has a page to return
  // to.
  assistant.showView(second.get());
  assistant.backBtnClicked();
  EXPECT_EQ(second->backs, 1);
  EXPECT_EQ(assistant.currentViewController(), first.get());
  // Returning counts as a new display, so the count goes from 1 to 2.
  EXPECT_EQ(first->willDisplay, 2);
}

TEST(AssistantWindow, PagesAreMadeEvenSizedAndWhatIsNoPageIsSkipped) {
  TYAssistantWindowController assistant;
  auto odd = std::make_shared<Page_t>(301, 200);
  auto plain = std::make_shared<ak::ViewController_t>();
  // A view controller that is not an assistant page and a null pointer are passed over without
  // disturbing the valid page between them. The single-page call below follows the same rule.
  assistant.addAssistantViewControllers({plain, odd, nullptr});
  assistant.addAssistantViewController(plain);
  assistant.addAssistantViewController(nullptr);
  ASSERT_EQ(assistant.viewControllers().size(), 1u);
  // The odd width 301 becomes 302, while the even height 200 stays as it is.
  EXPECT_EQ(odd->view()->size(), QSize(302, 200));
  // Equal minimum and maximum fix the view at its rounded size.
  EXPECT_EQ(odd->view()->minimumSize(), odd->view()->maximumSize());
  auto tall = std::make_shared<Page_t>(120, 75);
  assistant.addAssistantViewController(tall);
  // Height is rounded like width: 75 becomes 76.
  EXPECT_EQ(tall->view()->size(), QSize(120, 76));
}

TEST(AssistantWindow, WithoutPagesNothingShows) {
  TYAssistantWindowController assistant;
  assistant.runAndIsModal(false);
  // The modal run has to return by itself here; with no page there would be no button to end it.
  assistant.runAndIsModal(true);
  // The loaded check comes first, so window() is not asked for when no window has been made.
  EXPECT_FALSE(assistant.isWindowLoaded() && assistant.window()->isVisible());
}

// The window's frame after moving from a 300 x 200 page to a 400 x 260 one with the
// alignment, and the notices the two pages got.
struct Resized_t {
  ak::Rect_t before;
  ak::Rect_t after;
  ak::Size_t contentAfter;
  ak::Rect_t viewAfter;  // the second page's view in the content area
  // Stays 0 in the checks below: the first page appears without a resize animation, and the finish
  // notice belongs to the animated change.
  int firstDidFinish = 0;
  int secondDidFinish = 0;
};

// Runs one assistant through one page change. A timeout is not reported here; it shows in the
// caller's check that secondDidFinish is 1.
Resized_t Resize(uint64_t alignment) {
  TYAssistantWindowController assistant;
  assistant.setWindowResizeAlignment(alignment);
  auto first = std::make_shared<Page_t>(300, 200);
  auto second = std::make_shared<Page_t>(400, 260);
  assistant.addAssistantViewControllers({first, second});
  assistant.runAndIsModal(false);
  Resized_t result;
  result.before = ak::Frame(assistant.window());
  assistant.continueBtnClicked();
  // The finish notice marks the end of the animation. Frames read earlier could be somewhere
  // between the two sizes.
  tlx::test::WaitFor([&] { return second->didFinish > 0; }, 5s);
  result.after = ak::Frame(assistant.window());
  result.contentAfter = ak::Frame(assistant.currentViewParent()).size;
  result.viewAfter = ak::Frame(second->view());
  result.firstDidFinish = first->didFinish;
  result.secondDidFinish = second->didFinish;
  return result;
}

TEST(AssistantWindow, PagesOfDifferentSizesResizeAboutTheCentreOrKeepTheBottomEdge) {
  const Resized_t centred = Resize(10);
  EXPECT_EQ(centred.firstDidFinish, 0);
  EXPECT_EQ(centred.secondDidFinish, 1);
  // The frame grows by exactly the difference of the pages: 400 - 300 = 100 wide and 260 - 200 =
  // 60 high. What surrounds the content area keeps its size.
  EXPECT_EQ(centred.after.size.width, centred.before.size.width + 100);
  EXPECT_EQ(centred.after.size.height, centred.before.size.height + 60);
  EXPECT_EQ(centred.contentAfter.width, 400);
  EXPECT_EQ(centred.contentAfter.height, 260);
  // The new page fills the content area exactly once the animation is over.
  EXPECT_EQ(centred.viewAfter, ak::MakeRect(0, 0, 400, 260));
  // Growing about the centre moves the origin by half the growth: 100 / 2 = 50 and 60 / 2 = 30.
  EXPECT_EQ(centred.after.origin.x, centred.before.origin.x - 50);
  EXPECT_EQ(centred.after.origin.y, centred.before.origin.y - 30);

  const Resized_t bottom = Resize(18);
  EXPECT_EQ(bottom.secondDidFinish, 1);
  EXPECT_EQ(bottom.after.origin.x, bottom.before.origin.x - 50);
  // The origin's y is the bottom edge here. It stays put, so the whole 60 points of growth appear
  // at MaxY, while the width still grows to both sides.
  EXPECT_EQ(bottom.after.origin.y, bottom.before.origin.y);
  EXPECT_EQ(bottom.after.MaxY(), bottom.before.MaxY() + 60);
  EXPECT_EQ(bottom.viewAfter, ak::MakeRect(0, 0, 400, 260));
}

TEST(AssistantWindow, AHiddenWindowTakesTheNewFrameWithoutAnimation) {
  TYAssistantWindowController assistant;
  auto first = std::make_shared<Page_t>(300, 200);
  auto second = std::make_shared<Page_t>(360, 240);
  assistant.addAssistantViewControllers({first, second});
  // showView without a run never puts the window on screen, which is the case under test.
  assistant.showView(first.get());
  assistant.showView(second.get());
  EXPECT_EQ(ak::Frame(assistant.currentViewParent()).size, (ak::Size_t{360, 240}));
  EXPECT_EQ(assistant.currentView(), second->view());
  // A finish notice sent late would arrive in this time, which makes the zero below meaningful.
  Settle();
  EXPECT_EQ(second->didFinish, 0);
}

}  // namespace ty_assistant_window_test
