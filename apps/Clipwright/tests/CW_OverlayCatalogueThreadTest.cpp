// The overlay catalogues' launch generators on threads of their own against the panel's
// calls on the main thread, which wait for them, and a quit while they run: the panel is
// not ready until both have stopped at their next file or swatch, then reports ready.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "BASE_Utf.h"
#include "CW_OverlayCatalogue.h"
#include "CW_OverlayItems.h"
#include "FND_RunLoop.h"
#include "HUD_DefaultColors.h"
#include "HUD_WidgetFolders.h"

namespace cw_overlay_catalogue_thread_test {

namespace fs = std::filesystem;

class OverlayCatalogueThreads : public testing::Test {
 protected:
  void SetUp() override {
    OverlayCatalogue::resetForTesting();
    fs::remove_all(base::string::ToUtf8(hud::CustomTemplatesPath()));
  }
  void TearDown() override {
    fs::remove_all(base::string::ToUtf8(hud::CustomTemplatesPath()));
    OverlayCatalogue::resetForTesting();
  }
  // Enough user templates that a generation takes a while.
  static void WriteTemplates(int count) {
    const fs::path folder = base::string::ToUtf8(hud::CustomTemplatesPath());
    fs::create_directories(folder);
    for (int i = 0; i < count; ++i) {
      std::ofstream(folder / std::string("T").append(std::to_string(i)).append(".cwt"))
          << "{\"name\": \"T" << i << "\", \"widgets\": [{\"filename\": \"Classic.cwg\", \"origin\": "
          << "{\"x\": {\"fromEdge\": \"min\", \"offset\": 1}, \"y\": {\"fromEdge\": \"min\", \"offset\": 1}}}]}";
    }
  }
};

TEST_F(OverlayCatalogueThreads, ThePanelsCallsWaitForTheLaunchGenerators) {
  WriteTemplates(20);
  std::thread templates([] { OverlayCatalogue::generateTemplates(); });
  std::thread colors([] { OverlayCatalogue::generateColorThumbnails(); });
  // The panel's creation and its appearance tab, on the main thread.
  OverlayCatalogue::generateTemplates();
  OverlayCatalogue::generateColorThumbnails();
  ASSERT_TRUE(OverlayCatalogue::allTemplates());
  EXPECT_EQ(OverlayCatalogue::allTemplates()->size(), 23u);  // blank, default, classic, 20
  ASSERT_TRUE(OverlayCatalogue::accentColorItems());
  EXPECT_EQ(OverlayCatalogue::accentColorItems()->size(), hud::WidgetAccentColorSwatches().size());
  templates.join();
  colors.join();
  EXPECT_EQ(OverlayCatalogue::runningThreadsCount(), 0);
  // After a finished generation a quit is answered at once.
  EXPECT_TRUE(OverlayCatalogue::readyForApplicationTerminate([] { ADD_FAILURE() << "no report expected"; }));
}

TEST_F(OverlayCatalogueThreads, AQuitWhileTheGeneratorsRunWaitsForThemToStop) {
  WriteTemplates(400);
  std::thread templates([] { OverlayCatalogue::generateTemplates(); });
  std::thread colors([] { OverlayCatalogue::generateColorThumbnails(); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (OverlayCatalogue::runningThreadsCount() < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_EQ(OverlayCatalogue::runningThreadsCount(), 2);

  bool reported = false;
  EXPECT_FALSE(OverlayCatalogue::readyForApplicationTerminate([&] {
    reported = true;
    EXPECT_EQ(OverlayCatalogue::runningThreadsCount(), 0);
  }));
  EXPECT_TRUE(OverlayCatalogue::isAppTerminating());
  EXPECT_FALSE(reported);
  EXPECT_TRUE(fnd::RunLoop_t::Main().RunUntil([&] { return reported; },
                                              fnd::RunLoopClock_t::now() + std::chrono::seconds(60)));
  templates.join();
  colors.join();
  // The generation was cut short, and what it had loaded is kept.
  ASSERT_TRUE(OverlayCatalogue::allTemplates());
  EXPECT_LT(OverlayCatalogue::allTemplates()->size(), 403u);
  ASSERT_TRUE(OverlayCatalogue::accentColorItems());
}

}  // namespace cw_overlay_catalogue_thread_test
