// Moving user data, activities, photos, overlays and adventures between a database and a
// removable medium: which files are written and read, in which phases, and how failures,
// cancels and a full card end a transfer.
#include <gtest/gtest.h>

#include "ADV_Adventure.h"
#include "ADV_AdventureSummary.h"
#include "GDB_Broadcaster.h"
#include "GDB_Observer.h"
#include "GDX_FakeDeviceServices.h"
#include "GDX_RemovableMedia.h"
#include "GFI_Database.h"
#include "TLX_TestFolder.h"
#include "WIN_ResourceString.h"

namespace gdx_removable_media_xfer_test {

using namespace gdx_fake;
using gdx::Capability_t;

// Looks the text up in the same "gdx" resources as the medium, so the expectations hold whatever
// the wording is.
std::wstring Text(const wchar_t* key) { return win::ResourceString(L"gdx", key); }
// This form also fills in the first placeholder, for instance with the name of the card.
std::wstring Text(const wchar_t* key, const std::wstring& text0) {
  return win::ResourceString(L"gdx", key, "", 0, text0);
}

// The flags go by position: the second stands for waypoints, the third for proximity waypoints and
// the fifth for tracks.
const gdx::XferTypes_t kTracks(false, false, false, false, true);
const gdx::XferTypes_t kWaypoints(false, true, false, false, false);
const gdx::XferTypes_t kEverything(false, true, false, true, true);
const gdx::XferTypes_t kProximity(false, false, true, false, false);

// Lets a test see whether a receive closed its transaction, and that it did so just once.
class TransactionCounter_t : public gdb::StdObserver_t {
 public:
  void transaction_complete(const gdb::TableChanges_t&) override { ++completed; }
  int completed = 0;
};

// The medium is not made by the constructor but on the first call of Medium(), so a test can
// prepare files and services before it. mMedium is declared last and is therefore destroyed first,
// while the fakes and the database still exist.
class GdxMediaXfer : public ::testing::Test {
 protected:
  GdxMediaXfer() {
    WriteAll(Path("Id.txt"), std::string("CARD-1\0", 7));
    database.Broadcaster().Attach(&transactions);
  }
  ~GdxMediaXfer() override { database.Broadcaster().Detach(&transactions); }

  // Later calls return the same medium, so a hosting unit set through one call is still there in
  // the next.
  gdx::RemovableMedia_t& Medium() {
    if (!mMedium) mMedium = std::make_unique<gdx::RemovableMedia_t>(root, L"CARD");
    return *mMedium;
  }
  // Ends the medium before the database, so that a test can check that no observer of the medium
  // stays attached.
  void DropMedium() { mMedium.reset(); }
  fs::path Path(const std::string& relative) const { return folder.Path() / "card" / relative; }
  Volume_t& Volume() { return services.VolumeAt(root); }
  // The returned pointer takes over the unit, which is why tests can pass a new one straight in. A
  // test that wants to set up the unit does so before this call.
  glo::SmartPtr_t<const gdx::TalvexDeviceFileIntf_t> Unit(FakeDescription_t* unit) {
    return glo::SmartPtr_t<const gdx::TalvexDeviceFileIntf_t>(unit);
  }

  tlx::test::TempFolder_t folder;
  // The initializer creates the card folder as well as naming it. It needs folder to be
  // constructed already, and it runs before the constructor body writes Id.txt.
  std::wstring root = [this] {
    fs::create_directories(folder.Path() / "card");
    return W((folder.Path() / "card").string());
  }();
  FakeDeviceServices_t services;
  RecordingProgress_t progress;
  RecordingMessageBox_t box;
  thr::CancelRequestedFunctor_t cancel;
  gdb::Database_t database{gdb::Name_t(L"Waypoint"), 10};
  TransactionCounter_t transactions;

 private:
  std::unique_ptr<gdx::RemovableMedia_t> mMedium;
};

using Phases_t = std::vector<std::pair<int, unsigned int>>;

TEST_F(GdxMediaXfer, SendDatabaseWritesTheAdmFileThenTheGpxFile) {
  Medium().SendDatabase(database, kTracks, cancel, progress, box);
  // Both files are written for one send, always the ADM file before the GPX file.
  EXPECT_EQ(Volume().sent, (std::vector<std::wstring>{L"Talvex/userdata/userdata.adm", L"Talvex/GPX/userdata.gpx"}));
  // Each file has its own pair: phase 13 with the size of 100 bytes, then phase 16 as its end. A
  // send of both files thus reports the end twice.
  EXPECT_EQ(progress.phases, (Phases_t{{13, 100}, {16, 0}, {13, 100}, {16, 0}}));
  EXPECT_EQ(ReadAll(Path("Talvex/GPX/userdata.gpx")), std::string(100, 'g'));
  ASSERT_EQ(services.written.size(), 2u);
  EXPECT_EQ(services.written[0], L"adm CARD 1000000000000");
  EXPECT_EQ(services.written[1], L"gpx mode 1");  // no hosting unit
  // No working file with the _tmp suffix may remain beside the finished one.
  EXPECT_FALSE(fs::exists(Path("Talvex/GPX/userdata.gpx_tmp")));
}

TEST_F(GdxMediaXfer, SendDatabaseWithProximityWaypointsOnlyDoesNothing) {
  // Neither file takes proximity waypoints alone, so not even the closing phase 16 is reported.
  // The form that takes collections does report it, as GpxExtensionModeFollowsTheHostingUnit
  // shows.
  Medium().SendDatabase(database, kProximity, cancel, progress, box);
  EXPECT_TRUE(Volume().sent.empty());
  EXPECT_TRUE(progress.phases.empty());
  EXPECT_TRUE(services.written.empty());
}

TEST_F(GdxMediaXfer, AFullCardIsToldAndKeepsItsFile) {
  WriteAll(Path("Talvex/userdata/userdata.adm"), "old");
  // The new file needs 2000 bytes and 1000 are free. The room is checked before the old file is
  // touched, so "old" survives, and the GPX file is not tried after the failure.
  Volume().freeSpace = 1000;
  services.fileSize = 2000;
  EXPECT_THROW(Medium().SendDatabase(database, kTracks, cancel, progress, box), glo::ExitThread_t);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0], std::make_pair(Text(L"IDS_GDX_48", L"CARD"), 48u));
  EXPECT_EQ(ReadAll(Path("Talvex/userdata/userdata.adm")), "old");
  EXPECT_TRUE(Volume().sent.empty());
  EXPECT_TRUE(progress.phases.empty());
}

TEST_F(GdxMediaXfer, AFileOverFourGigabytesIsRefusedBeforeAnythingIsWritten) {
  // 4294967296 is 2 to the power of 32, one more than a 32-bit size can hold. As with a map image
  // that is too large, the exception goes to the caller without a message to the user.
  services.sparseSize = 4294967296ull;
  EXPECT_THROW(Medium().SendDatabase(database, kTracks, cancel, progress, box), base::except::OutOfRange_t);
  EXPECT_TRUE(Volume().sent.empty());
  EXPECT_TRUE(box.asked.empty());
}

TEST_F(GdxMediaXfer, GpxExtensionModeFollowsTheHostingUnit) {
  // Wraps the same database. The GPX mode depends on the form called as well as on the unit:
  // without a unit the collections form uses mode 0, while the plain form uses mode 1.
  gfi::Database_t collections(database);
  Medium().SendDatabase(collections, kTracks, cancel, progress, box, root + L"/Talvex/GPX/trip.gpx");
  auto* syncing = new FakeDescription_t();
  // A unit that lists GPX for user data sync gives mode 2 in both forms. The unit set later lists
  // nothing, and the plain form is back at mode 1.
  syncing->userDataSync = {gdx::gcGPX};
  Medium().ParentDeviceFile(Unit(syncing));
  Medium().SendDatabaseFile(database, kTracks, cancel, progress, box, Medium().GpxPath());
  Medium().SendDatabase(collections, kTracks, cancel, progress, box, root + L"/Talvex/GPX/trip.gpx");
  Medium().ParentDeviceFile(Unit(new FakeDescription_t()));
  Medium().SendDatabaseFile(database, kTracks, cancel, progress, box, Medium().GpxPath());
  EXPECT_EQ(services.written, (std::vector<std::wstring>{L"collection gpx mode 0", L"gpx mode 2",
                                                         L"collection gpx mode 2", L"gpx mode 1"}));
  // The collections form reports the end also when nothing is to be written.
  progress.phases.clear();
  Medium().SendDatabase(collections, kProximity, cancel, progress, box, root + L"/Talvex/GPX/trip.gpx");
  EXPECT_EQ(progress.phases, (Phases_t{{16, 0}}));
}

TEST_F(GdxMediaXfer, ReceiveDatabaseReadsTheNewerFileAndTheGpxFileOnEqualDates) {
  // With neither file on the card the call returns without a phase and without a transaction; the
  // count of 1 further down comes from the second receive alone.
  Medium().ReceiveDatabase(database, kTracks, cancel, progress, box);
  EXPECT_TRUE(progress.phases.empty());  // neither file
  EXPECT_TRUE(services.reads.empty());

  WriteAll(Path("Talvex/userdata/userdata.adm"), "trk FromAdm\n");
  WriteAll(Path("Talvex/GPX/userdata.gpx"), "trk FromGpx\n");
  const auto now = fs::file_time_type::clock::now();
  // The times are set by hand, because two files written one after the other may or may not get
  // the same stamp. The ADM file is an hour newer, so it alone is read.
  fs::last_write_time(Path("Talvex/GPX/userdata.gpx"), now - std::chrono::hours(1));
  fs::last_write_time(Path("Talvex/userdata/userdata.adm"), now);
  Medium().ReceiveDatabase(database, kTracks, cancel, progress, box);
  EXPECT_EQ(services.reads, std::vector<std::wstring>{L"adm"});
  EXPECT_EQ(TrackNames(database), std::vector<std::wstring>{L"FromAdm"});
  EXPECT_EQ(progress.phases.back(), std::make_pair(16, 0u));
  EXPECT_EQ(transactions.completed, 1);

  // Both files now carry exactly the same time, and the GPX file wins the tie.
  fs::last_write_time(Path("Talvex/GPX/userdata.gpx"), now);
  Medium().ReceiveDatabase(database, kTracks, cancel, progress, box);
  EXPECT_EQ(services.reads.back(), L"gpx");
}

TEST_F(GdxMediaXfer, AGpxFileThatFailsToParseIsLoggedAndTheErrorPasses) {
  WriteAll(Path("Talvex/GPX/userdata.gpx"), "BAD\n");
  // The log goes to stderr. The capture surrounds only the receive, and its text is fetched after
  // the exception so that both effects of one failure can be checked.
  testing::internal::CaptureStderr();
  EXPECT_THROW(Medium().ReceiveDatabase(database, kTracks, cancel, progress, box), glo::Exception_t);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Error reading file" + N(root) + "/Talvex/GPX/userdata.gpx: unexpected element"), std::string::npos)
      << log;
}

TEST_F(GdxMediaXfer, AnAdmFileTheReaderRefusesEndsQuietlyWithWhatWasRead) {
  // The fake inserts One, refuses at the VERSION line and never gets to Two. What was read stays
  // in the database and phase 16 still follows, whereas a GPX file that fails to parse throws.
  WriteAll(Path("Talvex/userdata/userdata.adm"), "trk One\nVERSION\ntrk Two\n");
  Medium().ReceiveDatabase(database, kTracks, cancel, progress, box);
  EXPECT_EQ(TrackNames(database), std::vector<std::wstring>{L"One"});
  EXPECT_EQ(progress.phases.back(), std::make_pair(16, 0u));
  EXPECT_TRUE(box.asked.empty());
}

TEST_F(GdxMediaXfer, CommunicationErrorsWhileReading) {
  WriteAll(Path("Talvex/GPX/userdata.gpx"), "COMM\n");
  // The card is still there: only the log hears of it.
  EXPECT_THROW(Medium().ReceiveDatabase(database, kTracks, cancel, progress, box), glo::ExitThread_t);
  EXPECT_TRUE(box.asked.empty());

  WriteAll(Path("Talvex/GPX/userdata.gpx"), "OTHERCOMM\n");
  // This other kind of communications error is shown to the user even though the card is still
  // present.
  EXPECT_THROW(Medium().ReceiveDatabase(database, kTracks, cancel, progress, box), glo::ExitThread_t);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0], std::make_pair(Text(L"IDS_GDX_133"), 48u));

  // The card has gone: the user is told.
  const std::wstring gpx = Medium().GpxPath();
  // The path is taken before the folder goes, and ReceiveDatabaseFile is given it directly.
  // ReceiveDatabase would find neither file and return quietly, as on an empty card.
  fs::remove_all(folder.Path() / "card");
  EXPECT_THROW(Medium().ReceiveDatabaseFile(database, kTracks, cancel, progress, box, gpx), glo::ExitThread_t);
  // The box is never cleared in this test, so the first entry is still the message of the step
  // before.
  ASSERT_EQ(box.asked.size(), 2u);
  EXPECT_EQ(box.asked[1], std::make_pair(Text(L"IDS_GDX_124") + L"The volume has gone.", 48u));
}

TEST_F(GdxMediaXfer, ACancelEndsTheReadWithoutTheLastPhase) {
  WriteAll(Path("Talvex/GPX/userdata.gpx"), "trk One\n");
  // The cancel is set before the call. The read still reports its beginning, then stops without an
  // exception and without phase 16, so a missing last phase is how a cancel shows.
  cancel.Set();
  Medium().ReceiveDatabase(database, kTracks, cancel, progress, box);
  ASSERT_FALSE(progress.phases.empty());
  EXPECT_NE(progress.phases.back().first, 16);
}

TEST_F(GdxMediaXfer, TracksAreStampedWithTheHostingUnit) {
  WriteAll(Path("Talvex/GPX/userdata.gpx"), "trk One\n");
  // The unit has to be known before the receive, since the stamp is taken from it. One track gives
  // one stamp.
  Medium().ParentDeviceFile(Unit(new FakeDescription_t()));
  Medium().ReceiveDatabase(database, kTracks, cancel, progress, box);
  EXPECT_EQ(services.stamps, std::vector<std::wstring>{L"Trail Unit/006-B1234-00"});
}

TEST_F(GdxMediaXfer, PhotoWaypointsArePlainInACollectionAndKeptInTheGeodataForm) {
  WriteAll(Path("Talvex/GPX/userdata.gpx"), "wpt Photo 14\n");
  auto typeOf = [](const gdb::Database_t& db) {
    // Looks the waypoint up by name and gives -1 when it is missing, so a lost waypoint cannot
    // pass for one of another type.
    gdb::wpt_iterator found = db.wpt_find(WptKey(L"Photo"));
    return found == db.wpt_end() ? -1 : static_cast<int>(found->first.Type().Type());
  };
  Medium().ReceiveDatabase(database, kWaypoints, cancel, progress, box);
  EXPECT_EQ(typeOf(database), 14);

  gdb::Database_t other(gdb::Name_t(L"Waypoint"), 10);
  // The collections object works on other, so the result is read from there. The same line of the
  // file gives type 14 in the plain form and type 8 here.
  gfi::Database_t collections(other);
  Medium().ReceiveDatabase(collections, kWaypoints, cancel, progress, box, Medium().GpxPath());
  EXPECT_EQ(typeOf(other), 8);
  EXPECT_EQ(progress.phases.back(), std::make_pair(16, 0u));

  // A file the card does not hold: nothing at all.
  progress.phases.clear();
  // A missing file ends the receive before any phase. The collections form of sending behaves
  // otherwise and reports phase 16 even when it writes nothing.
  Medium().ReceiveDatabase(collections, kWaypoints, cancel, progress, box, root + L"/Talvex/GPX/none.gpx");
  EXPECT_TRUE(progress.phases.empty());
}

TEST_F(GdxMediaXfer, FitActivitiesRecordTheirFilesAndACancelBetweenFilesKeepsWhatWasRead) {
  // The upper-case extension of b.FIT counts like the others, while notes.txt is passed over.
  for (const char* name : {"a.fit", "b.FIT", "c.fit"}) WriteAll(Path(std::string("Talvex/Activities/") + name), "x");
  WriteAll(Path("Talvex/Activities/notes.txt"), "x");
  int read = 0;
  // Called by the fake for each activity file in place of a real reader, so its inserts are what
  // the medium observes while that file is being read.
  services.onActivity = [&](const std::wstring&, gdb::Database_t& db) {
    ++read;
    if (read == 1) db.trk_insert(TrkKey(L"A"), Trk());
    if (read == 2) {
      // Erasing and inserting A again makes the second file add a track that is already recorded.
      // The entry has to keep a.fit, so the first file wins.
      db.trk_erase(TrkKey(L"A"));
      db.trk_insert(TrkKey(L"A"), Trk());  // met again: keeps its first file
      db.trk_insert(TrkKey(L"B"), Trk());
      // The cancel falls in the middle of the second file. That file is finished and its track B
      // is recorded, then c.fit is not opened, so read stays at 2, and phase 16 is left out.
      cancel.Set();
    }
  };
  gdx::TrackFileMap_t trackFiles;
  Medium().ReceiveFitnessDatabase(database, trackFiles, kTracks, cancel, progress, box);
  EXPECT_EQ(read, 2);
  EXPECT_TRUE(progress.phases.empty());
  ASSERT_EQ(trackFiles.size(), 2u);
  EXPECT_EQ(trackFiles[TrkKey(L"A")], root + L"/Talvex/Activities/a.fit");
  EXPECT_EQ(trackFiles[TrkKey(L"B")], root + L"/Talvex/Activities/b.FIT");
  EXPECT_EQ(TrackNames(database), (std::vector<std::wstring>{L"A", L"B"}));
  // The observer is detached: the database outlives the medium.
  DropMedium();
  // Were the medium's observer still attached, this insert would notify an object that no longer
  // exists.
  database.trk_insert(TrkKey(L"Later"), Trk());
}

TEST_F(GdxMediaXfer, FitReadErrorsDetachTheObserverAndTellTheUser) {
  WriteAll(Path("Talvex/Activities/a.fit"), "x");
  services.onActivity = [&](const std::wstring&, gdb::Database_t&) {
    BASE_THROW(gdx::CommunicationsError_t, L"read failed");
  };
  gdx::TrackFileMap_t trackFiles;
  EXPECT_THROW(Medium().ReceiveFitnessDatabase(database, trackFiles, kTracks, cancel, progress, box),
               glo::ExitThread_t);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0], std::make_pair(Text(L"IDS_GDX_124") + L"read failed", 48u));  // shown, card present
  // Terminate_t is taken as a quiet stop: the call returns normally, but without phase 16.
  services.onActivity = [&](const std::wstring&, gdb::Database_t&) { BASE_THROW(glo::Terminate_t); };
  Medium().ReceiveFitnessDatabase(database, trackFiles, kTracks, cancel, progress, box);
  EXPECT_TRUE(progress.phases.empty());
  DropMedium();
  // Both ways out, by exception and by quiet stop, must have detached the observer before this
  // insert.
  database.trk_insert(TrkKey(L"Later"), Trk());
}

TEST_F(GdxMediaXfer, FitLocationsOnlyWithWaypointsAndAnEmptyActivitiesFolderCompletes) {
  WriteAll(Path("Talvex/Locations/Locations.fit"), "x");
  fs::create_directories(Path("Talvex/Activities"));
  // With tracks only, Locations.fit is not opened. No activity file is found either, yet the
  // receive completes: it closes one transaction and reports phase 16, unlike ReceiveDatabase on a
  // card without files.
  Medium().ReceiveFitnessDatabase(database, kTracks, cancel, progress, box);
  EXPECT_TRUE(services.reads.empty());
  EXPECT_EQ(progress.phases, (Phases_t{{16, 0}}));
  EXPECT_EQ(transactions.completed, 1);
  // The waypoint flag alone decides whether Locations.fit is read; the card is the same as before.
  Medium().ReceiveFitnessDatabase(database, kWaypoints, cancel, progress, box);
  EXPECT_EQ(services.reads, std::vector<std::wstring>{L"locations " + root + L"/Talvex/Locations/Locations.fit"});
}

TEST_F(GdxMediaXfer, PhotosOverlaysAndAdventures) {
  // A first waypoint without a photo: phase 13 and nothing more.
  database.wpt_insert(WptKey(L"A"), Wpt(1));
  Medium().SendGeotaggedPhoto(database, cancel, progress, box, root + L"/Talvex/JPEG/a.jpg");
  EXPECT_EQ(progress.phases, (Phases_t{{13, 0}}));
  EXPECT_TRUE(services.files.empty());

  progress.phases.clear();
  Medium().ReceiveKmlOverlay(database, cancel, progress, box, root + L"/Talvex/CustomMaps/o.kmz", L"/tmp/o");
  EXPECT_EQ(progress.phases, (Phases_t{{13, 100}, {16, 0}}));
  EXPECT_EQ(services.files.back(), L"receive kml Talvex/CustomMaps/o.kmz /tmp/o at 20/100");
  // The count runs from the start of the test, so the photo call before it completed no
  // transaction.
  EXPECT_EQ(transactions.completed, 1);

  adv::AdventureSummary_t summary("server-id");
  adv::Adventure_t adventure(summary);
  progress.phases.clear();
  Medium().SendAdventure(adventure, root + L"/Talvex/Adventures/a.adv", cancel, progress, box);
  ASSERT_EQ(services.adventures.size(), 1u);
  // The same address shows that the adventure itself is handed on and not a copy.
  EXPECT_EQ(services.adventures[0], &adventure);
  EXPECT_EQ(services.files.back(), L"adventure Talvex/Adventures/a.adv");
  // Sending an adventure reports no phase of its own, not even phase 16.
  EXPECT_TRUE(progress.phases.empty());

  // The target path alone is not enough: the database holds no overlay, so nothing is sent and
  // only the end is reported.
  Medium().SendKmlOverlay(database, cancel, progress, box, root + L"/Talvex/CustomMaps/x.kmz");
  EXPECT_EQ(progress.phases, (Phases_t{{16, 0}}));  // no overlay to send
}

}  // namespace gdx_removable_media_xfer_test
