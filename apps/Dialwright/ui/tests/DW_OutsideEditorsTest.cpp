// The designer's outside editors and the watching of the gauge's files: advanced editing
// with and without a chosen text editor, the choosers' filter, a picture opened in the
// graphics editor, and the reactions to changes of the gauge file and its pictures made on
// disk (our own save, a change with and without unsaved edits, a copy saved, the file
// deleted, a picture changed). Editors are desktop entries of a stand-in program that
// records its arguments; the reference document opens with no program.
#include <gtest/gtest.h>

#include <QAction>

#include <sys/stat.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AK_Desktop.h"
#include "AK_OpenPanel.h"
#include "BASE_String.h"
#include "DW_AppDelegate.h"
#include "DW_Notifications.h"
#include "DW_RenderView.h"
#include "DW_UiTestSupport.h"
#include "FND_Bundle.h"
#include "FND_RunLoop.h"
#include "FND_UserDefaults.h"
#include "HUD_EditableWidget.h"
#include "HUD_GroupComponent.h"
#include "HUD_ImageComponent.h"
#include "NOTIFICATION_Center.h"
#include "TLX_AlertDriver.h"
#include "TLX_PngFixture.h"
#include "TLX_TestFolder.h"
#include "WIN_Folders.h"

namespace dw_outside_editors_test {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// An outside editor's save: a new file renamed over the old one.
void ReplaceAtomically(const fs::path& path, const std::string& text) {
  const fs::path temporary = path.string() + ".tmp~";
  Write(temporary, text);
  fs::rename(temporary, path);
}

// The gauge with one text (three components after an outside edit).
const char* const cChangedGauge = R"({
  "frame": {"x": 0, "y": 0, "width": 200, "height": 100},
  "supportedTypes": ["speed"],
  "components": [
    {"type": "text", "frame": {"x": 20, "y": 10, "width": 80, "height": 30}, "textValue": "One", "fontSize": 20},
    {"type": "text", "frame": {"x": 20, "y": 40, "width": 80, "height": 30}, "textValue": "Two", "fontSize": 20},
    {"type": "text", "frame": {"x": 20, "y": 70, "width": 80, "height": 30}, "textValue": "Three", "fontSize": 20}
  ]
})";

// Two image elements showing one picture, and a text.
const char* const cGaugeWithPictures = R"({
  "frame": {"x": 0, "y": 0, "width": 200, "height": 100},
  "components": [
    {"type": "image", "frame": {"x": 0, "y": 0, "width": 40, "height": 40}, "imagePath": "pic.png"},
    {"type": "image", "frame": {"x": 50, "y": 0, "width": 40, "height": 40}, "imagePath": "pic.png"},
    {"type": "text", "frame": {"x": 20, "y": 60, "width": 80, "height": 30}, "textValue": "T"}
  ]
})";

std::string Png(int size, uint8_t shade) {
  tlx::test::PngFixture_t png;
  png.width = size;
  png.height = size;
  png.samples.assign(static_cast<size_t>(size) * size * 4, shade);
  const auto bytes = png.Bytes();
  return std::string(bytes.begin(), bytes.end());
}

// Records what the designer opens; an editor's entry is really run, the default
// application of the reference document is not.
class RecordingDesktop_t : public ak::QtDesktop_t {
 public:
  RecordingDesktop_t() : ak::QtDesktop_t(nullptr) {}
  bool OpenFile(const std::wstring& path, const std::wstring& application, bool deactivate) override {
    opened.emplace_back(base::string::ToUtf8(path), base::string::ToUtf8(application));
    if (application.empty()) return true;
    return ak::QtDesktop_t::OpenFile(path, application, deactivate);
  }
  std::vector<std::pair<std::string, std::string>> opened;
};

class Table_t : public app::ElementsTableIntf_t {
 public:
  void deleteSelectedComponent() override {}
  void updateElementsTableWithWidget(hud::EditableWidget_t* gauge) override {
    rows = gauge ? static_cast<int>(gauge->Group().Children().size()) : 0;
  }
  int numberOfRows() const override { return rows; }
  int tableSelectedRow() const override { return selected; }
  void selectRowExtendingSelection(int row) override { extended.push_back(row); }
  int rows = 0;
  int selected = -1;
  std::vector<int> extended;
};

class OutsideEditorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS"}) {
      const char* old = std::getenv(name);
      mSavedEnv.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    ::setenv("XDG_CONFIG_HOME", (mFolder.Path() / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (mFolder.Path() / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (mFolder.Path() / "none").c_str(), 1);
    // The system's folders stay for its media type database, which holds no desktop entry here.
    ::setenv("XDG_DATA_DIRS", ((mFolder.Path() / "none").string() + ":/usr/share").c_str(), 1);
    mDefaults = std::make_unique<fnd::UserDefaults_t>((mFolder.Path() / "config").string(), "com.talvex.dialwright");
    fnd::Bundle_t::SetMainInfoFileName("Dialwright-Info.plist");
    win::SetDesktop(&mDesktop);
    // The stand-in editor and its entries in the user's application folder.
    mRecord = mFolder.Path() / "record.txt";
    const fs::path script = mFolder.Path() / "editor.sh";
    Write(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + mRecord.string() + "'; done\n");
    ::chmod(script.c_str(), 0755);
    fs::create_directories(mFolder.Path() / "data" / "applications");
    mTextEditor = Entry("texteditor.desktop", script, "text/plain;");
    mGraphicsEditor = Entry("painter.desktop", script, "image/png;image/jpeg;");
    fs::create_directories(mFolder.Path() / "gauges");
    mDocument = mFolder.Path() / "gauges" / "G\xc3\xa4uge.cwg";
    Write(mDocument, dw_test::cGaugeWithText);
    notification::DefaultCenter().AddObserver(cGaugeImageDidChangeNotification, this,
                                              [this](const auto&) { ++mImageChanges; });
  }
  void TearDown() override {
    ak::OpenPanel_t::SetAnswerForTesting(nullptr);
    notification::DefaultCenter().RemoveObserver(this);
    mDelegate.reset();
    win::SetDesktop(nullptr);
    fnd::Bundle_t::SetMainInfoFileName("Info.plist");
    for (const auto& [name, value] : mSavedEnv) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }

  std::string Entry(const std::string& name, const fs::path& script, const std::string& types) {
    const fs::path path = mFolder.Path() / "data" / "applications" / name;
    Write(path, "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + script.string() +
                    " %f\nMimeType=" + types + "\n");
    return path.string();
  }
  AppDelegate& Start(bool open = true) {
    AppDelegate::Settings_t settings;
    settings.defaults = mDefaults.get();
    settings.terminate = [] {};
    settings.elementsTable = &mTable;
    mDelegate = std::make_unique<AppDelegate>(settings);
    mDelegate->awakeFromNib();
    mDelegate->window()->show();
    if (open) mDelegate->openFileUrl(mDocument.string());
    return *mDelegate;
  }
  // Runs the main loop's work (the watchers' reports, posted answers) for `ms`, or until
  // `done` holds.
  static bool Run(int ms, const std::function<bool()>& done = nullptr) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      fnd::RunLoop_t::Main().RunOnce(std::chrono::steady_clock::now());
      QApplication::processEvents();
      if (done && done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done && done();
  }
  // The chooser answered with `path` (none: Cancel); counts the choosers shown.
  void AnswerChooser(std::optional<std::string> path) {
    ak::OpenPanel_t::SetAnswerForTesting([this, path](const ak::OpenPanel_t& panel, std::vector<std::wstring>& urls) {
      ++mChoosers;
      mLastPanelTypes = panel.allowedFileTypes();
      if (!path) return ak::kModalResponseCancel;
      urls = {base::string::FromUtf8(*path)};
      return ak::kModalResponseOK;
    });
  }
  std::string Recorded() { return Read(mRecord); }
  hud::EditableWidget_t* Widget() { return mDelegate->renderView()->getWidget(); }
  void Edit() {
    notification::DefaultCenter().PostNotification(cGaugeValuesDidChangeNotification,
                                                   std::make_shared<notification::Info_t>(nullptr));
  }
  std::string Reference() { return base::string::ToUtf8(win::AppResourcePathNonLocalized(L"OverlayRenderingReference.pdf")); }
  // Answers the next name dialog: a name confirms it, none cancels it.
  static void AnswerNameDialog(std::optional<QString> name) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, name] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (!dialog || !dialog->isVisible() || dialog->objectName() != "TYNameCallbackDialog") continue;
        poll->stop();
        poll->deleteLater();
        if (name) {
          dialog->findChild<QLineEdit*>("mNameField")->setText(*name);
          dialog->findChild<QPushButton*>("mOkButton")->click();
        } else {
          dialog->findChild<QPushButton*>("mCancelButton")->click();
        }
        return;
      }
    });
    poll->start();
  }
  static std::shared_ptr<tlx::test::SeenAlert_t> AnswerAlert(int index) {
    auto seen = std::make_shared<tlx::test::SeenAlert_t>();
    tlx::test::AnswerNextAlert(seen, index, 15000);
    return seen;
  }

  tlx::test::TempFolder_t mFolder;
  std::vector<std::pair<std::string, std::optional<std::string>>> mSavedEnv;
  std::unique_ptr<fnd::UserDefaults_t> mDefaults;
  RecordingDesktop_t mDesktop;
  Table_t mTable;
  std::unique_ptr<AppDelegate> mDelegate;
  fs::path mRecord, mDocument;
  std::string mTextEditor, mGraphicsEditor;
  int mChoosers = 0;
  std::vector<std::wstring> mLastPanelTypes;
  int mImageChanges = 0;
};

// ---- Editors ----

TEST_F(OutsideEditorsTest, WithNoEditorTheChooserOpensAndCancelOpensNothing) {
  Start();
  AnswerChooser(std::nullopt);
  mDelegate->editClicked();
  Run(200);
  EXPECT_EQ(mChoosers, 1);
  EXPECT_EQ(mLastPanelTypes, (std::vector<std::wstring>{L"desktop"}));
  EXPECT_TRUE(mDesktop.opened.empty());
  EXPECT_FALSE(mDefaults->StringForKey("gaugeTextEditorApp").has_value());
}

TEST_F(OutsideEditorsTest, AChosenEditorOpensTheReferenceFirstThenTheGauge) {
  Start();
  AnswerChooser(mTextEditor);
  mDelegate->editClicked();
  Run(200);
  ASSERT_EQ(mDesktop.opened.size(), 2u);
  EXPECT_EQ(mDesktop.opened[0], std::make_pair(Reference(), std::string()));
  EXPECT_EQ(mDesktop.opened[1], std::make_pair(mDocument.string(), mTextEditor));
  EXPECT_TRUE(fs::exists(Reference()));
  EXPECT_EQ(mDefaults->StringForKey("gaugeTextEditorApp").value_or(""), mTextEditor);
  // The stand-in editor got the gauge file as its one argument.
  EXPECT_TRUE(Run(20000, [&] { return Recorded() == mDocument.string() + "\n"; })) << Recorded();

  // Remembered: no chooser the next time.
  mDesktop.opened.clear();
  mDelegate->editClicked();
  EXPECT_EQ(mChoosers, 1);
  EXPECT_EQ(mDesktop.opened.size(), 2u);

  // An editor whose entry was removed sends the user to the chooser again.
  fs::remove(mTextEditor);
  AnswerChooser(std::nullopt);
  mDesktop.opened.clear();
  mDelegate->editClicked();
  Run(200);
  EXPECT_EQ(mChoosers, 2);
  EXPECT_TRUE(mDesktop.opened.empty());
}

// Help's documentation item opens the gauge file reference with the desktop's viewer.
TEST_F(OutsideEditorsTest, TheHelpMenusDocumentationItemOpensTheReference) {
  Start();
  QAction* item = mDelegate->menuItem("documentationMenuItem");
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isEnabled());
  item->trigger();
  ASSERT_EQ(mDesktop.opened.size(), 1u);
  EXPECT_EQ(mDesktop.opened[0], std::make_pair(Reference(), std::string()));
  EXPECT_TRUE(fs::exists(Reference()));
}

TEST_F(OutsideEditorsTest, CancelInTheSaveQuestionStopsAdvancedEditing) {
  Start();
  mDefaults->SetObject(fnd::PlistValue_t::String(mTextEditor), "gaugeTextEditorApp");
  Edit();
  auto seen = AnswerAlert(1);  // Save, Cancel, Don't Save
  mDelegate->editClicked();
  EXPECT_TRUE(seen->seen);
  EXPECT_TRUE(mDesktop.opened.empty());
  EXPECT_TRUE(mDelegate->saveButton()->isEnabled());
}

TEST_F(OutsideEditorsTest, TheChoosersEnableFoldersAndTheEntriesThatTakeTheSample) {
  const std::string folder = (mFolder.Path() / "data" / "applications").string();
  const std::string plain = (mFolder.Path() / "record.txt").string();
  Write(plain, "x");
  std::vector<std::vector<bool>> answers;
  ak::OpenPanel_t::SetAnswerForTesting([&](const ak::OpenPanel_t& panel, std::vector<std::wstring>&) {
    std::vector<bool> enabled;
    for (const std::string& path : {mTextEditor, mGraphicsEditor, folder, plain})
      enabled.push_back(panel.shouldEnableUrl()(base::string::FromUtf8(path)));
    answers.push_back(enabled);
    return ak::kModalResponseCancel;
  });
  // The text chooser with no document open: every entry is greyed out.
  Start(false);
  mDelegate->chooseTextEditor();
  Run(100);
  // The graphics chooser: the sample PNG is taken by the painter only.
  mDelegate->chooseGraphicsEditor();
  Run(100);
  // The text chooser with the gauge open: the gauge (JSON text) is taken by the text editor.
  mDelegate->openFileUrl(mDocument.string());
  mDelegate->chooseTextEditor();
  Run(100);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0], (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(answers[1], (std::vector<bool>{false, true, true, false}));
  EXPECT_EQ(answers[2], (std::vector<bool>{true, false, true, false}));
}

TEST_F(OutsideEditorsTest, APictureOpensInTheGraphicsEditor) {
  Start();
  const std::string picture = (mFolder.Path() / "gauges" / "pic.png").string();
  Write(picture, Png(4, 90));
  AnswerChooser(mGraphicsEditor);
  mDelegate->openGraphicsEditorWithFileUrl(picture);
  Run(200);
  ASSERT_EQ(mDesktop.opened.size(), 1u);
  EXPECT_EQ(mDesktop.opened[0], std::make_pair(picture, mGraphicsEditor));
  mDelegate->openGraphicsEditorWithFileUrl(picture);
  EXPECT_EQ(mChoosers, 1);
  EXPECT_EQ(mDesktop.opened.size(), 2u);
}

// ---- Watching ----

TEST_F(OutsideEditorsTest, OurOwnSaveReloadsNothingAnOutsideChangeReloadsKeepingTheRow) {
  Start();
  Edit();
  hud::EditableWidget_t* before = Widget();
  ASSERT_TRUE(mDelegate->saveFile());
  Run(2000);
  EXPECT_EQ(Widget(), before);
  EXPECT_FALSE(mDelegate->saveButton()->isEnabled());

  // An outside save with no unsaved edits: reloaded at once, the selected row kept.
  mTable.selected = 2;
  ReplaceAtomically(mDocument, cChangedGauge);
  EXPECT_TRUE(Run(15000, [&] { return Widget() && Widget()->Group().Children().size() == 3; }));
  EXPECT_EQ(mTable.extended, (std::vector<int>{2}));
  EXPECT_FALSE(mDelegate->saveButton()->isEnabled());
  EXPECT_EQ(tlx::test::VisibleMessageBox(), nullptr);
}

TEST_F(OutsideEditorsTest, WithUnsavedEditsTheQuestionComesOnceAndUpdateReloads) {
  Start();
  Edit();
  auto seen = AnswerAlert(-3);  // only looks
  Write(mDocument, cChangedGauge);
  ASSERT_TRUE(Run(15000, [&] { return seen->seen; }));
  EXPECT_EQ(seen->message, base::string::FromUtf8(base::string::Resource(
                               "crl", "changes_have_been_made_in_external_editor", __FILE__, __LINE__)));
  ASSERT_EQ(seen->buttons.size(), 2u);
  EXPECT_TRUE(mDelegate->isHandlingFileChange());
  // More changes while the question is open ask nothing more.
  ReplaceAtomically(mDocument, cChangedGauge);
  Run(1800);
  int boxes = 0;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (qobject_cast<QMessageBox*>(widget) && widget->isVisible()) ++boxes;
  EXPECT_EQ(boxes, 1);
  // "update_gauge": the changed file is read, the edits are gone.
  QMessageBox* box = tlx::test::VisibleMessageBox();
  ASSERT_NE(box, nullptr);
  box->buttons().at(1)->click();
  EXPECT_TRUE(Run(15000, [&] { return Widget() && Widget()->Group().Children().size() == 3; }));
  EXPECT_FALSE(mDelegate->isHandlingFileChange());
  EXPECT_FALSE(mDelegate->saveButton()->isEnabled());
}

TEST_F(OutsideEditorsTest, SaveACopyMakesACopyFolderBesideTheGaugeAndNeverNests) {
  Start();
  Edit();
  AnswerAlert(0);
  AnswerNameDialog(QString("Mine"));
  Write(mDocument, cChangedGauge);
  ASSERT_TRUE(Run(15000, [&] { return mDelegate->currentUrl() != std::optional<std::string>(mDocument.string()); }));
  const fs::path copy = mDelegate->currentUrl().value_or("");
  EXPECT_EQ(copy.filename(), "Mine.cwg");
  EXPECT_EQ(copy.parent_path().parent_path(), mDocument.parent_path());
  EXPECT_EQ(copy.parent_path().filename().string().rfind("Mine-", 0), 0u);
  EXPECT_TRUE(fs::exists(copy.parent_path() / ".manifest"));
  EXPECT_EQ(Widget()->Group().Children().size(), 3u);
  EXPECT_FALSE(mDelegate->isHandlingFileChange());
  // The original is left as the outside editor wrote it.
  EXPECT_EQ(Read(mDocument), cChangedGauge);

  // A copy of the copy stands beside the first copy, not inside it; Cancel in the name
  // dialog asks the question again first.
  Edit();
  AnswerAlert(0);
  AnswerNameDialog(std::nullopt);
  Write(copy, cChangedGauge);
  auto again = AnswerAlert(-3);
  ASSERT_TRUE(Run(15000, [&] { return again->seen && tlx::test::VisibleMessageBox(); }));
  AnswerNameDialog(QString("Second"));
  tlx::test::VisibleMessageBox()->buttons().at(0)->click();
  ASSERT_TRUE(Run(15000, [&] { return mDelegate->currentUrl() != std::optional<std::string>(copy.string()); }));
  const fs::path second = mDelegate->currentUrl().value_or("");
  EXPECT_EQ(second.filename(), "Second.cwg");
  EXPECT_EQ(second.parent_path().parent_path(), mDocument.parent_path());
}

TEST_F(OutsideEditorsTest, AFailedCopyKeepsTheDocumentWithItsEdits) {
  Start();
  Edit();
  AnswerAlert(0);
  // A name longer than a folder name may be: the copy folder cannot be made.
  AnswerNameDialog(QString(250, QChar('x')));
  auto failed = std::make_shared<tlx::test::SeenAlert_t>();
  Write(mDocument, cChangedGauge);
  ASSERT_TRUE(Run(15000, [&] {
    QMessageBox* box = tlx::test::VisibleMessageBox();
    if (box && !mDelegate->isHandlingFileChange()) return false;
    if (box && box->text().toStdWString() ==
                   base::string::FromUtf8(base::string::Resource("Kavo", "save_copy_failed", __FILE__, __LINE__))) {
      tlx::test::Describe(box, *failed);
      box->buttons().at(0)->click();
      return true;
    }
    return false;
  }));
  Run(100);
  EXPECT_EQ(mDelegate->currentUrl().value_or(""), mDocument.string());
  EXPECT_TRUE(mDelegate->saveButton()->isEnabled());
  EXPECT_EQ(Widget()->Group().Children().size(), 1u);
  EXPECT_FALSE(mDelegate->isHandlingFileChange());
}

TEST_F(OutsideEditorsTest, TheGaugeDeletedOutsideEnablesSaveAndSavingWritesItAgain) {
  Start();
  fs::remove(mDocument);
  ASSERT_TRUE(Run(15000, [&] { return mDelegate->saveButton()->isEnabled(); }));
  EXPECT_EQ(tlx::test::VisibleMessageBox(), nullptr);
  EXPECT_TRUE(mDelegate->saveFile());
  EXPECT_TRUE(fs::exists(mDocument));
  Run(1800);
  EXPECT_FALSE(mDelegate->saveButton()->isEnabled());
}

TEST_F(OutsideEditorsTest, AChangedPictureRedrawsBothElementsWithoutAReload) {
  Write(mDocument, cGaugeWithPictures);
  const fs::path picture = mDocument.parent_path() / "pic.png";
  Write(picture, Png(4, 90));
  Start();
  ASSERT_NE(Widget(), nullptr);
  EXPECT_EQ(mDelegate->imageComponentsWithPath(base::string::FromUtf8(picture.string())).size(), 2u);
  hud::EditableWidget_t* before = Widget();
  ReplaceAtomically(picture, Png(8, 30));
  ASSERT_TRUE(Run(15000, [&] { return mImageChanges > 0; }));
  Run(300);
  EXPECT_EQ(Widget(), before);
  EXPECT_FALSE(mDelegate->saveButton()->isEnabled());
  // An in-place write is reported as well.
  mImageChanges = 0;
  Write(picture, Png(6, 60));
  EXPECT_TRUE(Run(15000, [&] { return mImageChanges > 0; }));
  EXPECT_EQ(Widget(), before);
}

}  // namespace dw_outside_editors_test
