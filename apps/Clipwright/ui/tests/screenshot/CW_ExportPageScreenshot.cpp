// The export page's settings view on a real X server, prepared for an upload to a video site
// whose limits the estimate exceeds (the limits in red), for a project of one 1080-line clip
// made by ffmpeg. Saved as a PNG for a person to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "CW_ExportView.h"
#include "CW_ExportViewController.h"
#include "CW_ScreenshotSupport.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TestSupport.h"
#include "TLX_ProgramArguments.h"

namespace cw_export_page_screenshot {

// Supplies the service name and the wording of the exceeded limits without a real upload page
// behind it.
struct Upload_t : ExportUploadPageIntf_t {
  std::wstring serviceName() override { return L"Vimeo"; }
  // Two keys have their own sentence; any other key is worded as a length in seconds.
  std::wstring localizedStringForMovieRestrictionKey(const std::string& key, uint64_t value) override {
    if (key == cMovieResolutionRestriction) return L"Your Vimeo account uploads at most " + std::to_wstring(value) + L"p.";
    // The value is in bytes, and shifting by 20 bits turns it into units of 1,048,576 bytes: the
    // limit of 1 << 30 set in main reads as 1024 MB.
    if (key == cMovieFileSizeRestriction) return L"Your Vimeo account has " + std::to_wstring(value >> 20) + L" MB free.";
    return L"The video is longer than " + std::to_wstring(value) + L" seconds.";
  }
};

// The page's requests to change the top view, go modal, pop or quit end here without effect. The
// timer in main is what ends the event loop.
struct Host_t : ExportPageHostIntf_t {
  void setTopView(QWidget*, const std::wstring&) override {}
  void setAppIsModal(bool) override {}
  void popPage() override {}
  AppDelegateTermination* termination() override { return nullptr; }
  void requestQuit() override {}
};

}  // namespace cw_export_page_screenshot

int main(int argc, char** argv) {
  using namespace cw_export_page_screenshot;
  const std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, "cw_export_page_screenshot",
      "usage: cw_export_page_screenshot OUTPUT.png\n"
      "Shows the export page's settings for an upload with its limits exceeded on the X server and saves\n"
      "it as OUTPUT.png. Without a desktop: xvfb-run -a ...\n",
      1, 1);
  if (!tlx::program::XServerNamed("cw_export_page_screenshot")) return 1;
  const std::string home = tlx::program::PrivateHome("cw_export_page_screenshot");
  if (home.empty()) return 1;
  const QString output = QString::fromLocal8Bit(operands[0].c_str());
  bool saved = false;
  {
    ak::Application_t application(argc, argv);
    if (!cw_screenshot_support::OnXServer()) return 1;
    project_test::Library_t library(std::filesystem::path(home) / "Library");
    av_movie_fixtures::MovieSpec_t spec;
    // The rate 30000/1001 is about 29.97 frames a second. One second of film is enough, because
    // the size estimate is replaced below.
    spec.width = 1920, spec.height = 1080, spec.rate = "30000/1001", spec.seconds = "1";
    auto record = RawMovieInfo::initWithMovieFile(
        project_test::Wide(project_test::MakeMovie(std::filesystem::path(home) / "clips" / "Coast ride.mp4", spec)));
    if (!record) return 1;
    auto project = ProjectInfo::initWithRawMovieInfos({record});
    project->setName(L"Coast ride");
    // The page is given raw pointers to host and upload, so both are declared before it and
    // outlive it.
    Host_t host;
    Upload_t upload;
    std::unique_ptr<ExportViewController> page = ExportView::makePage(&host);
    // An estimate of 1.2 GiB against 1 GiB free, and at most 720 lines.
    page->setEstimatesForTesting([](bool) { return 1.2 * 1073741824.0; });
    MovieRestrictions_t limits;
    // The limit is 1,073,741,824 bytes, against an estimate of about 1,288,490,189.
    limits[cMovieFileSizeRestriction] = fnd::PlistValue_t::Integer(int64_t{1} << 30);
    // The clip has 1080 lines, so this limit is exceeded as well.
    limits[cMovieResolutionRestriction] = fnd::PlistValue_t::Integer(720);
    // The estimate function and the limits are set up before this call, and the view is fetched
    // and shown after it.
    page->prepareExportForProject(project, home + "/upload/Coast ride", &upload, limits, nullptr);
    QWidget* view = page->view();
    view->resize(760, 460);
    view->setWindowTitle(QStringLiteral("Export"));
    view->show();
    // The window gets 1.2 seconds to appear and draw. The lambda captures locals by reference,
    // which stay valid because exec() below does not return until the lambda calls exit.
    QTimer::singleShot(1200, [&] {
      QImage image = QGuiApplication::primaryScreen()->grabWindow(view->winId()).toImage();
      // QImage::save does not create folders.
      QDir().mkpath(QFileInfo(output).absolutePath());
      saved = image.save(output, "PNG");
      std::printf("red lines: %zu\n", [&] {
        std::size_t n = 0;
        // A red line adds 1 and any other adds 0. The sum is printed for the reader and does not
        // affect the exit status.
        for (const auto& line : page->supplementaryInfo()) n += line.red;
        return n;
      }());
      QCoreApplication::exit(0);
    });
    QApplication::exec();
    view->hide();
    // The page is destroyed explicitly while the application, the host and the upload object still
    // exist.
    page.reset();
  }
  std::printf("screenshot %s\n", qPrintable(output));
  return saved ? 0 : 1;
}
