// The clip import run's threads under ThreadSanitizer: the copy loop on the pool with its
// hops to the main thread, the progress timer reading the copy's reporter, and a camera FIT
// transfer started on a thread of its own while the run goes on, ended by a quit.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "CW_ClipImportRunSupport.h"
#include "CW_Device.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_TestSupport.h"
#include "TLX_TestFolder.h"
#include "WIN_Md5.h"

namespace cw_clip_import_thread_test {

using namespace cw_import_test;

TEST(ClipImportThreads, ARunAndACameraFitTransferGoOnTogetherUntilTheQuit) {
  std::istringstream text("x");
  win::CreateMD5Sum(text);
  tlx::test::TempFolder_t folder("cw_import_threads_");
  project_test::Library_t library(folder.Path() / "Library");
  std::error_code ignored;
  fs::remove_all(Narrow(app::AppRawMovieInfosPath()), ignored);
  fs::remove_all(Narrow(app::AppFITPath()), ignored);
  const fs::path camera = folder.Path() / "CAM";
  const std::vector<std::string> movies = MakeCameraMovies(camera, 4);
  for (int i = 0; i < 6; ++i) {
    cw_camera_volumes::WriteText(camera / "FIT" / ("F" + std::to_string(i) + ".fit"), std::string(200000, 'f'));
  }

  FakePage_t page;
  FakeAppDelegate_t appDelegate;
  SavingActionManager_t actions;
  FakeFitSheet_t fitSheet;
  Notifications_t notes;
  ClipImportRun run(page, appDelegate, ClipImportRun::Settings_t{{}, std::chrono::milliseconds(1)});
  run.setDevice(std::make_shared<Device>(camera.string()));

  std::thread transfer;
  std::optional<bool> answer;
  page.onCount = [&](const std::wstring& count) {
    // The camera connects again during the run: its FIT transfer runs alongside.
    if (count == L"(2/4)") transfer = std::thread([&run] { run.importFITWithDevice(); });
    if (count == L"(4/4)") answer = run.readyForApplicationTerminate();
  };
  std::vector<std::wstring> urls;
  for (const std::string& movie : movies) urls.push_back(Wide(movie));
  run.importMovieUrls(urls, false);
  ASSERT_TRUE(RunUntil([&] { return notes.Count(cVideoImportComplete) == 1; }));
  ASSERT_TRUE(transfer.joinable());
  transfer.join();
  ASSERT_TRUE(RunUntil([&] { return !appDelegate.ready.empty(); }));
  EXPECT_EQ(answer, false);
  EXPECT_EQ(appDelegate.ready.size(), 1u);
  EXPECT_EQ(notes.records.size(), 3u);
  EXPECT_FALSE(run.isImporting());
}

}  // namespace cw_clip_import_thread_test
