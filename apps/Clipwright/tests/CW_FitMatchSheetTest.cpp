// The FIT match sheet's start-up: the full match of the clip library on a thread of its own
// while the sheet shows and the main loop turns, the default that marks it done, and the
// later start-ups that only make the FIT folder's manager.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "BASE_Utf.h"
#include "CW_FitMatchSheetController.h"
#include "FITEX_ReadFitFiles.h"
#include "FND_RunLoop.h"
#include "FND_UserDefaults.h"
#include "GDB_Track.h"
#include "KAV_FitFilesManager.h"
#include "PROJECT_AppDelegate.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TestSupport.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"
#include "TY_IndeterminateProgressSheetController.h"

namespace cw_fit_match_sheet_test {

namespace fs = std::filesystem;
using project_test::Narrow;
using project_test::Wide;

struct FakeSheet_t : IndeterminateProgressSheetIntf_t {
  void beginSheetForWindow(ak::Window_t*) override { ++begun; }
  void endSheet() override { ++ended; }
  int begun = 0, ended = 0;
};

class FitMatchSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    std::error_code ignored;
    fs::remove_all(Narrow(app::AppRawMovieInfosPath()), ignored);
    fs::remove_all(Narrow(app::AppFITPath()), ignored);
    fnd::UserDefaults_t::Standard().RemoveObject(cFitMetaAppVersionKey);
  }
  void TearDown() override {
    fnd::UserDefaults_t::Standard().RemoveObject(cFitMetaAppVersionKey);
    std::error_code ignored;
    fs::remove_all(Narrow(app::AppRawMovieInfosPath()), ignored);
    fs::remove_all(Narrow(app::AppFITPath()), ignored);
  }

  // An activity of the fixture script, 10:00 to 10:20, placed in a unit folder of the FIT
  // folder; its record points.
  std::wstring PlaceActivity(std::vector<gdb::Trackpoint_t>& points) {
    EXPECT_EQ(tlx::test::Spawn({"/usr/bin/python3", tlx::test::SourceDir() + "/tools/fit/make_fit_fixtures.py",
                                         mFolder.Path().string(), "activity_1201_1000036000"},
                                        {}),
              0);
    const fs::path target = fs::path(Narrow(app::AppFITPath())) / "12345" / "ten.fit";
    fs::create_directories(target.parent_path());
    fs::copy_file(mFolder.Path() / "activity_1201_1000036000.fit", target);
    std::unique_ptr<gdb::Track_t> track = fitex::ReadFitFiles_t().ReadTrackFromRecordFitFile(Wide(target.string()));
    if (track) points.assign(track->begin(), track->end());
    return Wide(target.string());
  }

  // A clip record in the clip-record folder, with a log "track.gpx" in its clip folder
  // when asked (the log's track comes from the installed fake reader).
  std::shared_ptr<RawMovieInfo> SaveClip(const std::string& name, bool withLog) {
    const std::string movie = project_test::MakeMovie(mFolder.Path() / "Library" / name);
    std::shared_ptr<RawMovieInfo> clip = RawMovieInfo::initWithMovieFile(Wide(movie));
    clip->serialize();
    if (withLog) {
      std::ofstream(Narrow(clip->defaultGpxFileUrl())) << "log";
      clip->setGpsFileUrl(clip->defaultGpxFileUrl());
      clip->serialize();
    }
    return clip;
  }

  tlx::test::TempFolder_t mFolder{"cw_fit_match_"};
  project_test::Library_t mLibrary{mFolder.Path() / "Library"};
};

TEST_F(FitMatchSheet, FirstStartsMatchTheLibraryOffTheMainThreadWhileTheMainLoopTurns) {
  for (const int64_t stored : {int64_t{-1}, int64_t{2399}}) {
    SCOPED_TRACE(stored);
    SetUp();
    if (stored >= 0) fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::Integer(stored), cFitMetaAppVersionKey);
    std::vector<gdb::Trackpoint_t> points;
    const std::wstring fit = PlaceActivity(points);
    ASSERT_GE(points.size(), 2u);
    project_test::InstalledReader_t reader;
    std::atomic<bool> mainLoopTurned{false};
    std::atomic<bool> readOnMainThread{true};
    // The log of the clip is read by the full match: it asks the main loop for a turn and
    // waits for it, which only a start-up that keeps the loop turning can give.
    std::function<std::unique_ptr<gdb::Track_t>()> read = [&] {
      readOnMainThread = fnd::RunLoop_t::Main().IsCurrent();
      fnd::RunLoop_t::Main().Post([&] { mainLoopTurned = true; });
      for (int i = 0; i < 1000 && !mainLoopTurned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      auto track = std::make_unique<gdb::Track_t>();
      track->push_back(points.front());
      track->push_back(points.back());
      return track;
    };
    std::shared_ptr<RawMovieInfo> linked = SaveClip("linked.mp4", true);
    (*reader).tracks[L"gpx:" + linked->defaultGpxFileUrl()] = read;
    SaveClip("unlinked.mp4", false);

    project_test::FakeActionManager_t actions;
    auto sheet = std::make_unique<FakeSheet_t>();
    FakeSheet_t& shown = *sheet;
    FitMatchSheetController controller(std::move(sheet));
    controller.startupModalForWindow(nullptr);

    EXPECT_EQ(shown.begun, 1);
    EXPECT_EQ(shown.ended, 1);
    EXPECT_TRUE(mainLoopTurned);
    EXPECT_FALSE(readOnMainThread);
    EXPECT_FALSE(controller.isMatchingAllRawMovies());
    EXPECT_NE(controller.fitFilesManager(), nullptr);
    EXPECT_EQ(fnd::UserDefaults_t::Standard().IntegerForKey(cFitMetaAppVersionKey), 2400);
    // Only the clip with a covered track is reported, with the FIT file linked.
    ASSERT_EQ(actions.reports.size(), 1u);
    EXPECT_EQ(actions.reports[0].info->kavoFitFileUrl(), fit);
    EXPECT_EQ(actions.reports[0].info->infoPath(), linked->infoPath());
    TearDown();
  }
}

TEST_F(FitMatchSheet, AStoredMarkOnlyMakesTheManager) {
  fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::Integer(2400), cFitMetaAppVersionKey);
  std::vector<gdb::Trackpoint_t> points;
  PlaceActivity(points);
  project_test::InstalledReader_t reader;
  SaveClip("linked.mp4", true);
  project_test::FakeActionManager_t actions;
  auto sheet = std::make_unique<FakeSheet_t>();
  FakeSheet_t& shown = *sheet;
  FitMatchSheetController controller(std::move(sheet));
  EXPECT_EQ(controller.fitFilesManager(), nullptr);
  controller.startupModalForWindow(nullptr);
  EXPECT_EQ(shown.begun, 0);
  ASSERT_NE(controller.fitFilesManager(), nullptr);
  EXPECT_EQ(controller.fitFilesManager()->Metadata().size(), 1u);
  EXPECT_TRUE((*reader).reads.empty());
  EXPECT_TRUE(actions.reports.empty());
}

TEST_F(FitMatchSheet, AManagerThatFailsIsLoggedInsteadOfEndingTheFullMatchOrALink) {
  // The FIT folder is a file: the manager cannot write its index and throws.
  const std::string asFile = Narrow(app::AppFITPath()).substr(0, Narrow(app::AppFITPath()).size() - 1);
  fs::create_directories(Narrow(app::AppDatabasePath()));
  { std::ofstream(asFile) << "x"; }
  auto sheet = std::make_unique<FakeSheet_t>();
  FakeSheet_t& shown = *sheet;
  FitMatchSheetController controller(std::move(sheet));
  controller.startupModalForWindow(nullptr);
  EXPECT_EQ(shown.ended, 1);
  EXPECT_EQ(controller.fitFilesManager(), nullptr);
  EXPECT_EQ(fnd::UserDefaults_t::Standard().IntegerForKey(cFitMetaAppVersionKey), 2400);

  // Linking a log to a clip asks the sheet for its FIT file: the failing index leaves the
  // clip without one and the log linked, instead of throwing out of the link.
  app::SetFitMatchSheetController(&controller);
  project_test::InstalledReader_t reader;
  std::shared_ptr<RawMovieInfo> clip = SaveClip("linked.mp4", false);
  std::ofstream(Narrow(clip->defaultGpxFileUrl())) << "log";
  (*reader).tracks[L"gpx:" + clip->defaultGpxFileUrl()] = [] {
    auto track = std::make_unique<gdb::Track_t>();
    gdb::Trackpoint_t point;
    point.Time = glo::Time_t(1000036000L);
    track->push_back(point);
    point.Time = glo::Time_t(1000036600L);
    track->push_back(point);
    return track;
  };
  EXPECT_NO_THROW(clip->setGpsFileUrl(clip->defaultGpxFileUrl()));
  EXPECT_EQ(clip->gpsFileUrl(), clip->defaultGpxFileUrl());
  EXPECT_TRUE(clip->kavoFitFileUrl().empty());
  EXPECT_EQ(controller.fitFilesManager(), nullptr);
  // Once the folder can be made, the next match makes the index.
  std::error_code ignored;
  fs::remove(asFile, ignored);
  EXPECT_NO_THROW(controller.matchRawMovieInfo(clip));
  EXPECT_NE(controller.fitFilesManager(), nullptr);
  app::SetFitMatchSheetController(nullptr);
}

}  // namespace cw_fit_match_sheet_test
