// The clip strip: its cells and fillers, inserting by drop, removing and moving clips as
// undoable steps, the selection that drives the playhead and the trim panel, and the
// browser's clicks and context menu, on the offscreen platform with synthetic events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AV_Time.h"
#include "BASE_String.h"
#include "CW_ClipLibraryViewController.h"
#include "CW_EditClipsBrowserView.h"
#include "CW_EditClipsViewController.h"
#include "CW_PlaybackFakes.h"
#include "CW_PlaybackInterfaces.h"
#include "CW_TrackEditSupport.h"
#include "FND_RunLoop.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_TitleWidget.h"
#include "HUD_WidgetDock.h"
#include "NOTIFICATION_Center.h"
#include "PROJECT_AppDelegate.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ClipPreviewImage.h"
#include "PROJECT_ClipRecordFiles.h"
#include "PROJECT_ProjectActionManager.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_ProjectTestSupport.h"
#include "PROJECT_ProjectUndoManager.h"
#include "PROJECT_RawMovieInfo.h"
#include "TLX_Application.h"
#include "TLX_TestFolder.h"
#include "WIN_Pasteboard.h"
#include "WIN_ResourceString.h"

namespace cw_edit_clips_test {

namespace fs = std::filesystem;

std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Clipwright", key); }
std::wstring Wide(const std::string& text) { return base::string::FromUtf8(text); }

class FakeHost_t : public EditClipsHostIntf_t {
 public:
  bool isInEditMode() override { return editMode; }
  cw::EditPlaybackIntf_t* editPlayback() override { return playback; }
  void refreshMovie() override { ++refreshes; }
  ActionManager* actionManager() override { return manager; }
  int32_t secondaryView() override { return secondary; }
  void setSecondaryView(int32_t kind) override {
    secondary = kind;
    secondaryViews.push_back(kind);
  }
  void alertForMissingRawMovieFile(const std::shared_ptr<RawMovieInfo>& info) override { missing.push_back(info); }
  void editProject(const std::shared_ptr<ProjectInfo>& project) override { edited.push_back(project); }
  void updateTimelineOverlayForProjectInfo(const std::shared_ptr<ProjectInfo>& project) override {
    overlayUpdates.push_back(project);
  }

  bool editMode = true;
  cw::EditPlaybackIntf_t* playback = nullptr;
  int refreshes = 0;
  ActionManager* manager = nullptr;
  int32_t secondary = 0;
  std::vector<int32_t> secondaryViews;
  std::vector<std::shared_ptr<RawMovieInfo>> missing;
  std::vector<std::shared_ptr<ProjectInfo>> edited;
  std::vector<std::shared_ptr<ProjectInfo>> overlayUpdates;
};

// The edit player: records the times it is moved to.
using FakePlayback_t = cw_track_edit_support::FakePlayback_t;

class EditClips : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder.Path() / "undo");
    fs::create_directories(folder.Path() / "movies");
    manager = std::make_unique<ActionManager>(Wide((folder.Path() / "undo").string() + "/"));
    host.playback = &playback;
    host.manager = manager.get();
    strip.setHost(&host);
    strip.view()->resize(900, 110);
    strip.view()->show();
    notification::DefaultCenter().AddObserver(EditClipsViewController::cProjectDurationChanged, this,
                                              [this](const notification::Center_t::InfoPtr_t&) { ++durationChanges; });
  }
  void TearDown() override { notification::DefaultCenter().RemoveObserver(this); }

  // A project of clips of these lengths in seconds, shown in the strip.
  std::shared_ptr<ProjectInfo> Show(const std::vector<double>& lengths) {
    project = project_project_test::MakeProject("Strip", lengths, "strip" + std::to_string(++serial) + "-");
    project->serialize();
    strip.showClipsForProjectInfo(project);
    strip.setSelectionIndexes({});
    Drain();
    return project;
  }
  // Runs what the strip queued on the main loop and the window system's events.
  void Drain() {
    for (int i = 0; i < 5; ++i) {
      QApplication::processEvents();
      fnd::RunLoop_t::Main().RunOnce(std::chrono::steady_clock::now());
    }
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& clip : project->clips()) names.push_back(base::string::StringWithWString(clip->rawMovieInfo()->name()));
    return names;
  }
  std::string Name(size_t i) { return "strip" + std::to_string(serial) + "-" + std::to_string(i); }
  std::wstring NewestUndoText() {
    const auto& step = manager->undoManager()->PeekUndo();
    return step ? step->UndoText() : L"";
  }
  size_t UndoSteps() { return manager->undoManager()->UndoCount(); }
  // A clip record (and, when asked, its movie file) in the test folder; answers its path.
  std::string Record(const std::string& name, bool movieThere) {
    project_samples::ClipRecordFile_t record;
    record.name = name;
    record.movieBasePath = (folder.Path() / "movies").string();
    // In the clip-record folder, as the clip library keeps them.
    const std::string info =
        project_samples::WriteClipRecord(project_project_test::Narrow(app::AppRawMovieInfosPath()), 1000 + ++serial, record);
    if (movieThere) std::ofstream(folder.Path() / "movies" / (name + ".MP4")) << "movie";
    return info;
  }
  std::unique_ptr<QMimeData> Drag(const QString& url) {
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromStdString(win::PasteboardKavoMovieInfo()), url.toUtf8());
    return data;
  }
  QPoint CellCentre(size_t i) { return strip.timelineView()->visualRect(strip.timelineView()->model()->index(int(i), 0)).center(); }
  void Press(const QPoint& point, Qt::MouseButton button = Qt::LeftButton) {
    QWidget* viewport = strip.timelineView()->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, point, viewport->mapToGlobal(point), button, button, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, point, viewport->mapToGlobal(point), button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
    Drain();
  }

  tlx::test::TempFolder_t folder;
  std::unique_ptr<ActionManager> manager;
  FakeHost_t host;
  FakePlayback_t playback;
  cw_playback_fakes::FakePanels_t panels;
  EditClipsViewController strip;
  std::shared_ptr<ProjectInfo> project;
  int durationChanges = 0;
  int serial = 0;
};

TEST_F(EditClips, CellsCoverTheMinimumWidthWithFillers) {
  struct Case_t {
    std::vector<double> clips;
    double minWidth;
    size_t items;
  };
  // One cell is 96 points apart from the next: ceil((500 + 21) / 96) = 6; a strip already
  // wider than the minimum shows only its clips.
  for (const Case_t& c : {Case_t{{10}, 500, 6}, Case_t{{10}, 0, 1}, Case_t{{10, 10, 10}, 200, 3},
                          Case_t{{10, 10, 10}, 400, 5}, Case_t{{}, 6, 1}}) {
    Show(c.clips);
    strip.setMinWidth(c.minWidth);
    EXPECT_EQ(strip.numberOfItemsInImageBrowser(), c.items) << c.clips.size() << " clips, " << c.minWidth;
    EXPECT_EQ(strip.timelineView()->model()->rowCount(), int(c.items));
    for (size_t i = c.clips.size(); i < c.items; ++i) {
      const auto item = strip.imageBrowserItemAtIndex(i);
      ASSERT_TRUE(item);
      EXPECT_FALSE(item->isSelectable());
      EXPECT_FALSE(strip.timelineView()->model()->flags(strip.timelineView()->model()->index(int(i), 0)) &
                   Qt::ItemIsSelectable);
    }
  }
  strip.setMinWidth(0);
  // The drag hint shows while the project has at most one clip.
  Show({10});
  EXPECT_TRUE(strip.dragHintShown());
  Show({10, 10});
  EXPECT_FALSE(strip.dragHintShown());
}

TEST_F(EditClips, ClipFramesFollowTheListAndAreZeroForStrangers) {
  Show({10, 20, 30});
  const ak::Rect_t first = strip.rectOfClip(project->clips()[0]);
  const ak::Rect_t third = strip.rectOfClip(project->clips()[2]);
  EXPECT_GT(first.size.width, 0);
  EXPECT_EQ(third.origin.x - first.origin.x, 2 * EditClipsViewController::kCellPitch);
  // The frames are those the browser draws.
  for (size_t i = 0; i < 3; ++i) {
    const QRect drawn = strip.timelineView()->itemFrameAtIndex(i);
    EXPECT_EQ(strip.rectOfClip(project->clips()[i]), ak::MakeRect(drawn.x(), drawn.y(), drawn.width(), drawn.height()))
        << i;
  }
  // Scrolling does not move the frames: they are content coordinates.
  strip.view()->resize(150, 110);
  Drain();
  strip.timelineView()->horizontalScrollBar()->setValue(100);
  EXPECT_EQ(strip.rectOfClip(project->clips()[2]), third);
  auto stranger = project_project_test::LooseClip(project, "stranger", 5);
  EXPECT_EQ(strip.rectOfClip(stranger), ak::Rect_t{});
}

// The trim panel's split puts a new clip into the list and only then has the timeline
// overlay rebuilt, which asks the strip for every clip's frame before the strip reloads:
// the frames (and so the music bars placed on them) must be those of the new list.
TEST_F(EditClips, ClipFramesFollowASplitMadeOutsideTheStrip) {
  Show({10, 20});
  const auto first = project->clips()[0];
  const auto second = project->clips()[1];
  const auto duplicate = project->duplicateClip(first);
  ASSERT_TRUE(duplicate);
  first->trimRightAtPercentage(0.5);
  duplicate->trimLeftAtPercentage(0.5);
  project->clipsChanged();
  ASSERT_EQ(project->clips().size(), 3u);

  EXPECT_EQ(strip.rectOfClip(first), strip.cellFrameAtIndex(0));
  EXPECT_EQ(strip.rectOfClip(duplicate), strip.cellFrameAtIndex(1));
  EXPECT_EQ(strip.rectOfClip(second), strip.cellFrameAtIndex(2));
  // The player's tick finds the new clip's cell too.
  strip.selectClipWithoutPlaybackChange(duplicate);
  EXPECT_EQ(strip.selectionIndexes(), (std::set<size_t>{1}));
}

TEST_F(EditClips, MovingAClipReordersAsOneStepAndFollowsIt) {
  struct Case_t {
    size_t from;
    size_t target;
    std::vector<size_t> order;  // old indexes in the new order
  };
  for (const Case_t& c : {Case_t{0, 3, {1, 2, 0, 3}}, Case_t{3, 0, {3, 0, 1, 2}}, Case_t{1, 4, {0, 2, 3, 1}},
                          Case_t{2, 2, {0, 1, 2, 3}}, Case_t{0, 9, {1, 2, 3, 0}}}) {
    Show({10, 20, 30, 40});
    std::vector<std::string> expected;
    for (size_t i : c.order) expected.push_back(Name(i));
    const size_t steps = UndoSteps();
    const size_t overlayUpdates = host.overlayUpdates.size();
    playback.seeks.clear();
    strip.selectClipAtIndex(c.from);
    Drain();
    playback.seeks.clear();
    ASSERT_TRUE(strip.imageBrowserMoveItemsAtIndexes({c.from}, c.target));
    Drain();
    EXPECT_EQ(Names(), expected) << c.from << " to " << c.target;
    EXPECT_EQ(UndoSteps(), steps + 1);
    EXPECT_EQ(NewestUndoText(), Text(L"action_move_clip_undo"));
    EXPECT_EQ(host.overlayUpdates.size(), overlayUpdates + 1);
    // The moved clip is selected and the playhead is at its start.
    size_t now = 0;
    while (Names()[now] != Name(c.from)) ++now;
    EXPECT_EQ(strip.selectionIndexes(), std::set<size_t>{now});
    ASSERT_FALSE(playback.seeks.empty());
    EXPECT_DOUBLE_EQ(playback.seeks.back(), av::GetSeconds(project->clips()[now]->postOverlapStartTimeInMovie()));
  }
  // No indexes: refused; a filler cell names no clip.
  EXPECT_FALSE(strip.imageBrowserMoveItemsAtIndexes({}, 1));
  strip.setMinWidth(800);
  EXPECT_FALSE(strip.imageBrowserMoveItemsAtIndexes({6}, 0));
}

TEST_F(EditClips, TitlesOverAMovedClipTravelWithIt) {
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  Show({10, 20, 30});
  auto& manager = project->titlesManager();
  // One title in the first clip, one in the last.
  for (double start : {2.0, 40.0}) {
    manager.AddTitleWidget(*project->titlesDock(), std::make_shared<hud::TitleWidget_t>(hud::TitleDescription_t(
        L"t", L"serif", 20, base::graphics::Color_t(1, 2, 3, 255), base::graphics::HorizontalAlignment_t::center,
        {start, 1.0, 0.0})));
  }
  // The first clip [0, 10) goes to the end: it starts at 50 s, the last clip at 20 s.
  ASSERT_TRUE(strip.imageBrowserMoveItemsAtIndexes({0}, 3));
  std::multiset<double> starts;
  for (const auto& widget : manager.TitleWidgets()) starts.insert(widget->Description().displayTime.start);
  EXPECT_EQ(starts, (std::multiset<double>{30.0, 52.0}));
}

// Removing or moving a clip moves the titles after it; the undo step of the edit holds the
// titles file as it was, so undoing the edit puts the titles back and redoing moves them again.
TEST_F(EditClips, UndoOfAClipEditPutsTheTitlesBack) {
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  app::SetActionManager(manager.get());
  const auto contents = [this] {
    std::ifstream in(fs::path(base::string::StringWithWString(project->projectTitlesUrl())), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::vector<std::pair<std::string, std::function<void()>>> edits = {
      {"remove", [this] {
         strip.setSelectionIndexes({0});
         strip.removeSelectedClipFromProjectInfo();
       }},
      {"move", [this] { ASSERT_TRUE(strip.imageBrowserMoveItemsAtIndexes({0}, 3)); }},
  };
  for (const auto& [what, edit] : edits) {
    SCOPED_TRACE(what);
    Show({10, 20, 30});
    auto& titles = project->titlesManager();
    for (double start : {2.0, 40.0}) {
      titles.AddTitleWidget(*project->titlesDock(), std::make_shared<hud::TitleWidget_t>(hud::TitleDescription_t(
          L"t", L"serif", 20, base::graphics::Color_t(1, 2, 3, 255), base::graphics::HorizontalAlignment_t::center,
          {start, 1.0, 0.0})));
    }
    project->serializeTitles();
    const std::string before = contents();
    edit();
    Drain();
    const std::string after = contents();
    ASSERT_NE(after, before) << "the titles moved and were saved";
    manager->undoManager()->Undo();
    EXPECT_EQ(contents(), before);
    manager->undoManager()->Redo();
    EXPECT_EQ(contents(), after);
  }
  app::SetActionManager(nullptr);
}

TEST_F(EditClips, DropEventsInsertRecordsAtTheGapUnderThePointer) {
  Show({10, 20});
  const QString url =
      QUrl::fromLocalFile(QString::fromStdString(Record("dropped", true))).toString(QUrl::FullyEncoded);
  QWidget* viewport = strip.timelineView()->viewport();
  struct Case_t {
    QPoint point;
    size_t at;
  };
  const QRect first = strip.timelineView()->visualRect(strip.timelineView()->model()->index(0, 0));
  // The left half of a cell puts the clip before it, the right half after it, a point
  // beside every cell at the end.
  for (const Case_t& c : {Case_t{first.center() - QPoint(10, 0), 0}, Case_t{first.center() + QPoint(10, 0), 1},
                          Case_t{QPoint(880, 40), 4}}) {
    const size_t count = project->clips().size();
    std::unique_ptr<QMimeData> data = Drag(url);
    QDragEnterEvent enter(c.point, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(c.point, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    Drain();
    ASSERT_EQ(project->clips().size(), count + 1);
    EXPECT_EQ(base::string::StringWithWString(project->clips()[std::min(c.at, count)]->rawMovieInfo()->name()),
              "dropped");
  }
  // A drag without the clip type is not taken.
  QMimeData text;
  text.setText("hello");
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &enter);
  EXPECT_FALSE(enter.isAccepted());
}

TEST_F(EditClips, MovingWithTheTrimPanelOpenActivatesItForTheMovedClip) {
  Show({10, 20, 30});
  host.secondary = EditClipsViewController::kTrimPanel;
  strip.selectClipAtIndex(0);
  Drain();
  panels.trim.deactivate();
  ASSERT_TRUE(strip.imageBrowserMoveItemsAtIndexes({0}, 2));
  Drain();
  ASSERT_TRUE(panels.trim.activeClip);
  EXPECT_EQ(panels.trim.activeClip, project->clips()[1]);
  EXPECT_EQ(Names()[1], Name(0));
}

TEST_F(EditClips, RemovingFollowsTheSelection) {
  struct Case_t {
    const char* what;
    std::vector<double> clips;
    std::optional<size_t> selected;
    size_t removed;
    std::optional<size_t> selectedAfter;
    std::optional<double> playheadAfter;
  };
  for (const Case_t& c : {
           // The selected last clip: the one before it.
           Case_t{"last", {10, 20, 30}, 2, 2, 1, 10.0},
           // Any other selected clip: the one that took its place.
           Case_t{"middle", {10, 20, 30}, 1, 1, 1, 10.0},
           Case_t{"first", {10, 20, 30}, 0, 0, 0, 0.0},
           // Another clip than the selected one (the clip library removes by index).
           Case_t{"other", {10, 20, 30}, 2, 0, 1, 20.0},
           // Nothing selected: nothing moves.
           Case_t{"unselected", {10, 20, 30}, std::nullopt, 1, std::nullopt, std::nullopt},
       }) {
    Show(c.clips);
    if (c.selected) strip.selectClipAtIndex(*c.selected);
    Drain();
    playback.seeks.clear();
    const int changes = durationChanges;
    strip.removeClipAtIndexFromProjectInfo(c.removed);
    Drain();
    EXPECT_EQ(project->clips().size(), c.clips.size() - 1) << c.what;
    if (c.selectedAfter) {
      EXPECT_EQ(strip.selectionIndexes(), std::set<size_t>{*c.selectedAfter}) << c.what;
    } else {
      EXPECT_TRUE(strip.selectionIndexes().empty()) << c.what;
    }
    if (c.playheadAfter) {
      ASSERT_FALSE(playback.seeks.empty()) << c.what;
      EXPECT_DOUBLE_EQ(playback.seeks.back(), *c.playheadAfter) << c.what;
    } else {
      EXPECT_TRUE(playback.seeks.empty()) << c.what;
    }
    EXPECT_EQ(NewestUndoText(), Text(L"action_remove_clip_undo")) << c.what;
    EXPECT_EQ(durationChanges, changes + 1) << c.what;
  }
  EXPECT_FALSE(panels.trim.activeClip);
}

TEST_F(EditClips, RemovingTheLastClipClosesTheTrimPanel) {
  Show({10});
  host.secondary = EditClipsViewController::kTrimPanel;
  strip.selectClipAtIndex(0);
  Drain();
  ASSERT_TRUE(panels.trim.activeClip);
  playback.seeks.clear();
  strip.removeSelectedClipFromProjectInfo();
  Drain();
  EXPECT_TRUE(project->clips().empty());
  EXPECT_FALSE(panels.trim.activeClip);
  EXPECT_EQ(host.secondary, ClipLibraryViewController::kClipCollection);
  EXPECT_TRUE(playback.seeks.empty());
  EXPECT_TRUE(strip.selectionIndexes().empty());
  // Without a selection nothing is removed; past the last clip neither.
  Show({10, 20});
  strip.removeSelectedClipFromProjectInfo();
  strip.removeClipAtIndexFromProjectInfo(2);
  EXPECT_EQ(project->clips().size(), 2u);
}

TEST_F(EditClips, ADroppedClipRecordIsInsertedAsOneStep) {
  Show({10, 20});
  const std::string record = Record("dropped", true);
  const QString url = QUrl::fromLocalFile(QString::fromStdString(record)).toString(QUrl::FullyEncoded);
  struct Case_t {
    std::optional<size_t> index;
    size_t at;
  };
  // At the drop index; past the last cell or with no index, at the end.
  for (const Case_t& c : {Case_t{0, 0}, Case_t{1, 1}, Case_t{99, 99}, Case_t{std::nullopt, 99}}) {
    const size_t count = project->clips().size();
    const int changes = durationChanges;
    ASSERT_TRUE(strip.performDragOperation(*Drag(url), c.index));
    ASSERT_EQ(project->clips().size(), count + 1);
    const size_t at = std::min(c.at, count);
    EXPECT_EQ(base::string::StringWithWString(project->clips()[at]->rawMovieInfo()->name()), "dropped");
    EXPECT_EQ(NewestUndoText(), Text(L"action_add_clip_undo"));
    EXPECT_EQ(durationChanges, changes + 1);
    EXPECT_EQ(strip.numberOfItemsInImageBrowser(), count + 1);
  }
}

TEST_F(EditClips, DropsThatAreNoClipRecordChangeNothing) {
  Show({10, 20});
  strip.selectClipAtIndex(1);
  Drain();
  const std::string missing = Record("missing", false);
  // The strip's own drag: the movie file's URL, which is no clip record.
  QMimeData own;
  ASSERT_EQ(strip.imageBrowserWriteItemsAtIndexes({0, 1}, own), 2u);
  const QString ownUrl = QString::fromUtf8(own.data(QString::fromStdString(win::PasteboardKavoMovieInfo())));
  EXPECT_EQ(QUrl(ownUrl).toLocalFile().toStdWString(), project->clips()[1]->rawMovieInfo()->moviePath());
  const QString recordPath = QString::fromStdString(Record("remote", true));
  const size_t steps = UndoSteps();
  for (const QString& url :
       {ownUrl, QUrl::fromLocalFile(QString::fromStdString(project_project_test::Narrow(project->infoPath())))
                    .toString(QUrl::FullyEncoded),
        QString("http://127.0.0.1:9/") + recordPath, QString("ftp://host") + recordPath, QString("not a url"),
        QUrl::fromLocalFile((folder.Path() / "nothing.plist").c_str()).toString()}) {
    EXPECT_FALSE(strip.performDragOperation(*Drag(url), 0)) << url.toStdString();
  }
  EXPECT_TRUE(host.missing.empty());
  // A record whose movie is missing: the shell's alert, nothing inserted.
  EXPECT_FALSE(strip.performDragOperation(
      *Drag(QUrl::fromLocalFile(QString::fromStdString(missing)).toString(QUrl::FullyEncoded)), 0));
  ASSERT_EQ(host.missing.size(), 1u);
  EXPECT_EQ(base::string::StringWithWString(host.missing[0]->name()), "missing");
  EXPECT_EQ(project->clips().size(), 2u);
  EXPECT_EQ(UndoSteps(), steps);
  EXPECT_EQ(strip.selectionIndexes(), std::set<size_t>{1});
  // Another pasteboard type is not taken at all.
  QMimeData text;
  text.setText("hello");
  EXPECT_FALSE(EditClipsViewController::draggingEntered(text));
  EXPECT_FALSE(strip.performDragOperation(text, 0));
}

TEST_F(EditClips, SelectingByTheUserMovesThePlayheadButTheTickDoesNot) {
  Show({10, 20, 30});
  strip.selectClipAtIndex(2);
  Drain();
  ASSERT_FALSE(playback.seeks.empty());
  EXPECT_DOUBLE_EQ(playback.seeks.back(), 30);
  EXPECT_EQ(strip.selectedClip(), project->clips()[2]);
  playback.seeks.clear();
  strip.selectClipWithoutPlaybackChange(project->clips()[1]);
  Drain();
  EXPECT_EQ(strip.selectedClip(), project->clips()[1]);
  EXPECT_TRUE(playback.seeks.empty());
  // A clip the project does not hold changes nothing.
  strip.selectClipWithoutPlaybackChange(project_project_test::LooseClip(project, "stranger", 5));
  EXPECT_EQ(strip.selectedClip(), project->clips()[1]);
  // Outside edit mode the playhead stays.
  host.editMode = false;
  strip.selectClipAtIndex(0);
  Drain();
  EXPECT_TRUE(playback.seeks.empty());
}

TEST_F(EditClips, PressesOpenTheTrimPanelAndEmptySpaceKeepsTheSelection) {
  Show({10, 20, 30});
  strip.selectClipAtIndex(1);
  Drain();
  playback.seeks.clear();
  panels.calls.clear();
  // Beside every cell: nothing changes.
  Press(QPoint(880, 40));
  EXPECT_EQ(strip.selectionIndexes(), std::set<size_t>{1});
  EXPECT_TRUE(host.secondaryViews.empty());
  // On the selected clip: the trim panel opens for it and refreshes for the current time.
  Press(CellCentre(1));
  EXPECT_EQ(host.secondaryViews, std::vector<int32_t>{EditClipsViewController::kTrimPanel});
  ASSERT_TRUE(panels.trim.activeClip);
  EXPECT_EQ(panels.trim.activeClip, project->clips()[1]);
  EXPECT_EQ(panels.calls, std::vector<std::string>{"trim"});
  EXPECT_TRUE(playback.seeks.empty());
  // On another clip: it becomes selected, the trim panel follows, the playhead moves.
  Press(CellCentre(2));
  EXPECT_EQ(strip.selectionIndexes(), std::set<size_t>{2});
  EXPECT_EQ(panels.trim.activeClip, project->clips()[2]);
  ASSERT_FALSE(playback.seeks.empty());
  EXPECT_DOUBLE_EQ(playback.seeks.back(), 30);
  // A right press does not select.
  Press(CellCentre(0), Qt::RightButton);
  EXPECT_EQ(strip.selectionIndexes(), std::set<size_t>{2});
}

TEST_F(EditClips, DeleteRemovesTheSelectedClipAndTheTickReachesTheStrip) {
  Show({10, 20, 30});
  // The edit player reaches the strip through the panels' interface.
  cw::ClipStripPanelIntf_t& panel = strip;
  panel.selectClipWithoutPlaybackChange(project->clips()[1]);
  EXPECT_EQ(strip.selectionIndexes(), std::set<size_t>{1});
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(strip.timelineView(), &press);
  Drain();
  EXPECT_EQ(Names(), (std::vector<std::string>{Name(0), Name(2)}));
  EXPECT_EQ(NewestUndoText(), Text(L"action_remove_clip_undo"));
  // Without a selection the key removes nothing.
  strip.setSelectionIndexes({});
  QKeyEvent again(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
  QApplication::sendEvent(strip.timelineView(), &again);
  EXPECT_EQ(project->clips().size(), 2u);
}

TEST_F(EditClips, TheContextMenuOffersClearAndRemoveOverAClipOnly) {
  Show({10, 20, 30});
  strip.setMinWidth(600);
  strip.selectClipAtIndex(2);
  Drain();
  EditClipsIKImageBrowserView* view = strip.timelineView();
  const QRect first = view->visualRect(view->model()->index(0, 0));
  const QRect second = view->visualRect(view->model()->index(1, 0));
  ASSERT_LT(first.right() + 2, second.left()) << "cells are apart";
  const QPoint between((first.right() + second.left()) / 2 + 1, first.center().y());
  EXPECT_FALSE(view->menuForEvent(view->viewport()->mapToGlobal(between)));
  EXPECT_EQ(view->contextMenuIndex(), EditClipsIKImageBrowserView::kNotFound);
  // A filler cell is no clip.
  EXPECT_FALSE(view->menuForEvent(view->viewport()->mapToGlobal(CellCentre(4))));
  for (bool canClear : {false, true}) {
    panels.trim.canClearTrim = canClear;
    std::unique_ptr<QMenu> menu = view->menuForEvent(view->viewport()->mapToGlobal(CellCentre(1)));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text().toStdWString(), Text(L"clear_trimming"));
    EXPECT_EQ(menu->actions()[0]->isEnabled(), canClear);
    EXPECT_EQ(menu->actions()[1]->text().toStdWString(), Text(L"remove_from_video"));
    EXPECT_TRUE(menu->actions()[1]->isEnabled());
    EXPECT_EQ(view->contextMenuIndex(), 1u);
  }
  // The edge of a clip counts as over it.
  EXPECT_TRUE(view->menuForEvent(view->viewport()->mapToGlobal(QPoint(first.right() + 1, first.center().y()))));
  std::unique_ptr<QMenu> menu = view->menuForEvent(view->viewport()->mapToGlobal(CellCentre(1)));
  menu->actions()[0]->trigger();
  EXPECT_EQ(panels.trim.trimClears, 1);
  // Clearing is refused when the trim panel has nothing to clear.
  panels.trim.canClearTrim = false;
  view->clearTrimming();
  EXPECT_EQ(panels.trim.trimClears, 1);
  // Remove acts on the selected clip, and only after a menu.
  menu = view->menuForEvent(view->viewport()->mapToGlobal(CellCentre(1)));
  menu->actions()[1]->trigger();
  Drain();
  EXPECT_EQ(Names(), (std::vector<std::string>{Name(0), Name(1)}));
  view->removeFromProjInfo();
  EXPECT_EQ(project->clips().size(), 2u);
}

TEST_F(EditClips, TheHighlightColourShowsWhetherTheTrimPanelIsOpen) {
  const QRectF image = EditClipsIKimageBrowserCell::imageFrame(QRectF(0, 0, 90, 96));
  EXPECT_EQ(image.size(), QSizeF(ClipPreviewImage::cWidth, ClipPreviewImage::cHeight));
  const QRectF highlight =
      EditClipsIKimageBrowserCell::highlightFrame(EditClipsIKimageBrowserCell::selectionFrame(image), image);
  EXPECT_EQ(highlight, image.adjusted(-1, -1, 1, 1));
  Show({10, 20});
  strip.selectClipAtIndex(0);
  Drain();
  EditClipsIKImageBrowserView* view = strip.timelineView();
  const QRect cell = view->visualRect(view->model()->index(0, 0));
  const QRectF shown = EditClipsIKimageBrowserCell::imageFrame(cell);
  // Just inside the highlight's left edge, beside the picture.
  const QPoint probe(int(shown.left()) - 1, int(shown.center().y()));
  for (int secondary : {1, 0}) {
    host.secondary = secondary;
    const cw::PaletteColor_t expected = EditClipsIKimageBrowserCell::selectionColorForSecondaryView(secondary);
    const QImage shot = view->viewport()->grab().toImage();
    const QColor pixel = shot.pixelColor(probe * shot.devicePixelRatio());
    EXPECT_NEAR(pixel.redF(), expected.red, 0.01) << secondary;
    EXPECT_NEAR(pixel.greenF(), expected.green, 0.01) << secondary;
    EXPECT_NEAR(pixel.blueF(), expected.blue, 0.01) << secondary;
  }
  EXPECT_NE(cw::appSelectionColor().green, cw::timelineForegroundColor().green);
}

TEST_F(EditClips, AFoundClipFileReopensTheProjectThatUsesIt) {
  Show({10, 20});
  const std::wstring recordPath = project->clips()[1]->rawMovieInfo()->infoPath();
  notification::DefaultCenter().PostNotification(ClipLibraryViewController::cRawMovieChanged,
                                                 std::make_shared<RawMovieChangedInfo_t>(std::wstring(L"/elsewhere")));
  EXPECT_TRUE(host.edited.empty());
  host.editMode = false;
  notification::DefaultCenter().PostNotification(ClipLibraryViewController::cRawMovieChanged,
                                                 std::make_shared<RawMovieChangedInfo_t>(recordPath));
  EXPECT_TRUE(host.edited.empty());
  host.editMode = true;
  notification::DefaultCenter().PostNotification(ClipLibraryViewController::cRawMovieChanged,
                                                 std::make_shared<RawMovieChangedInfo_t>(recordPath));
  ASSERT_EQ(host.edited.size(), 1u);
  EXPECT_NE(host.edited[0], project);
  EXPECT_EQ(host.edited[0]->clips().size(), 2u);
}

}  // namespace cw_edit_clips_test

namespace cw_edit_clips_test {

// The strip's view goes with the panel, and a window that took it down first leaves the
// panel nothing to delete twice.
TEST(EditClipsLifetime, TheViewGoesWithThePanelOrItsWindow) {
  {
    auto window = std::make_unique<QWidget>();
    EditClipsViewController strip;
    strip.view()->setParent(window.get());
    window.reset();
  }
  QPointer<QWidget> placed;
  auto window = std::make_unique<QWidget>();
  {
    EditClipsViewController strip;
    strip.view()->setParent(window.get());
    placed = strip.view();
  }
  EXPECT_TRUE(placed.isNull());
}

}  // namespace cw_edit_clips_test
