// The import page on test cameras of movies made by ffmpeg: the scan against the library's
// fingerprints, the list newest first, the counts and titles, the camera pictures, the scan
// lock, the selection, the space label and the space popover of Import All.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AK_OpenPanel.h"
#include "CW_CameraVolumes.h"
#include "CW_ClipImportRunSupport.h"
#include "CW_Device.h"
#include "CW_ImportViewController.h"
#include "CW_ImportViewControllerViews.h"
#include "NOTIFICATION_Center.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_AppRecords.h"
#include "PROJECT_ImportMovieItem.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TestSupport.h"
#include "TLX_Application.h"
#include "TLX_TestFolder.h"
#include "TY_IndeterminateProgressSheetController.h"
#include "WIN_ResourceString.h"


namespace cw_import_page_test {

namespace fs = std::filesystem;
using namespace cw_import_test;

// Stands in for the window around the page. It keeps the last modal state and counts the closes,
// so a test can tell one close from none or from two.
struct FakeHost_t : ImportPageHostIntf_t {
  void setAppIsModal(bool modal) override { this->modal = modal; }
  void closeImportPage() override { ++closed; }
  bool modal = false;
  int closed = 0;
};

// Takes the expected text from the same string resources the page uses, with arg filled in, so the
// tests do not depend on the wording.
std::wstring Clipwright(const wchar_t* key, const std::wstring& arg) {
  return win::ResourceString(L"Clipwright", key, "", 0, arg);
}

class ImportPage : public ::testing::Test {
 protected:
  void SetUp() override {
    // The error_code overload keeps a failed removal from throwing. A folder that does not exist
    // is no error either.
    std::error_code ignored;
    fs::remove_all(Narrow(app::AppRawMovieInfosPath()), ignored);
  }
  // The records folder is the process's: the records of movies this test's folder held would
  // meet a later test as a library whose videos are all missing.
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(Narrow(app::AppRawMovieInfosPath()), ignored);
  }

  // A camera with `count` movies recorded a minute apart, named as given.
  std::shared_ptr<Device> Camera(const std::string& folder, int count, const std::string& name) {
    // The folder name is also the key under which a test finds the camera's movie paths in
    // mMovies. A camera made with a count of 0 gets no entry there.
    const fs::path root = mFolder.Path() / folder;
    if (count > 0) {
      mMovies[folder] = MakeCameraMovies(root, count);
    } else {
      // A camera without movies still has its media folder, so it differs from the others in its
      // lack of clips and not in its layout.
      fs::create_directories(root / "DCIM" / "100KAVO");
    }
    // The description has to be on disk before the Device is made from the root. The name written
    // here is the one that chooses the camera picture and the title.
    cw_camera_volumes::WriteText(root / "Talvex" / "TalvexDevice.xml",
                                 cw_camera_volumes::Description(cw_camera_volumes::UsualDataTypes(), name, "12345"));
    return std::make_shared<Device>(root.string());
  }

  // The page, with the library holding records of the given camera movies.
  std::unique_ptr<ImportViewController> Page(const std::vector<std::string>& inLibrary) {
    ImportViewController::Settings_t settings;
    std::vector<std::shared_ptr<RawMovieInfo>> records;
    // The records are made from the camera's own files, which is how the scan can recognise those
    // clips as already in the library.
    for (const std::string& movie : inLibrary) records.push_back(RawMovieInfo::initWithMovieFile(Wide(movie)));
    // The library page's records: the given ones and those saved in the records folder.
    settings.libraryRecords = [records] {
      std::vector<std::shared_ptr<RawMovieInfo>> all = records;
      // The records folder is read anew at each call, so clips saved by an import run count as
      // library clips in the next scan. The test of a cancelled run relies on that.
      for (auto& saved : app::RawMovieInfosAtPath(app::AppRawMovieInfosPath())) all.push_back(saved);
      return all;
    };
    // Reads mFree at the time of the call, so a test can change the free space after the page has
    // been built.
    settings.freeSpace = [this] { return mFree; };
    // A short interval, so that the progress of runs over these few small clips is reported
    // without slowing the tests.
    settings.run.progressInterval = std::chrono::milliseconds(5);
    return std::make_unique<ImportViewController>(mHost, mAppDelegate, std::move(settings));
  }

  static void WaitForScan(ImportViewController& page) {
    // The scan ends through the main loop, so the loop has to turn while waiting. A scan that
    // never ends is recorded as a failure, but the test goes on.
    EXPECT_TRUE(RunUntil([&] { return !page.isScanning(); }));
  }

  // Declared before mLibrary because the library's path is built from it; being destroyed in
  // reverse order, the folder also outlives the library.
  tlx::test::TempFolder_t mFolder{"cw_import_page_"};
  project_test::Library_t mLibrary{mFolder.Path() / "Library"};
  FakeHost_t mHost;
  FakeAppDelegate_t mAppDelegate;
  std::map<std::string, std::vector<std::string>> mMovies;
  // Enough for any selection the tests make, while leaving room to add to it without overflow.
  // Tests about space set their own value.
  uint64_t mFree = UINT64_MAX / 2;
};

TEST_F(ImportPage, ListsTheCamerasNewClipsNewestFirstAndIgnoresASecondConnectionDuringTheScan) {
  std::shared_ptr<Device> camera = Camera("CAM", 5, "KAVO Veltra");
  const std::vector<std::string>& movies = mMovies["CAM"];
  // Of the movies 0 to 4, the library holds 1 and 3, which leaves 0, 2 and 4 as new.
  std::unique_ptr<ImportViewController> page = Page({movies[1], movies[3]});
  ImportViewController::Views_t& v = page->views();
  int completions = 0;
  notification::DefaultCenter().AddObserver(cDeviceVideoPreprocessComplete, this,
                                            [&](const notification::Center_t::InfoPtr_t&) { ++completions; });

  EXPECT_TRUE(page->updateWithDevice(camera));
  EXPECT_TRUE(page->isScanning());
  EXPECT_EQ(page->state(), ImportViewController::State_t::Connected);
  // The new movies in the camera's order.
  std::vector<std::wstring> expected;
  for (const std::string& movie : camera->movieFiles()) {
    if (movie != movies[1] && movie != movies[3]) expected.push_back(Wide(movie));
  }
  // The paths are complete as soon as updateWithDevice returns and follow the camera's order. The
  // collection checked after the scan is a separate list, sorted newest first.
  EXPECT_EQ(page->movieUrls(), expected);
  // A second camera while the scan runs: YES, and nothing changes.
  std::shared_ptr<Device> other = Camera("OTHER", 0, "KAVO Brisko");
  // The second camera has no movies and another name, so had it been taken, the device, the
  // picture and the three paths would all have changed.
  EXPECT_TRUE(page->updateWithDevice(other));
  EXPECT_EQ(page->device(), camera);
  EXPECT_EQ(page->deviceImageName(), cVeltraImageName);
  EXPECT_EQ(page->movieUrls().size(), 3u);

  WaitForScan(*page);
  // Exactly one completion: the second connection neither started a scan of its own nor announced
  // one.
  EXPECT_EQ(completions, 1);
  notification::DefaultCenter().RemoveObserver(this);
  ASSERT_EQ(page->brandNewMovieCollection().size(), 3u);
  // The movies were recorded a minute apart in index order, so newest first means 4, 2, 0.
  EXPECT_EQ(page->brandNewMovieCollection()[0]->moviepath(), Wide(movies[4]));
  EXPECT_EQ(page->brandNewMovieCollection()[1]->moviepath(), Wide(movies[2]));
  EXPECT_EQ(page->brandNewMovieCollection()[2]->moviepath(), Wide(movies[0]));
  EXPECT_TRUE(page->brandNewMovieCollection()[0]->thumbnail());
  EXPECT_EQ(v.mImportCountField->text().toStdWString(), Clipwright(L"d_new_clips", L"3"));
  EXPECT_EQ(v.mDeviceTitleField->text().toStdWString(), Clipwright(L"param_connected", L"KAVO Veltra"));
  EXPECT_FALSE(v.mDeviceImageView->pixmap().isNull());
  EXPECT_TRUE(v.mImportAllButton->isEnabled());
  EXPECT_TRUE(v.mImportSelectedButton->isEnabled());
  EXPECT_TRUE(v.mScanSelectedProgress->isHidden());
  // The bar is hidden but left at its full value of 1000.
  EXPECT_EQ(v.mScanSelectedProgress->value(), 1000);
}

TEST_F(ImportPage, ACameraWithoutMoviesLeavesTheLockFreeAndTheNameChoosesThePicture) {
  std::unique_ptr<ImportViewController> page = Page({});
  struct Case_t {
    const char* name;
    std::string image;
  };
  // The comparison is exact: another spelling leaves the picture as it was.
  const std::vector<Case_t> cases = {{"kavo veltra", ""},
                                     {"KAVO Brisko", cBriskoImageName},
                                     {"kavo veltra", cBriskoImageName},
                                     {"KAVO Veltra", cVeltraImageName}};
  int n = 0;
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a folder of its own, since the same page meets four different cameras one
    // after the other.
    std::shared_ptr<Device> camera = Camera("EMPTY" + std::to_string(n++), 0, c.name);
    // False means that there is nothing to scan. No scan is started and the lock is not kept, or
    // the camera after the loop would be ignored like a second connection.
    EXPECT_FALSE(page->updateWithDevice(camera));
    EXPECT_FALSE(page->isScanning());
    // The same name gives two results: kavo veltra leaves the picture empty in the first case and
    // leaves Brisko's in the third, because an unmatched name changes nothing.
    EXPECT_EQ(page->deviceImageName(), c.image);
  }
  // The free lock lets the next camera be scanned.
  std::shared_ptr<Device> camera = Camera("CAM", 1, "KAVO Veltra");
  EXPECT_TRUE(page->updateWithDevice(camera));
  WaitForScan(*page);
  EXPECT_EQ(page->brandNewMovieCollection().size(), 1u);
  // A single clip has a text of its own without a number, unlike the counts of 0 and 3 in the
  // other tests.
  EXPECT_EQ(page->views().mImportCountField->text().toStdWString(),
            win::ResourceString(L"Clipwright", L"1_new_clip", "", 0));
}

TEST_F(ImportPage, ACameraWhoseClipsAreAllInTheLibraryOffersNothing) {
  std::shared_ptr<Device> camera = Camera("CAM", 2, "KAVO Veltra");
  std::unique_ptr<ImportViewController> page = Page(mMovies["CAM"]);
  // False although the camera has movies: the answer depends on new clips, not on clips as such.
  EXPECT_FALSE(page->updateWithDevice(camera));
  WaitForScan(*page);
  ImportViewController::Views_t& v = page->views();
  EXPECT_EQ(v.mImportCountField->text().toStdWString(), Clipwright(L"d_new_clips", L"0"));
  EXPECT_FALSE(v.mImportAllButton->isEnabled());
  EXPECT_FALSE(v.mImportSelectedButton->isEnabled());
  // The select-all box of an empty list is on.
  page->importSelected();
  EXPECT_TRUE(v.mSelectAllCheckbox->isChecked());
  // The box counts zero of zero clips as all selected, so the start button must look at the number
  // selected and not at the box.
  EXPECT_FALSE(v.mStartImportSelectedButton->isEnabled());
}

TEST_F(ImportPage, SelectionTicksTheBoxAndTheSpaceLabelTurnsRedWhenTheSelectionDoesNotFit) {
  std::shared_ptr<Device> camera = Camera("CAM", 3, "KAVO Veltra");
  std::unique_ptr<ImportViewController> page = Page({});
  ASSERT_TRUE(page->updateWithDevice(camera));
  WaitForScan(*page);
  ImportViewController::Views_t& v = page->views();
  page->importSelected();
  EXPECT_EQ(page->state(), ImportViewController::State_t::Select);
  // Entering the selection ticks nothing: the user starts from an empty choice, and so with the
  // start button off.
  EXPECT_FALSE(v.mSelectAllCheckbox->isChecked());
  EXPECT_FALSE(v.mStartImportSelectedButton->isEnabled());

  v.mSelectAllCheckbox->click();
  for (const auto& item : page->brandNewMovieCollection()) EXPECT_TRUE(item->selected());
  EXPECT_TRUE(v.mSelectAllCheckbox->isChecked());
  EXPECT_TRUE(v.mStartImportSelectedButton->isEnabled());
  // The text takes two numbers, both 3 here because every listed clip is selected.
  EXPECT_EQ(v.mSelectionInfoLabel->text().toStdWString(),
            win::ResourceString(L"Clipwright", L"dd_selected", "", 0, L"3", L"3"));
  // Newest first, as listed.
  EXPECT_EQ(page->selectedMovieUrls().front(), Wide(mMovies["CAM"][2]));
  // The normal colour is kept for comparison, since it comes from the palette and is not a fixed
  // value.
  const QColor normal = v.mDiskSpaceInfoLabel->palette().color(QPalette::WindowText);
  EXPECT_NE(normal, QColor(Qt::red));

  // One clip unticked through its check box in the list: the box goes off.
  ASSERT_EQ(v.itemViews.size(), 3u);
  v.itemViews[1]->checkbox()->click();
  EXPECT_FALSE(page->brandNewMovieCollection()[1]->selected());
  EXPECT_FALSE(v.mSelectAllCheckbox->isChecked());
  // Unticking one clip turns the select-all box off without clearing the other two.
  EXPECT_EQ(page->selectedMovieUrls().size(), 2u);

  const uint64_t selected = ImportViewController::byteSizeOfFileUrls(page->selectedMovieUrls());
  // A size of zero would make the subtraction below wrap round to a huge free space, so the test
  // stops here in that case.
  ASSERT_GT(selected, 0u);
  mFree = selected;  // equal is enough for the label
  // The label does not notice a change of mFree by itself; it asks for the free space when it is
  // updated.
  page->updateDiskSpaceInfoLabel();
  EXPECT_EQ(v.mDiskSpaceInfoLabel->palette().color(QPalette::WindowText), normal);
  // One byte less than the selection needs is enough for red, which fixes the limit exactly.
  mFree = selected - 1;
  page->updateDiskSpaceInfoLabel();
  EXPECT_EQ(v.mDiskSpaceInfoLabel->palette().color(QPalette::WindowText), QColor(Qt::red));

  page->cancelImportSelected();
  EXPECT_EQ(page->state(), ImportViewController::State_t::Connected);
  // Leaving the selection also drops the ticks, so a later selection does not begin with old
  // choices.
  EXPECT_TRUE(page->selectedMovieUrls().empty());
}

TEST_F(ImportPage, ImportAllNeedsMoreFreeSpaceThanTheClipsWhileTheRunTakesEqual) {
  FakeFitSheet_t fitSheet;
  SavingActionManager_t actions;
  Notifications_t notes;
  std::shared_ptr<Device> camera = Camera("CAM", 2, "KAVO Veltra");
  std::unique_ptr<ImportViewController> page = Page({});
  ASSERT_TRUE(page->updateWithDevice(camera));
  WaitForScan(*page);
  // The free space equals the clips' total size exactly. For a total of N bytes, Import All
  // refuses N and wants at least N + 1, while the run's own check accepts N.
  mFree = ImportViewController::byteSizeOfFileUrls(page->movieUrls());

  page->importAll();
  EXPECT_TRUE(page->isPopoverShown());
  EXPECT_EQ(page->views().mMessagePopoverTextField->text().toStdWString(),
            win::ResourceString(L"Clipwright",
                                L"there_is_not_enough_space_in_the_clip_library_folder_to_import_all_new_clips", "", 0));
  // The refusal happens before the run exists: the popover is shown, but no start is announced.
  EXPECT_FALSE(page->isImporting());
  EXPECT_EQ(notes.Count(cVideoImportStarted), 0);

  // The run's own check lets the same bytes through.
  page->importRun().importMovieUrls(page->movieUrls(), false);
  EXPECT_TRUE(RunUntil([&] { return notes.Count(cVideoImportComplete) == 1; }));
  EXPECT_EQ(notes.Count(cVideoImported), 2);
  // The page follows the run's state even when the run was not started through its own button.
  EXPECT_EQ(page->state(), ImportViewController::State_t::Progress);
}

TEST_F(ImportPage, ACancelledRunScansTheCameraAgainAndTheDoneButtonClosesThePage) {
  FakeFitSheet_t fitSheet;
  SavingActionManager_t actions;
  Notifications_t notes;
  std::shared_ptr<Device> camera = Camera("CAM", 4, "KAVO Veltra");
  std::unique_ptr<ImportViewController> page = Page({});
  ASSERT_TRUE(page->updateWithDevice(camera));
  WaitForScan(*page);
  ImportViewController::Views_t& v = page->views();

  // The cancel comes while the second clip is announced.
  notification::DefaultCenter().AddObserver(cVideoImported, this, [&](const notification::Center_t::InfoPtr_t&) {
    // The click goes through the real cancel button from inside a notification, so the run is
    // cancelled while it is still delivering its clips.
    if (notes.Count(cVideoImported) == 1) v.mCancelButton->click();
  });
  page->importAll();
  EXPECT_EQ(page->state(), ImportViewController::State_t::Progress);
  EXPECT_TRUE(RunUntil([&] { return notes.Count(cVideoImportComplete) == 1; }));
  notification::DefaultCenter().RemoveObserver(this);
  const int imported = notes.Count(cVideoImported);
  // How many clips get through before the cancel takes hold is not fixed, so only the limits are
  // checked: at least one, but not all four.
  ASSERT_GE(imported, 1);
  ASSERT_LT(imported, 4);
  // Back in the connected state, listing only what the run did not bring in.
  EXPECT_EQ(page->state(), ImportViewController::State_t::Connected);
  EXPECT_FALSE(mHost.modal);
  EXPECT_EQ(mHost.closed, 0);
  WaitForScan(*page);
  // The rescan finds the imported clips among the saved records. With 2 of 4 brought in, the list
  // shows the other 2.
  EXPECT_EQ(page->movieUrls().size(), static_cast<size_t>(4 - imported));
  EXPECT_EQ(page->brandNewMovieCollection().size(), static_cast<size_t>(4 - imported));

  // With no run, the cancel button closes the page.
  v.mCancelButton->setEnabled(true);
  v.mCancelButton->click();
  EXPECT_EQ(mHost.closed, 1);
  EXPECT_EQ(page->state(), ImportViewController::State_t::Connect);
}

TEST_F(ImportPage, TheCameraGoingAwayDuringARunCancelsItAndShowsTheConnectState) {
  FakeFitSheet_t fitSheet;
  SavingActionManager_t actions;
  Notifications_t notes;
  std::shared_ptr<Device> camera = Camera("CAM", 3, "KAVO Veltra");
  std::unique_ptr<ImportViewController> page = Page({});
  ASSERT_TRUE(page->updateWithDevice(camera));
  WaitForScan(*page);
  page->importAll();
  // Comes straight after the start, before the main loop has turned, so the run cannot have
  // finished by itself.
  page->deviceDisconnected();
  EXPECT_EQ(page->device(), nullptr);
  EXPECT_EQ(page->state(), ImportViewController::State_t::Connect);
  EXPECT_TRUE(page->importRun().isCancelled());
  // A cancelled run still announces its end, and that end arrives after the page has already gone
  // to the connect state.
  EXPECT_TRUE(RunUntil([&] { return notes.Count(cVideoImportComplete) == 1; }));
  EXPECT_LT(notes.Count(cVideoImported), 3);
  // Checked again after the late completion, which must not move the page back to the connected
  // state or start a rescan of a camera that is gone.
  EXPECT_EQ(page->state(), ImportViewController::State_t::Connect);
  EXPECT_EQ(mHost.closed, 0);
}

TEST_F(ImportPage, AQuitDuringARunWaitsForItsEnd) {
  FakeFitSheet_t fitSheet;
  SavingActionManager_t actions;
  Notifications_t notes;
  std::shared_ptr<Device> camera = Camera("CAM", 3, "KAVO Veltra");
  std::unique_ptr<ImportViewController> page = Page({});
  EXPECT_TRUE(page->applicationCanTerminate());
  ASSERT_TRUE(page->updateWithDevice(camera));
  WaitForScan(*page);
  page->importAll();
  ASSERT_TRUE(page->isImporting());
  // False means that the application has to wait. The page reports later, through the application
  // delegate, when the run has ended.
  EXPECT_FALSE(page->readyForApplicationTerminate());
  EXPECT_TRUE(RunUntil([&] { return !mAppDelegate.ready.empty(); }));
  // The completion has to be out by the time the delegate hears that the page is ready, or the
  // quit could cut the run off.
  EXPECT_EQ(notes.Count(cVideoImportComplete), 1);
  EXPECT_LT(notes.Count(cVideoImported), 3);
  // No new run starts once the quit has come.
  page->importAll();
  EXPECT_FALSE(page->isImporting());
}

TEST_F(ImportPage, NoPageActionActsWhileARunWaitsForTheFitTransfer) {
  FakeFitSheet_t fitSheet;
  SavingActionManager_t actions;
  Notifications_t notes;
  std::shared_ptr<Device> camera = Camera("CAM", 2, "KAVO Veltra");
  // Gives the camera a FIT file, so that the transfer has something to bring to the match sheet.
  cw_camera_volumes::WriteText(mFolder.Path() / "CAM" / "FIT" / "A.fit", std::string(3000, 'a'));
  std::unique_ptr<ImportViewController> page = Page({});
  ASSERT_TRUE(page->updateWithDevice(camera));
  WaitForScan(*page);
  ImportViewController::Views_t& v = page->views();

  // The camera's FIT transfer holds on in the FIT match sheet until the timer lets it go.
  fitSheet.open = false;
  std::thread transfer([&] { page->importRun().importFITWithDevice(); });
  {
    std::unique_lock<std::mutex> guard(fitSheet.lock);
    // Waits until the transfer has really reached the sheet, so that Import All is sure to find it
    // under way. The condition is tested under the lock, so a call made before the wait began is
    // not missed.
    fitSheet.changed.wait(guard, [&] { return fitSheet.calls > 0; });
  }
  // Every action of the page, delivered by the main loop's turns while Import All waits.
  bool waiting = false;
  // Starts empty, and the count below at -1, so that a timer that never fired fails the checks and
  // is not mistaken for a page that stayed still.
  std::optional<ImportViewController::State_t> stateMeanwhile;
  int selectedMeanwhile = -1;
  auto timer = fnd::RunLoop_t::Main().AddTimer(std::chrono::milliseconds(300), false, [&] {
    // Read before any action is tried, to prove that the click below is still waiting at this
    // moment.
    waiting = page->importRun().isStartingRun();
    page->importSelected();
    page->selectAllCheckboxClicked();
    page->startImportSelected();
    page->cancelImportSelected();
    page->importAll();
    page->cancelImport();
    page->retryImport();
    page->allowAccessClicked();
    page->importManually();
    page->removeFromDevice();
    stateMeanwhile = page->state();
    selectedMeanwhile = static_cast<int>(page->selectedMovieUrls().size());
    // Comes last: it frees the transfer and with it the waiting click, so the actions above all
    // fall inside the wait.
    fitSheet.Open();
  });
  // The click does not return until the transfer has ended. It turns the main loop meanwhile,
  // which is how the timer gets to run inside it.
  v.mImportAllButton->click();
  transfer.join();
  EXPECT_TRUE(waiting);
  EXPECT_EQ(stateMeanwhile, ImportViewController::State_t::Connected);
  EXPECT_EQ(selectedMeanwhile, 0);
  EXPECT_EQ(mHost.closed, 0);
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    // An action that slipped through might have opened a dialog, which would stay open unseen, so
    // no visible modal window may be left.
    EXPECT_FALSE(widget->isVisible() && widget->isModal()) << widget->metaObject()->className();
  }
  // One run, of both clips, started once the transfer had ended.
  EXPECT_EQ(page->state(), ImportViewController::State_t::Progress);
  EXPECT_TRUE(RunUntil([&] { return notes.Count(cVideoImportComplete) == 1; }));
  // Import All was asked for twice, by the button and by the timer, but only one run may start.
  EXPECT_EQ(notes.Count(cVideoImportStarted), 1);
  EXPECT_EQ(notes.Count(cVideoImported), 2);
  EXPECT_EQ(mHost.closed, 0);
}

TEST_F(ImportPage, FilesAndFoldersChosenInTheOpenPanelAreImported) {
  FakeFitSheet_t fitSheet;
  SavingActionManager_t actions;
  Notifications_t notes;
  // A folder of the library with two movies, chosen by hand: imported in place, no question.
  const fs::path chosenFolder = mFolder.Path() / "Library" / "chosen";
  // The two names differ in the case of their extension, and both must be accepted as movies.
  project_test::MakeMovie(chosenFolder / "a.MP4", SmallMovie("2024-07-01T08:00:00Z"));
  project_test::MakeMovie(chosenFolder / "b.mp4", SmallMovie("2024-07-01T09:00:00Z"));
  std::unique_ptr<ImportViewController> page = Page({});
  struct Case_t {
    long response;
    int imported;
  };
  int asked = 0;
  // The cancelled panel goes first, so the counts are still zero when it is checked and the later
  // single start can only belong to the accepted one.
  for (const Case_t& c : {Case_t{ak::kModalResponseCancel, 0}, Case_t{ak::kModalResponseOK, 2}}) {
    ak::OpenPanel_t::SetAnswerForTesting([&](const ak::OpenPanel_t& panel, std::vector<std::wstring>& urls) {
      ++asked;
      EXPECT_TRUE(panel.canChooseFiles() && panel.canChooseDirectories() && panel.allowsMultipleSelection());
      EXPECT_EQ(panel.allowedFileTypes(), app::AppAllowedMovieFileExtensions());
      EXPECT_EQ(panel.prompt(), win::ResourceString(L"Clipwright", L"import", "", 0));
      // The folder is filled in for the cancelled panel too, so the page has to go by the response
      // and not by whether the list is empty.
      urls = {Wide(chosenFolder.string())};
      return c.response;
    });
    page->views().mImportManuallyButton->click();
    if (c.imported > 0) {
      EXPECT_TRUE(RunUntil([&] { return notes.Count(cVideoImportComplete) == 1; }));
    } else {
      EXPECT_TRUE(RunUntil([&] { return asked > 0; }));
      // There is no event to wait for when nothing should happen, so the loop turns for another
      // 200 ms to let a run started by mistake show itself.
      fnd::RunLoop_t::Main().RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(200));
    }
    EXPECT_EQ(notes.Count(cVideoImported), c.imported);
  }
  // The answer refers to locals of this test, so it must be taken away before they go out of
  // scope.
  ak::OpenPanel_t::SetAnswerForTesting(nullptr);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(notes.Count(cVideoImportStarted), 1);
  std::set<std::string> paths;
  for (const auto& record : notes.records) paths.insert(Narrow(record->moviePath()));
  // Compared as a set, because the order of import does not matter here. The paths are the
  // original ones, which shows that the movies were not copied elsewhere.
  EXPECT_EQ(paths, (std::set<std::string>{(chosenFolder / "a.MP4").string(), (chosenFolder / "b.mp4").string()}));
  EXPECT_EQ(page->state(), ImportViewController::State_t::Progress);
}

TEST(IndeterminateProgressSheet, ShowsItsTextOverTheWindowUntilItEnds) {
  QWidget window;
  window.resize(400, 300);
  window.show();
  ak::Window_t* none = nullptr;
  TYIndeterminateProgressSheetController sheet(L"Matching");
  EXPECT_EQ(sheet.messageStr(), L"Matching");
  EXPECT_TRUE(sheet.showProgress());
  // Making the controller shows nothing; the sheet appears only with beginSheetForWindow.
  EXPECT_FALSE(sheet.isShown());
  // A null window is accepted, and the sheet is shown without one to sit on.
  sheet.beginSheetForWindow(none);
  EXPECT_TRUE(sheet.isShown());
  sheet.endSheet();
  EXPECT_FALSE(sheet.isShown());
  sheet.endSheet();  // a second end does nothing
}

}  // namespace cw_import_page_test
