// Map-like drawing through the gdi drawing context against plain Cairo and Pango doing
// the same in the same run: 10,000 filled polygons and 5,000 dashed polylines on a
// 1024 x 1024 bitmap, and 1,000 labels with a white halo (glyph outlines stroked 2.5 wide,
// then filled). The goal is a ratio of at most 1.5 for each scene.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <random>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "CG_Text.h"
#include "GDI_Bitmap.h"
#include "GDI_CoreGraphicsContext.h"
#include "GDI_Font.h"
#include "GDI_LineDash.h"
#include "GDI_Pen.h"

namespace {

// TheScene builds one pseudo-random scene, and all four benchmarks draw from it, so the two sides
// of a pair get the same coordinates and texts. ContextShapes is measured against CairoShapes, and
// ContextLabels against PangoLabels. Surfaces, contexts and fonts are made before the timed loops,
// which leaves drawing and per-shape state changes inside them. No pass clears the bitmap, so
// later passes paint over earlier ones.
constexpr int gcSize = 1024;

struct Scene_t {
  std::vector<gdi::PointBuffer_t> polygons;
  std::vector<uint32_t> fills;
  std::vector<gdi::PointBuffer_t> lines;
  std::vector<gdi::Point_t> labelPoints;
  std::vector<std::wstring> labels;
};

// The static local is filled on the first call and only read afterwards. Each benchmark calls this
// ahead of its loop, so building the scene is never timed.
const Scene_t& TheScene() {
  static const Scene_t scene = [] {
    Scene_t s;
    // The fixed seed repeats the scene from run to run. All shapes draw from this one sequence, so
    // an extra draw in an early loop changes everything after it.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> where(0, gcSize), step(-12, 12);
    const uint32_t colours[] = {0xFFB8D8A0u, 0xFF6CA0DCu, 0xFFE8E0D0u, 0xFFD0B0A0u};
    for (int i = 0; i < 10000; ++i) {
      gdi::PointBuffer_t polygon;
      const double x = where(random), y = where(random);
      // Six corners, each within 12 units of the centre on both axes. The outline may cross
      // itself, and near an edge it can reach slightly outside the bitmap.
      for (int k = 0; k < 6; ++k) polygon.emplace_back(x + step(random), y + step(random));
      s.polygons.push_back(polygon);
      s.fills.push_back(colours[i % 4]);
    }
    for (int i = 0; i < 5000; ++i) {
      gdi::PointBuffer_t line;
      double x = where(random), y = where(random);
      for (int k = 0; k < 10; ++k) {
        // The point is stored before the move, so ten points give nine segments, each up to 24
        // units long per axis; the tenth move is not used.
        line.emplace_back(x, y);
        x += step(random) * 2, y += step(random) * 2;
      }
      s.lines.push_back(line);
    }
    const wchar_t* names[] = {L"Summit", L"Lake Road", L"Trail head 12", L"Old Mill", L"Ridge", L"North Pass"};
    for (int i = 0; i < 1000; ++i) {
      // The factors keep label origins below 921.6 across and 972.8 down, leaving some room for
      // the text at the far edges.
      s.labelPoints.emplace_back(where(random) * 0.9, where(random) * 0.95);
      // The number makes each text different, for example "Lake Road 7" for i = 7, so no label
      // repeats within a pass.
      s.labels.push_back(std::wstring(names[i % 6]) + L" " + std::to_wstring(i));
    }
    return s;
  }();
  return scene;
}

void ContextShapes(benchmark::State& state) {
  const Scene_t& scene = TheScene();
  gdi::Bitmap_t bitmap(gcSize, gcSize);
  gdi::CoreGraphicsContext_t context(bitmap);
  context.NormalizeOrientation();
  // Width and colour have hand-written counterparts in CairoShapes (1.5 and 0.25 grey, as 0x40 /
  // 255 is about 0.251); change them together.
  const gdi::CoreGraphicsPen_t pen(gdi::CoreGraphicsLineDash_t::Dash(), 1.5, gdi::Color_t(0xFF404040u));
  for (auto _ : state) {
    for (size_t i = 0; i < scene.polygons.size(); ++i) {
      context.SetBrush(gdi::Color_t(scene.fills[i]));
      context.FillPolygon(scene.polygons[i]);
    }
    context.SetPen(pen);
    for (const gdi::PointBuffer_t& line : scene.lines) context.DrawPolyLine(line);
    benchmark::DoNotOptimize(*bitmap.At(0, 0));
  }
}

void CairoShapes(benchmark::State& state) {
  const Scene_t& scene = TheScene();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, gcSize, gcSize);
  cairo_t* cr = cairo_create(surface);
  // Cairo takes dash lengths in user units, not in line widths, so the width is multiplied in: 9
  // units on, 5.25 off.
  const double dash[] = {6 * 1.5, 3.5 * 1.5};
  for (auto _ : state) {
    for (size_t i = 0; i < scene.polygons.size(); ++i) {
      const uint32_t c = scene.fills[i];
      // Splits 0xAARRGGBB into fractions: 0xFFB8D8A0 gives 184, 216 and 160 out of 255, about
      // 0.72, 0.85 and 0.63. Alpha can be fixed at 1 because every fill colour in the scene is
      // opaque.
      cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, 1);
      const gdi::PointBuffer_t& p = scene.polygons[i];
      cairo_move_to(cr, p[0].x, p[0].y);
      for (size_t k = 1; k < p.size(); ++k) cairo_line_to(cr, p[k].x, p[k].y);
      cairo_close_path(cr);
      // Filling also empties the current path, so the next polygon starts afresh.
      cairo_fill(cr);
    }
    // Set again in each pass, since the polygon loop leaves its last fill colour as the source.
    cairo_set_source_rgba(cr, 0.25, 0.25, 0.25, 1);
    cairo_set_line_width(cr, 1.5);
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (const gdi::PointBuffer_t& p : scene.lines) {
      cairo_move_to(cr, p[0].x, p[0].y);
      for (size_t k = 1; k < p.size(); ++k) cairo_line_to(cr, p[k].x, p[k].y);
      cairo_stroke(cr);
    }
    // Cairo requires a flush before the pixels are read directly, so that pending drawing is
    // finished.
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface)[0]);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

void ContextLabels(benchmark::State& state) {
  const Scene_t& scene = TheScene();
  gdi::Bitmap_t bitmap(gcSize, gcSize);
  gdi::CoreGraphicsContext_t context(bitmap);
  context.NormalizeOrientation();
  context.SetBrush(gdi::Color_t(0xFF202020u));
  context.SetFont(gdi::FontDescription_t(gdi::BaseFontName(), 12));
  for (auto _ : state) {
    for (size_t i = 0; i < scene.labels.size(); ++i) context.DrawString(scene.labelPoints[i], scene.labels[i], true);
    benchmark::DoNotOptimize(*bitmap.At(0, 0));
  }
}

void PangoLabels(benchmark::State& state) {
  const Scene_t& scene = TheScene();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, gcSize, gcSize);
  cairo_t* cr = cairo_create(surface);
  PangoFontMap* map = pango_cairo_font_map_new();
  pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 72.0);
  PangoContext* pango = pango_font_map_create_context(map);
  const gdi::Font_t font(gdi::FontDescription_t(gdi::BaseFontName(), 12));
  // The face comes from the gdi font, so that the Pango side asks for the same typeface as the
  // context.
  PangoFontDescription* description = pango_font_description_from_string(font.Face().c_str());
  // An absolute size is in device units scaled by PANGO_SCALE (1024), so 12 becomes 12,288 and the
  // font map's resolution does not alter it.
  pango_font_description_set_absolute_size(description, 12 * PANGO_SCALE);
  std::vector<std::string> texts;
  // Converted once here, so the UTF-8 conversion is outside this side's timing.
  for (const std::wstring& label : scene.labels) texts.push_back(base::string::ToUtf8(label));
  for (auto _ : state) {
    for (size_t i = 0; i < texts.size(); ++i) {
      // A layout for each label, as the context makes one for each call.
      PangoLayout* layout = pango_layout_new(pango);
      pango_layout_set_font_description(layout, description);
      pango_layout_set_text(layout, texts[i].c_str(), -1);
      cairo_move_to(cr, scene.labelPoints[i].x, scene.labelPoints[i].y);
      pango_cairo_layout_path(cr, layout);
      cairo_set_source_rgba(cr, 1, 1, 1, 1);
      cairo_set_line_width(cr, 2.5);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
      // The halo goes first so that the fill covers its inner half; 1.25 units remain outside the
      // glyph edge. The stroke consumes the path, so the outline has to be laid down again for the
      // fill.
      cairo_stroke(cr);
      cairo_move_to(cr, scene.labelPoints[i].x, scene.labelPoints[i].y);
      pango_cairo_layout_path(cr, layout);
      cairo_set_source_rgba(cr, 0.125, 0.125, 0.125, 1);
      cairo_fill(cr);
      g_object_unref(layout);
    }
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface)[0]);
  }
  // The description, context and map are owned by this function and need releasing by hand, like
  // the Cairo objects after them.
  pango_font_description_free(description);
  g_object_unref(pango);
  g_object_unref(map);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace

BENCHMARK(ContextShapes)->Unit(benchmark::kMillisecond);
BENCHMARK(CairoShapes)->Unit(benchmark::kMillisecond);
BENCHMARK(ContextLabels)->Unit(benchmark::kMillisecond);
BENCHMARK(PangoLabels)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
