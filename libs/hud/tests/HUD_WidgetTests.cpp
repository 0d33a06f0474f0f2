// The gauge and its root group: supported types, the lines of a bad gauge file, size
// classes, the automatic foreground of the group, interval markings, point tests and
// image components tinted with the palette.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "BASE_Utf.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_GroupComponent.h"
#include "HUD_ImageComponent.h"
#include "HUD_TemplateSamples.h"
#include "HUD_TestComponents.h"
#include "HUD_TextComponent.h"
#include "HUD_Widget.h"
#include "TLX_TestFolder.h"

namespace hud_widget_tests {

using base::graphics::Color_t;
using base::graphics::Rect_t;
using hud::test::ParseJson;
using T = hud::ValueDataType_t;

// Builds a widget from JSON text and hands back, in `errors`, what its constructor wrote to the
// stream. `errors` is overwritten on each call, so a test that reads several gauges checks the
// messages of the latest one alone.
std::unique_ptr<hud::Widget_t> Read(const std::string& text, std::wstring& errors, const std::wstring& folder = L"") {
  std::wstringstream stream;
  auto widget = std::make_unique<hud::Widget_t>(ParseJson(text), folder, stream);
  errors = stream.str();
  return widget;
}

TEST(HudWidget, SupportedTypesAndTheLinesOfABadFile) {
  std::wstring errors;
  auto widget = Read(R"({"supportedTypes": ["defaultText", "generic", "nosuch"], "foo": 1,
                         "components": [{"type": "text", "textValue": "x"}]})",
                     errors);
  // The expected text fixes the order as well as the wording: the rejected types in list order,
  // then the unknown key, each line ended by a newline.
  EXPECT_EQ(errors,
            L"Invalid data type specified: 'generic'\nInvalid data type specified: 'nosuch'\n"
            L"Unknown widget key: 'foo'\n");
  // The two rejected entries do not stop the load. The resulting set holds speed but not distance,
  // though the file names neither.
  EXPECT_EQ(widget->SupportedTypes().count(hud::WidgetType_t(T::speed)), 1u);
  EXPECT_EQ(widget->SupportedTypes().count(hud::WidgetType_t(T::distance)), 0u);
  // Only auxiliary parts: the supported types are theirs, whatever the file lists.
  widget = Read(R"({"supportedTypes": ["power"], "components": [{"type": "text", "auxiliaryType": "speed"}]})",
                errors);
  // The whole set is compared, so the listed power must be gone as well as speed present.
  EXPECT_EQ(widget->SupportedTypes(), (hud::Widget_t::WidgetTypes_t{hud::WidgetType_t(T::speed)}));
  // A manipulated part: the dynamic types, less the unsupported ones.
  widget = Read(R"({"unsupportedTypes": ["power", "pace"], "components": [{"type": "text",
                    "manipulation": {"type": "dynamicRotate", "maxAngle": 90}}]})",
                errors);
  // Six types are left after the two exclusions. The size alone would not show which ones were
  // dropped, so power is also checked by name.
  EXPECT_EQ(widget->SupportedTypes().size(), 6u);
  EXPECT_EQ(widget->SupportedTypes().count(hud::WidgetType_t(T::power)), 0u);
  const auto json = widget->JsonRepresentation();
  // The derived types are not written back as if the file had listed them. The exclusions keep
  // their two entries, and `unlisted` is written as false though the file did not give it.
  EXPECT_FALSE(json->isMember("supportedTypes"));
  EXPECT_EQ((*json)["unlisted"], false);
  EXPECT_EQ((*json)["unsupportedTypes"].size(), 2u);

  // An array as the root is reported as missing components, and the widget still has a usable,
  // empty group.
  widget = Read("[1, 2]", errors);
  EXPECT_EQ(errors, L"ComponentGroup missing \"components\".\n");
  EXPECT_TRUE(widget->Group().Children().empty());
}

TEST(HudWidget, SizeClasses) {
  const struct {
    double w, h;
    int size;
  } cases[] = {{239, 199, 0}, {240, 199, 1}, {240, 100, 1}, {349, 299, 1}, {350, 10, 2}, {100, 300, 2}};
  for (const auto& c : cases) {
    std::wstring errors;
    // std::to_string writes a double with six decimals, for example 239.000000, which is still a
    // valid JSON number.
    const auto widget = Read(R"({"components": [], "frame": {"x": 0, "y": 0, "width": )" + std::to_string(c.w) +
                                 R"(, "height": )" + std::to_string(c.h) + "}}",
                             errors);
    EXPECT_EQ(widget->WidgetSize(), c.size) << c.w << "x" << c.h;
  }
}

TEST(HudGroupComponent, AutomaticForegroundFollowsTheBackground) {
  auto box = std::make_shared<hud::test::BoxComponent_t>(Rect_t(0, 0, 1, 1));
  box->ColorStyle(hud::Component_t::ColorStyle_t::autoForeground);
  hud::GroupComponent_t group(Rect_t(0, 0, 1, 1), {box});
  // The marker equals neither possible foreground, so finding it on the box afterwards proves that
  // the group left the box alone.
  const Color_t black(0, 0, 0, 255), white(255, 255, 255, 255), marker(1, 2, 3, 4);
  // The group pushes its colour to the box just when the foreground changes. 200 gives black,
  // which it already was, so nothing is pushed; 20 turns it white and 210 black again, both
  // pushed; 220 stays black and is not.
  const struct {
    Color_t background;
    Color_t foreground;
    bool pushed;
  } steps[] = {{Color_t(200, 200, 200, 255), black, false},
               {Color_t(20, 20, 20, 255), white, true},
               {Color_t(210, 210, 210, 255), black, true},
               {Color_t(220, 220, 220, 255), black, false}};
  for (const auto& step : steps) {
    // Without this reset the colour pushed in an earlier step would hide a missing push in the
    // next.
    box->Color(marker);
    group.BackgroundColor(step.background);
    EXPECT_EQ(group.AutoForeground().ARGB(), step.foreground.ARGB());
    EXPECT_EQ(box->Color().ARGB(), step.pushed ? step.foreground.ARGB() : marker.ARGB());
  }
}

TEST(HudGroupComponent, IntervalMarkingsOfTheGroupsRange) {
  std::string markings;
  for (int i = 0; i < 5; ++i) {
    markings += std::string(i ? "," : "") + R"({"type": "text", "autoTextType": "intervalMarking"})";
  }
  // Five markings leave four gaps over the range 0 to 200, and 200 / 4 is 50. A `minInterval` of
  // 100 raises that to 100.
  for (const auto& [extra, interval] : {std::pair<std::string, double>{"", 50}, {R"("minInterval": 100,)", 100}}) {
    std::wstringstream errors;
    hud::GroupComponent_t group(ParseJson("{" + extra + R"("minValue": 0, "maxValue": 200, "components": [)" +
                                          markings + "]}"),
                                L"", errors);
    group.ValueDataMap({});
    EXPECT_EQ(group.IntervalData().interval, interval);
    unsigned index = 0;
    for (const auto& child : group.Children()) {
      // The cast is unchecked and holds because each component in the JSON above has the type
      // text.
      const auto& text = static_cast<const hud::TextComponent_t&>(*child);
      // Markings are numbered from 0 in the order of the file, and each one carries the same
      // interval data as its group.
      EXPECT_EQ(text.IntervalIndex(), index++);
      EXPECT_EQ(text.IntervalData().interval, interval);
      EXPECT_EQ(text.IntervalData().firstMarking, 0);
    }
  }
}

// Gives each drawing test its own graphics factory and a freshly written template folder.
class HudWidgetDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    hud::test::WriteTemplateFolder(folder.Path());
  }
  // The test body has ended by now, so its widgets and bitmaps are gone before the factory is
  // destroyed.
  void TearDown() override { hud::DestroyGraphicsFactory(); }
  tlx::test::TempFolder_t folder;
};

TEST_F(HudWidgetDrawing, ImagesLoadBesideTheGaugeAndFollowThePalette) {
  std::wstring errors;
  const std::wstring widgets = base::string::FromUtf8((folder.Path() / "Widgets").string()) + L"/";
  const auto widget = Read(R"({"frame": {"x": 0, "y": 0, "width": 30, "height": 6}, "components": [
      {"type": "image", "frame": {"x": 0, "y": 0, "width": 30, "height": 6}, "imagePath": "row.png",
       "colorStyle": "accent"}]})",
                           errors, widgets);
  EXPECT_EQ(errors, L"");
  const auto& image = static_cast<const hud::ImageComponent_t&>(*widget->Group().Children().front());
  // The path stays as the gauge file wrote it, without the folder, and is written back in the same
  // form.
  EXPECT_EQ(image.ImagePath(), L"row.png");
  EXPECT_EQ((*image.JsonRepresentation())["imagePath"], "row.png");
  // The accent is set after loading, so the image has to take its tint from the group's current
  // palette when it is drawn.
  widget->Group().AccentColor(Color_t(255, 0, 0, 255));
  auto bitmap = hud::GraphicsFactory().CreateBitmap(30, 6);
  // The render lock lives in the `if` and is released at its end, before the pixel lock is taken
  // on the same bitmap.
  if (auto render = bitmap->RenderLock()) widget->Draw(render->Renderer(), widget->Frame());
  auto pixels = bitmap->PixelLock();
  const Color_t drawn = pixels->ColorAt(3, 3);
  // The picture is 160 opaque: tinted red at that opacity (premultiplied 160 red).
  EXPECT_NEAR(drawn.r, 160, 1);
  EXPECT_EQ(drawn.g, 0);
  EXPECT_NEAR(drawn.a, 160, 1);
  // The left edge belongs to the gauge and the right one does not: with x 0 and width 30, a point
  // at x = 30 is already outside.
  EXPECT_TRUE(widget->OverlapsWithPoint({3, 3}));
  EXPECT_FALSE(widget->OverlapsWithPoint({-1, 3}));
  EXPECT_FALSE(widget->OverlapsWithPoint({30, 3}));
}

}  // namespace hud_widget_tests
