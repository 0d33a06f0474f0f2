#include "GLO_CrashHandler.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "GLO_Blackbox.h"

namespace fs = std::filesystem;

namespace glo_crash_handler_test {

std::vector<fs::path> CrashFiles(const std::string& program) {
  std::vector<fs::path> files;
  std::error_code error;
  for (fs::directory_iterator it(glo::CrashReportFolder(), error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(program + "_", 0) == 0 && it->path().extension() == ".crash") files.push_back(it->path());
  }
  return files;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void CrashWithContext(const std::string& program, const std::string& marker, int sig) {
  glo::InstallCrashHandler(program);
  glo::Blackbox().Add(marker);
  raise(sig);
}

struct Case_t {
  int sig;
  const char* name;
};

// One death test per test body: a "threadsafe" death-test child runs the body again up
// to its death statement, and must not meet the checks of an earlier case on the way.
void ExpectCrashReport(const Case_t c) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Fixed per signal: the death-test child is a new process and must arrive at the same name.
  const std::string program = std::string("GloCrashTest") + c.name;
  const std::string marker = std::string("context before the crash: \xC3\xA9 ") + c.name;
  for (const fs::path& old : CrashFiles(program)) fs::remove(old);

  const std::time_t before = std::time(nullptr);
  EXPECT_EXIT(CrashWithContext(program, marker, c.sig), ::testing::KilledBySignal(c.sig), "Crash report written to");
  const std::time_t after = std::time(nullptr);

  const std::vector<fs::path> files = CrashFiles(program);
  ASSERT_EQ(files.size(), 1u) << c.name;
  // <program>_<UTC time>.crash, the time between the start and the end of the child.
  const std::string name = files[0].filename().string();
  std::smatch match;
  ASSERT_TRUE(std::regex_match(name, match, std::regex(program + "_(\\d{8}T\\d{6}Z)\\.crash"))) << name;
  bool inRange = false;
  for (std::time_t t = before; t <= after; ++t) {
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", std::gmtime(&t));
    inRange |= match[1] == text;
  }
  EXPECT_TRUE(inRange) << name;

  const std::string report = ReadAll(files[0]);
  EXPECT_NE(report.find("Program: " + program + "\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Signal: " + std::to_string(c.sig) + " (" + c.name + ")"), std::string::npos) << report;
  EXPECT_NE(report.find("Crash context:\n"), std::string::npos) << report;
  EXPECT_NE(report.find(marker), std::string::npos) << report;
  const size_t trace = report.find("\n\nBacktrace:\n");
  ASSERT_NE(trace, std::string::npos) << report;
  // backtrace_symbols_fd writes one "binary(symbol+offset) [address]" line per frame.
  EXPECT_NE(report.find("GLO_tests", trace), std::string::npos) << report;
  EXPECT_NE(report.find("[0x", trace), std::string::npos) << report;
  EXPECT_EQ(fs::status(files[0]).permissions() & fs::perms::others_read, fs::perms::none);
  fs::remove(files[0]);
}

TEST(CrashHandlerDeathTest, SegmentationFault) { ExpectCrashReport({SIGSEGV, "SIGSEGV"}); }
TEST(CrashHandlerDeathTest, Abort) { ExpectCrashReport({SIGABRT, "SIGABRT"}); }
TEST(CrashHandlerDeathTest, FloatingPointError) { ExpectCrashReport({SIGFPE, "SIGFPE"}); }

TEST(CrashHandler, FolderIsBelowApplicationSupport) {
  const std::string folder = glo::CrashReportFolder();
  EXPECT_EQ(folder.substr(folder.size() - std::string("/Talvex/CrashReports/").size()), "/Talvex/CrashReports/");
}

}  // namespace glo_crash_handler_test
