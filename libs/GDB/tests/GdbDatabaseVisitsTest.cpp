// Geocache visits of the geodata database: keys, errors, the latest-visit and status
// lookups, the symbol a geocache waypoint takes from its visits, and the queries over the
// whole database.
#include <gtest/gtest.h>

#include "GDB_DatabaseExceptions.h"
#include "GEO_Box.h"
#include "GdbDatabaseTestSupport.h"
#include "GdbSamplePoints.h"
#include "JNL_Journal.h"

namespace gdb::databasevisitstest {

using namespace gdbtest;

Database_t NewDb() { return Database_t(Name_t(L"Waypoint"), 10); }

GeocacheVisit_t Visit(std::wstring const& cache, int type, long time) {
  return GeocacheVisit_t(cache, GeocacheVisit_t::VisitType_t(type), glo::Time_t(time), L"", {}, {}, {}, false, {});
}

TEST(GdbDatabaseVisits, KeysAndErrors) {
  Database_t db = NewDb();
  EXPECT_EQ(db.visit_new_key(), 0);
  db.visit_insert(3, Visit(L"GC1", 1, 100));
  db.visit_insert(7, Visit(L"GC1", 1, 100));
  EXPECT_EQ(db.visit_new_key(), 8);

  Database_t other = NewDb();
  db.visit_insert(5, Visit(L"GC1", 1, 100));
  other.visit_insert(6, Visit(L"GC1", 1, 100));
  std::int64_t key = 5;
  Database_t::GloballyUniqueGeocacheVisitKey(key, {&db, &other});
  EXPECT_EQ(key, 8);  // 5 and 7 are taken here, 6 there
  key = 5;
  Database_t::GloballyUniqueGeocacheVisitKey(key, {&other, &db});
  EXPECT_EQ(key, 8);
  key = 6;
  db.visit_unique_key(key);
  EXPECT_EQ(key, 6);

  db.transaction_complete();
  Attached_t observer(db);
  try {
    db.visit_insert(3, Visit(L"GC2", 1, 100));
    ADD_FAILURE();
  } catch (KeyExists_t const& e) {
    EXPECT_EQ(e.Message(), L"key already exists.");
  }
  try {
    db.visit_update(9, Visit(L"GC2", 1, 100));
    ADD_FAILURE();
  } catch (KeyNotFound_t const& e) {
    EXPECT_EQ(e.Message(), L"VititId 9 does not exist.");
  }
  EXPECT_EQ(db.visit_erase(9), 0u);
  EXPECT_TRUE(observer.log.empty());
  EXPECT_TRUE(db.ChangedTables().none());
}

TEST(GdbDatabaseVisits, LatestAndStatusLookups) {
  Database_t db = NewDb();
  db.visit_insert(1, Visit(L"GC1", 1, 1000));   // find at 10:00
  db.visit_insert(2, Visit(L"GC1", 3, 1100));   // note at 11:00: never the latest
  db.visit_insert(3, Visit(L"GC2", 1, 500));
  db.visit_insert(4, Visit(L"GC2", 2, 500));    // same time, greater key
  db.visit_insert(5, Visit(L"gc1", 1, 9000));   // another geocache (case counts)
  db.visit_insert(6, Visit(L"GC3", 2, 900));
  db.visit_insert(7, Visit(L"GC3", 2, 100));

  EXPECT_EQ(db.visit_find_latest_for_geocache(std::wstring(L"GC1"))->first, 1);
  EXPECT_EQ(db.visit_find_latest_for_geocache(std::wstring(L"GC2"))->first, 3);
  EXPECT_EQ(db.visit_find_latest_for_geocache(WptKey(L"GC3", 17))->first, 6);
  EXPECT_EQ(db.visit_find_latest_for_geocache(std::wstring(L"GC9")), db.Visits().end());

  // The greatest key of the type, whatever the times.
  EXPECT_EQ(db.visit_find_for_status(WptKey(L"GC3", 17), 2)->first, 7);
  EXPECT_EQ(db.visit_find_for_status(WptKey(L"GC3", 17), 1), db.Visits().end());

  // A stored twin with the same time counts as newer; an earlier one does not, but needs
  // updating.
  EXPECT_TRUE(db.newer_visit_of_same_type_exists(Visit(L"GC1", 1, 1000)));
  EXPECT_FALSE(db.newer_visit_of_same_type_exists(Visit(L"GC1", 1, 1001)));
  EXPECT_FALSE(db.newer_visit_of_same_type_exists(Visit(L"GC1", 2, 0)));
  EXPECT_EQ(db.visit_needs_update(Visit(L"GC1", 1, 1001))->first, 1);
  EXPECT_EQ(db.visit_needs_update(Visit(L"GC1", 1, 1000)), db.Visits().end());
  EXPECT_EQ(db.visit_needs_update(Visit(L"GC3", 2, 950))->first, 6);
}

TEST(GdbDatabaseVisits, GeocacheSymbolFollowsItsVisits) {
  Database_t db = NewDb();
  Waypoint_t cache(At(1));
  cache.Symbol(Symbol_t(117));
  db.wpt_insert(WptKey(L"GC77", 17), cache);
  Waypoint_t other(At(2));
  other.Symbol(Symbol_t(18));
  db.wpt_insert(WptKey(L"GC78", 17), other);
  db.transaction_complete();
  journal::Journal_t journal;
  db.record_to(&journal);
  Attached_t observer(db);

  auto const symbol = [&](std::wstring const& name) { return db.wpt_find(WptKey(name))->second.Symbol(); };
  // Case differs from the waypoint's name: found all the same.
  EXPECT_TRUE(db.update_geocache_symbol(Visit(L"gc77", 1, 100)));
  EXPECT_EQ(symbol(L"GC77"), Symbol_t(118));
  EXPECT_EQ(observer.log, (std::vector<std::string>{"start_transaction", "wpt_update GC77"}));
  EXPECT_EQ(db.ChangedTables().to_string(), "000000000001");
  EXPECT_EQ(journal.size(), 2u);  // opening marker and the update
  EXPECT_FALSE(db.update_geocache_symbol(Visit(L"GC77", 1, 200)));
  EXPECT_TRUE(db.update_geocache_symbol(Visit(L"GC77", 2, 300)));
  EXPECT_EQ(symbol(L"GC77"), Symbol_t(117));
  EXPECT_FALSE(db.update_geocache_symbol(Visit(L"GC77", 2, 400)));
  // Another symbol, or no such waypoint: nothing changes.
  EXPECT_FALSE(db.update_geocache_symbol(Visit(L"GC78", 1, 100)));
  EXPECT_EQ(symbol(L"GC78"), Symbol_t(18));
  EXPECT_FALSE(db.update_geocache_symbol(Visit(L"GC99", 1, 100)));
  db.record_to(nullptr);
}

TEST(GdbDatabaseVisits, WholeDatabaseQueries) {
  Database_t db = NewDb();
  EXPECT_TRUE(db.Extents().IsEmpty());
  EXPECT_TRUE(db.wpt_UserEmpty());
  EXPECT_TRUE(db.prx_empty());

  db.wpt_insert(WptKey(L"Map", 5), Wpt(1));
  geo::Box_t const one = db.Extents();
  EXPECT_EQ(one.North(), At(1).Lat());
  EXPECT_EQ(one.South(), At(1).Lat());
  EXPECT_EQ(one.East(), At(1).Lon());
  EXPECT_EQ(one.West(), At(1).Lon());
  EXPECT_TRUE(db.wpt_UserEmpty());  // type 5 is a map type

  // A track far away widens the box; its statistics are brought up to date first.
  Track_t track = gdb_sample_points::MakeTrack(3);
  db.trk_insert(TrkKey(L"T"), track);
  geo::Box_t const both = db.Extents();
  EXPECT_EQ(both.North(), gdb_sample_points::At(2).Lat());
  EXPECT_EQ(both.South(), At(1).Lat());

  Waypoint_t user = Wpt(2);
  user.Proximity(glo::Optional_t<double>(25.0));
  db.wpt_insert(WptKey(L"User"), user);
  EXPECT_FALSE(db.wpt_UserEmpty());
  EXPECT_FALSE(db.prx_empty());

  Waypoint_t photo = Wpt(3);
  photo.PhotoPath(L"/p/a.jpg");
  db.wpt_insert(WptKey(L"Other", 15), photo);
  EXPECT_FALSE(db.GeoTaggedPhotoIsUsed(L"/p/a.jpg"));
  db.wpt_insert(WptKey(L"Photo", 14), photo);
  EXPECT_TRUE(db.GeoTaggedPhotoIsUsed(L"/p/a.jpg"));
  EXPECT_FALSE(db.GeoTaggedPhotoIsUsed(L"/p/A.jpg"));
}

}  // namespace gdb::databasevisitstest
