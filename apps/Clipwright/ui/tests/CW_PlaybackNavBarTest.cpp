// The pop-up player's navigation bar and the edit page's action view: the button groups,
// the commands handed to the shell (in order, after the player was closed), the name
// dialog of "create_video", and the sharing menus with their sites.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "CW_PlaybackFakes.h"
#include "CW_PlaybackNavBarViewController.h"
#include "CW_PlaybackViewController.h"
#include "CW_SharingServices.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_TelemetryTestSupport.h"
#include "TLX_Application.h"
#include "TLX_FakeTimeZone.h"

namespace cw_playback_nav_bar_test {

using namespace cw_playback_fakes;

// Clicks through the pop-up player's navigation bar and the edit page's action view, and checks
// which commands reach the shell. App_t stands in for the shell and appends a word for each
// command it overrides, so one vector shows both what was called and in which order, above all
// whether the player was closed first. The clip and project variants of an upload log different
// words. Which sharing services a menu offers follows the default QLocale, a process-wide setting
// that the tests therefore set explicitly.
class App_t : public FakeAppDelegate_t {
 public:
  void closePopUpPlayer() override { calls.push_back("close"); }
  void createAndEditNewProjectWithRawMovie(const std::shared_ptr<RawMovieInfo>&, const std::wstring& name) override {
    // Narrows the name character by character, which is exact only for ASCII names such as Sunday.
    calls.push_back("create " + std::string(name.begin(), name.end()));
  }
  void addRawMovieToEditedProject(const std::shared_ptr<RawMovieInfo>&) override { calls.push_back("addToVideo"); }
  void editProject(const std::shared_ptr<ProjectInfo>&) override { calls.push_back("edit"); }
  void exportToComputer() override { calls.push_back("export"); }
  void uploadToYouTube() override { calls.push_back("upload YouTube"); }
  void uploadToYouku() override { calls.push_back("upload Youku"); }
  void uploadRawMovieToYouku(const std::shared_ptr<RawMovieInfo>&) override { calls.push_back("upload clip Youku"); }
  void uploadRawMovieToVimeo(const std::shared_ptr<RawMovieInfo>&) override { calls.push_back("upload clip Vimeo"); }
  std::vector<std::string> calls;
};

std::vector<std::wstring> Titles(const QMenu* menu) {
  std::vector<std::wstring> titles;
  for (const QAction* action : menu->actions()) titles.push_back(action->text().toStdWString());
  return titles;
}

// Returns the first action with exactly this title, or null; callers trigger the result directly,
// so the title has to be in the menu.
QAction* Item(const QMenu* menu, const QString& title) {
  for (QAction* action : menu->actions()) {
    if (action->text() == title) return action;
  }
  return nullptr;
}

struct NavBar : ::testing::Test {
  project_telemetry_support::TelemetryProjects_t projects{"cw_nav_bar_"};
  tlx::test::FakeTimeZone_t timeZone{0};
  App_t app;
  PlaybackViewController controller{[] { return std::make_shared<FakePlayer_t>(); }, true};
  PlaybackNavBarViewController bar;
  std::shared_ptr<RawMovieInfo> clip;

  void SetUp() override {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The link goes both ways: the bar reads the movie from the controller, and the controller
    // reaches the bar when its mode changes.
    bar.setPlaybackController(&controller);
    controller.setNavBar(&bar);
    clip = projects.Record(4, *project_telemetry_support::Log(1600000000, 8), 0, "ride");
    // The tests compare the title and the proposed name with this one; an empty name would let
    // those checks pass without proving anything.
    ASSERT_FALSE(clip->name().empty());
  }
  void TearDown() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  // Lists the direct child widgets of the action view. A layout is a QObject child as well, so the
  // cast filters it out. Comparing with a list of one group also proves that the previous group is
  // gone.
  std::vector<QWidget*> Groups() {
    std::vector<QWidget*> groups;
    for (QObject* child : bar.actionView()->children()) {
      if (auto* widget = qobject_cast<QWidget*>(child)) groups.push_back(widget);
    }
    return groups;
  }
  // Answers the next name dialog: a name confirms it, none cancels it.
  void AnswerNameDialog(std::optional<QString> name, QString* proposed) {
    // Has to be set up before the click that opens the dialog: that click returns only after the
    // dialog is answered, so a timer must answer it from the event loop running meanwhile. The
    // text found in the field is written to proposed before it is replaced, and proposed must
    // still exist then.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, name, proposed] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        // Skips other top-level widgets, and also a name dialog that was answered earlier and
        // still exists but is no longer visible.
        if (!dialog || !dialog->isVisible() || dialog->objectName() != "TYNameCallbackDialog") continue;
        poll->stop();
        // The timer is still delivering its own timeout here, so it is stopped at once but deleted
        // later, from the event loop.
        poll->deleteLater();
        auto* field = dialog->findChild<QLineEdit*>("mNameField");
        *proposed = field->text();
        if (name) {
          field->setText(*name);
          dialog->findChild<QPushButton*>("mOkButton")->click();
        } else {
          dialog->findChild<QPushButton*>("mCancelButton")->click();
        }
        return;
      }
    });
    poll->start();
  }
};

TEST_F(NavBar, StartsWithTheClipGroupAndSwitchingReplacesTheGroup) {
  EXPECT_TRUE(bar.titleField()->text().isEmpty());
  EXPECT_EQ(Groups(), std::vector<QWidget*>{bar.rawMovieControls()});
  EXPECT_EQ(bar.closeButton()->text(), QStringLiteral("Close"));
  EXPECT_EQ(bar.rawMovieShareButton()->text(), QStringLiteral("Share"));
  EXPECT_EQ(bar.rawMovieCreateVideo()->text(), QStringLiteral("Create Video"));
  // Project mode comes twice, entered once from the clip group and once from the edit group, so a
  // group must also come back after being replaced.
  const std::pair<int, QWidget*> modes[] = {{PlaybackModeProject, bar.projectControls()},
                                            {PlaybackModeEditRawMovie, bar.editModeControls()},
                                            {PlaybackModeProject, bar.projectControls()},
                                            {PlaybackModeRawMovie, bar.rawMovieControls()}};
  for (const auto& [mode, group] : modes) {
    controller.setMode(mode);
    EXPECT_EQ(Groups(), std::vector<QWidget*>{group}) << mode;
    EXPECT_EQ(bar.activeActionView(), group);
  }
  controller.setMovieInfo(clip);
  controller.playMovie();
  EXPECT_EQ(bar.titleField()->text().toStdWString(), clip->name());
}

TEST_F(NavBar, TheEditModeGroupHasNoShareButtonSoNoMenuComesUp) {
  controller.setMode(PlaybackModeEditRawMovie);
  EXPECT_EQ(bar.activeShareButtonView(), nullptr);
  // With no share button in the active group there is nothing to attach a menu to, so the call
  // leaves sharingMenu null.
  bar.uploadVideoClicked();
  EXPECT_EQ(bar.sharingMenu(), nullptr);
  controller.setMode(PlaybackModeProject);
  EXPECT_EQ(bar.activeShareButtonView(), bar.projectShareButton());
}

TEST_F(NavBar, CreateVideoClosesThePlayerThenAsksForTheName) {
  controller.setMovieInfo(clip);
  QString proposed;
  AnswerNameDialog(std::nullopt, &proposed);
  bar.rawMovieCreateVideo()->click();
  EXPECT_EQ(proposed.toStdWString(), clip->name());
  // Cancelled: the player stays closed and nothing is created.
  EXPECT_EQ(app.calls, std::vector<std::string>{"close"});

  app.calls.clear();
  AnswerNameDialog(QStringLiteral("Sunday"), &proposed);
  bar.createVideoClicked();
  EXPECT_EQ(app.calls, (std::vector<std::string>{"close", "create Sunday"}));

  // Not a clip: only the warning, after closing.
  app.calls.clear();
  // The movie is now a project, so the handler gets as far as closing the player, then warns and
  // never opens the name dialog; no answer is prepared for one.
  controller.setMovieInfo(project_telemetry_support::TelemetryProjects_t::Project({clip}));
  testing::internal::CaptureStderr();
  bar.createVideoClicked();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("WARNING: tried to create a video out of a non-rawmovie!"),
            std::string::npos);
  EXPECT_EQ(app.calls, std::vector<std::string>{"close"});
}

TEST_F(NavBar, CommandsCloseThePlayerFirstAndHandTheMovieOver) {
  controller.setMovieInfo(clip);
  // click() works on a button that is not on screen as long as it is enabled, so the test need not
  // switch groups. What changes is the movie: a clip for adding to a video, a project for editing
  // and exporting.
  bar.addToVideoButton()->click();
  controller.setMovieInfo(project_telemetry_support::TelemetryProjects_t::Project({clip}));
  bar.projectEditButton()->click();
  bar.projectExportButton()->click();
  bar.closeButton()->click();
  EXPECT_EQ(app.calls,
            (std::vector<std::string>{"close", "addToVideo", "close", "edit", "close", "export", "close"}));
}

TEST_F(NavBar, SharingMenusOfferYoukuOnlyWithTheChinaFeatures) {
  controller.setMode(PlaybackModeProject);
  bar.projectShareButton()->click();
  ASSERT_NE(bar.sharingMenu(), nullptr);
  EXPECT_EQ(Titles(bar.sharingMenu()), (std::vector<std::wstring>{L"YouTube", L"Facebook", L"Vimeo"}));
  bar.sharingMenu()->close();

  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  // The same bar now offers Youku, so the services are looked up again at each click. The menu
  // pointer is fetched anew after it for the same reason.
  bar.projectShareButton()->click();
  const QMenu* menu = bar.sharingMenu();
  ASSERT_EQ(Titles(menu), (std::vector<std::wstring>{L"Youku", L"YouTube", L"Facebook", L"Vimeo"}));
  // The item's data carries the service type, which differs from its position: Youku is first but
  // has type 1, YouTube second with type 0. Code that used the index would upload to the wrong
  // service.
  EXPECT_EQ(menu->actions()[0]->data().toLongLong(), 1);
  EXPECT_EQ(menu->actions()[1]->data().toLongLong(), 0);
  EXPECT_EQ(menu->actions()[2]->data().toLongLong(), 2);
  EXPECT_EQ(menu->actions()[3]->data().toLongLong(), 3);
  // A project item goes to the delegate's upload of the selected project; the player stays.
  Item(menu, QStringLiteral("Youku"))->trigger();
  EXPECT_EQ(app.calls, std::vector<std::string>{"upload Youku"});
  bar.sharingMenu()->close();
}

TEST_F(NavBar, AClipIsSharedAfterClosingThePlayer) {
  controller.setMovieInfo(clip);
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  bar.rawMovieShareButton()->click();
  ASSERT_NE(bar.sharingMenu(), nullptr);
  Item(bar.sharingMenu(), QStringLiteral("Youku"))->trigger();
  // trigger() does not need the menu to be open, so a second item can be run from the same menu;
  // each upload brings its own close.
  Item(bar.sharingMenu(), QStringLiteral("Vimeo"))->trigger();
  EXPECT_EQ(app.calls, (std::vector<std::string>{"close", "upload clip Youku", "close", "upload clip Vimeo"}));
  bar.sharingMenu()->close();

  app.calls.clear();
  testing::internal::CaptureStderr();
  // No service has type 9. The player is closed before the type is examined, so close is logged
  // and no upload follows.
  bar.uploadRawMovie(clip, 9);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Trying to upload to a sharing service not supported"),
            std::string::npos);
  EXPECT_EQ(app.calls, std::vector<std::string>{"close"});
  controller.setMovieInfo(project_telemetry_support::TelemetryProjects_t::Project({clip}));
  testing::internal::CaptureStderr();
  // This overload takes only the type and uses the controller's current movie, which is a project
  // here and therefore refused.
  bar.uploadRawMovie(1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("WARNING: tried to share a video out of a non-rawmovie!"),
            std::string::npos);
}

TEST(SharingServices, AnUnknownTypeGetsAnItemWithoutActionAndALogLine) {
  App_t app;
  auto odd = std::make_shared<SharingService>();
  odd->name = L"Other";
  odd->type = 7;
  testing::internal::CaptureStderr();
  auto menu = app::MenuForSharingServices({odd});
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Sharing service Other not supported"), std::string::npos);
  ASSERT_EQ(menu->actions().size(), 1);
  menu->actions()[0]->trigger();
  EXPECT_TRUE(app.calls.empty());
  // With an action every item runs it with its type.
  std::vector<int64_t> chosen;
  // Given an action, the menu passes on even a type it does not know: 7 arrives unchanged, and the
  // caller decides.
  auto withAction = app::MenuForSharingServices({odd}, [&](int64_t type) { chosen.push_back(type); });
  withAction->actions()[0]->trigger();
  EXPECT_EQ(chosen, std::vector<int64_t>{7});
}

TEST(EditActionView, ExportsAndOffersTheProjectSharingMenu) {
  App_t app;
  // There is no fixture here to reset the locale, and a Chinese one left set would add Youku to
  // the expected titles.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EditActionViewController view;
  EXPECT_EQ(view.exportButton()->text(), QStringLiteral("Export"));
  EXPECT_EQ(view.shareButton()->text(), QStringLiteral("Share"));
  view.exportButton()->click();
  view.shareButton()->click();
  ASSERT_NE(view.sharingMenu(), nullptr);
  EXPECT_EQ(Titles(view.sharingMenu()), (std::vector<std::wstring>{L"YouTube", L"Facebook", L"Vimeo"}));
  Item(view.sharingMenu(), QStringLiteral("YouTube"))->trigger();
  // No close appears between the commands: the edit page's view exports and uploads without
  // closing a pop-up player.
  EXPECT_EQ(app.calls, (std::vector<std::string>{"export", "upload YouTube"}));
  view.sharingMenu()->close();
}

}  // namespace cw_playback_nav_bar_test
