/*
 * Drives ak::OpenPanel_t in two ways: with an answer function set for testing, and through the
 * toolkit's QFileDialog, confirmed or rejected in code. Each case builds a new panel, configures
 * it, begins the sheet with a callback that stores the response in a local optional, and then
 * turns the main run loop until that optional is filled. The callbacks refer to locals, so a
 * dialog that stays open is rejected and its answer awaited before the case ends.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AK_OpenPanel.h"
#include "FND_RunLoop.h"
#include "TLX_Application.h"
#include "TLX_TestFolder.h"

namespace ak_open_panel_test {

namespace fs = std::filesystem;

// Turns the main run loop until done() holds or the bound has passed. Sleeping instead would not
// do, since the panel's answer arrives while the loop runs.
bool RunUntil(const std::function<bool()>& done, std::chrono::seconds bound = std::chrono::seconds(20)) {
  return fnd::RunLoop_t::Main().RunUntil(done, fnd::RunLoopClock_t::now() + bound);
}

TEST(OpenPanel, ATestAnswerSeesThePanelAsConfiguredAndAnswersAfterTheCall) {
  std::vector<std::wstring> typesSeen;
  bool bothKinds = false;
  ak::OpenPanel_t::SetAnswerForTesting([&](const ak::OpenPanel_t& panel, std::vector<std::wstring>& urls) {
    typesSeen = panel.allowedFileTypes();
    // setCanChooseFiles is not called on these panels, so this also checks that files may be
    // chosen by default.
    bothKinds = panel.canChooseFiles() && panel.canChooseDirectories() && panel.allowsMultipleSelection();
    // The prompt picks the outcome: "Import" gives OK with two URLs, and anything else cancels and
    // leaves urls as it came.
    if (panel.prompt() != L"Import") return ak::kModalResponseCancel;
    urls = {L"/m/a.MP4", L"/m/folder"};
    return ak::kModalResponseOK;
  });
  struct Case_t {
    std::wstring prompt;
    long response;
    std::vector<std::wstring> urls;
  };
  for (const Case_t& c : {Case_t{L"Import", ak::kModalResponseOK, {L"/m/a.MP4", L"/m/folder"}},
                          Case_t{L"Other", ak::kModalResponseCancel, {}}}) {
    auto panel = ak::OpenPanel_t::Make();
    panel->setCanChooseDirectories(true);
    panel->setAllowsMultipleSelection(true);
    panel->setAllowedFileTypes({L"MP4", L"mp4"});
    panel->setPrompt(c.prompt);
    // Empty means no answer yet, which a plain long could not tell from a response code.
    std::optional<long> answered;
    panel->beginSheetModalForWidget(nullptr, [&](long response) { answered = response; });
    // The answer must not arrive inside the call itself, only once the run loop turns.
    EXPECT_FALSE(answered.has_value());
    ASSERT_TRUE(RunUntil([&] { return answered.has_value(); }));
    EXPECT_EQ(*answered, c.response);
    EXPECT_EQ(panel->URLs(), c.urls);
  }
  // Both spellings come through in the order given, neither folded to one case nor merged.
  EXPECT_EQ(typesSeen, (std::vector<std::wstring>{L"MP4", L"mp4"}));
  EXPECT_TRUE(bothKinds);
  // Left in place, the function could answer panels of later tests through references to locals
  // that are gone.
  ak::OpenPanel_t::SetAnswerForTesting(nullptr);
}

// The toolkit's dialog, confirmed by the test: a folder is taken as chosen where folders
// may be chosen beside files, and opened instead where only files may.
TEST(OpenPanel, TheDialogTakesAChosenFolderWhereFoldersMayBeChosen) {
  tlx::test::TempFolder_t folder{"ak_open_panel_"};
  fs::create_directories(folder.Path() / "clips");
  std::ofstream(folder.Path() / "a.MP4") << "movie";
  QWidget window;
  window.resize(640, 480);
  window.show();
  struct Case_t {
    bool folders;
    std::string chosen;
    std::optional<long> response;  // none: the dialog stays open (it opened the folder)
  };
  for (const Case_t& c : {Case_t{true, "clips", ak::kModalResponseOK}, Case_t{true, "a.MP4", ak::kModalResponseOK},
                          Case_t{false, "clips", std::nullopt}, Case_t{false, "a.MP4", ak::kModalResponseOK}}) {
    SCOPED_TRACE(c.chosen + (c.folders ? " with folders" : " files only"));
    auto panel = ak::OpenPanel_t::Make();
    panel->setCanChooseDirectories(c.folders);
    panel->setAllowsMultipleSelection(true);
    panel->setAllowedFileTypes({L"MP4", L"mp4"});
    panel->setPrompt(L"Import");
    panel->setDirectoryUrl(folder.Path().wstring());
    std::optional<long> answered;
    panel->beginSheetModalForWidget(&window, [&](long response) { answered = response; });
    auto* dialog = qobject_cast<QFileDialog*>(panel->window());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Import"));
    // The bare name is looked up in the folder given to setDirectoryUrl.
    dialog->selectFile(QString::fromStdString(c.chosen));
    // As the confirm button does (the file dialog hides its accept from callers).
    static_cast<QDialog*>(dialog)->accept();
    // An expected answer gets up to 20 seconds; where none is expected, one second is waited to
    // show that none comes. The result is not used, because the next line compares answered
    // itself.
    RunUntil([&] { return answered.has_value(); }, std::chrono::seconds(c.response ? 20 : 1));
    EXPECT_EQ(answered, c.response);
    if (c.response) {
      EXPECT_EQ(panel->URLs(), (std::vector<std::wstring>{(folder.Path() / c.chosen).wstring()}));
      // Once it has answered, the panel no longer gives out its dialog.
      EXPECT_EQ(panel->window(), nullptr);
    } else {
      // The callback refers to this case's answered and the window serves the next case too, so
      // the open dialog is closed and its cancel awaited here.
      dialog->reject();
      ASSERT_TRUE(RunUntil([&] { return answered.has_value(); }));
      EXPECT_EQ(answered, ak::kModalResponseCancel);
      EXPECT_TRUE(panel->URLs().empty());
    }
  }
}

// Where folders may be chosen beside files, a folder typed into the name field (by name or
// by its whole path) is opened, not taken: the user goes there. A typed file is taken.
TEST(OpenPanel, AFolderTypedIntoTheNameFieldIsOpened) {
  tlx::test::TempFolder_t folder{"ak_open_panel_"};
  fs::create_directories(folder.Path() / "clips");
  std::ofstream(folder.Path() / "a.MP4") << "movie";
  std::ofstream(folder.Path() / "clips" / "b.MP4") << "movie";
  QWidget window;
  window.resize(640, 480);
  window.show();
  struct Case_t {
    std::string typed;
    std::optional<std::string> taken;  // none: the dialog opened the folder and stays
  };
  // The same folder is typed by name and by whole path; both must end inside clips with no answer.
  for (const Case_t& c : {Case_t{"clips", std::nullopt}, Case_t{(folder.Path() / "clips").string(), std::nullopt},
                          Case_t{"a.MP4", std::string("a.MP4")}}) {
    SCOPED_TRACE(c.typed);
    auto panel = ak::OpenPanel_t::Make();
    panel->setCanChooseDirectories(true);
    panel->setAllowsMultipleSelection(true);
    panel->setAllowedFileTypes({L"MP4", L"mp4"});
    panel->setDirectoryUrl(folder.Path().wstring());
    std::optional<long> answered;
    panel->beginSheetModalForWidget(&window, [&](long response) { answered = response; });
    auto* dialog = qobject_cast<QFileDialog*>(panel->window());
    ASSERT_NE(dialog, nullptr);
    // Qt's own file dialog gives its name field this object name; a native dialog would have no
    // such child.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    name->clear();
    for (const QChar ch : QString::fromStdString(c.typed)) {  // keystrokes, as the user types
      // The line edit inserts the event's text, so the key code can stay unknown.
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(name, &press);
    }
    // Stops here if the field holds anything but the typed text, since accept would then act on
    // another name.
    ASSERT_EQ(name->text().toStdString(), c.typed);
    static_cast<QDialog*>(dialog)->accept();
    RunUntil([&] { return answered.has_value(); }, std::chrono::seconds(c.taken ? 20 : 1));
    if (c.taken) {
      EXPECT_EQ(answered, ak::kModalResponseOK);
      EXPECT_EQ(panel->URLs(), (std::vector<std::wstring>{(folder.Path() / *c.taken).wstring()}));
    } else {
      EXPECT_FALSE(answered.has_value()) << "the typed folder was taken";
      // Staying open is not enough: the dialog must also have moved into the folder.
      EXPECT_EQ(fs::path(dialog->directory().absolutePath().toStdString()), folder.Path() / "clips");
      dialog->reject();
      ASSERT_TRUE(RunUntil([&] { return answered.has_value(); }));
      EXPECT_EQ(answered, ak::kModalResponseCancel);
    }
  }
}

}  // namespace ak_open_panel_test
