// The gauge catalogue's launch generation on a thread of its own against the main thread:
// the panel's call waits for it, and a quit while it runs is answered "not ready" until the
// generation has stopped at its next file, then reported to the application delegate.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "CW_ApplicationTermination.h"
#include "CW_GaugeManager.h"
#include "CW_GaugeManagerFixtures.h"
#include "CW_OverlayItems.h"
#include "FND_RunLoop.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_ValueData.h"

namespace cw_gauge_manager_thread_test {

namespace fx = cw::test::gauge_fixtures;

// Records the reports of stopped terminate delegates (main thread only).
struct FakeTermination_t : AppDelegateTermination {
  void addApplicationTerminateDelegate(ApplicationTerminationDelegate*) override {}
  void removeApplicationTerminateDelegate(ApplicationTerminationDelegate*) override {}
  void delegateReadyForApplicationTerminate(ApplicationTerminationDelegate* delegate) override {
    reports.push_back(delegate);
  }
  std::vector<ApplicationTerminationDelegate*> reports;
};

// A gate the generation thread waits at before a chosen file, until the main thread opens it.
class Gate_t {
 public:
  void Arrive() {
    std::unique_lock<std::mutex> lock(mLock);
    mArrived = true;
    mChanged.notify_all();
    mChanged.wait(lock, [this] { return mOpen; });
  }
  bool WaitArrived(std::chrono::seconds limit) {
    std::unique_lock<std::mutex> lock(mLock);
    return mChanged.wait_for(lock, limit, [this] { return mArrived; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mLock);
    mOpen = true;
    mChanged.notify_all();
  }

 private:
  std::mutex mLock;
  std::condition_variable mChanged;
  bool mArrived = false;
  bool mOpen = false;
};

class GaugeManagerThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fnd::RunLoop_t::Main();  // this thread is the main thread
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    hud::ValueData_t::Types();
    GaugeManager::demoTrackPolyline();
    GaugeManager::demoGraphFactories();
    fx::ResetUserFolders();
    fx::WriteManyGauges(12);
  }
  void TearDown() override { fx::ResetUserFolders(); }

  size_t ItemCount(const GaugeManager& manager) {
    size_t count = 0;
    for (const auto& [key, items] : manager.catalogue()) count += items.size();
    return count;
  }
};

TEST_F(GaugeManagerThreadTest, QuittingDuringTheLaunchGenerationWaitsForItToStop) {
  GaugeManager manager;
  FakeTermination_t termination;
  manager.setTermination(&termination);
  Gate_t gate;
  int files = 0;
  manager.setFileHook([&](const std::wstring&) {
    if (++files == 3) gate.Arrive();
  });
  std::thread launch([&] { manager.generateGauges(); });
  ASSERT_TRUE(gate.WaitArrived(std::chrono::seconds(60)));
  EXPECT_TRUE(manager.isGeneratingGauges());
  EXPECT_TRUE(manager.applicationCanTerminate());
  EXPECT_FALSE(manager.readyForApplicationTerminate());
  EXPECT_TRUE(termination.reports.empty());
  gate.Open();
  const bool reported = fnd::RunLoop_t::Main().RunUntil(
      [&] { return !termination.reports.empty(); }, fnd::RunLoopClock_t::now() + std::chrono::seconds(60));
  launch.join();
  ASSERT_TRUE(reported);
  ASSERT_EQ(termination.reports.size(), 1u);
  EXPECT_EQ(termination.reports[0], &manager);
  EXPECT_FALSE(manager.isGeneratingGauges());
  EXPECT_TRUE(manager.isAppTerminating());
  // The generation stopped at the next file: the rest of the files were never loaded.
  EXPECT_EQ(files, 3);
}

TEST_F(GaugeManagerThreadTest, ThePanelsCallWaitsForTheLaunchGeneration) {
  GaugeManager manager;
  Gate_t gate;
  int files = 0;
  manager.setFileHook([&](const std::wstring&) {
    if (++files == 2) gate.Arrive();
  });
  std::thread launch([&] { manager.generateGauges(); });
  ASSERT_TRUE(gate.WaitArrived(std::chrono::seconds(60)));
  std::thread opener([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gate.Open();
  });
  // The main thread's call blocks on the generation lock and finds the finished catalogue.
  manager.generateGauges();
  EXPECT_TRUE(manager.hasCatalogue());
  const size_t items = ItemCount(manager);
  EXPECT_GT(items, 12u);
  opener.join();
  launch.join();
  // A second call generates nothing more.
  manager.generateGauges();
  EXPECT_EQ(ItemCount(manager), items);
  EXPECT_FALSE(manager.isGeneratingGauges());
}

TEST_F(GaugeManagerThreadTest, AnIdleCatalogueIsReadyAtOnce) {
  GaugeManager manager;
  FakeTermination_t termination;
  manager.setTermination(&termination);
  EXPECT_TRUE(manager.readyForApplicationTerminate());
  fnd::RunLoop_t::Main().RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(20));
  EXPECT_TRUE(termination.reports.empty());
  // After a quit began, a generation stops before its first file.
  manager.generateGauges();
  EXPECT_EQ(ItemCount(manager), 0u);
}

}  // namespace cw_gauge_manager_thread_test
