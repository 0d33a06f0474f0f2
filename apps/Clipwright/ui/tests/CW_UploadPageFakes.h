// Stand-ins the upload page tests share: the application as the page sees it, a scripted
// site service, the export page, a recording usage collector and the texts of the string
// table.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "AK_Alert.h"
#include "AK_Error.h"
#include "BASE_String.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "CW_ExportUploadNavViewController.h"
#include "CW_ExportViewControllerInterface.h"
#include "CW_UploadViewController.h"
#include "FND_RunLoop.h"
#include "GUI_ContainerView.h"
#include "OAUTH_Error.h"
#include "PROJECT_ProjectInfo.h"
#include "TLX_Application.h"
#include "TLX_QtWait.h"
#include "TLX_TestFolder.h"
#include "TLX_UsageCollectorFake.h"
#include "USG_AnalyticsCollector.h"
#include "WIN_Folders.h"
#include "WIN_SizeText.h"

namespace cw_upload_page_fakes {

namespace fs = std::filesystem;
using base::string::FromUtf8;
using base::string::ToUtf8;

// Looks the key up in the string table at run time, so an expectation follows the table's wording.
// The file and line passed on are this header's, not the calling test's.
inline std::wstring Text(const char* key) { return FromUtf8(base::string::Resource("Clipwright", key, __FILE__, __LINE__)); }
inline std::wstring Text(const char* key, const std::wstring& a) {
  return FromUtf8(base::string::Resource("Clipwright", key, __FILE__, __LINE__, ToUtf8(a)));
}
// The arguments are passed in the order given, as in Text("facebook_time_warning_message",
// Text("minute_lc", L"1"), L"Vimeo"): first the duration, then the site.
inline std::wstring Text(const char* key, const std::wstring& a, const std::wstring& b) {
  return FromUtf8(base::string::Resource("Clipwright", key, __FILE__, __LINE__, ToUtf8(a), ToUtf8(b)));
}
inline std::wstring W(const QString& text) { return text.toStdWString(); }

// Holds plain pointers and owns none, so a page has to take itself off the list before it dies;
// the quit test checks that the list is empty after page.reset().
class FakeTermination : public AppDelegateTermination {
 public:
  void addApplicationTerminateDelegate(ApplicationTerminationDelegate* d) override { delegates.push_back(d); }
  // Removes every entry equal to d, so one call undoes a double registration, and a pointer that
  // was never added changes nothing.
  void removeApplicationTerminateDelegate(ApplicationTerminationDelegate* d) override { std::erase(delegates, d); }
  void delegateReadyForApplicationTerminate(ApplicationTerminationDelegate*) override {}
  std::vector<ApplicationTerminationDelegate*> delegates;
};

// The application as the page sees it: records every request.
class FakeHost : public UploadPageHostIntf_t {
 public:
  // The texts are copied when the alert is shown, and the answer is kept uncalled until the test
  // picks a button. A reference into the alerts is valid only until the next alert is added.
  struct Alert_t {
    std::wstring message, informative;
    std::vector<std::wstring> buttons;
    std::function<void(long)> answer;
  };
  QWidget* window() override { return &mainWindow; }
  bool isConnectedToInternet() override { return connected; }
  void displayError(const ak::Error_t& error) override { errors.push_back(error); }
  void setTopView(QWidget* view, const std::wstring& title) override { topViews.push_back({view, title}); }
  void popPage() override { ++pops; }
  void setAppIsModal(bool m) override { modal = m; }
  // The entry is the project itself, not a snapshot: later changes show through it. What the
  // project held at this moment is kept only by the file that serialize writes.
  void didUpdateProjectInfo(const std::shared_ptr<ProjectInfo>& project) override {
    updated.push_back(project);
    project->serialize();  // as the action manager does
  }
  AppDelegateTermination* termination() override { return &quit; }
  void requestQuit() override { ++quitRequests; }
  void showAlert(const std::shared_ptr<ak::Alert_t>& alert, std::function<void(long)> answer) override {
    alerts.push_back({alert->messageText(), alert->informativeText(), alert->buttonTitles(), std::move(answer)});
  }
  // Answers before it returns, unlike showAlert. An unset savePath plays the user dismissing the
  // panel, so a test sets it before clicking the save button.
  void chooseMovieSavePath(const std::wstring& proposed,
                           std::function<void(const std::optional<std::string>&)> answer) override {
    proposedNames.push_back(proposed);
    answer(savePath);
  }
  void openUrl(const std::string& url) override { openedUrls.push_back(url); }
  void revealFile(const std::string& path) override { revealed.push_back(path); }

  QWidget mainWindow;
  bool connected = true;
  std::vector<ak::Error_t> errors;
  std::vector<std::pair<QWidget*, std::wstring>> topViews;
  int pops = 0;
  bool modal = false;
  std::vector<std::shared_ptr<ProjectInfo>> updated;
  FakeTermination quit;
  int quitRequests = 0;
  std::vector<Alert_t> alerts;
  std::optional<std::string> savePath;
  std::vector<std::wstring> proposedNames;
  std::vector<std::string> openedUrls;
  std::vector<std::string> revealed;
};

// A site's service that answers as the test says and records what the page asks.
class ScriptedService : public VimeoUploadServiceInterface {
 public:
  // Only stored: nothing here calls the delegate. The tests report an outcome by calling the
  // page's own methods, such as uploadCompleteWithVideoId.
  void setDelegate(UploadServiceDelegate* d) override { delegate = d; }
  void authenticateForWindow(QWidget* window) override { signInWindows.push_back(window); }
  void releaseAuthentication() override {
    ++releases;
    loggedIn = false;
  }
  bool isLoggedIn() override { return loggedIn; }
  // Answers at once, with either a name or an error, never both.
  void fetchUserNameWithHandler(UserNameHandler_t handler) override {
    if (nameError)
      handler(std::nullopt, nameError);
    else
      handler(std::wstring(L"Rider"), nullptr);
  }
  // Stays false even after uploadFileAtUrl; a test reads a running transfer from the page's
  // isUploading.
  bool isUploadInProgress() override { return false; }
  // Notes the path and reports no outcome, so the transfer stays open until the test ends it.
  void uploadFileAtUrl(const std::string& url) override { uploads.push_back(url); }
  void movieRestrictionsWithCompletionHandler(MovieRestrictionsHandler_t handler) override { handler(restrictions); }
  void cancelUpload() override { ++cancels; }
  // The privacy menu follows this order, not the tags' values: row 1 is tag 3 and row 2 is tag 2.
  // Tag 1 is left out and has no wording.
  std::vector<PrivacyTag_t> privacyTags() override { return {0, 3, 2}; }
  // The two flags are independent: with loggedIn true and networkFailure true, the page is
  // expected to show error 400 and open no sign-in.
  void validateAuthenticationWithCompletionHandler(std::function<void(bool, bool)> handler) override {
    ++validations;
    handler(loggedIn, networkFailure);
  }

  UploadServiceDelegate* delegate = nullptr;
  bool loggedIn = true;
  bool networkFailure = false;
  // When set, the account's name cannot be fetched.
  UploadError_t nameError;
  std::vector<QWidget*> signInWindows;
  int releases = 0;
  int cancels = 0;
  int validations = 0;
  std::vector<std::string> uploads;
  MovieRestrictions_t restrictions;
};

// The export page: keeps the handlers, so the test plays the user accepting the settings
// and the render ending.
class FakeExport : public ExportViewControllerInterface {
 public:
  void exportProject(const std::shared_ptr<ProjectInfo>&, ExportProjectHandler_t) override {}
  // Each share overwrites what the last one left, and the handler stays set after it is called. To
  // tell a second share from the first, check prepares rather than prepared.
  void prepareExportForProject(const std::shared_ptr<ProjectInfo>& project, const std::string& folderUrl,
                               ExportUploadPageIntf_t* page, const MovieRestrictions_t& restrictions,
                               PrepareExportHandler_t handler) override {
    ++prepares;
    preparedProject = project;
    folder = folderUrl;
    uploadPage = page;
    preparedRestrictions = restrictions;
    prepared = std::move(handler);
  }
  void startExportWithUploadServiceName(const std::wstring& name, ExportProjectHandler_t handler) override {
    ++renders;
    serviceName = name;
    rendered = std::move(handler);
  }
  bool isWaitingForAppTerminate() const override { return false; }

  // The movie the render writes into the share's folder.
  std::string WriteMovie(const std::string& bytes = "movie bytes") {
    fs::create_directories(folder);
    // The movie is named after its folder: a folder ending in "share-a" gives
    // "share-a/share-a.mp4".
    const std::string movie = (fs::path(folder) / (fs::path(folder).filename().string() + ".mp4")).string();
    // The unnamed stream closes at the end of this statement, so the bytes are on disk before the
    // path is handed out.
    std::ofstream(movie, std::ios::binary) << bytes;
    return movie;
  }

  int prepares = 0, renders = 0;
  std::shared_ptr<ProjectInfo> preparedProject;
  std::string folder;
  ExportUploadPageIntf_t* uploadPage = nullptr;
  MovieRestrictions_t preparedRestrictions;
  PrepareExportHandler_t prepared;
  std::wstring serviceName;
  ExportProjectHandler_t rendered;
};

class RecordingCollector : public tlx::test::UsageCollectorFake_t {
 public:
  std::vector<std::pair<std::wstring, std::optional<std::wstring>>> rows;

 protected:
  // Keeps rows in the order they arrive; a row without a detail has an empty optional, which
  // differs from an empty text.
  void Record(const std::wstring& key, const std::optional<std::wstring>& value) override {
    rows.push_back({key, value});
  }
};

// A site's upload page with its scripted service, the stand-ins above as its host and
// export page, the usage rows recorded, and a saved project (its file exists) to share.
template <class Page, class Service>
class UploadPageFixture : public ::testing::Test {
 protected:
  explicit UploadPageFixture(SharingServiceType site) {
    auto owned = std::make_unique<Service>();
    // Taken before the move below, which leaves owned empty.
    service = owned.get();
    page = std::make_unique<Page>(CreateUploadViewControllerData(site), &exporter, &host, std::move(owned));
    usg::SetAnalyticsCollector(&usage);
    project = ProjectInfo::init();
    project->setName(L"Morning R\u00fcn");
    // The path must be set before serialize, which writes the project there.
    project->setInfoPath(FromUtf8((folder.Path() / "project.plist").string()));
    project->serialize();
  }
  ~UploadPageFixture() override {
    // The collector is global, so it is unset before the page goes and before usage is destroyed.
    usg::SetAnalyticsCollector(nullptr);
    page.reset();
    // A test that clears the folder's name opts out of this removal. A folder the page has already
    // deleted is no error.
    if (!exporter.folder.empty()) {
      std::error_code ignored;
      fs::remove_all(exporter.folder, ignored);
    }
  }

  // Signed in, the whole share up to the upload: the user accepts the export settings,
  // presses upload and the render ends with the movie written.
  void ShareAndUpload() {
    // A failed ASSERT leaves only this helper, not the calling test. The counts of exactly one
    // also mean it fits one share per fixture, unless the test resets them.
    service->loggedIn = true;
    page->shareProject(project);
    ASSERT_TRUE(exporter.prepared);
    // No file need exist at this path: the upload takes the one passed to rendered.
    exporter.prepared(exporter.folder + "/movie.mp4");
    page->settingsUploadButton()->click();
    ASSERT_EQ(exporter.renders, 1);
    exporter.rendered(exporter.WriteMovie(), nullptr);
    ASSERT_EQ(service->uploads.size(), 1u);
  }

  // Declared first and so destroyed last, after everything that may still use files in it.
  tlx::test::TempFolder_t folder;
  FakeHost host;
  FakeExport exporter;
  RecordingCollector usage;
  // Points into the service handed to the page; do not use it after page.reset().
  Service* service = nullptr;
  std::unique_ptr<Page> page;
  std::shared_ptr<ProjectInfo> project;
};

// A missing file reads as an empty string, so check existence separately where the difference
// matters.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace cw_upload_page_fakes
