#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "WIN_DebugServer.h"
#include "WIN_RegValue.h"
#include "WIN_SystemInfo.h"
#include "WIN_RegistryStore.h"
#include "WIN_Workspace.h"

namespace debug_server_test {

namespace fs = std::filesystem;

std::string ReadFile(const std::wstring& path) {
  std::ifstream in(base::string::ToUtf8(path), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A name of this process's own, so that tests running side by side keep apart.
std::wstring UniqueName(const std::string& base) {
  return base::string::FromUtf8(base + "-" + std::to_string(getpid()));
}

// The time of day as the log writes it ("14:03:05" or "2:03:05 PM"), then ": "
// (The locale may put a narrow no-break space before the day period.)
const std::string kStamp = R"(\d{1,2}:\d{2}:\d{2}[^:\n]{0,8}: )";
// The two lines that open every run.
const std::string kBanner =
    R"([^\n]*\d{1,2}:\d{2}:\d{2}[^\n]* \*{17} New Run \*{28}\nApplication Version: \d+\.\d+\.\d+\.\d+ (Internal|Alpha|Beta|Release)\n)";

bool Matches(const std::string& text, const std::string& pattern) {
  return std::regex_match(text, std::regex(pattern));
}

class DebugServerTest : public testing::Test {
 protected:
  void SetUp() override {
    mName = UniqueName(testing::UnitTest::GetInstance()->current_test_info()->name());
    // The log makes only its own "Talvex" folder, not Application Support above it,
    // which a fresh test home does not have yet.
    fs::create_directories(fs::path(base::string::ToUtf8(win::DebugFileDirectory())).parent_path().parent_path());
    const std::wstring path = win::DebugFilePath(L"", mName);
    fs::remove(base::string::ToUtf8(path));
    fs::remove(base::string::ToUtf8(path) + ".previous");
  }
  std::wstring mName;
};

TEST_F(DebugServerTest, PathIsTheMakersFolderInApplicationSupport) {
  const char* data = std::getenv("XDG_DATA_HOME");
  const std::string support = data && *data ? data : std::string(std::getenv("HOME")) + "/.local/share";
  EXPECT_EQ(win::DebugFileDirectory(), base::string::FromUtf8(support) + L"/Talvex/");
  EXPECT_EQ(win::DebugFilePath(L"", L"IouUsbDebug"), win::DebugFileDirectory() + L"IouUsbDebug.log");
  EXPECT_EQ(win::DebugFilePath(L"", L"IoLinkDebug.txt"), win::DebugFileDirectory() + L"IoLinkDebug.txt.log");
  // The process-wide log is named after the program.
  EXPECT_EQ(win::DebugFilePath(L"", L""), win::DebugFileDirectory() + L"Clipwright.log");
  EXPECT_EQ(win::DebugFilePath(L"-2", L""), win::DebugFileDirectory() + L"Clipwright-2.log");
}

// In a fresh process over an Application Support folder of its own: exits with 0 when
// an off log made the missing "Talvex" folder and wrote no file.
void OffLogInFreshFolder(const std::string& support) {
  fs::remove_all(support);
  fs::create_directories(support);
  setenv("XDG_DATA_HOME", support.c_str(), 1);
  win::DebugServer_t log(L"off", false);
  const bool folder = fs::is_directory(support + "/Talvex");
  for (int i = 0; i < 3; ++i) log.PrintStr("text\n");
  log.PrintData(5);
  log.PrintException(base::except::Exception_t("f.cpp", 7, L"m", "S"));
  std::exit(folder && !fs::exists(support + "/Talvex/off.log") ? 0 : 1);
}

TEST(DebugServerOffTest, OffWritesNothingButMakesTheFolder) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* tmp = std::getenv("TMPDIR");
  const std::string support =
      std::string(tmp && *tmp ? tmp : "/tmp") + "/debuglog-support-" + std::to_string(getpid());
  EXPECT_EXIT(OffLogInFreshFolder(support), testing::ExitedWithCode(0), "");
  fs::remove_all(support);
}

TEST_F(DebugServerTest, FirstWriteAppendsBannerVersionAndStampedText) {
  {
    std::ofstream(base::string::ToUtf8(win::DebugFilePath(L"", mName))) << "old line\n";
  }
  win::DebugServer_t log(mName, true);
  EXPECT_FALSE(fs::is_empty(base::string::ToUtf8(log.Path())));  // construction opens nothing
  log.PrintStr("hello\n");
  const std::string text = ReadFile(log.Path());
  EXPECT_TRUE(Matches(text, "old line\n" + kBanner + kStamp + "hello\n")) << text;
}

TEST_F(DebugServerTest, LinesGetOneStampEachAndPrintDataNeverEndsALine) {
  win::DebugServer_t log(mName, true);
  log.PrintStr("a");
  log.PrintStr("b\n");
  log.PrintStr("c\n");
  // The text after the line feed gets no stamp; the next write starts with one.
  log.PrintStr(L"x \u00e9\ny");
  log.PrintStr("z\n");
  log.PrintData(true);
  log.PrintData('q');
  log.PrintData(-12);
  log.PrintData(42ul);
  log.PrintData(7ll);
  log.PrintData(static_cast<unsigned short>(65535));
  enum Colour_t { eRed = 3 };
  log.PrintData(eRed);
  log.PrintData(std::string(" platform"));
  char buffer[1024] = "array";
  log.PrintData(buffer);
  log.PrintData("\n");  // data never ends a line: the next write goes on without a stamp
  log.PrintStr("\n");
  log.PrintStr("last\n");
  const std::string text = ReadFile(log.Path());
  EXPECT_TRUE(Matches(text, kBanner + kStamp + "ab\n" + kStamp + "c\n" + kStamp + "x \xC3\xA9\ny" + kStamp + "z\n" + kStamp +
                                "1q-12427655353 platformarray\n\n" + kStamp + "last\n"))
      << text;
}

TEST_F(DebugServerTest, ErrorLines) {
  win::DebugServer_t log(mName, true);
  const base::except::Exception_t e("f", 7, L"m \u00fc", "S");
  log.PrintException(e);
  log.PrintException(e, L"extra");
  log.PrintException(e, L"");  // the two-argument form keeps its two blanks
  const std::string text = ReadFile(log.Path());
  EXPECT_TRUE(Matches(text, kBanner + kStamp + "Error: f 7 SubId: S m \xC3\xBC\n" + kStamp +
                                "Error: f 7 SubId: S m \xC3\xBC  extra\n" + kStamp +
                                "Error: f 7 SubId: S m \xC3\xBC  \n"))
      << text;
}

TEST_F(DebugServerTest, ResetKeepsThePreviousFileAndStartsANewRun) {
  win::DebugServer_t log(mName, true);
  log.PrintStr("one\n");
  const std::string first = ReadFile(log.Path());
  log.Reset();
  log.PrintStr("two\n");
  EXPECT_EQ(ReadFile(log.Path() + L".previous"), first);
  EXPECT_TRUE(Matches(ReadFile(log.Path()), kBanner + kStamp + "two\n")) << ReadFile(log.Path());
  // A second reset replaces the older ".previous" file.
  log.Reset();
  log.PrintStr("three\n");
  EXPECT_TRUE(Matches(ReadFile(log.Path() + L".previous"), kBanner + kStamp + "two\n"));
  EXPECT_TRUE(Matches(ReadFile(log.Path()), kBanner + kStamp + "three\n"));
}

TEST_F(DebugServerTest, UnwritableFileIsSilentlyIgnored) {
  // A folder where the file should be: the stream fails and every write is discarded.
  fs::create_directories(base::string::ToUtf8(win::DebugFilePath(L"", mName)));
  win::DebugServer_t log(mName, true);
  EXPECT_NO_THROW(log.PrintStr("x\n"));
  EXPECT_NO_THROW(log.PrintData(1));
  fs::remove_all(base::string::ToUtf8(log.Path()));
}

// Holds its first write inside the time stamp until released, so that the test can try
// other writes while that one is running.
class HeldLog_t : public win::DebugServer_t {
 public:
  using DebugServer_t::DebugServer_t;
  void PrintTime() override {
    if (hold) {
      hold = false;
      // A nested write on the same thread, and an error built meanwhile, are dropped.
      PrintStr("nested\n");
      base::except::Exception_t("nested.cpp", 1, L"nested error");
      entered.set_value();
      released.wait();
    }
    DebugServer_t::PrintTime();
  }
  bool hold = true;
  std::promise<void> entered;
  std::shared_future<void> released;
};

TEST_F(DebugServerTest, WriteWhileAnotherRunsIsDroppedNotDelayed) {
  HeldLog_t log(mName, true);
  win::DebugServer_t other(mName + L"-other", true);
  fs::remove(base::string::ToUtf8(other.Path()));
  std::promise<void> release;
  log.released = release.get_future().share();
  std::future<void> entered = log.entered.get_future();
  std::thread first([&] { log.PrintStr("first\n"); });
  entered.wait();
  // Another thread, on this log and on another log: both return at once, writing nothing.
  auto second = std::async(std::launch::async, [&] {
    log.PrintStr("second\n");
    other.PrintStr("other\n");
  });
  EXPECT_EQ(second.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  release.set_value();
  first.join();
  log.PrintStr("third\n");
  EXPECT_TRUE(Matches(ReadFile(log.Path()), kBanner + kStamp + "first\n" + kStamp + "third\n"))
      << ReadFile(log.Path());
  EXPECT_FALSE(fs::exists(base::string::ToUtf8(other.Path())));
}

// ---- The process-wide log, each case in a fresh process ----

const wchar_t kSettings[] = L"Software\\Talvex\\Settings";

// In a child process: store "ShowDebug" in the given form, build positioned errors
// before anything else touched the log, then take the value away again.
void RunWithShowDebug(const void* bytes, uint32_t size, const std::wstring* text) {
  if (text) win::RegistryUtils::SetRegistryValue(1, kSettings, L"ShowDebug", win::TXString(*text));
  else win::RegistryUtils::SetRegistryValue(1, kSettings, L"ShowDebug", bytes, size);
  base::except::Exception_t("first.cpp", 11, L"first error", "SUB");
  win::Registry();  // the typed settings over the same value
  try {
    BASE_THROW(base::except::IllegalArgument_t, L"second error");
  } catch (const base::except::Exception_t&) {
  }
  win::Log(L"after errors");
  win::SetAppWorkspace(L"/tmp/ws/");
  win::RegistryUtils::RemoveRegistryKeyAndValue(1, kSettings, L"ShowDebug");
  win::RegistryUtils::RemoveRegistryKeyAndValue(1, kSettings, L"ApplicationWorkspace");
  win::RegistryUtils::RemoveRegistryKeyAndValue(1, kSettings, L"LastApplicationWorkspace");
  win::FlushRegistryStore();
  std::exit(0);
}

TEST(ProcessWideDebugServerTest, FirstErrorCreatesTheLogAndWrongFormsReadAsOff) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Application Support itself, which a fresh test home lacks (the log makes only "Talvex").
  fs::create_directories(fs::path(base::string::ToUtf8(win::DebugFileDirectory())).parent_path().parent_path());
  const std::string path = base::string::ToUtf8(win::DebugFilePath(L"", L""));
  fs::remove(path);

  const uint8_t on = 1;
  EXPECT_EXIT(RunWithShowDebug(&on, 1, nullptr), testing::ExitedWithCode(0), "");
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_TRUE(Matches(text.str(), kBanner + kStamp + "Error: first.cpp 11 SubId: SUB first error\n" + kStamp +
                                      "Error: .*DebugServerTest.cpp \\d+ SubId:  second error\n" + kStamp +
                                      "Log: after errors\n" + kStamp +
                                      "After setting RegValue ApplicationWorkspace to /tmp/ws/\n"))
      << text.str();

  // Values of the wrong form (text, four bytes, a byte other than 1) are off: no crash at
  // the first error, and nothing is written.
  fs::remove(path);
  const std::wstring yes = L"1";
  const uint8_t four[4] = {1, 0, 0, 0};
  const uint8_t seven = 7;
  EXPECT_EXIT(RunWithShowDebug(nullptr, 0, &yes), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(RunWithShowDebug(four, 4, nullptr), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(RunWithShowDebug(&seven, 1, nullptr), testing::ExitedWithCode(0), "");
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace debug_server_test
