// The user's consent settings, the privacy statement's address and the maker's permission
// asked of the update service on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "USG_AppAnalyticsReg.h"
#include "USG_TestSupport.h"
#include "UPD_Settings.h"
#include "WIN_Language.h"

namespace usg_app_analytics_reg_test {

using usgtest::UpdateService_t;

base::system::AppMetaData_t Program(const std::wstring& partNumber) {
  base::system::AppMetaData_t::Source_t source;
  source.productName = L"Clipwright";
  source.internalName = L"Clipwright";
  source.versionText = L"2.5.1.7";
  source.partNumber = partNumber;
  return base::system::AppMetaData_t(source);
}

class AnalyticsPermission : public ::testing::Test {
 protected:
  void SetUp() override { usg::detail::ForgetAnalyticsDecision(); }
  void TearDown() override { usg::detail::ForgetAnalyticsDecision(); }
  usgtest::FakeClock_t mClock;
};

TEST_F(AnalyticsPermission, TheDerivedPartNumberIsAskedOnceAndItsAnswerHoldsForTheRun) {
  UpdateService_t service(usgtest::PermissionAnswer("A06-B1234-00", 0));
  usg::AppUsageReportController_t controller(Program(L"006-B1234-00"));
  EXPECT_EQ(controller.PartNumber(), L"A06-B1234-00");
  ASSERT_TRUE(usgtest::WaitFor([&] { return !controller.IsRetrieving(); }));
  EXPECT_TRUE(controller.AllowAppAnalytics());
  EXPECT_EQ(controller.GetUpdateListSize(), 0);
  ASSERT_EQ(service.RequestCount(), 1u);
  const std::string document = service.FirstDocument();
  for (const char* part : {"<PartNumber>A06-B1234-00</PartNumber>", "<VersionMajor>2</VersionMajor>",
                           "<VersionMinor>5</VersionMinor>", "<BuildMajor>1</BuildMajor>",
                           "<BuildMinor>7</BuildMinor>", "<BuildType>Release</BuildType>", "<LanguageID>0</LanguageID>"}) {
    EXPECT_NE(document.find(part), std::string::npos) << part << " in " << document;
  }
  // Decided: later calls touch neither the network nor the clock.
  EXPECT_TRUE(controller.AllowAppAnalytics());
  EXPECT_EQ(service.RequestCount(), 1u);
  EXPECT_EQ(mClock.Sleeps(), 0);
}

TEST_F(AnalyticsPermission, AnswersOfTheService) {
  struct Case_t {
    const char* what;
    std::string answer;
    int status;
    bool allowed;
    int listSize;
  };
  // The Responses document with its Response elements doubled, or with none.
  const std::string one = usgtest::PermissionAnswer("A06-B1234-00", 0);
  const size_t first = one.find("<Response>");
  const size_t last = one.find("</Responses>");
  const std::string response = one.substr(first, last - first);
  const std::string none = one.substr(0, first) + one.substr(last);
  const std::string two = one.substr(0, first) + response + response + one.substr(last);
  const std::vector<Case_t> cases = {
      {"no update file", usgtest::PermissionAnswer("A06-B1234-00", 0), 200, true, 0},
      {"no Response", none, 200, false, 1},
      {"two Responses", two, 200, false, 1},
      {"one update file", usgtest::PermissionAnswer("A06-B1234-00", 1), 200, false, 1},
      {"an answer for another part number", usgtest::PermissionAnswer("A06-B9999-00", 0), 200, false, 1},
      {"a refused request", "400 Bad Request", 200, false, 1},
      {"no document", "<html>busy</html>", 200, false, 1},
      {"a server error", "", 500, false, 1},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.what);
    usg::detail::ForgetAnalyticsDecision();
    UpdateService_t service(c.answer, c.status);
    usg::AppUsageReportController_t controller(L"A06-B1234-00");
    ASSERT_TRUE(usgtest::WaitFor([&] { return !controller.IsRetrieving(); }));
    EXPECT_EQ(controller.AllowAppAnalytics(), c.allowed);
    EXPECT_EQ(controller.GetUpdateListSize(), c.listSize);
  }
}

TEST_F(AnalyticsPermission, OfflineForbidsForTheRunAndTheNextRunAsksAgain) {
  {
    // Nothing listens on the configured port.
    usg::AppUsageReportController_t controller(L"A06-B1234-00");
    ASSERT_TRUE(usgtest::WaitFor([&] { return !controller.IsRetrieving(); }));
    EXPECT_FALSE(controller.AllowAppAnalytics());
    UpdateService_t service(usgtest::PermissionAnswer("A06-B1234-00", 0));
    usg::AppUsageReportController_t later(L"A06-B1234-00");
    ASSERT_TRUE(usgtest::WaitFor([&] { return !later.IsRetrieving(); }));
    EXPECT_FALSE(later.AllowAppAnalytics());  // the run's decision holds
  }
  usg::detail::ForgetAnalyticsDecision();  // the next run
  UpdateService_t service(usgtest::PermissionAnswer("A06-B1234-00", 0));
  usg::AppUsageReportController_t controller(L"A06-B1234-00");
  EXPECT_TRUE(controller.AllowAppAnalytics());
  EXPECT_EQ(service.RequestCount(), 1u);
}

TEST_F(AnalyticsPermission, ARetrievalStillRunningAfterTenSecondsForbidsForTheRun) {
  UpdateService_t service(usgtest::PermissionAnswer("A06-B1234-00", 0));
  service.Hold();
  mClock.SetAdvancing(true);
  usg::AppUsageReportController_t controller(L"A06-B1234-00");
  EXPECT_FALSE(controller.AllowAppAnalytics());
  EXPECT_EQ(mClock.Sleeps(), 200);  // every 50 ms for 10 seconds
  EXPECT_DOUBLE_EQ(mClock.Seconds(), 10.0);
  EXPECT_FALSE(controller.AllowAppAnalytics());
  EXPECT_EQ(mClock.Sleeps(), 200);
  // The permitting answer arrives afterwards: the run's answer stays no.
  service.Release();
  ASSERT_TRUE(usgtest::WaitFor([&] { return !controller.IsRetrieving(); }));
  EXPECT_EQ(controller.GetUpdateListSize(), 0);
  EXPECT_FALSE(controller.AllowAppAnalytics());
  usg::AppUsageReportController_t another(L"A06-B1234-00");
  EXPECT_FALSE(another.AllowAppAnalytics());
  // Its own retrieval ends within the test, answered by this test's service.
  ASSERT_TRUE(usgtest::WaitFor([&] { return !another.IsRetrieving(); }));
}

// The service of a child process that ends while its retrieval waits: it lives through the
// exit.
UpdateService_t* gLateService = nullptr;

// In a child process: a retrieval waits for the service, and the process ends; the service
// answers as the exit begins. Ends the process with 0, or with the failed step's number.
void EndWhileARetrievalWaits() {
  // Runs last at exit, once the exit has destroyed the static objects made below: keeps the
  // process alive long enough for a retrieval thread that goes on to read them.
  std::atexit([] { std::this_thread::sleep_for(std::chrono::milliseconds(500)); });
  gLateService = new UpdateService_t(usgtest::PermissionAnswer("A06-B1234-00", 0));
  {
    // A whole retrieval first makes what reading an answer uses.
    usg::AppUsageReportController_t first(L"A06-B1234-00");
    if (!usgtest::WaitFor([&] { return !first.IsRetrieving(); })) std::_Exit(2);
    if (first.GetUpdateListSize() != 0) std::_Exit(3);
  }
  gLateService->Hold();
  // Like the program's controller: made once, destroyed at exit.
  static usg::AppUsageReportController_t waiting(L"A06-B1234-00");
  if (!usgtest::WaitFor([] { return gLateService->RequestCount() == 2; })) std::_Exit(4);
  // Registered last, so the first thing the exit runs: the answer comes as the exit begins.
  std::atexit([] { gLateService->Release(); });
  std::exit(0);
}

// The sanitizer ends the child with an error when the retrieval thread reads what the exit
// has destroyed.
TEST(AnalyticsPermissionDeathTest, ARetrievalStillWaitingWhenTheProcessEndsReadsNothingTheExitDestroys) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(EndWhileARetrievalWaits(), ::testing::ExitedWithCode(0), "");
}

TEST(AnalyticsSettings, EachStoresItsDefaultWhenFirstUsed) {
  // Must make the settings objects of its process: CTest runs it alone in a process of its
  // own (ALONE in the library's CMakeLists.txt); in company it skips.
  if (::testing::UnitTest::GetInstance()->test_to_run_count() != 1) GTEST_SKIP();
  for (const wchar_t* name : {L"AllowAppAnalytics", L"AppAnalyticsPrompt", L"AppAnalyticsAppVersion"})
    win::SettingsKey().Delete(name);
  win::SharedSettingsKey().Delete(L"AppAnalyticsMuid");
  EXPECT_FALSE(usg::AppAnalyticsReg().Get());
  EXPECT_TRUE(usg::AppAnalyticsPromptUser().Get());
  EXPECT_EQ(usg::AppAnalyticsAppVersion().Get(), L"");
  EXPECT_EQ(usg::AppAnalyticsMuidReg().Get(), L"");
  // Stored, as another reader of the settings store sees them.
  EXPECT_EQ(win::ConstRegValue_t<bool>(win::SettingsKey(), L"AllowAppAnalytics").TryGet(true), false);
  EXPECT_EQ(win::ConstRegValue_t<bool>(win::SettingsKey(), L"AppAnalyticsPrompt").TryGet(false), true);
  EXPECT_TRUE(win::ConstRegValue_t<std::wstring>(win::SettingsKey(), L"AppAnalyticsAppVersion").IsSet());
  EXPECT_TRUE(win::ConstRegValue_t<std::wstring>(win::SharedSettingsKey(), L"AppAnalyticsMuid").IsSet());
  // The user's answer is stored, and removed again.
  usg::AppAnalyticsReg().Set(true);
  EXPECT_EQ(win::ConstRegValue_t<bool>(win::SettingsKey(), L"AllowAppAnalytics").TryGet(false), true);
  usg::DeleteAnalyticsKey();
  EXPECT_FALSE(win::SettingsKey().ValueExists(L"AllowAppAnalytics"));
  EXPECT_EQ(usg::AnalyticsKey().Path(), win::SettingsKey().Path() + L"\\Analytics");
}

TEST(AnalyticsSettings, ThePrivacyStatementIsAddressedOverHttpsOnTheConfiguredHost) {
  win::reg_detail::Stored_t<std::wstring>::Write(win::SettingsKey(), L"UpdateWebServer", L"www.example.test");
  const std::wstring url = usg::LocalizedPrivacyPolicyUrl();
  win::reg_detail::Stored_t<std::wstring>::Write(win::SettingsKey(), L"UpdateWebServer", L"127.0.0.1");
  EXPECT_EQ(url, L"https://www.example.test/talvex/cms/lang/" + win::AppWinDotNetLangID() +
                     L"/site/products/home/products-and-applications-privacy-statement");
  EXPECT_EQ(win::AppWinDotNetLangID(), L"en");  // the test environment's language
}

}  // namespace usg_app_analytics_reg_test
