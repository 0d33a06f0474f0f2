// The live preview widget: loading files, the simulator controls and what they hand on,
// the colour wells, the view's size in its scroll area, and drawing only to the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>

#include <algorithm>
#include <memory>
#include <string>

#include "BASE_String.h"
#include "DW_Controls.h"
#include "DW_DemoValues.h"
#include "DW_Notifications.h"
#include "DW_RecordingDelegate.h"
#include "DW_RenderView.h"
#include "DW_UiTestSupport.h"
#include "GDB_Track.h"
#include "HUD_EditableWidget.h"
#include "HUD_GroupComponent.h"
#include "HUD_WidgetDock.h"
#include "MEASUREMENT_Units.h"
#include "NOTIFICATION_Center.h"
#include "TLX_TestFolder.h"

namespace dw_render_view_test {

constexpr auto cTrackTime = static_cast<hud::ValueDataType_t>(23);

double TrackStart() {
  app::DemoValueDataMap({}, false, measurement::Units());
  return static_cast<double>(app::DemoTrack()->StartTime().Value().Seconds());
}

// A preview with its simulator controls, as the main window wires them.
class RenderViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mView = std::make_unique<RenderView>();
    mSender = mView.get();
    mView->setValueTextField(&mValue);
    mView->setSlider(&mSlider);
    mView->setMinValueTextField(&mMin);
    mView->setMaxValueTextField(&mMax);
    mView->setBackgroundColorWell(&mBackground);
    mView->setAccentColorWell(&mAccent);
    mView->setAccent2ColorWell(&mAccent2);
    notification::DefaultCenter().AddObserver(cRenderViewSimulatorDidChangeNotification, this,
                                              [this](const auto& info) {
                                                EXPECT_EQ(info->Sender(), mSender);
                                                ++mPosts;
                                              });
  }
  void TearDown() override { notification::DefaultCenter().RemoveObserver(this); }

  std::string File(const std::string& name, const std::string& content) {
    return dw_test::WriteFile((mFolder.Path() / name).string(), content);
  }
  std::string BuiltIn(const char* name) { return std::string(getenv("TLX_BUNDLE_PATH")) + "/" + name; }
  void SetRange(const char* minimum, const char* maximum, const char* value) {
    mMin.setText(minimum);
    mMax.setText(maximum);
    mValue.setText(value);
    mView->minValueChanged();
  }
  double Value(hud::ValueDataType_t type) const { return mView->demoValues().at(type).value.value(); }

  tlx::test::TempFolder_t mFolder;
  dw_test::RecordingDelegate_t mDelegate;
  QLineEdit mValue, mMin, mMax;
  FloatSlider mSlider;
  ColorWell mBackground, mAccent, mAccent2;
  std::unique_ptr<RenderView> mView;
  RenderView* mSender = nullptr;
  int mPosts = 0;
};

TEST_F(RenderViewTest, LoadingShowsTheContentAndReportsToTheDelegate) {
  mView->loadFile(File("g.cwg", dw_test::cGaugeWithText));
  EXPECT_TRUE(mView->isWidget());
  EXPECT_FALSE(mView->isWidgetDock());
  ASSERT_NE(mView->getWidget(), nullptr);
  EXPECT_EQ(mView->getHudView(), mView->getWidget());
  ASSERT_FALSE(mDelegate.calls.empty());
  EXPECT_EQ(mDelegate.calls.front(), "closeErrorPopover");
  // The three wells apply, and each tells the delegate, in this order.
  const std::vector<std::string> tail(mDelegate.calls.end() - 3, mDelegate.calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"updateBackgroundColorWellDefault", "updateAccentColorWellDefault",
                                            "updateAccent2ColorWellDefault"}));
  EXPECT_TRUE(ColorWell::showsAlpha());

  // A file that loads with messages is shown, and the messages are displayed.
  mDelegate.calls.clear();
  mView->loadFile((mFolder.Path() / "missing.cwg").string());
  EXPECT_TRUE(mView->isWidget());
  ASSERT_FALSE(mDelegate.calls.empty());
  EXPECT_EQ(mDelegate.calls.front().rfind("displayErrorMessage:", 0), 0u);
  EXPECT_NE(mDelegate.calls.front().find("File not found: "), std::string::npos);

  // A template.
  mView->loadFile(File("t.cwt", dw_test::cTemplateWithGauge));
  EXPECT_TRUE(mView->isWidgetDock());
  EXPECT_EQ(mView->getWidget(), nullptr);
  EXPECT_NE(mView->getHudView(), nullptr);
  EXPECT_TRUE(mView->supportedValueTypeTitles().empty());

  // A second file that fails clears the first.
  mView->loadFile(File("x.txt", "{}"));
  EXPECT_EQ(mView->getHudView(), nullptr);
  EXPECT_FALSE(mView->isWidget() || mView->isWidgetDock());
}

TEST_F(RenderViewTest, TheSliderAndTheFieldsFeedTheDemonstrationValues) {
  mView->loadFile(File("g.cwg", dw_test::cGaugeWithText));
  SetRange("0", "10", "5");
  EXPECT_DOUBLE_EQ(mSlider.minValue(), 0);
  EXPECT_DOUBLE_EQ(mSlider.maxValue(), 10);
  EXPECT_DOUBLE_EQ(mSlider.doubleValue(), 5);
  EXPECT_DOUBLE_EQ(Value(hud::ValueDataType_t::speed), 5);
  EXPECT_DOUBLE_EQ(Value(cTrackTime), TrackStart() + 4);

  // The field's number, not the slider's position, is what the gauges receive.
  mValue.setText("15");
  mView->valueChanged();
  EXPECT_DOUBLE_EQ(mSlider.doubleValue(), 10);
  EXPECT_DOUBLE_EQ(Value(hud::ValueDataType_t::speed), 15);
  EXPECT_DOUBLE_EQ(Value(cTrackTime), TrackStart() + 12);

  // Moving the slider copies its value into the field.
  mSlider.setValue(250);
  EXPECT_EQ(mValue.text(), "2.5");
  EXPECT_DOUBLE_EQ(Value(hud::ValueDataType_t::speed), 2.5);

  // A range field moves the slider's limits and keeps the field's number.
  mMax.setText("20");
  mView->maxValueChanged();
  EXPECT_DOUBLE_EQ(mSlider.maxValue(), 20);
  EXPECT_EQ(mValue.text(), "2.5");
  EXPECT_DOUBLE_EQ(Value(hud::ValueDataType_t::speed), 2.5);

  // An empty range: the fraction is 0, and a zero pace draws without fault.
  mView->setValueType(static_cast<int>(hud::ValueDataType_t::pace));
  SetRange("3", "3", "0");
  EXPECT_DOUBLE_EQ(Value(cTrackTime), TrackStart());
  QWidget window;
  mView->setParent(&window);
  window.resize(300, 200);
  mView->resize(300, 200);
  window.show();
  mView->repaint();
  mView->setParent(nullptr);
}

TEST_F(RenderViewTest, EveryRecomputationIsAnnouncedExceptWhileAFileLoads) {
  mPosts = 0;
  mView->unitChanged();  // nothing loaded: only kind 23, still announced
  EXPECT_EQ(mPosts, 1);
  EXPECT_TRUE(mView->demoValues().count(cTrackTime));
  notification::DefaultCenter().PostNotification(cGaugeComponentSelectedNotification,
                                                 std::make_shared<notification::Info_t>(nullptr));
  EXPECT_EQ(mPosts, 2);
  mDelegate.loading = true;
  mView->loadFile(File("g.cwg", dw_test::cGaugeWithText));
  mView->unitChanged();
  EXPECT_EQ(mPosts, 2);
}

TEST_F(RenderViewTest, TheWellsColoursReachTheGaugeOrTheTemplateWithTheirOpacity) {
  QColor half(10, 20, 30);
  half.setAlphaF(0.5);
  // Nothing loaded: the delegate is told all the same.
  mBackground.chooseColor(half);
  EXPECT_EQ(mDelegate.calls.back(), "updateBackgroundColorWellDefault");

  mView->loadFile(File("g.cwg", dw_test::cGaugeWithText));
  mAccent.chooseColor(half);
  const auto& group = mView->getWidget()->Group();
  EXPECT_EQ(group.BackgroundColor().a, 127);
  EXPECT_EQ(group.AccentColor().a, 127);
  EXPECT_EQ(group.AccentColor().r, 10);
  EXPECT_EQ(mDelegate.calls.back(), "updateAccentColorWellDefault");

  mView->loadFile(File("t.cwt", dw_test::cTemplateWithGauge));
  auto* dock = dynamic_cast<hud::WidgetDock_t*>(mView->getHudView());
  ASSERT_NE(dock, nullptr);
  EXPECT_EQ(dock->WidgetBackgroundColor().a, 127);
  mAccent2.chooseColor(QColor(1, 2, 3, 255));
  EXPECT_EQ(dock->WidgetAccent2Color().b, 3);
  EXPECT_EQ(mDelegate.calls.back(), "updateAccent2ColorWellDefault");
}

TEST_F(RenderViewTest, ALargeViewWidensTheScrollAreaOnlyWithoutScaling) {
  QScrollArea area;
  area.resize(320, 220);
  area.setWidget(mView.release());
  auto* view = static_cast<RenderView*>(area.widget());
  area.show();
  view->setParentScrollView(&area);
  const QSize viewport = area.viewport()->size();
  view->loadFile(File("big.cwg", R"({"frame": {"x": 0, "y": 0, "width": 1920, "height": 1080}, "components": []})"));
  EXPECT_EQ(view->size(), QSize(1920, 1080));
  view->setScaleToFit(true);
  EXPECT_EQ(view->size(), area.viewport()->size());
  EXPECT_DOUBLE_EQ(view->scale(), std::min(viewport.width() / 1920.0, viewport.height() / 1080.0));
  view->setScaleToFit(false);
  view->loadFile(File("small.cwg", dw_test::cEmptyGauge));
  EXPECT_EQ(view->size(), area.viewport()->size());
  view->setParentScrollView(nullptr);
  mView.reset(static_cast<RenderView*>(area.takeWidget()));
}

TEST_F(RenderViewTest, OnlyTheScreenIsDrawnInto) {
  mView->loadFile(BuiltIn("Widgets/Speed.cwg"));
  mView->resize(400, 400);
  // An image made of the view stays empty.
  QImage offscreen(400, 400, QImage::Format_ARGB32_Premultiplied);
  offscreen.fill(Qt::transparent);
  // Without the window's background, which Qt fills itself: what the view paints.
  mView->render(&offscreen, QPoint(), QRegion(), QWidget::DrawChildren);
  const auto opaque = [](const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) != 0;
    return n;
  };
  EXPECT_EQ(opaque(offscreen), 0);
  EXPECT_EQ(mView->renderFrame().width, 0);
  // Shown on the screen, the gauge draws at its place.
  mView->show();
  mView->repaint();
  QApplication::processEvents();
  EXPECT_DOUBLE_EQ(mView->renderFrame().width, 340);
  EXPECT_DOUBLE_EQ(mView->renderFrame().x, 30);
  const QImage screen = QGuiApplication::primaryScreen()->grabWindow(mView->winId()).toImage();
  EXPECT_GT(opaque(screen.copy(30, 30, 340, 340)), 0);
  // Also while shown, an image made of the view stays empty.
  offscreen.fill(Qt::transparent);
  mView->render(&offscreen, QPoint(), QRegion(), QWidget::DrawChildren);
  EXPECT_EQ(opaque(offscreen), 0);
}

TEST_F(RenderViewTest, AnEditAnnouncedByThePanelsIsRedrawn) {
  mView->loadFile(BuiltIn("Widgets/Speed.cwg"));
  mView->setValueType(static_cast<int>(hud::ValueDataType_t::speed));
  SetRange("0", "100", "60");
  mView->resize(400, 400);
  mView->show();
  mView->repaint();
  QApplication::processEvents();
  const auto green = [this] {
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(mView->winId()).toImage();
    int n = 0;
    for (int y = 0; y < screen.height(); ++y)
      for (int x = 0; x < screen.width(); ++x) n += screen.pixel(x, y) == qRgb(0, 255, 0);
    return n;
  };
  EXPECT_EQ(green(), 0);
  // A panel changes the gauge in place and announces it; the preview draws it anew.
  mView->getWidget()->Group().AccentColor(base::graphics::Color_t(0, 255, 0, 255));
  notification::DefaultCenter().PostNotification(cGaugeValuesDidChangeNotification,
                                                 std::make_shared<notification::Info_t>(nullptr));
  QApplication::processEvents();
  EXPECT_GT(green(), 20);
}

}  // namespace dw_render_view_test
