#include "GRAPHICS_Selftest.h"

#include "CG_Context.h"
#include "CG_Image.h"
#include "GRAPHICS_Factory.h"
#include "GRAPHICS_Renderer.h"

namespace graphics {

void DrawSelftest(cg::Image_t& image) {
  using base::graphics::Color_t;
  using base::graphics::Point_t;
  using base::graphics::Rect_t;
  const Factory_t factory;
  cg::Context_t context(image);
  Renderer_t renderer(&context, base::graphics::Size_t(kSelftestWidth, kSelftestHeight));
  renderer.Clear(Color_t());
  // A dark ground, leaving a transparent strip at the bottom.
  renderer.SetFillColor(Color_t(30, 30, 30, 255));
  renderer.FillRect(Rect_t(0, 0, kSelftestWidth, kSelftestHeight - 20));

  // Rectangles: filled, stroked.
  renderer.SetFillColor(Color_t(200, 40, 40, 255));
  renderer.FillRect(Rect_t(10, 10, 60, 40));
  renderer.SetStrokeColor(Color_t(40, 200, 40, 255));
  renderer.SetStrokeThickness(3);
  renderer.StrokeRect(Rect_t(80, 10, 60, 40));

  // Paths: a filled triangle, an open zigzag, a closed square outline.
  renderer.SetFillColor(Color_t(40, 40, 220, 255));
  renderer.FillPath({Point_t(150, 50), Point_t(180, 10), Point_t(210, 50)});
  renderer.SetStrokeColor(Color_t(240, 240, 60, 255));
  renderer.StrokePath({Point_t(220, 50), Point_t(235, 10), Point_t(250, 50), Point_t(265, 10)}, false);
  renderer.StrokePath({Point_t(275, 12), Point_t(310, 12), Point_t(310, 48), Point_t(275, 48)}, true);

  // A path clip: only the part of a wide rectangle inside a diamond shows.
  {
    auto state = renderer.CreateSmartState();
    renderer.SetClip({Point_t(40, 70), Point_t(70, 100), Point_t(40, 130), Point_t(10, 100)});
    renderer.SetFillColor(Color_t(250, 150, 20, 255));
    renderer.FillRect(Rect_t(0, 60, 120, 80));
  }

  // Transformed states: a rotated and a scaled rectangle.
  {
    auto state = renderer.CreateSmartState();
    renderer.TranslateContext(120, 100);
    renderer.RotateContext(30);
    renderer.SetFillColor(Color_t(180, 60, 220, 200));
    renderer.FillRect(Rect_t(-25, -15, 50, 30));
  }
  {
    auto state = renderer.CreateSmartState();
    renderer.TranslateContext(170, 75);
    renderer.ScaleContext(2, 1);
    renderer.SetFillColor(Color_t(60, 220, 220, 255));
    renderer.FillRect(Rect_t(0, 0, 20, 50));
  }

  // A bitmap with a half-transparent square inside, and a layer holding a circle-ish path.
  auto bitmap = factory.CreateBitmap(50, 50);
  if (auto lock = bitmap->RenderLock()) {
    lock->Renderer().SetFillColor(Color_t(255, 255, 255, 255));
    lock->Renderer().FillRect(Rect_t(0, 0, 50, 50));
    lock->Renderer().SetFillColor(Color_t(0, 0, 0, 128));
    lock->Renderer().FillRect(Rect_t(10, 10, 30, 30));
  }
  renderer.DrawBitmap(*bitmap, Point_t(230, 70));
  auto layer = factory.CreateLayer(renderer, base::graphics::Size_t(40, 40));
  layer->Renderer().SetFillColor(Color_t(120, 200, 80, 255));
  layer->Renderer().FillPath({Point_t(20, 0), Point_t(40, 20), Point_t(20, 40), Point_t(0, 20)});
  renderer.DrawLayer(*layer, Point_t(270, 130));

  // Labels: a plain and a rotated one.
  auto font = factory.CreateFont({L"DejaVu Sans"}, 20);
  auto label = factory.CreateLabel(L"42.7 km/h", *font, Color_t(255, 255, 255, 255), {});
  renderer.DrawLabel(*label, Point_t(10, 160));
  {
    auto state = renderer.CreateSmartState();
    renderer.TranslateContext(200, 200);
    renderer.RotateContext(-15);
    auto small = factory.CreateFont({L"Liberation Sans"}, 14);
    auto tilted = factory.CreateLabel(L"Lap 3  1:23.4", *small, Color_t(255, 220, 0, 255), {});
    renderer.DrawLabel(*tilted, Point_t(0, 0));
  }
  renderer.CompleteDrawing();
}

}  // namespace graphics
