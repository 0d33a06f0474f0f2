// The tables of a collection database, for its own sources: per item kind the key-list
// and list-key tables, the stale flag of the list-key table and the keys of the items
// touched in the running transaction; the list and folder tables and the via-only table.
#pragma once

#include <algorithm>
#include <map>
#include <set>
#include <vector>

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

namespace gfi {

template <class Key, class Item>
struct KindTables_t {
  std::multimap<Key, int> keyList;
  std::multimap<int, Key> listKey;
  bool stale = false;
  // The keys touched in the running transaction. The completion re-tests each with the
  // item as the geodata database holds it then, so no copy of the item is kept.
  std::set<Key> touched;

  static bool SameName(Key const& a, Key const& b) { return !(a < b) && !(b < a); }

  bool Holds(Key const& key, int list) const {
    auto range = keyList.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second == list) return true;
    }
    return false;
  }
  void Insert(Key const& key, int list) {
    keyList.emplace(key, list);
    listKey.emplace(list, key);
  }
  // From the list-key table every key of the list named like the key; from the key-list
  // table every pair of the key that names the list.
  void DropPairs(Key const& key, int list) {
    auto lists = listKey.equal_range(list);
    for (auto it = lists.first; it != lists.second;) {
      it = SameName(it->second, key) ? listKey.erase(it) : std::next(it);
    }
    auto keys = keyList.equal_range(key);
    for (auto it = keys.first; it != keys.second;) {
      it = it->second == list ? keyList.erase(it) : std::next(it);
    }
  }
  // The pairs of the key-list table, by list id and within a list in key order, as
  // inserting them one by one in the key-list table's order gives; taken in sorted order,
  // each insertion lands at the end without a search.
  void RebuildListKey() {
    std::vector<typename std::multimap<Key, int>::const_iterator> order;
    order.reserve(keyList.size());
    for (auto it = keyList.begin(); it != keyList.end(); ++it) order.push_back(it);
    std::stable_sort(order.begin(), order.end(), [](auto const& a, auto const& b) { return a->second < b->second; });
    listKey.clear();
    for (auto const& it : order) listKey.emplace_hint(listKey.end(), it->second, it->first);
    stale = false;
  }
  // The pairs of the list-key table by key, and for one key in the list-key table's order,
  // as inserting them one by one in that order gives: sorted once (stably) and each
  // inserted at the end without a search. The keys of one list come mostly in key order
  // already, so the sort merges those ascending runs, pairwise, rather than sorting
  // from scratch.
  void RebuildKeyList() {
    using Pair_t = typename std::multimap<int, Key>::const_iterator;
    std::vector<Pair_t> order;
    order.reserve(listKey.size());
    std::vector<std::size_t> runs{0};
    for (auto it = listKey.begin(); it != listKey.end(); ++it) {
      if (!order.empty() && it->second < order.back()->second) runs.push_back(order.size());
      order.push_back(it);
    }
    runs.push_back(order.size());
    auto const byKey = [](Pair_t const& a, Pair_t const& b) { return a->second < b->second; };
    // Each pass merges neighbouring runs; a merge is stable, the earlier run first.
    while (runs.size() > 2) {
      std::vector<std::size_t> merged{0};
      for (std::size_t i = 0; i + 1 < runs.size(); i += 2) {
        if (i + 2 < runs.size()) {
          std::inplace_merge(order.begin() + static_cast<std::ptrdiff_t>(runs[i]),
                             order.begin() + static_cast<std::ptrdiff_t>(runs[i + 1]),
                             order.begin() + static_cast<std::ptrdiff_t>(runs[i + 2]), byKey);
        }
        merged.push_back(runs[std::min(i + 2, runs.size() - 1)]);
      }
      runs = std::move(merged);
    }
    keyList.clear();
    for (auto const& it : order) keyList.emplace_hint(keyList.end(), it->second, it->first);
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
