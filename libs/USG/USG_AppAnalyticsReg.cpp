#include "USG_AppAnalyticsReg.h"

#include <chrono>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "FND_RunLoop.h"
#include "THR_Cancel.h"
#include "THR_ExitGate.h"
#include "UPD_PcSoftwareUpdate.h"
#include "UPD_ServerSession.h"
#include "UPD_Settings.h"
#include "UPD_Update.h"
#include "USG_Clock.h"
#include "WIN_DebugServer.h"
#include "WIN_Language.h"
#include "WIN_RegKey.h"
#include "XML_Exception.h"

namespace usg {

// What the controller shares with its retrieval thread.
struct AppUsageReportController_t::Retrieval_t {
  mutable std::mutex mutex;
  std::unique_ptr<upd::Update_t> update;  // guarded by mutex
  std::atomic<bool> retrieving{false};
  std::thread thread;                     // guarded by mutex
};

}  // namespace usg

namespace usg_app_analytics_reg {

constexpr wchar_t kAllowKey[] = L"AllowAppAnalytics";

// The user's consent as AppAnalyticsReg() holds it: 1 set and yes, 0 otherwise, -1 before
// the setting's first use. Every record reads it, from any thread, without a lock.
std::atomic<int> gConsent{-1};

// "AllowAppAnalytics", whose every change (the program's own setter, a read anew) is
// mirrored into gConsent at once.
class ConsentReg_t final : public win::RegValue_t<bool> {
 public:
  ConsentReg_t() : win::RegValue_t<bool>(win::SettingsKey(), kAllowKey, false) { CachedValueChanged(); }

 protected:
  void CachedValueChanged() const override {
    gConsent.store(IsSet() && TryGet(false) ? 1 : 0, std::memory_order_release);
  }
};

// The decision of the process: unset until the first AllowAppAnalytics(), then fixed. The
// lock is held through the whole first decision, its wait included, so every caller gets
// the same answer.
std::mutex gDecisionLock;
std::optional<bool> gAllowAnalytics;
// The decision once taken (-1 before), read without the lock: the editor's pages ask at
// every record.
std::atomic<int> gDecided{-1};

bool Decide(bool allowed) {
  gAllowAnalytics = allowed;
  gDecided.store(allowed ? 1 : 0, std::memory_order_release);
  return allowed;
}

void Log(const std::wstring& text) { win::DebugServer().PrintStr(text.c_str()); }

std::wstring DerivedPartNumber(const std::wstring& programPartNumber) {
  return L"A" + (programPartNumber.empty() ? std::wstring() : programPartNumber.substr(1));
}

upd::Update_t* NewUpdate(const std::wstring& partNumber, const base::system::AppMetaData_t& metaData) {
  const base::system::Version_t& version = metaData.Version();
  xml::Vector_t<updpc2::Request_t> requests;
  requests.push_back(updpc2::Request_t(updpc2::PartNumber_t(partNumber),
                                       updpc2::Version_t(version.Major(), version.Minor(), version.Build(),
                                                         version.Revision(), updpc2::BuildType_t(metaData.BuildType())),
                                       0));
  const updpc2::Requests_t document(requests);
  upd::ServerSession_t session;
  const thr::CancelRequestedFunctor_t neverCancel;
  const updpc2::Responses_t answer = session.PostUpdateRequestsNoProgress(document, neverCancel);
  // An answer of the network, not a fault of the program: refused as an invalid answer,
  // so that the retrieval ends without one instead of ending the process.
  if (answer.responses.size() != 1) BASE_THROW(upd::InvalidResponse_t, partNumber, std::string(), std::string());
  return new upd::Update_t(answer.responses.front(), partNumber);
}

// The retrieval: the answer, or nothing (logged) on any failure.
void Fetch(usg::AppUsageReportController_t::Retrieval_t* retrieval, const std::wstring& partNumber,
           const base::system::AppMetaData_t& metaData) {
  {
    std::lock_guard<std::mutex> lock(retrieval->mutex);
    retrieval->update.reset();
  }
  try {
    std::unique_ptr<upd::Update_t> update(NewUpdate(partNumber, metaData));
    {
      std::lock_guard<std::mutex> lock(retrieval->mutex);
      retrieval->update = std::move(update);
    }
    retrieval->retrieving.store(false, std::memory_order_release);
  } catch (const xml::ParseException_t& error) {
    Log(L"\n AppUsageReportController_t::RetrieveSettingInternalThreadFunc: Caught xml::ParseException_t");
    Log(L"\nFilename: " + base::string::FromUtf8(error.File()));
    Log(L"\nLine: " + std::to_wstring(error.Line()));
    Log(L"\nReason: " + error.Message());
    retrieval->retrieving.store(false, std::memory_order_release);
  } catch (...) {
    // Logged before the retrieval counts as finished, so that whoever waits for it finds
    // the thread done with the log too.
    Log(L"AppUsageReportController_t::RetrieveSettingInternalThreadFunc GOT EXCEPTION: " + partNumber + L"\n");
    retrieval->retrieving.store(false, std::memory_order_release);
  }
}

// The retrieval thread's body. Nobody waits for it at quit: it works behind the exit gate,
// which parks it in its network wait when the process ends, so that an answer arriving
// while the exit destroys the process's statics is not read.
void Retrieve(std::shared_ptr<usg::AppUsageReportController_t::Retrieval_t> retrieval,
              const std::wstring& partNumber, const base::system::AppMetaData_t& metaData) {
  const std::shared_ptr<fnd::RunLoop_t> networkLoop = fnd::RunLoop_t::CurrentRef();
  const thr::exit_gate::Pass_t pass(networkLoop);
  if (pass.Admitted()) {
    Fetch(retrieval.get(), partNumber, metaData);
  } else {
    retrieval->retrieving.store(false, std::memory_order_release);
  }
  // The controller may be gone: the last holder frees the answer, which needs the XML
  // layer, before the pass ends.
  retrieval.reset();
}

}  // namespace usg_app_analytics_reg

namespace usg {

namespace uaar = usg_app_analytics_reg;

win::RegValue_t<bool>& AppAnalyticsReg() {
  static uaar::ConsentReg_t value;
  return value;
}

win::RegValue_t<std::wstring>& AppAnalyticsAppVersion() {
  static win::RegValue_t<std::wstring> value(win::SettingsKey(), L"AppAnalyticsAppVersion", std::wstring());
  return value;
}

win::RegValue_t<std::wstring>& AppAnalyticsMuidReg() {
  static win::RegValue_t<std::wstring> value(win::SharedSettingsKey(), L"AppAnalyticsMuid", std::wstring());
  return value;
}

win::RegValue_t<bool>& AppAnalyticsPromptUser() {
  static win::RegValue_t<bool> value(win::SettingsKey(), L"AppAnalyticsPrompt", true);
  return value;
}

const win::RegKey_t& AnalyticsKey() {
  static const win::RegKey_t cRootKey(win::SettingsKey(), L"Analytics");
  return cRootKey;
}

void DeleteAnalyticsKey() {
  static const win::RegKey_t settingsKey(win::SettingsKey(), std::wstring());
  settingsKey.Delete(uaar::kAllowKey);
}

std::wstring LocalizedPrivacyPolicyUrl() {
  return L"https://" + upd::UpdateWebServer() + L"/talvex/cms/lang/" + win::AppWinDotNetLangID() +
         L"/site/products/home/products-and-applications-privacy-statement";
}

AppUsageReportController_t::AppUsageReportController_t()
    : AppUsageReportController_t(base::system::AppMetaData()) {}

AppUsageReportController_t::AppUsageReportController_t(const base::system::AppMetaData_t& metaData)
    : mPartNumber(uaar::DerivedPartNumber(metaData.PartNumber())),
      mAppMetaData(metaData),
      mRetrieval(std::make_shared<Retrieval_t>()) {
  RetrieveSetting();
}

AppUsageReportController_t::AppUsageReportController_t(const std::wstring& partNumber)
    : mPartNumber(partNumber), mAppMetaData(base::system::AppMetaData()), mRetrieval(std::make_shared<Retrieval_t>()) {
  RetrieveSetting();
}

AppUsageReportController_t::~AppUsageReportController_t() {
  std::lock_guard<std::mutex> lock(mRetrieval->mutex);
  if (mRetrieval->thread.joinable()) mRetrieval->thread.detach();
}

void AppUsageReportController_t::RetrieveSetting() {
  thr::exit_gate::Arm();
  std::lock_guard<std::mutex> lock(mRetrieval->mutex);
  if (mRetrieval->retrieving.exchange(true)) return;
  // A finished earlier retrieval's thread has ended (or is about to): release it.
  if (mRetrieval->thread.joinable()) mRetrieval->thread.detach();
  try {
    mRetrieval->thread = std::thread(uaar::Retrieve, mRetrieval, mPartNumber, mAppMetaData);
  } catch (...) {
    mRetrieval->retrieving = false;
    throw;
  }
}

bool AppUsageReportController_t::IsRetrieving() const { return mRetrieval->retrieving.load(std::memory_order_acquire); }

int AppUsageReportController_t::GetUpdateListSize() const {
  std::lock_guard<std::mutex> lock(mRetrieval->mutex);
  if (!mRetrieval->update) return 1;
  const size_t size = mRetrieval->update->Updates().files.size();
  if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    throw ::base::except::OutOfRange_t(__FILE__, static_cast<uint16_t>(__LINE__), L"GetUpdateListSize");
  }
  return static_cast<int>(size);
}

upd::Update_t* AppUsageReportController_t::NewUsageReporterUpdate() const {
  return uaar::NewUpdate(mPartNumber, mAppMetaData);
}

bool AppUsageReportController_t::AllowAppAnalytics() {
  const int decided = uaar::gDecided.load(std::memory_order_acquire);
  if (decided != -1) return decided == 1;
  std::lock_guard<std::mutex> lock(uaar::gDecisionLock);
  if (uaar::gAllowAnalytics) return *uaar::gAllowAnalytics;
  if (mUpdateListSize != -1) return uaar::Decide(mUpdateListSize == 0);
  long budget = 10000000;  // microseconds
  while (IsRetrieving()) {
    if (budget <= 0) return uaar::Decide(false);
    Clock().SleepFor(std::chrono::microseconds(50000));
    budget -= 50000;
  }
  mUpdateListSize = GetUpdateListSize();
  return uaar::Decide(mUpdateListSize == 0);
}

AppUsageReportController_t* AppUsageReportController() {
  static AppUsageReportController_t controller;
  return &controller;
}

AppUsageReportController_t* AppUsageReportController(const std::wstring& partNumber) {
  static AppUsageReportController_t controller(partNumber);
  return &controller;
}

namespace detail {

bool ConsentGiven() {
  int consent = uaar::gConsent.load(std::memory_order_acquire);
  if (consent < 0) {
    AppAnalyticsReg();  // made, it stores its default and fills the mirror
    consent = uaar::gConsent.load(std::memory_order_acquire);
  }
  return consent == 1;
}

void ForgetAnalyticsDecision() {
  std::lock_guard<std::mutex> lock(uaar::gDecisionLock);
  uaar::gAllowAnalytics.reset();
  uaar::gDecided.store(-1, std::memory_order_release);
}

}  // namespace detail

}  // namespace usg
