/*
 * Checks size texts, version packing, text search, machine facts and desktop helpers of the win
 * namespace. The readers in win::detail take file text or a folder path as arguments, so they are
 * fed hand-written text and small trees under TempFolder, while the last machine test asks the
 * running system. Desktop calls go through one process-wide pointer set with win::SetDesktop; the
 * fixture points it at a recording fake and clears it after each test. The main bundle and the
 * global locale are shared state too, and a test that changes one of them puts it back before it
 * ends.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_FsPath.h"
#include "FND_Bundle.h"
#include "WIN_Desktop.h"
#include "WIN_SizeText.h"
#include "WIN_SystemInfo.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"

namespace system_info_test {

namespace fs = std::filesystem;

// The size texts come from the program's string tables; make sure the tests find the
// project's own when the test runner did not say where they are.
[[maybe_unused]] const bool gBundleSet = setenv("TLX_BUNDLE_PATH", (tlx::test::SourceDir() + "/resources").c_str(), 0) == 0;

// The process id keeps runs that go on at the same time apart, and the removal clears whatever an
// earlier process with the same id left. Name "cpus" in process 812 gives /tmp/cpus-812 when
// TMPDIR is unset or empty. A second call with the same name in one process empties the folder
// again.
fs::path TempFolder(const std::string& name) {
  // getenv returns null for an unset variable, and a path must not be built from null, so the
  // pointer is tested before its first character.
  const char* tmp = std::getenv("TMPDIR");
  fs::path folder = fs::path(tmp && *tmp ? tmp : "/tmp") / (name + "-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// Creates the parent folders first, because an ofstream does not. The stream is a temporary that
// closes at the end of the statement, so the text is on disk when the function returns. Writing to
// an existing path replaces its content, which the battery test uses to change a status.
void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// ---- Size texts ----

struct SizeCase_t {
  uint64_t bytes;
  win::FileSizeType_t type;
  const wchar_t* text;
};

// Kilobytes are shown whole, larger units with three significant digits up to 99.9. A value that
// would round to 1000 KB moves up a unit: 999499 bytes stay at 999 KB, while 999500 bytes are
// 999.5 KB and become 1.00 MB. With 1024 as the base, 1536 bytes are 1.5 and round up to 2, and
// 1535 bytes round down to 1.
TEST(SizeTextTest, FileSizeStringRoundsAndPicksTheUnit) {
  // The English table says "{0} KB", "{0} MB", "{0} GB" for keys 2, 3 and 10.
  const SizeCase_t cases[] = {
      {999499, win::eFileSize1000, L"999 KB"},       {999500, win::eFileSize1000, L"1.00 MB"},
      {1500000, win::eFileSize1000, L"1.50 MB"},     {25000000, win::eFileSize1000, L"25.0 MB"},
      {1500000000, win::eFileSize1000, L"1.50 GB"},  {12345678901ull, win::eFileSize1000, L"12.3 GB"},
      {1048576, win::eFileSize1024, L"1.00 MB"},     {0, win::eFileSize1000, L"0 KB"},
      {0, win::eFileSize1024, L"0 KB"},              {0, win::eFileSizeSystem, L"0 KB"},
      {1500000, win::eFileSizeSystem, L"1.50 MB"},  // the system counts in 1000s
      {1536, win::eFileSize1024, L"2 KB"},           {1535, win::eFileSize1024, L"1 KB"},
  };
  for (const SizeCase_t& c : cases) EXPECT_EQ(win::FileSizeString(c.bytes, c.type), c.text) << c.bytes;
}

// A text missing from the string tables is reported with the fixed position of the
// platform utilities module, one line per call site.
TEST(SizeTextTest, MissingTextsReportTheirFixedPositions) {
  // With an empty folder as the main bundle every lookup here misses, so the report on stderr can
  // be checked.
  tlx::test::TempFolder_t emptyBundle;
  fnd::Bundle_t::ResetMainForTesting(emptyBundle.Path().string());
  ::testing::internal::CaptureStderr();
  // The key itself comes back as the text. It holds no "{0}", so the number does not appear in the
  // result.
  EXPECT_EQ(win::FileSizeString(1000, win::eFileSize1000), L"IDS_WIN_2");
  win::FileSizeString(1500000, win::eFileSize1000);
  win::FileSizeString(1500000000, win::eFileSize1000);
  // These four sizes reach four different call sites: kilobytes, megabytes with two decimals,
  // megabytes with one decimal, and gigabytes. That is why IDS_WIN_3 is expected at two positions,
  // 2003 and 2008.
  EXPECT_EQ(win::SizeStrForBytes(10240), "IDS_WIN_2");
  win::SizeStrForBytes(1048576);
  win::SizeStrForBytes(20971520);
  win::SizeStrForBytes(2147483648ull);
  const std::string err = ::testing::internal::GetCapturedStderr();
  // Ends the use of the empty folder. Without this call, later tests in the same process would get
  // keys instead of size texts.
  fnd::Bundle_t::ResetMainForTesting();
  // One line for each of the seven calls above. Each is searched for anywhere in the captured
  // text, so neither their order nor other output matters.
  const char* expected[] = {
      "IDS_WIN_2 not found. WIN_Utilities:299\n",  "IDS_WIN_3 not found. WIN_Utilities:307\n",
      "IDS_WIN_10 not found. WIN_Utilities:315\n", "IDS_WIN_2 not found. WIN_Utilities:1998\n",
      "IDS_WIN_3 not found. WIN_Utilities:2003\n", "IDS_WIN_3 not found. WIN_Utilities:2008\n",
      "IDS_WIN_10 not found. WIN_Utilities:2013\n",
  };
  for (const char* line : expected) EXPECT_NE(err.find(line), std::string::npos) << line << "\nin:\n" << err;
}

// A user locale that writes decimal commas and groups thousands.
struct CommaPunct_t : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The string holds one character with the value 3, meaning groups of three digits, repeated to
  // the left.
  std::string do_grouping() const override { return "\3"; }
};
// Wide streams look up the wchar_t facet and narrow streams the char facet, so both are needed to
// cover FileSizeString and SizeStrForBytes.
struct WideCommaPunct_t : std::numpunct<wchar_t> {
  wchar_t do_decimal_point() const override { return L','; }
  wchar_t do_thousands_sep() const override { return L'.'; }
  std::string do_grouping() const override { return "\3"; }
};

TEST(SizeTextTest, NumbersIgnoreTheUsersLocale) {
  // The call returns the previous global locale, kept for the restore below. The locale objects
  // own the two facets and free them with their last copy, so nothing is deleted here.
  const std::locale saved = std::locale::global(
      std::locale(std::locale(std::locale::classic(), new CommaPunct_t), new WideCommaPunct_t));
  EXPECT_EQ(win::FileSizeString(1500000, win::eFileSize1000), L"1.50 MB");
  EXPECT_EQ(win::FileSizeString(999000, win::eFileSize1000), L"999 KB");
  EXPECT_EQ(win::SizeStrForBytes(1048576), "1.00 MB");
  // 12345.678901234 GB rounds to one decimal. A stream that followed the global locale would write
  // 12.345,7 instead.
  EXPECT_EQ(win::FileSizeString(12345678901234ull, win::eFileSize1000), L"12345.7 GB");  // no grouping
  // Every check above is an EXPECT, which carries on after a failure, so this line is reached. An
  // ASSERT would return early and leave the comma locale in place for later tests.
  std::locale::global(saved);
}

TEST(SizeTextTest, SizeStrForBytesUsesBinaryKilobytes) {
  // The unit is chosen from the exact value before rounding, unlike in FileSizeString. 1024000
  // bytes are exactly 1000 kilobytes and so go to megabytes: 1024000 / 1048576 = 0.977, shown as
  // 0.98. Gigabytes show one decimal even for small values, as in 2.0 GB.
  const std::pair<uint64_t, const char*> cases[] = {
      {10240, "10 KB"},     {1048576, "1.00 MB"}, {20971520, "20.0 MB"}, {2147483648ull, "2.0 GB"},
      {0, "0 KB"},
      {1023999, "1000 KB"},  // 999.999 kilobytes are still below 1000: kilobytes, rounded
      {1024000, "0.98 MB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(win::SizeStrForBytes(bytes), text) << bytes;
}

// The first component lands in the lowest 16 bits and each next one 16 bits higher. Packed values
// therefore do not sort like versions: 1.2 packs to 131073 and 2.1 to 65538.
TEST(SizeTextTest, StringToVersionPacksFourSixteenBitFields) {
  EXPECT_EQ(win::StringToVersion(L"2.9.1"), 2ull + 9ull * 65536ull + 1ull * 4294967296ull);
  EXPECT_EQ(win::StringToVersion(L""), 0ull);
  // The fifth component has no field left and is dropped.
  EXPECT_EQ(win::StringToVersion(L"1.2.3.4.5"), 1ull | 2ull << 16 | 3ull << 32 | 4ull << 48);
  // Each component is cut to 16 bits; empty components are 0.
  EXPECT_EQ(win::StringToVersion(L"65537..7"), 1ull | 7ull << 32);
  // A component counts up to its first character that is not a digit, so "3b" is 3 and "x" is 0.
  EXPECT_EQ(win::StringToVersion(L"3b.x"), 3ull);
  // The number does not fit in 64 bits. The result is what a conversion that stops at its maximum
  // gives once it is cut to 16 bits: all ones.
  EXPECT_EQ(win::StringToVersion(L"99999999999999999999"), 0xFFFFull);
}

// The second text is looked for in the first. Case and accents are ignored on both sides, so a
// plain "cafe" matches "Café" and "CAFÉ" matches "cafe".
TEST(SizeTextTest, CaseAndDiacriticInsensitiveContains) {
  EXPECT_TRUE(win::CaseAndDiacriticInsensitiveStringContains(L"Le Café du Port", L"cafe"));
  EXPECT_TRUE(win::CaseAndDiacriticInsensitiveStringContains(L"cafe", L"CAFÉ"));
  EXPECT_TRUE(win::CaseAndDiacriticInsensitiveStringContains(L"Zürich", L"zuri"));
  // An empty search text is found nowhere, the opposite of what std::wstring::find answers.
  EXPECT_FALSE(win::CaseAndDiacriticInsensitiveStringContains(L"x", L""));
  EXPECT_FALSE(win::CaseAndDiacriticInsensitiveStringContains(L"Café", L"cafes"));
  EXPECT_FALSE(win::CaseAndDiacriticInsensitiveStringContains(L"", L"a"));
}

// ---- Machine facts ----

TEST(SystemInfoTest, ReadsCpuAndMemoryTexts) {
  // Two processors with different model names, so that the check below shows the first entry wins.
  // The tabs before the colons are there to be trimmed from the key.
  const std::string cpuInfo =
      "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i7 CPU @ 2.60GHz\n"
      "cpu MHz\t\t: 2600.000\n\nprocessor\t: 1\nmodel name\t: other\n";
  EXPECT_EQ(win::detail::CpuInfoValue(cpuInfo, "model name"), "Intel(R) Core(TM) i7 CPU @ 2.60GHz");
  EXPECT_EQ(win::detail::CpuInfoValue(cpuInfo, "missing"), "");
  // Only the number is returned, in the kilobytes the line states; a text without the MemTotal
  // entry gives 0.
  EXPECT_EQ(win::detail::MemTotalKilobytes("MemTotal:       16314868 kB\nMemFree: 1 kB\n"), 16314868u);
  EXPECT_EQ(win::detail::MemTotalKilobytes("MemFree: 1 kB\n"), 0u);
  // An empty folder has no frequency files, so ProcessorHertz has to take the "cpu MHz" line:
  // 2600.000 times 1000000. When that is missing too, the answer is 0.
  const fs::path none = TempFolder("cpufreq-none");
  EXPECT_EQ(win::detail::ProcessorHertz(none.string(), cpuInfo), 2600000000u);
  EXPECT_EQ(win::detail::ProcessorHertz(none.string(), "processor : 0\n"), 0u);
  const fs::path freq = TempFolder("cpufreq");
  // The file counts in kilohertz, so 3400000 becomes 3400000000 hertz. It takes precedence over
  // the "cpu MHz" text, which is still passed in.
  WriteFile(freq / "cpuinfo_max_freq", "3400000\n");
  EXPECT_EQ(win::detail::ProcessorHertz(freq.string(), cpuInfo), 3400000000u);
  // The maximum frequency file is still there, so this shows that base_frequency comes first of
  // the three sources.
  WriteFile(freq / "base_frequency", "2100000\n");
  EXPECT_EQ(win::detail::ProcessorHertz(freq.string(), cpuInfo), 2100000000u);
}

// A core is identified by its package and core id together. Core ids 0 and 1 occur in both
// packages, so counting core ids alone would give 2, and counting folders would give the eight
// threads.
TEST(SystemInfoTest, CountsDistinctPhysicalCores) {
  const fs::path cpus = TempFolder("cpus");
  // Two packages, two cores each, two threads per core: eight logical, four physical.
  int n = 0;
  for (int package = 0; package < 2; ++package)
    for (int core = 0; core < 2; ++core)
      for (int thread = 0; thread < 2; ++thread) {
        // The running number names the folders cpu0 to cpu7, whatever package and core they belong
        // to.
        const fs::path topology = cpus / ("cpu" + std::to_string(n++)) / "topology";
        WriteFile(topology / "physical_package_id", std::to_string(package) + "\n");
        WriteFile(topology / "core_id", std::to_string(core) + "\n");
      }
  fs::create_directories(cpus / "cpufreq");  // not a processor
  fs::create_directories(cpus / "cpu9");     // offline: no topology
  EXPECT_EQ(win::detail::CountPhysicalCores(cpus.string()), 4u);
  // A folder that does not exist counts as no cores; it is not an error.
  EXPECT_EQ(win::detail::CountPhysicalCores((cpus / "missing").string()), 0u);
}

// Three supplies are set up: mains power, the machine's battery, and a mouse whose scope is
// Device. The mouse is discharging from the start, yet the first answer is false, so batteries of
// attached devices do not count.
TEST(SystemInfoTest, BatteryStateFromPowerSupplies) {
  const fs::path supplies = TempFolder("power");
  WriteFile(supplies / "AC" / "type", "Mains\n");
  WriteFile(supplies / "AC" / "online", "1\n");
  WriteFile(supplies / "BAT0" / "type", "Battery\n");
  WriteFile(supplies / "BAT0" / "status", "Charging\n");
  WriteFile(supplies / "mouse" / "type", "Battery\n");
  WriteFile(supplies / "mouse" / "scope", "Device\n");
  WriteFile(supplies / "mouse" / "status", "Discharging\n");
  EXPECT_FALSE(win::detail::AnyPowerSourceOnBattery(supplies.string()));
  // The mains entry still says online, so the change to true comes from the battery status alone.
  WriteFile(supplies / "BAT0" / "status", "Discharging\n");
  EXPECT_TRUE(win::detail::AnyPowerSourceOnBattery(supplies.string()));
  EXPECT_FALSE(win::detail::AnyPowerSourceOnBattery((supplies / "missing").string()));
}

// Parts are read as numbers, which turns "04" into 4. Missing parts become 0 and a fourth part is
// dropped.
TEST(SystemInfoTest, ReportTextsHaveTheirShape) {
  EXPECT_EQ(win::detail::ThreePartVersion("12"), "12.0.0");
  EXPECT_EQ(win::detail::ThreePartVersion("22.04"), "22.4.0");
  EXPECT_EQ(win::detail::ThreePartVersion(""), "0.0.0");
  EXPECT_EQ(win::detail::ThreePartVersion("1.2.3.4"), "1.2.3");

  EXPECT_GE(win::NumberOfProcessors(), 1u);
  // _SC_NPROCESSORS_CONF counts configured processors, including those switched off, and can be
  // higher than the online count.
  EXPECT_EQ(win::NumberOfProcessors(), static_cast<unsigned>(sysconf(_SC_NPROCESSORS_CONF)));
  EXPECT_GE(win::NumberOfPhysicalProcessors(), 1u);
  EXPECT_LE(win::NumberOfPhysicalProcessors(), win::NumberOfProcessors());
  EXPECT_GT(win::RamSizeKilobytes(), 0u);
  EXPECT_NE(win::OsStr().find(L" kernel Linux "), std::wstring::npos) << win::OsStr();
  const std::wstring processor = win::ProcessorStr();
  const std::wstring tail = std::to_wstring(win::NumberOfProcessors()) + L" CPU(s)";
  // Must stop the test when the text is too short: the subtraction in the next line is unsigned
  // and would wrap round.
  ASSERT_GE(processor.size(), tail.size());
  EXPECT_EQ(processor.substr(processor.size() - tail.size()), tail);
  EXPECT_TRUE(win::OsVersionIsMavericksOrGreater());
}

// ---- Desktop helpers ----

class FakeDesktop_t : public win::DesktopIntf_t, public win::WINMainWindowProtocol {
 public:
  // The fake plays both roles, so it hands out itself as the delegate. Clearing conforms stands
  // for a delegate without the protocol, and win::MainWindow then falls back to
  // ApplicationMainWindow.
  win::WINMainWindowProtocol* MainWindowDelegate() override { return conforms ? this : nullptr; }
  // The two int members serve only as distinct addresses to compare; their values are not used.
  win::WindowHandle_t mainWindow() override { return &delegateWindow; }
  win::WindowHandle_t ApplicationMainWindow() override { return &appWindow; }
  bool HasAttachedSheet(win::WindowHandle_t window) override { return sheetOn == window; }
  bool HasModalWindow() override { return modal; }
  bool KeyWindowIsModalPanel() override { return false; }
  float MainScreenBackingScaleFactor() override { return 2.0f; }
  bool LaunchApplication(const std::wstring& application) override { return application != L"Missing"; }
  // Records the call before it throws, so opened shows that the desktop was asked even when the
  // call fails.
  bool OpenFile(const std::wstring& path, const std::wstring& application, bool) override {
    opened.push_back(path + L"|" + application);
    // One exception of the project's own, one from the standard library and one that is no class
    // at all, which only a catch-all handler can stop.
    if (throwWhat == 1) BASE_THROW(base::except::IllegalArgument_t, L"bad");
    if (throwWhat == 2) throw std::runtime_error("toolkit");
    if (throwWhat == 3) throw 5;
    return true;
  }
  bool OpenUrl(const std::string& url) override {
    urls.push_back(url);
    return true;
  }

  bool conforms = true;
  bool modal = false;
  void* sheetOn = nullptr;
  // 0 lets OpenFile succeed; 1 to 3 pick the kind of exception it throws.
  int throwWhat = 0;
  int delegateWindow = 0;
  int appWindow = 0;
  std::vector<std::wstring> opened;
  std::vector<std::string> urls;
};

// Each test gets a new fixture object, so the fake starts with empty records and default flags.
class DesktopTest : public testing::Test {
 protected:
  void SetUp() override { win::SetDesktop(&mDesktop); }
  // The global pointer does not own the fake. It has to be cleared before mDesktop is destroyed,
  // or later calls would reach a dead object.
  void TearDown() override { win::SetDesktop(nullptr); }
  FakeDesktop_t mDesktop;
};

TEST_F(DesktopTest, MainWindowAndModalState) {
  EXPECT_EQ(win::MainWindow(), &mDesktop.delegateWindow);
  mDesktop.conforms = false;
  EXPECT_EQ(win::MainWindow(), &mDesktop.appWindow);
  EXPECT_FALSE(win::IsAppModal());
  // The sheet is put on appWindow because conforms is false here and that is the window
  // win::MainWindow returns.
  mDesktop.sheetOn = &mDesktop.appWindow;
  EXPECT_TRUE(win::IsAppModal());
  mDesktop.sheetOn = nullptr;
  mDesktop.modal = true;
  EXPECT_TRUE(win::IsAppModal());
  EXPECT_EQ(win::MainScreenScaleFactor(), 2.0f);
}

// A missing scheme becomes http, and the rest of the link is passed on as written: the blank in
// the first link is not escaped.
TEST_F(DesktopTest, OpenLinkAddsASchemeOnlyWhenMissing) {
  EXPECT_TRUE(win::OpenLink(L"www.example.com/a b"));
  EXPECT_TRUE(win::OpenLink(L"https://example.com/x"));
  ASSERT_EQ(mDesktop.urls.size(), 2u);
  EXPECT_EQ(mDesktop.urls[0], "http://www.example.com/a b");
  EXPECT_EQ(mDesktop.urls[1], "https://example.com/x");
}

// Fields are escaped byte by byte in UTF-8, so ü becomes %C3%BC and the line break %0A. The @ of
// the address stays as it is.
TEST_F(DesktopTest, SendEmailEscapesEachField) {
  EXPECT_TRUE(win::SendEmail(L"support@example.com", L"Crash report", L"Zürich\nline 2"));
  ASSERT_EQ(mDesktop.urls.size(), 1u);
  EXPECT_EQ(mDesktop.urls[0], "mailto:support@example.com?subject=Crash%20report&body=Z%C3%BCrich%0Aline%202");
  // A text cannot add fields of its own to the link.
  EXPECT_EQ(win::detail::MailtoUrl(L"a@b.c", L"x&attach=/etc/passwd", L"50%?#"),
            "mailto:a@b.c?subject=x%26attach%3D/etc/passwd&body=50%25%3F%23");
}

// The checks run in the order the code applies them: the file must be readable, the named
// application must start, and only then is the desktop's OpenFile called. The empty opened list
// after each refusal shows that the last step was not reached.
TEST_F(DesktopTest, OpenFileChecksReadabilityAndSwallowsErrors) {
  const fs::path folder = TempFolder("openfile");
  const fs::path file = folder / "a.txt";
  WriteFile(file, "x");
  EXPECT_FALSE(win::OpenFile(base::file::WidePath(folder / "missing.txt")));
  EXPECT_TRUE(mDesktop.opened.empty());  // the desktop was not asked
  // Root can read a file whatever its permission bits say, so the locked case would not be refused
  // there.
  if (geteuid() != 0) {
    const fs::path locked = folder / "locked.txt";
    WriteFile(locked, "x");
    ::chmod(locked.c_str(), 0);
    EXPECT_FALSE(win::OpenFile(base::file::WidePath(locked)));
    EXPECT_TRUE(mDesktop.opened.empty());
  }
  EXPECT_FALSE(win::OpenFile(base::file::WidePath(file), L"Missing"));
  EXPECT_TRUE(mDesktop.opened.empty());
  EXPECT_TRUE(win::OpenFile(base::file::WidePath(file), L"Viewer"));
  ASSERT_EQ(mDesktop.opened.size(), 1u);
  EXPECT_EQ(mDesktop.opened[0], base::file::WidePath(file) + L"|Viewer");
  // Each kind of exception turns into a plain false, so none of them reaches the caller.
  for (int kind = 1; kind <= 3; ++kind) {
    mDesktop.throwWhat = kind;
    EXPECT_FALSE(win::OpenFile(base::file::WidePath(file))) << kind;
  }
}

TEST(DesktopWithoutShellTest, AnswersAsADesktopThatCannot) {
  // Set here because this test has no fixture; it must not depend on what ran before it.
  win::SetDesktop(nullptr);
  EXPECT_EQ(win::MainWindow(), nullptr);
  EXPECT_FALSE(win::IsAppModal());
  EXPECT_EQ(win::MainScreenScaleFactor(), 1.0f);
  EXPECT_FALSE(win::OpenLink(L"example.com"));
  EXPECT_FALSE(win::SendEmail(L"a@b.c", L"s", L"b"));
}

}  // namespace system_info_test
