// The gauges and templates built into the resources: each one is found where the programs
// look for it, reads without a complaint, and draws its data (the drawing changes with the
// values, so a gauge that drew only its background would fail).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "BASE_File.h"
#include "BASE_Path.h"
#include "BASE_Utf.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "FND_Bundle.h"
#include "GRAPHICS_Factory.h"
#include "HUD_DemoRide.h"
#include "HUD_FontFamilies.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_GroupComponent.h"
#include "HUD_ImageComponent.h"
#include "HUD_TextComponent.h"
#include "HUD_Widget.h"
#include "HUD_WidgetDock.h"
#include "HUD_WidgetDockFile.h"
#include "HUD_WidgetFolders.h"
#include "HUD_WidgetType.h"
#include "MEASUREMENT_Units.h"

namespace hud_builtingauges_tests {

namespace fs = std::filesystem;
using base::graphics::Rect_t;
using T = hud::ValueDataType_t;

// The pixels of a drawing, premultiplied ARGB, row by row.
struct Picture_t {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  int Painted() const {
    return static_cast<int>(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p >> 24) != 0; }));
  }
  // Pixels that differ clearly (by more than a rounding step in some channel).
  int DifferentFrom(const Picture_t& other) const {
    int count = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
      for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((pixels[i] >> shift) & 0xFF);
        const int b = static_cast<int>((other.pixels[i] >> shift) & 0xFF);
        if (std::abs(a - b) > 24) {
          ++count;
          break;
        }
      }
    }
    return count;
  }
};

class HudBuiltInGauges : public ::testing::Test {
 protected:
  void SetUp() override { hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>()); }
  void TearDown() override { hud::DestroyGraphicsFactory(); }

  // The kind a gauge shows on its own: the first kind it is offered for, else generic.
  static T KindOf(const hud::Widget_t& widget) {
    for (const hud::WidgetType_t& type : widget.SupportedTypes()) {
      if (type.HasValueDataType()) return type.ValueDataType();
    }
    return T::generic;
  }

  // The gauge with the ride's track and graph and the values at a fraction of the ride,
  // drawn alone into a bitmap of its frame's size.
  Picture_t Draw(hud::Widget_t& widget, double fraction) {
    const hud::ValueDataMap_t values = ride->Values(fraction);
    widget.Track(ride->Track());
    widget.CacheGraphDataRenderings({ride}, measurement::Units());
    widget.GraphData(ride, measurement::Units());
    const auto found = values.find(widget.ValueDataType());
    widget.ValueData(found != values.end() ? found->second : hud::ValueData_t(), values);
    const Rect_t frame = widget.Frame();
    return Render(static_cast<int>(frame.width), static_cast<int>(frame.height),
                  [&](graphics::RenderIntf_t& renderer) { widget.Draw(renderer, frame); });
  }

  template <typename Draw_t>
  static Picture_t Render(int width, int height, const Draw_t& draw) {
    auto bitmap = hud::GraphicsFactory().CreateBitmap(width, height);
    {
      auto render = bitmap->RenderLock();
      draw(render->Renderer());
    }
    auto pixels = bitmap->PixelLock();
    Picture_t picture{width, height, {}};
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) picture.pixels.push_back(static_cast<uint32_t>(pixels->ColorAt(x, y).ARGB()));
    }
    return picture;
  }

  // Every built-in gauge: the files of the built-in folder and the classic gauge.
  static std::vector<std::pair<std::string, std::unique_ptr<hud::Widget_t>>> BuiltInGauges() {
    std::vector<std::pair<std::string, std::unique_ptr<hud::Widget_t>>> gauges;
    for (const std::wstring& path : base::file::RecursiveFindFile(hud::AppWidgetsPath(), std::wstring(L".cwg"), 50, {})) {
      std::wstringstream errors;
      gauges.emplace_back(base::string::ToUtf8(base::file::Path_t(path).BaseExtension()), hud::MakeWidget(path, errors));
    }
    std::wstringstream errors;
    gauges.emplace_back("Classic.cwg", hud::WidgetFromFilePath(hud::cClassicWidgetFilePath, errors));
    return gauges;
  }

  std::shared_ptr<hud::test::DemoRide_t> ride = std::make_shared<hud::test::DemoRide_t>();
};

namespace {

// The widest texts the built-in gauges' kinds show: most digits, a sign where the kind
// has one, the longest unit, with ranges whose scale labels are as wide as they get.
// The time of day comes as its text, the longest a 12-hour clock writes.
struct LongValue_t {
  T type;
  double value;
  double minimum;
  double maximum;
  const wchar_t* unit;
  const wchar_t* text;  // the kind's own text, for kinds that write their values themselves
};
const LongValue_t cLongValues[] = {
    {T::speed, 188.8, 0, 200, L"km/h", nullptr},      {T::heartRate, 238.8, 40, 240, L"bpm", nullptr},
    {T::cadence, 188.8, 0, 200, L"rpm", nullptr},     {T::power, 1888.8, 0, 2000, L"W", nullptr},
    {T::elevation, 8848.8, -500, 9000, L"m", nullptr}, {T::distance, 188.8, 0, 200, L"km", nullptr},
    {T::grade, -12.5, -20, 20, L"%", nullptr},        {T::temperature, -18.8, -20, 50, L"\u00B0C", nullptr},
    {T::time, 1718830740, 1718780400, 1718830740, L"", L"12:59 PM"},
};

hud::ValueDataMap_t LongValues() {
  hud::ValueDataMap_t values;
  for (const LongValue_t& v : cLongValues) {
    hud::ValueData_t& data = values[v.type];
    data.Value(v.value);
    data.minimum = v.minimum;
    data.maximum = v.maximum;
    data.unit = v.unit;
    data.label = hud::ValueData_t::LabelStringForType(v.type);
    data.separator = hud::ValueData_t::ValueUnitSeparatorForType(v.type);
    if (v.text != nullptr) {
      const std::wstring text = v.text;
      data.formatter = [text](const base::containers::optional<double>&, double, double, const std::wstring&) {
        return text;
      };
    }
  }
  return values;
}

// The plates a gauge's texts stand on: its own-coloured, unmoved pictures at least half as
// wide as the gauge (the panels, the dial face, the classic gauge's rows).
hud::Widget_t::ComponentList_t Plates(const hud::Widget_t& widget) {
  hud::Widget_t::ComponentList_t plates;
  for (const auto& child : widget.Group().Children()) {
    if (dynamic_cast<const hud::ImageComponent_t*>(child.get()) == nullptr) continue;
    if (child->ColorStyle() != hud::Component_t::ColorStyle_t::none || !child->Manipulations().empty()) continue;
    if (child->Frame().width * 2 < widget.Frame().width) continue;
    plates.push_back(child.get());
  }
  return plates;
}

}  // namespace

// Every built-in gauge drawn with the widest values its kinds can show, at the sizes a movie
// of 720, 1080 and 2160 lines draws it: each pixel of text ink (what the texts add to the
// drawing) lies on one of the gauge's plates, at least two pixels inside its edge, so that
// no text is clipped by the panel or crosses the gap between two rows, descenders included.
TEST_F(HudBuiltInGauges, TextInkStaysInsideThePanelsWithTheWidestValues) {
  constexpr int cMargin = 40;  // room around the gauge to see ink that leaves it
  constexpr int cInset = 2;
  const hud::ValueDataMap_t values = LongValues();
  for (auto& [name, gauge] : BuiltInGauges()) {
    auto& widget = gauge;  // a plain reference: lambdas below capture it (clang 14 cannot capture a binding)
    ASSERT_NE(widget, nullptr) << name;
    const T kind = KindOf(*widget);
    widget->Track(ride->Track());
    widget->CacheGraphDataRenderings({ride}, measurement::Units());
    widget->GraphData(ride, measurement::Units());
    const auto found = values.find(kind);
    widget->ValueData(found != values.end() ? found->second : hud::ValueData_t(), values);
    const Rect_t frame = widget->Frame();
    for (const double scale : {720.0 / 1080, 1.0, 2.0}) {
      SCOPED_TRACE(name + " at " + std::to_string(scale));
      const int width = static_cast<int>(std::ceil(frame.width * scale)) + 2 * cMargin;
      const int height = static_cast<int>(std::ceil(frame.height * scale)) + 2 * cMargin;
      // Each drawing moved by the margin, so that ink beyond the frame stays in the picture.
      const auto within = [&](const auto& draw) {
        return Render(width, height, [&](graphics::RenderIntf_t& r) {
          r.TranslateContext(cMargin, cMargin);
          r.ScaleContext(static_cast<float>(scale), static_cast<float>(scale));
          draw(r);
        });
      };
      const Picture_t full = within([&](graphics::RenderIntf_t& r) { widget->Draw(r, frame); });
      const Picture_t bare = within([&](graphics::RenderIntf_t& r) { widget->DrawWithoutText(r, frame); });
      const hud::Widget_t::ComponentList_t plates = Plates(*widget);
      ASSERT_FALSE(plates.empty());
      const Picture_t plate = within([&](graphics::RenderIntf_t& r) { widget->Draw(r, frame, plates); });

      const auto onPlate = [&](int x, int y) {
        for (int dy = -cInset; dy <= cInset; ++dy) {
          for (int dx = -cInset; dx <= cInset; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px < 0 || py < 0 || px >= width || py >= height) return false;
            if ((plate.pixels[static_cast<size_t>(py * width + px)] >> 24) < 128) return false;
          }
        }
        return true;
      };
      int ink = 0, astray = 0;
      std::string first;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const size_t i = static_cast<size_t>(y * width + x);
          bool differs = false;
          for (int shift = 0; shift < 32; shift += 8) {
            differs |= std::abs(static_cast<int>((full.pixels[i] >> shift) & 0xFF) -
                                static_cast<int>((bare.pixels[i] >> shift) & 0xFF)) > 24;
          }
          if (!differs) continue;
          ++ink;
          if (onPlate(x, y)) continue;
          if (astray++ == 0) first = std::to_string(x - cMargin) + "," + std::to_string(y - cMargin);
        }
      }
      // Gauges without text (the track map) have nothing to check; all others show text.
      if (name != "TrackMap.cwg") {
        EXPECT_GT(ink, 200);
      }
      EXPECT_EQ(astray, 0) << "text ink off the panels, first at pixel " << first << " of the gauge";
    }
  }
}

// On a 1080-line frame, where a gauge unit is one pixel, captions and units have capital
// letters at least 14 pixels high and values at least 28, so that they stay readable in a
// movie scaled down for a phone.
TEST_F(HudBuiltInGauges, CaptionsAndValuesAreLargeEnoughToRead) {
  using Kind_t = hud::TextComponent_t::AutoTextType_t;
  for (auto& [name, widget] : BuiltInGauges()) {
    SCOPED_TRACE(name);
    ASSERT_NE(widget, nullptr);
    for (const auto& child : widget->Group().Children()) {
      const auto* text = dynamic_cast<const hud::TextComponent_t*>(child.get());
      if (text == nullptr || !text->AutoTextType()) continue;
      const Kind_t kind = text->AutoTextType().value();
      double least = 0;
      if (kind == Kind_t::label || kind == Kind_t::unit) least = 14;
      if (kind == Kind_t::value || kind == Kind_t::valueAndUnit) least = 28;
      if (least == 0) continue;
      const auto font = hud::GraphicsFactory().CreateFont(hud::FontNamesForFamily(text->FontFamily()),
                                                          static_cast<float>(text->FontSize()));
      const auto capital =
          hud::GraphicsFactory().CreateLabel(L"H", *font, base::graphics::Color_t(255, 255, 255, 255), {});
      EXPECT_GE(capital->GlyphBounds().height, least)
          << base::string::ToUtf8(text->AutoTextTypeString()) << " at " << text->FontSize();
    }
  }
}

// Every gauge file of the built-in folder; the names the templates and the catalogue use
// must all be there.
TEST_F(HudBuiltInGauges, EveryGaugeReadsCleanlyAndDrawsItsData) {
  const std::list<std::wstring> files =
      base::file::RecursiveFindFile(hud::AppWidgetsPath(), std::wstring(L".cwg"), 50, {});
  std::map<std::wstring, T> kinds;
  for (const std::wstring& path : files) {
    SCOPED_TRACE(base::string::ToUtf8(path));
    std::wstringstream errors;
    std::unique_ptr<hud::Widget_t> widget = hud::MakeWidget(path, errors);
    EXPECT_EQ(errors.str(), L"");
    widget->ValueDataType(KindOf(*widget));
    kinds[base::file::Path_t(path).BaseExtension()] = widget->ValueDataType();

    const Rect_t frame = widget->Frame();
    ASSERT_GE(frame.width, 100);
    ASSERT_GE(frame.height, 80);
    const Picture_t early = Draw(*widget, 0.2);
    const Picture_t late = Draw(*widget, 0.75);
    const int area = early.width * early.height;
    // The plate covers most of the frame, and what the values move (needle, texts, knob,
    // marker) changes a visible part of it.
    EXPECT_GT(early.Painted(), area / 2);
    EXPECT_GT(late.DifferentFrom(early), std::max(150, area / 400));
  }
  const std::map<std::wstring, T> expected{
      {L"Speed.cwg", T::speed},        {L"Altitude.cwg", T::elevation},       {L"HeartRate.cwg", T::heartRate},
      {L"Cadence.cwg", T::cadence},    {L"Power.cwg", T::power},              {L"Distance.cwg", T::distance},
      {L"Time.cwg", T::time},          {L"Grade.cwg", T::grade},              {L"TrackMap.cwg", T::generic},
      {L"ElevationGraph.cwg", T::elevation}};
  for (const auto& [name, kind] : expected) {
    ASSERT_EQ(kinds.count(name), 1u) << base::string::ToUtf8(name);
    EXPECT_EQ(kinds[name], kind) << base::string::ToUtf8(name);
  }
}

// A needle at the bottom of its range and one at the top are drawn in different places:
// the dial's scale and needle follow the value's range.
TEST_F(HudBuiltInGauges, TheSpeedNeedleTurnsWithTheValue) {
  std::wstringstream errors;
  auto widget = hud::MakeWidget(hud::FilePathFromWidgetFilename(L"Speed.cwg", hud::DefaultWidgetSearchPaths()), errors);
  widget->ValueDataType(T::speed);
  hud::ValueDataMap_t values = ride->Values(0.5);
  const auto drawAt = [&](double speed) {
    values[T::speed].Value(speed);
    widget->ValueData(values[T::speed], values);
    return Render(340, 340, [&](graphics::RenderIntf_t& renderer) { widget->Draw(renderer, widget->Frame()); });
  };
  const Picture_t low = drawAt(0), high = drawAt(60);
  // At 0 the needle points down-left, at the top of the scale down-right (the accent red).
  const auto reddish = [](const Picture_t& p, int x0, int y0) {
    int count = 0;
    for (int y = y0; y < y0 + 40; ++y) {
      for (int x = x0; x < x0 + 40; ++x) {
        const uint32_t c = p.pixels[static_cast<size_t>(y * p.width + x)];
        if (((static_cast<uint32_t>(c) >> 16) & 0xFF) > 150 && ((c >> 8) & 0xFF) < 80) ++count;
      }
    }
    return count;
  };
  EXPECT_GT(reddish(low, 80, 220), 20);
  EXPECT_EQ(reddish(low, 220, 220), 0);
  EXPECT_GT(reddish(high, 220, 220), 20);
  EXPECT_EQ(reddish(high, 80, 220), 0);
}

// The speed needle, drawn alone at every value of its scale, never covers a pixel of the
// caption's ink (the caption drawn alone): the needle never hides what the gauge shows.
TEST_F(HudBuiltInGauges, TheSpeedNeedleNeverPassesOverTheCaption) {
  std::wstringstream errors;
  auto widget = hud::MakeWidget(hud::FilePathFromWidgetFilename(L"Speed.cwg", hud::DefaultWidgetSearchPaths()), errors);
  ASSERT_NE(widget, nullptr);
  widget->ValueDataType(T::speed);
  hud::ValueDataMap_t values = ride->Values(0.5);
  hud::Widget_t::ComponentList_t needle, caption;
  for (const auto& child : widget->Group().Children()) {
    if (dynamic_cast<const hud::ImageComponent_t*>(child.get()) && !child->Manipulations().empty() &&
        child->Frame().width < child->Frame().height / 4) {
      needle.push_back(child.get());
    }
    if (const auto* text = dynamic_cast<const hud::TextComponent_t*>(child.get());
        text && text->AutoTextType() && text->AutoTextType().value() == hud::TextComponent_t::AutoTextType_t::label) {
      caption.push_back(child.get());
    }
  }
  ASSERT_EQ(needle.size(), 1u);
  ASSERT_EQ(caption.size(), 1u);
  const auto draw = [&](double speed, const hud::Widget_t::ComponentList_t& parts) {
    values[T::speed].Value(speed);
    widget->ValueData(values[T::speed], values);
    return Render(340, 340, [&](graphics::RenderIntf_t& renderer) { widget->Draw(renderer, widget->Frame(), parts); });
  };
  const Picture_t text = draw(0, caption);
  ASSERT_GT(text.Painted(), 50);
  // From below the scale's start to beyond its end, in steps of a fortieth of the scale.
  for (int step = -2; step <= 42; ++step) {
    const double speed = 60.0 * step / 40;
    const Picture_t hand = draw(speed, needle);
    ASSERT_GT(hand.Painted(), 50) << speed;
    int covered = 0;
    for (size_t i = 0; i < text.pixels.size(); ++i) {
      if ((text.pixels[i] >> 24) > 32 && (hand.pixels[i] >> 24) > 32) ++covered;
    }
    EXPECT_EQ(covered, 0) << "the needle covers the caption at " << speed;
  }
}

// The default template of a new project and the classic template are found by file name
// in the built-in template folder, name only built-in gauges, and draw over a frame.
TEST_F(HudBuiltInGauges, TheBuiltInTemplatesAreFoundAndDraw) {
  struct Case_t {
    const std::wstring& file;
    const wchar_t* name;
    size_t gauges;
  } const cases[] = {{hud::cDefaultTemplateFilename, L"Default", 5}, {hud::cClassicTemplateFilename, L"Classic", 1}};
  for (const Case_t& c : cases) {
    SCOPED_TRACE(base::string::ToUtf8(c.file));
    std::wstringstream errors;
    std::unique_ptr<hud::WidgetDock_t> dock = hud::FindAndMakeWidgetDock(c.file, errors);
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(errors.str(), L"");
    EXPECT_EQ(dock->LocalizedName(), c.name);
    ASSERT_EQ(dock->Widgets().size(), c.gauges);
    // The template's "../Widgets" is the built-in gauge folder itself.
    const std::string builtIn = fs::weakly_canonical(base::string::ToUtf8(hud::AppWidgetsPath())).string() + "/";
    for (const auto& entry : dock->Widgets()) {
      const std::string path = base::string::ToUtf8(entry.FilePath());
      EXPECT_TRUE(entry.FilePath() == hud::cClassicWidgetFilePath ||
                  fs::weakly_canonical(path).string().rfind(builtIn, 0) == 0)
          << path;
    }
    dock->Track(ride->Track());
    dock->CacheGraphDataRenderings({ride}, measurement::Units());
    dock->GraphData(ride, measurement::Units());
    dock->ValueDataMap(ride->Values(0.4));
    const Picture_t frame =
        Render(960, 540, [&](graphics::RenderIntf_t& renderer) { dock->Draw(renderer, Rect_t(0, 0, 960, 540)); });
    // The gauges sit in the corners and leave the middle of the picture free.
    EXPECT_GT(frame.Painted(), 960 * 540 / 40);
    EXPECT_EQ(frame.pixels[270 * 960 + 480] >> 24, 0u);
  }
  // The blank template's picture, found the way the catalogue looks for it: the grey plate
  // of a thumbnail with no gauge on it.
  const auto blank = fnd::Bundle_t::Main().PathForResource("TemplateThumbnail_Blank", "png");
  ASSERT_TRUE(blank.has_value());
  std::ifstream file(*blank, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const cg::Image_t picture = cg::DecodePNG(bytes.data(), bytes.size());
  EXPECT_EQ(picture.Width(), 512);
  EXPECT_EQ(picture.Height(), 288);

  // The project's default template shows the kinds it is made for.
  std::wstringstream errors;
  const auto dock = hud::FindAndMakeWidgetDock(hud::cDefaultTemplateFilename, errors);
  ASSERT_NE(dock, nullptr);
  const std::set<T> kinds = dock->SupportedValueDataTypes();
  for (const T kind : {T::speed, T::heartRate, T::elevation, T::distance}) EXPECT_EQ(kinds.count(kind), 1u);
}

}  // namespace hud_builtingauges_tests
