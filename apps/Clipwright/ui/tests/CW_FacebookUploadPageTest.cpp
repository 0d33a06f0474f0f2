// The Facebook page's additions over the native form: the permission check before a share
// made while signed in, the privacy texts and finish picture, the message of a success
// without an id, the video's id in the project, the finish page's link and the usage rows.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "CW_FacebookUploadViewController.h"
#include "CW_UploadPageFakes.h"

namespace cw_facebook_upload_page_test {

using namespace cw_upload_page_fakes;

// Facebook's service as the test says it answers; records the permission checks.
class ScriptedFacebookService : public FacebookUploadServiceInterface {
 public:
  // Only stores the pointer. The tests below report an upload's end by calling the page's own
  // methods directly.
  void setDelegate(UploadServiceDelegate* d) override { delegate = d; }
  // Records the window and stops there: loggedIn stays false and no delegate is told, so a share
  // that needs a sign-in stays pending and its test can look at the state in between.
  void authenticateForWindow(QWidget* window) override { signInWindows.push_back(window); }
  void releaseAuthentication() override {
    // Clears loggedIn as well as counting, so a page that asks isLoggedIn after the release finds
    // itself signed out. The failed permission test depends on this to reach the sign-in within
    // the same share.
    ++releases;
    loggedIn = false;
  }
  bool isLoggedIn() override { return loggedIn; }
  // Answers before the call returns, so no event loop has to turn for the name to arrive.
  void fetchUserNameWithHandler(UserNameHandler_t handler) override { handler(std::wstring(L"Rider"), nullptr); }
  bool isUploadInProgress() override { return false; }
  void uploadFileAtUrl(const std::string& url) override { uploads.push_back(url); }
  void movieRestrictionsWithCompletionHandler(MovieRestrictionsHandler_t handler) override {
    // The count shows that a share got as far as asking for the movie restrictions. The answer
    // given is empty.
    ++restrictionQueries;
    handler({});
  }
  void cancelUpload() override {}
  // The order matters: the privacy menu is expected to list public, friends and only me for 0, 3
  // and 2. Tag 1 is left out on purpose of that test, which asks for its text separately.
  std::vector<PrivacyTag_t> privacyTags() override { return {0, 3, 2}; }
  void checkRequiredPermissionsWithCompletionHandler(std::function<void(bool)> handler) override {
    // The handler runs inside the call with the scripted answer, so both the granted and the
    // refused path are finished when shareProject returns.
    ++checks;
    handler(granted);
  }

  UploadServiceDelegate* delegate = nullptr;
  bool loggedIn = false;
  // Granted unless a test says otherwise, so only the refusal test has to set it.
  bool granted = true;
  int releases = 0, checks = 0, restrictionQueries = 0;
  std::vector<QWidget*> signInWindows;
  std::vector<std::string> uploads;
};

class FacebookPageTest : public UploadPageFixture<FacebookUploadViewController, ScriptedFacebookService> {
 protected:
  FacebookPageTest() : UploadPageFixture(app::kSharingServiceFacebook) {}
};

}  // namespace cw_facebook_upload_page_test

using namespace cw_facebook_upload_page_test;

// With nobody signed in there are no permissions to ask about, so the check must be skipped, and
// the exporter must stay unprepared until the sign-in has an answer.
TEST_F(FacebookPageTest, SharingSignedOutRunsNoPermissionCheckAndSignsInFirst) {
  page->shareProject(project);
  EXPECT_EQ(service->checks, 0);
  EXPECT_EQ(service->signInWindows.size(), 1u);
  EXPECT_FALSE(exporter.prepared);
}

TEST_F(FacebookPageTest, SufficientPermissionsGoStraightOnToTheExportStage) {
  service->loggedIn = true;
  page->shareProject(project);
  EXPECT_EQ(service->checks, 1);
  // A granted check must leave the sign-in alone: no release and no sign-in window, only the
  // restrictions query and then the export.
  EXPECT_EQ(service->releases, 0);
  EXPECT_TRUE(service->signInWindows.empty());
  EXPECT_EQ(service->restrictionQueries, 1);
  EXPECT_TRUE(exporter.prepared);
}

TEST_F(FacebookPageTest, AFailedPermissionCheckSignsOutAndTheShareGoesThroughTheSignIn) {
  service->loggedIn = true;
  service->granted = false;
  page->shareProject(project);
  EXPECT_EQ(service->checks, 1);
  // One release and one sign-in window together show the path: the refusal drops the old sign-in
  // and the same share asks for a new one, with no second check and no error shown to the user.
  EXPECT_EQ(service->releases, 1);
  EXPECT_EQ(service->signInWindows.size(), 1u);
  EXPECT_FALSE(exporter.prepared);
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(FacebookPageTest, PrivacyMenuFinishPictureAndPanel) {
  QComboBox* menu = page->settingsPrivacyPopup();
  ASSERT_EQ(menu->count(), 3);
  EXPECT_EQ(W(menu->itemText(0)), Text("status_public"));
  EXPECT_EQ(W(menu->itemText(1)), Text("status_friends"));
  EXPECT_EQ(W(menu->itemText(2)), Text("status_only_me"));
  // A tag without a text of its own gives an empty string, not a neighbouring tag's text.
  EXPECT_EQ(page->localizedStringForPrivacyTag(1), L"");
  EXPECT_FALSE(page->finishImageView()->pixmap().isNull());
  EXPECT_EQ(page->settingsFacebookView()->parentWidget(), page->settingsContainerView());
}

TEST_F(FacebookPageTest, ASuccessKeepsTheIdInTheSavedProjectAndLinksToTheVideo) {
  ShareAndUpload();
  page->uploadCompleteWithVideoId(std::string("10150"));
  EXPECT_EQ(project->facebookId(), std::optional<std::wstring>(L"10150"));
  // Reads the file back from disk, since the id in the project object alone would not prove that
  // the project was saved.
  EXPECT_NE(ReadFile(ToUtf8(project->infoPath())).find("10150"), std::string::npos);
  EXPECT_NE(W(page->finishMessageField()->text()), Text("facebook_missing_videoid_message_status"));
  page->finishAltButtonClicked(page->finishAltButton());
  // The link is the site's address followed by the id, here 10150.
  EXPECT_EQ(host.openedUrls, std::vector<std::string>{"http://www.facebook.com/10150"});
  ASSERT_EQ(usage.rows.size(), 1u);
  EXPECT_EQ(usage.rows[0].first, L"facebook_upload_success");
}

TEST_F(FacebookPageTest, ASuccessWithoutAnIdSaysSoAndLinksToTheSite) {
  ShareAndUpload();
  page->uploadCompleteWithVideoId(std::nullopt);
  EXPECT_EQ(W(page->finishMessageField()->text()), Text("facebook_missing_videoid_message_status"));
  // The id stays unset, not set to an empty string, so the project does not claim to have a video.
  EXPECT_EQ(project->facebookId(), std::nullopt);
  page->finishAltButtonClicked(page->finishAltButton());
  // Without an id the button still works and opens the bare site address.
  EXPECT_EQ(host.openedUrls, std::vector<std::string>{"http://www.facebook.com"});
}

TEST_F(FacebookPageTest, AFailureWithoutAnErrorObjectRecordsTheFixedDetail) {
  ShareAndUpload();
  // A null error is valid input here: the page must still record one failure row, with a fixed
  // detail in place of the error's own text.
  page->uploadFailedWithError(nullptr);
  ASSERT_EQ(usage.rows.size(), 1u);
  EXPECT_EQ(usage.rows[0].first, L"facebook_upload_failure");
  EXPECT_EQ(usage.rows[0].second, std::optional<std::wstring>(L"Unknownd error. No error object."));
}
