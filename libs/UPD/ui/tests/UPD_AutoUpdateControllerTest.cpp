// The program's update check over a plain parent window, with the update service and the
// download on a loopback server: what is asked, what is shown, what is downloaded, checked
// and handed over.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "BASE_Utf.h"
#include "FND_PropertyList.h"
#include "FND_UserDefaults.h"
#include "NOTIFICATION_Center.h"
#include "THR_Progress.h"
#include "TLX_AlertDriver.h"
#include "TLX_Application.h"
#include "TLX_HttpServer.h"
#include "TLX_QtWait.h"
#include "TLX_TestFolder.h"
#include "UPD_AutoUpdateController.h"
#include "UPD_TestMaker.h"
#include "UPD_TestSupport.h"
#include "WIN_Desktop.h"
#include "WIN_RegValue.h"
#include "WIN_ResourceString.h"
#include "WIN_SystemInfo.h"

namespace upd_autoupdatecontrollertest {

namespace fs = std::filesystem;
using tlx::test::HttpReply_t;
using tlx::test::HttpRequest_t;
using tlx::test::HttpServer_t;

// Looks the text up by key in the same resource table for each expectation, so the tests compare
// against the shipped wording and keep passing when that wording changes.
std::wstring Text(const wchar_t* key) { return win::ResourceString(L"upd", key); }

// Notes what the desktop was asked to open.
struct RecordingDesktop_t : win::DesktopIntf_t {
  win::WINMainWindowProtocol* MainWindowDelegate() override { return nullptr; }
  win::WindowHandle_t ApplicationMainWindow() override { return nullptr; }
  bool HasAttachedSheet(win::WindowHandle_t) override { return false; }
  bool HasModalWindow() override { return false; }
  bool KeyWindowIsModalPanel() override { return false; }
  float MainScreenBackingScaleFactor() override { return 1; }
  bool LaunchApplication(const std::wstring&) override { return false; }
  // An empty application leaves the choice of program to the desktop's handler for the file type,
  // and a package should go nowhere else. Returning true reports a successful hand-over, which the
  // controller needs before it asks the program to quit.
  bool OpenFile(const std::wstring& path, const std::wstring& application, bool) override {
    opened.push_back(path);
    EXPECT_TRUE(application.empty());
    return true;
  }
  bool OpenUrl(const std::string&) override { return false; }
  std::vector<std::wstring> opened;
};

// The controller under test with its two overridable steps replaced: a request to quit is only
// counted, so the test process lives on, and signatures are checked against the key file the test
// names.
class Controller_t : public UPDAutoUpdateController {
 public:
  // The mode constructor builds no part numbers, so a test that wants a number asked for must set
  // it itself, as Make() does.
  Controller_t(int mode, QWidget* parent, bool automatic, std::string key)
      : UPDAutoUpdateController(mode, parent, automatic), mKey(std::move(key)) {
    setTimeouts(2000, 2000);
    // Without this an attended check would wait 2000 ms before asking. Tests that need the pause
    // set it again afterwards.
    setCheckPause(0);
  }
  int terminations = 0;

 protected:
  void terminateApplication() override { ++terminations; }
  std::string signingKeyPath() const override { return mKey; }

 private:
  std::string mKey;
};

// Runs the controller against a loopback server that plays both the update service and the
// download host. A test first sets what the server will answer, then starts a check and waits for
// a notification, a sheet or a quit request. mLock guards the answers and the noted notifications.
// It is not recursive, so the helpers that take it must be called without it.
class UpdController : public ::testing::Test {
 public:
  void SetUp() override {
    // The server comes first because its port is only known once it exists, and the settings below
    // pass that port to the controller.
    mServer = std::make_unique<HttpServer_t>([this](const HttpRequest_t& request) { return Answer(request); });
    win::reg_detail::Stored_t<std::wstring>::Write(win::SettingsKey(), L"UpdateWebServer", L"127.0.0.1");
    win::reg_detail::Stored_t<unsigned int>::Write(win::SettingsKey(), L"UpdateServerPort",
                                                   static_cast<unsigned int>(mServer->Port()));
    // Make() gives this path to the controller, so only what mSigner signed verifies.
    mKeyPath = mSigner.PublicKey();
    win::SetDesktop(&mDesktop);
    // Packages left in the folder by an earlier run would otherwise show up in FolderFiles().
    fs::remove_all(base::string::ToUtf8(UPDAutoUpdateController::DownloadFolder()));
    mParent.resize(500, 400);
    // The progress sheet appears only over a visible parent, so most tests depend on this line.
    mParent.show();
    // The observers are registered under the fixture's address, which lets TearDown remove all
    // four with one call.
    notification::DefaultCenter().AddObserver(cUpdateCheckComplete, this, [this](const auto&) { Note("complete"); });
    notification::DefaultCenter().AddObserver(cUpdateCheckCanceled, this, [this](const auto&) { Note("canceled"); });
    notification::DefaultCenter().AddObserver(cUpdateDownloadStarted, this, [this](const auto&) { Note("download"); });
    notification::DefaultCenter().AddObserver(cUpdateSheetWasDisplayed, this, [this](const auto&) { Note("sheet"); });
    // 3000 bytes fit the 3 KB (3072 bytes) that OfferOnSecond() announces by default.
    SetPackage(std::string(3000, 'p'));
  }
  // The observers capture the fixture and the desktop is one of its members, so both are unhooked
  // here, before the fixture is destroyed. Controllers are locals of the test body and are already
  // gone by now.
  void TearDown() override {
    notification::DefaultCenter().RemoveObserver(this);
    win::SetDesktop(nullptr);
    win::SettingsKey().Delete(L"UpdateWebServer");
    win::SettingsKey().Delete(L"UpdateServerPort");
    fs::remove_all(base::string::ToUtf8(UPDAutoUpdateController::DownloadFolder()));
  }
  void Note(const std::string& name) {
    std::lock_guard<std::mutex> lock(mLock);
    mNotes.push_back(name);
  }
  // Returns a copy, so the caller can search it after the lock is released.
  std::vector<std::string> Notes() {
    std::lock_guard<std::mutex> lock(mLock);
    return mNotes;
  }
  // Stays true once a completion has been noted. A test that runs a second check must clear mNotes
  // first, or its wait ends at once on the old note.
  bool Completed() {
    const auto notes = Notes();
    return std::find(notes.begin(), notes.end(), "complete") != notes.end();
  }

  // A POST is the service's question; any other request is matched by its whole target. A package
  // request that kept the "?x=1" of the offered location would therefore get the 404.
  HttpReply_t Answer(const HttpRequest_t& request) {
    std::lock_guard<std::mutex> lock(mLock);
    if (request.method == "POST") return HttpReply_t(200, mAnswer, {}, mHoldAnswerMs);
    if (request.target == "/updates/App_3.0.deb") {
      HttpReply_t reply(mPackageStatus, mPackage);
      // The status and header go out at once and only the body waits, so the download is already
      // under way while it is held.
      reply.holdBodyMs = mHoldPackageMs;
      if (mNoLength) {
        // The same bytes ('x'), with no length and held back a while.
        reply.body.clear();
        // The filler has to equal mPackage byte for byte, or the signature would not match. That
        // is why the test that sets mNoLength makes its package of 'x'.
        reply.fillerBytes = mPackage.size();
        // Replaces the hold set above and leaves time to look at the progress text before the
        // first byte arrives.
        reply.holdBodyMs = 1500;
      }
      return reply;
    }
    // An empty signature falls through to the 404, which is how a test takes the file away. The
    // manifest on the next line works the same way.
    if (request.target == "/updates/App_3.0.deb.sig" && !mSignature.empty()) return HttpReply_t(200, mSignature);
    if (request.target == "/updates/App_3.0.deb.manifest" && !mManifest.empty()) return HttpReply_t(200, mManifest);
    if (request.target == "/updates/App_3.0.deb.manifest.sig") return HttpReply_t(200, mManifestSignature);
    return HttpReply_t(404, "missing");
  }
  // The package, signed, with the maker's signed manifest for the version.
  void SetPackage(const std::string& bytes, const std::string& version = "3.0.0.0",
                  const std::string& buildType = "Release") {
    // The manifest is built from the very bytes it describes, then both are signed on their own.
    // All of this happens before the lock is taken, so the lock covers just the exchange of the
    // four strings, and the server cannot see a new package beside an old signature within one
    // answer.
    const std::string manifest = updtest::Maker_t::Manifest("App_3.0.deb", bytes, version, buildType);
    const std::string signature = mSigner.Sign(bytes);
    const std::string manifestSignature = mSigner.Sign(manifest);
    std::lock_guard<std::mutex> lock(mLock);
    mPackage = bytes;
    mSignature = signature;
    mManifest = manifest;
    mManifestSignature = manifestSignature;
  }
  std::string Location(const std::string& path = "/updates/App_3.0.deb?x=1") const {
    return "http://127.0.0.1:" + std::to_string(mServer->Port()) + path;
  }
  // An answer for the part numbers: the first offers nothing newer, the second 3.0.0.0.
  void OfferOnSecond(const std::string& location, unsigned sizeKb = 3) {
    std::lock_guard<std::mutex> lock(mLock);
    mAnswer = updtest::PcResponses(
        updtest::PcResponse("006-A0000-11", updtest::PcUpdate("3.0.0.0", "Release", sizeKb, location)) +
        updtest::PcResponse("006-A0000-12", updtest::PcUpdate("1.0.0.0", "Release")));
  }
  void NothingNewer(size_t responses = 2) {
    std::lock_guard<std::mutex> lock(mLock);
    std::string content;
    if (responses > 0) content += updtest::PcResponse("006-A0000-12", "");
    if (responses > 1) content += updtest::PcResponse("006-A0000-11", updtest::PcUpdate("2.0.0.0", "Alpha"));
    mAnswer = updtest::PcResponses(content);
  }
  std::unique_ptr<Controller_t> Make(int mode, bool automatic) {
    auto controller = std::make_unique<Controller_t>(mode, &mParent, automatic, mKeyPath);
    controller->setPartNumbers({L"006-A0000-12", L"006-A0000-11"});
    controller->setRunningBuild(upd::RunningBuild_t{base::system::Version_t(2, 5, 0, 0), mode == 1, L"Release"});
    return controller;
  }
  std::string PackagePath() const {
    // The file name is appended directly, so DownloadFolder() has to end with a separator.
    return base::string::ToUtf8(UPDAutoUpdateController::DownloadFolder()) + "App_3.0.deb";
  }
  std::vector<std::string> FolderFiles() const {
    std::vector<std::string> names;
    std::error_code error;
    // The overload with an error code yields an empty range when the folder does not exist, so a
    // download that created nothing gives an empty list instead of an exception.
    for (const auto& entry : fs::directory_iterator(base::string::ToUtf8(UPDAutoUpdateController::DownloadFolder()), error))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  tlx::test::TempFolder_t mFolder{"updui."};
  std::string mKeyPath;
  updtest::Maker_t mSigner;
  RecordingDesktop_t mDesktop;
  QWidget mParent;
  std::unique_ptr<HttpServer_t> mServer;
  std::mutex mLock;
  std::vector<std::string> mNotes;
  std::string mAnswer;
  std::string mPackage;
  std::string mSignature;
  std::string mManifest;
  std::string mManifestSignature;
  int mPackageStatus = 200;
  bool mNoLength = false;
  int mHoldPackageMs = 0;  // the package's body waits this long after its header
  int mHoldAnswerMs = 0;   // and the service's answer
};

TEST_F(UpdController, PartNumbersFollowTheDistributionsRelease) {
  // The list starts at the running release and counts down, with two digits each. "12" gives the
  // four numbers 12 to 09, while "3" stops at 01 after three. An empty release gives none.
  const struct {
    const char* versionId;
    std::vector<std::wstring> numbers;
  } cases[] = {
      {"12", {L"006-A0000-12", L"006-A0000-11", L"006-A0000-10", L"006-A0000-09"}},
      {"3", {L"006-A0000-03", L"006-A0000-02", L"006-A0000-01"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    // Must come before the controller is made, because the part numbers are built in its
    // constructor.
    win::SetOsReleaseVersionIdForTesting(c.versionId);
    UPDAutoUpdateController controller(&mParent, true);
    EXPECT_EQ(controller.partNumbers(), c.numbers) << c.versionId;
  }
  // The constructor that takes a mode skips this step whatever the release is.
  EXPECT_TRUE(UPDAutoUpdateController(0, &mParent, true).partNumbers().empty());
}

// Mode 1 together with automatic is the one combination for which attended() is false.
TEST_F(UpdController, ASilentCheckThatFindsNothingPostsOnlyTheCompletion) {
  NothingNewer();
  auto controller = Make(1, true);
  controller->checkForUpdates();
  ASSERT_TRUE(tlx::test::WaitFor([&] { return Completed(); }, std::chrono::seconds(10)));
  // Comparing the whole list also proves that no sheet was announced and no download begun.
  EXPECT_EQ(Notes(), std::vector<std::string>{"complete"});
  EXPECT_FALSE(controller->progressSheet()->isVisible());
  EXPECT_FALSE(controller->offerSheet()->isVisible());
  // The two part numbers were asked in order.
  const std::string asked = mServer->Requests().at(0).body;
  // The body is percent-encoded, with the hyphen as %2d, so the search strings are written in that
  // form.
  EXPECT_LT(asked.find("006%2dA0000%2d12"), asked.find("006%2dA0000%2d11"));
}

// Mode 0 makes the check attended even though the program started it, so the progress sheet
// appears. The up-to-date alert is left to checks the user asked for.
TEST_F(UpdController, AnAutomaticBetaCheckShowsProgressButNoUpToDateAlert) {
  NothingNewer();
  auto controller = Make(0, true);
  controller->checkForUpdates();
  // Checked without waiting: the sheet is already up when checkForUpdates() returns, although the
  // check itself runs on another thread.
  EXPECT_TRUE(controller->progressSheet()->isVisible());
  ASSERT_TRUE(tlx::test::WaitFor([&] { return Completed(); }, std::chrono::seconds(10)));
  EXPECT_EQ(Notes(), (std::vector<std::string>{"sheet", "complete"}));
  EXPECT_FALSE(controller->progressSheet()->isVisible());
  EXPECT_EQ(tlx::test::VisibleMessageBox(), nullptr);
}

// Escape on the progress sheet answers as its cancel button: nothing while the check runs
// (the button is off), the cancel question while it is on; "continue_update" keeps it.
TEST_F(UpdController, EscapeOnTheProgressSheetAnswersAsItsCancelButton) {
  NothingNewer();
  auto controller = Make(0, true);
  // Keeps the check in its pause, and so the sheet on screen, while the steps below act on it.
  controller->setCheckPause(3000);
  controller->checkForUpdates();
  ASSERT_TRUE(controller->progressSheet()->isVisible());
  // QDialog calls reject() when Escape is pressed, so this stands for the key. The sheet must
  // override it, because the default would close the dialog.
  controller->progressSheet()->reject();
  EXPECT_TRUE(controller->progressSheet()->isVisible());
  EXPECT_EQ(tlx::test::VisibleMessageBox(), nullptr);

  auto* cancel = controller->progressSheet()->findChild<QPushButton*>(QStringLiteral("updateCancel"));
  ASSERT_NE(cancel, nullptr);
  // Switched on by hand, since it is off during a check. This shows that Escape follows the state
  // of the button and not the phase of the update.
  cancel->setEnabled(true);
  auto seen = std::make_shared<tlx::test::SeenAlert_t>();
  // Has to be armed before reject(), which comes back only after the question has been answered.
  // Button 1 is "continue_update".
  tlx::test::AnswerNextAlert(seen, 1, 2000);
  controller->progressSheet()->reject();
  EXPECT_EQ(seen->message, Text(L"are_you_sure_you_want_to_cancel"));
  EXPECT_TRUE(controller->progressSheet()->isVisible());
  EXPECT_EQ(controller->terminations, 0);
  // Keeping the update leaves the check running; it finishes after its pause and takes the sheet
  // down itself.
  ASSERT_TRUE(tlx::test::WaitFor([&] { return Completed(); }, std::chrono::seconds(10)));
  EXPECT_FALSE(controller->progressSheet()->isVisible());
}

// Mode 1 alone does not make a check silent: with automatic false it is attended and must report
// that it found nothing.
TEST_F(UpdController, AUsersCheckOnAReleaseControllerSaysUpToDate) {
  NothingNewer();
  auto controller = Make(1, false);
  auto seen = std::make_shared<tlx::test::SeenAlert_t>();
  tlx::test::AnswerNextAlert(seen, -1, 10000);
  controller->checkForUpdates();
  ASSERT_TRUE(tlx::test::WaitFor([&] { return Completed(); }, std::chrono::seconds(10)));
  EXPECT_TRUE(seen->seen);
  EXPECT_EQ(seen->message, Text(L"software_is_up_to_date"));
  EXPECT_EQ(seen->informative, Text(L"there_are_no_updates_currently_available_for_this_software"));
}

TEST_F(UpdController, WithTheParentHiddenNoProgressSheetIsShown) {
  NothingNewer();
  // Undoes the show() of SetUp. Mode 0 would otherwise bring up the sheet, so the hidden parent is
  // the only reason that "sheet" is absent from the notes.
  mParent.hide();
  auto controller = Make(0, true);
  controller->checkForUpdates();
  ASSERT_TRUE(tlx::test::WaitFor([&] { return Completed(); }, std::chrono::seconds(10)));
  EXPECT_EQ(Notes(), std::vector<std::string>{"complete"});
}

TEST_F(UpdController, AWrongCountOfResponsesFailsAnAttendedCheck) {
  // One response to two part numbers.
  NothingNewer(1);
  auto controller = Make(0, false);
  auto seen = std::make_shared<tlx::test::SeenAlert_t>();
  tlx::test::AnswerNextAlert(seen, -1, 10000);
  // Whether the progress sheet was still up while the alert was.
  bool stacked = false;
  // Looks every millisecond while the event loop runs, also during the alert, and so catches a
  // moment when both windows are up. A single look after the check would come too late.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (tlx::test::VisibleMessageBox() && controller->progressSheet()->isVisible()) stacked = true;
  });
  watch.start(1);
  controller->checkForUpdates();
  ASSERT_TRUE(tlx::test::WaitFor([&] { return Completed(); }, std::chrono::seconds(10)));
  EXPECT_EQ(seen->message, Text(L"checking_for_updates_failed"));
  EXPECT_FALSE(stacked) << "the alert stood over the progress sheet";
  // Without part numbers, any Response fails the check too.
  auto none = std::make_unique<Controller_t>(1, &mParent, false, mKeyPath);
  auto again = std::make_shared<tlx::test::SeenAlert_t>();
  tlx::test::AnswerNextAlert(again, -1, 10000);
  none->checkForUpdates();
  // Waits for the alert and not for Completed(), which is still true from the first check.
  ASSERT_TRUE(tlx::test::WaitFor([&] { return again->seen; }, std::chrono::seconds(10)));
  EXPECT_EQ(again->message, Text(L"checking_for_updates_failed"));
}

// A failed check (no network: the service's port is closed): a release build's own check
// says nothing, a beta build's launch check and a check the user asked for say so, and
// each ends its progress sheet.
TEST_F(UpdController, AFailedSilentCheckIsQuietAndAnAttendedOneSaysItFailed) {
  // The settings keep pointing at the closed port. Location() reads the port from mServer, so it
  // cannot be used after this.
  mServer.reset();  // nothing answers any more
  auto controller = Make(1, true);
  controller->setTimeouts(2000, 2000);
  controller->checkForUpdates();
  ASSERT_TRUE(tlx::test::WaitFor([&] { return Completed(); }, std::chrono::seconds(20)));
  EXPECT_EQ(tlx::test::VisibleMessageBox(), nullptr);
  EXPECT_FALSE(controller->progressSheet()->isVisible());
  EXPECT_EQ(Notes(), std::vector<std::string>{"complete"});

  // Runs one attended check to its failure. The notes are cleared first so that the wait sees this
  // check's completion, and the last note is compared because "sheet" comes before it.
  const auto attendedFails = [&](UPDAutoUpdateController& attended, const char* what) {
    {
      std::lock_guard<std::mutex> lock(mLock);
      mNotes.clear();
    }
    auto seen = std::make_shared<tlx::test::SeenAlert_t>();
    tlx::test::AnswerNextAlert(seen, -1, 20000);
    attended.checkForUpdates();
    ASSERT_TRUE(tlx::test::WaitFor([&] { return Completed(); }, std::chrono::seconds(20))) << what;
    EXPECT_EQ(seen->message, Text(L"checking_for_updates_failed")) << what;
    EXPECT_EQ(seen->informative,
              Text(L"we_were_unable_to_detect_if_any_new_updates_are_available_please_visit_portalvu_to_check_for_any_updates"))
        << what;
    EXPECT_FALSE(attended.progressSheet()->isVisible()) << what;
    EXPECT_EQ(Notes().back(), "complete") << what;
  };
  auto beta = Make(0, true);
  beta->setTimeouts(2000, 2000);
  attendedFails(*beta, "a beta build's launch check");
  // Turns the same controller from silent to attended. The setter is ignored while a check runs,
  // so the next line also shows that the silent check has ended.
  controller->setAutomatic(false);
  EXPECT_FALSE(controller->automatic());
  attendedFails(*controller, "a check the user asked for");
}

TEST_F(UpdController, TheSecondPartNumbersOfferIsShownAndCancelCanBeTakenBack) {
  OfferOnSecond(Location());
  auto controller = Make(0, true);
  controller->checkForUpdates();
  ASSERT_TRUE(tlx::test::WaitFor([&] { return controller->offerSheet()->isVisible(); }, std::chrono::seconds(10)));
  const auto* text = controller->offerSheet()->findChild<QLabel*>(QStringLiteral("updateOfferText"));
  ASSERT_NE(text, nullptr);
  EXPECT_NE(text->text().toStdWString().find(L"256"), std::wstring::npos);
  // In mode 0 the other button asks whether to quit; "continue_update" keeps the offer.
  auto seen = std::make_shared<tlx::test::SeenAlert_t>();
  tlx::test::AnswerNextAlert(seen, 1, 10000);
  // Returns after the question has been answered, so the expectations below need no wait.
  controller->installNextRun();
  EXPECT_EQ(seen->message, Text(L"are_you_sure_you_want_to_cancel"));
  ASSERT_EQ(seen->buttons.size(), 2u);
  EXPECT_EQ(seen->buttons[1], Text(L"continue_update"));
  EXPECT_TRUE(controller->offerSheet()->isVisible());
  EXPECT_EQ(controller->terminations, 0);
  // The offer is still open, and the completion is posted only at its end.
  EXPECT_FALSE(Completed());
  // Escape (or the window's close button) answers as the other button does, and
  // "continue_update" keeps the offer there too.
  auto escaped = std::make_shared<tlx::test::SeenAlert_t>();
  tlx::test::AnswerNextAlert(escaped, 1, 10000);
  // Stands for Escape, which reaches a QDialog through reject().
  controller->offerSheet()->reject();
  EXPECT_EQ(escaped->message, Text(L"are_you_sure_you_want_to_cancel"));
  EXPECT_TRUE(controller->offerSheet()->isVisible());
  EXPECT_EQ(controller->terminations, 0);
  EXPECT_FALSE(Completed());
}

TEST_F(UpdController, AVerifiedPackageIsDownloadedAndHandedOverInModeZero) {
  OfferOnSecond(Location());
  auto controller = Make(0, true);
  controller->checkForUpdates();
  ASSERT_TRUE(tlx::test::WaitFor([&] { return controller->offerSheet()->isVisible(); }, std::chrono::seconds(10)));
  // A package left by an earlier update goes to the trash first.
  const std::string old = base::string::ToUtf8(UPDAutoUpdateController::DownloadFolder()) + "App_2.0.DEB";
  fs::create_directories(fs::path(old).parent_path());
  std::ofstream(old) << "old";
  ASSERT_TRUE(fs::exists(old));
  controller->installNow();
  // The quit request is the last step of the hand-over, so once it is counted the desktop's list
  // and the folder can be examined.
  ASSERT_TRUE(tlx::test::WaitFor([&] { return controller->terminations > 0; }, std::chrono::seconds(10)));
  ASSERT_EQ(mDesktop.opened.size(), 1u);
  EXPECT_EQ(base::string::ToUtf8(mDesktop.opened[0]), PackagePath());
  EXPECT_NE(PackagePath().find("/SoftwareUpdates/App_3.0.deb"), std::string::npos);
  std::ifstream in(PackagePath(), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  // The package must still be complete in its folder after the hand-over, since the desktop was
  // given its path and not its contents.
  EXPECT_EQ(bytes.str(), mPackage);
  EXPECT_FALSE(fs::exists(old));
  // The desktop trash lies under this folder, so the test needs the variable set in its
  // environment.
  const char* data = std::getenv("XDG_DATA_HOME");
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(fs::exists(std::string(data) + "/Trash/files/App_2.0.DEB"));
  // Fetched on the location's own host and port, without the query.
  bool fetched = false;
  for (const HttpRequest_t& r : mServer->Requests()) fetched = fetched || r.target == "/updates/App_3.0.deb";
  EXPECT_TRUE(fetched);
  EXPECT_EQ(fnd::UserDefaults_t::Standard().StringForKey("UpdateVersion"), std::optional<std::string>("3.0.0.0"));
  const auto notes = Notes();
  EXPECT_EQ(std::count(notes.begin(), notes.end(), "download"), 1);
  // Empties the trash, or the file found there could be one from an earlier run.
  fs::remove_all(std::string(data) + "/Trash");
}

TEST_F(UpdController, ASilentReleaseCheckDownloadsAndAsksBeforeInstalling) {
  OfferOnSecond(Location());
  auto controller = Make(1, true);
  auto seen = std::make_shared<tlx::test::SeenAlert_t>();
  // The one alert a silent check may bring up is the question before installing. installNow() is
  // not called here; the download starts by itself.
  tlx::test::AnswerNextAlert(seen, -1, 15000);
  controller->checkForUpdates();
  ASSERT_TRUE(tlx::test::WaitFor([&] { return controller->terminations > 0; }, std::chrono::seconds(15)));
  EXPECT_EQ(seen->message, Text(L"update_available"));
  // Tells this question from the cancel question, which has two buttons.
  EXPECT_EQ(seen->buttons.size(), 3u);
  EXPECT_EQ(mDesktop.opened.size(), 1u);
  fnd::UserDefaults_t& defaults = fnd::UserDefaults_t::Standard();
  EXPECT_TRUE(defaults.BoolForKey("UpdateDownloadComplete"));
  EXPECT_EQ(defaults.StringForKey("UpdateDownloadFilename"), std::optional<std::string>(PackagePath()));
  EXPECT_FALSE(controller->offerSheet()->isVisible());
}

TEST_F(UpdController, EveryFailedDownloadSaysSoAndLeavesNoPackage) {
  // Each case spoils one thing about an otherwise valid update and must end in the same alert. For
  // "longer than offered", 3 * 1024 + 1025 gives 4097 bytes against the 3072 announced; that
  // package is properly signed, so its size alone condemns it.
  const struct {
    const char* name;
    std::function<void(UpdController&)> spoil;
    // Empty means the usual package location. The two cases with a path of their own both give an
    // empty DownloadName(), "%2E%2E" because it decodes to "..".
    std::string path;
  } cases[] = {
      {"changed byte", [](UpdController& t) { std::lock_guard<std::mutex> l(t.mLock); t.mPackage[10] ^= 1; }, ""},
      {"no signature", [](UpdController& t) { std::lock_guard<std::mutex> l(t.mLock); t.mSignature.clear(); }, ""},
      {"foreign signature",
       [](UpdController& t) {
         // A second maker signs the same bytes, so the signature is well formed and only its key
         // is wrong.
         const std::string foreign = updtest::Maker_t().Sign(t.mPackage);
         std::lock_guard<std::mutex> l(t.mLock);
         t.mSignature = foreign;
       },
       ""},
      // An older signed package offered as 3.0.0.0 to the running 2.5.0.0, a newer one
      // signed for another version or build type, and a manifest the maker did not sign.
      {"older signed version", [](UpdController& t) { t.SetPackage(std::string(3000, 'p'), "2.0.0.0"); }, ""},
      {"other signed version", [](UpdController& t) { t.SetPackage(std::string(3000, 'p'), "2.6.0.0"); }, ""},
      {"other build type", [](UpdController& t) { t.SetPackage(std::string(3000, 'p'), "3.0.0.0", "Beta"); }, ""},
      {"foreign manifest signature",
       [](UpdController& t) {
         // The manifest's text stays as it was; only the signature over it comes from another key.
         const std::string foreign = updtest::Maker_t().Sign(t.mManifest);
         std::lock_guard<std::mutex> l(t.mLock);
         t.mManifestSignature = foreign;
       },
       ""},
      {"no manifest", [](UpdController& t) { std::lock_guard<std::mutex> l(t.mLock); t.mManifest.clear(); }, ""},
      {"longer than offered",
       [](UpdController& t) { t.SetPackage(std::string(3 * 1024 + 1025, 'p')); }, ""},
      {"status 500", [](UpdController& t) { std::lock_guard<std::mutex> l(t.mLock); t.mPackageStatus = 500; }, ""},
      {"empty name", [](UpdController&) {}, "/updates/"},
      {"dot dot", [](UpdController&) {}, "/updates/%2E%2E"},
  };
  for (const auto& c : cases) {
    // Puts back all four strings and so undoes the previous case. The spoiling has to come after
    // it.
    SetPackage(std::string(3000, 'p'));
    mPackageStatus = 200;
    c.spoil(*this);
    OfferOnSecond(Location(c.path.empty() ? "/updates/App_3.0.deb?x=1" : c.path));
    {
      std::lock_guard<std::mutex> lock(mLock);
      mNotes.clear();
    }
    auto controller = Make(0, false);
    controller->checkForUpdates();
    ASSERT_TRUE(tlx::test::WaitFor([&] { return controller->offerSheet()->isVisible(); }, std::chrono::seconds(10)))
        << c.name;
    auto seen = std::make_shared<tlx::test::SeenAlert_t>();
    // Armed only after the offer sheet is up, so it answers the alert of the download and none of
    // the check.
    tlx::test::AnswerNextAlert(seen, -1, 10000);
    controller->installNow();
    ASSERT_TRUE(tlx::test::WaitFor([&] { return Completed(); }, std::chrono::seconds(10))) << c.name;
    EXPECT_EQ(seen->message, Text(L"download_failed")) << c.name;
    EXPECT_TRUE(mDesktop.opened.empty()) << c.name;
    EXPECT_EQ(controller->terminations, 0) << c.name;
    EXPECT_FALSE(controller->isDownloadingUpdate());
    // Looks for ".deb" anywhere in the name, which also covers a signature or manifest stored
    // beside the package.
    for (const std::string& name : FolderFiles()) EXPECT_EQ(name.find(".deb"), std::string::npos) << c.name << name;
  }
  // A silent check fails without a word.
  SetPackage(std::string(3000, 'p'));
  {
    std::lock_guard<std::mutex> lock(mLock);
    mSignature.clear();
    mNotes.clear();
  }
  OfferOnSecond(Location());
  auto controller = Make(1, true);
  controller->checkForUpdates();
  // The failed download must still post the completion, because without a word to the user that is
  // the only sign that the offer has ended.
  ASSERT_TRUE(tlx::test::WaitFor([&] { return Completed(); }, std::chrono::seconds(10)));
  EXPECT_EQ(tlx::test::VisibleMessageBox(), nullptr);
  EXPECT_TRUE(mDesktop.opened.empty());
}

TEST_F(UpdController, WithoutAContentLengthTheBarStaysBusy) {
  SetPackage(std::string(3000, 'x'));
  {
    std::lock_guard<std::mutex> lock(mLock);
    mNoLength = true;
  }
  OfferOnSecond(Location());
  auto controller = Make(0, true);
  controller->checkForUpdates();
  ASSERT_TRUE(tlx::test::WaitFor([&] { return controller->offerSheet()->isVisible(); }, std::chrono::seconds(10)));
  controller->installNow();
  // Before the first byte the remaining time reads two hours.
  EXPECT_TRUE(tlx::test::WaitFor(
      [&] {
        return controller->progressText()->text().toStdWString() ==
               win::ResourceString(L"upd", L"downloading_update_param_remaining", "", 0,
                                   thr::detail::PhaseRemainingTimeText(0, 0.0));
      },
      std::chrono::seconds(5)));
  // A QProgressBar whose minimum and maximum are both 0 shows a busy indicator instead of a
  // percentage.
  EXPECT_EQ(controller->progressBar()->maximum(), 0);
  // A missing length changes just the display: the package is still downloaded, verified and
  // handed over.
  ASSERT_TRUE(tlx::test::WaitFor([&] { return controller->terminations > 0; }, std::chrono::seconds(10)));
  EXPECT_EQ(mDesktop.opened.size(), 1u);
}

// The user gives up a running download and quits: the program ends at once, not when the
// download would have finished, and no part of the package is left behind.
TEST_F(UpdController, QuittingDuringADownloadEndsItAtOnceAndLeavesNoPackage) {
  {
    std::lock_guard<std::mutex> lock(mLock);
    mHoldPackageMs = 20000;
  }
  OfferOnSecond(Location());
  auto controller = Make(0, false);
  // Longer than the 20000 ms hold, so no time-out can end the download in place of the
  // controller's own stop.
  controller->setTimeouts(30000, 30000);
  controller->checkForUpdates();
  ASSERT_TRUE(tlx::test::WaitFor([&] { return controller->offerSheet()->isVisible(); }, std::chrono::seconds(10)));
  controller->installNow();
  // Waits until the server has received the package request, so the cancel falls into a transfer
  // and not before it.
  const auto packageAsked = [&] {
    for (const HttpRequest_t& r : mServer->Requests())
      if (r.target == "/updates/App_3.0.deb") return true;
    return false;
  };
  ASSERT_TRUE(tlx::test::WaitFor(packageAsked, std::chrono::seconds(10)));
  auto seen = std::make_shared<tlx::test::SeenAlert_t>();
  // Button 0 gives up the update and quits, where button 1 would continue it.
  tlx::test::AnswerNextAlert(seen, 0, 10000);
  controller->cancel();
  EXPECT_EQ(seen->message, Text(L"are_you_sure_you_want_to_cancel"));
  EXPECT_EQ(controller->terminations, 1);
  // The program going away takes the controller with it.
  const auto start = std::chrono::steady_clock::now();
  // The test's terminateApplication() only counts, so the controller is destroyed by hand. Its
  // destructor has to stop the download thread before it returns.
  controller.reset();
  // Half of the 20 seconds for which the body is held, so waiting for the download to finish would
  // fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  for (const std::string& name : FolderFiles()) EXPECT_EQ(name.find(".deb"), std::string::npos) << name;
  EXPECT_TRUE(mDesktop.opened.empty());
}

// The program quits during the pause before an attended check asks: it asks nothing more
// and ends at once.
TEST_F(UpdController, QuittingBeforeACheckAsksEndsAtOnce) {
  NothingNewer();
  {
    std::lock_guard<std::mutex> lock(mLock);
    // If the check did ask, the held answer would keep it busy far beyond the limit below.
    mHoldAnswerMs = 20000;
  }
  auto controller = Make(0, false);
  controller->setTimeouts(30000, 30000);
  controller->setCheckPause(3000);
  controller->checkForUpdates();
  ASSERT_TRUE(controller->progressSheet()->isVisible());
  const auto start = std::chrono::steady_clock::now();
  controller.reset();
  // The limit is below the 3000 ms pause, so the pause itself must have been cut short.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  // No request at all means that the stopped pause did not go on to ask.
  EXPECT_EQ(mServer->RequestCount(), 0u);
}

TEST(UpdDownloadName, TheLastComponentOfThePath) {
  // The query is not part of the path and is cut off.
  EXPECT_EQ(UPDAutoUpdateController::DownloadName(L"https://h.example/updates/App_3.0.deb?x=1"), L"App_3.0.deb");
  // %C3%9C are the two UTF-8 bytes of one letter and %20 is a space, so the name is decoded as
  // UTF-8 and not byte by byte.
  EXPECT_EQ(UPDAutoUpdateController::DownloadName(L"https://h.example/a/%C3%9Cber%20Neu.deb"), L"\u00dcber Neu.deb");
  // The path is split before it is decoded. "x%2Fy.deb" is thus one component that turns into
  // "x/y.deb" and is refused for its separator, which would otherwise lead into another folder.
  // The last location has no path at all.
  for (const wchar_t* bad : {L"https://h.example/updates/", L"https://h.example/a/..", L"https://h.example/a/%2E%2E",
                             L"https://h.example/a/x%2Fy.deb", L"https://h.example"}) {
    EXPECT_EQ(UPDAutoUpdateController::DownloadName(bad), L"") << bad;
  }
  EXPECT_TRUE(UPDAutoUpdateController::IsInstallable(L"Setup.DEB"));
  // Only the end of the name counts, so the signature of a package is not taken for a package.
  EXPECT_FALSE(UPDAutoUpdateController::IsInstallable(L"Setup.deb.sig"));
}

}  // namespace upd_autoupdatecontrollertest
