// The overlay browser on a real X server against a local sharing service on 127.0.0.1,
// saved as a PNG file for a person to look at: the gauge list with its thumbnails, the
// filters and the selected gauge's preview.
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "CW_OverlayBrowserViewController.h"
#include "CW_ScreenshotSupport.h"
#include "FND_PropertyList.h"
#include "FND_UserDefaults.h"
#include "HUD_ShareRequests.h"
#include "TLX_HttpServer.h"
#include "TLX_ProgramArguments.h"

namespace cw_overlay_browser_screenshot {

// A gauge-like picture: a dark plate with a coloured dial.
std::string Thumbnail(int index) {
  QImage image(300, 200, QImage::Format_ARGB32);
  image.fill(QColor(40, 40, 48));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // The step of 57 degrees gives the six gauges separate hues: 0, 57, 114, 171, 228 and 285.
  painter.setPen(QPen(QColor::fromHsv((index * 57) % 360, 200, 230), 14));
  // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The dial
  // starts at 30 degrees and sweeps 240, so it ends at 270, the bottom, and stays open at the
  // lower right.
  painter.drawArc(QRect(90, 40, 120, 120), 30 * 16, 240 * 16);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setPixelSize(28);
  painter.setFont(font);
  // The reading tells the pictures apart: index 0 shows 20, index 5 shows 55.
  painter.drawText(QRect(0, 80, 300, 40), Qt::AlignCenter, QString::number(20 + index * 7));
  // Painting must be finished before the image is encoded below.
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  // Copies by length, so the zero bytes inside a PNG survive in the string.
  return bytes.toStdString();
}

}  // namespace cw_overlay_browser_screenshot

int main(int argc, char** argv) {
  const std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, "cw_overlay_browser_screenshot",
      "usage: cw_overlay_browser_screenshot OUTPUT.png\n"
      "Shows the overlay browser against a local sharing service on the X server and saves the window\n"
      "as OUTPUT.png. Without a desktop: xvfb-run -a ...\n",
      1, 1);
  if (!tlx::program::XServerNamed("cw_overlay_browser_screenshot")) return 1;
  const QString output = QString::fromLocal8Bit(operands[0].c_str());
  bool saved = false;
  {
    ak::Application_t application(argc, argv);
    if (!cw_screenshot_support::OnXServer()) return 1;
    const char* names[] = {"Classic Speed", "Heart Zone", "Power Bar", "Cadence Ring", "Altimeter", "Trip Distance"};
    const char* sizes[] = {"large", "medium", "small", "medium", "large", "small"};
    const char* types[] = {"\"speed\"", "\"heartRate\"", "\"power\"", "\"cadence\"", "\"elevation\"", "\"distance\""};
    // Drawn once, ahead of the server, so that the handler just returns stored bytes. Drawing text
    // on an image needs the application object, which is why this comes after it.
    std::vector<std::string> thumbnails;
    for (int i = 0; i < 6; ++i) thumbnails.push_back(cw_overlay_browser_screenshot::Thumbnail(i));
    // Declared before the server because the handler refers to it. It can be filled only once the
    // server exists, since the thumbnail links contain the server's own address.
    std::string search;
    tlx::test::HttpServer_t* serverRef = nullptr;
    tlx::test::HttpServer_t server([&](const tlx::test::HttpRequest_t& request) {
      // Compares just the start of the target, so a search with a query string behind it matches
      // too; the thumbnails below need an exact match.
      if (request.target.rfind("/KavoServlet/Search", 0) == 0) return tlx::test::HttpReply_t(200, search);
      for (int i = 0; i < 6; ++i) {
        if (request.target == "/thumb" + std::to_string(i) + ".png") return tlx::test::HttpReply_t(200, thumbnails[i]);
      }
      return tlx::test::HttpReply_t(404);
    });
    serverRef = &server;
    search = "[";
    for (int i = 0; i < 6; ++i) {
      // Adds one gauge to the JSON array, with a comma before all but the first. Index 0 becomes
      // id 60 with overlay id g0, index 5 becomes id 55 with g5. The entries of `types` carry
      // their own quotes because they are put straight into a JSON array.
      search += std::string(i ? "," : "") + "{\"id\": " + std::to_string(60 - i) + ", \"overlayId\": \"g" +
                std::to_string(i) + "\", \"owner\": \"Ann Rider\", \"name\": \"" + names[i] +
                "\", \"description\": \"A gauge shared by the community.\", \"thumbnail\": \"" +
                serverRef->Url("/thumb" + std::to_string(i) + ".png") + "\", \"size\": \"" + sizes[i] +
                "\", \"valueTypes\": [" + types[i] + "]}";
    }
    search += "]";
    // Points the sharing requests at the local server. It is set before the page is made and asked
    // for its gauges, and removed after the event loop so that the setting does not stay in the
    // user defaults.
    fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String(server.Url("/KavoServlet/")),
                                              hud::share::scNonReleaseRootUrlKey);
    OverlayBrowserViewController page;
    QWidget* view = page.view();
    view->setWindowTitle(QStringLiteral("Gauge Browser"));
    view->resize(960, 600);
    page.showGauges();
    view->show();

    // Gives the list, the thumbnails and the preview 2.5 seconds to arrive and draw. There is no
    // check that they have; the line printed below shows how many items came and whether one is
    // selected.
    QTimer::singleShot(2500, [&] {
      // Takes the pixels from the screen, so the window has to be shown and drawn by now.
      QImage image = QGuiApplication::primaryScreen()->grabWindow(view->winId()).toImage();
      QDir().mkpath(QFileInfo(output).absolutePath());
      saved = image.save(output, "PNG");
      std::printf("items %zu, selected %s\n", page.overlayItems().size(),
                  page.selectedOverlayItem() ? "yes" : "no");
      QCoreApplication::exit(0);
    });
    QApplication::exec();
    fnd::UserDefaults_t::Standard().RemoveObject(hud::share::scNonReleaseRootUrlKey);
  }
  std::printf("screenshot %s\n", qPrintable(output));
  // The item count is not part of the result: the exit code tells just whether the PNG was
  // written.
  return saved ? 0 : 1;
}
