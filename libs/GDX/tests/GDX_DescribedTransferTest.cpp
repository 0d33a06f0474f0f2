// A described unit's user-data file and activity files moved between the computer and a
// folder standing for the unit's volume: which file is sent or read, the room on the unit,
// the errors told to the user, a cancel, and the map from new tracks to the files that
// brought them. The file readers and writers are the fake services' small text files.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "GDB_Broadcaster.h"
#include "GDB_Database.h"
#include "GDB_Observer.h"
#include "GDB_Links.h"
#include "GDB_Track.h"
#include "GDB_Waypoint.h"
#include "GDX_DescriptionFixtures.h"
#include "GDX_DeviceKinds.h"
#include "GDX_DeviceXfer.h"
#include "GDX_FakeDeviceServices.h"
#include "FIL_File.h"
#include "GFI_Database.h"
#include "GLO_Time.h"
#include "GLO_Exception.h"
#include "THR_Cancel.h"
#include "TLX_TestFolder.h"
#include "WIN_ResourceString.h"
#include "impl/GDX_TalvexDeviceFileFactory.h"
#include "impl/GDX_TalvexDeviceFileIntf.h"

namespace gdx_described_transfer_test {

namespace fs = std::filesystem;
using gdx_fake::N;
using gdx_fake::W;
using gdx_fake::WriteAll;
using gdx_fixtures::Description_t;
using gdx_fixtures::File_t;

// The file and line passed on are those of this helper, because the macros expand here, so a
// failed lookup does not point at the test that asked for the key.
std::wstring Text(const wchar_t* key) { return win::ResourceString(L"gdx", key, __FILE__, __LINE__); }
// Passes one text along with the key. The room test hands in the unit's display name this way to
// build the exact message it expects.
std::wstring Text(const wchar_t* key, const std::wstring& text0) {
  return win::ResourceString(L"gdx", key, __FILE__, __LINE__, text0);
}

// Builds a file entry whose identifier and path are both present. Leaving out the base name leaves
// the optional empty, so that Xml() writes no BaseName element at all. An entry without an
// identifier or a path has to be built from File_t directly.
File_t Place(const std::string& identifier, const std::string& path, const std::string& extension,
             const std::string& direction, std::optional<std::string> baseName = std::nullopt) {
  File_t file;
  file.identifier = identifier;
  file.path = path;
  file.baseName = std::move(baseName);
  file.extension = extension;
  file.direction = direction;
  return file;
}
// With this path, base name and extension the unit's file is "Talvex/GPX/Current.gpx", the path
// that the tests write to and expect. The default direction makes it a candidate both for sending
// and for receiving.
File_t Gpx(const std::string& direction = "InputOutput") {
  return Place(gdx_fixtures::kGpx11, "Talvex/GPX", "gpx", direction, "Current");
}
// The counterpart of Gpx(), which gives "Talvex/ADM/UserData.adm". The identifier has to agree
// with gdx::gcADM, by which the file-operations test looks the place up.
File_t Adm(const std::string& direction = "InputOutput") {
  return Place("ADM 1.1 Default", "Talvex/ADM", "adm", direction, "UserData");
}

// A described mass-storage unit over the fake services' folder transfer, so that the test
// sets the room on the unit.
class FolderUnit_t : public gdx::TalvexMassStorage_t {
 public:
  // Fills the members of the base class in the order they depend on each other: the description,
  // then the transfer, then the locations, which take both. The description file must already be
  // on disk, as Unit() sees to.
  FolderUnit_t(const std::wstring& root, const std::wstring& description, gdx_fake::FakeDeviceServices_t& services) {
    // release() gives up the factory result's ownership, so that the smart pointer alone owns the
    // device file from here on.
    mDescriptionFile = glo::SmartPtr_t<gdx::TalvexDeviceFileIntf_t>(
        gdx::TalvexDeviceFileFactory_t().GetDeviceFile(description).release());
    // Asks for the volume before the next line indexes the volumes by the same root. The transfer
    // then works on the volume that the fixture's Volume() reaches, which is why a test can change
    // the free space after the unit is built.
    services.VolumeAt(root);
    mTransfer = std::make_unique<gdx_fake::FolderXfer_t>(root, services.volumes[root], nullptr);
    // Dereferences the transfer, so it must come after the transfer has been made.
    mLocations = std::make_unique<gdx::XmlDeviceLocations_t>(mDescriptionFile, *mTransfer);
  }
};

// Counts the closed transactions of a database.
class Transactions_t : public gdb::StdObserver_t {
 public:
  // The content of the change is ignored, since the tests ask only how often a transaction was
  // closed. A test that uses this observer as a local detaches it before it goes out of scope, so
  // the database does not keep a pointer to a dead object.
  void transaction_complete(gdb::TableChanges_t const&) override { ++completed; }
  int completed = 0;
};

// Holds what a transfer needs: the fake services, a temporary folder, the database, the cancel
// flag and the recorders for progress and messages. A test calls Unit() first. That call sets
// mRoot, and At(), Put() and Volume() work from mRoot, so they refer to the unit made last. A test
// with two units must therefore finish its checks on the first volume before it makes the second.
// The recorders keep adding up within a test until it clears them.
class GdxDescribedTransfer : public ::testing::Test {
 protected:
  // A unit's folder with the description; the unit over it.
  std::unique_ptr<FolderUnit_t> Unit(const std::string& name, std::vector<gdx_fixtures::DataType_t> dataTypes) {
    Description_t description;
    description.dataTypes = std::move(dataTypes);
    const fs::path root = folder.Path() / name;
    // The file has to be written before the unit is made, because the constructor of FolderUnit_t
    // opens it.
    WriteAll(root / "Talvex" / "TalvexDevice.xml", description.Xml());
    // From here on the path helpers and Volume() mean this unit, even while an earlier one is
    // still in use.
    mRoot = W(root.string());
    return std::make_unique<FolderUnit_t>(mRoot, mRoot + L"/Talvex/TalvexDevice.xml", services);
  }
  // Gives the absolute path on the unit made last. The argument takes no leading slash, as one is
  // put in between.
  std::wstring At(const std::string& relative) const { return mRoot + L"/" + W(relative); }
  // Writes straight into the unit's folder and past the transfer, so the file does not show up in
  // Volume().sent.
  void Put(const std::string& relative, const std::string& text) { WriteAll(N(At(relative)), text); }
  gdx_fake::Volume_t& Volume() { return services.VolumeAt(mRoot); }

  gdx_fake::FakeDeviceServices_t services;
  tlx::test::TempFolder_t folder{"gdx_described_"};
  gdb::Database_t database{gdb::Name_t(L"Test"), 20};
  // gtest builds a new fixture for each test, so a flag set in one test does not reach the next.
  // Within a test it stays set for the calls that follow.
  thr::CancelRequestedFunctor_t cancel;
  gdx_fake::RecordingProgress_t progress;
  gdx_fake::RecordingMessageBox_t box;
  std::wstring mRoot;
};

// Used where the kinds are not the point of a test, so that they hold nothing back.
const gdx::XferTypes_t kAll(true);

// With both formats described in both directions, one send writes and transfers a single file, the
// ADM one. The kinds come next: those without user data start neither a write nor a read. A path
// given by the caller then picks the format by its extension, and a unit that can only be read
// from refuses the send.
TEST_F(GdxDescribedTransfer, SendTakesAdmWheneverTheUnitDoesAndOnlyForUserData) {
  auto both = Unit("BOTH", {{"GPSData", {Gpx(), Adm()}}});
  both->SendDatabase(database, kAll, cancel, progress, box);
  // The model and the unit ID in this text are the defaults of Description_t, so it also shows
  // that the description's values reach the writer.
  EXPECT_EQ(services.written, std::vector<std::wstring>{L"adm Trailmaster 500 (Unit ID 3456789012) 1000000000000"});
  EXPECT_EQ(Volume().sent, std::vector<std::wstring>{L"Talvex/ADM/UserData.adm"});
  // The phases entered by one complete send, in order. The tests of a cancel and of an early end
  // look for the missing 16.
  EXPECT_EQ(progress.Numbers(), (std::vector<int>{13, 16}));
  EXPECT_TRUE(box.asked.empty());

  // Only proximity waypoints, or only maps: neither direction does anything.
  services.written.clear();
  for (const gdx::XferTypes_t& kinds :
       {gdx::XferTypes_t(false, false, true, false, false), gdx::XferTypes_t(true, false, false, false, false)}) {
    both->SendDatabase(database, kinds, cancel, progress, box);
    both->ReceiveDatabase(database, kinds, cancel, progress, box);
  }
  // The list was cleared before the loop, so an entry here could come only from the two filtered
  // kinds.
  EXPECT_TRUE(services.written.empty());
  EXPECT_TRUE(services.reads.empty());

  // A unit path in capitals is GPX all the same, written in the mode of a unit that does
  // not synchronise.
  both->SendDatabaseFile(database, kAll, cancel, progress, box, both->VolumePrefix() + L"Talvex/GPX/LOUD.GPX");
  EXPECT_EQ(services.written, std::vector<std::wstring>{L"gpx mode 1"});

  // A unit that takes neither format toward it.
  auto readOnly = Unit("READONLY", {{"GPSData", {Gpx("OutputFromUnit")}}});
  // "OutputFromUnit" leaves no place to send to, which is told by a CommunicationsError_t and not
  // by silently doing nothing.
  EXPECT_THROW(readOnly->SendDatabase(database, kAll, cancel, progress, box), glo::CommunicationsError_t);
}

// The limit itself is allowed: a file of 100 bytes is refused with 99 bytes free and goes through
// with 100. A refusal for lack of room and a failed copy both show a message and then throw
// ExitThread_t, while a file that is too large ends in another exception.
TEST_F(GdxDescribedTransfer, TheFileMustFitTheRoomOnTheUnit) {
  auto unit = Unit("ROOM", {{"GPSData", {Gpx()}}});
  services.fileSize = 100;
  Volume().freeSpace = 99;
  EXPECT_THROW(unit->SendDatabase(database, kAll, cancel, progress, box), glo::ExitThread_t);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0], std::make_pair(Text(L"IDS_GDX_48", unit->DisplayName()), 48u));
  // The room is checked before the copy starts, so a refused file leaves no trace on the volume.
  EXPECT_TRUE(Volume().sent.empty());

  Volume().freeSpace = 100;
  unit->SendDatabase(database, kAll, cancel, progress, box);
  EXPECT_EQ(Volume().sent, std::vector<std::wstring>{L"Talvex/GPX/Current.gpx"});

  // 4 GiB or more: refused before any transfer, whatever the room.
  auto adm = Unit("HUGE", {{"GPSData", {Adm()}}});
  // The value is 4294967296, one more than the largest number that 32 bits can hold, so it is the
  // smallest size that must be refused.
  services.sparseSize = 0x100000000ull;
  EXPECT_THROW(adm->SendDatabase(database, kAll, cancel, progress, box), base::except::OutOfRange_t);
  // Volume() now means the unit "HUGE", so the file sent to "ROOM" above does not count here.
  EXPECT_TRUE(Volume().sent.empty());

  // A failing copy is told with the device's own text.
  services.sparseSize = 0;
  Volume().writeProtected = true;
  // The message about the missing room is still recorded. Without this the count below would be 2.
  box.asked.clear();
  EXPECT_THROW(adm->SendDatabase(database, kAll, cancel, progress, box), glo::ExitThread_t);
  ASSERT_EQ(box.asked.size(), 1u);
  // The message is the program's own text followed directly by the device's reason, with nothing
  // put between them.
  EXPECT_EQ(box.asked[0].first, Text(L"IDS_GDX_133") + L"write-protected");
}

// Goes through the cases in turn: no file, ADM alone, both with equal times, and ADM five seconds
// newer. The last write time decides, and GPX wins a tie. The reads are cleared between the cases
// so that each expectation sees one receive.
TEST_F(GdxDescribedTransfer, ReceiveReadsTheNewerFileAndGpxAtEqualTimes) {
  auto unit = Unit("Wanderfreund \u00dc", {{"GPSData", {Gpx(), Adm()}}});  // a unit path with an umlaut
  // Named but neither there: nothing read, nothing told.
  unit->ReceiveDatabase(database, kAll, cancel, progress, box);
  // A place in the description is no promise that the file exists. When none does, the receive
  // returns before it enters any phase.
  EXPECT_TRUE(services.reads.empty());
  EXPECT_TRUE(progress.phases.empty());

  Put("Talvex/ADM/UserData.adm", "trk FromAdm\n");
  unit->ReceiveDatabase(database, kAll, cancel, progress, box);
  // With one file present there is nothing to compare, so ADM is read although GPX would win a
  // tie.
  EXPECT_EQ(services.reads, std::vector<std::wstring>{L"adm"});

  Put("Talvex/GPX/Current.gpx", "trk FromGpx\n");
  // The time is copied from one file to the other, because two files written one after the other
  // need not get the same time.
  const fs::file_time_type time = fs::last_write_time(N(At("Talvex/GPX/Current.gpx")));
  fs::last_write_time(N(At("Talvex/ADM/UserData.adm")), time);
  services.reads.clear();
  // Empties the tracks so that the names checked at the end come from the last receive alone.
  database.trk_clear();
  unit->ReceiveDatabase(database, kAll, cancel, progress, box);
  EXPECT_EQ(services.reads, std::vector<std::wstring>{L"gpx"});

  fs::last_write_time(N(At("Talvex/ADM/UserData.adm")), time + std::chrono::seconds(5));
  services.reads.clear();
  database.trk_clear();
  unit->ReceiveDatabase(database, kAll, cancel, progress, box);
  EXPECT_EQ(services.reads, std::vector<std::wstring>{L"adm"});
  // The numbers of all receives so far are still in the list, so only the last one is looked at.
  EXPECT_EQ(progress.Numbers().back(), 16);
  EXPECT_EQ(gdx_fake::TrackNames(database), std::vector<std::wstring>{L"FromAdm"});
}

// Two ways for a receive to end early. An error in the reader becomes a message and ExitThread_t,
// and a cancel becomes Terminate_t. In both cases the tracks read before that point stay in the
// database.
TEST_F(GdxDescribedTransfer, AReceiveTellsErrorsAndACancelKeepsWhatWasReadInAClosedTransaction) {
  auto unit = Unit("FAIL", {{"GPSData", {Gpx()}}});
  // The fake reader takes the lines in order: it adds the track "Kept" and then fails at the
  // second line with the text expected below.
  Put("Talvex/GPX/Current.gpx", "trk Kept\nCOMM\n");
  EXPECT_THROW(unit->ReceiveDatabase(database, kAll, cancel, progress, box), glo::ExitThread_t);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0], std::make_pair(Text(L"IDS_GDX_133") + L"The card went away.", 48u));

  // A cancel seen after the read: the caller learns of it, the track read stays and the
  // transaction is closed; no phase 16.
  Transactions_t transactions;
  // Attached after the failed receive, so that the count covers the cancelled one alone.
  database.Broadcaster().Attach(&transactions);
  Put("Talvex/GPX/Current.gpx", "trk Cancelled\n");
  // The flag is set before the call, and the file is still read. The cancel is noticed only
  // afterwards, which is why "Cancelled" is among the tracks.
  cancel.Set();
  progress.phases.clear();
  EXPECT_THROW(unit->ReceiveDatabase(database, kAll, cancel, progress, box), glo::Terminate_t);
  database.Broadcaster().Detach(&transactions);
  EXPECT_EQ(transactions.completed, 1);
  // "Kept" comes from the receive that failed and "Cancelled" from the one that was cancelled, so
  // neither was rolled back.
  EXPECT_EQ(gdx_fake::TrackNames(database), (std::vector<std::wstring>{L"Cancelled", L"Kept"}));
  EXPECT_EQ(progress.Numbers(), std::vector<int>{13});
}

// Here the caller names the file, and its path decides between the GPX and the ADM reader. The
// database is reached through the collections object, and the results are then looked up in the
// plain database beneath it.
TEST_F(GdxDescribedTransfer, TheCollectionsFormReKeysPhotoWaypointsOfGpxAndStampsTheTracks) {
  auto unit = Unit("COLL", {{"GPSData", {Gpx(), Adm()}}});
  // The number after a waypoint's name becomes part of its key. "Photo" comes in with 14 and is
  // looked up with 8 below, while "Plain" keeps its 3.
  Put("Talvex/GPX/Current.gpx", "wpt Photo 14\nwpt Plain 3\ntrk Walk\n");
  Put("Talvex/ADM/UserData.adm", "wpt Snap 14\n");
  gfi::Database_t collections(database);
  unit->ReceiveDatabase(collections, kAll, cancel, progress, box, At("Talvex/GPX/Current.gpx"));
  unit->ReceiveDatabase(collections, kAll, cancel, progress, box, At("Talvex/ADM/UserData.adm"));
  // GPX goes through the reader for collections, ADM through the same one as in a plain receive.
  EXPECT_EQ(services.reads, (std::vector<std::wstring>{L"collection gpx", L"adm"}));
  EXPECT_TRUE(database.wpt_find(gdx_fake::WptKey(L"Photo", 8)) != database.wpt_end());
  EXPECT_TRUE(database.wpt_find(gdx_fake::WptKey(L"Plain", 3)) != database.wpt_end());
  EXPECT_TRUE(database.wpt_find(gdx_fake::WptKey(L"Snap", 14)) != database.wpt_end());  // ADM keeps the type
  // One stamp for each of the two receives, made of the description's model and part number.
  EXPECT_EQ(services.stamps,
            (std::vector<std::wstring>{L"Trailmaster 500/006-B1234-00", L"Trailmaster 500/006-B1234-00"}));

  // The collections send writes the whole collection.
  unit->SendDatabase(collections, gdx::XferTypes_t(), cancel, progress, box, At("Talvex/GPX/Current.gpx"));
  EXPECT_EQ(services.written, std::vector<std::wstring>{L"collection gpx mode 1"});
}

// ---- Activities ----

std::vector<gdx_fixtures::DataType_t> FitnessUnit() {
  // Only the locations entry has a base name and so stands for one file. The other three name a
  // folder and an extension, under which any number of files may lie. All of them can be received
  // but not sent.
  return {{"FitnessHistory", {Place("http://www.talvex.com/xmlschemas/TrainingCenterDatabase/v2", "Talvex/History",
                                    "tcx", "OutputFromUnit")}},
          {"FIT_TYPE_8", {Place("FIT", "Talvex/Locations", "fit", "OutputFromUnit", "Locations")}},
          {"FIT_TYPE_4", {Place("FIT", "Talvex/Activities", "fit", "OutputFromUnit")}},
          {"FIT_TYPE_6", {Place("FIT", "Talvex/Courses", "fit", "OutputFromUnit")}}};
}

using Entries_t = std::vector<std::pair<std::wstring, std::wstring>>;
// The map's entries as track names and paths.
Entries_t Entries(const gdx::TrackFileMap_t& files) {
  // Keeps the order of the map, so an expected list has to be written in the order of the keys.
  Entries_t entries;
  for (const auto& [key, path] : files) entries.emplace_back(key.Name().Str(), path);
  return entries;
}

// Adds a unit with four kinds of activity files to the base fixture. The files are empty because
// onActivity stands in for their content: it derives the track from the file's name, so a test can
// tell from a track which file was read.
class GdxDescribedActivities : public GdxDescribedTransfer {
 protected:
  void SetUp() override {
    unit = Unit("FITNESS", FitnessUnit());
    Put("Talvex/History/a.tcx", "");
    Put("Talvex/Activities/b.fit", "");
    Put("Talvex/Activities/c.fit", "");
    Put("Talvex/Courses/d.fit", "");
    Put("Talvex/Locations/Locations.fit", "");
    // Each activity file brings the track named after it; "c" also brings "a" again.
    services.onActivity = [](const std::wstring& path, gdb::Database_t& db) {
      // Cuts folder and extension off, so "Talvex/Activities/b.fit" brings the track "b".
      const std::wstring name = W(fs::path(N(path)).stem().string());
      db.trk_insert(gdx_fake::TrkKey(name), gdx_fake::Trk());
      if (name == L"c") {
        // The erase makes the insertion below a real one again. It tests that the first file wins:
        // "a" must stay mapped to a.tcx although c.fit inserts it later.
        db.trk_erase(gdx_fake::TrkKey(L"a"));
        db.trk_insert(gdx_fake::TrkKey(L"a"), gdx_fake::Trk());
      }
    };
  }
  std::unique_ptr<FolderUnit_t> unit;
  // Filled by the receive and owned by the fixture, so it can still be checked after the unit is
  // gone.
  gdx::TrackFileMap_t files;
};

// The order of the reads is part of the expectation: locations, history, activities, courses. The
// mapping depends on it, since a track belongs to the file that was read first.
TEST_F(GdxDescribedActivities, EveryFileIsReadAndEachNewTrackMapsToTheFirstFileThatBroughtIt) {
  unit->ReceiveFitnessDatabase(database, files, kAll, cancel, progress, box);
  EXPECT_EQ(services.reads,
            (std::vector<std::wstring>{L"locations " + At("Talvex/Locations/Locations.fit"),
                                       L"actx " + At("Talvex/History/a.tcx"), L"activity " + At("Talvex/Activities/b.fit"),
                                       L"activity " + At("Talvex/Activities/c.fit"), L"course " + At("Talvex/Courses/d.fit")}));
  EXPECT_EQ(Entries(files), (Entries_t{{L"a", At("Talvex/History/a.tcx")},
                                        {L"b", At("Talvex/Activities/b.fit")},
                                        {L"c", At("Talvex/Activities/c.fit")}}));
  EXPECT_NE(database.trk_find(gdx_fake::TrkKey(L"Course")), database.trk_end());  // read, not mapped
  // One stamp for the whole receive, not one for each file.
  EXPECT_EQ(services.stamps, std::vector<std::wstring>{L"Trailmaster 500/006-B1234-00"});
}

// The kinds split the files into two groups: one flag leads to the locations file alone, another
// to the history, activity and course files.
TEST_F(GdxDescribedActivities, TheKindsDecideWhichFilesAreRead) {
  unit->ReceiveFitnessDatabase(database, files, gdx::XferTypes_t(false, true, false, false, false), cancel, progress,
                               box);
  EXPECT_EQ(services.reads, std::vector<std::wstring>{L"locations " + At("Talvex/Locations/Locations.fit")});
  // A receive that reads locations alone does not stamp any tracks.
  EXPECT_TRUE(services.stamps.empty());

  services.reads.clear();
  unit->ReceiveFitnessDatabase(database, files, gdx::XferTypes_t(false, false, false, false, true), cancel, progress,
                               box);
  // The four are a.tcx, b.fit, c.fit and d.fit. With a.tcx at the front, the locations file was
  // left out.
  EXPECT_EQ(services.reads.size(), 4u);
  EXPECT_EQ(services.reads.front(), L"actx " + At("Talvex/History/a.tcx"));

  // A unit that names none of the activity places: an empty map, the tracks still stamped.
  auto plain = Unit("PLAIN", {{"GPSData", {Gpx()}}});
  // A map of its own, because the fixture's map already has entries from the receive above.
  gdx::TrackFileMap_t none;
  services.stamps.clear();
  services.reads.clear();
  plain->ReceiveFitnessDatabase(database, none, kAll, cancel, progress, box);
  EXPECT_TRUE(none.empty());
  EXPECT_TRUE(services.reads.empty());
  EXPECT_EQ(services.stamps, std::vector<std::wstring>{L"Trailmaster 500/006-B1234-00"});
}

TEST_F(GdxDescribedActivities, ACancelBetweenTwoFilesKeepsTheFirstAndEndsWithTerminate) {
  // A copy of the fixture's callback, taken before it is replaced. The new one calls it through a
  // reference, so this local must live as long as the receive runs.
  auto onActivity = services.onActivity;
  services.onActivity = [&](const std::wstring& path, gdb::Database_t& db) {
    onActivity(path, db);
    // Set after b.fit has brought its track. The check between the files then stops the receive
    // before c.fit is opened.
    if (path == At("Talvex/Activities/b.fit")) cancel.Set();
  };
  Transactions_t transactions;
  database.Broadcaster().Attach(&transactions);
  EXPECT_THROW(unit->ReceiveFitnessDatabase(database, files, gdx::XferTypes_t(false, false, false, false, true),
                                            cancel, progress, box),
               glo::Terminate_t);
  database.Broadcaster().Detach(&transactions);
  // The transaction is closed once even though the call ends with an exception.
  EXPECT_EQ(transactions.completed, 1);
  // These are "a" and "b": the map is filled while the files are read, not at the end.
  EXPECT_EQ(files.size(), 2u);
  EXPECT_EQ(gdx_fake::TrackNames(database), (std::vector<std::wstring>{L"a", L"b"}));
  // The stamp comes after the last file, so a cancelled receive leaves the tracks without it.
  EXPECT_TRUE(services.stamps.empty());
  // The unit's observer is off the database: with the unit gone, a new track reaches no one.
  unit.reset();
  // An observer left behind by the receive would be told of this track and could touch the unit
  // that no longer exists, or add a third entry to the map.
  database.trk_insert(gdx_fake::TrkKey(L"later"), gdx_fake::Trk());
  EXPECT_EQ(files.size(), 2u);
}

// ---- Maps, photos and overlays; the unit's files ----

TEST_F(GdxDescribedTransfer, MapSpaceIsTheRoomAtTheFirstSupplementalMapPlace) {
  // Without a place for supplemental maps the question has no answer, so it throws instead of
  // returning 0.
  auto none = Unit("NOMAPS", {{"GPSData", {Gpx()}}});
  EXPECT_THROW((void)none->ReceiveMapSpace(), glo::CommunicationsError_t);
  auto maps = Unit("MAPS", {{"SupplementalMaps", {Place("IMG", "Talvex", "img", "InputToUnit", "tmapsupp")}}});
  Volume().freeSpace = 5000;
  EXPECT_EQ(maps->ReceiveMapSpace(), 5000u);
  Put("Talvex/tmapsupp.img", std::string(300, 'm'));  // the map there is replaced: its room counts
  // 5000 bytes free plus the 300 of the file that a new map would replace.
  EXPECT_EQ(maps->ReceiveMapSpace(), 5300u);
}

TEST_F(GdxDescribedTransfer, LinkedPhotosGoToTheDescribedPlaceElseToAFolderThatExists) {
  // The photo lies beside the units' folders, not in one of them, so it has to be copied to reach
  // a unit.
  const std::wstring photo = W((folder.Path() / "p.jpg").string());
  WriteAll(N(photo), "photo");
  gdb::Waypoint_t waypoint = gdx_fake::Wpt(1);
  waypoint.Links(gdb::Links_t({photo}));
  database.wpt_insert(gdx_fake::WptKey(L"linked"), waypoint);

  // No place named and none of the folders: nothing is sent.
  auto bare = Unit("BARE", {{"GPSData", {Gpx()}}});
  bare->SendLinkedPhotos(database, cancel, progress, box);
  EXPECT_TRUE(Volume().sent.empty());
  // Not even the first phase is entered when there is no place for the photos.
  EXPECT_TRUE(progress.phases.empty());
  // "JPEG/" before "DCIM/".
  fs::create_directories(N(At("DCIM")));
  // Both folders exist now, so the result below shows a preference and not just the one that was
  // found.
  fs::create_directories(N(At("JPEG")));
  bare->SendLinkedPhotos(database, cancel, progress, box);
  // The send also changes the database: the link to the local file is replaced by the photo's path
  // relative to the unit.
  EXPECT_EQ(database.wpt_find(gdx_fake::WptKey(L"linked"))->second.Links().Links(),
            std::vector<std::wstring>{L"JPEG/p.jpg"});

  // Puts the local link back. After the first send the waypoint points at "JPEG/p.jpg", which is
  // not the local photo that the second send has to copy.
  database.wpt_update(gdx_fake::WptKey(L"linked"), waypoint, true);
  auto described =
      Unit("PHOTOS", {{"LinkedPhotos", {Place("JPG", "Talvex/Photos", "jpg", "InputToUnit", "photo")}}});
  // An existing folder that would do as a fallback. The place in the description must win over it.
  fs::create_directories(N(At("DCIM")));
  described->SendLinkedPhotos(database, cancel, progress, box);
  EXPECT_EQ(database.wpt_find(gdx_fake::WptKey(L"linked"))->second.Links().Links(),
            std::vector<std::wstring>{L"Talvex/Photos/p.jpg"});
  // The test never makes "Talvex/Photos", so the send has to. The photo keeps its own name, and
  // the base name "photo" of the description is not used.
  EXPECT_EQ(gdx_fake::ReadAll(N(At("Talvex/Photos/p.jpg"))), "photo");
}

// The phase that progress was in when the database's transaction was closed.
class PhaseAtComplete_t : public gdb::StdObserver_t {
 public:
  // Keeps a reference, so the progress object must outlive the observer.
  explicit PhaseAtComplete_t(gdx_fake::RecordingProgress_t& progress) : mProgress(progress) {}
  // Reads the last phase recorded so far. At least one phase must have been entered by then, as
  // back() needs a list that is not empty.
  void transaction_complete(gdb::TableChanges_t const&) override { phases.push_back(mProgress.Numbers().back()); }
  std::vector<int> phases;

 private:
  gdx_fake::RecordingProgress_t& mProgress;
};

// Covers both kinds of overlay on their way from the unit into a cache folder, then a photo on its
// way to the unit. The observer records the phase at the moment each transaction closes, which
// shows an order of steps that the progress numbers alone do not.
TEST_F(GdxDescribedTransfer, OverlaysArriveThroughTheCacheFolderAndPhotosLeaveOnlyFromAPhotoWaypoint) {
  auto unit = Unit("OVERLAYS", {{"GPSData", {Gpx()}}});
  PhaseAtComplete_t complete(progress);
  database.Broadcaster().Attach(&complete);
  unit->ReceiveKmlOverlay(database, cancel, progress, box, At("Talvex/KML/a.kml"), L"/cache/kml/");
  unit->ReceiveJnxOverlay(database, cancel, progress, box, At("Talvex/BirdsEye/b.jnx"), L"/cache/jnx/");
  database.Broadcaster().Detach(&complete);
  EXPECT_EQ(services.files, (std::vector<std::wstring>{L"receive kml Talvex/KML/a.kml /cache/kml/ at 20/100",
                                                       L"receive jnx Talvex/BirdsEye/b.jnx /cache/jnx/ at 20/100"}));
  // The KML overlay is finished after its transaction, the JNX overlay before.
  EXPECT_EQ(complete.phases, (std::vector<int>{13, 16}));
  // Both overlays pass through the same phases, so the difference between them shows only in the
  // observer's list.
  EXPECT_EQ(progress.Numbers(), (std::vector<int>{13, 16, 13, 16}));

  // The first waypoint decides: a plain one ends the send at once, without phase 16.
  progress.phases.clear();
  database.wpt_insert(gdx_fake::WptKey(L"A plain", 3), gdx_fake::Wpt(1));
  unit->SendGeotaggedPhoto(database, cancel, progress, box, At("Talvex/JPEG/x.jpg"));
  // The early end is no error: nothing is thrown, and the send stops after its first phase.
  EXPECT_EQ(progress.Numbers(), std::vector<int>{13});
  gdb::Waypoint_t photo = gdx_fake::Wpt(2);
  photo.PhotoPath(W((folder.Path() / "x.jpg").string()));
  WriteAll(folder.Path() / "x.jpg", "jpeg");
  // The name starts with "0", which sorts before "A plain". The photo waypoint so becomes the
  // first one, and the same call now sends.
  database.wpt_insert(gdx_fake::WptKey(L"0 photo", 14), photo);
  unit->SendGeotaggedPhoto(database, cancel, progress, box, At("Talvex/JPEG/x.jpg"));
  EXPECT_EQ(services.files.back(), L"photo " + photo.PhotoPath() + L" Talvex/JPEG/x.jpg");
  EXPECT_EQ(progress.Numbers().back(), 16);
}

// The folder's name has a letter outside ASCII, so the paths must survive the change between
// narrow and wide text. Paths are given in absolute form for the copies and the removal, and in
// relative form for the question about the room.
TEST_F(GdxDescribedTransfer, FileOperationsTakeAbsoluteOrRelativePathsOfTheUnit) {
  auto unit = Unit("F\u00efles", {{"GPSData", {Gpx(), Adm()}}});
  // Returns one path for each identifier, in the order they were asked for. The default folder and
  // name do not show up, because both entries have a path and a base name of their own.
  EXPECT_EQ(unit->LocationsForXfer(L"GPSData", std::vector<std::wstring>{gdx::gcGPX, gdx::gcADM}, L"Talvex", L"Temp",
                                   gdx::Receive),
            (std::vector<std::wstring>{At("Talvex/GPX/Current.gpx"), At("Talvex/ADM/UserData.adm")}));
  Put("Talvex/GPX/Current.gpx", "trk x\n");
  const std::wstring local = W((folder.Path() / "copy.gpx").string());
  unit->ReceiveFile(At("Talvex/GPX/Current.gpx"), local, progress, cancel);
  EXPECT_EQ(gdx_fake::ReadAll(N(local)), "trk x\n");
  fil::File_t file(local, fil::FileIntf_t::eOpenForRead);
  unit->SendFile(file, At("Talvex/GPX/Sent.gpx"), progress, cancel);
  // The absolute path was cut down to the part below the unit's root before it reached the
  // transfer.
  EXPECT_EQ(Volume().sent, std::vector<std::wstring>{L"Talvex/GPX/Sent.gpx"});
  unit->RemoveFile(At("Talvex/GPX/Sent.gpx"));
  EXPECT_FALSE(fs::exists(N(At("Talvex/GPX/Sent.gpx"))));
  Volume().freeSpace = 10;
  // The file there holds "trk x" and a line end, 6 bytes, which count as room because a new file
  // would take its place.
  EXPECT_EQ(unit->BytesAvailable(L"Talvex/GPX/Current.gpx"), 10u + 6u);
  EXPECT_EQ(unit->PartNumber(), L"006-B1234-00");
}

}  // namespace gdx_described_transfer_test
