// The usage reporter of a program run. At start-up (on a thread of its own) it sends the
// usage database that earlier runs left, records a crash of the previous run and stores
// the facts about the computer and the installed map products; at quit it sends the
// database again. After the maker's endpoint has confirmed a report the file is deleted and
// the next row written starts a new one. It also asks the user's consent and sends the
// opt-out message when the user declines.
//
// A report is a form post ("body", "subject", "toEmail") of the whole usage database file
// in the uuencode Base64 framing to the maker's e-mail dispatch endpoint (the error
// report's endpoint setting), addressed to the analytics mailbox (a setting). Nothing is
// recorded or sent unless the maker's permission and the user's consent are both yes.
//
// Parts that record at launch ask isReady() and otherwise wait for the notification
// cUsageAnalyticsReady on the default notification centre.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tdb {
class Product_t;
}
namespace usg {
class SystemInfoData_t;
}

// Posted on the default notification centre, on the main thread, when the reporter has
// become ready.
extern const char* const cUsageAnalyticsReady;

class TYAnalyticsReporter {
 public:
  // Settings (win::SettingsKey()): the analytics mailbox, and the host-name suffix of the
  // maker's internal network (a computer named under it is identified by its host name).
  static const wchar_t* const cAnalyticsMailboxSetting;   // "AnalyticsMailboxAddress"
  static const wchar_t* const cInternalDomainSuffixSetting;  // "InternalDomainSuffix"

  // Where the facts about the computer come from; tests hand in files of their own.
  struct FactSources_t {
    std::string machineIdPath = "/etc/machine-id";
    std::string routePath = "/proc/net/route";
    std::string netClassFolder = "/sys/class/net";
    // The short host name (none: the system's).
    std::function<std::optional<std::string>()> shortHostName;
    // The official name of a host name, none when it cannot be resolved (none: the
    // system's resolver).
    std::function<std::optional<std::string>(const std::string&)> canonicalName;
  };

  // The one reporter of the process, made on first use; making it starts the usage query
  // queue (through the usage database manager).
  static TYAnalyticsReporter& sharedInstance();

  // Whether usage analytics can be recorded now. Any thread.
  bool isReady() const { return mReady.load(); }
  // Marks the reporter ready and posts cUsageAnalyticsReady on the main thread (from
  // another thread the post is queued on the main run loop). Marking it again posts again.
  void markReady();
  // Back to not ready (tests).
  void resetReady() { mReady = false; }

  // The start-up work; meant for a background thread. Ends by making the reporter ready,
  // also when analytics are not allowed or something failed.
  void onAppStartup();
  // The last step of a quit: sends the usage report synchronously when analytics are
  // allowed.
  void onAppTerminate();
  // The user's consent "AllowAppAnalytics" first, then the maker's permission (asked of the
  // update service only once the user allowed reports).
  bool willSendAppAnalytics();
  // The previous run ended in a crash (told at launch, before the start-up thread looks).
  void setHasCrashed(bool crashed) { mHasCrashed = crashed; }
  bool hasCrashed() const { return mHasCrashed.load(); }

  // Sends the usage database file when it exists. wait true: on the calling thread, and
  // the file is deleted when the endpoint answered with a 2xx status and the
  // "ResponseCode" 0. wait false: the answer comes to the calling thread's run loop, which
  // must run, and deletes the file on the same condition. While a send is under way the
  // usage query worker writes nothing (rows queued meanwhile wait for it).
  void sendUsageReportIfExistsWithWait(bool wait);
  // The opt-out message; only while the maker's permission is yes. wait true: sends and
  // then deletes the local file whatever the outcome; false: the file is deleted only on
  // an answer whose "ResponseCode" is 0.
  void sendUsageReportOptoutWithWait(bool wait);
  // The replies of an asynchronous send (run on the loop that started it).
  void connectionDidReceiveData(const std::string& data);
  void connectionDidFinishLoading();
  void connectionDidFailWithError(const std::string& description);

  // Consent question (main thread): asks when isOptMessageNeeded() says so.
  void displayAnonymousReportingOptMessage();
  bool isOptMessageNeeded();
  void displayModalNotification();
  void displayBetaMessage();
  void displayNonBetaOptMessage();
  // The consent alert runs through this function when one is installed (tests answer it:
  // true for allow); otherwise a modal alert asks the user.
  using ConsentAnswer_t = std::function<bool(bool beta)>;
  static void setConsentAnswerForTesting(ConsentAnswer_t answer);
  // How the beta dialog quits the program after a decline (default: the application's
  // quit); tests install their own.
  static void setTerminateForTesting(std::function<void()> terminate);

  // The facts.
  void collectSystemInfo();
  void logMapsInfo();
  void saveMapInfo(const tdb::Product_t& product);
  std::wstring getMapOrigin(const tdb::Product_t& product) const;
  std::optional<std::string> getHostName() const;
  std::optional<std::string> getSystemSerialNumber() const;
  void setFactSources(FactSources_t sources);

  const std::wstring& machineUid() const { return mMachineUid; }
  const std::wstring& appName() const { return mAppName; }
  const std::wstring& appVersion() const { return mAppVersion; }
  const usg::SystemInfoData_t& systemInfo() const { return *mSystemInfoData; }
  const std::string& dbFilePathName() const { return mDBFilePathName; }

  // The rules behind the facts, on their own.
  // The machine identifier: the host name when it ends with the internal suffix, else
  // the upper-case digest of the serial number, else the lower-case digest of the
  // hardware address, else a new random identifier.
  static std::wstring machineIdentifier(const std::optional<std::string>& hostName, const std::wstring& internalSuffix,
                                        const std::optional<std::string>& serialNumber,
                                        const std::optional<std::string>& macAddress);
  // The text before the first "kernel", trimmed (the whole text without one).
  static std::wstring osVersionText(const std::wstring& osStr);
  // The text before the last "@", trimmed, every run of blanks made one blank.
  static std::wstring cpuTypeText(const std::wstring& processor);
  // Whole gibibytes of the kilobytes taken as an unsigned 32-bit number, then " GB".
  static std::wstring physicalMemoryText(unsigned long long kilobytes);
  // The locale identifier with its first "_" made "-".
  static std::wstring localeText(const std::wstring& identifier);
  // The user's locale identifier ("en_US"; "en_US_POSIX" for the C locale).
  static std::wstring currentLocaleIdentifier();
  // "<version>  <data format version>", each with two decimals.
  static std::wstring mapVersionText(const tdb::Product_t& product);

 private:
  TYAnalyticsReporter();
  ~TYAnalyticsReporter();
  struct Send_t;
  // Posts the form; wait true: returns whether the endpoint took it (2xx, ResponseCode 0)
  // and sets failed when the request itself failed.
  bool post(const std::string& form, bool wait, const std::shared_ptr<Send_t>& send, bool& failed,
            std::string& failure);
  std::string form(const std::wstring& body, const std::wstring& subject) const;
  void deleteDatabaseFile();

  std::atomic<bool> mReady{false};
  std::atomic<bool> mHasCrashed{false};
  std::string mDBFilePathName;
  std::wstring mMachineUid;
  std::wstring mAppName;
  std::wstring mAppVersion;
  std::unique_ptr<usg::SystemInfoData_t> mSystemInfoData;
  mutable std::mutex mSourcesLock;
  FactSources_t mSources;
};
