// Helpers around the error record: the installed map products text of reports and feedback
// mails, the feedback mail, the error alerts that prepare the pending report and hand the
// error to the error-report path, and the hand-off of a fatal error to a controller on the
// main thread.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "ERR_ClientError.h"

namespace glo {
class Exception_t;
}

namespace err {

// One line per installed map product: its name and " -- " with each distinct copyright text
// that names the maker; lines joined by "\n\r". "None" without products, "None specified by
// application" when the product files are missing.
std::wstring ProductsString();

// Opens a feedback mail to `address` in the user's mail program.
void SendIssueMail(const std::wstring& address);

// Empty the pending report and send the exception's report (title reserved).
void DisplayErrorAlert(const glo::Exception_t& exception, const std::wstring& title, const std::wstring& information);
// Write the record as the pending report and send its report (title reserved).
void DisplayErrorAlert(const ClientError_t& record, const std::wstring& title);

class FatalDialog_t;

// What shows a fatal error: called on the main thread with the hand-off holding the record.
class FatalDialogController {
 public:
  virtual ~FatalDialogController();
  virtual void reportFatalError(FatalDialog_t& dialog) = 0;
};

class FatalDialogIntf_t {
 public:
  virtual ~FatalDialogIntf_t();
  virtual void Display(const char* file, uint16_t line, const std::wstring& text, const std::string& subId,
                       const std::wstring& extra) = 0;
};

class FatalDialog_t : public FatalDialogIntf_t {
 public:
  explicit FatalDialog_t(FatalDialogController& controller);
  // Sets the record and runs the controller on the main thread, waiting for it. Callable
  // from any thread; the record must not change meanwhile.
  void Display(const char* file, uint16_t line, const std::wstring& text, const std::string& subId,
               const std::wstring& extra) override;
  // The three never throw.
  void ReportException(const glo::Exception_t& exception);
  void ReportException(const char* file, uint16_t line, const std::exception& exception);

  const ClientError_t& Record() const { return mRecord; }

 private:
  FatalDialogController& mController;
  ClientError_t mRecord;
};

}  // namespace err
