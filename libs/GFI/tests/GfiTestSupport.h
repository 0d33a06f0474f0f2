// Support for the collection tests: geodata items to insert, lists and folders placed
// straight into a collection's tables (making them through the collection's own
// operations belongs to the list and folder operations), and an observer that logs what
// reaches it as short texts.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "GDB_Database.h"
#include "GDB_Path.h"
#include "GDB_Route.h"
#include "GDB_RouteId.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_Trackpoint.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GEO_Position.h"
#include "GFI_Broadcaster.h"
#include "GFI_Database.h"
#include "GFI_DatabaseTables.h"

namespace gfitest {

inline std::string Narrow(std::wstring const& text) { return base::string::ToUtf8(text); }

// The type goes into the key beside the name, so a lookup has to pass the same type that the
// insert used.
inline gdb::WaypointId_t WptKey(std::wstring const& name, int type = 0) {
  return gdb::WaypointId_t(gdb::Name_t(name), gdb::WaypointType_t(gdb::WaypointType_t::Type_t(type)));
}
inline gdb::RouteId_t RteKey(std::wstring const& name) { return gdb::RouteId_t(gdb::Name_t(name)); }
inline gdb::TrackId_t TrkKey(std::wstring const& name) {
  return gdb::TrackId_t(gdb::Name_t(name), gdb::TrackType_t::Type_t(0));
}
// Each step moves both coordinates, so different steps give different positions: step 0 is
// (100000, 200000), step 2 is (110000, 206000).
inline geo::Position_t At(int step) { return geo::Position_t(100000 + step * 5000, 200000 + step * 3000); }

// Waypoints inserted without a step all share the position of step 0; pass one where the distance
// between them matters.
inline gdb::WaypointId_t InsertWpt(gdb::Database_t& db, std::wstring const& name, int step = 0, int type = 0) {
  const gdb::WaypointId_t key = WptKey(name, type);
  db.wpt_insert(key, gdb::Waypoint_t(At(step)));
  return key;
}

// A route through the named waypoints (which the database must hold), with direct legs.
inline gdb::Route_t RouteThrough(gdb::Database_t const& db, std::vector<std::wstring> const& names,
                                 std::vector<int> const& shaping = {}) {
  gdb::Route_t route;
  int index = 0;
  for (auto const& name : names) {
    // The lookup key has type 0, so a waypoint inserted under another type is not found by its
    // name here.
    auto found = db.wpt_find(WptKey(name));
    EXPECT_TRUE(found != db.wpt_end()) << Narrow(name);
    gdb::WaypointId_t const key = (*found).first;
    geo::Position_t const at = (*found).second.Position();
    // This path and the leg's path below both start and end at the point itself, so the route
    // carries no geometry between neighbouring points.
    gdb::RouteWaypoint_t via(key, gdb::Path_t(at, at));
    // The numbers in shaping are zero-based positions in names: with A, B, C and {1}, only B
    // becomes a shaping point. A number past the end matches nothing, and a repeated one sets the
    // same type again.
    for (int s : shaping) {
      if (s == index) via.Type(gdb::RouteWaypoint_t::Shaping);
    }
    route.push_back(via, gdb::Path_t(at, at), true);
    ++index;
  }
  return route;
}

// RouteThrough reads the same database, so insert the waypoints in via first, with type 0. No
// shaping positions are passed on; a test that needs them calls RouteThrough itself.
inline gdb::RouteId_t InsertRte(gdb::Database_t& db, std::wstring const& name, std::vector<std::wstring> const& via) {
  gdb::RouteId_t key = RteKey(name);
  db.rte_insert_noAutoname(key, RouteThrough(db, via));
  return key;
}

// Point i lies at At(step + i), so SomeTrack(3, 2) runs from (110000, 206000) to (120000, 212000).
// A count of zero or less gives an empty track.
inline gdb::Track_t SomeTrack(int points, int step = 0) {
  gdb::Track_t track;
  for (int i = 0; i < points; ++i) {
    gdb::Trackpoint_t point;
    point.Position = At(step + i);
    track.push_back(point);
  }
  return track;
}

// The step is left at 0, so two tracks inserted with the same count hold the same positions and
// differ only in their keys.
inline gdb::TrackId_t InsertTrk(gdb::Database_t& db, std::wstring const& name, int points = 3) {
  const gdb::TrackId_t key = TrkKey(name);
  db.trk_insert(key, SomeTrack(points));
  return key;
}

// Places a list or folder into the collection's tables as a child of its parent folder.
inline gfi::List_t& PlaceList(gfi::Database_t& db, int id, gfi::List_t* list, int parent = -1) {
  // The link is kept on both sides: the list stores its parent's id, and the parent folder stores
  // the list as a child. The parent must already be in the collection, because it is looked up by
  // id below.
  list->Parent(parent);
  // The table's smart pointer takes over the raw pointer, so callers pass a list made with new and
  // don't delete it. An id already in use would have its list replaced.
  gfi::DatabaseAccess_t::Tables(db).lists[id] = glo::SmartPtr_t<gfi::List_t>(list);
  db.GetFolder(parent).AddChild(gfi::ItemId_t(gfi::ItemId_t::ListItem, id));
  return *list;
}
inline gfi::List_t& PlaceList(gfi::Database_t& db, int id, std::wstring const& name, int parent = -1) {
  return PlaceList(db, id, new gfi::List_t(gdb::Name_t(name), gfi::List_t::PlainList), parent);
}
// The typed pointer is kept because PlaceList returns a plain List_t reference. The days made here
// differ only in name, id and parent.
inline gfi::TripDayList_t& PlaceDay(gfi::Database_t& db, int id, std::wstring const& name, int parent = -1) {
  auto* day = new gfi::TripDayList_t(gdb::Name_t(name), gdb::Name_t(L"Trip"), 1, {}, 1);
  PlaceList(db, id, day, parent);
  return *day;
}
// Place outer folders before inner ones, since AddChild needs the parent's entry. Lists and
// folders live in separate tables and the ItemId_t kind tells them apart, so a list and a folder
// may share a number.
inline gfi::Folder_t& PlaceFolder(gfi::Database_t& db, int id, std::wstring const& name, int parent = -1,
                                  gfi::Folder_t::FolderType_t type = gfi::Folder_t::PlainFolder) {
  auto& folders = gfi::DatabaseAccess_t::Tables(db).folders;
  folders.insert_or_assign(id, gfi::Folder_t(gdb::Name_t(name), parent, type));
  db.GetFolder(parent).AddChild(gfi::ItemId_t(gfi::ItemId_t::FolderItem, id));
  // Looked up again so that the caller gets the folder in the table, not the temporary it was
  // filled from.
  return folders.at(id);
}

// Logs the notifications of a collection as texts.
class LogObserver_t : public gfi::Observer_t {
 public:
  // Entries stand in order of arrival, and nothing in this class clears them; a test that wants
  // only later notifications clears the log itself.
  std::vector<std::string> log;

  // Only the key's name is logged, not its type or the item's data, so two waypoints of one name
  // but different types read the same.
  void wpt_insert(gdb::WaypointId_t const& key, gdb::Waypoint_t const&) override { Add("wpt_insert", key); }
  void wpt_update(gdb::WaypointId_t const& key, gdb::Waypoint_t const&) override { Add("wpt_update", key); }
  void wpt_erase(gdb::WaypointId_t const& key) override { Add("wpt_erase", key); }
  // Both names are logged in argument order, as in "wpt_change_key A>B".
  void wpt_change_key(gdb::WaypointId_t const& a, gdb::WaypointId_t const& b) override {
    log.push_back("wpt_change_key " + Name(a) + ">" + Name(b));
  }
  void rte_insert(gdb::RouteId_t const& key, gdb::Route_t const&) override { Add("rte_insert", key); }
  void rte_update(gdb::RouteId_t const& key, gdb::Route_t const&) override { Add("rte_update", key); }
  void rte_erase(gdb::RouteId_t const& key) override { Add("rte_erase", key); }
  void rte_change_key(gdb::RouteId_t const& a, gdb::RouteId_t const& b) override {
    log.push_back("rte_change_key " + Name(a) + ">" + Name(b));
  }
  void trk_insert(gdb::TrackId_t const& key, gdb::Track_t const&) override { Add("trk_insert", key); }
  void trk_erase(gdb::TrackId_t const& key) override { Add("trk_erase", key); }
  void vol_update(gdb::Volume_t const&) override { log.push_back("vol_update"); }
  void vehicle_insert(std::int64_t const&, gdb::VehicleIntf_t const&) override { log.push_back("vehicle_insert"); }
  void start_transaction() override { log.push_back("start_transaction"); }
  void transaction_complete(gdb::TableChanges_t const& changes) override {
    log.push_back("transaction_complete " + changes.to_string());
  }
  void bulk_erase(std::set<gdb::WaypointId_t> const& w, std::set<gdb::RouteId_t> const& r,
                  std::set<gdb::TrackId_t> const& t, std::set<gdb::KmlOverlayDataId_t> const&,
                  std::set<gdb::JnxOverlayDataId_t> const&, std::set<gdb::KmlGroundOverlayId_t> const&) override {
    // Set sizes stand for waypoints/routes/tracks: two waypoints and one track give "bulk_erase
    // 2/0/1". Overlays are not counted, so erasing nothing but overlays logs "bulk_erase 0/0/0".
    log.push_back("bulk_erase " + std::to_string(w.size()) + "/" + std::to_string(r.size()) + "/" +
                  std::to_string(t.size()));
  }
  void ListAdded(int const& list) override { log.push_back("ListAdded " + std::to_string(list)); }
  void ListDeleted(int const& list) override { log.push_back("ListDeleted " + std::to_string(list)); }
  void WaypointAdded(gdb::WaypointId_t const& key, int const& list) override { Add("WaypointAdded", key, list); }
  void WaypointRemoved(gdb::WaypointId_t const& key, int const& list) override { Add("WaypointRemoved", key, list); }
  void RouteAdded(gdb::RouteId_t const& key, int const& list) override { Add("RouteAdded", key, list); }
  void RouteRemoved(gdb::RouteId_t const& key, int const& list) override { Add("RouteRemoved", key, list); }
  void TrackAdded(gdb::TrackId_t const& key, int const& list) override { Add("TrackAdded", key, list); }
  void TrackRemoved(gdb::TrackId_t const& key, int const& list) override { Add("TrackRemoved", key, list); }
  void BulkRemove(std::set<gdb::WaypointId_t> const& w, std::set<gdb::RouteId_t> const& r,
                  std::set<gdb::TrackId_t> const& t, std::set<gdb::KmlOverlayDataId_t> const&,
                  std::set<gdb::JnxOverlayDataId_t> const&, int const& list) override {
    // Same counts as bulk_erase, followed by the list's id: one waypoint and two tracks leaving
    // list 7 give "BulkRemove 1/0/2 7".
    log.push_back("BulkRemove " + std::to_string(w.size()) + "/" + std::to_string(r.size()) + "/" +
                  std::to_string(t.size()) + " " + std::to_string(list));
  }

  // The entries that start with the text.
  std::vector<std::string> Only(std::string const& prefix) const {
    std::vector<std::string> found;
    for (auto const& entry : log) {
      // Searching backwards from position 0 can match only at the start of the entry. The match
      // ignores word ends: "ListAdded 1" also finds "ListAdded 12", and an empty prefix finds
      // everything.
      if (entry.rfind(prefix, 0) == 0) found.push_back(entry);
    }
    return found;
  }

 private:
  template <class Key>
  static std::string Name(Key const& key) {
    return Narrow(key.Name().Str());
  }
  template <class Key>
  void Add(std::string const& what, Key const& key) {
    log.push_back(what + " " + Name(key));
  }
  // Chosen when a list id is passed; the id goes last, as in "RouteAdded Home 4".
  template <class Key>
  void Add(std::string const& what, Key const& key, int list) {
    log.push_back(what + " " + Name(key) + " " + std::to_string(list));
  }
};

using Log = std::vector<std::string>;

}  // namespace gfitest
