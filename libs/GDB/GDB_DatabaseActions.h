// The undo actions of the geodata database. While a journal is attached, every change of
// a table records one of these; its Undo() reverses that change by calling the ordinary
// public operation of the database, which in turn records its own reversing action into
// whatever journal the database records into at that moment and notifies as usual.
//
// Keys and items are copies taken before the change. The erase actions delete the files
// of their items when they are discarded from a cleared journal (the erase can then no
// longer be undone), sparing files that an item still in the database uses. The track
// actions that keep a track record, and the waypoint update, also keep the record's side
// files from being deleted by a save (see KeptSegmentFiles_t).
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "GDB_GeocacheVisit.h"
#include "GDB_JnxOverlayData.h"
#include "GDB_KeptSegmentFiles.h"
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
#include "GLO_SmartPtr.h"
#include "JNL_Action.h"

namespace gdb {

class Database_t;

// The clone of an action is a copy bound to the same database.
template <class Derived>
class DatabaseAction_t : public journal::Action_t {
 public:
  explicit DatabaseAction_t(Database_t& database) : mDatabase(database) {}
  std::unique_ptr<journal::Action_t> Clone() const override {
    return std::make_unique<Derived>(static_cast<Derived const&>(*this));
  }
  Database_t& Database() const { return mDatabase; }

 private:
  Database_t& mDatabase;
};

// An action holding a key.
template <class Derived, class Key>
class KeyAction_t : public DatabaseAction_t<Derived> {
 public:
  KeyAction_t(Database_t& database, Key const& key) : DatabaseAction_t<Derived>(database), mKey(key) {}
  Key const& StoredKey() const { return mKey; }

 private:
  Key mKey;
};

// An action holding a key and an item.
template <class Derived, class Key, class Item>
class KeyItemAction_t : public DatabaseAction_t<Derived> {
 public:
  KeyItemAction_t(Database_t& database, Key const& key, Item const& item)
      : DatabaseAction_t<Derived>(database), mKey(key), mItem(item) {}
  Key const& StoredKey() const { return mKey; }
  Item const& StoredItem() const { return mItem; }

 private:
  Key mKey;
  Item mItem;
};

// An action holding the old and the new key of a key change.
template <class Derived, class Key>
class ChangeKeyAction_t : public DatabaseAction_t<Derived> {
 public:
  ChangeKeyAction_t(Database_t& database, Key const& oldKey, Key const& newKey)
      : DatabaseAction_t<Derived>(database), mOldKey(oldKey), mNewKey(newKey) {}
  Key const& OldKey() const { return mOldKey; }
  Key const& NewKey() const { return mNewKey; }

 private:
  Key mOldKey;
  Key mNewKey;
};

#define GDB_DATABASE_ACTION(Name, Base, ...)    \
  class Name : public Base<Name, __VA_ARGS__> { \
   public:                                      \
    using Base::Base;                           \
    void Undo() const override;                 \
  }

// Holds the name of a kept record's side file in the database's kept files for as long
// as the action (or a clone of it) lives; the name is the one the record had when it was
// kept. The kept files outlive the database if need be.
class SegmentsFileHold_t {
 public:
  SegmentsFileHold_t(Database_t const& database, Track_t const& track);
  SegmentsFileHold_t(Database_t const& database, std::wstring const& path);
  SegmentsFileHold_t(SegmentsFileHold_t const& other);
  SegmentsFileHold_t& operator=(SegmentsFileHold_t const&) = delete;
  ~SegmentsFileHold_t();
  std::wstring const& Path() const { return mPath; }
  KeptSegmentFiles_t& Files() const { return *mFiles; }

 private:
  std::shared_ptr<KeptSegmentFiles_t> mFiles;
  std::wstring mPath;
};

// Waypoints. The update and the erase hold the names of their waypoint's thumbnail and
// logs files, so that no save deletes them while they can bring that waypoint back.
// Discarding an update deletes a held file that a save released and nothing else names.
// Undoing an erase inserts again; discarding it deletes the waypoint's files unless
// another photo waypoint uses the same photo, and spares a side file that a stored
// waypoint names (it stays) or another kept record names (it goes with the last of them).
GDB_DATABASE_ACTION(WptInsert_t, KeyAction_t, WaypointId_t);
class WptUpdate_t : public KeyItemAction_t<WptUpdate_t, WaypointId_t, Waypoint_t> {
 public:
  WptUpdate_t(Database_t& database, WaypointId_t const& key, Waypoint_t const& waypoint);
  void Undo() const override;
  void Cleanup() override;

 private:
  SegmentsFileHold_t mThumbnailHold;
  SegmentsFileHold_t mLogsHold;
};
class WptErase_t : public KeyItemAction_t<WptErase_t, WaypointId_t, Waypoint_t> {
 public:
  WptErase_t(Database_t& database, WaypointId_t const& key, Waypoint_t const& waypoint);
  void Undo() const override;
  void Cleanup() override;

 private:
  SegmentsFileHold_t mThumbnailHold;
  SegmentsFileHold_t mLogsHold;
};
GDB_DATABASE_ACTION(WptChangeKey_t, ChangeKeyAction_t, WaypointId_t);

// Routes; they undo through the operations without automatic naming.
GDB_DATABASE_ACTION(RteInsert_t, KeyAction_t, RouteId_t);
GDB_DATABASE_ACTION(RteUpdate_t, KeyItemAction_t, RouteId_t, Route_t);
GDB_DATABASE_ACTION(RteErase_t, KeyItemAction_t, RouteId_t, Route_t);
GDB_DATABASE_ACTION(RteChangeKey_t, ChangeKeyAction_t, RouteId_t);

// Tracks. The update and the erase hold the name of their track's points file, so that no
// save deletes it while they can bring the track back. Discarding an update deletes the
// previous points file when a save released it and nothing else names it. Discarding an
// erase deletes the track's points file unless a stored track or another kept record
// names it, and its sonar file unless another track names it.
GDB_DATABASE_ACTION(TrkInsert_t, KeyAction_t, TrackId_t);
class TrkUpdate_t : public KeyItemAction_t<TrkUpdate_t, TrackId_t, Track_t> {
 public:
  TrkUpdate_t(Database_t& database, TrackId_t const& key, Track_t const& track)
      : KeyItemAction_t(database, key, track), mHold(database, track) {}
  void Undo() const override;
  void Cleanup() override;

 private:
  SegmentsFileHold_t mHold;
};
class TrkErase_t : public KeyItemAction_t<TrkErase_t, TrackId_t, Track_t> {
 public:
  TrkErase_t(Database_t& database, TrackId_t const& key, Track_t const& track)
      : KeyItemAction_t(database, key, track), mHold(database, track) {}
  void Undo() const override;
  void Cleanup() override;

 private:
  SegmentsFileHold_t mHold;
};
GDB_DATABASE_ACTION(TrkChangeKey_t, ChangeKeyAction_t, TrackId_t);

// KML overlays. The erase keeps the overlay's ground overlays for the undo; discarding it
// deletes the images of ground overlays no overlay refers to any more and the overlay's
// folder unless another overlay of the database keeps its files there.
GDB_DATABASE_ACTION(KovlInsert_t, KeyAction_t, KmlOverlayDataId_t);
GDB_DATABASE_ACTION(KovlUpdate_t, KeyItemAction_t, KmlOverlayDataId_t, KmlOverlayData_t);
class KovlErase_t : public KeyItemAction_t<KovlErase_t, KmlOverlayDataId_t, KmlOverlayData_t> {
 public:
  KovlErase_t(Database_t& database, KmlOverlayDataId_t const& key, KmlOverlayData_t const& overlay,
              std::map<KmlGroundOverlayId_t, KmlGroundOverlay_t> const& groundOverlays)
      : KeyItemAction_t(database, key, overlay), mGroundOverlays(groundOverlays) {}
  void Undo() const override;
  void Cleanup() override;
  std::map<KmlGroundOverlayId_t, KmlGroundOverlay_t> const& GroundOverlays() const { return mGroundOverlays; }

 private:
  std::map<KmlGroundOverlayId_t, KmlGroundOverlay_t> mGroundOverlays;
};
GDB_DATABASE_ACTION(KovlChangeKey_t, ChangeKeyAction_t, KmlOverlayDataId_t);

// Raster-tile overlays. Discarding an erase deletes the raster-tile file unless another
// overlay names it.
GDB_DATABASE_ACTION(JovlInsert_t, KeyAction_t, JnxOverlayDataId_t);
GDB_DATABASE_ACTION(JovlUpdate_t, KeyItemAction_t, JnxOverlayDataId_t, JnxOverlayData_t);
class JovlErase_t : public KeyItemAction_t<JovlErase_t, JnxOverlayDataId_t, JnxOverlayData_t> {
 public:
  using KeyItemAction_t::KeyItemAction_t;
  void Undo() const override;
  void Cleanup() override;
};
GDB_DATABASE_ACTION(JovlChangeKey_t, ChangeKeyAction_t, JnxOverlayDataId_t);

// The route-0 record; the database holds at most one, so the insert needs no key.
class Rt0Insert_t : public DatabaseAction_t<Rt0Insert_t> {
 public:
  using DatabaseAction_t::DatabaseAction_t;
  void Undo() const override;
};
class Rt0Update_t : public DatabaseAction_t<Rt0Update_t> {
 public:
  Rt0Update_t(Database_t& database, Route0_t const& record) : DatabaseAction_t(database), mRecord(record) {}
  void Undo() const override;
  Route0_t const& Record() const { return mRecord; }

 private:
  Route0_t mRecord;
};
class Rt0Erase_t : public DatabaseAction_t<Rt0Erase_t> {
 public:
  Rt0Erase_t(Database_t& database, Route0_t const& record) : DatabaseAction_t(database), mRecord(record) {}
  void Undo() const override;
  Route0_t const& Record() const { return mRecord; }

 private:
  Route0_t mRecord;
};

// Geocache visits.
GDB_DATABASE_ACTION(GeocacheVisitInsert_t, KeyAction_t, std::int64_t);
GDB_DATABASE_ACTION(GeocacheVisitUpdate_t, KeyItemAction_t, std::int64_t, GeocacheVisit_t);
GDB_DATABASE_ACTION(GeocacheVisitErase_t, KeyItemAction_t, std::int64_t, GeocacheVisit_t);

// Vehicles. The update and erase hold a private copy of the vehicle, which their clones
// share.
GDB_DATABASE_ACTION(VehicleInsert_t, KeyAction_t, std::int64_t);
GDB_DATABASE_ACTION(VehicleUpdate_t, KeyItemAction_t, std::int64_t, glo::SmartPtr_t<VehicleIntf_t>);
GDB_DATABASE_ACTION(VehicleErase_t, KeyItemAction_t, std::int64_t, glo::SmartPtr_t<VehicleIntf_t>);

// Map records and the volume.
class MapInsert_t : public DatabaseAction_t<MapInsert_t> {
 public:
  MapInsert_t(Database_t& database, Map_t const& map) : DatabaseAction_t(database), mMap(map) {}
  void Undo() const override;

 private:
  Map_t mMap;
};
class MapErase_t : public DatabaseAction_t<MapErase_t> {
 public:
  MapErase_t(Database_t& database, Map_t const& map) : DatabaseAction_t(database), mMap(map) {}
  void Undo() const override;

 private:
  Map_t mMap;
};
class VolUpdate_t : public DatabaseAction_t<VolUpdate_t> {
 public:
  VolUpdate_t(Database_t& database, Volume_t const& volume) : DatabaseAction_t(database), mVolume(volume) {}
  void Undo() const override;

 private:
  Volume_t mVolume;
};

#undef GDB_DATABASE_ACTION

}  // namespace gdb
