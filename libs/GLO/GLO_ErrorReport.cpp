#include "GLO_ErrorReport.h"

#include "BASE_Exception.h"

namespace glo {

const win::StringEncoding_t& gcErrStdEncoding() {
  static const win::StringEncoding_t encoding = win::EncodingFromWindowsCodePage(1252);
  return encoding;
}

void sendErrorReport(const std::wstring& productName, const std::wstring& version,
                     const std::wstring& partNumber, const std::wstring& sourceFile, int32_t line,
                     const std::wstring& extra) {
  try {
    std::wstring text = L"Error report: " + productName + L" " + version + L" " + partNumber +
                        L" File: " + sourceFile + L" Line: " + std::to_wstring(line);
    if (!extra.empty()) text += L", " + extra;
    base::except::StreamTextToDebugServer(text);
  } catch (...) {
    // The report is the last resort of the error path; it must not add an error.
  }
}

}  // namespace glo
