// The edit page as the application delegate composes it: the main window's segments show
// the matching edit panel in the clip library's lower pane, the timeline overlay lies over
// the clip strip, and an edit made in one part (the trim panel, the strip) reaches the
// others and the edit player. Real clips, the real player over the null sound output.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeWidget>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AV_Player.h"
#include "AV_MovieFixtures.h"
#include "AV_MutableComposition.h"
#include "AV_Time.h"
#include "AK_Error.h"
#include "BASE_Utf.h"
#include "CW_AppDataFolder.h"
#include "CW_AppDelegate.h"
#include "CW_ClipLibraryViewController.h"
#include "CW_EditClipsViewController.h"
#include "CW_GpsLogFakes.h"
#include "CW_EditPage.h"
#include "CW_ExportViewController.h"
#include "CW_MainWindowController.h"
#include "CW_MimePasteboard.h"
#include "CW_MovieView.h"
#include "CW_MusicOptionsViewController.h"
#include "CW_OverlayItems.h"
#include "CW_OverlayOptionsViewController.h"
#include "CW_PlaybackInterfaces.h"
#include "CW_PlaybackViewController.h"
#include "CW_TimelineInterfaces.h"
#include "CW_TimelineOverlayWindowController.h"
#include "CW_TitleOptionsViewController.h"
#include "CW_TransitionOptionsViewController.h"
#include "CW_TrimOptionsViewController.h"
#include "CW_TrimOptionsViewControllerViews.h"
#include "FND_UserDefaults.h"
#include "GDB_Name.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GRAPHICS_Factory.h"
#include "GUI_CollectionView.h"
#include "GUI_NavigationViewController.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_TitlesManager.h"
#include "HUD_Widget.h"
#include "HUD_WidgetDockFile.h"
#include "HUD_WidgetFolders.h"
#include "HUD_WidgetDock.h"
#include "KAV_TimeText.h"
#include "KAV_TrackUtilities.h"
#include "PROJECT_ProjectActionManager.h"
#include "PROJECT_ProjectUndoManager.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_AppRecords.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ClipPreviewImage.h"
#include "PROJECT_MusicInfo.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_ProjectTestSupport.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TelemetryTestSupport.h"
#include "PROJECT_TestSupport.h"
#include "PROJECT_TransitionInfo.h"
#include "CW_Spin.h"
#include "TLX_Application.h"
#include "TLX_Spawn.h"
#include "TLX_DecimalText.h"
#include "TLX_MusicFixtures.h"
#include "TLX_TestFolder.h"
#include "WIN_ResourceString.h"

namespace cw_edit_page_test {

namespace fs = std::filesystem;

using cw_spin::Spin;
using cw_spin::SpinUntil;
double Seconds(av::Time_t time) { return av::GetSeconds(time); }

class EditPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("XDG_DATA_HOME")) oldData = old;
    ::setenv("XDG_DATA_HOME", (folder.Path() / "data").c_str(), 1);
    // The program's data folder is found once per process: the page starts from an empty
    // one, whatever records earlier tests left there.
    ASSERT_FALSE(cw_app_data_folder::EmptyAppDataFolder().empty());
    fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::Boolean(true), cw::MainWindowController::cDidShowSaveNoteKey);
    AppDelegate::Settings_t settings;
    settings.terminate = [](int) {};
    settings.startupFitMatch = [] {};
    settings.lookForDevices = [] {};
    app = std::make_unique<AppDelegate>(std::move(settings));
    app->awakeFromNib();
    window = app->mainWindowController();
    window->window()->resize(1280, 800);
    window->window()->show();
    page = app->editPage();
  }
  void TearDown() override {
    app.reset();
    // The records live in the program's data folder, which outlives the test's movies.
    for (const auto& record : records) app::RemoveMovieInfo(record->infoPath());
    if (project) app::RemoveMovieInfo(project->infoPath());
    fnd::UserDefaults_t::Standard().RemoveObject(cw::MainWindowController::cDidShowSaveNoteKey);
    if (oldData.empty())
      ::unsetenv("XDG_DATA_HOME");
    else
      ::setenv("XDG_DATA_HOME", oldData.c_str(), 1);
  }

  // A project of clips of real movies of these lengths, saved, opened on the edit page.
  std::shared_ptr<ProjectInfo> EditProject(const std::vector<int>& seconds) {
    for (size_t i = 0; i < seconds.size(); ++i) {
      av_movie_fixtures::MovieSpec_t spec;
      spec.seconds = std::to_string(seconds[i]);
      const std::string movie =
          project_test::MakeMovie(folder.Path() / "Library" / ("clip" + std::to_string(i) + ".mp4"), spec);
      auto record = RawMovieInfo::initWithMovieFile(project_test::Wide(movie));
      if (!record) return nullptr;
      record->serialize();
      records.push_back(record);
    }
    project = ProjectInfo::initWithRawMovieInfos(records);
    if (!project) return nullptr;
    project->setName(L"Ride");
    project->serialize();
    window->editProject(project);
    SpinUntil([&] { return page->clipStrip().numberOfItemsInImageBrowser() >= seconds.size(); });
    return project;
  }
  // Links one GPX log to every clip of the edited project as the track editor does (the log
  // written into the clip record's folder, the record saved), and tells the edit player.
  void AttachLog() {
    const std::unique_ptr<gdb::Track_t> log = project_telemetry_support::Log(1600000000, 10);
    for (const auto& clip : project->clips()) {
      const std::shared_ptr<RawMovieInfo> record = clip->rawMovieInfo();
      const std::wstring gpx = record->defaultGpxFileUrl();
      ASSERT_TRUE(kav::WriteGpxTrack(gdb::TrackId_t(gdb::Name_t(L"ride"), gdb::TrackType_t::Type_t{0}), *log, gpx));
      record->setGpsFileUrl(gpx);
      record->serialize();
      clip->flushTrack();
    }
    project->flushTrack();
    ASSERT_NE(project->track(), nullptr);
    ASSERT_FALSE(project->track()->empty());
    page->editPlaybackController().movieTrackDidChange();
  }
  ClipLibraryViewController& Library() { return *app->clipLibraryPage(); }
  // Selects the first clip and opens the trim panel on it.
  bool TrimFirstClip() {
    page->clipStrip().selectClipAtIndex(0);
    window->selectSegment(cw::cSecondaryViewTrim);
    return SpinUntil([&] { return Library().secondaryView() == cw::cSecondaryViewTrim; });
  }
  // Opens the trim panel on the clip at the index with the playhead at the time; whether the
  // panel can cut the clip there.
  bool ReadyToCut(size_t index, av::Time_t time) {
    window->selectSegment(0);
    page->clipStrip().selectClipAtIndex(index);
    window->selectSegment(cw::cSecondaryViewTrim);
    if (!SpinUntil([&] { return Library().secondaryView() == cw::cSecondaryViewTrim; })) return false;
    if (!SeekEditPlayer(time)) return false;
    page->trimPanel().updateForPlaybackTime();
    return page->trimPanel().canTrim();
  }
  // Moves the edit player to the time (the seek is refused until the player has its item
  // ready).
  bool SeekEditPlayer(av::Time_t time) {
    PlaybackViewController& player = page->editPlaybackController();
    return SpinUntil([&] {
      if (std::abs(Seconds(player.playerCurrentTime()) - Seconds(time)) < 0.05) return true;
      player.setMovieTime(time);
      return false;
    });
  }
  // Whether the lower pane shows the panel of that kind (the clip library's panel box).
  bool ShowsPanel(int kind) {
    QWidget* panel = page->panelView(kind);
    return panel && panel->isVisibleTo(Library().view());
  }

  tlx::test::TempFolder_t folder;
  project_test::Library_t library{folder.Path() / "Library"};
  std::string oldData;
  std::unique_ptr<AppDelegate> app;
  cw::MainWindowController* window = nullptr;
  cw::EditPage* page = nullptr;
  std::vector<std::shared_ptr<RawMovieInfo>> records;
  std::shared_ptr<ProjectInfo> project;
};

TEST_F(EditPageTest, ThePartsAreInstalledWhereTheOthersFindThem) {
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(app->editPlaybackController(), &page->editPlaybackController());
  EXPECT_EQ(cw::EditPanels().clipStrip, &page->clipStrip());
  EXPECT_EQ(cw::EditPanels().trim, &page->trimPanel());
  EXPECT_EQ(cw::EditPanels().music, &page->musicPanel());
  EXPECT_EQ(cw::TimelinePanels().clipStrip, &page->clipStrip());
  EXPECT_EQ(cw::TimelinePanels().music, &page->musicPanel());
  EXPECT_EQ(cw::TimelinePanels().library, app->clipLibraryPage());
  EXPECT_EQ(cw::MovieViewLinks().clips, &page->clipStrip());
  EXPECT_EQ(TrimOptionsViewController::sharedController(), &page->trimPanel());
  const cw::MainWindowPages_t& pages = window->pages();
  EXPECT_EQ(pages.clipStrip, &page->clipStrip());
  EXPECT_EQ(pages.trimPanel, &page->trimPanel());
  EXPECT_EQ(pages.musicPanel, &page->musicPanel());
  ASSERT_NE(pages.editPlayer, nullptr);
  EXPECT_EQ(pages.editPlayer->view(), page->playerView());
  // The edit page holds the player above the strip.
  EXPECT_EQ(page->playerView()->parentWidget(), window->editView());
  EXPECT_EQ(page->clipStrip().view()->parentWidget(), window->editView());
}

TEST_F(EditPageTest, SegmentsShowTheirPanelsAndTheTimelineLiesOverTheStrip) {
  auto project = EditProject({2, 3});
  ASSERT_TRUE(project);
  ASSERT_EQ(window->navigation()->currentView(), window->editView());
  // The page shows the player above the strip.
  EXPECT_TRUE(page->playerView()->isVisible());
  EXPECT_TRUE(page->clipStrip().view()->isVisible());
  EXPECT_LT(page->playerView()->geometry().bottom(), page->clipStrip().view()->geometry().top());
  EXPECT_EQ(page->editPlaybackController().projectInfo(), project.get());
  EXPECT_EQ(page->clipStrip().projectInfo(), project);
  EXPECT_NEAR(Seconds(page->editPlaybackController().movie().duration()), 5, 0.05);

  // The timeline overlay covers the strip in the main window.
  QWidget* overlay = cw::TimelineOverlayWindowController::sharedController().window();
  QWidget* strip = page->clipStrip().view();
  ASSERT_TRUE(SpinUntil([&] { return overlay->isVisible(); }));
  EXPECT_EQ(overlay->parentWidget(), window->window());
  EXPECT_EQ(overlay->geometry(), QRect(strip->mapTo(window->window(), QPoint(0, 0)), strip->size()));
  // A page that moves (as a slide does) takes the overlay with the strip.
  window->editView()->move(window->editView()->pos() + QPoint(37, 0));
  const auto overStrip = [&] { return overlay->geometry() == QRect(strip->mapTo(window->window(), QPoint(0, 0)), strip->size()); };
  SpinUntil(overStrip);
  EXPECT_EQ(overlay->geometry(), QRect(strip->mapTo(window->window(), QPoint(0, 0)), strip->size()));
  window->editView()->move(window->editView()->pos() - QPoint(37, 0));
  // Its title marks and transition marks find the clips' cells through the strip.
  const ak::Rect_t second = page->clipStrip().rectOfClip(project->clips()[1]);
  EXPECT_GT(second.size.width, 0);
  EXPECT_EQ(page->clipStrip().timelineContentSize().height, EditClipsViewController::kCellHeight);
  // The band's context menu falls back to the strip's: a clip's menu over a cell (content
  // points y up from the cells' bottom), none in the gap between two cells.
  std::unique_ptr<QMenu> menu(page->clipStrip().menuForEvent(ak::Point_t{second.origin.x + 20, 60}));
  ASSERT_NE(menu, nullptr);
  std::vector<std::wstring> items;
  for (QAction* action : menu->actions()) items.push_back(action->text().toStdWString());
  EXPECT_EQ(items, (std::vector<std::wstring>{win::ResourceString(L"Clipwright", L"clear_trimming"),
                                              win::ResourceString(L"Clipwright", L"remove_from_video")}));
  const double gap = (page->clipStrip().rectOfClip(project->clips()[0]).MaxX() + second.origin.x) / 2;
  EXPECT_EQ(std::unique_ptr<QMenu>(page->clipStrip().menuForEvent(ak::Point_t{gap, 60})), nullptr);

  for (int segment : {cw::cSecondaryViewTransitions, cw::cSecondaryViewMusic, cw::cSecondaryViewTitles,
                      cw::cSecondaryViewOverlay, 0}) {
    SCOPED_TRACE(segment);
    window->selectSegment(segment);
    SpinUntil([&] { return Library().secondaryView() == segment && (segment == 0 || ShowsPanel(segment)); });
    EXPECT_EQ(Library().secondaryView(), segment);
    EXPECT_EQ(window->selectedSegment(), segment);
    if (segment != 0) { EXPECT_TRUE(ShowsPanel(segment)); }
  }
  // The music panel shows the edited project; the trim panel opens on the selected clip.
  EXPECT_EQ(page->musicPanel().projectInfo(), project);
  page->clipStrip().selectClipAtIndex(1);
  Spin(20);
  window->selectSegment(cw::cSecondaryViewTrim);
  ASSERT_TRUE(SpinUntil([&] { return Library().secondaryView() == cw::cSecondaryViewTrim; }));
  EXPECT_TRUE(ShowsPanel(cw::cSecondaryViewTrim));
  EXPECT_EQ(window->selectedSegment(), cw::cSecondaryViewTrim);
  // A click on a title mark of the timeline switches to the titles panel.
  cw::TimelineOverlayWindowController::sharedController().timelineOverlayTitlesClipIndexClicked(
      cw::TimelineOverlayWindowController::sharedController().timelineView(), 0);
  EXPECT_EQ(Library().secondaryView(), cw::cSecondaryViewTitles);
  EXPECT_TRUE(ShowsPanel(cw::cSecondaryViewTitles));
}

TEST_F(EditPageTest, AnEditInOnePanelReachesTheStripAndThePlayer) {
  auto project = EditProject({2, 3});
  ASSERT_TRUE(project);
  PlaybackViewController& player = page->editPlaybackController();
  EditClipsViewController& strip = page->clipStrip();
  TrimOptionsViewController& trim = page->trimPanel();
  ASSERT_TRUE(TrimFirstClip());

  // The playhead in the middle of the first clip puts the trim panel's knob there; a split
  // makes three clips of an unchanged length.
  ASSERT_TRUE(SeekEditPlayer(av::Time_t::Make(1, 1)));
  trim.updateForPlaybackTime();
  ASSERT_TRUE(trim.canTrim());
  trim.splitClicked();
  ASSERT_EQ(project->clips().size(), 3u);
  EXPECT_NEAR(Seconds(player.movie().duration()), 5, 0.05);
  EXPECT_NEAR(Seconds(project->clips()[1]->trimmedDuration()), 1, 0.05);

  // Back to the clips: the strip is reloaded with the new clip's cell.
  window->selectSegment(0);
  SpinUntil([&] {
    return strip.numberOfItemsInImageBrowser() >= 3u &&
           strip.rectOfClip(project->clips()[2]).origin.x == EditClipsViewController::cellFrameAtIndex(2).origin.x;
  });
  EXPECT_GE(strip.numberOfItemsInImageBrowser(), 3u);
  EXPECT_EQ(strip.rectOfClip(project->clips()[2]).origin.x, EditClipsViewController::cellFrameAtIndex(2).origin.x);

  // Removing the last clip in the strip shortens the player's movie and the timeline's marks.
  // Selecting it moves the playhead to its start. The player reloads its movie after the
  // split: until its item is ready it refuses the seek, and the reloaded item then reports the
  // playhead at the split, whose clip takes the strip's selection back. So the test selects
  // the clip again until the playhead stands at its start, as a user would.
  ASSERT_TRUE(SpinUntil([&] {
    const std::shared_ptr<ClipInfo> last = project->clips()[2];
    if (strip.selectedClip() != last) {
      strip.selectClipAtIndex(2);
      return false;
    }
    if (std::abs(Seconds(player.playerCurrentTime()) - Seconds(last->postOverlapStartTimeInMovie())) < 0.05) return true;
    player.setMovieTime(last->postOverlapStartTimeInMovie());
    return false;
  }));
  strip.removeSelectedClipFromProjectInfo();
  ASSERT_EQ(project->clips().size(), 2u);
  EXPECT_TRUE(SpinUntil([&] { return std::abs(Seconds(player.movie().duration()) - 2) < 0.05; }))
      << Seconds(player.movie().duration()) << " s";
  cw::TimelineOverlayViewIntf_t* marks = cw::TimelineView();
  ASSERT_NE(marks, nullptr);
  marks->setSelectedTransitionIndex(2);
  EXPECT_EQ(marks->selectedTransitionIndex(), 2u) << "two clips have three junctions";
  marks->setSelectedTransitionIndex(3);
  EXPECT_EQ(marks->selectedTransitionIndex(), 2u) << "there is no fourth junction";
  // The undo journal holds both steps.
  EXPECT_GE(app->actionManager()->undoManager()->UndoCount(), 2u);
}

// A new project without clips (the gallery's "Create Video") opens on the edit page with a
// player that is ready and shows nothing, and no alert about a damaged movie comes up.
TEST_F(EditPageTest, ANewProjectWithoutClipsOpensEmptyWithoutAnAlert) {
  const std::wstring name = L"First";
  project = window->createAndEditNewProjectWithRawMovie(nullptr, &name);
  ASSERT_TRUE(project);
  ASSERT_EQ(window->navigation()->currentView(), window->editView());
  PlaybackViewController& player = page->editPlaybackController();
  const auto itemStatus = [&] {
    av::Player_t* p = player.player();
    const auto item = p ? p->currentItem() : nullptr;
    return item ? item->status() : av::PlayerItemStatus_t::unknown;
  };
  ASSERT_TRUE(SpinUntil([&] { return itemStatus() != av::PlayerItemStatus_t::unknown; }));
  EXPECT_EQ(itemStatus(), av::PlayerItemStatus_t::readyToPlay);
  // Whatever the player reported has been handled (an alert would be up by now).
  Spin(300);
  EXPECT_EQ(itemStatus(), av::PlayerItemStatus_t::readyToPlay);
  EXPECT_TRUE(window->window()->findChildren<QMessageBox*>().empty());
  EXPECT_EQ(Seconds(player.movie().duration()), 0);
  EXPECT_TRUE(page->playerView()->isVisible());
}

// A log linked to the clip of a project without GPS data (as the track editor links one)
// takes the overlays panel's no-GPS note away at once, without another visit to the panel.
TEST_F(EditPageTest, AddingALogTakesTheNoGpsNoteAwayAtOnce) {
  auto project = EditProject({2});
  ASSERT_TRUE(project);
  window->selectSegment(cw::cSecondaryViewOverlay);
  ASSERT_TRUE(SpinUntil([&] { return Library().secondaryView() == cw::cSecondaryViewOverlay; }));
  OverlayOptionsViewController& panel = OverlayOptionsViewController::sharedController();
  EXPECT_EQ(panel.contentView(), panel.noGpsView());

  const std::unique_ptr<gdb::Track_t> log = project_telemetry_support::Log(1600000000, 10);
  const fs::path gpx = folder.Path() / "ride.gpx";
  ASSERT_TRUE(kav::WriteGpxTrack(gdb::TrackId_t(gdb::Name_t(L"ride"), gdb::TrackType_t::Type_t{0}), *log,
                                 project_test::Wide(gpx.string())));
  for (const auto& clip : project->clips()) {
    clip->rawMovieInfo()->setGpsFileUrl(project_test::Wide(gpx.string()));
    clip->flushTrack();
  }
  project->flushTrack();
  ASSERT_NE(project->track(), nullptr);
  ASSERT_FALSE(project->track()->empty());
  page->editPlaybackController().movieTrackDidChange();
  EXPECT_NE(panel.contentView(), panel.noGpsView());
}

// With a log attached, Overlays -> Gauges lists every built-in single gauge under its kinds
// in its size rows on screen (the graphs tab the graphs), also when the tab is opened before
// any catalogue was made; one dragged out of a grid onto the preview is added to the
// project's gauges as one undoable step that the saved project holds.
TEST_F(EditPageTest, TheGaugesTabListsTheBuiltInGaugesAndOneDroppedOnThePreviewIsAdded) {
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  ASSERT_TRUE(EditProject({2}));
  AttachLog();
  window->selectSegment(cw::cSecondaryViewOverlay);
  ASSERT_TRUE(SpinUntil([&] { return Library().secondaryView() == cw::cSecondaryViewOverlay; }));
  OverlayOptionsViewController& panel = OverlayOptionsViewController::sharedController();

  // The gauge files of the program's gauge folder, by their path below it.
  std::set<std::wstring> builtIn;
  const fs::path folder = project_test::Narrow(hud::AppWidgetsPath());
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().extension() == ".cwg") builtIn.insert(project_test::Wide(fs::relative(entry.path(), folder).string()));
  }
  ASSERT_FALSE(builtIn.empty());

  std::set<std::wstring> listed;
  for (const int tab : {OverlayOptionsViewController::kGaugesTab, OverlayOptionsViewController::kGraphsTab}) {
    SCOPED_TRACE(tab);
    panel.segmentedControlClicked(tab);
    Spin(20);
    ASSERT_EQ(panel.contentView(), tab == OverlayOptionsViewController::kGaugesTab ? panel.gaugesView()
                                                                                   : panel.graphsView());
    ASSERT_TRUE(panel.contentView()->isVisibleTo(window->window()));
    panel.outlineView()->expandAll();
    const int rows = panel.numberOfRows() - 1;  // the last is the Get More row
    ASSERT_GT(rows, 0) << "the outline holds the kinds";
    for (int row = 0; row < rows; ++row) {
      panel.selectRow(row);
      Spin(5);
      // The grids of the tab shown: the other tab's grids keep what they listed last (the
      // panel is the program's one, so an earlier test may have filled them), out of sight.
      using Grid_t = std::pair<const OverlayOptionsViewController::GaugeItems_t*, GUICollectionView*>;
      const std::vector<Grid_t> grids =
          tab == OverlayOptionsViewController::kGaugesTab
              ? std::vector<Grid_t>{{&panel.largeGauges(), panel.largeGaugesView()},
                                    {&panel.mediumGauges(), panel.mediumGaugesView()},
                                    {&panel.smallGauges(), panel.smallGaugesView()}}
              : std::vector<Grid_t>{{&panel.graphGauges(), panel.graphsCollectionView()}};
      for (const auto& [items, grid] : grids) {
        ASSERT_EQ(grid->count(), items->size()) << row;
        for (const auto& item : *items) listed.insert(item->relativePath());
        if (items->empty()) continue;
        // The first cell, scrolled to, shows whole with its name inside the window (once the
        // layout of the new row has settled, which takes a while on a loaded machine).
        QWidget* cell = grid->itemAtIndex(0)->view();
        ASSERT_TRUE(cell->isVisibleTo(window->window())) << row;
        QRect onWindow;
        QRect shown;
        const auto measure = [&] {
          for (QWidget* up = cell->parentWidget(); up != nullptr; up = up->parentWidget()) {
            if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
              scroll->ensureWidgetVisible(cell, 0, 0);
              break;
            }
          }
          onWindow = QRect(cell->mapTo(window->window(), QPoint(0, 0)), cell->size());
          shown = onWindow;
          for (QWidget* up = cell->parentWidget(); up != nullptr; up = up->parentWidget()) {
            shown &= QRect(up->mapTo(window->window(), QPoint(0, 0)), up->size());
          }
          return shown == onWindow;
        };
        SpinUntil(measure);
        EXPECT_EQ(shown, onWindow) << "row " << row << ": the cell is cut";
      }
    }
  }
  EXPECT_EQ(listed, builtIn) << "every built-in gauge is listed under its kind";

  // The first gauge of the first kind, dragged out of its grid and dropped on the preview.
  panel.segmentedControlClicked(OverlayOptionsViewController::kGaugesTab);
  panel.selectRow(0);
  Spin(10);
  GUICollectionView* grid = panel.largeGaugesView()->count()    ? panel.largeGaugesView()
                            : panel.mediumGaugesView()->count() ? panel.mediumGaugesView()
                                                                : panel.smallGaugesView();
  ASSERT_GT(grid->count(), 0u);
  const std::shared_ptr<OverlayGaugeItem> item = panel.gaugeItemForView(grid->itemAtIndex(0)->view());
  ASSERT_TRUE(item);
  QMimeData data;
  cw::MimePasteboard_t pasteboard(data);
  ASSERT_TRUE(panel.writeItemsAtIndexes(grid, {0}, pasteboard));
  auto* movieView = dynamic_cast<MovieView*>(page->editPlaybackController().movieView());
  ASSERT_NE(movieView, nullptr);
  QWidget* preview = movieView->view();
  ASSERT_TRUE(preview->isVisibleTo(window->window()));
  const std::shared_ptr<hud::WidgetDock_t> dock = window->selectedProjectInfo()->widgetDock();
  ASSERT_TRUE(dock);
  const size_t before = dock->Widgets().size();
  const QPoint middle = preview->rect().center();
  QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(preview, &enter);
  QDragMoveEvent move(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(preview, &move);
  EXPECT_TRUE(move.isAccepted());
  QDropEvent drop(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(preview, &drop);
  EXPECT_TRUE(drop.isAccepted());
  ASSERT_EQ(dock->Widgets().size(), before + 1);
  EXPECT_EQ(dock->Widgets().back().FileName(), item->relativePath());
  EXPECT_EQ(app->actionManager()->undoManager()->LocalizedUndoString(),
            win::ResourceString(L"Clipwright", L"action_add_gauge_undo"));
  const auto saved = ProjectInfo::initWithInfoFile(window->selectedProjectInfo()->infoPath(), true);
  ASSERT_TRUE(saved && saved->widgetDock());
  EXPECT_EQ(saved->widgetDock()->Widgets().size(), before + 1);
  hud::DestroyGraphicsFactory();
}

// "Add GPS Log" of the overlays panel opens the GPS log page in the main window; a file of two
// logs dropped on it lists both by name, and at 1280 x 720 the page's Add button lies whole
// inside the window; Add hands the chosen log back and the page goes.
TEST_F(EditPageTest, TheGpsLogPageListsTheLogsOfADroppedFileWithAddInsideTheWindow) {
  window->window()->resize(1280, 720);
  ASSERT_TRUE(EditProject({2}));
  window->selectSegment(cw::cSecondaryViewOverlay);
  ASSERT_TRUE(SpinUntil([&] { return Library().secondaryView() == cw::cSecondaryViewOverlay; }));
  OverlayOptionsViewController::sharedController().addGpsClicked();
  QWidget* logPage = nullptr;
  ASSERT_TRUE(SpinUntil([&] {
    logPage = window->navigation()->currentView();
    return logPage && logPage->objectName() == QLatin1String("SelectGpsLogView") && logPage->isVisible();
  }));
  Spin(50);

  // The drop box of the manual selection takes the file.
  const fs::path gpx = folder.Path() / "two.gpx";
  cw_gps_log_fakes::WriteFile(gpx, cw_gps_log_fakes::Gpx({{"Morning", 8}, {"Evening", 5}}));
  window->window()->activateWindow();
  QWidget* dropBox = nullptr;
  for (QFrame* frame : logPage->findChildren<QFrame*>()) {
    if (frame->acceptDrops()) dropBox = frame;
  }
  ASSERT_NE(dropBox, nullptr);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(gpx.string()))});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(dropBox, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(dropBox, &drop);
  ASSERT_TRUE(drop.isAccepted());

  // Both logs by name, in the log database's order.
  QListWidget* logs = nullptr;
  const auto names = [](QListWidget* list) {
    std::set<QString> shown;
    for (int row = 0; row < list->count(); ++row) shown.insert(list->item(row)->text());
    return shown;
  };
  ASSERT_TRUE(SpinUntil([&] {
    for (QListWidget* list : logPage->findChildren<QListWidget*>()) {
      if (list->isVisible() && names(list) == std::set<QString>{"Morning", "Evening"}) logs = list;
    }
    return logs != nullptr;
  }));
  EXPECT_EQ(logs->count(), 2);

  QPushButton* add = nullptr;
  const QString addText = QString::fromStdWString(win::ResourceString(L"Clipwright", L"add_gps_log"));
  for (QPushButton* button : logPage->findChildren<QPushButton*>()) {
    if (button->text() == addText && button->isVisible()) add = button;
  }
  ASSERT_NE(add, nullptr);
  // Once the page has slid in (it was opened while the edit page still slid in).
  EXPECT_TRUE(SpinUntil([&] { return logPage->pos() == QPoint(0, 0); }));
  const QRect onWindow(add->mapTo(window->window(), QPoint(0, 0)), add->size());
  EXPECT_TRUE(window->window()->rect().contains(onWindow)) << "Add at " << onWindow.x() << "," << onWindow.y() << " "
                                                          << onWindow.width() << "x" << onWindow.height();
  const QRect onPage(add->mapTo(logPage, QPoint(0, 0)), add->size());
  EXPECT_TRUE(logPage->rect().contains(onPage));

  logs->setCurrentRow(0);
  add->click();
  EXPECT_TRUE(SpinUntil([&] { return window->navigation()->currentView() != logPage; }));
}

// At 1280 x 720 and at 1920 x 1080 the templates' names in the lower pane are whole: the
// first row of template cells lies inside the grid's visible area and each name's text fits
// its label.
TEST_F(EditPageTest, TemplateNamesAreWholeAt1280x720And1920x1080) {
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  ASSERT_TRUE(EditProject({2}));
  AttachLog();
  ASSERT_TRUE(SpinUntil([&] { return window->editView()->pos() == QPoint(0, 0); }));  // slid in
  window->selectSegment(cw::cSecondaryViewOverlay);
  ASSERT_TRUE(SpinUntil([&] { return Library().secondaryView() == cw::cSecondaryViewOverlay; }));
  OverlayOptionsViewController& panel = OverlayOptionsViewController::sharedController();
  for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
    SCOPED_TRACE(size.width());
    window->window()->resize(size);
    Spin(100);
    panel.segmentedControlClicked(OverlayOptionsViewController::kTemplatesTab);
    panel.selectRow(0);
    Spin(100);
    ASSERT_EQ(panel.contentView(), panel.templatesView());
    GUICollectionView* grid = panel.templatesCollectionView();
    ASSERT_GT(grid->count(), 0u);
    // The grid's visible area: its widget clipped by the scroll area around it.
    QWidget* gridView = grid->view();
    QRect visible = QRect(gridView->mapTo(window->window(), QPoint(0, 0)), gridView->size());
    for (QWidget* up = gridView->parentWidget(); up != nullptr; up = up->parentWidget()) {
      visible &= QRect(up->mapTo(window->window(), QPoint(0, 0)), up->size());
    }
    ASSERT_FALSE(visible.isEmpty());
    const int firstRowTop = grid->itemAtIndex(0)->view()->mapTo(window->window(), QPoint(0, 0)).y();
    size_t checked = 0;
    for (size_t i = 0; i < grid->count(); ++i) {
      QWidget* cell = grid->itemAtIndex(i)->view();
      if (cell->mapTo(window->window(), QPoint(0, 0)).y() != firstRowTop) continue;
      for (QLabel* label : cell->findChildren<QLabel*>()) {
        if (label->text().isEmpty()) continue;  // the picture
        ++checked;
        const QString name = label->text();
        const QRect onWindow(label->mapTo(window->window(), QPoint(0, 0)), label->size());
        EXPECT_TRUE(visible.contains(onWindow)) << name.toStdString() << " at y " << onWindow.y() << " height "
                                                << onWindow.height() << ", visible to y " << visible.bottom();
        const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 1000),
                                                              Qt::AlignCenter | Qt::TextWordWrap, name);
        EXPECT_LE(needed.height(), label->height()) << name.toStdString();
        EXPECT_LE(needed.width(), label->width()) << name.toStdString();
      }
    }
    EXPECT_GT(checked, 0u);
    // The taller lower pane leaves the picture and the clip strip whole above it.
    QWidget* lower = Library().view();
    const QRect lowerOnWindow(lower->mapTo(window->window(), QPoint(0, 0)), lower->size());
    EXPECT_GE(lower->height(), 200);
    for (QWidget* part : {page->playerView(), page->clipStrip().view()}) {
      const QRect onWindow(part->mapTo(window->window(), QPoint(0, 0)), part->size());
      EXPECT_FALSE(onWindow.isEmpty());
      EXPECT_LE(onWindow.bottom(), lowerOnWindow.top());
      EXPECT_TRUE(window->window()->rect().contains(onWindow));
    }
  }
  hud::DestroyGraphicsFactory();
}

// The gauges of the exported movie are those the preview draws at the same movie times: a
// black clip under the default template, its log linked as an undoable step, exported at
// 320 x 240 from the saved project as the export page does. At three times the decoded frame
// and the preview's gauge layer over black, both reduced to 160 x 120, differ by less than a
// quarter of what the gauges add to black (mean absolute difference of the colour values).
// After Undo of the log neither has gauges and no GPX is written; after Redo both have them.
TEST_F(EditPageTest, TheExportedFramesShowTheGaugesThePreviewShows) {
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  av_movie_fixtures::MovieSpec_t spec;
  spec.seconds = "3";
  spec.videoFilter = "drawbox=x=0:y=0:w=iw:h=ih:color=black:t=fill";
  const std::string movie = project_test::MakeMovie(folder.Path() / "Library" / "black.mp4", spec);
  auto record = RawMovieInfo::initWithMovieFile(project_test::Wide(movie));
  ASSERT_TRUE(record);
  record->serialize();
  records.push_back(record);
  project = ProjectInfo::initWithRawMovieInfos(records);
  ASSERT_TRUE(project);
  project->serialize();
  window->editProject(project);
  ASSERT_TRUE(SpinUntil([&] { return page->clipStrip().numberOfItemsInImageBrowser() >= 1; }));
  ActionManager& manager = *app->actionManager();
  {
    // The default template, as a template item applies it.
    std::wstringstream errors;
    std::shared_ptr<hud::WidgetDock_t> dock = hud::FindAndMakeWidgetDock(hud::cDefaultTemplateFilename, errors);
    ASSERT_TRUE(dock && !dock->Widgets().empty());
    page->editPlaybackController().setTelemetryOverlayWidgetDock(dock, std::wstring(hud::cDefaultTemplateFilename));
  }
  {
    // The log linked to the clip's record, as the log panel records it.
    const std::shared_ptr<ProjectInfo> edited = window->selectedProjectInfo();
    const std::shared_ptr<RawMovieInfo> linked = edited->clips()[0]->rawMovieInfo();
    const std::wstring gpx = linked->defaultGpxFileUrl();
    const gdb::TrackId_t id(gdb::Name_t(L"ride"), gdb::TrackType_t::Type_t{0});
    ASSERT_TRUE(kav::WriteGpxTrack(id, *project_test::MakeTrack(1600000000, 30), gpx));
    linked->setGpsFileUrl(gpx);
    linked->setTrackTimeOffset(0);
    manager.didUpdateRawMovieInfo(linked, win::ResourceString(L"Clipwright", L"action_gps_log_add_undo"),
                                  win::ResourceString(L"Clipwright", L"action_gps_log_add_redo"));
    for (const auto& clip : edited->clips()) clip->flushTrack();
    edited->flushTrack();
  }

  constexpr int kWidth = 160, kHeight = 120;
  const fs::path exports = folder.Path() / "Exports";
  fs::create_directories(exports);
  // Exports the saved project to "<Exports>/<base>.mp4"; the movie's path.
  const auto exportSaved = [&](const std::string& base) -> std::string {
    auto copy = ProjectInfo::initWithInfoFile(window->selectedProjectInfo()->infoPath(), true);
    EXPECT_TRUE(copy);
    if (!copy) return std::string();
    ExportViewController exporter(copy);
    exporter.setDestinationURL((exports / base).string());
    exporter.setExportResolution(cg::Size_t{320, 240});
    exporter.setSelectedFrameRate(10);
    exporter.setDebugLogFolder(project_test::Wide((folder.Path() / "data").string() + "/"));
    exporter.setFreeSpaceReader([](const std::string&) { return uint64_t{1} << 50; });
    std::atomic<bool> finished{false};
    std::shared_ptr<const ak::Error_t> failure;
    exporter.setExportFinishedHandler([&](std::shared_ptr<const ak::Error_t> error) {
      failure = std::move(error);
      finished = true;
    });
    exporter.writeFiles();
    EXPECT_TRUE(SpinUntil([&] { return finished.load(); }, 120000));
    EXPECT_EQ(failure, nullptr);
    return exporter.exportedMovieUrl();
  };
  const auto exportedFrame = [&](const std::string& exported, double seconds) {
    const std::string out = exported + ".frame.rgb";
    EXPECT_EQ(tlx::test::Spawn({"ffmpeg", "-v", "error", "-nostdin", "-y", "-ss", tlx::test::Fixed(seconds, 6), "-i", exported,
                                "-frames:v", "1", "-vf", "scale=160:120:flags=area", "-f", "rawvideo", "-pix_fmt",
                                "rgb24", out}),
              0);
    std::ifstream in(out, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(out);
    return bytes;
  };
  const auto previewFrame = [&](double seconds) {
    EXPECT_TRUE(SeekEditPlayer(av::Time_t::Make(static_cast<int64_t>(seconds * 1000), 1000)));
    Spin(200);
    auto* movieView = dynamic_cast<MovieView*>(page->editPlaybackController().movieView());
    EXPECT_NE(movieView, nullptr);
    if (!movieView) return std::vector<unsigned char>();
    QWidget* overlay = movieView->overlayView();
    QImage layer(overlay->size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::black);
    overlay->render(&layer, QPoint(), QRegion(), QWidget::DrawChildren);
    const QImage small = layer.scaled(kWidth, kHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB888);
    std::vector<unsigned char> bytes;
    for (int y = 0; y < kHeight; ++y) {
      const uchar* line = small.constScanLine(y);
      bytes.insert(bytes.end(), line, line + kWidth * 3);
    }
    return bytes;
  };
  const auto distance = [](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
    return a.empty() ? 1e9 : sum / static_cast<double>(a.size());
  };
  const std::vector<unsigned char> black(kWidth * kHeight * 3, 0);
  // Exports and compares at three times; with or without gauges in both.
  const auto compare = [&](const std::string& base, bool gauges) {
    SCOPED_TRACE(base);
    const std::string exported = exportSaved(base);
    ASSERT_FALSE(exported.empty());
    EXPECT_EQ(fs::exists(fs::path(exported).parent_path() / (base + ".gpx")), gauges) << "the GPX beside the movie";
    for (const double t : {0.5, 1.5, 2.5}) {
      SCOPED_TRACE(t);
      const std::vector<unsigned char> written = exportedFrame(exported, t);
      const std::vector<unsigned char> shown = previewFrame(t);
      ASSERT_EQ(written.size(), black.size());
      const double drawn = distance(shown, black);
      if (gauges) {
        EXPECT_GT(drawn, 1.0) << "the preview draws gauges";
        EXPECT_LT(distance(written, shown), drawn / 4) << "the export's gauges are not the preview's";
      } else {
        EXPECT_LT(drawn, 0.1) << "the preview draws gauges";
        EXPECT_LT(distance(written, black), 0.1) << "the export draws gauges";
      }
    }
  };
  compare("Linked", true);
  manager.undoManager()->Undo();
  Spin(100);
  compare("Undone", false);
  manager.undoManager()->Redo();
  Spin(100);
  compare("Redone", true);
  hud::DestroyGraphicsFactory();
}

// The strip's cells show each clip's trimmed length as the clock text cuts it to whole
// seconds: a 17 s clip reads 0:17, a 20 s clip split at its tenth second 0:10 and 0:10, and
// a trim gives the cell a new picture with the new length at once.
TEST_F(EditPageTest, TheStripShowsTheTrimmedLengthsAfterEachEdit) {
  ASSERT_TRUE(EditProject({17, 20}));
  ASSERT_TRUE(SpinUntil([&] { return window->editView()->pos() == QPoint(0, 0); }));
  const auto lengths = [&] {
    std::vector<std::wstring> texts;
    for (const auto& clip : window->selectedProjectInfo()->clips()) {
      texts.push_back(kav::StringWithCMTime(ClipPreviewImage::sourceForClip(*clip).trimmedDuration));
    }
    return texts;
  };
  EXPECT_EQ(lengths(), (std::vector<std::wstring>{L"0:17", L"0:20"}));

  // The second clip split ten seconds in.
  ASSERT_TRUE(ReadyToCut(1, av::Time_t::Make(27, 1)));
  page->trimPanel().splitClicked();
  SpinUntil([&] { return page->clipStrip().numberOfItemsInImageBrowser() == 3u; });
  EXPECT_EQ(lengths(), (std::vector<std::wstring>{L"0:17", L"0:10", L"0:10"}));
  ASSERT_EQ(page->clipStrip().numberOfItemsInImageBrowser(), 3u);

  // The first clip cut after twelve seconds: its cell is drawn anew.
  const std::wstring before = page->clipStrip().imageBrowserItemAtIndex(0)->imageUID();
  ASSERT_TRUE(ReadyToCut(0, av::Time_t::Make(12, 1)));
  page->trimPanel().trimRightClicked();
  SpinUntil([&] {
    const std::shared_ptr<ClipPreviewImage> cell = page->clipStrip().imageBrowserItemAtIndex(0);
    return cell && cell->imageUID() != before;
  });
  EXPECT_EQ(lengths(), (std::vector<std::wstring>{L"0:12", L"0:10", L"0:10"}));
  const std::shared_ptr<ClipPreviewImage> after = page->clipStrip().imageBrowserItemAtIndex(0);
  ASSERT_TRUE(after);
  EXPECT_NE(after->imageUID(), before) << "the cell keeps the picture of the untrimmed clip";
}

TEST_F(EditPageTest, TemplateUsersAreTheSavedProjectsShowingTheTemplateUnchanged) {
  // Projects of clips without movies: "a" and "b" use the template, "b" with gauges of its
  // own (its dock file), "c" another template, "d" the template but never saved.
  std::vector<std::shared_ptr<ProjectInfo>> projects;
  for (const std::string name : {"a", "b", "c", "d"}) {
    auto made = project_project_test::MakeProject(name, {2}, "users-" + name + "-");
    made->setTemplateFilename(name == "c" ? L"Other.cwt" : L"Mine.cwt");
    if (name != "d") made->serialize();
    projects.push_back(made);
  }
  fs::create_directories(fs::path(project_test::Narrow(projects[1]->projectWidgetDockUrl())).parent_path());
  std::ofstream(project_test::Narrow(projects[1]->projectWidgetDockUrl())) << "<edited/>";

  const auto users = page->templateUsers().getProjectInfosUsingTemplate(L"Mine.cwt");
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0]->name(), L"a");
  EXPECT_EQ(users[0]->infoPath(), projects[0]->infoPath());
  EXPECT_TRUE(page->templateUsers().getProjectInfosUsingTemplate(L"None.cwt").empty());

  for (const auto& made : projects) {
    app::RemoveMovieInfo(made->infoPath());
    for (const auto& clip : made->clips()) {
      if (clip->rawMovieInfo()) app::RemoveMovieInfo(clip->rawMovieInfo()->infoPath());
    }
  }
}

// What the pages show of the edited project: its clips' lengths and logs, its track.
struct State_t {
  std::vector<long long> milliseconds;
  std::vector<std::wstring> logs;
  std::vector<double> rates;
  std::vector<int> transitionsOut;  // -1: none
  size_t trackPoints = 0;
  size_t gauges = 0;
  size_t titles = 0;
  std::vector<long long> gaugeOffsets;  // micro-units of each gauge's x and y offset
  bool speedAtHalfASecond = false;  // the gauges have a speed at 0.5 s
  std::vector<std::wstring> music;  // the music tracks' stored files
  long long movieMs = 0;            // the length of the composition the player plays
  bool operator==(const State_t&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const State_t& state) {
    for (size_t i = 0; i < state.milliseconds.size(); ++i) {
      out << state.milliseconds[i] << " ms at " << state.rates[i] << " log \"" << project_test::Narrow(state.logs[i])
          << "\" transition " << state.transitionsOut[i] << ", ";
    }
    return out << state.trackPoints << " track points, " << state.music.size() << " music tracks, movie "
               << state.movieMs << " ms";
  }
};

// "undo and redo copy snapshots back over the live files and then reload the edited project
// from disk": after each edit, Undo gives the edit page the project as it was before the
// edit, under the edit's own undo text, and Redo the project as it was after it.
TEST_F(EditPageTest, UndoAndRedoReloadTheEditedProjectAsItWasBeforeAndAfterEachEdit) {
  // The gauges draw once the project has a log.
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  ASSERT_TRUE(EditProject({4, 3}));
  ActionManager& manager = *app->actionManager();
  PlaybackViewController& player = page->editPlaybackController();

  const auto stateOf = [](const std::shared_ptr<ProjectInfo>& edited) {
    State_t state;
    if (!edited) return state;
    for (const auto& clip : edited->clips()) {
      state.milliseconds.push_back(std::llround(Seconds(clip->trimmedDuration()) * 1000));
      state.logs.push_back(clip->rawMovieInfo() ? clip->rawMovieInfo()->gpsFileUrl() : L"?");
      state.rates.push_back(clip->playbackRate());
      const auto* kind = dynamic_cast<const TransitionInfo*>(clip->transitionOut().get());
      state.transitionsOut.push_back(kind ? kind->type() : -1);
    }
    state.trackPoints = edited->track() ? edited->track()->PointCount() : 0;
    state.gauges = edited->widgetDock() ? edited->widgetDock()->Widgets().size() : 0;
    state.titles = edited->titlesManager().TitleWidgets().size();
    if (edited->widgetDock()) {
      for (const auto& info : edited->widgetDock()->Widgets()) {
        state.gaugeOffsets.push_back(std::llround(info.Widget()->RelativePosition().xOffset * 1e6));
        state.gaugeOffsets.push_back(std::llround(info.Widget()->RelativePosition().yOffset * 1e6));
      }
    }
    const av::Time_t t = av::Time_t::Make(1, 2);
    const auto values = edited->getValueDataMapAtTime(&t);
    const auto speed = values->find(hud::ValueDataType_t::speed);
    state.speedAtHalfASecond = speed != values->end() && speed->second.value.has_value();
    for (const auto& music : edited->musicInfos()) state.music.push_back(music->storedPath());
    if (const auto movie = edited->movie()) state.movieMs = std::llround(Seconds(movie->duration()) * 1000);
    return state;
  };
  // What the edit page shows, and the length of what its player plays.
  const auto shown = [&] {
    State_t state = stateOf(window->selectedProjectInfo());
    const av::PlayerSource_t& playing = player.movie();
    EXPECT_TRUE(playing.composition) << "the player plays the project";
    if (playing.composition) {
      EXPECT_EQ(std::llround(Seconds(playing.composition->duration()) * 1000), state.movieMs);
    }
    return state;
  };
  // The export works on a copy of the project read from its file: it must hold what the
  // edit page shows.
  const auto saved = [&] {
    const std::shared_ptr<ProjectInfo> edited = window->selectedProjectInfo();
    return edited ? stateOf(ProjectInfo::initWithInfoFile(edited->infoPath(), true)) : State_t();
  };
  const auto text = [](const wchar_t* key) { return win::ResourceString(L"Clipwright", key); };
  // The speed the edit player's gauges get at 0.5 s is the one the export draws there from
  // the saved copy: both or neither have one, of the same value.
  const auto expectPreviewSpeedAsSaved = [&](const char* when) {
    const std::shared_ptr<ProjectInfo> edited = window->selectedProjectInfo();
    ASSERT_TRUE(edited);
    auto copy = ProjectInfo::initWithInfoFile(edited->infoPath(), true);
    ASSERT_TRUE(copy);
    const av::Time_t t = av::Time_t::Make(1, 2);
    player.setMovieTime(t);
    cw::MovieViewIntf_t* view = player.movieView();
    ASSERT_TRUE(view && view->gaugesDock()) << when;
    const hud::ValueDataMap_t& shownValues = view->gaugesDock()->ValueDataMap();
    const auto exported = copy->getValueDataMapAtTime(&t);
    const auto shownSpeed = shownValues.find(hud::ValueDataType_t::speed);
    const auto savedSpeed = exported->find(hud::ValueDataType_t::speed);
    const bool shownHas = shownSpeed != shownValues.end() && shownSpeed->second.value.has_value();
    const bool savedHas = savedSpeed != exported->end() && savedSpeed->second.value.has_value();
    ASSERT_EQ(shownHas, savedHas) << when;
    if (shownHas) {
      EXPECT_DOUBLE_EQ(shownSpeed->second.value.value(), savedSpeed->second.value.value()) << when;
    }
  };

  struct Edit_t {
    const wchar_t* undoKey;
    const wchar_t* redoKey;
    std::function<void()> make;
  };
  // A song for the music row.
  tlx::test::SongSpec_t song;
  song.codec = "aac";
  const fs::path songPath = folder.Path() / "in" / "song.m4a";
  fs::create_directories(songPath.parent_path());
  ASSERT_TRUE(tlx::test::MakeSong(songPath.string(), song));
  const Edit_t edits[] = {
      {L"action_trimming_undo", L"action_trimming_redo",
       [&] {
         // The trim panel takes the first second off the first clip.
         ASSERT_TRUE(ReadyToCut(0, av::Time_t::Make(1, 1)));
         page->trimPanel().trimLeftClicked();
       }},
      {L"action_trimming_undo", L"action_trimming_redo",
       [&] {
         // The trim panel cuts the first clip, now 3 s long, after 2.5 s.
         ASSERT_TRUE(ReadyToCut(0, av::Time_t::Make(5, 2)));
         page->trimPanel().trimRightClicked();
       }},
      {L"action_split_undo", L"action_split_redo",
       [&] {
         // The trim panel splits the first clip at the playhead, 1 s in.
         ASSERT_TRUE(ReadyToCut(0, av::Time_t::Make(1, 1)));
         page->trimPanel().splitClicked();
       }},
      {L"action_speed_change_undo", L"action_speed_change_redo",
       [&] {
         // The trim panel plays the first clip at 200 %.
         window->selectSegment(0);
         ASSERT_TRUE(TrimFirstClip());
         page->trimPanel().views().mSpeedSlider->setDoubleValue(4);
         page->trimPanel().speedSliderMoved();
       }},
      {L"action_transition_change_undo", L"action_transition_change_redo",
       [&] {
         // A transition of kind 2, 0.5 s, between the second and the third clip.
         const auto& clips = window->selectedProjectInfo()->clips();
         page->transitionsPanel().setTransition(2, 0.5f, clips[1], clips[2]);
       }},
      {L"action_add_title_undo", L"action_add_title_redo", [&] { page->titlesPanel().addTitleClicked(); }},
      {L"action_add_music_undo", L"action_add_music_redo",
       [&] {
         // The music panel imports a song into the project.
         window->selectSegment(3);
         MusicOptionsViewController& music = page->musicPanel();
         music.addMusicAtUrls({project_test::Wide(songPath.string())});
         ASSERT_TRUE(SpinUntil([&] { return !music.isImporting(); }));
         Spin(20);
       }},
      {L"action_gauge_change_undo", L"action_gauge_change_redo",
       [&] {
         // A gauge moved, as the movie view records a drag.
         const std::shared_ptr<ProjectInfo> edited = window->selectedProjectInfo();
         const auto& gauge = edited->widgetDock()->Widgets().front().Widget();
         hud::RelativePosition_t position = gauge->RelativePosition();
         position.xOffset += 0.125;
         gauge->RelativePosition(position);
         manager.didUpdateGaugesForProject(edited, text(L"action_gauge_change_undo"), text(L"action_gauge_change_redo"));
       }},
      {L"action_gps_log_add_undo", L"action_gps_log_add_redo",
       [&] {
         // A log linked to the first clip's record, as the log panel records it.
         const std::shared_ptr<ProjectInfo> edited = window->selectedProjectInfo();
         const std::shared_ptr<RawMovieInfo> record = edited->clips()[0]->rawMovieInfo();
         const fs::path gpx = project_test::Narrow(record->defaultGpxFileUrl());
         const gdb::TrackId_t id(gdb::Name_t(L"ride"), gdb::TrackType_t::Type_t{0});
         ASSERT_TRUE(kav::WriteGpxTrack(id, *project_test::MakeTrack(1600000000, 30), project_test::Wide(gpx.string())));
         record->setGpsFileUrl(project_test::Wide(gpx.string()));
         record->setTrackTimeOffset(0);
         manager.didUpdateRawMovieInfo(record, text(L"action_gps_log_add_undo"), text(L"action_gps_log_add_redo"));
         for (const auto& clip : edited->clips()) clip->flushTrack();
         edited->flushTrack();
       }},
  };
  // The default template's gauges, saved with the project as no step of its own.
  {
    std::wstringstream errors;
    const std::shared_ptr<ProjectInfo> edited = window->selectedProjectInfo();
    edited->setWidgetDock(hud::FindAndMakeWidgetDock(hud::cDefaultTemplateFilename, errors), std::nullopt);
    ASSERT_TRUE(edited->widgetDock() && !edited->widgetDock()->Widgets().empty());
    manager.didUpdateGaugesForProject(edited);
  }
  for (const Edit_t& edit : edits) {
    SCOPED_TRACE(project_test::Narrow(edit.undoKey));
    const State_t before = shown();
    edit.make();
    if (::testing::Test::HasFatalFailure()) return;
    const State_t after = shown();
    ASSERT_NE(after, before) << "the edit changes the project";
    if (std::wstring(edit.undoKey) == L"action_gps_log_add_undo") {
      EXPECT_TRUE(after.speedAtHalfASecond && !before.speedAtHalfASecond) << "the log brings the speed";
    }
    EXPECT_EQ(saved(), after) << "the saved project is the one shown";
    expectPreviewSpeedAsSaved("after the edit");
    EXPECT_EQ(manager.undoManager()->LocalizedUndoString(), text(edit.undoKey));

    manager.undoManager()->Undo();
    EXPECT_EQ(shown(), before) << "Undo gives the project before the edit";
    EXPECT_EQ(saved(), before);
    expectPreviewSpeedAsSaved("after the undo");
    EXPECT_EQ(manager.undoManager()->LocalizedRedoString(), text(edit.redoKey));
    manager.undoManager()->Redo();
    EXPECT_EQ(shown(), after) << "Redo gives the project after the edit";
    EXPECT_EQ(saved(), after);
    expectPreviewSpeedAsSaved("after the redo");
    Spin(20);
  }
}

}  // namespace cw_edit_page_test
