// Drawing on several threads at once: each thread makes labels and draws them, and one
// shared label, into its own bitmap; every thread's picture must equal the one drawn
// alone. Runs under ThreadSanitizer with the other threading tests.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "CG_Image.h"
#include "GRAPHICS_Factory.h"
#include "GRAPHICS_TestSupport.h"

namespace graphics_thread_tests {

using base::graphics::Color_t;
using base::graphics::Point_t;

const graphics::Factory_t kFactory;

// The picture depends on the frame number only through frame % 3 in the label text, so three
// pictures cover every frame: frame 4 draws "Lap 1 1:23.4", the same as frame 1.
void DrawFrame(graphics::RenderIntf_t& renderer, const graphics::LabelIntf_t& shared, int frame) {
  auto font = kFactory.CreateFont({L"Furore", L"Liberation Sans"}, 18);
  auto own = kFactory.CreateLabel(L"Lap " + std::to_wstring(frame % 3) + L" 1:23.4", *font,
                                  Color_t(255, 255, 0, 255), {});
  // A worker thread reuses one target for all its frames, so what the frame before left must go
  // first.
  renderer.Clear(Color_t());
  renderer.DrawLabel(shared, Point_t(4, 4));
  renderer.DrawLabel(*own, Point_t(4, 40));
  // Holds the state from before the rotation until the function returns; without that the next
  // frame on the same renderer would start 10 degrees off.
  auto state = renderer.CreateSmartState();
  renderer.RotateContext(10);
  renderer.DrawLabel(*own, Point_t(60, 70));
}

TEST(CgThreads, LabelsDrawnOnEightThreadsMatchTheSingleThreadedPicture) {
  auto font = kFactory.CreateFont({L"DejaVu Sans"}, 24);
  auto shared = kFactory.CreateLabel(L"88 km/h", *font, Color_t(255, 255, 255, 255), {});

  // Filled before the first thread starts and only read after that, so the threads need no lock
  // for it.
  std::vector<cg::Image_t> expected;
  for (int frame = 0; frame < 3; ++frame) {
    graphics_test::Target_t alone(160, 120);
    DrawFrame(alone.renderer, *shared, frame);
    expected.push_back(alone.image.Copy());
  }

  constexpr int kThreads = 8;
  constexpr int kFrames = 12;
  // One counter of differing rows per thread: each thread writes its own element alone, and the
  // totals are read after the joins.
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The index is captured by value because the loop goes on changing it while the thread runs.
    threads.emplace_back([&, t] {
      graphics_test::Target_t target(160, 120);
      for (int frame = 0; frame < kFrames; ++frame) {
        DrawFrame(target.renderer, *shared, frame);
        const cg::Image_t& want = expected[frame % 3];
        for (int y = 0; y < 120; ++y)
          mismatches[t] += std::memcmp(target.image.Row(y), want.Row(y), 160 * 4) != 0;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

TEST(CgThreads, OneBitmapDrawnWhileAnotherThreadLocksAndChangesIt) {
  auto bitmap = kFactory.CreateBitmap(20, 20);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; i < 200; ++i) {
      if (auto lock = bitmap->RenderLock()) {
        lock->Renderer().SetFillColor(Color_t(0, 0, 255, 255));
        lock->Renderer().FillRect(base::graphics::Rect_t(0, 0, 20, 20));
      }
    }
    stop = true;
  });
  int draws = 0;
  // The second condition forces one draw even when the writer has finished before the loop begins.
  while (!stop || draws == 0) {
    graphics_test::Target_t target(20, 20);
    target.renderer.DrawBitmap(*bitmap, Point_t(0, 0));
    // Every pixel comes from one whole image: all transparent or all blue.
    const int count = target.Count();
    EXPECT_TRUE(count == 0 || count == 400) << count;
    ++draws;
  }
  writer.join();
}

}  // namespace graphics_thread_tests
