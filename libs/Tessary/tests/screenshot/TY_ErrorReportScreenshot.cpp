// Shows the error report window on a real X server (run under xvfb-run): a version check
// against a loopback update service that offers nothing newer, the report window of a
// titled report with an address and a description typed in, and a screenshot while it is
// up. The PNG is kept for a person to look at; the report is declined, so nothing is sent.
// Usage: ty_error_report_screenshot <output.png>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "TLX_HttpServer.h"
#include "TLX_ProgramArguments.h"
#include "TY_ErrorReportController.h"
#include "UPD_TestSupport.h"
#include "WIN_RegKey.h"
#include "WIN_RegValue.h"

int main(int argc, char** argv) {
  const std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, "ty_error_report_screenshot",
      "usage: ty_error_report_screenshot OUTPUT.png\n"
      "Checks the version against a local stand-in of the update service, shows the error\n"
      "report window on the X server and saves a screenshot of the screen as OUTPUT.png.\n"
      "Without a desktop: xvfb-run -a ty_error_report_screenshot ...\n",
      1, 1);
  if (!tlx::program::XServerNamed("ty_error_report_screenshot")) return 1;
  const QString output = QString::fromLocal8Bit(operands[0].c_str());
  ak::Application_t application(argc, argv);
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    std::fprintf(stderr, "not on an X server (platform %s)\n", qPrintable(QGuiApplication::platformName()));
    return 1;
  }
  tlx::test::HttpServer_t server([](const tlx::test::HttpRequest_t&) {
    return tlx::test::HttpReply_t(200, updtest::PcResponses(updtest::PcResponse("006-A0000-00", "")));
  });
  win::reg_detail::Stored_t<std::wstring>::Write(win::SettingsKey(), L"UpdateWebServer", L"127.0.0.1");
  win::reg_detail::Stored_t<unsigned int>::Write(win::SettingsKey(), L"UpdateServerPort",
                                                 static_cast<unsigned int>(server.Port()));

  TYErrorReportController controller(L"Export failed -- AVFoundationErrorDomain (-11800)",
                                     L"The export of the movie failed.", L"ExportStep: writing frames");
  const bool verified = controller.isVersionVerifiable();
  QDialog* window = controller.window();
  controller.userEmail()->setText(QStringLiteral("rider@example.org"));
  controller.userDescription()->setPlainText(
      QStringLiteral("I exported the ride of Sunday with the speed gauge; the export stopped at 40 %."));
  window->show();

  bool saved = false;
  int distinctColours = 0;
  int tries = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    ++tries;
    if (tries > 300) ak::Application_t::Terminate(1);
    if (!window->isVisible()) return;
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
    controller.onClickDonotReport();
    ak::Application_t::Terminate(0);
  });
  poll.start(100);
  const int code = application.Run();
  win::SettingsKey().Delete(L"UpdateWebServer");
  win::SettingsKey().Delete(L"UpdateServerPort");
  std::printf("screenshot %s (%d colours)\n", qPrintable(output), distinctColours);
  return code == 0 && verified && saved && distinctColours >= 16 ? 0 : 1;
}
