// The tables of a geodata database and the implementation objects of its iterators. Only
// the database's own sources include this header: it pulls in every item type and the
// spatial map template.
#pragma once

#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "GDB_Broadcaster.h"
#include "GDB_Database.h"
#include "GDB_Extensions.h"
#include "GDB_GeocacheVisit.h"
#include "GDB_JnxOverlayData.h"
#include "GDB_JnxOverlayDataId.h"
#include "GDB_JnxTile.h"
#include "GDB_JnxTileId.h"
#include "GDB_KeptSegmentFiles.h"
#include "GDB_KmlGroundOverlay.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_Map.h"
#include "GDB_Name.h"
#include "GDB_Route.h"
#include "GDB_Route0.h"
#include "GDB_RouteId.h"
#include "GDB_SpatialIndexBoxes.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_Vehicle.h"
#include "GDB_Volume.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GDB_WaypointStack.h"
#include "GDB_WaypointType.h"
#include "GEO_SpatialMap.h"
#include "GLO_Optional.h"

namespace gdb {

// The source position that the database's errors carry.
inline constexpr char gcDatabaseSource[] = "libs/GDB/impl/GDB_Database";

using WaypointTable_t = geo::SpatialMap_t<WaypointId_t, Waypoint_t, WaypointProximityBoundingBoxFunctor_t>;
using StackTable_t = geo::SpatialMap_t<std::uint32_t, WaypointStack_t, BoundingBoxAccessorFunctor_t<WaypointStack_t>>;
using RouteTable_t = geo::SpatialMap_t<RouteId_t, Route_t, BoundingBoxAccessorFunctor_t<Route_t>>;
using TrackTable_t = geo::SpatialMap_t<TrackId_t, Track_t, BoundingBoxAccessorFunctor_t<Track_t>>;
using KmlOverlayTable_t =
    geo::SpatialMap_t<KmlOverlayDataId_t, KmlOverlayData_t, BoundingBoxAccessorFunctor_t<KmlOverlayData_t>>;
using JnxOverlayTable_t =
    geo::SpatialMap_t<JnxOverlayDataId_t, JnxOverlayData_t, BoundingBoxAccessorFunctor_t<JnxOverlayData_t>>;

// The side files that the stored tracks and waypoints name (track points, thumbnails,
// geocache logs), each by its GUID with the number of stored items naming it. A side
// file belongs to one stored item: an item that would share one is stored as a copy
// detached from it (Duplicate), so that editing, saving or erasing one item never
// deletes the file of another; and a file that a stored item names is never deleted.
class SideFileNames_t {
 public:
  void Add(Track_t const& track);
  void Remove(Track_t const& track);
  void Add(Waypoint_t const& waypoint);
  void Remove(Waypoint_t const& waypoint);
  void ClearTracks() { mSegments.clear(); }
  void ClearWaypoints() {
    mThumbnails.clear();
    mLogs.clear();
  }
  // A save gave a stored track's points a file under another name.
  void SegmentsRenamed(std::string const& before, std::string const& after);

  // Whether a stored item other than `replaced` (null: none) names a side file that the
  // item names.
  bool Shares(Track_t const& track, Track_t const* replaced) const;
  bool Shares(Waypoint_t const& waypoint, Waypoint_t const* replaced) const;

  bool NamesSegments(std::string const& guid) const { return Holders(mSegments, guid) != 0; }
  bool NamesThumbnail(std::string const& guid) const { return Holders(mThumbnails, guid) != 0; }
  bool NamesLogs(std::string const& guid) const { return Holders(mLogs, guid) != 0; }

 private:
  using Counts_t = std::unordered_map<std::string, std::uint32_t>;
  static std::uint32_t Holders(Counts_t const& counts, std::string const& guid);
  static void Add(Counts_t& counts, std::string const& guid);
  static void Remove(Counts_t& counts, std::string const& guid);

  Counts_t mSegments;
  Counts_t mThumbnails;
  Counts_t mLogs;
};

// The item itself when no stored item other than `replaced` (null: none) shares a side
// file with it; otherwise a copy of it, kept in `copy`, detached from its side files.
template <class Item>
Item const& WithOwnSideFiles(SideFileNames_t const& names, Item const& item, Item const* replaced,
                             std::optional<Item>& copy) {
  if (!names.Shares(item, replaced)) return item;
  copy.emplace(item);
  copy->Duplicate();
  return *copy;
}

// The members of the database, in their order of declaration.
class DatabaseTables_t {
 public:
  explicit DatabaseTables_t(Name_t const& name, unsigned int waypointNameLength)
      : databaseName(name), waypointNameLength(waypointNameLength) {}
  // The copy of a database: see Database_t's copy constructor.
  explicit DatabaseTables_t(DatabaseTables_t const& other);

  WaypointTable_t waypoints;
  StackTable_t stacks;
  RouteTable_t routes;
  TrackTable_t tracks;
  KmlOverlayTable_t kmlOverlays;
  JnxOverlayTable_t jnxOverlays;
  GroundOverlays_t groundOverlays;
  JnxTiles_t jnxTiles;
  GeocacheVisits_t visits;
  Vehicles_t vehicles;
  std::vector<Route0_t> route0;
  std::set<Map_t> maps;
  std::vector<Volume_t> volumes;
  Extensions_t extensions;
  std::map<WaypointId_t, std::uint32_t> waypointToStack;
  std::multimap<WaypointId_t, RouteId_t> waypointToRoute;
  std::multimap<KmlGroundOverlayId_t, KmlOverlayDataId_t> groundOverlayToOverlay;
  std::multimap<JnxTileId_t, JnxOverlayDataId_t> tileToOverlay;
  TableChanges_t changedTables;
  Broadcaster_t broadcaster;
  // A save renames the side files of changed tracks through the constant write.
  mutable SideFileNames_t sideFileNames;
  // The undo actions keep their records' side files here, and the waypoint updates list
  // the files their stored waypoints stopped naming; a save releases and deletes them.
  // Not copied: the actions of the original refer to the original.
  std::shared_ptr<KeptSegmentFiles_t> keptSegmentFiles = std::make_shared<KeptSegmentFiles_t>();
  // The key counters change in constant lookups that hand out fresh keys.
  mutable std::uint32_t nextWaypointNumber = 1;
  mutable std::uint32_t nextRouteNumber = 1;
  mutable std::uint32_t nextTrackNumber = 1;
  mutable std::uint32_t nextKmlOverlayNumber = 1;
  mutable std::uint32_t nextJnxOverlayNumber = 1;
  Name_t databaseName;
  // Changed for the duration of one key generation by the route-node naming.
  mutable unsigned int waypointNameLength;
  glo::Optional_t<geo::Semicircle_t> builtStackDistance;
  WaypointTypes_t stackedWaypointTypes;
  std::multimap<geo::Semicircle_t, WaypointId_t> queuedStackChecks;
};

// The implementation object of an iterator: the position in the table's map and the
// reference pair, built on first use and dropped when the position moves.
template <class Map>
class IteratorImplBase_t {
 public:
  using Key_t = typename Map::key_type;
  using Item_t = typename Map::mapped_type;
  using Position_t = typename Map::const_iterator;

  explicit IteratorImplBase_t(Position_t position) : mPosition(position) {}

  Position_t Position() const { return mPosition; }
  void Position(Position_t position) {
    mPosition = position;
    mPair.reset();
  }
  reference_pair<Key_t, Item_t> const& Pair() {
    if (!mPair) mPair.emplace(reference_pair<Key_t, Item_t>{mPosition->first, mPosition->second});
    return *mPair;
  }

 private:
  Position_t mPosition;
  std::optional<reference_pair<Key_t, Item_t>> mPair;
};

class WptIteratorImpl_t : public IteratorImplBase_t<WaypointTable_t::Map_t> {
  using IteratorImplBase_t::IteratorImplBase_t;
};
class RteIteratorImpl_t : public IteratorImplBase_t<RouteTable_t::Map_t> {
  using IteratorImplBase_t::IteratorImplBase_t;
};
class TrkIteratorImpl_t : public IteratorImplBase_t<TrackTable_t::Map_t> {
  using IteratorImplBase_t::IteratorImplBase_t;
};
class KovlIteratorImpl_t : public IteratorImplBase_t<KmlOverlayTable_t::Map_t> {
  using IteratorImplBase_t::IteratorImplBase_t;
};
class JovlIteratorImpl_t : public IteratorImplBase_t<JnxOverlayTable_t::Map_t> {
  using IteratorImplBase_t::IteratorImplBase_t;
};

// The iterator handle over a table position.
template <class Iterator, class Table>
Iterator MakeIterator(typename Table::const_iterator position) {
  using Impl = std::remove_pointer_t<decltype(std::declval<Iterator>().Implementation())>;
  return Iterator(new std::remove_const_t<Impl>(position));
}

// The table position of an iterator.
template <class Iterator>
auto PositionOf(Iterator const& iterator) {
  return iterator.Implementation()->Position();
}

// Delivers the notifications of an erase, then records its undo action. The erase has
// been made when the observers hear of it: one that fails must not take the undo action
// with it, or the erased item could never be brought back.
template <class Notify, class RecordUndo>
void NotifyThenRecord(Notify notify, RecordUndo recordUndo) {
  try {
    notify();
  } catch (...) {
    recordUndo();
    throw;
  }
  recordUndo();
}

}  // namespace gdb
