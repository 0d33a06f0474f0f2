// The GPS log panel's reads and device scans on the process's pool of tasks: reads that
// overlap, cancel each other and end after a quit, and a panel destroyed while its reads
// and scans still run.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CW_GpsLogFakes.h"
#include "CW_SelectGpsLogViewController.h"
#include "FND_RunLoop.h"
#include "TLX_TestFolder.h"

namespace cw_select_gps_log_thread_test {

using namespace std::chrono_literals;
using namespace cw_gps_log_fakes;

// Runs the main run loop until the condition holds or the bound passes. The callers assert on the
// result, so a panel that never settles fails its test instead of hanging the run.
bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = 30s) {
  return fnd::RunLoop_t::Main().RunUntil(done, fnd::RunLoopClock_t::now() + bound);
}

// The disk the panels read: four units with three one-track files each, and six loose logs of two
// tracks each. A track's name carries its unit and file, so the second file of unit 2 holds "Track
// 2.1".
struct Volumes_t {
  explicit Volumes_t(const fs::path& folder) {
    for (int unit = 0; unit < 4; ++unit) {
      const fs::path root = folder / ("UNIT" + std::to_string(unit));
      for (int file = 0; file < 3; ++file) {
        WriteFile(root / "GPX" / (std::to_string(file) + ".gpx"),
                  Gpx({{"Track " + std::to_string(unit) + "." + std::to_string(file), 50}}));
      }
      // The described folder "GPX" is the one just filled, so a scan of this unit has exactly
      // three tracks to find.
      finder->devices.push_back(new DescribedUnit_t(root, L"Marlow " + std::to_wstring(unit), {{L"GPSData", "GPX"}}));
    }
    for (int file = 0; file < 6; ++file) {
      logs.push_back(WriteFile(folder / ("log" + std::to_string(file) + ".gpx"), Gpx({{"Log", 200}, {"More", 200}})));
    }
  }
  std::shared_ptr<FinderState_t> finder = std::make_shared<FinderState_t>();
  std::vector<std::wstring> logs;
};

// Panels made from the same Volumes_t share its one finder state through the shared pointer.
SelectGpsLogViewController::Settings_t PoolSettings(const Volumes_t& volumes) {
  SelectGpsLogViewController::Settings_t settings;
  settings.mountTablePath.clear();
  settings.makeFinders = FindersOf({volumes.finder});
  return settings;
}

TEST(SelectGpsLogThread, OverlappingReadsScansAndAQuit) {
  tlx::test::TempFolder_t folder;
  Volumes_t volumes(folder.Path());
  FakeAppDelegate_t delegate;
  FakeView_t view;
  SelectGpsLogViewController panel(delegate, PoolSettings(volumes));
  panel.setView(&view);
  panel.updateDeviceSources(true);
  panel.updateDeviceSources();
  // One call per log and no turn of the run loop in between, so six reads are asked for before any
  // can report back.
  for (const std::wstring& log : volumes.logs) panel.readInTrackFileUrls({log});
  ASSERT_TRUE(RunUntil([&] { return panel.scansRunning() == 0 && !panel.isReading(); }));
  // Five is the four units plus the manual selection. The units come first, which is why the loop
  // below can index them 0 to 3.
  ASSERT_EQ(panel.sources().size(), 5u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(TrackNames(panel.sources()[i]->database()).size(), 3u) << i;
  // Two tracks, not twelve: the six reads replace one another in the manual selection instead of
  // adding up.
  EXPECT_EQ(TrackNames(panel.manualSelectionSource()->database()).size(), 2u);
  EXPECT_TRUE(view.alerts.empty());

  // A quit while reads run: they end early and the panel reports once.
  for (const std::wstring& log : volumes.logs) panel.readInTrackFileUrls({log});
  panel.updateClipLibrarySource();
  // True means that nothing is left to wait for. False promises a later report through the
  // delegate, and that needs the run loop to turn.
  if (!panel.readyForApplicationTerminate()) {
    ASSERT_TRUE(RunUntil([&] { return !delegate.ready.empty(); }));
  }
  // None when the panel was ready at once, one when it had to wait.
  EXPECT_LE(delegate.ready.size(), 1u);
  EXPECT_FALSE(panel.isReading());
}

TEST(SelectGpsLogThread, APanelDestroyedWhileItsWorkRuns) {
  tlx::test::TempFolder_t folder;
  Volumes_t volumes(folder.Path());
  FakeAppDelegate_t delegate;
  FakeView_t view;
  // The rounds give the run loop 0, 5, 10, 15 and 20 ms, so each panel is destroyed at a different
  // stage of its scans and reads.
  for (int round = 0; round < 5; ++round) {
    auto panel = std::make_unique<SelectGpsLogViewController>(delegate, PoolSettings(volumes));
    panel->setView(&view);
    panel->updateDeviceSources();
    panel->readInTrackFileUrls(volumes.logs);
    fnd::RunLoop_t::Main().RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(round * 5));
    panel.reset();
  }
  // What the destroyed panels' work posts afterwards finds no panel.
  fnd::RunLoop_t::Main().RunUntil(fnd::RunLoopClock_t::now() + 500ms);
  EXPECT_TRUE(delegate.delegates.empty());
}

}  // namespace cw_select_gps_log_thread_test
