// The Vimeo upload page's settings stage in a main window stand-in on a real X server, saved
// as a PNG file for a person to look at: the project's name as title, the description, the
// privacy menu, the upload button and the signed-in account with its switch button.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AK_Alert.h"
#include "AK_Application.h"
#include "AK_Error.h"
#include "CW_ExportViewControllerInterface.h"
#include "CW_ScreenshotSupport.h"
#include "CW_VimeoUploadViewController.h"
#include "PROJECT_ProjectInfo.h"
#include "TLX_ProgramArguments.h"

namespace cw_vimeo_upload_screenshot {

// The main window: shows the page it is given; every other request is noted on stderr.
class Host_t : public UploadPageHostIntf_t {
 public:
  QWidget* window() override { return &mainWindow; }
  bool isConnectedToInternet() override { return true; }
  void displayError(const ak::Error_t& error) override {
    std::fprintf(stderr, "alert: %ls\n", error.localizedDescription.c_str());
  }
  void setTopView(QWidget* view, const std::wstring&) override {
    view->setParent(&mainWindow);
    mainWindow.layout()->addWidget(view);
    view->show();
  }
  void popPage() override {}
  void setAppIsModal(bool) override {}
  void didUpdateProjectInfo(const std::shared_ptr<ProjectInfo>&) override {}
  AppDelegateTermination* termination() override { return nullptr; }
  void requestQuit() override {}
  void showAlert(const std::shared_ptr<ak::Alert_t>&, std::function<void(long)>) override {}
  void chooseMovieSavePath(const std::wstring&, std::function<void(const std::optional<std::string>&)>) override {}
  void openUrl(const std::string&) override {}
  void revealFile(const std::string&) override {}

  QWidget mainWindow;
};

// A signed-in account.
class Service_t : public VimeoUploadServiceInterface {
 public:
  void setDelegate(UploadServiceDelegate*) override {}
  void authenticateForWindow(QWidget*) override {}
  void releaseAuthentication() override {}
  bool isLoggedIn() override { return true; }
  void fetchUserNameWithHandler(UserNameHandler_t handler) override { handler(std::wstring(L"Ana Kova\u010d"), nullptr); }
  bool isUploadInProgress() override { return false; }
  void uploadFileAtUrl(const std::string&) override {}
  void movieRestrictionsWithCompletionHandler(MovieRestrictionsHandler_t handler) override { handler({}); }
  void cancelUpload() override {}
  std::vector<PrivacyTag_t> privacyTags() override { return {0, 3, 2}; }
  void validateAuthenticationWithCompletionHandler(std::function<void(bool, bool)> handler) override {
    handler(true, false);
  }
};

// The export page: the user accepts its settings at once.
class Export_t : public ExportViewControllerInterface {
 public:
  void exportProject(const std::shared_ptr<ProjectInfo>&, ExportProjectHandler_t) override {}
  void prepareExportForProject(const std::shared_ptr<ProjectInfo>&, const std::string& folder, ExportUploadPageIntf_t*,
                               const MovieRestrictions_t&, PrepareExportHandler_t handler) override {
    handler(folder + "/movie.mp4");
  }
  void startExportWithUploadServiceName(const std::wstring&, ExportProjectHandler_t) override {}
  bool isWaitingForAppTerminate() const override { return false; }
};

}  // namespace cw_vimeo_upload_screenshot

int main(int argc, char** argv) {
  using namespace cw_vimeo_upload_screenshot;
  const std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, "cw_vimeo_upload_screenshot",
      "usage: cw_vimeo_upload_screenshot OUTPUT.png\n"
      "Shows the Vimeo upload page's settings stage on the X server and saves the window as OUTPUT.png.\n"
      "Without a desktop: xvfb-run -a ...\n",
      1, 1);
  if (!tlx::program::XServerNamed("cw_vimeo_upload_screenshot")) return 1;
  const QString output = QString::fromLocal8Bit(operands[0].c_str());
  bool saved = false;
  {
    ak::Application_t application(argc, argv);
    if (!cw_screenshot_support::OnXServer()) return 1;
    Host_t host;
    host.mainWindow.setWindowTitle(QStringLiteral("Upload to Vimeo"));
    new QVBoxLayout(&host.mainWindow);
    host.mainWindow.resize(900, 560);
    Export_t exporter;
    VimeoUploadViewController page(CreateUploadViewControllerData(app::kSharingServiceVimeo), &exporter, &host,
                                   std::make_unique<Service_t>());
    auto project = ProjectInfo::init();
    project->setName(L"Morning ride on the Sava \u2013 R\u00fcckweg");
    page.shareProject(project);
    host.mainWindow.show();
    QTimer::singleShot(900, [&] {
      QImage image = QGuiApplication::primaryScreen()->grabWindow(host.mainWindow.winId()).toImage();
      QDir().mkpath(QFileInfo(output).absolutePath());
      saved = image.save(output, "PNG");
      QCoreApplication::exit(0);
    });
    QApplication::exec();
  }
  std::printf("screenshot %s\n", qPrintable(output));
  return saved ? 0 : 1;
}
