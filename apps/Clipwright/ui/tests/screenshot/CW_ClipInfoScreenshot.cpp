// The clip information dialog on a real X server, saved as two PNGs for a person to look at:
// its clip page (a camera movie with the camera's box, 1920 x 1080 at 29.97 frames a second)
// and its GPS page (a log of a ride around a block). The web map is not part of this program:
// a plain view that draws the log's points stands in for it. Everything lives in a private
// folder that is removed at the end.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "AK_Window.h"
#include "AV_MovieFixtures.h"
#include "BASE_Utf.h"
#include "CW_ClipInfoWindowController.h"
#include "CW_PlaybackInterfaces.h"
#include "CW_ScreenshotSupport.h"
#include "FND_UserDefaults.h"
#include "GDB_Name.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GUI_SegmentedControl.h"
#include "KAV_TrackUtilities.h"
#include "PROJECT_RawMovieInfo.h"
#include "TLX_ProgramArguments.h"

namespace cw_clip_info_screenshot {

namespace fs = std::filesystem;

// The map's stand-in: the track's points joined by a line, fitted into the view.
class TrackView_t : public QWidget {
 public:
  std::vector<QPointF> points;  // longitude, latitude in degrees

 protected:
  // Finds the bounding box of the points, then scales and shifts it into the widget on every
  // paint, so a resized view fits the track again without further calls.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(52, 60, 56));
    // A line needs two points. The early return also protects the reads of points[0] below when no
    // track has been set.
    if (points.size() < 2) return;
    double minX = points[0].x(), maxX = minX, minY = points[0].y(), maxY = minY;
    for (const QPointF& p : points) {
      minX = std::min(minX, p.x()), maxX = std::max(maxX, p.x());
      minY = std::min(minY, p.y()), maxY = std::max(maxY, p.y());
    }
    // The smaller of the two scales serves both axes, so the track fits whole and keeps its
    // proportions in degrees. The 40 leaves 20 pixels on each side, and 1e-9 avoids a division by
    // zero when all points share a longitude or latitude. Ride spans 0.03 by 0.024 degrees: in a
    // view of 640 x 400 that gives 600 / 0.03 = 20000 and 360 / 0.024 = 15000 pixels a degree, and
    // 15000 is used.
    const double scale = std::min((width() - 40) / std::max(maxX - minX, 1e-9), (height() - 40) / std::max(maxY - minY, 1e-9));
    QPainterPath path;
    for (size_t i = 0; i < points.size(); ++i) {
      // Widget y grows downwards while latitude grows northwards, so y is measured up from the
      // bottom margin to keep north on top.
      const QPointF at(20 + (points[i].x() - minX) * scale, height() - 20 - (points[i].y() - minY) * scale);
      i == 0 ? path.moveTo(at) : path.lineTo(at);
    }
    painter.setPen(QPen(QColor(255, 120, 40), 3));
    painter.drawPath(path);
  }
};

// Stands behind the dialog's map interface. Only updateForTrack has an effect: it copies the
// track's positions into the view, which draws them at its next paint. The calls for the movie,
// the marker and the track segment are ignored.
class Map_t : public cw::MapViewIntf_t {
 public:
  void updateForMovieInfo(MovieInfo*) override {}
  void updateTrackPosition(const geo::Position_t&) override {}
  void hideMarker() override {}
  void displayTrackSegment(const gdb::Track_t*) override {}
  QWidget* view() override { return mView.get(); }
  void updateForTrack(const gdb::Track_t* track) override {
    mView->points.clear();
    // Without a track the list stays empty, and a paint then shows just the background.
    if (!track) return;
    // Positions are stored in semicircles and divided down to degrees. Longitude goes first
    // because it becomes the horizontal coordinate.
    for (const auto& point : *track)
      mView->points.emplace_back(point.Position.Lon() / geo::gcSemicirclesPerDegree,
                                 point.Position.Lat() / geo::gcSemicirclesPerDegree);
    mView->update();
  }
  // Nothing to do, since paintEvent fits the whole track each time.
  void zoomToFitTrack() override {}

 private:
  std::unique_ptr<TrackView_t> mView = std::make_unique<TrackView_t>();
};

// A ride of ten minutes around a block, one point a second.
std::unique_ptr<gdb::Track_t> Ride(long start) {
  auto track = std::make_unique<gdb::Track_t>();
  // Both ends are included, which makes 601 points over 600 seconds. The last angle is a full
  // turn, so the ride ends where it began.
  for (int i = 0; i <= 600; ++i) {
    const double a = i / 600.0 * 2 * M_PI;
    gdb::Trackpoint_t point;
    // The second, faster sine makes the loop uneven. At a quarter turn both sines are 1, which
    // puts the point 0.01 + 0.002 = 0.012 degrees north of the centre.
    point.Position.LatDegrees(47.37 + 0.01 * std::sin(a) + 0.002 * std::sin(5 * a));
    point.Position.LonDegrees(8.54 + 0.015 * std::cos(a));
    point.Time.Value(glo::Time_t(start + i));
    track->push_back(point);
  }
  return track;
}

}  // namespace cw_clip_info_screenshot

// Builds a movie, its record and its GPS log in a private library, opens the dialog on them and
// lets a timer take both pictures from inside the event loop. The exit code is 0 only when both
// files were written.
int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  namespace shot = cw_clip_info_screenshot;
  const std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, "cw_clip_info_screenshot",
      "usage: cw_clip_info_screenshot OUTPUT_FOLDER\n"
      "Shows the clip information dialog of a camera clip with a GPS log in a window on the X server\n"
      "and saves its clip page and its GPS page as clipwright-clip-info-clip.png and\n"
      "clipwright-clip-info-gps.png. Without a desktop: xvfb-run -a cw_clip_info_screenshot ...\n",
      1, 1);
  if (!tlx::program::XServerNamed("cw_clip_info_screenshot")) return 1;
  const QString outputFolder = QString::fromLocal8Bit(operands[0].c_str());
  const std::string privateHome = tlx::program::PrivateHome("cw_clip_info_screenshot");
  if (privateHome.empty()) return 1;
  const fs::path home = privateHome;
  const fs::path library = home / "Clips";
  fs::create_directories(library);

  // Counts the pictures written. It lives outside the block because the exit code is worked out
  // after the application object is gone.
  int saved = 0;
  {
    ak::Application_t application(argc, argv);
    // The library has to point into the private folder before the first record is made below.
    fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String(library.string()), "LibraryPath");
    cw::SetMapViewMaker([] { return std::make_unique<shot::Map_t>(); });

    // The camera's movie: ffmpeg's test picture with the camera's box after it.
    const fs::path movie = library / "KAVO0042.MP4";
    av_movie_fixtures::MovieSpec_t spec;
    spec.width = 640;
    spec.height = 360;
    spec.rate = "30000/1001";
    spec.seconds = "3";
    spec.creationTime = "2015-03-05T09:30:00Z";
    if (!av_movie_fixtures::MakeMovie(spec, movie.string())) {
      std::fprintf(stderr, "ffmpeg could not make %s\n", movie.c_str());
      return 1;
    }
    {
      // The box's content is 4 + 27 characters and a closing zero byte, 32 in all. The zero is
      // added as a separate char because one inside the literal would cut the string short.
      const std::string text = std::string("KAVO") + "KAVO7_1080p_1920_1080_29.97" + '\0';
      const uint32_t size = static_cast<uint32_t>(8 + text.size());
      // An MP4 box starts with its size, high byte first and counting these 8 bytes, then its
      // type. Here the size is 8 + 32 = 40, so the bytes are 0, 0, 0, 40 and "uuid".
      const char header[8] = {char(size >> 24), char(size >> 16), char(size >> 8), char(size), 'u', 'u', 'i', 'd'};
      // Appending puts the box after everything ffmpeg wrote, which stays as it is. The enclosing
      // braces close the stream, so the box is on disk before the record reads the movie.
      std::ofstream out(movie, std::ios::binary | std::ios::app);
      out.write(header, 8);
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    auto record = RawMovieInfo::initWithMovieFile(base::string::FromUtf8(movie.string()));
    if (!record) return 1;
    record->setName(L"KAVO0042");
    record->thumbnail();
    record->serialize();
    const std::wstring gpx = record->defaultGpxFileUrl();
    const gdb::TrackId_t id(gdb::Name_t(L"Ride"), gdb::TrackType_t::Type_t{0});
    // The start is the movie's creation time expressed in Unix seconds, so log and clip begin
    // together. The file is written before the record is told its path.
    if (!kav::WriteGpxTrack(id, *shot::Ride(1425547800), gpx)) return 1;
    record->setGpsFileUrl(gpx);
    record->setTrackTimeOffset(4.5);

    auto dialog = GetInfoDialogWindowController::initWithRawMovie(record);
    dialog->showWindow();
    QWidget* window = dialog->window()->widget();

    int tries = 0;
    QTimer poll;
    const auto grab = [&](const char* name) {
      // Grabs the window through the screen, so the picture is what the X server shows and not a
      // separate rendering of the widget.
      QImage image = QGuiApplication::primaryScreen()->grabWindow(window->winId()).toImage();
      const int colours = cw_screenshot_support::DistinctColours(image);
      QDir().mkpath(outputFolder);
      const QString path = outputFolder + "/" + name;
      // A picture with fewer than 8 colours counts as blank. It is not saved or counted, and the
      // program then ends with 1.
      if (colours >= 8 && image.save(path, "PNG")) ++saved;
      std::printf("screenshot %s (%d colours)\n", qPrintable(path), colours);
    };
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (++tries < 8) return;  // let the window appear and draw
      // Stopped before the page changes, or further ticks would take the first picture again.
      poll.stop();
      grab("clipwright-clip-info-clip.png");
      dialog->infoSegmentedControl()->performClick(1);
      // Gives the GPS page 600 ms to appear. The captures by reference stay valid because main is
      // still inside exec when this runs.
      QTimer::singleShot(600, [&] {
        grab("clipwright-clip-info-gps.png");
        QCoreApplication::exit(0);
      });
    });
    poll.start(100);
    QApplication::exec();
    // The dialog goes first, while the application and the map maker are still in place.
    dialog.reset();
    cw::SetMapViewMaker(nullptr);
    fnd::UserDefaults_t::Standard().RemoveObject("LibraryPath");
  }
  // With an error code remove_all does not throw, so a folder that cannot be removed leaves the
  // result unchanged.
  std::error_code ignored;
  fs::remove_all(home, ignored);
  return saved == 2 ? 0 : 1;
}
