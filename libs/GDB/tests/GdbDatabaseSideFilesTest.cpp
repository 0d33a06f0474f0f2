// Side files of the stored items of the geodata database: every way in which a second
// stored item could come to name the side file of another (a copy inserted or stored
// over another item, the same record file read twice, a backup copy merged back) gives
// it a file of its own, so that editing, saving or erasing one item never costs the
// other its points, picture or logs; and an erased item's file stays while a stored item
// names it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "GDB_Database.h"
#include "GDB_DatabaseMerge.h"
#include "GDB_DocInfo.h"
#include "GDB_GeocacheData.h"
#include "GDB_KeptSegmentFiles.h"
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
#include "TLX_JpegFixture.h"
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

// Undoes (or redoes) the newest transaction of `from`, recording the reverse into `to`.
void PlayBack(Database_t& db, journal::Journal_t& from, journal::Journal_t& to) {
  db.record_to(&to);
  db.playback_from(from);
  db.record_to(nullptr);
}

// A track record kept for undo names its points file: a save that gives the track new
// points keeps the old file while the record can come back, and undo and redo after
// saves bring the points back whole; once the journals are cleared, the files that
// neither a stored track nor a kept record names are deleted.
TEST_F(GdbDatabaseSideFiles, UndoAfterASaveBringsBackTheTracksPointsFromTheirFile) {
  struct Case_t {
    char const* name;
    bool saveBetweenUndoAndRedo;
    bool eraseAfterTheEdit;
  };
  std::vector<Case_t> const cases{
      {"undo and redo without a save between them", false, false},
      {"a save between undo and redo", true, false},
      {"the edited track erased and saved, both undone", false, true},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.name);
    {
      Database_t db = NewDb();
      db.trk_insert(Trk(L"Ride"), gdb_sample_points::MakeTrack(50));
      SaveRecordFile(db, Path(), DatabaseInfo());
    }
    Database_t db = Reloaded();
    std::wstring const oldFile = (*db.trk_find(Trk(L"Ride"))).second.SegmentsPath();
    ASSERT_FALSE(oldFile.empty());
    journal::Journal_t undo;
    journal::Journal_t redo;
    db.record_to(&undo);
    Track_t edited = (*db.trk_find(Trk(L"Ride"))).second;
    edited.push_back(gdb_sample_points::Point(60));
    edited.RecalcStats();
    db.trk_update(Trk(L"Ride"), edited);
    db.transaction_complete();
    db.record_to(nullptr);
    SaveRecordFile(db, Path(), DatabaseInfo());
    std::wstring const newFile = (*db.trk_find(Trk(L"Ride"))).second.SegmentsPath();
    ASSERT_NE(newFile, oldFile);
    EXPECT_TRUE(fs::is_regular_file(base::string::ToUtf8(oldFile)));
    if (c.eraseAfterTheEdit) {
      db.record_to(&undo);
      db.trk_erase(Trk(L"Ride"));
      db.transaction_complete();
      db.record_to(nullptr);
      SaveRecordFile(db, Path(), DatabaseInfo());
      PlayBack(db, undo, redo);
      ASSERT_TRUE(db.trk_find(Trk(L"Ride")) != db.trk_end());
      EXPECT_EQ((*db.trk_find(Trk(L"Ride"))).second.SegmentsPath(), newFile);
    }

    PlayBack(db, undo, redo);
    {
      Track_t const& back = (*db.trk_find(Trk(L"Ride"))).second;
      EXPECT_EQ(back.SegmentsPath(), oldFile);
      EXPECT_TRUE(fs::is_regular_file(base::string::ToUtf8(oldFile)));
      EXPECT_TRUE(PointsComeFromTheirFile(back));
      EXPECT_EQ(back.PointCount(), 50u);
    }
    if (c.saveBetweenUndoAndRedo) SaveRecordFile(db, Path(), DatabaseInfo());
    if (!c.eraseAfterTheEdit) {
      PlayBack(db, redo, undo);
      Track_t const& again = (*db.trk_find(Trk(L"Ride"))).second;
      EXPECT_EQ(again.SegmentsPath(), newFile);
      EXPECT_TRUE(PointsComeFromTheirFile(again));
      EXPECT_EQ(again.PointCount(), 51u);
    }
    SaveRecordFile(db, Path(), DatabaseInfo());
    std::wstring const kept = (*db.trk_find(Trk(L"Ride"))).second.SegmentsPath();
    std::wstring const dropped = kept == oldFile ? newFile : oldFile;
    EXPECT_TRUE(fs::is_regular_file(base::string::ToUtf8(dropped)));
    // Nothing can bring back the other record any more: its file goes, the stored
    // track's stays.
    undo.clear();
    redo.clear();
    EXPECT_FALSE(fs::exists(base::string::ToUtf8(dropped)));
    EXPECT_TRUE(fs::is_regular_file(base::string::ToUtf8(kept)));
    Database_t const reloaded = Reloaded();
    EXPECT_TRUE(PointsComeFromTheirFile((*reloaded.trk_find(Trk(L"Ride"))).second));
  }
}

// A file that a save released while a kept record named it goes with the next save once
// no journal holds that record any more, also when the journal was destroyed rather than
// cleared.
TEST_F(GdbDatabaseSideFiles, AReleasedFileGoesWithTheNextSaveOnceNoKeptRecordNamesIt) {
  {
    Database_t db = NewDb();
    db.trk_insert(Trk(L"Ride"), gdb_sample_points::MakeTrack(50));
    SaveRecordFile(db, Path(), DatabaseInfo());
  }
  Database_t db = Reloaded();
  std::wstring const oldFile = (*db.trk_find(Trk(L"Ride"))).second.SegmentsPath();
  {
    journal::Journal_t undo;
    db.record_to(&undo);
    Track_t edited = (*db.trk_find(Trk(L"Ride"))).second;
    edited.push_back(gdb_sample_points::Point(60));
    edited.RecalcStats();
    db.trk_update(Trk(L"Ride"), edited);
    db.transaction_complete();
    db.record_to(nullptr);
    SaveRecordFile(db, Path(), DatabaseInfo());
    EXPECT_TRUE(fs::is_regular_file(base::string::ToUtf8(oldFile)));
  }
  EXPECT_TRUE(fs::is_regular_file(base::string::ToUtf8(oldFile)));
  SaveRecordFile(db, Path(), DatabaseInfo());
  EXPECT_FALSE(fs::exists(base::string::ToUtf8(oldFile)));
  EXPECT_TRUE(PointsComeFromTheirFile((*Reloaded().trk_find(Trk(L"Ride"))).second));
}

// A kept copy of the record file (the backup) names the files it was read with: neither
// replacing a track's points nor erasing a track and discarding the undo record deletes
// them while they are protected; once no protection lists them, the next save does.
TEST_F(GdbDatabaseSideFiles, ProtectedFilesStayUntilNoKeptCopyNamesThem) {
  {
    Database_t db = NewDb();
    db.trk_insert(Trk(L"Ride"), gdb_sample_points::MakeTrack(50));
    db.trk_insert(Trk(L"Walk"), gdb_sample_points::MakeTrack(30));
    SaveRecordFile(db, Path(), DatabaseInfo());
  }
  Database_t db = Reloaded();
  db.KeptSegmentFiles()->Protect(NamedSideFiles(db));
  std::string const ride = base::string::ToUtf8((*db.trk_find(Trk(L"Ride"))).second.SegmentsPath());
  std::string const walk = base::string::ToUtf8((*db.trk_find(Trk(L"Walk"))).second.SegmentsPath());
  ASSERT_EQ(NamedSideFiles(db).size(), 2u);
  {
    journal::Journal_t undo;
    db.record_to(&undo);
    Track_t edited = (*db.trk_find(Trk(L"Ride"))).second;
    edited.push_back(gdb_sample_points::Point(60));
    edited.RecalcStats();
    db.trk_update(Trk(L"Ride"), edited);
    db.trk_erase(Trk(L"Walk"));
    db.transaction_complete();
    db.record_to(nullptr);
    SaveRecordFile(db, Path(), DatabaseInfo());
    undo.clear();
  }
  SaveRecordFile(db, Path(), DatabaseInfo());
  EXPECT_TRUE(fs::is_regular_file(ride));
  EXPECT_TRUE(fs::is_regular_file(walk));
  db.KeptSegmentFiles()->Protect({});
  SaveRecordFile(db, Path(), DatabaseInfo());
  EXPECT_FALSE(fs::exists(ride));
  EXPECT_FALSE(fs::exists(walk));
  EXPECT_TRUE(PointsComeFromTheirFile((*Reloaded().trk_find(Trk(L"Ride"))).second));
}

// Saving into another folder releases nothing of the folder the kept record came from:
// the record file there still names the file.
TEST_F(GdbDatabaseSideFiles, ASaveIntoAnotherFolderKeepsTheFilesOfTheFirst) {
  {
    Database_t db = NewDb();
    db.trk_insert(Trk(L"Ride"), gdb_sample_points::MakeTrack(50));
    SaveRecordFile(db, Path(), DatabaseInfo());
  }
  fs::create_directories(mFolder.Path() / "elsewhere");
  Database_t db = Reloaded();
  std::wstring const oldFile = (*db.trk_find(Trk(L"Ride"))).second.SegmentsPath();
  {
    journal::Journal_t undo;
    db.record_to(&undo);
    Track_t edited = (*db.trk_find(Trk(L"Ride"))).second;
    edited.push_back(gdb_sample_points::Point(60));
    edited.RecalcStats();
    db.trk_update(Trk(L"Ride"), edited);
    db.transaction_complete();
    db.record_to(nullptr);
    SaveRecordFile(db, Path("elsewhere/data.gdb"), DatabaseInfo());
    undo.clear();
  }
  SaveRecordFile(db, Path("elsewhere/data.gdb"), DatabaseInfo());
  EXPECT_TRUE(fs::is_regular_file(base::string::ToUtf8(oldFile)));
  EXPECT_TRUE(PointsComeFromTheirFile((*Reloaded().trk_find(Trk(L"Ride"))).second));
  EXPECT_EQ((*Reloaded("elsewhere/data.gdb").trk_find(Trk(L"Ride"))).second.PointCount(), 51u);
}

// The bytes of a file; empty when it cannot be read.
std::string FileBytes(std::wstring const& path) {
  std::ifstream in(base::string::ToUtf8(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A waypoint with a picture kept in a thumbnail file and geocache logs kept in a logs
// file, stored under "GC1" in data.gdb by Store.
class GdbWaypointSideFiles : public GdbDatabaseSideFiles {
 protected:
  WaypointId_t const mKey = Key(L"GC1", 17);

  void Store() {
    Database_t db = NewDb();
    Waypoint_t waypoint = gdb_record_samples::PictureWaypoint(1);
    waypoint.GeocacheData(gdb_record_samples::GeocacheWaypoint(2).GeocacheData());
    db.wpt_insert(mKey, waypoint);
    SaveRecordFile(db, Path(), DatabaseInfo());
  }

  static std::wstring ThumbnailFile(Database_t const& db, WaypointId_t const& key) {
    return (*db.wpt_find(key)).second.Thumbnail().SideFilePath();
  }
  static std::wstring LogsFile(Database_t const& db, WaypointId_t const& key) {
    auto const& cache = (*db.wpt_find(key)).second.GeocacheData();
    return cache.IsKnown() ? cache.Value().LogsPath() : std::wstring();
  }
  // A photo file of its own for the waypoint's thumbnail to be made from.
  std::wstring Photo() const {
    fs::path const path = mFolder.Path() / "photos" / "new.jpg";
    fs::create_directories(path.parent_path());
    std::vector<uint8_t> const jpeg = tlx::test::MakeJpeg(4, 4, std::vector<uint8_t>(12, 200));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<char const*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    return base::string::FromUtf8(path.string());
  }
  // The ways an edit replaces the waypoint's thumbnail or geocache data.
  struct Edit_t {
    char const* name;
    std::function<void(Waypoint_t&)> change;
  };
  std::vector<Edit_t> Edits() const {
    return {
        {"another thumbnail",
         [](Waypoint_t& w) { w.Thumbnail(gdb_record_samples::PictureWaypoint(3).Thumbnail()); }},
        {"the thumbnail removed", [](Waypoint_t& w) { w.Thumbnail(Thumbnail_t()); }},
        {"the thumbnail remade from a new photo", [this](Waypoint_t& w) { w.ResetPhotoImage(Photo()); }},
        {"the thumbnail refreshed", [](Waypoint_t& w) { w.RefreshThumbnail(); }},
        {"other geocache data",
         [](Waypoint_t& w) { w.GeocacheData(gdb_record_samples::GeocacheWaypoint(4).GeocacheData()); }},
        {"the geocache data removed", [](Waypoint_t& w) { w.GeocacheData(glo::Optional_t<GeocacheData_t>()); }},
    };
  }
};

// A waypoint is edited the usual way (a copy changed and stored over it): the files of
// its previous thumbnail and logs stay while the undo record names them, so undo (also
// after a save) brings the waypoint back with its picture and logs whole; once the
// journals are cleared, the files that no record names any more are deleted.
TEST_F(GdbWaypointSideFiles, UndoingAnEditBringsBackThePictureAndLogsFiles) {
  for (Edit_t const& edit : Edits()) {
    SCOPED_TRACE(edit.name);
    Store();
    Database_t db = Reloaded();
    std::wstring const thumbnail = ThumbnailFile(db, mKey);
    std::wstring const logs = LogsFile(db, mKey);
    ASSERT_FALSE(thumbnail.empty());
    ASSERT_FALSE(logs.empty());
    std::string const thumbnailBytes = FileBytes(thumbnail);
    std::string const logsBytes = FileBytes(logs);
    ASSERT_FALSE(thumbnailBytes.empty());
    ASSERT_FALSE(logsBytes.empty());

    journal::Journal_t undo;
    journal::Journal_t redo;
    db.record_to(&undo);
    Waypoint_t copy = (*db.wpt_find(mKey)).second;
    edit.change(copy);
    db.wpt_update(mKey, copy, true);
    db.transaction_complete();
    db.record_to(nullptr);
    EXPECT_EQ(FileBytes(thumbnail), thumbnailBytes);
    EXPECT_EQ(FileBytes(logs), logsBytes);
    SaveRecordFile(db, Path(), DatabaseInfo());
    std::wstring const editedThumbnail = ThumbnailFile(db, mKey);
    std::wstring const editedLogs = LogsFile(db, mKey);
    EXPECT_EQ(FileBytes(thumbnail), thumbnailBytes);
    EXPECT_EQ(FileBytes(logs), logsBytes);

    PlayBack(db, undo, redo);
    SaveRecordFile(db, Path(), DatabaseInfo());
    EXPECT_EQ(ThumbnailFile(db, mKey), thumbnail);
    EXPECT_EQ(LogsFile(db, mKey), logs);
    EXPECT_EQ(FileBytes(thumbnail), thumbnailBytes);
    EXPECT_EQ(FileBytes(logs), logsBytes);
    {
      Database_t const again = Reloaded();
      Waypoint_t const& back = (*again.wpt_find(mKey)).second;
      EXPECT_TRUE(back.Thumbnail().HasImage());
      ASSERT_TRUE(back.GeocacheData().IsKnown());
      ASSERT_EQ(back.GeocacheData().Value().Logs().size(), 1u);
      EXPECT_EQ(back.GeocacheData().Value().Logs()[0].id, L"17");
    }

    // Only the redo record names the edited waypoint's files: they go with it.
    undo.clear();
    redo.clear();
    for (std::wstring const& gone : {editedThumbnail, editedLogs}) {
      if (gone != thumbnail && gone != logs && !gone.empty()) {
        EXPECT_FALSE(fs::exists(base::string::ToUtf8(gone)));
      }
    }
    EXPECT_EQ(FileBytes(thumbnail), thumbnailBytes);
    EXPECT_EQ(FileBytes(logs), logsBytes);
  }
}

// The previous files of an edited waypoint go once nothing can bring them back: when the
// journal is cleared after the edit was saved, or by the first save after the edit when
// no undo was recorded or the journal was cleared before that save. A copy changed and
// never stored costs the stored waypoint nothing.
TEST_F(GdbWaypointSideFiles, TheReplacedFilesGoOnceNoRecordNamesThem) {
  enum class Undo_t { none, clearedAfterSave, clearedBeforeSave, dropped };
  struct Case_t {
    char const* name;
    Undo_t undo;
  };
  std::vector<Case_t> const cases{
      {"no undo recorded", Undo_t::none},
      {"the journal cleared after a save", Undo_t::clearedAfterSave},
      {"the journal cleared before a save", Undo_t::clearedBeforeSave},
      {"the changed copy dropped", Undo_t::dropped},
  };
  for (Case_t const& c : cases) {
    for (Edit_t const& edit : Edits()) {
      SCOPED_TRACE(std::string(c.name) + ": " + edit.name);
      Store();
      Database_t db = Reloaded();
      std::wstring const thumbnail = ThumbnailFile(db, mKey);
      std::wstring const logs = LogsFile(db, mKey);
      std::string const thumbnailBytes = FileBytes(thumbnail);
      std::string const logsBytes = FileBytes(logs);
      journal::Journal_t undo;
      if (c.undo != Undo_t::none) db.record_to(&undo);
      Waypoint_t copy = (*db.wpt_find(mKey)).second;
      edit.change(copy);
      if (c.undo != Undo_t::dropped) db.wpt_update(mKey, copy, true);
      db.transaction_complete();
      db.record_to(nullptr);
      // Until the record file stops naming them, the files stay.
      EXPECT_EQ(FileBytes(thumbnail), thumbnailBytes);
      EXPECT_EQ(FileBytes(logs), logsBytes);
      if (c.undo == Undo_t::clearedBeforeSave) {
        undo.clear();
        EXPECT_EQ(FileBytes(thumbnail), thumbnailBytes);
        EXPECT_EQ(FileBytes(logs), logsBytes);
      }
      SaveRecordFile(db, Path(), DatabaseInfo());
      if (c.undo == Undo_t::clearedAfterSave) {
        EXPECT_EQ(FileBytes(thumbnail), thumbnailBytes);
        EXPECT_EQ(FileBytes(logs), logsBytes);
        undo.clear();
      }
      // What the stored waypoint names is there; what nothing names is gone.
      for (std::wstring const& file : {thumbnail, logs}) {
        bool const named = file == ThumbnailFile(db, mKey) || file == LogsFile(db, mKey);
        EXPECT_EQ(fs::exists(base::string::ToUtf8(file)), named) << base::string::ToUtf8(file);
      }
      Database_t const again = Reloaded();
      Waypoint_t const& stored = (*again.wpt_find(mKey)).second;
      Waypoint_t const& live = (*db.wpt_find(mKey)).second;
      EXPECT_EQ(stored.Thumbnail().HasImage(), live.Thumbnail().HasImage());
      EXPECT_EQ(stored.GeocacheData().IsKnown(), live.GeocacheData().IsKnown());
      if (stored.GeocacheData().IsKnown()) {
        EXPECT_EQ(stored.GeocacheData().Value().Logs().size(), 1u);
      }
    }
  }
}

// An erased waypoint whose files an update's undo record (in another journal) still
// names: discarding the erase leaves them to that record, so undoing the update still
// brings the waypoint back whole; once both records are gone, the files go.
TEST_F(GdbWaypointSideFiles, DiscardingAnEraseSparesFilesAnUndoRecordNames) {
  Store();
  Database_t db = Reloaded();
  std::wstring const thumbnail = ThumbnailFile(db, mKey);
  std::wstring const logs = LogsFile(db, mKey);
  std::string const thumbnailBytes = FileBytes(thumbnail);
  std::string const logsBytes = FileBytes(logs);
  Waypoint_t const before = (*db.wpt_find(mKey)).second;

  journal::Journal_t undo;
  db.record_to(&undo);
  Waypoint_t copy = before;
  copy.Thumbnail(Thumbnail_t());
  copy.GeocacheData(glo::Optional_t<GeocacheData_t>());
  db.wpt_update(mKey, copy, true);
  db.transaction_complete();
  // The record from before the edit stored again under another key, then erased.
  journal::Journal_t other;
  db.record_to(&other);
  db.wpt_insert(Key(L"GC2", 17), before);
  db.wpt_erase(Key(L"GC2", 17));
  db.transaction_complete();
  db.record_to(nullptr);
  SaveRecordFile(db, Path(), DatabaseInfo());
  other.clear();
  EXPECT_EQ(FileBytes(thumbnail), thumbnailBytes);
  EXPECT_EQ(FileBytes(logs), logsBytes);

  journal::Journal_t redo;
  PlayBack(db, undo, redo);
  SaveRecordFile(db, Path(), DatabaseInfo());
  {
    Database_t const again = Reloaded();
    Waypoint_t const& back = (*again.wpt_find(mKey)).second;
    EXPECT_TRUE(back.Thumbnail().HasImage());
    ASSERT_TRUE(back.GeocacheData().IsKnown());
    EXPECT_EQ(back.GeocacheData().Value().Logs().size(), 1u);
  }
  // Erased for good, with nothing left to bring it back: its files go.
  db.record_to(&other);
  db.wpt_erase(mKey);
  db.record_to(nullptr);
  undo.clear();
  redo.clear();
  other.clear();
  SaveRecordFile(db, Path(), DatabaseInfo());
  EXPECT_FALSE(fs::exists(base::string::ToUtf8(thumbnail)));
  EXPECT_FALSE(fs::exists(base::string::ToUtf8(logs)));
}

// The save's lists of side files are sorted with their shared folder prefix compared
// once: the order and the dropped repeats must be those of a plain sort of the whole texts.
TEST(GdbSideFileLists, SortedAsWholeTextsAreSorted) {
  std::wstring const folder = L"/home/ü/Database/2.5/TrackSegments/";
  std::vector<std::vector<std::wstring>> const cases = {
      {},
      {L""},
      {L"", L"", L"a"},
      {folder + L"B", folder + L"A", folder + L"B", folder + L"AB", folder + L"A"},
      // One path is the whole shared prefix of the others.
      {folder + L"X", folder, folder + L"x", folder},
      // The shared prefix ends inside the folder names.
      {L"/a/Thumbnails/1", L"/a/TrackSegments/2", L"/a/TrackSegments/1", L"/a/GeocacheLogs/3"},
      // No shared prefix at all; wide characters past Latin-1.
      {L"b", L"a", L"\u20AC", L"ab", L"a", L"\u00FC"},
  };
  std::mt19937 random(7);
  std::vector<std::vector<std::wstring>> all = cases;
  for (int round = 0; round < 20; ++round) {
    std::vector<std::wstring> paths;
    std::uniform_int_distribution<int> count(0, 60), length(0, 4), letter(0, 2);
    int const n = count(random);
    for (int i = 0; i < n; ++i) {
      std::wstring tail;
      for (int k = length(random); k > 0; --k) tail += static_cast<wchar_t>(L'a' + letter(random));
      paths.push_back((round % 2 == 0 ? folder : std::wstring(L"/x/")) + tail);
    }
    all.push_back(paths);
  }
  for (auto const& paths : all) {
    std::vector<std::wstring> expected = paths;
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    std::vector<std::wstring> sorted = paths;
    SortUniquePaths(sorted);
    EXPECT_EQ(sorted, expected);
  }
}

// A save's kept files: what the records name, what kept records hold and what a kept copy
// of the record file names, sorted and each once, whichever of them overlap.
TEST(GdbSideFileLists, ASaveKeepsTheNamedTheHeldAndTheProtectedFilesSortedOnce) {
  struct Case_t {
    std::vector<std::wstring> named, held, protectedFiles;
  };
  std::vector<Case_t> const cases = {
      {{}, {}, {}},
      {{L"/f/b", L"/f/d"}, {}, {}},
      {{}, {L"/f/c", L"/f/a"}, {}},
      {{}, {}, {L"/f/z", L"/f/a"}},
      {{L"/f/b", L"/f/d"}, {L"/f/d", L"/f/a", L"/f/e"}, {L"/f/a", L"/f/b", L"/f/c"}},
      {{L"/f/a"}, {L"/f/a"}, {L"/f/a"}},
  };
  for (auto const& c : cases) {
    KeptSegmentFiles_t files;
    for (auto const& path : c.held) files.Hold(path);
    files.Protect(c.protectedFiles);
    std::vector<std::wstring> expected = c.named;
    expected.insert(expected.end(), c.held.begin(), c.held.end());
    expected.insert(expected.end(), c.protectedFiles.begin(), c.protectedFiles.end());
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    // No saved folder: nothing is released or deleted, only the kept list is made.
    EXPECT_EQ(files.Saved({}, c.named), expected);
  }
}

}  // namespace gdb::databasesidefilestest
