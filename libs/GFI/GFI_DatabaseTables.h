// The tables of a collection database, for its own sources: per item kind the key-list
// and list-key tables, the stale flag of the list-key table and the keys of the items
// touched in the running transaction; the list and folder tables and the via-only table.
#pragma once

#include <map>
#include <set>

#include "GDB_JnxOverlayData.h"
#include "GDB_JnxOverlayDataId.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_Route.h"
#include "GDB_RouteId.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GFI_Database.h"
#include "GFI_Items.h"
#include "GFI_KeyListTable.h"

namespace gfi {

// Two keys alike in every field: name text and the kind's own fields. `bName` is b's name.
struct SameKeyObject_t {
  static bool SameName(gdb::Name_t const& a, gdb::Name_t const& b) { return a.Str() == b.Str() && a.Key() == b.Key(); }
  bool operator()(gdb::WaypointId_t const& a, gdb::WaypointId_t const& b, gdb::Name_t const& bName) const {
    return a.Type().Equals(b.Type()) && a.Flag() == b.Flag() && SameName(a.NameRef(), bName);
  }
  bool operator()(gdb::RouteId_t const& a, gdb::RouteId_t const& b, gdb::Name_t const& bName) const {
    return a.AutoNamed() == b.AutoNamed() && a.ReadOnly() == b.ReadOnly() && SameName(a.NameRef(), bName);
  }
  bool operator()(gdb::TrackId_t const& a, gdb::TrackId_t const& b, gdb::Name_t const& bName) const {
    return a.Type().Equals(b.Type()) && a.Flag() == b.Flag() && SameName(a.NameRef(), bName);
  }
  bool operator()(gdb::KmlOverlayDataId_t const& a, gdb::KmlOverlayDataId_t const&, gdb::Name_t const& bName) const {
    return SameName(a.NameRef(), bName);
  }
  bool operator()(gdb::JnxOverlayDataId_t const& a, gdb::JnxOverlayDataId_t const&, gdb::Name_t const& bName) const {
    return SameName(a.NameRef(), bName);
  }
  template <class Key>
  bool operator()(Key const& a, Key const& b) const {
    return (*this)(a, b, b.NameRef());
  }
};

// The membership tables of one kind (GFI_KeyListTable.h), the stale flag of its list-key
// table and the keys touched in the running transaction.
template <class Key, class Item>
struct KindTables_t : KeyListTable_t<Key, SameKeyObject_t> {
  bool stale = false;
  // The keys touched in the running transaction. The completion re-tests each with the
  // item as the geodata database holds it then, so no copy of the item is kept.
  std::set<Key> touched;

  void RebuildListKey() {
    KeyListTable_t<Key, SameKeyObject_t>::RebuildListKey();
    stale = false;
  }
  // Keys often come in ascending order (a walk of the geodata database, a refill): one
  // past the last is placed at the end without a search.
  void Touch(Key const& key) {
    if (touched.empty() || *touched.rbegin() < key) {
      touched.emplace_hint(touched.end(), key);
    } else {
      touched.insert(key);
    }
  }
};

struct DatabaseTables_t {
  std::set<int> purgedLists;
  std::set<int> listsToRefresh;
  std::map<int, glo::SmartPtr_t<List_t>> lists;
  std::map<int, Folder_t> folders;
  KindTables_t<gdb::KmlOverlayDataId_t, gdb::KmlOverlayData_t> kovl;
  KindTables_t<gdb::JnxOverlayDataId_t, gdb::JnxOverlayData_t> jovl;
  KindTables_t<gdb::TrackId_t, gdb::Track_t> trk;
  KindTables_t<gdb::RouteId_t, gdb::Route_t> rte;
  KindTables_t<gdb::WaypointId_t, gdb::Waypoint_t> wpt;
  std::map<int, UpdatedWptSet_t> viaOnly;

  void MarkViaOnlyStale(int list) { viaOnly[list].stale = true; }
};

// The members of the collection database that its sources reach from free helpers.
struct DatabaseAccess_t {
  static DatabaseTables_t& Tables(Database_t& db) { return *db.mTables; }
  static DatabaseTables_t const& Tables(Database_t const& db) { return *db.mTables; }
  static Broadcaster_t& Broadcast(Database_t& db) { return *db.mBroadcaster; }
};

// Adds to an existing list an item that the geodata database holds and the list does not,
// as the list's add operations do once their checks have passed (a waypoint of a type that
// lists do not take is still left out). For a smart list's refill, which has just emptied
// the list and walks the geodata database's items, each once, with its journal detached.
void AddToEmptiedList(Database_t& db, gdb::WaypointId_t const& key, int list);
void AddToEmptiedList(Database_t& db, gdb::RouteId_t const& key, int list);
void AddToEmptiedList(Database_t& db, gdb::TrackId_t const& key, int list);
void AddToEmptiedList(Database_t& db, gdb::KmlOverlayDataId_t const& key, int list);
void AddToEmptiedList(Database_t& db, gdb::JnxOverlayDataId_t const& key, int list);

// The all-data pseudo-list and the root folder's name.
List_t& AllDataList();
std::wstring AllDataText();

}  // namespace gfi
