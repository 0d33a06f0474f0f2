// The clip library's folders by date, the deletion of clips with the trash question and the
// projects that use them, and drag and drop on the clip grid.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QSplitter>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BASE_System.h"
#include "BASE_Utf.h"
#include "CW_ClipLibraryItem.h"
#include "CW_ClipLibraryViews.h"
#include "CW_ClipLibraryViewController.h"
#include "CW_QuietClipLibraryHost.h"
#include "CW_Spin.h"
#include "CW_TreePathObject.h"
#include "FND_PropertyList.h"
#include "FND_UserDefaults.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_ClipRecordFiles.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectActionManager.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_ProjectUndoManager.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_SampleProjects.h"
#include "TLX_AlertDriver.h"
#include "TLX_TestFolder.h"
#include "WIN_Pasteboard.h"
#include "WIN_ResourceString.h"

namespace cw_clip_library_folders_test {

namespace fs = std::filesystem;
using Page_t = ClipLibraryViewController;
using Path_t = Page_t::IndexPath_t;

std::string Narrow(const std::wstring& text) { return base::string::ToUtf8(text); }
std::wstring Wide(const std::string& text) { return base::string::FromUtf8(text); }
std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Clipwright", key); }
std::wstring Text(const wchar_t* key, const std::wstring& p0) { return win::ResourceString(L"Clipwright", key, "", 0, p0); }

// Sets the time zone for the life of the object.
class TimeZone_t {
 public:
  // The old value is copied into a string because setenv may invalidate the pointer that getenv
  // returned. tzset makes the C library read the new zone, so local dates worked out afterwards
  // follow it.
  explicit TimeZone_t(const char* zone) {
    if (const char* old = std::getenv("TZ")) mOld = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~TimeZone_t() {
    if (mOld) {
      ::setenv("TZ", mOld->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  // Empty when TZ was not set at all, which the destructor answers with unsetenv. An empty but
  // existing variable is put back as an empty one.
  std::optional<std::string> mOld;
};

// The gallery, the edited project and the clip strip of the application, as the page sees them.
class FakeHost_t : public cw_test::QuietClipLibraryHost_t {
 public:
  void importMoviesFromFileUrls(const std::vector<std::wstring>& paths) override { imported.push_back(paths); }
  ProjectInfos_t getAllProjectInfos() override { return projects; }
  // Each use of the movie adds a clip, but a project is added once however often it uses the
  // movie. A project's clips are visited together, so comparing with the last entry is enough:
  // clips {used, other, used} give two clips and one project. Records are matched by their file
  // path, and clips without a record are skipped.
  void getDependentMovieProjectInfos(ProjectInfos_t& dependent, ClipInfos_t& clips, const RawMovieInfo& info) override {
    for (const auto& project : projects) {
      for (const auto& clip : project->clips()) {
        if (!clip->rawMovieInfo() || clip->rawMovieInfo()->infoPath() != info.infoPath()) continue;
        clips.push_back(clip);
        if (dependent.empty() || dependent.back() != project) dependent.push_back(project);
      }
    }
  }
  std::shared_ptr<ProjectInfo> selectedProjectInfo() override { return selected; }
  bool isInEditMode() override { return editMode; }
  // The index counts in the strip as it is at the time of the call, after earlier removals.
  // `selected` must be set. The step reported to the manager gives the history something to lose,
  // as the real strip does.
  void removeClipAtIndexFromProjectInfo(size_t index) override {
    stripRemovals.push_back(index);
    selected->removeClipsAtIndexes({index});
    // The strip's removal is an undoable step.
    if (manager) manager->didUpdateProjectInfo(selected, L"undo remove", L"redo remove");
  }
  ActionManager* actionManager() override { return manager; }

  std::vector<std::vector<std::wstring>> imported;
  ProjectInfos_t projects;
  std::shared_ptr<ProjectInfo> selected;
  bool editMode = false;
  std::vector<size_t> stripRemovals;
  // Not owned. A test that needs a history points this at a manager of its own; with null the
  // strip's removals leave no undo step.
  ActionManager* manager = nullptr;
};

// The tests fill this by position, as in {"manual", 1425556800, true}, so a new field belongs at
// the end and the order must stay.
struct Clip_t {
  std::string name;
  double created = 1425556800;  // 2015-03-05 12:00 UTC
  bool manual = false;          // the movie lies outside the library folder
  bool movieThere = true;
  std::string movie = {};       // the movie's file name; the name + ".MP4" when empty
  bool looseRecord = false;     // the record file lies directly in the records folder
};

class ClipLibraryFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    // Month folders are named in the user's language: English here, whatever the
    // developer's locale is.
    savedLocale = QLocale();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    library = folder.Path() / "Library";
    outside = folder.Path() / "Elsewhere";
    data = folder.Path() / "data";
    fs::create_directories(library);
    fs::create_directories(outside);
    // The value is kept for TearDown before it is overwritten. With the variable pointing into the
    // test's folder, trashed files land under data/Trash, where Trashed() looks, and not in the
    // developer's own trash.
    if (const char* old = std::getenv("XDG_DATA_HOME")) oldData = old;
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String(library.string()), "LibraryPath");
    records = Narrow(app::AppRawMovieInfosPath());
    // Cleared first so that records left behind by an interrupted run cannot appear as clips in
    // this one.
    fs::remove_all(records);
    fs::create_directories(records);
  }
  void TearDown() override {
    // The page goes first, while the records, the library setting and the environment it worked
    // with still exist.
    page.reset();
    fs::remove_all(records);
    fnd::UserDefaults_t::Standard().RemoveObject("LibraryPath");
    if (oldData) {
      ::setenv("XDG_DATA_HOME", oldData->c_str(), 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
    QLocale::setDefault(savedLocale);
  }

  // Writes the record (and the movie when it is there); answers the record file.
  std::wstring Write(const Clip_t& clip) {
    // A record written after Open is not seen by the page until loadMovieInfosFromDisk runs or the
    // record is handed over with addItemForRawMovieInfo.
    project_samples::ClipRecordFile_t record;
    record.name = clip.name;
    record.created = clip.created;
    record.movie = clip.movie;
    record.looseRecord = clip.looseRecord;
    // A file beside the record, as the clip's logs and thumbnail are.
    record.logBeside = true;
    if (clip.manual) record.movieBasePath = outside.string();
    // The serial rises with each record, so two clips may share a name or a movie file and still
    // be written under different numbers.
    const std::string info = project_samples::WriteClipRecord(records, ++serial, record);
    EXPECT_FALSE(info.empty());
    // The same default name that Clip_t describes, worked out again here because the movie itself
    // is created by this method and not by the record writer.
    const std::string movieName = clip.movie.empty() ? clip.name + ".MP4" : clip.movie;
    if (clip.movieThere) std::ofstream((clip.manual ? outside : library) / movieName) << "movie";
    return Wide(info);
  }

  // Records, projects and host settings that the first load should see must be in place before
  // this call. The view gets a fixed size and is shown so that the outline has rows with real
  // positions, which the folder menu test clicks on.
  void Open() {
    page = std::make_unique<Page_t>(&host);
    page->loadView();
    page->view()->resize(900, 500);
    page->view()->show();
  }

  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (const auto& item : page->clipItems()) titles.push_back(Narrow(item->title()));
    return titles;
  }
  std::vector<std::string> ChildTitles(const TreePathObject& node) const {
    std::vector<std::string> titles;
    for (const auto& child : node.children()) titles.push_back(Narrow(child->title()));
    return titles;
  }
  // The first index picks a top-level row and each further one a child of the row before: {2, 1,
  // 0} is the third root, its second child, and that one's first child. An empty path gives null.
  // Every index but the last must name an existing row, since the next step goes through it.
  QTreeWidgetItem* Row(const Path_t& path) const {
    QTreeWidgetItem* row = nullptr;
    for (size_t i = 0; i < path.size(); ++i) {
      row = i == 0 ? page->outlineView()->topLevelItem(path[0]) : row->child(path[i]);
    }
    return row;
  }
  // A selection made with the mouse.
  void Click(const Path_t& path) { page->outlineView()->setCurrentItem(Row(path)); }

  // Runs the event loop until `done` (within the shared bound).
  template <typename Done_t>
  bool Spin(Done_t done) {
    // Posted events are delivered before each check, so the condition sees the effect of work that
    // was queued just before.
    return cw_spin::SpinUntil([&] {
      QApplication::sendPostedEvents();
      return done();
    });
  }
  // Answers the next alert with the button of that title ("" only looks and closes it);
  // notes what it showed.
  tlx::test::SeenAlert_t Answer(const std::wstring& title) {
    // The page's delete methods return while their question is still open, so a test calls the
    // method first and then Answer once for each question expected. If no alert comes within the
    // bound, the result is returned as it was created, and the caller's checks on it fail.
    tlx::test::SeenAlert_t seen;
    const bool shown = Spin([] { return tlx::test::VisibleMessageBox() != nullptr; });
    if (!shown) return seen;
    QMessageBox* box = tlx::test::VisibleMessageBox();
    tlx::test::Describe(box, seen);
    // The button is found by its exact, localized text. When none matches, the box is rejected, so
    // a wrong title closes the alert and does not leave it open for the next Answer.
    QAbstractButton* chosen = nullptr;
    for (QAbstractButton* button : box->buttons()) {
      if (button->text().toStdWString() == title) chosen = button;
    }
    if (chosen) {
      chosen->click();
    } else {
      box->reject();
    }
    // Lets whatever the click set off run, such as the next question or the deletion, before the
    // test looks at the result.
    QApplication::processEvents();
    return seen;
  }
  // Handles events in 20 rounds of at most 5 ms each, about 100 ms at the longest, and then looks
  // once. Some tests call it just to let late work finish before they check that nothing was
  // trashed.
  bool NoAlert() {
    for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 5);
    return tlx::test::VisibleMessageBox() == nullptr;
  }
  std::vector<fs::path> Trashed() const {
    std::vector<fs::path> entries;
    const fs::path files = data / "Trash" / "files";
    // The trash folder does not exist until something is put in it, and a directory_iterator on a
    // missing folder would throw.
    if (!fs::exists(files)) return entries;
    for (const auto& entry : fs::directory_iterator(files)) entries.push_back(entry.path());
    return entries;
  }
  // The reference belongs to an item the page holds, so it should be used before the clip is
  // removed or the list is loaded again. A missing title throws, which ends the test with a clear
  // message; of several equal titles the first is taken.
  const ClipLibraryItem& Item(const std::string& title) const {
    for (const auto& item : page->clipItems()) {
      if (Narrow(item->title()) == title) return *item;
    }
    throw std::runtime_error("no item " + title);
  }
  // A project named `name` with one clip of each record file, written to its folder.
  std::shared_ptr<ProjectInfo> Project(const std::string& name, const std::vector<std::wstring>& infos) {
    fs::create_directories(Narrow(app::AppProjectInfosPath()));
    auto project = ProjectInfo::init();
    project->setName(Wide(name));
    for (const auto& info : infos) {
      // The clip refers to its record by the name of the folder the record lies in. That works for
      // records in a folder of their own, not for one written with looseRecord.
      const std::string id = fs::path(Narrow(info)).parent_path().filename().string();
      auto clip = ClipInfo::initWithDictionary(project_samples::SampleClip(id, 10), project, false, {});
      EXPECT_TRUE(clip) << id;
      if (clip) project->addClip(clip);
    }
    return project;
  }

  // Members are destroyed in reverse order, so the page goes before the host it points to, and the
  // temporary folder goes last.
  tlx::test::TempFolder_t folder;
  fs::path library, outside, data;
  std::optional<std::string> oldData;
  QLocale savedLocale;
  std::string records;
  int serial = 0;
  FakeHost_t host;
  std::unique_ptr<Page_t> page;
};

// ---- Folders by date ----

TEST_F(ClipLibraryFolders, DatesMakeYearsMonthsAndDaysNewestFirst) {
  TimeZone_t utc("UTC");
  // In UTC these are noon on 2, 10 and 11 March, 5 February and 1 November 2015 and 31 December
  // 2014; the last is a minute after noon on 11 March, a second clip for a day that already
  // exists. Their order is mixed so that the sorting is really tested.
  for (double created : {1425297600.0, 1425988800.0, 1426075200.0, 1423137600.0, 1446379200.0, 1420027200.0,
                         1426075200.0 + 60}) {
    Write({"c" + std::to_string(serial), created});
  }
  Open();
  // The dictionary holds months and days as plain numbers without leading zeros. Month names and
  // the newest-first order come in only with the tree checked below.
  const Page_t::DatesDictionary_t expected{
      {L"2015", {{L"2", {L"5"}}, {L"3", {L"2", L"10", L"11"}}, {L"11", {L"1"}}}}, {L"2014", {{L"12", {L"31"}}}}};
  EXPECT_EQ(page->datesDictionary(), expected);
  const auto& roots = page->treeContents();
  ASSERT_EQ(roots.size(), 4u);
  EXPECT_EQ(roots[0]->title(), Text(L"all"));
  EXPECT_EQ(roots[1]->title(), Text(L"last_import"));
  EXPECT_EQ(Narrow(roots[2]->title()), "2015");
  EXPECT_EQ(Narrow(roots[3]->title()), "2014");
  EXPECT_EQ(ChildTitles(*roots[2]), (std::vector<std::string>{"November", "March", "February"}));
  // Days are ordered as numbers. Sorted as text from high to low, they would come out as 2, 11,
  // 10.
  EXPECT_EQ(ChildTitles(*roots[2]->children()[1]), (std::vector<std::string>{"11", "10", "2"}));
  EXPECT_EQ(ChildTitles(*roots[3]), std::vector<std::string>{"December"});
  EXPECT_EQ(page->totalYearsCount(), 2);
  EXPECT_EQ(page->totalMonthsCount(), 4);
  // Seven clips make six days because two of them share 11 March. Months are counted per year:
  // February, March and November 2015 and December 2014.
  EXPECT_EQ(page->totalDaysCount(), 6);
  // The outline shows the years open, the months closed.
  EXPECT_TRUE(Row({2})->isExpanded());
  EXPECT_FALSE(Row({2, 1})->isExpanded());
  // The path is made of the titles shown in the tree, so it has the month's name and not its
  // number.
  EXPECT_EQ(Page_t::folderPath(*roots[2]->children()[1]->children()[0]), L"2015/March/11");
  EXPECT_EQ(Page_t::folderPath(*roots[0]), Text(L"all"));

  // Choosing a day, a month and a year shows their clips, the chosen folder open.
  Click({2, 1, 0});
  // Index 2 is 2015, as two fixed folders come first; 1 is March, after November; 0 is 11 March
  // with its two clips. March as a whole has four, and 2014 has one.
  EXPECT_EQ(page->clipItems().size(), 2u);
  EXPECT_EQ(roots[2]->children()[1]->children()[0]->icon(), L"Folder_open");
  Click({2, 1});
  EXPECT_EQ(page->clipItems().size(), 4u);
  EXPECT_EQ(roots[2]->children()[1]->children()[0]->icon(), L"Folder_closed");
  Click({3});
  EXPECT_EQ(page->clipItems().size(), 1u);
}

TEST_F(ClipLibraryFolders, AnEmptyLibraryHasOnlyTheTwoFixedFolders) {
  Open();
  EXPECT_EQ(page->treeContents().size(), 2u);
  EXPECT_EQ(page->totalYearsCount() + page->totalMonthsCount() + page->totalDaysCount(), 0);
}

// Grouping by UTC would put this clip under 2 March, so the test fails if the local zone is
// ignored.
TEST_F(ClipLibraryFolders, TheDayIsTheLocalDate) {
  TimeZone_t newYork("America/New_York");
  Write({"night", 1425265200});  // 2015-03-02 03:00 UTC, 1 March 22:00 in New York
  Open();
  EXPECT_EQ(page->datesDictionary(), (Page_t::DatesDictionary_t{{L"2015", {{L"3", {L"1"}}}}}));
  Click({2, 0, 0});
  EXPECT_EQ(Titles(), std::vector<std::string>{"night"});
}

TEST_F(ClipLibraryFolders, TheSelectionMovesUpWhereFoldersOfItsLevelWent) {
  TimeZone_t utc("UTC");
  const std::wstring march2 = Write({"march2", 1425297600});
  const std::wstring march10 = Write({"march10", 1425988800});
  const std::wstring march11 = Write({"march11", 1426075200});
  const std::wstring feb5 = Write({"feb5", 1423137600});
  const std::wstring y2014 = Write({"y2014", 1420027200});
  Open();
  // 11 March selected; the clip of 2 March goes: a day went, so the selection moves to March
  // and March's clips show at once.
  Click({2, 0, 0});
  EXPECT_EQ(Titles(), std::vector<std::string>{"march11"});
  // Before this the path {2, 0, 0} meant 11 March. The selected day still exists, yet the
  // selection moves up one level, because losing any folder at the day level may shift what an
  // index path names.
  page->removeItemForRawMovieInfoPath(march2);
  EXPECT_EQ(page->treeSelectionIndexPath(), (Path_t{2, 0}));
  EXPECT_EQ(Titles(), (std::vector<std::string>{"march10", "march11"}));
  EXPECT_EQ(page->nodeAtIndexPath({2, 0})->icon(), L"Folder_open");
  // March selected; February goes: the selection moves to 2015.
  page->removeItemForRawMovieInfoPath(feb5);
  EXPECT_EQ(page->treeSelectionIndexPath(), (Path_t{2}));
  EXPECT_EQ(Titles(), (std::vector<std::string>{"march10", "march11"}));
  // A year went: All.
  page->removeItemForRawMovieInfoPath(y2014);
  EXPECT_EQ(page->treeSelectionIndexPath(), (Path_t{0}));
  EXPECT_EQ(Titles(), (std::vector<std::string>{"march10", "march11"}));
  // Recently imported stays when a year goes.
  const std::wstring y2016 = Write({"y2016", 1460000000});
  // The record was written after Open, so the page has to read the disk again to make the 2016
  // folder that is then removed.
  page->loadMovieInfosFromDisk();
  Click({1});
  page->removeItemForRawMovieInfoPath(y2016);
  EXPECT_EQ(page->treeSelectionIndexPath(), (Path_t{1}));
  // A grown tree never moves it.
  Click({2, 0, 0});
  // Adds 12 March to the dictionary alone, without a clip, and the tree is then rebuilt from it.
  // The index path stays {2, 0, 0}, although with the newest day first it now stands for 12 March.
  page->updateDatesDictionaryWithCreationDate(1426075200 + 86400);
  page->updateTreeContents();
  EXPECT_EQ(page->treeSelectionIndexPath(), (Path_t{2, 0, 0}));
  (void)march10;
  (void)march11;
}

TEST_F(ClipLibraryFolders, AClipImportedUnderADateFolderShowsAtOnceItsFolderAtTheEnd) {
  TimeZone_t utc("UTC");
  Write({"old", 1425297600});
  Open();
  Click({2, 0, 0});
  const auto arrived = RawMovieInfo::initWithInfoFile(Write({"new", 1446379200}));
  page->addItemForRawMovieInfo(arrived);
  // The new clip is from November, outside the selected 2 March, but shows in the grid at once so
  // that an import is visible while it runs.
  EXPECT_EQ(Titles(), (std::vector<std::string>{"old", "new"}));
  EXPECT_EQ(page->totalMonthsCount(), 1);
  // The dictionary knows November straight away, while the tree still counts one month. The
  // completion notification posted next is what rebuilds the tree.
  EXPECT_EQ(page->datesDictionary().at(L"2015").count(L"11"), 1u);
  notification::DefaultCenter().PostNotification(Page_t::cVideoImportCompleteName, nullptr);
  EXPECT_EQ(page->totalMonthsCount(), 2);
  // November came before March: the same index path now names November's day.
  EXPECT_EQ(page->treeSelectionIndexPath(), (Path_t{2, 0, 0}));
}

TEST_F(ClipLibraryFolders, TheFolderMenu) {
  TimeZone_t utc("UTC");
  Write({"a", 1425297600});
  Open();
  QTreeWidget* outline = page->outlineView();
  const QRect yearRow = outline->visualItemRect(Row({2}));
  // On a row: that row is selected and shown, one enabled item.
  auto menu = page->outlineMenuForContextClickAt(yearRow.center().x(), yearRow.center().y());
  ASSERT_TRUE(menu);
  EXPECT_EQ(page->treeSelectionIndexPath(), Path_t{2});
  EXPECT_EQ(Titles(), std::vector<std::string>{"a"});
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions()[0]->text().toStdWString(), Text(L"delete_unused_clips"));
  EXPECT_TRUE(menu->actions()[0]->isEnabled());
  EXPECT_EQ(menu->title(), QStringLiteral("Contextual Menu"));
  // Below the last row: the selected row's menu.
  menu = page->outlineMenuForContextClickAt(5, outline->viewport()->height() - 2);
  ASSERT_TRUE(menu);
  EXPECT_EQ(page->treeSelectionIndexPath(), Path_t{2});
  // No row selected and none under the pointer: no menu.
  page->setTreeSelectionIndexPath({});
  // The same point gave a menu a moment ago, so the missing selection alone makes the difference.
  EXPECT_FALSE(page->outlineMenuForContextClickAt(5, outline->viewport()->height() - 2));
}

// ---- Removing clips ----

TEST_F(ClipLibraryFolders, OneMovieOfTwoRecordsIsTrashedOnlyWithTheLastOfThem) {
  // Both records name the same movie file, so deleting one of them must not take the movie away
  // from the other.
  const std::wstring first = Write({"first", 1425556800, false, true, "shared.MP4"});
  const std::wstring second = Write({"second", 1425556900, false, true, "shared.MP4"});
  Open();
  page->deleteRawMovieForItem(Item("first"));
  const auto confirm = Answer(Text(L"delete_clip"));
  EXPECT_EQ(confirm.informative, Text(L"this_cannot_be_undone"));
  const auto trash = Answer(Text(L"move_to_trash"));
  EXPECT_TRUE(trash.seen);
  EXPECT_EQ(Titles(), std::vector<std::string>{"second"});
  // The record's whole folder goes, including the log that Write puts beside it.
  EXPECT_FALSE(fs::exists(fs::path(Narrow(first)).parent_path()));
  // Called for its waiting only: a move to the trash that came late would show up in the two
  // checks that follow.
  NoAlert();
  EXPECT_TRUE(fs::exists(library / "shared.MP4"));
  EXPECT_TRUE(Trashed().empty());

  // Both records in one bulk deletion: the movie goes to the trash once.
  Write({"third", 1425556950, false, true, "shared.MP4"});
  page->loadMovieInfosFromDisk();
  // The host has no projects here, so both remaining clips count as unused. The move may finish
  // after the answer, hence the wait below before the trash is counted.
  page->deleteUnusedRawMoviesForSelectedRow();
  Answer(Text(L"delete_clips"));
  Answer(Text(L"move_to_trash"));
  EXPECT_TRUE(Spin([this] { return !Trashed().empty(); }));
  EXPECT_FALSE(fs::exists(library / "shared.MP4"));
  ASSERT_EQ(Trashed().size(), 1u);
  EXPECT_EQ(Trashed()[0].filename(), "shared.MP4");
  // The freedesktop trash keeps a .trashinfo file beside each trashed entry, and desktops need it
  // to restore the file.
  EXPECT_TRUE(fs::exists(data / "Trash" / "info" / "shared.MP4.trashinfo"));
  EXPECT_TRUE(page->clipItems().empty());
  (void)second;
}

TEST_F(ClipLibraryFolders, AMovieOutsideTheLibraryIsNeitherAskedAboutNorTrashed) {
  TimeZone_t utc("UTC");
  Write({"manual", 1425556800, true});
  Write({"kept", 1425556850});
  Write({"gone", 1446379200, false, false});  // 1 November 2015, its movie missing
  Open();
  page->deleteRawMovieForItem(Item("manual"));
  Answer(Text(L"delete_clip"));
  // Only the confirmation appears. A movie outside the library folder stays where it is, so there
  // is nothing to ask about the trash.
  EXPECT_TRUE(NoAlert());
  EXPECT_EQ(Titles(), (std::vector<std::string>{"kept", "gone"}));
  EXPECT_TRUE(fs::exists(outside / "manual.MP4"));
  // Unused clips whose movies are all missing go at once after the confirmation.
  Click({2, 0, 0});
  EXPECT_EQ(Titles(), std::vector<std::string>{"gone"});
  page->deleteUnusedRawMoviesForSelectedRow();
  const auto seen = Answer(Text(L"delete_clips"));
  EXPECT_EQ(seen.message, win::ResourceString(L"Clipwright", L"bulk_delete_confirmation", "", 0,
                                              std::wstring(L"2015/November/1"), base::system::AppMetaData().ProductName()));
  EXPECT_TRUE(NoAlert());
  EXPECT_EQ(page->totalClipsCount(), 1);
  // The day and its month went: the year is selected and shows its clip.
  EXPECT_EQ(page->treeSelectionIndexPath(), Path_t{2});
  EXPECT_EQ(Titles(), std::vector<std::string>{"kept"});
  EXPECT_TRUE(Trashed().empty());
}

TEST_F(ClipLibraryFolders, AClipUsedByTwoProjectsLeavesBoth) {
  const std::wstring used = Write({"used"});
  const std::wstring other = Write({"other", 1425556900});
  auto p1 = Project("P1", {used, other});
  auto p2 = Project("P2", {used});
  ActionManager manager(Wide((folder.Path() / "snapshots").string()));
  host.manager = &manager;
  host.projects = {p1, p2};
  Open();
  page->deleteRawMovieForItem(Item("used"));
  const auto confirm = Answer(Text(L"delete_clip"));
  // The projects that lose a clip are listed by name, one bullet line each, in the order the host
  // reports them.
  EXPECT_EQ(confirm.informative,
            Text(L"this_cannot_be_undone_and_the_following_videos_will_be_affected") + L"\n  \u2022 P1\n  \u2022 P2");
  Answer(Text(L"keep_file"));
  EXPECT_EQ(p1->clips().size(), 1u);
  EXPECT_TRUE(p2->clips().empty());
  // Both were written.
  for (const auto& [project, left] : {std::pair{p1, 1u}, std::pair{p2, 0u}}) {
    // Read back from disk, because the objects in memory would show the change even if the project
    // had not been saved.
    auto reread = ProjectInfo::initWithInfoFile(project->infoPath(), false);
    ASSERT_TRUE(reread) << Narrow(project->name());
    EXPECT_EQ(reread->clips().size(), left);
  }
  EXPECT_TRUE(fs::exists(library / "used.MP4"));
  EXPECT_EQ(Titles(), std::vector<std::string>{"other"});
}

TEST_F(ClipLibraryFolders, TheEditedProjectLosesTheClipThroughTheStripAndItsHistory) {
  const std::wstring used = Write({"used"});
  const std::wstring other = Write({"other", 1425556900});
  auto edited = Project("Edited", {used, other, used});
  ActionManager manager(Wide((folder.Path() / "snapshots").string()));
  // Gives the project a history before the deletion; otherwise the empty undo and redo checks at
  // the end would prove little.
  manager.didUpdateProjectInfo(edited, L"undo", L"redo");
  host.manager = &manager;
  host.projects = {edited};
  host.selected = edited;
  host.editMode = true;
  Open();
  page->deleteRawMovieForItem(Item("used"));
  Answer(Text(L"delete_clip"));
  Answer(Text(L"keep_file"));
  // The clips are {used, other, used}. Removing index 0 leaves {other, used}, so the second use is
  // then at 1 and not at 2. Going by the original positions would miss it.
  EXPECT_EQ(host.stripRemovals, (std::vector<size_t>{0, 1}));
  ASSERT_EQ(edited->clips().size(), 1u);
  EXPECT_EQ(edited->clips()[0]->rawMovieInfo()->infoPath(), other);
  // The strip's two removals each added an undo step, so the history must be emptied after them. A
  // step left over could bring back a clip whose record is gone.
  EXPECT_TRUE(manager.undoManager()->UndoIsEmpty());
  EXPECT_TRUE(manager.undoManager()->RedoIsEmpty());
}

TEST_F(ClipLibraryFolders, BulkDeletionTexts) {
  const std::wstring a = Write({"a"});
  const std::wstring b = Write({"b", 1425556900});
  host.projects = {Project("P", {a, b})};
  Open();
  // Every clip used: nothing to delete.
  page->deleteUnusedRawMoviesForSelectedRow();
  // No button has an empty title, so this closes the alert after its text has been noted.
  auto seen = Answer(L"");
  EXPECT_EQ(seen.message, Text(L"param_contains_no_unused_clips", Text(L"all")));
  EXPECT_EQ(Titles().size(), 2u);

  for (const char* name : {"c", "d", "e"}) Write({name, 1425557000});
  page->loadMovieInfosFromDisk();
  page->deleteUnusedRawMoviesForSelectedRow();
  seen = Answer(Text(L"cancel"));
  // Three clips, c, d and e, are free to go, and the two used by project P are named as kept.
  EXPECT_EQ(seen.informative, win::ResourceString(L"Clipwright", L"this_will_delete_u_clips_and_their_gps_logs", "", 0,
                                                  std::wstring(L"3")) +
                                  L" " +
                                  win::ResourceString(L"Clipwright",
                                                      L"the_u_clips_currently_used_in_your_videos_will_not_be_deleted",
                                                      "", 0, std::wstring(L"2")));
  EXPECT_EQ(seen.buttons, (std::vector<std::wstring>{Text(L"delete_clips"), Text(L"cancel")}));
  // "cancel" in the trash question changes nothing either.
  page->deleteUnusedRawMoviesForSelectedRow();
  Answer(Text(L"delete_clips"));
  // The first question was already confirmed, so this shows that nothing is removed until the
  // trash question is answered too.
  seen = Answer(Text(L"cancel"));
  EXPECT_EQ(seen.buttons,
            (std::vector<std::wstring>{Text(L"move_to_trash"), Text(L"keep_files"), Text(L"cancel")}));
  EXPECT_TRUE(NoAlert());
  EXPECT_EQ(Titles().size(), 5u);
  for (const char* name : {"c", "d", "e"}) EXPECT_TRUE(fs::exists(library / (std::string(name) + ".MP4")));
  // Each record has a folder of its own directly in the records folder, so five entries mean that
  // all five records are still there.
  EXPECT_EQ(std::distance(fs::directory_iterator(records), fs::directory_iterator()), 5);
}

// A record is normally deleted together with its folder. For this one the parent is the records
// folder itself, and deleting that would take every other clip's record with it.
TEST_F(ClipLibraryFolders, ARecordLyingInTheRecordsFolderGoesAlone) {
  Write({"kept"});
  const std::wstring loose = Write({"loose", 1425556900, false, true, "", true});
  Open();
  page->deleteRawMovieForItem(Item("loose"));
  Answer(Text(L"delete_clip"));
  Answer(Text(L"keep_file"));
  EXPECT_FALSE(fs::exists(Narrow(loose)));
  EXPECT_TRUE(fs::exists(records));
  EXPECT_EQ(Titles(), std::vector<std::string>{"kept"});
  auto reread = RawMovieInfo::initWithInfoFile(page->clipItems()[0]->rawMovieInfoURL());
  EXPECT_TRUE(reread);
}

// ---- Drag and drop ----

TEST_F(ClipLibraryFolders, ADragCarriesTheFirstClipOnlyFromTheOwnGrid) {
  // The creation times are a second apart, which gives the grid a definite order with indexes 0 to
  // 7.
  for (int i = 0; i < 8; ++i) Write({"clip" + std::to_string(i), 1425556800.0 + i});
  Open();
  QMimeData pasteboard;
  const std::string type = win::PasteboardKavoMovieInfo();
  ClipLibraryCollectionView otherGrid;
  EXPECT_FALSE(page->collectionViewWriteItemsAtIndexes(&otherGrid, {2, 5, 7}, pasteboard));
  EXPECT_FALSE(pasteboard.hasFormat(QString::fromStdString(type)));
  // Both indexes lie beyond the eight clips, so there is nothing to write and the drag is refused.
  EXPECT_FALSE(page->collectionViewWriteItemsAtIndexes(page->clipCollectionView(), {8, 9}, pasteboard));
  // The lowest index wins wherever it stands in the list, so clip 2 is carried, and 12, which does
  // not exist, is passed over. The payload is the address of the clip's record file, not of its
  // movie.
  ASSERT_TRUE(page->collectionViewWriteItemsAtIndexes(page->clipCollectionView(), {7, 5, 2, 12}, pasteboard));
  const QUrl url(QString::fromUtf8(pasteboard.data(QString::fromStdString(type))));
  EXPECT_TRUE(url.isLocalFile());
  EXPECT_EQ(url.toLocalFile().toStdWString(), page->clipItems()[2]->rawMovieInfoURL());
}

TEST_F(ClipLibraryFolders, DroppedMoviesGoToTheImport) {
  Open();
  // A real folder with a movie's extension, to show that the file name alone does not decide.
  fs::create_directories(outside / "folder.mp4");
  const auto urls = [this](std::vector<std::string> names) {
    QList<QUrl> list;
    for (const auto& name : names) list.push_back(QUrl::fromLocalFile(QString::fromStdString((outside / name).string())));
    return list;
  };
  QMimeData movies;
  // Mixed upper and lower case, a log among the movies and one path given twice. The import
  // receives the three different movies in the order dropped, in a single call. The files are not
  // created, so a drop does not depend on their existing.
  movies.setUrls(urls({"x.MP4", "y.mp4", "z.Mp4", "w.gpx", "x.MP4"}));
  EXPECT_TRUE(Page_t::draggingOffersCopy(movies));
  // Through the container's own drop event, as a drag from the file manager arrives.
  QWidget* container = page->clipCollectionContainerView();
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &movies, Qt::LeftButton, Qt::NoModifier);
  // QWidget's event method is protected while QObject's is public; the cast allows the call, and
  // the virtual call still reaches the container's own handler.
  static_cast<QObject*>(container)->event(&drop);
  EXPECT_TRUE(drop.isAccepted());
  ASSERT_EQ(host.imported.size(), 1u);
  std::vector<std::string> names;
  for (const auto& path : host.imported[0]) names.push_back(fs::path(Narrow(path)).filename().string());
  EXPECT_EQ(names, (std::vector<std::string>{"x.MP4", "y.mp4", "z.Mp4"}));

  struct Refused_t {
    const char* what;
    QList<QUrl> urls;
  };
  // Each refusal is checked in three places: the static test, the hover event that decides the
  // pointer's feedback, and the drop itself.
  for (const auto& refused : std::vector<Refused_t>{{"a log", urls({"w.gpx"})},
                                                    {"a .mov", urls({"v.mov"})},
                                                    {"a folder", urls({"folder.mp4"})},
                                                    {"links", {QUrl("https://example.invalid/a.mp4")}}}) {
    QMimeData data;
    data.setUrls(refused.urls);
    EXPECT_FALSE(Page_t::draggingOffersCopy(data)) << refused.what;
    QDragMoveEvent hover(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(container)->event(&hover);
    EXPECT_FALSE(hover.isAccepted()) << refused.what;
    EXPECT_FALSE(page->performDragOperation(data)) << refused.what;
  }
  // Still the one import from the accepted drop, so no refused drag reached the host.
  EXPECT_EQ(host.imported.size(), 1u);
}

}  // namespace cw_clip_library_folders_test

namespace cw_clip_library_views_test {

TEST(ClipLibraryViews, DarkSegmentsNoDividerAndTheSelectionColourOverTheWholeView) {
  ClipLibrarySegmentedCell cell;
  for (size_t segment : {0u, 1u, 5u}) EXPECT_EQ(cell.interiorBackgroundStyleForSegment(segment), 1);
  EXPECT_EQ(ClipCollectionSplitView::dividerThickness(), 0);
  QWidget parent;
  EXPECT_EQ(ClipCollectionSplitView::Make(&parent)->handleWidth(), 0);

  SelectableItemView item;
  item.view()->resize(40, 30);
  item.setSelected(true);
  QImage image(40, 30, QImage::Format_ARGB32);
  // Black differs from the selection colour, so a pixel left unpainted would be noticed.
  image.fill(Qt::black);
  {
    // The inner block ends the painter before the image's pixels are read.
    QPainter painter(&image);
    // The rectangle passed is only 5 by 5, but the colour is expected over the view's full 40 by
    // 30: the points (39, 29) and (20, 15) lie well outside the rectangle.
    item.drawSelectionBackgroundInRect(painter, ak::MakeRect(0, 0, 5, 5));
  }
  const QColor expected = QColor::fromRgbF(0.04, 0.56, 0.57);
  for (const QPoint at : {QPoint(0, 0), QPoint(39, 29), QPoint(20, 15)}) EXPECT_EQ(image.pixel(at), expected.rgb());
}

}  // namespace cw_clip_library_views_test
