// The upload page driven through a whole share by a scripted service and a stand-in export
// page: the sign-in before the share, the settings stage, each outcome's finish stage,
// retry without rendering again, done after a cancel, the offline cases, saving a copy,
// the wording of the limits, the quit during a transfer, and the Vimeo page's additions
// (the sign-in check, the video's id in the project, the link to the video, its usage rows).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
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
#include "CW_UploadPageFakes.h"
#include "CW_VimeoUploadViewController.h"
#include "FND_RunLoop.h"
#include "GUI_ContainerView.h"
#include "OAUTH_Error.h"
#include "PROJECT_ProjectInfo.h"
#include "TLX_Application.h"
#include "TLX_QtWait.h"
#include "TLX_TestFolder.h"
#include "USG_AnalyticsCollector.h"
#include "WIN_Folders.h"
#include "WIN_SizeText.h"

namespace cw_upload_page_test {

namespace fs = std::filesystem;
using base::string::FromUtf8;
using base::string::ToUtf8;

using namespace cw_upload_page_fakes;

class UploadPageTest : public UploadPageFixture<VimeoUploadViewController, ScriptedService> {
 protected:
  UploadPageTest() : UploadPageFixture(app::kSharingServiceVimeo) {}

  // The share up to the settings stage: the user accepts the export settings.
  void ShareToSettings(const std::shared_ptr<ProjectInfo>& shared) {
    page->shareProject(shared);
    ASSERT_TRUE(exporter.prepared);
    exporter.prepared(exporter.folder + "/movie.mp4");
  }

  // The upload button, then the render ends with the movie written.
  std::string UploadToTransfer() {
    page->settingsUploadButton()->click();
    EXPECT_EQ(exporter.renders, 1);
    const std::string movie = exporter.WriteMovie();
    exporter.rendered(movie, nullptr);
    return movie;
  }

  QWidget* Stage() { return page->navViewController().mainContainerView()->currentView(); }
  bool SaveButtonInRow() { return page->finishSaveVideoButton()->parentWidget() == page->finishButtonsView(); }
};

}  // namespace cw_upload_page_test

using namespace cw_upload_page_test;

TEST_F(UploadPageTest, SharingWhileSignedOutSignsInFirstAndThenSharesTheSameProject) {
  service->loggedIn = false;
  page->shareProject(project);
  EXPECT_EQ(service->signInWindows, std::vector<QWidget*>{&host.mainWindow});
  EXPECT_EQ(page->actionAfterAuth, UploadViewController::eActionShareProject);
  EXPECT_TRUE(host.topViews.empty());
  EXPECT_EQ(exporter.prepares, 0);

  service->loggedIn = true;
  service->restrictions[cMovieFileSizeRestriction] = fnd::PlistValue_t::Integer(5000);
  page->authenticationSuccess();
  ASSERT_EQ(host.topViews.size(), 1u);
  EXPECT_EQ(host.topViews[0].first, page->view());
  EXPECT_EQ(host.topViews[0].second, Text("service_upload", L"Vimeo"));
  EXPECT_EQ(exporter.preparedProject, project);
  EXPECT_EQ(exporter.uploadPage, page.get());
  EXPECT_EQ(exporter.preparedRestrictions, service->restrictions);
  // The share's own folder: a new name directly inside the application's temporary folder.
  EXPECT_EQ(fs::path(exporter.folder).parent_path(), fs::path(ToUtf8(win::AppTempPath())).parent_path());
  // Each share checks the stored sign-in: the one before the sign-in and the one after.
  EXPECT_EQ(service->validations, 2);
}

TEST_F(UploadPageTest, OnlySignInErrorsOtherThanAClosedWindowOrRefusalShowError306WithTheCause) {
  auto Oauth = [](long code) {
    auto e = std::make_shared<ak::Error_t>();
    e->domain = oauth::kErrorDomain;
    e->code = code;
    return e;
  };
  auto other = std::make_shared<ak::Error_t>();
  other->domain = FromUtf8(cUploadServiceErrorDomain);
  other->code = cUploadServicePermissionsRevoked;
  other->localizedDescription = L"not all permissions";
  struct Row_t {
    UploadError_t error;
    bool alert;
  };
  for (const Row_t& row : {Row_t{Oauth(oauth::kErrorWindowClosed), false}, Row_t{Oauth(oauth::kErrorAuthorizationFailed), false},
                           Row_t{nullptr, false}, Row_t{other, true}}) {
    host.errors.clear();
    page->isUploading = true;
    page->authenticationFailedWithError(row.error);
    EXPECT_FALSE(page->isUploading);
    ASSERT_EQ(host.errors.size(), row.alert ? 1u : 0u);
    if (row.alert) {
      EXPECT_EQ(host.errors[0].code, cUploadServiceUserLoginError);
      EXPECT_EQ(host.errors[0].domain, FromUtf8(cUploadServiceErrorDomain));
      EXPECT_EQ(host.errors[0].localizedDescription, Text("service_login_error", L"Vimeo"));
      EXPECT_EQ(host.errors[0].underlyingError, other);
    }
  }
}

TEST_F(UploadPageTest, AcceptingTheExportSettingsShowsTheSettingsStageWithTheAccount) {
  ShareToSettings(project);
  EXPECT_EQ(page->topView().currentView(), page->navViewController().view());
  EXPECT_EQ(Stage(), page->settingsContainerView());
  EXPECT_FALSE(host.modal);
  EXPECT_EQ(W(page->settingsVimeoSignInButton()->text()), Text("switch_user"));
  EXPECT_EQ(W(page->settingsVimeoUsernameField()->text()), L"Rider");
  EXPECT_EQ(page->userName(), std::optional<std::wstring>(L"Rider"));
  EXPECT_EQ(W(page->settingsInputTitleField()->text()), L"Morning R\u00fcn");
  EXPECT_EQ(W(page->navViewController().videoNameField()->text()), L"Morning R\u00fcn");

  // Switching the user signs out first, then opens the sign-in.
  page->settingsVimeoSignInButton()->click();
  EXPECT_EQ(service->releases, 1);
  EXPECT_EQ(service->signInWindows.size(), 1u);
  EXPECT_EQ(page->actionAfterAuth, UploadViewController::eActionNone);
  EXPECT_EQ(W(page->settingsVimeoSignInButton()->text()), Text("sign_in"));
  EXPECT_TRUE(page->settingsVimeoUsernameField()->isHidden());
}

// The account's name that cannot be read (error 305, no texts) or fetched (304, only the
// transport's error underneath): the name field goes, and the alert is not blank.
TEST_F(UploadPageTest, AnAccountNameThatCannotBeFetchedHidesTheFieldWithAWordedAlert) {
  auto transport = std::make_shared<ak::Error_t>();
  transport->localizedDescription = L"The network connection was lost.";
  for (const UploadError_t& error : {UploadServiceError(cUploadServiceFetchUserInfoParseFailed),
                                     UploadServiceError(cUploadServiceFetchUserInfoFailed, {}, {}, transport)}) {
    host.errors.clear();
    service->nameError = error;
    ShareToSettings(project);
    EXPECT_TRUE(page->settingsVimeoUsernameField()->isHidden());
    EXPECT_FALSE(page->userName());
    ASSERT_FALSE(host.errors.empty());
    for (const ak::Error_t& shown : host.errors) {
      EXPECT_EQ(shown.localizedDescription, Text("service_login_error", L"Vimeo"));
      EXPECT_EQ(shown.code, error->code);
      EXPECT_EQ(shown.underlyingError, error->underlyingError);
    }
  }
}

TEST_F(UploadPageTest, ASuccessShowsTheLinkKeepsTheIdInTheSavedProjectAndDeletesTheMovie) {
  ShareToSettings(project);
  const std::string movie = UploadToTransfer();
  EXPECT_EQ(service->uploads, std::vector<std::string>{movie});
  EXPECT_TRUE(page->isUploading);
  EXPECT_EQ(Stage(), page->navViewController().progressView());
  EXPECT_TRUE(host.modal);
  EXPECT_EQ(W(page->navViewController().progressViewTitle()->text()), Text("step2_uploading_to_service", L"Vimeo"));

  page->uploadCompleteWithVideoId(std::string("4242"));
  EXPECT_FALSE(page->isUploading);
  EXPECT_TRUE(page->uploadSucceeded);
  EXPECT_EQ(Stage(), page->finishView());
  EXPECT_FALSE(SaveButtonInRow());
  EXPECT_EQ(W(page->finishTitleField()->text()), Text("video_uploaded_to_service", L"Vimeo"));
  EXPECT_EQ(W(page->finishMessageField()->text()), L"");
  EXPECT_EQ(W(page->finishAltButton()->text()), Text("view_online"));
  EXPECT_EQ(W(page->finishDoneButton()->text()), Text("done"));
  EXPECT_FALSE(fs::exists(exporter.folder));
  EXPECT_FALSE(page->uploadFileUrl());
  // The id was in the project when the action manager saved it.
  ASSERT_EQ(host.updated.size(), 1u);
  EXPECT_NE(ReadFile(ToUtf8(project->infoPath())).find("VimeoId"), std::string::npos);
  EXPECT_EQ(project->vimeoId(), std::optional<std::wstring>(L"4242"));
  ASSERT_EQ(usage.rows.size(), 1u);
  EXPECT_EQ(usage.rows[0].first, L"vimeo_upload_success");

  page->finishAltButton()->click();
  EXPECT_EQ(host.openedUrls, std::vector<std::string>{"http://vimeo.com/4242"});
  EXPECT_EQ(service->uploads.size(), 1u);
  page->finishDoneButton()->click();
  EXPECT_EQ(host.pops, 1);
  EXPECT_FALSE(host.modal);
}

TEST_F(UploadPageTest, ASuccessWithoutAnIdLinksToTheUsersVideos) {
  ShareToSettings(project);
  UploadToTransfer();
  page->uploadCompleteWithVideoId(std::nullopt);
  page->finishAltButtonClicked(page->finishAltButton());
  EXPECT_EQ(host.openedUrls, std::vector<std::string>{"http://vimeo.com/home/myvideos"});
}

TEST_F(UploadPageTest, DetailsNotSetAfterTheTransferStillEndAsSuccessWithTheirDescription) {
  ShareToSettings(project);
  UploadToTransfer();
  auto error = std::make_shared<ak::Error_t>();
  error->localizedDescription = L"details not set";
  page->uploadCompleteWithVideoIdPostUploadError(std::string("7"), error);
  EXPECT_TRUE(page->uploadSucceeded);
  EXPECT_EQ(W(page->finishMessageField()->text()), L"details not set");
  EXPECT_TRUE(host.errors.empty());  // no underlying error: no alert
  auto wrapped = std::make_shared<ak::Error_t>(*error);
  wrapped->underlyingError = std::make_shared<ak::Error_t>();
  page->uploadCompleteWithVideoIdPostUploadError(std::string("7"), wrapped);
  EXPECT_EQ(host.errors.size(), 1u);
}

TEST_F(UploadPageTest, AFailureOffersRetryWhichSendsTheSameMovieWithoutRenderingAgain) {
  ShareToSettings(project);
  const std::string movie = UploadToTransfer();
  auto error = std::make_shared<ak::Error_t>();
  error->localizedDescription = L"the site went away";
  page->uploadFailedWithError(error);
  EXPECT_FALSE(page->isUploading);
  EXPECT_EQ(W(page->finishTitleField()->text()), Text("upload_failed"));
  EXPECT_EQ(W(page->finishMessageField()->text()), L"the site went away");
  EXPECT_EQ(W(page->finishAltButton()->text()), Text("retry"));
  EXPECT_EQ(W(page->finishDoneButton()->text()), Text("done"));
  EXPECT_TRUE(SaveButtonInRow());
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0].localizedDescription, L"the site went away");
  ASSERT_EQ(usage.rows.size(), 1u);
  EXPECT_EQ(usage.rows[0].first, L"vimeo_upload_failure");

  page->finishAltButton()->click();
  EXPECT_EQ(service->uploads, (std::vector<std::string>{movie, movie}));
  EXPECT_EQ(exporter.renders, 1);
  EXPECT_EQ(Stage(), page->navViewController().progressView());

  // Without an error object: the headline's text as message, no alert, the usage detail.
  page->uploadFailedWithError(nullptr);
  EXPECT_EQ(W(page->finishMessageField()->text()), Text("upload_failed"));
  EXPECT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(usage.rows.back().second, std::optional<std::wstring>(L"Unknown error. No error object."));

  // The movie is gone: retry shares anew.
  fs::remove_all(exporter.folder);
  page->finishAltButton()->click();
  EXPECT_EQ(exporter.prepares, 2);
  EXPECT_EQ(service->uploads.size(), 2u);

  page->finishDoneButton()->click();
  EXPECT_EQ(host.pops, 1);
  EXPECT_FALSE(host.modal);
}

// The services raise some errors with a failure reason only, or with no text at all (an
// unexpected answer to the ticket request): the finish stage and the alert still say what
// failed, and the error's own texts, code and usage detail stay as the service made them.
TEST_F(UploadPageTest, AFailureWhoseErrorHasNoDescriptionStillSaysWhatFailed) {
  ShareToSettings(project);
  UploadToTransfer();
  const std::wstring failed = Text("service_upload_error", L"Vimeo");
  const std::wstring noSpace = Text("vimeo_movie_file_size_no_space_restriction", L"Vimeo");
  struct Case_t {
    UploadError_t error;
    std::wstring reason;
  };
  const std::vector<Case_t> cases = {
      {UploadServiceError(cUploadServiceUnexpectedHttpStatusCode), L""},
      {UploadServiceError(cUploadServiceUploadTicketNotAllowed, {}, noSpace), noSpace},
  };
  for (const Case_t& c : cases) {
    host.errors.clear();
    page->uploadFailedWithError(c.error);
    EXPECT_EQ(W(page->finishTitleField()->text()), Text("upload_failed"));
    EXPECT_EQ(W(page->finishMessageField()->text()), failed) << c.error->code;
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].localizedDescription, failed);
    EXPECT_EQ(host.errors[0].localizedFailureReason, c.reason);
    EXPECT_EQ(host.errors[0].code, c.error->code);
    EXPECT_TRUE(c.error->localizedDescription.empty());
    EXPECT_EQ(usage.rows.back().second, std::optional<std::wstring>(c.reason));
  }
}

TEST_F(UploadPageTest, ACancelOffersRetryAndDoneReturnsToTheSettingsAndDeletesTheMovie) {
  ShareToSettings(project);
  const std::string movie = UploadToTransfer();
  page->navViewController().progressCancelButton()->click();
  EXPECT_EQ(service->cancels, 1);
  page->uploadCanceled();
  EXPECT_TRUE(page->userCanceledUpload);
  EXPECT_EQ(W(page->finishTitleField()->text()), Text("upload_canceled"));
  EXPECT_EQ(W(page->finishMessageField()->text()), L"");
  EXPECT_EQ(W(page->finishAltButton()->text()), Text("retry"));
  EXPECT_EQ(W(page->finishDoneButton()->text()), Text("cancel"));
  // Back in its row, in its place as loaded: before the two others.
  ASSERT_TRUE(SaveButtonInRow());
  EXPECT_LT(page->finishSaveVideoButton()->x(), page->finishAltButton()->x() + 1);

  page->finishDoneButton()->click();
  EXPECT_EQ(Stage(), page->settingsContainerView());
  EXPECT_FALSE(fs::exists(movie));
  EXPECT_EQ(host.pops, 0);
  EXPECT_FALSE(host.modal);
}

// A transfer started without the form's upload button (as the hosted page of a web site
// starts it) after a cancelled one: its outcome, not the old cancel, decides what done does.
TEST_F(UploadPageTest, AfterACancelTheNextTransfersOutcomeDecidesWhatDoneDoes) {
  for (const bool succeeds : {true, false}) {
    SCOPED_TRACE(succeeds ? "success" : "failure");
    host.pops = 0;
    exporter.renders = 0;
    ShareToSettings(project);
    UploadToTransfer();
    page->uploadCanceled();
    page->finishDoneButton()->click();
    ASSERT_EQ(Stage(), page->settingsContainerView());

    page->startExport();
    exporter.rendered(exporter.WriteMovie(), nullptr);
    if (succeeds)
      page->uploadCompleteWithVideoId(std::string("42"));
    else
      page->uploadFailedWithError(nullptr);
    EXPECT_FALSE(page->userCanceledUpload);
    EXPECT_EQ(W(page->finishDoneButton()->text()), Text("done"));
    page->finishDoneButton()->click();
    EXPECT_EQ(host.pops, 1);
    EXPECT_FALSE(host.modal);
  }
}

TEST_F(UploadPageTest, OfflineAtUploadOrRetryShowsError400AndOfflineAfterTheExportKeepsTheMovie) {
  ShareToSettings(project);
  host.connected = false;
  page->settingsUploadButton()->click();
  EXPECT_EQ(exporter.renders, 0);
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0].domain, FromUtf8(cUploadErrorDomain));
  EXPECT_EQ(host.errors[0].code, 400);
  EXPECT_EQ(host.errors[0].localizedDescription, Text("cannot_upload_to_service", L"Vimeo"));
  EXPECT_EQ(host.errors[0].localizedFailureReason, Text("there_is_no_network_connection"));

  // The network goes while the movie renders.
  host.connected = true;
  page->settingsUploadButton()->click();
  host.connected = false;
  const std::string movie = exporter.WriteMovie();
  exporter.rendered(movie, nullptr);
  EXPECT_TRUE(service->uploads.empty());
  EXPECT_EQ(W(page->finishTitleField()->text()), Text("upload_failed"));
  EXPECT_EQ(host.errors.back().code, 400);
  EXPECT_TRUE(fs::exists(movie));
  EXPECT_TRUE(SaveButtonInRow());

  // Retry while still offline: the alert again, nothing else.
  const size_t alerts = host.errors.size();
  page->finishAltButton()->click();
  EXPECT_EQ(host.errors.size(), alerts + 1);
  EXPECT_TRUE(service->uploads.empty());
  EXPECT_EQ(Stage(), page->finishView());
}

TEST_F(UploadPageTest, AnExportErrorLeavesThePageWithTheAlert) {
  ShareToSettings(project);
  page->settingsUploadButton()->click();
  auto error = std::make_shared<ak::Error_t>();
  error->localizedDescription = L"disk full";
  exporter.rendered("", error);
  EXPECT_EQ(host.pops, 1);
  EXPECT_FALSE(host.modal);
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0].localizedDescription, L"disk full");
  EXPECT_TRUE(service->uploads.empty());
}

TEST_F(UploadPageTest, SavingACopyOverAnExistingFileReplacesIt) {
  ShareToSettings(project);
  UploadToTransfer();
  page->uploadFailedWithError(nullptr);
  const std::string copy = (folder.Path() / "K\u00f6pie.mp4").string();
  std::ofstream(copy, std::ios::binary) << "an older, longer file that must not survive";
  host.savePath = copy;
  page->finishSaveVideoButton()->click();
  EXPECT_EQ(host.proposedNames, std::vector<std::wstring>{L"Morning R\u00fcn.mp4"});
  ASSERT_TRUE(tlx::test::WaitFor([&] { return !host.alerts.empty(); }));
  EXPECT_EQ(ReadFile(copy), "movie bytes");
  EXPECT_FALSE(page->saveVideoWindow()->isVisible());
  const FakeHost::Alert_t& saved = host.alerts[0];
  EXPECT_EQ(saved.message, Text("the_video_that_was_prepared_for_param_has_been_saved", L"Vimeo"));
  EXPECT_EQ(saved.informative, Text("you_may_now_manually_upload_the_video_to_param", L"Vimeo"));
  ASSERT_EQ(saved.buttons.size(), 2u);
  EXPECT_EQ(saved.buttons[1], Text("show_in_finder"));
  saved.answer(ak::kAlertSecondButtonReturn);
  EXPECT_EQ(host.revealed, std::vector<std::string>{copy});

  // A copy into a folder that does not exist: the error, the movie stays.
  host.savePath = (folder.Path() / "missing" / "x.mp4").string();
  page->finishSaveVideoButton()->click();
  ASSERT_TRUE(tlx::test::WaitFor([&] { return host.errors.size() == 1; }));
  EXPECT_TRUE(page->uploadFileUrl());
}

// The save panel takes movies of the type "mp4" only, also for names that carry another
// extension or a dot of their own.
TEST(MovieSavePanelTest, EveryNameTheUserGivesIsAnMp4Movie) {
  tlx::test::TempFolder_t folder;
  const struct {
    const char* typed;
    const char* saved;
  } cases[] = {
      {"clip", "clip.mp4"},
      {"clip.MP4", "clip.MP4"},
      {"clip.mov", "clip.mov.mp4"},
      {"Tour 2026.12", "Tour 2026.12.mp4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    std::unique_ptr<QFileDialog> panel(MakeMovieSavePanel(nullptr, L"Morning R\u00fcn.mp4"));
    EXPECT_TRUE(panel->selectedFiles().value(0).endsWith(QStringLiteral("Morning R\u00fcn.mp4")));
    panel->setDirectory(QString::fromStdString(folder.Path().string()));
    panel->selectFile(QString::fromUtf8(c.typed));
    QMetaObject::invokeMethod(panel.get(), "accept");
    EXPECT_EQ(panel->result(), QDialog::Accepted);
    ASSERT_EQ(panel->selectedFiles().size(), 1);
    EXPECT_EQ(panel->selectedFiles().front().toStdString(), (folder.Path() / c.saved).string());
  }
}

// The save panel opens in the user's Videos folder, or in the home folder when there is
// none: not in the folder the program was started from.
TEST(MovieSavePanelTest, OpensInTheVideosFolderElseAtHome) {
  tlx::test::TempFolder_t home;
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  const std::string savedConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
  ::setenv("HOME", home.Path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home.Path() / "config").c_str(), 1);
  for (const bool videos : {false, true}) {
    SCOPED_TRACE(videos);
    if (videos) fs::create_directories(home.Path() / "Videos");
    std::unique_ptr<QFileDialog> panel(MakeMovieSavePanel(nullptr, L"Ride.mp4"));
    EXPECT_EQ(panel->directory().absolutePath().toStdString(),
              videos ? (home.Path() / "Videos").string() : home.Path().string());
  }
  ::setenv("HOME", savedHome.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
}

// A project's name with a character no file name can hold is proposed with "-" in its
// place, so that the proposed name names a file in the panel's folder and not a folder path;
// what the user then types is saved as typed.
TEST_F(UploadPageTest, TheProposedCopyNameHoldsNoFolderSeparator) {
  const struct {
    std::wstring name;
    std::wstring proposed;
  } cases[] = {
      {L"Alps/Day 2", L"Alps-Day 2.mp4"},
      {L"/", L"-.mp4"},
      {std::wstring(L"a\0b", 3), L"a-b.mp4"},
      {L"Tour: 12\\13 <ok>", L"Tour: 12\\13 <ok>.mp4"},
  };
  ShareToSettings(project);
  UploadToTransfer();
  page->uploadFailedWithError(nullptr);
  ASSERT_TRUE(page->uploadFileUrl());
  for (const auto& c : cases) {
    project->setName(c.name);
    host.proposedNames.clear();
    host.savePath.reset();
    page->finishSaveVideoButton()->click();
    EXPECT_EQ(host.proposedNames, std::vector<std::wstring>{c.proposed});
  }
}

// When the application's temporary folder cannot be made (a file stands in its place), the
// share still prepares the export with its folder at the usual place: the export then fails
// to make that folder and the page leaves with its alert, instead of showing an export page
// that was never prepared.
TEST_F(UploadPageTest, AShareWhoseTemporaryFolderCannotBeMadeStillReachesTheExport) {
  const fs::path temp = fs::path(ToUtf8(win::AppTempPath()));
  fs::path app = temp;
  if (app.filename().empty()) app = app.parent_path();
  const fs::path aside = app.string() + ".aside";
  fs::rename(app, aside);
  std::ofstream(app.string(), std::ios::binary) << "not a folder";
  page->shareProject(project);
  const bool prepared = static_cast<bool>(exporter.prepared);
  const fs::path parent = fs::path(exporter.folder).parent_path();
  fs::remove(app);
  fs::rename(aside, app);
  exporter.folder.clear();
  ASSERT_TRUE(prepared);
  EXPECT_EQ(parent, temp.parent_path());
}

TEST_F(UploadPageTest, TheCleanUpDeletesOnlyAFolderInsideTheApplicationsTemporaryFolder) {
  const fs::path temp = fs::path(ToUtf8(win::AppTempPath()));
  struct Row_t {
    fs::path movieFolder;  // where the movie's folder is
    fs::path made;         // the folder the test makes and looks at afterwards
    bool deleted;
  };
  const std::vector<Row_t> rows = {
      {temp / "share-a", temp / "share-a", true},
      {folder.Path() / "outside", folder.Path() / "outside", false},
      {temp / "share-b" / ".." / ".." / "escaped", temp.parent_path().parent_path() / "escaped", false},
      {temp / ".", temp, false},
  };
  for (const Row_t& row : rows) {
    SCOPED_TRACE(row.movieFolder.string());
    fs::create_directories(row.made);
    if (row.movieFolder.string().find("share-b") != std::string::npos) fs::create_directories(temp / "share-b");
    const std::string movie = (row.movieFolder / "movie.mp4").string();
    std::ofstream(movie, std::ios::binary) << "m";
    ShareToSettings(project);
    page->settingsUploadButton()->click();
    exporter.rendered(movie, nullptr);
    page->uploadCompleteWithVideoId(std::string("1"));
    EXPECT_EQ(!fs::exists(row.made), row.deleted);
    EXPECT_TRUE(fs::exists(temp));
    page->doneClicked(page->finishDoneButton());
    std::error_code ignored;
    if (row.made != temp) fs::remove_all(row.made, ignored);
    fs::remove_all(temp / "share-b", ignored);
    exporter.renders = 0;
  }
}

TEST_F(UploadPageTest, AProjectThatWasNeverSavedNeverReachesTheActionManager) {
  auto temporary = ProjectInfo::init();
  temporary->setName(L"clip");
  ShareToSettings(temporary);
  EXPECT_TRUE(page->isTempProjectUpload());
  UploadToTransfer();
  page->uploadCompleteWithVideoId(std::string("1"));
  EXPECT_TRUE(host.updated.empty());
  EXPECT_TRUE(page->uploadSucceeded);
}

TEST_F(UploadPageTest, TheLimitsAreWordedAsTheSitesPagesWordThem) {
  UploadViewController& base = *page;
  struct Row_t {
    const char* key;
    uint64_t value;
    std::wstring expected;
  };
  const std::vector<Row_t> rows = {
      {cMovieDurationRestriction, 600,
       Text("facebook_time_warning_message", Text("minutes_lc_plural", L"10"), L"Vimeo")},
      {cMovieDurationRestriction, 90, Text("facebook_time_warning_message", Text("minute_lc", L"1"), L"Vimeo")},
      {cMovieDurationRestriction, 59, Text("facebook_time_warning_message", Text("minute_lc", L"0"), L"Vimeo")},
      {cMovieFileSizeRestriction, 0, Text("vimeo_movie_file_size_no_space_restriction", L"Vimeo")},
      {cMovieFileSizeRestriction, 1,
       Text("vimeo_movie_file_size_restriction", win::FileSizeString(1, win::eFileSize1024))},
      {cMovieResolutionRestriction, 480, Text("vimeo_movie_resolution_restriction", Text("480p"))},
      {cMovieResolutionRestriction, 0, Text("vimeo_movie_resolution_all_restriction")},
      {cMovieResolutionRestriction, 720, L""},
  };
  for (const Row_t& row : rows) {
    SCOPED_TRACE(std::string(row.key) + " " + std::to_string(row.value));
    testing::internal::CaptureStderr();
    EXPECT_EQ(base.localizedStringForMovieRestrictionKey(row.key, row.value), row.expected);
    const std::string log = testing::internal::GetCapturedStderr();
    if (row.value == 720) {
      EXPECT_NE(log.find("value 720 not handled for."), std::string::npos);
    }
  }
  for (const std::wstring& text : {rows[0].expected, rows[1].expected, rows[5].expected}) EXPECT_FALSE(text.empty());
  // The base words no resolution.
  testing::internal::CaptureStderr();
  EXPECT_EQ(page->UploadViewController::localizedStringForMovieRestrictionKey(cMovieResolutionRestriction, 480), L"");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("unknown localized string for movie restriction key"),
            std::string::npos);
  EXPECT_EQ(page->UploadViewController::localizedStringForMovieRestrictionKey(cMovieFileSizeRestriction, 2048),
            Text("facebook_size_warning_message", win::FileSizeString(2048, win::eFileSize1024), L"Vimeo"));
}

TEST_F(UploadPageTest, AQuitDuringATransferAsksFirst) {
  EXPECT_EQ(host.quit.delegates, std::vector<ApplicationTerminationDelegate*>{page.get()});
  EXPECT_TRUE(page->applicationCanTerminate());
  ShareToSettings(project);
  UploadToTransfer();
  EXPECT_FALSE(page->applicationCanTerminate());
  ASSERT_EQ(host.alerts.size(), 1u);
  const std::wstring product = base::system::AppMetaData().ProductName();
  EXPECT_EQ(host.alerts[0].message, Text("close_during_upload_dialog_message", product));
  EXPECT_EQ(host.alerts[0].buttons,
            (std::vector<std::wstring>{FromUtf8(base::string::Resource("crl", "quit_appname", __FILE__, __LINE__,
                                                                       ToUtf8(product))),
                                       Text("cancel")}));
  // "cancel": the transfer goes on and the quit stays held back.
  host.alerts[0].answer(ak::kAlertSecondButtonReturn);
  EXPECT_TRUE(page->isUploading);
  EXPECT_EQ(service->cancels, 0);
  EXPECT_EQ(host.quitRequests, 0);
  EXPECT_FALSE(page->applicationCanTerminate());
  // "quit": asked again, the page lets the quit go.
  host.alerts[1].answer(ak::kAlertFirstButtonReturn);
  EXPECT_EQ(host.quitRequests, 1);
  EXPECT_TRUE(page->applicationCanTerminate());
  EXPECT_TRUE(page->readyForApplicationTerminate());
  page.reset();
  EXPECT_TRUE(host.quit.delegates.empty());
}

TEST_F(UploadPageTest, TheVimeoPageChecksTheStoredSignInBeforeEveryShare) {
  service->networkFailure = true;
  page->shareProject(project);
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0].code, 400);
  EXPECT_TRUE(service->signInWindows.empty());
  EXPECT_TRUE(host.topViews.empty());

  // A sign-in the site no longer accepts: the service signed out, the page asks for a new one.
  service->networkFailure = false;
  service->loggedIn = false;
  page->shareProject(project);
  EXPECT_EQ(service->signInWindows.size(), 1u);
  EXPECT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(service->validations, 2);
}

TEST_F(UploadPageTest, TheVimeoPrivacyMenuAndFinishPicture) {
  QComboBox* menu = page->settingsPrivacyPopup();
  ASSERT_EQ(menu->count(), 3);
  EXPECT_EQ(W(menu->itemText(0)), Text("status_vimeo_anyone"));
  EXPECT_EQ(W(menu->itemText(1)), Text("status_vimeo_only_people_i_follow"));
  EXPECT_EQ(W(menu->itemText(2)), Text("status_vimeo_only_me"));
  EXPECT_EQ(page->localizedStringForPrivacyTag(1), L"");
  EXPECT_FALSE(page->finishImageView()->pixmap().isNull());
  EXPECT_EQ(page->settingsVimeoView()->parentWidget(), page->settingsContainerView());
}
