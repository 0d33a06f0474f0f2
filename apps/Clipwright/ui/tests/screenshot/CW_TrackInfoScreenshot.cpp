// The track information panel over a stand-in for the map, on a real X server, saved as PNG
// files for a person to look at: the summary alone, then with the further statistics open.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "AK_Geometry.h"
#include "CW_ScreenshotSupport.h"
#include "CW_TrackInfoViewController.h"
#include "GDB_Track.h"
#include "GLO_Time.h"
#include "MEASUREMENT_Units.h"
#include "OLY_TestUnits.h"
#include "TLX_ProgramArguments.h"

namespace cw_track_info_screenshot {

// Half an hour of a ride at 1 Hz: a loop with a climb and a descent, heart rate and cadence.
std::unique_ptr<gdb::Track_t> Ride() {
  auto track = std::make_unique<gdb::Track_t>();
  for (int i = 0; i < 1800; ++i) {
    gdb::Trackpoint_t point;
    // One full turn in 1800 steps of 0.2 degrees. Point 1800 would fall on point 0, so the loop
    // closes without a repeated point.
    const double angle = i * 2 * 3.141592653589793 / 1800;
    point.Position.LatDegrees(45.8 + 0.02 * std::sin(angle));
    point.Position.LonDegrees(15.95 + 0.03 * std::cos(angle));
    point.Time.Value(glo::Time_t(1425556800 + i));
    // Altitude and heart rate follow the same sine: about 230 and 148 at i = 450, about 70 and 108
    // at i = 1350.
    point.Altitude.Value(150 + 80 * std::sin(angle));
    // The values stay between 108 and 148, so they fit an unsigned char; the cast drops the
    // fraction.
    point.HeartRate.Value(static_cast<unsigned char>(128 + 20 * std::sin(angle)));
    point.Cadence.Value(84);
    track->push_back(point);
  }
  return track;
}

}  // namespace cw_track_info_screenshot

int main(int argc, char** argv) {
  const std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, "cw_track_info_screenshot",
      "usage: cw_track_info_screenshot OUTPUT.png\n"
      "Shows the track information panel over a map stand-in on the X server and saves the window as\n"
      "OUTPUT.png (summary) and OUTPUT-open.png (further statistics). Without a desktop: xvfb-run -a ...\n",
      1, 1);
  if (!tlx::program::XServerNamed("cw_track_info_screenshot")) return 1;
  const QString output = QString::fromLocal8Bit(operands[0].c_str());
  bool saved = false;
  {
    ak::Application_t application(argc, argv);
    if (!cw_screenshot_support::OnXServer()) return 1;
    // The units are in place before the panel is made and given its track.
    measurement::SetUnits(std::make_shared<oly::test::Units_t>());
    QWidget map;
    map.setWindowTitle("Map");
    map.setObjectName("Map");
    // The selector limits the colour to the widget named Map. A bare background rule would pass
    // down to the panel inside it.
    map.setStyleSheet("QWidget#Map { background: #9cc3a0; }");
    map.resize(520, 360);
    TrackInfoViewController panel;
    // Done before map.show(), which shows the children too. A child added to a visible parent
    // stays hidden until it is shown itself.
    panel.view()->setParent(&map);
    auto ride = cw_track_info_screenshot::Ride();
    panel.updateInfoWithTrack(ride.get());
    // The panel keeps its own height, read after the track has been handed over.
    ak::SetFrame(panel.view(), ak::MakeRect(12, 12, 240, panel.view()->height()));
    map.show();

    auto grab = [&map](const QString& path) {
      QImage image = QGuiApplication::primaryScreen()->grabWindow(map.winId()).toImage();
      QDir().mkpath(QFileInfo(path).absolutePath());
      return image.save(path, "PNG");
    };
    QTimer::singleShot(800, [&] {
      saved = grab(output);
      panel.disclosureButton()->click();
      // The second timer starts only after the click, giving the opened statistics 600 ms to be
      // laid out and drawn. Both lambdas use locals of main, which stay alive until exec()
      // returns.
      QTimer::singleShot(600, [&] {
        QString open = output;
        // "out/info.png" becomes "out/info-open.png".
        open.replace(QStringLiteral(".png"), QStringLiteral("-open.png"));
        // If the first picture failed, the second is not taken and saved stays false.
        saved = saved && grab(open);
        std::printf("panel %d x %d\n%s\n--\n%s\n", panel.view()->width(), panel.view()->height(),
                    panel.summaryTextField()->text().toUtf8().constData(),
                    panel.moreInfoTextField()->text().toUtf8().constData());
        QCoreApplication::exit(0);
      });
    });
    QApplication::exec();
    measurement::SetUnits(nullptr);
  }
  std::printf("screenshot %s\n", qPrintable(output));
  return saved ? 0 : 1;
}
