// The titles panel with three titles, the second one being edited, on a real X server,
// saved as a PNG file for a person to look at.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "CW_PanelPlayer.h"
#include "CW_PlaybackFakes.h"
#include "CW_ScreenshotSupport.h"
#include "CW_TitleOptionsViewController.h"
#include "CW_TitleOptionsViewControllerViews.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_TitleWidget.h"
#include "HUD_TitlesManager.h"
#include "HUD_WidgetDock.h"
#include "PROJECT_ProjectInfo.h"
#include "TLX_ProgramArguments.h"

namespace cw_titles_panel_screenshot {

// A player that stands still at time zero and ignores each change asked of it. Its one working
// part is movieView(), which hands the panel whatever main put in movie.
class Player_t : public cw::PanelPlayerIntf_t {
 public:
  av::Time_t playerCurrentTime() const override { return av::gcTimeZero; }
  void setMovieTime(av::Time_t, bool) override {}
  void setMovieOfProject(ProjectInfo&) override {}
  void movieTrackDidChange() override {}
  void refreshTelemetryOverlayData() override {}
  cw::MovieViewIntf_t* movieView() const override { return movie; }
  // Not owned. main points it at a view declared before the player, so the view outlives it.
  cw::MovieViewIntf_t* movie = nullptr;
};

}  // namespace cw_titles_panel_screenshot

int main(int argc, char** argv) {
  const std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, "cw_titles_panel_screenshot",
      "usage: cw_titles_panel_screenshot OUTPUT.png\n"
      "Shows the titles panel with three titles on the X server and saves the window as OUTPUT.png.\n"
      "Without a desktop: xvfb-run -a ...\n",
      1, 1);
  if (!tlx::program::XServerNamed("cw_titles_panel_screenshot")) return 1;
  const QString output = QString::fromLocal8Bit(operands[0].c_str());
  // Declared outside the block, since it decides the exit status after the application is gone.
  bool saved = false;
  {
    ak::Application_t application(argc, argv);
    if (!cw_screenshot_support::OnXServer()) return 1;
    // The factory is set up before the first title widget is made and destroyed after the inner
    // block, when the panel and the widgets are gone.
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    {
      cw_playback_fakes::FakeAppDelegate_t app;
      cw_playback_fakes::FakeMovieView_t movieView;
      movieView.titles = std::make_shared<hud::WidgetDock_t>();
      cw_titles_panel_screenshot::Player_t player;
      player.movie = &movieView;
      app.project = ProjectInfo::init();
      // Times are start, duration and fade. The second title runs from 42.5 to 52.5, well before
      // the third at 95, so no two overlap.
      struct {
        const wchar_t* text;
        const wchar_t* family;
        double start, duration, fade;
      } titles[] = {{L"Morning ride", L"DejaVu Sans", 0, 5, 1},
                    {L"The long climb", L"Arial", 42.5, 10, 1.5},  // the default family, drawn by its alias
                    {L"Summit", L"DejaVu Serif", 95, 5, 0.5}};
      for (const auto& t : titles) {
        const hud::TitleDescription_t description(t.text, t.family, 36,
                                                  base::graphics::Color_t(255, 214, 0, 255),
                                                  base::graphics::HorizontalAlignment_t::center,
                                                  {t.start, t.duration, t.fade});
        // The dock is passed by reference, so movieView.titles has to be filled before this loop.
        app.project->titlesManager().AddTitleWidget(*movieView.titles,
                                                    std::make_shared<hud::TitleWidget_t>(description));
      }
      TitleOptionsViewController panel(player);
      QWidget* view = panel.view();
      view->setWindowTitle("Titles");
      view->resize(900, 260);
      // The table needs its rows before one can be selected. Rows count from zero, so row 1 is
      // "The long climb".
      panel.refreshTitlesTable();
      panel.views().mTitlesTable->selectRow(1);
      view->show();
      // The timer can fire only once exec() runs. The 800 ms leave the window time to be mapped
      // and painted, because the grab reads what is on the screen.
      QTimer::singleShot(800, [&] {
        QImage image = QGuiApplication::primaryScreen()->grabWindow(view->winId()).toImage();
        // QImage::save does not create folders, so a missing parent folder would make it fail.
        QDir().mkpath(QFileInfo(output).absolutePath());
        saved = image.save(output, "PNG");
        QCoreApplication::exit(0);
      });
      QApplication::exec();
      // The dock and the project are let go here, while the graphics factory still exists.
      movieView.titles.reset();
      app.project.reset();
    }
    hud::DestroyGraphicsFactory();
  }
  std::printf("screenshot %s\n", qPrintable(output));
  // The line above is printed either way; the exit status tells whether the PNG was written.
  return saved ? 0 : 1;
}
