// The contact sheet of the built-in gauges: every gauge file of the built-in folder,
// placed in rows on a 1920 x 1080 frame over a stand-in video picture and drawn with the
// data of one moment of a ride, decorated (icons, labels, texts) as a frame's value map
// is. The picture is written to the path given on the command line, else to the path in
// TLX_GAUGE_SHEET (the build folder's "gauge-sheet.png" when CTest runs it), else to
// "gauge-sheet.png" in the current folder, for people to look at the gauges as a user would.
// Beside it go the catalogue thumbnails of the built-in templates and of the blank
// template, drawn the way the catalogue draws them; copies of these are the thumbnails kept
// in the resources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "BASE_File.h"
#include "BASE_Utf.h"
#include "CG_ImageCodec.h"
#include "GRAPHICS_Factory.h"
#include "GRAPHICS_Writer.h"
#include "HUD_DemoRide.h"
#include "HUD_DefaultColors.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_RelativePosition.h"
#include "HUD_Widget.h"
#include "HUD_WidgetDock.h"
#include "HUD_WidgetDockFile.h"
#include "HUD_WidgetFolders.h"
#include "HUD_WidgetType.h"
#include "MEASUREMENT_Units.h"
#include "OLY_ValueDataDecoration.h"
#include "TLX_ProgramArguments.h"

namespace oly_gaugesheet {

using base::graphics::Color_t;
using base::graphics::Point_t;
using base::graphics::Rect_t;

constexpr int cWidth = 1920;
constexpr int cHeight = 1080;
constexpr double cGap = 30;
// The size of a template's catalogue thumbnail.
constexpr int cThumbnailWidth = 512;
constexpr int cThumbnailHeight = 288;

// Where the contact sheet goes; the template thumbnails go into a folder beside it.
std::string gSheetPath = "gauge-sheet.png";

// A plain stand-in for a frame of action-camera video: a sky, two ranges of hills and a
// road running into the distance.
void DrawLandscape(graphics::RenderIntf_t& renderer) {
  const auto mix = [](const Color_t& a, const Color_t& b, double t) {
    const auto m = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
    return Color_t(m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), 255);
  };
  for (int y = 0; y < cHeight; y += 4) {
    const double t = static_cast<double>(y) / cHeight;
    renderer.SetFillColor(t < 0.55 ? mix(Color_t(70, 118, 178, 255), Color_t(196, 214, 226, 255), t / 0.55)
                                   : mix(Color_t(92, 112, 70, 255), Color_t(54, 70, 44, 255), (t - 0.55) / 0.45));
    renderer.FillRect(Rect_t(0, y, cWidth, 4));
  }
  const auto hills = [&](double base, double height, double phase, const Color_t& color) {
    graphics::PointList_t outline{Point_t(0, cHeight)};
    for (int x = 0; x <= cWidth; x += 16) {
      const double u = x / 300.0 + phase;
      const double shape = 0.6 * std::sin(u) + 0.3 * std::sin(2.7 * u + 1) + 0.1 * std::sin(7 * u);
      outline.emplace_back(x, base - height * shape);
    }
    outline.emplace_back(cWidth, cHeight);
    renderer.SetFillColor(color);
    renderer.FillPath(outline);
  };
  hills(560, 90, 0.4, Color_t(104, 124, 142, 255));
  hills(620, 60, 2.1, Color_t(74, 96, 66, 255));
  renderer.SetFillColor(Color_t(62, 62, 66, 255));
  renderer.FillPath({Point_t(880, 640), Point_t(1040, 640), Point_t(1500, cHeight), Point_t(420, cHeight)});
  renderer.SetFillColor(Color_t(226, 226, 214, 255));
  for (int i = 0; i < 6; ++i) {
    const double y0 = 660 + i * i * 14.0, y1 = y0 + 10 + i * 6.0;
    const double w0 = 2 + (y0 - 640) / 60, w1 = 2 + (y1 - 640) / 60;
    renderer.FillPath({Point_t(960 - w0, y0), Point_t(960 + w0, y0), Point_t(960 + w1, y1), Point_t(960 - w1, y1)});
  }
}

// The ride's values at a fraction, with the icons, labels and text functions the
// program's value map gives every entry.
hud::ValueDataMap_t DecoratedValues(const hud::test::DemoRide_t& ride, double fraction) {
  hud::ValueDataMap_t values = ride.Values(fraction);
  oly::decoration::Decorate(values, measurement::Units(), false);
  return values;
}

struct Placed_t {
  std::wstring file;
  Rect_t rect;
};

TEST(HudGaugeSheet, DrawsEveryBuiltInGaugeOnAFrame) {
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  const auto ride = std::make_shared<hud::test::DemoRide_t>();

  // The gauges, tallest first, placed in rows from the top left.
  std::vector<std::pair<std::wstring, std::shared_ptr<hud::Widget_t>>> gauges;
  for (const std::wstring& path : base::file::RecursiveFindFile(hud::AppWidgetsPath(), std::wstring(L".cwg"), 50, {})) {
    std::wstringstream errors;
    gauges.emplace_back(path, hud::MakeWidget(path, errors));
    EXPECT_EQ(errors.str(), L"") << base::string::ToUtf8(path);
  }
  // Without the resources there is nothing to draw: say where the gauges were looked for.
  ASSERT_FALSE(gauges.empty()) << "no gauge files in " << base::string::ToUtf8(hud::AppWidgetsPath())
                               << " (run the program from the build tree, or set TLX_BUNDLE_PATH)";
  gauges.emplace_back(hud::cClassicWidgetFilePath, hud::WidgetFromFilePath(hud::cClassicWidgetFilePath, std::wcerr));
  std::stable_sort(gauges.begin(), gauges.end(), [](const auto& a, const auto& b) {
    return a.second->Frame().height > b.second->Frame().height;
  });

  hud::WidgetDock_t dock;
  dock.WidgetBackgroundColor(hud::DefaultBackgroundColor());
  dock.WidgetAccentColor(hud::DefaultAccentColor());
  dock.WidgetAccent2Color(hud::DefaultAccent2Color());
  std::vector<Placed_t> placed;
  double x = cGap, y = cGap, rowHeight = 0;
  for (const auto& [path, widget] : gauges) {
    const Rect_t frame = widget->Frame();
    if (x + frame.width + cGap > cWidth) {
      x = cGap;
      y += rowHeight + cGap;
      rowHeight = 0;
    }
    hud::ValueDataType_t kind = hud::ValueDataType_t::generic;
    for (const hud::WidgetType_t& type : widget->SupportedTypes()) {
      if (type.HasValueDataType()) {
        kind = type.ValueDataType();
        break;
      }
    }
    widget->RelativePosition(
        hud::RelativePosition_t{x, y, hud::RelativePosition_t::eLeft | hud::RelativePosition_t::eTop});
    dock.AddWidget(widget, path, kind);
    placed.push_back({path, Rect_t(x, y, frame.width, frame.height)});
    x += frame.width + cGap;
    rowHeight = std::max(rowHeight, frame.height);
  }
  EXPECT_LE(y + rowHeight, cHeight) << "the gauges do not fit on one frame";

  dock.Track(ride->Track());
  dock.CacheGraphDataRenderings({ride}, measurement::Units());
  dock.GraphData(ride, measurement::Units());
  dock.ValueDataMap(DecoratedValues(*ride, 0.62));

  auto background = hud::GraphicsFactory().CreateBitmap(cWidth, cHeight);
  auto sheet = hud::GraphicsFactory().CreateBitmap(cWidth, cHeight);
  {
    auto render = background->RenderLock();
    DrawLandscape(render->Renderer());
  }
  {
    auto render = sheet->RenderLock();
    DrawLandscape(render->Renderer());
    dock.Draw(render->Renderer(), Rect_t(0, 0, cWidth, cHeight));
  }

  // Every gauge changed the picture inside its place.
  {
    auto before = background->PixelLock();
    auto after = sheet->PixelLock();
    for (const Placed_t& p : placed) {
      int changed = 0;
      for (int py = static_cast<int>(p.rect.y); py < static_cast<int>(p.rect.y + p.rect.height); py += 2) {
        for (int px = static_cast<int>(p.rect.x); px < static_cast<int>(p.rect.x + p.rect.width); px += 2) {
          changed += before->ColorAt(px, py).ARGB() != after->ColorAt(px, py).ARGB();
        }
      }
      EXPECT_GT(changed, p.rect.width * p.rect.height / 4 / 3) << base::string::ToUtf8(p.file);
    }
  }

  const std::string& path = gSheetPath;
  ASSERT_TRUE(graphics::Writer_t().WritePNG(*sheet, base::string::FromUtf8(path)));
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const cg::Image_t decoded = cg::DecodePNG(bytes.data(), bytes.size());
  EXPECT_EQ(decoded.Width(), cWidth);
  EXPECT_EQ(decoded.Height(), cHeight);
  std::cout << "contact sheet: " << path << "\n";
  hud::DestroyGraphicsFactory();
}

// The built-in templates as the overlay catalogue shows them, and the blank template's
// picture: written into "template-thumbnails" beside the contact sheet.
TEST(HudGaugeSheet, DrawsTheTemplateThumbnails) {
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  const auto ride = std::make_shared<hud::test::DemoRide_t>();
  const std::filesystem::path folder = std::filesystem::path(gSheetPath).parent_path() / "template-thumbnails";
  std::filesystem::create_directories(folder);

  struct Case_t {
    std::wstring file;  // empty: the blank template
    std::string picture;
  } const cases[] = {{hud::cDefaultTemplateFilename, "_Default_1_r.png"},
                     {hud::cClassicTemplateFilename, "Classic.png"},
                     {L"", "TemplateThumbnail_Blank.png"}};
  for (const Case_t& c : cases) {
    std::wstringstream errors;
    std::unique_ptr<hud::WidgetDock_t> dock =
        c.file.empty() ? std::make_unique<hud::WidgetDock_t>() : hud::FindAndMakeWidgetDock(c.file, errors);
    ASSERT_NE(dock, nullptr);
    dock->Track(ride->Track());
    dock->CacheGraphDataRenderings({ride}, measurement::Units());
    dock->GraphData(ride, measurement::Units());
    dock->ValueDataMap(DecoratedValues(*ride, 0.62));
    auto bitmap = hud::GraphicsFactory().CreateBitmap(cThumbnailWidth, cThumbnailHeight);
    {
      auto render = bitmap->RenderLock();
      dock->DrawThumbnail(render->Renderer(), Rect_t(0, 0, cThumbnailWidth, cThumbnailHeight));
    }
    // The grey plate, with the gauges on it where the template has any.
    const int32_t plate = Color_t(77, 77, 77, 255).ARGB();
    int drawn = 0;
    {
      auto pixels = bitmap->PixelLock();
      EXPECT_EQ(pixels->ColorAt(cThumbnailWidth / 2, cThumbnailHeight / 2).ARGB(), plate);
      for (int y = 0; y < cThumbnailHeight; ++y) {
        for (int x = 0; x < cThumbnailWidth; ++x) drawn += pixels->ColorAt(x, y).ARGB() != plate;
      }
    }
    EXPECT_EQ(drawn > cThumbnailWidth * cThumbnailHeight / 100, !c.file.empty()) << c.picture;
    ASSERT_TRUE(graphics::Writer_t().WritePNG(*bitmap, base::string::FromUtf8((folder / c.picture).string())));
  }
  hud::DestroyGraphicsFactory();
}

}  // namespace oly_gaugesheet

int main(int argc, char** argv) {
  const std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, "oly_gauge_sheet",
      "usage: oly_gauge_sheet [OUTPUT.png] [--gtest_...]\n"
      "Draws every built-in gauge with the values of one moment of a demonstration ride on a\n"
      "1920 x 1080 frame and writes it as OUTPUT.png (default: $TLX_GAUGE_SHEET, else\n"
      "gauge-sheet.png in the current folder); the catalogue thumbnails of the built-in templates\n"
      "go into template-thumbnails/ beside it. Checks as it goes that every gauge reads cleanly and\n"
      "draws. The gauges come from the resources folder beside the program (in the build tree, a\n"
      "link to the source tree's resources/) or from $TLX_BUNDLE_PATH. GoogleTest's options\n"
      "(--gtest_...) pass through.\n",
      0, 1, "--gtest_");
  if (!operands.empty()) {
    oly_gaugesheet::gSheetPath = operands[0];
  } else if (const char* target = std::getenv("TLX_GAUGE_SHEET"); target && *target) {
    oly_gaugesheet::gSheetPath = target;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
