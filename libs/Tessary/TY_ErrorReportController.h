// The error reporter of both programs: a modal window that tells the user that an error or
// a crash was detected, asks for an e-mail address and a description, and, when the user
// chooses to report, converts the report into the pending "ErrorReport.xml" and posts it
// as a form to the maker's e-mail dispatch endpoint.
//
// Before any window shows, the update service is asked whether the running program is the
// newest release: without an answer nothing is shown or sent; an out-of-date program shows
// a notice with a link to the download page instead of the report window, and sends
// nothing. The dispatch endpoint and the download page are settings (see below) whose
// built-in values are placeholders of the maker's addresses.
//
// Main thread only: the class methods run a modal window; the version check and the post
// block the main thread (the post for at most postTimeout()). Callers on other threads hop
// to the main thread first.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

class QDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace base::except {
class Exception_t;
}
namespace err {
class ClientError_t;
}

class TYErrorReportController {
 public:
  // The user-defaults key of the last e-mail address entered (registered with "").
  static const char* const cUserEmailKey;  // "UserEmail"
  // Settings (win::SettingsKey()) of the two addresses: the full https address of the
  // dispatch endpoint, and the download page of the program.
  static const wchar_t* const cDispatchAddressSetting;  // "ErrorReportDispatchAddress"
  static const wchar_t* const cDownloadPageSetting;     // "SoftwareDownloadPageAddress"

  // A crash report (the one the crash-log marker names).
  TYErrorReportController();
  // A report of a library exception with additional text.
  TYErrorReportController(const base::except::Exception_t& exception, const std::wstring& additionalInfo);
  // A report of the record; its report is written as the pending report file.
  explicit TYErrorReportController(const err::ClientError_t& record);
  // A titled report with a description shown in the window, additional text, and files to
  // attach (UTF-8 paths).
  TYErrorReportController(const std::wstring& title, const std::wstring& errorDescription,
                          const std::wstring& additionalInfo, const std::vector<std::string>& filesToAttach = {});
  virtual ~TYErrorReportController();
  TYErrorReportController(const TYErrorReportController&) = delete;
  TYErrorReportController& operator=(const TYErrorReportController&) = delete;

  // The class methods: each makes a controller, checks the version and, when the update
  // service answered, runs its window modally.
  static void reportCrash();
  static void reportWithException(const base::except::Exception_t& exception, const std::wstring& additionalInfo);
  static void reportWithClientError(const err::ClientError_t& record);
  static void reportWithTitle(const std::wstring& title, const std::wstring& errorDescription,
                              const std::wstring& additionalInfo);
  static void reportWithTitle(const std::wstring& title, const std::wstring& errorDescription,
                              const std::wstring& additionalInfo, const std::vector<std::string>& filesToAttach);
  // Installs a reporter that receives the class methods' reports instead (nullptr puts the
  // window back); it must outlive its installation. The programs' tests use it.
  static void setSharedReporter(TYErrorReportController* reporter);
  // Registers the default "" of cUserEmailKey.
  static void initialize();
  // The dispatch endpoint's address from its setting (or the built-in one); empty when it
  // is no https address (plain http only to this machine). The usage reports go there too.
  static std::wstring dispatchAddress();

  // The longest the post may take (60 s); tests shorten it.
  static std::chrono::seconds postTimeout();
  static void setPostTimeout(std::chrono::seconds timeout);

  // Asks the update service whether a newer release exists: true when it answered (the
  // answer is then in isLatestVersion()), false when it could not be asked or answered
  // nothing.
  bool isVersionVerifiable();
  // Runs the window modally until one of the actions ends it.
  void runModal();

  // The actions of the report window and of the notice.
  void onClickReport();
  void onClickReportLater();
  void onClickDonotReport();
  void onOKClicked();
  // Posts the pending report file and deletes it, whatever the outcome; true when the
  // endpoint took it (a 2xx answer). A failure is logged and told to the user.
  bool postXMLFile();

  // The controller's window, made on first use: the report window, or the notice when the
  // version check found a newer release.
  QDialog* window();

  bool isLatestVersion() const { return mIsLatestVersion; }
  bool hasErrorReportXml() const { return mHasErrorReportXml; }
  const std::wstring& fileName() const { return mFileName; }
  int lineNum() const { return mLineNum; }
  const std::wstring& extraInfo() const { return mExtraInfo; }
  const std::wstring& userDescriptionStr() const { return mUserDescriptionStr; }
  // The pending report file of the running program ("<application support>/ErrorReport.xml").
  std::string pendingReportPath() const;

  // The outlets, valid once window() was called.
  QLabel* errorDescriptionTextField() const;
  QLabel* reportErrorMsg() const;
  QLineEdit* userEmail() const;
  QPlainTextEdit* userDescription() const;
  QPushButton* reportLaterButton() const;
  QPushButton* dontReportButton() const;
  QPushButton* reportButton() const;
  QDialog* updatesNotifyWindow() const;
  QLabel* updatesNotifyMsg() const;
  QLabel* urlTextField() const;
  QPushButton* updatesNotifyOkButton() const;

 protected:
  // What the class methods do when this controller is the installed reporter; by default
  // what they do without one (the window).
  virtual void report(const std::wstring& title, const std::wstring& errorDescription,
                      const std::wstring& additionalInfo, const std::vector<std::string>& filesToAttach);
  virtual void crashReport();

 private:
  void initFromRunningProgram();
  void createPendingReport(const std::string& bytes);
  void awakeFromNib();
  void endModal();
  // Checks the version and runs the window when the update service answered.
  void run();

  std::wstring mUserDescriptionStr;
  std::wstring mApplicationName;
  std::wstring mVersionNumber;
  std::wstring mFileName;
  int mLineNum = 0;
  std::wstring mPartNumber;
  std::wstring mExtraInfo;
  bool mIsLatestVersion = true;
  bool mHasErrorReportXml = false;
  std::wstring mErrorDescription;
  std::vector<std::string> mFilesToAttach;

  struct Windows_t;
  std::unique_ptr<Windows_t> mWindows;
};
