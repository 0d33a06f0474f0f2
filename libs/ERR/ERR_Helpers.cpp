/*
 * Builds the text of installed map products and the feedback mail, and passes errors on to the
 * error-report path. Both DisplayErrorAlert overloads take the pending report's path from
 * PendingFile, fill that file, then send; an empty path ends them, as PendingFile has then already
 * sent a report of its own. FatalDialog_t takes another way: it stores the error in its record and
 * lets its controller show it on the main thread.
 */
#include "ERR_Helpers.h"

#include <cwctype>
#include <filesystem>
#include <fstream>
#include <set>

#include "BASE_Exception.h"
#include "BASE_ObjectConveniences.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "ERR_CrashLog.h"
#include "FIL_Exception.h"
#include "GLO_ErrorReport.h"
#include "GLO_Exception.h"
#include "TDB_ProductDir.h"
#include "WIN_Desktop.h"
#include "WIN_Encoding.h"

namespace err_helpers {

// The text is lower-cased first and searched as a whole, so "(c) TALVEX Ltd" matches too.
bool NamesTheMaker(const std::wstring& text) {
  std::wstring lower = text;
  for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return lower.find(L"talvex") != std::wstring::npos;
}

// "src/a.cpp" gives "a.cpp", a path without a slash is returned whole, and one that ends in a
// slash gives an empty name.
std::wstring LastComponent(const std::string& path) {
  const size_t slash = path.rfind('/');
  return base::string::FromUtf8(slash == std::string::npos ? path : path.substr(slash + 1));
}

// Product, version and part number are those of the running program, even when the error comes
// from a record that carries its own.
void SendReport(const std::wstring& file, int32_t line, const std::wstring& text) {
  const base::system::AppMetaData_t& meta = base::system::AppMetaData();
  glo::sendErrorReport(meta.ProductName(), base::system::StringFromVersion(meta.Version()), meta.PartNumber(), file,
                       line, text);
}

// The pending report's path with its folder made; empty (after reporting the trouble) when
// the folder cannot be made.
std::string PendingFile() {
  const std::string path = err::PendingReportPath(base::system::AppMetaData().ProductName());
  std::error_code error;
  // create_directories also returns false when the folder already exists, so the comma operator
  // drops its result and only the error code decides.
  if (path.empty() || (std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error), error)) {
    SendReport(L"ERR_Helpers.cpp", __LINE__, std::wstring());
    return std::string();
  }
  return path;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // A failed open needs no check of its own: it sets the stream's fail state, this write then does
  // nothing and the function returns false. Empty bytes leave an empty file.
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Pushes the buffered bytes out now, so that a full disk shows in the returned state and not
  // unnoticed in the destructor.
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace err_helpers

namespace err {

namespace eh = err_helpers;

std::wstring ProductsString() {
  try {
    tdb::ProductDir_t& directory = tdb::ProductDir();
    directory.AllowNoMap(false);
    directory.RemoveProduct(tdb::NoMapProduct().ProductId());
    std::wstring text;
    bool first = true;
    for (const auto& [id, product] : directory) {
      if (!first) text += L"\n\r";
      first = false;
      text += product.Name();
      std::set<std::wstring> copyrights;
      for (const tdb::Copyright_t::CopyrightInfo_t& entry : product.Copyrights().Set()) copyrights.insert(entry.Text());
      for (const std::wstring& copyright : copyrights) {
        if (eh::NamesTheMaker(copyright)) text += L" -- " + copyright;
      }
    }
    return text;
  } catch (const tdb::NoProductsInstalled_t&) {
    return L"None";
  } catch (const fil::FileNotFound_t&) {
    return L"None specified by application";
  }
}

void SendIssueMail(const std::wstring& address) {
  const base::system::AppMetaData_t& meta = base::system::AppMetaData();
  const std::wstring subject = meta.ProductName() + L" " + meta.FormattedVersion() + L" - Feedback";
  const std::wstring body =
      L"If you are reporting a bug that you found, please describe the bug and any steps to reproduce it.\n\r\n\r"
      L"Map products:\n\r" +
      ProductsString() + L"\n\r\n\rProcessor Architecture:\n\rIntel\n\r\n\rDescription:";
  win::SendEmail(address, subject, body);
}

void DisplayErrorAlert(const glo::Exception_t& exception, const std::wstring& /*title*/,
                       const std::wstring& information) {
  const std::string pending = eh::PendingFile();
  if (pending.empty()) return;
  // The empty file has a purpose: CrashLogToXmlConverter takes an existing pending file as a
  // prepared report and prefers it to the crash the marker names. A failed write is reported, but
  // the exception's own report still goes out.
  if (!eh::WriteFile(pending, std::string())) eh::SendReport(L"ERR_Helpers.cpp", __LINE__, std::wstring());
  const std::wstring text = information + L"\n\nException reason:\n" + exception.Message() + L"\n\nStack:\n" +
                            exception.StackTrace();
  eh::SendReport(eh::LastComponent(exception.File()), exception.Line(), text);
}

void DisplayErrorAlert(const ClientError_t& record, const std::wstring& /*title*/) {
  const std::string pending = eh::PendingFile();
  if (pending.empty()) return;
  try {
    // Xml() runs before WriteFile opens the file, so a record that throws here leaves the former
    // pending file as it was. Unlike the overload for exceptions, this one stops after a failure.
    if (!eh::WriteFile(pending, record.Xml())) {
      eh::SendReport(L"ERR_Helpers.cpp", __LINE__, std::wstring());
      return;
    }
  } catch (const base::except::Exception_t& e) {
    eh::SendReport(eh::LastComponent(e.File()), e.Line(), std::wstring());
    return;
  }
  eh::SendReport(record.Filename(), record.Linenumber(), std::wstring());
}

FatalDialogController::~FatalDialogController() = default;
FatalDialogIntf_t::~FatalDialogIntf_t() = default;

// Only a reference is kept, so the controller must outlive this object.
FatalDialog_t::FatalDialog_t(FatalDialogController& controller) : mController(controller) {}

void FatalDialog_t::Display(const char* file, uint16_t line, const std::wstring& text, const std::string& subId,
                            const std::wstring& /*extra*/) {
  mRecord.Set(file, line, text, subId, Files_t());
  // The record is complete before the hand-off, and the call waits for the block, so the captured
  // this stays valid while the controller reads Record().
  NSObjectAdditions::performBlockOnMainThread([this] { mController.reportFatalError(*this); }, true);
}

void FatalDialog_t::ReportException(const glo::Exception_t& exception) {
  try {
    // Whatever is thrown while reporting ends here, so that it cannot replace the error being
    // reported.
    Display(exception.File().c_str(), exception.Line(), exception.Message(), exception.SubId(), std::wstring());
  } catch (...) {
  }
}

void FatalDialog_t::ReportException(const char* file, uint16_t line, const std::exception& exception) {
  try {
    Display(file, line, win::ToWide(exception.what(), glo::gcErrStdEncoding()), std::string(), std::wstring());
  } catch (...) {
  }
}

}  // namespace err
