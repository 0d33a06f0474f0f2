// The error record of both programs: one error with the program that raised it, the
// computer, the moment it was recorded, the user's address and description and attached
// files. It writes the report document "ErrorReport.xml", a short summary for the user and
// the version text.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "BASE_System.h"

namespace ae1 {
class Error_t;
}

namespace err {

// Attachments: pairs of a description and a file path.
using Files_t = std::vector<std::pair<std::wstring, std::wstring>>;

class ClientError_t {
 public:
  // An empty record: it holds no error until Set is called.
  ClientError_t();
  // A fresh error raised at file:line, with the running program as the application. The
  // sub-id is narrow text in code page 1252; an empty one is left out.
  ClientError_t(const char* file, uint16_t line, const std::wstring& text, const std::string& subId,
                const Files_t& files);
  // The same, with the application made from the given values.
  ClientError_t(const char* file, uint16_t line, const std::wstring& text, const base::system::Version_t& version,
                const std::wstring& buildDate, const std::wstring& buildTime, const std::wstring& buildType,
                const std::wstring& builder, const std::wstring& applicationName, const std::wstring& partNumber,
                const std::string& subId, const Files_t& files);
  // An error whose source file name is `source` as given, at line 0, without sub-id.
  ClientError_t(const std::wstring& source, const std::wstring& text, const Files_t& files);
  ClientError_t(const ClientError_t& other);
  explicit ClientError_t(const ae1::Error_t& error);
  ClientError_t& operator=(const ClientError_t& other);
  virtual ~ClientError_t();

  // Replaces the held error with a fresh one, as the first form of constructor builds it.
  void Set(const char* file, uint16_t line, const std::wstring& text, const std::string& subId,
           const Files_t& files);

  // The accessors fail with base::except::Assert_t on an empty record.
  const ae1::Error_t& Get() const;
  std::wstring Filename() const;
  uint16_t Linenumber() const;
  std::optional<std::wstring> Application() const;
  base::system::Version_t AppVersion() const;
  std::wstring BuildType() const;
  std::wstring PartNumber() const;
  uint16_t LanguageID() const;
  std::optional<std::wstring> UserEmail() const;
  void UserEmail(const std::optional<std::wstring>& email);
  std::optional<std::wstring> UserDescription() const;
  void UserDescription(const std::optional<std::wstring>& description);

  // The whole report document as UTF-8; empty for an empty record.
  std::string Xml() const;
  // The summary for the user; empty for an empty record.
  std::wstring UserDisplayText() const;
  // "1.4.2" for a release, "1.4.2.7 Beta" otherwise.
  std::wstring FormattedVersion() const;

 private:
  ae1::Error_t& Held() const;

  std::unique_ptr<ae1::Error_t> mError;
};

// The source file name of a narrow path: its last component, upper-cased.
std::wstring Filename(const char* file);

}  // namespace err
