// List membership: adding and removing items of each kind, the undo records and
// notifications this makes, trip-day routes, waypoints taken out of a list's routes, bulk
// removal, duplication and the forms that record nothing.
#include <gtest/gtest.h>

#include "ART_AutoRouterImpl.h"
#include "ArtLegDoubles.h"
#include "ART_RouteWaypoints.h"
#include "ART_Router.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_RouteNode.h"
#include "GDB_RoutePreferences.h"
#include "GDB_TransactionMarkers.h"
#include "GFI_Actions.h"
#include "GFI_Error.h"
#include "GfiRoadLegs.h"
#include "GfiTestSupport.h"
#include "JNL_Journal.h"
#include "ThrTestSupport.h"

namespace gfi::membershiptest {

using namespace gfitest;

// Starts each test with four user waypoints, two of other types, two routes, a track and the empty
// lists 2 and 5, none of the items being in a list yet.
class GfiMembership : public ::testing::Test {
 protected:
  GfiMembership() {
    gdb::Database_t& geo = db.GeoDatabase();
    for (int i = 1; i <= 4; ++i) InsertWpt(geo, L"p" + std::to_wstring(i), i);
    InsertWpt(geo, L"Geocache", 7, 5);  // a non-user type
    InsertWpt(geo, L"Placeholder", 8, 18);
    InsertRte(geo, L"R1", {L"p1", L"p2"});
    InsertRte(geo, L"R2", {L"p3", L"p4"});
    InsertTrk(geo, L"T1");
    db.TransactionComplete();
    // The tests count journal entries exactly, so what the setup recorded is closed and thrown
    // away first.
    db.ClearUndoJournal();
    PlaceList(db, 2, L"Two");
    PlaceList(db, 5, L"Five");
    // Attached last, so the log holds nothing from the setup.
    db.Attach(observer);
  }
  // The observer is declared after db and so is destroyed before it; detaching here keeps db from
  // holding on to an observer that is gone.
  ~GfiMembership() override { db.Detach(observer); }

  // Goes through the record journal pointer without a check, so it can be used only while a
  // journal is set.
  std::size_t Recorded() const { return db.GeoDatabase().RecordJournal()->size(); }

  Database_t db;
  LogObserver_t observer;
};

// Names that differ in case or trailing space are the same item, so the second add finds the pair
// present and neither records nor notifies. The journal goes from 2 entries after the first add to
// 3 after the add to list 5, because the start marker is written once per transaction.
TEST_F(GfiMembership, AddingAPairTwiceRecordsAndSendsOnce) {
  db.AddWaypointToList(WptKey(L"p1"), 2);
  const std::size_t recorded = Recorded();
  db.AddWaypointToList(WptKey(L"P1 "), 2);  // the same name
  EXPECT_EQ(Recorded(), recorded);
  db.AddWaypointToList(WptKey(L"p1"), 5);
  EXPECT_EQ(observer.Only("WaypointAdded"), (Log{"WaypointAdded p1 2", "WaypointAdded p1 5"}));
  EXPECT_TRUE(db.KeyIsInList(WptKey(L"p1"), 2));
  EXPECT_TRUE(db.KeyIsInList(WptKey(L"p1"), 5));
  EXPECT_EQ(db.ListWaypoints(2).size(), 1u);
  EXPECT_EQ(db.ListWaypoints(5).size(), 1u);
  // Start marker and two add actions.
  EXPECT_EQ(Recorded(), 3u);
  EXPECT_NE(dynamic_cast<AddWaypointToList_t const*>(&db.UndoJournal().back()), nullptr);
  // A list that gains a waypoint has its via-only entry marked stale.
  EXPECT_TRUE(db.ViaOnlyEntry(5)->stale);
}

TEST_F(GfiMembership, WaypointTypesAndMissingKeysAndLists) {
  db.AddWaypointToList(WptKey(L"Geocache", 5), 99);  // ignored before the list is looked at
  db.AddWaypointToList(WptKey(L"Geocache", 5), 2);
  EXPECT_FALSE(db.KeyIsInList(WptKey(L"Geocache"), 2));
  db.AddWaypointToList(WptKey(L"Placeholder", 18), 2);
  EXPECT_TRUE(db.KeyIsInList(WptKey(L"Placeholder"), 2));

  // The messages are checked too, which EXPECT_THROW cannot do. An absent item and an absent list
  // give different exception types.
  try {
    db.AddRouteToList(RteKey(L"Nowhere"), 2);
    FAIL();
  } catch (gdb::KeyNotFound_t const& e) {
    EXPECT_NE(e.Message().find(RteKey(L"Nowhere").String()), std::wstring::npos);
  }
  try {
    db.AddTrackToList(TrkKey(L"T1"), 42);
    FAIL();
  } catch (KeyDoesNotExistError_t const& e) {
    EXPECT_EQ(e.Message(), L"Nonexistent list ID");
  }
  const std::size_t recorded = Recorded();
  // An add to list -1 does nothing, and a removal that names an absent list or item is silent,
  // where an add to an absent list or of an absent item throws.
  db.AddTrackToList(TrkKey(L"T1"), -1);
  db.RemoveTrackFromList(TrkKey(L"T1"), -1);
  db.RemoveTrackFromList(TrkKey(L"T1"), 42);
  db.RemoveTrackFromList(TrkKey(L"Missing"), 2);
  EXPECT_EQ(Recorded(), recorded);
  EXPECT_TRUE(observer.Only("Track").empty());
  // The set form reports an absent list with another exception type than the single adds do.
  EXPECT_THROW(db.AddWptsToList({WptKey(L"p1")}, 42), base::except::OutOfRange_t);
}

// The first route added becomes the itinerary, and a second one does not displace it. Removing R2
// leaves it alone; removing R1, here spelled r1, clears it. R2 goes first, so no other route is
// left in the day when R1 goes.
TEST_F(GfiMembership, FirstRouteOfATripDayIsItsItinerary) {
  TripDayList_t& day = PlaceDay(db, 9, L"Day 1");
  db.AddRouteToList(RteKey(L"R1"), 9);
  db.AddRouteToList(RteKey(L"R2"), 9);
  EXPECT_EQ(day.ItineraryRoute().Value().Name().Str(), L"R1");
  db.RemoveRouteFromList(RteKey(L"R2"), 9);
  EXPECT_EQ(day.ItineraryRoute().Value().Name().Str(), L"R1");
  db.RemoveRouteFromList(RteKey(L"r1"), 9);
  EXPECT_FALSE(day.ItineraryRoute().IsKnown());
}

// Removal does not ask whether the item is a member: p3 was never in list 2, yet the action is
// recorded and the observer told.
TEST_F(GfiMembership, RemovingANonMemberStillRecordsAndSends) {
  const std::size_t recorded = Recorded();
  db.RemoveWaypointFromList(WptKey(L"p3"), 2);
  EXPECT_EQ(Recorded(), recorded + 2);  // start marker and the remove action
  EXPECT_NE(dynamic_cast<RemoveWaypointFromList_t const*>(&db.UndoJournal().back()), nullptr);
  EXPECT_EQ(observer.Only("WaypointRemoved"), Log{"WaypointRemoved p3 2"});
}

// Taking a waypoint out of a list touches its membership alone. R1 still runs through p2, with
// both its segments, and stays in the list.
TEST_F(GfiMembership, RemovingAWaypointLeavesTheRoutesThroughIt) {
  db.AddWaypointToList(WptKey(L"p2"), 2);
  db.AddRouteToList(RteKey(L"R1"), 2);
  db.RemoveWaypointFromList(WptKey(L"p2"), 2);
  EXPECT_FALSE(db.KeyIsInList(WptKey(L"p2"), 2));
  EXPECT_TRUE(db.KeyIsInList(RteKey(L"R1"), 2));
  EXPECT_EQ(db.GeoDatabase().rte_find(RteKey(L"R1"))->second.Segments().size(), 2u);
}

TEST_F(GfiMembership, UndoingAnAddRemovesTheItemAgain) {
  db.AddTrackToList(TrkKey(L"T1"), 2);
  // Closes the add as a transaction of its own, so that Undo takes back this add and Redo brings
  // it back.
  db.TransactionComplete();
  db.Undo();
  EXPECT_FALSE(db.KeyIsInList(TrkKey(L"T1"), 2));
  EXPECT_FALSE(db.IsRedoEmpty());
  db.Redo();
  EXPECT_TRUE(db.KeyIsInList(TrkKey(L"T1"), 2));
}

// Runs the same removal with and without journaling. The observer must get one summary, with the
// counts of waypoints, routes and tracks and then the list, in place of a message per item.
TEST_F(GfiMembership, BulkRemoveSendsOneSummary) {
  db.AddWptsToList({WptKey(L"p1"), WptKey(L"p2"), WptKey(L"p3")}, 2);
  db.TransactionComplete();
  for (bool recording : {true, false}) {
    if (!recording) {
      // The first pass emptied the list, so it is filled again, and the transaction closed, before
      // journaling goes off.
      db.AddWptsToList({WptKey(L"p1"), WptKey(L"p2"), WptKey(L"p3")}, 2);
      db.TransactionComplete();
      db.JournalingEnabled(false);
    }
    // Drops the messages of the adds, which would otherwise be found by the check for single
    // waypoint messages.
    observer.log.clear();
    const std::size_t before = db.UndoJournal().size();
    db.BulkRemove({WptKey(L"p1"), WptKey(L"p2"), WptKey(L"p3")}, {}, {}, {}, {}, 2);
    EXPECT_EQ(observer.Only("Waypoint"), Log{});
    EXPECT_EQ(observer.Only("BulkRemove"), Log{"BulkRemove 3/0/0 2"});
    EXPECT_TRUE(db.ListWaypoints(2).empty());
    // Recording: a start marker and three remove actions.
    EXPECT_EQ(db.UndoJournal().size() - before, recording ? 4u : 0u);
    // The single messages are held back during the removal, so the broadcaster must be working
    // again afterwards.
    EXPECT_TRUE(db.Broadcaster().IsEnabled());
    db.TransactionComplete();
  }
  db.JournalingEnabled(true);
}

// These forms record nothing but still notify. The journal pointer is compared after each throw,
// once for an absent item and once for an absent list, because a journal not put back would leave
// later edits unrecorded.
TEST_F(GfiMembership, NoRecordFormsGiveTheJournalBackAlsoWhenTheyThrow) {
  journal::Journal_t* journal = db.GeoDatabase().RecordJournal();
  const std::size_t before = journal->size();
  db.AddWaypointToListNoRecord(WptKey(L"p1"), 2);
  EXPECT_TRUE(db.KeyIsInList(WptKey(L"p1"), 2));
  EXPECT_EQ(observer.Only("WaypointAdded"), Log{"WaypointAdded p1 2"});
  db.RemoveWaypointFromListNoRecord(WptKey(L"p1"), 2);
  EXPECT_FALSE(db.KeyIsInList(WptKey(L"p1"), 2));
  EXPECT_EQ(journal->size(), before);
  EXPECT_THROW(db.AddRouteToListNoRecord(RteKey(L"Missing"), 2), gdb::KeyNotFound_t);
  EXPECT_EQ(db.GeoDatabase().RecordJournal(), journal);
  EXPECT_THROW(db.AddTrackToListNoRecord(TrkKey(L"T1"), 77), KeyDoesNotExistError_t);
  EXPECT_EQ(db.GeoDatabase().RecordJournal(), journal);
}

// With list -1 the copies are made in the database but no add is sent. With list 5 the same call
// makes the copies members.
TEST_F(GfiMembership, DuplicateIntoTheAllDataListAddsToNoList) {
  GdbKeys_t keys;
  keys.waypoints = {WptKey(L"p1")};
  keys.tracks = {TrkKey(L"T1")};
  const GdbKeys_t copies = db.DuplicateGdbKeysInList(keys, -1, false);
  ASSERT_EQ(copies.waypoints.size(), 1u);
  ASSERT_EQ(copies.tracks.size(), 1u);
  EXPECT_TRUE(db.KeyExists(*copies.waypoints.begin()));
  EXPECT_TRUE(observer.Only("WaypointAdded").empty());
  EXPECT_TRUE(observer.Only("TrackAdded").empty());
  const GdbKeys_t intoList = db.DuplicateGdbKeysInList(keys, 5, false);
  EXPECT_TRUE(db.KeyIsInList(*intoList.tracks.begin(), 5));
  EXPECT_TRUE(db.KeyIsInList(*intoList.waypoints.begin(), 5));
}

// ---- Taking waypoints out of the routes of a list ----------------------------------------

std::vector<std::wstring> Stops(Database_t const& db, gdb::RouteId_t const& key) {
  std::vector<std::wstring> names;
  for (auto const& segment : db.GeoDatabase().rte_find(key)->second.Segments()) {
    names.push_back(segment.via.WaypointId().Name().Str());
  }
  return names;
}

// Adds a four-stop route that is in list 2 while its waypoints are not, so the tests can tell
// edits of the route from edits of membership.
class GfiRouteEdit : public GfiMembership {
 protected:
  GfiRouteEdit() {
    InsertRte(db.GeoDatabase(), L"Long", {L"p1", L"p2", L"p3", L"p4"});
    // Preferences of its own that ask for the roads.
    gdb::Route_t own = db.GeoDatabase().rte_find(RteKey(L"Long"))->second;
    gdb::RoutePreferences_t preferences;
    preferences.UseAutoroute(true);
    own.Preferences(preferences);
    db.GeoDatabase().rte_update_noAutoname(RteKey(L"Long"), own);
    db.AddRouteToList(RteKey(L"Long"), 2);
    db.TransactionComplete();
    // The setup updates the route itself, so its messages are cleared before a test counts
    // updates.
    observer.log.clear();
  }
  // This body runs before roads and db are destroyed, so both still exist while outstanding road
  // legs are settled and the stored routes forgotten.
  ~GfiRouteEdit() override {
    gfitrip::RoadLegs_t::Settle();
    art::ForgetStoredRoutes(db.GeoDatabase());
  }

  // Legs come from a test double, so the road result is known beforehand: ten minutes, or 600
  // seconds, per leg.
  gfitrip::RoadLegs_t roads{&art::test::TenMinuteLegs};
};

// The edit works in two stages. The call itself removes p2 and p3 and joins p1 to p4 by a straight
// leg without nodes, sending one update. The road leg arrives later through the run loop and fills
// in nodes and travel time without changing the stops.
TEST_F(GfiRouteEdit, InnerRunIsErasedAndTheGapRoutedAnew) {
  thr::test::Watchdog_t watchdog;
  ASSERT_TRUE(roads.Ready());
  db.RemoveWptsFromRtesInList({WptKey(L"p2"), WptKey(L"p3")}, 2);
  EXPECT_EQ(Stops(db, RteKey(L"Long")), (std::vector<std::wstring>{L"p1", L"p4"}));
  // Looks the route up again on each use, so the later checks read what the database holds after
  // the road leg has arrived.
  auto route = [&]() -> gdb::Route_t const& { return db.GeoDatabase().rte_find(RteKey(L"Long"))->second; };
  // The leg from p1 now ends at p4: straight at once.
  EXPECT_EQ(route().Segments().front().via.Path().Length(), gdb::Path_t(At(1), At(4)).Length());
  EXPECT_TRUE(route().Segments().front().nodes.empty());
  EXPECT_TRUE(db.KeyIsInList(WptKey(L"p2"), 2) == false);  // membership unchanged
  EXPECT_TRUE(db.KeyIsInList(RteKey(L"Long"), 2));
  EXPECT_EQ(observer.Only("rte_update"), Log{"rte_update Long"});
  // Then the leg over the roads, once this thread's run loop has delivered it.
  ASSERT_TRUE(thr::test::PumpUntil([&] { return roads.Display().Outcome() != art::RouteStatusDisplay_t::eNone; }));
  EXPECT_EQ(roads.Display().Outcome(), art::RouteStatusDisplay_t::eCompleted);
  ASSERT_EQ(route().Segments().front().nodes.size(), 1u);
  // The travel time of the leg is kept on the stop where it ends, here p4.
  EXPECT_EQ(route().Segments().back().via.CalculatedTravelTime().Value().Seconds(), 600.0);
  EXPECT_EQ(Stops(db, RteKey(L"Long")), (std::vector<std::wstring>{L"p1", L"p4"}));
}

// With the tail gone there is no later stop to join, so p2 becomes the end and its own path must
// shrink to length 0. Nothing has to be waited for.
TEST_F(GfiRouteEdit, RunAtTheEndIsErasedThroughTheDirectRouter) {
  db.RemoveWptsFromRtesInList({WptKey(L"p3"), WptKey(L"p4")}, 2);
  EXPECT_EQ(Stops(db, RteKey(L"Long")), (std::vector<std::wstring>{L"p1", L"p2"}));
  gdb::Route_t const& route = db.GeoDatabase().rte_find(RteKey(L"Long"))->second;
  EXPECT_EQ(route.Segments().back().via.Path().Length(), 0.0);
}

// A route left without stops is erased rather than kept empty, and its membership goes with it. R1
// also runs through p1 and p2 but is in no list, so it keeps both.
TEST_F(GfiRouteEdit, AllPointsGoneErasesTheRoute) {
  db.RemoveWptsFromRtesInList({WptKey(L"p1"), WptKey(L"p2"), WptKey(L"p3"), WptKey(L"p4")}, 2);
  EXPECT_FALSE(db.KeyExists(RteKey(L"Long")));
  EXPECT_FALSE(db.KeyIsInList(RteKey(L"Long"), 2));  // followed the erasure
  // Routes the list does not hold are left alone.
  EXPECT_EQ(Stops(db, RteKey(L"R1")), (std::vector<std::wstring>{L"p1", L"p2"}));
}

// The two visits to p2 are separate runs with p3 between them, and both must go in one call. Long
// also passes p2 but belongs to list 2, so a call for list 5 leaves it whole.
TEST_F(GfiRouteEdit, BothPassagesThroughAWaypointGo) {
  InsertRte(db.GeoDatabase(), L"Loop", {L"p1", L"p2", L"p3", L"p2", L"p4"});
  db.AddRouteToList(RteKey(L"Loop"), 5);
  db.RemoveWaypointFromRoutesInList(WptKey(L"p2"), 5);
  EXPECT_EQ(Stops(db, RteKey(L"Loop")), (std::vector<std::wstring>{L"p1", L"p3", L"p4"}));
  EXPECT_EQ(Stops(db, RteKey(L"Long")), (std::vector<std::wstring>{L"p1", L"p2", L"p3", L"p4"}));
}

}  // namespace gfi::membershiptest
