// The clip library's actions on one clip: the hit test, playing, renaming with undo, making
// a project, adding to the edited project, the item's context menu, the GPS log copy and
// showing the movie in the file manager.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AK_Geometry.h"
#include "BASE_Utf.h"
#include "CW_ClipLibraryItem.h"
#include "CW_ClipLibraryViewController.h"
#include "CW_QuietClipLibraryHost.h"
#include "CW_Spin.h"
#include "FND_PropertyList.h"
#include "FND_RunLoop.h"
#include "FND_UserDefaults.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectActionManager.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_ProjectUndoManager.h"
#include "PROJECT_RawMovieInfo.h"
#include "TLX_AlertDriver.h"
#include "TLX_SessionBus.h"
#include "TLX_TestFolder.h"
#include "TY_NameCallbackDialogController.h"
#include "WIN_ResourceString.h"

namespace cw_clip_library_item_actions_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Page_t = ClipLibraryViewController;
using tlx::test::SeenAlert_t;

// The helpers on both sides of this pair let the fake host and the fixture keep names as UTF-8, so
// expectations can be written as plain string literals.
std::string Narrow(const std::wstring& text) { return base::string::ToUtf8(text); }
std::wstring Wide(const std::string& text) { return base::string::FromUtf8(text); }
std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Clipwright", key); }
std::wstring Text(const wchar_t* key, const std::wstring& p0) { return win::ResourceString(L"Clipwright", key, "", 0, p0); }

// A file that is not there gives an empty string, because a stream that failed to open has no
// characters to hand over. The bus test relies on this while it waits for a file that may not
// exist yet. It also means two missing files compare as equal.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Turns Qt's loop (which also drives the main run loop) until `done` or the time limit.
bool RunUntil(const std::function<bool()>& done) { return cw_spin::SpinUntil(done); }

// Answers the next name dialog: with a name, or (none) with Cancel.
void AnswerNextNameDialog(std::optional<std::wstring> name, std::shared_ptr<std::wstring> proposed) {
  // Arm this before the call that opens the dialog: the prompt runs its own event loop, and the
  // timer fires inside it. Ticks that find no matching visible dialog do nothing, so the timer
  // goes on waiting.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, name, proposed] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QDialog*>(widget);
      if (!dialog || !dialog->isVisible() || dialog->objectName() != "TYNameCallbackDialog") continue;
      // Stopping before the click keeps another tick from answering a second time. The timer is
      // released with deleteLater because this code runs inside its own timeout signal.
      poll->stop();
      poll->deleteLater();
      // The proposal has to be read before setText below replaces it. The caller sees it through
      // the shared string, after the prompt has returned.
      auto* field = dialog->findChild<QLineEdit*>("mNameField");
      *proposed = field->text().toStdWString();
      if (name) {
        field->setText(QString::fromStdWString(*name));
        dialog->findChild<QPushButton*>("mOkButton")->click();
      } else {
        dialog->findChild<QPushButton*>("mCancelButton")->click();
      }
      return;
    }
  });
  poll->start(5);
}

// The application, as the clip actions see it.
class FakeHost_t : public cw_test::QuietClipLibraryHost_t {
 public:
  bool isInEditMode() override { return editMode; }
  // Null unless a test sets it. The rename test does so before the page is opened.
  ActionManager* actionManager() override { return manager; }

  // The name is taken at the moment of the call, so a later rename does not change what was
  // recorded.
  void playRawMovie(const std::shared_ptr<RawMovieInfo>& info) override { played.push_back(Narrow(info->name())); }
  void alertForMissingRawMovieFile(const std::shared_ptr<RawMovieInfo>& info) override {
    missing.push_back(Narrow(info->name()));
  }
  void createAndEditNewProjectWithRawMovie(const std::shared_ptr<RawMovieInfo>& info, const std::wstring& name) override {
    created.push_back(Narrow(info->name()) + "->" + Narrow(name));
  }
  void addRawMovieToEditedProject(const std::shared_ptr<RawMovieInfo>& info) override {
    added.push_back(Narrow(info->name()));
  }
  // Null until a test gives the host a project, which stands for a clip strip with nothing in it
  // to update.
  std::shared_ptr<ProjectInfo> clipStripProjectInfo() override { return strip; }
  void showInfoForRawMovie(const std::shared_ptr<RawMovieInfo>& info) override { infos.push_back(Narrow(info->name())); }
  void reloadClipStrip() override { ++stripReloads; }

  bool editMode = false;
  ActionManager* manager = nullptr;
  std::shared_ptr<ProjectInfo> strip;
  int stripReloads = 0;
  std::vector<std::string> played, missing, created, added, infos;
};

// Holds the order the tests follow: SetUp makes an empty library and an empty records folder,
// Write adds clips, and Open builds the page over them. Write before Open, as the tests do, so the
// page finds the clips when it loads.
class ClipLibraryItemActions : public ::testing::Test {
 protected:
  void SetUp() override {
    library = folder.Path() / "Library";
    fs::create_directories(library);
    // This default outlives the test, since the defaults object is shared by the process. TearDown
    // removes it so that later tests do not look into a deleted folder.
    fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String(library.string()), "LibraryPath");
    records = Narrow(app::AppRawMovieInfosPath());
    // The records folder is given by the application's own path function, not by the temporary
    // folder, so it is not cleaned up with it. Emptying it first drops clips left by a run that
    // was cut short; remove_all accepts a missing folder.
    fs::remove_all(records);
    fs::create_directories(records);
  }
  void TearDown() override {
    // The page goes first, while its records, its movies and the library default are still in
    // place.
    page.reset();
    fs::remove_all(records);
    fnd::UserDefaults_t::Standard().RemoveObject("LibraryPath");
  }

  // Writes a clip's record and its movie; with `log`, a GPS log of that name in its folder.
  std::wstring Write(const std::string& name, const std::string& log = "", double created = 1425556800) {
    using V = fnd::PlistValue_t;
    // Pads the serial to twelve digits, so the first clip gets a folder ending in
    // 000000000001.localized. Two clips may therefore share a name without sharing a record, but
    // they would share one movie file, which is named after the clip.
    const std::string number = std::to_string(++serial);
    const std::string id = "00000000-0000-4000-8000-" + std::string(12 - number.size(), '0') + number + ".localized";
    // The record holds a bare movie file name; the movie itself is written to the library folder
    // named by the LibraryPath default. Clips written with the default date have equal creation
    // dates, so tests should not assume which of them comes first.
    fnd::PlistDictionary_t d{{"Type", V::String("RawMovie")},
                             {"Name", V::String(name)},
                             {"MovieFilename", V::String(name + ".MP4")},
                             {"CreationDate", V::Date({created})},
                             {"MovieDuration", V::Dictionary({{"MovieTimeValue", V::Integer(61)},
                                                              {"MovieTimeScale", V::Integer(1)}})}};
    const fs::path info = fs::path(records) / id / "movie.plist";
    fs::create_directories(info.parent_path());
    // This has to come before the record is written below, as it adds the log's name to the
    // dictionary.
    if (!log.empty()) {
      d["GpsFilePath"] = V::String(log);
      // The explicit length of 14 is needed because the text holds a zero byte: without it the
      // string would end after the five characters of the opening tag. The zero and the two
      // non-text bytes show up a copy that treats the log as text. Change the length together with
      // the literal.
      std::ofstream(info.parent_path() / log, std::ios::binary) << std::string("<gpx>\0\x01\xff</gpx>", 14);
    }
    // EXPECT and not ASSERT, because ASSERT returns without a value and this method has to return
    // the path.
    EXPECT_TRUE(fnd::WritePropertyListFile(info.string(), V::Dictionary(d), fnd::PlistFormat_t::kXml));
    // Five bytes of text stand in for the movie; the tests here depend on the file being present
    // or absent, not on its contents.
    std::ofstream(library / (name + ".MP4")) << "movie";
    return Wide(info.string());
  }

  // The page must have a size, be shown and have its events processed before Centre is used, since
  // Centre reads the laid-out frames.
  void Open() {
    page = std::make_unique<Page_t>(&host);
    page->loadView();
    page->view()->resize(900, 500);
    page->view()->show();
    QApplication::processEvents();
  }

  // Looks the item up by its current title, and gives null if none matches. After a rename the old
  // name no longer finds it, so the rename test keeps the pointer instead.
  std::shared_ptr<ClipLibraryItem> Item(const std::string& name) const {
    for (const auto& item : page->clipItems()) {
      if (Narrow(item->title()) == name) return item;
    }
    return nullptr;
  }

  // The centre of the item's cell on the screen (y up).
  ak::Point_t Centre(size_t index) const {
    // The frame goes from the grid to its window and then to the screen, the coordinates that the
    // page's click and context menu methods take. A screen frame at (100, 200) of 160 by 120 gives
    // (180, 260).
    const QWidget* grid = page->clipCollectionView()->view();
    const ak::Rect_t frame = ak::ConvertWindowRectToScreen(
        grid->window(), ak::ConvertRectToWindow(grid, page->clipCollectionView()->frameForItemAtIndex(index)));
    return {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
  }

  // Members are destroyed in reverse order, so the folder goes last and the page goes before the
  // host it points to. Keep the page below the host.
  tlx::test::TempFolder_t folder{"cw_item_actions_"};
  fs::path library;
  std::string records;
  int serial = 0;
  FakeHost_t host;
  std::unique_ptr<Page_t> page;
};

TEST(ClipLibraryHitTest, TheLastFrameHoldingThePointWinsAndEdgesCount) {
  const std::vector<ak::Rect_t> frames = {ak::MakeRect(0, 0, 100, 100), ak::MakeRect(100, 0, 100, 100)};
  // The hit is optional because index 0 is a real item, so it cannot also mean a miss.
  struct Case_t {
    ak::Point_t point;
    std::optional<size_t> hit;
  };
  const std::vector<Case_t> cases = {
      {{100, 50}, 1},           // the shared edge: the later item
      {{250, 50}, std::nullopt},  // outside every item
      {{0, 0}, 0},              // a corner
      {{200, 100}, 1},          // the far corner
      {{50, 100.5}, std::nullopt},
  };
  // One expectation serves all the cases, so the point is printed to tell which of them failed.
  for (const Case_t& c : cases) {
    EXPECT_EQ(Page_t::LastFrameContainingPoint(frames, c.point), c.hit) << c.point.x << "," << c.point.y;
  }
}

TEST_F(ClipLibraryItemActions, AClickPlaysTheClipUnderItAndAMissingMovieIsReportedInstead) {
  Write("first");
  Write("second");
  Open();
  // An assertion that ends the test, because the next line indexes the second item.
  ASSERT_EQ(page->clipItems().size(), 2u);
  // Taken by position and not by name: both clips have the same date, and the expectations below
  // follow whichever one stands second.
  const auto second = page->clipItems()[1];
  EXPECT_EQ(page->clipLibraryItemAtPos(Centre(1)), second);

  page->clipLibraryClickedAtPos(Centre(1));
  EXPECT_EQ(host.played, std::vector<std::string>{Narrow(second->title())});
  EXPECT_TRUE(second->rawMovieFileExists());

  // A click beside every item does nothing.
  const ak::Point_t far{Centre(0).x, Centre(0).y + 10000};
  // The point keeps the cell's x and moves 10000 up, far beyond the window, so no frame can hold
  // it.
  EXPECT_EQ(page->clipLibraryItemAtPos(far), nullptr);
  page->clipLibraryClickedAtPos(far);
  EXPECT_EQ(host.played.size(), 1u);

  // The movie deleted after the item was made: the not-found state and the report, no play.
  fs::remove(library / (Narrow(second->title()) + ".MP4"));
  // The item was not told of the deletion, so the click itself has to look at the disk. The play
  // count staying at one and the changed hover image show that the check came before playing.
  page->clipLibraryClickedAtPos(Centre(1));
  EXPECT_EQ(host.played.size(), 1u);
  EXPECT_EQ(host.missing, std::vector<std::string>{Narrow(second->title())});
  EXPECT_FALSE(second->rawMovieFileExists());
  EXPECT_EQ(second->hoverImage(), L"PlayClip_ClipNotFound.pdf");
}

TEST_F(ClipLibraryItemActions, ARenameIsOneUndoStepAndReachesTheClipStrip) {
  const std::wstring info = Write("ride");
  ActionManager manager(Wide((folder.Path() / "snapshots").string()));
  host.manager = &manager;
  // The strip's project is made from the record's path and not from the page's item, so the check
  // on its clip below shows that the rename reaches the host's project too.
  host.strip = ProjectInfo::initWithRawMovieInfos({RawMovieInfo::initWithInfoFile(info)});
  Open();
  const auto item = Item("ride");
  ASSERT_NE(item, nullptr);

  // Cancel changes nothing.
  auto proposed = std::make_shared<std::wstring>();
  AnswerNextNameDialog(std::nullopt, proposed);
  page->renameRawMovieForItem(item);
  EXPECT_EQ(*proposed, L"ride");
  // A cancelled prompt must not leave an undo step that would change nothing.
  EXPECT_TRUE(manager.undoManager()->UndoIsEmpty());
  EXPECT_EQ(RawMovieInfo::initWithInfoFile(info)->name(), L"ride");

  AnswerNextNameDialog(std::wstring(L"Morning ride"), proposed);
  page->renameRawMovieForItem(item);
  EXPECT_EQ(RawMovieInfo::initWithInfoFile(info)->name(), L"Morning ride");
  EXPECT_EQ(item->title(), L"Morning ride");
  EXPECT_EQ(page->allRawMovieInfos().front()->name(), L"Morning ride");
  EXPECT_EQ(host.strip->clips().front()->rawMovieInfo()->name(), L"Morning ride");
  // One reload for one confirmed rename; a reload caused by the cancelled prompt would make this
  // two.
  EXPECT_EQ(host.stripReloads, 1);
  const auto undo = manager.undoManager();
  EXPECT_EQ(undo->UndoCount(), 1u);
  EXPECT_EQ(undo->LocalizedUndoString(), Text(L"action_clip_rename_undo"));

  // The same name again still makes a step.
  page->renameRawMovieForItem(item, std::wstring(L"Morning ride"));
  // The overload that is given a name needs no dialog, so no answer is armed for it.
  EXPECT_EQ(undo->UndoCount(), 2u);
  // The names went ride, Morning ride, Morning ride. The first undo therefore still leaves Morning
  // ride and the second brings back ride; after that a single redo is enough to see Morning ride
  // again.
  undo->Undo();
  undo->Undo();
  EXPECT_EQ(RawMovieInfo::initWithInfoFile(info)->name(), L"ride");
  EXPECT_EQ(undo->LocalizedRedoString(), Text(L"action_clip_rename_redo"));
  undo->Redo();
  EXPECT_EQ(RawMovieInfo::initWithInfoFile(info)->name(), L"Morning ride");
  // The movie file and the clip folder keep their names.
  EXPECT_TRUE(fs::exists(library / "ride.MP4"));
  // The record is still found at its first path, so the rename changed the record's contents and
  // not its place.
  EXPECT_TRUE(fs::exists(Narrow(info)));
}

TEST_F(ClipLibraryItemActions, ANewProjectAsksANameAndAddingGoesToTheEditedProject) {
  Write("ride");
  Open();
  const auto item = Item("ride");
  ASSERT_NE(item, nullptr);
  auto proposed = std::make_shared<std::wstring>();
  AnswerNextNameDialog(std::nullopt, proposed);
  page->createProjectForItem(*item);
  EXPECT_TRUE(host.created.empty());
  AnswerNextNameDialog(std::wstring(L"Holiday"), proposed);
  page->createProjectForItem(*item);
  EXPECT_EQ(*proposed, L"ride");
  // A single entry also shows that the cancelled prompt passed nothing on. The pair holds the
  // clip's own name first and the chosen project name second.
  EXPECT_EQ(host.created, std::vector<std::string>{"ride->Holiday"});
  // The host is not in edit mode here, and the direct call still reaches it.
  page->addRawMovieForItemToEditedProject(*item);
  EXPECT_EQ(host.added, std::vector<std::string>{"ride"});
}

TEST_F(ClipLibraryItemActions, TheContextMenuOffersTheActionsOfTheItemUnderThePointer) {
  Write("ride", "track.gpx");
  Write("plain");
  Open();
  // Separators are left out, so the lists below fix the order and the texts of the entries but not
  // their grouping.
  auto titles = [](const QMenu& menu) {
    std::vector<std::wstring> entries;
    for (QAction* action : menu.actions()) {
      if (!action->isSeparator()) entries.push_back(action->text().toStdWString());
    }
    return entries;
  };
  const std::wstring info = win::ResourceString(L"Tessy", L"get_info");
  // With equal dates either clip may stand first, so its place is looked up. As there are two
  // clips, 1 - ride is the place of the other one.
  const size_t ride = Item("ride") == page->clipItems()[0] ? 0 : 1;
  auto menu = page->itemMenuForContextClickAt(Centre(ride));
  EXPECT_EQ(titles(*menu), (std::vector<std::wstring>{Text(L"create_video"), Text(L"play"), Text(L"rename"),
                                                       Text(L"delete"), Text(L"upload_share"), Text(L"save_gps_log"),
                                                       Text(L"show_in_finder"), info}));
  // Edit mode is switched on after the page was opened, so the menu has to ask the host when it is
  // built. Two entries differ from the first menu: the first one now adds to the video, and the
  // GPS log entry is absent because this clip has no log.
  host.editMode = true;
  menu = page->itemMenuForContextClickAt(Centre(1 - ride));
  EXPECT_EQ(titles(*menu), (std::vector<std::wstring>{Text(L"add_to_video"), Text(L"play"), Text(L"rename"),
                                                       Text(L"delete"), Text(L"upload_share"), Text(L"show_in_finder"),
                                                       info}));
  // The share entry lists the sites.
  QMenu* share = nullptr;
  // The share entry is found by its submenu and not by its position, so moving it does not break
  // this step.
  for (QAction* action : menu->actions()) {
    if (action->menu()) share = action->menu();
  }
  ASSERT_NE(share, nullptr);
  EXPECT_EQ(share->actions().size(), 3);
  // Over empty space the menu is empty.
  EXPECT_TRUE(page->itemMenuForContextClickAt({Centre(0).x, Centre(0).y + 10000})->actions().isEmpty());

  // The information entry opens the clip information window for the clip.
  menu->actions().back()->trigger();
  EXPECT_EQ(host.infos, std::vector<std::string>{"plain"});

  // With the movie gone, adding reports it instead of adding.
  fs::remove(library / "plain.MP4");
  // The movie was removed after the menu was built, so the check for the file has to happen when
  // the entry is triggered.
  menu->actions().front()->trigger();
  EXPECT_TRUE(host.added.empty());
  EXPECT_EQ(host.missing, std::vector<std::string>{"plain"});
}

TEST(NameDialog, ConfirmsOnlyANonEmptyNameAndCallsBackOnce) {
  TYNameCallbackDialogController dialog;
  std::vector<std::optional<std::wstring>> answers;
  // The value does not matter. The object is there to be passed through to the callback and,
  // through the weak pointer, to show when the dialog gives it up.
  auto named = std::make_shared<int>(7);
  std::weak_ptr<int> held = named;
  // Queued before the prompt opens and run by the prompt's own event loop. Capturing by reference
  // works because the prompt returns after the dialog is closed, while these locals still exist.
  QTimer::singleShot(0, [&] {
    auto* field = dialog.window()->findChild<QLineEdit*>("mNameField");
    auto* ok = dialog.window()->findChild<QPushButton*>("mOkButton");
    // Opened with an empty proposal: confirming is off, and a forced confirm keeps the dialog.
    EXPECT_FALSE(ok->isEnabled());
    // Called directly because clicking a disabled button does nothing, which would leave the
    // method's own refusal of an empty name untested.
    dialog.okClicked();
    EXPECT_TRUE(dialog.window()->isVisible());
    field->setText("Trip");
    EXPECT_TRUE(ok->isEnabled());
    ok->click();
  });
  dialog.modalPromptForName(L"", L"Name?", L"OK", named,
                            [&](const std::shared_ptr<void>& object, const std::optional<std::wstring>& name) {
                              EXPECT_EQ(object, named);
                              answers.push_back(name);
                            });
  // One answer, although confirming was tried twice: the empty attempt must not reach the
  // callback.
  EXPECT_EQ(answers, (std::vector<std::optional<std::wstring>>{std::wstring(L"Trip")}));
  EXPECT_FALSE(dialog.window()->isVisible());
  // The dialog let go of the named object after the callback.
  named.reset();
  // The test dropped its own reference just above and the dialog is still in scope, so an expired
  // pointer means the dialog kept none.
  EXPECT_TRUE(held.expired());
}

TEST(ClipLibraryGpsLog, TheProposedNameIsTheMovieNameTheLocalDateAndTheLogsExtension) {
  const char* old = std::getenv("TZ");
  // The value is copied because setenv may invalidate the pointer from getenv. After this the
  // pointer serves just to tell whether the variable was set.
  const std::string saved = old ? old : "";
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  const double march5 = 1425556800;  // 2015-03-05 12:00 UTC
  EXPECT_EQ(Page_t::ProposedGpsLogFileName(L"/v/CLIP0042.MP4", march5, L"gpx"), L"CLIP0042_2015-03-05.gpx");
  EXPECT_EQ(Page_t::ProposedGpsLogFileName(L"/v/CLIP0042.MP4", march5, L"fit"), L"CLIP0042_2015-03-05.fit");
  // West of Greenwich the same moment is the evening before.
  ::setenv("TZ", "America/New_York", 1);
  ::tzset();
  EXPECT_EQ(Page_t::ProposedGpsLogFileName(L"/v/CLIP0042.MP4", march5 - 13 * 3600, L"gpx"), L"CLIP0042_2015-03-04.gpx");
  // An unset variable is removed again and not set to an empty string, since an empty TZ means UTC
  // while an unset one means the system's zone.
  if (old) {
    ::setenv("TZ", saved.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

TEST_F(ClipLibraryItemActions, SavingTheGpsLogCopiesItByteForByteAndNeverReplacesAFile) {
  Write("CLIP0042", "track.fit");
  Open();
  const auto item = Item("CLIP0042");
  ASSERT_NE(item, nullptr);
  // Write puts the log beside the record, so the record's folder leads to it.
  const fs::path source = fs::path(Narrow(item->rawMovieInfoURL())).parent_path() / "track.fit";

  // Exporting returns while the panel is still open, so the lambda waits for the panel, checks it,
  // fills it in and accepts it. The copy may finish later, and each caller waits for its own
  // result.
  auto save = [&](const fs::path& target) -> QFileDialog* {
    page->exportGpsLogForItem(*item);
    QFileDialog* panel = nullptr;
    RunUntil([&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) panel = dialog;
      }
      if (!panel) panel = page->view()->window()->findChild<QFileDialog*>("SaveGpsLogPanel");
      // The search by object name can also find a panel that is hidden, so being visible is
      // checked again here.
      return panel != nullptr && panel->isVisible();
    });
    // Null tells the caller that no panel came in time. The callers turn it into a fatal failure,
    // which this lambda cannot do itself because it returns a value.
    if (!panel) return nullptr;
    EXPECT_EQ(panel->nameFilters(), QStringList{"*.fit"});
    EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptSave);
    // With the panel's own question about replacing a file turned off, refusing an existing file
    // is left to the page.
    EXPECT_TRUE(panel->testOption(QFileDialog::DontConfirmOverwrite));
    panel->selectFile(QString::fromStdString(target.string()));
    // QFileDialog makes accept protected while QDialog has it public. The call is virtual, so the
    // file dialog's own version still runs.
    static_cast<QDialog*>(panel)->accept();
    return panel;
  };

  const fs::path target = folder.Path() / "out" / "copy.fit";
  fs::create_directories(target.parent_path());
  ASSERT_NE(save(target), nullptr);
  // The result of the wait is not used: after a timeout the target reads as empty and the
  // comparison below fails.
  RunUntil([&] { return fs::exists(target); });
  EXPECT_EQ(ReadAll(target), ReadAll(source));
  // Guards the comparison above, which would also hold if both files were missing or empty.
  EXPECT_EQ(ReadAll(target).size(), 14u);

  // A name of another type is saved with the log's own extension, not dropped.
  const fs::path otherType = folder.Path() / "out" / "other.txt";
  ASSERT_NE(save(otherType), nullptr);
  const fs::path withExtension = folder.Path() / "out" / "other.txt.fit";
  RunUntil([&] { return fs::exists(withExtension); });
  EXPECT_EQ(ReadAll(withExtension), ReadAll(source));
  EXPECT_FALSE(fs::exists(otherType));

  // Onto an existing file: the error alert, and the file stays as it was.
  const fs::path existing = folder.Path() / "out" / "kept.fit";
  std::ofstream(existing) << "mine";
  auto seen = std::make_shared<SeenAlert_t>();
  // Armed before saving, as the alert may come up as soon as the panel is accepted.
  tlx::test::AnswerNextAlert(seen, -1);
  ASSERT_NE(save(existing), nullptr);
  RunUntil([&] { return seen->seen; });
  EXPECT_TRUE(seen->seen);
  EXPECT_NE(seen->message.find(L"kept.fit"), std::wstring::npos) << Narrow(seen->message);
  EXPECT_EQ(ReadAll(existing), "mine");
}

TEST_F(ClipLibraryItemActions, ShowingAClipNamesItsMovieOnTheBusAndAMissingMovieIsSaid) {
  Write("ride");
  Write("gone");
  Open();
  // Removed after the page was opened, so the item exists and its movie does not.
  fs::remove(library / "gone.MP4");

  auto seen = std::make_shared<SeenAlert_t>();
  tlx::test::AnswerNextAlert(seen, -1);
  page->showInFinderForItem(*Item("gone"));
  RunUntil([&] { return seen->seen; });
  EXPECT_EQ(seen->message, Text(L"this_clips_movie_file_is_missing"));
  EXPECT_EQ(seen->informative, Text(L"param_could_not_be_found", Wide((library / "gone.MP4").string())));
  EXPECT_EQ(seen->buttons.size(), 1u);

  // The checks above need no bus and have already run, so a machine without the tools skips just
  // the rest.
  if (!tlx::test::PrivateSessionBus_t::Available()) {
    GTEST_SKIP() << "dbus-daemon or dbus-monitor is not installed (scripts/install-deps.sh installs them)";
  }
  tlx::test::PrivateSessionBus_t bus(folder.Path());
  ASSERT_TRUE(bus.Started());
  // The rule narrows the monitor to calls on the file manager interface, which keeps other traffic
  // out of the text searched below.
  ASSERT_TRUE(bus.Monitor("type='method_call',interface='org.freedesktop.FileManager1'"));
  // Nobody answers for the file manager on this bus, so the folder goes to the opener: a
  // stand-in that notes what it was asked to open.
  const fs::path bin = folder.Path() / "bin";
  const fs::path opened = folder.Path() / "opened.txt";
  fs::create_directories(bin);
  // The script appends its first argument to the note file. The path is in single quotes so that
  // the shell takes it as one word.
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\necho \"$1\" >> '" << opened.string() << "'\n";
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
  page->showInFinderForItem(*Item("ride"));
  // The toolkit keeps the first session bus a process connects to: when an earlier test of
  // this program made it, the call goes to that bus, which is gone, and the request falls
  // back to opening the folder that holds the movie.
  RunUntil([&] { return bus.Seen().find("ShowItems") != std::string::npos || !ReadAll(opened).empty(); });
  ::setenv("PATH", oldPath.c_str(), 1);
  const std::string calls = bus.Seen();
  // The route that was taken decides what can be checked: the bus call names the movie file itself
  // as a file URI, while the opener is given the folder that holds it.
  if (calls.find("ShowItems") != std::string::npos) {
    EXPECT_NE(calls.find("member=ShowItems"), std::string::npos) << calls;
    EXPECT_NE(calls.find("file://" + (library / "ride.MP4").string()), std::string::npos) << calls;
  } else {
    EXPECT_NE(ReadAll(opened).find(library.string()), std::string::npos) << ReadAll(opened);
  }
}

}  // namespace cw_clip_library_item_actions_test
