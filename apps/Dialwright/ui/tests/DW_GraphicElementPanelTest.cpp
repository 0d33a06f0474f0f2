// The graphic element panel: transparency and position typed and refused, the steppers'
// ranges, colour styles, choosing another picture and the row following the file on disk.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "BASE_String.h"
#include "DW_Controls.h"
#include "DW_GraphicElementViewController.h"
#include "DW_Notifications.h"
#include "DW_RecordingDelegate.h"
#include "DW_RenderView.h"
#include "DW_UiTestSupport.h"
#include "HUD_EditableWidget.h"
#include "HUD_GroupComponent.h"
#include "HUD_ImageComponent.h"
#include "NOTIFICATION_Center.h"
#include "TLX_TestFolder.h"

namespace dw_graphic_element_panel_test {

// Reads a title from the "crl" string table, so the expectations below compare with the table's
// own text instead of a literal.
QString Crl(const char* key) { return QString::fromStdString(base::string::Resource("crl", key, __FILE__, __LINE__)); }
// Reads a colour style's title from the map. at() throws for a style the map lacks, so a missing
// title fails the test instead of comparing with empty text.
QString Hud(hud::Component_t::ColorStyle_t style) {
  return QString::fromStdWString(hud::Component_t::ColorStyleToLocalizedStringMap().at(style));
}

// A 300 x 120 gauge with one picture, 40 points wide.
const char* const cGauge = R"({
  "frame": {"x": 0, "y": 0, "width": 300, "height": 120},
  "accentColor": {"red": 10, "green": 200, "blue": 30, "alpha": 255},
  "components": [
    {"type": "image", "frame": {"x": 20, "y": 10, "width": 40, "height": 30}, "imagePath": "images/pic.png"}
  ]
})";

// Gives the panel the gauge file's path and records each request to open a picture as
// "openGraphics:" plus the path, so a test can read both the call and its argument. gauge stays
// unset until SetUp fills it.
class Delegate_t : public dw_test::RecordingDelegate_t {
 public:
  std::optional<std::string> currentFileUrl() const override { return gauge; }
  void openGraphicsEditorWithFileUrl(const std::string& path) override { calls.push_back("openGraphics:" + path); }
  std::optional<std::string> gauge;
};

// Writes a valid 8 x 8 picture. The folder must exist already, since saving does not create it. A
// failed ASSERT here leaves only this helper; the calling test runs on with the failure recorded.
void WritePng(const std::filesystem::path& path, Qt::GlobalColor color) {
  QImage image(8, 8, QImage::Format_ARGB32);
  image.fill(color);
  ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
}

// Loads a real gauge from a temporary folder and opens the panel on its only picture. The tests
// drive the panel's controls, then check the component, the shown text and the number of
// notifications together.
class GraphicElementPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(mFolder.Path() / "images");
    WritePng(mFolder.Path() / "images" / "pic.png", Qt::red);
    mDelegate.preview = &mPreview;
    mDelegate.gauge = (mFolder.Path() / "g.cwg").string();
    mPreview.loadFile(dw_test::WriteFile(*mDelegate.gauge, cGauge));
    ASSERT_NE(mPreview.getWidget(), nullptr);
    mImage = std::dynamic_pointer_cast<hud::ImageComponent_t>(mPreview.getWidget()->Group().Children().front());
    ASSERT_NE(mImage, nullptr);
    // The observers are in place before the panel exists. While its constructor runs mPanel is
    // still null, so a notification it sent in its own name would fail the sender check.
    for (const char* name : {cGaugeValuesDidChangeNotification, cGaugeImagePathDidChangeNotification}) {
      notification::DefaultCenter().AddObserver(name, this, [this, name](const auto& info) {
        EXPECT_EQ(info->Sender(), mPanel.get());
        ++mPosts[std::string(name)];
      });
    }
    mPanel = std::make_unique<GraphicElementViewController>(mImage, 0);
  }
  // The observer goes first: reset() empties mPanel before the panel is destroyed, so a
  // notification sent during destruction would otherwise fail the sender check.
  void TearDown() override {
    notification::DefaultCenter().RemoveObserver(this);
    mPanel.reset();
  }
  // setText() does not emit textEdited, so the editing callbacks are called by hand. The begin
  // call must come before the new text, because the text held at that moment is what a refused
  // entry falls back to.
  void Type(QLineEdit* field, const QString& text) {
    mPanel->controlTextDidBeginEditing(field);
    field->setText(text);
    mPanel->controlTextDidChange(field);
  }
  // setCurrentIndex() alone does not emit activated, the signal of a user's choice, so it is
  // emitted here. An entry that is not found gives index -1 and stops at the assertion.
  void ChooseStyle(hud::Component_t::ColorStyle_t style) {
    QComboBox* box = mPanel->colorModePopUpButton();
    const int index = box->findText(Hud(style));
    ASSERT_GE(index, 0);
    box->setCurrentIndex(index);
    emit box->activated(index);
  }
  // operator[] adds a zero for a name not posted yet, so asking about a silent notification gives
  // 0.
  int Posts(const char* name) { return mPosts[name]; }

  tlx::test::TempFolder_t mFolder;
  Delegate_t mDelegate;
  RenderView mPreview;
  std::shared_ptr<hud::ImageComponent_t> mImage;
  std::unique_ptr<GraphicElementViewController> mPanel;
  std::map<std::string, int> mPosts;
};

TEST_F(GraphicElementPanelTest, TransparencyIsTypedInPercentAndRefusedOutsideTheRange) {
  Type(mPanel->transparencyTextField(), "57");
  // The division is done in float and then widened. The nearest float to 0.57 is about 0.56999999,
  // so an exact comparison with the double 0.57 would fail.
  EXPECT_EQ(mImage->Transparency(), static_cast<double>(57.0f / 100.0f));
  EXPECT_EQ(Posts(cGaugeValuesDidChangeNotification), 1);
  mPanel->syncWithComponent();
  const int shown = mPanel->transparencySlider()->value();
  // Because the stored float lies just under 0.57, a percentage made from it is 56 when truncated
  // and 57 when rounded. Either is accepted, and the steps below use the one shown.
  EXPECT_TRUE(shown == 56 || shown == 57) << shown;

  // Refused: the text the field held when editing began comes back, and is applied.
  Type(mPanel->transparencyTextField(), "150");
  EXPECT_EQ(mImage->Transparency(), static_cast<double>(static_cast<float>(shown) / 100.0f));
  EXPECT_EQ(mPanel->transparencySlider()->value(), shown);
  EXPECT_EQ(mPanel->transparencyTextField()->text(), QString::number(shown));
  // The refused entry counts as an edit too: putting the old value back applies it and posts a
  // second time.
  EXPECT_EQ(Posts(cGaugeValuesDidChangeNotification), 2);

  // An empty field reads as 0, and the field then shows that 0. It also puts the slider at 0, from
  // where the page step of 10 below lands on 10.
  Type(mPanel->transparencyTextField(), "");
  EXPECT_EQ(mImage->Transparency(), 0.0);
  EXPECT_EQ(mPanel->transparencyTextField()->text(), "0");

  // A click beside the slider's handle applies the value it moved to.
  QSlider* slider = mPanel->transparencySlider();
  slider->setPageStep(10);
  slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(slider->value(), 10);
  EXPECT_EQ(mPanel->transparencyTextField()->text(), "10");
  EXPECT_EQ(mImage->Transparency(), static_cast<double>(10.0f / 100.0f));
}

TEST_F(GraphicElementPanelTest, TheStepperRangeBoundsTypedCoordinates) {
  // The range reaches one picture size beyond the gauge on each side: x runs from -40 to 300 + 40
  // = 340, y from -30 to 120 + 30 = 150.
  EXPECT_EQ(mPanel->xStepper()->minValue(), -40);
  EXPECT_EQ(mPanel->xStepper()->maxValue(), 340);
  EXPECT_EQ(mPanel->yStepper()->minValue(), -30);
  EXPECT_EQ(mPanel->yStepper()->maxValue(), 150);
  EXPECT_EQ(mPanel->xCoordinate()->text(), "20");

  // One below the minimum. The old text returns, but unlike a refused transparency nothing is
  // posted.
  Type(mPanel->xCoordinate(), "-41");
  EXPECT_EQ(mPanel->xCoordinate()->text(), "20");
  EXPECT_EQ(mImage->Frame().x, 20);
  EXPECT_EQ(Posts(cGaugeValuesDidChangeNotification), 0);

  // The limit itself is accepted. The picture moves without changing its width, and the stepper
  // takes over the typed value.
  Type(mPanel->xCoordinate(), "-40");
  EXPECT_EQ(mImage->Frame().x, -40);
  EXPECT_EQ(mImage->Frame().width, 40);
  EXPECT_EQ(mPanel->xStepper()->intValue(), -40);
  EXPECT_EQ(Posts(cGaugeValuesDidChangeNotification), 1);

  mPanel->yStepper()->stepUp();
  EXPECT_EQ(mImage->Frame().y, 11);
}

// Keys typed before the end of a field land where they are typed: the accepted text is
// not put in again, which would move the insertion point to the end.
TEST_F(GraphicElementPanelTest, KeysTypedMidFieldLandWhereTheyAreTyped) {
  QLineEdit* x = mPanel->xCoordinate();
  ASSERT_EQ(x->text(), "20");
  x->setCursorPosition(0);
  // Real key events, each handled on its own: "1" makes "120", which is in range and accepted,
  // then "." makes "1.20". Had the field been refilled after the first key, the point would have
  // landed at the end as "120.".
  QTest::keyClicks(x, "1.");
  EXPECT_EQ(x->text(), "1.20");
  EXPECT_EQ(mImage->Frame().x, static_cast<double>(1.2f));

  QLineEdit* transparency = mPanel->transparencyTextField();
  ASSERT_EQ(transparency->text(), "0");
  transparency->setCursorPosition(0);
  // The keys pass through "50" and then "5.0". That reads as 5 percent, and here the field ends up
  // showing the plain number "5".
  QTest::keyClicks(transparency, "5.");
  EXPECT_EQ(transparency->text(), "5");
  EXPECT_EQ(mImage->Transparency(), static_cast<double>(5.0f / 100.0f));
}

TEST_F(GraphicElementPanelTest, ColourStylesTakeTheGaugesColours) {
  // The gauge file names no colour style, so the loaded one is read here. Choosing it again is no
  // change and posts nothing.
  const auto current = mImage->ColorStyle();
  ChooseStyle(current);
  EXPECT_EQ(Posts(cGaugeValuesDidChangeNotification), 0);

  // A custom colour while the style is not custom: the colour stays, the edit is posted.
  const base::graphics::Color_t before = mImage->Color();
  mPanel->colorWell()->chooseColor(QColor(1, 2, 3));
  EXPECT_EQ(Posts(cGaugeValuesDidChangeNotification), 1);
  EXPECT_EQ(mImage->Color().ARGB(), before.ARGB());

  ChooseStyle(hud::Component_t::ColorStyle_t::accent);
  EXPECT_EQ(Posts(cGaugeValuesDidChangeNotification), 2);
  EXPECT_EQ(mImage->Color().ARGB(), mPreview.getWidget()->Group().AccentColor().ARGB());
  EXPECT_FALSE(mPanel->isCustomColorMode());
  // The colour picked in the well earlier was kept although it did not show at the time; switching
  // to custom brings it out.
  ChooseStyle(hud::Component_t::ColorStyle_t::custom);
  EXPECT_TRUE(mPanel->isCustomColorMode());
  EXPECT_EQ(mImage->Color().ARGB(), base::graphics::Color_t(1, 2, 3, 255).ARGB());
}

// The row: the head line against the panel's left and top (its own margins only), and in
// every details line the controls side by side from the left.
TEST_F(GraphicElementPanelTest, TheHeadLineStandsAtTheTopLeftAndTheLinesControlsStandLeft) {
  QWidget* view = mPanel->view();
  view->resize(700, view->sizeHint().height());
  view->show();
  // Lets the pending layout work run, since the positions below are meaningful only once the
  // widgets have been placed.
  QApplication::processEvents();
  const QPoint image = mPanel->viewImage()->mapTo(view, QPoint(0, 0));
  EXPECT_EQ(image.x(), 6);
  EXPECT_LE(image.y(), 4);
  for (const QWidget* last : {static_cast<QWidget*>(mPanel->colorWell()), static_cast<QWidget*>(mPanel->openButton()),
                              static_cast<QWidget*>(mPanel->transparencyTextField())}) {
    // The right edge of each line's last control must stay in the left half, under 350 of the 700
    // given. Controls spread over the full width would fail.
    EXPECT_LT(last->mapTo(view, QPoint(last->width(), 0)).x(), view->width() / 2) << last->metaObject()->className();
  }
  view->hide();
}

TEST_F(GraphicElementPanelTest, TheCrlAndHudTablesGiveTheSameCustomTitle) {
  // The interval panel's tests look up the custom entry by its crl title and other styles by the
  // hud map, which relies on both tables agreeing.
  EXPECT_EQ(Crl("custom"), Hud(hud::Component_t::ColorStyle_t::custom));
}

TEST_F(GraphicElementPanelTest, AChosenPictureIsPlacedInTheImagesFolder) {
  EXPECT_TRUE(mPanel->hasImage());
  EXPECT_EQ(mPanel->viewLabel()->text(), Crl("graphic_xyz").replace("{0}", "pic.png"));
  EXPECT_TRUE(mPanel->openButton()->isEnabled());

  // Already in "images": used where it lies.
  WritePng(mFolder.Path() / "images" / "other.png", Qt::blue);
  ASSERT_TRUE(mPanel->useImageFile((mFolder.Path() / "images" / "other.png").string()));
  EXPECT_EQ(mImage->ImagePath(), L"images/other.png");
  // pic.png and other.png only: a copy made for a file already in the folder would make three.
  EXPECT_EQ(QDir(QString::fromStdString((mFolder.Path() / "images").string())).entryList(QDir::Files).size(), 2);
  EXPECT_EQ(Posts(cGaugeImagePathDidChangeNotification), 1);
  EXPECT_EQ(mPanel->viewLabel()->text(), Crl("graphic_xyz").replace("{0}", "other.png"));

  // From outside, under a name that is taken: copied under a new name.
  std::filesystem::create_directories(mFolder.Path() / "outside");
  WritePng(mFolder.Path() / "outside" / "pic.png", Qt::green);
  ASSERT_TRUE(mPanel->useImageFile((mFolder.Path() / "outside" / "pic.png").string()));
  EXPECT_NE(mImage->ImagePath(), L"images/pic.png");
  // rfind with position 0 tests for a prefix. The new name itself is left open; it only has to
  // differ from the taken one, lie in "images" and exist on disk.
  EXPECT_EQ(mImage->ImagePath().rfind(L"images/", 0), 0u);
  EXPECT_TRUE(std::filesystem::is_regular_file(mFolder.Path() / base::string::StringWithWString(mImage->ImagePath())));
  EXPECT_EQ(Posts(cGaugeImagePathDidChangeNotification), 2);

  QTest::mouseClick(mPanel->openButton(), Qt::LeftButton);
  ASSERT_FALSE(mDelegate.calls.empty());
  // The component stores a path relative to the gauge's folder, while the delegate receives the
  // full path.
  EXPECT_EQ(mDelegate.calls.back(),
            "openGraphics:" + (mFolder.Path() / base::string::StringWithWString(mImage->ImagePath())).string());
}

TEST_F(GraphicElementPanelTest, ADeletedPictureTurnsTheRowToTheIcon) {
  std::filesystem::remove(mFolder.Path() / "images" / "pic.png");
  mPanel->updateViewIsExpanded(false);
  // Redrawing the row does not look at the disk, so the deleted picture still counts as present
  // until the image notification arrives.
  EXPECT_TRUE(mPanel->hasImage());
  notification::DefaultCenter().PostNotification(cGaugeImageDidChangeNotification,
                                                 std::make_shared<notification::Info_t>(nullptr));
  EXPECT_FALSE(mPanel->hasImage());
  EXPECT_EQ(mPanel->viewLabel()->text(), Crl("graphic"));
  EXPECT_EQ(mPanel->iconName(), L"Icn_Image_Dark.pdf");
  EXPECT_FALSE(mPanel->viewImage()->pixmap().isNull());
  EXPECT_FALSE(mPanel->openButton()->isEnabled());
  mPanel->updateViewIsExpanded(true);
  EXPECT_EQ(mPanel->iconName(), L"Icn_Image.pdf");
  // isHidden() reports the button's own state. isVisible() would be false here in any case,
  // because the panel's view is never shown in this test.
  EXPECT_FALSE(mPanel->deleteButton()->isHidden());
}

}  // namespace dw_graphic_element_panel_test
