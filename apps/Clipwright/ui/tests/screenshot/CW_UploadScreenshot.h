// What the screenshot programs of the native upload pages share: a main window stand-in, an
// export page that accepts its settings at once, and the run that shows a page's settings
// stage for a project and saves the window.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QString>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "AK_Alert.h"
#include "AK_Application.h"
#include "AK_Error.h"
#include "CW_ExportViewControllerInterface.h"
#include "CW_ScreenshotSupport.h"
#include "CW_UploadViewController.h"
#include "PROJECT_ProjectInfo.h"

namespace cw_upload_screenshot {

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

// Shares a project named for the picture on the site's page (signed in through `Service`)
// in a main window titled `title`, lets `arrange` set the settings stage up, and saves the
// window as PNG at `output` once it has had time to draw. Gives the program's exit status.
template <class Page, class Service>
int SaveSettingsStage(int argc, char** argv, const QString& output, const QString& title, SharingServiceType site,
                      const std::function<void(Page&)>& arrange = {}) {
  bool saved = false;
  {
    ak::Application_t application(argc, argv);
    if (!cw_screenshot_support::OnXServer()) return 1;
    Host_t host;
    host.mainWindow.setWindowTitle(title);
    new QVBoxLayout(&host.mainWindow);
    host.mainWindow.resize(900, 560);
    Export_t exporter;
    Page page(CreateUploadViewControllerData(site), &exporter, &host, std::make_unique<Service>());
    auto project = ProjectInfo::init();
    project->setName(L"Morning ride on the Sava \u2013 R\u00fcckweg");
    page.shareProject(project);
    if (arrange) arrange(page);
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

}  // namespace cw_upload_screenshot
