// The preferences page: the map default by locale, the Bing map style, the units, and the
// change of the clip library folder with the move of the movies, its failures and cancels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "CW_PreferencesViewController.h"
#include "FND_RunLoop.h"
#include "FND_UserDefaults.h"
#include "MEASUREMENT_UnitConverter.h"
#include "MEASUREMENT_UserUnits.h"
#include "NOTIFICATION_Center.h"
#include "PROJECT_AppDelegate.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_ClipRecordFiles.h"
#include "PROJECT_RawMovieInfo.h"
#include "TLX_TestFolder.h"

namespace cw_preferences_page_test {

namespace fs = std::filesystem;
using Page_t = PreferencesViewController;

// The program's paths and records are wide strings while the tests build UTF-8 ones, so Narrow and
// Wide convert at each border between them.
std::string Narrow(const std::wstring& text) { return base::string::ToUtf8(text); }
std::wstring Wide(const std::string& text) { return base::string::FromUtf8(text); }
fnd::UserDefaults_t& Defaults() { return fnd::UserDefaults_t::Standard(); }

// Writes every record it is handed, as the program's action manager does, and counts them.
class WritingActionManager_t : public app::ActionManagerIntf_t {
 public:
  // The path is noted before the write, so `written` keeps the order of the calls and holds a
  // record twice if it is handed over twice.
  void didUpdateRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info) override {
    written.push_back(info->infoPath());
    info->serialize();
  }
  // The extra arguments are dropped and the call goes through the short form, so an update by
  // either overload counts as one write.
  void didUpdateRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info, const std::wstring&, const std::wstring&,
                             double, const std::string&) override {
    didUpdateRawMovieInfo(info);
  }
  void didUpdateTitlesForProject(const std::shared_ptr<ProjectInfo>&) override {}
  std::vector<std::wstring> written;
};

// Stands in for the page's owner. The page learns of clips through this list, which Clip() fills,
// so a clip made by Clip() is known to the page without further setup.
class Host_t : public PreferencesHostIntf_t {
 public:
  std::vector<std::wstring> clipRecordPaths() override { return records; }
  std::vector<std::wstring> records;
};

// Counts the posts of a notification while it lives.
class Counter_t {
 public:
  // The handler captures `this`, so a counter must stay where it was built. It sees just the posts
  // made after its construction: build it before the action under test.
  explicit Counter_t(const char* name) {
    notification::DefaultCenter().AddObserver(name, this, [this](const notification::Center_t::InfoPtr_t&) { ++count; });
  }
  // Without the removal the centre would keep a handler that writes to a destroyed counter.
  ~Counter_t() { notification::DefaultCenter().RemoveObserver(this); }
  int count = 0;
};

// The standard defaults are shared by all tests of the process. A setting that a test changes
// belongs in this list, or its value reaches the next test.
const char* const kKeys[] = {"Map", "LibraryPath", "CurrentBingMapType", "ClipwrightInstalledInChina",
                             "AutoUpdate", "ExportOverlays", "DistanceUnits", "ElevationUnits",
                             "TemperatureUnits", "BingMapsKey", "GoogleMapsKey", "BaiduMapsKey"};

class PreferencesPage : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before the library path is stored below, since "LibraryPath" is among the keys
    // removed.
    for (const char* key : kKeys) Defaults().RemoveObject(key);
    // A fixed locale that is not Chinese, so that the map default does not depend on the machine.
    // Tests of other locales set theirs before Open().
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    oldLibrary = folder.Path() / "Old";
    newLibrary = folder.Path() / "New";
    outside = folder.Path() / "Elsewhere";
    fs::create_directories(oldLibrary);
    fs::create_directories(newLibrary);
    fs::create_directories(outside);
    // The text is copied because setenv may invalidate the pointer from getenv. An empty optional
    // means the variable was not set, and TearDown then unsets it instead of leaving it empty.
    if (const char* old = std::getenv("XDG_DATA_HOME")) oldData = old;
    ::setenv("XDG_DATA_HOME", (folder.Path() / "data").c_str(), 1);
    Defaults().SetObject(fnd::PlistValue_t::String(oldLibrary.string()), "LibraryPath");
    records = Narrow(app::AppRawMovieInfosPath());
    // TearDown deletes this folder while its path stays the same for the process, so each test has
    // to make it again.
    fs::create_directories(records);
    app::SetActionManager(&manager);
  }
  void TearDown() override {
    // The page goes first, while the host, the action manager and the units it may use are still
    // in place.
    page.reset();
    // The records folder is the process's (found once, whatever XDG_DATA_HOME says later):
    // the records of this test's movies, gone with its folder, would meet a later test as a
    // library whose videos are all missing.
    std::error_code ignored;
    // The error code form does not throw, so a folder that is already gone cannot stop the rest of
    // the cleanup.
    fs::remove_all(records, ignored);
    // The manager is a member of the fixture and dies with it, so the program must not keep the
    // pointer.
    app::SetActionManager(nullptr);
    measurement::InstallUserUnits(nullptr);
    for (const char* key : kKeys) Defaults().RemoveObject(key);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (oldData) {
      ::setenv("XDG_DATA_HOME", oldData->c_str(), 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
  }

  // A clip record with its movie (of `bytes` bytes) in the old library, or in `base` when given.
  std::wstring Clip(const std::string& name, size_t bytes = 5, const fs::path& base = {}, bool movieThere = true) {
    // Only a `base` given by the caller is put in the record; otherwise the field keeps its
    // default and the movie file goes to the old library. With `movieThere` false the record names
    // a movie that does not exist.
    project_samples::ClipRecordFile_t record;
    record.name = name;
    if (!base.empty()) record.movieBasePath = base.string();
    // The serial grows before its use, so the records of a test are numbered 1, 2, 3 and do not
    // overwrite each other.
    const std::wstring info = Wide(project_samples::WriteClipRecord(records, ++serial, record));
    if (movieThere) {
      std::ofstream movie((base.empty() ? oldLibrary : base) / (name + ".MP4"), std::ios::binary);
      // At most five bytes are really written; a larger size comes from the resize below. For 3 <<
      // 20 the file gets "mmmmm" and is then extended to 3145728 bytes, the rest reading as zeros,
      // so big movies are quick to make.
      movie << std::string(std::min<size_t>(bytes, 5), 'm');
      // The stream is still open when the file is resized by its path, so the buffered bytes are
      // put in the file first.
      movie.flush();
      if (bytes > 5) fs::resize_file((base.empty() ? oldLibrary : base) / (name + ".MP4"), bytes);
    }
    host.records.push_back(info);
    return info;
  }
  std::wstring MoviePath(const std::wstring& info) { return RawMovieInfo::initWithInfoFile(info)->moviePath(); }

  void Open() {
    // On a second call the new page is built before the old one is destroyed, so both exist for a
    // moment. Tests use this to check what a reopened page reads from the settings.
    page = std::make_unique<Page_t>(&host);
    page->view()->resize(600, 400);
  }
  // Runs the event loop until the condition holds or 20 s have passed.
  bool Until(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // Qt's events and the program's main run loop are driven in turn, so work queued on either
      // one gets done. Both waits are a few milliseconds, which brings the condition and the
      // deadline up again soon.
      QApplication::processEvents(QEventLoop::AllEvents, 5);
      fnd::RunLoop_t::Main().RunOnce(fnd::RunLoopTime_t::clock::now() + std::chrono::milliseconds(1));
    }
    return true;
  }
  // An absent setting and an empty one both read as "" here.
  std::string LibrarySetting() { return Defaults().StringForKey("LibraryPath").value_or(""); }

  tlx::test::TempFolder_t folder;
  fs::path oldLibrary, newLibrary, outside;
  std::optional<std::string> oldData;
  std::string records;
  unsigned long serial = 0;
  WritingActionManager_t manager;
  Host_t host;
  // Declared after the host and the manager, so that even without TearDown it is destroyed before
  // them.
  std::unique_ptr<Page_t> page;
};

TEST_F(PreferencesPage, AChineseSystemSelectsBaiduOnceAndKeepsALaterChoice) {
  // Mainland China, and the simplified script paired with Taiwan: both must switch the Chinese
  // features on.
  for (const QLocale& locale : {QLocale(QLocale::Chinese, QLocale::China), QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::Taiwan)}) {
    // The first locale's round leaves a chosen map and the installed flag behind, which would keep
    // Baidu from being selected in the second. The library path of SetUp goes too; nothing in this
    // test needs it.
    for (const char* key : kKeys) Defaults().RemoveObject(key);
    QLocale::setDefault(locale);
    ASSERT_TRUE(Page_t::isChineseSpecificFeatureEnabled()) << locale.name().toStdString();
    // Built before Open() because the change is posted while the page is being opened.
    Counter_t mapChanges(Page_t::cMapPreferenceChanged);
    Open();
    EXPECT_EQ(Page_t::preferredMap(), Page_t::cMapBaidu);
    EXPECT_TRUE(Defaults().BoolForKey("ClipwrightInstalledInChina"));
    EXPECT_EQ(mapChanges.count, 1);
    EXPECT_EQ(page->mMapPopUp->itemText(2), QStringLiteral("Baidu"));
    // The index in the pop-up is also the number of the map. Setting the index and calling the
    // handler stands for the user's choice, here and in the tests below.
    page->mMapPopUp->setCurrentIndex(Page_t::cMapGoogle);
    page->mapChanged();
    // The locale is still Chinese, but the stored Google must win over the default.
    Open();
    EXPECT_EQ(Page_t::preferredMap(), Page_t::cMapGoogle);
    EXPECT_EQ(page->mMapPopUp->currentIndex(), Page_t::cMapGoogle);
    EXPECT_EQ(Page_t::preferredMapURL(), "https://content.talvex.com/desktop-harbinel/clipwright/maps/v7/google/index.html");
  }
}

TEST_F(PreferencesPage, ElsewhereBaiduIsAbsentAndAStoredBaiduBecomesBing) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_FALSE(Page_t::isChineseSpecificFeatureEnabled());
  // 2 is Baidu's number. Outside the Chinese locales the pop-up has two entries, 0 and 1, so the
  // stored value has no entry to show and is replaced, which counts as a change of the map.
  Defaults().SetObject(fnd::PlistValue_t::Integer(2), "Map");
  Counter_t mapChanges(Page_t::cMapPreferenceChanged);
  Open();
  EXPECT_EQ(page->mMapPopUp->findText(QStringLiteral("Baidu")), -1);
  EXPECT_EQ(page->mMapPopUp->count(), 2);
  EXPECT_EQ(Page_t::preferredMap(), Page_t::cMapBing);
  EXPECT_EQ(mapChanges.count, 1);
  EXPECT_FALSE(Defaults().BoolForKey("ClipwrightInstalledInChina"));
  EXPECT_EQ(Page_t::preferredMapURL(), "https://content.talvex.com/desktop-harbinel/clipwright/maps/v7/bing/index.html");
}

// The key of each map provider is entered under the map pop-up: it is kept per provider,
// shown again for the chosen one, an empty field removes it, and each change reloads the map.
TEST_F(PreferencesPage, TheMapKeyIsEnteredUnderTheMapAndKeptPerProvider) {
  Counter_t mapChanges(Page_t::cMapPreferenceChanged);
  Open();
  // Taken after Open(), so that a post made while opening does not disturb the counts below.
  const int before = mapChanges.count;
  ASSERT_NE(page->mMapKeyField, nullptr);
  EXPECT_TRUE(page->mMapKeyField->text().isEmpty());
  // The spaces around the key are trimmed before it is stored.
  page->mMapKeyField->setText(QStringLiteral("  bing-key  "));
  page->mapKeyChanged();
  EXPECT_EQ(Defaults().StringForKey("BingMapsKey").value_or(""), "bing-key");
  EXPECT_EQ(mapChanges.count, before + 1);
  page->mapKeyChanged();  // unchanged: no reload
  EXPECT_EQ(mapChanges.count, before + 1);
  page->mMapPopUp->setCurrentIndex(Page_t::cMapGoogle);
  page->mapChanged();
  // Bing's key is stored, but none for Google yet, so the field must be emptied and not keep the
  // text of the previous provider.
  EXPECT_TRUE(page->mMapKeyField->text().isEmpty());
  page->mMapKeyField->setText(QStringLiteral("google-key"));
  page->mapKeyChanged();
  EXPECT_EQ(Defaults().StringForKey(Page_t::mapKeySetting(Page_t::cMapGoogle)).value_or(""), "google-key");
  page->mMapPopUp->setCurrentIndex(Page_t::cMapBing);
  page->mapChanged();
  EXPECT_EQ(page->mMapKeyField->text(), QStringLiteral("bing-key"));
  page->mMapKeyField->clear();
  page->mapKeyChanged();
  EXPECT_FALSE(Defaults().StringForKey("BingMapsKey").has_value());
  Open();  // a new page shows the chosen provider's key
  EXPECT_TRUE(page->mMapKeyField->text().isEmpty());
}

TEST_F(PreferencesPage, DefaultsAndTheBingMapStyle) {
  Page_t::initDefaults();
  EXPECT_TRUE(Page_t::updateCheckingEnabled());
  EXPECT_FALSE(Page_t::exportOverlaysEnabled());
  // A style shorter than two characters reads as "map". The "é" takes two bytes in UTF-8 but is
  // one character, so a check by bytes would let it through; "ar" has two characters and is kept.
  struct Case_t {
    const char* stored;
    const char* read;
  } cases[] = {{nullptr, "map"}, {"", "map"}, {"a", "map"}, {"é", "map"}, {"ar", "ar"}, {"road", "road"}};
  for (const Case_t& c : cases) {
    if (c.stored) {
      Page_t::setCurrentBingMapType(c.stored);
    } else {
      Defaults().RemoveObject("CurrentBingMapType");
    }
    EXPECT_EQ(Page_t::currentBingMapType(), c.read) << (c.stored ? c.stored : "(none)");
  }
  Open();
  // Both boxes are set to the opposite of the defaults checked above, so the test passes only if
  // the handlers store the new values.
  page->mExportOverlaysCheckbox->setChecked(true);
  page->exportOverlaysChanged();
  page->mAutoUpdatesCheckbox->setChecked(false);
  page->autoUpdatesChanged();
  EXPECT_TRUE(Page_t::exportOverlaysEnabled());
  EXPECT_FALSE(Page_t::updateCheckingEnabled());
}

TEST_F(PreferencesPage, ChoosingMilesPostsTheChangeAndGaugesConvertToMiles) {
  measurement::InstallUserUnits(std::make_shared<measurement::UserUnits_t>(Page_t::unitsStore(), true));
  Open();
  // The unit keys were cleared and the page starts out metric even under the US English locale of
  // SetUp, so choosing miles is a real change.
  EXPECT_EQ(page->mDistancePopUp->currentIndex(), measurement::cDistUnitsMetric);
  EXPECT_EQ(measurement::Units().DistanceConverter()->MajorSuffix(), L"km");
  Counter_t changes(Page_t::cUnitsPreferenceChanged);
  page->mDistancePopUp->setCurrentIndex(measurement::cDistUnitsStatute);
  page->distanceUnitsChanged();
  EXPECT_EQ(changes.count, 1);
  EXPECT_EQ(measurement::Units().DistanceConverter()->MajorSuffix(), L"mi");
  // The converter takes metres per second: 1609.344 m in 3600 s is 0.44704 m/s, one mile per hour.
  // Speed follows the distance units without a choice of its own.
  EXPECT_NEAR(measurement::Units().SpeedConverter()->ValueToMajor(1609.344 / 3600), 1.0, 1e-9);
  EXPECT_EQ(Defaults().IntegerForKey("DistanceUnits"), 0);
  // The next start reads the stored choice, whatever the locale says.
  measurement::InstallUserUnits(std::make_shared<measurement::UserUnits_t>(Page_t::unitsStore(), true));
  EXPECT_EQ(measurement::Units().DistanceConverter()->MajorSuffix(), L"mi");
}

// The path field shortens only the home folder itself to "~": a folder whose path merely holds
// the home folder's text elsewhere is shown as it is.
TEST_F(PreferencesPage, ThePathFieldShortensOnlyTheHomeFolder) {
  const std::string home = (folder.Path() / "al").string();
  std::optional<std::string> oldHome;
  if (const char* old = std::getenv("HOME")) oldHome = old;
  ::setenv("HOME", home.c_str(), 1);
  // With a home of /t/al, /t/alex/Videos shares the first letters but is another folder, and
  // /t/disk/t/al/Videos holds the home path in its middle; both stay whole. The shown path ends
  // with a slash, which the stored one lacks.
  const struct {
    std::string library, shown;
  } cases[] = {
      {home + "/Videos", "~/Videos/"},
      {home, "~/"},
      {home + "ex/Videos", home + "ex/Videos/"},
      {(folder.Path() / "disk").string() + home + "/Videos", (folder.Path() / "disk").string() + home + "/Videos/"},
  };
  Open();
  for (const auto& c : cases) {
    // The setting is changed without telling the open page, so the text must come from the current
    // value and not from one read at opening.
    Defaults().SetObject(fnd::PlistValue_t::String(c.library), "LibraryPath");
    EXPECT_EQ(Narrow(page->userFriendlyLibraryPath()), c.shown) << c.library;
  }
  // TearDown does not restore HOME, so this must be reached. The loop above uses EXPECT for that
  // reason: a failing ASSERT would leave the test before this point.
  if (oldHome) {
    ::setenv("HOME", oldHome->c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
}

TEST_F(PreferencesPage, ANewFolderWithoutMoviesInTheOldOneChangesAtOnce) {
  // A record whose movie file is absent gives nothing to move, so it must not bring up the
  // question about moving.
  const std::wstring missing = Clip("Missing", 5, {}, false);
  const std::wstring manual = Clip("Manual", 5, outside);
  Open();
  Counter_t changes(Page_t::cLibraryPathChanged);
  page->libraryFolderChosen(Wide(newLibrary.string()));
  EXPECT_EQ(page->currentTab(), Page_t::cMainTab);
  EXPECT_EQ(LibrarySetting(), newLibrary.string());
  EXPECT_EQ(changes.count, 1);
  // Both records are written although no file moves.
  EXPECT_EQ(manager.written.size(), 2u);
  // The clip kept elsewhere is neither asked about nor moved.
  EXPECT_TRUE(fs::exists(outside / "Manual.MP4"));
  EXPECT_EQ(Narrow(MoviePath(manual)), (outside / "Manual.MP4").string());
  // The missing movie is now expected in the new library, while the clip with a base path of its
  // own kept its place.
  EXPECT_EQ(Narrow(MoviePath(missing)), (newLibrary / "Missing.MP4").string());
}

TEST_F(PreferencesPage, LeaveKeepsTheMoviesWhereTheyAre) {
  const std::wstring clip = Clip("Ride");
  Open();
  page->libraryFolderChosen(Wide(newLibrary.string()));
  ASSERT_EQ(page->currentTab(), Page_t::cMigrateTab);
  // Choosing the folder only raises the question; no record is written before the user answers.
  EXPECT_TRUE(manager.written.empty());
  page->leaveVideosClicked();
  EXPECT_EQ(page->currentTab(), Page_t::cMainTab);
  // The library is now elsewhere, yet the clip must still resolve to the old folder, where its
  // file stayed.
  EXPECT_EQ(Narrow(MoviePath(clip)), (oldLibrary / "Ride.MP4").string());
  EXPECT_TRUE(fs::exists(oldLibrary / "Ride.MP4"));
}

TEST_F(PreferencesPage, MoveCarriesTheMoviesOverAndAFailedCopyKeepsItsMovie) {
  const std::wstring a = Clip("A", 3 << 20);
  const std::wstring b = Clip("B", 2 << 20);
  const std::wstring manual = Clip("Manual", 5, outside);
  // "B" cannot be written in the new folder: a folder of that name is in the way.
  fs::create_directories(newLibrary / "B.MP4");
  Open();
  Counter_t changes(Page_t::cLibraryPathChanged);
  page->libraryFolderChosen(Wide(newLibrary.string()));
  ASSERT_EQ(page->currentTab(), Page_t::cMigrateTab);
  page->moveVideosClicked();
  // The call returns with the move still under way; it goes on while Until() runs the event loops.
  EXPECT_EQ(page->currentTab(), Page_t::cProgressTab);
  ASSERT_TRUE(Until([&] { return !page->isMoving(); }));
  EXPECT_EQ(page->currentTab(), Page_t::cMainTab);
  // One failed movie does not hold back the change of the library, which is posted once for the
  // whole move.
  EXPECT_EQ(changes.count, 1);
  // The bar ends full although "B" was not copied, so a failed movie must count towards the total
  // too.
  EXPECT_EQ(page->mProgressIndicator->value(), page->mProgressIndicator->maximum());
  // The moved, the failed and the untouched clip each have their record written once the move is
  // over.
  EXPECT_EQ(manager.written.size(), 3u);
  EXPECT_FALSE(fs::exists(oldLibrary / "A.MP4"));
  EXPECT_EQ(fs::file_size(newLibrary / "A.MP4"), 3u << 20);
  EXPECT_EQ(Narrow(MoviePath(a)), (newLibrary / "A.MP4").string());
  EXPECT_EQ(Narrow(MoviePath(b)), (oldLibrary / "B.MP4").string());
  EXPECT_TRUE(fs::exists(oldLibrary / "B.MP4"));
  EXPECT_EQ(Narrow(MoviePath(manual)), (outside / "Manual.MP4").string());
}

// A file of the same name already in the new folder is another movie of the user's (camera
// file names repeat): it is not overwritten, and the clip's movie stays in the old folder.
TEST_F(PreferencesPage, MoveOverwritesNoFileAlreadyInTheNewFolder) {
  const std::wstring clip = Clip("GOPR0001", 3 << 20);
  {
    // The inner block closes the stream, so the text is in the file before the move starts.
    std::ofstream other(newLibrary / "GOPR0001.MP4", std::ios::binary);
    other << "another recording";
  }
  Open();
  page->libraryFolderChosen(Wide(newLibrary.string()));
  ASSERT_EQ(page->currentTab(), Page_t::cMigrateTab);
  page->moveVideosClicked();
  ASSERT_TRUE(Until([&] { return !page->isMoving(); }));
  std::ifstream kept(newLibrary / "GOPR0001.MP4", std::ios::binary);
  const std::string other(std::istreambuf_iterator<char>(kept), {});
  // Compared inside EXPECT_TRUE so that a failure reports a size: EXPECT_EQ would print the whole
  // content, which could be the 3 MB movie in place of these 17 bytes.
  EXPECT_TRUE(other == "another recording") << "the file in the new folder now holds " << other.size() << " bytes";
  ASSERT_TRUE(fs::exists(oldLibrary / "GOPR0001.MP4"));
  EXPECT_EQ(fs::file_size(oldLibrary / "GOPR0001.MP4"), 3u << 20);
  EXPECT_EQ(Narrow(MoviePath(clip)), (oldLibrary / "GOPR0001.MP4").string());
  EXPECT_EQ(manager.written, std::vector<std::wstring>{clip});
}

TEST_F(PreferencesPage, AMovieWhoseDestinationIsItsSourceStaysAndItsRecordIsWritten) {
  const std::wstring clip = Clip("Same");
  Open();
  // Source and destination are the same file here. Copying and then deleting the source would lose
  // the only movie, so the file must be left alone.
  page->libraryFolderChosen(Wide(oldLibrary.string()));
  ASSERT_EQ(page->currentTab(), Page_t::cMigrateTab);
  page->moveVideosClicked();
  ASSERT_TRUE(Until([&] { return !page->isMoving(); }));
  EXPECT_EQ(manager.written, std::vector<std::wstring>{clip});
  EXPECT_TRUE(fs::exists(oldLibrary / "Same.MP4"));
  EXPECT_EQ(Narrow(MoviePath(clip)), (oldLibrary / "Same.MP4").string());
}

TEST_F(PreferencesPage, CancelOnTheMigrateTabRestoresTheOldPathAndWritesNothing) {
  const std::wstring clip = Clip("Ride");
  Open();
  Counter_t changes(Page_t::cLibraryPathChanged);
  page->libraryFolderChosen(Wide(newLibrary.string()));
  ASSERT_EQ(page->currentTab(), Page_t::cMigrateTab);
  page->cancelClicked();
  EXPECT_EQ(page->currentTab(), Page_t::cMainTab);
  EXPECT_EQ(LibrarySetting(), oldLibrary.string());
  EXPECT_TRUE(manager.written.empty());
  // Observers are not told of a library change, since none took place.
  EXPECT_EQ(changes.count, 0);
  EXPECT_EQ(Narrow(MoviePath(clip)), (oldLibrary / "Ride.MP4").string());
  // Only the end is compared, as the start depends on where the temporary folder lies. The slash
  // is added for display.
  EXPECT_TRUE(page->mLibraryPathField->text().endsWith(QStringLiteral("/Old/")));
}

TEST_F(PreferencesPage, ACancelDuringTheMoveLeavesEveryClipReachable) {
  // The small movie comes first in the host's list and is expected to be moved by the time the big
  // one is being copied, so the cancel meets one finished and one unfinished movie.
  const std::wstring first = Clip("First", 1 << 20);
  // Large enough, at 167772160 bytes, that its copy should still be running when the test cancels
  // it.
  const std::wstring big = Clip("Big", 160u << 20);
  Open();
  Counter_t changes(Page_t::cLibraryPathChanged);
  page->libraryFolderChosen(Wide(newLibrary.string()));
  ASSERT_EQ(page->currentTab(), Page_t::cMigrateTab);
  page->moveVideosClicked();
  // Cancel once the big movie's copy has begun.
  ASSERT_TRUE(Until([&] {
    // There may be no progress object at a given moment, hence the null check. The file size tells
    // the big movie from the first one, and a positive byte count shows that its copy has begun.
    auto progress = page->copyProgress();
    // The wait also ends if the move does, so a copy that was too quick is reported by the check
    // below and not by a timeout.
    return !page->isMoving() || (progress && progress->fileSize() == (160u << 20) && progress->bytesDone() > 0);
  }));
  ASSERT_TRUE(page->isMoving()) << "the copy ended before the cancel";
  page->cancelClicked();
  // The old path is back as soon as the cancel returns, before the move itself has wound down.
  EXPECT_EQ(LibrarySetting(), oldLibrary.string());
  ASSERT_TRUE(Until([&] { return !page->isMoving(); }));
  EXPECT_EQ(changes.count, 0);
  EXPECT_EQ(page->currentTab(), Page_t::cMainTab);
  // The movie already moved is found in the new folder, the cancelled one where it was.
  EXPECT_EQ(Narrow(MoviePath(first)), (newLibrary / "First.MP4").string());
  EXPECT_TRUE(fs::exists(newLibrary / "First.MP4"));
  // The library setting is the same for both clips, so the moved one is found only because its
  // record says where it now lies.
  EXPECT_EQ(Narrow(MoviePath(big)), (oldLibrary / "Big.MP4").string());
  EXPECT_TRUE(fs::exists(oldLibrary / "Big.MP4"));
  // The partly written copy must be removed, or it would pass for a movie in the new folder.
  EXPECT_FALSE(fs::exists(newLibrary / "Big.MP4"));
}

}  // namespace cw_preferences_page_test
