// Support for the database tests: an observer that logs every notification as a short
// text, a dump of a whole database (keys with their flags, items as their stream bytes,
// side tables) for exact before-and-after comparisons, and sample items.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "BASE_Utf.h"
#include "GDB_Broadcaster.h"
#include "GDB_Database.h"
#include "GDB_DatabaseWaypointPosition.h"
#include "GDB_GeocacheData.h"
#include "GDB_GeocacheVisit.h"
#include "GDB_JnxOverlayData.h"
#include "GDB_JnxOverlayDataId.h"
#include "GDB_KmlGroundOverlay.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_Map.h"
#include "GDB_Route.h"
#include "GDB_Route0.h"
#include "GDB_RouteId.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_Vehicle.h"
#include "GDB_Volume.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GdbTestStreams.h"

namespace gdbtest {

// Names and paths are wide strings, while the log and the dump are narrow, so wide text is turned
// into UTF-8 here before it is appended.
inline std::string Narrow(std::wstring const& text) { return base::string::ToUtf8(text); }

// Logs each notification: its name, and for keyed ones the key's text.
class LogObserver_t : public gdb::Observer_t {
 public:
  // Entries stand in the order the notifications arrive. It is public so that a test can compare
  // the whole list at once and clear it between steps.
  std::vector<std::string> log;

  // The overrides only append to the log. Item arguments are left unnamed and unread, so two
  // updates of one key with different contents give the same line, and a test has to check the
  // contents through the database.
  void visit_clear() override { Add("visit_clear"); }
  // Visits and vehicles have plain integer keys, so these calls pick the std::int64_t overload of
  // Add and log the number, for example "visit_insert 3".
  void visit_insert(std::int64_t const& key, gdb::GeocacheVisit_t const&) override { Add("visit_insert", key); }
  void visit_update(std::int64_t const& key, gdb::GeocacheVisit_t const&) override { Add("visit_update", key); }
  void visit_erase(std::int64_t const& key, gdb::GeocacheVisit_t const&) override { Add("visit_erase", key); }
  void vehicle_insert(std::int64_t const& key, gdb::VehicleIntf_t const&) override { Add("vehicle_insert", key); }
  void vehicle_update(std::int64_t const& key, gdb::VehicleIntf_t const&) override { Add("vehicle_update", key); }
  void vehicle_erase(std::int64_t const& key) override { Add("vehicle_erase", key); }
  void vehicle_clear() override { Add("vehicle_clear"); }
  void govl_clear() override { Add("govl_clear"); }
  // A ground overlay's id gives its text through Str() directly, without the Name() that the
  // template Add asks for, so the line is put together here.
  void govl_erase(gdb::KmlGroundOverlayId_t const& key) override { log.push_back("govl_erase " + key.Str()); }
  void govl_update(gdb::KmlGroundOverlayId_t const& key, gdb::KmlGroundOverlay_t const&) override {
    log.push_back("govl_update " + key.Str());
  }
  // The first key is the old one and the second the new one, joined by ">", as in "trk_change_key
  // Ride>ride" for a track.
  void kovl_change_key(gdb::KmlOverlayDataId_t const& a, gdb::KmlOverlayDataId_t const& b) override {
    Add("kovl_change_key", a, b);
  }
  void kovl_clear() override { Add("kovl_clear"); }
  void kovl_erase(gdb::KmlOverlayDataId_t const& key) override { Add("kovl_erase", key); }
  void kovl_insert(gdb::KmlOverlayDataId_t const& key, gdb::KmlOverlayData_t const&,
                   gdb::KmlGroundOverlayMap_t const&) override {
    Add("kovl_insert", key);
  }
  void kovl_update(gdb::KmlOverlayDataId_t const& key, gdb::KmlOverlayData_t const&) override {
    Add("kovl_update", key);
  }
  void jovl_change_key(gdb::JnxOverlayDataId_t const& a, gdb::JnxOverlayDataId_t const& b) override {
    Add("jovl_change_key", a, b);
  }
  void jovl_clear() override { Add("jovl_clear"); }
  void jovl_erase(gdb::JnxOverlayDataId_t const& key) override { Add("jovl_erase", key); }
  void jovl_insert(gdb::JnxOverlayDataId_t const& key, gdb::JnxOverlayData_t const&) override {
    Add("jovl_insert", key);
  }
  void jovl_update(gdb::JnxOverlayDataId_t const& key, gdb::JnxOverlayData_t const&) override {
    Add("jovl_update", key);
  }
  // A map has no separate key. The map itself goes to the template Add, which needs nothing more
  // than Name().Str().
  void map_insert(gdb::Map_t const& map) override { Add("map_insert", map); }
  void map_erase(gdb::Map_t const& map) override { Add("map_erase", map); }
  void map_clear() override { Add("map_clear"); }
  void rt0_clear() override { Add("rt0_clear"); }
  void rt0_erase() override { Add("rt0_erase"); }
  void rt0_insert(gdb::Route0_t const&) override { Add("rt0_insert"); }
  void rt0_update(gdb::Route0_t const&) override { Add("rt0_update"); }
  void rte_change_key(gdb::RouteId_t const& a, gdb::RouteId_t const& b) override { Add("rte_change_key", a, b); }
  void rte_clear() override { Add("rte_clear"); }
  void rte_erase(gdb::RouteId_t const& key) override { Add("rte_erase", key); }
  void rte_insert(gdb::RouteId_t const& key, gdb::Route_t const&) override { Add("rte_insert", key); }
  void rte_update(gdb::RouteId_t const& key, gdb::Route_t const&) override { Add("rte_update", key); }
  void trk_change_key(gdb::TrackId_t const& a, gdb::TrackId_t const& b) override { Add("trk_change_key", a, b); }
  void trk_clear() override { Add("trk_clear"); }
  void trk_erase(gdb::TrackId_t const& key) override { Add("trk_erase", key); }
  void trk_insert(gdb::TrackId_t const& key, gdb::Track_t const&) override { Add("trk_insert", key); }
  void trk_update(gdb::TrackId_t const& key, gdb::Track_t const&) override { Add("trk_update", key); }
  void wpt_change_key(gdb::WaypointId_t const& a, gdb::WaypointId_t const& b) override {
    Add("wpt_change_key", a, b);
  }
  void wpt_clear() override { Add("wpt_clear"); }
  void wpt_erase(gdb::WaypointId_t const& key) override { Add("wpt_erase", key); }
  void wpt_insert(gdb::WaypointId_t const& key, gdb::Waypoint_t const&) override { Add("wpt_insert", key); }
  void wpt_update(gdb::WaypointId_t const& key, gdb::Waypoint_t const&) override { Add("wpt_update", key); }
  void vol_clear() override { Add("vol_clear"); }
  // The volume is told apart by its label and has no Name(), so this line is also built without
  // Add.
  void vol_update(gdb::Volume_t const& volume) override { log.push_back("vol_update " + Narrow(volume.Label())); }
  void start_transaction() override { Add("start_transaction"); }
  // The set of changed tables is logged as a row of binary digits. A transaction that touched just
  // the track table gives "transaction_complete 000000000100", so a comparison also shows when a
  // further table was marked.
  void transaction_complete(gdb::TableChanges_t const& changes) override {
    // Appended rather than prefixed: GCC's bounds check misreads the prefix on a moved
    // temporary as a copy out of a short string's bounds.
    std::string line = "transaction_complete ";
    line += changes.to_string();
    log.push_back(std::move(line));
  }
  // Only the fact of the bulk erase is logged. The six key sets are dropped, so which items went
  // has to be read from the database.
  void bulk_erase(std::set<gdb::WaypointId_t> const&, std::set<gdb::RouteId_t> const&,
                  std::set<gdb::TrackId_t> const&, std::set<gdb::KmlOverlayDataId_t> const&,
                  std::set<gdb::JnxOverlayDataId_t> const&, std::set<gdb::KmlGroundOverlayId_t> const&) override {
    Add("bulk_erase");
  }

 private:
  void Add(std::string const& name) { log.push_back(name); }
  // For a std::int64_t argument this overload and the template match equally well, and the
  // language then prefers the non-template one. A key of another integer type would select the
  // template and fail to compile, as it has no Name().
  void Add(std::string const& name, std::int64_t key) { log.push_back(name + " " + std::to_string(key)); }
  template <class Key>
  void Add(std::string const& name, Key const& key) {
    // The key is logged in the spelling the notification carries, which need not be the stored
    // one: erasing "ride" by the key "RIDE" logs "trk_erase RIDE".
    log.push_back(name + " " + Narrow(key.Name().Str()));
  }
  template <class Key>
  void Add(std::string const& name, Key const& a, Key const& b) {
    log.push_back(name + " " + Narrow(a.Name().Str()) + ">" + Narrow(b.Name().Str()));
  }
};

// Attaches for the life of the object.
class Attached_t : public LogObserver_t {
 public:
  // The base class, and with it the log, is built before this body runs, so a notification can be
  // taken as soon as Attach returns. Whatever happened to the database earlier is not in the log.
  explicit Attached_t(gdb::Database_t& db) : mDb(db) { mDb.Broadcaster().Attach(this); }
  // Detaching comes first, while the log still exists; members and base are destroyed after this
  // body.
  ~Attached_t() override { mDb.Broadcaster().Detach(this); }

 private:
  // Held by reference and not owned, so the database must outlive this object. Declaring the
  // observer after the database in a test gives that order.
  gdb::Database_t& mDb;
};

// The value's stream bytes, after a name as the record file writes keys (which sets the
// stream's text encoding).
template <class T>
std::string Hex(T const& value) {
  // A new writer for each value keeps the result independent of what was written before. The fixed
  // name "k" adds the same leading bytes to every result, so comparisons are not disturbed.
  Writer_t writer(188);
  gdb::Name_t(L"k").Write(writer.Out());
  value.Write(writer.Out());
  std::ostringstream out;
  // The loop variable is unsigned, so bytes above 7f do not turn negative, and the cast prints a
  // number instead of a character. Digits are not padded; the dot keeps bytes apart, so 01 ff
  // becomes "1.ff." and 1f becomes "1f.".
  for (unsigned char byte : writer.Data()) out << std::hex << static_cast<int>(byte) << '.';
  return out.str();
}

inline void KmlOverlayDataCheck(std::ostream& out, gdb::KmlOverlayDataId_t const& key,
                                gdb::KmlOverlayData_t const& overlay) {
  // An empty box is written as "-" in place of its four limits; otherwise they follow in the order
  // north, east, south, west.
  geo::Box_t const& box = overlay.Box();
  out << "K " << Narrow(key.Name().Str()) << " " << Narrow(overlay.FolderPath()) << " d" << overlay.DrawOrder()
      << " n" << overlay.DownloadableCount() << overlay.DownloadsFinished() << " box"
      << (box.IsEmpty() ? std::string("-") : std::to_string(box.North()) + "," + std::to_string(box.East()) + "," +
                                                  std::to_string(box.South()) + "," + std::to_string(box.West()));
  // These are the ids the overlay itself lists. Dump then adds the ground overlays the database
  // finds for them, so a mismatch between the two shows in the text.
  for (auto const& ground : overlay.GroundOverlays()) out << " " << ground.Str();
}

// Everything a database holds that its operations change, as text.
inline std::string Dump(gdb::Database_t const& db) {
  // Each record starts with a letter for its table, and the tables come in a fixed order, so two
  // dumps can be compared as plain strings.
  std::ostringstream out;
  for (auto it = db.wpt_begin(); it != db.wpt_end(); ++it) {
    auto const& key = (*it).first;
    out << "W " << Narrow(key.Name().Str()) << " t" << key.Type().Type() << " r" << key.Flag() << " "
        << Hex((*it).second) << " routes:";
    // The routes come from the database's lookup by waypoint, not from the route items, so a dump
    // also shows whether that lookup was kept in step with the route table written below.
    for (auto const& route : db.rte_find(key)) out << Narrow(route.Name().Str()) << ",";
    out << "\n";
  }
  // The two key flags are written apart from the item because Hex covers only the item's own
  // bytes.
  for (auto it = db.rte_begin(); it != db.rte_end(); ++it) {
    out << "R " << Narrow((*it).first.Name().Str()) << " a" << (*it).first.AutoNamed() << " r"
        << (*it).first.ReadOnly() << " " << Hex((*it).second) << "\n";
  }
  for (auto it = db.trk_begin(); it != db.trk_end(); ++it) {
    out << "T " << Narrow((*it).first.Name().Str()) << " r" << (*it).first.Flag()
        << " " << Hex((*it).second) << "\n";
  }
  for (auto it = db.kovl_begin(); it != db.kovl_end(); ++it) {
    // The folder path needs a document's text encoding to be written; the fields instead.
    KmlOverlayDataCheck(out, (*it).first, (*it).second);
    out << " ground:";
    gdb::GroundOverlays_t grounds;
    // Fills grounds with the ground overlays that belong to this overlay, as pairs of id and item.
    db.GovlsFromKovl((*it).second, grounds);
    for (auto const& ground : grounds) {
      // An unknown draw order is written as -1, since Value() is read only after IsKnown() has
      // said yes.
      out << ground.first.Str() << "=" << Narrow(ground.second.FilePath()) << "/"
          << (ground.second.DrawOrder().IsKnown() ? ground.second.DrawOrder().Value() : -1) << " owners:";
      // The lookup in the other direction: the overlays that refer to this ground overlay. One
      // shared by two overlays appears under both, each time with both owners.
      for (auto const& owner : db.kovl_find(ground.first)) out << Narrow(owner.Name().Str()) << ",";
    }
    out << "\n";
  }
  for (auto it = db.jovl_begin(); it != db.jovl_end(); ++it) {
    out << "J " << Narrow((*it).first.Name().Str()) << " " << Hex((*it).second) << "\n";
  }
  for (auto const& visit : db.Visits()) out << "V " << visit.first << " " << Hex(visit.second) << "\n";
  // The vehicle table holds pointers, so the object is dereferenced and its stream bytes are
  // written, not an address that would differ from run to run.
  for (auto const& vehicle : db.Vehicles()) out << "C " << vehicle.first << " " << Hex(*vehicle.second) << "\n";
  for (auto const& map : db.Maps()) out << "M " << Hex(map) << "\n";
  out << "L " << Hex(db.Volume()) << "\n";
  // Route0() is null when there is no such record, and then no line is written, so its presence
  // alone makes two dumps differ.
  if (db.Route0() != nullptr) out << "0 " << Narrow(db.Route0()->RouteId().Name().Str()) << "\n";
  return out.str();
}

// The type matters for what is stored but not for finding it: the visit tests insert "GC77" with
// type 17 and find it through this helper's default type 0.
inline gdb::WaypointId_t WptKey(std::wstring const& name, int type = 0) {
  return gdb::WaypointId_t(gdb::Name_t(name), gdb::WaypointType_t(gdb::WaypointType_t::Type_t(type)));
}

// Gives each step its own place, moving both coordinates: step 0 is (100000, 200000) and step 3 is
// (115000, 209000). The numbers go to the constructor as they are, without a conversion from
// degrees.
inline geo::Position_t At(int step) { return geo::Position_t(100000 + step * 5000, 200000 + step * 3000); }

inline gdb::Waypoint_t Wpt(int step, std::wstring const& description = L"") {
  gdb::Waypoint_t waypoint(At(step));
  if (!description.empty()) waypoint.Description(description);
  return waypoint;
}

// A route through the named waypoints (which the database must hold).
inline gdb::Route_t RouteThrough(gdb::Database_t const& db, std::vector<std::wstring> const& names) {
  gdb::Route_t route;
  for (auto const& name : names) {
    auto found = db.wpt_find(WptKey(name));
    // The key is taken from the stored entry and not from WptKey(name), so the route gets the
    // stored type and spelling even where the lookup key had others.
    gdb::WaypointId_t const key = (*found).first;
    geo::Position_t const at = (*found).second.Position();
    // Both paths begin and end at the waypoint itself, so they add no detour to the route.
    route.push_back(gdb::RouteWaypoint_t(key, gdb::Path_t(at, at)), gdb::Path_t(at, at), true);
  }
  return route;
}

inline gdb::RouteId_t RteKey(std::wstring const& name) { return gdb::RouteId_t(gdb::Name_t(name)); }

inline gdb::TrackId_t TrkKey(std::wstring const& name) {
  return gdb::TrackId_t(gdb::Name_t(name), gdb::TrackType_t::Type_t(0));
}

// A route-0 record naming the route.
inline gdb::Route0_t Route0From(gdb::RouteId_t const& key) {
  // The record is made by way of its stream form: the key's bytes and one zero byte are laid out
  // as input, and Route0_t::Read parses them. Writer and reader must be given the same number,
  // here 188.
  Bytes bytes = Written(key, 188);
  bytes.push_back(0);
  Reader_t reader(bytes, 188);
  gdb::Route0_t record;
  record.Read(reader.In());
  return record;
}

// Waypoint positions answered by a real database through DatabaseWaypointPosition_t, with
// the same Add() as the in-memory stand-in of the route tests.
class DatabasePositions_t : public gdb::RoutePointPositionIntf_t {
 public:
  void Add(std::wstring const& name, geo::Position_t const& position) {
    // Positions are stored as ordinary waypoints, so Position() below is answered from the
    // waypoint table.
    mDb.wpt_insert(gdb::WaypointId_t(gdb::Name_t(name)), gdb::Waypoint_t(position));
  }
  geo::Position_t Position(gdb::WaypointId_t const& id) const override { return mPositions.Position(id); }

 private:
  // Must stay declared before mPositions, which is built from it; members are initialised in the
  // order of their declaration.
  gdb::Database_t mDb{gdb::Name_t(L"Waypoint"), 10};
  gdb::DatabaseWaypointPosition_t mPositions{mDb};
};

}  // namespace gdbtest
