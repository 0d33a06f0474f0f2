// The text element panel and its custom text control: the text mode, the parts of an
// automatic text, typed custom text, the observable properties and the row's look.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BASE_String.h"
#include "DW_CustomTextElementControl.h"
#include "DW_ElementPanelFactory.h"
#include "DW_Notifications.h"
#include "DW_RecordingDelegate.h"
#include "DW_RenderView.h"
#include "DW_TextElementViewController.h"
#include "DW_UiTestSupport.h"
#include "HUD_EditableWidget.h"
#include "HUD_GroupComponent.h"
#include "HUD_TextComponent.h"
#include "HUD_ValueData.h"
#include "NOTIFICATION_Center.h"
#include "TLX_TestFolder.h"

namespace dw_text_element_panel_test {

using Kind_t = hud::TextComponent_t::AutoTextType_t;

// The tests compare with the texts of the "crl" table, so they hold no literal wording for titles
// and modes. The file and line handed on are those of this helper, not of the test that calls it.
QString Crl(const char* key) { return QString::fromStdString(base::string::Resource("crl", key, __FILE__, __LINE__)); }

// Texts of kinds 0, 5 and 6, a custom text and an interval marking, in this order.
const char* const cGauge = R"({
  "frame": {"x": 0, "y": 0, "width": 300, "height": 120},
  "supportedTypes": ["speed"],
  "components": [
    {"type": "text", "auxiliaryType": "speed", "frame": {"x": 10, "y": 10, "width": 80, "height": 30}, "autoTextType": "value", "fontSize": 20},
    {"type": "text", "auxiliaryType": "speed", "frame": {"x": 10, "y": 40, "width": 80, "height": 30}, "autoTextType": "valueAndUnit", "fontSize": 20},
    {"type": "text", "auxiliaryType": "speed", "frame": {"x": 10, "y": 70, "width": 80, "height": 30}, "autoTextType": "labelValueUnit", "fontSize": 20},
    {"type": "text", "frame": {"x": 150, "y": 10, "width": 80, "height": 30}, "textValue": "Hello", "fontSize": 20},
    {"type": "text", "frame": {"x": 150, "y": 40, "width": 80, "height": 30}, "autoTextType": "intervalMarking", "fontSize": 20}
  ]
})";

// One gauge of five texts is loaded for each test, and a panel is made over one text at a time.
// mTexts shares ownership of the components, so a test can read a component directly after driving
// it through the panel's widgets.
class TextElementPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mDelegate.preview = &mPreview;
    mPreview.loadFile(dw_test::WriteFile((mFolder.Path() / "g.cwg").string(), cGauge));
    ASSERT_NE(mPreview.getWidget(), nullptr);
    // A speed with label and unit, so that every part of an automatic text shows.
    hud::ValueData_t speed;
    speed.value = 12.0;
    speed.maximum = 100.0;
    speed.unit = L"km/h";
    speed.label = L"Speed";
    speed.separator = L" ";
    hud::ValueDataMap_t values;
    values[hud::ValueDataType_t::speed] = speed;
    // The children come in the order of the JSON, so an index into mTexts names a fixed kind of
    // text, for example 1 for valueAndUnit and 3 for the custom "Hello". A child that is no text
    // would give a null pointer and stop the setup here.
    for (const auto& child : mPreview.getWidget()->Group().Children()) {
      mTexts.push_back(std::dynamic_pointer_cast<hud::TextComponent_t>(child));
      ASSERT_NE(mTexts.back(), nullptr);
      mTexts.back()->ValueDataMap(values);
    }
    ASSERT_EQ(mTexts.size(), 5u);
    // Posts are expected from the panel's custom text control and nothing else. The title is read
    // inside the callback, so mTitles shows what the label held at the moment of each post; a
    // label refreshed only afterwards would leave the previous title here.
    notification::DefaultCenter().AddObserver(cGaugeValuesDidChangeNotification, this, [this](const auto& info) {
      EXPECT_EQ(info->Sender(), mPanel ? mPanel->customTextElement() : nullptr);
      ++mPosts;
      if (mPanel) mTitles.push_back(mPanel->viewLabel()->text());
    });
  }
  // The observer goes first because it captures this and reads mPanel. The panel is then destroyed
  // while the preview and the texts still exist.
  void TearDown() override {
    notification::DefaultCenter().RemoveObserver(this);
    mPanel.reset();
  }

  // The new panel is built before the old one is destroyed, and the counters are cleared last, so
  // nothing posted during construction counts. A reference from an earlier call dangles after the
  // next one; use mPanel or the newest reference.
  TextElementViewController& Make(size_t which) {
    mPanel = std::make_unique<TextElementViewController>(mTexts.at(which), static_cast<long>(which));
    mPosts = 0;
    mTitles.clear();
    return *mPanel;
  }
  // Setting the index from code does not emit activated, which Qt sends for a user's choice, so it
  // is emitted by hand. A failed ASSERT leaves only this helper and the test goes on.
  void ChooseMode(const char* key) {
    QComboBox* box = mPanel->modePopUpButton();
    const int index = box->findText(Crl(key));
    ASSERT_GE(index, 0);
    box->setCurrentIndex(index);
    emit box->activated(index);
  }
  // An empty AutoTextType means a custom text. It is tested first because value() on an empty
  // optional throws.
  static bool Kind(const hud::TextComponent_t& text, Kind_t kind) {
    return text.AutoTextType() && text.AutoTextType().value() == kind;
  }

  tlx::test::TempFolder_t mFolder;
  dw_test::RecordingDelegate_t mDelegate;
  RenderView mPreview;
  std::vector<std::shared_ptr<hud::TextComponent_t>> mTexts;
  std::unique_ptr<TextElementViewController> mPanel;
  int mPosts = 0;
  std::vector<QString> mTitles;
};

TEST_F(TextElementPanelTest, ShowsTheKindInTheBoxesAndTheMode) {
  // Each row gives the index of the text, the expected state of the three boxes and the mode. Row
  // 3 is custom and still has the value box checked, so the boxes alone do not tell the mode.
  struct Case_t {
    size_t which;
    bool label, value, unit, automatic;
  } const cases[] = {
      {0, false, true, false, true}, {1, false, true, true, true}, {2, true, true, true, true},
      {3, false, true, false, false}, {4, false, true, false, true},  // the marking shows the value
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.which);
    TextElementViewController& panel = Make(c.which);
    EXPECT_EQ(panel.labelCheckBox()->isChecked(), c.label);
    EXPECT_EQ(panel.valueCheckBox()->isChecked(), c.value);
    EXPECT_EQ(panel.unitCheckBox()->isChecked(), c.unit);
    EXPECT_EQ(panel.isAutoMode(), c.automatic);
    EXPECT_EQ(panel.viewLabel()->text(),
              Crl("text_xyz").replace("{0}", QString::fromStdWString(mTexts[c.which]->TextValue())));
  }
  // After the loop mPanel belongs to text 4, the interval marking: an automatic text leaves the
  // custom field empty, although the title shows its text.
  EXPECT_EQ(mPanel->customTextElement()->textValue()->text(), QString());
  Make(3);
  EXPECT_EQ(mPanel->textValue()->text(), "Hello");
}

TEST_F(TextElementPanelTest, TheLastBoxCannotBeUncheckedAndOtherBoxesChangeTheKind) {
  TextElementViewController& only = Make(0);
  // The click would leave no part checked, so the box has to be checked again afterwards, with the
  // kind unchanged and nothing posted.
  only.valueCheckBox()->click();
  EXPECT_TRUE(only.valueCheckBox()->isChecked());
  EXPECT_TRUE(Kind(*mTexts[0], Kind_t::value));
  EXPECT_EQ(mPosts, 0);

  TextElementViewController& both = Make(1);
  const std::wstring withUnit = mTexts[1]->TextValue();
  // Without this check the comparison of texts 0 and 1 below could pass with both empty. Both show
  // the same speed of 12, so without its unit text 1 must read exactly like text 0.
  ASSERT_FALSE(mTexts[0]->TextValue().empty());
  both.unitCheckBox()->click();
  EXPECT_TRUE(Kind(*mTexts[1], Kind_t::value));
  EXPECT_EQ(mPosts, 1);
  EXPECT_NE(mTexts[1]->TextValue(), withUnit);
  EXPECT_EQ(mTexts[1]->TextValue(), mTexts[0]->TextValue());
  both.labelCheckBox()->click();
  EXPECT_TRUE(Kind(*mTexts[1], Kind_t::labelAndValue));
  EXPECT_EQ(mPosts, 2);
}

TEST_F(TextElementPanelTest, TheModeSwitchesBetweenAutomaticAndCustom) {
  // Kind 6 to custom with an empty field: an empty text.
  Make(2);
  // The new text is taken from the custom field, which is empty for an automatic text, so the old
  // label, value and unit are not carried over.
  ChooseMode("custom");
  EXPECT_FALSE(mTexts[2]->AutoTextType());
  EXPECT_EQ(mTexts[2]->TextValue(), L"");
  EXPECT_EQ(mPosts, 1);
  EXPECT_TRUE(mPanel->valueCheckBox()->isChecked());
  EXPECT_FALSE(mPanel->labelCheckBox()->isChecked());

  // Custom to custom: nothing.
  Make(3);
  ChooseMode("custom");
  EXPECT_FALSE(mTexts[3]->AutoTextType());
  EXPECT_EQ(mTexts[3]->TextValue(), L"Hello");
  EXPECT_EQ(mPosts, 0);

  // Custom to automatic: the value alone.
  ChooseMode("auto");
  EXPECT_TRUE(Kind(*mTexts[3], Kind_t::value));
  EXPECT_EQ(mPosts, 1);
  EXPECT_TRUE(mPanel->isAutoMode());
}

// The parts of an automatic text are chosen only in the automatic mode and the custom text
// is typed only in the custom mode: a box clicked for a custom text would make it automatic
// while the mode still says custom.
TEST_F(TextElementPanelTest, TheBoxesServeTheAutomaticModeAndTheFieldTheCustomMode) {
  TextElementViewController& panel = Make(3);
  const auto expectMode = [&](bool automatic) {
    EXPECT_EQ(panel.isAutoMode(), automatic);
    for (QCheckBox* box : {panel.labelCheckBox(), panel.valueCheckBox(), panel.unitCheckBox()})
      EXPECT_EQ(box->isEnabled(), automatic);
    EXPECT_EQ(panel.textValue()->isEnabled(), !automatic);
  };
  expectMode(false);
  // A disabled button ignores click(), so neither the kind nor the text may change and the post
  // count stays 0.
  panel.unitCheckBox()->click();
  EXPECT_FALSE(mTexts[3]->AutoTextType());
  EXPECT_EQ(mTexts[3]->TextValue(), L"Hello");
  EXPECT_EQ(mPosts, 0);

  ChooseMode("auto");
  expectMode(true);
  // The switch from custom to automatic left the value alone, so adding the unit gives
  // valueAndUnit.
  panel.unitCheckBox()->click();
  EXPECT_TRUE(Kind(*mTexts[3], Kind_t::valueAndUnit));
  ChooseMode("custom");
  expectMode(false);
  // A panel opened on an automatic text starts in the automatic mode.
  Make(1);
  // Make(1) has destroyed the panel that the local reference and expectMode use, so these checks
  // go through mPanel.
  EXPECT_TRUE(mPanel->labelCheckBox()->isEnabled());
  EXPECT_FALSE(mPanel->textValue()->isEnabled());
}

TEST_F(TextElementPanelTest, EveryKeystrokeOfTheCustomTextIsAppliedAndTitled) {
  TextElementViewController& panel = Make(3);
  panel.textValue()->setFocus();
  // Moves the insertion point behind "Hello" and drops any selection, so the keys append and do
  // not replace the text.
  panel.textValue()->end(false);
  QTest::keyClicks(panel.textValue(), "xyz");
  EXPECT_EQ(mPosts, 3);
  EXPECT_EQ(mTexts[3]->TextValue(), L"Helloxyz");
  const QString title = Crl("text_xyz");
  EXPECT_EQ(mTitles, (std::vector<QString>{QString(title).replace("{0}", "Hellox"),
                                           QString(title).replace("{0}", "Helloxy"),
                                           QString(title).replace("{0}", "Helloxyz")}));
}

// The refresh after each keystroke leaves the field's insertion point where the user put it.
TEST_F(TextElementPanelTest, CustomTextTypedInTheMiddleStaysWhereItWasTyped) {
  TextElementViewController& panel = Make(3);
  panel.textValue()->setFocus();
  // Traced: "H|ello" becomes "Ha|ello", then "Hab|ello" with the insertion point at 3. If the
  // refresh after "a" moved it to the end, the result would be "Haellob".
  panel.textValue()->setCursorPosition(1);
  QTest::keyClicks(panel.textValue(), "ab");
  EXPECT_EQ(mTexts[3]->TextValue(), L"Habello");
  EXPECT_EQ(panel.textValue()->text(), "Habello");
  EXPECT_EQ(panel.textValue()->cursorPosition(), 3);
  EXPECT_EQ(mPosts, 2);
}

TEST_F(TextElementPanelTest, ObserversSeeTheModeAndTheColourStyleChange) {
  TextElementViewController& panel = Make(0);
  std::vector<std::pair<std::string, bool>> seen;
  std::vector<bool> values;
  // The observer runs twice for a change, first with false and then with true. It reads the
  // property during each call, so the last entry of values is what an observer sees once the
  // change is made.
  panel.setKeyObserver([&](const std::string& key, bool did) {
    seen.emplace_back(key, did);
    values.push_back(key == "isAutoMode" ? panel.isAutoMode() : panel.isCustomColorMode());
  });
  ASSERT_TRUE(panel.isAutoMode());
  ChooseMode("custom");
  // The whole list is compared, so a second pair or a report for the colour property would fail
  // too.
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{{"isAutoMode", false}, {"isAutoMode", true}}));
  EXPECT_FALSE(values.back());

  // Only seen is cleared; values keeps growing, and back() is still the newest reading.
  seen.clear();
  QComboBox* colors = panel.colorModePopUpButton();
  const int custom = colors->findText(Crl("custom"));
  ASSERT_GE(custom, 0) << "the colour styles must hold the text of \"custom\"";
  colors->setCurrentIndex(custom);
  emit colors->activated(custom);
  EXPECT_EQ(seen,
            (std::vector<std::pair<std::string, bool>>{{"isCustomColorMode", false}, {"isCustomColorMode", true}}));
  EXPECT_TRUE(values.back());
  EXPECT_TRUE(panel.isCustomColorMode());

  // A translation whose colour-style title differs from the "crl" text is not custom.
  colors->setItemText(custom, "Eigene Farbe");
  // No activation follows the renaming: the property is worked out from the title of the chosen
  // item when it is read.
  EXPECT_FALSE(panel.isCustomColorMode());
}

TEST_F(TextElementPanelTest, CollapsingShowsTheDarkIconAndHidesTheDeleteButton) {
  TextElementViewController& panel = Make(0);
  panel.updateViewIsExpanded(false);
  EXPECT_EQ(panel.iconName(), L"Icn_Text_Dark.pdf");
  // The panel is not shown in this test, so isVisible() would be false in both states; isHidden()
  // tells whether the button itself was hidden.
  EXPECT_TRUE(panel.deleteButton()->isHidden());
  // The copy stays valid when the label gets another pixmap. It must not be null, or the
  // comparison after expanding would prove nothing.
  const QImage dark = panel.viewImage()->pixmap().toImage();
  ASSERT_FALSE(dark.isNull());
  panel.updateViewIsExpanded(true);
  EXPECT_EQ(panel.iconName(), L"Icn_Text.pdf");
  EXPECT_FALSE(panel.deleteButton()->isHidden());
  EXPECT_NE(panel.viewImage()->pixmap().toImage(), dark);
  QTest::mouseClick(panel.deleteButton(), Qt::LeftButton);
  EXPECT_EQ(mDelegate.table.deletions, 1);
}

TEST_F(TextElementPanelTest, RefreshesWhenThePreviewsValuesChangeAndDropsAGoneComponent) {
  TextElementViewController& panel = Make(3);
  // The component is changed behind the panel's back, so the field can show "Outside" only through
  // the refresh that the preview's notification sets off.
  mTexts[3]->TextValue(L"Outside");
  notification::DefaultCenter().PostNotification(cRenderViewSimulatorDidChangeNotification,
                                                 std::make_shared<notification::Info_t>(&mPreview));
  EXPECT_EQ(panel.textValue()->text(), "Outside");
  // The factory makes this panel for a text.
  auto made = app::MakeTextElementPanel(mTexts[0], 0);
  EXPECT_NE(dynamic_cast<TextElementViewController*>(made.get()), nullptr);
  made.reset();
  // A component gone from the gauge: edits do nothing.
  std::weak_ptr<hud::TextComponent_t> weak;
  {
    // A copy that the gauge does not hold: when the block ends its last owner is gone, provided
    // the panel keeps only the weak pointer. The panel is built while the copy still lives, so it
    // starts with a real component.
    auto lone = std::make_shared<hud::TextComponent_t>(*mTexts[1]);
    weak = lone;
    mPanel = std::make_unique<TextElementViewController>(weak, 9);
  }
  // This panel was not made through Make, so the counter is reset by hand. For a living
  // valueAndUnit text the click on the unit box would post once.
  mPosts = 0;
  mPanel->unitCheckBox()->click();
  ChooseMode("custom");
  QTest::keyClicks(mPanel->textValue(), "a");
  EXPECT_EQ(mPosts, 0);
}

}  // namespace dw_text_element_panel_test
