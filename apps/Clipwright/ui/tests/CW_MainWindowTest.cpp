// The main window's modes, pages and menus, with recording pages in place of the edit
// panels and sharing pages.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QSplitter>
#include <QTableWidget>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AV_Time.h"
#include "BASE_Utf.h"
#include "CW_ClipLibraryViewController.h"
#include "CW_MainWindowController.h"
#include "CW_QuietClipLibraryHost.h"
#include "CW_PlaybackInterfaces.h"
#include "FND_UserDefaults.h"
#include "GUI_NavigationViewController.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ClipRecordFiles.h"
#include "PROJECT_ProjectActionManager.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_ProjectUndoManager.h"
#include "PROJECT_RawMovieInfo.h"
#include "CW_Spin.h"
#include "TLX_AlertDriver.h"
#include "TLX_Application.h"
#include "TLX_TestFolder.h"
#include "WIN_ResourceString.h"

namespace cw_main_window_test {

namespace fs = std::filesystem;
using cw::MainWindowController;

// Expected texts are looked up by key with the same resource call a maintainer would edit, so
// rewording a string needs no change in these tests.
std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Clipwright", key); }
std::wstring TessyText(const wchar_t* key) { return win::ResourceString(L"Tessy", key); }

// Spin runs the event loop for the time (the page slides take 0.4 s).
using cw_spin::Spin;
using cw_spin::SpinUntil;

// Stands in for the program around the window. The two flags are set by tests to steer the
// answers, and the counters record what the window asked for. The window keeps a pointer to it, so
// the fixture declares it before the window.
struct Host_t : cw::MainWindowHostIntf_t {
  bool isPopUpPlayerVisible() override { return popUpVisible; }
  void closePopUpPlayerWindow() override { ++popUpCloses; }
  void sizeVideoOverlayToWindow() override {}
  void playProjectInPopUpPlayer(const std::shared_ptr<ProjectInfo>&) override {}
  void playRawMovieInPopUpPlayer(const std::shared_ptr<RawMovieInfo>&) override { ++rawPlays; }
  bool isWelcomeVideoVisible() override { return false; }
  void closeWelcomeVideo() override {}
  void welcomeViewWasPopped() override { ++welcomePops; }
  bool isConnectedToInternet() override { return connected; }
  void alertForMissingRawMovieFile(const std::shared_ptr<RawMovieInfo>&) override { ++missingAlerts; }
  void requestQuit() override { ++quits; }
  bool popUpVisible = false;
  bool connected = true;
  int popUpCloses = 0, rawPlays = 0, welcomePops = 0, missingAlerts = 0, quits = 0;
};

// The strip owns its widget through a unique_ptr although the window makes it a child of the edit
// view. Qt deletes children along with their parent, so the window has to let go of the widget
// before that view is destroyed, or it would be deleted twice.
struct ClipStrip_t : cw::MainClipStripIntf_t {
  ClipStrip_t() : widget(std::make_unique<QWidget>()) { widget->setFixedHeight(120); }
  QWidget* view() override { return widget.get(); }
  // Kept as a list, not a count, so a test can check which project came last; a null project is
  // recorded as well.
  void showClipsForProjectInfo(const std::shared_ptr<ProjectInfo>& project) override { shown.push_back(project); }
  void beginEditingSelectedClip() override { ++beginEditing; }
  void setImageBrowserHidden(bool) override {}
  void showSaveNote(QWidget*) override { ++saveNotes; }
  std::shared_ptr<ClipInfo> selectedClip() override { return nullptr; }
  void removeSelectedClipFromProjectInfo() override {}
  void reloadData() override {}
  std::unique_ptr<QWidget> widget;
  std::vector<std::shared_ptr<ProjectInfo>> shown;
  int beginEditing = 0, saveNotes = 0;
};

// Owns its widget the same way as the strip. Projects and times are recorded in order of arrival,
// so back() is what the player would be showing now.
struct Player_t : cw::MainEditPlayerIntf_t {
  Player_t() : widget(std::make_unique<QWidget>()) {}
  QWidget* view() override { return widget.get(); }
  void setMovieInfo(const std::shared_ptr<ProjectInfo>& project) override { movies.push_back(project); }
  void setMovieFromProjectInfo(const std::shared_ptr<ProjectInfo>&) override {}
  void stop() override { ++stops; }
  void viewWillDetachFromWindow() override {}
  void viewDidAttachToWindow() override {}
  void setMovieTime(av::Time_t time) override { times.push_back(time); }
  void removeSelectedWidgetsFromProjectInfo() override {}
  void setPlaybackControlsHidden(bool) override {}
  std::unique_ptr<QWidget> widget;
  std::vector<std::shared_ptr<ProjectInfo>> movies;
  std::vector<av::Time_t> times;
  int stops = 0;
};

struct ExportPage_t : cw::MainExportPageIntf_t {
  ExportPage_t() : widget(std::make_unique<QWidget>()) {}
  QWidget* view() override { return widget.get(); }
  void setProjectInfo(const std::shared_ptr<ProjectInfo>& project) override {
    // Only a null project counts: it is how the page is told to forget the one it had. Setting a
    // real project leaves no trace here.
    if (!project) ++forgets;
  }
  void exportProject(const std::shared_ptr<ProjectInfo>&) override { ++exports; }
  std::unique_ptr<QWidget> widget;
  int forgets = 0, exports = 0;
};

struct UploadPage_t : cw::MainUploadPageIntf_t {
  UploadPage_t() : widget(std::make_unique<QWidget>()) {}
  QWidget* view() override { return widget.get(); }
  void shareProject(const std::shared_ptr<ProjectInfo>& project) override {
    shared.push_back(project);
    // The folder is looked up during the call because the project of a single uploaded clip is
    // deleted again before the upload command returns; a check made by the test afterwards would
    // come too late.
    if (project) folderWhileSharing = fs::exists(base::string::ToUtf8(project->rootPath()));
  }
  void displayUploadConnectionAlert() override { ++connectionAlerts; }
  void resetFields() override { ++resets; }
  std::unique_ptr<QWidget> widget;
  std::vector<std::shared_ptr<ProjectInfo>> shared;
  bool folderWhileSharing = false;
  int connectionAlerts = 0, resets = 0;
};

struct ImportPage_t : cw::MainImportPageIntf_t {
  ImportPage_t() : widget(std::make_unique<QWidget>()) {}
  QWidget* view() override { return widget.get(); }
  bool showConnectedDeviceOrReset() override {
    ++deviceShows;
    return false;
  }
  // One entry is stored per call, so two files handed over together can be told from two separate
  // imports.
  void importMoviesAtUrls(const std::vector<std::wstring>& paths) override { imports.push_back(paths); }
  std::unique_ptr<QWidget> widget;
  int deviceShows = 0;
  std::vector<std::vector<std::wstring>> imports;
};

// Holds only the on and off state, which is enough for the window to choose the wording of the
// menu item.
struct DebugWindow_t : cw::MainDebugWindowIntf_t {
  void toggleEnabled() override { enabled = !enabled; }
  bool isEnabled() const override { return enabled; }
  bool enabled = false;
};

// Each test gets a real window controller on a fresh temporary data folder, with recorders for the
// pages. The page set stays a member so that a test can fill in one more pointer and call setPages
// again with the rest unchanged.
class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    data = folder.Path() / "data";
    // The value is copied at once, since the pointer from getenv may no longer be valid after
    // setenv. A variable that was not set leaves oldData empty, which TearDown takes as the sign
    // to unset it.
    if (const char* old = std::getenv("XDG_DATA_HOME")) oldData = old;
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    // Both folders are made after the data home has been redirected. They must exist before a test
    // lists them, because directory_iterator throws on a missing folder.
    fs::create_directories(base::string::ToUtf8(app::AppProjectInfosPath()));
    fs::create_directories(base::string::ToUtf8(app::AppRawMovieInfosPath()));
    // The standard defaults outlast a fixture. Without this, a test that had entered the edit page
    // earlier would leave the flag set, and the save note would not show on what should be the
    // first entry.
    fnd::UserDefaults_t::Standard().RemoveObject(MainWindowController::cDidShowSaveNoteKey);
    // Undo snapshots go to a folder only the user can enter.
    fs::create_directories(folder.Path() / "undo");
    fs::permissions(folder.Path() / "undo", fs::perms::owner_all, fs::perm_options::replace);
    manager = std::make_unique<ActionManager>(base::string::FromUtf8((folder.Path() / "undo").string() + "/"));
    pages.actionManager = manager.get();
    pages.clipStrip = &strip;
    pages.editPlayer = &player;
    pages.exportPage = &exportPage;
    pages.youTubePage = &youTube;
    pages.youkuPage = &youku;
    pages.facebookPage = &facebook;
    pages.vimeoPage = &vimeo;
    // The second argument is what hideDebugMenuItems() reports; false keeps the debug items
    // visible, and the test of a release passes true.
    window = std::make_unique<MainWindowController>(&host, false);
    window->setPages(pages);
    window->window()->show();
    Spin(50);
  }
  void TearDown() override {
    // The window goes first, while the pages, the journal and the redirected data home it works
    // with are still there. Once it is gone it can't set the save note flag again after the line
    // below removes it.
    window.reset();
    fnd::UserDefaults_t::Standard().RemoveObject(MainWindowController::cDidShowSaveNoteKey);
    if (oldData.empty())
      ::unsetenv("XDG_DATA_HOME");
    else
      ::setenv("XDG_DATA_HOME", oldData.c_str(), 1);
  }

  // A project saved in the projects folder, with `clips` clips that exist only in memory.
  std::shared_ptr<ProjectInfo> Project(const std::wstring& name, int clips = 0) {
    auto project = ProjectInfo::init();
    project->setName(name);
    // Saving before the clips are set keeps them out of the file, so tests that read the project
    // back from disk compare its name only.
    project->serialize();
    ProjectInfo::Clips_t list;
    for (int i = 0; i < clips; ++i) list.push_back(std::make_shared<ClipInfo>());
    project->setClips(list);
    return project;
  }

  // The gallery as base page, then the project's edit page on top.
  void EnterEditPage(const std::shared_ptr<ProjectInfo>& project) {
    // The order gives a stack of two pages, gallery below and edit page above, which later depth
    // checks count on. The 600 ms wait outlasts the 0.4 s slide, so a test starts with the page at
    // rest.
    window->enterGalleryMode();
    Spin(100);
    window->editProject(project);
    Spin(600);
  }

  tlx::test::TempFolder_t folder;
  fs::path data;
  std::string oldData;
  Host_t host;
  ClipStrip_t strip;
  Player_t player;
  ExportPage_t exportPage;
  UploadPage_t youTube, youku, facebook, vimeo;
  // Members are destroyed in reverse order, so the journal and the recorders above it outlive the
  // window even without the reset in TearDown.
  std::unique_ptr<ActionManager> manager;
  cw::MainWindowPages_t pages;
  std::unique_ptr<MainWindowController> window;
};

// The pages' views belong to their controllers: a window closed while a page still slides
// in (the page underneath lies inside the stack's own view then) deletes neither of them.
TEST_F(MainWindow, AWindowGoneDuringASlideLeavesThePagesViewsToTheirOwners) {
  auto welcome = std::make_unique<QWidget>();
  auto preferences = std::make_unique<QWidget>();
  // A QPointer turns null when its widget is deleted, so a page wrongly deleted by the window is
  // noticed here without touching freed memory.
  QPointer<QWidget> welcomeAlive = welcome.get();
  QPointer<QWidget> preferencesAlive = preferences.get();
  pages.welcomeView = welcome.get();
  pages.preferencesView = preferences.get();
  window->setPages(pages);
  window->showWelcomeAsBaseView();
  Spin(100);
  window->showPreferences();
  Spin(50);  // within the 0.4 s slide
  window.reset();
  EXPECT_TRUE(welcomeAlive);
  EXPECT_TRUE(preferencesAlive);
  // Surviving is not enough: a page must also be without a parent, or its view would still hang in
  // a widget tree that is being taken down.
  EXPECT_EQ(welcome->parentWidget(), nullptr);
  EXPECT_EQ(preferences->parentWidget(), nullptr);
}

TEST_F(MainWindow, GalleryModeWithoutAGalleryPageShowsAnEmptyPageTitledVideoGallery) {
  window->enterGalleryMode();
  Spin(100);
  GUINavigationViewController* nav = window->navigation();
  // The fixture sets no gallery page, so this proves that the base page is made anyway: one entry
  // on the stack, with a title and a view that isn't null.
  ASSERT_EQ(nav->stack().size(), 1u);
  EXPECT_EQ(nav->stack()[0]->title(), Text(L"video_gallery"));
  EXPECT_NE(nav->currentView(), nullptr);
  EXPECT_FALSE(window->isInEditMode());
  EXPECT_GE(window->window()->width(), 1280);
  EXPECT_GE(window->window()->height(), 720);
}

TEST_F(MainWindow, EditingTwoProjectsPushesTheEditPageOnceAndShowsTheSecond) {
  auto first = Project(L"First", 1);
  auto second = Project(L"Second", 1);
  EnterEditPage(first);
  // The edit page is already on top, so this call must change its content and not push again: the
  // stack stays at two, where a second push would make three.
  window->editProject(second);
  Spin(600);
  GUINavigationViewController* nav = window->navigation();
  ASSERT_EQ(nav->stack().size(), 2u);
  EXPECT_EQ(nav->currentView(), window->editView());
  EXPECT_EQ(window->selectedProjectInfo(), second);
  EXPECT_EQ(window->editableTitle(), L"Second");
  // Guards the back() below, which is undefined on an empty vector.
  ASSERT_FALSE(player.movies.empty());
  EXPECT_EQ(player.movies.back(), second);
  EXPECT_EQ(strip.shown.back(), second);
  EXPECT_TRUE(window->isInEditMode());
  EXPECT_TRUE(window->modeSegmentedControl()->isVisibleTo(window->window()));
  // The edit page holds the player above the strip.
  EXPECT_EQ(player.view()->parentWidget(), window->editView());
  EXPECT_EQ(strip.view()->parentWidget(), window->editView());
}

TEST_F(MainWindow, SegmentsOfAProjectWithoutClipsAlertAndReturnToTheClips) {
  EnterEditPage(Project(L"Bare"));
  // Indexed by segment. Entry 0 is null because segment 0 is the clips themselves and raises no
  // alert, so the loop starts at 1. A new segment needs a new entry here, or the loop reads past
  // the end.
  const wchar_t* const expected[] = {nullptr,
                                     L"add_a_clip_to_edit_this_video",
                                     L"add_a_clip_to_edit_transitions_for_this_video",
                                     L"add_a_clip_to_edit_music_for_this_video",
                                     L"add_a_clip_to_edit_this_video",
                                     L"add_a_clip_to_edit_overlays_for_this_video"};
  for (int segment = 1; segment < MainWindowController::kSegmentCount; ++segment) {
    SCOPED_TRACE(segment);
    auto seen = std::make_shared<tlx::test::SeenAlert_t>();
    // The answer is armed before the segment is chosen, so it is waiting whether the alert opens
    // inside the call or on a later turn of the event loop.
    tlx::test::AnswerNextAlert(seen, -1);
    window->selectSegment(segment);
    SpinUntil([&] { return seen->seen; });
    ASSERT_TRUE(seen->seen);
    EXPECT_EQ(seen->message, Text(expected[segment]));
    EXPECT_EQ(seen->informative, L"");
    EXPECT_EQ(seen->buttons.size(), 1u);
    // The control must not stay on a segment whose panel could not be opened.
    EXPECT_EQ(window->selectedSegment(), 0);
    Spin(30);
  }
  auto seen = std::make_shared<tlx::test::SeenAlert_t>();
  tlx::test::AnswerNextAlert(seen, -1, 300);
  // Showing the clips needs no clip in the project, so this wait has to end without an alert.
  window->selectSegment(0);
  Spin(400);
  EXPECT_FALSE(seen->seen);
}

TEST_F(MainWindow, SegmentOneOfAProjectWithClipsBeginsEditingTheSelectedClip) {
  EnterEditPage(Project(L"Ride", 2));
  window->selectSegment(1);
  Spin(30);
  EXPECT_EQ(window->selectedSegment(), 1);
  // The strip has no selected clip to offer, so the check is only that the request to edit reached
  // it, and exactly once.
  EXPECT_EQ(strip.beginEditing, 1);
  EXPECT_EQ(tlx::test::VisibleMessageBox(), nullptr);
}

TEST_F(MainWindow, LeavingTheEditPageForTheGalleryClearsTheJournalAndResetsTheSharingPages) {
  auto project = Project(L"Before", 1);
  EnterEditPage(project);
  // A rename is one undoable step; undoing it leaves a redo step.
  window->setEditableTitle(L"After");
  window->navTitleEdited();
  EXPECT_EQ(project->name(), L"After");
  // The journal holds one step after the rename to "After" and two after the rename to "Again".
  // Undoing once leaves one step to undo and one to redo, so leaving the page has to clear both
  // sides to pass.
  auto undo = manager->undoManager();
  ASSERT_FALSE(undo->UndoIsEmpty());
  window->setEditableTitle(L"Again");
  window->navTitleEdited();
  undo->Undo();
  ASSERT_FALSE(undo->RedoIsEmpty());
  ASSERT_FALSE(undo->UndoIsEmpty());
  // Entering the page may already have handed the export page a null project, so the test asks for
  // growth from this point and not for a fixed number.
  const int forgetsBefore = exportPage.forgets;
  window->navigation()->backClicked();
  Spin(600);
  EXPECT_FALSE(window->isInEditMode());
  EXPECT_TRUE(undo->UndoIsEmpty());
  EXPECT_TRUE(undo->RedoIsEmpty());
  EXPECT_GT(exportPage.forgets, forgetsBefore);
  EXPECT_EQ(youTube.resets, 1);
  EXPECT_EQ(facebook.resets, 1);
  EXPECT_EQ(vimeo.resets, 1);
  // Leaving the edit page resets the other three sharing pages but not this one.
  EXPECT_EQ(youku.resets, 0);
  EXPECT_GE(player.stops, 1);
  EXPECT_FALSE(window->modeSegmentedControl()->isVisibleTo(window->window()));
  // The edit page survives the pop and can be shown again.
  ASSERT_NE(window->editView(), nullptr);
  // Popping must not destroy the edit page: the same view is pushed again for the next project.
  window->editProject(project);
  Spin(600);
  EXPECT_EQ(window->navigation()->currentView(), window->editView());
}

TEST_F(MainWindow, TheSaveNoteShowsOnTheFirstEntryOnlyAlsoAcrossStarts) {
  auto project = Project(L"Noted", 1);
  EnterEditPage(project);
  EXPECT_EQ(strip.saveNotes, 1);
  EXPECT_TRUE(fnd::UserDefaults_t::Standard().BoolForKey(MainWindowController::cDidShowSaveNoteKey));
  // Coming back within one run and coming back in a new window are checked apart, since the first
  // could pass on state held in memory while the second needs the stored flag.
  window->navigation()->backClicked();
  Spin(600);
  window->editProject(project);
  Spin(600);
  EXPECT_EQ(strip.saveNotes, 1);
  // A new start of the window.
  window = std::make_unique<MainWindowController>(&host, false);
  // The assignment above builds the new window before it destroys the old one, so both exist for a
  // moment. The shared pages are handed over only now, when the old window no longer holds them.
  window->setPages(pages);
  window->window()->show();
  EnterEditPage(project);
  EXPECT_EQ(strip.saveNotes, 1);
}

TEST_F(MainWindow, TheDividerKeepsItsLimitsAndTheUpperPaneTakesTheGrowth) {
  QWidget lowerPane;
  window->setBottomView(&lowerPane);
  Spin(50);
  QSplitter* split = window->splitView();
  const int height = split->height();
  // Positions are clamped to the range from 389 to height - 170: 100 rises to 389, the full height
  // drops by 170, and 400 passes unchanged. The last case needs a splitter at least 570 high.
  EXPECT_EQ(window->constrainSplitPosition(100), 389);
  EXPECT_EQ(window->constrainSplitPosition(height), height - 170);
  EXPECT_EQ(window->constrainSplitPosition(400), 400);
  split->setSizes({height - 200, 200});
  Spin(50);
  // Read back instead of assuming 200, because a QSplitter shares out its real space, less the
  // handle, when sizes are set.
  const int lowerBefore = split->sizes()[1];
  const int upperBefore = split->sizes()[0];
  window->window()->resize(window->window()->width() + 100, window->window()->height() + 150);
  Spin(100);
  EXPECT_EQ(split->sizes()[1], lowerBefore);
  // All 150 added pixels go to the upper pane; the extra width must not matter.
  EXPECT_EQ(split->sizes()[0], upperBefore + 150);
  // The pane lives on this function's stack and ends before TearDown destroys the window, so it is
  // taken out of the window first.
  lowerPane.setParent(nullptr);
}

// A project saved without a name is no project to the gallery: an emptied title keeps the
// name the project had, and nothing is recorded.
TEST_F(MainWindow, AnEmptiedTitleKeepsTheProjectName) {
  auto project = Project(L"Ride", 1);
  EnterEditPage(project);
  window->setEditableTitle(L"");
  window->navTitleEdited();
  EXPECT_EQ(project->name(), L"Ride");
  EXPECT_EQ(window->editableTitle(), L"Ride");
  EXPECT_TRUE(manager->undoManager()->UndoIsEmpty());
  // Reading the file again shows that the empty name did not reach the disk either, which the
  // object in memory could not tell.
  const auto stored = ProjectInfo::initWithInfoFile(project->infoPath(), false);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->name(), L"Ride");
}

TEST_F(MainWindow, UndoAndRedoItemsFollowTheJournal) {
  QAction* undoItem = window->action("undo");
  QAction* redoItem = window->action("redo");
  ASSERT_TRUE(undoItem && redoItem);
  EXPECT_EQ(undoItem->text().toStdWString(), Text(L"action_undo"));
  EXPECT_EQ(redoItem->text().toStdWString(), Text(L"action_redo"));
  // With an empty journal the item carries the plain text and is disabled; the text naming a step
  // appears only while there is one.
  EXPECT_FALSE(undoItem->isEnabled());
  auto project = Project(L"Named", 1);
  EnterEditPage(project);
  window->setEditableTitle(L"Renamed");
  window->navTitleEdited();
  EXPECT_EQ(undoItem->text().toStdWString(), Text(L"action_video_rename_undo"));
  EXPECT_TRUE(undoItem->isEnabled());
  EXPECT_FALSE(redoItem->isEnabled());
  // A change of the journal made elsewhere reaches the menu too.
  manager->undoManager()->Undo();
  EXPECT_EQ(redoItem->text().toStdWString(), Text(L"action_video_rename_redo"));
  EXPECT_TRUE(redoItem->isEnabled());
  EXPECT_FALSE(undoItem->isEnabled());
  // The only step has been undone, so the undo side is empty again and its item falls back to the
  // plain text while redo names the rename.
  EXPECT_EQ(undoItem->text().toStdWString(), Text(L"action_undo"));
}

TEST_F(MainWindow, TextCommandsTakeTheirTextsFromTessyAndDebugItemsHideInARelease) {
  const std::pair<const char*, const wchar_t*> commands[] = {
      {"cut", L"cut"}, {"copy", L"copy"}, {"paste", L"paste"}, {"select_all", L"select_all"}};
  for (const auto& [name, key] : commands) {
    ASSERT_NE(window->action(name), nullptr) << name;
    EXPECT_EQ(window->action(name)->text().toStdWString(), TessyText(key)) << name;
    // The comparison above would also hold if the lookup gave the bare key on both sides; this one
    // rules that out.
    EXPECT_NE(TessyText(key), key) << name;
  }
  EXPECT_TRUE(window->action("composition_debug")->isVisible());
  // A second window on the same host, without pages, so the fixture's window and its visible debug
  // items are not disturbed.
  MainWindowController release(&host, true);
  EXPECT_TRUE(release.hideDebugMenuItems());
  EXPECT_FALSE(release.action("composition_debug")->isVisible());
  EXPECT_FALSE(release.action("export_composition_debug")->isVisible());
}

TEST_F(MainWindow, CopyInAFocusedTableCopiesItsSelectedRows) {
  auto* table = new QTableWidget(2, 2, window->window());
  table->setHorizontalHeaderLabels({"Time", "Title"});
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 2; ++c) table->setItem(r, c, new QTableWidgetItem(QString("r%1c%2").arg(r).arg(c)));
  }
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->selectRow(1);
  auto* field = new QLineEdit("typed", window->window());
  table->show();
  field->show();
  // A widget gets the application's focus only in the active window, and Copy acts on the focused
  // widget, so the window is activated before setFocus.
  QApplication::setActiveWindow(window->window());
  table->setFocus();
  Spin(50);
  ASSERT_EQ(QApplication::focusWidget(), table);
  QClipboard* clipboard = QGuiApplication::clipboard();
  // A known text on the clipboard makes sure that what is read later was put there by the command.
  clipboard->setText("before");
  window->action("copy")->trigger();
  // The header line comes first and unquoted, then the selected row with each cell in quotes; tabs
  // part the columns. Row 0 is not selected and must be absent.
  const QString rows = "Time\tTitle\n\"r1c0\"\t\"r1c1\"";
  EXPECT_EQ(clipboard->text(), rows);
  // The key where no Copy item takes it (as in the program's other windows): the table's
  // rows, not only its current cell.
  window->action("copy")->setEnabled(false);
  // Put back because the rows from the check before would otherwise make the next one pass on
  // their own.
  clipboard->setText("before");
  // Sent straight to the table, so the key is handled by the table itself and not by a menu
  // shortcut.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
  QCoreApplication::sendEvent(table, &press);
  EXPECT_EQ(clipboard->text(), rows);
  window->action("copy")->setEnabled(true);
  // A text field keeps its own Copy.
  field->setFocus();
  field->selectAll();
  Spin(20);
  window->action("copy")->trigger();
  EXPECT_EQ(clipboard->text(), "typed");
  // Both are children of the window. Deleting a child takes it out of its parent's list, so the
  // window won't delete it a second time.
  delete table;
  delete field;
}

TEST_F(MainWindow, DebugItemsToggleTheirWindowsAndTitles) {
  DebugWindow_t composition;
  pages.compositionDebugWindow = &composition;
  window->setPages(pages);
  window->action("composition_debug")->trigger();
  EXPECT_TRUE(composition.enabled);
  // The item names what a click would do next, so an enabled window reads "Disable" and a disabled
  // one "Enable".
  EXPECT_EQ(window->action("composition_debug")->text(), QStringLiteral("Disable Composition Debug View"));
  window->action("composition_debug")->trigger();
  EXPECT_EQ(window->action("composition_debug")->text(), QStringLiteral("Enable Composition Debug View"));
  // The export window does not exist: its item stays disabled.
  EXPECT_FALSE(window->action("export_composition_debug")->isEnabled());
}

TEST_F(MainWindow, ExportAndUploadOfAProjectWithoutClipsAlert) {
  // The project is set directly, without the edit page, so the commands must work on the selected
  // project whatever page is showing.
  window->setSelectedProjectInfo(Project(L"Empty"));
  struct Case_t {
    std::function<void()> run;
    const wchar_t* message;
  };
  const Case_t cases[] = {{[this] { window->exportToComputer(); }, L"cannot_export"},
                          {[this] { window->uploadToYouTube(); }, L"cannot_upload"},
                          {[this] { window->uploadToYouku(); }, L"cannot_upload"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(base::string::ToUtf8(c.message)));
    auto seen = std::make_shared<tlx::test::SeenAlert_t>();
    tlx::test::AnswerNextAlert(seen, -1);
    c.run();
    SpinUntil([&] { return seen->seen; });
    ASSERT_TRUE(seen->seen);
    EXPECT_EQ(seen->message, Text(c.message));
    EXPECT_EQ(seen->informative, Text(L"your_video_does_not_contain_any_clips_edit_it_to_add_clips"));
    Spin(30);
  }
  // The alert stands in place of the work: after three refused commands neither page may have been
  // given the project.
  EXPECT_EQ(exportPage.exports, 0);
  EXPECT_TRUE(youTube.shared.empty());
  // With clips the pages get the project, or the connection alert when offline.
  window->setSelectedProjectInfo(Project(L"Full", 1));
  // Export and Vimeo run while the host says it is connected. The flag is cleared only before
  // Facebook, so one refused upload shows up as one connection alert and no shared project.
  window->exportToComputer();
  window->uploadToVimeo();
  host.connected = false;
  window->uploadToFacebook();
  EXPECT_EQ(exportPage.exports, 1);
  EXPECT_EQ(vimeo.shared.size(), 1u);
  EXPECT_EQ(facebook.connectionAlerts, 1);
  EXPECT_TRUE(facebook.shared.empty());
}

TEST_F(MainWindow, UploadingOneClipLeavesNoProjectFolderBehind) {
  const fs::path library = folder.Path() / "Library";
  fs::create_directories(library);
  fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String(library.string()), "LibraryPath");
  const std::string records = base::string::ToUtf8(app::AppRawMovieInfosPath());
  project_samples::ClipRecordFile_t record;
  record.name = "Lake";
  const std::string infoPath = project_samples::WriteClipRecord(records, 1, record);
  ASSERT_FALSE(infoPath.empty());
  // The movie has to exist in the library folder, or the command would end in the missing-clip
  // alert and share nothing.
  std::ofstream(library / "Lake.MP4") << "movie";
  auto info = RawMovieInfo::initWithInfoFile(base::string::FromUtf8(infoPath));
  ASSERT_NE(info, nullptr);
  // The entries are counted, not just the one folder checked, so a leftover under any other name
  // is caught too.
  const auto projectsBefore = std::distance(fs::directory_iterator(base::string::ToUtf8(app::AppProjectInfosPath())),
                                            fs::directory_iterator());
  window->uploadRawMovieToYouTube(info);
  ASSERT_EQ(youTube.shared.size(), 1u);
  EXPECT_EQ(youTube.shared[0]->name(), L"Lake");
  EXPECT_TRUE(youTube.folderWhileSharing);
  // The project object is still held by the recorder, but its folder must already be gone when the
  // command returns.
  EXPECT_FALSE(fs::exists(base::string::ToUtf8(youTube.shared[0]->rootPath())));
  EXPECT_EQ(std::distance(fs::directory_iterator(base::string::ToUtf8(app::AppProjectInfosPath())),
                          fs::directory_iterator()),
            projectsBefore);
  // A clip whose movie is gone gets the missing-clip alert; offline, the connection alert.
  fs::remove(library / "Lake.MP4");
  window->uploadRawMovieToYouTube(info);
  EXPECT_EQ(host.missingAlerts, 1);
  host.connected = false;
  // The movie is still missing at this point, so being offline must lead to the connection alert
  // even then, and the number of shared projects stays at one.
  window->uploadRawMovieToYouTube(info);
  EXPECT_EQ(youTube.connectionAlerts, 1);
  EXPECT_EQ(youTube.shared.size(), 1u);
  fs::remove_all(fs::path(infoPath).parent_path());
  fnd::UserDefaults_t::Standard().RemoveObject("LibraryPath");
}

TEST_F(MainWindow, WhileModalNoPageIsPushedAndTheSegmentsAreDisabled) {
  auto project = Project(L"Modal", 2);
  EnterEditPage(project);
  window->setAppIsModal(true);
  EXPECT_TRUE(window->isApplicationModal());
  const size_t depth = window->navigation()->stack().size();
  // May live on the stack because the refused push never hands it over; a page that does get
  // pushed is deleted by the stack when it is popped.
  QWidget other;
  window->setTopView(&other, L"other", nullptr);
  window->navigation()->backClicked();
  // Longer than the 0.4 s slide, so a page change that had been let through would have finished
  // before the depth is compared.
  Spin(500);
  EXPECT_EQ(window->navigation()->stack().size(), depth);
  EXPECT_FALSE(window->action("gallery")->isEnabled());
  // The project has clips, so it is the modal state alone that keeps the control at 0; the same
  // call below goes to 2 once that state ends.
  window->selectSegment(2);
  EXPECT_EQ(window->selectedSegment(), 0);
  window->setAppIsModal(false);
  EXPECT_FALSE(window->isApplicationModal());
  window->selectSegment(2);
  EXPECT_EQ(window->selectedSegment(), 2);
}

TEST_F(MainWindow, ReloadAfterAnUndoReopensTheProjectAtTheTimeOnThePanel) {
  auto project = Project(L"Disk name", 0);
  EnterEditPage(project);
  // The files were put back with another name; the project is reopened from them.
  auto onDisk = ProjectInfo::initWithInfoFile(project->infoPath(), false);
  ASSERT_NE(onDisk, nullptr);
  // A second object for the same file is changed and saved, so the window still holds the old name
  // until it reloads.
  onDisk->setName(L"Restored");
  onDisk->serialize();
  const av::Time_t time = av::Time_t::Make(90, 30);
  window->reloadEditedProjectAtTime(time, 0);
  // No event loop turn lies between the call and this check, so the reload has to be complete when
  // the call returns.
  EXPECT_FALSE(window->reloadingEditedProjectInProgress());
  ASSERT_NE(window->selectedProjectInfo(), nullptr);
  // The project must be a new object read from disk, not the old one with its name changed.
  EXPECT_NE(window->selectedProjectInfo(), project);
  EXPECT_EQ(window->selectedProjectInfo()->name(), L"Restored");
  EXPECT_EQ(window->editableTitle(), L"Restored");
  ASSERT_FALSE(player.times.empty());
  EXPECT_EQ(av::Compare(player.times.back(), time), 0);
  // The edit page is refilled where it stands: gallery and edit page, still two.
  EXPECT_EQ(window->navigation()->stack().size(), 2u);
}

TEST_F(MainWindow, ClosingTheWindowAsksForTheQuitAndKeepsTheWindow) {
  window->window()->close();
  Spin(20);
  EXPECT_EQ(host.quits, 1);
  // The window refuses the close and only passes the wish to the host, which decides; until then
  // it has to stay visible. The menu item below takes the same route.
  EXPECT_TRUE(window->window()->isVisible());
  window->action("quit")->trigger();
  EXPECT_EQ(host.quits, 2);
}

TEST_F(MainWindow, CommandsOfMissingPagesAreDisabled) {
  // This window never gets setPages, so every page pointer is unset. The items themselves must
  // exist all the same, as the loop uses them without a check.
  MainWindowController bare(&host, false);
  for (const char* name : {"import", "preferences", "export", "upload_youtube", "upload_youku", "upload_facebook",
                           "upload_vimeo", "composition_debug", "export_composition_debug", "clear_trim",
                           "remove_from_video"})
    EXPECT_FALSE(bare.action(name)->isEnabled()) << name;
}

TEST_F(MainWindow, TheLowerPaneIsCoveredOnOtherPagesAndThePopUpPlayerBlocksKey) {
  window->enterGalleryMode();
  Spin(100);
  EXPECT_TRUE(window->bottomViewEnabled());
  // The stack deletes a page of its own when it is popped.
  window->setTopView(new QWidget, L"other", nullptr);
  Spin(600);
  EXPECT_FALSE(window->bottomViewEnabled());
  EXPECT_TRUE(window->bottomDisableView()->isVisible());
  window->navigation()->backClicked();
  Spin(600);
  EXPECT_TRUE(window->bottomViewEnabled());
  EXPECT_FALSE(window->bottomDisableView()->isVisible());
  EXPECT_TRUE(window->canBecomeKeyWindow());
  // The host is asked at the time of the call, so the answer changes with the flag and no event
  // loop turn is needed.
  host.popUpVisible = true;
  EXPECT_FALSE(window->canBecomeKeyWindow());
}

TEST_F(MainWindow, ImportPagesAreTitledByTheirSourceAndFilesOpenOnALaterTurn) {
  ImportPage_t importPage;
  pages.importPage = &importPage;
  window->setPages(pages);
  window->enterGalleryMode();
  Spin(100);
  EXPECT_TRUE(window->action("import")->isEnabled());
  window->action("import")->trigger();
  Spin(600);
  EXPECT_EQ(importPage.deviceShows, 1);
  EXPECT_EQ(window->navigation()->currentView(), importPage.view());
  EXPECT_EQ(window->navigation()->stack().back()->title(), Text(L"import_from_kavo"));
  EXPECT_FALSE(window->bottomViewEnabled());
  window->navigation()->backClicked();
  Spin(600);
  const std::vector<std::wstring> files = {L"/media/a.MP4", L"/media/b.MP4"};
  EXPECT_TRUE(window->applicationOpenFiles(files));
  // The call has already answered true but the page has been given nothing yet: the import waits
  // for a later turn, so callers can't rely on it having begun.
  EXPECT_TRUE(importPage.imports.empty());
  SpinUntil([&] { return !importPage.imports.empty(); });
  ASSERT_EQ(importPage.imports.size(), 1u);
  EXPECT_EQ(importPage.imports[0], files);
  EXPECT_EQ(window->navigation()->stack().back()->title(), Text(L"import"));
  // importPage is a local and ends before TearDown runs, so the window that points to it is
  // destroyed here first.
  window.reset();
}

// The clip library in the lower pane: the segments choose its panels.
TEST_F(MainWindow, SegmentsWithClipsShowTheLibrarysPanels) {
  // A panel view for each kind.
  struct PanelsHost_t : cw_test::QuietClipLibraryHost_t {
    // The array has six entries so that a kind is its own index. Entry 0 is not handed out, and
    // kinds outside 1 to 5 get null, which keeps the index in range.
    QWidget* panelView(int32_t kind) override { return kind >= 1 && kind <= 5 ? &panels[kind] : nullptr; }
    QWidget panels[6];
  } libraryHost;
  const fs::path library = folder.Path() / "Library";
  fs::create_directories(library);
  fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String(library.string()), "LibraryPath");
  // An empty library: no record asks where its movie went.
  const std::string records = base::string::ToUtf8(app::AppRawMovieInfosPath());
  fs::remove_all(records);
  fs::create_directories(records);
  {
    // The inner block ends the library before its host, and the window is reset inside the block
    // because it still points to the library.
    ClipLibraryViewController clipLibrary(&libraryHost);
    clipLibrary.loadView();
    pages.clipLibrary = &clipLibrary;
    window->setPages(pages);
    EXPECT_EQ(window->splitView()->widget(window->splitView()->count() - 1), clipLibrary.view());
    EnterEditPage(Project(L"Panels", 2));
    // Starts away from 0 so that the first choice is already a change, and ends at 0, the clips.
    // Segment 1 is left out because it asks the strip to edit its selected clip.
    for (int segment : {2, 4, 5, 3, 0}) {
      window->selectSegment(segment);
      SpinUntil([&] { return clipLibrary.secondaryView() == segment; });
      // SpinUntil also returns when its time is up, so the result is checked again here and names
      // the segment that failed.
      EXPECT_EQ(clipLibrary.secondaryView(), segment) << segment;
      EXPECT_EQ(window->selectedSegment(), segment);
    }
    // The loop ended on the clips. Opening a panel first makes the return to the clip collection a
    // real change that leaving the page has to cause.
    window->selectSegment(5);
    window->navigation()->backClicked();
    Spin(600);
    // Back in the gallery the library shows its clips again.
    EXPECT_EQ(clipLibrary.secondaryView(), ClipLibraryViewController::kClipCollection);
    window.reset();
  }
  fnd::UserDefaults_t::Standard().RemoveObject("LibraryPath");
}

}  // namespace cw_main_window_test
