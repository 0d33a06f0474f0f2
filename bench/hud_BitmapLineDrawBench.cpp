// The graph line of a whole track (10,000 points) with its bottom fill in a 600x200 frame,
// drawn once per video frame into a 1920x1080 target: through hud::BitmapLineDraw_t (the
// line stroked once into a bitmap, then only that bitmap drawn per frame) and, as the
// reference, stroked and filled anew through the renderer on every frame.
#include <benchmark/benchmark.h>

#include <cmath>

#include "CG_Context.h"
#include "CG_Image.h"
#include "GRAPHICS_Factory.h"
#include "GRAPHICS_Renderer.h"
#include "HUD_BitmapLineDraw.h"
#include "HUD_GraphicsFactory.h"

namespace hud_bitmaplinedraw_bench {

using base::graphics::Color_t;
using base::graphics::Point_t;
using base::graphics::Rect_t;

constexpr int kPoints = 10000;
const Rect_t kFrame(0, 0, 600, 200);
const Color_t kLine(255, 255, 255, 255);
const Color_t kFill(40, 120, 200, 128);

std::shared_ptr<const hud::LinePaths_t> TrackLine() {
  graphics::PointList_t line;
  for (int i = 0; i < kPoints; ++i) {
    const double t = static_cast<double>(i) / (kPoints - 1);
    line.emplace_back(t * kFrame.width, 100 + 60 * std::sin(t * 40) + 30 * std::sin(t * 377));
  }
  return std::make_shared<const hud::LinePaths_t>(hud::LinePaths_t{line});
}

struct Target_t {
  cg::Image_t image{1920, 1080};
  cg::Context_t context{image};
  graphics::Renderer_t renderer{&context, base::graphics::Size_t(1920, 1080)};
};

void CachedBitmap(benchmark::State& state) {
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  Target_t target;
  const auto lines = TrackLine();
  hud::BitmapLineDraw_t drawer;
  drawer.UpdateLine(lines, kFrame, kLine, 2);
  drawer.UpdateBottomFill(lines, kFrame, kFill);
  for (auto _ : state) {
    target.renderer.SaveState();
    target.renderer.TranslateContext(100, 800);
    drawer.Draw(target.renderer);
    target.renderer.RestoreState();
  }
  hud::DestroyGraphicsFactory();
}
BENCHMARK(CachedBitmap)->Unit(benchmark::kMicrosecond);

void StrokeEveryFrame(benchmark::State& state) {
  Target_t target;
  const auto lines = TrackLine();
  graphics::PointList_t fill{Point_t(0, kFrame.height)};
  fill.insert(fill.end(), lines->front().begin(), lines->front().end());
  fill.emplace_back(kFrame.width, kFrame.height);
  for (auto _ : state) {
    target.renderer.SaveState();
    target.renderer.TranslateContext(100, 800);
    target.renderer.SetFillColor(kFill);
    target.renderer.FillPath(fill);
    target.renderer.SetStrokeColor(kLine);
    target.renderer.SetStrokeThickness(2);
    target.renderer.StrokePaths(*lines, false);
    target.renderer.RestoreState();
  }
}
BENCHMARK(StrokeEveryFrame)->Unit(benchmark::kMicrosecond);

// One change of the line: the bitmap made again and stroked, then drawn.
void Restroke(benchmark::State& state) {
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  Target_t target;
  // Two lists of the same points, handed in turn: the drawer keeps its bitmap for the list
  // it already holds, so each step must hand it another one to be a change.
  const auto lines = TrackLine();
  const auto copy = std::make_shared<const hud::LinePaths_t>(*lines);
  hud::BitmapLineDraw_t drawer;
  bool first = true;
  for (auto _ : state) {
    const auto& line = first ? lines : copy;
    first = !first;
    drawer.UpdateLine(line, kFrame, kLine, 2);
    drawer.UpdateBottomFill(line, kFrame, kFill);
    drawer.Draw(target.renderer);
  }
  hud::DestroyGraphicsFactory();
}
BENCHMARK(Restroke)->Unit(benchmark::kMicrosecond);

}  // namespace hud_bitmaplinedraw_bench
