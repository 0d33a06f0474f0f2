// The classic gauge: its kinds from the text rows, and which rows it draws for which
// values, paired from the last row up.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "BASE_Utf.h"
#include "GRAPHICS_Factory.h"
#include "HUD_ClassicWidget.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_GroupComponent.h"
#include "HUD_TemplateSamples.h"
#include "HUD_TestComponents.h"
#include "TLX_TestFolder.h"

namespace hud_classicwidget_tests {

namespace fs = std::filesystem;
using base::graphics::Rect_t;
using hud::ClassicWidget_t;
using T = hud::ValueDataType_t;

// Records the rows drawn: the top of every bitmap drawn (backgrounds at 0, 60, 120; icons
// 10 below) and the number of labels.
class RowRenderer_t : public hud::test::MatrixRenderer_t {
 public:
  // Sorts by width alone: a rectangle exactly 300 wide counts as a background, any other as an
  // icon, so test gauges must keep 300 for the row images. The top goes through the current
  // matrix, which makes the recorded y the place on the target and not one inside a component.
  void DrawBitmap(const graphics::BitmapIntf_t&, const Rect_t& rect) override {
    (rect.width == 300 ? backgrounds : icons).push_back(Map(rect.TopLeft()).y);
  }
  void DrawLabel(const graphics::LabelIntf_t&, const base::graphics::Point_t&) override { ++labels; }
  // Keeps all six matrix coefficients, so that shifts made for one component are undone before the
  // next one is recorded.
  void SaveState() override { saved.push_back({a, b, c, d, tx, ty}); }
  // Needs an earlier SaveState, since back() on an empty vector is undefined. The pop comes last
  // because m refers into the vector.
  void RestoreState() override {
    const auto& m = saved.back();
    a = m[0], b = m[1], c = m[2], d = m[3], tx = m[4], ty = m[5];
    saved.pop_back();
  }
  std::vector<std::array<double, 6>> saved;
  std::vector<double> backgrounds, icons;
  int labels = 0;
};

class HudClassicWidget : public ::testing::Test {
 protected:
  // The factory has to be in place before a test body runs, as Values takes its bitmaps from it.
  void SetUp() override {
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    hud::test::WriteTemplateFolder(folder.Path());
  }
  // Widgets and values are locals of the test bodies, so they are gone before the factory is
  // destroyed here.
  void TearDown() override { hud::DestroyGraphicsFactory(); }

  // Loads a gauge from JSON text by way of a real file, and expects the load to report no errors.
  // A further call in the same test overwrites that file.
  std::unique_ptr<ClassicWidget_t> Read(const std::string& text) {
    const fs::path path = folder.Path() / "Widgets" / "c.cwg";
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // widget opens it. A stream creates no directories, so Widgets must exist by now.
    std::ofstream(path) << text;
    std::wstringstream errors;
    auto widget = std::make_unique<ClassicWidget_t>(base::string::FromUtf8(path.string()), errors);
    EXPECT_EQ(errors.str(), L"");
    return widget;
  }

  // Gives each listed kind a number and an icon. Kinds left out get no entry in the map at all,
  // which is how the tests express "no value".
  static hud::ValueDataMap_t Values(std::initializer_list<T> kinds) {
    hud::ValueDataMap_t values;
    for (const T kind : kinds) {
      values[kind].Value(static_cast<int>(kind));
      values[kind].icon = hud::GraphicsFactory().CreateBitmap(4, 4);
    }
    return values;
  }

  // ValueData changes the widget, hence the cast. It is well defined only while the object itself
  // was not declared const, as with those from Read or CloneWidget. The values stay in the widget
  // afterwards, so KindOfText can be asked about the drawing just made.
  static RowRenderer_t Draw(const ClassicWidget_t& widget, const hud::ValueDataMap_t& values) {
    const_cast<ClassicWidget_t&>(widget).ValueData(hud::ValueData_t(), values);
    RowRenderer_t renderer;
    widget.Draw(renderer, widget.Frame());
    return renderer;
  }

  // Counts three children to a row and takes the second: row 2 is child 2 * 3 + 1 = 7. The row
  // must exist, as the iterator is advanced without a check.
  static T KindOfText(const ClassicWidget_t& widget, size_t row) {
    auto child = widget.Group().Children().begin();
    std::advance(child, row * 3 + 1);
    return (*child)->ValueDataType();
  }

  tlx::test::TempFolder_t folder;
};

TEST_F(HudClassicWidget, DrawsARowForEveryKindWithAValueFromTheLastRowUp) {
  const auto widget = Read(hud::test::cClassicGauge);
  EXPECT_EQ(widget->Kinds(), (ClassicWidget_t::Kinds_t{T::speed, T::heartRate, T::power}));

  // With speed and power present and heart rate absent, power takes the last row at 120 and speed
  // the one above at 60, while the row at 0 stays undrawn. Cadence and elevation are not kinds of
  // this gauge and add nothing.
  struct Case_t {
    std::initializer_list<T> values;
    std::vector<double> rows;
    std::vector<T> shown;  // kinds of the drawn rows' texts, top row first
  } const cases[] = {
      {{}, {}, {}},
      {{T::cadence, T::elevation}, {}, {}},
      {{T::heartRate, T::power}, {60, 120}, {T::heartRate, T::power}},
      {{T::speed, T::power}, {60, 120}, {T::speed, T::power}},
      {{T::speed}, {120}, {T::speed}},
      {{T::speed, T::heartRate, T::power, T::cadence}, {0, 60, 120}, {T::speed, T::heartRate, T::power}},
  };
  // One widget serves all cases, so leftovers of an earlier case would show: the row at 60 holds
  // heart rate in the third case and speed in the fourth.
  for (const Case_t& c : cases) {
    const RowRenderer_t drawn = Draw(*widget, Values(c.values));
    std::vector<double> rows = drawn.backgrounds;
    // The order of drawing is not under test, only the set of rows.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, c.rows);
    std::vector<double> icons = drawn.icons;
    std::sort(icons.begin(), icons.end());
    // Stops here on a mismatch, because the next loop indexes the icons by the number of rows.
    ASSERT_EQ(icons.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(icons[i], rows[i] + 10);
    EXPECT_EQ(drawn.labels, static_cast<int>(rows.size()));
    for (size_t i = 0; i < c.shown.size(); ++i) {
      // A top of 120 divided by the row height of 60 gives row 2.
      EXPECT_EQ(KindOfText(*widget, static_cast<size_t>(rows[i] / 60)), c.shown[i]);
    }
  }

  // A copy draws the same rows for the same values.
  const auto copy = widget->CloneWidget();
  // The clone comes back as a base pointer; the cast shows that it kept its class and gives access
  // to Kinds.
  auto* classicCopy = dynamic_cast<ClassicWidget_t*>(copy.get());
  ASSERT_NE(classicCopy, nullptr);
  EXPECT_EQ(classicCopy->Kinds(), widget->Kinds());
  EXPECT_EQ(Draw(*classicCopy, Values({T::power})).backgrounds, Draw(*widget, Values({T::power})).backgrounds);
}

TEST_F(HudClassicWidget, KindsCountOnceAndGenericTextsStillMakeRows) {
  // Four text rows: speed twice and one generic text; three icons, four backgrounds.
  const auto widget = Read(R"({"frame": {"x": 0, "y": 0, "width": 300, "height": 240}, "components": [
    {"type": "image", "frame": {"x": 0, "y": 0, "width": 300, "height": 60}, "imagePath": "row.png"},
    {"type": "text", "frame": {"x": 150, "y": 30, "width": 200, "height": 40}, "auxiliaryType": "speed"},
    {"type": "image", "frame": {"x": 0, "y": 60, "width": 300, "height": 60}, "imagePath": "row.png"},
    {"type": "text", "frame": {"x": 150, "y": 90, "width": 200, "height": 40}, "textValue": "plain"},
    {"type": "image", "frame": {"x": 10, "y": 70, "width": 40, "height": 40}, "autoImageType": "icon"},
    {"type": "image", "frame": {"x": 0, "y": 120, "width": 300, "height": 60}, "imagePath": "row.png"},
    {"type": "text", "frame": {"x": 150, "y": 150, "width": 200, "height": 40}, "auxiliaryType": "speed"},
    {"type": "image", "frame": {"x": 10, "y": 130, "width": 40, "height": 40}, "autoImageType": "icon"},
    {"type": "image", "frame": {"x": 0, "y": 180, "width": 300, "height": 60}, "imagePath": "row.png"},
    {"type": "text", "frame": {"x": 150, "y": 210, "width": 200, "height": 40}, "auxiliaryType": "cadence"},
    {"type": "image", "frame": {"x": 10, "y": 190, "width": 40, "height": 40}, "autoImageType": "icon"}
  ]})");
  // Neither the second speed text nor the generic one adds a kind, so four text rows give two
  // kinds.
  EXPECT_EQ(widget->Kinds(), (ClassicWidget_t::Kinds_t{T::speed, T::cadence}));
  const RowRenderer_t drawn = Draw(*widget, Values({T::speed, T::cadence}));
  // Two kinds: the last two backgrounds, texts and icons.
  std::vector<double> rows = drawn.backgrounds;
  std::sort(rows.begin(), rows.end());
  // Rows are matched from the end, so two kinds take the backgrounds at 120 and 180, and those at
  // 0 and 60 stay undrawn.
  EXPECT_EQ(rows, (std::vector<double>{120, 180}));
  EXPECT_EQ(KindOfText(*widget, 2), T::speed);
  EXPECT_EQ(drawn.labels, 2);
}

TEST_F(HudClassicWidget, BuiltInGaugeFileAndAMissingOne) {
  std::wstringstream errors;
  const ClassicWidget_t builtIn(errors);
  EXPECT_EQ(errors.str(), L"");
  EXPECT_FALSE(builtIn.Kinds().empty());
  EXPECT_EQ(ClassicWidget_t::ClassicWidgetFilePath().BaseExtension(), L"Classic.cwg");
  // Comparing addresses shows that repeated calls return a reference to the same path object.
  EXPECT_EQ(&ClassicWidget_t::ClassicWidgetFilePath(), &ClassicWidget_t::ClassicWidgetFilePath());

  const ClassicWidget_t missing(L"/nonexistent/Classic.cwg", errors);
  // A search from the end limited to position 0 can match only at the start, so this checks a
  // prefix and allows more text after it. It relies on the built-in gauge having left the shared
  // stream empty.
  EXPECT_EQ(errors.str().rfind(L"File not found: /nonexistent/Classic.cwg", 0), 0u);
  EXPECT_TRUE(missing.Kinds().empty());
  RowRenderer_t renderer;
  // A widget whose file was not found must still accept a draw call, and draws no background.
  missing.Draw(renderer, Rect_t(0, 0, 10, 10));
  EXPECT_TRUE(renderer.backgrounds.empty());
}

}  // namespace hud_classicwidget_tests
