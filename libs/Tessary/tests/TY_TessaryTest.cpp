// The support library's helpers that the camera pages use.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <cwctype>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "BASE_Utf.h"
#include "TY_AppUsageDBManager.h"
#include "TY_AppUsageUtility.h"
#include "TY_SandboxBookmarks.h"
#include "TY_WebFetcherLauncher.h"
#include "TLX_TestFolder.h"
#include "USG_AppAnalyticsReg.h"
#include "USG_DevicesInfoData.h"
#include "WIN_RegKey.h"
#include "WIN_RegValue.h"

namespace ty_tessarytest {

// The digest as md5sum computes it from the text's UTF-8 bytes.
std::wstring Md5sum(const std::wstring& text) {
  const std::string command = "printf %s '" + base::string::ToUtf8(text) + "' | md5sum";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  char digits[33] = {};
  if (!pipe || fread(digits, 1, 32, pipe.get()) != 32) return L"";
  return base::string::FromUtf8(digits);
}

TEST(TyAppUsageUtility, Md5OfTheUtf8Bytes) {
  for (const std::wstring text : {L"12345", L"", L"Kamera \u00FC\u20AC"}) {
    const std::wstring expected = Md5sum(text);
    ASSERT_EQ(expected.size(), 32u);
    EXPECT_EQ(TYAppUsageUtility::uuidForString(text, false), expected);
    std::wstring upper = expected;
    for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(c));
    EXPECT_EQ(TYAppUsageUtility::uuidForString(text, true), upper);
  }
  EXPECT_EQ(TYAppUsageUtility::uuidForString(L"12345", false), L"827ccb0eea8a706c4c34a16891f84e7b");
  EXPECT_EQ(TYAppUsageUtility::uuidForString(std::nullopt, false), std::nullopt);
}

struct Rows_t : TYAppUsageDBManager {
  int saveDeviceInfoData(usg::DevicesInfoData_t* row) override {
    ids.push_back(row->device_id);
    return 1;
  }
  std::vector<std::wstring> ids;
};

TEST(TyAppUsageDBManager, WithoutConsentNothingIsStoredAndAnInstalledOneGetsTheRows) {
  testing::internal::CaptureStderr();
  usg::DevicesInfoData_t secret(L"secret-id", std::wstring(L"Cam"), {}, {});
  EXPECT_EQ(TYAppUsageDBManager::sharedInstance().saveDeviceInfoData(&secret), -1);  // no consent in tests
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.find("secret-id"), std::string::npos);
  Rows_t rows;
  TYAppUsageDBManager::setSharedInstance(&rows);
  usg::DevicesInfoData_t a(L"a", {}, {}, {});
  TYAppUsageDBManager::sharedInstance().saveDeviceInfoData(&a);
  TYAppUsageDBManager::setSharedInstance(nullptr);
  usg::DevicesInfoData_t b(L"b", {}, {}, {});
  TYAppUsageDBManager::sharedInstance().saveDeviceInfoData(&b);
  EXPECT_EQ(rows.ids, std::vector<std::wstring>{L"a"});
  TYSandboxBookmarks::sharedBookmarks().refreshBookmarksForDevices();  // no sandbox here: nothing to do
}

// A stand-in updater: waits a little, writes more than a pipe holds to its standard
// output, then records its arguments one a line.
std::filesystem::path StandIn(const std::filesystem::path& folder) {
  const std::filesystem::path script = folder / "webfetcher";
  std::ofstream(script) << "#!/bin/sh\nsleep 0.3\nhead -c 300000 /dev/zero\nfor a in \"$@\"; do echo \"$a\"; done > \""
                        << (folder / "args.tmp").string() << "\"\nmv \"" << (folder / "args.tmp").string() << "\" \""
                        << (folder / "args").string() << "\"\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  return script;
}

std::string ReadWhenThere(const std::filesystem::path& path) {
  for (int i = 0; i < 1000 && !std::filesystem::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// How many processes named `name` this process has started that are still running or that
// no one has reaped yet.
int ChildrenNamed(const std::string& name) {
  int count = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    std::ifstream in(entry.path() / "stat");
    std::string line;
    if (!std::getline(in, line)) continue;
    // "pid (name) state parent ..."
    const size_t open = line.find('(');
    const size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 2 > line.size()) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    long parent = 0;
    if (line.compare(open + 1, close - open - 1, name) == 0 && rest >> state >> parent && parent == getpid()) ++count;
  }
  return count;
}

TEST(TyWebFetcherLauncher, StartsTheInstalledUpdaterWithItsArguments) {
  tlx::test::TempFolder_t folder("tywebfetcher.");
  const std::filesystem::path script = StandIn(folder.Path());
  win::reg_detail::Stored_t<std::wstring>::Write(win::SettingsKey(), TYWebFetcherLauncher::cUpdaterPathSetting,
                                                 base::string::FromUtf8(script.string()));
  for (const bool consent : {true, false}) {
    std::filesystem::remove(folder.Path() / "args");
    usg::AppAnalyticsReg().Set(consent);
    const auto start = std::chrono::steady_clock::now();
    TYWebFetcherLauncher::startWebFetcherForUnitId(18446744073709551615ull);
    // The call does not wait for the updater.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "args"));
    // Its output (more than a pipe holds) goes nowhere that could block it.
    std::string expected = "/analytics\n";
    expected += consent ? "1" : "0";
    expected += "\n/unit\nId=18446744073709551615\n";
    EXPECT_EQ(ReadWhenThere(folder.Path() / "args"), expected);
  }
  usg::AppAnalyticsReg().Set(false);
  win::SettingsKey().Delete(TYWebFetcherLauncher::cUpdaterPathSetting);
  // Each updater that ended was reaped by the launcher's own thread: none is left a zombie.
  for (int i = 0; i < 1000 && ChildrenNamed("webfetcher") > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ChildrenNamed("webfetcher"), 0);
}

TEST(TyWebFetcherLauncher, AMissingUpdaterIsToldWithItsDownloadPage) {
  win::reg_detail::Stored_t<std::wstring>::Write(win::SettingsKey(), TYWebFetcherLauncher::cUpdaterPathSetting,
                                                 L"/nonexistent/webfetcher");
  win::reg_detail::Stored_t<std::wstring>::Write(win::SettingsKey(), TYWebFetcherLauncher::cUpdaterDownloadSetting,
                                                 L"https://downloads.example/updater");
  // No user interface in this process: the alert's texts are logged.
  testing::internal::CaptureStderr();
  TYWebFetcherLauncher::startWebFetcherForUnitId(3456789012u);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("3456789012"), std::string::npos) << log;
  EXPECT_NE(log.find("The Talvex device updater is not installed on this computer."), std::string::npos) << log;
  EXPECT_NE(log.find("Click here to download the device updater. <https://downloads.example/updater>"),
            std::string::npos)
      << log;
  win::SettingsKey().Delete(TYWebFetcherLauncher::cUpdaterPathSetting);
  win::SettingsKey().Delete(TYWebFetcherLauncher::cUpdaterDownloadSetting);
}

}  // namespace ty_tessarytest
