// The GPS log selection panel on a real X server, saved as a PNG for a person to look at:
// the clip library, two connected units and the manual selection in the sources list, the
// second unit's two logs with the chosen one drawn on the map. The map is a stand-in that
// draws the track's points as a line (the web map is another page's). The units' volumes
// live in a private folder that is removed at the end.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "CW_GpsLogFakes.h"
#include "CW_ScreenshotSupport.h"
#include "CW_SelectGpsLogView.h"
#include "CW_SelectGpsLogViewController.h"
#include "GDB_Track.h"
#include "PROJECT_RawMovieInfo.h"
#include "TLX_DecimalText.h"
#include "TLX_ProgramArguments.h"

namespace cw_select_gps_log_screenshot {

using namespace cw_gps_log_fakes;

// Draws the shown track's points as a line on a dark map-coloured field.
class TrackMapWidget : public QWidget {
 public:
  // Longitude as x and latitude as y, in the track's order; filled by Map_t below.
  std::vector<QPointF> points;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(58, 74, 66));
    painter.setPen(QPen(QColor(80, 96, 88), 1));
    for (int x = 0; x < width(); x += 40) painter.drawLine(x, 0, x, height());
    for (int y = 0; y < height(); y += 40) painter.drawLine(0, y, width(), y);
    // With fewer than two points there is no line to draw, and the bounds below read points[0], so
    // an empty track has to stop here with just the grid.
    if (points.size() < 2) return;
    double minX = points[0].x(), maxX = minX, minY = points[0].y(), maxY = minY;
    for (const QPointF& p : points) {
      minX = std::min(minX, p.x());
      maxX = std::max(maxX, p.x());
      minY = std::min(minY, p.y());
      maxY = std::max(maxY, p.y());
    }
    // The lower limit of 1 prevents a division by zero for a track that runs straight along one
    // axis.
    const double spanX = std::max(maxX - minX, 1.0);
    const double spanY = std::max(maxY - minY, 1.0);
    // Both axes share the smaller scale, so the shape is not distorted and fits inside a margin of
    // 30 pixels. Spans of 100 x 50 in a 660 x 460 widget give 600/100 = 6 and 400/50 = 8, so 6 is
    // used.
    const double scale = std::min((width() - 60) / spanX, (height() - 60) / spanY);
    QPainterPath path;
    for (std::size_t i = 0; i < points.size(); ++i) {
      // Widget y grows downwards, so latitude is subtracted from the bottom to put north at the
      // top. The smallest longitude lands at x = 30 and the smallest latitude at height() - 30.
      const QPointF at(30 + (points[i].x() - minX) * scale, height() - 30 - (points[i].y() - minY) * scale);
      if (i == 0) {
        path.moveTo(at);
      } else {
        path.lineTo(at);
      }
    }
    painter.setPen(QPen(QColor(230, 60, 40), 3));
    painter.drawPath(path);
  }
};

// Connects the panel to the drawing above: when the panel reports a track, its positions replace
// the old ones and a repaint is requested.
struct Map_t : SelectGpsLogMapViewIntf_t {
  QWidget* widget() override { return map; }
  void updateForTrack(const gdb::Track_t& track) override {
    // Without this, the line of a newly chosen log would be joined to the previous one.
    map->points.clear();
    for (const gdb::Trackpoint_t& point : track) {
      map->points.emplace_back(static_cast<double>(point.Position.Lon()),
                               static_cast<double>(point.Position.Lat()));
    }
    map->update();
  }
  void hideMarker() override {}
  TrackMapWidget* map = new TrackMapWidget();
};

// A host without other pages: it ignores a page to show and reports that nothing was popped.
struct Host_t : SelectGpsLogHostIntf_t {
  void setTopView(QWidget*, const std::wstring&) override {}
  bool popViewIfCurrent(QWidget*) override { return false; }
};

// A GPX track that winds: a loop of `points` points around the start.
std::string WindingGpx(const std::string& name, int points, double size) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" "
      "creator=\"test\">\n <trk><name>" + name + "</name><trkseg>\n";
  for (int i = 0; i < points; ++i) {
    // Spreads the points over one full turn, 6.283 being about two pi. The last point lies one
    // step before the first, so the line stays open by that step.
    const double a = i * 6.283 / points;
    char time[32];
    // One point per second from 10:00:00; the last of 400 points, i = 399, gets 10:06:39. The
    // minutes stay valid up to 3600 points.
    std::snprintf(time, sizeof time, "2024-05-01T10:%02d:%02dZ", i / 60, i % 60);
    // The term with 3 * a adds three smaller waves per turn to the latitude, which makes the loop
    // wind. The factor 1.4 widens the longitude, as a degree of longitude at 47 degrees north is
    // only about 0.68 times as long as one of latitude.
    text += "  <trkpt lat=\"" + tlx::test::Fixed(47.1 + size * std::sin(a) + size * 0.3 * std::sin(3 * a), 6) +
            "\" lon=\"" + tlx::test::Fixed(8.5 + size * 1.4 * std::cos(a), 6) + "\"><time>" + time + "</time></trkpt>\n";
  }
  return text + " </trkseg></trk>\n</gpx>\n";
}

}  // namespace cw_select_gps_log_screenshot

int main(int argc, char** argv) {
  namespace shot = cw_select_gps_log_screenshot;
  namespace fs = std::filesystem;
  // Wrong usage returns 2, while failures further down return 1, so a caller can tell them apart.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <file.png>\n", argv[0]);
    return 2;
  }
  const QString output = QString::fromLocal8Bit(argv[1]);
  const std::string privateHome = tlx::program::PrivateHome("cw_select_gps_log_screenshot");
  if (privateHome.empty()) return 1;
  const fs::path home = privateHome;
  int poorest = 0;
  bool saved = false;
  {
    ak::Application_t application(argc, argv);
    if (!cw_screenshot_support::OnXServer()) return 1;
    // The library's clip with its camera log, and two units.
    auto clip = std::make_shared<RawMovieInfo>();
    // Set before the next line asks the clip for the default path of its GPX file, so that the log
    // is written inside the private folder.
    clip->setInfoPath(shot::Wide((home / "Clips" / "clip" / "movie.plist").string()));
    shot::WriteFile(shot::Narrow(clip->defaultKavoGpxFileUrl()), shot::WindingGpx("Morning ride", 300, 0.01));
    // A unit's volume is just a folder here, with its logs under GPX, the same subfolder that the
    // described units below name for their GPS data.
    const fs::path one = home / "UNIT1";
    shot::WriteFile(one / "GPX" / "a.gpx", shot::WindingGpx("Lake loop", 200, 0.02));
    const fs::path two = home / "UNIT2";
    shot::WriteFile(two / "GPX" / "a.gpx", shot::WindingGpx("Hill climb", 240, 0.015));
    shot::WriteFile(two / "GPX" / "b.gpx", shot::WindingGpx("Valley run", 400, 0.03));
    auto finder = std::make_shared<shot::FinderState_t>();
    finder->devices.push_back(new shot::DescribedUnit_t(one, L"Marlow 450t", {{L"GPSData", "GPX"}}));
    finder->devices.push_back(new shot::DescribedUnit_t(two, L"Kestrin 520", {{L"GPSData", "GPX"}}));

    shot::FakeAppDelegate_t appDelegate;
    shot::Host_t host;
    SelectGpsLogViewController::Settings_t settings;
    settings.mountTablePath.clear();
    settings.makeFinders = shot::FindersOf({finder});
    // The lambda holds its own shared pointer to the clip, so it stays valid for as long as the
    // settings keep it.
    settings.loadRawMovieInfos = [clip] { return std::vector<std::shared_ptr<RawMovieInfo>>{clip}; };
    SelectGpsLogViewController controller(appDelegate, std::move(settings));
    SelectGpsLogView panel(controller, host, std::make_unique<shot::Map_t>());
    QWidget window;
    window.setWindowTitle("Select GPS Log");
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel.view());
    window.resize(980, 560);
    window.show();
    // The callback for the chosen log does nothing, because the program takes a picture and makes
    // no choice.
    controller.chooseGpsLogForRawMovie(clip, [](const std::wstring&) {});

    int tries = 0;
    bool selected = false;
    QTimer poll;
    // Runs in two phases. The first waits until scanning and reading are over and four sources are
    // listed, then makes the selection. The second waits for the selected log to be read and
    // drawn, then takes the picture and leaves the event loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      ++tries;
      const bool ready = controller.scansRunning() == 0 && !controller.isReading() && controller.sources().size() == 4;
      // At 50 ms per tick, 600 tries are about 30 seconds. After that it goes on regardless, so
      // that a source which does not turn up cannot hang the program.
      if (!ready && tries < 600) return;
      if (!selected) {
        // Rows count from 0. The sources are the library, the two units and the manual selection,
        // so row 2 is the second unit; log row 1 is the second of its two logs.
        controller.selectSourceRow(2);
        controller.selectGpsLogRow(1);
        selected = true;
        // Restarts the count, so the second phase has its own time limit and its own drawing
        // delay.
        tries = 0;
        return;
      }
      // Ten ticks counted from the selection, about half a second at least.
      if (tries < 10) return;  // let the window draw
      QImage image = QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
      poorest = cw_screenshot_support::DistinctColours(image);
      QDir().mkpath(QFileInfo(output).absolutePath());
      saved = image.save(output, "PNG");
      // Stopped so that no further tick can take a second picture while the loop is ending.
      poll.stop();
      QCoreApplication::exit(0);
    });
    poll.start(50);
    application.Run();
  }
  std::error_code ignored;
  // Comes after the block, when the controller and the units that used these files are gone. An
  // error while removing does not change the result.
  fs::remove_all(home, ignored);
  if (!saved) {
    std::fprintf(stderr, "the screenshot was not saved\n");
    return 1;
  }
  // A blank or single-colour grab means nothing was drawn.
  if (poorest < 16) {
    // Distinguishes a picture that was saved but is empty from one that was not saved; the PNG
    // stays in place for a look.
    std::fprintf(stderr, "the screenshot has only %d colours\n", poorest);
    return 1;
  }
  return 0;
}
