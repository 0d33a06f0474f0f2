// The designer's main window on a real X server, saved as a PNG for a person to look at:
// a built-in gauge opened through the delegate, the window titled with its file name,
// the colour wells and the value-type pop-up filled and the menus titled.
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "AK_Desktop.h"
#include "DW_AppDelegate.h"
#include "DW_RenderView.h"
#include "FND_Bundle.h"
#include "FND_UserDefaults.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "TLX_ProgramArguments.h"

int main(int argc, char** argv) {
  const std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, "dw_designer_screenshot",
      "usage: dw_designer_screenshot WINDOW.png\n"
      "Opens a built-in gauge in the gauge designer's main window on the X server and saves\n"
      "the window. Without a desktop: xvfb-run -a dw_designer_screenshot ...\n",
      1, 1);
  if (!tlx::program::XServerNamed("dw_designer_screenshot")) return 1;
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(operands[0]).parent_path(), ignored);
  fnd::Bundle_t::SetMainInfoFileName("Dialwright-Info.plist");
  const std::string resources = fnd::Bundle_t::MainBundlePath();
  // Settings of this run only.
  const std::filesystem::path settingsFolder =
      std::filesystem::temp_directory_path() / ("dw-designer-screenshot-" + std::to_string(::getpid()));
  std::filesystem::create_directories(settingsFolder, ignored);
  int colours = 0;
  int popUpItems = 0;
  bool titled = false;
  {
    ak::Application_t application(argc, argv);
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    fnd::UserDefaults_t defaults(settingsFolder.string(), "com.talvex.dialwright");
    AppDelegate::Settings_t settings;
    settings.defaults = &defaults;
    {
      AppDelegate delegate(settings);
      ak::QtDesktop_t desktop(&delegate);
      win::SetDesktop(&desktop);
      delegate.awakeFromNib();
      delegate.window()->resize(1000, 720);
      delegate.window()->show();
      delegate.applicationDidFinishLaunching();
      delegate.openFileUrl(resources + "/Widgets/Speed.cwg");
      popUpItems = delegate.valueTypePopUpButton()->count();
      titled = delegate.window()->windowTitle() == "Speed.cwg";
      int tries = 0;
      QTimer poll;
      QEventLoop loop;
      QObject::connect(&poll, &QTimer::timeout, [&] {
        if (++tries < 10) return;
        const QImage image = QGuiApplication::primaryScreen()->grabWindow(delegate.window()->winId()).toImage();
        std::set<QRgb> seen;
        for (int y = 0; y < image.height(); y += 2)
          for (int x = 0; x < image.width(); x += 2) seen.insert(image.pixel(x, y));
        colours = image.save(QString::fromStdString(operands[0]), "PNG") ? static_cast<int>(seen.size()) : 0;
        loop.quit();
      });
      poll.start(100);
      loop.exec();
      win::SetDesktop(nullptr);
    }
    hud::DestroyGraphicsFactory();
  }
  std::filesystem::remove_all(settingsFolder, ignored);
  std::printf("colours: %d, value types: %d, titled: %s\n", colours, popUpItems, titled ? "yes" : "no");
  return colours >= 16 && popUpItems > 0 && titled ? 0 : 1;
}
