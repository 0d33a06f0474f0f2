// Shows a real message box on an X server (run under xvfb-run), takes a screenshot of the
// screen while it is up, presses its default button and checks the answer. The PNG is kept
// for a person to look at. Usage: appkit_screenshot <output.png>
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "AK_Alert.h"
#include "AK_Application.h"
#include "TLX_ProgramArguments.h"

int main(int argc, char** argv) {
  const std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, "appkit_screenshot",
      "usage: appkit_screenshot OUTPUT.png\n"
      "Shows a message box on the X server, saves a screenshot of the screen as OUTPUT.png, presses\n"
      "the box's default button and checks the answer. Without a desktop: xvfb-run -a appkit_screenshot ...\n",
      1, 1);
  if (!tlx::program::XServerNamed("appkit_screenshot")) return 1;
  const QString output = QString::fromLocal8Bit(operands[0].c_str());
  ak::Application_t application(argc, argv);
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    std::fprintf(stderr, "not on an X server (platform %s)\n", qPrintable(QGuiApplication::platformName()));
    return 1;
  }
  auto alert = ak::Alert_t::Make();
  alert->setMessageText(L"Delete the clip \u201cRide 12\u201d?");
  alert->setInformativeText(L"The clip is removed from the library; the movie file stays where it is.");
  alert->setAlertStyle(ak::AlertStyle_t::Critical);
  alert->addButtonWithTitle(L"Delete");
  alert->addButtonWithTitle(L"Cancel");

  // Waits until the box is on the screen (a loaded machine takes its time to map it), then
  // grabs the whole screen and presses the default button.
  bool saved = false;
  int distinctColours = 0;
  int tries = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    ++tries;
    QWidget* box = alert->window();
    if (!box || !box->isVisible()) return;
    QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    std::set<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 3) {
      for (int x = 0; x < shot.width(); x += 3) colours.insert(shot.pixel(x, y));
    }
    distinctColours = static_cast<int>(colours.size());
    if (distinctColours < 4 && tries < 200) return;  // not drawn yet
    poll.stop();
    QDir().mkpath(QFileInfo(output).absolutePath());
    saved = shot.save(output, "PNG");
    auto* messageBox = qobject_cast<QMessageBox*>(box);
    if (messageBox && messageBox->defaultButton()) messageBox->defaultButton()->click();
  });
  poll.start(100);
  const long code = alert->runModal();
  std::printf("answer %ld, screenshot %s (%d colours)\n", code, qPrintable(output), distinctColours);
  if (code != ak::kAlertFirstButtonReturn || !saved || distinctColours < 4) return 1;
  return 0;
}
