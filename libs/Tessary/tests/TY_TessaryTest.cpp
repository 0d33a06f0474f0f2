// The support library's helpers that the camera pages use.
#include <gtest/gtest.h>

#include <cstdio>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "TY_AppUsageDBManager.h"
#include "TY_AppUsageUtility.h"
#include "TY_SandboxBookmarks.h"
#include "TY_WebFetcherLauncher.h"
#include "USG_DevicesInfoData.h"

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

TEST(TyWebFetcherLauncher, TheUpdaterIsNotInstalled) {
  // No user interface in this process: the alert is logged with its texts (on the console).
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  TYWebFetcherLauncher::startWebFetcherForUnitId(3456789012u);
  const std::string alert = testing::internal::GetCapturedStdout();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("3456789012"), std::string::npos) << log;
  EXPECT_NE(alert.find("\"The device updater is not installed.\""), std::string::npos) << alert;
}

}  // namespace ty_tessarytest
