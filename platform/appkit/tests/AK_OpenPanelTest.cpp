#include <gtest/gtest.h>

#include <QFileDialog>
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

bool RunUntil(const std::function<bool()>& done, std::chrono::seconds bound = std::chrono::seconds(20)) {
  return fnd::RunLoop_t::Main().RunUntil(done, fnd::RunLoopClock_t::now() + bound);
}

TEST(OpenPanel, ATestAnswerSeesThePanelAsConfiguredAndAnswersAfterTheCall) {
  std::vector<std::wstring> typesSeen;
  bool bothKinds = false;
  ak::OpenPanel_t::SetAnswerForTesting([&](const ak::OpenPanel_t& panel, std::vector<std::wstring>& urls) {
    typesSeen = panel.allowedFileTypes();
    bothKinds = panel.canChooseFiles() && panel.canChooseDirectories() && panel.allowsMultipleSelection();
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
    std::optional<long> answered;
    panel->beginSheetModalForWidget(nullptr, [&](long response) { answered = response; });
    EXPECT_FALSE(answered.has_value());
    ASSERT_TRUE(RunUntil([&] { return answered.has_value(); }));
    EXPECT_EQ(*answered, c.response);
    EXPECT_EQ(panel->URLs(), c.urls);
  }
  EXPECT_EQ(typesSeen, (std::vector<std::wstring>{L"MP4", L"mp4"}));
  EXPECT_TRUE(bothKinds);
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
    dialog->selectFile(QString::fromStdString(c.chosen));
    // As the confirm button does (the file dialog hides its accept from callers).
    static_cast<QDialog*>(dialog)->accept();
    RunUntil([&] { return answered.has_value(); }, std::chrono::seconds(c.response ? 20 : 1));
    EXPECT_EQ(answered, c.response);
    if (c.response) {
      EXPECT_EQ(panel->URLs(), (std::vector<std::wstring>{(folder.Path() / c.chosen).wstring()}));
      EXPECT_EQ(panel->window(), nullptr);
    } else {
      dialog->reject();
      ASSERT_TRUE(RunUntil([&] { return answered.has_value(); }));
      EXPECT_EQ(answered, ak::kModalResponseCancel);
      EXPECT_TRUE(panel->URLs().empty());
    }
  }
}

}  // namespace ak_open_panel_test
