// The YouTube page's additions over the native form: the byte rules of the tags and their
// bubble, the category menu fetched once per run, the default tags, the privacy texts, the
// video's id in the project, the finish page's link and the usage rows.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "AK_Popover.h"
#include "CW_UploadPageFakes.h"
#include "CW_YouTubeUploadViewController.h"

namespace cw_youtube_upload_page_test {

using namespace cw_upload_page_fakes;

// YouTube's service as the test says it answers; records the category fetches.
class ScriptedYouTubeService : public YouTubeUploadServiceInterface {
 public:
  using CategoriesHandler_t =
      std::function<void(const std::optional<std::vector<VideoCategory_t>>&, UploadError_t)>;
  // The pointer is only kept: nothing in this class calls the delegate, so upload results reach
  // the page when a test calls its methods directly.
  void setDelegate(UploadServiceDelegate* d) override { delegate = d; }
  // Sign-in is recorded but never completes: loggedIn stays as it was, and a test that needs a
  // signed-in user sets it itself.
  void authenticateForWindow(QWidget* window) override { signInWindows.push_back(window); }
  void releaseAuthentication() override { loggedIn = false; }
  bool isLoggedIn() override { return loggedIn; }
  // The handler runs before this call returns, with a name and no error, so no test has to wait
  // for it.
  void fetchUserNameWithHandler(UserNameHandler_t handler) override { handler(std::wstring(L"rider@example.com"), nullptr); }
  bool isUploadInProgress() override { return false; }
  void uploadFileAtUrl(const std::string& url) override { uploads.push_back(url); }
  void movieRestrictionsWithCompletionHandler(MovieRestrictionsHandler_t handler) override { handler({}); }
  void cancelUpload() override {}
  // Three tags in this order fill the privacy menu, which the reset test reads back as public,
  // unlisted and private.
  std::vector<PrivacyTag_t> privacyTags() override { return {0, 1, 2}; }
  // The handler is stored and not answered, so the test chooses the moment and the outcome of each
  // fetch. The vector's size tells how many fetches were made, and fetches[n] answers fetch n,
  // counted from zero.
  void fetchCategoriesWithHandler(CategoriesHandler_t handler) override { fetches.push_back(std::move(handler)); }

  UploadServiceDelegate* delegate = nullptr;
  bool loggedIn = false;
  std::vector<QWidget*> signInWindows;
  std::vector<std::string> uploads;
  std::vector<CategoriesHandler_t> fetches;
};

class YouTubePageTest : public UploadPageFixture<YouTubeUploadViewController, ScriptedYouTubeService> {
 protected:
  YouTubePageTest() : UploadPageFixture(app::kSharingServiceYouTube) {}

  // Verifies with a valid title and the given tags; answers the result and the bubble's text.
  std::pair<bool, std::wstring> Verify(const std::wstring& tags) {
    // The title has to pass here, because a refused title ends the check without any tags message,
    // as AnInvalidTitleOrDescriptionShowsNoTagsMessage shows.
    page->settingsInputTitleField()->setText(QStringLiteral("Ride"));
    page->settingsYouTubeInputTagsField()->setText(QString::fromStdWString(tags));
    // Emptied first, so that an accepted text gives back an empty message and not the one left by
    // the previous case.
    page->tagsErrorTextField()->clear();
    const bool valid = page->verifyAllFields();
    return {valid, W(page->tagsErrorTextField()->text())};
  }
};

}  // namespace cw_youtube_upload_page_test

using namespace cw_youtube_upload_page_test;

TEST_F(YouTubePageTest, TheTagsRulesCountBytesAndNameOnlyTheFirstFailingTag) {
  const std::wstring tooLong = Text("a_tag_is_too_long");
  const std::wstring tooShort = Text("tags_character_min_limit", L"2");
  const std::wstring whole = Text("tags_cannot_be_too_long_or_have_one_of_these_characters", L"<>");
  // 25 tags of 20 letters and their separators: over 500 bytes, each tag fine.
  std::wstring big;
  // Each round adds 22 one-byte characters, 550 in all. The letters alone make exactly 500, so it
  // is the separators that take the text over.
  for (int i = 0; i < 25; ++i) big += std::wstring(20, L'x') + L", ";
  struct Case_t {
    std::wstring tags;
    bool valid;
    std::wstring message;
  };
  // The cases come in pairs around each limit. Eleven euro signs are only 11 characters but 33
  // bytes, so a check that counted characters would wrongly accept them. The two lists that start
  // with "ok" hold the same faulty tags in opposite order, and the message follows whichever comes
  // first. An empty text is valid: tags are optional.
  const std::vector<Case_t> cases = {
      {std::wstring(30, L'a'), true, L""},
      {std::wstring(31, L'a'), false, tooLong},
      {std::wstring(10, L'\u20ac'), true, L""},  // three bytes each: 30
      {std::wstring(11, L'\u20ac'), false, tooLong},
      {L"a", false, tooShort},
      {L"ab", true, L""},
      {L"\u00e9", true, L""},  // one letter of two bytes
      {L"", true, L""},
      {L"Talvex KAVO", true, L""},
      {L"ok, a, " + std::wstring(31, L'b'), false, tooShort},
      {L"ok, " + std::wstring(31, L'b') + L", a", false, tooLong},
      {L"ab<cd", false, whole},
      {L"ab>, c", false, tooShort},  // the tag's message replaces the whole-text one
      {big, false, whole},
  };
  for (const Case_t& c : cases) {
    // Adds the tags of the current case to any failure message, since all cases share the same
    // expectations.
    SCOPED_TRACE(base::string::ToUtf8(c.tags));
    const auto [valid, message] = Verify(c.tags);
    EXPECT_EQ(valid, c.valid);
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(page->tagsError, !c.valid);
    // Verify clears the bubble's text but not this flag, so it is lowered here; a raised flag in
    // the next case is then that case's own.
    page->tagsError = false;
  }
}

TEST_F(YouTubePageTest, AnInvalidTitleOrDescriptionShowsNoTagsMessage) {
  // One letter is too short to be a tag, so this text would be refused by itself. The empty
  // messages below therefore show that the tags go unreported while an earlier field is at fault.
  page->settingsYouTubeInputTagsField()->setText(QStringLiteral("a"));
  page->settingsInputTitleField()->setText(QString());
  EXPECT_FALSE(page->verifyAllFields());
  EXPECT_TRUE(page->tagsErrorTextField()->text().isEmpty());
  // With the title mended, the angle brackets in the description are the only fault ahead of the
  // tags.
  page->settingsInputTitleField()->setText(QStringLiteral("Ride"));
  page->settingsInputDescriptionView()->setPlainText(QStringLiteral("<b>"));
  EXPECT_FALSE(page->verifyAllFields());
  EXPECT_TRUE(page->tagsErrorTextField()->text().isEmpty());
  EXPECT_FALSE(page->tagsError);
}

TEST_F(YouTubePageTest, TheTagsBubbleShowsLaterAndClosesOnceTheWholeTextIsAcceptable) {
  host.mainWindow.show();
  EXPECT_FALSE(Verify(L"ab<").first);
  // The check returns before the bubble is up, so the next line waits for it instead of asking
  // once.
  EXPECT_FALSE(page->tagsErrorPopover().isShown());
  EXPECT_TRUE(tlx::test::WaitFor([&] { return page->tagsErrorPopover().isShown(); }));
  // Still invalid: the bubble stays.
  page->controlTextDidChange(page->settingsYouTubeInputTagsField());
  EXPECT_TRUE(page->tagsErrorPopover().isShown());
  // The test passes the edit on by calling controlTextDidChange itself. With "ab" the text is
  // acceptable, and that one call both closes the bubble and lowers the flag.
  page->settingsYouTubeInputTagsField()->setText(QStringLiteral("ab"));
  page->controlTextDidChange(page->settingsYouTubeInputTagsField());
  EXPECT_FALSE(page->tagsErrorPopover().isShown());
  EXPECT_FALSE(page->tagsError);
}

TEST_F(YouTubePageTest, TheCategoryMenuIsFetchedOncePerRunWhileSignedIn) {
  QComboBox* menu = page->settingsYouTubeCategoryPopup();
  // The menu stays disabled until a fetch has been answered, whether with a list or with an error.
  EXPECT_FALSE(menu->isEnabled());
  // Signed out: no fetch.
  page->shareProject(project);
  EXPECT_TRUE(service->fetches.empty());
  // With nothing selected the category is an empty string.
  EXPECT_EQ(page->fileCategory(), "");

  service->loggedIn = true;
  page->shareProject(project);
  // An ASSERT, because the following lines index into fetches and must not run if the entry is
  // missing.
  ASSERT_EQ(service->fetches.size(), 1u);
  // A failed fetch leaves the menu empty and enabled; the next share fetches again.
  auto failure = std::make_shared<ak::Error_t>();
  failure->code = 1;
  service->fetches[0](std::nullopt, failure);
  EXPECT_EQ(menu->count(), 0);
  EXPECT_TRUE(menu->isEnabled());
  page->shareProject(project);
  ASSERT_EQ(service->fetches.size(), 2u);
  // Each category pairs a name with an id. The menu shows the name while fileCategory gives the
  // id, so choosing "Sports" yields "17".
  service->fetches[1](std::vector<VideoCategory_t>{{L"Autos", "2"}, {L"Sports", "17"}}, nullptr);
  ASSERT_EQ(menu->count(), 2);
  EXPECT_EQ(W(menu->itemText(1)), L"Sports");
  menu->setCurrentIndex(1);
  EXPECT_EQ(page->fileCategory(), "17");
  page->shareProject(project);
  // A third share while signed in adds no fetch: once a list has arrived it is kept.
  EXPECT_EQ(service->fetches.size(), 2u);
}

TEST_F(YouTubePageTest, ResetPrivacyAndTheFieldsTheServiceReads) {
  page->settingsYouTubeInputTagsField()->setText(QStringLiteral("x, y"));
  EXPECT_EQ(page->fileTags(), L"x, y");
  // The reset overwrites what the user typed with the default tags; it does not merely empty the
  // field.
  page->resetFields();
  EXPECT_EQ(page->fileTags(), L"Talvex KAVO");
  QComboBox* privacy = page->settingsPrivacyPopup();
  ASSERT_EQ(privacy->count(), 3);
  EXPECT_EQ(W(privacy->itemText(0)), Text("status_public"));
  EXPECT_EQ(W(privacy->itemText(1)), Text("status_unlisted"));
  EXPECT_EQ(W(privacy->itemText(2)), Text("status_private"));
  // A tag outside the service's 0 to 2 gives an empty text.
  EXPECT_EQ(page->localizedStringForPrivacyTag(3), L"");
  EXPECT_EQ(W(page->settingsYouTubeTagField()->text()), Text("tags"));
  EXPECT_EQ(W(page->settingsYouTubeCategoryField()->text()), Text("category"));
  EXPECT_EQ(page->settingsYouTubeView()->parentWidget(), page->settingsContainerView());
}

TEST_F(YouTubePageTest, ASuccessKeepsTheIdInTheSavedProjectAndLinksToTheVideo) {
  ShareAndUpload();
  // The scripted service only records the upload, so the test reports its completion to the page
  // itself.
  page->uploadCompleteWithVideoId(std::string("abc123"));
  EXPECT_EQ(project->youTubeId(), std::optional<std::wstring>(L"abc123"));
  // Reading the project's file back proves that the id was written to disk and not just set on the
  // object in memory.
  EXPECT_NE(ReadFile(ToUtf8(project->infoPath())).find("abc123"), std::string::npos);
  page->finishAltButtonClicked(page->finishAltButton());
  EXPECT_EQ(host.openedUrls, std::vector<std::string>{"http://youtu.be/abc123"});
  ASSERT_EQ(usage.rows.size(), 1u);
  EXPECT_EQ(usage.rows[0].first, L"youtube_upload_success");
  // A success row carries no detail; a failure row does, as the last test shows.
  EXPECT_EQ(usage.rows[0].second, std::nullopt);
}

TEST_F(YouTubePageTest, ASuccessWithoutAnIdLinksToTheUsersVideos) {
  ShareAndUpload();
  // Without an id there is no address for the single video, so the button falls back to the user's
  // list of videos.
  page->uploadCompleteWithVideoId(std::nullopt);
  page->finishAltButtonClicked(page->finishAltButton());
  EXPECT_EQ(host.openedUrls, std::vector<std::string>{"http://www.youtube.com/my_videos"});
}

TEST_F(YouTubePageTest, AFailureWithoutAnErrorObjectRecordsTheFixedDetail) {
  ShareAndUpload();
  // The page has to accept a null error: it still records one failure row, with a fixed detail in
  // place of the error's own text.
  page->uploadFailedWithError(nullptr);
  ASSERT_EQ(usage.rows.size(), 1u);
  EXPECT_EQ(usage.rows[0].first, L"youtube_upload_failure");
  EXPECT_EQ(usage.rows[0].second, std::optional<std::wstring>(L"Unknownd error. No error object."));
}
