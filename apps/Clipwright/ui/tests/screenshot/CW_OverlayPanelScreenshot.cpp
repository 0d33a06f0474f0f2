// A smoke test on a real X server: the overlay panel for a project with a GPS track, on its
// templates tab (the project's template selected in its category), on its gauges tab (the
// single gauges of the first kind) and on its appearance tab (the accent swatches with the
// dock's colour selected); each window is saved
// as a PNG in the folder named by CW_SCREENSHOT_DIR for a person to look at. Run under
// xvfb-run (CTest does).
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "CW_GaugeManager.h"
#include "CW_OverlayOptionsViewController.h"
#include "CW_PlaybackFakes.h"
#include "CW_PlaybackViewController.h"
#include "GUI_CollectionView.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_WidgetDockFile.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_TelemetryTestSupport.h"
#include "TLX_Application.h"

namespace cw_overlay_panel_screenshot {

namespace fs = std::filesystem;

void Settle(int milliseconds) {
  bool done = false;
  QTimer::singleShot(milliseconds, [&] { done = true; });
  while (!done) QApplication::processEvents(QEventLoop::AllEvents, 50);
}

TEST(OverlayPanelScreenshot, TemplatesAndAppearanceTabs) {
  const char* output = std::getenv("CW_SCREENSHOT_DIR");
  ASSERT_TRUE(output) << "CW_SCREENSHOT_DIR names the folder of the PNGs";
  ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb")) << "needs an X server";
  fs::create_directories(output);
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  project_telemetry_support::TelemetryProjects_t projects("cw_overlay_shot_");
  auto project = projects.Project({projects.Record(10, *project_telemetry_support::Log(1600000000, 15), 0, "ride")});
  ASSERT_TRUE(project);

  cw_playback_fakes::FakeAppDelegate_t app;
  PlaybackViewController edit([] { return std::make_shared<cw_playback_fakes::FakePlayer_t>(); }, true);
  app.edit = &edit;
  app.editMode = true;
  edit.setMovieInfo(project);
  app.project = project;
  std::wstringstream errors;
  edit.setTelemetryOverlayWidgetDock(hud::FindAndMakeWidgetDock(L"Classic.cwt", errors), std::wstring(L"Classic.cwt"));

  GaugeManager::sharedManager().generateGauges();
  OverlayOptionsViewController& panel = OverlayOptionsViewController::sharedController();
  QWidget* view = panel.view();
  view->setWindowTitle(QStringLiteral("Clipwright overlay panel"));
  view->resize(780, 460);
  view->show();
  panel.segmentedControlClicked(OverlayOptionsViewController::kTemplatesTab);
  Settle(600);
  EXPECT_FALSE(panel.templatesCollectionView()->selectionIndexes().empty());
  EXPECT_TRUE(view->grab().toImage().save(QString::fromStdString((fs::path(output) / "overlay-panel-templates.png").string())));

  // The gauges tab on its first kind: the single gauges in their size rows.
  panel.segmentedControlClicked(OverlayOptionsViewController::kGaugesTab);
  Settle(600);
  EXPECT_FALSE(panel.largeGauges().empty() && panel.mediumGauges().empty() && panel.smallGauges().empty());
  EXPECT_TRUE(view->grab().toImage().save(QString::fromStdString((fs::path(output) / "overlay-panel-gauges.png").string())));

  panel.segmentedControlClicked(OverlayOptionsViewController::kAppearanceTab);
  Settle(600);
  EXPECT_FALSE(panel.colorsCollectionView()->selectionIndexes().empty());
  EXPECT_TRUE(
      view->grab().toImage().save(QString::fromStdString((fs::path(output) / "overlay-panel-appearance.png").string())));
  view->hide();
  app.project = nullptr;
  hud::DestroyGraphicsFactory();
}

}  // namespace cw_overlay_panel_screenshot
