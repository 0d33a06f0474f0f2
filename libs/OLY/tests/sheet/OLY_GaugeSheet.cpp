// The contact sheet of the built-in gauges: every gauge file of the built-in folder,
// placed in rows on a 1920 x 1080 frame over a stand-in video picture and drawn with the
// data of one moment of a ride, decorated (icons, labels, texts) as a frame's value map
// is. The picture is written to the path given on the command line, else to the path in
// TLX_GAUGE_SHEET (the build folder's "gauge-sheet.png" when CTest runs it), else to
// "gauge-sheet.png" in the current folder, for people to look at the gauges as a user would.
// Beside it go the catalogue thumbnails of the built-in templates and of the blank
// template, drawn the way the catalogue draws them; copies of these are the thumbnails kept
// in the resources. The contact sheet and one frame of the default template over the road
// scene are compared with the reference pictures kept beside this program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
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

Color_t Mix(const Color_t& a, const Color_t& b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  const auto m = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
  return Color_t(m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a));
}

// A small integer hash, the same on every machine: the scene's "random" details.
uint32_t Hash(uint32_t x, uint32_t y) {
  uint32_t h = x * 374761393u + y * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

graphics::PointList_t Ellipse(double cx, double cy, double rx, double ry) {
  graphics::PointList_t points;
  for (int i = 0; i < 48; ++i) {
    const double a = 2 * M_PI * i / 48;
    points.emplace_back(cx + rx * std::cos(a), cy + ry * std::sin(a));
  }
  return points;
}

constexpr double cHorizon = 600;

// A stand-in for a frame of action-camera video, filmed from the handlebar on a country
// road: a hazy sky with clouds, ranges of mountains fading into the distance, meadows, a
// tarmac road with its markings running to the horizon, trees and posts along it.
void DrawRoadScene(graphics::RenderIntf_t& renderer) {
  for (int y = 0; y < cHeight; y += 2) {
    Color_t c;
    if (y < cHorizon) {
      const double t = y / cHorizon;
      c = t < 0.7 ? Mix(Color_t(58, 104, 168, 255), Color_t(132, 170, 208, 255), t / 0.7)
                  : Mix(Color_t(132, 170, 208, 255), Color_t(206, 218, 224, 255), (t - 0.7) / 0.3);
    } else {
      c = Mix(Color_t(112, 128, 84, 255), Color_t(58, 84, 40, 255), (y - cHorizon) / (cHeight - cHorizon));
    }
    renderer.SetFillColor(c);
    renderer.FillRect(Rect_t(0, y, cWidth, 2));
  }
  // Clouds: clusters of soft white puffs.
  const double clouds[][3] = {{330, 150, 1.0}, {1240, 110, 1.3}, {1650, 240, 0.8}, {760, 260, 0.6}};
  for (const auto& cloud : clouds) {
    for (int i = 0; i < 9; ++i) {
      const double dx = (static_cast<int>(Hash(i, 7) % 200) - 100) * cloud[2];
      const double dy = (static_cast<int>(Hash(i, 9) % 40) - 20) * cloud[2];
      const double r = (30 + Hash(i, 11) % 40) * cloud[2];
      renderer.SetFillColor(Color_t(255, 255, 255, 46));
      renderer.FillPath(Ellipse(cloud[0] + dx, cloud[1] + dy, r * 1.7, r));
    }
  }
  // Mountain ranges, farther ones paler (air between them and the camera).
  const auto range = [&](double base, double height, double phase, double roughness, const Color_t& color,
                         const Color_t* snow) {
    graphics::PointList_t outline{Point_t(0, cHeight)};
    std::vector<Point_t> ridge;
    for (int x = 0; x <= cWidth; x += 8) {
      const double u = x / 260.0 + phase;
      const double shape = 0.55 * std::sin(u) + 0.3 * std::sin(2.3 * u + 1) + roughness * std::sin(7.1 * u) +
                           roughness * 0.5 * std::sin(15.3 * u + 2);
      ridge.emplace_back(x, base - height * (0.6 + 0.4 * shape));
    }
    outline.insert(outline.end(), ridge.begin(), ridge.end());
    outline.emplace_back(cWidth, cHeight);
    renderer.SetFillColor(color);
    renderer.FillPath(outline);
    if (snow != nullptr) {
      // Snow above a line, on the high parts of the ridge only.
      const double line = base - height * 0.78;
      for (size_t i = 0; i + 1 < ridge.size(); ++i) {
        const Point_t& p = ridge[i];
        const Point_t& q = ridge[i + 1];
        if (p.y > line && q.y > line) continue;
        renderer.SetFillColor(*snow);
        renderer.FillPath({p, q, Point_t(q.x, std::max(q.y, line)), Point_t(p.x, std::max(p.y, line))});
      }
    }
  };
  const Color_t snow(236, 240, 244, 200);
  range(cHorizon, 260, 0.3, 0.12, Color_t(150, 166, 186, 255), &snow);
  range(cHorizon, 170, 2.4, 0.08, Color_t(108, 126, 140, 255), nullptr);
  range(cHorizon + 10, 90, 4.1, 0.05, Color_t(64, 88, 62, 255), nullptr);
  // Meadows from the horizon to the camera.
  for (int y = static_cast<int>(cHorizon) + 8; y < cHeight; y += 2) {
    const double t = (y - cHorizon) / (cHeight - cHorizon);
    renderer.SetFillColor(Mix(Color_t(104, 124, 74, 255), Color_t(62, 92, 42, 255), t));
    renderer.FillRect(Rect_t(0, y, cWidth, 2));
  }
  // The road: its edges meet at the vanishing point in the middle of the horizon.
  const double vx = 960, vy = cHorizon + 10;
  const auto across = [&](double offset, double y) { return vx + offset * (y - vy) / (cHeight - vy); };
  renderer.SetFillColor(Color_t(128, 118, 96, 255));  // gravel shoulders
  renderer.FillPath({Point_t(vx - 4, vy), Point_t(vx + 4, vy), Point_t(across(720, cHeight), cHeight),
                     Point_t(across(-720, cHeight), cHeight)});
  renderer.SetFillColor(Color_t(70, 70, 74, 255));
  renderer.FillPath({Point_t(vx - 2, vy), Point_t(vx + 2, vy), Point_t(across(620, cHeight), cHeight),
                     Point_t(across(-620, cHeight), cHeight)});
  // Edge lines and the dashed centre line, dashes longer as they come closer.
  renderer.SetFillColor(Color_t(232, 232, 224, 255));
  for (const double edge : {-580.0, 580.0}) {
    renderer.FillPath({Point_t(across(edge, vy), vy), Point_t(across(edge, vy) + 1, vy),
                       Point_t(across(edge + 18, cHeight), cHeight), Point_t(across(edge - 18, cHeight), cHeight)});
  }
  for (int i = 0; i < 9; ++i) {
    const double y0 = vy + 6 + 4.2 * i * i * i * 0.55 + 8 * i;
    const double y1 = std::min<double>(cHeight, y0 + 4 + 7.5 * i * i * 0.4 + 3 * i);
    if (y0 >= cHeight) break;
    renderer.FillPath({Point_t(across(-9, y0), y0), Point_t(across(9, y0), y0), Point_t(across(9, y1), y1),
                       Point_t(across(-9, y1), y1)});
  }
  // Trees and posts along the road, smaller towards the horizon.
  for (int i = 0; i < 14; ++i) {
    const double depth = 1.0 - i / 14.0;  // 1 near, small far
    const double y = vy + (cHeight - vy) * depth * depth * 0.9;
    const double scale = (y - vy) / (cHeight - vy);
    for (const double side : {-1.0, 1.0}) {
      const double x = across(side * (900 + 140 * (Hash(i, side > 0) % 3)), y);
      const double h = 420 * scale, w = 130 * scale;
      renderer.SetFillColor(Color_t(70, 52, 36, 255));
      renderer.FillRect(Rect_t(x - w * 0.06, y - h * 0.35, w * 0.12, h * 0.35));
      renderer.SetFillColor(Color_t(36 + Hash(i, 3) % 16, 62 + Hash(i, 5) % 20, 34, 255));
      renderer.FillPath({Point_t(x, y - h), Point_t(x + w * 0.5, y - h * 0.3), Point_t(x - w * 0.5, y - h * 0.3)});
      renderer.SetFillColor(Color_t(240, 240, 236, 255));
      const double post = across(side * 700, y);
      renderer.FillRect(Rect_t(post - 4 * scale, y - 70 * scale, 8 * scale, 70 * scale));
    }
  }
}

// The road scene as a bitmap of the frame's size.
std::unique_ptr<graphics::BitmapIntf_t> RoadScene() {
  auto scene = hud::GraphicsFactory().CreateBitmap(cWidth, cHeight);
  {
    auto render = scene->RenderLock();
    DrawRoadScene(render->Renderer());
  }
  return scene;
}

// The reference pictures kept in the tree beside this program, at half the frame's size
// (small in bytes, and a glyph edge that one machine's font rendering puts a fraction of a
// pixel elsewhere moves a half-size pixel by little).
const char* const cReferenceFolder = TLX_SHEET_REFERENCES;

// The picture at half its size, each pixel the mean of four.
std::unique_ptr<graphics::BitmapIntf_t> HalfSize(graphics::BitmapIntf_t& picture) {
  auto half = hud::GraphicsFactory().CreateBitmap(cWidth / 2, cHeight / 2);
  auto from = picture.PixelLock();
  auto to = half->PixelLock();
  for (int y = 0; y < cHeight / 2; ++y) {
    for (int x = 0; x < cWidth / 2; ++x) {
      int sum[4] = {0, 0, 0, 0};
      for (int d = 0; d < 4; ++d) {
        const Color_t c = from->ColorAt(2 * x + d % 2, 2 * y + d / 2);
        sum[0] += c.r, sum[1] += c.g, sum[2] += c.b, sum[3] += c.a;
      }
      const auto mean = [](int v) { return static_cast<uint8_t>((v + 2) / 4); };
      to->SetColorAt(x, y, Color_t(mean(sum[0]), mean(sum[1]), mean(sum[2]), mean(sum[3])));
    }
  }
  return half;
}

// Compares the picture at half size with the reference picture of that name. The half-size
// picture is written beside the contact sheet as "reference-<name>" so that a deliberate
// change of the gauges' art can be looked at and copied over the reference. Small
// differences pass (another build of the font renderer placing glyph edges a little
// differently): the mean difference of a channel stays under half a step and at most one
// pixel in five thousand differs by more than 64 steps in some channel. A moved text, a
// changed icon or a gauge drawn elsewhere fails.
void CompareWithReference(graphics::BitmapIntf_t& picture, const std::string& name) {
  const std::unique_ptr<graphics::BitmapIntf_t> half = HalfSize(picture);
  const std::filesystem::path actual =
      std::filesystem::path(gSheetPath).parent_path() / ("reference-" + name);
  ASSERT_TRUE(graphics::Writer_t().WritePNG(*half, base::string::FromUtf8(actual.string())));
  const std::string referencePath = std::string(cReferenceFolder) + "/" + name;
  std::ifstream file(referencePath, std::ios::binary);
  ASSERT_TRUE(file) << "no reference picture " << referencePath << " (look at " << actual.string()
                    << " and copy it there)";
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const cg::Image_t reference = cg::DecodePNG(bytes.data(), bytes.size());
  ASSERT_EQ(reference.Width(), cWidth / 2);
  ASSERT_EQ(reference.Height(), cHeight / 2);
  auto pixels = half->PixelLock();
  double total = 0;
  int far = 0;
  for (int y = 0; y < reference.Height(); ++y) {
    const uint8_t* row = reference.Data() + static_cast<size_t>(y) * reference.Stride();
    for (int x = 0; x < reference.Width(); ++x) {
      // Premultiplied ARGB32 in native byte order, as the drawing layer keeps it.
      uint32_t word;
      std::memcpy(&word, row + 4 * x, 4);
      const Color_t c = pixels->ColorAt(x, y);
      const int d[4] = {std::abs(static_cast<int>((word >> 16) & 0xFF) - c.r),
                        std::abs(static_cast<int>((word >> 8) & 0xFF) - c.g),
                        std::abs(static_cast<int>(word & 0xFF) - c.b),
                        std::abs(static_cast<int>(word >> 24) - c.a)};
      total += d[0] + d[1] + d[2] + d[3];
      far += std::max({d[0], d[1], d[2], d[3]}) > 64;
    }
  }
  const double count = static_cast<double>(reference.Width()) * reference.Height();
  const double mean = total / (4 * count);
  std::cout << name << " against its reference: mean difference " << mean << ", " << far << " pixels far off\n";
  EXPECT_LT(mean, 0.5) << name << " differs from " << referencePath << ": look at " << actual.string();
  EXPECT_LE(far, count / 5000) << name << " differs from " << referencePath << ": look at " << actual.string();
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

  const std::unique_ptr<graphics::BitmapIntf_t> background = RoadScene();
  auto sheet = hud::GraphicsFactory().CreateBitmap(cWidth, cHeight);
  {
    auto render = sheet->RenderLock();
    render->Renderer().DrawBitmap(*background, Point_t(0, 0));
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
  CompareWithReference(*sheet, "gauge-sheet.png");
  hud::DestroyGraphicsFactory();
}

// One frame of a new project's default template over the road scene, with the ride's values
// at the same moment: written beside the contact sheet as "default-template.png" and
// compared with its reference picture.
TEST(HudGaugeSheet, DrawsTheDefaultTemplateOverAFrame) {
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  const auto ride = std::make_shared<hud::test::DemoRide_t>();
  std::wstringstream errors;
  const std::unique_ptr<hud::WidgetDock_t> dock = hud::FindAndMakeWidgetDock(hud::cDefaultTemplateFilename, errors);
  ASSERT_NE(dock, nullptr);
  EXPECT_EQ(errors.str(), L"");
  dock->Track(ride->Track());
  dock->CacheGraphDataRenderings({ride}, measurement::Units());
  dock->GraphData(ride, measurement::Units());
  dock->ValueDataMap(DecoratedValues(*ride, 0.62));
  const std::unique_ptr<graphics::BitmapIntf_t> scene = RoadScene();
  auto frame = hud::GraphicsFactory().CreateBitmap(cWidth, cHeight);
  {
    auto render = frame->RenderLock();
    render->Renderer().DrawBitmap(*scene, Point_t(0, 0));
    dock->Draw(render->Renderer(), Rect_t(0, 0, cWidth, cHeight));
  }
  const std::filesystem::path path = std::filesystem::path(gSheetPath).parent_path() / "default-template.png";
  ASSERT_TRUE(graphics::Writer_t().WritePNG(*frame, base::string::FromUtf8(path.string())));
  std::cout << "default template: " << path.string() << "\n";
  CompareWithReference(*frame, "default-template.png");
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
      "Draws every built-in gauge with the values of one moment of a demonstration ride over a\n"
      "road scene on a 1920 x 1080 frame and writes it as OUTPUT.png (default: $TLX_GAUGE_SHEET,\n"
      "else gauge-sheet.png in the current folder); one frame of the default template goes beside\n"
      "it as default-template.png and the catalogue thumbnails of the built-in templates into\n"
      "template-thumbnails/. Checks as it goes that every gauge reads cleanly and draws, and\n"
      "compares the sheet and the frame at half size with the reference pictures kept beside the\n"
      "program's source (the half-size pictures are written beside OUTPUT.png as reference-*.png).\n"
      "The gauges come from the resources folder beside the program (in the build tree, a\n"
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
