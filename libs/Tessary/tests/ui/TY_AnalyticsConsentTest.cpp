// The consent question and the updater's missing-program alert as a user sees them
// (offscreen): the alert's title, buttons and the linked privacy text, what each answer
// stores; the download link of the updater's alert.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <memory>
#include <string>

#include "BASE_System.h"
#include "TLX_AlertDriver.h"
#include "TY_AnalyticsReporter.h"
#include "TY_WebFetcherLauncher.h"
#include "USG_AppAnalyticsReg.h"
#include "WIN_RegKey.h"
#include "WIN_RegValue.h"
#include "WIN_ResourceString.h"

namespace ty_analytics_consent_test {

// The rich text of the named label in the message box on screen, taken as the box shows.
struct Accessory_t {
  // Stays empty when no box came up or the box has no label of that name, so the text checks made
  // on it then fail.
  std::string html;
};
// Returns at once. The timer fires from the event loop that runs while the alert is up, so call
// this before the code that shows the alert. The callback shares ownership of `seen` but keeps
// only the pointer `name`, which must outlive the timer; string literals do.
void NoteAccessory(const char* name, std::shared_ptr<Accessory_t> seen) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, seen, name] {
    if (QMessageBox* box = tlx::test::VisibleMessageBox()) {
      if (auto* label = box->findChild<QLabel*>(name)) seen->html = label->text().toStdString();
      // The timer is deleted later because this code runs inside its own timeout signal; deleting
      // it here would destroy the running callback.
      poll->stop();
      poll->deleteLater();
    }
  });
  // The label has to be read while the box is still up, that is, before the alert driver's answer
  // closes it, hence the short interval.
  poll->start(2);
}

std::wstring Usg(const wchar_t* key) { return win::ResourceString(L"usg", key); }

TEST(TyAnalyticsConsent, TheAlertAndWhatItsAnswersStore) {
  // A decline asks the maker's permission: the update service is a closed port here.
  win::reg_detail::Stored_t<std::wstring>::Write(win::SettingsKey(), L"UpdateWebServer", L"127.0.0.1");
  win::reg_detail::Stored_t<unsigned int>::Write(win::SettingsKey(), L"UpdateServerPort", 9u);
  // Kept so that the stored consent can be put back after the loop.
  const bool before = usg::AppAnalyticsReg().Get();
  const std::wstring product = base::system::AppMetaData().ProductName();
  for (const int button : {0, 1}) {
    // Starts from the opposite of what the answer should store. Button 0 (allow) begins with false
    // and must end with true; button 1 begins with true and must end with false. An alert that
    // stores nothing fails in both passes.
    usg::AppAnalyticsReg().Set(button == 1);
    auto seen = std::make_shared<tlx::test::SeenAlert_t>();
    auto accessory = std::make_shared<Accessory_t>();
    // Both watchers are armed before the alert is asked for, since the results are checked as soon
    // as that call returns.
    NoteAccessory("TYAnalyticsConsentText", accessory);
    tlx::test::AnswerNextAlert(seen, button);
    TYAnalyticsReporter::sharedInstance().displayNonBetaOptMessage();
    ASSERT_TRUE(seen->seen);
    EXPECT_EQ(seen->message, win::ResourceString(L"usg", L"IDS_USG_PERMISSTITLE", "", 0, product));
    EXPECT_EQ(seen->buttons, (std::vector<std::wstring>{Usg(L"IDS_USG_ALLOW"), Usg(L"IDS_USG_DONTALLOW")}));
    EXPECT_EQ(seen->icon, QMessageBox::Warning);
    // The privacy text is the link, blue and underlined, inside the body.
    const std::string link = QString::fromStdWString(Usg(L"IDS_USG_2")).toHtmlEscaped().toStdString();
    // Escaped the way it stands inside the href attribute, so an address with an ampersand still
    // matches the label's HTML.
    const std::string url = QString::fromStdWString(usg::LocalizedPrivacyPolicyUrl()).toHtmlEscaped().toStdString();
    EXPECT_NE(accessory->html.find("<a href=\"" + url + "\""), std::string::npos) << accessory->html << " / " << url;
    EXPECT_NE(accessory->html.find("text-decoration:underline"), std::string::npos);
    EXPECT_NE(accessory->html.find("color:#0000ff"), std::string::npos);
    EXPECT_NE(accessory->html.find(">" + link + "</a>"), std::string::npos);
    EXPECT_EQ(usg::AppAnalyticsReg().Get(), button == 0);
  }
  usg::AppAnalyticsReg().Set(before);
  win::SettingsKey().Delete(L"UpdateWebServer");
  win::SettingsKey().Delete(L"UpdateServerPort");
}

TEST(TyWebFetcherLauncherAlert, AMissingUpdaterLinksItsDownloadPage) {
  // A path where no program exists brings up the missing-updater alert.
  win::reg_detail::Stored_t<std::wstring>::Write(win::SettingsKey(), TYWebFetcherLauncher::cUpdaterPathSetting,
                                                 L"/nonexistent/webfetcher");
  // The ampersand in the address tests the escaping: `a=1&b=2` has to appear as `a=1&amp;b=2` in
  // the link's HTML.
  win::reg_detail::Stored_t<std::wstring>::Write(win::SettingsKey(), TYWebFetcherLauncher::cUpdaterDownloadSetting,
                                                 L"https://downloads.example/updater?a=1&b=2");
  auto seen = std::make_shared<tlx::test::SeenAlert_t>();
  auto accessory = std::make_shared<Accessory_t>();
  NoteAccessory("TYWebFetcherDownloadLink", accessory);
  tlx::test::AnswerNextAlert(seen, 0);
  TYWebFetcherLauncher::startWebFetcherForUnitId(42);
  ASSERT_TRUE(seen->seen);
  EXPECT_EQ(seen->message, win::ResourceString(L"Tessy", L"your_mac_doesnt_have_webfetcher_installed"));
  EXPECT_EQ(seen->informative,
            win::ResourceString(L"Tessy", L"webfetcher_is_required_to_update_your_device_software_to_a_newer_version"));
  // Compares the whole label, so extra styling or text around the link fails here, unlike the
  // consent test, which looks for fragments.
  EXPECT_EQ(accessory->html, "<a href=\"https://downloads.example/updater?a=1&amp;b=2\">" +
                                 QString::fromStdWString(win::ResourceString(
                                     L"Tessy", L"click_here_and_download_webfetcher_for_mac"))
                                     .toHtmlEscaped()
                                     .toStdString() +
                                 "</a>");
  // These settings are stored, so they would otherwise reach later tests that start the updater.
  win::SettingsKey().Delete(TYWebFetcherLauncher::cUpdaterPathSetting);
  win::SettingsKey().Delete(TYWebFetcherLauncher::cUpdaterDownloadSetting);
}

}  // namespace ty_analytics_consent_test
