// Shows a widget on a real X server (run under xvfb-run) with temporary shapes drawn over
// its content through the drawing layer (a filled polygon, a dashed line and two
// callouts), grabs the screen once they show and saves it for a person to look at.
// Usage: gdi_view_screenshot <output.png>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "GDI_CocoaView.h"
#include "GDI_Font.h"
#include "GDI_RenderIntf.h"
#include "GDI_Shape.h"
#include "TLX_ProgramArguments.h"

namespace {

class Content_t : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0xB8, 0xD8, 0xA0)); }
};

// A lake, a dashed trail and two callouts at one anchor, in the view's y-down space.
class Scene_t : public gdi::ShapeIntf_t {
 public:
  void Draw(gdi::RenderIntf_t& context) override {
    context.NormalizeOrientation();
    gdi::PointBuffer_t lake;
    for (const gdi::Point_t p : {gdi::Point_t(200, 40), gdi::Point_t(330, 60), gdi::Point_t(300, 160),
                                 gdi::Point_t(190, 140)}) {
      lake.push_back(p);
    }
    context.SetBrush(gdi::Color_t(0xFF6CA0DCu));
    context.FillPolygon(lake);
    gdi::PointBuffer_t trail;
    for (const gdi::Point_t p : {gdi::Point_t(20, 220), gdi::Point_t(120, 150), gdi::Point_t(180, 200),
                                 gdi::Point_t(380, 120)}) {
      trail.push_back(p);
    }
    context.SetPen(gdi::Color_t(0xFF404040u), 2);
    context.DrawDashPolyLine(trail);
    std::vector<gdi::Rect_t> occupied;
    const gdi::FontDescription_t font(gdi::BaseFontName(), 12);
    for (const wchar_t* name : {L"Trail head", L"Car park"}) {
      drawn += context.DrawBubbleString(gdi::Point_t(120, 150), name, gdi::Rect_t(0, 0, 400, 260), occupied, 4,
                                        gdi::Color_t(0xFFFFFFF0u), gdi::Color_t(0xFFE0E0C0u),
                                        gdi::Color_t(0xFF303030u), gdi::Color_t(0xFF202020u), font, 5, true)
                   ? 1
                   : 0;
    }
  }
  int drawn = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, "gdi_view_screenshot",
      "usage: gdi_view_screenshot OUTPUT.png\n"
      "Shows a view with temporary shapes drawn over it on the X server and saves a\n"
      "screenshot of the screen as OUTPUT.png.\n"
      "Without a desktop: xvfb-run -a gdi_view_screenshot ...\n",
      1, 1);
  if (!tlx::program::XServerNamed("gdi_view_screenshot")) return 1;
  const QString output = QString::fromLocal8Bit(operands[0].c_str());
  ak::Application_t application(argc, argv);
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    std::fprintf(stderr, "not on an X server (platform %s)\n", qPrintable(QGuiApplication::platformName()));
    return 1;
  }
  Content_t content;
  content.setWindowTitle(QStringLiteral("Map view"));
  content.resize(400, 260);
  content.show();
  gdi::CocoaView_t view(&content);
  Scene_t scene;
  bool saved = false;
  int tries = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    ++tries;
    if (!content.isVisible()) return;
    if (scene.drawn == 0) {
      view.DrawTemporaryShapes({&scene});
      return;
    }
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    // Waits until the lake's blue shows on the screen.
    const QPoint lake = content.mapToGlobal(QPoint(250, 100));
    const bool shown = shot.pixelColor(lake) == QColor(0x6C, 0xA0, 0xDC);
    if (!shown && tries < 100) return;
    poll.stop();
    QDir().mkpath(QFileInfo(output).absolutePath());
    saved = shown && shot.save(output, "PNG");
    ak::Application_t::Terminate();
  });
  poll.start(100);
  application.Run();
  std::printf("bubbles %d, screenshot %s\n", scene.drawn, qPrintable(output));
  return saved && scene.drawn == 2 ? 0 : 1;
}
