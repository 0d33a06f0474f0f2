/*
 * Drives the clip library page against real record files on disk and a fake host, checking its
 * lists, counts, outline tree, alerts and panel switches. The fixture points the library setting
 * at a temporary folder, writes one record file per clip, then opens a page that loads them.
 * Records must be written before the page opens, or be handed to it afterwards by a call or a
 * notification. The fake host logs the page's requests in order, so a test can compare whole
 * sequences, and a counter listens for the page's list change notification. The last tests
 * exercise the clip item, the click rule of the grid and the tree nodes without a page.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "CW_ClipLibraryItem.h"
#include "CW_ClipLibraryViewController.h"
#include "CW_TreePathObject.h"
#include "FND_PropertyList.h"
#include "FND_RunLoop.h"
#include "FND_UserDefaults.h"
#include "NOTIFICATION_Center.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_ClipRecordFiles.h"
#include "PROJECT_RawMovieInfo.h"
#include "TLX_AlertDriver.h"
#include "TLX_Contrast.h"
#include "TLX_Application.h"
#include "TLX_TestFolder.h"

namespace cw_clip_library_page_test {

namespace fs = std::filesystem;
using Page_t = ClipLibraryViewController;
using tlx::test::SeenAlert_t;

// Turns the page's wide strings into UTF-8, so titles compare with plain literals and paths can go
// to std::filesystem.
std::string Narrow(const std::wstring& text) { return base::string::ToUtf8(text); }

// What the page asks of the application, noted in order.
class FakeHost_t : public ClipLibraryHostIntf_t {
 public:
  // Kinds 1 to 5 each get a widget of their own, because the page tells its panels apart by the
  // widget that is shown.
  FakeHost_t() {
    for (int32_t kind = 1; kind <= 5; ++kind) panels[kind] = std::make_unique<QWidget>();
  }
  bool isMainWindowVisible() const override {
    // The question is counted before it is answered. With hiddenAsks at 2, questions one and two
    // give false (1 > 2, 2 > 2) and the third gives true; with the default 0 the first one is
    // already true.
    ++visibilityAsks;
    return visibilityAsks > hiddenAsks;
  }
  void showPreferences() override { calls.push_back("preferences"); }
  void importMovies() override { calls.push_back("import"); }
  void setRemoveFromVideoEnabled(bool enabled) override { calls.push_back(enabled ? "remove:on" : "remove:off"); }
  void selectModeSegment(int32_t segment) override { calls.push_back("segment:" + std::to_string(segment)); }
  // Looking with count first keeps operator[] from adding an empty entry for an unknown kind,
  // which gets a null pointer instead.
  QWidget* panelView(int32_t kind) override { return panels.count(kind) ? panels[kind].get() : nullptr; }
  void closePanel(int32_t kind) override { calls.push_back("close:" + std::to_string(kind)); }
  void updatePanelForDisplay(int32_t kind) override { calls.push_back("display:" + std::to_string(kind)); }
  void updateClipStrip() override { calls.push_back("strip"); }

  // The host owns these widgets and hands out bare pointers, so a widget the page is showing must
  // stay alive as long as the page does.
  std::map<int32_t, std::unique_ptr<QWidget>> panels;
  // Grows until a test clears it; tests that compare whole sequences clear it just before the step
  // they look at.
  std::vector<std::string> calls;
  // The main window shows only after this many questions.
  int hiddenAsks = 0;
  // Mutable because isMainWindowVisible is const but still has to count.
  mutable int visibilityAsks = 0;
};

// Counts the page's "MovieListDidChange".
struct ListChanges_t {
  // Counting begins here, so a counter made after Open leaves out whatever loading posted. The
  // observer captures this object, so the destructor has to unregister it, with the same key,
  // before count goes away.
  ListChanges_t() {
    notification::DefaultCenter().AddObserver(Page_t::cMovieListDidChange, this,
                                              [this](const notification::Center_t::InfoPtr_t&) { ++count; });
  }
  ~ListChanges_t() { notification::DefaultCenter().RemoveObserver(this); }
  int count = 0;
};

// An aggregate that tests fill by position, so the order of the fields matters: {"a", false,
// false} is an in-library clip whose movie is missing, and {"d1", false, true, 1622888430, true}
// is one that is there and marked new.
struct Clip_t {
  std::string name;
  bool manual = false;        // a movie base path outside the library folder
  bool movieThere = true;     // the movie file exists
  double created = 1622888430;
  bool isNew = false;
};

// Gives each test an empty library, an empty records folder and a fake host, but no page: a test
// writes its records first and then calls Open.
class ClipLibraryPage : public ::testing::Test {
 protected:
  // Some tests call this again by hand to start over with no records, so it must work on folders
  // that exist already.
  void SetUp() override {
    library = folder.Path() / "Library";
    outside = folder.Path() / "Elsewhere";
    fs::create_directories(library);
    fs::create_directories(outside);
    fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String(library.string()), "LibraryPath");
    records = Narrow(app::AppRawMovieInfosPath());
    // The records folder is asked of the application, not made inside the temporary folder, so it
    // has to be emptied here and removed again in TearDown, or records would carry over between
    // tests.
    fs::remove_all(records);
    fs::create_directories(records);
  }
  void TearDown() override {
    // The page goes first, while its records and the library setting still exist.
    page.reset();
    fs::remove_all(records);
    fnd::UserDefaults_t::Standard().RemoveObject("LibraryPath");
  }

  // Writes the clip's record file (and its movie when it is there); answers the record file.
  std::wstring Write(const Clip_t& clip) {
    project_samples::ClipRecordFile_t record;
    record.name = clip.name;
    record.created = clip.created;
    record.isNew = clip.isNew;
    // The base path is written for manual clips alone; this is what makes the page count a clip as
    // manual instead of device imported.
    if (clip.manual) record.movieBasePath = outside.string();
    // The serial goes up with each record and is not reset by SetUp, so clips written by one test
    // do not share a number, even if their names are equal.
    const std::string info = project_samples::WriteClipRecord(records, ++serial, record);
    EXPECT_FALSE(info.empty());
    // The content is a placeholder, since these tests depend on whether the file exists and not on
    // playing it. A manual clip's movie goes to the outside folder, in line with its base path.
    if (clip.movieThere) std::ofstream((clip.manual ? outside : library) / (clip.name + ".MP4")) << "movie";
    return base::string::FromUtf8(info);
  }

  // Each call reads the file into a new object, so a changed name in one loaded record does not
  // show in another one loaded from the same path.
  std::shared_ptr<RawMovieInfo> Load(const std::wstring& info) { return RawMovieInfo::initWithInfoFile(info); }

  // Makes the page and loads its view, answering an alert with `button` (0 the default, 1
  // the alternate) when one comes while it loads.
  void Open(int button = 1) {
    page = std::make_unique<Page_t>(&host);
    // A fresh record for each Open, so an alert from an earlier page is not taken for one from
    // this page.
    seen = std::make_shared<SeenAlert_t>();
    QTimer watch;
    // The alert holds up loadView until a button is pressed, so the press has to come from a timer
    // running inside the alert's own event loop. The box is described before the click, while it
    // is still up. The timer ends with Open, so a later alert would not be answered.
    QObject::connect(&watch, &QTimer::timeout, [this, button] {
      if (QMessageBox* box = tlx::test::VisibleMessageBox()) {
        tlx::test::Describe(box, *seen);
        box->buttons()[button]->click();
      }
    });
    watch.start(5);
    page->loadView();
    page->view()->resize(900, 500);
  }

  // Titles in the order of the page's item list, so one comparison checks both which clips are
  // shown and how they are sorted.
  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (const auto& item : page->clipItems()) titles.push_back(Narrow(item->title()));
    return titles;
  }

  tlx::test::TempFolder_t folder;
  fs::path library, outside;
  std::string records;
  int serial = 0;
  FakeHost_t host;
  // Declared after the host, whose address it keeps, so it is also destroyed before the host.
  std::unique_ptr<Page_t> page;
  std::shared_ptr<SeenAlert_t> seen;
};

// With no records the page still posts one list change while loading, and the tree holds its two
// fixed folders without any year folders.
TEST_F(ClipLibraryPage, AnEmptyRecordsFolderShowsTheNoClipsViewUnderAll) {
  ListChanges_t changes;
  Open();
  EXPECT_FALSE(seen->seen);
  EXPECT_TRUE(page->noClipsViewShown());
  EXPECT_TRUE(page->clipItems().empty());
  EXPECT_EQ(page->totalClipsCount(), 0);
  EXPECT_EQ(page->manualImportedClipsCount(), 0);
  EXPECT_EQ(page->deviceImportedClipsCount(), 0);
  ASSERT_EQ(page->treeContents().size(), 2u);
  EXPECT_EQ(page->treeContents()[0].get(), page->allMoviesNode());
  EXPECT_EQ(page->treeContents()[1].get(), page->recentlyImportedMoviesNode());
  EXPECT_EQ(page->allMoviesNode()->title(), L"All");
  EXPECT_EQ(page->recentlyImportedMoviesNode()->title(), L"Recently Imported");
  EXPECT_EQ(page->treeSelectionIndexPath(), Page_t::IndexPath_t{0});
  EXPECT_EQ(page->secondaryView(), Page_t::kClipCollection);
  EXPECT_EQ(changes.count, 1);
  // The outline shows the two folders, All selected.
  auto* outline = page->view()->findChild<QTreeWidget*>();
  ASSERT_NE(outline, nullptr);
  ASSERT_EQ(outline->topLevelItemCount(), 2);
  EXPECT_TRUE(outline->topLevelItem(0)->isSelected());
  // The no-clips view with its text is on screen, under the page's title.
  std::map<std::wstring, QLabel*> labels;
  // Keyed by text, so labels with equal text fall together into one entry; the texts looked up
  // below are therefore expected to be distinct.
  for (QLabel* label : page->view()->findChildren<QLabel*>()) labels[label->text().toStdWString()] = label;
  ASSERT_EQ(labels.count(L"Clip Library"), 1u);
  const auto empty = std::find_if(labels.begin(), labels.end(),
                                  [](const auto& entry) { return entry.first.find(L"library is empty") != std::wstring::npos; });
  ASSERT_NE(empty, labels.end());
  // isVisibleTo asks whether the label would show if the page did; isVisible would be false here,
  // as the page itself has not been shown yet.
  EXPECT_TRUE(empty->second->isVisibleTo(page->view()));
  // Legible on its view: the text stands out from its background by at least 4.5 : 1.
  page->view()->show();
  const QImage picture = page->view()->grab().toImage();
  // The label's rectangle is mapped to page coordinates because the picture is of the whole page.
  const QRect text(empty->second->mapTo(page->view(), QPoint(0, 0)), empty->second->size());
  EXPECT_GE(tlx::test::TextContrast(picture, text), 4.5);
  // A clip arriving hides it.
  page->addItemForRawMovieInfo(Load(Write({"first"})));
  EXPECT_FALSE(empty->second->isVisibleTo(page->view()));
}

// The alert needs at least one in-library clip and every in-library movie missing. In the first
// case the manual movie that exists does not hold it back; in the second there is no in-library
// clip to judge by; in the third one movie found is enough to keep it away.
TEST_F(ClipLibraryPage, TheMissingMoviesAlertLooksAtInLibraryMoviesOnly) {
  struct Case_t {
    const char* what;
    std::vector<Clip_t> clips;
    bool alert;
  };
  const std::vector<Case_t> cases = {
      {"in-library movies missing, a manual one there", {{"a", false, false}, {"b", false, false}, {"m", true, true}}, true},
      {"only manual clips, all missing", {{"m1", true, false}, {"m2", true, false}}, false},
      {"one in-library movie there", {{"a", false, false}, {"b", false, true}}, false},
  };
  for (const Case_t& c : cases) {
    // SetUp and TearDown run around each case so that records do not add up from one case to the
    // next. The host is shared by the cases, so its call log covers all of them so far.
    SetUp();
    for (const Clip_t& clip : c.clips) Write(clip);
    Open(1);  // "ignore"
    EXPECT_EQ(seen->seen, c.alert) << c.what;
    if (seen->seen) {
      EXPECT_EQ(seen->message, L"All videos in the library folder are missing.");
      EXPECT_EQ(seen->buttons, (std::vector<std::wstring>{L"Change Library Folder", L"Ignore"}));
      EXPECT_EQ(seen->defaultIndex, 0);
      EXPECT_NE(seen->informative.find(L"change the default library folder"), std::wstring::npos);
    }
    // The records load all the same.
    EXPECT_EQ(page->totalClipsCount(), static_cast<int64_t>(c.clips.size())) << c.what;
    EXPECT_EQ(page->clipItems().size(), c.clips.size()) << c.what;
    // Button 1 ignores the alert, so the preferences must not have been asked for.
    EXPECT_TRUE(std::find(host.calls.begin(), host.calls.end(), "preferences") == host.calls.end());
    TearDown();
  }
}

TEST_F(ClipLibraryPage, ChangingTheLibraryFolderOpensThePreferencesOnceTheMainWindowShows) {
  // One in-library clip without its movie is enough to raise the alert.
  Write({"a", false, false});
  host.hiddenAsks = 2;
  Open(0);  // "change_library_folder"
  ASSERT_TRUE(seen->seen);
  EXPECT_TRUE(std::find(host.calls.begin(), host.calls.end(), "preferences") == host.calls.end());
  // The clock starts after Open, so part of the first wait may already be over by now. Two waits
  // of half a second make 1000 ms, and the 900 ms bound below leaves room for that part.
  const auto start = std::chrono::steady_clock::now();
  // The retries need the main run loop to turn. The wait ends as soon as the request is logged, or
  // fails after five seconds.
  const bool shown = fnd::RunLoop_t::Main().RunUntil(
      [&] { return std::find(host.calls.begin(), host.calls.end(), "preferences") != host.calls.end(); },
      fnd::RunLoopClock_t::now() + std::chrono::seconds(5));
  EXPECT_TRUE(shown);
  // Two answers of hidden and one of visible; a fourth question would mean the page kept asking
  // after it had its answer.
  EXPECT_EQ(host.visibilityAsks, 3);
  // Two retries half a second apart.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
}

TEST_F(ClipLibraryPage, CountsManualAndDeviceClipsAndReloadsWhenTheLibraryFolderChanges) {
  Write({"m1", true});
  Write({"m2", true});
  Write({"d1", false, true, 1622888430, true});
  Write({"d2", false, true, 1622888431, true});
  Write({"d3"});
  Open();
  EXPECT_EQ(page->totalClipsCount(), 5);
  EXPECT_EQ(page->manualImportedClipsCount(), 2);
  EXPECT_EQ(page->deviceImportedClipsCount(), 3);
  EXPECT_FALSE(page->noClipsViewShown());
  // The records of the latest import are the ones marked new, the same objects as in the list.
  ASSERT_EQ(page->recentlyImportedRawMovieInfos().size(), 2u);
  // Compares the shared pointers, not the contents: a copy with equal fields would fail.
  for (const auto& recent : page->recentlyImportedRawMovieInfos()) {
    EXPECT_NE(std::find(page->allRawMovieInfos().begin(), page->allRawMovieInfos().end(), recent),
              page->allRawMovieInfos().end());
  }

  // A new library: its records replace the old ones and the counts follow.
  fs::remove_all(records);
  Write({"n1", false});
  Write({"n2", true});
  ListChanges_t changes;
  // The checks follow without running an event loop, so the page has to finish its reload before
  // the post returns.
  notification::DefaultCenter().PostNotification(Page_t::cLibraryPathChanged, nullptr);
  EXPECT_EQ(page->totalClipsCount(), 2);
  EXPECT_EQ(page->manualImportedClipsCount(), 1);
  EXPECT_EQ(page->deviceImportedClipsCount(), 1);
  EXPECT_EQ(changes.count, 1);
  // Neither new record is marked new, so the list of the latest import must be emptied by the
  // reload and not kept from the old library.
  EXPECT_TRUE(page->recentlyImportedRawMovieInfos().empty());
}

TEST_F(ClipLibraryPage, AnImportShowsRecentlyImportedAndAppendsEachClipAsItArrives) {
  Write({"old", false, true, 1600000000});
  Open();
  EXPECT_EQ(Titles(), std::vector<std::string>{"old"});
  ListChanges_t changes;
  // The start of an import moves the selection to the second folder and empties it, and posts no
  // list change itself: the count of 2 below comes from the two clips.
  notification::DefaultCenter().PostNotification(Page_t::cVideoImportStartedName, nullptr);
  EXPECT_EQ(page->treeSelectionIndexPath(), Page_t::IndexPath_t{1});
  EXPECT_TRUE(page->clipItems().empty());
  EXPECT_FALSE(page->noClipsViewShown());  // the library still holds a clip

  // The clips arrive newest first here; each is appended as it comes.
  const auto second = Load(Write({"second", false, true, 1700000100}));
  const auto first = Load(Write({"first", true, true, 1700000000}));
  page->addItemForRawMovieInfo(second);
  EXPECT_EQ(Titles(), std::vector<std::string>{"second"});
  page->addItemForRawMovieInfo(first);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"second", "first"}));
  EXPECT_EQ(changes.count, 2);
  EXPECT_EQ(page->totalClipsCount(), 3);
  // The old clip and "second" are device imports and "first" is manual, which gives 2 and 1 of the
  // 3.
  EXPECT_EQ(page->manualImportedClipsCount(), 1);
  EXPECT_EQ(page->deviceImportedClipsCount(), 2);
  EXPECT_EQ(page->recentlyImportedRawMovieInfos(), (Page_t::RawMovieInfos_t{second, first}));
  // The grid shows the items in list order.
  ASSERT_EQ(page->clipCollectionView()->count(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    // Each cell must stand for the very item object in the page's list, not for an equal one.
    EXPECT_EQ(page->clipCollectionView()->itemAtIndex(i)->representedObject(), page->clipItems()[i].get());
  }

  notification::DefaultCenter().PostNotification(Page_t::cVideoImportCompleteName, nullptr);
  // All, Recently imported and the years 2023 and 2020.
  EXPECT_EQ(page->treeContents().size(), 4u);
  EXPECT_EQ(page->clipItems().size(), 2u);
  // Recently imported, chosen again, sorts its clips oldest first.
  page->loadClipsForTreeNode(page->recentlyImportedMoviesNode());
  EXPECT_EQ(Titles(), (std::vector<std::string>{"first", "second"}));
}

// Removal goes by the path of the record file, not by that of the movie, and posts a list change
// only if a record was found.
TEST_F(ClipLibraryPage, RemovingARecord) {
  const std::wstring a = Write({"a", false, true, 1});
  Write({"b", true, true, 2});
  Open();
  ListChanges_t changes;

  // An unknown path: lists and counts stay, nothing is posted, the outline is rebuilt (its
  // selection goes back to the page's own).
  page->setTreeSelectionIndexPath({1});
  page->removeItemForRawMovieInfoPath(L"/nowhere/movie.plist");
  EXPECT_EQ(page->totalClipsCount(), 2);
  EXPECT_EQ(page->clipItems().size(), 2u);
  EXPECT_EQ(changes.count, 0);
  EXPECT_EQ(page->treeSelectionIndexPath(), page->selectedIndexPath());

  page->removeItemForRawMovieInfoPath(a);
  EXPECT_EQ(page->totalClipsCount(), 1);
  EXPECT_EQ(page->deviceImportedClipsCount(), 0);
  EXPECT_EQ(page->manualImportedClipsCount(), 1);
  EXPECT_EQ(Titles(), std::vector<std::string>{"b"});
  EXPECT_EQ(changes.count, 1);
  // Taking out the last record brings the no-clips view back and still posts its change.
  page->removeItemForRawMovieInfoPath(page->allRawMovieInfos().front()->infoPath());
  EXPECT_TRUE(page->noClipsViewShown());
  EXPECT_EQ(changes.count, 2);
}

// A refresh swaps in a new record object for the same file. The item keeps its place on screen,
// while the record moves to the end of the full list.
TEST_F(ClipLibraryPage, RefreshingARecord) {
  const std::wstring a = Write({"a", false, true, 1});
  const std::wstring b = Write({"b", false, true, 2});
  Open();
  ListChanges_t changes;

  // A shown clip: the item is replaced in its place.
  auto renamed = Load(a);
  renamed->setName(L"a renamed");
  page->refreshItemForRawMovieInfo(renamed);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"a renamed", "b"}));
  EXPECT_EQ(page->allRawMovieInfos().back(), renamed);
  EXPECT_EQ(changes.count, 1);

  // A clip that is not shown: the record list changes, nothing is posted.
  notification::DefaultCenter().PostNotification(Page_t::cVideoImportStartedName, nullptr);
  auto again = Load(b);
  page->refreshItemForRawMovieInfo(again);
  EXPECT_EQ(page->allRawMovieInfos().back(), again);
  // Still two records: the old object for b was replaced, not joined by the new one.
  EXPECT_EQ(page->allRawMovieInfos().size(), 2u);
  EXPECT_EQ(page->totalClipsCount(), 2);
  EXPECT_EQ(changes.count, 1);

  // "RawMovieChanged" reloads the record from its file.
  page->loadClipsForTreeNode(page->allMoviesNode());
  // The new name was set in memory and not written to the file, so reading the file again turns "a
  // renamed" back into "a".
  notification::DefaultCenter().PostNotification(Page_t::cRawMovieChanged,
                                                 std::make_shared<RawMovieChangedInfo_t>(a));
  EXPECT_EQ(Titles(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(changes.count, 2);
  // Without a path there is no record to reload, and the notification is ignored.
  notification::DefaultCenter().PostNotification(Page_t::cRawMovieChanged,
                                                 std::make_shared<RawMovieChangedInfo_t>(std::nullopt));
  EXPECT_EQ(changes.count, 2);
}

TEST_F(ClipLibraryPage, SteppingFollowsTheClipsOnScreen) {
  Open();
  // Written after the page opened and not handed to it, so the page shows no clip and this one can
  // be neither first nor last.
  auto empty = Load(Write({"x"}));
  EXPECT_FALSE(page->isFirstClip(*empty));
  EXPECT_FALSE(page->isLastClip(*empty));
  // Starts over with an empty records folder and drops the first page before the second is made,
  // so that two pages do not listen at once.
  SetUp();
  page.reset();
  // Written in another order than their dates: the screen shows them oldest first.
  const std::wstring late = Write({"late", false, true, 300});
  const std::wstring early = Write({"early", false, true, 100});
  const std::wstring middle = Write({"middle", true, true, 200});
  Open();
  ASSERT_EQ(Titles(), (std::vector<std::string>{"early", "middle", "late"}));
  // These are new objects, not the page's own, so the page has to match a clip by its record path
  // and not by pointer.
  const auto e = Load(early), m = Load(middle), l = Load(late);
  EXPECT_TRUE(page->isFirstClip(*e));
  EXPECT_FALSE(page->isFirstClip(*m));
  EXPECT_TRUE(page->isLastClip(*l));
  EXPECT_FALSE(page->isLastClip(*e));
  EXPECT_EQ(page->rawMoviePathAfter(*e), middle);
  EXPECT_EQ(page->rawMoviePathAfter(*m), late);
  // Stepping stops at both ends and does not wrap round.
  EXPECT_EQ(page->rawMoviePathAfter(*l), std::nullopt);
  EXPECT_EQ(page->rawMoviePathBefore(*e), std::nullopt);
  EXPECT_EQ(page->rawMoviePathBefore(*l), middle);
  // A clip not shown has no neighbours.
  notification::DefaultCenter().PostNotification(Page_t::cVideoImportStartedName, nullptr);
  EXPECT_EQ(page->rawMoviePathAfter(*e), std::nullopt);
  EXPECT_EQ(page->rawMoviePathBefore(*l), std::nullopt);
  EXPECT_FALSE(page->isFirstClip(*e));
}

// Checks the exact order of requests to the host for each switch from the grid to a panel and
// back.
TEST_F(ClipLibraryPage, SecondaryViewKinds) {
  Open();
  struct Case_t {
    int32_t kind;
    std::vector<std::string> calls;  // after switching from the grid
    int32_t shown;
  };
  // Kinds 1 and 3 turn removal from the video back on after it was turned off, while 2, 4 and 5
  // have their panel updated for display instead.
  const std::vector<Case_t> cases = {
      {1, {"remove:off", "remove:on", "segment:1"}, 1},
      {2, {"remove:off", "display:2", "segment:2"}, 2},
      {3, {"remove:off", "remove:on", "segment:3"}, 3},
      {4, {"remove:off", "display:4", "segment:4"}, 4},
      {5, {"remove:off", "display:5", "segment:5"}, 5},
      {-1, {"remove:off", "segment:0"}, 0},
  };
  // What closes when the grid comes back from each kind.
  const std::map<int32_t, std::vector<std::string>> closing = {
      {1, {"close:1", "strip"}}, {2, {"close:2"}}, {3, {"close:3"}}, {4, {"close:4"}}, {5, {}}};
  for (const Case_t& c : cases) {
    host.calls.clear();
    page->setSecondaryView(c.kind);
    if (c.kind == -1) {
      // The grid shows already: "anything else" is the grid, which is switched to again.
      EXPECT_EQ(host.calls, c.calls);
      EXPECT_EQ(page->secondaryView(), Page_t::kClipCollection);
      continue;
    }
    EXPECT_EQ(host.calls, c.calls) << c.kind;
    EXPECT_EQ(page->secondaryView(), c.shown);
    EXPECT_TRUE(page->treeSelectionIndexPath().empty()) << "no folder is selected while a panel shows";
    host.calls.clear();
    page->setSecondaryView(0);
    // The old panel closes before the grid's own requests. From kind 1 the log reads close:1,
    // strip, remove:off, segment:0; from kind 5 just the last two.
    std::vector<std::string> expected = closing.at(c.kind);
    for (const char* call : {"remove:off", "segment:0"}) expected.push_back(call);
    EXPECT_EQ(host.calls, expected) << c.kind;
    EXPECT_EQ(page->secondaryView(), Page_t::kClipCollection);
    EXPECT_EQ(page->treeSelectionIndexPath(), page->selectedIndexPath());
  }

  // A switch to the kind shown, without force, does nothing at all; with force it runs.
  page->setSecondaryView(2);
  host.calls.clear();
  page->setSecondaryView(2);
  EXPECT_TRUE(host.calls.empty());
  page->setSecondaryView(2, true);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"close:2", "remove:off", "display:2", "segment:2"}));
  // A view that is none of the six reads as -1.
  std::unique_ptr<QWidget> shown = std::move(host.panels[2]);
  host.panels[2] = std::make_unique<QWidget>();
  EXPECT_EQ(page->secondaryView(), Page_t::kOtherView);
  // The page has to go before the local widget does; left to TearDown, it would outlive the widget
  // it shows.
  page.reset();
}

TEST_F(ClipLibraryPage, ChoosingAFolderInTheOutline) {
  Write({"kept", false, true, 1});
  Write({"new", false, true, 2, true});
  Open();
  // Starting from a panel shows that choosing a folder also brings the grid back.
  page->setSecondaryView(Page_t::kTrimPanel);
  auto* outline = page->view()->findChild<QTreeWidget*>();
  ASSERT_NE(outline, nullptr);
  outline->topLevelItem(1)->setSelected(true);  // as a click does
  EXPECT_EQ(page->selectedIndexPath(), Page_t::IndexPath_t{1});
  EXPECT_EQ(page->secondaryView(), Page_t::kClipCollection);
  EXPECT_EQ(Titles(), std::vector<std::string>{"new"});
  EXPECT_TRUE(page->recentlyImportedMoviesNode()->isOpen());
  EXPECT_EQ(page->recentlyImportedMoviesNode()->icon(), L"Folder_open");
  // setSelected adds to the selection and does not drop the other folder, so the old one is
  // cleared by hand to leave a single folder selected.
  outline->clearSelection();
  outline->topLevelItem(0)->setSelected(true);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"kept", "new"}));
  EXPECT_FALSE(page->recentlyImportedMoviesNode()->isOpen());
  EXPECT_EQ(page->recentlyImportedMoviesNode()->icon(), L"Folder_closed");
  EXPECT_TRUE(page->allMoviesNode()->isOpen());
}

// ---- Items and the grid ----

TEST_F(ClipLibraryPage, AnItemIsACopyOfItsRecordAndFollowsItsMovieFile) {
  const std::wstring info = Write({"ride", false, true, 1622888430});
  auto record = Load(info);
  ClipLibraryItem item(*record);
  EXPECT_EQ(item.title(), L"ride");
  EXPECT_EQ(item.durationStr(), L"1:01");
  EXPECT_EQ(item.rawMovieInfoURL(), info);
  EXPECT_EQ(item.rawMovieCreationDate(), 1622888430);
  EXPECT_FALSE(item.hasGpsTrack());
  EXPECT_TRUE(item.rawMovieFileExists());
  EXPECT_EQ(item.hoverImage(), L"PlayClip_OragneCircle.pdf");
  // The item took its values when it was made, so a later change to the record does not reach it.
  record->setName(L"changed");
  EXPECT_EQ(item.title(), L"ride");

  int told = 0;
  item.setHoverImageObserver([&] { ++told; });
  // The item does not notice the missing file by itself; the refresh looks again, changes the
  // hover image and tells the observer once.
  fs::remove(library / "ride.MP4");
  item.refreshRawMovieFileExists();
  EXPECT_FALSE(item.rawMovieFileExists());
  EXPECT_EQ(item.hoverImage(), L"PlayClip_ClipNotFound.pdf");
  EXPECT_EQ(told, 1);
  // A folder in the movie's place is no movie.
  fs::create_directories(library / "ride.MP4");
  item.refreshRawMovieFileExists();
  EXPECT_FALSE(item.rawMovieFileExists());
  // The folder has to go first, or the file could not be created under the same name.
  fs::remove(library / "ride.MP4");
  std::ofstream(library / "ride.MP4") << "back";
  item.refreshRawMovieFileExists();
  EXPECT_TRUE(item.rawMovieFileExists());
}

// A click plays when it was not a drag and the squared distance between press and release is under
// 25. From (100, 100) to (103, 104) that is 9 + 16 = 25, which is already too far.
TEST(ClipLibraryCollection, OnlyAClickThatStaysPutPlays) {
  struct Case_t {
    ak::Point_t press, release;
    bool moved, plays;
  };
  const std::vector<Case_t> cases = {
      {{100, 100}, {100, 100}, false, true},  {{100, 100}, {103, 103}, false, true},   // 18 < 25
      {{100, 100}, {103, 104}, false, false},  // exactly 5 points
      {{100, 100}, {100, 106}, false, false}, {{100, 100}, {100, 100}, true, false},  // a drag that came back
  };
  ClipLibraryCollectionView grid;
  std::vector<ak::Point_t> played;
  grid.setClickHandler([&](const ak::Point_t& at) { played.push_back(at); });
  size_t plays = 0;
  for (const Case_t& c : cases) {
    EXPECT_EQ(ClipLibraryCollectionView::IsPlayClick(c.press, c.release, c.moved), c.plays);
    grid.mouseDown(c.press, c.release, c.moved);
    // The flag adds 1 or 0, so this is the number of plays expected so far: 1 after the first row
    // and 2 from the second on.
    plays += c.plays;
    EXPECT_EQ(played.size(), plays);
  }
  // The handler gets the point of release, not of the press: the last click that played was
  // pressed at (100, 100).
  EXPECT_EQ(played.back(), (ak::Point_t{103, 103}));
}

// A node is a leaf while it has no children, and its link to the parent is a bare pointer that
// removeChildren must clear, since a child held elsewhere can live longer than its parent.
TEST(ClipLibraryTree, FoldersOwnTheirChildren) {
  auto year = std::make_shared<TreePathObject>(L"2021");
  EXPECT_TRUE(year->isLeaf());
  auto month = std::make_shared<TreePathObject>(L"June");
  year->addChild(month);
  EXPECT_FALSE(year->isLeaf());
  EXPECT_EQ(month->parentTreePathObject(), year.get());
  int iconChanges = 0;
  month->setIconObserver([&](TreePathObject&) { ++iconChanges; });
  month->setIsOpen(true);
  // Opening an open folder changes nothing, so the observer hears of the first call alone.
  month->setIsOpen(true);
  EXPECT_EQ(iconChanges, 1);
  year->removeChildren();
  EXPECT_TRUE(year->isLeaf());
  EXPECT_TRUE(year->children().empty());
  EXPECT_EQ(month->parentTreePathObject(), nullptr);
}

}  // namespace cw_clip_library_page_test
