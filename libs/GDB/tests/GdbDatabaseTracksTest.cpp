// The track table of the geodata database: insert, update, rename and erase with their
// notifications and journal blocks, numbered keys, and the box, circle and text finds,
// across the 180-degree meridian and near the poles.
#include <gtest/gtest.h>

#include "GDB_DatabaseExceptions.h"
#include "GDB_Filter.h"
#include "GEO_Circle.h"
#include "GdbDatabaseTestSupport.h"
#include "GdbSamplePoints.h"
#include "JNL_Journal.h"

namespace gdb::databasetrackstest {

using namespace gdbtest;

Database_t NewDb() { return Database_t(Name_t(L"Waypoint"), 10); }

// Takes latitude first, then longitude, both in degrees, with south and west negative.
geo::Position_t Deg(double lat, double lon) {
  geo::Position_t p;
  p.LatDegrees(lat);
  p.LonDegrees(lon);
  return p;
}

Track_t TrackThrough(std::vector<geo::Position_t> const& positions) {
  Track_t track;
  for (auto const& position : positions) {
    Trackpoint_t point;
    point.Position = position;
    track.push_back(point);
  }
  // Has to follow the last push_back, so that the statistics, such as the distance, cover all the
  // points.
  track.RecalcStats();
  return track;
}

// Keeps the order of the set, so expected lists in the tests are written in key order and not in
// order of insertion.
std::vector<std::string> Names(std::set<TrackId_t> const& keys) {
  std::vector<std::string> names;
  for (auto const& key : keys) names.push_back(Narrow(key.Name().Str()));
  return names;
}

// Two transactions are recorded: the first holds the insert, the second the updates, the rename
// and the erase. Undoing the second must then walk back through its steps in reverse.
TEST(GdbDatabaseTracks, InsertUpdateRenameAndEraseAnnounceAndJournalInOrder) {
  Database_t db = NewDb();
  journal::Journal_t undo;
  db.record_to(&undo);
  Attached_t observer(db);
  db.trk_insert(TrkKey(L"Ride"), TrackThrough({Deg(10, 10), Deg(10.01, 10)}));
  try {
    // Track names match without regard to letter case, so "RIDE" collides with "Ride". The refused
    // insert must leave no trace, and the log compared below has no entry for it.
    db.trk_insert(TrkKey(L"RIDE"), Track_t());
    FAIL();
  } catch (KeyExists_t const& error) {
    EXPECT_NE(std::string(error.what()).find("Track: RIDE already exists."), std::string::npos) << error.what();
  }
  db.transaction_complete();
  // The journal's length after the first transaction, so that the blocks of the second can be
  // counted alone.
  std::size_t const afterInsert = undo.size();

  // Same box: the entry stays; a new box: the finds see the track at its new place.
  Track_t described = TrackThrough({Deg(10, 10), Deg(10.01, 10)});
  described.Description(L"evening");
  auto const before = db.trk_find(TrkKey(L"Ride"));
  // The address of the stored track. If it is the same after the update, the entry was changed in
  // place and not erased and inserted again.
  auto const* storedBefore = &before->second;
  db.trk_update(TrkKey(L"Ride"), described);
  EXPECT_EQ(&db.trk_find(TrkKey(L"Ride"))->second, storedBefore);
  // A box takes its north-east corner first and its south-west corner second: this one spans
  // latitudes -11 to -9 and longitudes 9 to 11.
  geo::Box_t const south(Deg(-9, 11), Deg(-11, 9));
  EXPECT_TRUE(db.trk_find(south, Filter_t()).empty());
  db.trk_update(TrkKey(L"Ride"), TrackThrough({Deg(-10, 10), Deg(-10.01, 10)}));
  EXPECT_EQ(Names(db.trk_find(south, Filter_t())), (std::vector<std::string>{"Ride"}));
  // Renaming to the very same spelling does nothing and is not logged, while the next line changes
  // only the letter case and counts as a real rename.
  db.trk_change_key(TrkKey(L"Ride"), TrkKey(L"Ride"));
  db.trk_change_key(TrkKey(L"Ride"), TrkKey(L"ride"));
  // The two failing calls add neither a notification nor a journal block, as the log and the count
  // of six below confirm.
  EXPECT_THROW(db.trk_change_key(TrkKey(L"Gone"), TrkKey(L"Other")), KeyNotFound_t);
  EXPECT_THROW(db.trk_update(TrkKey(L"Gone"), Track_t()), KeyNotFound_t);
  // Finds the track now spelled "ride". The second erase returns 0 and stays silent.
  EXPECT_EQ(db.trk_erase(TrkKey(L"RIDE")), 1u);
  EXPECT_EQ(db.trk_erase(TrkKey(L"RIDE")), 0u);
  db.transaction_complete();
  // Each change is preceded by its own start_transaction, even inside a transaction that is
  // already open, while transaction_complete comes once for all of them.
  EXPECT_EQ(observer.log,
            (std::vector<std::string>{"start_transaction", "trk_insert Ride", "transaction_complete 000000000100",
                                      "start_transaction", "trk_update Ride", "start_transaction", "trk_update Ride",
                                      "start_transaction", "trk_change_key Ride>ride", "start_transaction",
                                      "trk_erase RIDE", "transaction_complete 000000000100"}));
  // Opening marker, two updates, the rename, the erase, completing marker.
  EXPECT_EQ(undo.size() - afterInsert, 6u);
  observer.log.clear();
  journal::Journal_t redo;
  // Recording moves to another journal before the playback, so that undo is not read and recorded
  // to at the same time.
  db.record_to(&redo);
  db.playback_from(undo);
  // The steps come back in reverse order: the erase, the rename, then the two updates. There is no
  // trk_erase, because playback ends where the second transaction began and the first insert
  // stays.
  EXPECT_EQ(observer.log, (std::vector<std::string>{"start_transaction", "trk_insert ride", "start_transaction",
                                                     "trk_change_key ride>Ride", "start_transaction",
                                                     "trk_update Ride", "start_transaction", "trk_update Ride",
                                                     "transaction_complete 000000000100"}));
  EXPECT_EQ(db.trk_find(TrkKey(L"Ride"))->second.Description(), L"");
  // The journals are declared after the database and so are destroyed before it; this makes the
  // database let go of redo first.
  db.record_to(nullptr);
}

TEST(GdbDatabaseTracks, ATrackGivenUpIsTakenOverWithItsPointsInPlace) {
  Database_t db = NewDb();
  journal::Journal_t undo;
  db.record_to(&undo);
  Attached_t observer(db);
  Track_t track = TrackThrough({Deg(5, 5), Deg(5.01, 5), Deg(5.02, 5.01)});
  track.Description(L"long ride");
  // Taken before the move, as the reference for comparing the stored track, because the original
  // is emptied by the insert.
  Track_t const copy = track;
  // The address of the first point. It can only be the same in the stored track if the storage of
  // the points was handed over whole.
  Trackpoint_t const* const firstPoint = &*track.begin();
  auto const stored = db.trk_insert(TrkKey(L"Long"), std::move(track));
  db.transaction_complete();
  // The very points, not copies of them; the given track is left empty.
  EXPECT_EQ(&*stored->second.begin(), firstPoint);
  EXPECT_TRUE(stored->second.equal(copy));
  EXPECT_EQ(stored->second.Description(), L"long ride");
  EXPECT_EQ(stored->second.PointCount(), 3u);
  EXPECT_DOUBLE_EQ(stored->second.Distance(), copy.Distance());
  // Reading the track after the move is intended: the insert must leave it empty, with its point
  // count back at zero.
  EXPECT_TRUE(track.empty());
  EXPECT_EQ(track.PointCount(), 0u);
  // A track taken over by move must also be known to the area lookup, not only to the lookup by
  // key.
  EXPECT_EQ(Names(db.trk_find(geo::Box_t(Deg(6, 6), Deg(4, 4)), Filter_t())), (std::vector<std::string>{"Long"}));
  EXPECT_EQ(observer.log,
            (std::vector<std::string>{"start_transaction", "trk_insert Long", "transaction_complete 000000000100"}));
  journal::Journal_t redo;
  db.record_to(&redo);
  db.playback_from(undo);
  EXPECT_EQ(db.trk_find(TrkKey(L"Long")), db.trk_end());
  db.record_to(nullptr);
}

TEST(GdbDatabaseTracks, ReadOnlyTracksStayAndUpdatesAddNumberedCopies) {
  Database_t db = NewDb();
  db.trk_insert(TrkKey(L"Run"), TrackThrough({Deg(1, 1), Deg(1.01, 1)}));
  // Takes the first number, so the copy made by the update below has to become "Run 002".
  db.trk_insert(TrkKey(L"Run 001"), TrackThrough({Deg(1, 1), Deg(1.01, 1)}));
  db.transaction_complete();
  // Set after the inserts, so it marks the two tracks already held; copies added later are not
  // read-only, as the flag of "Jog" shows.
  db.SetReadOnly();
  journal::Journal_t undo;
  db.record_to(&undo);
  Attached_t observer(db);
  // Refused by returning 0, without an exception and without a notification.
  EXPECT_EQ(db.trk_erase(TrkKey(L"Run")), 0u);
  EXPECT_TRUE(observer.log.empty());
  db.trk_update(TrkKey(L"Run"), TrackThrough({Deg(2, 2), Deg(2.01, 2)}));
  db.trk_change_key(TrkKey(L"Run"), TrkKey(L"Jog"));
  db.transaction_complete();
  // A copy is announced as a rename from the read-only key to the new one, although the original
  // stays in the table. The update adds its own notification after that; the rename has nothing
  // more to tell.
  EXPECT_EQ(observer.log, (std::vector<std::string>{"start_transaction", "trk_change_key Run>Run 002",
                                                     "trk_update Run 002", "start_transaction",
                                                     "trk_change_key Run>Jog", "transaction_complete 000000000100"}));
  EXPECT_TRUE(db.trk_find(TrkKey(L"Run"))->first.Flag());
  EXPECT_FALSE(db.trk_find(TrkKey(L"Jog"))->first.Flag());
  // Both copies were journaled as inserts.
  db.record_to(nullptr);
  // Undoing an insert erases, so playback removes both copies and leaves "Run" and "Run 001".
  db.playback_from(undo);
  EXPECT_TRUE(db.trk_find(TrkKey(L"Run 002")) == db.trk_end());
  EXPECT_TRUE(db.trk_find(TrkKey(L"Jog")) == db.trk_end());

  TrackId_t key = TrkKey(L"Run");
  // Changes the key in place until no listed database holds it. With "Run" and "Run 001" taken,
  // the result is "Run 002", which the playback has freed again.
  Database_t::GloballyUniqueTrkKey(key, {&db});
  EXPECT_EQ(key.Name().Str(), L"Run 002");

  // A read-only track cannot take another spelling of its name: a copy beside it would
  // need the same name. The rename is refused before anything changes.
  journal::Journal_t later;
  db.record_to(&later);
  observer.log.clear();
  EXPECT_THROW(db.trk_change_key(TrkKey(L"Run"), TrkKey(L"RUN")), KeyExists_t);
  EXPECT_TRUE(observer.log.empty());
  // Not even an opening marker was recorded, so the refusal comes before a transaction is begun.
  EXPECT_EQ(later.size(), 0u);
  EXPECT_EQ(db.trk_find(TrkKey(L"Run"))->first.Name().Str(), L"Run");
  EXPECT_TRUE(db.trk_find(TrkKey(L"Run"))->first.Flag());
  db.record_to(nullptr);
}

TEST(GdbDatabaseTracks, SonarFilesCompareWithLetterCase) {
  Database_t db = NewDb();
  Track_t track = TrackThrough({Deg(1, 1)});
  track.SonarFileName(L"/data/Sonar.sl2");
  db.trk_insert(TrkKey(L"Boat"), track);
  // The two paths differ only in the letter S. Unlike track names, file paths are compared
  // exactly.
  EXPECT_TRUE(db.SonarFileIsUsed(L"/data/Sonar.sl2"));
  EXPECT_FALSE(db.SonarFileIsUsed(L"/data/sonar.sl2"));
}

// Turns down every track, to show that an area find asks the filter as well as the geometry: the
// box that finds "DateLine" with a plain Filter_t finds nothing with this one.
struct NoTracks_t : Filter_t {
  bool HasTrack(TrackId_t const&) const override { return false; }
};

TEST(GdbDatabaseTracks, AreaFindsAcrossTheDateLineAndAtThePoles) {
  Database_t db = NewDb();
  // The segment is 0.1 degree long and crosses the 180-degree meridian; taken the other way it
  // would run almost round the globe.
  db.trk_insert(TrkKey(L"DateLine"), TrackThrough({Deg(0, 179.95), Deg(0, -179.95)}));
  db.trk_insert(TrkKey(L"Polar"), TrackThrough({Deg(89.95, 10), Deg(89.95, 100)}));
  db.trk_insert(TrkKey(L"Lone"), TrackThrough({Deg(30, 30)}));
  // A track without points has no place, so it must not turn up in the finds below.
  db.trk_insert(TrkKey(L"Empty"), Track_t());

  // A box across the meridian, one that only the segment crossing it reaches, one side.
  EXPECT_EQ(Names(db.trk_find(geo::Box_t(Deg(1, -179.9), Deg(-1, 179.9)), Filter_t())),
            (std::vector<std::string>{"DateLine"}));
  // West is 179.99 and east is -179.99, so both end points, at 179.95 and -179.95, lie outside and
  // only the segment between them meets the box.
  EXPECT_EQ(Names(db.trk_find(geo::Box_t(Deg(1, -179.99), Deg(-1, 179.99)), Filter_t())),
            (std::vector<std::string>{"DateLine"}));
  // Ends at 179.9, which is 0.05 degree short of the track's western end.
  EXPECT_TRUE(db.trk_find(geo::Box_t(Deg(1, 179.9), Deg(-1, 179.0)), Filter_t()).empty());
  EXPECT_TRUE(db.trk_find(geo::Box_t(Deg(1, -179.99), Deg(-1, 179.99)), NoTracks_t()).empty());

  geo::Box_t const northCap(geo::Position_t(geo::gcMaxLat, geo::gcMaxLon), Deg(89.9, -180));
  EXPECT_EQ(Names(db.trk_find(northCap, Filter_t())), (std::vector<std::string>{"Polar"}));
  geo::Position_t const pole = Deg(90, 0);
  // The points of "Polar" lie 0.05 degree from the pole, about 5.6 km: inside a radius of 10 km
  // and outside one of 4 km.
  EXPECT_EQ(Names(db.trk_find(geo::Circle_t(pole, geo::Semidiff_t::FromMeters(10000.0)), Filter_t())),
            (std::vector<std::string>{"Polar"}));
  EXPECT_TRUE(db.trk_find(geo::Circle_t(pole, geo::Semidiff_t::FromMeters(4000.0)), Filter_t()).empty());

  // A segment passing within the radius is found by the foot of the perpendicular, a
  // single point by its distance.
  geo::Position_t const onEquator = Deg(0.001, 180);
  EXPECT_EQ(Names(db.trk_find(geo::Circle_t(onEquator, geo::Semidiff_t::FromMeters(200.0)), Filter_t())),
            (std::vector<std::string>{"DateLine"}));
  EXPECT_TRUE(db.trk_find(geo::Circle_t(onEquator, geo::Semidiff_t::FromMeters(100.0)), Filter_t()).empty());
  // 0.0005 degree of latitude is about 56 m, within the radius of 100 m.
  EXPECT_EQ(Names(db.trk_find(geo::Circle_t(Deg(30.0005, 30), geo::Semidiff_t::FromMeters(100.0)), Filter_t())),
            (std::vector<std::string>{"Lone"}));
}

TEST(GdbDatabaseTracks, TextSearchLooksAtNameDescriptionAndLinks) {
  Database_t db = NewDb();
  db.trk_insert(TrkKey(L"Morning RIDE"), TrackThrough({Deg(1, 1), Deg(1.01, 1)}));
  Track_t linked = TrackThrough({Deg(2, 2), Deg(2.01, 2)});
  // The word is found in the second link, so the search must look at all the links and not just
  // the first.
  linked.AddLinks(Links_t({L"http://example.org/a", L"file:///video/ride.mp4"}));
  db.trk_insert(TrkKey(L"Clip"), linked);
  Track_t described = TrackThrough({Deg(40, 40), Deg(40.01, 40)});
  described.Description(L"A long ride north");
  db.trk_insert(TrkKey(L"Far"), described);
  Track_t started = TrackThrough({Deg(3, 3), Deg(3.01, 3.01)});
  started.StartingLine({Deg(3.005, 3), Deg(3.005, 3.01)});
  db.trk_insert(TrkKey(L"Race"), started);
  db.trk_insert(TrkKey(L"Empty"), Track_t());

  // One match each through a link, the description and the name, the last in capitals, so the
  // search ignores letter case. "Far" is included, so no area limits this call.
  EXPECT_EQ(Names(db.trk_search_for(L"ride", {})), (std::vector<std::string>{"Clip", "Far", "Morning RIDE"}));
  // The box covers 0 to 10 degrees both ways. "Far", at 40 degrees, drops out; "Race" lies inside
  // but does not contain the word.
  EXPECT_EQ(Names(db.trk_search_for(L"ride", geo::Box_t(Deg(10, 10), Deg(0, 0)))),
            (std::vector<std::string>{"Clip", "Morning RIDE"}));
  EXPECT_EQ(Names(db.trk_search_for(L"", {})), (std::vector<std::string>{"Clip", "Far", "Morning RIDE", "Race"}));
  // The starting line alone meets a box between the track's two points.
  EXPECT_EQ(Names(db.trk_find(geo::Box_t(Deg(3.0051, 3.009), Deg(3.0049, 3.002)), Filter_t())),
            (std::vector<std::string>{"Race"}));
}

}  // namespace gdb::databasetrackstest
