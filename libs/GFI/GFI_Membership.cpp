// Adding items of the five kinds to lists and removing them, singly, by set and in bulk,
// with and without an undo record; duplicating items into a list; and taking waypoints out
// of the routes of a list.
#include <iterator>

#include "ART_Router.h"
#include "GDB_Database.h"
#include "GDB_DatabaseExceptions.h"
#include "GFI_Actions.h"
#include "GFI_AppDatabase.h"
#include "GFI_Broadcaster.h"
#include "GFI_Database.h"
#include "GFI_DatabaseTables.h"
#include "GFI_Error.h"
#include "GFI_Identifiers.h"
#include "GFI_TripUtilities.h"
#include "JNL_Journal.h"
#include "MPL_MapFactory.h"

namespace gfi {

namespace gfi_membership {

// What tells the five kinds apart.
struct WptKind_t {
  using Key = gdb::WaypointId_t;
  using AddAction = AddWaypointToList_t;
  using RemoveAction = RemoveWaypointFromList_t;
  // Handed to TableChanges before a pair of this kind is added or removed, inside the transaction.
  static constexpr gdb::tables table = gdb::tables::waypoints;
  // True for waypoints and routes alone. AddAbsent then marks the list's via-only state stale,
  // because a new waypoint or route may alter which waypoints are there merely as points of a
  // route.
  static constexpr bool marksViaOnly = true;
  static auto& Tables(DatabaseTables_t& t) { return t.wpt; }
  // Null stands for a key the geodata database does not hold. Add turns that into an exception,
  // Remove passes over it in silence.
  static gdb::Waypoint_t const* Find(gdb::Database_t const& db, Key const& key) {
    auto it = db.wpt_find(key);
    return it == db.wpt_end() ? nullptr : &it->second;
  }
  static void Added(Broadcaster_t& b, Key const& key, int list) { b.WaypointAdded(key, list); }
  static void Removed(Broadcaster_t& b, Key const& key, int list) { b.WaypointRemoved(key, list); }
};

// Routes need more care than the other kinds: a trip day remembers one of its routes as its
// itinerary route, so AddAbsent and Remove have extra branches for this type.
struct RteKind_t {
  using Key = gdb::RouteId_t;
  using AddAction = AddRouteToList_t;
  using RemoveAction = RemoveRouteFromList_t;
  static constexpr gdb::tables table = gdb::tables::routes;
  static constexpr bool marksViaOnly = true;
  static auto& Tables(DatabaseTables_t& t) { return t.rte; }
  static gdb::Route_t const* Find(gdb::Database_t const& db, Key const& key) {
    auto it = db.rte_find(key);
    return it == db.rte_end() ? nullptr : &it->second;
  }
  static void Added(Broadcaster_t& b, Key const& key, int list) { b.RouteAdded(key, list); }
  static void Removed(Broadcaster_t& b, Key const& key, int list) { b.RouteRemoved(key, list); }
};

struct TrkKind_t {
  using Key = gdb::TrackId_t;
  using AddAction = AddTrackToList_t;
  using RemoveAction = RemoveTrackFromList_t;
  static constexpr gdb::tables table = gdb::tables::tracks;
  // Tracks have no bearing on the via-only state, so neither adding nor removing one marks the
  // list.
  static constexpr bool marksViaOnly = false;
  static auto& Tables(DatabaseTables_t& t) { return t.trk; }
  static gdb::Track_t const* Find(gdb::Database_t const& db, Key const& key) {
    auto it = db.trk_find(key);
    return it == db.trk_end() ? nullptr : &it->second;
  }
  static void Added(Broadcaster_t& b, Key const& key, int list) { b.TrackAdded(key, list); }
  static void Removed(Broadcaster_t& b, Key const& key, int list) { b.TrackRemoved(key, list); }
};

struct KovlKind_t {
  using Key = gdb::KmlOverlayDataId_t;
  using AddAction = AddKmlOverlayDataToList_t;
  using RemoveAction = RemoveKmlOverlayDataFromList_t;
  static constexpr gdb::tables table = gdb::tables::kml_overlays;
  static constexpr bool marksViaOnly = false;
  static auto& Tables(DatabaseTables_t& t) { return t.kovl; }
  static gdb::KmlOverlayData_t const* Find(gdb::Database_t const& db, Key const& key) {
    auto it = db.kovl_find(key);
    return it == db.kovl_end() ? nullptr : &it->second;
  }
  static void Added(Broadcaster_t& b, Key const& key, int list) { b.KmlOverlayDataAdded(key, list); }
  static void Removed(Broadcaster_t& b, Key const& key, int list) { b.KmlOverlayDataRemoved(key, list); }
};

struct JovlKind_t {
  using Key = gdb::JnxOverlayDataId_t;
  using AddAction = AddJnxOverlayDataToList_t;
  using RemoveAction = RemoveJnxOverlayDataFromList_t;
  static constexpr gdb::tables table = gdb::tables::jnx_overlays;
  static constexpr bool marksViaOnly = false;
  static auto& Tables(DatabaseTables_t& t) { return t.jovl; }
  static gdb::JnxOverlayData_t const* Find(gdb::Database_t const& db, Key const& key) {
    auto it = db.jovl_find(key);
    return it == db.jovl_end() ? nullptr : &it->second;
  }
  static void Added(Broadcaster_t& b, Key const& key, int list) { b.JnxOverlayDataAdded(key, list); }
  static void Removed(Broadcaster_t& b, Key const& key, int list) { b.JnxOverlayDataRemoved(key, list); }
};

// Switches the geodata database's recording off for its life, also when an exception
// passes.
class NoRecord_t {
 public:
  // The journal is read before recording is switched off. Guards may nest: an inner one saves null
  // and puts null back, so recording resumes only when the outermost guard ends.
  explicit NoRecord_t(gdb::Database_t& db) : mDb(db), mJournal(db.RecordJournal()) { mDb.record_to(nullptr); }
  ~NoRecord_t() { mDb.record_to(mJournal); }
  // A copy that ended early would switch recording on again while the first guard is still meant
  // to hold it off.
  NoRecord_t(NoRecord_t const&) = delete;
  NoRecord_t& operator=(NoRecord_t const&) = delete;

 private:
  // Held by reference, so the geodata database has to outlive the guard.
  gdb::Database_t& mDb;
  journal::Journal_t* mJournal;
};

// The part of the database the kind templates reach.
struct Ops_t {
  // Lists take user waypoints and those of type 18 only; items of the other kinds all.
  template <class Kind>
  static bool Takes(typename Kind::Key const& key) {
    // Decided at compile time, so that Type() is asked of waypoint keys alone and the key types of
    // the other kinds need not offer it.
    if constexpr (std::is_same_v<Kind, WptKind_t>) {
      return key.Type().IsUser() || key.Type().Type() == 18;
    } else {
      (void)key;
      return true;
    }
  }

  // The checks run from the mildest to the hardest: a waypoint that lists don't take is skipped in
  // silence, an item missing from the geodata database throws, and a missing list throws unless it
  // is gcAllData. Nothing has changed yet when one of them ends the call.
  template <class Kind>
  static void Add(Database_t& db, typename Kind::Key const& key, int list) {
    if (!Takes<Kind>(key)) return;
    gdb::Database_t& gdb = db.GeoDatabase();
    auto const* item = Kind::Find(gdb, key);
    if (item == nullptr) throw gdb::KeyNotFound_t(key.String(), __FILE__, __LINE__);
    DatabaseTables_t& t = DatabaseAccess_t::Tables(db);
    if (t.lists.count(list) == 0) {
      // The item was found just above, so it belongs to all data already and there is no pair to
      // store.
      if (list == gcAllData) return;
      BASE_THROW(KeyDoesNotExistError_t, L"Nonexistent list ID");
    }
    auto& tables = Kind::Tables(t);
    // Adding an item twice opens no transaction, writes no undo record and sends no message.
    // Without this test, undoing the second addition would take out a membership that was there
    // before it.
    if (tables.Holds(key, list)) return;
    AddAbsent<Kind>(db, key, list);
  }

  // The addition itself, once the checks found the item in the geodata database, the list
  // present and the pair missing.
  template <class Kind>
  static void AddAbsent(Database_t& db, typename Kind::Key const& key, int list) {
    gdb::Database_t& gdb = db.GeoDatabase();
    DatabaseTables_t& t = DatabaseAccess_t::Tables(db);
    auto& tables = Kind::Tables(t);
    db.StartTransaction();
    gdb.TableChanges(Kind::table);
    tables.Insert(key, list);
    // The journal is null while a NoRecord_t lives, and then no action is built at all. The rest
    // of the addition runs the same either way.
    if (journal::Journal_t* journal = gdb.RecordJournal()) journal->push(typename Kind::AddAction(db, key, list));
    // Touched items are looked at again by the smart lists when the transaction completes, since a
    // new membership may change what they hold.
    tables.Touch(key);
    if constexpr (std::is_same_v<Kind, RteKind_t>) {
      // The index operator would create an entry for an unknown id, which is why the list must be
      // known to exist before this point. The cast gives null for a list that is no trip day.
      if (auto* day = dynamic_cast<TripDayList_t*>(t.lists[list].Get())) {
        // The first route to arrive becomes the itinerary route and later ones leave it alone: a
        // day without one that is given A and then B keeps A.
        if (!day->ItineraryRoute().IsKnown()) day->ItineraryRoute(key);
      }
    }
    if constexpr (Kind::marksViaOnly) t.MarkViaOnlyStale(list);
    // Sent last, so that a listener that looks at the list finds the pair in place and the trip
    // day up to date.
    Kind::Added(DatabaseAccess_t::Broadcast(db), key, list);
  }

  // More lenient than Add: an unknown item or list simply ends the call, so callers can pass keys
  // that may have been erased in the meantime.
  template <class Kind>
  static void Remove(Database_t& db, typename Kind::Key const& key, int list) {
    gdb::Database_t& gdb = db.GeoDatabase();
    auto const* item = Kind::Find(gdb, key);
    DatabaseTables_t& t = DatabaseAccess_t::Tables(db);
    if (item == nullptr || t.lists.count(list) == 0) return;
    auto& tables = Kind::Tables(t);
    if constexpr (std::is_same_v<Kind, WptKind_t>) {
      // This call opens the transaction, reports the table change, drops the pair and marks the
      // via-only state itself. That is why the marking further down is for routes alone.
      db.RemoveWaypointFromListNoRouteCheck(key, list);
    } else {
      db.StartTransaction();
      if constexpr (std::is_same_v<Kind, RteKind_t>) {
        if (auto* day = dynamic_cast<TripDayList_t*>(t.lists[list].Get())) {
          // Compared by name alone, so the rest of the key plays no part. The day forgets its
          // itinerary route before the pair goes, and would otherwise keep pointing to a route it
          // no longer lists.
          if (day->ItineraryRoute().IsKnown() && day->ItineraryRoute().Value().Name().Equals(key.Name())) {
            db.ClearTripDayListRouteId(list);
          }
        }
      }
      gdb.TableChanges(Kind::table);
      tables.DropPairs(key, list);
    }
    if (journal::Journal_t* journal = gdb.RecordJournal()) journal->push(typename Kind::RemoveAction(db, key, list));
    tables.Touch(key);
    if constexpr (std::is_same_v<Kind, RteKind_t>) t.MarkViaOnlyStale(list);
    Kind::Removed(DatabaseAccess_t::Broadcast(db), key, list);
  }

  // Takes out the bare pair: no transaction, no table report, no undo record, no touch and no
  // message. A caller that needs these has to see to them.
  template <class Kind>
  static void DropPairs(Database_t& db, typename Kind::Key const& key, int list) {
    Kind::Tables(DatabaseAccess_t::Tables(db)).DropPairs(key, list);
  }
};

// Stores a route whose legs the worker has calculated, under its own key.
void StoreCalculatedRoute(gdb::Database_t& database, gdb::RouteId_t const& key, gdb::Route_t& route) {
  database.rte_update_noAutoname(key, route);
}

// Erases the runs of points that name a waypoint of the set from a copy of each route
// and stores the copy, or erases the route when nothing is left of it.
void EditRoutes(Database_t& db, std::set<gdb::WaypointId_t> const& waypoints, std::set<gdb::RouteId_t> const& routes) {
  const mpl::MapFactory_t factory = mpl::MapFactory();
  gdb::Database_t& gdb = db.GeoDatabase();
  for (gdb::RouteId_t const& key : routes) {
    auto found = gdb.rte_find(key);
    // The keys must come fresh from the geodata database, as RemoveWptsFromRtesInList collects
    // them; the iterator is dereferenced right after this.
    BASE_ASSERT(found != gdb.rte_end());
    // All edits go to this copy, and the stored route stays whole until the result is written back
    // or erased below. The router is bound to the copy as well, so the copy has to outlive it.
    gdb::Route_t route = found->second;
    art::StoredRouteRouter_t router(route, key, factory, gdb, gfi_membership::StoreCalculatedRoute);
    auto matches = [&](gdb::Route_t::via_iterator via) { return waypoints.count(via->via.WaypointId()) != 0; };
    // The loop has no step of its own, because erase returns the place to go on from. With vias A,
    // W1, W2, B and both W in the set, end stops at B, the two go in one call and the walk
    // continues behind them.
    for (auto via = route.via_begin(); via != route.via_end();) {
      if (!matches(via)) {
        ++via;
        continue;
      }
      auto end = via;
      while (end != route.via_end() && matches(end)) ++end;
      // A run with a point left behind it goes through the stored-route router. A run that reaches
      // the end of the route, or covers all of it, has no following point to lead to and goes
      // through the direct router.
      if (end != route.via_end()) {
        via = router.erase(via, end);
      } else {
        art::DirectRouter_t direct(route, gdb);
        via = direct.erase(via, end);
      }
    }
    gdb::RouteId_t stored = key;
    if (!route.empty()) {
      gdb.rte_update(stored, route);
    } else {
      gdb.rte_erase(stored);
    }
  }
}

}  // namespace gfi_membership

using gfi_membership::JovlKind_t;
using gfi_membership::KovlKind_t;
using gfi_membership::NoRecord_t;
using gfi_membership::Ops_t;
using gfi_membership::RteKind_t;
using gfi_membership::TrkKind_t;
using gfi_membership::WptKind_t;

// Skips the lookups of Add for a list that was just emptied. The caller guarantees that the item
// and the list exist and that each key comes once, since a repeated key would be inserted and
// recorded again. Only the test for the waypoint type remains.
void AddToEmptiedList(Database_t& db, gdb::WaypointId_t const& key, int list) {
  if (Ops_t::Takes<WptKind_t>(key)) Ops_t::AddAbsent<WptKind_t>(db, key, list);
}
// No type test is needed here or in the overloads below, as Takes accepts every key of these
// kinds.
void AddToEmptiedList(Database_t& db, gdb::RouteId_t const& key, int list) { Ops_t::AddAbsent<RteKind_t>(db, key, list); }
void AddToEmptiedList(Database_t& db, gdb::TrackId_t const& key, int list) { Ops_t::AddAbsent<TrkKind_t>(db, key, list); }
void AddToEmptiedList(Database_t& db, gdb::KmlOverlayDataId_t const& key, int list) {
  Ops_t::AddAbsent<KovlKind_t>(db, key, list);
}
void AddToEmptiedList(Database_t& db, gdb::JnxOverlayDataId_t const& key, int list) {
  Ops_t::AddAbsent<JovlKind_t>(db, key, list);
}

// Writes five members for one kind. The NoRecord forms differ from the plain ones only in the
// guard: transaction, touching and messages stay the same. The ListKeyPairs form does nothing but
// drop the pair.
#define GFI_MEMBERSHIP(Name, Key, Kind)                                                   \
  void Database_t::Add##Name##ToList(Key const& key, int const& list) { Ops_t::Add<Kind>(*this, key, list); } \
  void Database_t::Add##Name##ToListNoRecord(Key const& key, int const& list) {           \
    const NoRecord_t off(*mDatabase);                                                     \
    Ops_t::Add<Kind>(*this, key, list);                                                   \
  }                                                                                       \
  void Database_t::Remove##Name##FromList(Key const& key, int const& list) {              \
    Ops_t::Remove<Kind>(*this, key, list);                                                \
  }                                                                                       \
  void Database_t::Remove##Name##FromListNoRecord(Key const& key, int const& list) {      \
    const NoRecord_t off(*mDatabase);                                                     \
    Ops_t::Remove<Kind>(*this, key, list);                                                \
  }                                                                                       \
  void Database_t::Remove##Name##ListKeyPairs(Key const& key, int const& list) {          \
    Ops_t::DropPairs<Kind>(*this, key, list);                                             \
  }

// The key type has to be the Key of the kind named beside it. This line yields AddWaypointToList,
// RemoveWaypointFromList, their NoRecord forms and RemoveWaypointListKeyPairs.
GFI_MEMBERSHIP(Waypoint, gdb::WaypointId_t, WptKind_t)
GFI_MEMBERSHIP(Route, gdb::RouteId_t, RteKind_t)
GFI_MEMBERSHIP(Track, gdb::TrackId_t, TrkKind_t)
GFI_MEMBERSHIP(KmlOverlayData, gdb::KmlOverlayDataId_t, KovlKind_t)
GFI_MEMBERSHIP(JnxOverlayData, gdb::JnxOverlayDataId_t, JovlKind_t)
#undef GFI_MEMBERSHIP

void Database_t::RemoveWaypointFromListNoRouteCheck(gdb::WaypointId_t const& key, int const& list) {
  // Writes no undo record, touches nothing and sends no message; Ops_t::Remove adds those after
  // this call. Code that calls it directly goes without them.
  StartTransaction();
  mDatabase->TableChanges(gdb::tables::waypoints);
  RemoveWaypointListKeyPairs(key, list);
  mTables->MarkViaOnlyStale(list);
}

// A missing list, or one that is no trip day, is passed over in silence.
void Database_t::UpdateTripDayListRouteId(int const& list, gdb::RouteId_t const& oldKey, gdb::RouteId_t const& newKey) {
  auto found = mTables->lists.find(list);
  if (found == mTables->lists.end()) return;
  auto* day = dynamic_cast<TripDayList_t*>(found->second.Get());
  if (day == nullptr) return;
  // A day that follows another route is left alone. If it follows A, a change from B to C does
  // nothing and a change from A to C sets C; a day with no itinerary route takes C whatever the
  // old key was.
  if (day->ItineraryRoute().IsKnown() && !day->ItineraryRoute().Value().Name().Equals(oldKey.Name())) return;
  StartTransaction();
  day->ItineraryRoute(newKey);
}

void Database_t::ClearTripDayListRouteId(int const& list) {
  auto found = mTables->lists.find(list);
  if (found == mTables->lists.end()) return;
  auto* day = dynamic_cast<TripDayList_t*>(found->second.Get());
  if (day == nullptr) return;
  StartTransaction();
  // With the value empty again, the next route added to the day becomes its itinerary route.
  day->ItineraryRoute(glo::Optional_t<gdb::RouteId_t>());
}

void Database_t::AddWptsToList(std::set<gdb::WaypointId_t> const& keys, int const& list) {
  // Looked up first: a missing list other than -1 throws before anything changes. A day
  // of a trip of the data store takes its waypoints into its route as well, through the
  // trip planner (which works on the data store alone).
  List_t const& found = GetList(list);
  // The order of the tests matters: AppDatabase() is asked for only once the data store is known
  // to be loaded.
  if (found.Type() == List_t::TripDayList && AppDatabaseLoaded() && this == &AppDatabase()) {
    for (gdb::WaypointId_t const& key : keys) {
      AddStandardWaypointToDay(key, list, glo::Optional_t<int>(), gdb::RouteWaypoint_t::Via, false);
    }
    return;
  }
  for (gdb::WaypointId_t const& key : keys) AddWaypointToList(key, list);
}

// The list is not looked up first, so an empty set passes even when the list is missing. On a trip
// day without an itinerary route, the first key in the set's order becomes it.
void Database_t::AddRtesToList(std::set<gdb::RouteId_t> const& keys, int const& list) {
  for (gdb::RouteId_t const& key : keys) AddRouteToList(key, list);
}
void Database_t::AddTrksToList(std::set<gdb::TrackId_t> const& keys, int const& list) {
  for (gdb::TrackId_t const& key : keys) AddTrackToList(key, list);
}
void Database_t::AddKovlsToList(std::set<gdb::KmlOverlayDataId_t> const& keys, int const& list) {
  for (gdb::KmlOverlayDataId_t const& key : keys) AddKmlOverlayDataToList(key, list);
}
void Database_t::AddJovlsToList(std::set<gdb::JnxOverlayDataId_t> const& keys, int const& list) {
  for (gdb::JnxOverlayDataId_t const& key : keys) AddJnxOverlayDataToList(key, list);
}

// The result names the copies, not the originals. Overlays are not duplicated, so their sets in
// the result stay empty and callers deal with them, as DuplicateListContents does.
GdbKeys_t Database_t::DuplicateGdbKeysInList(GdbKeys_t const& keys, int const& list, bool duplicateUserWaypointsOfRoutes) {
  GdbKeys_t result;
  mDatabase->bulk_duplicate(keys.waypoints, keys.routes, keys.tracks, result.waypoints, result.routes, result.tracks,
                            duplicateUserWaypointsOfRoutes);
  // The copies are in the geodata database by now, which is all that membership of all data asks
  // for.
  if (list != gcAllData) {
    AddWptsToList(result.waypoints, list);
    AddRtesToList(result.routes, list);
    AddTrksToList(result.tracks, list);
  }
  return result;
}

void Database_t::RemoveWaypointFromRoutesInList(gdb::WaypointId_t const& key, int const& list) {
  RemoveWptsFromRtesInList({key}, list);
}

// Only routes in the given list are chosen, but the edit changes the stored route itself, so other
// lists that hold the same route show the change too.
void Database_t::RemoveWptsFromRtesInList(std::set<gdb::WaypointId_t> const& keys, int const& list) {
  std::set<gdb::RouteId_t> routes;
  for (gdb::WaypointId_t const& key : keys) {
    for (gdb::RouteId_t const& route : mDatabase->rte_find(key)) {
      // A set, so a route that passes several of the waypoints is edited once, with all of them
      // taken out in one walk.
      if (KeyIsInList(route, list)) routes.insert(route);
    }
  }
  if (!routes.empty()) gfi_membership::EditRoutes(*this, keys, routes);
}

// Each removal is still recorded for undo on its own; only the messages are gathered into one.
void Database_t::BulkRemove(std::set<gdb::WaypointId_t> const& waypoints, std::set<gdb::RouteId_t> const& routes,
                            std::set<gdb::TrackId_t> const& tracks,
                            std::set<gdb::KmlOverlayDataId_t> const& kmlOverlays,
                            std::set<gdb::JnxOverlayDataId_t> const& jnxOverlays, int const& list) {
  // The single removals would pass over a missing list by themselves, but the closing message
  // would still go out for it.
  if (mTables->lists.count(list) == 0) return;
  mBroadcaster->Disable();
  try {
    for (auto const& key : waypoints) RemoveWaypointFromList(key, list);
    for (auto const& key : routes) RemoveRouteFromList(key, list);
    for (auto const& key : tracks) RemoveTrackFromList(key, list);
    for (auto const& key : kmlOverlays) RemoveKmlOverlayDataFromList(key, list);
    for (auto const& key : jnxOverlays) RemoveJnxOverlayDataFromList(key, list);
  } catch (...) {
    // Switched on again before the exception travels on; otherwise the broadcaster would stay
    // silent for everything that follows.
    mBroadcaster->Enable();
    throw;
  }
  mBroadcaster->Enable();
  // Has to come after Enable. The sets go out as they were given, so they may name items that the
  // list did not hold.
  mBroadcaster->BulkRemove(waypoints, routes, tracks, kmlOverlays, jnxOverlays, list);
}

}  // namespace gfi
