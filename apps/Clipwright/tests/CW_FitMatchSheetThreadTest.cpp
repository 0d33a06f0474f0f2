// The FIT match sheet's manager reached from three threads at once, as in the program: the
// full match of the library, the camera FIT transfer handing over the files it copied, and
// the import matching single clips. Runs under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CW_ClipImportRunSupport.h"
#include "CW_FitMatchSheetController.h"
#include "FITEX_ReadFitFiles.h"
#include "FND_UserDefaults.h"
#include "GDB_Track.h"
#include "KAV_FitFilesManager.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TestSupport.h"
#include "PROJECT_TrackLogReader.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"
#include "TY_IndeterminateProgressSheetController.h"

namespace cw_fit_match_sheet_thread_test {

namespace fs = std::filesystem;
using cw_import_test::Narrow;
using cw_import_test::Wide;

// Every log reads as the first and last point of the activity; reading shares nothing.
struct Reader_t : app::TrackLogReaderIntf_t {
  // The points are moved in once and the member is const, so calls from several threads only read
  // it and need no lock.
  explicit Reader_t(std::vector<gdb::Trackpoint_t> ends) : mEnds(std::move(ends)) {}
  // The path is ignored and a new track is built on each call, so no two callers ever hold the
  // same one.
  std::unique_ptr<gdb::Track_t> ReadGpxTrack(const std::wstring&) override {
    auto track = std::make_unique<gdb::Track_t>();
    for (const gdb::Trackpoint_t& point : mEnds) track->push_back(point);
    return track;
  }
  std::unique_ptr<gdb::Track_t> ReadFitTrack(const std::wstring&) override { return nullptr; }
  const std::vector<gdb::Trackpoint_t> mEnds;
};

// The test calls matchAllRawMovies itself instead of going through startupModalForWindow, so the
// sheet has nothing to count.
struct NoSheet_t : IndeterminateProgressSheetIntf_t {
  void beginSheetForWindow(ak::Window_t*) override {}
  void endSheet() override {}
};

TEST(FitMatchSheetThreads, TheFullMatchTheTransferAndTheImportReachTheManagerAtOnce) {
  tlx::test::TempFolder_t folder("cw_fit_match_threads_");
  project_test::Library_t library(folder.Path() / "Library");
  std::error_code ignored;
  // Leftover records or FIT files would change the exact counts checked at the end. The error_code
  // overload keeps a missing folder from throwing.
  fs::remove_all(Narrow(app::AppRawMovieInfosPath()), ignored);
  fs::remove_all(Narrow(app::AppFITPath()), ignored);
  ASSERT_EQ(tlx::test::Spawn({"/usr/bin/python3", tlx::test::SourceDir() + "/tools/fit/make_fit_fixtures.py",
                              folder.Path().string(), "activity_1201_1000036000"},
                             {}),
            0);
  const fs::path activity = folder.Path() / "activity_1201_1000036000.fit";
  const fs::path unit = fs::path(Narrow(app::AppFITPath())) / "12345";
  fs::create_directories(unit);
  fs::copy_file(activity, unit / "ten.fit");
  std::unique_ptr<gdb::Track_t> read = fitex::ReadFitFiles_t().ReadTrackFromRecordFitFile(Wide(activity.string()));
  ASSERT_TRUE(read);
  const std::vector<gdb::Trackpoint_t> points(read->begin(), read->end());
  ASSERT_GE(points.size(), 2u);
  // Installed before the first clip links its log and removed only after the joins, so the reader
  // is never swapped while a thread may be using it. The log files hold just the word "log"; the
  // track comes from here.
  app::SetTrackLogReader(std::make_unique<Reader_t>(std::vector<gdb::Trackpoint_t>{points.front(), points.back()}));

  // Clips with a log each, and copies of their records for the import's thread.
  std::vector<std::shared_ptr<RawMovieInfo>> imported;
  for (int i = 0; i < 4; ++i) {
    const std::string movie = project_test::MakeMovie(folder.Path() / "Library" / ("clip" + std::to_string(i) + ".mp4"));
    std::shared_ptr<RawMovieInfo> clip = RawMovieInfo::initWithMovieFile(Wide(movie));
    clip->serialize();
    std::ofstream(Narrow(clip->defaultGpxFileUrl())) << "log";
    clip->setGpsFileUrl(clip->defaultGpxFileUrl());
    // The second write puts the log link into the record, so the copy read back from infoPath just
    // below starts with it.
    clip->serialize();
    // A second object made from the same record gives the import's thread its own clips, apart
    // from the ones created here.
    imported.push_back(RawMovieInfo::initWithInfoFile(clip->infoPath()));
  }

  cw_import_test::SavingActionManager_t actions;
  FitMatchSheetController controller(std::make_unique<NoSheet_t>());
  std::thread full([&] { controller.matchAllRawMovies(); });
  // The lambdas capture locals by reference, so all three threads must be joined before the checks
  // and before the function returns.
  std::thread transfer([&] {
    for (int i = 0; i < 4; ++i) {
      const fs::path copy = unit / ("copy" + std::to_string(i) + ".fit");
      // The copy is complete before its path is handed over. The manager may also find it while
      // indexing the folder, and the count below expects it once either way.
      fs::copy_file(activity, copy);
      controller.addMetadataForFitFileAtPath(Wide(copy.string()));
    }
  });
  std::thread import([&] {
    for (const std::shared_ptr<RawMovieInfo>& clip : imported) controller.matchRawMovieInfo(clip);
  });
  full.join();
  transfer.join();
  import.join();
  app::SetTrackLogReader(nullptr);

  EXPECT_FALSE(controller.isMatchingAllRawMovies());
  ASSERT_NE(controller.fitFilesManager(), nullptr);
  // One "ten.fit" plus four copies make five entries, so none is lost and none is listed twice.
  EXPECT_EQ(controller.fitFilesManager()->Metadata().size(), 5u);
  // Four clips give four saves, although the import matches copies of the same records meanwhile.
  EXPECT_EQ(actions.saves, 4);
  for (const std::shared_ptr<RawMovieInfo>& clip : imported) {
    // Searching backwards from position 0 is a prefix test. Every file in the unit folder holds
    // the same activity, so which one is linked depends on the threads' timing and only the folder
    // is checked.
    EXPECT_EQ(Narrow(clip->kavoFitFileUrl()).rfind(unit.string() + "/", 0), 0u) << Narrow(clip->kavoFitFileUrl());
  }
  fs::remove_all(Narrow(app::AppRawMovieInfosPath()), ignored);
  fs::remove_all(Narrow(app::AppFITPath()), ignored);
}

}  // namespace cw_fit_match_sheet_thread_test
