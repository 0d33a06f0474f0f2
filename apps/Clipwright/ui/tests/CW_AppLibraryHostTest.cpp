// The application delegate as the clip library's host: the projects that use a clip (from
// the video gallery, the edited project as the live
// object), the program's clip strip, and the clip information dialog.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AK_Window.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "CW_AppDelegate.h"
#include "CW_ClipInfoWindowController.h"
#include "CW_DatabaseMigration.h"
#include "CW_EditClipsViewController.h"
#include "CW_MainWindowController.h"
#include "FND_UserDefaults.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ClipRecordFiles.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_ProjectTestSupport.h"
#include "PROJECT_RawMovieInfo.h"
#include "TLX_TestFolder.h"

namespace cw_app_library_host_test {

namespace fs = std::filesystem;
namespace ppt = project_project_test;

class AppLibraryHostTest : public ::testing::Test {
 protected:
  // The first delegate of a process that never noted a version migrates the records of
  // older versions, folders named without ".localized" among them: the test's own records,
  // when no delegate started before in the process. The running version is noted, as the
  // program notes it at its first start.
  void SetUp() override {
    fnd::UserDefaults_t::Standard().SetObject(
        fnd::PlistValue_t::String(
            base::string::ToUtf8(base::system::StringFromVersion(base::system::AppMetaData().Version()))),
        app::cLastRanAppVersionKey);
  }
  void TearDown() override {
    // The data folder is the process' own: what the test wrote there goes again.
    std::error_code ignored;
    for (const auto& project : made) fs::remove_all(ppt::Narrow(project->rootPath()), ignored);
    for (const std::string& id : records) {
      fs::remove_all(fs::path(ppt::Narrow(app::AppRawMovieInfosPath())) / id, ignored);
    }
  }

  AppDelegate::Settings_t Settings() {
    AppDelegate::Settings_t settings;
    settings.terminate = [](int) {};
    settings.generateOverlayCatalogues = false;
    return settings;
  }

  // A saved project whose clips use the records of the ids, in order.
  std::shared_ptr<ProjectInfo> SavedProject(const std::string& name, const std::vector<std::string>& ids) {
    auto project = ppt::MakeProject(name, {});
    for (const std::string& id : ids) {
      project->addClip(ppt::LooseClip(project, id, 3));
      records.insert(id);
    }
    EXPECT_TRUE(project->serialize());
    made.push_back(project);
    return project;
  }

  static std::shared_ptr<RawMovieInfo> Record(const std::string& id) {
    return RawMovieInfo::initWithInfoFile(app::AppRawMovieInfosPath() + base::string::FromUtf8(id) + L"/movie.plist");
  }

  // The entries of the list that belong to the test's projects, as their record paths.
  std::vector<std::wstring> Ours(const ClipLibraryHostIntf_t::ProjectInfos_t& projects) const {
    std::vector<std::wstring> paths;
    for (const auto& project : projects) {
      const bool ours = std::any_of(made.begin(), made.end(), [&](const auto& m) { return m->infoPath() == project->infoPath(); });
      if (ours) paths.push_back(project->infoPath());
    }
    return paths;
  }

  tlx::test::TempFolder_t folder{"cw_library_host_"};
  std::vector<std::shared_ptr<ProjectInfo>> made;
  std::set<std::string> records;
};

TEST_F(AppLibraryHostTest, TheGalleryGivesEveryProjectAndTheEditedOneItself) {
  auto first = SavedProject("Host first", {"host-a"});
  auto second = SavedProject("Host second", {"host-b"});
  AppDelegate app(Settings());
  app.awakeFromNib();

  std::vector<std::wstring> found = Ours(app.getAllProjectInfos());
  std::sort(found.begin(), found.end());
  std::vector<std::wstring> expected{first->infoPath(), second->infoPath()};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
  for (const auto& project : app.getAllProjectInfos()) EXPECT_NE(project, first);  // copies read from disk

  // The edited project stands in the list as itself, once.
  app.mainWindowController()->editProject(first);
  ASSERT_EQ(app.selectedProjectInfo(), first);
  const auto all = app.getAllProjectInfos();
  EXPECT_EQ(std::count(all.begin(), all.end(), first), 1);
  const std::vector<std::wstring> withEdited = Ours(all);
  EXPECT_EQ(std::count(withEdited.begin(), withEdited.end(), first->infoPath()), 1);
  EXPECT_EQ(withEdited.size(), 2u);
}

TEST_F(AppLibraryHostTest, TheProjectsUsingAClipComeOncePerClipWithThoseClips) {
  auto twice = SavedProject("Host twice", {"host-x", "host-y", "host-x"});
  auto once = SavedProject("Host once", {"host-x"});
  SavedProject("Host other", {"host-y"});
  AppDelegate app(Settings());
  app.awakeFromNib();
  const std::shared_ptr<RawMovieInfo> record = Record("host-x");
  ASSERT_NE(record, nullptr);

  // What the lists held before is dropped.
  ClipLibraryHostIntf_t::ProjectInfos_t projects{once};
  ClipLibraryHostIntf_t::ClipInfos_t clips{once->clips()[0]};
  app.getDependentMovieProjectInfos(projects, clips, *record);
  ASSERT_EQ(clips.size(), 3u);
  ASSERT_EQ(projects.size(), 3u);
  for (const auto& clip : clips) EXPECT_EQ(clip->rawMovieInfo()->infoPath(), record->infoPath());
  std::vector<std::wstring> paths;
  for (const auto& project : projects) paths.push_back(project->infoPath());
  EXPECT_EQ(std::count(paths.begin(), paths.end(), twice->infoPath()), 2);
  EXPECT_EQ(std::count(paths.begin(), paths.end(), once->infoPath()), 1);
  // Each clip is the one of its project.
  for (size_t i = 0; i < clips.size(); ++i) {
    const auto& own = projects[i]->clips();
    EXPECT_NE(std::find(own.begin(), own.end(), clips[i]), own.end()) << i;
  }

  // A record that no project uses.
  SavedProject("Host unused", {});
  const std::string unusedId = "host-unused";
  ppt::WriteRecord(unusedId);
  records.insert(unusedId);
  app.getDependentMovieProjectInfos(projects, clips, *Record(unusedId));
  EXPECT_TRUE(projects.empty());
  EXPECT_TRUE(clips.empty());
}

TEST_F(AppLibraryHostTest, TheClipStripIsTheProgramsOneAndRemovesClipsOnlyInEditMode) {
  auto project = SavedProject("Host strip", {"host-s0", "host-s1"});
  AppDelegate app(Settings());
  app.awakeFromNib();
  EditClipsViewController& strip = EditClipsViewController::sharedController();
  strip.showClipsForProjectInfo(project);
  EXPECT_EQ(app.clipStripProjectInfo(), project);

  app.removeClipAtIndexFromProjectInfo(0);  // not in edit mode: nothing
  EXPECT_EQ(project->clips().size(), 2u);

  app.mainWindowController()->editProject(project);
  strip.showClipsForProjectInfo(project);
  app.removeClipAtIndexFromProjectInfo(0);
  ASSERT_EQ(project->clips().size(), 1u);
  EXPECT_EQ(project->clips()[0]->rawMovieInfo()->infoPath(), Record("host-s1")->infoPath());
  strip.showClipsForProjectInfo(nullptr);
  EXPECT_EQ(app.clipStripProjectInfo(), nullptr);
}

TEST_F(AppLibraryHostTest, TheClipInformationDialogOpensForTheRecordAndANewOneReplacesIt) {
  const std::string recordsFolder = (folder.Path() / "records").string() + "/";
  std::vector<std::shared_ptr<RawMovieInfo>> infos;
  for (unsigned long n = 1; n <= 2; ++n) {
    project_samples::ClipRecordFile_t clip;
    clip.name = "Info " + std::to_string(n);
    clip.movie = "INFO" + std::to_string(n) + ".MP4";
    const std::string path = project_samples::WriteClipRecord(recordsFolder, n, clip);
    ASSERT_FALSE(path.empty());
    infos.push_back(RawMovieInfo::initWithInfoFile(base::string::FromUtf8(path)));
    ASSERT_NE(infos.back(), nullptr);
  }
  AppDelegate app(Settings());
  app.awakeFromNib();
  EXPECT_EQ(app.clipInfoWindowController(), nullptr);

  app.showInfoForRawMovie(infos[0]);
  GetInfoDialogWindowController* first = app.clipInfoWindowController();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->rawMovieInfo(), infos[0]);
  EXPECT_EQ(first->windowTitle(), L"INFO1.MP4");
  EXPECT_TRUE(first->window()->isVisible());

  app.showInfoForRawMovie(infos[1]);
  ASSERT_NE(app.clipInfoWindowController(), nullptr);
  EXPECT_EQ(app.clipInfoWindowController()->rawMovieInfo(), infos[1]);
  EXPECT_TRUE(app.clipInfoWindowController()->window()->isVisible());

  app.showInfoForRawMovie(nullptr);  // no record: the open dialog stays
  EXPECT_EQ(app.clipInfoWindowController()->rawMovieInfo(), infos[1]);

  // Over a main window that fills its screen (maximised), or stands elsewhere on it, the
  // dialog opens inside the main window and on the screen.
  QWidget* main = app.mainWindowController()->window();
  const QRect screen = main->screen()->availableGeometry();
  for (const QRect frame : {screen, QRect(screen.x() + 40, screen.y() + 30, 700, 560)}) {
    SCOPED_TRACE(frame.width());
    main->setGeometry(frame);
    main->show();
    app.showInfoForRawMovie(infos[frame == screen ? 0 : 1]);
    QWidget* dialog = app.clipInfoWindowController()->window()->widget();
    ASSERT_TRUE(dialog->isVisible());
    // (Within the few points of a window frame that is only known once the window shows.)
    EXPECT_TRUE(main->frameGeometry().adjusted(-8, -8, 8, 8).contains(dialog->frameGeometry()))
        << dialog->frameGeometry().x() << "," << dialog->frameGeometry().y();
    EXPECT_TRUE(screen.adjusted(-8, -8, 8, 8).contains(dialog->frameGeometry()));
  }
}

}  // namespace cw_app_library_host_test
