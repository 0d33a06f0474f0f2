// One gauge frame through the renderer: 8 labels (made anew each frame, as values change),
// 4 filled paths of 64 points each under a clip, and one 400x400 image, into a 1920x1080
// premultiplied ARGB bitmap. Run on one thread and on 8 threads at once, each thread with
// its own bitmap and context: frames per second per thread should stay close to the
// single-threaded figure (nothing in the drawing path is shared or locked).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "CG_Context.h"
#include "CG_Image.h"
#include "GRAPHICS_Factory.h"
#include "GRAPHICS_Renderer.h"

namespace graphics_frame_bench {

using base::graphics::Color_t;
using base::graphics::Point_t;
using base::graphics::Rect_t;

const graphics::Factory_t kFactory;

graphics::PointList_t Star(float cx, float cy, float r) {
  graphics::PointList_t points;
  for (int i = 0; i < 64; ++i) {
    const float a = static_cast<float>(i) * 6.2831853f / 64;
    const float rr = (i % 2) ? r : r * 0.6f;
    points.emplace_back(cx + rr * std::cos(a), cy + rr * std::sin(a));
  }
  return points;
}

void Frame(benchmark::State& state) {
  cg::Image_t image(1920, 1080);
  cg::Context_t context(image);
  graphics::Renderer_t renderer(&context, base::graphics::Size_t(1920, 1080));
  auto picture = kFactory.CreateBitmap(400, 400);
  if (auto lock = picture->RenderLock()) {
    lock->Renderer().SetFillColor(Color_t(40, 120, 200, 200));
    lock->Renderer().FillRect(Rect_t(0, 0, 400, 400));
  }
  auto font = kFactory.CreateFont({L"DejaVu Sans"}, 28);
  const graphics::PointList_t paths[4] = {Star(300, 300, 150), Star(700, 300, 150), Star(1100, 300, 150),
                                          Star(1500, 300, 150)};
  int frame = 0;
  for (auto _ : state) {
    renderer.Clear(Color_t());
    for (int i = 0; i < 4; ++i) {
      renderer.SaveState();
      renderer.SetClip(Rect_t(150.0f + 400 * i, 180, 300, 240));
      renderer.SetFillColor(Color_t(255, 60 * i, 0, 220));
      renderer.FillPath(paths[i]);
      renderer.RestoreState();
    }
    renderer.DrawBitmap(*picture, Point_t(1400, 600));
    for (int i = 0; i < 8; ++i) {
      auto label = kFactory.CreateLabel(std::to_wstring(frame + i) + L" km/h", *font, Color_t(255, 255, 255, 255), {});
      renderer.DrawLabel(*label, Point_t(40.0f + 160 * i, 900));
    }
    renderer.CompleteDrawing();
    benchmark::DoNotOptimize(image.Row(540));
    ++frame;
  }
  state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(Frame)->Threads(1)->Threads(8)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace graphics_frame_bench
