// The error report window as a user meets it: the version check against a loopback update
// service, the report window or the out-of-date notice, and the form posted to a loopback
// dispatch endpoint.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "BASE_Utf.h"
#include "ERR_ClientError.h"
#include "ERR_CrashLog.h"
#include "ERR_TestSupport.h"
#include "FND_PropertyList.h"
#include "FND_UserDefaults.h"
#include "GLO_CrashHandler.h"
#include "GLO_Exception.h"
#include "TLX_AlertDriver.h"
#include "TLX_Application.h"
#include "TLX_HttpServer.h"
#include "TLX_TestFolder.h"
#include "TY_ErrorReportController.h"
#include "UPD_TestSupport.h"
#include "WIN_RegValue.h"

namespace ty_error_report_controller_test {

namespace fs = std::filesystem;
using tlx::test::HttpReply_t;
using tlx::test::HttpRequest_t;
using tlx::test::HttpServer_t;

// The settings and defaults of this program live in a folder of its own: other test
// programs running at the same time share the bundle's settings file and rewrite it, which
// could drop the loopback update server written here. Set before anything reads them.
const bool kPrivateConfigFolder = [] {
  // An unset and an empty TMPDIR both fall back to /tmp.
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ty-error-report-XXXXXX";
  // mkdtemp replaces the six X characters in place, so it needs the string's own writable buffer,
  // and `pattern` then holds the real folder name. If it fails, XDG_CONFIG_HOME keeps the value it
  // had.
  if (mkdtemp(pattern.data())) setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
  // The value itself carries nothing. It gives the constant an initialiser, which makes the lambda
  // run during static initialisation, before the first test.
  return true;
}();

// The loopback server answers update checks and posts alike; this path is what tells a post from
// the rest.
constexpr char kDispatchPath[] = "/emailDispatch/servlet/EmailDispatch";
// The running program of the test bundle.
constexpr char kProduct[] = "Clipwright";
constexpr char kVersion[] = "2.5.0.0";
constexpr char kPartNumber[] = "006-A0000-00";

// Undoes percent encoding only; a plus sign stays a plus sign. In "a%26b" the digits 26 give
// character 38, an ampersand, and the index skips both digits, so the result is "a&b".
std::string Decode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // An incomplete or malformed escape such as "%4" at the end, or "%zz", is copied as it stands.
    // Checking both digits first also keeps std::stoi from throwing. The cast is needed because
    // std::isxdigit is undefined for negative char values.
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The fields of an "application/x-www-form-urlencoded" body, in order, decoded.
std::vector<std::pair<std::string, std::string>> Fields(const std::string& body) {
  // The body is split at the raw separators before anything is decoded. An encoded ampersand stays
  // inside its value, while one sent unencoded shows up as an extra field, which the tests notice
  // by counting fields.
  std::vector<std::pair<std::string, std::string>> fields;
  std::istringstream in(body);
  std::string field;
  while (std::getline(in, field, '&')) {
    const size_t equals = field.find('=');
    // Only the first equals sign separates name and value. A field without one becomes a name with
    // an empty value.
    fields.emplace_back(Decode(field.substr(0, equals)),
                        equals == std::string::npos ? std::string() : Decode(field.substr(equals + 1)));
  }
  return fields;
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// What the driver saw of the window it answered.
struct Seen_t {
  // The other members hold real observations only when this is true; otherwise they keep their
  // defaults.
  bool seen = false;
  std::string window;  // the object name
  bool reportLaterVisible = false;
  bool errorDescriptionShown = false;
  // The label's text is copied even when the label is hidden, so `errorDescriptionShown` has to be
  // checked separately.
  std::wstring errorDescription;
  std::wstring email;
  std::wstring link;
  bool okButton = false;
};

// The window drivers still waiting; each test stops those left over at its end, so that a
// driver that found nothing cannot answer the next test's window.
std::vector<QPointer<QTimer>>& WaitingDrivers() {
  // Holds guarded pointers, because a driver that answered or gave up deletes itself and its entry
  // then turns null.
  static std::vector<QPointer<QTimer>> drivers;
  return drivers;
}

// Deleting a timer also ends its connection, so its callback cannot run again. Entries already
// null are skipped.
void StopWaitingDrivers() {
  for (const QPointer<QTimer>& driver : WaitingDrivers())
    if (driver) delete driver.data();
  WaitingDrivers().clear();
}

// Waits on the main thread for the next window of the reporter and hands it to `act`.
void DriveNextWindow(std::shared_ptr<Seen_t> seen, std::function<void(QDialog*)> act, int limitMs = 10000) {
  auto* poll = new QTimer;
  // Shared because the callback cannot change its own captured copies. It adds 5 for each 5 ms
  // tick and so counts ticks, not clock time: with a limit of 300 the driver gives up on tick 61,
  // at 305.
  auto waited = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, [poll, seen, act, waited, limitMs] {
    *waited += 5;
    QDialog* found = nullptr;
    // The prefix matches both the report window "TYErrorReport" and the notice
    // "TYErrorReportUpdatesNotify"; the recorded object name tells them apart afterwards.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QDialog*>(widget);
      if (dialog && dialog->isVisible() && dialog->objectName().startsWith(QStringLiteral("TYErrorReport")))
        found = dialog;
    }
    if (!found) {
      // Giving up leaves `seen->seen` false, which is how a test learns that no window came.
      if (*waited > limitMs) poll->deleteLater();
      return;
    }
    // Stopped before the window is touched, so a nested event loop started by `act` cannot make
    // this driver answer a second time.
    poll->stop();
    poll->deleteLater();
    seen->seen = true;
    seen->window = found->objectName().toStdString();
    if (auto* later = found->findChild<QPushButton*>(QStringLiteral("reportLaterButton")))
      seen->reportLaterVisible = later->isVisible();
    if (auto* description = found->findChild<QLabel*>(QStringLiteral("errorDescriptionTextField"))) {
      seen->errorDescriptionShown = description->isVisible();
      seen->errorDescription = description->text().toStdWString();
    }
    if (auto* email = found->findChild<QLineEdit*>(QStringLiteral("userEmail"))) seen->email = email->text().toStdWString();
    if (auto* link = found->findChild<QLabel*>(QStringLiteral("urlTextField"))) seen->link = link->text().toStdWString();
    seen->okButton = found->findChild<QPushButton*>(QStringLiteral("updatesNotifyOkButton")) != nullptr;
    // Comes last because pressing a button may close the window; everything to be checked has been
    // copied by then.
    act(found);
  });
  // Registered so that the end of the test can remove the driver if its window never comes.
  WaitingDrivers().emplace_back(poll);
  poll->start(5);
}

// Fills the fields of the report window and presses one of its buttons.
std::function<void(QDialog*)> Answer(const std::string& button, const QString& email = QString(),
                                     const QString& description = QString()) {
  // The values are captured by copy, since the returned function runs later from the timer, after
  // the arguments are gone.
  return [button, email, description](QDialog* dialog) {
    // Always sets the field, so the default empty address wipes a stored one that the window had
    // filled in.
    if (auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("userEmail"))) field->setText(email);
    if (auto* view = dialog->findChild<QPlainTextEdit*>(QStringLiteral("userDescription"))) view->setPlainText(description);
    // A button name that the window does not have presses nothing and leaves the window open.
    if (auto* pressed = dialog->findChild<QPushButton*>(QString::fromStdString(button))) pressed->click();
  };
}

// Gives each test its own loopback server and temporary folder. One server plays both the update
// service and the dispatch endpoint, and the settings written in SetUp point the controller at it.
// Tests choose the replies through `mOffer` and `mDispatchReply`.
class TyErrorReport : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the code below asks for the pending report and the crash folder, so that paths
    // built on the cache folder land in this test's own one.
    setenv("XDG_CACHE_HOME", (mFolder.Path() / "cache").c_str(), 1);
    // The handler reads the two reply members at each request, so a test can change them while the
    // server is running.
    mServer = std::make_unique<HttpServer_t>([this](const HttpRequest_t& r) {
      if (r.target == kDispatchPath) return mDispatchReply;
      return HttpReply_t(200, updtest::PcResponses(mOffer));
    });
    win::reg_detail::Stored_t<std::wstring>::Write(win::SettingsKey(), L"UpdateWebServer", L"127.0.0.1");
    win::reg_detail::Stored_t<unsigned int>::Write(win::SettingsKey(), L"UpdateServerPort",
                                                   static_cast<unsigned int>(mServer->Port()));
    win::reg_detail::Stored_t<std::wstring>::Write(win::SettingsKey(), TYErrorReportController::cDispatchAddressSetting,
                                                   base::string::FromUtf8(mServer->Url(kDispatchPath)));
    // Starts each test without a remembered address, so one saved by an earlier report cannot fill
    // the field.
    fnd::UserDefaults_t::Standard().RemoveObject(TYErrorReportController::cUserEmailKey);
    // Has to be known before Clean, which deletes this file.
    mPending = TYErrorReportController().pendingReportPath();
    Clean();
  }
  void TearDown() override {
    // Done first, so that no driver is left waiting while the rest is taken down.
    StopWaitingDrivers();
    Clean();
    win::SettingsKey().Delete(L"UpdateWebServer");
    win::SettingsKey().Delete(L"UpdateServerPort");
    win::SettingsKey().Delete(TYErrorReportController::cDispatchAddressSetting);
    win::SettingsKey().Delete(TYErrorReportController::cDownloadPageSetting);
    fnd::UserDefaults_t::Standard().RemoveObject(TYErrorReportController::cUserEmailKey);
    // The timeout is set through a static function and outlives the test, so the short one used
    // for failed posts has to be undone here.
    TYErrorReportController::setPostTimeout(std::chrono::seconds(60));
  }
  void Clean() {
    // The error_code overloads keep a missing file or folder from throwing; on a first run there
    // may be nothing to remove.
    std::error_code error;
    fs::remove(mPending, error);
    // The paths are collected first and deleted afterwards, because changing a folder while
    // iterating over it leaves open which entries the iterator still reports.
    std::vector<fs::path> ours;
    for (fs::directory_iterator it(glo::CrashReportFolder(), error), end; !error && it != end; it.increment(error)) {
      // A search that starts at position 0 and must match there is a prefix test: only names
      // beginning with "Clipwright_" are taken.
      if (it->path().filename().string().rfind(std::string(kProduct) + "_", 0) == 0) ours.push_back(it->path());
    }
    for (const fs::path& path : ours) fs::remove(path, error);
  }

  // The update service offers nothing newer: the program is the newest release.
  void OfferNothing() { mOffer = updtest::PcResponse(kPartNumber, ""); }
  void Offer(const std::string& version, const std::string& buildType) {
    mOffer = updtest::PcResponse(kPartNumber, updtest::PcUpdate(version, buildType));
  }

  // Picks the posts by path, in the order the server lists its requests.
  std::vector<HttpRequest_t> Posts() const {
    std::vector<HttpRequest_t> posts;
    for (const HttpRequest_t& r : mServer->Requests())
      if (r.target == kDispatchPath) posts.push_back(r);
    return posts;
  }
  size_t UpdateChecks() const { return mServer->Requests().size() - Posts().size(); }

  // A real crash of a child that runs the crash handler as the program; the report file
  // is left in the crash folder. A secret is in the child's environment meanwhile.
  fs::path CrashAChild(const std::string& secret) {
    // Set before the fork so that the child inherits it. The parent removes its own copy once the
    // child has ended.
    setenv("TLX_REPORT_SECRET", secret.c_str(), 1);
    const pid_t child = fork();
    if (child == 0) {
      glo::InstallCrashHandler(kProduct);
      raise(SIGSEGV);
      // Reached only if the signal did not end the child. _exit skips the exit handlers and static
      // destructors that the child copied from the test program.
      _exit(0);
    }
    int status = 0;
    // Waits for the child to end, so that its report file is complete before the folder is
    // searched.
    waitpid(child, &status, 0);
    unsetenv("TLX_REPORT_SECRET");
    std::error_code error;
    for (fs::directory_iterator it(glo::CrashReportFolder(), error), end; !error && it != end; it.increment(error)) {
      // The first match is this crash's file, because SetUp has removed earlier ones and each test
      // crashes at most one child.
      if (it->path().filename().string().rfind(std::string(kProduct) + "_", 0) == 0) return it->path();
    }
    // An empty path means that no report was written; the callers assert on it before reading the
    // file.
    return fs::path();
  }

  tlx::test::TempFolder_t mFolder;
  std::unique_ptr<HttpServer_t> mServer;
  // The same offer as OfferNothing makes, so a test that sets none runs as the newest release.
  std::string mOffer = updtest::PcResponse(kPartNumber, "");
  HttpReply_t mDispatchReply = HttpReply_t(200, "OK");
  std::string mPending;
};

TEST_F(TyErrorReport, TheVersionCheckAsksForBothPartNumbersAndFindsNewerReleasesOnly) {
  struct Case_t {
    const char* version;
    const char* buildType;
    bool latest;
  } const cases[] = {
      {nullptr, nullptr, true}, {"2.6.0.0", "Beta", true}, {"2.5.0.1", "Release", false}, {"2.4.9.9", "Release", true}};
  for (const Case_t& c : cases) {
    if (c.version) {
      Offer(c.version, c.buildType);
    } else {
      OfferNothing();
    }
    TYErrorReportController controller(L"Title", L"", L"");
    EXPECT_TRUE(controller.isVersionVerifiable()) << (c.version ? c.version : "none");
    EXPECT_EQ(controller.isLatestVersion(), c.latest) << (c.version ? c.version : "none");
  }
  // The requests name the running version as a release; the program's own part number is
  // the last one asked for.
  const std::string document = Decode(mServer->Requests().back().body.substr(4));
  EXPECT_NE(document.find("<PartNumber>006-A0000-00</PartNumber>"), std::string::npos) << document;
  EXPECT_NE(document.find("<BuildType>Release</BuildType>"), std::string::npos) << document;
  // The first search takes any number with the common beginning, the second the last mention of
  // the program's own. If only its own number were asked for once, both would give the same
  // position and the check would fail.
  EXPECT_LT(document.find("<PartNumber>006-A0000-"), document.rfind("<PartNumber>006-A0000-00</PartNumber>"))
      << "the part number of the system's generation comes first: " << document;
}

TEST_F(TyErrorReport, WithoutAnAnswerOfTheUpdateServiceNothingIsShownOrSent) {
  // Covers both ways to get no usable answer: an error status, and a success status whose body is
  // not an update document.
  for (const HttpReply_t& reply : {HttpReply_t(500, "down"), HttpReply_t(200, "no document")}) {
    // The new server is built before the old one is destroyed, so it has another port and the
    // setting must follow. Its request count starts at zero for this pass.
    mServer = std::make_unique<HttpServer_t>([reply](const HttpRequest_t&) { return reply; });
    win::reg_detail::Stored_t<unsigned int>::Write(win::SettingsKey(), L"UpdateServerPort",
                                                   static_cast<unsigned int>(mServer->Port()));
    auto seen = std::make_shared<Seen_t>();
    // The limit of 300 ms lies below the 400 ms of event handling that follows, so this driver
    // normally gives up within its own pass.
    DriveNextWindow(seen, Answer("reportButton"), 300);
    TYErrorReportController::reportWithTitle(L"Title", L"Description", L"Extra");
    // Keeps the event loop turning for a while, so that a window opened late would still be caught
    // by the driver.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 400) QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(seen->seen) << reply.status;
    EXPECT_EQ(mServer->RequestCount(), 1u) << "the update check only";
    EXPECT_TRUE(fs::exists(mPending)) << "the prepared report is kept";
  }
}

TEST_F(TyErrorReport, ATitledReportPostsTheFormWithTheDescriptionAndExistingFiles) {
  OfferNothing();
  const fs::path attached = mFolder.Path() / "exportDebugLog.plist";
  // The unnamed stream closes at the end of the statement, so the contents are on disk before the
  // report is prepared.
  std::ofstream(attached) << "<plist>debug</plist>";
  fs::create_directories(mFolder.Path() / "AFolderOfLogs");
  const std::vector<std::string> files = {attached.string(), (mFolder.Path() / "AFolderOfLogs").string(),
                                          (mFolder.Path() / "MissingLog.txt").string()};
  auto seen = std::make_shared<Seen_t>();
  // Has to be armed before the report call, which runs the window and returns only after the
  // answer and the post.
  DriveNextWindow(seen, Answer("reportButton", QStringLiteral("rider@example.org"), QStringLiteral("It stopped.")));
  TYErrorReportController::reportWithTitle(L"Export failed & stopped", L"The export of the movie failed.",
                                           L"ExportStep: write", files);

  ASSERT_TRUE(seen->seen);
  EXPECT_EQ(seen->window, "TYErrorReport");
  EXPECT_FALSE(seen->reportLaterVisible) << "a prepared report cannot be reported later";
  EXPECT_TRUE(seen->errorDescriptionShown);
  EXPECT_EQ(seen->errorDescription, L"The export of the movie failed.");

  const std::vector<HttpRequest_t> posts = Posts();
  // Stops here on a wrong count, since front() on an empty list is undefined.
  ASSERT_EQ(posts.size(), 1u);
  const HttpRequest_t& post = posts.front();
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.headers.at("content-type"), "application/x-www-form-urlencoded");
  // The length counts the encoded bytes as sent, not the decoded text.
  EXPECT_EQ(post.headers.at("content-length"), std::to_string(post.body.size()));
  const auto fields = Fields(post.body);
  // Exactly two fields also shows that ampersands inside the XML were encoded and did not split
  // the body.
  ASSERT_EQ(fields.size(), 2u) << post.body;
  EXPECT_EQ(fields[0].first, "body");
  EXPECT_EQ(fields[1].first, "subject");
  EXPECT_EQ(fields[1].second, std::string(kProduct) + " " + kVersion) << "a titled report has line 0";

  const std::string& xml = fields[0].second;
  EXPECT_TRUE(errtest::Read(xml)) << xml;
  EXPECT_TRUE(errtest::XmllintValid(xml)) << xml;
  EXPECT_NE(xml.find("rider@example.org"), std::string::npos);
  // Fixes the order of the text: the user's words, the extra information, then the map products.
  // The closing "<" shows that nothing follows "None" in that element.
  EXPECT_NE(xml.find("It stopped.\n\nExtra info:\nExportStep: write\n\n\nInstalled Map Products:\n\nNone<"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("EXPORT FAILED &amp; STOPPED"), std::string::npos) << "the title names the source: " << xml;
  EXPECT_NE(xml.find("exportDebugLog.plist"), std::string::npos);
  EXPECT_EQ(xml.find("AFolderOfLogs"), std::string::npos) << "folders are skipped";
  EXPECT_EQ(xml.find("MissingLog.txt"), std::string::npos) << "missing files are skipped";

  EXPECT_FALSE(fs::exists(mPending)) << "the pending report goes once it was posted";
  EXPECT_EQ(fnd::UserDefaults_t::Standard().StringForKey(TYErrorReportController::cUserEmailKey),
            std::optional<std::string>("rider@example.org"));
}

TEST_F(TyErrorReport, ALibraryExceptionNamesFileAndLineAndAnEmptyAddressKeepsTheStoredOne) {
  OfferNothing();
  // Stored before the window opens, so that the field can be filled from it.
  fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String("kept@example.org"),
                                            TYErrorReportController::cUserEmailKey);
  // The ampersand and equals sign in the file name would break an unencoded form. The folder part
  // "src/gdb/" has no place in the subject, which gives "Par&ser=1.cpp 317".
  const glo::Exception_t exception("src/gdb/Par&ser=1.cpp", 317, L"The track broke.");
  auto seen = std::make_shared<Seen_t>();
  // The driver copies the address shown before the answer clears the field, so `seen->email` holds
  // the stored address although the report goes out without one.
  DriveNextWindow(seen, Answer("reportButton", QString(), QString()));
  TYErrorReportController::reportWithException(exception, L"While importing");

  ASSERT_TRUE(seen->seen);
  EXPECT_EQ(seen->email, L"kept@example.org") << "the field shows the stored address";
  EXPECT_FALSE(seen->errorDescriptionShown);
  const std::vector<HttpRequest_t> posts = Posts();
  ASSERT_EQ(posts.size(), 1u);
  const auto fields = Fields(posts.front().body);
  // With a raw ampersand the subject would end at "Par" and "ser=1.cpp 317" would be counted as a
  // third field.
  ASSERT_EQ(fields.size(), 2u) << "the subject's & and = are encoded: " << posts.front().body;
  EXPECT_EQ(fields[1].second, std::string(kProduct) + " " + kVersion + " Par&ser=1.cpp 317");
  const std::string& xml = fields[0].second;
  EXPECT_NE(xml.find("\n\nExtra info:\nWhile importing\n\nException reason:\nThe track broke.\n\nStack:\n"),
            std::string::npos)
      << xml;
  // The XML carries the file name in capitals and escaped, while the subject keeps its original
  // case.
  EXPECT_NE(xml.find("PAR&amp;SER=1.CPP"), std::string::npos) << xml;
  EXPECT_NE(xml.find(">317<"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("kept@example.org"), std::string::npos) << "the report was sent without an address";
  EXPECT_EQ(fnd::UserDefaults_t::Standard().StringForKey(TYErrorReportController::cUserEmailKey),
            std::optional<std::string>("kept@example.org"));
}

TEST_F(TyErrorReport, AnOutOfDateProgramShowsOnlyTheNoticeAndSendsNothing) {
  Offer("2.6.0.0", "Release");
  win::reg_detail::Stored_t<std::wstring>::Write(win::SettingsKey(), TYErrorReportController::cDownloadPageSetting,
                                                 L"https://downloads.example.invalid/clipwright");
  auto seen = std::make_shared<Seen_t>();
  DriveNextWindow(seen, [](QDialog* dialog) {
    if (auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("updatesNotifyOkButton"))) ok->click();
  });
  TYErrorReportController::reportWithTitle(L"Title", L"Description", L"Extra");
  ASSERT_TRUE(seen->seen);
  EXPECT_EQ(seen->window, "TYErrorReportUpdatesNotify");
  EXPECT_TRUE(seen->okButton);
  EXPECT_EQ(seen->link,
            L"<a href=\"https://downloads.example.invalid/clipwright\">downloads.example.invalid/clipwright</a>");
  EXPECT_TRUE(Posts().empty());
  EXPECT_TRUE(fs::exists(mPending)) << "the prepared report is left in place";
}

TEST_F(TyErrorReport, DeclinedReportsAndTheRecordsOwnReport) {
  OfferNothing();
  const err::ClientError_t record = errtest::Record(L"The record's text", {});
  {
    // Building the controller is enough to write the record's XML to the pending path. The block
    // ends its life before the same record is reported through the static call.
    TYErrorReportController controller(record);
    EXPECT_EQ(ReadAll(mPending), record.Xml());
    EXPECT_EQ(controller.fileName(), record.Filename());
    EXPECT_EQ(controller.lineNum(), 42);
  }
  auto seen = std::make_shared<Seen_t>();
  // Declining deletes the prepared file, unlike the out-of-date notice, which leaves it in place.
  DriveNextWindow(seen, Answer("dontReportButton"));
  TYErrorReportController::reportWithClientError(record);
  ASSERT_TRUE(seen->seen);
  EXPECT_FALSE(fs::exists(mPending)) << "a declined prepared report is deleted";
  EXPECT_TRUE(Posts().empty());
}

TEST_F(TyErrorReport, AFailedPostIsToldAndTheReportIsNotKept) {
  // Ends the case without an answer after about one second, well inside the ten seconds allowed
  // for each case below.
  TYErrorReportController::setPostTimeout(std::chrono::seconds(1));
  HttpReply_t silent(200, "late", {}, 30000);
  struct Case_t {
    const char* name;
    HttpReply_t reply;
  } const cases[] = {{"status 500", HttpReply_t(500, "error")}, {"status 302", HttpReply_t(302, "")},
                     {"no answer", silent}};
  for (const Case_t& c : cases) {
    // A redirect counts as a failure just like status 500; only the reply changes between the
    // cases, and the outcome must be the same.
    mDispatchReply = c.reply;
    // A failed post deletes the pending file, so each case needs a new controller to prepare it
    // again.
    TYErrorReportController controller(L"Title", L"", L"");
    ASSERT_TRUE(fs::exists(mPending));
    auto alert = std::make_shared<tlx::test::SeenAlert_t>();
    // Armed before the post, because the alert is expected to have been answered by the time
    // postXMLFile returns.
    tlx::test::AnswerNextAlert(alert, 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(controller.postXMLFile()) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.name;
    EXPECT_TRUE(alert->seen) << c.name;
    EXPECT_EQ(alert->message, L"The error report could not be sent.") << c.name;
    EXPECT_FALSE(fs::exists(mPending)) << c.name;
  }
  // A dispatch address that is no https address gets nothing.
  mDispatchReply = HttpReply_t(200, "OK");
  // The failed posts above are already in the server's list, so only an unchanged count can show
  // that nothing more arrived.
  const size_t before = Posts().size();
  win::reg_detail::Stored_t<std::wstring>::Write(win::SettingsKey(), TYErrorReportController::cDispatchAddressSetting,
                                                 L"http://reports.example.invalid/emailDispatch/servlet/EmailDispatch");
  TYErrorReportController controller(L"Title", L"", L"");
  auto alert = std::make_shared<tlx::test::SeenAlert_t>();
  tlx::test::AnswerNextAlert(alert, 0);
  EXPECT_FALSE(controller.postXMLFile());
  EXPECT_TRUE(alert->seen);
  EXPECT_EQ(Posts().size(), before);
}

TEST_F(TyErrorReport, ACrashIsOfferedAgainAfterReportLaterAndSentWithoutSecrets) {
  OfferNothing();
  const std::string secret = "S3cr3tMarker-7f1c";
  // The marker is planted in two places, a stored setting here and the child's environment, and
  // must turn up neither in the crash file nor in the post.
  win::reg_detail::Stored_t<std::wstring>::Write(win::SettingsKey(), L"UploadPassword", base::string::FromUtf8(secret));
  const fs::path crash = CrashAChild(secret);
  ASSERT_FALSE(crash.empty());
  // Read before anything is sent, because the first line is compared with the posted XML later.
  const std::string crashBytes = ReadAll(crash);
  EXPECT_EQ(crashBytes.find(secret), std::string::npos) << "the crash file holds no secret";

  ASSERT_TRUE(err::DetectCrashLogAtStart());
  auto later = std::make_shared<Seen_t>();
  // Postponing keeps the crash file, so the same crash can be detected a second time without
  // crashing another child.
  DriveNextWindow(later, Answer("reportLaterButton"));
  TYErrorReportController::reportCrash();
  ASSERT_TRUE(later->seen);
  EXPECT_TRUE(later->reportLaterVisible);
  EXPECT_TRUE(Posts().empty());
  ASSERT_TRUE(err::DetectCrashLogAtStart()) << "report later offers the crash again";

  // Capturing starts only now, so the log covers the round in which the address and description
  // are entered and sent.
  testing::internal::CaptureStderr();
  auto seen = std::make_shared<Seen_t>();
  DriveNextWindow(seen, Answer("reportButton", QStringLiteral("crash.user@example.org"), QStringLiteral("Boom.")));
  TYErrorReportController::reportCrash();
  const std::string log = testing::internal::GetCapturedStderr();
  // Removed before the next assertion, since a failing ASSERT leaves the test at once.
  win::SettingsKey().Delete(L"UploadPassword");
  ASSERT_TRUE(seen->seen);
  EXPECT_FALSE(err::DetectCrashLogAtStart()) << "a sent crash is not offered again";

  const std::vector<HttpRequest_t> posts = Posts();
  ASSERT_EQ(posts.size(), 1u);
  const auto fields = Fields(posts.front().body);
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[1].second, std::string(kProduct) + " " + kVersion);
  const std::string& xml = fields[0].second;
  EXPECT_TRUE(errtest::XmllintValid(xml)) << xml;
  // A crash has no "Extra info" section: the map products follow the user's words directly, unlike
  // in a titled report.
  EXPECT_NE(xml.find("Boom.\n\nInstalled Map Products:\n\nNone<"), std::string::npos) << xml;
  // The crash report's first line is the text of the error.
  const std::string firstLine = crashBytes.substr(0, crashBytes.find('\n'));
  // If the crash file has no line break, the search gives npos and the whole text is taken as its
  // first line.
  EXPECT_NE(xml.find(firstLine), std::string::npos) << firstLine;
  // The raw body includes the subject as well; the decoded XML is searched too, since encoding
  // could disguise a match.
  EXPECT_EQ(posts.front().body.find(secret), std::string::npos);
  EXPECT_EQ(xml.find(secret), std::string::npos);
  EXPECT_FALSE(fs::exists(mPending));
  EXPECT_EQ(log.find("crash.user@example.org"), std::string::npos) << "the user's address is not logged";
  EXPECT_EQ(log.find("Boom."), std::string::npos) << "the description is not logged";
}

// A prepared report left behind by the out-of-date notice (which keeps it) is no report of
// a later crash: the crash is sent with its own text.
TEST_F(TyErrorReport, AReportLeftByTheNoticeDoesNotStandInForALaterCrash) {
  // The newer release makes the first report end in the notice, which leaves the prepared file
  // that the rest of the test depends on.
  Offer("2.6.0.0", "Release");
  auto notice = std::make_shared<Seen_t>();
  DriveNextWindow(notice, [](QDialog* dialog) {
    if (auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("updatesNotifyOkButton"))) ok->click();
  });
  TYErrorReportController::reportWithTitle(L"Title", L"Description", L"Extra");
  ASSERT_TRUE(notice->seen);
  ASSERT_TRUE(fs::exists(mPending));

  // From here the program counts as the newest again, so the crash reaches the report window and
  // not the notice.
  OfferNothing();
  const fs::path crash = CrashAChild("unused");
  ASSERT_FALSE(crash.empty());
  const std::string crashBytes = ReadAll(crash);
  ASSERT_TRUE(err::DetectCrashLogAtStart());
  auto seen = std::make_shared<Seen_t>();
  DriveNextWindow(seen, Answer("reportButton", QString(), QStringLiteral("After the update.")));
  TYErrorReportController::reportCrash();
  ASSERT_TRUE(seen->seen);
  // A prepared report hides this button, so seeing it shows that the window was opened for the
  // crash and not for the file left behind.
  EXPECT_TRUE(seen->reportLaterVisible);
  const std::vector<HttpRequest_t> posts = Posts();
  ASSERT_EQ(posts.size(), 1u);
  // Uses at(0), which throws if the body had no fields, where plain indexing would be undefined.
  const std::string xml = Fields(posts.front().body).at(0).second;
  // The crash's own first line has to be in the XML; the leftover report, prepared before the
  // crash, could not contain it.
  EXPECT_NE(xml.find(crashBytes.substr(0, crashBytes.find('\n'))), std::string::npos) << xml;
  EXPECT_FALSE(fs::exists(mPending));
}

}  // namespace ty_error_report_controller_test
