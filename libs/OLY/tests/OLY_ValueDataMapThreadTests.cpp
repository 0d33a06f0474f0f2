// Frame value maps built on several threads at once (playback and export do), with the
// icon cache filling underneath them.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "OLY_TestUnits.h"
#include "OLY_ValueDataMap.h"

namespace oly_valuedatamap_thread_tests {

TEST(OlyValueDataMapThreads, ConcurrentBuildsShareOneIconPerKind) {
  // Installed before the threads start and destroyed only after the join, so the factory stays in
  // place for every build.
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  const oly::test::Units_t units;
  constexpr int cThreads = 4;
  // Sized up front: each thread assigns only its own element, so the vector itself needs no lock.
  std::vector<hud::ValueDataMap_t> maps(cThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < cThreads; ++t) {
    threads.emplace_back([&maps, &units, t] {
      gdb::InterpolatedTrackStats_t sample;
      sample.Speed = 1.0 + t;
      for (int i = 0; i < 20; ++i) maps[t] = oly::ValueDataMap(sample, {}, {}, nullptr, false, 0, units);
    });
  }
  for (std::thread& thread : threads) thread.join();
  hud::DestroyGraphicsFactory();
  for (int t = 0; t < cThreads; ++t) {
    // Thread 3 puts in 4.0 and expects 14.4, so a map mixed up with another thread's would show.
    EXPECT_NEAR(maps[t].at(hud::ValueDataType_t::speed).value.value(), 3.6 * (1.0 + t), 1e-12);
    // Two empty icons would also compare equal below, so presence is checked first.
    ASSERT_TRUE(maps[t].at(hud::ValueDataType_t::speed).icon);
    EXPECT_EQ(maps[t].at(hud::ValueDataType_t::speed).icon, maps[0].at(hud::ValueDataType_t::speed).icon);
  }
}

}  // namespace oly_valuedatamap_thread_tests
