// The export's threads under ThreadSanitizer: the frame loops on the work queue, the
// writer's threads, the GPX task and the writer's completion, while the main thread reads
// the debug record and the progress and another thread cancels.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "AK_Error.h"
#include "CW_ExportDebugLog.h"
#include "CW_ExportViewController.h"
#include "FND_RunLoop.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_WidgetDock.h"
#include "HUD_WidgetDockFile.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_TelemetryTestSupport.h"

namespace cw_export_thread_test {

namespace fs = std::filesystem;

struct Waiter_t {
  std::mutex lock;
  std::condition_variable done;
  int calls = 0;
  std::shared_ptr<const ak::Error_t> error;
};

// Runs an export of the project into the folder while the main thread reads the run's
// state; `cancelAtFrame` > 0 cancels from another thread at that frame.
std::shared_ptr<const ak::Error_t> RunExport(std::shared_ptr<ProjectInfo> project, const fs::path& folder,
                                             int cancelAtFrame, int* frames) {
  Waiter_t waiter;
  ExportViewController controller(project);
  controller.setDestinationURL((folder / "Ride").string());
  controller.setExportResolution(cg::Size_t{160, 120});
  controller.setSelectedFrameRate(10);
  controller.setDebugLogFolder(project_test::Wide(folder.string() + "/"));
  controller.setFreeSpaceReader([](const std::string&) { return uint64_t{1} << 50; });
  controller.setExportFinishedHandler([&](std::shared_ptr<const ak::Error_t> error) {
    std::lock_guard<std::mutex> guard(waiter.lock);
    ++waiter.calls;
    waiter.error = std::move(error);
    waiter.done.notify_all();
  });
  std::atomic<int> seen{0};
  std::thread canceller;
  controller.setFrameObserverForTesting([&](double) {
    if (++seen == cancelAtFrame) canceller = std::thread([&] { controller.setUserInitiatedCancel(true); });
  });
  controller.writeFiles();
  for (;;) {
    {
      std::unique_lock<std::mutex> guard(waiter.lock);
      if (waiter.done.wait_for(guard, std::chrono::milliseconds(5), [&] { return waiter.calls > 0; })) break;
    }
    // The main thread reads what the loops write and runs the progress posts.
    (void)controller.exportDebugLog()->exportStep();
    (void)controller.progressValue();
    fnd::RunLoop_t::Main().RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(1));
  }
  if (canceller.joinable()) canceller.join();
  *frames = seen.load();
  std::lock_guard<std::mutex> guard(waiter.lock);
  EXPECT_EQ(waiter.calls, 1);
  return waiter.error;
}

TEST(ExportThreads, ExportWithGaugesAndCancel) {
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  project_telemetry_support::TelemetryProjects_t projects("cw_export_threads_");
  auto project = ProjectInfo::initWithRawMovieInfos(
      {projects.Record(4, *project_telemetry_support::Log(1600000000, 10), 0.5, "a")});
  ASSERT_TRUE(project);
  std::wstringstream errors;
  project->setWidgetDock(hud::FindAndMakeWidgetDock(hud::cDefaultTemplateFilename, errors), std::nullopt);
  int frames = 0;
  EXPECT_EQ(RunExport(project, projects.Folder(), 0, &frames), nullptr);
  EXPECT_EQ(frames, 40);
  EXPECT_TRUE(fs::exists(projects.Folder() / "Ride" / "Ride.mp4"));
  EXPECT_TRUE(fs::exists(projects.Folder() / "Ride" / "Ride.gpx"));
  EXPECT_EQ(RunExport(project, projects.Folder(), 10, &frames), nullptr);
  EXPECT_LT(frames, 40);
}

// A frame of the second clip held on the work queue: the cancel on the main thread waits,
// gives up the run with error 103 and moves to a fresh queue; the next export runs there
// while the held pass still blocks; released, the old pass stops without a report and
// removes its temporary files.
TEST(ExportThreads, StalledRunIsAbandoned) {
  project_telemetry_support::TelemetryProjects_t projects("cw_export_stall_");
  auto project = ProjectInfo::initWithRawMovieInfos(
      {projects.Record(2, *project_telemetry_support::Log(1600000000, 10), 0.5, "a"),
       projects.Record(2, *project_telemetry_support::Log(1600000100, 10), 0.5, "b")});
  ASSERT_TRUE(project);
  Waiter_t waiter;
  ExportViewController controller(project);
  controller.setExportResolution(cg::Size_t{160, 120});
  controller.setSelectedFrameRate(10);
  controller.setDebugLogFolder(project_test::Wide(projects.Folder().string() + "/"));
  controller.setFreeSpaceReader([](const std::string&) { return uint64_t{1} << 50; });
  controller.setExportFinishedHandler([&](std::shared_ptr<const ak::Error_t> error) {
    std::lock_guard<std::mutex> guard(waiter.lock);
    ++waiter.calls;
    waiter.error = std::move(error);
    waiter.done.notify_all();
  });
  std::mutex lock;
  std::condition_variable changed;
  bool held = false, release = false;
  controller.setFrameObserverForTesting([&](double seconds) {
    if (seconds < 2.2) return;
    std::unique_lock<std::mutex> guard(lock);
    held = true;
    changed.notify_all();
    changed.wait(guard, [&] { return release; });
  });
  const fs::path stalled = projects.Folder() / "Stalled";
  controller.setDestinationURL(stalled.string());
  controller.writeFiles();
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(lock);
      if (held) break;
    }
    fnd::RunLoop_t::Main().RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(5));
  }
  controller.progressCancelButtonClicked(nullptr);
  {
    std::lock_guard<std::mutex> guard(waiter.lock);
    EXPECT_EQ(waiter.calls, 1);
    ASSERT_TRUE(waiter.error);
    EXPECT_EQ(waiter.error->code, cExportErrorCancelHang);
    waiter.calls = 0;
  }
  EXPECT_TRUE(controller.exportHangDetected());

  controller.setFrameObserverForTesting(nullptr);
  controller.setDestinationURL((projects.Folder() / "Next").string());
  controller.writeFiles();
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(waiter.lock);
      if (waiter.calls > 0) break;
    }
    fnd::RunLoop_t::Main().RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(5));
  }
  {
    std::lock_guard<std::mutex> guard(waiter.lock);
    EXPECT_EQ(waiter.error, nullptr);
    waiter.calls = 0;
  }
  EXPECT_TRUE(fs::exists(projects.Folder() / "Next" / "Next.mp4"));
  {
    std::lock_guard<std::mutex> guard(lock);
    release = true;
  }
  changed.notify_all();
  fnd::RunLoop_t::Main().RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(1000));
  {
    std::lock_guard<std::mutex> guard(waiter.lock);
    EXPECT_EQ(waiter.calls, 0);
  }
  // Nothing of the abandoned run stays in its folder.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(stalled)) left.push_back(entry.path().filename().string());
  EXPECT_TRUE(left.empty()) << left.front();
  EXPECT_TRUE(fs::exists(projects.Folder() / "Next" / "Next.mp4"));
}

}  // namespace cw_export_thread_test
