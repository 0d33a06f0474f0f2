// The graph-line and track-line element panels: what a new panel shows, the colour-mode
// pop-ups, the expanded and collapsed looks, and the delete button.
#include <gtest/gtest.h>

#include <json/json.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "BASE_String.h"
#include "DW_Controls.h"
#include "DW_ElementViewControllers.h"
#include "DW_RecordingDelegate.h"
#include "DW_UiTestSupport.h"
#include "HUD_EditableWidget.h"
#include "HUD_GraphComponent.h"
#include "HUD_GroupComponent.h"
#include "HUD_TrackLineComponent.h"
#include "TLX_TestFolder.h"

namespace dw_element_panels_test {

// Looks the expected text up by key instead of spelling it out. `__FILE__` and `__LINE__` expand
// here, so every lookup passes this line's position, not the calling test's.
QString Crl(const char* key) { return QString::fromStdString(base::string::Resource("crl", key, __FILE__, __LINE__)); }

// Googletest builds a fresh fixture for each test, so a test may change or destroy the gauge
// without touching the next one. Panels are made in the test bodies and so die before these
// members.
class ElementPanels : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order of the components matters: the track line is child 0 and the graph line child 1,
    // which are also the list indexes the tests give their panels.
    const std::string path = dw_test::WriteFile((mFolder.Path() / "lines.cwg").string(), R"({
      "frame": {"x": 0, "y": 0, "width": 200, "height": 200},
      "components": [
        {"type": "trackLine", "frame": {"x": 0, "y": 0, "width": 200, "height": 200}},
        {"type": "graphLine", "frame": {"x": 0, "y": 100, "width": 200, "height": 100}}
      ]})");
    mGauge = hud::MakeEditableWidget(base::string::WStringWithNSString(path));
    const auto& children = mGauge->Group().Children();
    // A fatal failure here ends SetUp and skips the test body, so `front()` and `back()` are not
    // reached on an empty list.
    ASSERT_EQ(children.size(), 2u);
    // The cast yields null for another component type, which the assertion below catches. On
    // success the fixture shares ownership with the gauge.
    mTrack = std::dynamic_pointer_cast<hud::TrackLineComponent_t>(children.front());
    mGraph = std::dynamic_pointer_cast<hud::GraphComponent_t>(children.back());
    ASSERT_TRUE(mTrack && mGraph);
  }

  tlx::test::TempFolder_t mFolder;
  // No test hands this to a panel, yet the delete test reads the panels' clicks from its table.
  dw_test::RecordingDelegate_t mDelegate;
  std::unique_ptr<hud::EditableWidget_t> mGauge;
  std::shared_ptr<hud::TrackLineComponent_t> mTrack;
  std::shared_ptr<hud::GraphComponent_t> mGraph;
};

TEST_F(ElementPanels, ANewTrackLinePanelShowsCustomInItsThreeColourModes) {
  TrackLineElementViewController panel(mTrack, 0);
  EXPECT_EQ(panel.viewLabel()->text(), Crl("track_line"));
  EXPECT_EQ(panel.componentListIndex(), 0);
  EXPECT_EQ(panel.componentPtr().lock(), mTrack);
  for (QComboBox* popUp :
       {panel.dotColorModePopUpButton(), panel.lineColorModePopUpButton(), panel.edgeColorModePopUpButton()}) {
    EXPECT_EQ(popUp->currentText(), "Custom");
    std::vector<QString> items;
    for (int i = 0; i < popUp->count(); ++i) items.push_back(popUp->itemText(i));
    EXPECT_EQ(items, (std::vector<QString>{"Custom", "Auto-Foreground", "Accent 1", "Accent 2", "Background"}));
  }
  EXPECT_TRUE(panel.isDotCustomColorMode());
  EXPECT_TRUE(panel.isLineCustomColorMode());
  EXPECT_TRUE(panel.isEdgeCustomColorMode());
  // `isHidden()` reads the button's own hidden flag. The panel is never shown, so `isVisible()`
  // would be false whatever the panel did.
  EXPECT_TRUE(panel.deleteButton()->isHidden());
  const auto labels = panel.view()->findChildren<QLabel*>();
  std::vector<QString> texts;
  for (const QLabel* label : labels) texts.push_back(label->text());
  // One match per text is enough, so a caption used by several sections, or by just one, passes
  // alike.
  for (const char* fixed : {"Track Dot", "Image", "Color Mode", "Track Line", "Width", "pt", "Track Edge"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), QString(fixed)), texts.end()) << fixed;
  }
}

TEST_F(ElementPanels, AColourModeChoiceAnnouncesItsKeyAndLeavesTheComponentAlone) {
  // Serialised before the panel exists, so a write made by its constructor would show up in the
  // final comparison too.
  const std::string before = mTrack->JsonRepresentation()->toStyledString();
  TrackLineElementViewController panel(mTrack, 0);
  std::vector<std::string> keys;
  panel.setKeyObserver([&](const std::string& key) { keys.push_back(key); });
  panel.lineColorModePopUpButton()->setCurrentIndex(panel.lineColorModePopUpButton()->findText("Accent 1"));
  // Called by hand after the index is set; the single key expected below means the two steps
  // together announce once, and nothing for the dot or edge.
  panel.setLineColorMode();
  EXPECT_FALSE(panel.isLineCustomColorMode());
  EXPECT_TRUE(panel.isDotCustomColorMode());
  EXPECT_FALSE(panel.lineColorWell()->isEnabled());
  EXPECT_EQ(keys, (std::vector<std::string>{"isLineCustomColorMode"}));
  // `setText()` does not emit `editingFinished`, so the end of the edit is delivered explicitly on
  // the next line.
  panel.lineWidthValue()->setText("7");
  panel.controlTextDidEndEditing(panel.lineWidthValue());
  panel.lineColorWell()->chooseColor(Qt::red);
  EXPECT_EQ(mTrack->JsonRepresentation()->toStyledString(), before);
}

TEST_F(ElementPanels, CollapsingShowsTheDarkIconAndHidesTheDeleteButton) {
  TrackLineElementViewController track(mTrack, 0);
  GraphLineElementViewController graph(mGraph, 1);
  EXPECT_EQ(graph.viewLabel()->text(), Crl("graph_line"));
  EXPECT_TRUE(graph.deleteButton()->isHidden());
  struct Case_t {
    ElementViewController* panel;
    QLabel* image;
    // Points at the panel's own string, so each check reads the name as it stands after the latest
    // update.
    const std::wstring* icon;
    const wchar_t* light;
    const wchar_t* dark;
  } const cases[] = {
      {&track, track.viewImage(), &track.iconName(), L"Icn_Track.pdf", L"Icn_Track_Dark.pdf"},
      {&graph, graph.viewImage(), &graph.iconName(), L"Icn_Graph.pdf", L"Icn_Graph_Dark.pdf"},
  };
  for (const auto& c : cases) {
    c.panel->updateViewIsExpanded(false);
    EXPECT_EQ(*c.icon, c.dark);
    EXPECT_TRUE(c.panel->deleteButton()->isHidden());
    // Kept as an image before the panel expands, for the comparison at the end of the loop. The
    // null check matters because a missing icon would also differ from a loaded one.
    const QImage dark = c.image->pixmap().toImage();
    ASSERT_FALSE(dark.isNull());
    c.panel->updateViewIsExpanded(true);
    EXPECT_EQ(*c.icon, c.light);
    EXPECT_FALSE(c.panel->deleteButton()->isHidden());
    const QImage light = c.image->pixmap().toImage();
    ASSERT_FALSE(light.isNull());
    EXPECT_NE(dark, light);
  }
}

TEST_F(ElementPanels, TheDeleteButtonAsksTheElementsTableToDeleteItsSelection) {
  TrackLineElementViewController track(mTrack, 0);
  GraphLineElementViewController graph(mGraph, 1);
  // A new panel hides its delete button, so both are expanded before the clicks.
  track.updateViewIsExpanded(true);
  graph.updateViewIsExpanded(true);
  QTest::mouseClick(track.deleteButton(), Qt::LeftButton);
  EXPECT_EQ(mDelegate.table.deletions, 1);
  QTest::mouseClick(graph.deleteButton(), Qt::LeftButton);
  // The count is cumulative: one from the track panel, then a second from the graph panel.
  EXPECT_EQ(mDelegate.table.deletions, 2);
  // A panel outlives its component without harm.
  mGauge.reset();
  // The gauge and the fixture each held a reference, so both must go before the panel's weak
  // pointer expires.
  mTrack.reset();
  EXPECT_EQ(track.componentPtr().lock(), nullptr);
  // Has no expectation of its own: the test passes if the call returns with the component gone.
  track.syncWithComponent();
}

}  // namespace dw_element_panels_test
