// The settings form of the native upload sites: the byte-exact checks of title and
// description against each site's limits, the error bubbles while typing and half a
// second after the upload button, the upload button's way to the export, the privacy menu,
// the reset, the progress answers, and the page factory's refusals.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextCursor>
#include <QPushButton>
#include <chrono>
#include <map>

#include "AK_Error.h"
#include "AK_Popover.h"
#include "BASE_String.h"
#include "BASE_Utf.h"
#include "CW_ExportUploadNavViewController.h"
#include "CW_Spin.h"
#include "CW_NativeUploadViewController.h"
#include "FND_RunLoop.h"
#include "PROJECT_ProjectInfo.h"
#include "TLX_Application.h"

namespace cw_native_upload_form_test {

// Resolves a key of the Clipwright string table and turns the UTF-8 result into a QString, so
// expectations compare against the table's own wording and not against literals copied into the
// tests.
QString Text(const char* key) {
  return QString::fromStdString(base::string::Resource("Clipwright", key, __FILE__, __LINE__));
}

// Answers the page with a fixed window and a switchable connection, and keeps the errors it is
// handed. The page receives a plain pointer to it, so a test has to declare the host before its
// pages; the host is then destroyed after them.
class FakeHost : public UploadPageHostIntf_t {
 public:
  QWidget* window() override { return &mainWindow; }
  bool isConnectedToInternet() override { return connected; }
  void displayError(const ak::Error_t& error) override { errors.push_back(error); }
  void setTopView(QWidget*, const std::wstring&) override {}
  void popPage() override {}
  void setAppIsModal(bool) override {}
  void didUpdateProjectInfo(const std::shared_ptr<ProjectInfo>&) override {}
  AppDelegateTermination* termination() override { return nullptr; }
  void requestQuit() override {}
  void showAlert(const std::shared_ptr<ak::Alert_t>&, std::function<void(long)>) override {}
  void chooseMovieSavePath(const std::wstring&, std::function<void(const std::optional<std::string>&)>) override {}
  void openUrl(const std::string&) override {}
  void revealFile(const std::string&) override {}

  // The address of this widget is what a sign-in must be given as its parent window.
  QWidget mainWindow;
  bool connected = true;
  std::vector<ak::Error_t> errors;
};

// Plays the site's side without a network: state is set by the test, and calls that matter are
// counted or recorded. It never reports back to a delegate, so whatever the page starts here stays
// pending until the test acts.
class FakeService : public virtual NativeUploadServiceInterface {
 public:
  // In the initializer the outer name is the member and the inner one the parameter, so the
  // argument is moved into the member despite the shared name.
  explicit FakeService(std::vector<PrivacyTag_t> tags) : tags(std::move(tags)) {}
  void setDelegate(UploadServiceDelegate*) override {}
  // Recording the window without answering leaves the sign-in unfinished, which lets a test look
  // at the page while it waits.
  void authenticateForWindow(QWidget* window) override { signInWindows.push_back(window); }
  void releaseAuthentication() override {}
  bool isLoggedIn() override { return loggedIn; }
  void fetchUserNameWithHandler(UserNameHandler_t) override {}
  bool isUploadInProgress() override { return false; }
  void uploadFileAtUrl(const std::string&) override {}
  void movieRestrictionsWithCompletionHandler(MovieRestrictionsHandler_t) override {}
  void cancelUpload() override { ++cancels; }
  std::vector<PrivacyTag_t> privacyTags() override {
    // The count tells a menu built once from one that was rebuilt with the same content.
    ++privacyTagCalls;
    return tags;
  }

  std::vector<PrivacyTag_t> tags;
  // Read afresh on every isLoggedIn call, so a test can sign the user in or out between two
  // presses of the upload button.
  bool loggedIn = true;
  std::vector<QWidget*> signInWindows;
  int cancels = 0;
  int privacyTagCalls = 0;
};

// A site page over the form: words the privacy levels and counts the exports it starts.
class TestPage : public NativeUploadViewController {
 public:
  // The type picks the site whose limits and name the form uses. The default tags are deliberately
  // not in numeric order, so a sorted menu would differ from the service's list.
  TestPage(SharingServiceType type, FakeHost& host, std::vector<PrivacyTag_t> tags = {0, 3, 2})
      : NativeUploadViewController(CreateUploadViewControllerData(type), nullptr, &host) {
    auto service = std::make_unique<FakeService>(std::move(tags));
    // The pointer has to be taken before the move, since the unique pointer is empty afterwards.
    // It stays usable as long as the page keeps this service.
    fake = service.get();
    setUploadService(std::move(service));
  }
  std::wstring localizedStringForPrivacyTag(PrivacyTag_t tag) override {
    // The words are the key names themselves, not translated text, so the menu can be compared
    // with literals. A tag missing from the map makes at() throw std::out_of_range, so tags given
    // to a page must be 0, 2 or 3 if their text is going to be asked for.
    static const std::map<PrivacyTag_t, const char*> keys = {
        {0, "status_vimeo_anyone"}, {3, "status_vimeo_only_people_i_follow"}, {2, "status_vimeo_only_me"}};
    return base::string::FromUtf8(keys.at(tag));
  }
  std::wstring localizedStringForMovieRestrictionKey(const std::string&, uint64_t) override { return {}; }
  // Ends the upload button's path here: a press that passes the checks shows up as one more
  // export, and no movie is written.
  void startExport() override { ++exports; }
  void authenticationSuccess() override {}
  void authenticationFailedWithError(UploadError_t) override {}
  void uploadCompleteWithVideoId(const std::optional<std::string>&) override {}
  void uploadFailedWithError(UploadError_t) override {}
  void uploadCanceled() override {}

  FakeService* fake = nullptr;
  int exports = 0;
};

// Serves Qt's event queue and the application's own run loop in turn, because timers and callbacks
// may sit in either. A duration of zero or less returns without serving them.
void RunMainLoopFor(std::chrono::milliseconds duration) {
  const auto end = fnd::RunLoopClock_t::now() + duration;
  while (fnd::RunLoopClock_t::now() < end) {
    QApplication::processEvents();
    // The wait ends at the deadline or after 10 ms, whichever comes first, so Qt's queue gets its
    // turn often and the last round does not overshoot by a full slice.
    fnd::RunLoop_t::Main().RunOnce(std::min(end, fnd::RunLoopClock_t::now() + std::chrono::milliseconds(10)));
  }
}

// Types the text into the widget as key presses, as the user would.
void Type(QWidget* widget, const QString& text) {
  // Each character becomes one press with key code 0, so the widget goes by the event's text. No
  // release events follow.
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    // sendEvent delivers at once and does not take ownership, so the event may live on the stack
    // and the page has already reacted when Type returns.
    QApplication::sendEvent(widget, &press);
  }
}

// Replaces the whole title through code. Unlike Type, this does not make the page check the title
// again, which the bubble tests rely on to set up a text that disagrees with the bubble.
void SetTitle(TestPage& page, const std::wstring& title) {
  page.settingsInputTitleField()->setText(QString::fromStdWString(title));
}

// Replaces the whole description and leaves the caret at the start of the new text, so a test that
// types afterwards has to move it first.
void SetDescription(TestPage& page, const std::wstring& description) {
  page.settingsInputDescriptionView()->setPlainText(QString::fromStdWString(description));
}

}  // namespace cw_native_upload_form_test

using namespace cw_native_upload_form_test;

// Calls the two validity checks directly, without the upload button, and walks both sides of each
// boundary: the title ends at 100 bytes for YouTube and Facebook and at 128 for Vimeo, the
// description at 500 for YouTube and 5000 for Vimeo.
TEST(NativeUploadFormTest, TitlesAndDescriptionsAreMeasuredInBytesAgainstEachSitesLimits) {
  FakeHost host;
  TestPage youTube(app::kSharingServiceYouTube, host);
  TestPage facebook(app::kSharingServiceFacebook, host);
  TestPage vimeo(app::kSharingServiceVimeo, host);
  // 40 characters of three UTF-8 bytes each: 120 bytes.
  const std::wstring threeByteTitle(40, L'\u20ac');
  // One title with the verdict expected from each of the three pages.
  struct Case_t {
    std::wstring title;
    bool youTube, facebook, vimeo;
  };
  // The 40 euro signs are what separates bytes from characters: 40 characters would pass
  // everywhere, but 120 bytes is past 100 and still under 128, so Vimeo alone accepts them. The
  // last two rows are short, so their refusal by YouTube comes from the angle bracket and not from
  // the length.
  const std::vector<Case_t> titles = {
      {std::wstring(100, L'a'), true, true, true},
      {std::wstring(101, L'a'), false, false, true},
      {threeByteTitle, false, false, true},
      {std::wstring(128, L'a'), false, false, true},
      {std::wstring(129, L'a'), false, false, false},
      {L"a<b", false, true, true},
      {L"a>b", false, true, true},
  };
  for (const Case_t& c : titles) {
    // Names the row in a failure message, as the expectations below are shared by all rows.
    SCOPED_TRACE(base::string::ToUtf8(c.title));
    // The first element spells out std::pair because the list's element type is deduced from it;
    // the braces that follow are then converted to that type.
    for (auto [page, expected] : {std::pair{&youTube, c.youTube}, {&facebook, c.facebook}, {&vimeo, c.vimeo}}) {
      SetTitle(*page, c.title);
      // The check writes the text on failure and leaves it alone on success, so a message left by
      // the previous row would make a valid title look refused.
      page->titleErrorTextField()->clear();
      EXPECT_EQ(page->isTitleFieldValid(), expected);
      // A failed title says why; a valid one leaves the bubble's text as it was.
      EXPECT_EQ(page->titleErrorTextField()->text(),
                expected ? QString() : Text("youtube_title_validation_error"));
    }
  }

  // An empty title is refused too, but with a message of its own, whereas the empty description
  // below is valid.
  SetTitle(youTube, L"");
  EXPECT_FALSE(youTube.isTitleFieldValid());
  EXPECT_EQ(youTube.titleErrorTextField()->text(), Text("youtube_no_title_validation_error"));

  SetDescription(youTube, L"");
  EXPECT_TRUE(youTube.isDescriptionFieldValid());
  SetDescription(youTube, std::wstring(500, L'd'));
  EXPECT_TRUE(youTube.isDescriptionFieldValid());
  SetDescription(youTube, std::wstring(501, L'd'));
  EXPECT_FALSE(youTube.isDescriptionFieldValid());
  EXPECT_EQ(youTube.descriptionErrorTextField()->text(), Text("youtube_description_validation_error"));
  // Five bytes are far below the limit, so the bracket alone causes the refusal; Vimeo takes the
  // same text.
  SetDescription(youTube, L"x > y");
  EXPECT_FALSE(youTube.isDescriptionFieldValid());
  SetDescription(vimeo, L"x > y");
  EXPECT_TRUE(vimeo.isDescriptionFieldValid());
  SetDescription(vimeo, std::wstring(5000, L'd'));
  EXPECT_TRUE(vimeo.isDescriptionFieldValid());
  // Counted in characters this would be about a third of the limit; counted in bytes it is one
  // past it.
  SetDescription(vimeo, std::wstring(1667, L'\u20ac'));  // 5001 bytes
  EXPECT_FALSE(vimeo.isDescriptionFieldValid());
}

// Follows one press through its two stages: the checks and their flags are done when click()
// returns, while the bubbles wait for a timer that needs the main loop to run.
TEST(NativeUploadFormTest, WithBothFieldsInvalidUploadShowsBothBubblesHalfASecondLaterAndExportsNothing) {
  FakeHost host;
  TestPage page(app::kSharingServiceYouTube, host);
  page.view()->show();
  SetTitle(page, L"");
  SetDescription(page, std::wstring(501, L'd'));
  // Both flags are set as if left over from an earlier upload, so the test can see that a press
  // clears them even when the form is then refused.
  page.uploadSucceeded = true;
  page.userCanceledUpload = true;

  page.settingsUploadButton()->click();
  EXPECT_FALSE(page.uploadSucceeded);
  EXPECT_FALSE(page.userCanceledUpload);
  EXPECT_TRUE(page.titleError);
  EXPECT_TRUE(page.descriptionError);
  EXPECT_FALSE(page.titleErrorPopover().isShown());
  EXPECT_FALSE(page.descriptionErrorPopover().isShown());
  // 350 ms leaves a margin of 150 ms before the half second, so a slow round of the loop does not
  // bring the bubbles up early for this check.
  RunMainLoopFor(std::chrono::milliseconds(350));
  EXPECT_FALSE(page.titleErrorPopover().isShown());
  EXPECT_FALSE(page.descriptionErrorPopover().isShown());
  // Then they come up.
  cw_spin::SpinUntil([&] {
    // Each round has to run the loop itself, since the delay cannot elapse into a shown bubble
    // while the test merely waits.
    RunMainLoopFor(std::chrono::milliseconds(10));
    return page.titleErrorPopover().isShown() && page.descriptionErrorPopover().isShown();
  });
  EXPECT_TRUE(page.titleErrorPopover().isShown());
  EXPECT_TRUE(page.descriptionErrorPopover().isShown());
  EXPECT_EQ(page.exports, 0);
  // No sign-in and no error although the press was handled: the form is checked before the
  // connection and the login are looked at.
  EXPECT_TRUE(page.fake->signInWindows.empty());
  EXPECT_TRUE(host.errors.empty());

  // The next press closes both bubbles before it checks again.
  SetTitle(page, L"Ride");
  SetDescription(page, L"");
  page.settingsUploadButton()->click();
  EXPECT_FALSE(page.titleErrorPopover().isShown());
  EXPECT_FALSE(page.descriptionErrorPopover().isShown());
  EXPECT_EQ(page.exports, 1);
  // Waiting longer than the half second shows that no bubble is still scheduled, neither by this
  // press nor by the first one.
  RunMainLoopFor(std::chrono::milliseconds(600));
  EXPECT_FALSE(page.titleErrorPopover().isShown());
}

// Takes the three outcomes in the order in which the page decides them: no connection gives an
// error, no login starts a sign-in, and with both present the export begins. The same page is
// pressed three times, so the counters add up.
TEST(NativeUploadFormTest, AValidFormExportsWhenOnlineAndSignedInElseAlertsOrSignsInFirst) {
  FakeHost host;
  TestPage page(app::kSharingServiceVimeo, host);
  SetTitle(page, L"Ride");

  host.connected = false;
  page.settingsUploadButton()->click();
  // Asserted, not just expected, because the following lines index the first error.
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0].domain, base::string::FromUtf8(cUploadErrorDomain));
  EXPECT_EQ(host.errors[0].code, 400);
  EXPECT_EQ(host.errors[0].localizedDescription,
            base::string::FromUtf8(base::string::Resource("Clipwright", "cannot_upload_to_service", __FILE__,
                                                          __LINE__, "Vimeo")));
  EXPECT_EQ(host.errors[0].localizedFailureReason, Text("there_is_no_network_connection").toStdWString());
  EXPECT_EQ(page.exports, 0);

  host.connected = true;
  // The service does not answer the sign-in, so the page can only note the export as the action to
  // take afterwards; the export count stays at zero.
  page.fake->loggedIn = false;
  page.settingsUploadButton()->click();
  ASSERT_EQ(page.fake->signInWindows.size(), 1u);
  EXPECT_EQ(page.fake->signInWindows[0], &host.mainWindow);
  EXPECT_EQ(page.actionAfterAuth, UploadViewController::eActionStartExport);
  EXPECT_EQ(page.exports, 0);

  // The login is asked for again on this press: the export starts directly and the number of
  // sign-ins stays at one.
  page.fake->loggedIn = true;
  page.settingsUploadButton()->click();
  EXPECT_EQ(page.exports, 1);
  EXPECT_EQ(page.fake->signInWindows.size(), 1u);
}

// Checks while typing have no half-second delay, so no loop is run here; the bubble's state is
// compared right after each key.
TEST(NativeUploadFormTest, TypingAValidTitleClosesItsBubbleAtOnceAndOtherFieldsChangeNothing) {
  FakeHost host;
  TestPage page(app::kSharingServiceYouTube, host);
  QWidget* view = page.view();
  view->show();
  QLineEdit* title = page.settingsInputTitleField();
  SetTitle(page, L"");

  // Typing an invalid title shows its bubble at once, with the caret at the end.
  Type(title, QStringLiteral("a<"));
  EXPECT_TRUE(page.titleErrorPopover().isShown());
  EXPECT_TRUE(page.titleError);
  // Showing the bubble leaves the caret behind the two typed characters, so a further key would
  // append.
  EXPECT_EQ(title->cursorPosition(), 2);
  EXPECT_EQ(page.titleErrorTextField()->text(), Text("youtube_title_validation_error"));

  // Another text field of the window: the title's state does not count.
  QLineEdit other(view);
  // The title is now valid but set through code, so its bubble is out of date on purpose. If the
  // page checked the title for any sender, the next two lines would close it.
  SetTitle(page, L"fine");
  Type(&other, QStringLiteral("x"));
  // Hands the page the foreign field directly, so the result does not depend on whether that field
  // is connected to the page at all.
  page.controlTextDidChange(&other);
  EXPECT_TRUE(page.titleErrorPopover().isShown());
  EXPECT_TRUE(page.titleError);

  // Typing into the title that makes it valid closes the bubble.
  Type(title, QStringLiteral("!"));
  // The title reads "fine!" at this point, and it was the key press in the field itself that
  // triggered the check.
  EXPECT_FALSE(page.titleErrorPopover().isShown());
  EXPECT_FALSE(page.titleError);

  // The description view works the same way for its own bubble.
  page.settingsInputDescriptionView()->clear();
  page.textDidChange(title);
  EXPECT_FALSE(page.descriptionErrorPopover().isShown());
  // A single byte is enough for a refusal here, because YouTube does not accept the bracket in a
  // description either.
  Type(page.settingsInputDescriptionView(), QStringLiteral("<"));
  EXPECT_TRUE(page.descriptionErrorPopover().isShown());
  EXPECT_TRUE(page.descriptionError);
  Type(page.settingsInputDescriptionView(), QStringLiteral("\b"));
  // An empty description is valid, so emptying the view must end with the bubble closed and the
  // flag cleared.
  page.settingsInputDescriptionView()->clear();
  EXPECT_FALSE(page.descriptionErrorPopover().isShown());
  EXPECT_FALSE(page.descriptionError);
}

// The page fills the menu from the service's tags and takes each entry's text from
// localizedStringForPrivacyTag.
TEST(NativeUploadFormTest, ThePrivacyMenuIsTheServicesLevelsInOrderAndIsBuiltOnce) {
  FakeHost host;
  TestPage page(app::kSharingServiceVimeo, host, {0, 3, 2});
  QComboBox* popup = page.settingsPrivacyPopup();
  ASSERT_EQ(popup->count(), 3);
  EXPECT_EQ(popup->itemText(0), "status_vimeo_anyone");
  EXPECT_EQ(popup->itemText(1), "status_vimeo_only_people_i_follow");
  EXPECT_EQ(popup->itemText(2), "status_vimeo_only_me");
  // The entry carries the tag as its data: index 1 holds tag 3, so position and tag must not be
  // mixed up when the choice is read back.
  EXPECT_EQ(popup->itemData(1).toInt(), 3);
  EXPECT_TRUE(popup->isEnabled());
  popup->setCurrentIndex(2);
  EXPECT_EQ(page.filePrivacyTag(), cPrivacyTagPrivate);

  // Changes the service's answer behind a menu that already exists. A rebuild would raise the call
  // count to 2 and ask for the text of tag 1, which the page's map does not have.
  page.fake->tags = {0, 1, 2};
  page.initPrivacyMenu();
  EXPECT_EQ(popup->count(), 3);
  EXPECT_EQ(popup->itemText(1), "status_vimeo_only_people_i_follow");
  EXPECT_EQ(page.fake->privacyTagCalls, 1);
}

// Compares the form before a share, after it, and after a reset.
TEST(NativeUploadFormTest, AShareSetsTheTitleAndAResetOnlyTheDescription) {
  FakeHost host;
  TestPage page(app::kSharingServiceFacebook, host);
  // The default description is in place before a project has been shared.
  EXPECT_EQ(page.fileDescription(), L"#KAVOAdventures");
  EXPECT_EQ(page.settingsTitleField()->text(), Text("title"));
  EXPECT_EQ(page.settingsDescriptionField()->text(), Text("description"));
  EXPECT_EQ(page.settingsVisibilityField()->text(), Text("visibility"));
  EXPECT_EQ(page.settingsUploadButton()->text(), Text("upload"));

  auto project = ProjectInfo::init();
  project->setName(L"Alpine loop");
  page.shareProject(project);
  EXPECT_EQ(page.fileTitle(), L"Alpine loop");
  // Compares the pointers: the page holds the very project it was given, not a copy of it.
  EXPECT_EQ(page.project(), project);

  // The caret of a freshly filled plain text view stands at the start, so without this move the
  // typed words would land in front of the default text.
  page.settingsInputDescriptionView()->moveCursor(QTextCursor::End);
  Type(page.settingsInputDescriptionView(), QStringLiteral(" more"));
  EXPECT_EQ(page.fileDescription(), L"#KAVOAdventures more");
  SetTitle(page, L"Changed");
  // Drops the typed " more" from the description and leaves the title as edited; it does not go
  // back to the project's name.
  page.resetFields();
  EXPECT_EQ(page.fileDescription(), L"#KAVOAdventures");
  EXPECT_EQ(page.fileTitle(), L"Changed");
}

// Drives the page as the service would, through its progress calls, and then goes the other way
// from the cancel button to the service.
TEST(NativeUploadFormTest, ProgressFollowsTheServiceAndCancelReachesIt) {
  FakeHost host;
  TestPage page(app::kSharingServiceVimeo, host);
  QProgressBar* bar = page.navViewController().progressViewIndicator();
  // Counts beyond 32 bits are shown as their fraction.
  const uint64_t total = 6ull << 30;
  // The total is 6442450944 bytes and a quarter of it 1610612736. QProgressBar holds plain ints,
  // so the counts have to be scaled first; a total cut to 32 bits would become 2147483648 and show
  // 0.75 instead of 0.25.
  page.progressUpdateBytesRead(total / 4, total);
  EXPECT_NEAR(double(bar->value()) / bar->maximum(), 0.25, 1e-6);
  page.progressUpdateBytesRead(total, total);
  EXPECT_EQ(bar->value(), bar->maximum());
  // A range from 0 to 0 is how Qt draws a busy bar, hence the maximum of zero.
  page.setProgressIndeterminate(true);
  EXPECT_EQ(bar->maximum(), 0);
  // The positive range has to come back, or later counts could not be shown as a fraction.
  page.setProgressIndeterminate(false);
  EXPECT_GT(bar->maximum(), 0);

  // The press travels from the navigation view's button through the page to cancelUpload, which
  // the fake counts.
  page.navViewController().progressCancelButton()->click();
  EXPECT_EQ(page.fake->cancels, 1);
}

TEST(NativeUploadFormTest, ThePageFactoryRefusesTypesOutsideTheFourSites) {
  FakeHost host;
  // One value lies above the four types and one below, so a check of a single bound would be
  // caught.
  for (SharingServiceType type : {4, -1}) {
    // Capturing must start before the call that logs. GetCapturedStderr ends it again, so each
    // round of the loop needs its own pair.
    testing::internal::CaptureStderr();
    auto page = UploadViewControllerFactory::sharedFactory().createForSharingService(type, nullptr, &host);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(page, nullptr);
    EXPECT_NE(log.find("WARNING createForSharingService:exportViewController: Sharing service type not supported"),
              std::string::npos);
  }
  // Both calls must give the same object; the assertion below adds, at compile time, that nobody
  // can default-construct a second one.
  EXPECT_EQ(&UploadViewControllerFactory::sharedFactory(), &UploadViewControllerFactory::sharedFactory());
  static_assert(!std::is_default_constructible_v<UploadViewControllerFactory>);
}
