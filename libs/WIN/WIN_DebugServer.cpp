#include "WIN_DebugServer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "BASE_Exception.h"
#include "BASE_System.h"
#include "BASE_FileNameText.h"
#include "BASE_Utf.h"
#include "GLO_Time.h"
#include "WIN_Lock.h"
#include "WIN_RegKey.h"
#include "WIN_RegistryStore.h"
#include "WIN_SystemInfo.h"

namespace win {

std::atomic<bool> DebugServer_t::mIsPrinting{false};

namespace {

// Set while this thread builds the process-wide log, so that an error built on the way
// is not handed to the log that is still being built.
thread_local bool tBuildingDebugServer = false;
// Set once the process-wide log is gone at exit; errors after that are not logged.
std::atomic<bool> gDebugServerDestroyed{false};

std::string SystemPath(const std::wstring& path) { return base::string::ToUtf8(path); }

// The local time in the given styles, or the fixed text when it cannot be formatted.
std::string TimeText(glo::Time_t::DateFormatFlag_t date) {
  try {
    const std::wstring text = glo::Time_t().ToStringLocal(date, glo::Time_t::eMediumTime);
    if (!text.empty()) return base::string::ToUtf8(text);
  } catch (...) {
  }
  return "00:00:00  ";
}

void ErrorSink(const base::except::Exception_t& e) {
  if (tBuildingDebugServer || gDebugServerDestroyed.load()) return;
  DebugServer().PrintException(e);
}

void TextSink(const std::wstring& text) {
  if (tBuildingDebugServer || gDebugServerDestroyed.load()) return;
  DebugServer().PrintStr((text + L"\n").c_str());
}

void InstallSinks() {
  base::except::SetDebugServerSink(&ErrorSink);
  base::except::SetDebugTextSink(&TextSink);
}

// Installs the sinks when the program is loaded, so that the first error creates the
// process-wide log. This runs only when the linker takes this object file from the
// static library, which nothing guarantees for a program that never names the log:
// programs call win::InstallDebugServer() first thing in main(), which both installs the
// sinks and keeps this file linked in.
[[maybe_unused]] const bool gSinksInstalled = (InstallSinks(), true);

}  // namespace

std::wstring DebugFileDirectory() {
  const std::optional<std::string> support = base::system::UserAppSupportPath();
  if (!support) return std::wstring();
  return base::string::FromUtf8(*support) + L"/Talvex/";
}

std::wstring DebugFilePath(const std::wstring& suffix, const std::wstring& name) {
  const std::wstring folder = DebugFileDirectory();
  if (!folder.empty()) {
    // Only the last folder is made; a failure leaves the stream failed later on.
    ::mkdir(SystemPath(folder).c_str(), 0755);
  }
  const std::wstring file =
      name.empty() ? base::system::AppMetaData().ProductName() + suffix + L".log" : name + L".log";
  return folder.empty() ? std::wstring() : folder + file;
}

DebugServer_t::DebugServer_t() : mOn(DefaultDebugToOn()), mPath(DebugFilePath(L"", L"")) {}

DebugServer_t::DebugServer_t(const std::wstring& name, bool on) : mOn(on), mPath(DebugFilePath(L"", name)) {}

DebugServer_t::~DebugServer_t() {
  if (mProcessWide) {
    gDebugServerDestroyed.store(true);
    base::except::SetDebugServerSink(nullptr);
    base::except::SetDebugTextSink(nullptr);
  }
}

std::ostream* DebugServer_t::Stream() { return mStream.get(); }

void DebugServer_t::PrintStr(const char* text) {
  if (text) Write(text, true);
}

void DebugServer_t::PrintStr(const wchar_t* text) {
  if (!text || !mOn) return;
  Write(base::string::ToUtf8(text), true);
}

namespace {
std::string ErrorLine(const base::except::Exception_t& e) {
  return "Error: " + e.File() + " " + std::to_string(e.Line()) + " SubId: " + e.SubId() + " " +
         base::string::ToUtf8(e.Message());
}
}  // namespace

void DebugServer_t::PrintException(const base::except::Exception_t& e) {
  if (!mOn) return;
  Write(ErrorLine(e) + "\n", true);
}

void DebugServer_t::PrintException(const base::except::Exception_t& e, const std::wstring& extra) {
  if (!mOn) return;
  // The two blanks stand also before an empty extra text.
  Write(ErrorLine(e) + "  " + base::string::ToUtf8(extra) + "\n", true);
}

void DebugServer_t::PrintTime() {
  if (mTimePrinted || !mStream) return;
  *mStream << TimeText(glo::Time_t::eNoDate) << ": ";
  mTimePrinted = true;
}

void DebugServer_t::PrintNewRun() {
  mStream = std::make_unique<std::ofstream>(SystemPath(mPath), std::ios::out | std::ios::app | std::ios::binary);
  const base::system::AppMetaData_t& app = base::system::AppMetaData();
  *mStream << TimeText(glo::Time_t::eShortDate) << " ***************** New Run ****************************\n"
           << "Application Version: " << base::string::ToUtf8(base::system::StringFromVersion(app.Version()))
           << " " << base::string::ToUtf8(app.BuildType()) << "\n";
  mTimePrinted = false;
}

void DebugServer_t::Reset() {
  try {
    SmartCriticalSection_t lock(&DebugServerCriticalSection());
    const std::string path = SystemPath(mPath);
    const std::string previous = path + ".previous";
    ::unlink(previous.c_str());
    ::rename(path.c_str(), previous.c_str());
    mNewRunPending = true;
  } catch (...) {
    // The log never reports its own failures.
  }
}

void DebugServer_t::Write(const std::string& text, bool endsLineAtLineFeed) {
  if (!mOn) return;
  bool expected = false;
  if (!mIsPrinting.compare_exchange_strong(expected, true)) return;
  struct ClearFlag_t {
    ~ClearFlag_t() { mIsPrinting.store(false); }
  } clearFlag;
  try {
    SmartCriticalSection_t lock(&DebugServerCriticalSection());
    if (mNewRunPending) {
      PrintNewRun();
      mNewRunPending = false;
    }
    PrintTime();
    *mStream << text;
    if (endsLineAtLineFeed && text.find('\n') != std::string::npos) {
      mStream->flush();
      mTimePrinted = false;
    }
  } catch (...) {
    // Writes never throw to their caller.
  }
}

DebugServer_t& DebugServer() {
  struct Holder_t {
    Holder_t() {
      tBuildingDebugServer = true;
      struct Done_t {
        ~Done_t() { tBuildingDebugServer = false; }
      } done;
      log = std::make_unique<DebugServer_t>();
      log->mProcessWide = true;
      InstallSinks();
    }
    std::unique_ptr<DebugServer_t> log;
  };
  static Holder_t holder;
  return *holder.log;
}

CriticalSection_t& DebugServerCriticalSection() {
  // Never destroyed: logs of other objects may still write while the program ends.
  static CriticalSection_t* section = new CriticalSection_t();
  return *section;
}

bool DefaultDebugToOn() {
  // Read straight from the store rather than through the typed settings: building those
  // throws on a stored value of the wrong form, and that error would come back here.
  // The typed reading agrees: only one byte holding 1 is "on"; anything else is off.
  try {
    uint8_t byte = 0;
    const uint32_t length =
        RegistryUtils::GetRegistryValue(1, SettingsKey().Path().c_str(), L"ShowDebug", &byte, sizeof byte);
    return length == 1 && byte == 1;
  } catch (...) {
    return false;
  }
}

void InstallDebugServer() { InstallSinks(); }

// A name read from the file system is written as it reads, so the log stays UTF-8.
void Log(const std::wstring& text) { Log(base::string::ToUtf8(base::string::Readable(text))); }

void Log(const std::string& text) {
  const std::string line = "Log: " + text + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  if (!tBuildingDebugServer && !gDebugServerDestroyed.load()) DebugServer().PrintStr(line.c_str());
}

}  // namespace win
