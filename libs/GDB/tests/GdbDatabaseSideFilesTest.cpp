// Side files of the stored items of the geodata database: every way in which a second
// stored item could come to name the side file of another (a copy inserted or stored
// over another item, the same record file read twice, a backup copy merged back) gives
// it a file of its own, so that editing, saving or erasing one item never costs the
// other its points, picture or logs; and an erased item's file stays while a stored item
// names it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "GDB_Database.h"
#include "GDB_DatabaseMerge.h"
#include "GDB_DocInfo.h"
#include "GDB_GeocacheData.h"
#include "GDB_RecordFile.h"
#include "GDB_Thumbnail.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_TrackStream.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GdbRecordFileSamples.h"
#include "GdbSamplePoints.h"
#include "JNL_Journal.h"
#include "TLX_TestFolder.h"

namespace gdb::databasesidefilestest {

namespace fs = std::filesystem;
using gdb_record_samples::Key;

Database_t NewDb() { return Database_t(Name_t(L"Waypoint"), 10); }

TrackId_t Trk(std::wstring const& name) { return TrackId_t(Name_t(name), TrackType_t::Type_t(0)); }

class GdbDatabaseSideFiles : public testing::Test {
 protected:
  tlx::test::TempFolder_t mFolder{"gdbside"};
  std::wstring Path(std::string const& name = "data.gdb") const {
    return base::string::FromUtf8((mFolder.Path() / name).string());
  }
  // A fresh database read from the file.
  Database_t Reloaded(std::string const& name = "data.gdb") const {
    Database_t db = NewDb();
    LoadRecordFile(db, Path(name));
    return db;
  }
};

// Whether the track's points came from its side file, times and heart rates included.
bool PointsComeFromTheirFile(Track_t const& track) {
  if (LoadSegments(track) != SegmentsLoad_t::Loaded) return false;
  Trackpoint_t const& first = *track.begin();
  return first.Time.IsKnown() && first.HeartRate.IsKnown();
}

TEST_F(GdbDatabaseSideFiles, ASecondTrackNamingOneFileGetsItsOwnAndEditingItSparesTheFirst) {
  struct Case_t {
    char const* name;
    // Brings a second track into `db` (loaded from data.gdb, holding "Ride") that
    // starts from the stored record of "Ride"; gives its key.
    std::function<TrackId_t(Database_t& db)> second;
  };
  std::vector<Case_t> const cases{
      {"a copy inserted under another key",
       [](Database_t& db) {
         db.trk_insert(Trk(L"Copy"), (*db.trk_find(Trk(L"Ride"))).second);
         return Trk(L"Copy");
       }},
      {"a copy taken after a save moved the points to a new file",
       [this](Database_t& db) {
         Track_t longer = (*db.trk_find(Trk(L"Ride"))).second;
         longer.erase(std::prev(longer.end()));
         longer.push_back(gdb_sample_points::Point(49));
         db.trk_update(Trk(L"Ride"), longer);
         SaveRecordFile(db, Path(), DatabaseInfo());
         db.trk_insert(Trk(L"Copy"), (*db.trk_find(Trk(L"Ride"))).second);
         return Trk(L"Copy");
       }},
      {"a copy stored over another track",
       [](Database_t& db) {
         db.trk_insert(Trk(L"Other"), gdb_sample_points::MakeTrack(3));
         db.trk_update(Trk(L"Other"), (*db.trk_find(Trk(L"Ride"))).second);
         return Trk(L"Other");
       }},
      {"the record file read a second time",
       [this](Database_t& db) {
         LoadRecordFile(db, Path());
         for (auto it = db.trk_begin(); it != db.trk_end(); ++it) {
           if (!(*it).first.Name().Equals(Name_t(L"Ride"))) return TrackId_t((*it).first);
         }
         ADD_FAILURE() << "no second track";
         return Trk(L"Ride");
       }},
      {"a backup copy in the same folder merged back with the track renamed",
       [this](Database_t& db) {
         fs::copy_file(mFolder.Path() / "data.gdb", mFolder.Path() / "backup.gdb",
                       fs::copy_options::overwrite_existing);
         Database_t backup = Reloaded("backup.gdb");
         backup.trk_change_key(Trk(L"Ride"), Trk(L"Ride renamed"));
         MergeDatabase(backup, db, false);
         return Trk(L"Ride renamed");
       }},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.name);
    {
      Database_t db = NewDb();
      db.trk_insert(Trk(L"Ride"), gdb_sample_points::MakeTrack(50));
      SaveRecordFile(db, Path(), DatabaseInfo());
    }
    Database_t db = Reloaded();
    TrackId_t const second = c.second(db);
    ASSERT_TRUE(db.trk_find(second) != db.trk_end());
    // The two stored records name two files.
    EXPECT_NE((*db.trk_find(second)).second.SegmentsGuid(), (*db.trk_find(Trk(L"Ride"))).second.SegmentsGuid());
    // The second track is edited and the database saved: the changed points go to a new
    // file, and the file they replace is deleted.
    Track_t edited = (*db.trk_find(second)).second;
    edited.push_back(gdb_sample_points::Point(60));
    edited.RecalcStats();
    db.trk_update(second, edited);
    SaveRecordFile(db, Path(), DatabaseInfo());

    Database_t const again = Reloaded();
    Track_t const& ride = (*again.trk_find(Trk(L"Ride"))).second;
    Track_t const& other = (*again.trk_find(second)).second;
    EXPECT_NE(ride.SegmentsGuid(), other.SegmentsGuid());
    EXPECT_TRUE(PointsComeFromTheirFile(ride));
    EXPECT_TRUE(PointsComeFromTheirFile(other));
    EXPECT_EQ(ride.PointCount(), 50u);
    EXPECT_EQ(other.PointCount(), 51u);
  }
}

TEST_F(GdbDatabaseSideFiles, ErasingAWaypointSparesTheThumbnailAndLogsOfItsCopy) {
  {
    Database_t db = NewDb();
    db.wpt_insert(Key(L"Bravo"), gdb_record_samples::PictureWaypoint(1));
    db.wpt_insert(Key(L"GC1234", 17), gdb_record_samples::GeocacheWaypoint(2));
    SaveRecordFile(db, Path(), DatabaseInfo());
  }
  Database_t db = Reloaded();
  journal::Journal_t journal;
  db.record_to(&journal);
  // One copy inserted under a new key, one stored over another waypoint.
  db.wpt_insert(Key(L"Bravo2"), (*db.wpt_find(Key(L"Bravo"))).second);
  db.wpt_insert(Key(L"GC5678", 17), gdb_record_samples::GeocacheWaypoint(3));
  db.wpt_update(Key(L"GC5678", 17), (*db.wpt_find(Key(L"GC1234", 17))).second, true);
  db.wpt_erase(Key(L"Bravo"));
  db.wpt_erase(Key(L"GC1234", 17));
  db.record_to(nullptr);
  // The erases can no longer be undone: the erased waypoints' files go.
  journal.clear();
  SaveRecordFile(db, Path(), DatabaseInfo());

  Database_t const again = Reloaded();
  EXPECT_TRUE((*again.wpt_find(Key(L"Bravo2"))).second.Thumbnail().HasImage());
  auto const& cache = (*again.wpt_find(Key(L"GC5678", 17))).second.GeocacheData();
  ASSERT_TRUE(cache.IsKnown());
  ASSERT_EQ(cache.Value().Logs().size(), 1u);
  EXPECT_EQ(cache.Value().Logs()[0].id, L"17");
}

TEST_F(GdbDatabaseSideFiles, AnErasedTracksFileStaysWhileAStoredTrackNamesIt) {
  {
    Database_t db = NewDb();
    db.trk_insert(Trk(L"Ride"), gdb_sample_points::MakeTrack(50));
    SaveRecordFile(db, Path(), DatabaseInfo());
  }
  Database_t db = Reloaded();
  Track_t const kept = (*db.trk_find(Trk(L"Ride"))).second;
  journal::Journal_t journal;
  db.record_to(&journal);
  db.trk_erase(Trk(L"Ride"));
  // Nothing names the file now: the track stored again takes it as it is.
  db.trk_insert(Trk(L"Ride again"), kept);
  db.record_to(nullptr);
  journal.clear();

  Track_t const& stored = (*db.trk_find(Trk(L"Ride again"))).second;
  EXPECT_EQ(stored.SegmentsGuid(), kept.SegmentsGuid());
  ASSERT_FALSE(kept.SegmentsPath().empty());
  EXPECT_TRUE(fs::is_regular_file(base::string::ToUtf8(kept.SegmentsPath())));
}

}  // namespace gdb::databasesidefilestest
