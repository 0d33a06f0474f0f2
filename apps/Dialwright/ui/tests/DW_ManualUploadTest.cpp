// The upload bundle builder in its assistant: the fields kept for the same file and reset
// for another, the identifier and the clipboard, the value types of the thumbnail, the
// output folder chosen and stored, and the export's alerts as a user sees them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include "AK_OpenPanel.h"
#include "BASE_Utf.h"
#include "DW_AppUtilities.h"
#include "DW_ManualUploadController.h"
#include "DW_RecordingDelegate.h"
#include "DW_UiTestSupport.h"
#include "FND_UserDefaults.h"
#include "HUD_GroupComponent.h"
#include "HUD_View.h"
#include "HUD_Widget.h"
#include "TLX_AlertDriver.h"
#include "TLX_PngFixture.h"
#include "TLX_QtWait.h"
#include "TLX_TestFolder.h"

namespace dw_manual_upload_test {

namespace fs = std::filesystem;

// Drives the upload bundle builder through its real Qt widgets and checks the result on the
// builder, in the user defaults and on disk. The fixture gives each test its own temporary folder
// with a gauge, a gauge without value types, a template and a picture. Show() loads a file and
// hands the view with its path to the builder; the tests then type, click and compare. Answers for
// panels and alerts are installed before the click that needs them, because the click returns only
// after the answer was used.
const char* const cNoTypes = R"({"frame": {"x": 0, "y": 0, "width": 100, "height": 60}, "components": [
  {"type": "image", "frame": {"x": 0, "y": 0, "width": 100, "height": 60}, "imagePath": "red.png"}]})";

// A picture whose drawing is shifted by a translation that moves with its frame.
const char* const cShifted = R"({"frame": {"x": 0, "y": 0, "width": 100, "height": 60}, "components": [
  {"type": "image", "frame": {"x": 0, "y": 0, "width": 40, "height": 60}, "imagePath": "red.png",
   "manipulations": [{"type": "dynamicTranslate", "minX": 0, "maxX": 0}]}]})";

class ManualUploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tlx::test::PngFixture_t png;
    png.width = 4;
    png.height = 4;
    // Sixteen pixels for the 4 by 4 picture, four samples each: opaque red, 64 samples in all.
    for (int i = 0; i < 16; ++i) png.samples.insert(png.samples.end(), {255, 0, 0, 255});
    // Lies in the same folder as the gauge files, which name it by its bare file name.
    png.Write((mFolder.Path() / "red.png").string());
    mGauge = dw_test::WriteFile((mFolder.Path() / "gauge.cwg").string(), dw_test::cGaugeWithText);
    mOther = dw_test::WriteFile((mFolder.Path() / "other.cwg").string(), cNoTypes);
    mTemplate = dw_test::WriteFile((mFolder.Path() / "template.cwt").string(), dw_test::cTemplateWithGauge);
    fs::create_directories(mFolder.Path() / "out");
    mDefaults = std::make_unique<fnd::UserDefaults_t>((mFolder.Path() / "config").string(), "com.talvex.dialwright");
    ManualUploadController::Settings_t settings;
    settings.defaults = mDefaults.get();
    // Only counts, so a test can tell that a click on the button reached the delegate.
    settings.chooseCustomBackground = [this] { ++mBackgroundChoices; };
    mBuilder = std::make_unique<ManualUploadController>(settings);
  }
  void TearDown() override {
    // The answer is static and outlives the test, while the tests' lambdas hold references to
    // locals that are gone by now. Left in place, it would be called with dangling references by
    // the next test that opens a panel.
    ak::OpenPanel_t::SetAnswerForTesting(nullptr);
    // The builder goes first, while the view and the defaults it was given as raw pointers still
    // exist.
    mBuilder.reset();
  }
  std::unique_ptr<hud::View_t> Open(const std::string& path) {
    std::string errors;
    return std::unique_ptr<hud::View_t>(app::OlyViewFromFile(path, errors));
  }
  // Each call loads a new view, even for the same path, so fields that survive a second call are
  // kept because of the path and not because of the view pointer.
  void Show(const std::string& path) {
    mView = Open(path);
    mBuilder->showForHudView(mView.get(), path);
  }
  ManualUploadInputViewController& Input() { return *mBuilder->inputViewController(); }

  // Declared first and so destroyed last, after the defaults, the builder and the view made from
  // files in this folder.
  tlx::test::TempFolder_t mFolder;
  dw_test::RecordingDelegate_t mDelegate;
  std::unique_ptr<fnd::UserDefaults_t> mDefaults;
  std::unique_ptr<ManualUploadController> mBuilder;
  std::unique_ptr<hud::View_t> mView;
  std::string mGauge, mOther, mTemplate;
  int mBackgroundChoices = 0;
};

// Accepts upper-case hexadecimal only, in groups of 8, 4, 4, 4 and 12. The whole text must match,
// so braces or spaces around it fail.
bool IsGuid(const std::wstring& text) {
  static const std::wregex pattern(L"[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
  return std::regex_match(text, pattern);
}

TEST_F(ManualUploadTest, FieldsStayForTheSameFileAndAreResetForAnother) {
  Show(mGauge);
  ASSERT_NE(mBuilder->assistantWindowController(), nullptr);
  EXPECT_EQ(mBuilder->assistantWindowController()->currentViewController(), mBuilder->inputViewController());
  EXPECT_EQ(mBuilder->assistantWindowController()->windowTitle(), L"Input");
  EXPECT_EQ(mBuilder->owner(), L"Talvex");
  EXPECT_TRUE(IsGuid(mBuilder->guid()));
  const std::wstring guid = mBuilder->guid();
  // Must stop the test here: front() on an empty list is undefined.
  ASSERT_FALSE(mBuilder->supportedValueTypeTitles().empty());
  EXPECT_EQ(mBuilder->selectedValueTypeTitle(), mBuilder->supportedValueTypeTitles().front());
  EXPECT_FALSE(Input().dataTypesPopUpButton()->isHidden());
  EXPECT_TRUE(Input().backgroundButton()->isHidden());
  // The preview: the thumbnail with a black outline.
  const QImage& preview = mBuilder->previewThumbnailImage();
  ASSERT_FALSE(preview.isNull());
  EXPECT_EQ(preview.pixelColor(0, 0), QColor(0, 0, 0));
  EXPECT_EQ(preview.pixelColor(preview.width() - 1, preview.height() - 1), QColor(0, 0, 0));
  EXPECT_FALSE(Input().previewImageView()->pixmap().isNull());

  // Typed into the page, kept by the builder.
  Input().nameField()->setText("My bundle");
  // Splitting at the commas gives "a", " b " and a "c" with a line break before it; trimming
  // leaves a, b and c.
  Input().tagsField()->setPlainText("a, b ,\nc");
  Input().descriptionField()->setPlainText("About it");
  EXPECT_EQ(mBuilder->name(), L"My bundle");
  EXPECT_EQ(mBuilder->parsedTags(), (std::vector<std::wstring>{L"a", L"b", L"c"}));
  Show(mGauge);
  EXPECT_EQ(mBuilder->name(), L"My bundle");
  EXPECT_EQ(mBuilder->description(), L"About it");
  EXPECT_EQ(mBuilder->guid(), guid);
  EXPECT_EQ(Input().nameField()->text(), "My bundle");

  // Another file: everything anew; a gauge without value types keeps the chosen title.
  const std::wstring title = mBuilder->selectedValueTypeTitle();
  Show(mOther);
  EXPECT_TRUE(mBuilder->name().empty());
  EXPECT_EQ(mBuilder->owner(), L"Talvex");
  EXPECT_TRUE(IsGuid(mBuilder->guid()));
  EXPECT_NE(mBuilder->guid(), guid);
  EXPECT_TRUE(mBuilder->supportedValueTypeTitles().empty());
  EXPECT_EQ(mBuilder->selectedValueTypeTitle(), title);
  // An empty tags field gives one empty tag, not an empty list.
  EXPECT_EQ(mBuilder->parsedTags(), std::vector<std::wstring>{L""});

  // A template: the background button instead of the value types, which the delegate asks for.
  Show(mTemplate);
  EXPECT_TRUE(Input().dataTypesPopUpButton()->isHidden());
  EXPECT_FALSE(Input().backgroundButton()->isHidden());
  EXPECT_EQ(mBuilder->previewThumbnailImage().size(), QSize(512, 288));
  Input().backgroundButton()->click();
  EXPECT_EQ(mBackgroundChoices, 1);
  QImage green(8, 8, QImage::Format_ARGB32);
  green.fill(QColor(0, 200, 0));
  mBuilder->setBgImage(green);
  // Halfway along the 512 pixels and three rows down, clear of the outline at the edge. A picture
  // only 8 pixels wide covers this point, so it is not simply drawn at its own size in a corner.
  EXPECT_EQ(mBuilder->previewThumbnailImage().pixelColor(256, 3), QColor(0, 200, 0));
}

TEST_F(ManualUploadTest, TheIdentifierIsRenewedAndCopiedAsText) {
  Show(mGauge);
  const std::wstring first = mBuilder->guid();
  Input().generateGuidButton()->click();
  EXPECT_TRUE(IsGuid(mBuilder->guid()));
  EXPECT_NE(mBuilder->guid(), first);
  // The page must follow the builder, or the user would see the old identifier.
  EXPECT_EQ(Input().guidField()->text().toStdWString(), mBuilder->guid());
  Input().copyGuidButton()->click();
  EXPECT_EQ(QApplication::clipboard()->text().toStdWString(), mBuilder->guid());
}

TEST_F(ManualUploadTest, TheOutputFolderIsChosenInAPanelAndRemembered) {
  const std::wstring out = base::string::FromUtf8((mFolder.Path() / "out").string());
  bool asked = false;
  ak::OpenPanel_t::SetAnswerForTesting([&](const ak::OpenPanel_t& panel, std::vector<std::wstring>& urls) {
    asked = true;
    EXPECT_TRUE(panel.canChooseDirectories());
    EXPECT_FALSE(panel.canChooseFiles());
    urls = {out};
    return ak::kModalResponseOK;
  });
  Show(mGauge);
  // The assistant starts on the input page, so the output page's view is asked for before its
  // button is used.
  mBuilder->outputViewController()->view();
  mBuilder->outputViewController()->browseButton()->click();
  EXPECT_TRUE(asked);
  EXPECT_EQ(mBuilder->outputFolderPath(), out);
  EXPECT_EQ(mBuilder->outputViewController()->outputFolderField()->text().toStdWString(), out);
  // The builder works with wide strings, but the defaults store the path as UTF-8.
  EXPECT_EQ(mDefaults->StringForKey("exportFolderUrlKey"), base::string::ToUtf8(out));
  // A later builder starts there, and so does the panel.
  ManualUploadController::Settings_t settings;
  settings.defaults = mDefaults.get();
  ManualUploadController later(settings);
  EXPECT_EQ(later.outputFolderPath(), out);
  // Replaces the first answer. Cancel must leave the folder as it was, which the last check
  // confirms.
  ak::OpenPanel_t::SetAnswerForTesting([&](const ak::OpenPanel_t& panel, std::vector<std::wstring>&) {
    EXPECT_EQ(panel.directoryUrl(), out);
    return ak::kModalResponseCancel;
  });
  later.outputFolderBrowseButtonClicked();
  EXPECT_EQ(later.outputFolderPath(), out);
}

// The builder draws and writes its own copy of the gauge: an element the user moves in the
// designer meanwhile leaves the builder's thumbnail as it was when the builder opened.
TEST_F(ManualUploadTest, AnElementMovedInTheDesignerLeavesTheBuildersCopy) {
  Show(dw_test::WriteFile((mFolder.Path() / "shifted.cwg").string(), cShifted));
  const QImage before = mBuilder->makeThumbnailImage();
  ASSERT_FALSE(before.isNull());
  auto* gauge = dynamic_cast<hud::Widget_t*>(mView.get());
  ASSERT_NE(gauge, nullptr);
  // Guards the front() call below.
  ASSERT_EQ(gauge->Group().Children().size(), 1u);
  // What the position fields and a drag in the preview do.
  gauge->Group().Children().front()->Frame(base::graphics::Rect_t(50, 0, 40, 60));
  EXPECT_EQ(mBuilder->makeThumbnailImage(), before);
}

TEST_F(ManualUploadTest, TheExportShowsItsAlerts) {
  Show(mGauge);
  mBuilder->outputViewController()->view();
  auto seen = std::make_shared<tlx::test::SeenAlert_t>();
  // Prepared before the click, since the alert has to be answered before click() returns. Index 0
  // presses the first button.
  tlx::test::AnswerNextAlert(seen, 0);
  mBuilder->outputViewController()->exportButton()->click();
  EXPECT_TRUE(seen->seen);
  EXPECT_EQ(seen->message, L"Name cannot be empty");

  Input().nameField()->setText("Speedy");
  mBuilder->outputViewController()->outputFolderField()->setText(QString::fromStdString((mFolder.Path() / "out").string()));
  // A fresh record, so the message checked next cannot be left over from the first alert.
  seen = std::make_shared<tlx::test::SeenAlert_t>();
  tlx::test::AnswerNextAlert(seen, 0);
  mBuilder->outputViewController()->exportButton()->click();
  EXPECT_EQ(seen->message, L"Success!");
  // The bundle's folder takes the typed name and is made inside the output folder.
  const fs::path bundle = mFolder.Path() / "out" / "Speedy";
  EXPECT_TRUE(fs::exists(bundle / "thumbnail.png"));
  EXPECT_TRUE(fs::exists(bundle / "metadata.json"));
  EXPECT_TRUE(fs::exists(bundle / "data.zip"));
  // The finished bundle must not keep a "temp" folder beside its three files.
  EXPECT_FALSE(fs::exists(bundle / "temp"));
}

}  // namespace dw_manual_upload_test
