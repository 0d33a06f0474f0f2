// The text element control: what it shows of a text component and how each control's
// edit reaches the component, typed text included.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <memory>
#include <string>

#include "BASE_String.h"
#include "DW_Controls.h"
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
#include "TLX_TestFolder.h"

namespace dw_text_element_control_test {

QString Crl(const char* key) { return QString::fromStdString(base::string::Resource("crl", key, __FILE__, __LINE__)); }
QString Title(hud::ValueDataType_t type) { return QString::fromStdWString(hud::ValueData_t::TitleStringForType(type)); }
QString StyleText(hud::Component_t::ColorStyle_t style) {
  return QString::fromStdWString(hud::Component_t::ColorStyleToLocalizedStringMap().at(style));
}

class TextElementControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mDelegate.preview = &mPreview;
    mPreview.loadFile(dw_test::WriteFile((mFolder.Path() / "g.cwg").string(), dw_test::cGaugeWithText));
    ASSERT_NE(mPreview.getWidget(), nullptr);
    mComponent = std::dynamic_pointer_cast<hud::TextComponent_t>(mPreview.getWidget()->Group().Children().front());
    ASSERT_NE(mComponent, nullptr);
    notification::DefaultCenter().AddObserver(cGaugeValuesDidChangeNotification, this, [this](const auto& info) {
      EXPECT_EQ(info->Sender(), mControl.get());
      ++mPosts;
    });
  }
  void TearDown() override { notification::DefaultCenter().RemoveObserver(this); }

  // Makes the control over the component as it is now.
  TextElementControl& Make() {
    // Editable before the control is made, as every panel lays out its size box.
    mSize.setEditable(true);
    TextElementControl::Controls_t c;
    c.typeLabel = &mTypeLabel;
    c.typePopUpButton = &mType;
    c.fontLabel = &mFontLabel;
    c.fontPopUpButton = &mFont;
    c.horizontalAlignmentControl = &mHorizontal;
    c.verticalAlignmentControl = &mVertical;
    c.fontSizeComboBox = &mSize;
    c.colorModePopUpButton = &mColorMode;
    c.colorWell = &mWell;
    c.transparencySlider = &mTransparency;
    c.transparencyTextField = &mTransparencyField;
    c.xCoordinate = &mX;
    c.yCoordinate = &mY;
    c.deleteButton = &mDelete;
    c.xStepper = &mXStepper;
    c.yStepper = &mYStepper;
    mControl = std::make_unique<TextElementControl>(mComponent, c);
    mControl->initControls();
    mPosts = 0;
    return *mControl;
  }
  void Choose(QComboBox& box, const QString& title) {
    const int index = box.findText(title);
    ASSERT_GE(index, 0) << title.toStdString();
    box.setCurrentIndex(index);
  }
  void Type(QLineEdit& field, const QString& text) {
    mControl->controlTextDidBeginEditing(&field);
    field.clear();
    QTest::keyClicks(&field, text);
  }

  tlx::test::TempFolder_t mFolder;
  dw_test::RecordingDelegate_t mDelegate;
  RenderView mPreview;
  std::shared_ptr<hud::TextComponent_t> mComponent;
  QLabel mTypeLabel, mFontLabel;
  QComboBox mType, mFont, mSize, mColorMode;
  SegmentedControl mHorizontal{{"L", "C", "R"}};
  SegmentedControl mVertical{{"T", "M", "B"}};
  ColorWell mWell;
  QSlider mTransparency;
  QLineEdit mTransparencyField, mX, mY;
  QPushButton mDelete;
  Stepper mXStepper, mYStepper;
  std::unique_ptr<TextElementControl> mControl;
  int mPosts = 0;
};

TEST_F(TextElementControlTest, ShowsTheComponent) {
  struct Case_t {
    double fontSize;
    double transparency;
    hud::ValueDataType_t type;
    QString sizeText, transparencyText;
    int slider;
    QString typeTitle;
  } const cases[] = {
      {0, 0, hud::ValueDataType_t::none, "", "", 0, Crl("use_gauge_settings")},
      {-3, 0.0001, hud::ValueDataType_t::generic, "", "0", 0, Crl("use_gauge_settings")},
      {14.5, 0.425, hud::ValueDataType_t::speed, "14.5", "42", 42, Title(hud::ValueDataType_t::speed)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fontSize);
    mComponent->FontSize(c.fontSize);
    mComponent->Transparency(c.transparency);
    mComponent->ValueDataType(c.type);
    auto& control = Make();
    EXPECT_EQ(mSize.currentText(), c.sizeText);
    EXPECT_EQ(mTransparencyField.text(), c.transparencyText);
    EXPECT_EQ(mTransparency.value(), c.slider);
    EXPECT_EQ(mType.currentText(), c.typeTitle);
    EXPECT_TRUE(mDelete.isHidden());
    EXPECT_EQ(mTypeLabel.text(), Crl("type"));
    EXPECT_EQ(mX.text(), "20");
    EXPECT_EQ(mY.text(), "10");
    // The anchor may go one component size beyond the gauge (200 x 100) each way.
    EXPECT_EQ(mXStepper.minValue(), -80);
    EXPECT_EQ(mXStepper.maxValue(), 280);
    EXPECT_EQ(mYStepper.minValue(), -30);
    EXPECT_EQ(mYStepper.maxValue(), 130);
    (void)control;
  }
  EXPECT_EQ(mSize.count(), 16);
  EXPECT_EQ(mSize.itemText(15), "72");
}

TEST_F(TextElementControlTest, TypeEntriesStoreTheirKindAndTheGaugesOwnSettingsStoreGeneric) {
  mComponent->ValueDataType(hud::ValueDataType_t::speed);
  Make();
  Choose(mType, Crl("use_gauge_settings"));
  mControl->setType();
  EXPECT_EQ(mComponent->ValueDataType(), hud::ValueDataType_t::generic);
  EXPECT_EQ(mPosts, 1);
  mControl->setType();  // the same again changes nothing
  EXPECT_EQ(mPosts, 1);
  Choose(mType, Title(hud::ValueDataType_t::speed));
  mControl->setType();
  EXPECT_EQ(mComponent->ValueDataType(), hud::ValueDataType_t::speed);
  EXPECT_EQ(mPosts, 2);
}

TEST_F(TextElementControlTest, ColourModesApplyTheGaugesColoursOrTheWells) {
  using Style = hud::Component_t::ColorStyle_t;
  auto& group = mPreview.getWidget()->Group();
  group.AccentColor(base::graphics::Color_t(200, 10, 20, 255));
  mComponent->ColorStyle(Style::background);
  Make();
  EXPECT_EQ(mColorMode.currentText(), StyleText(Style::background));
  EXPECT_EQ(mColorMode.count(), 5);
  // The mode it has already: nothing applied.
  mControl->setColorMode();
  EXPECT_EQ(mPosts, 0);
  Choose(mColorMode, StyleText(Style::accent));
  mControl->setColorMode();
  EXPECT_EQ(mComponent->ColorStyle(), Style::accent);
  EXPECT_EQ(mComponent->Color().ARGB(), base::graphics::Color_t(200, 10, 20, 255).ARGB());
  EXPECT_EQ(mPosts, 1);
  // Custom: red, green, blue and alpha of the well, in that order.
  QColor half(10, 20, 30);
  half.setAlphaF(0.5);
  mWell.setColor(half);
  Choose(mColorMode, StyleText(Style::custom));
  mControl->setColorMode();
  const auto color = mComponent->Color();
  EXPECT_EQ(std::vector<int>({color.r, color.g, color.b, color.a}), std::vector<int>({10, 20, 30, 127}));
  mWell.chooseColor(QColor(1, 2, 3));
  EXPECT_EQ(mComponent->Color().b, 3);
  EXPECT_EQ(mPosts, 3);

  // The gauge's other colours: each mode takes the gauge's colour of its own kind, though
  // the component held another one of that kind.
  using Color = base::graphics::Color_t;
  const Color own(9, 9, 9, 255);
  const struct {
    Style style;
    Color gauge;
  } kinds[] = {{Style::background, Color(1, 200, 3, 255)},
               {Style::accent2, Color(4, 5, 200, 255)},
               {Style::autoForeground, Color(200, 200, 6, 255)}};
  group.BackgroundColor(kinds[0].gauge);
  group.Accent2Color(kinds[1].gauge);
  group.AutoForegroundColor(kinds[2].gauge);
  for (const auto& kind : kinds) {
    SCOPED_TRACE(StyleText(kind.style).toStdString());
    mComponent->BackgroundColor(own);
    mComponent->Accent2Color(own);
    mComponent->AutoForegroundColor(own);
    Choose(mColorMode, StyleText(kind.style));
    mControl->setColorMode();
    EXPECT_EQ(mComponent->ColorStyle(), kind.style);
    EXPECT_EQ(mComponent->Color().ARGB(), kind.gauge.ARGB());
  }
}

TEST_F(TextElementControlTest, ChangingTheAlignmentKeepsTheTextWhereItWas) {
  mComponent->HorizontalAlignment(base::graphics::HorizontalAlignment_t::left);
  mComponent->VerticalAlignment(base::graphics::VerticalAlignment_t::top);
  mComponent->Update();
  Make();
  EXPECT_EQ(mHorizontal.selectedSegment(), 0);
  const auto before = mComponent->SelectionFrame();
  mHorizontal.setSelectedSegment(2);
  mControl->setHorizontalAlignment();
  EXPECT_EQ(mComponent->HorizontalAlignment(), base::graphics::HorizontalAlignment_t::right);
  const auto after = mComponent->SelectionFrame();
  EXPECT_NEAR(after.x, before.x, 0.5);
  EXPECT_NEAR(after.width, before.width, 0.5);
  EXPECT_GT(mComponent->Frame().x, 20 + 10);  // the anchor moved by the text's width
  EXPECT_EQ(mX.text(), QString::number(static_cast<long long>(std::nearbyint(mComponent->Frame().x))));
  EXPECT_EQ(mPosts, 1);
  // The stepper goes on from the new anchor: one step moves the text by one point.
  const int anchor = mX.text().toInt();
  mXStepper.stepUp();
  EXPECT_EQ(mComponent->Frame().x, anchor + 1);
  mVertical.setSelectedSegment(2);
  mControl->setVerticalAlignment();
  const int bottom = mY.text().toInt();
  mYStepper.stepDown();
  EXPECT_EQ(mComponent->Frame().y, bottom - 1);
  mPosts = 0;
  // No segment: centre, and top for the vertical control.
  mHorizontal.setSelectedSegment(-1);
  mControl->setHorizontalAlignment();
  EXPECT_EQ(mComponent->HorizontalAlignment(), base::graphics::HorizontalAlignment_t::center);
  mVertical.setSelectedSegment(-1);
  mControl->setVerticalAlignment();
  EXPECT_EQ(mComponent->VerticalAlignment(), base::graphics::VerticalAlignment_t::top);
  EXPECT_EQ(mPosts, 2);
}

TEST_F(TextElementControlTest, TypedPositionsApplyAtOnceWithinTheSteppersRange) {
  Make();
  Type(mX, "12a");
  EXPECT_EQ(mX.text(), "12");  // "12" was applied; the letter put it back
  EXPECT_EQ(mComponent->Frame().x, 12);
  mX.selectAll();
  QTest::keyClick(&mX, Qt::Key_Backspace);  // emptied: x 0
  EXPECT_EQ(mX.text(), "0");
  EXPECT_EQ(mComponent->Frame().x, 0);
  Type(mX, "281");  // one past the maximum: "28" applied, "281" refused
  EXPECT_EQ(mX.text(), "28");
  EXPECT_EQ(mComponent->Frame().x, 28);
  Type(mX, "280");
  EXPECT_EQ(mComponent->Frame().x, 280);
  EXPECT_EQ(mXStepper.intValue(), 280);
  // A stepper click moves from the field's value.
  mYStepper.stepUp();
  EXPECT_EQ(mY.text(), "11");
  EXPECT_EQ(mComponent->Frame().y, 11);
  EXPECT_GT(mPosts, 4);
}

// A key typed before the end of a position field lands where it is typed.
TEST_F(TextElementControlTest, KeysTypedMidFieldLandWhereTheyAreTyped) {
  Make();
  mX.setText("20");
  mX.setCursorPosition(0);
  QTest::keyClicks(&mX, "1.");
  EXPECT_EQ(mX.text(), "1.20");
  EXPECT_EQ(mComponent->Frame().x, static_cast<double>(1.2f));
}

TEST_F(TextElementControlTest, TypedTransparencyAndFontSize) {
  Make();
  Type(mTransparencyField, "15");
  EXPECT_DOUBLE_EQ(mComponent->Transparency(), static_cast<double>(15 / 100.0f));
  QTest::keyClick(&mTransparencyField, Qt::Key_0);  // "150" puts back "15"
  EXPECT_EQ(mTransparencyField.text(), "15");
  EXPECT_EQ(mTransparency.value(), 15);
  EXPECT_DOUBLE_EQ(mComponent->Transparency(), static_cast<double>(15 / 100.0f));
  mTransparency.setValue(40);
  mControl->setTransparency();
  EXPECT_EQ(mTransparencyField.text(), "40");
  EXPECT_DOUBLE_EQ(mComponent->Transparency(), static_cast<double>(0.4f));
  // A click beside the handle or an arrow key: the slider's new value, not the one before.
  mTransparency.setPageStep(10);
  mTransparency.triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(mTransparency.value(), 50);
  EXPECT_EQ(mTransparencyField.text(), "50");
  EXPECT_DOUBLE_EQ(mComponent->Transparency(), static_cast<double>(0.5f));
  // Dragged: every step applies where the handle is.
  mTransparency.setSliderDown(true);
  mTransparency.setSliderPosition(70);
  EXPECT_EQ(mTransparencyField.text(), "70");
  EXPECT_DOUBLE_EQ(mComponent->Transparency(), static_cast<double>(0.7f));
  mTransparency.setSliderDown(false);

  // The size box: tidied while typing, applied by its action only.
  const double size = mComponent->FontSize();
  mControl->controlTextDidBeginEditing(&mSize);
  mSize.setEditText("");
  mControl->controlTextDidChange(&mSize);
  EXPECT_EQ(mSize.currentText(), "0");
  EXPECT_EQ(mComponent->FontSize(), size);
  mSize.setEditText("33.7");
  mControl->controlTextDidChange(&mSize);
  EXPECT_EQ(mSize.currentText(), "33");
  EXPECT_EQ(mComponent->FontSize(), size);
  mControl->setFontSize();
  EXPECT_DOUBLE_EQ(mComponent->FontSize(), 33);
  mSize.setEditText("x");
  mControl->controlTextDidChange(&mSize);
  EXPECT_EQ(mSize.currentText(), "33");
  // Typed and confirmed with Return: applied, and the list of sizes stays as it was.
  mSize.lineEdit()->selectAll();
  QTest::keyClicks(mSize.lineEdit(), "13");
  QTest::keyClick(mSize.lineEdit(), Qt::Key_Return);
  EXPECT_DOUBLE_EQ(mComponent->FontSize(), 13);
  EXPECT_EQ(mSize.count(), 16);
  EXPECT_EQ(mSize.findText("13"), -1);
  // Typed and left for another control: applied as well, the box never shows a size the
  // text does not have.
  mSize.lineEdit()->selectAll();
  QTest::keyClicks(mSize.lineEdit(), "15");
  QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(mSize.lineEdit(), &left);
  EXPECT_DOUBLE_EQ(mComponent->FontSize(), 15);
  mSize.lineEdit()->selectAll();
  QTest::keyClicks(mSize.lineEdit(), "13");
  QTest::keyClick(mSize.lineEdit(), Qt::Key_Return);
  EXPECT_DOUBLE_EQ(mComponent->FontSize(), 13);
  // Cleared ("0") and confirmed: a size below 1 is refused, the text keeps its size.
  mSize.lineEdit()->selectAll();
  QTest::keyClick(mSize.lineEdit(), Qt::Key_Backspace);
  EXPECT_EQ(mSize.currentText(), "0");
  QTest::keyClick(mSize.lineEdit(), Qt::Key_Return);
  EXPECT_DOUBLE_EQ(mComponent->FontSize(), 13);
  EXPECT_EQ(mSize.currentText(), "13");
}

TEST_F(TextElementControlTest, AFontTheComputerLacksIsListedSortedAndSelected) {
  mComponent->FontFamily(L"mISSING Test Font");
  Make();
  const int index = mFont.findData(QString("mISSING Test Font"));
  ASSERT_GE(index, 0);
  EXPECT_EQ(mFont.currentIndex(), index);
  EXPECT_EQ(mFont.itemText(index), "mISSING Test Font");
  // Below the computer's header, in case-insensitive order of the titles.
  const int header = mFont.findText(Crl("fonts_on_your_computer"));
  ASSERT_GT(index, header);
  for (int i = header + 2; i < mFont.count(); ++i) {
    EXPECT_LE(QString::compare(mFont.itemText(i - 1), mFont.itemText(i), Qt::CaseInsensitive), 0)
        << mFont.itemText(i - 1).toStdString() << " / " << mFont.itemText(i).toStdString();
  }
  // The shareable names head the list.
  EXPECT_EQ(mFont.itemText(0), Crl("shareable_fonts"));
  EXPECT_EQ(mFont.itemData(1).toString(), "serif");
  EXPECT_EQ(mFont.findData(QString("Furore")), 5);
  Choose(mFont, "sans-serif");
  mControl->setFont();
  EXPECT_EQ(mComponent->FontFamily(), L"sans-serif");
  EXPECT_EQ(mPosts, 1);
}

TEST_F(TextElementControlTest, OnceTheComponentIsGoneNothingHappens) {
  Make();
  mPreview.loadFile(dw_test::WriteFile((mFolder.Path() / "h.cwg").string(), dw_test::cEmptyGauge));
  mComponent.reset();
  ASSERT_EQ(mControl->component(), nullptr);
  mX.setText("5");
  Type(mX, "7");
  mControl->setType();
  mControl->setColorMode();
  mControl->setHorizontalAlignment();
  mControl->setFontSize();
  mControl->setTransparency();
  mControl->setX();
  mControl->setCustomColor();
  mControl->syncWithComponent();
  EXPECT_EQ(mPosts, 0);
  EXPECT_EQ(mX.text(), "7");
}

}  // namespace dw_text_element_control_test
