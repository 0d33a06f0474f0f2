#include "ERR_CrashLog.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "BASE_System.h"
#include "BASE_Utf.h"
#include "ERR_AE1.h"
#include "FND_AtomicFile.h"
#include "FND_RegularFile.h"
#include "GLO_CrashHandler.h"
#include "WIN_Folders.h"
#include "WIN_SystemInfo.h"
#include "XML_OStream.h"
#include "XML_String.h"

namespace err_crashlog {

namespace fs = std::filesystem;

std::wstring ProductName() { return base::system::AppMetaData().ProductName(); }

// The folder the fatal-signal handler writes crash reports into; empty without a home.
std::string ReportsPath() {
  if (!base::system::UserAppSupportPath()) return std::string();
  return glo::CrashReportFolder();
}

std::string AppSupportFolder(const std::wstring& name) { return win::UsersAppSupportPath(name).value_or(std::string()); }

// "<application cache folder>/<product>Crash.log", normalised.
std::string AppCrashLogPath() {
  const fs::path path(base::string::ToUtf8(win::ApplicationCachePath(L"")) + base::string::ToUtf8(ProductName()) +
                      "Crash.log");
  return path.lexically_normal().string();
}

std::string OlderMarkerPath() {
  const std::string folder = AppSupportFolder(ProductName());
  if (folder.empty()) return std::string();
  return folder + "/" + base::string::ToUtf8(ProductName()) + "Crash.log";
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// The crash report the marker names, read from the reports folder. The name must be a
// plain file name there: no folder part, not "." or "..", and not a link, so that a marker
// changed by someone else cannot put another file of the user's into a report that is sent.
std::optional<std::string> ReadCrashReport(const std::string& folder, const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  const int fd = fnd::OpenRegularFile(folder + name, O_RDONLY | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return bytes;
}

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return text;
}

// The newest "*.crash" file whose name holds the product name, in any case; on equal
// modification seconds the one enumerated first.
std::string NewestCrashReport(const std::string& folder) {
  const std::wstring product = Lower(ProductName());
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return std::string();
  std::string chosen;
  long long chosenTime = 0;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    const std::string name = it->path().filename().string();
    if (name.size() < 6 || name.compare(name.size() - 6, 6, ".crash") != 0) continue;
    if (Lower(base::string::FromUtf8(name)).find(product) == std::wstring::npos) continue;
    std::error_code fileError;
    const fs::file_time_type time = it->last_write_time(fileError);
    if (fileError) continue;
    // Whole seconds of the calendar, rounded down: the file clock may count from an epoch
    // after today, where truncating would round the negative count up instead.
    const long long seconds =
        std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::to_sys(time)).time_since_epoch().count();
    if (chosen.empty() || seconds > chosenTime) {
      chosen = name;
      chosenTime = seconds;
    }
  }
  return chosen;
}

// "a.b.c.d" as four numbers; missing or unreadable parts are 0.
base::system::Version_t ReadVersion(const std::wstring& text) {
  uint16_t parts[4] = {0, 0, 0, 0};
  std::wistringstream in(text);
  std::wstring part;
  for (int i = 0; i < 4 && std::getline(in, part, L'.'); ++i) {
    try {
      const unsigned long value = std::stoul(part);
      parts[i] = static_cast<uint16_t>(std::min<unsigned long>(value, 0xFFFF));
    } catch (const std::exception&) {
      parts[i] = 0;
    }
  }
  return base::system::Version_t(parts[0], parts[1], parts[2], parts[3]);
}

// The text with every character that an XML document cannot hold (control characters
// other than tab, line feed and carriage return, surrogates, U+FFFE, U+FFFF, and values
// beyond U+10FFFF) replaced by "?": a report the user wrote must not fail to be written for
// a character pasted with it.
std::wstring XmlHoldable(std::wstring text) {
  for (wchar_t& c : text) {
    if (!xml::IsXmlCharacter(c)) c = L'?';
  }
  return text;
}

}  // namespace err_crashlog

namespace err {

namespace cl = err_crashlog;

std::wstring CrashTextFromBytes(const std::string& bytes) {
  std::wstring text;
  text.reserve(bytes.size());
  for (const char byte : bytes) {
    const unsigned char c = static_cast<unsigned char>(byte);
    const bool holdable = (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || c == '\r';
    text += holdable ? static_cast<wchar_t>(c) : L'?';
  }
  return text;
}

std::string PendingReportPath(const std::wstring& applicationName) {
  const std::string folder = cl::AppSupportFolder(applicationName);
  return folder.empty() ? std::string() : folder + "/ErrorReport.xml";
}

bool DetectCrashLogAtStart() {
  namespace fs = std::filesystem;
  const std::string reports = cl::ReportsPath();
  if (reports.empty()) return false;
  const std::string support = cl::AppSupportFolder(cl::ProductName());
  if (!support.empty()) fs::create_directories(support);  // a failure throws to the caller

  const std::string marker = cl::AppCrashLogPath();
  const std::string older = cl::OlderMarkerPath();
  std::error_code error;
  if (!older.empty() && fs::exists(older, error)) {
    if (fs::exists(marker, error)) {
      fs::remove(older, error);
    } else {
      fs::create_directories(fs::path(marker).parent_path(), error);
      fs::rename(older, marker, error);
    }
  }

  const std::string chosen = cl::NewestCrashReport(reports);
  if (chosen.empty()) return false;
  if (std::optional<std::string> offered = cl::ReadFile(marker)) {
    if (*offered == chosen) return false;
    fs::remove(marker, error);
  }
  fs::create_directories(fs::path(marker).parent_path(), error);
  return fnd::WriteFileAtomically(marker, chosen);
}

void DeleteExistingCrashLog(const std::wstring& /*applicationName*/) {
  std::error_code ignored;
  std::filesystem::remove(cl::AppCrashLogPath(), ignored);
}

bool CrashLogToXmlConverter(const std::wstring& partNumber, const std::wstring& applicationName,
                            const std::wstring& version, const std::wstring& fileName, int lineNumber,
                            const std::wstring& userEmail, const std::wstring& userDescription,
                            const Files_t& files) {
  namespace fs = std::filesystem;
  const std::string reports = cl::ReportsPath();
  if (reports.empty()) return false;
  const std::optional<std::string> crashName = cl::ReadFile(cl::AppCrashLogPath());
  const base::system::Version_t numbers = cl::ReadVersion(version);
  const std::string file = base::string::ToUtf8(fileName);
  const uint16_t line = static_cast<uint16_t>(lineNumber);

  const std::string folder = cl::AppSupportFolder(applicationName);
  if (folder.empty()) return false;
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return false;
  const std::string pending = folder + "/ErrorReport.xml";

  // The record is made and checked in full before the pending file is touched, so that a
  // refused part number leaves a prepared report as it was.
  ClientError_t record;
  if (fs::exists(pending, error)) {
    record.Set(file.c_str(), line, std::wstring(), std::string(), files);
  } else {
    if (!crashName || crashName->empty()) return false;
    const std::optional<std::string> bytes = cl::ReadCrashReport(reports, *crashName);
    if (!bytes) return false;
    record.Set(file.c_str(), line, CrashTextFromBytes(*bytes), std::string(), Files_t());
  }
  if (!userEmail.empty()) record.UserEmail(cl::XmlHoldable(userEmail));
  if (!userDescription.empty()) record.UserDescription(cl::XmlHoldable(userDescription));

  ae1::Error_t error1 = record.Get();
  error1.application.name = ae1::Token_t(applicationName);
  error1.application.partNumber = ae1::PartNumber_t(partNumber);
  error1.application.build.version =
      ae1::Version_t(numbers.Major(), numbers.Minor(), numbers.Build(), numbers.Revision());
  const std::string xml = ClientError_t(error1).Xml();
  // The report carries the crash report's text, which the crash folder keeps to the user:
  // the pending file is the user's alone too, as the reporter makes it.
  std::string message;
  if (fnd::WriteFileAtomically(pending, xml, &message, 0600)) return true;
  win::Log("Error report not written: " + message);
  return false;
}

}  // namespace err
