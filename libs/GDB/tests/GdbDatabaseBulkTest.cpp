// Vehicles, map records and the volume of the geodata database, and the bulk operations:
// erasing sets of items as one change, and duplicating items under new keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "GDB_DatabaseActions.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_SideFileFolders.h"
#include "GDB_WaypointStack.h"
#include "GdbDatabaseTestSupport.h"
#include "GdbSamplePoints.h"
#include "GdbSideFileWorkspace.h"
#include "JNL_Journal.h"
#include "TLX_JpegFixture.h"

namespace gdb::databasebulktest {

namespace fs = std::filesystem;
using namespace gdbtest;

Database_t NewDb() { return Database_t(Name_t(L"Waypoint"), 10); }

glo::SmartPtr_t<VehicleIntf_t> Car(std::wstring const& name, bool isDefault = false) {
  auto* vehicle = new Vehicle_t(name);
  vehicle->IsDefault(isDefault);
  return glo::SmartPtr_t<VehicleIntf_t>(vehicle);
}

template <class Key>
std::string Names(std::set<Key> const& keys) {
  std::string text;
  for (Key const& key : keys) {
    if (!text.empty()) text += ',';
    text += Narrow(key.Name().Str());
  }
  return text;
}

// Keeps what the bulk_erase notification listed.
class BulkObserver_t : public Attached_t {
 public:
  using Attached_t::Attached_t;
  void bulk_erase(std::set<WaypointId_t> const& w, std::set<RouteId_t> const& r, std::set<TrackId_t> const& t,
                  std::set<KmlOverlayDataId_t> const& k, std::set<JnxOverlayDataId_t> const& j,
                  std::set<KmlGroundOverlayId_t> const& g) override {
    std::string grounds;
    for (auto const& key : g) grounds += key.Str() + ",";
    log.push_back("bulk_erase W[" + Names(w) + "] R[" + Names(r) + "] T[" + Names(t) + "] K[" + Names(k) + "] J[" +
                  Names(j) + "] G[" + grounds + "]");
  }
};

// ---- Vehicles, maps, volume ------------------------------------------------------------

TEST(GdbDatabaseVehicles, DefaultVehicleAndUniqueKeys) {
  Database_t db = NewDb();
  EXPECT_EQ(db.DefaultVehicle(), db.Vehicles().end());
  db.vehicle_insert(4, Car(L"Van"));
  db.vehicle_insert(2, Car(L"Bike"));
  EXPECT_EQ(db.DefaultVehicle()->first, 2);  // none marked: the first by key
  db.vehicle_insert(9, Car(L"Truck", true));
  EXPECT_EQ(db.DefaultVehicle()->first, 9);

  Database_t other = NewDb();
  other.vehicle_insert(3, Car(L"Boat"));
  std::int64_t key = 2;
  Database_t::GloballyUniqueVehicleKey(key, {&db, &other});
  EXPECT_EQ(key, 5);
  key = 3;
  db.vehicle_unique_key(key);
  EXPECT_EQ(key, 3);
}

TEST(GdbDatabaseVehicles, RoutesOfAGoneVehicleMoveToAnother) {
  Database_t db = NewDb();
  db.wpt_insert(WptKey(L"A"), Wpt(0));
  db.wpt_insert(WptKey(L"B"), Wpt(1));
  auto const addRoute = [&](std::wstring const& name, long long vehicle) {
    Route_t route = RouteThrough(db, {L"A", L"B"});
    route.VehicleId(glo::Optional_t<long long>(vehicle));
    db.rte_insert_noAutoname(RteKey(name), route);
  };
  auto const vehicleOf = [&](std::wstring const& name) {
    auto const& id = db.rte_find(RteKey(name))->second.VehicleId();
    return id.IsKnown() ? std::to_string(id.Value()) : std::string("none");
  };
  db.vehicle_insert(1, Car(L"Van", true));
  db.vehicle_insert(2, Car(L"Bike"));
  addRoute(L"R1", 1);
  addRoute(L"R2", 2);

  // The default vehicle is the gone one: the first other vehicle takes its routes.
  db.UpdateInvalidVehicleIdsInRoutes(1);
  EXPECT_EQ(vehicleOf(L"R1"), "2");
  // With the vehicle as the only one, the routes keep it.
  db.vehicle_erase(1);
  db.UpdateInvalidVehicleIdsInRoutes(2);
  EXPECT_EQ(vehicleOf(L"R2"), "2");
  // Erased as the last vehicle: the routes lose theirs, with an update each.
  db.vehicle_erase(2);
  db.transaction_complete();
  Attached_t observer(db);
  db.UpdateInvalidVehicleIdsInRoutes(2);
  EXPECT_EQ(vehicleOf(L"R1"), "none");
  EXPECT_EQ(vehicleOf(L"R2"), "none");
  EXPECT_EQ(std::count(observer.log.begin(), observer.log.end(), "rte_update R1"), 1);
}

TEST(GdbDatabaseMaps, MapsRelabelTheVolumeAndAreCounted) {
  Database_t db = NewDb();
  db.transaction_complete();
  journal::Journal_t journal;
  db.record_to(&journal);
  Attached_t observer(db);
  db.map_insert(Map_t(1, Name_t(L"Alps"), 7, L"", L""));
  // The volume's new label is announced before the map, and its undo action comes after.
  EXPECT_EQ(observer.log, (std::vector<std::string>{"start_transaction", "start_transaction", "vol_update Alps",
                                                    "map_insert Alps"}));
  EXPECT_NE(dynamic_cast<VolUpdate_t const*>(&journal.back()), nullptr);
  EXPECT_EQ(journal.size(), 3u);

  db.map_insert(Map_t(2, Name_t(L"Coast"), 7, L"", L""));
  db.map_insert(Map_t(3, Name_t(L"City"), 9, L"", L""));
  EXPECT_EQ(db.map_counts(), (std::map<std::uint32_t, std::size_t>{{7, 2}, {9, 1}}));
  try {
    db.map_insert(Map_t(3, Name_t(L"City"), 9, L"", L""));
    ADD_FAILURE();
  } catch (KeyExists_t const& e) {
    EXPECT_EQ(e.Line(), 4347);
  }

  // The same volume again changes nothing and announces nothing.
  observer.log.clear();
  db.vol_update(db.Volume());
  EXPECT_TRUE(observer.log.empty());
  db.record_to(nullptr);
}

// ---- Bulk erase ------------------------------------------------------------------------

// Waypoints A, B (user), M1, M2 (map type 9); route R through A and M1, route S through B
// and M2, route T through B; a track, a raster-tile overlay.
Database_t BulkSample() {
  Database_t db = NewDb();
  db.wpt_insert(WptKey(L"A"), Wpt(0));
  db.wpt_insert(WptKey(L"B"), Wpt(1));
  db.wpt_insert(WptKey(L"M1", 9), Wpt(2));
  db.wpt_insert(WptKey(L"M2", 9), Wpt(3));
  db.rte_insert_noAutoname(RteKey(L"R"), RouteThrough(db, {L"A", L"M1"}));
  db.rte_insert_noAutoname(RteKey(L"S"), RouteThrough(db, {L"B", L"M2"}));
  db.rte_insert_noAutoname(RteKey(L"T"), RouteThrough(db, {L"B", L"A"}));
  db.trk_insert(TrkKey(L"Ride"), gdb_sample_points::MakeTrack(4));
  db.jovl_insert(JnxOverlayDataId_t(Name_t(L"Tiles")), JnxOverlayData_t());
  db.transaction_complete();
  return db;
}

TEST(GdbDatabaseBulk, OneNotificationAndOneUndoBlock) {
  Database_t db = BulkSample();
  std::string const before = Dump(db);
  journal::Journal_t journal;
  db.record_to(&journal);
  BulkObserver_t observer(db);

  // Route R goes first, so M1 (owned by R alone) goes with it; A is still used by T and
  // gets a replacement there, announced by the ordinary insert.
  EXPECT_TRUE(db.bulk_erase({WptKey(L"A")}, {RteKey(L"R"), RteKey(L"Nope")}, {TrkKey(L"Ride")}, {},
                            {JnxOverlayDataId_t(Name_t(L"Tiles"))}));
  db.transaction_complete();
  // Transaction openings aside: the replacement's insert, the route update, one bulk_erase.
  std::vector<std::string> changes;
  for (std::string const& line : observer.log) {
    if (line != "start_transaction") changes.push_back(line);
  }
  std::vector<std::string> const expected = {"wpt_insert A1", "rte_update T",
                                             "bulk_erase W[A,M1] R[R] T[Ride] K[] J[Tiles] G[]",
                                             "transaction_complete 000010000111"};
  EXPECT_EQ(changes, expected);
  EXPECT_EQ(db.wpt_find(WptKey(L"M1")), db.wpt_end());
  EXPECT_EQ(db.rte_find(RteKey(L"T"))->second.via_begin()->via.WaypointId().Name().Str(), L"B");

  // One undo brings everything back.
  journal::Journal_t redo;
  db.record_to(&redo);
  db.playback_from(journal);
  EXPECT_EQ(Dump(db), before);
  EXPECT_TRUE(journal.empty());
  db.record_to(nullptr);
}

TEST(GdbDatabaseBulk, AnEraseStoppedByAnObserverCanStillBeUndone) {
  // An observer fails while a replacement waypoint is made for A (the route, the track and
  // the tile overlay are gone by then), or at the closing notification: one undo must
  // still bring everything back.
  struct Failing_t : BulkObserver_t {
    Failing_t(Database_t& db, bool atEnd) : BulkObserver_t(db), mAtEnd(atEnd) {}
    void rte_update(RouteId_t const&, Route_t const&) override {
      if (!mAtEnd) throw std::runtime_error("observer failed");
    }
    void bulk_erase(std::set<WaypointId_t> const&, std::set<RouteId_t> const&, std::set<TrackId_t> const&,
                    std::set<KmlOverlayDataId_t> const&, std::set<JnxOverlayDataId_t> const&,
                    std::set<KmlGroundOverlayId_t> const&) override {
      if (mAtEnd) throw std::runtime_error("observer failed");
    }
    bool const mAtEnd;
  };
  for (bool const atEnd : {false, true}) {
    SCOPED_TRACE(atEnd ? "at the bulk_erase notification" : "at a route update");
    Database_t db = BulkSample();
    std::string const before = Dump(db);
    journal::Journal_t journal;
    db.record_to(&journal);
    {
      Failing_t failing(db, atEnd);
      EXPECT_THROW(db.bulk_erase({WptKey(L"A")}, {RteKey(L"R")}, {TrkKey(L"Ride")}, {},
                                 {JnxOverlayDataId_t(Name_t(L"Tiles"))}),
                   std::runtime_error);
    }
    db.transaction_complete();
    EXPECT_EQ(db.trk_find(TrkKey(L"Ride")), db.trk_end());

    journal::Journal_t redo;
    db.record_to(&redo);
    db.playback_from(journal);
    EXPECT_EQ(Dump(db), before);
    db.record_to(nullptr);
  }
}

TEST(GdbDatabaseBulk, AnEraseWhoseObserverFailsCanStillBeUndone) {
  // Every erase notification fails. The erase has been made by then; its undo action
  // must still be recorded, or one undo could not bring the item back (for the waypoint,
  // undoing the routes' replacements would even fail on the missing waypoint).
  struct Failing_t : Attached_t {
    using Attached_t::Attached_t;
    [[noreturn]] static void Fail() { throw std::runtime_error("observer failed"); }
    void wpt_erase(WaypointId_t const&) override { Fail(); }
    void rte_erase(RouteId_t const&) override { Fail(); }
    void rt0_clear() override { Fail(); }
    void trk_erase(TrackId_t const&) override { Fail(); }
    void jovl_erase(JnxOverlayDataId_t const&) override { Fail(); }
    void visit_erase(std::int64_t const&, GeocacheVisit_t const&) override { Fail(); }
    void vehicle_erase(std::int64_t const&) override { Fail(); }
    void map_erase(Map_t const&) override { Fail(); }
  };
  struct Case_t {
    char const* label;
    std::function<void(Database_t&)> erase;
    // Made after the state that undo must bring back is taken.
    std::function<void(Database_t&)> prepare = [](Database_t&) {};
  };
  std::vector<Case_t> const cases = {
      {"a waypoint that routes use", [](Database_t& db) { db.wpt_erase(WptKey(L"A")); }},
      {"a route that owns a map waypoint", [](Database_t& db) { db.rte_erase(RteKey(L"S")); }},
      // Erasing the route clears the route-0 record without an undo action: undo brings
      // the route back, not the record.
      {"the route of the route-0 record", [](Database_t& db) { db.rte_erase(RteKey(L"R")); },
       [](Database_t& db) {
         db.rt0_insert(Route0_t(RteKey(L"R"), false));
         db.transaction_complete();
       }},
      {"a track", [](Database_t& db) { db.trk_erase(TrkKey(L"Ride")); }},
      {"a raster-tile overlay", [](Database_t& db) { db.jovl_erase(JnxOverlayDataId_t(Name_t(L"Tiles")), true); }},
      {"a geocache visit", [](Database_t& db) { db.visit_erase(4); }},
      {"a vehicle", [](Database_t& db) { db.vehicle_erase(6); }},
      {"a map record", [](Database_t& db) { db.map_erase(Map_t(1, Name_t(L"Alps"), 7, L"", L"")); }},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.label);
    Database_t db = BulkSample();
    db.visit_insert(4, GeocacheVisit_t(L"GC1", GeocacheVisit_t::VisitType_t(1), glo::Time_t(100), L"", {}, {}, {},
                                       false, {}));
    db.vehicle_insert(6, Car(L"Van"));
    db.map_insert(Map_t(1, Name_t(L"Alps"), 7, L"", L""));
    db.transaction_complete();
    std::string const before = Dump(db);
    c.prepare(db);
    journal::Journal_t journal;
    db.record_to(&journal);
    {
      Failing_t failing(db);
      EXPECT_THROW(c.erase(db), std::runtime_error);
    }
    db.transaction_complete();
    EXPECT_NE(Dump(db), before);

    journal::Journal_t redo;
    db.record_to(&redo);
    EXPECT_NO_THROW(db.playback_from(journal));
    EXPECT_EQ(Dump(db), before);
    db.record_to(nullptr);
  }
}

TEST(GdbDatabaseBulk, ARouteAndItsOnlyUserWaypointGoTogether) {
  Database_t db = BulkSample();
  BulkObserver_t observer(db);
  EXPECT_TRUE(db.bulk_erase({WptKey(L"B")}, {RteKey(L"S"), RteKey(L"T")}, {}, {}, {}));
  ASSERT_FALSE(observer.log.empty());
  EXPECT_EQ(observer.log.back(), "bulk_erase W[B,M2] R[S,T] T[] K[] J[] G[]");
  // No replacement waypoint: both routes were gone first.
  EXPECT_EQ(std::count_if(observer.log.begin(), observer.log.end(),
                          [](std::string const& line) { return line.rfind("wpt_insert", 0) == 0; }),
            0);

  observer.log.clear();
  EXPECT_FALSE(db.bulk_erase({}, {}, {}, {}, {}));
  EXPECT_FALSE(db.bulk_erase({WptKey(L"Nope")}, {RteKey(L"S")}, {TrkKey(L"Nope")}, {}, {}));
  EXPECT_TRUE(observer.log.empty());
}

TEST(GdbDatabaseBulk, AKeptReadOnlyRouteKeepsTheWaypointsItOwns) {
  Database_t db = BulkSample();
  db.SetReadOnly();
  BulkObserver_t observer(db);
  // R and S are read-only and stay; M1 and M2, which they alone use, stay with them.
  EXPECT_FALSE(db.bulk_erase({}, {RteKey(L"R"), RteKey(L"S")}, {}, {}, {}));
  EXPECT_NE(db.rte_find(RteKey(L"R")), db.rte_end());
  EXPECT_NE(db.wpt_find(WptKey(L"M1")), db.wpt_end());
  EXPECT_NE(db.wpt_find(WptKey(L"M2")), db.wpt_end());
  for (std::string const& line : observer.log) EXPECT_EQ(line.rfind("bulk_erase", 0), std::string::npos) << line;

  // Once writable, the route takes the map-type waypoint it alone used along.
  db.ClearReadOnly();
  EXPECT_TRUE(db.bulk_erase({}, {RteKey(L"R")}, {}, {}, {}));
  EXPECT_EQ(observer.log.back(), "bulk_erase W[M1] R[R] T[] K[] J[] G[]");
}

TEST(GdbDatabaseBulk, ErasedWaypointsLeaveTheirStacks) {
  Database_t db = NewDb();
  for (int i = 0; i < 3; ++i) {
    db.wpt_insert(WptKey(L"P" + std::to_wstring(i), 14), Waypoint_t(geo::Position_t(10000000, 20000000 + 5 * i)));
  }
  db.WptStackDist(100);
  ASSERT_NE(db.stk_find(0), nullptr);
  ASSERT_EQ(db.stk_find(0)->Members().size(), 3u);
  EXPECT_TRUE(db.bulk_erase({WptKey(L"P1")}, {}, {}, {}, {}));
  for (std::uint32_t number = 0; number < db.NextWptStackId(); ++number) {
    if (WaypointStack_t const* stack = db.stk_find(number)) {
      EXPECT_EQ(stack->Members().count(WptKey(L"P1")), 0u) << number;
    }
  }
}

// ---- Bulk duplicate ---------------------------------------------------------------------

class GdbDatabaseDuplicate : public SideFileWorkspace_t {};

TEST_F(GdbDatabaseDuplicate, CopiesUnderNewKeysWithTheirOwnPhotos) {
  fs::path const photos = Workspace().Path() / "GeotaggedPhotos";
  fs::create_directories(photos);
  std::vector<uint8_t> const jpeg = tlx::test::MakeJpeg(4, 4, std::vector<uint8_t>(12, 200));
  std::ofstream(photos / "IMG1.jpg", std::ios::binary).write(reinterpret_cast<char const*>(jpeg.data()), jpeg.size());
  std::wstring const photoPath = GeoTaggedPhotosFilePath() + L"IMG1.jpg";

  Database_t db = NewDb();
  Waypoint_t photo(At(0));
  photo.PhotoPath(photoPath);
  db.wpt_insert(WptKey(L"IMG1", 14), photo);
  Waypoint_t cache(At(1));
  db.wpt_insert(WptKey(L"GC1", 17), cache);
  db.wpt_insert(WptKey(L"U"), Wpt(2));
  db.wpt_insert(WptKey(L"M", 9), Wpt(3));
  db.rte_insert_noAutoname(RteKey(L"R"), RouteThrough(db, {L"U", L"M"}));
  db.trk_insert(TrkKey(L"Ride"), gdb_sample_points::MakeTrack(4));

  std::set<WaypointId_t> waypoints;
  std::set<RouteId_t> routes;
  std::set<TrackId_t> tracks;
  db.bulk_duplicate({WptKey(L"IMG1"), WptKey(L"GC1"), WptKey(L"Nope")}, {RteKey(L"R")}, {TrkKey(L"Ride")},
                    waypoints, routes, tracks, false);
  // The geocache is not copied; of the route's waypoints only the map-type one.
  EXPECT_EQ(Names(waypoints), "IMG11,M1");
  EXPECT_EQ(Names(routes), "R 1");
  EXPECT_EQ(Names(tracks), "Ride 001");
  Waypoint_t const& copy = db.wpt_find(WptKey(L"IMG11"))->second;
  EXPECT_EQ(copy.PhotoPath(), GeoTaggedPhotosFilePath() + L"IMG11.jpg");
  EXPECT_TRUE(fs::exists(photos / "IMG11.jpg"));
  EXPECT_EQ(db.wpt_find(WptKey(L"IMG1"))->second.PhotoPath(), photoPath);
  Route_t const& route = db.rte_find(RteKey(L"R 1"))->second;
  EXPECT_EQ(route.via_begin()->via.WaypointId().Name().Str(), L"U");
  EXPECT_EQ(std::next(route.via_begin())->via.WaypointId().Name().Str(), L"M1");

  // Asked to, the user waypoints of routes are copied too; a photo whose file name is
  // taken gets a free one.
  db.bulk_duplicate({WptKey(L"IMG1")}, {RteKey(L"R")}, {}, waypoints, routes, tracks, true);
  EXPECT_EQ(Names(waypoints), "IMG12,M2,U1");
  EXPECT_TRUE(tracks.empty());
  EXPECT_EQ(db.wpt_find(WptKey(L"IMG12"))->second.PhotoPath(), GeoTaggedPhotosFilePath() + L"IMG12.jpg");

  // A waypoint name is made one plain file name: the copy stays in the photo folder.
  db.wpt_insert(WptKey(L"../IMG", 14), photo);
  db.bulk_duplicate({WptKey(L"../IMG")}, {}, {}, waypoints, routes, tracks, false);
  ASSERT_EQ(waypoints.size(), 1u);
  fs::path const copied(base::string::ToUtf8(db.wpt_find(*waypoints.begin())->second.PhotoPath()));
  EXPECT_EQ(copied.parent_path(), photos);
  EXPECT_TRUE(fs::exists(copied));
  EXPECT_FALSE(fs::exists(Workspace().Path() / "IMG1.jpg"));
}

}  // namespace gdb::databasebulktest
