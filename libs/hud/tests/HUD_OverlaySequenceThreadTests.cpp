// The overlay-only frames drawn on several threads: each thread draws its own copies of the
// docks into its own bitmap, the data source is asked on the exporting thread alone, and
// the cancel flag comes from another thread. Runs under ThreadSanitizer with the other
// threading tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "GRAPHICS_Factory.h"
#include "HUD_DemoRide.h"
#include "HUD_OverlayFakes.h"
#include "HUD_WidgetDockFile.h"
#include "TLX_TestFolder.h"

namespace hud_overlaysequence_thread_tests {

using hud::test::FrameNames;
using hud::test::WrittenFrames;

class HudOverlaySequenceThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    std::wstringstream errors;
    source.gauges = hud::FindAndMakeWidgetDock(hud::cDefaultTemplateFilename, errors);
    ASSERT_NE(source.gauges, nullptr);
    source.gauges->Track(ride->Track());
    source.graphs = ride;
    source.values = [this](double t) { return ride->Values(std::min(1.0, t / settings.duration)); };
    // Asked on the exporting thread only: the fake itself is not guarded.
    source.onValues = [this](double) { EXPECT_EQ(std::this_thread::get_id(), exporter); };
  }
  void TearDown() override { hud::DestroyGraphicsFactory(); }

  tlx::test::TempFolder_t folder{"overlay_sequence_threads_"};
  std::shared_ptr<hud::test::DemoRide_t> ride = std::make_shared<hud::test::DemoRide_t>();
  hud::test::OverlaySettings_t settings;
  hud::test::OverlayDataSource_t source;
  std::thread::id exporter = std::this_thread::get_id();
};

// The very files the exporting thread writes alone, in the same order, whatever the number
// of threads.
TEST_F(HudOverlaySequenceThreads, SeveralThreadsWriteTheSameFramesAsOne) {
  std::atomic<bool> cancel{false};
  for (const unsigned threads : {1u, 3u, 8u}) {
    settings.directory = folder.PathOf("threads" + std::to_string(threads));
    hud::OverlaySequence_t sequence(settings, source);
    sequence.DrawingThreads(threads);
    std::vector<double> progress;
    sequence.Export(graphics::Factory_t(), cancel, [&](double value) {
      EXPECT_EQ(std::this_thread::get_id(), exporter);
      progress.push_back(value);
    });
    ASSERT_EQ(WrittenFrames(settings.directory), FrameNames(25));
    EXPECT_EQ(progress.size(), 25u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  }
  for (uint64_t n = 1; n <= 25; ++n) {
    const auto one = hud::test::FileBytes(hud::OverlayFramePath(folder.PathOf("threads1"), n));
    EXPECT_FALSE(one.empty());
    EXPECT_EQ(hud::test::FileBytes(hud::OverlayFramePath(folder.PathOf("threads3"), n)), one) << n;
    EXPECT_EQ(hud::test::FileBytes(hud::OverlayFramePath(folder.PathOf("threads8"), n)), one) << n;
  }
  // Each frame got its own values.
  EXPECT_NE(hud::test::FileBytes(hud::OverlayFramePath(folder.PathOf("threads1"), 1)),
            hud::test::FileBytes(hud::OverlayFramePath(folder.PathOf("threads1"), 25)));
}

// A cancel from another thread, as the export sheet's button gives it: every frame written
// is reported, the written frames are the first ones without a gap, and frames drawn ahead
// are dropped.
TEST_F(HudOverlaySequenceThreads, ACancelFromAnotherThreadLeavesTheFirstFramesReported) {
  settings.directory = folder.PathOf("cancelled");
  settings.duration = 20.0;
  std::atomic<bool> cancel{false};
  std::atomic<int> reported{0};
  std::vector<double> progress;
  std::thread exporting([&] {
    exporter = std::this_thread::get_id();
    hud::OverlaySequence_t sequence(settings, source);
    sequence.DrawingThreads(4);
    sequence.Export(graphics::Factory_t(), cancel, [&](double value) {
      progress.push_back(value);
      ++reported;
    });
  });
  while (reported < 3) std::this_thread::yield();
  cancel = true;
  exporting.join();
  EXPECT_LT(progress.size(), 500u);
  EXPECT_EQ(WrittenFrames(settings.directory), FrameNames(progress.size()));
  EXPECT_GE(source.times.size(), progress.size());
}

}  // namespace hud_overlaysequence_thread_tests
