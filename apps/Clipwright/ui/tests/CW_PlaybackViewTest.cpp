// The player's window half: the movie and map split, full screen behind the cloak, the
// controls that hide themselves, the keyboard, and the pop-up player over a main window.
// Driven with a scriptable fake player on the offscreen platform; the tests check states and
// the order of completion handlers, not pixels.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "AK_MenuBar.h"
#include "BASE_Utf.h"
#include "CW_MovieView.h"
#include "CW_PlaybackControlsViewController.h"
#include "CW_PlaybackFakes.h"
#include "CW_PlaybackNavBarViewController.h"
#include "CW_PlaybackView.h"
#include "CW_PlaybackViewController.h"
#include "CW_VideoOverlayWindowController.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_TelemetryTestSupport.h"
#include "CW_Spin.h"
#include "TLX_Application.h"
#include "TLX_FakeTimeZone.h"
#include "TLX_TestFolder.h"

namespace cw_playback_view_test {

using namespace cw_playback_fakes;
using project_telemetry_support::Log;

constexpr long cStart = 1600000000;

// Spin runs the event loop for that long (animations, single-shot timers).
using cw_spin::Spin;
using cw_spin::SpinUntil;

// The gauges' drawing, for as long as a test's players live.
struct Graphics_t {
  Graphics_t() { hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>()); }
  ~Graphics_t() { hud::DestroyGraphicsFactory(); }
};

// The delegate's close requests and shell commands, in order.
class App_t : public FakeAppDelegate_t {
 public:
  void closePopUpPlayer() override { calls.push_back("closePopUpPlayer"); }
  void createAndEditNewProjectWithRawMovie(const std::shared_ptr<RawMovieInfo>&, const std::wstring& name) override {
    calls.push_back("create " + std::string(name.begin(), name.end()));
  }
  void addRawMovieToEditedProject(const std::shared_ptr<RawMovieInfo>&) override { calls.push_back("addToVideo"); }
  void editProject(const std::shared_ptr<ProjectInfo>&) override { calls.push_back("edit"); }
  void exportToComputer() override { calls.push_back("export"); }
  void uploadToYouku() override { calls.push_back("uploadYouku"); }
  void uploadRawMovieToYouku(const std::shared_ptr<RawMovieInfo>&) override { calls.push_back("uploadRawYouku"); }
  void uploadRawMovieToVimeo(const std::shared_ptr<RawMovieInfo>&) override { calls.push_back("uploadRawVimeo"); }
  std::vector<std::string> calls;
};

struct PlaybackViewFixture : ::testing::Test {
  Graphics_t graphics;
  project_telemetry_support::TelemetryProjects_t projects{"cw_playback_view_"};
  tlx::test::FakeTimeZone_t timeZone{0};
  App_t app;
  QWidget window;
  std::vector<FakePlayer_t*> players;
  std::unique_ptr<PlaybackView> playback;
  FakeMap_t* map = nullptr;

  void Make(const std::string& nib, bool navBar) {
    playback = std::make_unique<PlaybackView>(
        [this] {
          auto player = std::make_shared<FakePlayer_t>();
          players.push_back(player.get());
          return player;
        },
        nib, navBar, &window);
    auto fake = std::make_unique<FakeMap_t>();
    map = fake.get();
    playback->setMapViewController(std::move(fake));
    playback->view()->setGeometry(0, 0, 1000, 600);
    window.resize(1000, 600);
    window.show();
    playback->view()->show();
  }
  void TearDown() override {
    playback.reset();
    ak::SetMenuBarVisible(true);
  }
  FakePlayer_t& player() { return *players.back(); }
  PlaybackViewController& controller() { return playback->controller(); }
  std::shared_ptr<RawMovieInfo> Clip(bool withTrack) {
    return projects.Record(6, withTrack ? *Log(cStart, 12) : gdb::Track_t(), 0, withTrack ? "with" : "without");
  }
  void MakeReady() {
    player().setStatus(av::PlayerStatus_t::readyToPlay);
    player().setItemStatus(av::PlayerItemStatus_t::readyToPlay);
    while (!player().seeks.empty()) player().completeSeek(true);
  }
  double Divider() { return playback->splitView().dividerPosition(); }
  bool MapShown() { return playback->splitView().secondaryIsSubview() && !playback->mapIsHidden(); }
  void Key(QWidget* target, int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
  }
};

// ---- The split ----

TEST(PlaybackSplit, OptimalMovieWidthFitsThePictureAndKeepsTheMinimums) {
  struct Case_t {
    double splitWidth, splitHeight, naturalWidth, naturalHeight;
    bool evenly;
    double expected;
  };
  const Case_t cases[] = {
      // A natural size of zero is laid out as 1920 x 1080 (height-bound: 1920 * 400 / 1080).
      {1000, 400, 0, 0, false, 1920.0 * 400 / 1080},
      {1000, 400, 1920, 1080, false, 1920.0 * 400 / 1080},
      // A tall narrow split view still gives the movie 224 points.
      {200, 1000, 1920, 1080, false, 224},
      // A split too narrow for both minimums keeps the movie's 224.
      {300, 600, 1920, 1080, false, 224},
      // A wide picture that would leave the map less than 255 leaves exactly 255.
      {1000, 560, 80, 60, false, 745},
      {1000, 1000, 1920, 1080, false, 745},
      // Evenly: half.
      {1000, 560, 80, 60, true, 500},
  };
  for (const Case_t& c : cases) {
    EXPECT_NEAR(cw::OptimalMovieViewWidth(c.splitWidth, c.splitHeight, c.naturalWidth, c.naturalHeight, c.evenly),
                c.expected, 1e-9)
        << c.splitWidth << "x" << c.splitHeight << " " << c.naturalWidth << "x" << c.naturalHeight;
  }
}

TEST_F(PlaybackViewFixture, PopUpStartsWithTheMapClosedButAvailableAndTheButtonShowsIt) {
  Make("PopUpPlaybackControls", true);
  controller().setMode(PlaybackModeRawMovie);
  controller().setMovieInfo(Clip(true));
  MakeReady();
  controller().playMovie();
  EXPECT_TRUE(playback->splitView().secondaryIsSubview());
  EXPECT_TRUE(playback->mapIsHidden());
  EXPECT_TRUE(playback->controls().mapToggleButton()->isEnabled());
  EXPECT_EQ(Divider(), playback->splitView().view()->width());
  // The split view lies under the controls now: the whole view.
  EXPECT_EQ(playback->splitView().view()->height(), 600);

  const int zooms = map->zooms;
  playback->toggleMap();  // animated; returns when the divider has arrived
  EXPECT_FALSE(playback->isAnimatingSplitter());
  EXPECT_TRUE(MapShown());
  // 80 x 60 in 1000 x 600 would leave the map 200: narrowed to leave exactly 255.
  EXPECT_NEAR(Divider(), 745, 1);
  EXPECT_EQ(map->zooms, zooms + 1);
  EXPECT_FALSE(playback->controls().mapToggleButton()->isChecked());
  playback->toggleMap();
  EXPECT_TRUE(playback->mapIsHidden());
  EXPECT_TRUE(playback->controls().mapToggleButton()->isChecked());
}

TEST_F(PlaybackViewFixture, TheMapButtonDoesNothingWhileTheDividerAnimates) {
  Make("PopUpPlaybackControls", true);
  controller().setMode(PlaybackModeRawMovie);
  controller().setMovieInfo(Clip(true));
  MakeReady();
  controller().playMovie();
  bool sawAnimation = false;
  QTimer::singleShot(60, &window, [&] {
    sawAnimation = playback->isAnimatingSplitter();
    playback->toggleMap();  // would hide the map
    playback->hideMapAnimate(false);
  });
  playback->toggleMap();
  EXPECT_TRUE(sawAnimation);
  EXPECT_TRUE(MapShown());
  EXPECT_NEAR(Divider(), 745, 1);
}

TEST_F(PlaybackViewFixture, TheCurrentPositionDoesNotAnimateButStillRunsTheQueuedAction) {
  Make("PopUpPlaybackControls", true);
  controller().setMode(PlaybackModeRawMovie);
  controller().setMovieInfo(Clip(true));
  MakeReady();
  playback->playFullScreen();
  ASSERT_TRUE(playback->isFullScreen());
  ASSERT_TRUE(SpinUntil([&] { return !playback->cloakWindow(); }));
  playback->queueActionAfterSplitterAnimation("exitFullScreen");
  // An animation would turn the event loop, where a timer that is due at once fires.
  bool turned = false;
  QTimer::singleShot(0, &window, [&] { turned = true; });
  QElapsedTimer queued;
  queued.start();
  playback->animateSplitterToPosition(Divider() + 0.005);
  EXPECT_FALSE(turned) << "the position is there already: nothing animates";
  EXPECT_FALSE(playback->isAnimatingSplitter());
  EXPECT_TRUE(playback->isFullScreen());
  // The queued action runs, after its delay.
  EXPECT_TRUE(SpinUntil([&] { return !playback->isFullScreen(); }));
  EXPECT_GE(queued.elapsed(), PlaybackView::kQueuedActionDelayMs);
}

TEST_F(PlaybackViewFixture, TheMapPaneFollowsTheTrackExceptInTheEditPlayer) {
  struct Case_t {
    int mode;
    bool track;
    bool present;
  };
  const Case_t cases[] = {{PlaybackModeEdit, false, true},
                          {PlaybackModeEdit, true, true},
                          {PlaybackModeProject, false, false},
                          {PlaybackModeProject, true, true}};
  for (const Case_t& c : cases) {
    Make("EditPlaybackControls", false);
    app.edit = c.mode == PlaybackModeEdit ? &controller() : nullptr;
    controller().setMode(c.mode);
    controller().setMovieInfo(project_telemetry_support::TelemetryProjects_t::Project({Clip(c.track)}));
    MakeReady();
    EXPECT_EQ(playback->splitView().secondaryIsSubview(), c.present) << c.mode << " " << c.track;
    EXPECT_EQ(playback->controls().mapToggleButton()->isEnabled(), c.present) << c.mode << " " << c.track;
    if (c.present) { EXPECT_NEAR(Divider(), playback->optimalMovieViewWidth(), 1); }
    app.edit = nullptr;
    playback.reset();
  }
}

// The pop-up player goes on to a clip without a log (the map pane goes) and then to one
// with a log: the pane comes back closed, and the picture keeps the whole width.
TEST_F(PlaybackViewFixture, AMapPaneThatComesBackClosedLeavesThePictureTheWholeWidth) {
  Make("PopUpPlaybackControls", true);
  controller().setMode(PlaybackModeRawMovie);
  for (const bool track : {true, false, true}) {
    controller().setMovieInfo(Clip(track));
    MakeReady();
    controller().playMovie();
    EXPECT_EQ(playback->splitView().secondaryIsSubview(), track);
    EXPECT_TRUE(playback->mapIsHidden());
    EXPECT_EQ(Divider(), playback->splitView().view()->width()) << track;
  }
  // The map button still opens the map beside the picture.
  playback->toggleMap();
  EXPECT_TRUE(MapShown());
  EXPECT_NEAR(Divider(), 745, 1);
}

// ---- Full screen ----

TEST_F(PlaybackViewFixture, CloakHandlersRunInOrderAndASecondCloakIsImmediate) {
  Make("PopUpPlaybackControls", true);
  std::vector<std::string> order;
  playback->animateInFullscreenCloakWithCompletionHandler([&] { order.push_back("in"); });
  ASSERT_NE(playback->cloakWindow(), nullptr);
  EXPECT_TRUE(order.empty());
  ASSERT_TRUE(SpinUntil([&] { return order.size() == 1; }));
  playback->animateInFullscreenCloakWithCompletionHandler([&] { order.push_back("in again"); });
  playback->animateOutFullscreenCloakWithCompletionHandler([&] {
    order.push_back(playback->cloakWindow() ? "out with cloak" : "out");
  });
  ASSERT_TRUE(SpinUntil([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<std::string>{"in", "in again", "out"}));
  playback->animateOutFullscreenCloakWithCompletionHandler([&] { order.push_back("no cloak"); });
  EXPECT_EQ(order.back(), "no cloak");
}

TEST_F(PlaybackViewFixture, FullScreenInTheEditPlayerRestartsHidesTheMapAndBringsItBack) {
  Make("EditPlaybackControls", false);
  app.edit = &controller();
  controller().setMode(PlaybackModeEdit);
  controller().setMovieInfo(project_telemetry_support::TelemetryProjects_t::Project({Clip(true)}));
  MakeReady();
  ASSERT_TRUE(MapShown());
  player().setTime(av::Time_t::MakeWithSeconds(3, 600));
  player().log.clear();
  const unsigned long shows = ak::MenuBarShowCount();

  playback->playFullScreen();
  playback->playFullScreen();  // ignored while entering
  ASSERT_TRUE(SpinUntil([&] { return playback->fullScreenWindow() && !playback->cloakWindow(); }));
  EXPECT_EQ(playback->view()->window(), playback->fullScreenWindow());
  EXPECT_TRUE(playback->mapIsHidden());
  EXPECT_FALSE(ak::MenuBarVisible());
  EXPECT_FALSE(playback->controls().playFullScreenButton()->isVisibleTo(playback->controls().view()));
  ASSERT_FALSE(player().seeks.empty());
  EXPECT_EQ(player().log.front(), "seek 0.000");  // restarted from zero
  player().completeSeek(true);
  EXPECT_TRUE(controller().isPlaying());

  playback->exitFullScreen();
  ASSERT_TRUE(SpinUntil([&] { return !playback->fullScreenWindow() && !playback->cloakWindow(); }));
  EXPECT_EQ(playback->view()->parentWidget(), &window);
  EXPECT_EQ(playback->view()->geometry(), QRect(0, 0, 1000, 600));
  EXPECT_TRUE(MapShown());
  EXPECT_TRUE(ak::MenuBarVisible());
  EXPECT_EQ(ak::MenuBarShowCount(), shows + 1);
  app.edit = nullptr;
}

TEST_F(PlaybackViewFixture, LeavingFullScreenDuringADividerAnimationWaitsUntilAfterIt) {
  Make("PopUpPlaybackControls", true);
  controller().setMode(PlaybackModeRawMovie);
  controller().setMovieInfo(Clip(true));
  MakeReady();
  controller().playMovie();
  playback->playFullScreen();
  ASSERT_TRUE(SpinUntil([&] { return playback->fullScreenWindow() && !playback->cloakWindow(); }));
  qint64 requested = 0;
  QTimer::singleShot(50, &window, [&] {
    playback->exitFullScreen();
    requested = QDateTime::currentMSecsSinceEpoch();
  });
  playback->toggleMap();
  const qint64 ended = QDateTime::currentMSecsSinceEpoch();
  ASSERT_GT(requested, 0);
  EXPECT_TRUE(playback->isFullScreen());
  ASSERT_TRUE(SpinUntil([&] { return !playback->isFullScreen(); }));
  EXPECT_GE(QDateTime::currentMSecsSinceEpoch() - ended, 90);
}

// ---- Controls that hide themselves, and the keyboard ----

TEST_F(PlaybackViewFixture, RestingMouseHidesThePopUpControlsOnlyWhilePlaying) {
  Make("PopUpPlaybackControls", true);
  controller().setMode(PlaybackModeRawMovie);
  controller().setMovieInfo(Clip(true));
  MakeReady();
  playback->mouseTimerFired();  // paused: never hides, re-arms
  EXPECT_FALSE(playback->controlsAreHidden());
  EXPECT_TRUE(playback->mouseTimerIsArmed());
  player().play();
  ASSERT_TRUE(controller().isPlaying());
  playback->resetMouseMovedTimer();
  playback->mouseTimerFired();
  EXPECT_TRUE(playback->controlsAreHidden());
  EXPECT_FALSE(playback->cursorIsHidden());  // only in full screen
  // The slide takes a quarter second; on a loaded machine its last step may come later.
  SpinUntil([&] {
    return playback->controls().view()->y() == 600 &&
           playback->navBar()->view()->y() == -playback->navBar()->view()->height() &&
           playback->splitView().view()->geometry() == QRect(0, 0, 1000, 600);
  });
  EXPECT_EQ(playback->controls().view()->y(), 600);
  EXPECT_EQ(playback->navBar()->view()->y(), -playback->navBar()->view()->height());
  EXPECT_EQ(playback->splitView().view()->geometry(), QRect(0, 0, 1000, 600));
  // A paused tick brings them back, sliding to the bottom and top edges.
  player().pause();
  player().tick();
  EXPECT_FALSE(playback->controlsAreHidden());
  const int shown = 600 - playback->controls().view()->height();
  SpinUntil([&] { return playback->controls().view()->y() == shown && playback->navBar()->view()->y() == 0; });
  EXPECT_EQ(playback->controls().view()->y(), shown);
  EXPECT_EQ(playback->navBar()->view()->y(), 0);
}

TEST_F(PlaybackViewFixture, TheEditPlayerKeepsItsControlsOutsideFullScreen) {
  Make("EditPlaybackControls", false);
  controller().setMode(PlaybackModeEdit);
  controller().setMovieInfo(project_telemetry_support::TelemetryProjects_t::Project({Clip(true)}));
  MakeReady();
  player().play();
  playback->resetMouseMovedTimer();
  playback->mouseTimerFired();
  EXPECT_FALSE(playback->controlsAreHidden());
}

// The bar's time text "%@ / %@" (current time, duration) must be legible where the bar lies:
// the page is drawn as it is shown (the bar's opacity over the player's background), and the
// contrast of the text's strongest pixel against the label's commonest colour (the background)
// is at least 4.5:1 (relative luminance, sRGB).
TEST_F(PlaybackViewFixture, TheTimeTextIsLegibleOverTheBar) {
  const auto luminance = [](QRgb c) {
    const auto channel = [](int v) {
      const double x = v / 255.0;
      return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
  };
  for (const char* nib : {"EditPlaybackControls", "PopUpPlaybackControls"}) {
    Make(nib, false);
    QLabel* label = playback->controls().playbackTimeLabel();
    label->setText(QStringLiteral("0:09 / 0:21"));
    QApplication::processEvents();
    const QImage page = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect rect(label->mapTo(&window, QPoint(0, 0)), label->size());
    ASSERT_TRUE(page.rect().contains(rect)) << nib;
    std::map<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
      for (int x = rect.left(); x <= rect.right(); ++x) ++counts[page.pixel(x, y)];
    QRgb background = 0;
    int most = 0;
    for (const auto& [colour, n] : counts)
      if (n > most) most = n, background = colour;
    double best = 1;
    for (const auto& entry : counts) {
      const double a = luminance(entry.first), b = luminance(background);
      best = std::max(best, (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05));
    }
    EXPECT_GE(best, 4.5) << nib << ": background " << std::hex << background;
    playback.reset();
  }
}

TEST_F(PlaybackViewFixture, EscapeAndSpace) {
  Make("EditPlaybackControls", false);
  app.edit = &controller();
  controller().setMode(PlaybackModeEdit);
  controller().setMovieInfo(project_telemetry_support::TelemetryProjects_t::Project({Clip(true)}));
  MakeReady();
  auto* field = new QLineEdit(&window);
  field->setGeometry(0, 0, 100, 20);
  field->show();
  window.activateWindow();

  // Escape outside full screen asks the shell to close the pop-up player.
  Key(playback->movieView().view(), Qt::Key_Escape);
  EXPECT_EQ(app.calls, std::vector<std::string>{"closePopUpPlayer"});

  // Space while text is typed goes to the text.
  field->setFocus();
  player().log.clear();
  Key(field, Qt::Key_Space, QStringLiteral(" "));
  EXPECT_EQ(field->text(), QStringLiteral(" "));
  EXPECT_TRUE(player().log.empty());

  // Elsewhere it toggles playback.
  playback->movieView().view()->setFocus();
  Key(playback->movieView().view(), Qt::Key_Space, QStringLiteral(" "));
  EXPECT_EQ(player().log, std::vector<std::string>{"play"});
  EXPECT_EQ(field->text(), QStringLiteral(" "));

  // While the trim panel adjusts a track the edit player leaves Space alone.
  FakePanels_t panels;
  panels.trim.adjusting = true;
  player().log.clear();
  Key(playback->movieView().view(), Qt::Key_Space, QStringLiteral(" "));
  EXPECT_TRUE(player().log.empty());
  app.edit = nullptr;
}

// ---- The pop-up player ----

struct PopUpFixture : ::testing::Test {
  Graphics_t graphics;
  project_telemetry_support::TelemetryProjects_t projects{"cw_popup_"};
  tlx::test::FakeTimeZone_t timeZone{0};
  App_t app;
  QMainWindow mainWindow;
  std::vector<FakePlayer_t*> players;
  std::unique_ptr<VideoOverlayWindowController> overlay;

  void SetUp() override {
    mainWindow.menuBar()->addMenu(QStringLiteral("File"));
    mainWindow.setCentralWidget(new QWidget);
    mainWindow.resize(1000, 700);
    mainWindow.show();
    app.window = &mainWindow;
    overlay = std::make_unique<VideoOverlayWindowController>(&mainWindow, [this] {
      auto player = std::make_shared<FakePlayer_t>();
      players.push_back(player.get());
      return player;
    });
  }
  void TearDown() override { overlay.reset(); }
  void Click(QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), overlay->window()->mapToGlobal(QPointF(at)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(overlay->window(), &press);
  }
};

TEST_F(PopUpFixture, PlaysCentredOverTheWindowAndClosesOnAClickBesideThePicture) {
  auto clip = projects.Record(6, *Log(cStart, 12), 0, "clip");
  overlay->playRawMovie(clip);
  ASSERT_TRUE(overlay->isVisible());
  PlaybackView& popup = overlay->popupPlaybackController();
  EXPECT_EQ(popup.controller().mode(), PlaybackModeRawMovie);
  EXPECT_EQ(popup.navBar()->activeActionView(), popup.navBar()->rawMovieControls());
  const QRect layer = overlay->window()->geometry();
  EXPECT_EQ(layer.top(), mainWindow.menuWidget()->geometry().bottom() + 1);
  EXPECT_EQ(layer.width(), 1000);
  const QRect player = popup.view()->geometry();
  EXPECT_NEAR(player.width(), 0.9 * mainWindow.frameGeometry().width(), 1);
  EXPECT_NEAR(player.center().x(), layer.width() / 2, 1);

  Click(player.center());  // on the player: stays
  EXPECT_TRUE(overlay->isVisible());
  const unsigned long shows = ak::MenuBarShowCount();
  ASSERT_TRUE(ak::MenuBarVisible());
  Click(QPoint(2, 2));  // on the dimmed area: closes
  EXPECT_FALSE(overlay->isVisible());
  // The menu bar is shown again even though it was not hidden; the composition is gone.
  EXPECT_EQ(ak::MenuBarShowCount(), shows + 1);
  EXPECT_TRUE(popup.controller().movie().empty());

  // A project: its group replaces the clip's.
  overlay->playProject(project_telemetry_support::TelemetryProjects_t::Project({clip}));
  EXPECT_EQ(popup.controller().mode(), PlaybackModeProject);
  EXPECT_EQ(popup.navBar()->activeActionView(), popup.navBar()->projectControls());
  overlay->close();
}

TEST_F(PopUpFixture, EscapeInThePopUpAsksTheShellToCloseIt) {
  overlay->playRawMovie(projects.Record(6, *Log(cStart, 12), 0, "clip"));
  PlaybackView& popup = overlay->popupPlaybackController();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(popup.movieView().view(), &press);
  EXPECT_EQ(app.calls, std::vector<std::string>{"closePopUpPlayer"});
}

// The pop-up player's failures are shown over the window as the edit player's are: a still
// capture that finds no picture to save (the playhead past the clip's end) puts up the alert.
TEST_F(PopUpFixture, AStillThatCannotBeSavedIsAlertedOverTheWindow) {
  // The capture folder lies in the user's home: a home of the test's own, given back after.
  struct Home_t {
    tlx::test::TempFolder_t folder{"cw_popup_home_"};
    std::string old = std::getenv("HOME") ? std::getenv("HOME") : "";
    Home_t() { setenv("HOME", folder.Path().c_str(), 1); }
    ~Home_t() { setenv("HOME", old.c_str(), 1); }
  } home;
  overlay->playRawMovie(projects.Record(6, *Log(cStart, 12), 0, "clip"));
  PlaybackView& popup = overlay->popupPlaybackController();
  FakePlayer_t& player = *players.back();
  player.setStatus(av::PlayerStatus_t::readyToPlay);
  player.setItemStatus(av::PlayerItemStatus_t::readyToPlay);
  while (!player.seeks.empty()) player.completeSeek(true);
  player.setTime(av::Time_t::MakeWithSeconds(100, 600));
  popup.controller().captureFrame();
  const auto alerts = [&] { return mainWindow.findChildren<QMessageBox*>(); };
  EXPECT_TRUE(SpinUntil([&] { return !alerts().empty(); }, 2000));
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_NE(alerts().front()->text().indexOf(QStringLiteral("could not be written")), -1);
  alerts().front()->close();
  overlay->close();
}

// A finished project whose movie cannot be built says so once, when it is opened; closing
// the pop-up player drops the (missing) composition without saying it again.
TEST_F(PopUpFixture, AMovieThatCannotBeBuiltIsAlertedOnceNotAgainOnClosing) {
  // A log without its movie: the clip has no video footage.
  auto clip = projects.Record(6, *Log(cStart, 12), 0, "gone");
  auto project = project_telemetry_support::TelemetryProjects_t::Project({clip});
  std::filesystem::rename(base::string::ToUtf8(clip->moviePath()), base::string::ToUtf8(clip->moviePath()) + ".away");
  const auto alerts = [&] { return mainWindow.findChildren<QMessageBox*>(); };
  overlay->playProject(project);
  EXPECT_TRUE(SpinUntil([&] { return !alerts().empty(); }, 2000));
  ASSERT_EQ(alerts().size(), 1u);
  alerts().front()->close();
  SpinUntil([&] { return alerts().empty(); }, 2000);
  ASSERT_TRUE(alerts().empty());
  overlay->close();
  Spin(100);
  EXPECT_TRUE(alerts().empty());
  std::filesystem::rename(base::string::ToUtf8(clip->moviePath()) + ".away", base::string::ToUtf8(clip->moviePath()));
}

}  // namespace cw_playback_view_test
