// Screenshots on a real X server of the welcome page with its video pop-up playing a
// stand-in of the frame page served on 127.0.0.1, and of the preferences page. Arguments:
// the two PNG files to write.
#include <QApplication>
#include <QEventLoop>
#include <QMainWindow>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

#include "AK_Application.h"
#include "CW_PreferencesViewController.h"
#include "CW_WelcomeViewController.h"
#include "FND_UserDefaults.h"
#include "TLX_HttpServer.h"

namespace cw_welcome_screenshot {

// Runs the event loop in slices of 20 ms, so that windows, fades and the web page go on while it
// waits. The condition is tested before the first slice and once more at the end, so a success in
// the last slice counts. A condition that is always false makes it a plain pause of the given
// length.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!done() && std::chrono::steady_clock::now() < end) {
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return done();
}

// Reports the start on load, which is what brings the pop-up up, and defines the functions that
// the controller calls by script.
constexpr char kFramePage[] = R"(<html><body style="margin:0;background:#246;color:#fff;font:32px sans-serif">
<div style="display:flex;height:100%;align-items:center;justify-content:center">Stand-in video frame page</div>
<script>var player = { seekTo: function () {} }; function startVideo() { app.videoStarted(); } function stopVideo() {}
app.videoStarted();</script></body></html>)";

class Host_t : public WelcomeHostIntf_t, public PreferencesHostIntf_t {
 public:
  QWidget* mainWindow() override { return window; }
  void importMovies() override {}
  void sendUsageReportOptout() override {}
  void openUrl(const std::wstring&) override {}
  std::vector<std::wstring> clipRecordPaths() override { return {}; }
  QWidget* window = nullptr;
};

bool Save(const char* path) {
  QApplication::processEvents();
  // Window 0 stands for the whole screen; the pop-up is a window of its own and would be missing
  // from a picture of the main window alone.
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
  if (!shot.save(QString::fromLocal8Bit(path))) {
    std::fprintf(stderr, "cannot write %s\n", path);
    return false;
  }
  return true;
}

}  // namespace cw_welcome_screenshot

int main(int argc, char** argv) {
  using namespace cw_welcome_screenshot;
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s welcome.png preferences.png\n", argv[0]);
    return 2;
  }
  ak::Application_t application(argc, argv);
  tlx::test::HttpServer_t server([](const tlx::test::HttpRequest_t&) {
    return tlx::test::HttpReply_t(200, kFramePage, {{"Content-Type", "text/html"}});
  });
  // Has to be set before playClicked, which reads the address when it loads the page.
  fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String(server.Url("")), "WelcomeVideoServer");
  Host_t host;
  QMainWindow window;
  window.setGeometry(0, 0, 1280, 720);
  // Set before the controller is made, whose constructor ties the pop-up to this window.
  host.window = &window;
  window.show();
  int status = 0;
  {
    WelcomeViewController welcome(&host);
    window.setCentralWidget(welcome.view());
    welcome.playClicked();
    // A timeout does not end the run: the pictures are still taken, and the exit status becomes 1.
    if (!WaitFor([&] { return welcome.videoPlayerIsVisible() && welcome.popUpWindow()->windowOpacity() >= 1; },
                 std::chrono::seconds(60))) {
      std::fprintf(stderr, "the video pop-up never showed\n");
      status = 1;
    }
    WaitFor([] { return false; }, std::chrono::milliseconds(1500));
    if (!Save(argv[1])) status = 1;
    welcome.videoCloseClicked();
    // The fade-out takes 300 ms, so the 5 seconds are only an upper bound.
    WaitFor([&] { return !welcome.popUpWindow()->isVisible(); }, std::chrono::seconds(5));
    // Takes the view back from the window, since the controller deletes it at the end of this
    // block.
    window.takeCentralWidget();
  }
  PreferencesViewController::initDefaults();
  PreferencesViewController::installUserUnits();
  PreferencesViewController preferences(&host);
  window.setCentralWidget(preferences.view());
  WaitFor([] { return false; }, std::chrono::milliseconds(500));
  if (!Save(argv[2])) status = 1;
  window.takeCentralWidget();
  // The server ends with this program, so a setting left behind would point to nothing.
  fnd::UserDefaults_t::Standard().RemoveObject("WelcomeVideoServer");
  return status;
}
