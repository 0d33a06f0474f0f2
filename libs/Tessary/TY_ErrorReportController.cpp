#include "TY_ErrorReportController.h"

#include <atomic>

#include "BASE_Utf.h"
#include "WIN_SystemInfo.h"

namespace ty_error_report_controller {

class BuiltIn_t : public TYErrorReportController {};

BuiltIn_t gBuiltIn;
std::atomic<TYErrorReportController*> gReporter{nullptr};

}  // namespace ty_error_report_controller

TYErrorReportController::~TYErrorReportController() = default;

void TYErrorReportController::reportWithTitle(const std::wstring& title, const std::wstring& errorDescription,
                                              const std::wstring& additionalInfo,
                                              const std::vector<std::string>& filesToAttach) {
  TYErrorReportController* reporter = ty_error_report_controller::gReporter.load();
  (reporter != nullptr ? *reporter : static_cast<TYErrorReportController&>(ty_error_report_controller::gBuiltIn))
      .report(title, errorDescription, additionalInfo, filesToAttach);
}

void TYErrorReportController::setSharedReporter(TYErrorReportController* reporter) {
  ty_error_report_controller::gReporter = reporter;
}

void TYErrorReportController::report(const std::wstring& title, const std::wstring& /*errorDescription*/,
                                     const std::wstring& /*additionalInfo*/,
                                     const std::vector<std::string>& filesToAttach) {
  std::wstring text = L"Error report not sent (no report service in this build): " + title;
  for (const std::string& file : filesToAttach) text += L"; attachment " + base::string::FromUtf8(file);
  win::Log(text);
}

void TYErrorReportController::reportCrash() {
  TYErrorReportController* reporter = ty_error_report_controller::gReporter.load();
  (reporter != nullptr ? *reporter : static_cast<TYErrorReportController&>(ty_error_report_controller::gBuiltIn))
      .crashReport();
}

bool TYErrorReportController::isVersionVerifiable() { return false; }

void TYErrorReportController::crashReport() {
  win::Log("Crash report of the previous run not offered: the running version cannot be verified "
           "(no report service in this build).");
}
