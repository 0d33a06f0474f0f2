// The overlay panel's grid views under the offscreen platform: the gauge cell's menu by
// kind of gauge, the click tip against a drag, Control-click, clone and edit starting the
// designer (a stand-in program records its arguments), the template grid's Delete key, a
// click into a grid's empty space, the top shadow and the divider.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QThread>
#include <QVBoxLayout>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "CW_GaugeManager.h"
#include "CW_GaugeManagerFixtures.h"
#include "CW_GaugeFileActions.h"
#include "CW_OverlayCatalogue.h"
#include "CW_OverlayItemViews.h"
#include "CW_OverlayItems.h"
#include "CW_OverlayOptionsViewController.h"
#include "CW_PlaybackFakes.h"
#include "CW_PlaybackViewController.h"
#include "FND_RunLoop.h"
#include "FND_UserDefaults.h"
#include "GDB_Track.h"
#include "GRAPHICS_Factory.h"
#include "GUI_CollectionView.h"
#include "GUI_GradientView.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_WidgetFolders.h"
#include "PROJECT_ProjectActionManager.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_TelemetryTestSupport.h"
#include "TLX_AlertDriver.h"
#include "TLX_UsageCollectorFake.h"
#include "USG_AnalyticsCollector.h"

namespace cw_overlay_item_views_test {

using namespace cw_playback_fakes;
namespace fs = std::filesystem;
namespace fx = cw::test::gauge_fixtures;

constexpr long cStart = 1600000000;

std::string Utf8(const std::wstring& text) { return base::string::ToUtf8(text); }
std::wstring W(const fs::path& path) { return base::string::FromUtf8(path.string()); }

// Qt's event queue and the application's own run loop are separate, and work done in one may post
// work to the other. Going round both five times lets such chains run out. It is a fixed number of
// passes, not a wait for a condition, so results from another process need their own polling.
void ProcessEvents() {
  for (int i = 0; i < 5; ++i) {
    QApplication::processEvents();
    fnd::RunLoop_t::Main().RunOnce(fnd::kCommonRunLoopModes, fnd::RunLoopClock_t::now());
  }
}

// sendEvent runs the widget's handler before it returns, so its direct effects can be checked at
// once. Qt reports in buttons() the state after the event: a left press has the left button held,
// its release has none. The global position is mapped from the same point, so a handler that
// measures a drag in screen coordinates sees the same distance.
void Mouse(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton, buttons, modifiers);
  QApplication::sendEvent(widget, &event);
}

// Reads the string stored in each action's data instead of its visible text, so the expected lists
// do not depend on the language. The order is that of the menu. An action without data, such as a
// plain separator, would show up as an empty string.
std::vector<std::string> Keys(QMenu& menu) {
  std::vector<std::string> keys;
  for (QAction* action : menu.actions()) keys.push_back(action->data().toString().toStdString());
  return keys;
}

struct Recorder_t : tlx::test::UsageCollectorFake_t {
  // Joins key and value with a slash, as in "dialwright_launched/gauge_edited". An event without a
  // value ends in the bare slash.
  void Record(const std::wstring& key, const std::optional<std::wstring>& value) override {
    events.push_back(key + L"/" + value.value_or(L""));
  }
  std::vector<std::wstring> events;
};

// The panel, the gauge manager and the analytics hook are shared by the whole process, while the
// members here live for one test. SetUp hands pointers and lambdas into this object to them, so
// TearDown has to take the dialogs and the collector back before the members are destroyed.
struct ItemViews : ::testing::Test {
  project_telemetry_support::TelemetryProjects_t projects{"cw_overlay_item_views_"};
  FakeAppDelegate_t app;
  std::unique_ptr<ActionManager> manager;
  std::unique_ptr<PlaybackViewController> edit;
  std::shared_ptr<ProjectInfo> project;
  Recorder_t recorder;
  std::vector<std::wstring> questions;
  std::optional<std::wstring> typedName;

  void SetUp() override {
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    // The user folders are emptied before generateGauges below, so that gauge files left by an
    // earlier test are not there when the catalogue is built.
    fx::ResetUserFolders();
    manager = std::make_unique<ActionManager>(project_test::Wide((projects.Folder() / "snapshots").string()));
    edit = std::make_unique<PlaybackViewController>([] { return std::make_shared<FakePlayer_t>(); }, true);
    app.edit = edit.get();
    app.manager = manager.get();
    app.editMode = true;
    usg::SetAnalyticsCollector(&recorder);
    project = projects.Project({projects.Record(10, *project_telemetry_support::Log(cStart, 15), 0, "views")});
    // A fatal failure here leaves SetUp early; the test body is then skipped, but TearDown still
    // runs and must cope with a half-built fixture.
    ASSERT_TRUE(project);
    edit->setMovieInfo(project);
    app.project = project;
    GaugeManager::sharedManager().generateGauges();
    TemplateDialogs_t dialogs;
    dialogs.askName = [this](const std::wstring&, const std::wstring&, const std::wstring&,
                             std::function<void(const std::optional<std::wstring>&)> answer) { answer(typedName); };
    dialogs.confirmDelete = [this](const std::wstring& message, const std::wstring&, std::function<void(bool)> answer) {
      questions.push_back(message);
      answer(false);
    };
    dialogs.alert = [](const std::wstring&) {};
    Panel().setTemplateDialogs(std::move(dialogs));
  }
  void TearDown() override {
    Panel().view()->window()->hide();
    // The installed dialogs capture this fixture, so they are replaced by empty ones before it
    // goes away.
    Panel().setTemplateDialogs(TemplateDialogs_t());
    usg::SetAnalyticsCollector(nullptr);
    app.project = nullptr;
    ProcessEvents();
    // The shared catalogue forgets the gauges the test added, so that no later test lists them.
    for (const std::wstring& folder : {hud::CustomWidgetsPath(), hud::DownloadedWidgetsPath()}) {
      // With an error code the iterator becomes the end iterator when a folder is missing, so the
      // loop is skipped instead of throwing. The walk is recursive because gauges can sit one
      // folder down, as G1/Got.cwg does. It must come before ResetUserFolders, since the files on
      // disk tell which catalogue entries to drop.
      std::error_code ignored;
      for (auto it = fs::recursive_directory_iterator(Utf8(folder), ignored); it != fs::recursive_directory_iterator();
           it.increment(ignored)) {
        if (it->path().extension() == ".cwg") GaugeManager::sharedManager().deleteGaugeItemForPath(W(it->path()));
      }
    }
    fx::ResetUserFolders();
    hud::DestroyGraphicsFactory();
  }
  static OverlayOptionsViewController& Panel() { return OverlayOptionsViewController::sharedController(); }

  // Adds the gauge file to the catalogue and shows its cell in the gauges tab.
  QWidget* CellOf(const std::wstring& path) {
    // When adding the file returns no items, the catalogue is searched for entries with the same
    // path, so a gauge that is already listed is found too. If several items come from one file
    // the first is used, and null means that neither way found one.
    GaugeManager& gauges = GaugeManager::sharedManager();
    GaugeManager::Items_t items = gauges.addGaugeFileAtPath(path);
    if (items.empty()) {
      for (const auto& [key, list] : gauges.catalogue()) {
        for (const auto& item : list) {
          if (item->filePath() == path) items.push_back(item);
        }
      }
    }
    if (items.empty()) return nullptr;
    return CellOfItem(items.front());
  }
  // The grids hold the gauges of the selected row, so this selects one row after another until a
  // grid reports the item. The last row is left out because it is the Get More row: with 6 rows it
  // tries 0 to 4. On success the panel stays on that row. The returned cell belongs to the grid
  // and may not outlive the next rebuild, so callers fetch it again after a change.
  QWidget* CellOfItem(const std::shared_ptr<OverlayGaugeItem>& item) {
    OverlayOptionsViewController& panel = Panel();
    panel.view()->resize(760, 420);
    panel.view()->show();
    panel.segmentedControlClicked(1);
    for (int row = 0; row < panel.numberOfRows() - 1; ++row) {
      panel.selectRow(row);
      const auto [grid, index] = panel.collectionViewForGaugeItem(item);
      if (grid && index) return grid->itemAtIndex(*index)->view();
    }
    return nullptr;
  }
};

TEST_F(ItemViews, TheMenuFollowsTheKindOfGauge) {
  fx::WriteText(fs::path(Utf8(hud::CustomWidgetsPath())) / "Mine.cwg", fx::TextGauge(200, 50, {"speed"}));
  fx::WriteText(fs::path(Utf8(hud::DownloadedWidgetsPath())) / "G1" / "Got.cwg", fx::TextGauge(200, 50, {"speed"}));
  // The path is joined without a separator, which relies on the folder string ending in one. The
  // same holds for the downloaded folder below.
  const GaugeManager::Items_t custom = GaugeManager::sharedManager().addGaugeFileAtPath(hud::CustomWidgetsPath() + L"Mine.cwg");
  const GaugeManager::Items_t downloaded =
      GaugeManager::sharedManager().addGaugeFileAtPath(hud::DownloadedWidgetsPath() + L"G1/Got.cwg");
  ASSERT_FALSE(custom.empty());
  ASSERT_FALSE(downloaded.empty());
  std::shared_ptr<OverlayGaugeItem> builtIn;
  for (const auto& [key, list] : GaugeManager::sharedManager().catalogue()) {
    for (const auto& item : list) {
      // Takes the first item that is neither custom nor downloaded and has a widget.
      if (!builtIn && !item->isCustomGauge() && !item->isDownloadedGauge() && item->widget()) builtIn = item;
    }
  }
  ASSERT_TRUE(builtIn);
  // The vectors are compared in order, so the sequence of the entries is checked as well as their
  // presence. Cloning is offered for all three kinds, deleting needs a file of the user's, and
  // editing in place is kept for custom gauges.
  const std::vector<std::pair<std::shared_ptr<OverlayGaugeItem>, std::vector<std::string>>> cases = {
      {builtIn, {"clone_and_edit_gauge"}},
      {downloaded.front(), {"clone_and_edit_gauge", "delete_gauge"}},
      {custom.front(), {"clone_and_edit_gauge", "edit_gauge", "delete_gauge"}}};
  for (const auto& [item, keys] : cases) {
    QWidget* cell = CellOfItem(item);
    ASSERT_NE(cell, nullptr);
    auto* view = OverlayGaugesCollectionItemView::fromView(cell);
    ASSERT_NE(view, nullptr);
    std::unique_ptr<QMenu> menu = view->menuForEvent();
    EXPECT_EQ(Keys(*menu), keys);
  }
  EXPECT_TRUE(OverlayGaugesCollectionItemView::acceptsFirstMouse());
}

TEST_F(ItemViews, AClickShowsTheDragTipAndControlClickTheMenu) {
  fx::WriteText(fs::path(Utf8(hud::CustomWidgetsPath())) / "Tip.cwg", fx::TextGauge(200, 50, {"speed"}));
  QWidget* cell = CellOf(hud::CustomWidgetsPath() + L"Tip.cwg");
  ASSERT_TRUE(cell);
  ProcessEvents();
  // A press and release 4 points apart is a click: the tip shows.
  Mouse(cell, QEvent::MouseButtonPress, QPoint(20, 20));
  // The pointer moves 3 right and 2 down, about 3.6 points in a straight line, which has to stay
  // under the distance at which the view starts a drag.
  Mouse(cell, QEvent::MouseButtonRelease, QPoint(23, 22));
  EXPECT_TRUE(Panel().isGaugeDragNoteShown());
  // Control-click opens the gauge's menu instead.
  Mouse(cell, QEvent::MouseButtonPress, QPoint(20, 20), Qt::ControlModifier);
  ProcessEvents();
  // The menu has to be open without a nested event loop of its own, because a blocking one would
  // keep the test from getting here. The active popup is a global of the application, which is why
  // the menu is closed again at the end.
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Keys(*menu), (std::vector<std::string>{"clone_and_edit_gauge", "edit_gauge", "delete_gauge"}));
  menu->close();
  ProcessEvents();
}

TEST_F(ItemViews, CloneAndEditStartTheDesignerWithTheGaugeFile) {
  const fs::path custom = Utf8(hud::CustomWidgetsPath());
  fx::WriteText(custom / "Base.cwg", fx::TextGauge(200, 50, {"speed"}));
  // The custom folder's path ends in a separator, so the first parent_path only strips that and
  // the second steps up: ".../X/Custom/" becomes ".../X/Custom", then ".../X". Both helper files
  // thus lie beside the gauge folder and not among the gauges.
  const fs::path record = custom.parent_path().parent_path() / "designer-calls.txt";
  const fs::path program = custom.parent_path().parent_path() / "fake-dialwright";
  fs::remove(record);
  // Each start appends one line with the number of arguments and the first of them, such as
  // "1|/folder/Base.cwg". Appending keeps the lines of both starts. The record's path stands in
  // single quotes in the script, so it must not contain one itself.
  fx::WriteText(program, "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" + record.string() + "'\n");
  // The script can only be started as a program with the execute permission, which is set here.
  fs::permissions(program, fs::perms::owner_all);
  fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String(program.string()),
                                            cw::cGaugeDesignerPathDefaultsKey);
  QWidget* cell = CellOf(W(custom / "Base.cwg"));
  ASSERT_TRUE(cell);
  auto* view = OverlayGaugesCollectionItemView::fromView(cell);
  ASSERT_NE(view, nullptr);

  // Cancelling the name clones nothing.
  typedName.reset();
  view->customizeGauge();
  typedName = L"Lap: one";
  // The item is taken while the cell is still valid. Cloning rebuilds the grids, so the old cell
  // pointer cannot be used to look it up afterwards.
  const std::shared_ptr<OverlayGaugeItem> base = Panel().gaugeItemForView(cell);
  view->customizeGauge();
  // The clone reached the catalogue, which showed the grids again: find the cell anew.
  cell = CellOfItem(base);
  ASSERT_NE(cell, nullptr);
  OverlayGaugesCollectionItemView::fromView(cell)->editGauge();
  // Opens the record anew on each call. Before the first start has written anything the file does
  // not exist, the stream fails to open and the result is empty.
  auto lines = [&] {
    std::ifstream in(record);
    std::vector<std::string> read;
    for (std::string line; std::getline(in, line);) read.push_back(line);
    return read;
  };
  // The designer runs as separate processes, so their lines arrive some time after the calls
  // return. The loop looks every 20 milliseconds and stops at two lines, or after 5 seconds, when
  // the size check below fails.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (lines().size() < 2 && std::chrono::steady_clock::now() < end) QThread::msleep(20);
  std::vector<std::string> calls = lines();
  ASSERT_EQ(calls.size(), 2u);
  // The two processes may write in either order, so the checks below look at each line for both
  // cases instead of relying on a position.
  std::sort(calls.begin(), calls.end());
  // One clone "Lap_ one.cwg" in a folder of the typed name, and the gauge itself.
  bool sawClone = false, sawBase = false;
  for (const std::string& call : calls) {
    if (call == "1|" + (custom / "Base.cwg").string()) sawBase = true;
    const fs::path file = call.substr(2);
    // Searching backwards from position 0 tests for a prefix. In the file name the colon became an
    // underscore, while the folder keeps it and adds a dash and a suffix that is not checked.
    if (file.filename() == "Lap_ one.cwg" && file.parent_path().filename().string().rfind("Lap: one-", 0) == 0) {
      sawClone = true;
      EXPECT_EQ(call.substr(0, 2), "1|");
      // The catalogue heard of the clone.
      bool listed = false;
      for (const auto& [key, list] : GaugeManager::sharedManager().catalogue()) {
        for (const auto& item : list) listed = listed || item->filePath() == W(file);
      }
      EXPECT_TRUE(listed);
    }
  }
  EXPECT_TRUE(sawClone);
  EXPECT_TRUE(sawBase);
  // There are three events but two starts. customizeGauge was called twice and reports
  // gauge_cloned both times, also when the name is cancelled, while only the named clone and the
  // edit reach the program.
  EXPECT_EQ(recorder.events,
            (std::vector<std::wstring>{L"dialwright_launched/gauge_cloned", L"dialwright_launched/gauge_cloned",
                                       L"dialwright_launched/gauge_edited"}));
  fnd::UserDefaults_t::Standard().RemoveObject(cw::cGaugeDesignerPathDefaultsKey);
}

TEST_F(ItemViews, TheGaugeDeleteQuestionShowsItsMessageAndCancelKeepsTheFile) {
  // Without installed dialogs the view asks through its own sheet: the question is in its
  // body, the trash button first.
  Panel().setTemplateDialogs(TemplateDialogs_t());
  const fs::path custom = Utf8(hud::CustomWidgetsPath());
  fx::WriteText(custom / "Kept.cwg", fx::TextGauge(200, 50, {"speed"}));
  QWidget* cell = CellOf(W(custom / "Kept.cwg"));
  ASSERT_TRUE(cell);
  OverlayGaugesCollectionItemView::fromView(cell)->deleteGauge();
  ProcessEvents();
  QMessageBox* box = tlx::test::VisibleMessageBox();
  ASSERT_NE(box, nullptr);
  tlx::test::SeenAlert_t seen;
  tlx::test::Describe(box, seen);
  EXPECT_EQ(seen.message,
            base::string::Resource(L"Clipwright", L"are_you_sure_you_want_to_delete_this_gauge", __FILE__, __LINE__));
  const std::vector<std::wstring> buttons{base::string::Resource(L"Clipwright", L"move_to_trash", __FILE__, __LINE__),
                                          base::string::Resource(L"crl", L"IDS_CRL_CANCEL", __FILE__, __LINE__)};
  // This has to be fatal, because the click below picks Cancel by its index: 0 is the trash
  // button, 1 is Cancel.
  ASSERT_EQ(seen.buttons, buttons);
  box->buttons()[1]->click();
  ProcessEvents();
  EXPECT_EQ(tlx::test::VisibleMessageBox(), nullptr);
  EXPECT_TRUE(fs::exists(custom / "Kept.cwg"));
}

TEST_F(ItemViews, DeleteOnABuiltInTemplateIsUsedUpAndDoesNothing) {
  OverlayOptionsViewController& panel = Panel();
  panel.view()->show();
  panel.segmentedControlClicked(0);
  auto* grid = dynamic_cast<OverlayTemplateCollectionView*>(panel.templatesCollectionView());
  ASSERT_NE(grid, nullptr);
  std::optional<size_t> builtIn;
  for (size_t i = 0; i < panel.displayedTemplates().size(); ++i) {
    // Looks for the first template that cannot be deleted but does have a file name, so an entry
    // without a file does not stand in for a built-in one.
    if (!builtIn && !TemplateCanBeDeleted(*panel.displayedTemplates()[i]) &&
        !panel.displayedTemplates()[i]->filename().empty()) {
      builtIn = i;
    }
  }
  ASSERT_TRUE(builtIn);
  grid->setSelectionIndexes({*builtIn}, false);
  // A true result means the grid took the key, even though nothing is deleted, so it does not
  // travel on to another handler. A letter is not taken. That questions stays empty below shows
  // that the keys did not even reach the confirmation.
  EXPECT_TRUE(grid->keyDown(Qt::Key_Backspace));
  EXPECT_TRUE(grid->keyDown(Qt::Key_Delete));
  EXPECT_FALSE(grid->performKeyEquivalent(Qt::Key_Delete));
  EXPECT_FALSE(grid->keyDown(Qt::Key_A));
  EXPECT_TRUE(questions.empty());
  // Its menu offers the delete, disabled.
  std::unique_ptr<QMenu> menu = OverlayTemplateItemView::menuForEvent(grid->itemAtIndex(*builtIn)->view());
  ASSERT_EQ(Keys(*menu), std::vector<std::string>{"delete_custom_template"});
  EXPECT_FALSE(menu->actions().front()->isEnabled());
  EXPECT_EQ(OverlayTemplateItemView::defaultMenu()->title().toStdString(), "Contextual Menu");
}

TEST_F(ItemViews, AClickIntoEmptySpaceKeepsTheSelection) {
  QWidget host;
  auto* layout = new QVBoxLayout(&host);
  // Declared after the host, so it is destroyed first, while the parent widget of its view still
  // exists.
  NoEmptySelectionCollectionView grid;
  grid.setItemSize({100, 100});
  layout->addWidget(grid.view());
  host.resize(400, 400);
  for (int i = 0; i < 2; ++i) grid.addItem(std::make_unique<GUICollectionViewItem>(new QWidget, nullptr));
  host.show();
  ProcessEvents();
  grid.setSelectionIndexes({1});
  // Two cells of 100 by 100 points in a view of nearly 400 leave this point free. The press at
  // (10, 10) afterwards lands in the first cell and does move the selection, which shows that the
  // grid was not simply ignoring the mouse.
  Mouse(grid.view(), QEvent::MouseButtonPress, QPoint(350, 350));
  EXPECT_EQ(grid.selectionIndexes(), std::set<size_t>{1});
  Mouse(grid.view(), QEvent::MouseButtonPress, QPoint(10, 10));
  EXPECT_EQ(grid.selectionIndexes(), std::set<size_t>{0});
}

TEST_F(ItemViews, TheTopShadowFadesInOverTwentyPoints) {
  OverlayOptionsScrollView scroll;
  auto* content = new QWidget;
  // Content of 2000 points in a view of 200 gives a scroll range far beyond 60, so the scroll bar
  // does not clamp the offsets below.
  content->setMinimumSize(200, 2000);
  scroll.view()->setWidget(content);
  scroll.view()->resize(220, 200);
  scroll.view()->show();
  ProcessEvents();
  // The expected alpha is the offset divided by 20, capped at 1: 10 gives 0.5 and 60 gives 1. The
  // last step scrolls back to 5 and expects 0.25, so the shadow must also fade out again. Alpha is
  // stored in a byte, where 0.5 becomes 127 or 128 of 255, hence the tolerance.
  for (const auto& [offset, alpha] : std::vector<std::pair<int, double>>{{0, 0}, {10, 0.5}, {20, 1}, {60, 1}, {5, 0.25}}) {
    scroll.view()->verticalScrollBar()->setValue(offset);
    ASSERT_TRUE(scroll.shadowGradientView()->startColor());
    EXPECT_NEAR(scroll.shadowGradientView()->startColor()->a / 255.0, alpha, 0.01) << offset;
    EXPECT_EQ(scroll.shadowGradientView()->endColor()->a, 0);
  }
  std::unique_ptr<QSplitter> splitter(OverlayGaugesSplitView::make());
  EXPECT_EQ(splitter->handleWidth(), 1);
}

}  // namespace cw_overlay_item_views_test
