// Shows the usage-analytics consent question on a real X server (run under xvfb-run) and
// saves a screenshot while it is up. The PNG is kept for a person to look at; the question
// is then answered "Allow" in a settings folder of the program's own, so nothing is sent.
// Usage: ty_analytics_consent_screenshot <output.png>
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

#include "AK_Application.h"
#include "TLX_AlertDriver.h"
#include "TLX_ProgramArguments.h"
#include "TY_AnalyticsReporter.h"

int main(int argc, char** argv) {
  const std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, "ty_analytics_consent_screenshot",
      "usage: ty_analytics_consent_screenshot OUTPUT.png\n"
      "Shows the usage-analytics consent question on the X server and saves a screenshot of\n"
      "the screen as OUTPUT.png; the question is then answered \"Allow\".\n"
      "Without a desktop: xvfb-run -a ty_analytics_consent_screenshot ...\n",
      1, 1);
  if (!tlx::program::XServerNamed("ty_analytics_consent_screenshot")) return 1;
  if (tlx::program::PrivateHome("ty_analytics_consent_screenshot").empty()) return 1;
  const QString output = QString::fromLocal8Bit(operands[0].c_str());
  ak::Application_t application(argc, argv);
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    std::fprintf(stderr, "not on an X server (platform %s)\n", qPrintable(QGuiApplication::platformName()));
    return 1;
  }
  bool saved = false;
  int tries = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    ++tries;
    QMessageBox* box = tlx::test::VisibleMessageBox();
    if (tries > 300) {
      if (box) box->buttons().front()->click();
      poll.stop();
      return;
    }
    if (!box) return;
    QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    std::set<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 2) {
      for (int x = 0; x < shot.width(); x += 2) colours.insert(shot.pixel(x, y));
    }
    if (colours.size() < 16 && tries < 200) return;  // not drawn yet
    poll.stop();
    QDir().mkpath(QFileInfo(output).absolutePath());
    saved = shot.save(output, "PNG");
    box->buttons().front()->click();
  });
  QTimer::singleShot(0, [&] {
    poll.start(20);
    TYAnalyticsReporter::sharedInstance().displayNonBetaOptMessage();
    ak::Application_t::Terminate(saved ? 0 : 1);
  });
  const int code = application.Run();
  if (!saved) std::fprintf(stderr, "no screenshot saved\n");
  return saved ? code : 1;
}
