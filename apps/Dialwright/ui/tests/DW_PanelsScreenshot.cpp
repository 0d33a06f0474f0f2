// The designer's element panels on a real X server, saved as PNGs for a person to look at:
// a built-in gauge opened in the main window with a text row of the elements list selected
// and expanded, then the interval row expanded with a marking selected and its popover
// open over the list.
#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "AK_Desktop.h"
#include "AK_Popover.h"
#include "DW_AppDelegate.h"
#include "DW_ElementsTableViewController.h"
#include "DW_IntervalElementViewController.h"
#include "FND_Bundle.h"
#include "FND_UserDefaults.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "TLX_ProgramArguments.h"

// Builds the designer's delegate and elements table by hand, with settings in a scratch folder,
// then steps through the two panels while the event loop runs between steps. Each stage selects a
// row, waits, grabs pixels through the primary screen, saves them and counts the colours. The two
// flags and two counts are declared outside the application's block, so they outlive it and decide
// the exit code: 0 needs both flags set and at least 16 colours in each picture.
int main(int argc, char** argv) {
  const std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, "dw_panels_screenshot",
      "usage: dw_panels_screenshot TEXT.png POPOVER.png\n"
      "Opens a built-in gauge in the gauge designer's main window on the X server and saves\n"
      "the window with a text row expanded, then the screen with the interval popover open.\n"
      "Without a desktop: xvfb-run -a dw_panels_screenshot ...\n",
      2, 2);
  if (!tlx::program::XServerNamed("dw_panels_screenshot")) return 1;
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(operands[0]).parent_path(), ignored);
  fnd::Bundle_t::SetMainInfoFileName("Dialwright-Info.plist");
  const std::string resources = fnd::Bundle_t::MainBundlePath();
  // The process id in the name gives runs going on at the same time a folder each.
  const std::filesystem::path settingsFolder =
      std::filesystem::temp_directory_path() / ("dw-panels-screenshot-" + std::to_string(::getpid()));
  std::filesystem::create_directories(settingsFolder, ignored);
  int textColours = 0;
  int popoverColours = 0;
  bool textExpanded = false;
  bool popoverShown = false;
  {
    // Declared first in the block and so destroyed last: the table and the window are widgets,
    // which need a living application.
    ak::Application_t application(argc, argv);
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    fnd::UserDefaults_t defaults(settingsFolder.string(), "com.talvex.dialwright");
    ElementsTableViewController table;
    AppDelegate::Settings_t settings;
    settings.defaults = &defaults;
    settings.elementsTable = &table;
    settings.elementsTableView = table.elementsTable();
    {
      // The inner block ends the delegate and the desktop before the graphics factory is
      // destroyed, and before the table and defaults that the settings only point to.
      AppDelegate delegate(settings);
      ak::QtDesktop_t desktop(&delegate);
      win::SetDesktop(&desktop);
      delegate.awakeFromNib();
      delegate.window()->resize(1100, 860);
      delegate.window()->move(20, 20);
      delegate.window()->show();
      delegate.openFileUrl(resources + "/Widgets/Speed.cwg");
      // Runs a nested event loop for about turns x 100 ms, so wait(5) is half a second. Paints and
      // timers are handled meanwhile, which a plain sleep would hold up.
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
      // Looks at every second pixel of every second row, a quarter of the picture. A window of one
      // flat colour counts as 1, far below the 16 asked for at the end.
      const auto count = [](const QImage& image) {
        std::set<QRgb> seen;
        for (int y = 0; y < image.height(); y += 2)
          for (int x = 0; x < image.width(); x += 2) seen.insert(image.pixel(x, y));
        return static_cast<int>(seen.size());
      };
      // Gives the first row of that kind, or -1, which callers must rule out before using it as an
      // index.
      const auto rowOf = [&](const std::string& kind) {
        for (int row = 0; row < table.numberOfRows(); ++row)
          if (table.elements().at(static_cast<size_t>(row)) == kind) return row;
        return -1;
      };
      wait(5);
      const int textRow = rowOf("text");
      if (textRow >= 0) {
        table.selectRowExtendingSelection(textRow);
        textExpanded = table.tableSelectedRow() == textRow;
      }
      wait(8);
      QImage window = QGuiApplication::primaryScreen()->grabWindow(delegate.window()->winId()).toImage();
      // The count is taken only after a successful save, so an unwritable output leaves 0 and
      // fails the run.
      if (window.save(QString::fromStdString(operands[0]), "PNG")) textColours = count(window);

      const int intervalRow = rowOf("interval");
      if (intervalRow >= 0) {
        table.selectRowExtendingSelection(intervalRow);
        wait(5);
        // The controllers are indexed by the same row as the elements. A controller of another
        // type gives null, the popover steps are skipped and the exit code is 1.
        auto* panel = dynamic_cast<IntervalElementViewController*>(
            table.rowViewControllers().at(static_cast<size_t>(intervalRow)).get());
        if (panel) {
          table.elementsTable()->scrollTo(table.elementsTable()->model()->index(intervalRow, 0),
                                          QAbstractItemView::PositionAtTop);
          panel->intervalsTableView()->selectRow(2);
          wait(3);
          panel->editPopoverButtonClicked();
          wait(8);
          popoverShown = panel->intervalPopover().isShown();
        }
      }
      // The popover is a window of its own: the screen holds both.
      const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
      if (screen.save(QString::fromStdString(operands[1]), "PNG")) popoverColours = count(screen);
      // The desktop was registered by address and is a local of this block, so it is withdrawn
      // before it goes.
      win::SetDesktop(nullptr);
    }
    hud::DestroyGraphicsFactory();
  }
  // Comes after the block, when the defaults object using the folder is gone. A failure here does
  // not change the exit code.
  std::filesystem::remove_all(settingsFolder, ignored);
  std::printf("text row expanded: %s, colours: %d; popover shown: %s, colours: %d\n", textExpanded ? "yes" : "no",
              textColours, popoverShown ? "yes" : "no", popoverColours);
  return textExpanded && popoverShown && textColours >= 16 && popoverColours >= 16 ? 0 : 1;
}
