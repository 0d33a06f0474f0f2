// The render timer: redraws about sixty times a second for the time asked, restarts on a
// second start, hands starts from other threads to the main loop and measures frame times.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "FND_RunLoop.h"
#include "GRAPHICS_RenderTimer.h"

namespace graphics_render_timer_tests {

using Clock_t = std::chrono::steady_clock;

// Runs the main loop for that long.
void RunFor(double seconds) {
  const auto end = Clock_t::now() + std::chrono::duration_cast<Clock_t::duration>(std::chrono::duration<double>(seconds));
  while (Clock_t::now() < end) fnd::RunLoop_t::Main().RunOnce(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(5));
}

double Since(Clock_t::time_point start, Clock_t::time_point t) {
  return std::chrono::duration<double>(t - start).count();
}

TEST(RenderTimer, RedrawsForTheTimeAskedThenStops) {
  std::vector<Clock_t::time_point> redraws;
  graphics::RenderTimer_t timer([&] { redraws.push_back(Clock_t::now()); });
  const auto start = Clock_t::now();
  timer.StartTimer(1.0);
  RunFor(1.8);
  // At most one redraw per 16 ms; a loaded machine may skip some.
  EXPECT_GE(redraws.size(), 20u);
  EXPECT_LE(redraws.size(), 64u);
  ASSERT_FALSE(redraws.empty());
  EXPECT_GE(Since(start, redraws.back()), 0.99);
  EXPECT_LE(Since(start, redraws.back()), 1.6);
  const size_t count = redraws.size();
  RunFor(0.1);
  EXPECT_EQ(redraws.size(), count);  // stopped
}

TEST(RenderTimer, SecondStartRestartsTheRun) {
  std::vector<Clock_t::time_point> redraws;
  graphics::RenderTimer_t timer([&] { redraws.push_back(Clock_t::now()); });
  timer.StartTimer(1.0);
  RunFor(0.5);
  const auto second = Clock_t::now();
  timer.StartTimer(1.0);
  RunFor(1.8);
  ASSERT_FALSE(redraws.empty());
  EXPECT_GE(Since(second, redraws.back()), 0.99);
  EXPECT_LE(Since(second, redraws.back()), 1.6);
}

TEST(RenderTimer, StartFromAnotherThreadRunsOnTheMainLoopAndTearDownStops) {
  int redraws = 0;
  auto timer = std::make_unique<graphics::RenderTimer_t>([&] { ++redraws; });
  std::thread([&] { timer->StartTimer(5.0); }).join();
  EXPECT_EQ(redraws, 0);  // nothing until the main loop runs
  RunFor(0.2);
  EXPECT_GT(redraws, 0);
  timer.reset();
  const int count = redraws;
  RunFor(0.1);
  EXPECT_EQ(redraws, count);
}

TEST(RenderTimer, DeltaTimeCountsFromThePreviousCall) {
  graphics::RenderTimer_t timer([] {});
  timer.StartTimer(0.1);
  EXPECT_LT(timer.DeltaTime(), 0.05f);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const float delta = timer.DeltaTime();
  EXPECT_GE(delta, 0.5f);
  EXPECT_LT(delta, 1.5f);
  EXPECT_LT(timer.DeltaTime(), 0.05f);
}

}  // namespace graphics_render_timer_tests
