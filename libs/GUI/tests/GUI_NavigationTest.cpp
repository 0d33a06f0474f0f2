#include <gtest/gtest.h>

#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <string>
#include <vector>

#include "GUI_NavigationViewController.h"
#include "TLX_Application.h"

namespace gui_navigation_test {

void RunQtFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

struct Delegate_t : GUINavigationDelegate {
  std::vector<std::string> calls;
  void navigationViewWillSwitchFromTo(QWidget* from, QWidget* to) override { calls.push_back("will " + Name(from) + ">" + Name(to)); }
  void navigationViewDidSwitchFromTo(QWidget* from, QWidget* to) override { calls.push_back("did " + Name(from) + ">" + Name(to)); }
  void willShowNewBaseView(QWidget* view) override { calls.push_back("willBase " + Name(view)); }
  void didShowNewBaseView(QWidget* view) override { calls.push_back("didBase " + Name(view)); }
  static std::string Name(QWidget* view) { return view ? view->objectName().toStdString() : "nil"; }
};

QWidget* Page(const char* name) {
  auto* page = new QWidget;
  page->setObjectName(QString::fromLatin1(name));
  return page;
}

class Navigation : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(500, 400);
    nav = std::make_unique<GUINavigationViewController>(&window);
    nav->titleBar()->setGeometry(0, 0, 500, GUINavigationViewController::kTitleBarHeight);
    nav->view()->setGeometry(0, GUINavigationViewController::kTitleBarHeight, 500, 368);
    nav->setDelegate(&delegate);
    window.show();
  }
  void TearDown() override {
    nav->setDelegate(nullptr);
    nav.reset();
  }
  const int kSlideMs = 400;

  QWidget window;
  std::unique_ptr<GUINavigationViewController> nav;
  Delegate_t delegate;
};

TEST_F(Navigation, PushSlidesAndPopReturnsTheSameViews) {
  QWidget* home = Page("home");
  nav->push(home, L"Home");
  EXPECT_TRUE(delegate.calls.empty());  // the first push neither animates nor tells
  EXPECT_EQ(home->geometry(), QRect(0, 0, 500, 368));
  EXPECT_TRUE(nav->backButton()->isHidden() || nav->backButtonAlpha() == 0);
  EXPECT_EQ(nav->pop(), nullptr);  // one page: nothing popped
  EXPECT_EQ(nav->stack().size(), 1u);

  QWidget* gallery = Page("gallery");
  auto* action = new QPushButton(QStringLiteral("Share"));
  action->resize(60, 20);
  nav->push(gallery, L"Gallery", action);
  nav->push(gallery, L"Gallery again");  // already on top: nothing
  EXPECT_EQ(nav->stack().size(), 2u);
  EXPECT_EQ(delegate.calls, std::vector<std::string>{"will home>gallery"});
  EXPECT_EQ(gallery->geometry().x(), 500);  // starts beyond the right edge
  EXPECT_EQ(action->parentWidget(), nav->titleBar());
  EXPECT_EQ(action->geometry(), QRect(440, 0, 60, GUINavigationViewController::kTitleBarHeight));
  RunQtFor(kSlideMs + 150);
  EXPECT_EQ(gallery->geometry().topLeft(), QPoint(0, 0));
  EXPECT_EQ(home->parentWidget(), nullptr);  // covered pages leave the container
  EXPECT_EQ(delegate.calls.back(), "did home>gallery");
  EXPECT_EQ(nav->titleLabel()->text(), QStringLiteral("Gallery"));
  EXPECT_FALSE(nav->backButton()->isHidden());
  EXPECT_EQ(nav->backButton()->text(), QStringLiteral("Home"));

  QWidget* editor = Page("editor");
  nav->push(editor, L"Editor");
  EXPECT_EQ(action->parentWidget(), nullptr);  // the covered page's action view goes
  RunQtFor(kSlideMs + 150);
  EXPECT_EQ(nav->backButton()->text(), QStringLiteral("Gallery"));
  EXPECT_EQ(nav->currentView(), editor);
  EXPECT_EQ(nav->baseView(), home);

  delegate.calls.clear();
  std::shared_ptr<GUIStackItem> popped = nav->pop();
  ASSERT_TRUE(popped);
  EXPECT_EQ(popped->view(), editor);
  EXPECT_EQ(gallery->parentWidget(), nav->view());  // the same view comes back
  EXPECT_EQ(action->parentWidget(), nav->titleBar());
  EXPECT_EQ(nav->titleLabel()->text(), QStringLiteral("Gallery"));
  EXPECT_EQ(nav->backButton()->text(), QStringLiteral("Home"));
  RunQtFor(kSlideMs + 150);
  EXPECT_EQ(delegate.calls, (std::vector<std::string>{"will editor>gallery", "did editor>gallery"}));
  EXPECT_EQ(gallery->geometry().topLeft(), QPoint(0, 0));
  popped.reset();  // the popped page's view goes with its item

  nav->pop();
  EXPECT_FALSE(nav->backButton()->isHidden());  // fades out first
  RunQtFor(kSlideMs + 150);
  EXPECT_TRUE(nav->backButton()->isHidden());
  EXPECT_EQ(nav->stack().size(), 1u);
  EXPECT_EQ(nav->currentView(), home);
}

TEST_F(Navigation, ModalFreezesNavigation) {
  QWidget* home = Page("home");
  nav->push(home, L"Home");
  QWidget* gallery = Page("gallery");
  nav->push(gallery, L"Gallery");
  RunQtFor(kSlideMs + 150);
  delegate.calls.clear();
  nav->setIsModal(true);
  EXPECT_TRUE(nav->backButton()->isHidden());
  QWidget* other = Page("other");
  nav->push(other, L"Other");
  EXPECT_EQ(nav->pop(), nullptr);
  nav->backClicked();
  nav->showNewBaseView(other, L"Other", nullptr);
  EXPECT_EQ(nav->stack().size(), 2u);
  EXPECT_EQ(nav->currentView(), gallery);
  EXPECT_TRUE(delegate.calls.empty());
  delete other;
  nav->setIsModal(false);
  EXPECT_FALSE(nav->backButton()->isHidden());
  nav->backClicked();
  EXPECT_EQ(nav->currentView(), home);
}

TEST_F(Navigation, NewBaseViewReplacesTheStackWithoutSliding) {
  QWidget* home = Page("home");
  nav->push(home, L"Home");
  nav->push(Page("a"), L"A");
  nav->push(Page("b"), L"B");
  RunQtFor(kSlideMs + 150);
  delegate.calls.clear();
  QWidget* start = Page("start");
  nav->showNewBaseView(start, L"Start", nullptr);
  EXPECT_EQ(nav->stack().size(), 1u);
  EXPECT_EQ(nav->currentView(), start);
  EXPECT_EQ(start->geometry(), QRect(0, 0, 500, 368));
  EXPECT_EQ(delegate.calls, std::vector<std::string>{"willBase start"});
  RunQtFor(450);
  EXPECT_EQ(delegate.calls, (std::vector<std::string>{"willBase start", "didBase start"}));
  EXPECT_TRUE(nav->backButton()->isHidden());
  // Showing the base page again keeps its view alive.
  nav->showNewBaseView(start, L"Start", nullptr);
  EXPECT_EQ(nav->currentView(), start);
  EXPECT_EQ(start->parentWidget(), nav->view());
}

TEST_F(Navigation, APushRightAfterAPopKeepsTheBackButton) {
  nav->push(Page("home"), L"Home");
  nav->push(Page("a"), L"A");
  nav->pop();
  nav->push(Page("b"), L"B");  // before the pop's fade-out has ended
  RunQtFor(kSlideMs + 150);
  EXPECT_FALSE(nav->backButton()->isHidden());
  EXPECT_EQ(nav->backButton()->text(), QStringLiteral("Home"));
}

// A page pushed while the previous page still slides in comes to rest where pages rest, and
// so does the page a pop brings back during a push's slide.
TEST_F(Navigation, APushDuringASlideEndsAtTheRestingPlace) {
  QWidget* home = Page("home");
  nav->push(home, L"Home");
  QWidget* editor = Page("editor");
  nav->push(editor, L"Editor");
  QWidget* log = Page("log");
  nav->push(log, L"Log");  // the editor has not moved yet
  RunQtFor(kSlideMs + 150);
  EXPECT_EQ(log->geometry(), QRect(0, 0, 500, 368));
  EXPECT_EQ(editor->parentWidget(), nullptr);

  nav->push(Page("more"), L"More");
  RunQtFor(kSlideMs / 4);
  nav->pop();  // "more" is still on its way in
  RunQtFor(kSlideMs + 150);
  EXPECT_EQ(nav->currentView(), log);
  EXPECT_EQ(log->geometry(), QRect(0, 0, 500, 368));
}

// Back clicked while a pushed page still slides in: the page that comes back stays on
// screen when the push's slide ends; pushed again while the pop's slide runs, the page
// stays too.
TEST_F(Navigation, AQuickBackKeepsThePageThatComesBackOnScreen) {
  QWidget* home = Page("home");
  nav->push(home, L"Home");
  QWidget* gallery = Page("gallery");
  nav->push(gallery, L"Gallery");
  RunQtFor(kSlideMs / 4);
  nav->backClicked();
  RunQtFor(kSlideMs + 150);
  EXPECT_EQ(nav->currentView(), home);
  EXPECT_EQ(home->parentWidget(), nav->view());
  EXPECT_TRUE(home->isVisible());

  // The popped gallery went with its item; a page its owner pushes again while the pop
  // still slides is the page on top when the slide ends.
  QWidget* prefs = Page("prefs");
  nav->push(prefs, L"Preferences");
  RunQtFor(kSlideMs + 150);
  nav->backClicked();
  RunQtFor(kSlideMs / 4);
  nav->push(prefs, L"Preferences");
  RunQtFor(kSlideMs + 150);
  ASSERT_EQ(nav->stack().size(), 2u);
  ASSERT_EQ(nav->currentView(), prefs);
  EXPECT_EQ(prefs->parentWidget(), nav->view());
  EXPECT_TRUE(prefs->isVisible());
  EXPECT_EQ(prefs->geometry(), QRect(0, 0, 500, 368));
}

// A push or pop while the title still slides brings the title back to its resting place,
// not to where it was passing.
TEST_F(Navigation, TheTitleComesToRestWhereItRestsAfterQuickSwitches) {
  nav->push(Page("home"), L"Home");
  const QPoint rest = nav->titleLabel()->pos();
  nav->push(Page("a"), L"A");
  RunQtFor(kSlideMs / 4);
  nav->push(Page("b"), L"B");  // the title is on its way back from +300
  RunQtFor(kSlideMs / 4);
  nav->pop();  // and again, coming from -300
  RunQtFor(kSlideMs + 150);
  EXPECT_EQ(nav->titleLabel()->pos(), rest);
  EXPECT_EQ(nav->titleLabel()->text(), QStringLiteral("A"));
}

}  // namespace gui_navigation_test
