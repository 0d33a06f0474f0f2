#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "BASE_Exception.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "ERR_CrashLog.h"
#include "ERR_TestSupport.h"
#include "GLO_CrashHandler.h"
#include "WIN_Folders.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& bytes, std::time_t modified = 0) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
  if (modified != 0) {
    const utimbuf times{modified, modified};
    utime(path.c_str(), &times);
  }
}

// The caches folder of the test's own below a temporary folder. The crash and
// application-support folders are fixed for the process (they lie in the test home): the
// test's files there are removed before and after.
class ErrCrashLog : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_DATA_HOME", (mHome.Path() / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (mHome.Path() / "cache").c_str(), 1);
    RemoveCrashFiles();
  }
  void TearDown() override { RemoveCrashFiles(); }
  void RemoveCrashFiles() const {
    std::error_code error;
    std::vector<fs::path> ours;
    for (fs::directory_iterator it(Reports(), error), end; !error && it != end; it.increment(error)) {
      std::string name = it->path().filename().string();
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (name.find("clipwright") != std::string::npos || name.rfind("other_", 0) == 0) ours.push_back(it->path());
    }
    for (const fs::path& path : ours) fs::remove(path, error);
    fs::remove(Pending(), error);
    fs::remove(OlderMarker(), error);
  }
  std::string Product() const { return base::string::ToUtf8(base::system::AppMetaData().ProductName()); }
  fs::path Reports() const { return glo::CrashReportFolder(); }
  fs::path Marker() const {
    return fs::path(base::string::ToUtf8(win::ApplicationCachePath(L"")) + Product() + "Crash.log").lexically_normal();
  }
  fs::path OlderMarker() const {
    return fs::path(*win::UsersAppSupportPath(base::system::AppMetaData().ProductName())) / (Product() + "Crash.log");
  }
  fs::path Pending() const { return err::PendingReportPath(base::system::AppMetaData().ProductName()); }
  bool Convert(const std::wstring& part = L"006-A0000-00") {
    return err::CrashLogToXmlConverter(part, L"Clipwright", L"2.9.1.1234", L"", 0, L"me@example.invalid",
                                       L"what I did", {});
  }

  tlx::test::TempFolder_t mHome{"errcrash."};
};

void CrashOnPurpose(const std::string& program) {
  glo::InstallCrashHandler(program);
  raise(SIGSEGV);
}

}  // namespace

TEST_F(ErrCrashLog, ARealCrashIsOfferedOnceAndAgainAfterReportLater) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(CrashOnPurpose(Product()), ::testing::KilledBySignal(SIGSEGV), "");
  ASSERT_TRUE(fs::exists(Reports()));
  std::string crashName;
  for (const auto& entry : fs::directory_iterator(Reports())) crashName = entry.path().filename().string();
  ASSERT_FALSE(crashName.empty());

  EXPECT_TRUE(err::DetectCrashLogAtStart());
  EXPECT_EQ(ReadAll(Marker()), crashName);
  EXPECT_FALSE(err::DetectCrashLogAtStart());
  err::DeleteExistingCrashLog(L"anything");
  EXPECT_FALSE(fs::exists(Marker()));
  EXPECT_TRUE(err::DetectCrashLogAtStart());

  // Converted: the crash text in Extra, line 0, the user's fields and the given application,
  // in a file that only the user may read, as the crash report itself, whatever the umask.
  const mode_t mask = umask(022);
  ASSERT_TRUE(Convert());
  umask(mask);
  EXPECT_EQ(fs::status(Pending()).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
  const std::string xml = ReadAll(Pending());
  EXPECT_TRUE(errtest::XmllintValid(xml)) << xml;
  const xml::WildcardPtr_t root = errtest::Read(xml);
  ASSERT_TRUE(root.Get() != nullptr);
  const err::ClientError_t record(root.Make<ae1::ErrorReport_t>().errors.at(0));
  EXPECT_EQ(record.Linenumber(), 0);
  EXPECT_EQ(record.Filename(), L"");
  EXPECT_EQ(record.Application(), std::optional<std::wstring>(L"Clipwright"));
  EXPECT_EQ(record.PartNumber(), L"006-A0000-00");
  EXPECT_EQ(record.AppVersion(), base::system::Version_t(2, 9, 1, 1234));
  EXPECT_EQ(record.UserEmail(), std::optional<std::wstring>(L"me@example.invalid"));
  EXPECT_EQ(record.UserDescription(), std::optional<std::wstring>(L"what I did"));
  const std::vector<std::wstring>& texts = record.Get().exception.extra.Value().texts;
  ASSERT_FALSE(texts.empty());
  EXPECT_NE(texts[0].find(L"Program: " + base::string::FromUtf8(Product())), std::wstring::npos);
  EXPECT_NE(texts[0].find(L"Backtrace:"), std::wstring::npos);
}

TEST_F(ErrCrashLog, OnlyCrashFilesNamingTheProductCountAndTheFirstOfOneSecondWins) {
  EXPECT_FALSE(err::DetectCrashLogAtStart());
  const std::time_t when = 1700000000;
  WriteFile(Reports() / "Other_1.crash", "x", when + 100);
  WriteFile(Reports() / (Product() + "_2.log"), "x", when + 100);
  EXPECT_FALSE(err::DetectCrashLogAtStart());

  std::string upper = Product();
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  WriteFile(Reports() / ("a" + upper + "_1.crash"), "x", when);
  WriteFile(Reports() / (Product() + "_2.crash"), "x", when);
  WriteFile(Reports() / (Product() + "_3.crash"), "x", when);
  std::string first;
  for (const auto& entry : fs::directory_iterator(Reports())) {
    const std::string name = entry.path().filename().string();
    if (first.empty() && name.ends_with(".crash") && name.rfind("Other", 0) != 0) first = name;
  }
  EXPECT_TRUE(err::DetectCrashLogAtStart());
  EXPECT_EQ(ReadAll(Marker()), first);
}

// Modification times count in whole seconds of the calendar: a report written exactly on a
// second and one written later in that same second are equally new, and one written on the
// next second is newer than one late in the second before.
TEST_F(ErrCrashLog, WholeSecondsOfTheModificationTimeDecide) {
  WriteFile(Reports() / (Product() + "_a.crash"), "x");
  WriteFile(Reports() / (Product() + "_b.crash"), "x");
  std::vector<std::string> order;
  for (const auto& entry : fs::directory_iterator(Reports())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(Product() + "_", 0) == 0 && name.ends_with(".crash")) order.push_back(name);
  }
  ASSERT_EQ(order.size(), 2u);
  const auto touch = [&](const std::string& name, std::time_t seconds, long nanoseconds) {
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, (Reports() / name).c_str(), times, 0), 0);
  };
  const std::time_t when = 1700000000;
  struct Case_t {
    long firstNanoseconds;
    std::time_t secondSeconds;
    long secondNanoseconds;
    size_t chosen;
  } const cases[] = {
      {0, when, 500000000, 0},  // one second: the first enumerated
      {900000000, when + 1, 0, 1},  // the next second: the newer one
  };
  for (const Case_t& c : cases) {
    touch(order[0], when, c.firstNanoseconds);
    touch(order[1], c.secondSeconds, c.secondNanoseconds);
    fs::remove(Marker());
    EXPECT_TRUE(err::DetectCrashLogAtStart());
    EXPECT_EQ(ReadAll(Marker()), order[c.chosen]) << c.firstNanoseconds;
  }
}

TEST_F(ErrCrashLog, AnOlderMarkerIsMovedOrDeleted) {
  WriteFile(Reports() / (Product() + "_1.crash"), "x");
  // Only the older marker, naming the crash: moved, and the crash counts as offered.
  WriteFile(OlderMarker(), Product() + "_1.crash");
  EXPECT_FALSE(err::DetectCrashLogAtStart());
  EXPECT_FALSE(fs::exists(OlderMarker()));
  EXPECT_EQ(ReadAll(Marker()), Product() + "_1.crash");
  // Both: the older one is deleted and the cache marker used.
  WriteFile(OlderMarker(), "something else");
  EXPECT_FALSE(err::DetectCrashLogAtStart());
  EXPECT_FALSE(fs::exists(OlderMarker()));
}

TEST_F(ErrCrashLog, APreparedReportWinsOverTheCrashAndARefusedPartNumberKeepsIt) {
  WriteFile(Reports() / (Product() + "_1.crash"), "the crash text");
  ASSERT_TRUE(err::DetectCrashLogAtStart());
  WriteFile(Pending(), "");
  ASSERT_TRUE(Convert());
  const std::string prepared = ReadAll(Pending());
  EXPECT_EQ(prepared.find("the crash text"), std::string::npos);
  EXPECT_NE(prepared.find("<UserDescription>what I did</UserDescription>"), std::string::npos);

  EXPECT_THROW(Convert(L"006-a0000-00"), base::except::OutOfRange_t);
  EXPECT_EQ(ReadAll(Pending()), prepared);
}

// Pasted terminal output and the like: the characters the document cannot hold become "?",
// every other character of the user's texts is kept, and the report is written.
TEST_F(ErrCrashLog, CharactersTheReportCannotHoldDoNotLoseIt) {
  WriteFile(Pending(), "");
  const std::wstring description = std::wstring(L"red \x1b[31mÄ\x01\tok\n") + wchar_t(0xFFFE) + wchar_t(0xD800);
  ASSERT_TRUE(err::CrashLogToXmlConverter(L"006-A0000-00", L"Clipwright", L"2.9.1.1234", L"", 0,
                                          L"me\x02@example.invalid", description, {}));
  const xml::WildcardPtr_t root = errtest::Read(ReadAll(Pending()));
  ASSERT_TRUE(root.Get() != nullptr);
  const err::ClientError_t record(root.Make<ae1::ErrorReport_t>().errors.at(0));
  EXPECT_EQ(record.UserDescription(), std::optional<std::wstring>(L"red ?[31mÄ?\tok\n??"));
  EXPECT_EQ(record.UserEmail(), std::optional<std::wstring>(L"me?@example.invalid"));
}

TEST_F(ErrCrashLog, NothingToSendWithoutMarkerOrCrashFile) {
  EXPECT_FALSE(Convert());
  WriteFile(Reports() / (Product() + "_1.crash"), "x");
  ASSERT_TRUE(err::DetectCrashLogAtStart());
  fs::remove(Reports() / (Product() + "_1.crash"));
  EXPECT_FALSE(Convert());
  EXPECT_FALSE(fs::exists(Pending()));
}

// The marker must name a plain file of the crash folder: a marker that leads to another
// file of the user's (through "..", a folder part or a link) sends nothing.
TEST_F(ErrCrashLog, OnlyAPlainCrashFileOfTheCrashFolderIsSent) {
  const fs::path secret = mHome.Path() / "secret" / (Product() + "_secret.crash");
  WriteFile(secret, "the user's secret");
  WriteFile(Reports() / (Product() + "_sub") / (Product() + "_2.crash"), "the user's secret");
  fs::create_symlink(secret, Reports() / (Product() + "_link.crash"));
  const std::string names[] = {
      fs::relative(secret, Reports()).string(),
      secret.string(),
      Product() + "_sub/" + Product() + "_2.crash",
      Product() + "_link.crash",
      "..",
      ".",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    WriteFile(Marker(), name);
    EXPECT_FALSE(Convert());
    EXPECT_FALSE(fs::exists(Pending()));
    fs::remove(Pending());
  }
  WriteFile(Reports() / (Product() + "_1.crash"), "the crash text");
  WriteFile(Marker(), Product() + "_1.crash");
  EXPECT_TRUE(Convert());
  EXPECT_NE(ReadAll(Pending()).find("the crash text"), std::string::npos);
  fs::remove_all(Reports() / (Product() + "_sub"));
}

TEST(ErrCrashText, BytesOutsideAsciiAndXmlBecomeQuestionMarks) {
  EXPECT_EQ(err::CrashTextFromBytes(std::string("a\tb\r\nc\x01\x7F\xC3\xA9", 10)), L"a\tb\r\nc????");
}
