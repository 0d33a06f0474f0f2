// The settings of the usage data (the user's consent among them), the address of the
// maker's privacy statement, and the maker's permission for usage data: asked once per run
// of the update service, on a thread of its own.
//
// Usage data is recorded and sent only while both answers are yes: the user's consent
// (AppAnalyticsReg(), "AllowAppAnalytics", false until the user has allowed it) and the
// maker's permission (AppUsageReportController().AllowAppAnalytics()).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "BASE_System.h"
#include "WIN_RegValue.h"

namespace upd {
class Update_t;
}

namespace usg {

// "AllowAppAnalytics" of the program's settings key: the user's consent. Stores false when
// first used without a stored value; a value the user stored is kept.
win::RegValue_t<bool>& AppAnalyticsReg();
// "AppAnalyticsAppVersion" of the program's settings key: the program version at which the
// consent question was last asked (empty text by default).
win::RegValue_t<std::wstring>& AppAnalyticsAppVersion();
// "AppAnalyticsMuid" of the key shared by the maker's programs (empty text by default).
win::RegValue_t<std::wstring>& AppAnalyticsMuidReg();
// "AppAnalyticsPrompt" of the program's settings key (true by default).
win::RegValue_t<bool>& AppAnalyticsPromptUser();
// The child key "Analytics" of the program's settings key.
const win::RegKey_t& AnalyticsKey();
// Removes the stored consent "AllowAppAnalytics" from the program's settings key.
void DeleteAnalyticsKey();

// The usage database file "AppUsage.db" (USG_AppUsageDatabase.h).
std::wstring DatabaseFilePath();

// "https://" and the maker's web host (the update web server setting), then
// "/talvex/cms/lang/", the culture name of the user's language and
// "/site/products/home/products-and-applications-privacy-statement". Built anew each call.
std::wstring LocalizedPrivacyPolicyUrl();

// The holder of the maker's answer for one part number. Made, it starts asking the update
// service on a thread of its own; the first AllowAppAnalytics() of the process fixes the
// decision for the rest of the run.
class AppUsageReportController_t {
 public:
  // Asks for the part number derived from the program's own: its first character replaced
  // by "A" (006-B1234-00 asks for A06-B1234-00).
  AppUsageReportController_t();
  // The same, derived from the given program metadata.
  explicit AppUsageReportController_t(const base::system::AppMetaData_t& metaData);
  // Asks for the part number as given.
  explicit AppUsageReportController_t(const std::wstring& partNumber);
  // A retrieval still running is left to end by itself.
  ~AppUsageReportController_t();
  AppUsageReportController_t(const AppUsageReportController_t&) = delete;
  AppUsageReportController_t& operator=(const AppUsageReportController_t&) = delete;

  // Starts a retrieval unless one is running; a thread that cannot be made throws.
  void RetrieveSetting();
  // The maker's permission: no update file listed for the part number. The first decision
  // of the process waits up to 10 seconds for the retrieval (false when it has not ended
  // by then) and holds for the rest of the run; two threads deciding at once get one
  // answer.
  bool AllowAppAnalytics();
  // The number of update files in the held answer; 1 without an answer.
  int GetUpdateListSize() const;
  // One request to the update service; the caller owns the answer. Throws the session's
  // errors, and upd::InvalidResponse_t when the answer holds other than one Response or a
  // Response of another part number.
  upd::Update_t* NewUsageReporterUpdate() const;

  const std::wstring& PartNumber() const { return mPartNumber; }
  // Whether a retrieval is under way.
  bool IsRetrieving() const;

  struct Retrieval_t;

 private:
  std::wstring mPartNumber;
  base::system::AppMetaData_t mAppMetaData;
  // The answer, the running flag and the thread, shared with the retrieval thread so that
  // a thread outliving the controller writes into nothing freed.
  std::shared_ptr<Retrieval_t> mRetrieval;
  int32_t mUpdateListSize = -1;
};

// The controller of the derived part number, made (and its retrieval started) on first use.
AppUsageReportController_t* AppUsageReportController();
// A second controller for the given part number; the argument of the first call wins.
AppUsageReportController_t* AppUsageReportController(const std::wstring& partNumber);

namespace detail {
// The user's consent as AppAnalyticsReg() holds it (a value set, and yes), for the
// collector's gate at every record: read without a lock from any thread, and changed at
// once by every change made through AppAnalyticsReg(). Makes the setting on first use.
bool ConsentGiven();
// Forgets the decision of the process, as a new run starts without one (tests).
void ForgetAnalyticsDecision();
}  // namespace detail

}  // namespace usg
