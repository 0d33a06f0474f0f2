// Shows the waypoint symbol picker on a real X server (run under xvfb-run) as a sheet on a
// parent window, takes a screenshot while it is up, then chooses a symbol with the keyboard
// and checks the answer. The PNG is kept for a person to look at.
// Usage: gdb_symbol_picker_screenshot <output.png>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "GDB_WaypointSymbolPicker.h"
#include "TLX_ProgramArguments.h"

namespace {

struct Listener_t : gdb::SymbolPickerListener_t {
  bool selected = false;
  void waypointSymbolSelected(QObject*) override {
    selected = true;
    ak::Application_t::Terminate();
  }
  void waypointSymbolCancelled(QObject*) override { ak::Application_t::Terminate(); }
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, "gdb_symbol_picker_screenshot",
      "usage: gdb_symbol_picker_screenshot OUTPUT.png\n"
      "Shows the waypoint symbol picker on the X server, saves a screenshot of the screen as\n"
      "OUTPUT.png, then picks a symbol with the keyboard and checks the answer.\n"
      "Without a desktop: xvfb-run -a gdb_symbol_picker_screenshot ...\n",
      1, 1);
  if (!tlx::program::XServerNamed("gdb_symbol_picker_screenshot")) return 1;
  const QString output = QString::fromLocal8Bit(operands[0].c_str());
  ak::Application_t application(argc, argv);
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    std::fprintf(stderr, "not on an X server (platform %s)\n", qPrintable(QGuiApplication::platformName()));
    return 1;
  }
  QWidget parent;
  parent.setWindowTitle(QStringLiteral("Waypoint"));
  parent.resize(420, 360);
  parent.show();
  Listener_t listener;
  gdb::WaypointSymbolPicker_t picker(&listener, &parent, 25);
  picker.showWindow();

  // Waits until the sheet is drawn, grabs the screen, then moves one cell right and
  // presses Return.
  bool saved = false;
  int distinctColours = 0;
  int tries = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    ++tries;
    if (!picker.window()->isVisible()) return;
    QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    std::set<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 2) {
      for (int x = 0; x < shot.width(); x += 2) colours.insert(shot.pixel(x, y));
    }
    distinctColours = static_cast<int>(colours.size());
    if (distinctColours < 16 && tries < 200) return;  // not drawn yet
    poll.stop();
    QDir().mkpath(QFileInfo(output).absolutePath());
    saved = shot.save(output, "PNG");
    for (int key : {int(Qt::Key_Right), int(Qt::Key_Return)}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(picker.symbolMatrix(), &press);
    }
  });
  poll.start(100);
  application.Run();
  std::printf("symbol %d, screenshot %s (%d colours)\n", picker.symbol(), qPrintable(output), distinctColours);
  return listener.selected && picker.symbol() == 26 && saved && distinctColours >= 16 ? 0 : 1;
}
