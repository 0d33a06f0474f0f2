// The music panel on the offscreen platform: following the playhead, tracks that start after
// the video, reordering by dragged rows, removal, the volume as one undo step, and the import
// run behind its sheet (files converted or copied, one undo step, failures and questions).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QGlyphRun>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRawFont>
#include <QTableWidget>
#include <QTextLayout>
#include <QThread>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "AV_Time.h"
#include "BASE_FsPath.h"
#include "BASE_String.h"
#include "CW_MusicImport.h"
#include "CW_MusicOptionsViewController.h"
#include "CW_MusicPanelHost.h"
#include "CW_Spin.h"
#include "FND_RunLoop.h"
#include "FND_UserDefaults.h"
#include "GUI_Scrubber.h"
#include "PROJECT_MusicInfo.h"
#include "PROJECT_ProjectActionManager.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_ProjectUndoManager.h"
#include "TLX_AlertDriver.h"
#include "TLX_MusicFixtures.h"
#include "TLX_TestFolder.h"
#include "WIN_ResourceString.h"

namespace cw_music_panel_test {

namespace fs = std::filesystem;

// Expected wording is looked up in the same resources by key, so the checks depend on which
// message is shown and not on how it is spelled.
std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Clipwright", key); }
std::wstring Text(const wchar_t* key, const std::wstring& p0) { return win::ResourceString(L"Clipwright", key, "", 0, p0); }
// The nanosecond timescale keeps fractions such as 1.99 s exact enough for the boundary checks,
// which a coarse scale could round onto the boundary.
av::Time_t S(double seconds) { return av::Time_t::MakeWithSeconds(seconds, 1000000000); }

// Qt's event queue and the main run loop are separate, and a handler in one may post work to the
// other. Alternating them five times lets such short chains finish, where a single pass could
// leave the last link pending.
void ProcessEvents() {
  for (int i = 0; i < 5; ++i) {
    QApplication::processEvents();
    fnd::RunLoop_t::Main().RunOnce(fnd::kCommonRunLoopModes, fnd::RunLoopClock_t::now());
  }
}

// Runs them until `done` holds (within the shared bound); answers `done()`.
bool RunUntil(const std::function<bool()>& done) {
  // The run loop is turned inside the predicate, before `done` is asked, so each poll sees the
  // effect of timers and blocks that have just come due.
  return cw_spin::SpinUntil([&] {
    fnd::RunLoop_t::Main().RunOnce(fnd::kCommonRunLoopModes, fnd::RunLoopClock_t::now());
    return done();
  });
}

// Unlike RunUntil this waits out the whole time, for checks that something has not happened yet or
// that work has got under way. Fractions of a millisecond are cut off: 0.2 becomes 200 ms.
void RunFor(double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
  while (std::chrono::steady_clock::now() < end) {
    ProcessEvents();
    QThread::msleep(5);
  }
}

// Answers null when the wait runs out without a message box, so callers assert on the pointer
// before they read its text or press a button.
QMessageBox* WaitForAlert() {
  RunUntil([] { return tlx::test::VisibleMessageBox() != nullptr; });
  return tlx::test::VisibleMessageBox();
}

// Plays the part of the player, timeline and window around the panel. Tests set its fields to
// choose the state the panel reads, and the calls the panel makes are kept as lists or counters to
// be checked afterwards.
struct Host_t : cw::MusicPanelHostIntf_t {
  bool editMode = true;
  bool playing = false;
  av::Time_t now = av::gcTimeZero;
  av::Time_t movieLength = S(100);
  // With 3 the panel follows the playhead in these tests; the follow test sets another value to
  // show that updates are then ignored.
  int32_t secondary = 3;
  std::vector<av::Time_t> seeks;
  std::vector<int64_t> timelineSelections;
  int toggles = 0, movieRefreshes = 0, mixRefreshes = 0, timelineUpdates = 0;
  ActionManager* manager = nullptr;

  bool isInEditMode() override { return editMode; }
  bool isPlaying() override { return playing; }
  void togglePlayback() override {
    ++toggles;
    playing = !playing;
  }
  av::Time_t playerCurrentTime() override { return now; }
  // The seek is recorded and also becomes the current time, so a later playerCurrentTime() agrees
  // with where the panel moved the player.
  void setMovieTime(av::Time_t time) override {
    seeks.push_back(time);
    now = time;
  }
  av::Time_t movieDuration() override { return movieLength; }
  void refreshMovie() override { ++movieRefreshes; }
  void refreshAudioMix() override { ++mixRefreshes; }
  int32_t secondaryView() override { return secondary; }
  void setSecondaryView(int32_t view) override { secondary = view; }
  void setTimelineSelectedMusicTrack(int64_t index) override { timelineSelections.push_back(index); }
  void updateTimelineForProjectInfo(const std::shared_ptr<ProjectInfo>&) override { ++timelineUpdates; }
  ActionManager* actionManager() override { return manager; }
  QWidget* sheetWindow() override { return nullptr; }
};

// The panel is built on a reference to the host, and the host holds a bare pointer to the manager.
// Members are destroyed in reverse order of declaration, so the panel, declared last, goes before
// everything it relies on.
class MusicPanelTest : public ::testing::Test {
 protected:
  tlx::test::TempFolder_t mFolder{"cw_music_panel_"};
  Host_t host;
  std::unique_ptr<ActionManager> manager;
  std::shared_ptr<ProjectInfo> project;
  std::unique_ptr<MusicOptionsViewController> panel;

  void SetUp() override {
    // The folder exists before the action manager is given its path, which is passed with a
    // trailing slash.
    fs::create_directories(mFolder.Path() / "snapshots");
    manager = std::make_unique<ActionManager>(base::string::FromUtf8((mFolder.Path() / "snapshots").string() + "/"));
    // Set before the panel is constructed, so the host never answers a null action manager to it.
    host.manager = manager.get();
    project = ProjectInfo::init();
    project->setName(L"Music");
    // Written once up front so that the project has an info file on disk; several tests read that
    // file back to see what was saved.
    project->serialize();
    panel = std::make_unique<MusicOptionsViewController>(host);
    panel->view()->resize(600, 400);
    panel->view()->show();
  }
  void TearDown() override {
    // The panel goes first, and the events it leaves behind are run while the host, manager and
    // project still exist.
    panel.reset();
    ProcessEvents();
    std::error_code ignored;
    // The project's folder is removed by its own path. The error_code overload reports a failure
    // without throwing, so a leftover file cannot turn a passed test into a failed one.
    fs::remove_all(base::file::FsPath(project->rootPath()), ignored);
  }

  fs::path Root() const { return fs::path(base::string::ToUtf8(project->rootPath())); }
  std::size_t UndoCount() const { return manager->undoManager()->UndoCount(); }

  // Tracks of these lengths (seconds) in the project folder, named t0, t1, ...
  void AddTracks(const std::vector<int>& seconds) {
    // Tracks play one after another, so the lengths fix the start times: {2, 3, 2} gives tracks at
    // 0, 2 and 5 s with the music ending at 7 s. The tests below count on these sums.
    for (std::size_t i = 0; i < seconds.size(); ++i) {
      tlx::test::SongSpec_t spec;
      spec.codec = "aac";
      spec.seconds = std::to_string(seconds[i]);
      const std::string name = std::string("t").append(std::to_string(i)).append(".m4a");
      ASSERT_TRUE(tlx::test::MakeSong((Root() / name).string(), spec));
      project->addMusicInfo(MusicInfo::initWithMusicFilePath(base::string::FromUtf8(name), project->rootPath()));
    }
    project->serialize();
  }
  // Reads the order from the project and not from the table, so a reorder that changed only the
  // display would not pass.
  std::vector<std::string> Order() const {
    std::vector<std::string> names;
    for (const auto& music : project->musicInfos()) names.push_back(base::string::ToUtf8(music->trackName()));
    return names;
  }
  // Answers -1 when nothing is selected, which no expected row can equal.
  int SelectedRow() const {
    const auto rows = panel->musicTracksTable()->selectionModel()->selectedRows();
    return rows.empty() ? -1 : rows.front().row();
  }
};

// The add-more view holds "a position scrubber with back and forward steps and a play/pause
// button for the selected track, a volume scrubber" and its "Add Music…" button: every one of
// them lies inside the page, also on a short page, and the player buttons' symbols are drawn
// by an installed font (no glyph of the missing-glyph kind, index 0).
TEST_F(MusicPanelTest, TheControlsAndAddMusicLieInsideThePageWithTheirSymbols) {
  AddTracks({2});
  panel->showMusicForProjectInfo(project);
  ASSERT_EQ(panel->currentView(), panel->addMoreMusicView());
  auto* more = panel->addMoreMusicView()->findChild<QPushButton*>("addMoreMusicButton");
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(more->text(), QString::fromStdWString(Text(L"add_music")));
  // The panel is laid into the clip library page's secondary area, which gives it its size:
  // a child is not held at its layout's minimum as a window would be.
  QWidget area;
  QWidget* page = panel->view();
  page->setParent(&area);
  // Declared after `area`, so its destructor runs first, also when an ASSERT leaves the test
  // early. Without it `area` would delete its child page, and the panel would be left with a
  // dangling pointer.
  struct Detach_t {  // the panel owns its page: it leaves the area before the area goes
    QWidget* page;
    ~Detach_t() { page->setParent(nullptr); }
  } detach{page};
  area.show();
  for (int height : {400, 160}) {
    area.resize(700, height);
    page->setGeometry(0, 0, 700, height);
    // The new size reaches the buttons only once the layout's events have run; measured earlier,
    // they would still have their old places.
    ProcessEvents();
    const QList<QPushButton*> buttons = panel->addMoreMusicView()->findChildren<QPushButton*>();
    // Add Music and the three player buttons. The exact count also keeps the loops below from
    // passing because they found nothing to check.
    ASSERT_EQ(buttons.size(), 4);
    for (QPushButton* button : buttons) {
      // A button's own position is relative to its parent, which need not be the page, so it is
      // mapped to page coordinates before the whole rectangle is tested.
      const QRect where(button->mapTo(page, QPoint(0, 0)), button->size());
      EXPECT_TRUE(button->isVisible() && page->rect().contains(where))
          << button->text().toStdString() << " at " << where.y() << ".." << where.bottom() << " of " << height;
    }
  }
  // "Add Music…" shares the row of the player buttons: the page needs no height for a row of
  // its own, so a short window does not push it past its bottom edge.
  const auto rowOf = [page](QWidget* w) {
    const int top = w->mapTo(page, QPoint(0, 0)).y();
    return std::make_pair(top, top + w->height());
  };
  QPushButton* playPause = nullptr;
  for (QPushButton* button : panel->addMoreMusicView()->findChildren<QPushButton*>()) {
    // The play/pause button is the checkable one of the four, which tells it apart without relying
    // on its symbol.
    if (button->isCheckable()) playPause = button;
  }
  ASSERT_NE(playPause, nullptr);
  for (QPushButton* button : panel->addMoreMusicView()->findChildren<QPushButton*>()) {
    // Two spans overlap when each begins above the other's end. With play/pause at 100..130, a
    // button at 110..140 shares the row, while one at 130..160 fails here because 130 is not less
    // than 130.
    EXPECT_LT(rowOf(button).first, rowOf(playPause).second) << button->text().toStdString();
    EXPECT_GT(rowOf(button).second, rowOf(playPause).first) << button->text().toStdString();
  }
  for (QPushButton* button : panel->addMoreMusicView()->findChildren<QPushButton*>()) {
    if (button == more) continue;
    // Laying the text out makes Qt choose fonts as it does for drawing, fallback fonts included,
    // so the glyph runs name the glyphs and fonts really used.
    QTextLayout layout(button->text(), button->font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // Without any run the loop below would check nothing and the test would pass.
    ASSERT_FALSE(runs.isEmpty());
    for (const QGlyphRun& run : runs) {
      for (quint32 glyph : run.glyphIndexes()) {
        EXPECT_NE(glyph, 0u) << "U+" << std::hex << static_cast<unsigned>(button->text().at(0).unicode())
                             << " has no glyph in " << run.rawFont().familyName().toStdString();
      }
    }
  }
}

// The tracks lie at 0..2, 2..5 and 5..7 s. Times are passed in as the player would report them,
// and the selected row, scrubber and time text must follow.
TEST_F(MusicPanelTest, FollowsThePlayheadWithoutMovingThePlayer) {
  AddTracks({2, 3, 2});
  panel->showMusicForProjectInfo(project);
  EXPECT_EQ(panel->currentView(), panel->addMoreMusicView());
  // Showing the project may itself have moved the player; clearing the list leaves only seeks
  // caused by the updates below.
  host.seeks.clear();
  for (double t : {2.0, 2.0 - 0.01}) {  // at the boundary, and less than 1/70 s before it
    panel->updateForPlaybackTime(S(t));
    EXPECT_EQ(SelectedRow(), 1) << t;
    EXPECT_EQ(host.timelineSelections.back(), 1);
  }
  EXPECT_TRUE(host.seeks.empty()) << "the panel's own selection never moves the player";
  panel->updateForPlaybackTime(S(3.5));
  // 3.5 s is 1.5 s into the track that starts at 2 s and lasts 3 s, so the scrubber stands at 1.5
  // / 3 = 0.5.
  EXPECT_NEAR(panel->playScrubber()->doubleValue(), 0.5, 0.01);
  panel->updateForPlaybackTime(S(60));  // past the end of all music
  EXPECT_EQ(SelectedRow(), 2);
  EXPECT_DOUBLE_EQ(panel->playScrubber()->doubleValue(), 1.0);
  EXPECT_EQ(panel->currentTimeText()->text().toStdString(), "0:02 / 0:02");
  host.playing = true;
  panel->updateForPlaybackTime(S(60));
  EXPECT_TRUE(panel->playPauseButton()->isChecked());

  host.secondary = 5;  // another panel shown: nothing follows
  // Time 0 lies in the first track, so row 0 would be selected if the panel still followed; the
  // row stays at 2.
  panel->updateForPlaybackTime(S(0));
  EXPECT_EQ(SelectedRow(), 2);
}

// With the video ending at 4 s, track 1 covers 2..5 s and is cut off, while track 2 would begin at
// 5 s and is never heard with the video.
TEST_F(MusicPanelTest, ATrackAfterTheVideoIsDarkPausesAtTheEndAndDisablesItsControls) {
  AddTracks({2, 3, 2});
  host.movieLength = S(4);  // track 1 runs past the video's end, track 2 starts after it
  panel->showMusicForProjectInfo(project);
  QTableWidget* table = panel->musicTracksTable();
  EXPECT_EQ(table->item(2, 1)->background().color(), QColor::fromRgbF(0.15f, 0.15f, 0.15f, 1.0f));
  EXPECT_EQ(table->item(1, 1)->background().style(), Qt::NoBrush);

  table->selectRow(1);
  EXPECT_EQ(av::Compare(host.seeks.back(), S(2)), 0) << "a track under the video is played from its start";
  // The video ends 4 - 2 = 2 s into this 3 s track, so the scrubber's end mark lies at 2/3 of its
  // length.
  EXPECT_NEAR(panel->playScrubber()->cell()->videoEndPoint(), 2.0 / 3.0, 1e-6);
  EXPECT_TRUE(panel->incrementButton()->isEnabled());

  // Playback has to be running beforehand, or the pause caused by selecting track 2 could not be
  // seen.
  host.playing = true;
  table->selectRow(2);
  EXPECT_FALSE(host.playing);
  // The player is sent to the end of the video at 4 s and not to the track's start at 5 s, where
  // there is no picture.
  EXPECT_EQ(av::Compare(host.seeks.back(), S(4)), 0);
  EXPECT_FALSE(panel->incrementButton()->isEnabled());
  EXPECT_FALSE(panel->playPauseButton()->isEnabled());
  EXPECT_FALSE(panel->disabledOverlayBox()->isHidden());
}

TEST_F(MusicPanelTest, DraggedRowsArriveAtTheDropRowInOrderAsOneStep) {
  AddTracks({1, 1, 1, 1, 1});
  panel->showMusicForProjectInfo(project);
  std::unique_ptr<QMimeData> data(panel->writeRowsToMimeData({0, 1}));
  EXPECT_TRUE(data->hasFormat("Pasteboard Kavo MusicInfo"));
  // The drop row counts positions in the list before the move. Dropping rows 0 and 1 at 3 means
  // before t3; once both are taken out only t2 stands ahead of that place, so t0 and t1 land at
  // rows 1 and 2.
  EXPECT_TRUE(panel->acceptDrop(data.get(), 3));
  EXPECT_EQ(Order(), (std::vector<std::string>{"t2", "t0", "t1", "t3", "t4"}));
  // The selection goes to the first of the moved rows, here t0, and the controls' track must be
  // the same object.
  EXPECT_EQ(SelectedRow(), 1);
  EXPECT_EQ(panel->musicInfo(), project->musicInfos()[1]);
  EXPECT_EQ(UndoCount(), 1u);
  EXPECT_EQ(manager->undoManager()->LocalizedUndoString(), Text(L"action_music_change_undo"));

  // Moving row 3 to 3 or to 4 puts it just before or just after itself, which is no change;
  // neither call may record an undo step.
  panel->moveMusicAtIndex(3, 3);
  panel->moveMusicAtIndex(3, 4);
  EXPECT_EQ(Order(), (std::vector<std::string>{"t2", "t0", "t1", "t3", "t4"}));
  EXPECT_EQ(UndoCount(), 1u);
  panel->moveMusicAtIndex(4, 0);
  EXPECT_EQ(Order(), (std::vector<std::string>{"t4", "t2", "t0", "t1", "t3"}));
  EXPECT_EQ(SelectedRow(), 0);
  EXPECT_EQ(UndoCount(), 2u);
  // The saved project has the new order.
  auto saved = ProjectInfo::initWithInfoFile(project->infoPath(), false);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->musicInfos().front()->storedPath(), L"t4.m4a");
}

TEST_F(MusicPanelTest, RemovingDeletesOnlyTheProjectsOwnFilesAndShowsTheAddViewAtTheEnd) {
  AddTracks({1, 1});
  // A third track names a file outside the project folder: the project may not delete it.
  tlx::test::SongSpec_t spec;
  spec.codec = "aac";
  ASSERT_TRUE(tlx::test::MakeSong((mFolder.Path() / "outside.m4a").string(), spec));
  project->addMusicInfo(MusicInfo::initWithPath(base::string::FromUtf8((mFolder.Path() / "outside.m4a").string())));
  project->serialize();
  panel->showMusicForProjectInfo(project);

  // Three tracks exist, so row 7 must be ignored: no track goes, and the count of three undo steps
  // at the end shows that none was recorded for it.
  panel->removeMusicAtRowFromProjectInfo(7);  // no such row
  EXPECT_EQ(project->musicInfos().size(), 3u);
  panel->removeMusicAtRowFromProjectInfo(2);
  EXPECT_TRUE(fs::exists(mFolder.Path() / "outside.m4a"));
  EXPECT_EQ(manager->undoManager()->LocalizedUndoString(), Text(L"action_remove_music_undo"));
  // This goes through the selection instead of a given row. t0 lies in the project folder and no
  // other track names it, so its file is deleted with it.
  panel->musicTracksTable()->selectRow(0);
  panel->removeSelectedMusicFromProjectInfo();
  EXPECT_FALSE(fs::exists(Root() / "t0.m4a"));
  EXPECT_EQ(panel->currentView(), panel->addMoreMusicView());
  // t1 has moved up to row 0 and is the last track, so its removal brings back the view for an
  // empty project.
  panel->removeMusicAtRowFromProjectInfo(0);
  EXPECT_TRUE(project->musicInfos().empty());
  EXPECT_EQ(panel->currentView(), panel->addMusicView());
  EXPECT_EQ(UndoCount(), 3u);
}

// Undo and redo of a removal follow what the removal did to the track's file: a file the
// removal deleted comes back on undo and goes again on redo; a file it kept (outside the
// project folder, or still named by another track) is never deleted by the redo.
TEST_F(MusicPanelTest, RedoOfARemovalDeletesOnlyAFileTheRemovalDeleted) {
  AddTracks({1});
  tlx::test::SongSpec_t spec;
  spec.codec = "aac";
  const fs::path outside = mFolder.Path() / "outside.m4a";
  ASSERT_TRUE(tlx::test::MakeSong(outside.string(), spec));
  const std::wstring own = base::string::FromUtf8((Root() / "t0.m4a").string());
  project->addMusicInfo(MusicInfo::initWithPath(base::string::FromUtf8(outside.string())));
  project->addMusicInfo(MusicInfo::initWithPath(own));  // a second track of the project's own file
  project->serialize();
  panel->showMusicForProjectInfo(project);

  struct Case {
    int64_t row;
    fs::path file;
    bool deleted;
  };
  // The rows are t0.m4a, outside.m4a and t0.m4a again. Going from the last row up keeps the
  // remaining row numbers valid, since each redo leaves its track removed. Row 2 keeps the file
  // because row 0 still names it; when row 0 goes, nothing else does and the file is deleted.
  for (const Case& c : {Case{2, Root() / "t0.m4a", false}, Case{1, outside, false}, Case{0, Root() / "t0.m4a", true}}) {
    panel->removeMusicAtRowFromProjectInfo(c.row);
    EXPECT_EQ(fs::exists(c.file), !c.deleted) << c.file;
    manager->undoManager()->Undo();
    EXPECT_TRUE(fs::exists(c.file)) << c.file;
    manager->undoManager()->Redo();
    EXPECT_EQ(fs::exists(c.file), !c.deleted) << "redo does what the removal did: " << c.file;
  }
}

// The controls always act on the highlighted row: removing a track before the selected one
// moves the rows up, and the track now under the highlight is the one whose volume changes
// and whose position is shown.
TEST_F(MusicPanelTest, AfterRemovingAnEarlierTrackTheControlsFollowTheHighlightedRow) {
  AddTracks({10, 10, 10});
  // The tracks lie at 0..10, 10..20 and 20..30 s. After the first is removed t2 covers 10..20 s,
  // so the same 15 s is 5 s into t2 and the highlighted row number stays 1 although its track has
  // changed.
  host.now = S(15);  // in t1
  panel->showMusicForProjectInfo(project);
  ASSERT_EQ(SelectedRow(), 1);
  panel->removeMusicAtRowFromProjectInfo(0);
  ASSERT_EQ(SelectedRow(), 1);  // 15 s now lies in t2, the second row
  EXPECT_EQ(panel->musicInfo(), project->musicInfos()[1]);
  EXPECT_EQ(av::Compare(panel->musicInfoProjectStartTime(), S(10)), 0);
  EXPECT_EQ(panel->currentTimeText()->text().toStdString(), "0:05 / 0:10");
  panel->volumeScrubber()->setDoubleValue(0.4);
  panel->volumeSliderMoved();
  EXPECT_DOUBLE_EQ(project->musicInfos()[1]->volume(), 0.4);
  // The neighbour's untouched volume shows that the change did not go to t1, the track selected
  // before the removal.
  EXPECT_DOUBLE_EQ(project->musicInfos()[0]->volume(), 1.0);

  // The project read again from its file (as an undo does) keeps the highlighted row; the
  // controls act on the reopened project's track there.
  project->serialize();
  auto reopened = ProjectInfo::initWithInfoFile(project->infoPath());
  ASSERT_TRUE(reopened);
  panel->showMusicForProjectInfo(reopened);
  ASSERT_EQ(SelectedRow(), 1);
  // Compared by pointer: a panel still holding the old project's equal-looking track would change
  // a volume nobody saves.
  EXPECT_EQ(panel->musicInfo(), reopened->musicInfos()[1]);
  panel->volumeScrubber()->setDoubleValue(0.6);
  panel->volumeSliderMoved();
  EXPECT_DOUBLE_EQ(reopened->musicInfos()[1]->volume(), 0.6);
}

// Each slider move changes the volume and refreshes the mix at once, but the undo step waits until
// the moves have stopped for a while. Four moves therefore give four refreshes and one step.
TEST_F(MusicPanelTest, AVolumeDragOfSeveralStepsIsOneUndoStepAfterTheQuietTime) {
  AddTracks({2});
  panel->showMusicForProjectInfo(project);
  panel->musicTracksTable()->selectRow(0);
  const std::size_t before = UndoCount();
  for (double value : {0.9, 0.7, 0.5, 0.3}) {
    panel->volumeScrubber()->setDoubleValue(value);
    panel->volumeSliderMoved();
    // The gap is shorter than the quiet time, so every move puts the recording off again, though
    // the whole drag lasts about 0.8 s.
    RunFor(0.2);
  }
  EXPECT_EQ(UndoCount(), before) << "nothing is recorded while the drag goes on";
  RunUntil([&] { return UndoCount() > before; });
  EXPECT_EQ(UndoCount(), before + 1);
  EXPECT_DOUBLE_EQ(project->musicInfos()[0]->volume(), 0.3);
  EXPECT_EQ(panel->volumeText()->text().toStdString(), "30%");
  EXPECT_EQ(host.mixRefreshes, 4);
}

TEST_F(MusicPanelTest, StepsAndTheScrubberStayInsideTheSelectedTrack) {
  AddTracks({20});
  panel->showMusicForProjectInfo(project);
  panel->musicTracksTable()->selectRow(0);
  host.now = S(3);
  // From 3 s a step back would pass the start of the track, so it stops at 0.
  panel->decrementClicked();
  EXPECT_EQ(av::Compare(host.seeks.back(), S(0)), 0);
  host.now = S(18);
  panel->incrementClicked();
  // A step forward from 18 s stops a thirtieth of a second short of the end, at about 19.97 s,
  // because at exactly 20 s the playhead would no longer be inside the track.
  EXPECT_NEAR(av::GetSeconds(host.seeks.back()), 20.0 - 1.0 / 30, 0.01);
  panel->playScrubber()->setDoubleValue(0.5);
  panel->musicSliderMoved();
  EXPECT_NEAR(av::GetSeconds(host.seeks.back()), 10.0, 0.01);
}

class MusicImportPanelTest : public MusicPanelTest {
 protected:
  // The import goes on after the call that started it returns. The extra round of events lets its
  // follow-up work reach the table, and the assertion tells a finished run from a wait that ran
  // out.
  void WaitForImport() {
    RunUntil([this] { return !panel->isImporting(); });
    ProcessEvents();
    ASSERT_FALSE(panel->isImporting());
  }
  // Songs are made in a folder outside the project, so a track can appear there only because the
  // import brought it in. The result is checked with EXPECT because ASSERT cannot be used in a
  // function that returns a value.
  std::wstring Song(const std::string& name, const std::string& codec, const std::string& seconds = "1") {
    tlx::test::SongSpec_t spec;
    spec.codec = codec;
    spec.seconds = seconds;
    fs::create_directories(mFolder.Path() / "in");
    const fs::path path = mFolder.Path() / "in" / name;
    EXPECT_TRUE(tlx::test::MakeSong(path.string(), spec));
    return base::string::FromUtf8(path.string());
  }
};

TEST_F(MusicImportPanelTest, ARunIsOneUndoStepAndShowsTheTracks) {
  panel->showMusicForProjectInfo(project);
  EXPECT_EQ(panel->currentView(), panel->addMusicView());
  const std::wstring mp3 = Song("song.mp3", "mp3");
  const std::wstring m4a = Song("song.m4a", "aac");
  // The path with no file behind it is passed over without stopping the run, and the other two
  // keep their order.
  panel->findMusicAtUrls({mp3, base::string::FromUtf8((mFolder.Path() / "missing.mp3").string()), m4a});
  EXPECT_TRUE(panel->isImporting());
  EXPECT_TRUE(panel->musicImportProgressSheet()->isVisible());
  WaitForImport();
  EXPECT_FALSE(panel->musicImportProgressSheet()->isVisible());
  ASSERT_EQ(project->musicInfos().size(), 2u);
  // The mp3 is converted and .m4a is added to its full name, so it cannot collide with the copied
  // song.m4a.
  EXPECT_EQ(project->musicInfos()[0]->storedPath(), L"song.mp3.m4a");
  EXPECT_EQ(project->musicInfos()[1]->storedPath(), L"song.m4a");
  EXPECT_EQ(panel->musicTracksTable()->rowCount(), 2);
  EXPECT_EQ(panel->currentView(), panel->addMoreMusicView());
  EXPECT_EQ(UndoCount(), 1u);
  EXPECT_EQ(manager->undoManager()->LocalizedUndoString(), Text(L"action_add_music_undo"));
  auto saved = ProjectInfo::initWithInfoFile(project->infoPath(), false);
  EXPECT_EQ(saved->musicInfos().size(), 2u);
}

TEST_F(MusicImportPanelTest, AFailedConversionShowsThePathAndKeepsWhatCameBefore) {
  panel->showMusicForProjectInfo(project);
  const std::wstring good = Song("good.m4a", "aac");
  fs::create_directories(mFolder.Path() / "in");
  // Three thousand letters are not audio, so the conversion must fail. The temporary stream closes
  // at the end of the statement, so the file is complete before the import opens it.
  std::ofstream(mFolder.Path() / "in" / "bad.mp3") << std::string(3000, 'q');
  const std::wstring bad = base::string::FromUtf8((mFolder.Path() / "in" / "bad.mp3").string());
  // The good file is listed again after the bad one: a single track at the end proves that the run
  // stopped at the failure and did not skip past it.
  panel->addMusicAtUrls({good, bad, good});
  QMessageBox* box = WaitForAlert();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text().toStdWString(), Text(L"an_error_occurred_copying_the_file_param", bad));
  // The alert is answered before waiting, as the run is over only once it has been dismissed.
  box->accept();
  WaitForImport();
  EXPECT_EQ(project->musicInfos().size(), 1u);
  EXPECT_EQ(UndoCount(), 1u) << "an early stop registers what it added";
  EXPECT_FALSE(fs::exists(Root() / "bad.mp3.m4a"));
}

TEST_F(MusicImportPanelTest, CancelDuringAConversionRegistersWhatCameBeforeAsOneStep) {
  panel->showMusicForProjectInfo(project);
  const std::wstring first = Song("first.m4a", "aac");
  // Four minutes of sound make the conversion long enough to be still running when the cancel
  // arrives.
  const std::wstring longSong = Song("long.mp3", "mp3", "240");
  const std::wstring last = Song("last.mp3", "mp3");
  panel->addMusicAtUrls({first, longSong, last});
  const std::wstring second = win::ResourceString(L"Clipwright", L"importing_music_tracks_dd", "", 0, L"2", L"3");
  // The status text for file 2 of 3 shows that the first file is done and the long one has begun,
  // the moment this test needs.
  RunUntil([&] { return panel->musicImportStatus()->text().toStdWString() == second; });
  ASSERT_EQ(panel->musicImportStatus()->text().toStdWString(), second);
  RunFor(0.1);
  panel->cancelMusicImportClicked();
  EXPECT_TRUE(panel->musicImportCancelled());
  // The sheet closes at once on cancel, while the work behind it may need longer to stop; the
  // folder is looked at only after that wait.
  EXPECT_FALSE(panel->musicImportProgressSheet()->isVisible());
  WaitForImport();
  ASSERT_EQ(project->musicInfos().size(), 1u);
  EXPECT_EQ(UndoCount(), 1u);
  EXPECT_TRUE(fs::exists(Root() / "first.m4a"));
  for (const auto& entry : fs::directory_iterator(Root())) {
    const std::string name = entry.path().filename();
    EXPECT_EQ(name.find("long"), std::string::npos) << "no partial file is left: " << name;
    EXPECT_EQ(name.find("last"), std::string::npos) << name;
  }
}

TEST_F(MusicImportPanelTest, ElevenFilesAskFirstAndNoneSaySo) {
  panel->showMusicForProjectInfo(project);
  fs::create_directories(mFolder.Path() / "many");
  std::vector<std::wstring> many;
  for (int i = 0; i < 11; ++i) {
    // One byte is enough, since the files are found by name and the question comes before any of
    // them is opened for conversion.
    std::ofstream(mFolder.Path() / "many" / std::string("x").append(std::to_string(i)).append(".mp4")) << "x";
  }
  // A folder is passed and the files inside it are counted, which is where the 11 in the question
  // comes from.
  panel->findMusicAtUrls({base::string::FromUtf8((mFolder.Path() / "many").string())});
  QMessageBox* box = WaitForAlert();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text().toStdWString(),
            win::ResourceString(L"Clipwright", L"i_music_files_were_found_to_be_imported_do_you_want_to_continue", "", 0, L"11"));
  // The button is found by its label, as the order of buttons in a message box differs between
  // platforms.
  for (QAbstractButton* button : box->buttons()) {
    if (button->text().toStdWString() == Text(L"cancel")) button->click();
  }
  RunUntil([this] { return !panel->isImporting(); });
  EXPECT_FALSE(panel->isImporting());
  EXPECT_TRUE(project->musicInfos().empty());

  // No file of this name was ever written, so the search comes back empty and a message says so.
  panel->findMusicAtUrls({base::string::FromUtf8((mFolder.Path() / "many" / "x0.mp4").string() + ".txt")});
  box = WaitForAlert();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text().toStdWString(), Text(L"no_music_files_were_found"));
  box->accept();
}

TEST_F(MusicImportPanelTest, TheChooserRemembersItsFolder) {
  panel->showMusicForProjectInfo(project);
  const std::wstring song = Song("chosen.m4a", "aac");
  // A folder remembered from an earlier run could satisfy the check below by itself, so the key is
  // cleared first.
  fnd::UserDefaults_t::Standard().RemoveObject(cw::cLastMusicFolderKey);
  panel->addMusic();
  QFileDialog* chooser = panel->fileChooser();
  ASSERT_NE(chooser, nullptr);
  chooser->setDirectory(QString::fromStdString((mFolder.Path() / "in").string()));
  chooser->selectFile("chosen.m4a");
  // QFileDialog makes accept() protected while QDialog has it public. The call is virtual, so the
  // chooser's own version still runs and handles the selected file.
  static_cast<QDialog*>(chooser)->accept();
  // Gives the accepted choice time to start the import; asked too early, isImporting() could be
  // false simply because nothing had begun.
  RunFor(0.3);
  WaitForImport();
  EXPECT_EQ(fnd::UserDefaults_t::Standard().StringForKey(cw::cLastMusicFolderKey), (mFolder.Path() / "in").string());
  ASSERT_EQ(project->musicInfos().size(), 1u);
  EXPECT_EQ(project->musicInfos()[0]->storedPath(), L"chosen.m4a");
}

}  // namespace cw_music_panel_test
