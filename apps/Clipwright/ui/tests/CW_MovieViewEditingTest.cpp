// Arranging the overlay on the edit player's picture under the offscreen platform, with
// synthetic pointer, key and drag events on a real project: which dock a click selects,
// moves and nudges as single undo steps with their texts and usage events, removal, the
// titles panel told of selections, a gauge dragged in live, clips dropped from the library,
// and gauge items from outside refused.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BASE_String.h"
#include "BASE_Utf.h"
#include "CW_EditPanelSupport.h"
#include "CW_GaugeDragItem.h"
#include "CW_MovieView.h"
#include "CW_MovieViewLinks.h"
#include "CW_OverlayPanelLinks.h"
#include "CW_PlaybackFakes.h"
#include "CW_PlaybackViewController.h"
#include "FND_PropertyList.h"
#include "FND_RunLoop.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_TitleDescription.h"
#include "HUD_TitleWidget.h"
#include "HUD_TitlesManager.h"
#include "HUD_WidgetDock.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectActionManager.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_ProjectUndoManager.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TelemetryTestSupport.h"
#include "TLX_Application.h"
#include "TLX_UsageCollectorFake.h"
#include "USG_AnalyticsCollector.h"
#include "WIN_Pasteboard.h"

namespace cw_movie_view_editing_test {

using namespace cw_playback_fakes;
using base::graphics::Point_t;
using base::graphics::Rect_t;

constexpr long cStart = 1600000000;
constexpr int cWidth = 640;
constexpr int cHeight = 360;

std::wstring Text(const char* key) {
  return base::string::FromUtf8(base::string::Resource("Clipwright", key, __FILE__, __LINE__));
}

// The last `n` entries (all when fewer).
std::vector<std::string> Tail(const std::vector<std::string>& list, size_t n) {
  return std::vector<std::string>(list.end() - static_cast<ptrdiff_t>(std::min(n, list.size())), list.end());
}

void ProcessEvents() {
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    fnd::RunLoop_t::Main().RunOnce(fnd::kCommonRunLoopModes, fnd::RunLoopClock_t::now());
  }
}

struct Recorder_t : tlx::test::UsageCollectorFake_t {
  void RecordHeavy(const std::wstring& key) override { events.push_back(key); }
  std::vector<std::wstring> events;
};

struct TitlesPanel_t : cw::TitlesPanelIntf_t {
  void updateForDisplay() override {}
  void close() override {}
  void selectFirstTitleInClipAtIndex(size_t) override {}
  void didDeselect(hud::WidgetDock_t&) override { calls.push_back("didDeselect"); }
  void setShouldAutoselectTitleOnDisplay(bool value) override {
    calls.push_back(value ? "autoselect YES" : "autoselect NO");
  }
  void editTitleWidget(const std::shared_ptr<hud::TitleWidget_t>& title) override {
    calls.push_back("edit");
    edited = title;
  }
  void clearOptionsViewSelection() override { calls.push_back("clear"); }
  void refreshTitlesTable() override { calls.push_back("refresh"); }
  void didAutoDeselectWidget(const std::shared_ptr<hud::Widget_t>& widget) override {
    calls.push_back("autoDeselected");
    edited = std::dynamic_pointer_cast<hud::TitleWidget_t>(widget);
  }
  void reselectAutoDeselectedTitle() override { calls.push_back("reselect"); }
  std::vector<std::string> calls;
  std::shared_ptr<hud::TitleWidget_t> edited;
};

struct PanelArea_t : cw::PanelAreaIntf_t {
  int32_t secondaryView() const override { return shown; }
  void setSecondaryView(int32_t kind) override {
    shown = kind;
    shownViews.push_back(kind);
  }
  bool isClipCollectionView(const QObject* source) const override { return source == collection; }
  int32_t shown = 0;
  std::vector<int32_t> shownViews;
  const QObject* collection = nullptr;
};

struct Clips_t : cw::ClipInsertionIntf_t {
  bool insertRawMovie(const std::shared_ptr<RawMovieInfo>& movie, size_t index) override {
    inserted.emplace_back(movie, index);
    return accept;
  }
  void selectClipAtIndex(size_t index) override { selected.push_back(index); }
  bool accept = true;
  std::vector<std::pair<std::shared_ptr<RawMovieInfo>, size_t>> inserted;
  std::vector<size_t> selected;
};

struct Timeline_t : cw_edit_panel_support::FakeTimeline_t {
  void updateTitlesForProjectInfo(const std::shared_ptr<ProjectInfo>& project) override { updated.push_back(project); }
  std::vector<std::shared_ptr<ProjectInfo>> updated;
};

struct OverlayPanel_t : cw::OverlayPanelIntf_t {
  void updateForDisplay() override {}
  void updateSaveTemplateButton() override {}
  void didEditWidgetDock() override { ++edits; }
  int edits = 0;
};

struct Prompts_t : cw::OverlayPromptsIntf_t {
  void askTemplateOverride(std::function<void(long, bool)>) override {}
  void showLapsStartTimeWarning(bool, std::function<void(long)> completion) override {
    ++warnings;
    pending = std::move(completion);
  }
  int warnings = 0;
  std::function<void(long)> pending;
};

struct StartTime_t : cw::StartTimeAdjustIntf_t {
  void showTrimPanelForStartTimeAdjustment(const std::shared_ptr<ProjectInfo>& project,
                                           const std::shared_ptr<ClipInfo>& clip) override {
    calls.emplace_back(project, clip);
  }
  std::vector<std::pair<std::shared_ptr<ProjectInfo>, std::shared_ptr<ClipInfo>>> calls;
};

struct MovieViewEditing : ::testing::Test {
  cw::OverlayLinks_t savedOverlayLinks;
  project_telemetry_support::TelemetryProjects_t projects{"cw_movie_view_editing_"};
  FakeAppDelegate_t app;
  FakePanels_t panels;
  std::unique_ptr<ActionManager> manager;
  std::unique_ptr<PlaybackViewController> edit;
  std::unique_ptr<MovieView> view;
  std::shared_ptr<ProjectInfo> project;
  std::shared_ptr<hud::WidgetDock_t> gauges;
  std::shared_ptr<hud::WidgetDock_t> titles;
  std::shared_ptr<hud::TitleWidget_t> title;
  Recorder_t recorder;
  TitlesPanel_t titlesPanel;
  PanelArea_t area;
  Clips_t clips;
  Timeline_t timeline;
  OverlayPanel_t overlayPanel;
  Prompts_t prompts;
  StartTime_t startTime;

  void SetUp() override {
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    manager = std::make_unique<ActionManager>(project_test::Wide((projects.Folder() / "snapshots").string()));
    edit = std::make_unique<PlaybackViewController>([] { return std::make_shared<FakePlayer_t>(); }, true);
    view = std::make_unique<MovieView>();
    edit->setMovieView(view.get());
    app.edit = edit.get();
    app.manager = manager.get();
    app.editMode = true;
    usg::SetAnalyticsCollector(&recorder);
    cw::SetMovieViewLinks({&clips, &area});
    cw::SetEditPanels({&panels.clipStrip, &panels.trim, &panels.music, nullptr, &titlesPanel});
    // The links of the program's own overlay panel, when an earlier test made it, come back
    // afterwards: the panel installs them once, when it is made.
    savedOverlayLinks = cw::OverlayLinks();
    cw::SetOverlayLinks({&overlayPanel, &prompts, &startTime});
  }
  void TearDown() override {
    cw::SetMovieViewLinks({});
    cw::SetOverlayLinks(savedOverlayLinks);
    usg::SetAnalyticsCollector(nullptr);
    // The delegate stays installed until the fixture ends: it must not hand out the player
    // destroyed here to what the events below reach (a gauge file change refreshes the
    // edit player's gauges).
    app.edit = nullptr;
    view.reset();
    edit.reset();
    ProcessEvents();
    hud::DestroyGraphicsFactory();
  }

  // A project of `count` clips with logs, its gauges two built-in gauges and one title
  // shown from 0 to 10 s, in the edit player; the picture fills the view.
  void Open(int count = 1) {
    std::vector<std::shared_ptr<RawMovieInfo>> records;
    for (int i = 0; i < count; ++i) {
      records.push_back(projects.Record(10, *project_telemetry_support::Log(cStart, 15), 0, "log" + std::to_string(i)));
    }
    project = projects.Project(records);
    ASSERT_TRUE(project);
    edit->setMovieInfo(project);
    app.project = project;
    view->view()->resize(cWidth, cHeight);
    view->overlayView()->setGeometry(0, 0, cWidth, cHeight);

    titles = project->titlesDock();
    ASSERT_TRUE(titles);
    title = std::make_shared<hud::TitleWidget_t>(
        hud::TitleDescription_t(L"Col du Galibier", L"sans-serif", 60.0, base::graphics::Color_t(255, 220, 0, 255),
                                base::graphics::HorizontalAlignment_t::center, {0.0, 10.0, 0.0}));
    project->titlesManager().AddTitleWidget(*titles, title);
    view->setTitlesDock(titles);
    AtTime(5);

    // The speed gauge over the title, the heart-rate gauge apart.
    gauges = std::make_shared<hud::WidgetDock_t>();
    gauges->AddWidget(L"Speed.cwg", hud::ValueDataType_t::speed, PointOn(titles, title.get(), nullptr, false),
                      Bounds());
    gauges->AddWidget(L"HeartRate.cwg", hud::ValueDataType_t::heartRate, Point_t(80, 300), Bounds());
    ASSERT_EQ(gauges->Widgets().size(), 2u);
    gauges->DeselectAll();
    project->setWidgetDock(gauges, std::nullopt);
    view->setGaugesDock(gauges);
    AtTime(5);
  }
  static Rect_t Bounds() { return Rect_t(0, 0, cWidth, cHeight); }
  void AtTime(double seconds) {
    view->updateWithTrackpointStats(gdb::InterpolatedTrackStats_t(), {}, {}, nullptr, false,
                                    av::Time_t::MakeWithSeconds(seconds, 1000000000));
  }

  // A point where the dock's topmost hit is `widget` (and, when given, where `other` hits
  // too or not at all).
  Point_t PointOn(const std::shared_ptr<hud::WidgetDock_t>& dock, const hud::Widget_t* widget,
                  const std::shared_ptr<hud::WidgetDock_t>& other, bool otherHits) {
    for (int y = 2; y < cHeight; y += 3) {
      for (int x = 2; x < cWidth; x += 3) {
        const Point_t p(x, y);
        auto hits = dock->WidgetsAtPoint(p, Bounds(), true);
        if (hits.empty() || (widget && hits.back()->Widget().get() != widget)) continue;
        if (other && other->WidgetsAtPoint(p, Bounds(), true).empty() == otherHits) continue;
        return p;
      }
    }
    ADD_FAILURE() << "no such point";
    return Point_t(-1, -1);
  }
  const hud::Widget_t* Gauge(size_t i) const { return std::next(gauges->Widgets().begin(), i)->Widget().get(); }
  std::vector<const hud::Widget_t*> Selected(const std::shared_ptr<hud::WidgetDock_t>& dock) const {
    std::vector<const hud::Widget_t*> list;
    for (const auto& widget : dock->GetSelected()) list.push_back(widget.get());
    return list;
  }

  void Send(QEvent::Type type, const Point_t& p, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF local(p.x, p.y);
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, view->view()->mapToGlobal(local), Qt::LeftButton, buttons, modifiers);
    QApplication::sendEvent(view->view(), &event);
  }
  void Click(const Point_t& p, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Send(QEvent::MouseButtonPress, p, modifiers);
    Send(QEvent::MouseButtonRelease, p, modifiers);
  }
  bool Key(int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(view->view(), &event);
    return event.isAccepted();
  }
  size_t Steps() const { return manager->undoManager()->UndoCount(); }
  std::wstring UndoText() const { return manager->undoManager()->LocalizedUndoString(); }

  // Drag events over the view; answers whether the move was accepted.
  // (Offscreen drags built here have no source object; the clip test calls draggingUpdated
  // with one.)
  bool DragMove(const QMimeData& data, const Point_t& p) {
    if (!mDragEntered) {
      // Qt delivers moves and drops only to the widget that took the drag's enter.
      QDragEnterEvent enter(QPoint(static_cast<int>(p.x), static_cast<int>(p.y)), Qt::CopyAction, &data,
                            Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(view->view(), &enter);
      mDragEntered = enter.isAccepted();
    }
    QDragMoveEvent event(QPoint(static_cast<int>(p.x), static_cast<int>(p.y)), Qt::CopyAction, &data, Qt::LeftButton,
                         Qt::NoModifier);
    QApplication::sendEvent(view->view(), &event);
    return event.isAccepted();
  }
  void DragLeave() {
    QDragLeaveEvent event;
    QApplication::sendEvent(view->view(), &event);
    mDragEntered = false;
  }
  bool Drop(const QMimeData& data, const Point_t& p) {
    if (!mDragEntered) DragMove(data, p);
    QDropEvent event(QPointF(p.x, p.y), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->view(), &event);
    mDragEntered = false;
    return event.isAccepted();
  }
  bool mDragEntered = false;
  static void SetGaugeItem(QMimeData& data, const std::string& bytes) {
    data.setData(QString::fromStdString(win::PasteboardKavoGaugeItem()),
                 QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  }
  static void SetGaugeItem(QMimeData& data, const std::wstring& name, hud::ValueDataType_t type) {
    SetGaugeItem(data, fnd::SerializePropertyList(cw::WriteGaugeDragItem(name, static_cast<int>(type)),
                                                  fnd::PlistFormat_t::kXml));
  }
};

TEST_F(MovieViewEditing, ATitleWinsOverAGaugeAndExtendingNeverCrossesDocks) {
  Open();
  const Point_t overlap = PointOn(titles, title.get(), gauges, true);
  const Point_t heartRate = PointOn(gauges, Gauge(1), titles, false);

  // A gauge selected first, then a click where the title and the speed gauge overlap.
  Click(heartRate);
  EXPECT_EQ(Selected(gauges), std::vector<const hud::Widget_t*>{Gauge(1)});
  EXPECT_EQ(area.shown, cw::cSecondaryViewOverlay);
  Click(overlap);
  EXPECT_EQ(Selected(titles), std::vector<const hud::Widget_t*>{title.get()});
  EXPECT_TRUE(gauges->GetSelected().empty());
  EXPECT_EQ(area.shown, cw::cSecondaryViewTitles);
  EXPECT_EQ(titlesPanel.edited, title);
  const std::vector<std::string> told = {"autoselect NO", "autoselect YES", "edit"};
  EXPECT_EQ(Tail(titlesPanel.calls, 3), told);

  // Shift on a gauge while a title is selected: the selection stays with the titles.
  Click(heartRate, Qt::ShiftModifier);
  EXPECT_EQ(Selected(titles), std::vector<const hud::Widget_t*>{title.get()});
  EXPECT_TRUE(gauges->GetSelected().empty());
  // A plain click moves it to the gauges, and the titles panel hears of the deselection.
  titlesPanel.calls.clear();
  Click(heartRate);
  EXPECT_TRUE(titles->GetSelected().empty());
  EXPECT_EQ(Selected(gauges), std::vector<const hud::Widget_t*>{Gauge(1)});
  // (once as the click misses the titles, once as the gauge takes the selection)
  EXPECT_EQ(titlesPanel.calls, (std::vector<std::string>{"didDeselect", "didDeselect"}));
  // Nothing here records a step.
  EXPECT_EQ(Steps(), 0u);
}

TEST_F(MovieViewEditing, ShiftClicksAddAndRemoveGauges) {
  Open();
  const Point_t speed = PointOn(gauges, Gauge(0), titles, false);
  const Point_t heartRate = PointOn(gauges, Gauge(1), titles, false);
  Click(heartRate);
  Click(speed, Qt::ShiftModifier);
  EXPECT_EQ(Selected(gauges), (std::vector<const hud::Widget_t*>{Gauge(1), Gauge(0)}));
  // Control counts as Command.
  Click(heartRate, Qt::ControlModifier);
  EXPECT_EQ(Selected(gauges), std::vector<const hud::Widget_t*>{Gauge(0)});
  // A click on nothing clears the selection.
  Click(Point_t(cWidth - 3, 3));
  EXPECT_TRUE(gauges->GetSelected().empty());
}

TEST_F(MovieViewEditing, DragsMoveTheSelectionAsOneStep) {
  Open();
  const Point_t heartRate = PointOn(gauges, Gauge(1), titles, false);
  const Point_t empty(cWidth - 3, 3);
  // Dragging from nothing moves nothing and records nothing.
  const auto before = gauges->Widgets().front().Widget()->Frame();
  Send(QEvent::MouseButtonPress, empty);
  Send(QEvent::MouseMove, Point_t(empty.x - 40, empty.y + 40));
  Send(QEvent::MouseButtonRelease, Point_t(empty.x - 40, empty.y + 40));
  EXPECT_EQ(Steps(), 0u);
  EXPECT_TRUE(recorder.events.empty());

  const std::wstring dockBefore = project->widgetDock()->Widgets().back().FileName();
  Send(QEvent::MouseButtonPress, heartRate);
  Send(QEvent::MouseMove, Point_t(heartRate.x + 20, heartRate.y - 30));
  Send(QEvent::MouseMove, Point_t(heartRate.x + 40, heartRate.y - 60));
  Send(QEvent::MouseButtonRelease, Point_t(heartRate.x + 40, heartRate.y - 60));
  EXPECT_EQ(Steps(), 1u);
  EXPECT_EQ(UndoText(), Text("action_gauge_change_undo"));
  EXPECT_EQ(recorder.events, std::vector<std::wstring>{L"gauge_moved"});
  EXPECT_EQ(overlayPanel.edits, 1);
  EXPECT_TRUE(gauges->WidgetsAtPoint(heartRate, Bounds(), true).empty() ||
              gauges->WidgetsAtPoint(heartRate, Bounds(), true).back()->Widget().get() != Gauge(1));
  EXPECT_EQ(dockBefore, L"HeartRate.cwg");
  (void)before;

  // A title moved: the titles step and event.
  const Point_t titlePoint = PointOn(titles, title.get(), nullptr, false);
  Send(QEvent::MouseButtonPress, titlePoint);
  Send(QEvent::MouseMove, Point_t(titlePoint.x, titlePoint.y + 30));
  Send(QEvent::MouseButtonRelease, Point_t(titlePoint.x, titlePoint.y + 30));
  EXPECT_EQ(Steps(), 2u);
  EXPECT_EQ(UndoText(), Text("action_title_change_undo"));
  EXPECT_EQ(recorder.events.back(), L"title_moved");
}

TEST_F(MovieViewEditing, ArrowNudgesInABurstAreOneStepSavedHalfASecondAfterTheLast) {
  Open();
  Click(PointOn(gauges, Gauge(0), titles, false));
  const auto start = std::chrono::steady_clock::now();
  auto last = start;
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(Key(i % 2 ? Qt::Key_Right : Qt::Key_Down));
    last = std::chrono::steady_clock::now();
    ProcessEvents();
    EXPECT_TRUE(view->serializeGaugeTimerPending());
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  }
  EXPECT_EQ(Steps(), 0u);
  while (view->serializeGaugeTimerPending() && std::chrono::steady_clock::now() - last < std::chrono::seconds(60)) {
    ProcessEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const auto saved = std::chrono::steady_clock::now();
  EXPECT_GE(saved - last, std::chrono::milliseconds(480));
  EXPECT_GT(saved - start, std::chrono::milliseconds(700));
  EXPECT_EQ(Steps(), 1u);
  EXPECT_EQ(UndoText(), Text("action_gauge_change_undo"));
  // Nudges record no usage event.
  EXPECT_TRUE(recorder.events.empty());
}

TEST_F(MovieViewEditing, DeleteRemovesTheSelectionAndIsNotUsedWithoutOne) {
  Open();
  // Nothing selected: the key goes on.
  EXPECT_FALSE(Key(Qt::Key_Delete));
  EXPECT_FALSE(view->performKeyEquivalent(L"\x7f"));
  EXPECT_EQ(gauges->Widgets().size(), 2u);

  Click(PointOn(gauges, Gauge(1), titles, false));
  EXPECT_TRUE(Key(Qt::Key_Backspace));
  EXPECT_EQ(gauges->Widgets().size(), 1u);
  EXPECT_EQ(Steps(), 1u);
  EXPECT_EQ(UndoText(), Text("action_remove_gauge_undo"));
  EXPECT_EQ(recorder.events, std::vector<std::wstring>{L"gauge_removed"});

  // A title removed through the context menu: the project loses it, the timeline is told.
  area.shown = cw::cSecondaryViewTitles;
  std::unique_ptr<QMenu> menu = view->menuForEvent(PointOn(titles, title.get(), nullptr, false), 0);
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions()[0]->text().toStdWString(), Text("delete"));
  menu->actions()[0]->trigger();
  EXPECT_TRUE(titles->Widgets().empty());
  EXPECT_FALSE(project->titlesManager().HasTitleWidget(title));
  EXPECT_EQ(timeline.updated, std::vector<std::shared_ptr<ProjectInfo>>{project});
  EXPECT_EQ(Steps(), 2u);
  EXPECT_EQ(UndoText(), Text("action_remove_title_undo"));
  EXPECT_EQ(recorder.events.back(), L"title_removed");
  EXPECT_EQ(Tail(titlesPanel.calls, 2), (std::vector<std::string>{"didDeselect", "refresh"}));
  // A menu on nothing is empty.
  EXPECT_TRUE(view->menuForEvent(Point_t(cWidth - 3, 3), 0)->actions().isEmpty());
}

TEST_F(MovieViewEditing, NothingIsEditedWhileTheTrimPanelAlignsALog) {
  Open();
  panels.trim.adjusting = true;
  Click(PointOn(gauges, Gauge(1), titles, false));
  EXPECT_TRUE(gauges->GetSelected().empty());
  panels.trim.adjusting = false;
  Click(PointOn(gauges, Gauge(1), titles, false));
  ASSERT_FALSE(gauges->GetSelected().empty());
  panels.trim.adjusting = true;
  EXPECT_FALSE(Key(Qt::Key_Delete));
  EXPECT_EQ(gauges->Widgets().size(), 2u);
  // Only the edit player's picture edits.
  app.edit = nullptr;
  panels.trim.adjusting = false;
  EXPECT_FALSE(view->widgetDocksAreEditable());
}

TEST_F(MovieViewEditing, PlayingPastASelectedTitleDeselectsItAndTellsThePanel) {
  Open();
  area.shown = cw::cSecondaryViewTitles;
  Click(PointOn(titles, title.get(), nullptr, false));
  ASSERT_EQ(Selected(titles), std::vector<const hud::Widget_t*>{title.get()});
  titlesPanel.calls.clear();
  AtTime(6);
  EXPECT_EQ(titlesPanel.calls, std::vector<std::string>{"reselect"});
  AtTime(20);
  EXPECT_TRUE(titles->GetSelected().empty());
  EXPECT_EQ(titlesPanel.calls, (std::vector<std::string>{"reselect", "autoDeselected", "reselect"}));
  EXPECT_EQ(titlesPanel.edited, title);
}

TEST_F(MovieViewEditing, AGaugeDraggedInFollowsThePointerAndIsOneGaugeWhenDropped) {
  Open();
  const size_t count = gauges->Widgets().size();
  QMimeData data;
  SetGaugeItem(data, L"Power.cwg", hud::ValueDataType_t::power);
  EXPECT_TRUE(DragMove(data, Point_t(200, 100)));
  EXPECT_EQ(gauges->Widgets().size(), count + 1);
  EXPECT_TRUE(view->dragImageHidden());
  EXPECT_TRUE(DragMove(data, Point_t(220, 110)));
  EXPECT_EQ(gauges->Widgets().size(), count + 1);
  // Out and back in: removed, added anew.
  DragLeave();
  EXPECT_EQ(gauges->Widgets().size(), count);
  EXPECT_FALSE(view->dragImageHidden());
  EXPECT_TRUE(DragMove(data, Point_t(300, 200)));
  EXPECT_EQ(gauges->Widgets().size(), count + 1);
  EXPECT_TRUE(Drop(data, Point_t(300, 200)));
  EXPECT_EQ(gauges->Widgets().size(), count + 1);
  EXPECT_EQ(gauges->Widgets().back().FileName(), L"Power.cwg");
  EXPECT_EQ(Steps(), 1u);
  EXPECT_EQ(UndoText(), Text("action_add_gauge_undo"));
  EXPECT_EQ(recorder.events, std::vector<std::wstring>{L"gauge_added"});
  EXPECT_EQ(prompts.warnings, 0);

  // A drag cancelled over the picture leaves the template as it was.
  EXPECT_TRUE(DragMove(data, Point_t(100, 100)));
  DragLeave();
  EXPECT_EQ(gauges->Widgets().size(), count + 1);
  EXPECT_EQ(Steps(), 1u);
}

// A catalogue gauge whose file cannot be read adds nothing: the drag is refused, and leaving
// the picture again removes none of the gauges the user had selected.
TEST_F(MovieViewEditing, AGaugeThatCannotBeReadIsRefusedAndLeavesTheSelectedGauges) {
  Open();
  Click(PointOn(gauges, Gauge(1), titles, false));
  ASSERT_EQ(Selected(gauges), std::vector<const hud::Widget_t*>{Gauge(1)});
  const hud::RelativePosition_t before = Gauge(1)->RelativePosition();
  QMimeData data;
  SetGaugeItem(data, L"No such gauge.cwg", hud::ValueDataType_t::speed);
  EXPECT_FALSE(DragMove(data, PointOn(gauges, Gauge(1), titles, false)));
  EXPECT_FALSE(DragMove(data, Point_t(20, 20)));
  DragLeave();
  EXPECT_EQ(gauges->Widgets().size(), 2u);
  EXPECT_EQ(Gauge(1)->RelativePosition(), before);
  EXPECT_EQ(Steps(), 0u);
}

TEST_F(MovieViewEditing, TheFirstLapGaugeOnAClipWithATrackButNoLapsAsksForTheStartTime) {
  Open();
  ASSERT_FALSE(gauges->HasLapWidgets());
  ASSERT_FALSE(project->hasLapsData());
  QMimeData data;
  SetGaugeItem(data, L"Time.cwg", hud::ValueDataType_t::currentLapTime);
  ASSERT_TRUE(DragMove(data, Point_t(200, 100)));
  ASSERT_TRUE(gauges->HasLapWidgets());
  ASSERT_TRUE(Drop(data, Point_t(200, 100)));
  EXPECT_EQ(prompts.warnings, 1);
  ASSERT_TRUE(prompts.pending);
  prompts.pending(1000);
  ASSERT_EQ(startTime.calls.size(), 1u);
  EXPECT_EQ(startTime.calls[0].first, project);
  // A second lap gauge does not ask again.
  ASSERT_TRUE(DragMove(data, Point_t(300, 100)));
  ASSERT_TRUE(Drop(data, Point_t(300, 100)));
  EXPECT_EQ(prompts.warnings, 1);
}

TEST_F(MovieViewEditing, AClipDroppedWhileTheThirdOfFiveIsSelectedBecomesTheFourth) {
  Open(5);
  ASSERT_EQ(project->clips().size(), 5u);
  app.clip = project->clips()[2];
  auto record = projects.Record(10, *project_telemetry_support::Log(cStart, 15), 0, "dropped");
  record->serialize();
  QMimeData data;
  data.setData(QString::fromStdString(win::PasteboardKavoMovieInfo()),
               QUrl::fromLocalFile(QString::fromStdWString(record->infoPath())).toString(QUrl::FullyEncoded).toUtf8());
  // Only a drag from the clip collection is taken.
  EXPECT_FALSE(DragMove(data, Point_t(100, 100)));
  QWidget collection;
  area.collection = &collection;
  EXPECT_EQ(view->draggingUpdated(data, Point_t(100, 100), &collection), MovieView::DragOperation_t::copy);
  EXPECT_EQ(view->draggingUpdated(data, Point_t(cWidth + 5, 100), &collection), MovieView::DragOperation_t::none);
  EXPECT_TRUE(Drop(data, Point_t(100, 100)));
  ASSERT_EQ(clips.inserted.size(), 1u);
  EXPECT_EQ(clips.inserted[0].second, 3u);
  EXPECT_EQ(clips.inserted[0].first->infoPath(), record->infoPath());
  // Selected after the drop has completed.
  EXPECT_TRUE(clips.selected.empty());
  ProcessEvents();
  EXPECT_EQ(clips.selected, std::vector<size_t>{3});
  // Refused by the strip: no selection; a URL that is no clip record: refused.
  clips.accept = false;
  EXPECT_FALSE(view->performDragOperation(data));
  QMimeData bad;
  bad.setData(QString::fromStdString(win::PasteboardKavoMovieInfo()), "file:///nonexistent/movie.plist");
  EXPECT_FALSE(view->performDragOperation(bad));
  ProcessEvents();
  EXPECT_EQ(clips.inserted.size(), 2u);
  EXPECT_EQ(clips.selected.size(), 1u);
}

TEST_F(MovieViewEditing, GaugeItemsFromOutsideAreRefusedWithNothingAdded) {
  Open();
  const auto item = [](const std::string& name, int64_t type) {
    fnd::PlistDictionary_t entries;
    entries[win::PasteboardKavoGaugeItemFilenameKey()] = fnd::PlistValue_t::String(name);
    entries[win::PasteboardKavoGaugeItemValueDataTypeKey()] = fnd::PlistValue_t::Integer(type);
    return fnd::SerializePropertyList(fnd::PlistValue_t::Dictionary(std::move(entries)), fnd::PlistFormat_t::kXml);
  };
  const std::string refused[] = {
      item("/usr/share/Speed.cwg", 2),  item("../Speed.cwg", 2),   item("a/../../Speed.cwg", 2),
      item("", 2),                      item("Speed.cwg", 0),      item("Speed.cwg", 41),
      item("Speed.cwg", -1),            "not a property list",    "<plist><array/></plist>",
  };
  for (const std::string& bytes : refused) {
    QMimeData data;
    SetGaugeItem(data, bytes);
    EXPECT_FALSE(cw::ReadGaugeDragItem(bytes).has_value()) << bytes;
    EXPECT_FALSE(DragMove(data, Point_t(200, 100))) << bytes;
    EXPECT_EQ(gauges->Widgets().size(), 2u) << bytes;
    DragLeave();
  }
  // What the catalogue writes reads back, sub-folders included.
  const auto taken = cw::ReadGaugeDragItem(item("Custom/My gauge/Speed.cwg", 2));
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->fileName, L"Custom/My gauge/Speed.cwg");
  EXPECT_EQ(taken->valueDataType, hud::ValueDataType_t::speed);
}

TEST_F(MovieViewEditing, OnlyFocusMovingWithinTheWindowDeselectsTheGauges) {
  Open();
  const Point_t heartRate = PointOn(gauges, Gauge(1), titles, false);
  const auto focusOut = [&](Qt::FocusReason reason) {
    QFocusEvent event(QEvent::FocusOut, reason);
    QApplication::sendEvent(view->view(), &event);
  };
  // The window losing activation (a dialog over it, another program) or a popup keeps the
  // selection: the view stays the window's focus.
  Click(heartRate);
  for (const Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
    focusOut(reason);
    EXPECT_EQ(Selected(gauges), std::vector<const hud::Widget_t*>{Gauge(1)}) << reason;
  }
  // Focus going to another view of the window deselects the gauges, unless the titles
  // panel shows (its fields take the focus while a title is edited).
  area.shown = cw::cSecondaryViewTitles;
  focusOut(Qt::TabFocusReason);
  EXPECT_EQ(Selected(gauges), std::vector<const hud::Widget_t*>{Gauge(1)});
  area.shown = cw::cSecondaryViewOverlay;
  focusOut(Qt::MouseFocusReason);
  EXPECT_TRUE(gauges->GetSelected().empty());
  EXPECT_EQ(Steps(), 0u);
}

}  // namespace cw_movie_view_editing_test
