// The usage reporter against a dispatch endpoint on loopback that records every post: the
// posted file read back with uudecode and sqlite3, deletion only after a confirmed send,
// rows queued during a send, the crash rows, the opt-out message, the consent rules, the
// readiness notification; and the rules of the facts about the computer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "BASE_System.h"
#include "BASE_Utf.h"
#include "BIN_Record.h"
#include "BIN_StringStream.h"
#include "FND_RunLoop.h"
#include "NOTIFICATION_Center.h"
#include "SQL_DBManager.h"
#include "TDB_ProductDir.h"
#include "TLX_HttpServer.h"
#include "TLX_TestFolder.h"
#include "TY_AnalyticsReporter.h"
#include "TY_AppUsageUtility.h"
#include "TY_DispatchReply.h"
#include "TY_ErrorReportController.h"
#include "USG_AnalyticsCollector.h"
#include "USG_AppAnalyticsReg.h"
#include "USG_AppUsageDatabase.h"
#include "USG_QueryQueue.h"
#include "USG_TestSupport.h"
#include "WIN_DebugServer.h"
#include "WIN_RegValue.h"
#include "WIN_Encoding.h"
#include "WIN_SystemInfo.h"

namespace ty_analytics_reporter_test {

using namespace std::chrono_literals;

// This program's settings live in a folder of its own, made before anything reads them:
// the tests write the consent, the endpoints and the updater's path.
const bool kPrivateSettings = [] {
  // An unset or empty TMPDIR gives the template "/tmp/tessary_settings_XXXXXX". mkdtemp replaces
  // the six X's inside the string itself, so folder holds the real name when it goes into
  // XDG_CONFIG_HOME. The returned bool exists so that a namespace-scope constant can run this code
  // before main.
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tessary_settings_XXXXXX";
  // mkdtemp creates the last folder alone and fails when its parent is missing.
  std::filesystem::create_directories(std::filesystem::path(folder).parent_path());
  if (::mkdtemp(folder.data()) != nullptr) ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  return true;
}();

// The debug log is on in this program, so that its lines can be read back.
class DebugLogOn_t : public ::testing::Environment {
 public:
  void SetUp() override { win::Registry().ShowDebug().Set(true); }
};
// Registered during static initialization, as it has to be known before the tests are run.
// googletest owns the object and deletes it, so this pointer must not be.
const ::testing::Environment* const kDebugLogOn = ::testing::AddGlobalTestEnvironment(new DebugLogOn_t);

// Collects what the command prints. The exit status is dropped, so callers that care about
// failures add 2>&1 and let the error text spoil their comparison. If popen fails the result is
// empty.
std::string Shell(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  char buffer[512];
  while (pipe && fgets(buffer, sizeof buffer, pipe.get()) != nullptr) out += buffer;
  return out;
}

// Undoes form encoding: "%41+b" becomes "A b". A percent sign with fewer than two characters after
// it is copied as it stands, so "a%4" stays "a%4".
std::string Decode(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '%' && i + 2 < field.size()) {
      out += static_cast<char>(std::stoi(field.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += field[i] == '+' ? ' ' : field[i];
    }
  }
  return out;
}

// The form's fields in order, decoded.
std::vector<std::pair<std::string, std::string>> Fields(const std::string& form) {
  std::vector<std::pair<std::string, std::string>> fields;
  size_t at = 0;
  // For "a=1&b=2" the rounds start at 0 and 4, and the next start, 8, lies past the size of 7 and
  // ends the loop. The comparison includes the size itself, so a trailing "&" yields one more,
  // empty field and upsets the callers' count of three.
  while (at <= form.size()) {
    const size_t end = std::min(form.find('&', at), form.size());
    const std::string pair = form.substr(at, end - at);
    const size_t equals = pair.find('=');
    fields.emplace_back(pair.substr(0, equals), Decode(pair.substr(equals + 1)));
    at = end + 1;
  }
  return fields;
}

std::string DebugLog() {
  win::DebugServer().PrintStr("\n");
  // Reads from the start of the file, not just what was added since the last call, so a search can
  // also match a line from an earlier step.
  std::ifstream in(base::string::ToUtf8(win::DebugServer().Path()));
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The dispatch endpoint on loopback: records every post, answers with the set reply, and
// can hold its answer until released.
class Dispatch_t {
 public:
  Dispatch_t() {
    // Runs for each request. The arrival is counted and announced before the wait, so WaitArrived
    // can return while the reply is still held. Waiting gives up the mutex, which lets Release and
    // Answer in. Status and reply are read after the wait, so an Answer given during a hold
    // applies to the held request.
    mServer = std::make_unique<tlx::test::HttpServer_t>([this](const tlx::test::HttpRequest_t&) {
      std::unique_lock<std::mutex> lock(mMutex);
      ++mArrived;
      mChanged.notify_all();
      mChanged.wait(lock, [this] { return !mHold; });
      return tlx::test::HttpReply_t(mStatus, mReply);
    });
    // Points the reporter's address setting at this server. A Dispatch_t therefore has to exist
    // before the send that it should record.
    win::reg_detail::Stored_t<std::wstring>::Write(
        win::SettingsKey(), TYErrorReportController::cDispatchAddressSetting,
        base::string::FromUtf8(mServer->Url("/emailDispatch/servlet/EmailDispatch")));
  }
  ~Dispatch_t() {
    // A handler still waiting on mHold could not finish its request, so the hold is lifted before
    // the server is taken down.
    Release();
    mServer.reset();
  }
  void Answer(int status, std::string reply) {
    std::lock_guard<std::mutex> lock(mMutex);
    mStatus = status;
    mReply = std::move(reply);
  }
  void Hold() {
    std::lock_guard<std::mutex> lock(mMutex);
    mHold = true;
  }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mHold = false;
    }
    // Notified after the lock is dropped, so the woken handler does not run straight into a mutex
    // that is still held.
    mChanged.notify_all();
  }
  bool WaitArrived(int count) {
    std::unique_lock<std::mutex> lock(mMutex);
    // The count is a total since construction and covers arrivals, not answers. False after ten
    // seconds without enough of them.
    return mChanged.wait_for(lock, 10s, [&] { return mArrived >= count; });
  }
  size_t Count() const { return mServer->RequestCount(); }
  tlx::test::HttpRequest_t Request(size_t index) const { return mServer->Requests().at(index); }

 private:
  std::mutex mMutex;
  std::condition_variable mChanged;
  bool mHold = false;
  int mArrived = 0;
  int mStatus = 200;
  std::string mReply = "<?xml version=\"1.0\"?><EmailDispatch><ResponseCode>0</ResponseCode></EmailDispatch>";
  // Declared last, so it would be destroyed first in any case: its handler uses the mutex, the
  // condition variable and the reply above.
  std::unique_ptr<tlx::test::HttpServer_t> mServer;
};

void DecidePermission(bool permit) {
  usg::detail::ForgetAnalyticsDecision();
  usgtest::UpdateService_t service(usgtest::PermissionAnswer("A06-B1234-00", permit ? 0 : 1));
  usg::AppUsageReportController_t controller(L"A06-B1234-00");
  ASSERT_TRUE(usgtest::WaitFor([&] { return !controller.IsRetrieving(); }));
  ASSERT_EQ(controller.AllowAppAnalytics(), permit);
}

// Gives each test an empty queue, no database file, both the maker's permission and the user's
// consent, and computer facts from made-up sources. A test that wants a refusal takes one of the
// two away itself.
class TyAnalyticsReporterSend : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    usgtest::PrivateCaches();
    // The process-wide permission check starts its retrieval when first used; it is let
    // finish here, so that its log lines cannot meet (and drop) the lines the tests read.
    ASSERT_TRUE(usgtest::WaitFor([] { return !usg::AppUsageReportController()->IsRetrieving(); }));
  }
  void SetUp() override {
    usg::QueryQueueManager().Start();
    // The queue is drained before the database is closed and its file removed. A row still waiting
    // could otherwise open the database again and leave a file that the test did not expect.
    Settle();
    usg::AppUsageDatabase().Close();
    std::remove(Path().c_str());
    DecidePermission(true);
    usg::AppAnalyticsReg().Set(true);
    // Replaces the real machine as the source of facts. The route and net paths name nothing on
    // disk, while the machine id file is written below. The host name resolves to
    // "testhost.example".
    TYAnalyticsReporter::FactSources_t sources;
    sources.machineIdPath = (mFolder.Path() / "machine-id").string();
    sources.routePath = (mFolder.Path() / "route").string();
    sources.netClassFolder = (mFolder.Path() / "net").string();
    sources.shortHostName = [] { return std::optional<std::string>("testhost"); };
    sources.canonicalName = [](const std::string& name) { return std::optional<std::string>(name + ".example"); };
    std::ofstream(sources.machineIdPath) << "00112233445566778899aabbccddeeff\n";
    Reporter().setFactSources(sources);
    Reporter().setHasCrashed(false);
  }
  void TearDown() override {
    // Queued work is finished before consent, permission and fact sources are put back, so that
    // none of it runs under changed conditions.
    Settle();
    usg::AppAnalyticsReg().Set(false);
    usg::detail::ForgetAnalyticsDecision();
    Reporter().setFactSources({});
  }
  // Recording a row merely queues it. Tests call this before they look at the file or let a send
  // take it, or the row might not be there yet.
  static void Settle() { ASSERT_TRUE(usgtest::WaitFor([] { return usg::QueryQueueManager().QueueSize() == 0; })); }
  static TYAnalyticsReporter& Reporter() { return TYAnalyticsReporter::sharedInstance(); }
  static std::string Path() { return base::string::ToUtf8(usg::DatabaseFilePath()); }
  static bool FileExists() { return std::filesystem::exists(Path()); }

  // The posted report's file, decoded by uudecode into the folder; its path.
  std::string PostedFile(const tlx::test::HttpRequest_t& request, const std::string& name) {
    const auto fields = Fields(request.body);
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value. The at(0) below throws if there are no fields at all.
    EXPECT_EQ(fields.size(), 3u);
    const std::string encoded = (mFolder.Path() / (name + ".uu")).string();
    const std::string decoded = (mFolder.Path() / name).string();
    // The temporary stream is closed at the end of this statement, so uudecode finds a complete
    // file. Its -o option overrides the file name given in the encoded header.
    std::ofstream(encoded, std::ios::binary) << fields.at(0).second;
    Shell("uudecode -o '" + decoded + "' '" + encoded + "' 2>&1");
    return decoded;
  }
  std::string Sql(const std::string& file, const std::string& query) {
    // The query stands in double quotes for the shell, so its own text literals have to use single
    // quotes. A missing file or table shows up as sqlite3's error text in the result.
    return Shell("sqlite3 '" + file + "' \"" + query + "\" 2>&1");
  }

  tlx::test::TempFolder_t mFolder{"tyreport."};
};

TEST_F(TyAnalyticsReporterSend, FirstRunSendsAtQuitAndTheNextRowMakesANewFile) {
  Dispatch_t dispatch;
  Reporter().onAppStartup();  // no file yet: nothing sent; the facts make one
  EXPECT_EQ(dispatch.Count(), 0u);
  Settle();
  ASSERT_TRUE(FileExists());
  EXPECT_NE(DebugLog().find("sendUsageReport NO UsageDB: " + Path()), std::string::npos);
  usg::AnalyticsCollector().RecordUsageData(L"run_event");
  Settle();

  // No wait follows: the post has been answered and the file dealt with by the time this returns,
  // which the checks on the count and the file rely on.
  Reporter().onAppTerminate();
  ASSERT_EQ(dispatch.Count(), 1u);
  const tlx::test::HttpRequest_t request = dispatch.Request(0);
  EXPECT_EQ(request.target, "/emailDispatch/servlet/EmailDispatch");
  EXPECT_EQ(request.method, "POST");
  const auto fields = Fields(request.body);
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0].first, "body");
  // rfind with position 0 can match at the very start alone, so this tests for a prefix.
  EXPECT_EQ(fields[0].second.rfind("begin-base64 644 data.xml.gz\n", 0), 0u);
  EXPECT_EQ(fields[1], std::make_pair(std::string("subject"),
                                      base::string::ToUtf8(base::system::AppMetaData().ProductName()) +
                                          " AppUsage Report"));
  EXPECT_EQ(fields[2], std::make_pair(std::string("toEmail"), std::string("appanalytics@talvex.com")));
  const std::string file = PostedFile(request, "first.db");
  EXPECT_EQ(Sql(file, "select machine_platform, app_name from system_info;"),
            "Linux|" + base::string::ToUtf8(base::system::AppMetaData().ProductName()) + "\n");
  EXPECT_EQ(Sql(file, "select event_name from usage_history;"), "run_event\n");
  EXPECT_FALSE(FileExists());
  const std::string log = DebugLog();
  EXPECT_NE(log.find("sending "), std::string::npos);
  EXPECT_NE(log.find("sync successfully sent DB file. Delete DB file: " + Path()), std::string::npos);

  // A row recorded after the deletion has to open a new database. Finding this event by itself
  // there shows that nothing was carried over from the file that was sent.
  usg::AnalyticsCollector().RecordUsageData(L"after_send");
  Settle();
  ASSERT_TRUE(FileExists());
  EXPECT_EQ(Sql(Path(), "select event_name from usage_history;"), "after_send\n");
}

TEST_F(TyAnalyticsReporterSend, AFailedSendKeepsTheFileAndTheNextStartSendsItFirst) {
  Dispatch_t dispatch;
  usg::AnalyticsCollector().RecordUsageData(L"earlier_run");
  Settle();
  // Neither an error status nor a code other than 0 nor a page without one counts as taken.
  const std::vector<std::pair<int, std::string>> refusals = {
      {500, "<ResponseCode>0</ResponseCode>"},
      {200, "<r><ResponseCode>1</ResponseCode></r>"},
      {200, "<html><body>Service unavailable</body></html>"},
      {200, "<r><ResponseCode>zero</ResponseCode></r>"}};
  // The same file is offered four times and has to survive each refusal. The first case pairs a
  // valid code 0 with status 500, which shows that the code does not outweigh a bad status.
  for (const auto& [status, reply] : refusals) {
    dispatch.Answer(status, reply);
    Reporter().onAppTerminate();
    EXPECT_TRUE(FileExists()) << status << " " << reply;
  }
  ASSERT_EQ(dispatch.Count(), refusals.size());

  // Tries the lookup as well: the code 1 inside the comment must be passed over, the namespace
  // prefix ignored and the blanks around the 0 accepted.
  dispatch.Answer(200, "<x:Reply xmlns:x=\"urn:x\"><!-- <ResponseCode>1</ResponseCode> --><x:ResponseCode> 0 "
                       "</x:ResponseCode></x:Reply>");
  Reporter().onAppStartup();
  Settle();
  // The four refusals took indexes 0 to 3, so the accepted post is number 4. Its file must still
  // hold the row recorded before them, and nothing of this start.
  ASSERT_EQ(dispatch.Count(), refusals.size() + 1);
  EXPECT_EQ(Sql(PostedFile(dispatch.Request(refusals.size()), "earlier.db"), "select event_name from usage_history;"),
            "earlier_run\n");
  // This run's facts went into a new file.
  ASSERT_TRUE(FileExists());
  EXPECT_EQ(Sql(Path(), "select count(*) from usage_history;"), "0\n");
  EXPECT_EQ(Sql(Path(), "select count(*) from system_info;"), "1\n");
}

TEST_F(TyAnalyticsReporterSend, EmptyAnd57ByteFilesAreFramedAsUuencodeBase64) {
  Dispatch_t dispatch;
  usg::AppUsageDatabase().Close();
  // The files are written here, not by the database, which makes its folder when it opens.
  std::filesystem::create_directories(std::filesystem::path(Path()).parent_path());
  // A file of no bytes still has to be posted. The default reply confirms it, so the next file
  // starts afresh.
  std::ofstream(Path(), std::ios::binary | std::ios::trunc).flush();
  Reporter().sendUsageReportIfExistsWithWait(true);
  std::ofstream(Path(), std::ios::binary | std::ios::trunc) << std::string(57, 'x');
  Reporter().sendUsageReportIfExistsWithWait(true);
  ASSERT_EQ(dispatch.Count(), 2u);
  // With no data the header is followed by an empty line and the terminator. The newline before
  // "====" is thus there even when no data line is.
  EXPECT_EQ(Fields(dispatch.Request(0).body).at(0).second, "begin-base64 644 data.xml.gz\n\n====");
  const std::string line(76, 'e');
  // 57 bytes fill exactly one line: 57 / 3 = 19 groups of "xxx", each encoded as "eHh4", make 76
  // characters. The full line has its own newline and one more precedes the terminator, hence the
  // two in the expected text.
  std::string expected = "begin-base64 644 data.xml.gz\n";
  for (int i = 0; i < 19; ++i) expected += "eHh4";
  EXPECT_EQ(Fields(dispatch.Request(1).body).at(0).second, expected + "\n\n====");
  // Besides the exact text, an independent decoder has to accept the framing and give back the
  // same 57 bytes.
  std::ifstream in(PostedFile(dispatch.Request(1), "57.bin"), std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), std::string(57, 'x'));
}

TEST_F(TyAnalyticsReporterSend, RowsQueuedDuringASendWaitAndAreKept) {
  // One round with a refused send and one with an accepted send. In both, the 20 rows recorded
  // meanwhile must survive; the row from before must stay after the refusal and be gone after the
  // acceptance.
  for (const bool taken : {false, true}) {
    Dispatch_t dispatch;
    if (!taken) dispatch.Answer(503, "busy");
    usg::AnalyticsCollector().RecordUsageData(L"before");
    Settle();
    // The hold keeps the sending thread inside its post. Once the arrival is seen, the report has
    // already left, so the rows recorded next cannot be part of it.
    dispatch.Hold();
    std::thread send([] { Reporter().sendUsageReportIfExistsWithWait(true); });
    ASSERT_TRUE(dispatch.WaitArrived(1));
    for (int i = 0; i < 20; ++i) usg::AnalyticsCollector().RecordUsageData(L"during_" + std::to_wstring(i));
    // Gives the queue time to write the rows if nothing stopped it; without the pause the size
    // could be above zero merely because the queue had not got to them.
    std::this_thread::sleep_for(50ms);
    EXPECT_GT(usg::QueryQueueManager().QueueSize(), 0);  // held behind the send
    // Has to come before the join, because the sending thread is waiting for this very reply.
    dispatch.Release();
    send.join();
    Settle();
    EXPECT_EQ(Sql(Path(), "select count(*) from usage_history where event_name like 'during_%';"), "20\n") << taken;
    EXPECT_EQ(Sql(Path(), "select count(*) from usage_history where event_name = 'before';"), taken ? "0\n" : "1\n");
    // Clears the file between rounds. Rows left from the first round would make the second count
    // 40 instead of 20.
    usg::AppUsageDatabase().Close();
    std::remove(Path().c_str());
  }
}

TEST_F(TyAnalyticsReporterSend, ACrashOfThePreviousRunIsRecordedAtStart) {
  Dispatch_t dispatch;
  // Set before the start, since the start is where the flag is turned into rows. Ordering by id
  // below checks that the time of the crash is recorded ahead of the report of it, whose info
  // column is empty.
  Reporter().setHasCrashed(true);
  Reporter().onAppStartup();
  Settle();
  EXPECT_EQ(Sql(Path(), "select event_name, event_info from usage_history order by id;"),
            "crash_time|detected_on_startup\ncrash_reported|\n");
  EXPECT_NE(DebugLog().find("logAppCrashEvent eventId: 1 returnVal: 1"), std::string::npos);
  Reporter().setHasCrashed(false);
}

TEST_F(TyAnalyticsReporterSend, NotAllowedSendsNothingAndStillBecomesReadyOnce) {
  Dispatch_t dispatch;
  usg::AppAnalyticsReg().Set(false);
  // Posts queued by earlier tests' start-ups are delivered first.
  fnd::RunLoop_t::Main().RunUntil([] { return false; }, std::chrono::steady_clock::now() + 50ms);
  // The reporter is shared by the whole process, so an earlier test may have left it ready, and
  // then this start could not show the change.
  Reporter().resetReady();
  int posts = 0;
  bool onMain = false;
  int observer = 0;
  // The address of the local serves as the observer's key. It is removed further down, before the
  // locals captured by the callback go out of scope.
  notification::DefaultCenter().AddObserver(cUsageAnalyticsReady, &observer, [&](const auto&) {
    ++posts;
    onMain = fnd::RunLoop_t::Main().IsCurrent();
  });
  // Started on another thread so that onMain means something: the notification has to be handed
  // over to the main run loop. That loop has not turned since, so the reporter is not yet ready
  // after the join.
  std::thread([] { Reporter().onAppStartup(); }).join();
  EXPECT_FALSE(Reporter().isReady());
  EXPECT_TRUE(fnd::RunLoop_t::Main().RunUntil([&] { return posts == 1; }, std::chrono::steady_clock::now() + 5s));
  // Keeps the loop turning for another 50 ms, so that a second notification would have the chance
  // to arrive and be counted.
  fnd::RunLoop_t::Main().RunUntil([] { return false; }, std::chrono::steady_clock::now() + 50ms);
  EXPECT_EQ(posts, 1);
  EXPECT_TRUE(onMain);
  EXPECT_TRUE(Reporter().isReady());
  notification::DefaultCenter().RemoveObserver(&observer);
  Reporter().onAppTerminate();
  EXPECT_EQ(dispatch.Count(), 0u);
  // Called directly as well, because the quit path might leave earlier: the send itself must
  // refuse, log that and post nothing.
  Reporter().sendUsageReportIfExistsWithWait(true);
  EXPECT_NE(DebugLog().find("sendUsageReportIfExistsWithWait NOT allowed \n"), std::string::npos);
  EXPECT_EQ(dispatch.Count(), 0u);
}

// A start without the user's consent asks nobody: neither the update service (for the
// maker's permission) nor the dispatch endpoint hears from it; the opt-out report still asks
// for the maker's permission alone and is sent. Must be the first use of the permission in its
// process: CTest runs it alone (ALONE in the library's CMakeLists.txt); in company it skips.
TEST(TyAnalyticsReporterConsent, AStartWithoutConsentAsksNoServer) {
  if (::testing::UnitTest::GetInstance()->test_to_run_count() != 1) GTEST_SKIP();
  usgtest::PrivateCaches();
  // Swaps the first character of the program's part number for "A", so "X06-B1234-00" would give
  // "A06-B1234-00". The prepared permission answer is made out for that number.
  const std::string partNumber =
      std::string("A").append(base::string::ToUtf8(base::system::AppMetaData().PartNumber()).substr(1));
  usgtest::UpdateService_t service(usgtest::PermissionAnswer(partNumber, 0));
  Dispatch_t dispatch;
  usg::AppAnalyticsReg().Set(false);
  TYAnalyticsReporter& reporter = TYAnalyticsReporter::sharedInstance();
  reporter.resetReady();
  std::thread([&] { reporter.onAppStartup(); }).join();
  // The start ran on a worker thread, so the main run loop has to turn here before the reporter
  // can become ready.
  EXPECT_TRUE(fnd::RunLoop_t::Main().RunUntil([&] { return reporter.isReady(); },
                                              std::chrono::steady_clock::now() + 5s));
  reporter.onAppTerminate();
  EXPECT_EQ(service.RequestCount(), 0u);
  EXPECT_EQ(dispatch.Count(), 0u);

  reporter.sendUsageReportOptoutWithWait(true);
  EXPECT_EQ(service.RequestCount(), 1u);
  ASSERT_EQ(dispatch.Count(), 1u);
  EXPECT_NE(Fields(dispatch.Request(0).body).at(1).second.find("AppAnalytics OptOut"), std::string::npos);
}

TEST_F(TyAnalyticsReporterSend, TheOptOutMessage) {
  Dispatch_t dispatch;
  usg::AnalyticsCollector().RecordUsageData(L"x");
  Settle();
  ASSERT_TRUE(FileExists());
  dispatch.Answer(500, "down");
  Reporter().sendUsageReportOptoutWithWait(true);  // the file goes whatever the answer
  EXPECT_FALSE(FileExists());
  ASSERT_EQ(dispatch.Count(), 1u);
  const auto fields = Fields(dispatch.Request(0).body);
  const std::string product = base::string::ToUtf8(base::system::AppMetaData().ProductName());
  const std::string uid = base::string::ToUtf8(Reporter().machineUid());
  // The expected text is built from the reporter's own uid and the program's metadata, so it pins
  // the order of the four lines and the newline after the last one.
  EXPECT_EQ(fields.at(0).second, "machine_uid=" + uid + "\nmachine_platform=Linux\napp_name=" + product +
                                     "\napp_version=" +
                                     base::string::ToUtf8(base::system::AppMetaData().FormattedVersion()) + "\n");
  EXPECT_EQ(fields.at(1).second, product + " AppAnalytics OptOut");

  // The welcome page's form: the answer comes to the run loop; only code 0 deletes.
  for (const auto& [reply, deleted] : std::vector<std::pair<std::string, bool>>{
           {"<r><ResponseCode>1</ResponseCode></r>", false}, {"not xml", false},
           {"<r><ResponseCode>0</ResponseCode></r>", true}}) {
    usg::AnalyticsCollector().RecordUsageData(L"y");
    Settle();
    ASSERT_TRUE(FileExists());
    dispatch.Answer(200, reply);
    const size_t before = dispatch.Count();
    // Returns without waiting for the answer, so the run loop has to be driven below until the
    // answer has been handled.
    Reporter().sendUsageReportOptoutWithWait(false);
    // Both conditions are needed: the first round's log may already hold a completion line from
    // the waiting call above, so the count must have grown as well.
    ASSERT_TRUE(fnd::RunLoop_t::Current().RunUntil(
        [&] { return DebugLog().find("Message sending completed.") != std::string::npos && dispatch.Count() > before; },
        std::chrono::steady_clock::now() + 10s));
    // Leaves time for work that may follow the log line, before the file is taken as kept or
    // deleted.
    fnd::RunLoop_t::Current().RunUntil([] { return false; }, std::chrono::steady_clock::now() + 100ms);
    EXPECT_EQ(FileExists(), !deleted) << reply;
    // Keeps this round's completion line from ending the next round's wait too early.
    win::DebugServer().Reset();
  }

  // Without the maker's permission nothing is sent.
  DecidePermission(false);
  const size_t before = dispatch.Count();
  // The user's consent is still on here, so it is the missing permission that stops the post.
  Reporter().sendUsageReportOptoutWithWait(true);
  EXPECT_EQ(dispatch.Count(), before);
}

TEST_F(TyAnalyticsReporterSend, ConsentQuestionRulesAndTheDecline) {
  Dispatch_t dispatch;
  const std::wstring current = base::system::AppMetaData().FormattedVersion();
  // The expectations below are those of a release build; in a beta build the test stops here.
  ASSERT_FALSE(base::system::AppMetaData().IsBeta());
  // A first run asks and stores the version; the same version is not asked again.
  usg::AppAnalyticsReg().Set(false);
  usg::AppAnalyticsAppVersion().Set(L"");
  EXPECT_TRUE(Reporter().isOptMessageNeeded());
  EXPECT_EQ(usg::AppAnalyticsAppVersion().Get(), current);
  // The first call stored the current version, so asking is not a pure query: a second call in a
  // row gives a different answer.
  EXPECT_FALSE(Reporter().isOptMessageNeeded());
  // A user who has not allowed is asked with a new version.
  usg::AppAnalyticsAppVersion().Set(L"0.0.1");
  EXPECT_TRUE(Reporter().isOptMessageNeeded());
  // Consent and a saved version: not asked, the version left as it is.
  usg::AppAnalyticsReg().Set(true);
  usg::AppAnalyticsAppVersion().Set(L"0.0.1");
  EXPECT_FALSE(Reporter().isOptMessageNeeded());
  EXPECT_EQ(usg::AppAnalyticsAppVersion().Get(), L"0.0.1");

  // Allowing stores true; declining in the beta form sends the opt-out, deletes the file,
  // stores false and quits.
  std::vector<bool> asked;
  TYAnalyticsReporter::setConsentAnswerForTesting([&](bool beta) {
    asked.push_back(beta);
    return false;
  });
  int quits = 0;
  // Quitting is replaced by a counter, since a real one would end the test program.
  TYAnalyticsReporter::setTerminateForTesting([&] { ++quits; });
  usg::AppAnalyticsReg().Set(false);
  TYAnalyticsReporter::setConsentAnswerForTesting([&](bool beta) {
    asked.push_back(beta);
    return true;
  });
  Reporter().displayNonBetaOptMessage();
  EXPECT_TRUE(usg::AppAnalyticsReg().Get());
  // Gives the decline a file to delete; without this row its absence afterwards would prove
  // nothing.
  usg::AnalyticsCollector().RecordUsageData(L"z");
  Settle();
  ASSERT_TRUE(FileExists());
  TYAnalyticsReporter::setConsentAnswerForTesting([&](bool beta) {
    asked.push_back(beta);
    return false;
  });
  Reporter().displayBetaMessage();
  // The first question came from the ordinary form and the second from the beta form, which shows
  // that each form passes its own flag.
  EXPECT_EQ(asked, (std::vector<bool>{false, true}));
  EXPECT_FALSE(usg::AppAnalyticsReg().Get());
  EXPECT_FALSE(FileExists());
  EXPECT_EQ(quits, 1);
  // A single post in the whole test: allowing sends nothing, and the decline sends the opt-out.
  ASSERT_EQ(dispatch.Count(), 1u);
  EXPECT_NE(Fields(dispatch.Request(0).body).at(1).second.find("AppAnalytics OptOut"), std::string::npos);
  // Both hooks are static and capture locals of this test, so they must be gone before it returns.
  TYAnalyticsReporter::setConsentAnswerForTesting(nullptr);
  TYAnalyticsReporter::setTerminateForTesting(nullptr);
}

// ---- The facts ------------------------------------------------------------------------------

TEST(TyAnalyticsReporterFacts, MachineIdentifier) {
  // The identifier comes from the first usable source: the host name if it ends in this suffix,
  // then the machine id, then the hardware address, then a random value. The first case supplies
  // the first three at once to show that the name wins.
  const std::wstring suffix = L".corp.talvex.com";
  EXPECT_EQ(TYAnalyticsReporter::machineIdentifier(std::string("pc7.corp.talvex.com"), suffix, std::string("ABC"),
                                                   std::string("0A:1B:2C:3D:4E:5F")),
            L"pc7.corp.talvex.com");
  // The host name lies outside the suffix, so the id is used in hashed form, with upper-case
  // digits.
  EXPECT_EQ(TYAnalyticsReporter::machineIdentifier(std::string("pc7.example"), suffix, std::string("ABC"), {}),
            L"902FBDD2B1DF0C4F70B4A5D23525E932");
  // printf adds no newline, which would change the digest. md5sum prints 32 lower-case digits
  // before the file name, so a hash of the address is expected in lower case, unlike that of the
  // id.
  const std::string md5 = Shell("printf %s '0A:1B:2C:3D:4E:5F' | md5sum").substr(0, 32);
  EXPECT_EQ(TYAnalyticsReporter::machineIdentifier({}, suffix, {}, std::string("0A:1B:2C:3D:4E:5F")),
            base::string::FromUtf8(md5));
  // With no source at all two calls must differ. The form is 8-4-4-4-12: 32 hexadecimal digits
  // plus dashes at 8, 13, 18 and 23 make 36 characters.
  const std::wstring a = TYAnalyticsReporter::machineIdentifier({}, suffix, {}, {});
  const std::wstring b = TYAnalyticsReporter::machineIdentifier({}, suffix, {}, {});
  EXPECT_NE(a, b);
  ASSERT_EQ(a.size(), 36u);
  for (size_t i = 0; i < a.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      EXPECT_EQ(a[i], L'-');
    } else {
      EXPECT_TRUE((a[i] >= L'0' && a[i] <= L'9') || (a[i] >= L'A' && a[i] <= L'F')) << i;
    }
  }
  // The same text always gives the same digits; the two forms differ only in case.
  EXPECT_EQ(TYAppUsageUtility::uuidForString(L"ABC", true), L"902FBDD2B1DF0C4F70B4A5D23525E932");
  EXPECT_EQ(TYAppUsageUtility::uuidForString(L"ABC", false), L"902fbdd2b1df0c4f70b4a5d23525e932");
}

TEST(TyAnalyticsReporterFacts, TextsOfTheFacts) {
  // Runs of blanks shrink to one, blanks at the ends go, and the clock rate is cut off together
  // with its "@".
  EXPECT_EQ(TYAnalyticsReporter::cpuTypeText(L"  Intel(R)  Core(TM)   i7-4700MQ CPU @ 2.40GHz"),
            L"Intel(R) Core(TM) i7-4700MQ CPU");
  EXPECT_EQ(TYAnalyticsReporter::cpuTypeText(L"AMD  Ryzen 7"), L"AMD Ryzen 7");
  // The amount is in units of 1024 bytes and is rounded down: 16777216 / 1048576 is 16, while
  // 8388607 is one unit short of 8 GB and gives 7.
  EXPECT_EQ(TYAnalyticsReporter::physicalMemoryText(16777216), L"16 GB");
  EXPECT_EQ(TYAnalyticsReporter::physicalMemoryText(8388607), L"7 GB");
  // Just the first underscore becomes a dash; the one before POSIX stays.
  EXPECT_EQ(TYAnalyticsReporter::localeText(L"en_US_POSIX"), L"en-US_POSIX");
  EXPECT_EQ(TYAnalyticsReporter::localeText(L"de"), L"de");
  const std::wstring os = win::OsStr();
  const std::wstring cut = TYAnalyticsReporter::osVersionText(os);
  // If the system text has no " kernel", find gives npos and substr returns the whole text, so the
  // check holds in that case too.
  EXPECT_EQ(cut, os.substr(0, os.find(L" kernel")));
  EXPECT_EQ(TYAnalyticsReporter::osVersionText(L" Debian 12.0.0  kernel Linux 6.1"), L"Debian 12.0.0");
  // A product file's header: id, format version 300, name, version 410, family name.
  bin::stringstream body;
  body.encodingp(glo::Optional_t<unsigned int>(win::Utf8Encoding()));
  body << uint32_t{0x10001} << uint16_t{300} << std::string("Topo") << uint16_t{410} << std::string("Topo");
  // The body is written first and then wrapped in a 'P' record, because the record takes its
  // finished bytes and size.
  bin::oldrecord_t header('P');
  header.write(body.Buffer().data(), body.Buffer().size());
  bin::stringstream file;
  file << header;
  file.seekg(0);
  tdb::Product_t product(L"Topo", L"", L"", L"", {}, {}, {}, false, tdb::eDataFormatDefault, tdb::eBundle, {}, false);
  product.Read(file);
  // Both numbers are hundredths: 410 becomes 4.10 and 300 becomes 3.00. The map's version comes
  // first and the format's second, although the header stores them the other way round.
  EXPECT_EQ(TYAnalyticsReporter::mapVersionText(product), L"4.10  3.00");
}

TEST(TyAnalyticsReporterFacts, MapOrigin) {
  TYAnalyticsReporter& reporter = TYAnalyticsReporter::sharedInstance();
  const auto product = [](std::vector<tdb::Copyright_t::CopyrightInfo_t> entries) {
    tdb::Copyright_t copyrights;
    for (const auto& entry : entries) copyrights.Insert(entry);
    return tdb::Product_t(L"P", 1, 1, tdb::Version_t(), tdb::eDataFormatDefault, tdb::eCard, tdb::eMapSeries2,
                          geo::Box_t(), geo::Box_t(), false, false, false, 1252, L"", L"", 32, copyrights, nullptr);
  };
  // Entries with the first flag clear, as a 'D' record with flags 0 gives them.
  const tdb::Copyright_t::CopyrightInfo_t maker = tdb::Copyright_t::CopyrightInfo_t::FromFlags(0, L"Map data TALVEX Ltd.");
  const tdb::Copyright_t::CopyrightInfo_t other = tdb::Copyright_t::CopyrightInfo_t::FromFlags(0, L"\u00A9 2014 Other Maps Inc.");
  const tdb::Copyright_t::CopyrightInfo_t plain = tdb::Copyright_t::CopyrightInfo_t::FromFlags(0, L"Some text");
  EXPECT_EQ(reporter.getMapOrigin(product({})), L"Unknown");
  // The maker's entry decides even though it stands second. Without one, the other holder's text
  // is returned whole, and plain text by itself counts as unknown.
  EXPECT_EQ(reporter.getMapOrigin(product({other, maker})), L"Talvex");
  EXPECT_EQ(reporter.getMapOrigin(product({other})), other.Text());
  EXPECT_EQ(reporter.getMapOrigin(product({plain})), L"Unknown");
  // Entries with the first flag set are skipped.
  const tdb::Copyright_t::CopyrightInfo_t skipped(maker.Text(), true, false, false, false, false, false, 0);
  EXPECT_EQ(reporter.getMapOrigin(product({skipped, other})), other.Text());
}

TEST(TyDispatchReply, ResponseCodeLookup) {
  // The kinds separate text without markup, markup without the element, and an element that was
  // found, whatever it holds. A reply counts as taken if the element holds the number 0: "-0"
  // passes, while an empty element and "00x" do not. In the CDATA case the 0 is mere text, so the
  // real element's 2 decides; in the last case the ">" inside the attribute must not end the tag.
  struct Case_t {
    std::string answer;
    TYDispatchReply_t::Kind_t kind;
    bool taken;
  } const cases[] = {
      {"", TYDispatchReply_t::Ignored, false},
      {"plain text", TYDispatchReply_t::Ignored, false},
      {"<a><b/></a>", TYDispatchReply_t::NotFound, false},
      {"<a><ResponseCode>0</ResponseCode></a>", TYDispatchReply_t::Found, true},
      {"<a><ResponseCode>0", TYDispatchReply_t::Found, true},  // ill-formed, read leniently
      {"<a><ResponseCode/></a>", TYDispatchReply_t::Found, false},
      {"<a><ResponseCode>00x</ResponseCode></a>", TYDispatchReply_t::Found, false},
      {"<a><![CDATA[<ResponseCode>0</ResponseCode>]]><ResponseCode>2</ResponseCode></a>", TYDispatchReply_t::Found,
       false},
      {"<a attr='>'><p:ResponseCode>-0</p:ResponseCode></a>", TYDispatchReply_t::Found, true},
  };
  for (const Case_t& c : cases) {
    const TYDispatchReply_t reply = TYDispatchReply_t::Read(c.answer);
    // The answer is printed with a failure, since the line number is the same for all cases.
    EXPECT_EQ(reply.kind, c.kind) << c.answer;
    EXPECT_EQ(reply.Taken(), c.taken) << c.answer;
  }
}

}  // namespace ty_analytics_reporter_test
