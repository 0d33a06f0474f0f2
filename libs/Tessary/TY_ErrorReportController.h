// The error report: a window in which the user reviews a description of a failure and the
// files attached to it before sending them to the maker.
//
// The report window and its upload are not part of this build yet. Until they are, the
// built-in reporter writes the report's title and attachments to the log and sends
// nothing; nothing leaves the machine without the user's confirmation. Tests and the
// program install their own reporter.
#pragma once

#include <string>
#include <vector>

class TYErrorReportController {
 public:
  virtual ~TYErrorReportController();

  // Runs the error report for the values through the reporter in use (main thread). The
  // attachments are paths of files (UTF-8).
  static void reportWithTitle(const std::wstring& title, const std::wstring& errorDescription,
                              const std::wstring& additionalInfo, const std::vector<std::string>& filesToAttach);
  // Installs a reporter (nullptr puts the built-in one back); it must outlive its
  // installation.
  static void setSharedReporter(TYErrorReportController* reporter);
  // Offers the report of the previous run's crash through the reporter in use (main thread).
  static void reportCrash();
  // Whether the running version can be checked with the report service, which is not part
  // of this build: false, so no report dialog opens.
  static bool isVersionVerifiable();

 protected:
  TYErrorReportController() = default;
  // The built-in reporter: logs the report's title and attachments; sends nothing.
  virtual void report(const std::wstring& title, const std::wstring& errorDescription,
                      const std::wstring& additionalInfo, const std::vector<std::string>& filesToAttach);
  // The built-in crash report: the version is never verifiable here, so it opens no dialog
  // and logs that the crash report is not offered.
  virtual void crashReport();
};
