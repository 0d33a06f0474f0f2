// The GPS log panel's sources and reads: the reading job over GPX and FIT files, which
// tracks are offered and which fits the clip, the manual selection with its alerts and
// drops, the clip library source, the quit, and the device scans over fake finders and
// devices (described units, cards, link-protocol units, a fitness history, a finder that
// fails, the sandbox's access prompt).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CW_GpsLogFakes.h"
#include "GDX_DescriptionFixtures.h"
#include "GDX_LibraryServices.h"
#include "DEV_VolumeFixtures.h"
#include "IOM_Volumes.h"
#include "impl/GDX_Drives.h"
#include "CW_GpsLogSource.h"
#include "CW_PlaybackInterfaces.h"
#include "CW_SelectGpsLogViewController.h"
#include "FND_RunLoop.h"
#include "GDX_DeviceFiles.h"
#include "GDX_Finder.h"
#include "IOG_TrackPoint.h"
#include "IOU_SimBus.h"
#include "GDB_Database.h"
#include "GDB_Track.h"
#include "IOU_Notifier.h"
#include "IOU_UsbOps.h"
#include "NOTIFICATION_Center.h"
#include "PROJECT_RawMovieInfo.h"
#include "THR_Cancel.h"
#include "TLX_TestFolder.h"
#include "TY_SandboxBookmarks.h"
#include "WIN_ResourceString.h"

namespace cw_select_gps_log_test {

using namespace std::chrono_literals;
using namespace cw_gps_log_fakes;

std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Clipwright", key, __FILE__, __LINE__); }

bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = 10s) {
  return fnd::RunLoop_t::Main().RunUntil(done, fnd::RunLoopClock_t::now() + bound);
}
void RunFor(std::chrono::milliseconds time) { fnd::RunLoop_t::Main().RunUntil(fnd::RunLoopClock_t::now() + time); }

class SelectGpsLogTest : public ::testing::Test {
 protected:
  SelectGpsLogViewController::Settings_t Settings() {
    SelectGpsLogViewController::Settings_t settings;
    settings.mountTablePath.clear();
    settings.backgroundQueue = mQueue.Queue();
    settings.makeFinders = FindersOf({mFinder});
    return settings;
  }
  std::unique_ptr<SelectGpsLogViewController> Make(SelectGpsLogViewController::Settings_t settings) {
    auto controller = std::make_unique<SelectGpsLogViewController>(mDelegate, std::move(settings));
    controller->setView(&mView);
    return controller;
  }
  // Runs the held background blocks and the main-thread work they post until nothing is left.
  void Settle() {
    for (int round = 0; round < 20 && (!mQueue.blocks.empty() || round < 2); ++round) {
      mQueue.RunAll();
      RunFor(5ms);
    }
  }
  std::wstring Path(const std::string& name) const { return Wide((mFolder.Path() / name).string()); }
  fs::path Scratch() const { return mFolder.Path() / "fixtures"; }

  tlx::test::TempFolder_t mFolder;
  FakeAppDelegate_t mDelegate;
  FakeView_t mView;
  HeldQueue_t mQueue;
  std::shared_ptr<FinderState_t> mFinder = std::make_shared<FinderState_t>();
};

// ---- The reading job ----

struct JobResult_t {
  bool done = false;
  bool success = false;
  std::unique_ptr<gdb::Database_t> database;
  std::unique_ptr<SelectGpsLogViewController::TrackIdToFilePath_t> map;
};

JobResult_t ReadJob(SelectGpsLogViewController& controller, HeldQueue_t& queue, std::vector<std::wstring> urls,
                    bool cancelled = false) {
  JobResult_t result;
  auto cancel = std::make_shared<thr::CancelRequestedFunctor_t>();
  if (cancelled) cancel->Set();
  controller.readTrackUrls(std::move(urls), SelectGpsLogViewController::NewTrackDatabase(),
                           std::make_unique<SelectGpsLogViewController::TrackIdToFilePath_t>(), cancel,
                           [&result](bool success, std::unique_ptr<gdb::Database_t> database,
                                     std::unique_ptr<SelectGpsLogViewController::TrackIdToFilePath_t> map) {
                             result.done = true;
                             result.success = success;
                             result.database = std::move(database);
                             result.map = std::move(map);
                           });
  queue.RunAll();
  EXPECT_TRUE(RunUntil([&] { return result.done; }));
  return result;
}

TEST_F(SelectGpsLogTest, ReadingJobKeysTracksAndMapsEachToTheFirstFileThatBroughtIt) {
  auto controller = Make(Settings());
  // Nothing to read: no success.
  EXPECT_FALSE(ReadJob(*controller, mQueue, {}).success);

  // Two FIT files of one base name in two folders, and "ride.FIT" in capitals.
  const std::wstring firstFit = WriteFit(Scratch(), mFolder.Path() / "one" / "a.fit");
  const std::wstring secondFit = WriteFit(Scratch(), mFolder.Path() / "two" / "a.fit");
  const std::wstring ride = WriteFit(Scratch(), mFolder.Path() / "ride.FIT");
  // One GPX file with three tracks, and another that brings one of the same name again.
  const std::wstring three =
      WriteFile(mFolder.Path() / "three.gpx", Gpx({{"North"}, {"South"}, {"West"}}));
  const std::wstring again = WriteFile(mFolder.Path() / "again.GPX", Gpx({{"South", 5}}));
  const std::wstring broken = WriteFile(mFolder.Path() / "broken.gpx", "<gpx");

  JobResult_t fits = ReadJob(*controller, mQueue, {firstFit, secondFit, ride});
  ASSERT_TRUE(fits.success);
  const std::vector<std::wstring> names = TrackNames(fits.database.get());
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], L"a");
  EXPECT_NE(names[1], L"a");  // the second "a" under a key the database made unique
  EXPECT_EQ(names[2], L"ride");
  ASSERT_EQ(fits.map->size(), 3u);
  for (const auto& [key, file] : *fits.map) {
    const std::wstring name = key.Name().Str();
    EXPECT_EQ(file, name == L"a" ? firstFit : name == L"ride" ? ride : secondFit) << Narrow(name);
  }

  JobResult_t gpx = ReadJob(*controller, mQueue, {broken, three, again});
  ASSERT_TRUE(gpx.success);  // one unreadable file does not fail the others
  // The second "South" is stored under a name of its own; the keys the first file brought
  // stay with it.
  EXPECT_EQ(TrackNames(gpx.database.get()), (std::vector<std::wstring>{L"North", L"South", L"South 001", L"West"}));
  ASSERT_EQ(gpx.map->size(), 4u);
  for (const auto& [key, file] : *gpx.map) {
    EXPECT_EQ(file, key.Name().Str() == L"South 001" ? again : three) << Narrow(key.Name().Str());
  }

  // A broken file alone, and a cancelled job, read nothing.
  EXPECT_FALSE(ReadJob(*controller, mQueue, {broken}).success);
  JobResult_t cancelled = ReadJob(*controller, mQueue, {three}, true);
  EXPECT_FALSE(cancelled.success);
  EXPECT_TRUE(TrackNames(cancelled.database.get()).empty());
}

TEST_F(SelectGpsLogTest, OnlyTracksWithTwoTimedEndsAreOffered) {
  auto controller = Make(Settings());
  const std::wstring file = WriteFile(mFolder.Path() / "mixed.gpx",
                                      Gpx({{"Two", 2},
                                           {"One", 1},
                                           {"NoFirstTime", 4, false, true},
                                           {"NoLastTime", 4, true, false},
                                           {"Fine", 5}}));
  JobResult_t result = ReadJob(*controller, mQueue, {file});
  ASSERT_TRUE(result.database);
  std::vector<std::wstring> eligible;
  for (const gdb::trk_iterator& it : SelectGpsLogViewController::eligibleTracksFromDatabase(*result.database)) {
    eligible.push_back(it->first.Name().Str());
  }
  EXPECT_EQ(eligible, (std::vector<std::wstring>{L"Fine", L"Two"}));
  EXPECT_TRUE(SelectGpsLogViewController::hasEligibleTracksInDatabase(*result.database));

  const std::wstring untimed =
      WriteFile(mFolder.Path() / "untimed.gpx", Gpx({{"One", 1}, {"NoLastTime", 3, true, false}}));
  JobResult_t none = ReadJob(*controller, mQueue, {untimed});
  EXPECT_FALSE(SelectGpsLogViewController::hasEligibleTracksInDatabase(*none.database));
}

// The best fit is the first offered track whose movie offset the clip takes; counted among
// the offered tracks, it names the row to preselect.
TEST_F(SelectGpsLogTest, BestFitIsTheFirstTrackTheClipLinesUpWith) {
  auto controller = Make(Settings());
  auto clip = std::make_shared<RawMovieInfo>();
  clip->setOriginalMovieFileName(L"CLIP0007.MP4");
  const std::wstring file = WriteFile(mFolder.Path() / "camera.gpx",
                                      Gpx({{"A", 1, true, true, "DCIM/100KAVO/CLIP0007.MP4", "2.5"},  // not offered
                                           {"B", 3},
                                           {"C", 3, true, true, "DCIM/100KAVO/CLIP0001.MP4", "1"},
                                           {"D", 3, true, true, "DCIM/100KAVO/CLIP0007.MP4", "4"},
                                           {"E", 3, true, true, "DCIM/100KAVO/CLIP0007.MP4", "5"}}));
  JobResult_t result = ReadJob(*controller, mQueue, {file});
  Source source(kav::kSourceTypeManualSelection);
  source.determineBestFitTrackForRawMovie(clip.get());
  EXPECT_EQ(source.bestFitTrackIndex(), kNoBestFitTrack);  // no database: unchanged
  source.setDatabase(std::move(result.database));
  source.determineBestFitTrackForRawMovie(clip.get());
  EXPECT_EQ(source.bestFitTrackIndex(), 2);  // "D", after "B" and "C"
  clip->setOriginalMovieFileName(L"OTHER.MP4");
  source.determineBestFitTrackForRawMovie(clip.get());
  EXPECT_EQ(source.bestFitTrackIndex(), kNoBestFitTrack);
}

// ---- The manual selection ----

TEST_F(SelectGpsLogTest, ManualReadsAlertWhenNothingUsableWasRead) {
  auto controller = Make(Settings());
  const std::wstring empty = WriteFile(mFolder.Path() / "empty.gpx", Gpx({}));
  const std::wstring untimed = WriteFile(mFolder.Path() / "untimed.gpx", Gpx({{"One", 1}}));
  const struct {
    std::vector<std::wstring> urls;
    const wchar_t* alert;
  } cases[] = {
      {{}, L"failed_to_read_file"},
      {{Path("missing.gpx")}, L"failed_to_read_file"},
      {{empty}, L"file_does_not_contain_a_gps_log"},
      {{untimed}, L"file_does_not_contain_a_gps_log_with_timestamps"},
  };
  for (const auto& c : cases) {
    mView.alerts.clear();
    controller->readInTrackFileUrls(c.urls);
    EXPECT_TRUE(controller->manualSelectionSource()->isReading());
    Settle();
    ASSERT_EQ(mView.alerts.size(), 1u) << Narrow(c.alert);
    EXPECT_EQ(mView.alerts[0], Text(c.alert));
    EXPECT_EQ(controller->manualSelectionSource()->database(), nullptr);
    EXPECT_FALSE(controller->manualSelectionSource()->isReading());
    EXPECT_FALSE(controller->isReading());
  }
  const std::wstring good = WriteFile(mFolder.Path() / "good.gpx", Gpx({{"Ride"}}));
  mView.alerts.clear();
  controller->readInTrackFileUrls({good});
  Settle();
  EXPECT_TRUE(mView.alerts.empty());
  EXPECT_EQ(TrackNames(controller->manualSelectionSource()->database()), std::vector<std::wstring>{L"Ride"});
  ASSERT_NE(controller->manualSelectionSource()->trackIdToFilePath(), nullptr);
  EXPECT_EQ(controller->manualSelectionSource()->trackIdToFilePath()->begin()->second, good);
}

TEST_F(SelectGpsLogTest, ASecondDropDuringTheFirstReadShowsOnlyTheSecondsLogs) {
  auto controller = Make(Settings());
  controller->updateSources({controller->noDevicesSource(), controller->manualSelectionSource()});
  const std::wstring first = WriteFile(mFolder.Path() / "first.gpx", Gpx({{"First"}}));
  const std::wstring second = WriteFile(mFolder.Path() / "second.gpx", Gpx({{"Second"}}));
  EXPECT_TRUE(controller->performDragOperation({first}));
  EXPECT_TRUE(controller->isManualSelectionSelected());
  EXPECT_TRUE(controller->performDragOperation({second}));
  ASSERT_EQ(mQueue.blocks.size(), 2u);
  // The second read ends first, then the cancelled first one: the second's logs stay.
  mQueue.RunOne(1);
  RunFor(5ms);
  EXPECT_EQ(TrackNames(controller->manualSelectionSource()->database()), std::vector<std::wstring>{L"Second"});
  mQueue.RunOne(0);
  RunFor(5ms);
  EXPECT_EQ(TrackNames(controller->manualSelectionSource()->database()), std::vector<std::wstring>{L"Second"});
  EXPECT_TRUE(mView.alerts.empty());
  EXPECT_FALSE(controller->isReading());

  // The other order: the cancelled first read ends while the second runs and hands nothing.
  controller->readInTrackFileUrls({first});
  controller->readInTrackFileUrls({second});
  Settle();
  EXPECT_EQ(TrackNames(controller->manualSelectionSource()->database()), std::vector<std::wstring>{L"Second"});
}

TEST_F(SelectGpsLogTest, DropsKeepOnlyLogFiles) {
  auto controller = Make(Settings());
  controller->updateSources({controller->noDevicesSource(), controller->manualSelectionSource()});
  const std::wstring a = WriteFile(mFolder.Path() / "a.GPX", Gpx({{"A"}}));
  const std::wstring b = WriteFile(mFolder.Path() / "b.txt", "text");
  const std::wstring c = WriteFit(Scratch(), mFolder.Path() / "c.fit");
  fs::create_directories(mFolder.Path() / "folder");
  EXPECT_EQ(SelectGpsLogViewController::trackFileUrlsFromDraggingSource({a, b, c}), (std::vector<std::wstring>{a, c}));
  EXPECT_FALSE(controller->performDragOperation({Path("folder")}));
  EXPECT_FALSE(controller->performDragOperation({Path("b.mov")}));
  EXPECT_FALSE(controller->isManualSelectionSelected());
  EXPECT_FALSE(controller->isReading());
  EXPECT_TRUE(controller->performDragOperation({a, b, c}));
  Settle();
  EXPECT_EQ(TrackNames(controller->manualSelectionSource()->database()), (std::vector<std::wstring>{L"A", L"c"}));

  // The open panel asks for several log files; its OK reads them.
  const OpenPanelOptions_t options = SelectGpsLogViewController::trackFileOpenPanel();
  EXPECT_TRUE(options.canChooseFiles && !options.canChooseDirectories && options.allowsMultipleSelection &&
              !options.allowsOtherFileTypes);
  EXPECT_EQ(options.allowedFileTypes, (std::vector<std::wstring>{L"gpx", L"fit"}));
  mView.openPanelAnswer = 1;
  mView.openPanelPaths = {a};
  controller->browseForFileClicked();
  Settle();
  EXPECT_EQ(TrackNames(controller->manualSelectionSource()->database()), std::vector<std::wstring>{L"A"});
  // Its row's button, pressed while it is selected, empties it again.
  controller->manualSelectionClicked();
  EXPECT_EQ(controller->manualSelectionSource()->database(), nullptr);
}

// ---- The clip library and the quit ----

TEST_F(SelectGpsLogTest, ClipLibrarySourceReadsTheReachableCameraLogs) {
  auto controller = Make(Settings());
  std::vector<std::shared_ptr<RawMovieInfo>> records;
  for (int i = 0; i < 3; ++i) {
    auto record = std::make_shared<RawMovieInfo>();
    record->setInfoPath(Path("clip" + std::to_string(i) + "/movie.plist"));
    records.push_back(record);
  }
  controller->setRawMovieInfos(records);
  EXPECT_FALSE(controller->hasClipLibraryTracks());
  WriteFile(Narrow(records[0]->defaultKavoGpxFileUrl()), Gpx({{"Zero"}}));
  WriteFile(Narrow(records[2]->defaultKavoGpxFileUrl()), Gpx({{"Two"}}));
  EXPECT_TRUE(controller->hasClipLibraryTracks());
  controller->updateClipLibrarySource();
  EXPECT_TRUE(controller->clipLibrarySource()->isReading());
  Settle();
  EXPECT_FALSE(controller->clipLibrarySource()->isReading());
  EXPECT_EQ(TrackNames(controller->clipLibrarySource()->database()), (std::vector<std::wstring>{L"Two", L"Zero"}));
  EXPECT_EQ(controller->clipLibrarySource()->name(), Text(L"clip_library"));
}

TEST_F(SelectGpsLogTest, AQuitWaitsForTheLastOfThreeReads) {
  auto idle = Make(Settings());
  ASSERT_EQ(mDelegate.delegates.size(), 1u);
  EXPECT_TRUE(idle->applicationCanTerminate());
  EXPECT_TRUE(idle->readyForApplicationTerminate());
  idle.reset();
  EXPECT_TRUE(mDelegate.delegates.empty());

  auto panel = Make(Settings());
  const std::wstring file = WriteFile(mFolder.Path() / "a.gpx", Gpx({{"A"}}));
  panel->updateClipLibrarySource();
  panel->readInTrackFileUrls({file});
  mFinder->devices.push_back(new LinkUnit_t(L"Marlow 450t", 1));
  panel->updateDeviceSources(true);
  mQueue.RunOne(2);  // the scan, which starts the unit's read
  RunFor(5ms);
  ASSERT_EQ(mQueue.blocks.size(), 3u);
  EXPECT_TRUE(panel->isReading());
  EXPECT_FALSE(panel->readyForApplicationTerminate());
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(std::find(mDelegate.ready.begin(), mDelegate.ready.end(), panel.get()) == mDelegate.ready.end());
    mQueue.RunOne();
    RunFor(5ms);
  }
  EXPECT_EQ(std::count(mDelegate.ready.begin(), mDelegate.ready.end(), panel.get()), 1);
  // Nothing read while quitting is handed over, and no new manual read starts.
  EXPECT_EQ(panel->manualSelectionSource()->database(), nullptr);
  panel->readInTrackFileUrls({file});
  EXPECT_TRUE(mQueue.blocks.empty());
}

// ---- Device sources ----

std::vector<kav::SourceType_t> Types(const std::vector<std::shared_ptr<Source>>& sources) {
  std::vector<kav::SourceType_t> types;
  for (const auto& source : sources) types.push_back(source->type());
  return types;
}

TEST_F(SelectGpsLogTest, ScansListDevicesBetweenTheFixedSources) {
  auto controller = Make(Settings());
  // Nothing connected, the clip library listed.
  controller->updateSources({controller->clipLibrarySource(), controller->noDevicesSource(),
                             controller->manualSelectionSource()});
  controller->updateDeviceSources(true);
  Settle();
  EXPECT_EQ(Types(controller->sources()), (std::vector<kav::SourceType_t>{kav::kSourceTypeClipLibrary,
                                                                           kav::kSourceTypeNoDevices,
                                                                           kav::kSourceTypeManualSelection}));
  EXPECT_EQ(controller->noDevicesSource()->name(), Text(L"devices"));
  // Without the clip library listed, it stays away.
  controller->updateSources({});
  controller->updateDeviceSources();
  Settle();
  EXPECT_EQ(Types(controller->sources()),
            (std::vector<kav::SourceType_t>{kav::kSourceTypeNoDevices, kav::kSourceTypeManualSelection}));

  // A camera alone is read but not offered.
  const fs::path cameraRoot = mFolder.Path() / "CAMERA";
  WriteFile(cameraRoot / "GPX" / "TRACK0001.gpx", Gpx({{"Camera"}}));
  mFinder->devices = {new DescribedUnit_t(cameraRoot, L"KAVO Veltra", {{L"GPSData", "GPX"}})};
  controller->updateDeviceSources();
  Settle();
  EXPECT_EQ(Types(controller->sources()),
            (std::vector<kav::SourceType_t>{kav::kSourceTypeNoDevices, kav::kSourceTypeManualSelection}));

  // A unit with its card, and a loose stick.
  const fs::path unitRoot = mFolder.Path() / "UNIT";
  WriteFile(unitRoot / "GPX" / "Current.gpx", Gpx({{"Unit"}}));
  auto* unit = new DescribedUnit_t(unitRoot, L"Marlow 350", {{L"GPSData", "GPX"}});
  const fs::path cardRoot = mFolder.Path() / "CARD";
  WriteFile(cardRoot / "Talvex" / "GPX" / "Saved.gpx", Gpx({{"Card"}}));
  const fs::path stickRoot = mFolder.Path() / "STICK";
  WriteFile(stickRoot / "Talvex" / "Loose.gpx", Gpx({{"Stick"}}));
  mFinder->devices = {unit, new Card_t(cardRoot, unit->DevicePath()), new Card_t(stickRoot, L"")};
  controller->updateDeviceSources();
  Settle();
  ASSERT_EQ(Types(controller->sources()),
            (std::vector<kav::SourceType_t>{kav::kSourceTypeMarlowBrannock, kav::kSourceTypeRemovableMedia,
                                            kav::kSourceTypeManualSelection}));
  const std::shared_ptr<Source> unitSource = controller->sources()[0];
  EXPECT_TRUE(unitSource->isDevice());
  EXPECT_EQ(unitSource->name(), L"Marlow 350");
  EXPECT_EQ(TrackNames(unitSource->database()), std::vector<std::wstring>{L"Unit"});
  EXPECT_EQ(TrackNames(controller->sources()[1]->database()), std::vector<std::wstring>{L"Card"});
  EXPECT_EQ(controller->sources()[1]->imageName(), L"AddGPS_SDCard_grey");
  EXPECT_FALSE(controller->isReading());
}

// The device library's own services and finders: a mounted folder unit found in a built
// mount table and read through its description file, and proxy mirrors in a folder of the
// test, one of them hidden by its marker.
TEST_F(SelectGpsLogTest, TheLibrarysFindersListAUnitAndMirrorsAndHideTheHiddenOne) {
  gdx::LibraryDeviceServices_t services;
  gdx::InstallDeviceServices(&services);
  gdx::Drives().Clear();
  dev_volume_fixtures::Machine_t machine(mFolder.Path() / "machine");
  const fs::path unitRoot = mFolder.Path() / "TRAILMASTER";
  gdx_fixtures::Description_t plain;  // no display name of its own
  plain.model = "Trailmaster 500";
  plain.id = 42;
  gdx_fixtures::File_t gpx;
  gpx.identifier = gdx_fixtures::kGpx11;
  gpx.path = "Talvex/GPX";
  gpx.baseName = "Current";
  plain.dataTypes = {{"GPSData", {gpx}}};
  WriteFile(unitRoot / "Talvex" / "TalvexDevice.xml", plain.Xml());
  WriteFile(unitRoot / "Talvex" / "GPX" / "Current.gpx", Gpx({{"Morning"}}));
  machine.Add({unitRoot.string(), "1-2", 0, true, "TRAILMASTER"});
  iom::SetVolumeSource(machine.Paths());

  const fs::path devices = mFolder.Path() / "Devices";
  gdx_fixtures::Description_t shown = gdx_fixtures::FullUnit(2);
  shown.displayName = "Trail Unit";
  WriteFile(devices / "A" / "TalvexDevice.XML", shown.Xml());
  gdx_fixtures::Description_t hidden = gdx_fixtures::FullUnit(2);
  hidden.displayName = "Hidden Unit";
  WriteFile(devices / "H" / "TalvexDevice.XML", hidden.Xml());
  WriteFile(devices / "H" / ".talvex.hidden", "");
  SelectGpsLogViewController::Settings_t settings = Settings();
  const std::wstring folder = Wide(devices.string()) + L"/";
  settings.makeFinders = [folder](const std::set<std::wstring>&) {
    glo::SmartPtr_t<gdx::Finders_t> finders(new gdx::Finders_t());
    finders->Append(gdx::TalvexMassStorageFinder_t({}));
    finders->Append(gdx::RemovableMediaFinder_t(true, {}));
    finders->Append(gdx::ProxyTalvexMassStorageFinder_t(folder));
    return finders;
  };
  auto controller = Make(std::move(settings));
  controller->updateDeviceSources();
  Settle();
  const gdx::SmartDevices_t found = controller->devices();
  gdx::InstallDeviceServices(nullptr);
  gdx::Drives().Clear();
  iom::SetVolumeSource(dev::VolumeSourcePaths_t());
  const std::vector<std::shared_ptr<Source>> sources = controller->sources();
  ASSERT_EQ(sources.size(), 3u);
  EXPECT_TRUE(sources[0]->isDevice());
  EXPECT_EQ(sources[0]->name(), L"Trailmaster 500 (Unit ID 42)");
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(Source::descriptionForDevice(found[0].Get()), L"Trailmaster 500");
  ASSERT_NE(sources[0]->database(), nullptr);
  EXPECT_EQ(TrackNames(sources[0]->database()), std::vector<std::wstring>{L"Morning"});
  EXPECT_EQ(sources[1]->name(), L"Trail Unit");
  EXPECT_EQ(sources[2]->type(), kav::kSourceTypeManualSelection);
}

// A description that locates one file by two of its locations (a folder the unit reads and
// writes, and the unit's current log in a folder below it): the file is read once, and its
// track is offered once.
TEST_F(SelectGpsLogTest, AFileTheDescriptionLocatesTwiceIsReadOnce) {
  gdx::LibraryDeviceServices_t services;
  gdx::InstallDeviceServices(&services);
  gdx::Drives().Clear();
  dev_volume_fixtures::Machine_t machine(mFolder.Path() / "machine");
  const fs::path unitRoot = mFolder.Path() / "TRAILMASTER";
  gdx_fixtures::Description_t twice;
  twice.model = "Trailmaster 600";
  twice.id = 43;
  gdx_fixtures::File_t folder;
  folder.identifier = gdx_fixtures::kGpx11;
  folder.path = "/Talvex/GPX/";
  gdx_fixtures::File_t current;
  current.identifier = gdx_fixtures::kGpx11;
  current.path = "Talvex/GPX/Current";
  current.baseName = "Current";
  current.direction = "OutputFromUnit";
  twice.dataTypes = {{"GPSData", {folder, current}}};
  WriteFile(unitRoot / "Talvex" / "TalvexDevice.xml", twice.Xml());
  WriteFile(unitRoot / "Talvex" / "GPX" / "Current" / "Current.gpx", Gpx({{"Morning"}}));
  machine.Add({unitRoot.string(), "1-2", 0, true, "TRAILMASTER"});
  iom::SetVolumeSource(machine.Paths());
  SelectGpsLogViewController::Settings_t settings = Settings();
  settings.makeFinders = [](const std::set<std::wstring>&) {
    glo::SmartPtr_t<gdx::Finders_t> finders(new gdx::Finders_t());
    finders->Append(gdx::TalvexMassStorageFinder_t({}));
    return finders;
  };
  auto controller = Make(std::move(settings));
  controller->updateDeviceSources();
  Settle();
  gdx::InstallDeviceServices(nullptr);
  gdx::Drives().Clear();
  iom::SetVolumeSource(dev::VolumeSourcePaths_t());
  const std::vector<std::shared_ptr<Source>> sources = controller->sources();
  ASSERT_FALSE(sources.empty());
  ASSERT_TRUE(sources[0]->isDevice());
  ASSERT_NE(sources[0]->database(), nullptr);
  EXPECT_EQ(TrackNames(sources[0]->database()), std::vector<std::wstring>{L"Morning"});
}

// A link-protocol unit on the simulated USB bus, found by the library's USB unit finder:
// listed by its model description, its track log read into the source's database.
TEST_F(SelectGpsLogTest, ALinkUnitOnUsbIsListedAndItsTrackLogRead) {
  gdx::LibraryDeviceServices_t services;
  gdx::InstallDeviceServices(&services);
  iou::sim::Bus_t bus;
  iou::sim::Unit_t& unit = bus.Add("usb:1-4");
  unit.protocols = std::vector<std::pair<char, uint16_t>>{{'L', 1}, {'A', 10}, {'A', 300}, {'D', 300}};
  unit.descriptions = {"Brannock 60 Software Version 4.00"};
  for (int i = 0; i < 3; ++i) {
    iog::D300TrkPt_t point;
    point.latitude = 560000000 + 1000 * i;
    point.longitude = 100000000;
    point.time = static_cast<uint32_t>(700000000 + i);
    point.newSegment = i == 0;
    const iol::Frame_t frame = point.ProduceFrame();
    unit.recordSets[6].push_back({frame.Id(), iou::sim::Bytes_t(frame.Bytes().begin(), frame.Bytes().end())});
  }
  SelectGpsLogViewController::Settings_t settings = Settings();
  settings.makeFinders = [&bus](const std::set<std::wstring>&) {
    glo::SmartPtr_t<gdx::Finders_t> finders(new gdx::Finders_t());
    finders->Append(gdx::UsbFinder_t(bus));
    return finders;
  };
  auto controller = Make(std::move(settings));
  controller->updateDeviceSources();
  Settle();
  gdx::InstallDeviceServices(nullptr);
  const std::vector<std::shared_ptr<Source>> sources = controller->sources();
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(sources[0]->type(), kav::kSourceTypeMarlowBrannock);
  EXPECT_NE(sources[0]->name().find(L"Brannock 60"), std::wstring::npos);
  EXPECT_EQ(TrackNames(sources[0]->database()),
            std::vector<std::wstring>{win::ResourceString(L"gdb", L"IDS_GDB_477") + L" 001"});
  const gdb::Track_t& track = sources[0]->database()->trk_begin()->second;
  EXPECT_EQ(track.PointCount(), 3u);
  EXPECT_EQ(track.DeviceName().Value(), L"Brannock 60 Software Version 4.00");
}

TEST_F(SelectGpsLogTest, DescribedUnitsAreReadFromTheirDeclaredDataType) {
  auto controller = Make(Settings());
  const fs::path syncRoot = mFolder.Path() / "SYNC";
  WriteFile(syncRoot / "Talvex" / "UserData" / "sync.gpx", Gpx({{"Synced"}}));
  WriteFile(syncRoot / "GPX" / "plain.gpx", Gpx({{"Plain"}}));
  auto* sync = new DescribedUnit_t(syncRoot, L"Torvel 7", {{L"UserDataSync", "Talvex/UserData"}, {L"GPSData", "GPX"}},
                                   {gdx::Capability_t::UserDataSync});
  const fs::path plainRoot = mFolder.Path() / "PLAIN";
  WriteFile(plainRoot / "GPX" / "a.gpx", Gpx({{"First"}}));
  WriteFile(plainRoot / "GPX" / "b" / "c.gpx", Gpx({{"Second"}}));
  auto* plain = new DescribedUnit_t(plainRoot, L"Quill 2", {{L"UserDataSync", "Talvex/UserData"}, {L"GPSData", "GPX"}});
  // A unit whose folder holds no log yet: its one default path does not exist and is skipped.
  auto* empty = new DescribedUnit_t(mFolder.Path() / "EMPTY", L"Wendal", {{L"GPSData", "GPX"}});
  mFinder->devices = {sync, plain, empty};
  controller->updateDeviceSources();
  Settle();
  ASSERT_EQ(controller->sources().size(), 4u);
  EXPECT_EQ(sync->askedDataTypes, std::vector<std::wstring>{L"UserDataSync"});
  EXPECT_EQ(plain->askedDataTypes, std::vector<std::wstring>{L"GPSData"});
  EXPECT_EQ(TrackNames(controller->sources()[0]->database()), std::vector<std::wstring>{L"Synced"});
  EXPECT_EQ(TrackNames(controller->sources()[1]->database()), (std::vector<std::wstring>{L"First", L"Second"}));
  EXPECT_EQ(empty->reads.filesRead.load(), 0);
  EXPECT_TRUE(TrackNames(controller->sources()[2]->database()).empty());
}

TEST_F(SelectGpsLogTest, AFitnessHistorysTracksComeWithTheirFiles) {
  auto controller = Make(Settings());
  const std::wstring fit = WriteFit(Scratch(), mFolder.Path() / "unit" / "Activities" / "ride.fit");
  mFinder->devices = {new LinkUnit_t(L"Kestrin 520", 7, {fit})};
  controller->updateDeviceSources();
  Settle();
  ASSERT_EQ(controller->sources().size(), 2u);
  const std::shared_ptr<Source>& unit = controller->sources()[0];
  EXPECT_EQ(unit->type(), kav::kSourceTypeKestrin);
  EXPECT_EQ(TrackNames(unit->database()), (std::vector<std::wstring>{L"Activity", L"Unit track"}));
  ASSERT_NE(unit->trackIdToFilePath(), nullptr);
  ASSERT_EQ(unit->trackIdToFilePath()->size(), 1u);  // the unit's own track came from no file
  EXPECT_EQ(unit->trackIdToFilePath()->begin()->first.Name().Str(), L"Activity");
  EXPECT_EQ(unit->trackIdToFilePath()->begin()->second, fit);
}

TEST_F(SelectGpsLogTest, AUnitUnpluggedDuringItsReadKeepsWhatWasReadUntilTheNextScan) {
  auto controller = Make(Settings());
  const fs::path root = mFolder.Path() / "UNIT";
  WriteFile(root / "GPX" / "1.gpx", Gpx({{"One"}}));
  WriteFile(root / "GPX" / "2.gpx", Gpx({{"Two"}}));
  auto* unit = new DescribedUnit_t(root, L"Marlow 450t", {{L"GPSData", "GPX"}});
  unit->reads.unplugAfter = 1;
  mFinder->devices = {unit};
  controller->updateDeviceSources();
  Settle();
  ASSERT_EQ(controller->sources().size(), 2u);
  EXPECT_EQ(controller->sources()[0]->type(), kav::kSourceTypeMarlow400Calvessa);
  EXPECT_EQ(TrackNames(controller->sources()[0]->database()), std::vector<std::wstring>{L"One"});
  EXPECT_FALSE(controller->sources()[0]->isReading());
  mFinder->devices.clear();
  controller->updateDeviceSources();
  Settle();
  EXPECT_EQ(Types(controller->sources()),
            (std::vector<kav::SourceType_t>{kav::kSourceTypeNoDevices, kav::kSourceTypeManualSelection}));
}

TEST_F(SelectGpsLogTest, MountsWithinASecondScanTwiceAndReadEachDeviceOnce) {
  SelectGpsLogViewController::Settings_t settings = Settings();
  settings.backgroundQueue = nullptr;  // the process's pool of tasks
  settings.mountScanDelay = 50ms;
  auto controller = Make(std::move(settings));
  const fs::path root = mFolder.Path() / "UNIT";
  WriteFile(root / "GPX" / "1.gpx", Gpx({{"One"}}));
  auto* unit = new DescribedUnit_t(root, L"Calvessa", {{L"GPSData", "GPX"}});
  mFinder->devices = {unit};
  // Hidden panel: a mount does nothing.
  mView.inWindow = false;
  controller->deviceMountDidChange();
  RunFor(100ms);
  EXPECT_EQ(mFinder->Searches(), 0);
  mView.inWindow = true;
  controller->deviceMountDidChange();
  controller->deviceMountDidChange();
  EXPECT_EQ(mFinder->Searches(), 0);  // not at once
  ASSERT_TRUE(
      RunUntil([&] { return mFinder->Searches() == 2 && controller->scansRunning() == 0 && !controller->isReading(); }));
  EXPECT_EQ(unit->reads.filesRead.load(), 1);
  ASSERT_EQ(controller->sources().size(), 2u);
  EXPECT_EQ(TrackNames(controller->sources()[0]->database()), std::vector<std::wstring>{L"One"});
}

TEST_F(SelectGpsLogTest, AFailingFinderIsSkippedAndAUsbUnitStartsAScan) {
  auto failing = std::make_shared<FinderState_t>();
  failing->throws = true;
  auto after = std::make_shared<FinderState_t>();
  after->devices = {new LinkUnit_t(L"iVesk 3", 3)};
  SelectGpsLogViewController::Settings_t settings = Settings();
  settings.makeFinders = FindersOf({mFinder, failing, after});
  // A bus that reports what the test plugs in.
  struct Bus_t : iou::UsbBus_t {
    std::unique_ptr<iou::UsbOps_t> MakeSession() override { return nullptr; }
    std::vector<iou::UsbDeviceInfo_t> Devices() override { return {}; }
    std::unique_ptr<iou::UsbHotplugWatch_t> Watch(HotplugCallback_t callback) override {
      callbacks.push_back(std::move(callback));
      return std::make_unique<iou::UsbHotplugWatch_t>();
    }
    void Event(bool arrived) {
      for (const HotplugCallback_t& callback : callbacks)
        callback(arrived, iou::UsbDeviceInfo_t{"usb:1", iou::gcTalvexVendorId, 3, 1});
    }
    std::vector<HotplugCallback_t> callbacks;
  } bus;
  settings.makeUsbNotifier = [&bus] { return std::make_unique<iou::Notifier_t>(bus); };
  mFinder->devices = {new LinkUnit_t(L"Torvel", 2)};
  auto controller = Make(std::move(settings));
  ASSERT_EQ(bus.callbacks.size(), 2u);
  bus.Event(true);
  Settle();
  EXPECT_EQ(failing->searches, 1);
  EXPECT_EQ(Types(controller->sources()), (std::vector<kav::SourceType_t>{kav::kSourceTypeTorvel, kav::kSourceTypeIVesk,
                                                                           kav::kSourceTypeManualSelection}));
  mView.inWindow = false;
  bus.Event(false);
  Settle();
  EXPECT_EQ(failing->searches, 1);
}

// In the sandbox an unreadable FAT volume is offered once; "skip" keeps it quiet until it
// is mounted again, "allow" grants the chosen folders and scans again.
TEST_F(SelectGpsLogTest, SandboxPromptsOnceForAnUnreadableVolume) {
  ASSERT_EQ(setenv("APP_SANDBOX_CONTAINER_ID", "test", 1), 0);
  SelectGpsLogViewController::VolumeMap_t unreadable = {{L"/media/u/GARDEN", L"GARDEN"}};
  SelectGpsLogViewController::Settings_t settings = Settings();
  settings.inaccessibleDevices = [&unreadable] { return unreadable; };
  settings.fileSystemInfo = [](const std::wstring& path, SelectGpsLogViewController::FileSystemInfo_t& info) {
    info.writable = false;
    info.type = path == L"/media/u/GARDEN" ? "msdos" : "iso9660";
    return true;
  };
  auto controller = Make(std::move(settings));
  mView.sheetAnswer = 0;  // skip
  controller->updateDeviceSources();
  Settle();
  ASSERT_EQ(mView.sheets.size(), 1u);
  EXPECT_EQ(mView.sheets[0].title, win::ResourceString(L"Clipwright", L"param_detected", __FILE__, __LINE__, L"GARDEN"));
  EXPECT_EQ(mView.sheets[0].defaultButton, Text(L"allow"));
  EXPECT_EQ(mView.sheets[0].alternateButton, Text(L"skip"));
  controller->updateDeviceSources();
  Settle();
  EXPECT_EQ(mView.sheets.size(), 1u);
  // A read-only disc that is not FAT is never offered.
  unreadable = {{L"/media/u/GARDEN", L"GARDEN"}, {L"/media/u/DISC", L"DISC"}};
  controller->updateDeviceSources();
  Settle();
  EXPECT_EQ(mView.sheets.size(), 1u);
  // Unmounted, then mounted again: offered again; allowed this time.
  unreadable.clear();
  controller->updateDeviceSources();
  Settle();
  unreadable = {{L"/media/u/GARDEN", L"GARDEN"}};
  mView.sheetAnswer = 1;
  mView.openPanelAnswer = 1;
  mView.openPanelPaths = {L"/media/u/GARDEN"};
  const int searches = mFinder->searches;
  controller->updateDeviceSources();
  Settle();
  ASSERT_EQ(mView.sheets.size(), 2u);
  ASSERT_EQ(mView.openPanels.size(), 1u);
  EXPECT_TRUE(mView.openPanels[0].canChooseDirectories && !mView.openPanels[0].canChooseFiles);
  EXPECT_EQ(mView.openPanels[0].directory, L"/media/u/GARDEN");
  EXPECT_EQ(mFinder->searches, searches + 2);  // the grant started a scan
  // The chosen folder is handed to the bookmarks; no volume stands at that path here, so
  // no bookmark can be kept for it and it is not listed for later runs.
  EXPECT_EQ(TYSandboxBookmarks::sharedBookmarks().accessibleDevices().count(L"/media/u/GARDEN"), 0u);
  unsetenv("APP_SANDBOX_CONTAINER_ID");
}

// ---- The panel ----

class SelectGpsLogPanelTest : public SelectGpsLogTest {
 protected:
  void SetUp() override {
    SelectGpsLogViewController::Settings_t settings = Settings();
    settings.loadRawMovieInfos = [this] { return mRecords; };
    settings.handBackFolder = Wide((mFolder.Path() / "temp").string());
    settings.closeResetDelay = 20ms;
    fs::create_directories(mFolder.Path() / "temp");
    mPanel = Make(std::move(settings));
    mPanel->setMap(&mMap);
  }
  std::shared_ptr<RawMovieInfo> Record(const std::string& name, const std::vector<GpxTrack_t>& log) {
    auto record = std::make_shared<RawMovieInfo>();
    record->setInfoPath(Path(name + "/movie.plist"));
    if (!log.empty()) WriteFile(Narrow(record->defaultKavoGpxFileUrl()), Gpx(log));
    mRecords.push_back(record);
    return record;
  }
  void Open(const std::shared_ptr<RawMovieInfo>& clip) {
    mPanel->chooseGpsLogForRawMovie(clip, [this](const std::wstring& path) { mChosen.push_back(path); });
    Settle();
  }

  std::vector<std::shared_ptr<RawMovieInfo>> mRecords;
  FakeMap_t mMap;
  std::unique_ptr<SelectGpsLogViewController> mPanel;
  std::vector<std::wstring> mChosen;
};

TEST_F(SelectGpsLogPanelTest, OpeningListsTheLibraryOnlyWithLogsAndPicksTheContentView) {
  const std::shared_ptr<RawMovieInfo> clip = Record("clip", {});
  Open(clip);
  EXPECT_EQ(mView.shownTitle, Text(L"select_gps_log"));
  EXPECT_EQ(Types(mPanel->sources()),
            (std::vector<kav::SourceType_t>{kav::kSourceTypeNoDevices, kav::kSourceTypeManualSelection}));
  EXPECT_EQ(mPanel->selectedSource(), mPanel->noDevicesSource());
  EXPECT_EQ(mPanel->containerSubview(), SelectGpsLogViewController::kContentNoDevices);
  // The manual row is not taken by a click; its button selects it.
  mPanel->selectSourceRow(1);
  EXPECT_EQ(mPanel->selectedSourceRow(), 0);
  mPanel->manualSelectionClicked();
  EXPECT_TRUE(mPanel->isManualSelectionSelected());
  EXPECT_EQ(mPanel->containerSubview(), SelectGpsLogViewController::kContentManualSelection);
  // Row heights: the manual row, another source, a log, a row out of range.
  EXPECT_EQ(mPanel->heightOfSourceRow(1), 30);
  EXPECT_EQ(mPanel->heightOfSourceRow(0), 88);
  EXPECT_EQ(SelectGpsLogViewController::heightOfGpsLogRow(), 24);
  EXPECT_EQ(mPanel->heightOfSourceRow(2), 0);
  EXPECT_EQ(mPanel->heightOfSourceRow(-1), 0);

  // Closed and opened again with a library log: the library comes first, its single log
  // keeps the list beside the map.
  mPanel->close();
  RunFor(50ms);
  EXPECT_TRUE(mPanel->sources().empty());
  Record("other", {{"Library ride"}});
  Open(clip);
  ASSERT_EQ(Types(mPanel->sources()),
            (std::vector<kav::SourceType_t>{kav::kSourceTypeClipLibrary, kav::kSourceTypeNoDevices,
                                            kav::kSourceTypeManualSelection}));
  EXPECT_EQ(mPanel->selectedSource(), mPanel->clipLibrarySource());
  EXPECT_EQ(mPanel->containerSubview(), SelectGpsLogViewController::kContentGpsLogsAndMap);
  ASSERT_EQ(mPanel->gpsLogs().size(), 1u);
  EXPECT_EQ(mPanel->gpsLogs()[0]->name(), L"Library ride");
  EXPECT_TRUE(mPanel->isGpsLogsListShown());
}

TEST_F(SelectGpsLogPanelTest, DeviceRowsFollowTheirDevices) {
  const fs::path oneRoot = mFolder.Path() / "ONE";
  WriteFile(oneRoot / "GPX" / "a.gpx", Gpx({{"Only"}}));
  const fs::path twoRoot = mFolder.Path() / "TWO";
  WriteFile(twoRoot / "GPX" / "b.gpx", Gpx({{"First"}, {"Second"}}));
  const fs::path emptyRoot = mFolder.Path() / "EMPTY";
  glo::SmartPtr_t<gdx::Device_t> one(new DescribedUnit_t(oneRoot, L"Marlow 450t", {{L"GPSData", "GPX"}}));
  glo::SmartPtr_t<gdx::Device_t> two(new DescribedUnit_t(twoRoot, L"Quill", {{L"GPSData", "GPX"}}));
  glo::SmartPtr_t<gdx::Device_t> empty(new DescribedUnit_t(emptyRoot, L"Wendal 2", {{L"GPSData", "GPX"}}));
  mFinder->devices = {one, two, empty};
  Open(Record("clip", {}));
  ASSERT_EQ(mPanel->sources().size(), 4u);
  // A single device log: no list, the map takes the width and shows the track.
  EXPECT_EQ(mPanel->selectedSourceRow(), 0);
  EXPECT_EQ(mPanel->containerSubview(), SelectGpsLogViewController::kContentGpsLogsAndMap);
  EXPECT_FALSE(mPanel->isGpsLogsListShown());
  mPanel->selectGpsLogRow(0);
  EXPECT_EQ(mMap.shownPoints.back(), 3);
  EXPECT_GE(mMap.markerHidden, 1);
  // Two logs: the list shows; no row fits this clip, so none is preselected and the map is
  // cleared.
  mPanel->selectSourceRow(1);
  EXPECT_TRUE(mPanel->isGpsLogsListShown());
  EXPECT_EQ(mPanel->selectedGpsLogRow(), -1);
  EXPECT_EQ(mMap.shownPoints.back(), 0);
  // A device without logs.
  mPanel->selectSourceRow(2);
  EXPECT_EQ(mPanel->containerSubview(), SelectGpsLogViewController::kContentEmptyDevice);
  EXPECT_EQ(mPanel->emptyDeviceText(),
            win::ResourceString(L"Clipwright", L"no_gps_logs_found_on_param", __FILE__, __LINE__, L"Wendal 2"));
  // The selected device unplugged: the next device; the last one gone: the placeholder.
  mFinder->devices = {one, two};
  mPanel->updateDeviceSources();
  Settle();
  EXPECT_EQ(mPanel->selectedSource(), mPanel->sources()[0]);
  mPanel->selectSourceRow(1);
  mFinder->devices.clear();
  mPanel->updateDeviceSources();
  Settle();
  EXPECT_EQ(mPanel->selectedSource(), mPanel->noDevicesSource());
}

// The map's page drops what it is told before it is ready: the first opening's log is
// shown again when the panel's own map says its page is ready, not when another map does.
TEST_F(SelectGpsLogPanelTest, TheMapShowsTheSelectedLogAgainOnceItsPageIsReady) {
  const fs::path root = mFolder.Path() / "ONE";
  WriteFile(root / "GPX" / "a.gpx", Gpx({{"Only"}}));
  mFinder->devices = {glo::SmartPtr_t<gdx::Device_t>(new DescribedUnit_t(root, L"Quill", {{L"GPSData", "GPX"}}))};
  Open(Record("clip", {}));
  mPanel->selectGpsLogRow(0);
  ASSERT_EQ(mMap.shownPoints.back(), 3);
  mMap.shownPoints.clear();
  const int hidden = mMap.markerHidden;
  int otherPage = 0;
  notification::DefaultCenter().PostNotification(cw::cMapDidInitializeNotification,
                                                 std::make_shared<notification::Info_t>(&otherPage));
  EXPECT_TRUE(mMap.shownPoints.empty());
  notification::DefaultCenter().PostNotification(
      cw::cMapDidInitializeNotification, std::make_shared<notification::Info_t>(const_cast<void*>(mMap.mapWebView())));
  EXPECT_EQ(mMap.shownPoints, std::vector<int>{3});
  EXPECT_EQ(mMap.markerHidden, hidden + 1);
}

TEST_F(SelectGpsLogPanelTest, AddHandsBackACopyOfAFitFileOrAWrittenGpxFile) {
  Open(Record("clip", {}));
  // Without a source database: nothing is handed back and the panel stays.
  mPanel->addGpsClicked();
  EXPECT_TRUE(mChosen.empty());
  EXPECT_TRUE(mView.current);

  const std::wstring fit = WriteFit(Scratch(), mFolder.Path() / "ride.fit");
  EXPECT_TRUE(mPanel->performDragOperation({fit}));
  Settle();
  ASSERT_EQ(mPanel->gpsLogs().size(), 1u);
  mPanel->selectGpsLogRow(0);
  mPanel->addGpsClicked();
  const std::wstring handedFit = Wide((mFolder.Path() / "temp" / "track.fit").string());
  ASSERT_EQ(mChosen, std::vector<std::wstring>{handedFit});
  EXPECT_EQ(fs::file_size(Narrow(handedFit)), fs::file_size(Narrow(fit)));
  EXPECT_FALSE(mView.current);

  // A FIT file named in capitals is written as GPX; a second add writes over it.
  const std::wstring capitals = WriteFit(Scratch(), mFolder.Path() / "ride.FIT");
  for (int round = 0; round < 2; ++round) {
    Open(mRecords[0]);
    EXPECT_TRUE(mPanel->performDragOperation({capitals}));
    Settle();
    mPanel->selectGpsLogRow(0);
    mPanel->addGpsClicked();
  }
  const std::wstring handedGpx = Wide((mFolder.Path() / "temp" / "track.gpx").string());
  EXPECT_EQ(mChosen, (std::vector<std::wstring>{handedFit, handedGpx, handedGpx}));
  gdb::Database_t database = *SelectGpsLogViewController::NewTrackDatabase();
  EXPECT_TRUE(app::ImportGpxFileToDatabase(handedGpx, database, thr::CancelRequestedFunctor_t()));
  EXPECT_EQ(TrackNames(&database), std::vector<std::wstring>{L"ride"});
  // No log selected: nothing to hand, still closes.
  Open(mRecords[0]);
  EXPECT_TRUE(mPanel->performDragOperation({capitals}));
  Settle();
  mPanel->selectGpsLogRow(-1);
  mPanel->addGpsClicked();
  EXPECT_EQ(mChosen.back(), L"");
}

// A single log shows without the list beside the map, so the user has no row to click:
// that log is the one chosen, also when its times do not fit the clip (the reason to sync).
TEST_F(SelectGpsLogPanelTest, ASingleLogWithoutTheListIsTheOneAddHandsBack) {
  const std::wstring ride = WriteFile(mFolder.Path() / "ride.gpx", Gpx({{"Ride"}}));
  Open(Record("clip", {}));
  EXPECT_TRUE(mPanel->performDragOperation({ride}));
  Settle();
  ASSERT_EQ(mPanel->gpsLogs().size(), 1u);
  EXPECT_EQ(mPanel->manualSelectionSource()->bestFitTrackIndex(), kNoBestFitTrack);
  EXPECT_FALSE(mPanel->isGpsLogsListShown());
  EXPECT_EQ(mPanel->selectedGpsLogRow(), 0);
  EXPECT_EQ(mMap.shownPoints.back(), 3);
  mPanel->addGpsClicked();
  ASSERT_EQ(mChosen.size(), 1u);
  EXPECT_EQ(mChosen[0], Wide((mFolder.Path() / "temp" / "track.gpx").string()));
}

// The program's panel asks the device library's finders, in their order: mass storage and
// removable volumes within the readable paths, USB units, proxy mirrors in the program's
// Devices folder, MTP units with the known ones kept.
TEST(SelectGpsLogFinders, TheProgramsFindersComeInTheirOrderWithTheReadablePaths) {
  const std::set<std::wstring> readable = {L"/media/user/CARD"};
  const glo::SmartPtr_t<gdx::Finders_t> finders = SelectGpsLogViewController::programDeviceFinders(readable);
  ASSERT_TRUE(finders);
  ASSERT_EQ(finders->size(), 5u);
  const auto* storage = dynamic_cast<const gdx::TalvexMassStorageFinder_t*>((*finders)[0].get());
  ASSERT_NE(storage, nullptr);
  EXPECT_EQ(storage->AllowedPaths(), readable);
  const auto* removable = dynamic_cast<const gdx::RemovableMediaFinder_t*>((*finders)[1].get());
  ASSERT_NE(removable, nullptr);
  EXPECT_TRUE(removable->Flag());
  EXPECT_EQ(removable->AllowedPaths(), readable);
  EXPECT_NE(dynamic_cast<const gdx::UsbFinder_t*>((*finders)[2].get()), nullptr);
  const auto* proxy = dynamic_cast<const gdx::ProxyTalvexMassStorageFinder_t*>((*finders)[3].get());
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->Folder(), gdx::ProxyDevicePath());
  const auto* mtp = dynamic_cast<const gdx::MtpDeviceFinder_t*>((*finders)[4].get());
  ASSERT_NE(mtp, nullptr);
  EXPECT_FALSE(mtp->ForgetKnownDevices());
}

}  // namespace cw_select_gps_log_test
