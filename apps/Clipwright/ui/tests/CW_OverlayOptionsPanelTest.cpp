// The overlay panel under the offscreen platform, over the real catalogues and an edit
// player with a project of a real clip: the tabs and their outline rows, the no-GPS view,
// the template grid's selection kept on the project's template, the override question and
// its suppression box, the Save Template button with its one-time note, the colours handed
// to the edit player, and the gauge sizes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QMimeData>
#include <QScrollArea>
#include <QThread>
#include <QTreeWidget>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BASE_String.h"
#include "BASE_Utf.h"
#include "CW_GaugeManager.h"
#include "CW_OverlayCatalogue.h"
#include "CW_Spin.h"
#include "CW_MimePasteboard.h"
#include "CW_OverlayItems.h"
#include "CW_OverlayOptionsViewController.h"
#include "CW_PlaybackFakes.h"
#include "CW_PlaybackViewController.h"
#include "CW_TemplateNames.h"
#include "FND_PropertyList.h"
#include "FND_RunLoop.h"
#include "FND_UserDefaults.h"
#include "GDB_Track.h"
#include "GRAPHICS_Factory.h"
#include "GUI_CollectionView.h"
#include "HUD_ColorSwatch.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_Widget.h"
#include "HUD_WidgetDock.h"
#include "HUD_WidgetDockFile.h"
#include "PROJECT_ProjectActionManager.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_ProjectUndoManager.h"
#include "PROJECT_TelemetryTestSupport.h"
#include "TLX_AlertDriver.h"
#include "TLX_Application.h"
#include "TLX_UsageCollectorFake.h"
#include "USG_AnalyticsCollector.h"

namespace cw_overlay_options_panel_test {

using namespace cw_playback_fakes;
namespace fs = std::filesystem;

constexpr long cStart = 1600000000;

// Looks the text up in the same resources as the panel, so that comparisons with titles and
// messages hold in whatever language the test runs.
std::wstring Text(const wchar_t* key) { return base::string::Resource(L"Clipwright", key, __FILE__, __LINE__); }

void ProcessEvents() {
  for (int i = 0; i < 5; ++i) {
    QApplication::processEvents();
    fnd::RunLoop_t::Main().RunOnce(fnd::kCommonRunLoopModes, fnd::RunLoopClock_t::now());
  }
}

// Waits for the message box on screen; null when none came within the shared bound.
QMessageBox* WaitForAlert() {
  // The condition turns the event loops itself, because a box opened by queued work cannot appear
  // while the test merely waits. The box is looked up once more afterwards, which gives null if
  // the time ran out.
  cw_spin::SpinUntil([] {
    ProcessEvents();
    return tlx::test::VisibleMessageBox() != nullptr;
  });
  return tlx::test::VisibleMessageBox();
}

// Finds the button by its visible title. It returns right after the click, since closing the box
// may destroy the buttons the loop is walking over. A title that is not there is reported as a
// failure, so a test does not wait for the effect of a click that did not happen.
void Click(QMessageBox* box, const std::wstring& title) {
  for (QAbstractButton* button : box->buttons()) {
    if (button->text().toStdWString() == title) {
      button->click();
      return;
    }
  }
  ADD_FAILURE() << "no button " << base::string::ToUtf8(title);
}

struct Recorder_t : tlx::test::UsageCollectorFake_t {
  // Keeps just the key and drops the value, so the tests here compare which events came and in
  // what order.
  void Record(const std::wstring& key, const std::optional<std::wstring>&) override { events.push_back(key); }
  std::vector<std::wstring> events;
};

// Notes the project and clip of each request instead of opening anything. The shared pointers keep
// both alive until the comparison.
struct GpsLink_t : GpsLinkIntf_t {
  void linkTrackFileForClip(const std::shared_ptr<ProjectInfo>& project, const std::shared_ptr<ClipInfo>& clip) override {
    calls.emplace_back(project, clip);
  }
  std::vector<std::pair<std::shared_ptr<ProjectInfo>, std::shared_ptr<ClipInfo>>> calls;
};

struct Browser_t : OverlayBrowserIntf_t {
  void showTemplates() override { pages.push_back("templates"); }
  void showGauges() override { pages.push_back("gauges"); }
  void showGraphs() override { pages.push_back("graphs"); }
  std::vector<std::string> pages;
};

// The panel and the gauge manager outlive a single test, while the link, browser and recorder
// below are members of this fixture. The panel gets raw pointers to them, so SetUp and TearDown
// have to be kept in step: whatever is registered in one is cleared in the other.
struct OverlayPanel : ::testing::Test {
  project_telemetry_support::TelemetryProjects_t projects{"cw_overlay_panel_"};
  FakeAppDelegate_t app;
  std::unique_ptr<ActionManager> manager;
  std::unique_ptr<PlaybackViewController> edit;
  std::shared_ptr<ProjectInfo> project;
  Recorder_t recorder;
  GpsLink_t gpsLink;
  Browser_t browser;

  void SetUp() override {
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    manager = std::make_unique<ActionManager>(project_test::Wide((projects.Folder() / "snapshots").string()));
    edit = std::make_unique<PlaybackViewController>([] { return std::make_shared<FakePlayer_t>(); }, true);
    app.edit = edit.get();
    app.manager = manager.get();
    app.editMode = true;
    usg::SetAnalyticsCollector(&recorder);
    // Both flags are kept in the standard defaults and make the panel stay quiet once they are
    // set. Without removing them, a test that ticks the suppression box would take the question
    // away from a later one, and the Save Template note would not appear again.
    fnd::UserDefaults_t::Standard().RemoveObject("Kavo-DidShowSaveNewTemplateNote");
    fnd::UserDefaults_t::Standard().RemoveObject("Kavo-SuppressTemplateSelectionAlert");
    GaugeManager::sharedManager().generateGauges();  // the launch generation
    Panel().setGpsLink(&gpsLink);
    Panel().setOverlayBrowser(&browser);
  }
  // The panel is hidden and its pointers are cleared before the remaining events run, so late work
  // finds no link or collector of this fixture. The graphics factory goes last, because that work
  // may still draw.
  void TearDown() override {
    Panel().view()->window()->hide();
    usg::SetAnalyticsCollector(nullptr);
    Panel().setGpsLink(nullptr);
    Panel().setOverlayBrowser(nullptr);
    app.project = nullptr;
    ProcessEvents();
    hud::DestroyGraphicsFactory();
  }
  static OverlayOptionsViewController& Panel() { return OverlayOptionsViewController::sharedController(); }

  // Opens a project of one clip, with or without a GPS log, in the edit player.
  void Open(bool withTrack) {
    // Without GPS the clip gets an empty track, so the two kinds of project differ in their log
    // and name alone. The project is given both to the edit player and to the application
    // delegate, as the panel is tested against the two together.
    project = projects.Project({projects.Record(10, withTrack ? *project_telemetry_support::Log(cStart, 15)
                                                              : gdb::Track_t(),
                                                0, withTrack ? "with" : "without")});
    ASSERT_TRUE(project);
    edit->setMovieInfo(project);
    app.project = project;
  }
  // Applies the built-in template of that file to the project, as a template item does.
  void ApplyTemplate(const std::wstring& filename) {
    std::wstringstream errors;
    std::shared_ptr<hud::WidgetDock_t> dock = hud::FindAndMakeWidgetDock(filename, errors);
    ASSERT_TRUE(dock);
    edit->setTelemetryOverlayWidgetDock(dock, filename);
  }
  // The edited project: its gauges no longer the template unchanged.
  void EditGauges() {
    // Reports a gauge change for the open project, which ends its state as an unchanged template.
    // The template's file name stays: after this call a project made from Classic.cwt still names
    // it, so the file name alone does not tell whether the gauges were edited. The panel is not
    // told here; tests call didEditWidgetDock for that.
    manager->didUpdateGaugesForProject(project, L"undo", L"redo");
    ASSERT_FALSE(project->widgetDockIsTemplate());
  }
  // The index counts within the templates of the row shown now, so it has to be asked for again
  // after another row is selected. It is -1 when that row does not hold the file, which callers
  // must rule out before turning it into an unsigned index.
  int ClassicIndex() const {
    const auto& shown = Panel().displayedTemplates();
    for (size_t i = 0; i < shown.size(); ++i) {
      if (shown[i]->filename() == L"Classic.cwt") return static_cast<int>(i);
    }
    return -1;
  }
};

TEST_F(OverlayPanel, EachTabSelectsItsFirstRowAndEndsWithTheGetMoreRow) {
  Open(true);
  // A template the catalogue does not know, so that the templates tab stays on row 0.
  edit->setTelemetryOverlayWidgetDock(std::make_shared<hud::WidgetDock_t>(), std::wstring(L"Gone.cwt"));
  OverlayOptionsViewController& panel = Panel();
  panel.view();
  const struct {
    int tab;
    const char* page;
  } tabs[] = {{0, "templates"}, {1, "gauges"}, {2, "graphs"}};
  for (const auto& tab : tabs) {
    SCOPED_TRACE(tab.tab);
    panel.segmentedControlClicked(tab.tab);
    EXPECT_EQ(panel.selectedRow(), 0);
    // The last index is one less than the count. In the templates tab it equals the number of
    // categories: 5 categories take rows 0 to 4 and the Get More row is 5.
    const int last = panel.numberOfRows() - 1;
    ASSERT_GT(last, 0);
    EXPECT_TRUE(panel.isGetMoreRow(last));
    panel.selectRow(last);
    EXPECT_EQ(panel.selectedRow(), 0);  // the Get More row cannot be selected
    // Cleared in each round, so the comparison shows that the button opened one page and that it
    // was the page of this tab.
    browser.pages.clear();
    panel.getMoreButtonClicked();
    EXPECT_EQ(browser.pages, std::vector<std::string>{tab.page});
    if (tab.tab == 0) {
      EXPECT_EQ(last, static_cast<int>(OverlayCatalogue::sortedTemplateCategories().size()));
      EXPECT_EQ(panel.contentView(), panel.templatesView());
    }
    if (tab.tab == 2) {
      EXPECT_TRUE(panel.outlineView()->topLevelItem(0)->isExpanded());
      EXPECT_EQ(panel.contentView(), panel.graphsView());
    }
  }
  // The appearance tab has no Get More row. Its three rows are the first accent, the second accent
  // and the background, so the last one is an ordinary row.
  panel.segmentedControlClicked(3);
  EXPECT_EQ(panel.numberOfRows(), 3);
  EXPECT_FALSE(panel.isGetMoreRow(2));
  EXPECT_EQ(panel.selectedRow(), 0);
  EXPECT_EQ(panel.contentView(), panel.appearanceView());
  EXPECT_EQ(panel.outlineView()->topLevelItem(1)->text(0).toStdWString(), Text(L"accent_2_color"));
}

TEST_F(OverlayPanel, ShowingThePanelAgainKeepsTheOpenedGroupAndTheChosenSubgroup) {
  Open(true);
  OverlayOptionsViewController& panel = Panel();
  panel.segmentedControlClicked(1);
  // The second group opened and its first sub-group chosen.
  QTreeWidgetItem* group = panel.outlineView()->topLevelItem(1);
  ASSERT_NE(group, nullptr);
  ASSERT_GT(group->childCount(), 1);
  group->setExpanded(true);
  // The text is copied and the tree items are fetched again after the update, because refreshing
  // the panel may replace them.
  const QString chosen = group->child(0)->text(0);
  // Rows are counted as displayed. With the first group closed and the second open, row 0 is the
  // first group, row 1 the second and row 2 its first sub-group. The check on the current item
  // confirms that this counting holds.
  panel.selectRow(2);
  ASSERT_EQ(panel.outlineView()->currentItem()->text(0), chosen);
  const auto shown = panel.smallGauges().size() + panel.mediumGauges().size() + panel.largeGauges().size();

  // The library shows the panel again (or a gauge file changed): the same rows and gauges.
  panel.updateForDisplay();
  EXPECT_TRUE(panel.outlineView()->topLevelItem(1)->isExpanded());
  ASSERT_NE(panel.outlineView()->currentItem(), nullptr);
  EXPECT_EQ(panel.outlineView()->currentItem()->text(0), chosen);
  EXPECT_EQ(panel.selectedRow(), 2);
  EXPECT_EQ(panel.smallGauges().size() + panel.mediumGauges().size() + panel.largeGauges().size(), shown);
}

TEST_F(OverlayPanel, AGaugeShownAfterADownloadIsScrolledIntoView) {
  Open(true);
  OverlayOptionsViewController& panel = Panel();
  // The panel is kept low so that a long list of gauges does not fit and the last one starts out
  // of sight.
  panel.view()->resize(760, 300);
  panel.view()->show();
  panel.segmentedControlClicked(1);
  ProcessEvents();
  // The lowest gauge of the top-level group with the most gauges (small ones stand below
  // the medium ones, and those below the large ones).
  std::shared_ptr<OverlayGaugeItem> target;
  size_t most = 0;
  int row = -1;
  // The index serves both as a top-level item and as a displayed row, which agree as long as the
  // groups are closed. The last item, the Get More row, is left out.
  for (int i = 0; i < panel.outlineView()->topLevelItemCount() - 1; ++i) {
    panel.selectRow(i);
    const size_t listed = panel.largeGauges().size() + panel.mediumGauges().size() + panel.smallGauges().size();
    // Only a strictly longer list replaces the choice, so with counts 4, 7 and 7 the second group
    // is kept. A group without gauges is passed over, and if they were all empty, target would
    // stay null and the check below would stop the test.
    if (listed <= most) continue;
    most = listed;
    row = i;
    // The lists are visited from top to bottom as they are displayed, and each one that is not
    // empty overwrites the target. With 3 large, 2 medium and no small gauges it ends as the
    // second medium one.
    for (const auto* list : {&panel.largeGauges(), &panel.mediumGauges(), &panel.smallGauges()}) {
      if (!list->empty()) target = list->back();
    }
  }
  ASSERT_TRUE(target);
  // Climbs from the cell to the nearest scroll area and compares rectangles in the coordinates of
  // its viewport. The cell must lie inside completely, so one cut off at the edge does not count.
  // Events run first so that layout and scrolling have settled. A gauge that is not in the shown
  // row gives false.
  auto visible = [&panel, &target] {
    ProcessEvents();
    const auto [grid, index] = panel.collectionViewForGaugeItem(target);
    QWidget* cell = grid && index ? grid->itemAtIndex(*index)->view() : nullptr;
    QScrollArea* scroll = nullptr;
    for (QWidget* parent = cell ? cell->parentWidget() : nullptr; parent && !scroll; parent = parent->parentWidget()) {
      scroll = qobject_cast<QScrollArea*>(parent);
    }
    if (scroll == nullptr) return false;
    const QRect where(cell->mapTo(scroll->viewport(), QPoint(0, 0)), cell->size());
    return QRect(QPoint(0, 0), scroll->viewport()->size()).contains(where);
  };
  // The search above ended on the last group, so the group of the target has to be selected again.
  panel.selectRow(row);
  ASSERT_FALSE(visible());  // below the visible part at first
  panel.changeCategorySelectionForGaugeItem(target);
  EXPECT_TRUE(visible());
}

TEST_F(OverlayPanel, GaugesAreListedBySize) {
  Open(true);
  OverlayOptionsViewController& panel = Panel();
  panel.view();
  panel.segmentedControlClicked(1);
  size_t listed = 0;
  for (int row = 0; row < panel.numberOfRows() - 1; ++row) {
    panel.selectRow(row);
    // A widget size of 2 belongs in the large list and 1 in the medium list; the small list takes
    // whatever is left, which is why it is checked by what it must not contain.
    for (const auto& [list, sizes] : {std::pair{&panel.largeGauges(), std::vector<int>{2}},
                                      std::pair{&panel.mediumGauges(), std::vector<int>{1}}}) {
      for (const auto& item : *list) {
        EXPECT_EQ(item->widget()->WidgetSize(), sizes.front()) << base::string::ToUtf8(item->name());
      }
    }
    for (const auto& item : panel.smallGauges()) {
      EXPECT_NE(item->widget()->WidgetSize(), 2);
      EXPECT_NE(item->widget()->WidgetSize(), 1);
    }
    listed += panel.largeGauges().size() + panel.mediumGauges().size() + panel.smallGauges().size();
    EXPECT_EQ(panel.largeGaugesView()->count(), panel.largeGauges().size());
  }
  // Loops over empty lists would pass without checking a thing, so this makes sure that gauges
  // were seen at all.
  EXPECT_GT(listed, 0u);
}

TEST_F(OverlayPanel, DraggingGaugesWritesTheFirstAsTheGaugeItem) {
  Open(true);
  OverlayOptionsViewController& panel = Panel();
  panel.segmentedControlClicked(1);
  // A row with at least three gauges of one size.
  GUICollectionView* grid = nullptr;
  const OverlayOptionsViewController::GaugeItems_t* list = nullptr;
  // The search stops at the first fit, before another row is selected. That matters because list
  // points at the panel's own list, which is filled anew for each row: grid and list describe the
  // same gauges only while this row stays selected.
  for (int row = 0; row < panel.numberOfRows() - 1 && grid == nullptr; ++row) {
    panel.selectRow(row);
    for (const auto& [candidate, view] : {std::pair{&panel.smallGauges(), panel.smallGaugesView()},
                                          std::pair{&panel.mediumGauges(), panel.mediumGaugesView()},
                                          std::pair{&panel.largeGauges(), panel.largeGaugesView()}}) {
      if (candidate->size() >= 3 && grid == nullptr) grid = view, list = candidate;
    }
  }
  ASSERT_NE(grid, nullptr);
  QMimeData data;
  cw::MimePasteboard_t pasteboard(data);
  // Three indexes are dragged but one item is expected, that of index 0. Its path is written
  // relative, in the form relativePath gives, and not as the full path of the file.
  ASSERT_TRUE(panel.writeItemsAtIndexes(grid, {0, 1, 2}, pasteboard));
  const auto written = cw::MimePasteboard_t::propertyList(data, "Pasteboard Kavo Gauge Item");
  ASSERT_TRUE(written);
  const fnd::PlistDictionary_t* fields = written->GetDictionary();
  ASSERT_NE(fields, nullptr);
  const auto path = fields->find("Pasteboard Kavo Gauge Item Filename Key");
  ASSERT_NE(path, fields->end());
  ASSERT_NE(path->second.GetString(), nullptr);
  EXPECT_EQ(base::string::FromUtf8(*path->second.GetString()), (*list)[0]->relativePath());

  // Another view, or indexes outside the list, write nothing.
  QMimeData untouched;
  cw::MimePasteboard_t other(untouched);
  EXPECT_FALSE(panel.writeItemsAtIndexes(panel.templatesCollectionView(), {0}, other));
  // With 5 gauges this asks for index 8. The call must fail before it writes anything, so the
  // pasteboard stays without a single format instead of holding a partial item.
  EXPECT_FALSE(panel.writeItemsAtIndexes(grid, {list->size() + 3}, other));
  EXPECT_TRUE(untouched.formats().isEmpty());

  // A click on a gauge shows the drag tip beside it.
  panel.view()->show();
  panel.displayGaugeDragPopoverForItemView(grid->itemAtIndex(0)->view());
  EXPECT_TRUE(panel.isGaugeDragNoteShown());
}

TEST_F(OverlayPanel, AProjectWithoutGpsShowsTheNoGpsViewInEveryTab) {
  Open(false);
  OverlayOptionsViewController& panel = Panel();
  // Covers the appearance tab as well, which lists colours and not gauges but still gives way to
  // the no-GPS view.
  for (int tab = 0; tab < 4; ++tab) {
    panel.segmentedControlClicked(tab);
    EXPECT_EQ(panel.contentView(), panel.noGpsView()) << tab;
  }
  panel.addGpsClicked();
  // The size is checked fatally since the next lines read the first entry.
  ASSERT_EQ(gpsLink.calls.size(), 1u);
  EXPECT_EQ(gpsLink.calls[0].first, project);
  EXPECT_EQ(gpsLink.calls[0].second, edit->currentlyPlayingClip());
}

TEST_F(OverlayPanel, TheTemplateSelectionFollowsTheProjectAndSaveTemplateShowsAfterAnEdit) {
  Open(true);
  OverlayOptionsViewController& panel = Panel();
  panel.view()->resize(760, 420);
  // Qt reports a widget as visible only if its parents are shown too, so without this the checks
  // on the Save Template button would get false whatever its state.
  panel.view()->show();
  ProcessEvents();
  ApplyTemplate(L"Classic.cwt");
  panel.segmentedControlClicked(0);

  // The project's template: its category's row, its item selected, no Save Template.
  const auto& categories = OverlayCatalogue::sortedTemplateCategories();
  // Guards the index into categories on the next line and also rules out the Get More row, whose
  // index equals the number of categories.
  ASSERT_LT(panel.selectedRow(), static_cast<int>(categories.size()));
  EXPECT_EQ(categories[static_cast<size_t>(panel.selectedRow())], app::GeneralTemplateCategoryName());
  ASSERT_GE(ClassicIndex(), 0);
  EXPECT_EQ(panel.templatesCollectionView()->selectionIndexes(), (std::set<size_t>{size_t(ClassicIndex())}));
  EXPECT_FALSE(panel.saveTemplateButton()->isVisible());

  // After the gauges are edited: no template selected, Save Template with its note once.
  EditGauges();
  // EditGauges changed the project alone; this call is what makes the panel look at it again,
  // dropping the selection and offering to save.
  panel.didEditWidgetDock();
  EXPECT_TRUE(panel.templatesCollectionView()->selectionIndexes().empty());
  EXPECT_TRUE(panel.saveTemplateButton()->isVisible());
  EXPECT_TRUE(panel.isSaveTemplateNoteShown());
  panel.saveTemplateNoteAcknowledged();
  EXPECT_FALSE(panel.isSaveTemplateNoteShown());
  EXPECT_TRUE(fnd::UserDefaults_t::Standard().BoolForKey("Kavo-DidShowSaveNewTemplateNote"));
  // The stored flag, not the state of the note, has to keep it away: the button is updated as
  // after another edit, and it shows without the note.
  panel.updateSaveTemplateButton();
  EXPECT_TRUE(panel.saveTemplateButton()->isVisible());
  EXPECT_FALSE(panel.isSaveTemplateNoteShown());

  // Applying the template again selects it and hides the button.
  ApplyTemplate(L"Classic.cwt");
  // The template is applied straight to the player here, not through the grid, so the panel has to
  // be refreshed to pick up the new state.
  panel.updateForDisplay();
  EXPECT_EQ(panel.templatesCollectionView()->selectionIndexes(), (std::set<size_t>{size_t(ClassicIndex())}));
  EXPECT_FALSE(panel.saveTemplateButton()->isVisible());

  // A template file the catalogue does not know: nothing selected.
  edit->setTelemetryOverlayWidgetDock(std::make_shared<hud::WidgetDock_t>(), std::wstring(L"Gone.cwt"));
  panel.updateForDisplay();
  EXPECT_TRUE(panel.templatesCollectionView()->selectionIndexes().empty());
}

TEST_F(OverlayPanel, PickingATemplateOverEditedGaugesAsksFirst) {
  Open(true);
  OverlayOptionsViewController& panel = Panel();
  panel.view()->show();
  ApplyTemplate(L"Classic.cwt");
  panel.segmentedControlClicked(0);
  EditGauges();
  panel.didEditWidgetDock();
  const auto& shown = panel.displayedTemplates();
  // Starts at the size of the list as a mark for not found, which the check below turns into a
  // failure before the index is used.
  size_t target = shown.size();
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i]->filename() == L"_Default_1_r.cwt") target = i;
  }
  ASSERT_LT(target, shown.size());

  // Cancel: the project keeps its gauges and the grid shows the project's state again.
  panel.templatesCollectionView()->setSelectionIndexes({target});
  // The selection returns without an answer and the question comes up while events run, so the
  // test has to wait for the box.
  QMessageBox* box = WaitForAlert();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text().toStdWString(), Text(L"selecting_a_new_template_will_override_your_changes"));
  ASSERT_NE(box->checkBox(), nullptr);
  Click(box, Text(L"cancel"));
  ProcessEvents();
  EXPECT_EQ(project->templateFilename(), std::optional<std::wstring>(L"Classic.cwt"));
  // Neither the refused template nor Classic.cwt is selected, because the edited gauges no longer
  // match either, although the project still names Classic.cwt.
  EXPECT_TRUE(panel.templatesCollectionView()->selectionIndexes().empty());
  EXPECT_FALSE(fnd::UserDefaults_t::Standard().BoolForKey("Kavo-SuppressTemplateSelectionAlert"));

  // Continue with the box ticked: applied as one undo step, and never asked again.
  panel.templatesCollectionView()->setSelectionIndexes({target});
  box = WaitForAlert();
  ASSERT_NE(box, nullptr);
  // Ticked before the click, because the answer closes the box and its tick is taken over with it.
  // The cancelled round above left the box unticked and the flag unset.
  box->checkBox()->setChecked(true);
  Click(box, Text(L"continue"));
  ProcessEvents();
  EXPECT_EQ(project->templateFilename(), std::optional<std::wstring>(L"_Default_1_r.cwt"));
  EXPECT_TRUE(project->widgetDockIsTemplate());  // the project's own dock file is gone
  EXPECT_EQ(manager->undoManager()->LocalizedUndoString(), Text(L"action_select_template_undo"));
  EXPECT_TRUE(fnd::UserDefaults_t::Standard().BoolForKey("Kavo-SuppressTemplateSelectionAlert"));
}

TEST_F(OverlayPanel, ASwatchOfTheSecondAccentRowChangesOnlyThatColour) {
  Open(true);
  OverlayOptionsViewController& panel = Panel();
  panel.segmentedControlClicked(3);
  ASSERT_TRUE(OverlayCatalogue::accentColorItems());
  const auto& accent = *OverlayCatalogue::accentColorItems();
  hud::WidgetDock_t& dock = *project->widgetDock();
  // Copied before the pick, since dock refers to the project's live object and would show the new
  // values afterwards.
  const base::graphics::Color_t before1 = dock.WidgetAccentColor();
  const base::graphics::Color_t beforeBg = dock.WidgetBackgroundColor();

  // Row 1 is the second accent. It offers the same swatches as row 0, so the selected row decides
  // which of the dock's colours a pick changes.
  panel.selectRow(1);
  ASSERT_NE(panel.colors(), nullptr);
  EXPECT_EQ(panel.colors()->size(), accent.size());
  // Finds the first swatch that differs from the present second accent: if swatch 0 is the current
  // colour, 1 is picked. Picking the current one would change nothing, and the checks on the
  // colour, the event and the undo step would prove nothing.
  size_t pick = 0;
  while (pick < accent.size() && accent[pick]->color().Color().ARGB() == dock.WidgetAccent2Color().ARGB()) ++pick;
  ASSERT_LT(pick, accent.size());
  // Drops what opening the project and switching tabs may have recorded, so the comparison below
  // shows one event for one pick.
  recorder.events.clear();
  panel.colorsCollectionView()->setSelectionIndexes({pick});
  EXPECT_EQ(dock.WidgetAccent2Color().ARGB(), accent[pick]->color().Color().ARGB());
  EXPECT_EQ(dock.WidgetAccentColor().ARGB(), before1.ARGB());
  EXPECT_EQ(dock.WidgetBackgroundColor().ARGB(), beforeBg.ARGB());
  EXPECT_EQ(recorder.events, std::vector<std::wstring>{L"gauge_appearance_changed"});
  EXPECT_EQ(manager->undoManager()->LocalizedUndoString(), Text(L"action_overlay_color_change_undo"));

  // Rows 0 and 1 share the list but each selects its own role's colour.
  panel.selectRow(0);
  // The lookup gives no value when the colour is not among the swatches. That is compared as an
  // empty selection, so the check holds whether or not the project's first accent is on offer.
  const auto firstAccent = OverlayCatalogue::indexSetForColor(dock.WidgetAccentColor(), accent);
  EXPECT_EQ(panel.colorsCollectionView()->selectionIndexes(), firstAccent.value_or(std::set<size_t>()));
  panel.selectRow(1);
  EXPECT_EQ(panel.colorsCollectionView()->selectionIndexes(), (std::set<size_t>{pick}));

  // A dock colour equal to no swatch selects nothing and applies nothing.
  dock.WidgetAccentColor(base::graphics::Color_t(1, 2, 3, 77));
  panel.selectRow(0);
  EXPECT_TRUE(panel.colorsCollectionView()->selectionIndexes().empty());
  // Selecting a row loads its swatches and sets their selection from the dock. That must not run
  // back into the dock, or viewing a row would overwrite a colour that has no swatch.
  EXPECT_EQ(dock.WidgetAccentColor().ARGB(), base::graphics::Color_t(1, 2, 3, 77).ARGB());
  panel.selectRow(2);
  EXPECT_EQ(panel.colors()->size(), OverlayCatalogue::bgColorItems()->size());
}

}  // namespace cw_overlay_options_panel_test
