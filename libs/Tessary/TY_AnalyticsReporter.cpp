/*
 * Collects facts about the machine, the application and the installed maps into the local usage
 * database, and posts that database file to a dispatch endpoint if the user and the service allow
 * it. A run starts by sending what earlier runs left, then writes its own rows, and sends again
 * when it ends. Sending holds the usage worker, reads the file, encodes it as a form and hands it
 * to post(); the file is deleted once the endpoint confirms. A send that does not wait gets its
 * verdict later through the connectionDid methods. An opt-out sends a short message instead and,
 * when it waits, removes the local data whatever the answer.
 */
#include "TY_AnalyticsReporter.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "BASE_System.h"
#include "BASE_Utf.h"
#include "DEV_MachineIdentity.h"
#include "FND_RunLoop.h"
#include "GLO_Base64.h"
#include "GLO_Exception.h"
#include "NETWORK_AsyncHttpRequest.h"
#include "NET_UriParam.h"
#include "NOTIFICATION_Center.h"
#include "SQL_DBManager.h"
#include "TDB_ProductDir.h"
#include "MPL_CustomDrawTypes.h"
#include "TY_AppUsageDBManager.h"
#include "TY_AppUsageUtility.h"
#include "TY_DispatchReply.h"
#include "TY_ErrorReportController.h"
#include "USG_AnalyticsCollector.h"
#include "USG_AppAnalyticsReg.h"
#include "USG_AppUsageDatabase.h"
#include "USG_Clock.h"
#include "USG_QueryQueue.h"
#include "USG_TableData.h"
#include "WIN_DebugServer.h"
#include "WIN_RegValue.h"
#include "WIN_SystemInfo.h"

const char* const cUsageAnalyticsReady = "UsageAnalyticsReady";

namespace ty_analytics_reporter {

constexpr wchar_t kDefaultMailbox[] = L"appanalytics@talvex.com";
constexpr wchar_t kDefaultInternalSuffix[] = L".corp.talvex.com";
// The request's time-out, and how long a send waits for the usage worker to finish the
// rows queued before it.
constexpr std::chrono::seconds kRequestTimeout{10};
constexpr std::chrono::milliseconds kWorkerWait{5000};

void Debug(const std::string& text) { win::DebugServer().PrintStr(text.c_str()); }
void Debug(const std::wstring& text) { win::DebugServer().PrintStr(text.c_str()); }

// A setting that cannot be read counts as one that is not set, so a fault in the settings does not
// stop a send or the collecting of facts.
std::wstring Setting(const wchar_t* name, const std::wstring& fallback) {
  try {
    return win::TextSetting(win::SettingsKey(), name, fallback);
  } catch (...) {
    return fallback;
  }
}

// Text of nothing but white space gives an empty string, because the first loop then runs up to
// the end and the second has nothing left to do.
std::wstring Trim(const std::wstring& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && std::iswspace(static_cast<wint_t>(text[begin]))) ++begin;
  while (end > begin && std::iswspace(static_cast<wint_t>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return text;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
  // An empty suffix matches nothing; otherwise an empty domain setting would make each host count
  // as internal.
  return !suffix.empty() && text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::optional<std::string> SystemShortHostName() {
  char name[1024] = {};
  // The last byte is kept out of the call, since gethostname need not terminate a name that it had
  // to cut.
  if (gethostname(name, sizeof name - 1) != 0) return std::nullopt;
  name[sizeof name - 1] = '\0';
  return std::string(name);
}

std::optional<std::string> SystemCanonicalName(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_flags = AI_CANONNAME;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return std::nullopt;
  std::optional<std::string> name;
  // The name belongs to the list, so it is copied before freeaddrinfo; with AI_CANONNAME it is the
  // first entry that carries it.
  if (found->ai_canonname != nullptr) name = std::string(found->ai_canonname);
  freeaddrinfo(found);
  return name;
}

// The system's default time zone: TZ, else the zone the local time file links to, else
// /etc/timezone; "UTC" when none is found.
std::string TimeZoneName() {
  // POSIX allows a colon in front of the zone, so ":Europe/Berlin" is given as "Europe/Berlin".
  if (const char* tz = std::getenv("TZ"); tz != nullptr && *tz != '\0') return *tz == ':' ? tz + 1 : tz;
  std::error_code error;
  const std::filesystem::path target = std::filesystem::read_symlink("/etc/localtime", error);
  if (!error) {
    const std::string text = target.string();
    const size_t at = text.find("zoneinfo/");
    // Skips the 9 characters of "zoneinfo/": a link to "/usr/share/zoneinfo/Europe/Berlin" gives
    // "Europe/Berlin".
    if (at != std::string::npos) return text.substr(at + 9);
  }
  std::ifstream file("/etc/timezone");
  std::string line;
  if (file && std::getline(file, line) && !line.empty()) return line;
  return "UTC";
}

std::string TimeZoneAbbreviation() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // The variant with a caller's buffer is used because std::localtime shares one buffer between
  // threads.
  localtime_r(&now, &local);
  return local.tm_zone != nullptr ? local.tm_zone : "";
}

// No value means that the file could not be opened; an empty file gives an empty vector.
std::optional<std::vector<uint8_t>> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace ty_analytics_reporter

namespace tyar = ty_analytics_reporter;

// One send: the hold on the usage worker (so that no row goes into the file between its
// reading and its deletion), released when the send is over.
struct TYAnalyticsReporter::Send_t {
  // In a send that does not wait, the request's completion handler shares ownership of this
  // object, so the hold outlasts the method that took it. An opt-out leaves it null until the
  // local file is about to be deleted.
  std::unique_ptr<usg::QueryQueueManager_t::WorkerHold_t> hold;
};

const wchar_t* const TYAnalyticsReporter::cAnalyticsMailboxSetting = L"AnalyticsMailboxAddress";
const wchar_t* const TYAnalyticsReporter::cInternalDomainSuffixSetting = L"InternalDomainSuffix";

TYAnalyticsReporter& TYAnalyticsReporter::sharedInstance() {
  // Made once and never freed: the start-up thread may still run at exit.
  static TYAnalyticsReporter* const reporter = new TYAnalyticsReporter();
  return *reporter;
}

TYAnalyticsReporter::TYAnalyticsReporter() : mSystemInfoData(std::make_unique<usg::SystemInfoData_t>()) {
  TYAppUsageDBManager::sharedInstance().ensureStart();
  // The path is taken once and kept, so reading and deleting refer to the same file throughout.
  mDBFilePathName = base::string::ToUtf8(usg::DatabaseFilePath());
}

TYAnalyticsReporter::~TYAnalyticsReporter() { TYAppUsageDBManager::sharedInstance().shutDown(); }

// Runs at once when called on the main thread and is queued for it otherwise, so observers are
// told on the main thread in both cases.
void TYAnalyticsReporter::markReady() {
  auto post = [this] {
    // Set before the notification goes out, so that an observer that looks at the flag finds it
    // true.
    mReady = true;
    notification::DefaultCenter().PostNotification(cUsageAnalyticsReady, std::make_shared<notification::Info_t>(this));
  };
  fnd::RunLoop_t& main = fnd::RunLoop_t::Main();
  if (main.IsCurrent()) {
    post();
  } else {
    main.Post(post);
  }
}

bool TYAnalyticsReporter::willSendAppAnalytics() {
  // The user's consent first: asking the maker's permission is a request to the update
  // service whose only purpose is usage reporting, so it waits until the user allowed that.
  return usg::AppAnalyticsReg().Get() && usg::AppUsageReportController()->AllowAppAnalytics();
}

// ---- Start and end of a run --------------------------------------------------------------

void TYAnalyticsReporter::onAppStartup() {
  // Reporting is a side matter of the start: whatever fails in here is logged, and the ready
  // notification below is still posted.
  try {
    if (willSendAppAnalytics()) {
      // The report of earlier runs goes first. A confirmed send deletes the file, so rows written
      // before this point would leave with it, while the crash, system and map rows written below
      // stay for the next report.
      sendUsageReportIfExistsWithWait(true);
      if (mHasCrashed) {
        usg::UsageHistoryData_t row(L"crash_time", usg::Clock().Now(), std::wstring(L"detected_on_startup"));
        const int result = TYAppUsageDBManager::sharedInstance().createUsageHistoryData(&row);
        tyar::Debug("logAppCrashEvent eventId: " + std::to_string(row.id) + " returnVal: " + std::to_string(result) +
                    "\n");
        usg::AnalyticsCollector().RecordUsageData(L"crash_reported");
      }
      collectSystemInfo();
      logMapsInfo();
    }
  } catch (const std::exception& error) {
    tyar::Debug(std::string("TYAnalyticsReporter onAppStartup failed: ") + error.what() + "\n");
  } catch (...) {
    tyar::Debug("TYAnalyticsReporter onAppStartup failed.\n");
  }
  // Queued for the main thread also when called there, as the start-up work ends.
  fnd::RunLoop_t::Main().Post([this] {
    mReady = true;
    notification::DefaultCenter().PostNotification(cUsageAnalyticsReady, std::make_shared<notification::Info_t>(this));
  });
}

void TYAnalyticsReporter::onAppTerminate() {
  // Waits for the answer, because a request left running in the background could be cut off by the
  // end of the process.
  if (willSendAppAnalytics()) sendUsageReportIfExistsWithWait(true);
}

// ---- Sending ------------------------------------------------------------------------------

std::string TYAnalyticsReporter::form(const std::wstring& body, const std::wstring& subject) const {
  // Read for each message, so a changed setting applies from the next send on.
  const std::wstring mailbox = tyar::Setting(cAnalyticsMailboxSetting, tyar::kDefaultMailbox);
  // Every field is form-encoded, so that no text can add fields of its own.
  return "body=" + net::UrlEncodeString(base::string::ToUtf8(body)) +
         "&subject=" + net::UrlEncodeString(base::string::ToUtf8(subject)) +
         "&toEmail=" + net::UrlEncodeString(base::string::ToUtf8(mailbox));
}

// Callers take a hold on the usage worker first, so that no row is being written meanwhile. The
// database is closed before the file is removed, as an open connection would go on using the
// removed file. A file that does not exist is no error.
void TYAnalyticsReporter::deleteDatabaseFile() {
  usg::AppUsageDatabase().Close();
  std::error_code ignored;
  std::filesystem::remove(mDBFilePathName, ignored);
}

// Has three outcomes: failed is set, with the reason in failure, when the exchange did not take
// place; true means that the endpoint confirmed the message; false without failed means that there
// is no confirmation, or none yet. Only true entitles the caller to delete what it sent.
bool TYAnalyticsReporter::post(const std::string& formBytes, bool wait, const std::shared_ptr<Send_t>& send,
                               bool& failed, std::string& failure) {
  failed = false;
  const std::wstring address = TYErrorReportController::dispatchAddress();
  // Without a usable address nothing leaves the machine; the caller gets the reason to log.
  if (address.empty()) {
    failed = true;
    failure = "the dispatch address is no https address";
    return false;
  }
  std::shared_ptr<network::AsyncHttpRequest_t> request =
      network::AsyncHttpRequest_t::Create("POST", base::string::ToUtf8(address));
  request->AddHeader("Content-Length", std::to_string(formBytes.size()));
  request->AddHeader("Content-Type", "application/x-www-form-urlencoded");
  request->SetBody(formBytes);
  request->SetIdleTimeout(static_cast<double>(tyar::kRequestTimeout.count()));
  if (!wait) {
    // Capturing send keeps the worker held while the request is under way. Capturing this relies
    // on the reporter still being there when the answer comes, which holds for the shared
    // instance, as it is never freed.
    request->Start([this, send](const network::AsyncHttpResponse_t& answer, const network::AsyncHttpError_t& error) {
      if (error.kind != network::AsyncHttpErrorKind_t::None) {
        connectionDidFailWithError(error.description);
        return;
      }
      // Only a 2xx answer carries the endpoint's verdict.
      if (answer.status >= 200 && answer.status <= 299 && !answer.body.empty()) connectionDidReceiveData(answer.body);
      connectionDidFinishLoading();
    });
    // The verdict is not known yet, so the caller must not take this as a refusal;
    // connectionDidReceiveData acts on the answer when it arrives.
    return false;
  }
  network::AsyncHttpResponse_t answer;
  network::AsyncHttpError_t error;
  // The deadline is 10 + 1 = 11 seconds from here, slightly later than the idle time-out given to
  // the request, so that the request can report its own time-out first.
  if (!network::StartAndWait(*request, std::chrono::steady_clock::now() + tyar::kRequestTimeout + std::chrono::seconds(1),
                             answer, error)) {
    failed = true;
    failure = "The request timed out.";
    return false;
  }
  if (error.kind != network::AsyncHttpErrorKind_t::None) {
    failed = true;
    failure = error.description.empty() ? std::string("The request failed.") : error.description;
    return false;
  }
  // An answer outside 200 to 299 is not read for a verdict. It is no failure of the exchange
  // either, so it is logged here and the caller merely sees an unconfirmed send.
  if (answer.status < 200 || answer.status > 299) {
    tyar::Debug("Dispatch endpoint answered with status " + std::to_string(answer.status) + "\n");
    return false;
  }
  return TYDispatchReply_t::Read(answer.body).Taken();
}

// Checks the permission itself, so that a caller that has not asked cannot cause a report to be
// sent.
void TYAnalyticsReporter::sendUsageReportIfExistsWithWait(bool wait) {
  if (!willSendAppAnalytics()) {
    tyar::Debug("sendUsageReportIfExistsWithWait NOT allowed \n");
    return;
  }
  // The worker finishes the rows queued before and then waits until the send is over.
  auto send = std::make_shared<Send_t>();
  // Taken before the file is even looked for: a row added between reading and deleting would be
  // lost without having been sent. The hold ends with the last owner of send.
  send->hold = usg::QueryQueueManager().HoldWorker(tyar::kWorkerWait);
  std::error_code error;
  if (!std::filesystem::is_regular_file(mDBFilePathName, error)) {
    tyar::Debug("sendUsageReport NO UsageDB: " + mDBFilePathName + "\n");
    return;
  }
  const std::vector<uint8_t> bytes = tyar::ReadFile(mDBFilePathName).value_or(std::vector<uint8_t>());
  tyar::Debug("UsageFile: " + mDBFilePathName + " Length: " + std::to_string(bytes.size()) + "\n");
  std::string report;
  // The database is binary, and Base64 turns it into text that can travel in a form field.
  glo::Base64Encode(bytes, report, std::string());
  // Used only for the lengths in the log. form() gets the plain Base64 text and encodes it itself;
  // passing this string would encode it twice.
  const std::string body = net::UrlEncodeString(report);
  tyar::Debug("sending " + std::to_string(body.size()) + " bytes.\n");
  const std::string formBytes =
      form(base::string::FromUtf8(report), base::system::AppMetaData().ProductName() + L" AppUsage Report");
  bool failed = false;
  std::string failure;
  const bool taken = post(formBytes, wait, send, failed, failure);
  if (failed) {
    tyar::Debug("Talvex Analytics Reporter failed to submit. " + failure + "\n");
    return;
  }
  tyar::Debug(std::string(wait ? "Sync" : "ASyn") + " Message sent. Length:" + std::to_string(body.size()) + "\n");
  // Deletes only on a confirmed answer, so an unconfirmed report stays on disk and goes out again
  // with the next send. Without waiting there is no verdict here, and the decision is left to
  // connectionDidReceiveData.
  if (wait && taken) {
    tyar::Debug("sync successfully sent DB file. Delete DB file: " + mDBFilePathName + "\n");
    deleteDatabaseFile();
  } else if (wait) {
    tyar::Debug("sync send not confirmed by the endpoint. DB file kept: " + mDBFilePathName + "\n");
  }
}

// Asks only for the service's permission and not for the user's consent, because this message is
// sent precisely when the user has declined; willSendAppAnalytics would hold it back.
void TYAnalyticsReporter::sendUsageReportOptoutWithWait(bool wait) {
  if (!usg::AppUsageReportController()->AllowAppAnalytics()) return;
  // Fills mMachineUid, mAppName and mAppVersion, from which the message is built. It also saves a
  // row to the database, so it has to come before the deletion at the end.
  collectSystemInfo();
  const std::wstring message = L"machine_uid=" + mMachineUid + L"\nmachine_platform=Linux\napp_name=" + mAppName +
                               L"\napp_version=" + mAppVersion + L"\n";
  tyar::Debug(L"sendUsageReportOptout OptoutMessage: " + message + L" Length: " + std::to_wstring(message.size()) +
              L"\n");
  const std::string body = net::UrlEncodeString(base::string::ToUtf8(message));
  tyar::Debug("sendUsageReportOptout sending " + std::to_string(body.size()) + " bytes.\n");
  const std::string formBytes = form(message, base::system::AppMetaData().ProductName() + L" AppAnalytics OptOut");
  // Starts without a hold: the message does not come from the database, so the worker may go on
  // during the request.
  auto send = std::make_shared<Send_t>();
  bool failed = false;
  std::string failure;
  post(formBytes, wait, send, failed, failure);
  if (failed) {
    tyar::Debug("sendUsageReportOptout Talvex Analytics OptOut failed to submit. " + failure + "\n");
  } else {
    tyar::Debug(std::string(wait ? "Sync" : "ASyn") + "sendUsageReportOptout OptOut Message sent. Length:" +
                std::to_string(body.size()) + "\n");
  }
  if (wait) {
    // The user declined: the local data goes whatever the endpoint answered.
    send->hold = usg::QueryQueueManager().HoldWorker(tyar::kWorkerWait);
    deleteDatabaseFile();
  }
}

// Gives the verdict for sends that did not wait. Only a reply that counts as taken leads to
// deleting the file; one that is ignored or has no valid code leaves it for a later send.
void TYAnalyticsReporter::connectionDidReceiveData(const std::string& data) {
  tyar::Debug("Data received: " + data + "\n");
  if (data.empty()) return;
  const TYDispatchReply_t reply = TYDispatchReply_t::Read(data);
  if (reply.kind == TYDispatchReply_t::Ignored) return;
  if (reply.kind == TYDispatchReply_t::NotFound) {
    tyar::Debug("async connection didReceiveData. No valid ResponseCode \n");
    return;
  }
  tyar::Debug("async connection didReceiveData: " + reply.text + "\n");
  if (reply.Taken()) {
    tyar::Debug("async connection didReceiveData. Successful responseCode 0 received. Delete DB file: " +
                mDBFilePathName + "\n");
    auto hold = usg::QueryQueueManager().HoldWorker(tyar::kWorkerWait);
    deleteDatabaseFile();
  }
}

// Called for each exchange that completed, whatever its status, so it is no sign that the message
// was accepted.
void TYAnalyticsReporter::connectionDidFinishLoading() { tyar::Debug("Message sending completed.\n"); }

// Only logs; the database file stays where it is and can go out with a later send.
void TYAnalyticsReporter::connectionDidFailWithError(const std::string& description) {
  tyar::Debug("Message sending failed: " + description + "\n");
}

// ---- Consent question -----------------------------------------------------------------------

void TYAnalyticsReporter::displayAnonymousReportingOptMessage() {
  tyar::Debug(L"TYAnalyticsReporter displayAnonymousReportingOptMessage. BuildType: " +
              base::system::AppMetaData().BuildType() + L"\n");
  if (isOptMessageNeeded()) displayModalNotification();
}

// A beta asks each time until the user consents. Other builds ask once per version while there is
// no consent: with "7.1" saved and "7.2" running the question is due, with "7.2" saved it is not.
// The method also stores the version, so it is more than a query, and a second call in the same
// version gives false.
bool TYAnalyticsReporter::isOptMessageNeeded() {
  const base::system::AppMetaData_t& meta = base::system::AppMetaData();
  const bool consent = usg::AppAnalyticsReg().Get();
  if (meta.IsBeta()) return !consent;
  const std::wstring saved = usg::AppAnalyticsAppVersion().Get();
  const std::wstring current = meta.FormattedVersion();
  tyar::Debug(L"TYAnalyticsReporter displayOtherOptMessageIfNeeded saved AppVersion: " + saved +
              L" Allow Reporting: " + (consent ? L"1" : L"0") + L" Current Version: " + current + L"\n");
  // Consent alone is not enough to skip the question; with no version saved, it is asked even
  // though reporting is allowed.
  if (consent && !saved.empty()) return false;
  if (saved == current) return false;
  // Stored before the question appears, so a user who declines is left alone until the version
  // changes.
  usg::AppAnalyticsAppVersion().Set(current);
  return true;
}

void TYAnalyticsReporter::displayModalNotification() {
  // The two questions differ in more than their wording: declining the beta question also asks the
  // application to terminate.
  if (base::system::AppMetaData().IsBeta()) {
    displayBetaMessage();
  } else {
    displayNonBetaOptMessage();
  }
}

// ---- Facts ----------------------------------------------------------------------------------

void TYAnalyticsReporter::setFactSources(FactSources_t sources) {
  std::lock_guard<std::mutex> lock(mSourcesLock);
  mSources = std::move(sources);
}

// Gives the canonical name of this host, or no value when either step fails. The sources are
// copied under the lock and called outside it, because a name lookup can take long and would
// otherwise block setFactSources.
std::optional<std::string> TYAnalyticsReporter::getHostName() const {
  FactSources_t sources;
  {
    std::lock_guard<std::mutex> lock(mSourcesLock);
    sources = mSources;
  }
  // An installed source replaces the system call entirely; when it gives no value, the system is
  // not asked instead.
  std::optional<std::string> shortName = sources.shortHostName ? sources.shortHostName() : tyar::SystemShortHostName();
  if (!shortName) return std::nullopt;
  // Brings names from an installed source to the limit that the system path has with its buffer of
  // 1024 bytes.
  if (shortName->size() > 1023) shortName->resize(1023);
  tyar::Debug("Short Hostname: " + *shortName + "\n");
  const std::optional<std::string> longName =
      sources.canonicalName ? sources.canonicalName(*shortName) : tyar::SystemCanonicalName(*shortName);
  if (!longName) return std::nullopt;
  tyar::Debug("Long Hostname: " + *longName + "\n");
  return longName;
}

std::optional<std::string> TYAnalyticsReporter::getSystemSerialNumber() const {
  // The lock is kept during the call because the path is passed straight from the shared member
  // and not from a copy.
  std::lock_guard<std::mutex> lock(mSourcesLock);
  return dev::AppSpecificMachineId(mSources.machineIdPath);
}

// Chooses the identity in a fixed order: the full host name for an internal machine, else an id
// derived from the serial number, else one derived from the MAC address, else GetUUID. With the
// suffix ".lan", the host "pc7.lan" is used as it stands. The comparison is sensitive to case.
std::wstring TYAnalyticsReporter::machineIdentifier(const std::optional<std::string>& hostName,
                                                    const std::wstring& internalSuffix,
                                                    const std::optional<std::string>& serialNumber,
                                                    const std::optional<std::string>& macAddress) {
  if (hostName && tyar::EndsWith(*hostName, base::string::ToUtf8(internalSuffix))) {
    return base::string::FromUtf8(*hostName);
  }
  std::optional<std::wstring> id;
  // A serial number that yields no id leads to GetUUID and not to the MAC address, as the second
  // branch runs only when there is no serial number.
  if (serialNumber) {
    id = TYAppUsageUtility::uuidForString(base::string::FromUtf8(*serialNumber), true);
  } else if (macAddress) {
    id = TYAppUsageUtility::uuidForString(base::string::FromUtf8(*macAddress), false);
  }
  return id ? *id : TYAppUsageUtility::GetUUID();
}

// Keeps what stands before the word "kernel": "Linux 12 kernel 6.1" becomes "Linux 12". Text
// without that word is returned unchanged.
std::wstring TYAnalyticsReporter::osVersionText(const std::wstring& osStr) {
  const size_t at = osStr.find(L"kernel");
  return at == std::wstring::npos ? osStr : tyar::Trim(osStr.substr(0, at));
}

// Drops the clock speed after the last @, which has a field of its own, and reduces runs of spaces
// to one: "X5   CPU @ 2.40GHz" becomes "X5 CPU".
std::wstring TYAnalyticsReporter::cpuTypeText(const std::wstring& processor) {
  std::wstring text = processor;
  const size_t at = text.rfind(L'@');
  if (at != std::wstring::npos) text = tyar::Trim(text.substr(0, at));
  std::wstring out;
  for (wchar_t c : text) {
    // Skips a space only when the last character written was one too; tabs and other white space
    // are copied as they are.
    if (c == L' ' && !out.empty() && out.back() == L' ') continue;
    out += c;
  }
  return out;
}

std::wstring TYAnalyticsReporter::physicalMemoryText(unsigned long long kilobytes) {
  // A shift by 20 divides kilobytes by 1048576 and rounds down: 16777216 gives "16 GB", while
  // 16000000 gives "15 GB".
  return std::to_wstring(static_cast<uint32_t>(kilobytes) >> 20) + L" GB";
}

std::wstring TYAnalyticsReporter::localeText(const std::wstring& identifier) {
  std::wstring text = identifier;
  const size_t at = text.find(L'_');
  // Only the first underscore is replaced: "de_DE" becomes "de-DE", and "en_US_POSIX" becomes
  // "en-US_POSIX".
  if (at != std::wstring::npos) text[at] = L'-';
  return text;
}

std::wstring TYAnalyticsReporter::currentLocaleIdentifier() {
  std::string name;
  // This is the order in which POSIX ranks the variables for messages; one that is set but empty
  // is passed over like one that is not set.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  }
  // Cuts the encoding and the modifier, so "de_DE.UTF-8@euro" becomes "de_DE". With neither
  // character present, the search gives npos and the whole name stays.
  name = name.substr(0, name.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return L"en_US_POSIX";
  return base::string::FromUtf8(name);
}

std::wstring TYAnalyticsReporter::mapVersionText(const tdb::Product_t& product) {
  return product.Version().String() + L"  " + tdb::Version_t(product.FormatVersion()).String();
}

// Works out the machine's identity, fills the system row and saves it. The members set on the way
// are needed by the opt-out message too, which calls this method first for that reason.
void TYAnalyticsReporter::collectSystemInfo() {
  FactSources_t sources;
  {
    std::lock_guard<std::mutex> lock(mSourcesLock);
    sources = mSources;
  }
  const std::optional<std::string> host = getHostName();
  const std::wstring suffix = tyar::Setting(cInternalDomainSuffixSetting, tyar::kDefaultInternalSuffix);
  // Must be the same test as in machineIdentifier. It is made here as well so that the serial
  // number and the network address of an internal machine, which would not be used, are not read
  // at all.
  const bool internal = host && tyar::EndsWith(*host, base::string::ToUtf8(suffix));
  const std::optional<std::string> serial = internal ? std::nullopt : getSystemSerialNumber();
  std::optional<std::string> mac;
  // The MAC address is the last resort and is looked up only when there is neither an internal
  // host name nor a serial number.
  if (!internal && !serial) {
    if (auto address = TYAppUsageUtility::getMacAddress(sources.routePath, sources.netClassFolder)) {
      mac = base::string::ToUtf8(*address);
    }
  }
  mMachineUid = machineIdentifier(host, suffix, serial, mac);

  // The same row object is filled again on each call, so each field below is assigned afresh
  // before the row is saved.
  usg::SystemInfoData_t& row = *mSystemInfoData;
  row.machine_uid = mMachineUid;
  const std::wstring model = base::string::FromUtf8(win::MachineModel());
  row.machine_model = model;
  tyar::Debug(L"[machine_model] " + model + L"\n");
  const std::wstring os = osVersionText(win::OsStr());
  row.os_version = os;
  tyar::Debug(L"[os_version] " + os + L"\n");
  const std::wstring cpu = cpuTypeText(win::ProcessorType());
  row.cpu_type = cpu;
  tyar::Debug(L"[cpu_type] " + cpu + L"\n");
  const std::wstring processors = std::to_wstring(win::NumberOfPhysicalProcessors());
  row.number_processors = processors;
  tyar::Debug(L"[number_processors] " + processors + L"\n");
  // A stream is used because std::to_wstring writes floating-point values with six decimals.
  std::wostringstream speed;
  speed << win::ProcessorSpeedInGHz() << L" GHz";
  row.processor_speed = speed.str();
  tyar::Debug(L"[processor_speed] " + speed.str() + L"\n");
  const bool is64 = win::Is64bitKernel();
  row.is_64bit_kernel = is64;
  tyar::Debug(std::string("[64bit] ") + (is64 ? "YES" : "NO") + "\n");
  const std::wstring memory = physicalMemoryText(win::RamSizeKilobytes());
  row.physical_memory = memory;
  tyar::Debug(L"[physical_memory] " + memory + L"\n");
  row.machine_platform = L"Linux";
  const std::wstring locale = localeText(currentLocaleIdentifier());
  row.locale = locale;
  tyar::Debug(L"Locale :" + locale + L"\n");
  const std::string zone = tyar::TimeZoneName();
  row.time_zone = base::string::FromUtf8(zone);
  tyar::Debug("timezone name:" + zone + " timezone Abrev: " + tyar::TimeZoneAbbreviation() + "\n");
  const base::system::AppMetaData_t& meta = base::system::AppMetaData();
  mAppName = meta.ProductName();
  mAppVersion = meta.FormattedVersion();
  row.app_name = mAppName;
  row.app_version = mAppVersion;
  // Comes last, when the row is complete; the reporter keeps the row object afterwards.
  TYAppUsageDBManager::sharedInstance().saveSystemInfoData(&row);
}

// Saves one row for each installed map. No exception leaves this method, so the start-up work is
// not disturbed, but one thrown for a map ends the loop and the maps after it are not saved in
// this run.
void TYAnalyticsReporter::logMapsInfo() {
  try {
    for (const auto& entry : tdb::ProductDir()) saveMapInfo(entry.second);
  } catch (const tdb::NoProductsInstalled_t&) {
    tyar::Debug(std::string("logMapsInfo NoProductsInstalled_t exception caught [") + __FILE__ + " " +
                std::to_string(__LINE__) + "] \n");
  } catch (const glo::Exception_t& error) {
    tyar::Debug(std::string("logMapsInfo glo::Exception_t caught [") + __FILE__ + " " + std::to_string(__LINE__) +
                "] " + base::string::ToUtf8(error.Message()) + "[" + error.File() + ":" + std::to_string(error.Line()) +
                "]\n");
  } catch (...) {
    tyar::Debug(std::string("logMapsInfo Exception in refreshing Map Bundle [") + __FILE__ + " " +
                std::to_string(__LINE__) + "] \n");
  }
}

void TYAnalyticsReporter::saveMapInfo(const tdb::Product_t& product) {
  usg::MapsInfoData_t row;
  row.map_product_id = static_cast<long long>(product.ProductId());
  // The family is the part of the product id above the low 16 bits: 0x002A0001 gives 0x002A, which
  // is 42. The lookup for custom drawing below uses the same number.
  row.family_id = static_cast<int>(product.ProductId() >> 16);
  row.map_name = product.Name();
  row.map_version = mapVersionText(product);
  row.is_dem = product.HasDem();
  row.origin = getMapOrigin(product);
  row.type = tdb::InstallTypeToString(product.InstallType());
  row.is_custom_drawn_map = mpl::CustomDrawTypes(static_cast<uint16_t>(product.ProductId() >> 16)).HasTypeFile();
  // A result other than 1 means that the row was not saved. This is logged and not thrown, so that
  // the loop goes on to the next map.
  if (TYAppUsageDBManager::sharedInstance().saveMapInfoData(&row) != 1) {
    tyar::Debug(L"saveMapInfo failed: " + product.Name() + L"\n");
  }
  tyar::Debug(L"saveMapInfo called: " + product.Name() + L"\n");
}

std::wstring TYAnalyticsReporter::getMapOrigin(const tdb::Product_t& product) const {
  if (product.Copyrights().Empty()) return L"Unknown";
  bool maker = false;
  std::optional<std::wstring> candidate;
  for (const auto& entry : product.Copyrights().Set()) {
    if (entry.F0()) continue;
    if (tyar::Lower(entry.Text()).find(L"talvex") != std::wstring::npos) {
      // The loop goes on after a candidate is found, because an entry naming the maker wins even
      // when it comes later in the set.
      maker = true;
    } else if (entry.Text().find(L'\u00A9') != std::wstring::npos && !candidate) {
      candidate = entry.Text();
    }
  }
  if (maker) return L"Talvex";
  return candidate ? *candidate : L"Unknown";
}
