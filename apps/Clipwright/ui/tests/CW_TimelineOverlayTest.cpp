// The timeline overlay over a clip strip at work: clicks on music bars, transition buttons
// and title icons with what they tell the panels, the music drag's drop rules, the context
// menus, hover, and the overlay's window that mirrors the strip's scrolling, follows it,
// lets presses beside the marks through and never takes keyboard focus.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QMouseEvent>
#include <memory>
#include <string>
#include <vector>

#include "CW_TimelineFakes.h"
#include "CW_TimelineOverlayView.h"
#include "CW_TimelineOverlayWindowController.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_TitleWidget.h"
#include "HUD_TitlesManager.h"
#include "HUD_WidgetDock.h"
#include "PROJECT_MusicInfo.h"
#include "PROJECT_ProjectTestSupport.h"
#include "PROJECT_TestSupport.h"
#include "PROJECT_TransitionInfo.h"
#include "TLX_Application.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"

namespace cw_timeline_overlay_test {

using namespace cw_timeline_fakes;
using cw::TimelineOverlayView;

// Handling one event can post others, such as a layout request after a resize, so a single pass
// might leave the geometry unfinished.
void ProcessEvents() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// A left press and release at the widget's point, as the toolkit delivers a click.
void MouseClick(QWidget* widget, const QPoint& point) {
  const QPointF global = widget->mapToGlobal(QPointF(point));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(point), global, Qt::LeftButton, Qt::LeftButton, {});
  QApplication::sendEvent(widget, &press);
  // The fifth argument is the state of the buttons after the event: the left one is down in the
  // press and none is down in the release.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(point), global, Qt::LeftButton, Qt::NoButton, {});
  QApplication::sendEvent(widget, &release);
}

// Counts a scroll bar's value changes.
struct MoveCounter_t {
  explicit MoveCounter_t(QScrollBar* bar) {
    // `context` is the receiver, so the connection ends when the counter is destroyed and the
    // captured `this` cannot be used afterwards. The signal comes only when the value really
    // changes; setting the same value again does not count.
    QObject::connect(bar, &QScrollBar::valueChanged, &context, [this](int) { ++count; });
  }
  QObject context;
  int count = 0;
};

// Records what the view tells its delegate.
struct RecordingDelegate_t : cw::TimelineOverlayViewDelegate {
  std::vector<std::string> calls;
  void timelineOverlayNewMusicSelectionClicked(TimelineOverlayView&, unsigned i) override {
    calls.push_back("music " + std::to_string(i));
  }
  void timelineOverlayNewTransitionSelectionClicked(TimelineOverlayView&, unsigned i) override {
    calls.push_back("transition " + std::to_string(i));
  }
  void timelineOverlayTitlesClipIndexClicked(TimelineOverlayView&, unsigned i) override {
    calls.push_back("titles " + std::to_string(i));
  }
};

// A project of two 10 s clips (cells at x 4 and 124, 112 wide) with music of 5 s and 30 s
// and a title at 12 s: bar 0 is {6, 9, 58, 20}, bar 1 {67, 9, 174, 20}; the transition
// buttons lie at x -4, 116 and 220 from y 68; the title icon on clip 1 at {219, 49, 18, 18}.
class TimelineOverlayFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Installed before the title widget is made, and destroyed in TearDown only after the project
    // holding that widget has been released.
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    // These calls register the addresses of fixture members in state that outlives the test, so
    // TearDown has to clear them before the members go.
    cw::SetTimelinePanels({&strip, &music, &library});
    cw::SetEditPanels({nullptr, nullptr, nullptr, &transitions, &titles});
    project = project_project_test::MakeProject("Timeline", {10, 10});
    // The first track ends halfway through clip 0: 4 + 6 + 115 * 0.5 = 67.5, cut to 67, so its bar
    // is 67 - 6 - 3 = 58 wide. The second runs past the 20 s movie and ends at the last cell's
    // right edge plus 8, 236 + 8 = 244, so its bar is 244 - 67 - 3 = 174 wide.
    project->addMusicInfo(MusicInfo::initWithPath(Music("first", 5)));
    project->addMusicInfo(MusicInfo::initWithPath(Music("second", 30)));
    // Starting at 12 s, the title lies within clip 1, which plays from 10 to 20 s, so clip 0 gets
    // no icon.
    auto title = std::make_shared<hud::TitleWidget_t>(hud::TitleDescription_t(
        L"Title", L"Sans", 20, base::graphics::Color_t(255, 255, 255, 255),
        base::graphics::HorizontalAlignment_t::center, {12, 2, 0.5}));
    // AddTitleWidget takes the dock by reference, so there has to be one before it is
    // dereferenced.
    if (!project->titlesDock()) project->titlesDock() = std::make_shared<hud::WidgetDock_t>();
    project->titlesManager().AddTitleWidget(*project->titlesDock(), title);
    // Has to come before the overlay's first update, which places its marks on these cells.
    strip.SetClips(*project);
  }
  void TearDown() override {
    // Unregistered first, while the panels still exist; the project and then the graphics factory
    // follow.
    cw::SetTimelinePanels({});
    cw::SetEditPanels({});
    project.reset();
    hud::DestroyGraphicsFactory();
  }

  // Writes a real sound file of the given length with ffmpeg, which must be on the machine's path.
  // At 8000 mono 16-bit samples a second the files stay small: 5 s take 80,000 bytes of samples.
  // If ffmpeg fails, the test is marked as failed but still goes on with the path.
  std::wstring Music(const std::string& name, int seconds) {
    const std::string path = (folder.Path() / (name + ".wav")).string();
    EXPECT_EQ(tlx::test::Spawn({"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                "sine=frequency=330:sample_rate=8000:duration=" + std::to_string(seconds), "-c:a",
                                "pcm_s16le", "-ac", "1", path}),
              0);
    return base::string::FromUtf8(path);
  }

  // The order of these members matters: `libraryFolder` is built from `folder`, and the recording
  // panels keep references to `log`.
  tlx::test::TempFolder_t folder{"timeline_overlay_"};
  project_test::Library_t libraryFolder{folder.Path() / "library"};
  CallLog_t log;
  FakeClipStrip_t strip;
  RecordingMusicPanel_t music{log};
  RecordingTransitionsPanel_t transitions{log};
  RecordingTitlesPanel_t titles{log};
  FakeLibraryPage_t library{log};
  std::shared_ptr<ProjectInfo> project;
};

// The view alone, 2000 by 150 like the strip's content.
class TimelineOverlayViewTest : public TimelineOverlayFixture {
 protected:
  void SetUp() override {
    TimelineOverlayFixture::SetUp();
    view = std::make_unique<TimelineOverlayView>();
    view->view()->resize(2000, 150);
    // Set before the first update, so nothing the view has to tell is lost.
    view->setDelegate(&delegate);
    view->updateForProjectInfo(project);
  }
  void TearDown() override {
    // The view goes while the panels, the project and the graphics factory it works with are still
    // there.
    view.reset();
    TimelineOverlayFixture::TearDown();
  }
  // A left click at a y-up point of the view, as the toolkit delivers it.
  void Click(double x, double y) {
    // Widget coordinates count y downwards from the top, the marks count it upwards from the
    // bottom. With the view 150 high, y 15 becomes 135.
    MouseClick(view->view(), QPoint(static_cast<int>(x), static_cast<int>(150 - y)));
  }

  // Declared before the view, which is given its address, so it also outlives the view.
  RecordingDelegate_t delegate;
  std::unique_ptr<TimelineOverlayView> view;
};

TEST_F(TimelineOverlayViewTest, RebuildPlacesEveryKindOfMark) {
  ASSERT_EQ(view->musicInfoRenders().size(), 2u);
  EXPECT_EQ(view->musicInfoRenders()[0].frame, ak::MakeRect(6, 9, 58, 20));
  EXPECT_EQ(view->musicInfoRenders()[1].frame, ak::MakeRect(67, 9, 174, 20));
  // The strip must be wide enough for the last bar and the gap of 3 after it: 67 + 174 + 3 = 244.
  EXPECT_EQ(strip.minWidths, std::vector<double>{244});
  // Two clips have three places for a button: before the first, between them and after the last.
  ASSERT_EQ(view->transitionInfoRenders().size(), 3u);
  EXPECT_EQ(view->transitionInfoRenders()[1].frame, ak::MakeRect(116, 68, 22, 20));
  ASSERT_EQ(view->titleInfoRenders().size(), 1u);
  EXPECT_EQ(view->titleInfoRenders()[0].clipIndex, 1u);
  // Measured from the right and upper edges of cell 1: 236 - 17 = 219 and 116 - 67 = 49.
  EXPECT_EQ(view->titleInfoRenders()[0].frame, ak::MakeRect(219, 49, 18, 18));

  // Without a project every list is empty and the strip is not told a width.
  view->updateForProjectInfo(nullptr);
  EXPECT_TRUE(view->musicInfoRenders().empty());
  EXPECT_TRUE(view->transitionInfoRenders().empty());
  EXPECT_TRUE(view->titleInfoRenders().empty());
  // Still the one width recorded by the update in SetUp.
  EXPECT_EQ(strip.minWidths.size(), 1u);
}

TEST_F(TimelineOverlayViewTest, MusicClickSelectsAndAClickBesideRestoresTheSelection) {
  // Bar 1 covers x 67 to 241 and y 9 to 29.
  Click(100, 15);  // bar 1
  EXPECT_EQ(delegate.calls, std::vector<std::string>{"music 1"});
  EXPECT_EQ(view->musicSelIndex(), 1);
  EXPECT_TRUE(view->musicInfoRenders()[1].isSelected);
  Click(100, 15);  // the same bar again: nothing new to tell
  EXPECT_EQ(delegate.calls.size(), 1u);

  // Drops whatever was recorded so far, so that only the scrolling caused by the next click is
  // counted.
  strip.scrolledTo.clear();
  Click(1000, 15);  // the band beyond every bar
  EXPECT_EQ(view->musicSelIndex(), 1);
  EXPECT_TRUE(view->musicInfoRenders()[1].isSelected);
  EXPECT_FALSE(view->musicInfoRenders()[0].isSelected);
  ASSERT_EQ(strip.scrolledTo.size(), 1u) << "the restored bar is scrolled into view";
  EXPECT_EQ(strip.scrolledTo[0], view->musicInfoRenders()[1].frame);
  // Restoring the old selection is not a new choice, so the delegate hears nothing.
  EXPECT_EQ(delegate.calls.size(), 1u);

  view->clearMusicSelection();
  EXPECT_EQ(view->musicSelIndex(), -1);
  // With nothing selected before, there is nothing to restore, so a click on the empty band leaves
  // both bars unselected.
  Click(1000, 15);
  EXPECT_FALSE(view->musicInfoRenders()[0].isSelected || view->musicInfoRenders()[1].isSelected);
}

TEST_F(TimelineOverlayViewTest, HiddenTransitionButtonsStillTakeClicks) {
  ASSERT_FALSE(view->showAllTransitions());
  ASSERT_EQ(view->transitionInfoRenders()[1].type(), 0);
  // The button covers x 116 to 138 and y 68 to 88 and takes the click although its type is 0 and
  // such buttons are not being shown.
  Click(120, 75);  // the seam after clip 0, which has no transition
  EXPECT_EQ(delegate.calls, std::vector<std::string>{"transition 1"});
  EXPECT_EQ(view->selectedTransitionIndex(), 1u);
  Click(120, 75);
  EXPECT_EQ(delegate.calls.size(), 1u) << "an already selected button is not reported again";

  // A rebuild keeps the selected index.
  project_project_test::SetTransition(*project, 0, 1, 1.0f);
  view->updateTransitionsForProjectInfo(project);
  EXPECT_EQ(view->selectedTransitionIndex(), 1u);
  EXPECT_EQ(view->transitionInfoRenders()[1].type(), 1);
  // Button 0 lies before the first clip, so button 1 stands for the transition out of clip 0.
  EXPECT_EQ(view->selectedTransitionInfo(), project->clips()[0]->transitionOut());
  // There are three buttons, so the valid indices are 0 to 2.
  view->setSelectedTransitionIndex(7);  // out of range: ignored
  EXPECT_EQ(view->selectedTransitionIndex(), 1u);
  view->clearTransitionSelection();
  EXPECT_EQ(view->selectedTransitionIndex(), TimelineOverlayView::npos);
  EXPECT_EQ(view->selectedTransitionInfo(), nullptr);
}

TEST_F(TimelineOverlayViewTest, TitleIconClickNamesTheClip) {
  // Inside the icon, x 219 to 237 and y 49 to 67, and just below the last transition button, which
  // starts at y 68.
  Click(225, 55);
  EXPECT_EQ(delegate.calls, std::vector<std::string>{"titles 1"});
  EXPECT_FALSE(view->titleInfoRenders()[0].isSelected) << "the titles panel selects";
  // The numbers are clip indices, not places in the icon list: the only icon is number 0 but
  // belongs to clip 1. So {0, 1} selects it, and {0} below deselects it.
  view->setSelectedTitleIconClipIndices({0, 1});
  EXPECT_TRUE(view->titleInfoRenders()[0].isSelected);
  view->setSelectedTitleIconClipIndices({0});
  EXPECT_FALSE(view->titleInfoRenders()[0].isSelected);
  Click(700, 75);  // nothing there
  EXPECT_EQ(delegate.calls.size(), 1u);
}

TEST_F(TimelineOverlayViewTest, MusicDropRules) {
  struct Target {
    ak::Point_t point;
    int index;
  };
  // The answer is the place a dragged track would go to, from 0 to the number of tracks. Bar 0
  // ends at x 64, so 64 still means place 0 and 65 means place 1; beyond the last bar it is 2. The
  // band reaches from y 0 to 29, and outside it the answer is -1.
  for (const Target& t : std::vector<Target>{{{0, 15}, 0},
                                             {{64, 15}, 0},
                                             {{65, 15}, 1},
                                             {{500, 0}, 2},
                                             {{500, 29}, 2},
                                             {{500, 29.5}, -1},
                                             {{500, -1}, -1}}) {
    EXPECT_EQ(view->indexOfMusicDragTargetAtPoint(t.point), t.index) << t.point.x << "," << t.point.y;
  }
  Click(10, 15);  // select bar 0
  ASSERT_EQ(view->musicSelIndex(), 0);
  // Places 0 and 1 are both refused for track 0, since dropping it before itself or right after
  // itself would change nothing.
  EXPECT_FALSE(view->performDragOperation({10, 15}, true)) << "its own place";
  EXPECT_FALSE(view->performDragOperation({100, 15}, true)) << "the place after it";
  EXPECT_FALSE(view->performDragOperation({500, 40}, true)) << "above the band";
  EXPECT_FALSE(view->performDragOperation({500, 15}, false)) << "no move allowed";
  EXPECT_TRUE(log.calls.empty());
  EXPECT_TRUE(view->performDragOperation({500, 15}, true));
  // The target counts the places with the dragged track still in the list, so 2 means behind the
  // last of two tracks.
  EXPECT_EQ(log.calls, std::vector<std::string>{"moveMusic 0 2"});

  EXPECT_TRUE(view->draggingUpdated({500, 15}));
  EXPECT_EQ(view->musicDragTargetIndex(), 2);
  // Leaving the band upwards during the drag also takes back the target marked before, just as
  // draggingExited() does below.
  EXPECT_FALSE(view->draggingUpdated({500, 60}));
  EXPECT_EQ(view->musicDragTargetIndex(), -1);
  view->draggingUpdated({500, 15});
  view->draggingExited();
  EXPECT_EQ(view->musicDragTargetIndex(), -1);
}

TEST_F(TimelineOverlayViewTest, ContextMenus) {
  Click(100, 15);  // bar 1 selected
  log.calls.clear();
  {
    // The caller owns the returned menu, hence the unique_ptr in each of these blocks.
    std::unique_ptr<QMenu> menu(view->menuForEvent({1500, 15}));  // the band, no bar there
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), "Contextual Menu");
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Remove from Video");
    EXPECT_EQ(view->musicSelIndex(), 1) << "the previous track stays the one removed";
    // The menu's action goes straight to the music panel, which removes its own selected track, so
    // no index is passed.
    menu->actions()[0]->trigger();
    EXPECT_EQ(log.calls, std::vector<std::string>{"removeSelectedMusic"});
  }
  {
    std::unique_ptr<QMenu> menu(view->menuForEvent({225, 55}));  // the title icon
    ASSERT_TRUE(menu);
    // An icon has a menu without entries rather than no menu, and the strip is not asked for its
    // own.
    EXPECT_TRUE(menu->actions().empty());
  }
  {
    std::unique_ptr<QMenu> menu(view->menuForEvent({60, 80}));  // a cell: the strip's menu
    ASSERT_TRUE(menu);
    ASSERT_EQ(strip.menuPoints.size(), 1u);
    // The overlay's view and the strip's content share their x coordinates, so the point is passed
    // on unshifted.
    EXPECT_EQ(strip.menuPoints[0].x, 60);
    EXPECT_EQ(menu->actions()[0]->text(), "strip");
  }
}

TEST_F(TimelineOverlayViewTest, HoverFollowsTheMouseWhileInside) {
  // The view's methods are called directly, so the result does not depend on where the real
  // pointer is.
  view->mouseEntered();
  EXPECT_TRUE(view->hoverTimerRunning());
  view->mouseMoved({100, 15});
  EXPECT_TRUE(view->musicInfoRenders()[1].isHovered);
  EXPECT_FALSE(view->titleInfoRenders()[0].isHovered);
  view->mouseMoved({225, 55});
  // One move both clears the old mark and sets the new one, so the two are not hovered together.
  EXPECT_FALSE(view->musicInfoRenders()[1].isHovered);
  EXPECT_TRUE(view->titleInfoRenders()[0].isHovered);
  view->mouseExited();
  EXPECT_FALSE(view->hoverTimerRunning());
  // Leaving clears the hover as well as stopping the timer; otherwise the last mark would stay
  // lit.
  EXPECT_FALSE(view->titleInfoRenders()[0].isHovered);
}

TEST_F(TimelineOverlayViewTest, ProjectWithoutClipsGetsNoVideoBars) {
  auto empty = project_project_test::MakeProject("Empty", {});
  empty->addMusicInfo(MusicInfo::initWithPath(Music("only", 3)));
  empty->addMusicInfo(MusicInfo::initWithPath(Music("other", 3)));
  view->updateForProjectInfo(empty);
  ASSERT_EQ(view->musicInfoRenders().size(), 2u);
  // Without clips there is no time scale to follow, so bars are 72 wide whatever the track's
  // length. The next one starts 75 further on, which makes the width asked of the strip 6 + 2 * 75
  // = 156.
  EXPECT_EQ(view->musicInfoRenders()[0].frame, ak::MakeRect(6, 9, 72, 20));
  EXPECT_FALSE(view->musicInfoRenders()[1].overlapsVideo);
  // The last entry, because the update in SetUp has already recorded a width for the other
  // project.
  EXPECT_EQ(strip.minWidths.back(), 156);
  EXPECT_TRUE(view->transitionInfoRenders().empty());
}

// ---- The window over the strip ----

class TimelineOverlayWindowTest : public TimelineOverlayFixture {
 protected:
  void SetUp() override {
    TimelineOverlayFixture::SetUp();
    // Shown and settled before the controller is told of the project, so the overlay is laid over
    // a strip with its final geometry.
    strip.topLevel.show();
    ProcessEvents();
    controller().updateForProjectInfo(project);
    ProcessEvents();
  }
  // The controller is not a fixture member, while the strip and the panels are new for each test.
  // A test must therefore not rely on what the controller has selected when it starts.
  static cw::TimelineOverlayWindowController& controller() {
    return cw::TimelineOverlayWindowController::sharedController();
  }
  // In the coordinates of `topLevel`. The overlay's window is a child of that widget, so its
  // geometry can be compared directly.
  QRect StripRect() const { return QRect(strip.panel->mapTo(&strip.topLevel, QPoint(0, 0)), strip.panel->size()); }
};

TEST_F(TimelineOverlayWindowTest, LiesOverTheStripAndFollowsIt) {
  QWidget* window = controller().window();
  ASSERT_EQ(window->parentWidget(), &strip.topLevel);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->geometry(), StripRect());
  EXPECT_EQ(controller().timelineView().view()->size(), QSize(2000, 150));

  // From here on the strip alone is changed and the controller is not told, so the overlay has to
  // notice the changes by itself.
  strip.panel->setGeometry(30, 100, 700, 160);
  ProcessEvents();
  EXPECT_EQ(window->geometry(), StripRect());
  strip.topLevel.resize(900, 500);
  ProcessEvents();
  EXPECT_EQ(window->geometry(), StripRect());
  // The overlay's view must take over the new content width, or the two scroll ranges would differ
  // and the marks could not follow to the end.
  strip.content->resize(2400, 150);
  ProcessEvents();
  EXPECT_EQ(controller().timelineView().view()->size(), QSize(2400, 150));

  // Closed, it comes back with the next update.
  controller().close();
  EXPECT_FALSE(window->isVisible());
  // Brings back the same window: the pointer taken at the start of the test is still the one
  // checked.
  controller().updateForProjectInfo(project);
  EXPECT_TRUE(window->isVisible());
}

TEST_F(TimelineOverlayWindowTest, ScrollingEitherSideScrollsTheOtherOnce) {
  QScrollBar* stripBar = strip.scroll->horizontalScrollBar();
  QScrollBar* overlayBar = controller().scrollView()->horizontalScrollBar();
  // Makes sure that the positions 300 and 520 used below are in range and are not cut short.
  ASSERT_GT(stripBar->maximum(), 500);
  ASSERT_EQ(overlayBar->maximum(), stripBar->maximum());
  MoveCounter_t stripMoves(stripBar);
  MoveCounter_t overlayMoves(overlayBar);

  stripBar->setValue(300);
  ProcessEvents();
  EXPECT_EQ(overlayBar->value(), 300);
  // One change on each side shows that the mirrored scroll is not sent back as another one.
  EXPECT_EQ(stripMoves.count, 1);
  EXPECT_EQ(overlayMoves.count, 1);

  overlayBar->setValue(520);
  ProcessEvents();
  EXPECT_EQ(stripBar->value(), 520);
  EXPECT_EQ(stripMoves.count, 2);
  EXPECT_EQ(overlayMoves.count, 2);
  // A mirrored scroll that the other side cannot follow exactly (its content is narrower
  // for a moment) does not scroll the first side back.
  controller().timelineView().view()->resize(1500, 150);
  stripBar->setValue(stripBar->maximum());
  ProcessEvents();
  EXPECT_EQ(stripBar->value(), stripBar->maximum());
  EXPECT_EQ(overlayBar->value(), overlayBar->maximum());
  // Restores the equal widths, without which the comparison of positions below would mean nothing.
  controller().timelineView().view()->resize(2000, 150);
  ProcessEvents();
  stripBar->setValue(520);
  ProcessEvents();
  // The marks moved with the content: a transition button stays over its seam.
  const QPoint seam = controller().timelineView().view()->mapTo(&strip.topLevel, QPoint(120, 150 - 75));
  EXPECT_EQ(strip.content->mapTo(&strip.topLevel, QPoint(120, 150 - 75)), seam);
}

TEST_F(TimelineOverlayWindowTest, PressesBesideTheMarksReachTheStrip) {
  QWidget* overlay = controller().timelineView().view();
  const QPoint seam = strip.content->mapTo(&strip.topLevel, QPoint(120, 150 - 75));
  // In cell 0, but above the music band and clear of the buttons, so no mark covers it.
  const QPoint cell = strip.content->mapTo(&strip.topLevel, QPoint(60, 150 - 100));
  const QPoint band = strip.content->mapTo(&strip.topLevel, QPoint(500, 150 - 15));  // beside the bars
  // childAt() names the widget at a point, which tells whether the overlay or the strip below
  // would get a press there.
  EXPECT_EQ(strip.topLevel.childAt(seam), overlay);
  // The whole music band belongs to the overlay, also where it has no bar: a click there restores
  // the selection.
  EXPECT_EQ(strip.topLevel.childAt(band), overlay);
  EXPECT_EQ(strip.topLevel.childAt(cell), strip.content);
  // Scrolled, the region follows the marks.
  strip.scroll->horizontalScrollBar()->setValue(100);
  ProcessEvents();
  EXPECT_EQ(strip.topLevel.childAt(strip.content->mapTo(&strip.topLevel, QPoint(120, 150 - 75))), overlay);
  // In cell 1, above its title icon and the buttons beside it. At scroll position 100 it appears
  // at x 100 of the strip.
  EXPECT_EQ(strip.topLevel.childAt(strip.content->mapTo(&strip.topLevel, QPoint(200, 150 - 100))), strip.content);
}

TEST_F(TimelineOverlayWindowTest, ClicksOpenTheMatchingPanel) {
  QWidget* overlay = controller().timelineView().view();
  // A mark that is already selected is not reported again, so a selection left over from before
  // could swallow the first click.
  controller().timelineView().clearMusicSelection();
  controller().timelineView().clearTransitionSelection();

  library.shown = 0;
  MouseClick(overlay, QPoint(120, 150 - 75));
  // The panel is opened first and only then told to act. The page numbers seen in this test are 2
  // for transitions, 3 for music and 4 for titles.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"setSecondaryView 2", "setMovieTimeFromSelectedTransition"}));
  log.calls.clear();
  // The first button starts at x -4, so its visible part begins at 0. Page 2 is still open from
  // the click before, so the panel is updated instead of opened.
  MouseClick(overlay, QPoint(0, 150 - 75));  // the first seam, panel open
  EXPECT_EQ(log.calls, (std::vector<std::string>{"transitions update", "setMovieTimeFromSelectedTransition"}));

  log.calls.clear();
  MouseClick(overlay, QPoint(10, 150 - 15));  // bar 0, music panel not shown
  EXPECT_EQ(log.calls, (std::vector<std::string>{"showMusic", "selectMusicTrackIndex 0"}));
  log.calls.clear();
  // The recording music panel does not change the page when told to show the music, so the test
  // sets it by hand.
  library.shown = 3;
  MouseClick(overlay, QPoint(100, 150 - 15));  // bar 1, music panel shown
  EXPECT_EQ(log.calls, std::vector<std::string>{"selectMusicTrackIndex 1"});

  log.calls.clear();
  MouseClick(overlay, QPoint(225, 150 - 55));
  EXPECT_EQ(log.calls, (std::vector<std::string>{"setSecondaryView 4", "selectFirstTitleInClipAtIndex 1"}));
  log.calls.clear();
  // Unlike a bar or a transition button, a title icon reports a repeated click; only the page is
  // not opened again.
  MouseClick(overlay, QPoint(225, 150 - 55));
  EXPECT_EQ(log.calls, std::vector<std::string>{"selectFirstTitleInClipAtIndex 1"});
}

TEST_F(TimelineOverlayWindowTest, NeverTakesKeyboardFocus) {
  strip.topLevel.activateWindow();
  // The panel gets the focus first, so that the checks below can show it was not lost through the
  // click.
  strip.panel->setFocus();
  ProcessEvents();
  QWidget* overlay = controller().timelineView().view();
  MouseClick(overlay, QPoint(120, 150 - 75));
  ProcessEvents();
  EXPECT_EQ(overlay->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(controller().window()->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(controller().scrollView()->focusPolicy(), Qt::NoFocus);
  EXPECT_TRUE(strip.panel->hasFocus());
  EXPECT_FALSE(overlay->hasFocus());
  // A separate window could be activated by the window system and so take the focus from the main
  // window.
  EXPECT_FALSE(controller().window()->isWindow()) << "a child of the main window, never a window of its own";
}

}  // namespace cw_timeline_overlay_test
