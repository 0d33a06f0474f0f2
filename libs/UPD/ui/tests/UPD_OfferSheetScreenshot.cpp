// Shows the update offer on a real X server (run under xvfb-run): a check against a
// loopback update service that offers a newer build, the offer sheet on a parent window,
// a screenshot while it is up. The PNG is kept for a person to look at.
// Usage: upd_offer_sheet_screenshot <output.png>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "TLX_HttpServer.h"
#include "TLX_ProgramArguments.h"
#include "UPD_AutoUpdateController.h"
#include "UPD_TestSupport.h"
#include "WIN_RegKey.h"
#include "WIN_RegValue.h"

// Points the update settings at an in-process HTTP server, starts a check through the controller
// and lets a timer poll until the sheet is visible and painted. The timer callback takes the
// screenshot and ends the event loop, and the code after the loop removes the settings and turns
// the results into the exit code. The settings must be written before the check starts. The early
// exits come before those writes, so they leave no settings behind.
int main(int argc, char** argv) {
  const std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, "upd_offer_sheet_screenshot",
      "usage: upd_offer_sheet_screenshot OUTPUT.png\n"
      "Runs an update check against a local stand-in of the update service, shows the offer\n"
      "sheet on the X server and saves a screenshot of the screen as OUTPUT.png.\n"
      "Without a desktop: xvfb-run -a upd_offer_sheet_screenshot ...\n",
      1, 1);
  if (!tlx::program::XServerNamed("upd_offer_sheet_screenshot")) return 1;
  const QString output = QString::fromLocal8Bit(operands[0].c_str());
  ak::Application_t application(argc, argv);
  // The platform name is known only once the application object exists. Another platform, such as
  // offscreen, would not show the sheet on the X server.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    std::fprintf(stderr, "not on an X server (platform %s)\n", qPrintable(QGuiApplication::platformName()));
    return 1;
  }
  const std::string notes =
      "&lt;h3&gt;What is new in 3.0&lt;/h3&gt;&lt;ul&gt;&lt;li&gt;Faster export with gauges&lt;/li&gt;"
      "&lt;li&gt;New speed and heart-rate gauges&lt;/li&gt;&lt;/ul&gt;&lt;p&gt;See "
      "&lt;a href='https://www.talvex.com/'&gt;the release notes&lt;/a&gt;.&lt;/p&gt;";
  // The handler holds notes by reference, so notes is declared first and outlives the server.
  tlx::test::HttpServer_t server([&](const tlx::test::HttpRequest_t&) {
    std::string update = updtest::PcUpdate("3.0.0.0", "Release", 48213, "https://www.talvex.com/updates/App_3.0.deb");
    // The placeholder must occur in the generated update: if find returned npos, replace would
    // throw std::out_of_range.
    const size_t at = update.find("&lt;p&gt;New&lt;/p&gt;");
    update.replace(at, std::string("&lt;p&gt;New&lt;/p&gt;").size(), notes);
    return tlx::test::HttpReply_t(200, updtest::PcResponses(updtest::PcResponse("006-A0000-12", update)));
  });
  win::reg_detail::Stored_t<std::wstring>::Write(win::SettingsKey(), L"UpdateWebServer", L"127.0.0.1");
  win::reg_detail::Stored_t<unsigned int>::Write(win::SettingsKey(), L"UpdateServerPort",
                                                 static_cast<unsigned int>(server.Port()));
  QWidget parent;
  parent.setWindowTitle(QStringLiteral("Clipwright"));
  parent.resize(640, 480);
  parent.show();
  UPDAutoUpdateController controller(1, &parent, false);
  controller.setPartNumbers({L"006-A0000-12"});
  controller.setRunningBuild(upd::RunningBuild_t{base::system::Version_t(2, 5, 0, 0), true, L"Release"});
  controller.setCheckPause(0);
  controller.checkForUpdates();

  bool saved = false;
  int distinctColours = 0;
  int tries = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    ++tries;
    if (tries > 300) ak::Application_t::Terminate(1);
    if (!controller.offerSheet()->isVisible()) return;
    QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    std::set<QRgb> colours;
    // Sampling every second pixel both ways reads a quarter of them: a 640 by 480 area gives
    // 76,800 samples.
    for (int y = 0; y < shot.height(); y += 2) {
      for (int x = 0; x < shot.width(); x += 2) colours.insert(shot.pixel(x, y));
    }
    distinctColours = static_cast<int>(colours.size());
    // A visible sheet may still be unpainted, so few colours mean another try. From try 200, about
    // 20 seconds in, the picture is saved regardless; with 9 colours the PNG exists but the exit
    // code is 1.
    if (distinctColours < 16 && tries < 200) return;  // not drawn yet
    poll.stop();
    // QImage::save does not create missing directories.
    QDir().mkpath(QFileInfo(output).absolutePath());
    saved = shot.save(output, "PNG");
    controller.offerSheet()->hide();
    ak::Application_t::Terminate(0);
  });
  poll.start(100);
  const int code = application.Run();
  win::SettingsKey().Delete(L"UpdateWebServer");
  win::SettingsKey().Delete(L"UpdateServerPort");
  std::printf("screenshot %s (%d colours)\n", qPrintable(output), distinctColours);
  return code == 0 && saved && distinctColours >= 16 ? 0 : 1;
}
