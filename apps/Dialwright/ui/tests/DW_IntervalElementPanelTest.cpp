// The interval element panel: the group's range fields, the list of markings (deleting,
// selecting, the popover's opening), the common style of the markings shown and applied
// through the dummy component, the popover's edits of one marking, and the row's look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QTest>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AK_Popover.h"
#include "BASE_String.h"
#include "DW_Controls.h"
#include "DW_ElementsTableViewController.h"
#include "DW_IntervalElementViewController.h"
#include "DW_Notifications.h"
#include "DW_RecordingDelegate.h"
#include "DW_RenderView.h"
#include "DW_TextElementControl.h"
#include "DW_UiTestSupport.h"
#include "HUD_EditableWidget.h"
#include "HUD_GroupComponent.h"
#include "HUD_TextComponent.h"
#include "HUD_ValueData.h"
#include "NOTIFICATION_Center.h"
#include "TLX_QtWait.h"
#include "TLX_TestFolder.h"

namespace dw_interval_element_panel_test {

QString Crl(const char* key) { return QString::fromStdString(base::string::Resource("crl", key, __FILE__, __LINE__)); }

// A plain text, then three interval markings of the root group (list indexes 1, 2, 3).
const char* const cGauge = R"({
  "frame": {"x": 0, "y": 0, "width": 300, "height": 200},
  "supportedTypes": ["speed"],
  "components": [
    {"type": "text", "frame": {"x": 10, "y": 10, "width": 80, "height": 30}, "textValue": "A"},
    {"type": "text", "autoTextType": "intervalMarking", "frame": {"x": 100, "y": 10, "width": 30, "height": 20}, "fontSize": 12},
    {"type": "text", "autoTextType": "intervalMarking", "frame": {"x": 140, "y": 10, "width": 30, "height": 20}, "fontSize": 12},
    {"type": "text", "autoTextType": "intervalMarking", "frame": {"x": 180, "y": 10, "width": 30, "height": 20}, "fontSize": 12}
  ]
})";

using Markings_t = std::vector<std::shared_ptr<hud::TextComponent_t>>;

class IntervalElementPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mDelegate.preview = &mPreview;
    mPreview.loadFile(dw_test::WriteFile((mFolder.Path() / "g.cwg").string(), cGauge));
    ASSERT_NE(mPreview.getWidget(), nullptr);
    for (const auto& child : Group()->Children()) {
      auto text = std::dynamic_pointer_cast<hud::TextComponent_t>(child);
      if (text && text->AutoTextType().has_value()) mMarkings.push_back(text);
    }
    ASSERT_EQ(mMarkings.size(), 3u);
    auto& center = notification::DefaultCenter();
    for (const char* name : {cGaugeValuesDidChangeNotification, cGaugeIntervalMarkingCountChanged,
                             cGaugeComponentSelectedNotification}) {
      center.AddObserver(name, this, [this, name](const auto& info) {
        mPosts.emplace_back(name, info->Sender());
      });
    }
  }
  void TearDown() override {
    notification::DefaultCenter().RemoveObserver(this);
    mPanel.reset();
  }
  std::shared_ptr<hud::GroupComponent_t> Group() {
    return mPreview.getWidget()->GroupPtr();
  }
  // A panel over the root group with the markings handed over as the elements table does.
  void MakePanel() {
    mPanel = std::make_unique<IntervalElementViewController>(Group());
    long index = 1;
    for (const auto& marking : mMarkings) mPanel->addTextComponent(marking, index++);
    mPanel->syncWithComponent();
    mPosts.clear();
  }
  int Posts(const char* name) const {
    int n = 0;
    for (const auto& [posted, sender] : mPosts) n += posted == name ? 1 : 0;
    return n;
  }
  std::vector<hud::Component_t*> Selected() {
    std::vector<hud::Component_t*> selected;
    for (const auto& c : mPreview.getWidget()->GetSelected()) selected.push_back(c.get());
    return selected;
  }
  // Chooses the item of the pop-up as the user does.
  static void Choose(QComboBox* popUp, int index) {
    ASSERT_GE(index, 0);
    popUp->setCurrentIndex(index);
    emit popUp->activated(index);
  }

  tlx::test::TempFolder_t mFolder;
  dw_test::RecordingDelegate_t mDelegate;
  RenderView mPreview;
  Markings_t mMarkings;
  std::unique_ptr<IntervalElementViewController> mPanel;
  std::vector<std::pair<std::string, void*>> mPosts;
};

TEST_F(IntervalElementPanelTest, RangeFieldsSetAndUnsetTheGroupsRange) {
  Group()->MinValue(10.0);
  MakePanel();
  EXPECT_EQ(mPanel->minValueTextField()->text(), "10");
  EXPECT_EQ(mPanel->maxValueTextField()->text(), "");

  // Cleared and sent: the minimum is unset and announced; ending the edit announces again.
  mPanel->minValueTextField()->clear();
  mPanel->setMinValue();
  EXPECT_FALSE(Group()->MinValue().has_value());
  EXPECT_EQ(Posts(cGaugeValuesDidChangeNotification), 1);
  EXPECT_EQ(mPosts.back().second, mPanel.get());
  mPanel->controlTextDidEndEditing(mPanel->minValueTextField());
  EXPECT_EQ(Posts(cGaugeValuesDidChangeNotification), 2);

  // A minimum above the maximum is stored as it is; typing and Return go the same way.
  mPanel->minValueTextField()->setFocus();
  QTest::keyClicks(mPanel->minValueTextField(), "100");
  QTest::keyClick(mPanel->minValueTextField(), Qt::Key_Return);
  mPanel->maxValueTextField()->setText("50");
  mPanel->setMaxValue();
  EXPECT_EQ(Group()->MinValue().value(), 100.0);
  EXPECT_EQ(Group()->MaxValue().value(), 50.0);

  // What the formatter reads as no number changes nothing.
  mPosts.clear();
  mPanel->maxValueTextField()->setText("abc");
  mPanel->setMaxValue();
  EXPECT_EQ(Group()->MaxValue().value(), 50.0);
  EXPECT_EQ(mPanel->maxValueTextField()->text(), "50");
  EXPECT_EQ(Posts(cGaugeValuesDidChangeNotification), 0);

  // A fraction is stored as the whole number the field reads, and the field shows it so.
  mPanel->minValueTextField()->setText("12.7");
  mPanel->setMinValue();
  mPanel->maxValueTextField()->setText("49.2");
  mPanel->setMaxValue();
  EXPECT_EQ(Group()->MinValue().value(), 13.0);
  EXPECT_EQ(Group()->MaxValue().value(), 49.0);
  EXPECT_EQ(mPanel->minValueTextField()->text(), "13");
  EXPECT_EQ(mPanel->maxValueTextField()->text(), "49");
}

// The fields show the range as whole numbers; passing through a field without typing
// leaves the stored value as it is, typing and Return store the typed one.
TEST_F(IntervalElementPanelTest, PassingThroughARangeFieldKeepsTheStoredValue) {
  Group()->MinValue(10.4);
  MakePanel();
  QWidget window;
  mPanel->view()->setParent(&window);
  window.show();
  QLineEdit* min = mPanel->minValueTextField();
  EXPECT_EQ(min->text(), "10");
  min->setFocus();
  QApplication::processEvents();
  mPanel->maxValueTextField()->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(Group()->MinValue().value(), 10.4);
  EXPECT_FALSE(Group()->MaxValue().has_value());
  min->setFocus();
  QTest::keyClick(min, Qt::Key_Return);
  EXPECT_EQ(Group()->MinValue().value(), 10.4);
  QTest::keyClicks(min, "2");
  QTest::keyClick(min, Qt::Key_Return);
  EXPECT_EQ(Group()->MinValue().value(), 102.0);
  mPanel->view()->setParent(nullptr);
}

TEST_F(IntervalElementPanelTest, ListRowsAndMarkingsByRow) {
  MakePanel();
  EXPECT_EQ(mPanel->intervalsCount(), 3);
  EXPECT_EQ(mPanel->componentListIndex(), 1);
  ASSERT_EQ(mPanel->intervalsTableView()->rowCount(), 3);
  for (int row = 0; row < 3; ++row) {
    const QString expected = Crl("interval_xyz")
                                 .replace("{0}", QString::number(row + 1))
                                 .replace("{1}", QString::fromStdWString(mMarkings[row]->TextValue()));
    EXPECT_EQ(mPanel->intervalsTableView()->item(row, 0)->text(), expected);
    EXPECT_EQ(mPanel->intervalMarkingForRow(row).lock(), mMarkings[row]);
  }
  EXPECT_TRUE(mPanel->intervalMarkingForRow(-1).expired());
  EXPECT_TRUE(mPanel->intervalMarkingForRow(3).expired());
  // An expired marking is not taken.
  mPanel->addTextComponent(std::weak_ptr<hud::TextComponent_t>(), 9);
  EXPECT_EQ(mPanel->intervalsCount(), 3);
  // The rows follow the simulated values.
  mMarkings[0]->TextValue(L"42");
  notification::DefaultCenter().PostNotification(cRenderViewSimulatorDidChangeNotification,
                                                 std::make_shared<notification::Info_t>(nullptr));
  EXPECT_TRUE(mPanel->intervalsTableView()->item(0, 0)->text().endsWith("42"));
}

TEST_F(IntervalElementPanelTest, SelectingARowSelectsItsMarkingAlone) {
  MakePanel();
  mPreview.getWidget()->SelectExclusive(Group()->Children().front());
  mPanel->intervalsTableView()->selectRow(2);
  EXPECT_EQ(Selected(), (std::vector<hud::Component_t*>{mMarkings[2].get()}));
  EXPECT_EQ(Posts(cGaugeComponentSelectedNotification), 1);
  EXPECT_EQ(mPanel->componentPtr().lock(), mMarkings[2]);

  mPanel->intervalsTableView()->clearSelection();
  EXPECT_TRUE(Selected().empty());
  EXPECT_TRUE(mPanel->componentPtr().expired());

  // selectInterval: the new row replaces the old one; the selected row stays selected.
  mPanel->selectInterval(0);
  mPanel->selectInterval(1);
  EXPECT_EQ(mPanel->intervalsTableView()->selectionModel()->selectedRows().size(), 1);
  EXPECT_EQ(mPanel->componentPtr().lock(), mMarkings[1]);
  mPanel->selectInterval(1);
  EXPECT_EQ(mPanel->componentPtr().lock(), mMarkings[1]);
  EXPECT_EQ(Selected(), (std::vector<hud::Component_t*>{mMarkings[1].get()}));
}

TEST_F(IntervalElementPanelTest, WithNoRowSelectedDeleteAndPopoverDoNothing) {
  MakePanel();
  const size_t children = Group()->Children().size();
  mPanel->deleteIntervalMarking();
  mPanel->doubleClick();
  mPanel->editPopoverButtonClicked();
  EXPECT_EQ(Group()->Children().size(), children);
  EXPECT_TRUE(mPosts.empty());
  EXPECT_FALSE(mPanel->intervalPopover().isShown());
  EXPECT_EQ(mPanel->popoverTextElementControl(), nullptr);
  // The add button asks the delegate for one more marking.
  mDelegate.calls.clear();
  mPanel->addIntervalMarking();
  EXPECT_EQ(mDelegate.calls, (std::vector<std::string>{"createIntervalsElement"}));
}

TEST_F(IntervalElementPanelTest, DeletingRowTwoOfThreeRebuildsTheList) {
  ElementsTableViewController table;
  mDelegate.tableOverride = &table;
  table.updateElementsTableWithWidget(mPreview.getWidget());
  auto* panel = [&] {
    for (const auto& row : table.rowViewControllers())
      if (auto* p = dynamic_cast<IntervalElementViewController*>(row.get())) return p;
    return static_cast<IntervalElementViewController*>(nullptr);
  }();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->intervalsCount(), 3);
  panel->intervalsTableView()->selectRow(1);
  mPosts.clear();
  panel->deleteIntervalMarking();
  EXPECT_EQ(Posts(cGaugeIntervalMarkingCountChanged), 1);
  // The component at that marking's list index (2) is gone, the others stay.
  std::vector<hud::Component_t*> left;
  for (const auto& child : Group()->Children()) left.push_back(child.get());
  ASSERT_EQ(left.size(), 3u);
  EXPECT_EQ(left[1], mMarkings[0].get());
  EXPECT_EQ(left[2], mMarkings[2].get());

  // The table rebuilds its rows on a later turn, with a new interval panel of two rows.
  IntervalElementViewController* rebuilt = nullptr;
  tlx::test::WaitFor(
      [&] {
        for (const auto& row : table.rowViewControllers())
          if (auto* p = dynamic_cast<IntervalElementViewController*>(row.get())) rebuilt = p;
        return rebuilt && rebuilt->intervalsCount() == 2;
      },
      std::chrono::seconds(15));
  ASSERT_NE(rebuilt, nullptr);
  ASSERT_EQ(rebuilt->intervalsTableView()->rowCount(), 2);
  EXPECT_TRUE(rebuilt->intervalsTableView()->item(0, 0)->text().startsWith(
      Crl("interval_xyz").replace("{0}", "1").replace("{1}", "")));
  EXPECT_TRUE(rebuilt->intervalsTableView()->item(1, 0)->text().startsWith(
      Crl("interval_xyz").replace("{0}", "2").replace("{1}", "")));
  mDelegate.tableOverride = nullptr;
}

// Markings inside a group of the gauge: deleting one takes that marking out of its group;
// the group, its other markings and its other parts stay.
TEST_F(IntervalElementPanelTest, DeletingAMarkingOfANestedGroupKeepsTheGroup) {
  const char* const nested = R"({
    "frame": {"x": 0, "y": 0, "width": 300, "height": 200},
    "components": [
      {"type": "text", "frame": {"x": 10, "y": 10, "width": 80, "height": 30}, "textValue": "A"},
      {"type": "group", "frame": {"x": 0, "y": 50, "width": 300, "height": 100}, "components": [
        {"type": "text", "autoTextType": "intervalMarking", "frame": {"x": 100, "y": 10, "width": 30, "height": 20}},
        {"type": "text", "autoTextType": "intervalMarking", "frame": {"x": 140, "y": 10, "width": 30, "height": 20}},
        {"type": "text", "autoTextType": "intervalMarking", "frame": {"x": 180, "y": 10, "width": 30, "height": 20}},
        {"type": "text", "frame": {"x": 10, "y": 40, "width": 80, "height": 30}, "textValue": "B"}
      ]}
    ]
  })";
  mPreview.loadFile(dw_test::WriteFile((mFolder.Path() / "nested.cwg").string(), nested));
  ASSERT_EQ(Group()->Children().size(), 2u);
  auto inner = std::dynamic_pointer_cast<hud::GroupComponent_t>(Group()->Children().back());
  ASSERT_NE(inner, nullptr);
  const std::vector<std::shared_ptr<hud::Component_t>> before(inner->Children().begin(), inner->Children().end());
  ASSERT_EQ(before.size(), 4u);
  mPanel = std::make_unique<IntervalElementViewController>(inner);
  for (size_t i = 0; i < 3; ++i)
    mPanel->addTextComponent(std::dynamic_pointer_cast<hud::TextComponent_t>(before[i]), 1);
  mPanel->intervalsTableView()->selectRow(1);
  mPosts.clear();
  mPanel->deleteIntervalMarking();
  EXPECT_EQ(Posts(cGaugeIntervalMarkingCountChanged), 1);
  ASSERT_EQ(Group()->Children().size(), 2u);
  EXPECT_EQ(Group()->Children().back(), inner);
  EXPECT_EQ(std::vector<std::shared_ptr<hud::Component_t>>(inner->Children().begin(), inner->Children().end()),
            (std::vector<std::shared_ptr<hud::Component_t>>{before[0], before[2], before[3]}));
}

TEST_F(IntervalElementPanelTest, RowIconAndDeleteButtonFollowTheRowState) {
  MakePanel();
  mPanel->view()->show();
  mPanel->updateViewIsExpanded(false);
  EXPECT_EQ(mPanel->iconName(), L"Icn_Interval_Dark.pdf");
  EXPECT_TRUE(mPanel->deleteButton()->isHidden());
  mPanel->updateViewIsExpanded(true);
  EXPECT_EQ(mPanel->iconName(), L"Icn_Interval.pdf");
  // The icon is the vector drawing of that base name.
  EXPECT_FALSE(mPanel->viewImage()->pixmap().isNull());
  EXPECT_FALSE(mPanel->deleteButton()->isHidden());
  EXPECT_EQ(mPanel->viewLabel()->text(), Crl("interval_markings"));
}

// ---- Common style ----

TEST_F(IntervalElementPanelTest, DifferingFontsGiveAnEmptyFamilyAndAChoiceSetsAll) {
  mMarkings[0]->FontFamily(L"serif");
  mMarkings[1]->FontFamily(L"sans-serif");
  mMarkings[2]->FontFamily(L"serif");
  MakePanel();
  EXPECT_EQ(mPanel->groupDummyTextComponent()->FontFamily(), L"");
  QComboBox* fonts = mPanel->fontPopUpButton();
  Choose(fonts, fonts->findData("serif"));
  for (const auto& marking : mMarkings) EXPECT_EQ(marking->FontFamily(), L"serif");
  mPanel->syncWithComponent();
  EXPECT_EQ(mPanel->groupDummyTextComponent()->FontFamily(), L"serif");
  EXPECT_EQ(fonts->currentData().toString(), "serif");

  // A font changed in the popover so that the fonts differ: the group pop-up keeps "serif".
  mPanel->intervalsTableView()->selectRow(1);
  mPanel->editPopoverButtonClicked();
  ASSERT_NE(mPanel->popoverTextElementControl(), nullptr);
  EXPECT_TRUE(mPanel->intervalPopover().isShown());
  QComboBox* popoverFonts = mPanel->popoverFontPopUpButton();
  Choose(popoverFonts, popoverFonts->findData("monospace"));
  EXPECT_EQ(mMarkings[1]->FontFamily(), L"monospace");
  EXPECT_EQ(mMarkings[0]->FontFamily(), L"serif");
  EXPECT_EQ(mPanel->groupDummyTextComponent()->FontFamily(), L"");
  EXPECT_EQ(fonts->currentData().toString(), "serif");
  mPanel->intervalPopover().close();
}

TEST_F(IntervalElementPanelTest, ThePopoversControlsFitItsContentWithoutOverlapping) {
  MakePanel();
  mPanel->intervalsTableView()->selectRow(1);
  mPanel->editPopoverButtonClicked();
  ASSERT_TRUE(mPanel->intervalPopover().isShown());
  QWidget* content = mPanel->intervalPopover().contentView();
  ASSERT_NE(content, nullptr);
  QApplication::processEvents();
  std::vector<QWidget*> shown;
  for (QWidget* child : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isVisible()) shown.push_back(child);
  }
  ASSERT_GT(shown.size(), 10u);
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_TRUE(content->rect().contains(shown[i]->geometry())) << shown[i]->metaObject()->className();
    for (size_t j = i + 1; j < shown.size(); ++j) {
      EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
          << shown[i]->metaObject()->className() << " and " << shown[j]->metaObject()->className();
    }
  }
  // The colour-mode and font pop-ups are as wide as their longest items need ("Automatic
  // Foreground", the longest font name), measured on pop-ups of the same items made afresh;
  // once they are shown the content asks for no more than the popover gives it.
  for (QComboBox* popUp : {mPanel->popoverColorModePopUpButton(), mPanel->popoverFontPopUpButton()}) {
    ASSERT_GT(popUp->count(), 1);
    QComboBox fresh;
    fresh.setFont(popUp->font());
    fresh.setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (int i = 0; i < popUp->count(); ++i) fresh.addItem(popUp->itemText(i));
    EXPECT_GE(popUp->width(), fresh.sizeHint().width()) << popUp->itemText(0).toStdString();
  }
  EXPECT_LE(content->sizeHint().width(), content->width());
  EXPECT_LE(content->sizeHint().height(), content->height());
  mPanel->intervalPopover().close();
}

TEST_F(IntervalElementPanelTest, DifferingSizesShowAnEmptyBoxAndAChoiceSetsAll) {
  mMarkings[1]->FontSize(14);
  MakePanel();
  EXPECT_EQ(mPanel->fontSizeComboBox()->currentText(), "");
  // Return in the empty box chooses no size: every marking keeps its own.
  QTest::keyClick(mPanel->fontSizeComboBox()->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(mMarkings[0]->FontSize(), 12.0);
  EXPECT_EQ(mMarkings[1]->FontSize(), 14.0);
  EXPECT_EQ(Posts(cGaugeValuesDidChangeNotification), 0);
  Choose(mPanel->fontSizeComboBox(), mPanel->fontSizeComboBox()->findText("16"));
  for (const auto& marking : mMarkings) EXPECT_EQ(marking->FontSize(), 16.0);
  EXPECT_EQ(Posts(cGaugeValuesDidChangeNotification), 1);
}

TEST_F(IntervalElementPanelTest, OneStyleWithTwoColoursShowsNoStyleAndAChoiceGivesOneColour) {
  using Style_t = hud::Component_t::ColorStyle_t;
  for (const auto& marking : mMarkings) marking->ColorStyle(Style_t::custom);
  mMarkings[0]->CustomColor(base::graphics::Color_t(255, 0, 0, 255));
  mMarkings[1]->CustomColor(base::graphics::Color_t(0, 255, 0, 255));
  mMarkings[2]->CustomColor(base::graphics::Color_t(0, 255, 0, 255));
  std::vector<std::pair<std::string, bool>> announced;
  MakePanel();
  mPanel->setKeyObserver([&](const std::string& key, bool did) { announced.emplace_back(key, did); });
  EXPECT_EQ(mPanel->colorModePopUpButton()->currentIndex(), -1);
  EXPECT_FALSE(mPanel->isCustomColorMode());

  const QString accent = QString::fromStdWString(
      hud::Component_t::ColorStyleToLocalizedStringMap().at(Style_t::accent));
  Choose(mPanel->colorModePopUpButton(), mPanel->colorModePopUpButton()->findText(accent));
  const auto color = mPanel->groupDummyTextComponent()->Color();
  for (const auto& marking : mMarkings) {
    EXPECT_EQ(marking->ColorStyle(), Style_t::accent);
    EXPECT_EQ(marking->Color().ARGB(), color.ARGB());
    // Every colour of the marking is the same one: switching styles shows no other.
    for (const Style_t style : {Style_t::background, Style_t::accent2, Style_t::autoForeground, Style_t::custom}) {
      marking->ColorStyle(style);
      EXPECT_EQ(marking->Color().ARGB(), color.ARGB());
    }
  }
  EXPECT_EQ(announced, (std::vector<std::pair<std::string, bool>>{{"isCustomColorMode", false},
                                                                   {"isCustomColorMode", true},
                                                                   {"isPopoverCustomColorMode", false},
                                                                   {"isPopoverCustomColorMode", true}}));
  // "custom" makes the observable property true.
  Choose(mPanel->colorModePopUpButton(), mPanel->colorModePopUpButton()->findText(Crl("custom")));
  EXPECT_TRUE(mPanel->isCustomColorMode());
}

// The group's colour well is in use only in the custom colour mode; there its colour
// reaches every marking.
TEST_F(IntervalElementPanelTest, TheGroupColourWellFollowsTheCustomMode) {
  using Style_t = hud::Component_t::ColorStyle_t;
  for (const auto& marking : mMarkings) marking->ColorStyle(Style_t::custom);
  mMarkings[0]->CustomColor(base::graphics::Color_t(255, 0, 0, 255));
  mMarkings[1]->CustomColor(base::graphics::Color_t(0, 255, 0, 255));
  mMarkings[2]->CustomColor(base::graphics::Color_t(0, 255, 0, 255));
  MakePanel();
  ASSERT_FALSE(mPanel->isCustomColorMode());
  EXPECT_FALSE(mPanel->colorWell()->isEnabled());
  Choose(mPanel->colorModePopUpButton(), mPanel->colorModePopUpButton()->findText(Crl("custom")));
  ASSERT_TRUE(mPanel->colorWell()->isEnabled());
  mPanel->colorWell()->chooseColor(QColor(0, 0, 255));
  for (const auto& marking : mMarkings) {
    EXPECT_EQ(marking->ColorStyle(), Style_t::custom);
    EXPECT_EQ(marking->Color().ARGB(), base::graphics::Color_t(0, 0, 255, 255).ARGB());
  }
  // A refresh with one common custom colour keeps the well in use; another style does not.
  mPanel->syncWithComponent();
  EXPECT_TRUE(mPanel->colorWell()->isEnabled());
  for (const auto& marking : mMarkings) marking->ColorStyle(Style_t::accent);
  mPanel->syncWithComponent();
  EXPECT_FALSE(mPanel->colorWell()->isEnabled());
}

// Markings of one style and one colour: the group shows both, and choosing the style shown
// again gives every marking that same colour back.
TEST_F(IntervalElementPanelTest, ChoosingTheCommonStyleAgainKeepsTheCommonColour) {
  using Style_t = hud::Component_t::ColorStyle_t;
  const base::graphics::Color_t green(10, 200, 30, 255);
  for (const auto& marking : mMarkings) {
    marking->ColorStyle(Style_t::accent);
    marking->AccentColor(green);
  }
  MakePanel();
  const QString accent = QString::fromStdWString(hud::Component_t::ColorStyleToLocalizedStringMap().at(Style_t::accent));
  ASSERT_EQ(mPanel->colorModePopUpButton()->currentText(), accent);
  EXPECT_EQ(mPanel->colorWell()->color(), QColor(10, 200, 30));
  Choose(mPanel->colorModePopUpButton(), mPanel->colorModePopUpButton()->currentIndex());
  for (const auto& marking : mMarkings) {
    EXPECT_EQ(marking->ColorStyle(), Style_t::accent);
    EXPECT_EQ(marking->Color().ARGB(), green.ARGB());
  }
}

TEST_F(IntervalElementPanelTest, TransparencyZeroShowsTheSliderAtZeroAndAnEmptyField) {
  for (const auto& marking : mMarkings) marking->Transparency(0);
  MakePanel();
  EXPECT_EQ(mPanel->transparencySlider()->value(), 0);
  EXPECT_EQ(mPanel->transparencyTextField()->text(), "");
  // The slider moved by the user reaches every marking.
  mPanel->transparencySlider()->setValue(40);
  mPanel->setTransparency();
  for (const auto& marking : mMarkings) EXPECT_NEAR(marking->Transparency(), 0.4, 1e-6);
  // A click beside the handle: the value it moved to.
  mPanel->transparencySlider()->setPageStep(10);
  mPanel->transparencySlider()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  for (const auto& marking : mMarkings) EXPECT_NEAR(marking->Transparency(), 0.5, 1e-6);
  // So does a typed value.
  QLineEdit* field = mPanel->transparencyTextField();
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, "25");
  for (const auto& marking : mMarkings) EXPECT_NEAR(marking->Transparency(), 0.25, 1e-6);
}

// While the markings' transparencies differ the field is empty, so a first keystroke that is
// no transparency has nothing to fall back on: it leaves every marking its own.
TEST_F(IntervalElementPanelTest, ARefusedTransparencyKeepsDifferingTransparencies) {
  mMarkings[0]->Transparency(0.2);
  mMarkings[1]->Transparency(0.5);
  mMarkings[2]->Transparency(0);
  MakePanel();
  QLineEdit* field = mPanel->transparencyTextField();
  ASSERT_EQ(field->text(), "");
  field->setFocus();
  mPanel->groupTextElementControl()->controlTextDidBeginEditing(field);
  QTest::keyClick(field, Qt::Key_Minus);
  EXPECT_NEAR(mMarkings[0]->Transparency(), 0.2, 1e-9);
  EXPECT_NEAR(mMarkings[1]->Transparency(), 0.5, 1e-9);
  EXPECT_EQ(field->text(), "");
  // A transparency typed then reaches them all.
  QTest::keyClicks(field, "3");
  for (const auto& marking : mMarkings) EXPECT_NEAR(marking->Transparency(), 0.03, 1e-6);
}

// A font the markings share that this computer lacks is listed and shown, as a text's own is.
TEST_F(IntervalElementPanelTest, TheMarkingsCommonFontIsShownWhenItIsNotInstalled) {
  for (const auto& marking : mMarkings) marking->FontFamily(L"NoSuchFontOnThisComputer");
  MakePanel();
  EXPECT_EQ(mPanel->groupDummyTextComponent()->FontFamily(), L"NoSuchFontOnThisComputer");
  EXPECT_EQ(mPanel->fontPopUpButton()->currentData().toString(), "NoSuchFontOnThisComputer");
}

TEST_F(IntervalElementPanelTest, ATypeReachesEveryMarkingAndIsNotAdoptedAfterARebuild) {
  MakePanel();
  QComboBox* types = mPanel->typePopUpButton();
  ASSERT_GE(types->count(), 2);
  Choose(types, 1);
  const auto type = hud::ValueData_t::TypeFromLocalizedTitle(types->itemText(1).toStdWString());
  ASSERT_NE(type, hud::ValueDataType_t::none);
  for (const auto& marking : mMarkings) EXPECT_EQ(marking->ValueDataType(), type);
  // A new panel (the rebuilt list) shows the entry for no type again.
  MakePanel();
  EXPECT_EQ(mPanel->typePopUpButton()->currentText(), Crl("use_gauge_settings"));
}

TEST_F(IntervalElementPanelTest, AGroupWithoutMarkingsKeepsTheMarkers) {
  MakePanel();
  for (int i = 0; i < 3; ++i) Group()->DeleteComponent(1);
  mMarkings.clear();
  mPanel->syncWithComponent();
  const auto& dummy = *mPanel->groupDummyTextComponent();
  EXPECT_EQ(dummy.FontFamily(), L"");
  EXPECT_EQ(dummy.FontSize(), 0.0);
  EXPECT_EQ(static_cast<int>(dummy.HorizontalAlignment()), 3);
  EXPECT_EQ(static_cast<int>(dummy.VerticalAlignment()), 3);
  EXPECT_EQ(static_cast<int>(dummy.ColorStyle()), 6);
  EXPECT_EQ(dummy.Transparency(), -1.0);
  EXPECT_EQ(mPanel->fontSizeComboBox()->currentText(), "");
  EXPECT_EQ(mPanel->colorModePopUpButton()->currentIndex(), -1);
}

TEST_F(IntervalElementPanelTest, GroupStyleActionsDoNothingOnceTheGroupIsGone) {
  MakePanel();
  mPanel->fontSizeComboBox()->setEditText("30");
  mPreview.loadFile(std::nullopt);
  mMarkings.clear();
  mPanel->setFontSize();
  mPanel->setMinValue();
  EXPECT_NE(mPanel->groupDummyTextComponent()->FontSize(), 30.0);
  EXPECT_TRUE(mPosts.empty());
}

}  // namespace dw_interval_element_panel_test
