// The designer's main window on a real X server, saved as a PNG for a person to look at:
// a built-in gauge opened through the delegate, the window titled with its file name,
// the colour wells and the value-type pop-up filled, the menus titled and the elements
// table listing the gauge's elements. With a second file, the window again in the middle
// of a drag: an element pressed and moved with the button down, the pointer's readout
// beside it.
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMouseEvent>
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
#include "DW_ElementsTableViewController.h"
#include "DW_RenderView.h"
#include "HUD_EditableWidget.h"
#include "HUD_GroupComponent.h"
#include "FND_Bundle.h"
#include "FND_UserDefaults.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "TLX_ProgramArguments.h"

int main(int argc, char** argv) {
  const std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, "dw_designer_screenshot",
      "usage: dw_designer_screenshot WINDOW.png [DRAG.png]\n"
      "Opens a built-in gauge in the gauge designer's main window on the X server and saves\n"
      "the window; with DRAG.png, saves it again while an element is dragged in the preview.\n"
      "Without a desktop: xvfb-run -a dw_designer_screenshot ...\n",
      1, 2);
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
  int dragColours = 0;
  int popUpItems = 0;
  int rows = 0;
  bool moved = false;
  bool titled = false;
  {
    ak::Application_t application(argc, argv);
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    fnd::UserDefaults_t defaults(settingsFolder.string(), "com.talvex.dialwright");
    ElementsTableViewController table;
    AppDelegate::Settings_t settings;
    settings.defaults = &defaults;
    settings.elementsTable = &table;
    settings.elementsTableView = table.elementsTable();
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
      rows = table.numberOfRows();
      const auto grab = [&](const std::string& path) {
        const QImage image = QGuiApplication::primaryScreen()->grabWindow(delegate.window()->winId()).toImage();
        std::set<QRgb> seen;
        for (int y = 0; y < image.height(); y += 2)
          for (int x = 0; x < image.width(); x += 2) seen.insert(image.pixel(x, y));
        return image.save(QString::fromStdString(path), "PNG") ? static_cast<int>(seen.size()) : 0;
      };
      const auto wait = [](int turns) {
        int tries = 0;
        QTimer poll;
        QEventLoop loop;
        QObject::connect(&poll, &QTimer::timeout, [&] {
          if (++tries >= turns) loop.quit();
        });
        poll.start(100);
        loop.exec();
      };
      wait(10);
      colours = grab(operands[0]);
      if (operands.size() > 1) {
        // Press in the middle of the gauge's first element (the topmost element there is
        // selected) and drag it 40 pixels right and 25 down.
        RenderView* preview = delegate.renderView();
        const auto first = preview->getWidget()->Group().Children().front()->Frame();
        const auto& frame = preview->renderFrame();
        const double scale = preview->scale();
        const QPointF start(frame.x + (first.x + first.width / 2) * scale, frame.y + (first.y + first.height / 2) * scale);
        const auto send = [&](QEvent::Type type, const QPointF& at, Qt::MouseButton button, Qt::MouseButtons buttons) {
          QMouseEvent event(type, at, preview->mapToGlobal(at), button, buttons, Qt::NoModifier);
          QApplication::sendEvent(preview, &event);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        const auto selected = preview->getWidget()->GetSelected();
        const auto before = selected.empty() ? first : selected.front()->Frame();
        for (int step = 1; step <= 5; ++step) {
          send(QEvent::MouseMove, start + QPointF(8 * step, 5 * step), Qt::NoButton, Qt::LeftButton);
        }
        moved = !selected.empty() && selected.front()->Frame().x == before.x + 40 / scale;
        wait(5);
        dragColours = grab(operands[1]);
        send(QEvent::MouseButtonRelease, start + QPointF(40, 25), Qt::LeftButton, Qt::NoButton);
      }
      win::SetDesktop(nullptr);
    }
    hud::DestroyGraphicsFactory();
  }
  std::filesystem::remove_all(settingsFolder, ignored);
  std::printf("colours: %d, value types: %d, titled: %s, rows: %d\n", colours, popUpItems, titled ? "yes" : "no", rows);
  const bool dragged = operands.size() < 2 || (moved && dragColours >= 16);
  if (operands.size() > 1) std::printf("drag colours: %d, moved: %s\n", dragColours, moved ? "yes" : "no");
  return colours >= 16 && popUpItems > 0 && titled && rows > 0 && dragged ? 0 : 1;
}
