// The folder-access page with the sandbox variable set and readability decided by the test
// (tests run as root, which may read everything): a folder counts as readable when the test
// says so or when it lies in a place the bookmarks keep.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "AK_OpenPanel.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "NOTIFICATION_Center.h"
#include "TLX_AlertDriver.h"
#include "TLX_QtWait.h"
#include "TLX_TestFolder.h"
#include "TY_FileMigrationViewController.h"
#include "TY_SandboxBookmarks.h"

namespace ty_file_migration_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Presses the button titled `title` of the next message box, noting what it showed.
void PressInNextAlert(const std::wstring& title, std::shared_ptr<tlx::test::SeenAlert_t> seen) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, title, seen] {
    QMessageBox* box = tlx::test::VisibleMessageBox();
    if (!box) return;
    // Described before the button is pressed, because the press closes the box.
    tlx::test::Describe(box, *seen);
    for (QAbstractButton* button : box->buttons()) {
      if (button->text().toStdWString() == title) button->click();
    }
    poll->stop();
    // This runs inside the timer's own signal, so the timer is deleted later, from the event loop,
    // rather than while it is still emitting.
    poll->deleteLater();
  });
  poll->start(5);
}

class FileMigrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before a page is built, since the tests want the page to behave as it does in a sandbox.
    ASSERT_EQ(::setenv("APP_SANDBOX_CONTAINER_ID", "com.talvex.test", 1), 0);
    TYSandboxBookmarks::Settings_t settings;
    settings.mediaFolder = (mFolder.Path() / "media").string();
    settings.appSupportFolder = (mFolder.Path() / "support" / "Talvex").string();
    settings.productName = L"Clipwright";
    mStore = std::make_unique<TYSandboxBookmarks>(settings);
    // A plain pointer: the fixture keeps the store, which therefore has to outlive the pages that
    // use these settings.
    mSettings.bookmarks = mStore.get();
    mSettings.isReadable = [this](const std::string& path) {
      // An exact match: marking a file readable says nothing about its folder or its neighbours.
      if (mReadable.count(path)) return true;
      for (const std::wstring& url : mStore->urls()) {
        const std::string kept = base::string::ToUtf8(url.substr(7));  // "file://", unescaped names here
        // The slash keeps the match to whole path parts: a kept ".../Movies" covers
        // ".../Movies/2019" but not ".../Movies2".
        if (path == kept || path.rfind(kept + "/", 0) == 0) return true;
      }
      return false;
    };
  }
  void TearDown() override {
    // The answer handler is static and captures locals of a test, so it must not outlast that
    // test.
    ak::OpenPanel_t::SetAnswerForTesting(nullptr);
    ::unsetenv("APP_SANDBOX_CONTAINER_ID");
  }
  // For a file the parent folders are created and some content is written; for a folder the path
  // itself is created. Either way the returned path exists on disk.
  std::wstring Make(const fs::path& path, bool folder = false) {
    fs::create_directories(folder ? path : path.parent_path());
    if (!folder) std::ofstream(path) << "movie";
    return base::string::FromUtf8(path.string());
  }
  static std::vector<std::wstring> Paths(const TYFileMigrationViewController& page) {
    std::vector<std::wstring> paths;
    for (const auto& item : page.pathItems()) paths.push_back(item->dirPath());
    return paths;
  }
  // Rows are found by object name, "row0" for the first, in the same order as pathItems().
  static QWidget* Row(TYFileMigrationViewController& page, int index) {
    return page.view()->findChild<QWidget*>(QStringLiteral("row%1").arg(index));
  }

  // Declared first, so it is destroyed last and the store never outlives the folder its settings
  // point to.
  tlx::test::TempFolder_t mFolder{"ty_folder_access_"};
  std::unique_ptr<TYSandboxBookmarks> mStore;
  std::set<std::string> mReadable;
  TYFileMigrationViewController::Settings_t mSettings;
};

TEST_F(FileMigrationTest, OneSortedRowPerUnreadableFolderThatExists) {
  const fs::path root = mFolder.Path();
  const std::wstring a = Make(root / "trips" / "a.mp4");
  const std::wstring b = Make(root / "trips" / "b.mp4");
  const std::wstring readable = Make(root / "open" / "c.mp4");
  // The file itself is marked, not its folder, and that is enough to keep the folder off the list.
  mReadable.insert((root / "open" / "c.mp4").string());
  // Never created on disk, so it must not lead to a row.
  const std::wstring missing = base::string::FromUtf8((root / "gone" / "d.mp4").string());
  // A link that is itself a folder stands for itself, while a file stands for the folder it lies
  // in.
  const std::wstring capital = Make(root / "Zeta", true);
  const std::wstring small = Make(root / "alpha" / "e.mp4");
  // Six links give three rows: a and b share "trips", c is readable, d does not exist, and "alpha"
  // and "Zeta" add one each. They are passed unsorted on purpose.
  TYFileMigrationViewController page({a, b, readable, missing, small, capital}, L"Message", L"Folder Access", mSettings);
  const std::wstring base = base::string::FromUtf8(root.string());
  // The order goes by character code, where capitals come before small letters, so "Zeta" precedes
  // "alpha".
  EXPECT_EQ(Paths(page), (std::vector<std::wstring>{base + L"/Zeta", base + L"/alpha", base + L"/trips"}));
  for (const auto& item : page.pathItems()) {
    EXPECT_FALSE(item->userDenied());
    EXPECT_FALSE(item->isReadAccessible());
    EXPECT_EQ(item->viewCtlr(), &page);
    EXPECT_EQ(item->dirURL().rfind(L"file://", 0), 0u);
  }
  EXPECT_EQ(page.windowTitle(), L"Folder Access");
  // This makes the assistant wait for the page's own notice, which is how the page can refuse
  // Continue while a folder is undecided.
  EXPECT_TRUE(page.sendsNotificationToContinue());
  EXPECT_EQ(page.otherBtnTitle(), L"Quit");
  EXPECT_TRUE(page.otherBtnIsEnabled());
  EXPECT_FALSE(page.otherBtnIsHidden());
  EXPECT_EQ(page.allowButtonString(), L"Allow");
  EXPECT_EQ(page.denyButtonString(), L"Deny");
  // A name with blanks and an umlaut keeps its path through the escaped URL.
  const std::wstring odd = Make(root / "F\u00fchrung 1" / "f.mp4");
  TYFileMigrationViewController one({odd}, L"", L"", mSettings);
  ASSERT_EQ(one.pathItems().size(), 1u);
  EXPECT_EQ(one.pathItems()[0]->dirPath(), base + L"/F\u00fchrung 1");
  // The URL holds the blank in escaped form, whereas dirPath() gives the plain name back.
  EXPECT_EQ(one.pathItems()[0]->dirURL().find(L' '), std::wstring::npos);
}

TEST_F(FileMigrationTest, ContinueRefusesWhileARowIsOpenAndAllowingAParentAllowsBothRows) {
  const fs::path parent = mFolder.Path() / "Movies";
  TYFileMigrationViewController page({Make(parent / "2019" / "a.mp4"), Make(parent / "2020" / "b.mp4")}, L"Message",
                                     L"Folder Access", mSettings);
  ASSERT_EQ(page.pathItems().size(), 2u);
  int finished = 0;
  // The callback writes to a local, so the observer is removed at the end of the test, before that
  // local goes away.
  notification::DefaultCenter().AddObserver(cAssistantViewControllerFinished, this,
                                            [&](const notification::Center_t::InfoPtr_t&) { ++finished; });
  auto seen = std::make_shared<tlx::test::SeenAlert_t>();
  // Armed before Continue, because the alert blocks inside continueBtnClicked() until it is
  // answered.
  tlx::test::AnswerNextAlert(seen, -1);
  page.continueBtnClicked();
  EXPECT_EQ(seen->message, L"Please allow or deny access to all folders listed.");
  EXPECT_EQ(seen->informative, L"");
  EXPECT_EQ(seen->buttons.size(), 1u);
  EXPECT_EQ(finished, 0);

  // The folder dialog answered with the parent folder of both rows.
  std::vector<std::wstring> asked;
  bool foldersOnly = false;
  // Stands in for the folder dialog: it notes how the page set up the panel and picks the common
  // parent instead of the folder asked for.
  ak::OpenPanel_t::SetAnswerForTesting([&](const ak::OpenPanel_t& panel, std::vector<std::wstring>& urls) {
    asked.push_back(panel.directoryUrl());
    foldersOnly = panel.canChooseDirectories() && !panel.canChooseFiles() && panel.allowsMultipleSelection() &&
                  panel.prompt() == L"Allow" && panel.title() == L"Folder Access";
    urls = {base::string::FromUtf8(parent.string())};
    return ak::kModalResponseOK;
  });
  QTest::mouseClick(Row(page, 0)->findChild<QPushButton*>("allowButton"), Qt::LeftButton);
  // Row 1 is watched although row 0 was clicked: after a grant the page looks at its other rows
  // again, and the parent covers both.
  ASSERT_TRUE(tlx::test::WaitFor([&] { return page.pathItems()[1]->isReadAccessible(); }, 5s));
  // The panel was opened once, starting at the clicked row's own folder.
  EXPECT_EQ(asked, std::vector<std::wstring>{page.pathItems()[0]->dirPath()});
  EXPECT_TRUE(foldersOnly);
  // One bookmark for the parent is enough; no separate ones are kept for "2019" and "2020".
  EXPECT_EQ(mStore->urls().size(), 1u);
  EXPECT_EQ(mStore->fileBookmarks().size(), 1u);
  for (int i = 0; i < 2; ++i) {
    const auto& item = page.pathItems()[static_cast<size_t>(i)];
    EXPECT_TRUE(item->isReadAccessible());
    EXPECT_EQ(item->accessLabelString(), L"Allowed");
    // The parts are fractions of 256: 50 / 256 = 0.1953125 and 205 / 256 = 0.80078125.
    EXPECT_EQ(item->accessLabelColor(), (TYFileMigrationPathItem::Color_t{0.1953125, 0.80078125, 0.1953125, 1}));
    auto* label = Row(page, i)->findChild<QLabel*>("accessLabel");
    EXPECT_EQ(label->text(), "Allowed");
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor::fromRgbF(0.1953125f, 0.80078125f, 0.1953125f));
    // Undo belongs to denied rows; an allowed row does not offer it.
    EXPECT_TRUE(Row(page, i)->findChild<QPushButton*>("undoButton")->isHidden());
  }
  // No row is open any more, so the same call that was refused above now posts the finished
  // notice.
  page.continueBtnClicked();
  EXPECT_EQ(finished, 1);
  notification::DefaultCenter().RemoveObserver(this);
}

TEST_F(FileMigrationTest, DenyAsksFirstAndUndoReopensTheRow) {
  TYFileMigrationViewController page({Make(mFolder.Path() / "cams" / "a.mp4")}, L"Message", L"Folder Access",
                                     mSettings);
  ASSERT_EQ(page.pathItems().size(), 1u);
  const auto& item = page.pathItems()[0];
  QPushButton* deny = Row(page, 0)->findChild<QPushButton*>("denyButton");
  auto cancelled = std::make_shared<tlx::test::SeenAlert_t>();
  // Armed first, since the click on Deny does not return until the alert has been answered.
  PressInNextAlert(L"Cancel", cancelled);
  QTest::mouseClick(deny, Qt::LeftButton);
  EXPECT_EQ(cancelled->message, L"Are you sure you want to deny access to this folder?");
  EXPECT_EQ(cancelled->informative, L"Files in this folder will not be accessible in " +
                                        base::system::AppMetaData().ProductName() + L".");
  // Compared as sets because the order of the buttons in a message box depends on the platform's
  // style.
  EXPECT_EQ(std::set<std::wstring>(cancelled->buttons.begin(), cancelled->buttons.end()),
            (std::set<std::wstring>{L"Cancel", L"Deny Access"}));
  // With Cancel as the default, pressing Return does not deny access by accident.
  EXPECT_EQ(cancelled->buttons[static_cast<size_t>(cancelled->defaultIndex)], L"Cancel");
  EXPECT_EQ(cancelled->icon, QMessageBox::Critical);
  EXPECT_FALSE(item->userDenied());

  auto denied = std::make_shared<tlx::test::SeenAlert_t>();
  PressInNextAlert(L"Deny Access", denied);
  QTest::mouseClick(deny, Qt::LeftButton);
  // A denied row counts as decided even though its folder remains unreadable.
  EXPECT_TRUE(item->userDenied());
  EXPECT_TRUE(item->didUserComplete());
  EXPECT_TRUE(item->showAccessUndoButton());
  EXPECT_EQ(item->accessLabelString(), L"Denied");
  EXPECT_FALSE(Row(page, 0)->findChild<QPushButton*>("undoButton")->isHidden());

  // Undo takes effect without a question, unlike Deny, and puts the row back to undecided with an
  // empty label.
  QTest::mouseClick(Row(page, 0)->findChild<QPushButton*>("undoButton"), Qt::LeftButton);
  EXPECT_FALSE(item->userDenied());
  EXPECT_EQ(item->accessLabelString(), L"");
  auto refused = std::make_shared<tlx::test::SeenAlert_t>();
  tlx::test::AnswerNextAlert(refused, -1);
  // The reopened row blocks Continue again, with the same message as a row that was never decided.
  page.continueBtnClicked();
  EXPECT_EQ(refused->message, L"Please allow or deny access to all folders listed.");
}

TEST_F(FileMigrationTest, AsTheOnlyPageOfAModalAssistant) {
  auto page = std::make_shared<TYFileMigrationViewController>(
      Links_t{Make(mFolder.Path() / "x" / "a.mp4")}, L"Some folders cannot be read.", L"Folder Access", mSettings);
  TYAssistantWindowController assistant(nullptr, std::wstring(L"Start"));
  assistant.addAssistantViewController(page);
  // Queued before the modal run, which blocks. The title and the other button come from the page,
  // while "Start" comes from the assistant, whose last page this is.
  QTimer::singleShot(50, [&] {
    EXPECT_EQ(assistant.window()->windowTitle(), "Folder Access");
    EXPECT_EQ(assistant.continueButton()->text(), "Start");
    EXPECT_EQ(assistant.otherButton()->text(), "Quit");
    EXPECT_FALSE(assistant.otherButton()->isHidden());
    // Denying through the item skips the confirmation alert and leaves no row open, so Continue is
    // accepted and the modal run can end.
    page->pathItems()[0]->setUserDenied(true);
    QTest::mouseClick(assistant.continueButton(), Qt::LeftButton);
  });
  assistant.runAndIsModal(true);
  EXPECT_FALSE(assistant.isRunningModal());
}

TEST_F(FileMigrationTest, QuitEndsTheProgram) {
  // In this style the child process starts the test program afresh and runs this test up to the
  // EXPECT_EXIT, instead of going on from a fork of a process that may have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TYFileMigrationViewController page({Make(mFolder.Path() / "x" / "a.mp4")}, L"", L"", mSettings);
  // Quit is pressed as soon as the main loop runs and must make Run() return 0. If it has no
  // effect, the 20-second timer ends the loop with status 5 and the test fails instead of hanging.
  EXPECT_EXIT(
      {
        QTimer::singleShot(0, [&] { page.otherBtnClicked(); });
        QTimer::singleShot(20000, [] { ak::Application_t::Terminate(5); });
        // Ends the child at once: its process-wide objects are not torn down.
        _exit(ak::Application_t::Shared()->Run());
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace ty_file_migration_test

namespace ty_file_migration_test {

// As at the editor's start: the assistant runs modally before the application's main loop
// runs, and the page's Quit button must still end the program.
TEST_F(FileMigrationTest, QuitInAModalAssistantBeforeTheMainLoopEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The statuses tell the failures apart: 5 means the modal run was still going after five
  // seconds, 9 means the main loop went on to handle a timer despite the earlier quit. Only a
  // Run() that returns 0 at once passes.
  EXPECT_EXIT(
      {
        auto page = std::make_shared<TYFileMigrationViewController>(
            Links_t{Make(mFolder.Path() / "x" / "a.mp4")}, L"", L"", mSettings);
        TYAssistantWindowController assistant(nullptr, std::wstring(L"Start"));
        assistant.addAssistantViewController(page);
        QTimer::singleShot(50, [&] { QTest::mouseClick(assistant.otherButton(), Qt::LeftButton); });
        QTimer::singleShot(5000, [] { _exit(5); });
        assistant.runAndIsModal(true);
        // The program goes on to its main loop, which the quit ends at once.
        QTimer::singleShot(0, [] { _exit(9); });
        _exit(ak::Application_t::Shared()->Run());
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace ty_file_migration_test
