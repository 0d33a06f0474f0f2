// The geodata database: the one store of waypoints, routes, tracks, KML and raster-tile
// overlays, geocache visits, vehicles, map records and the map volume of one data set.
//
// Every item kind has its own keyed table; waypoints, waypoint stacks, routes, tracks and
// both overlay kinds are also spatially indexed. Side tables link waypoints to the routes
// that use them, ground overlays to their KML overlay and raster tiles to their raster-tile
// overlay. Every change follows one order: bad input is rejected before anything changes,
// StartTransaction() opens or continues the transaction, the table's bit is set in the
// changed-tables set, the undo action is recorded when a journal is attached, the table
// changes and the observers are notified. The caller closes a batch of changes with one
// transaction_complete().
//
// The tables live in an implementation object, so this header stays light: it names the
// item types without defining them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "GDB_Observer.h"
#include "GDB_TransactionMarkers.h"
#include "GEO_Semicircle.h"
#include "GLO_Optional.h"
#include "GLO_SmartPtr.h"
#include "JNL_Database.h"

namespace doc {
class Input_t;
class Output_t;
}

namespace geo {
class Box_t;
struct Circle_t;
}

namespace gdb {

class Broadcaster_t;
class Extensions_t;
class FilterIntf_t;
class WaypointStack_t;
class GeocacheVisit_t;
class JnxTile_t;
class JnxTileId_t;
class Name_t;
class WaypointType_t;
class DatabaseTables_t;
class KeptSegmentFiles_t;

// The key and item of the current entry of a database iterator.
template <class Key, class Item>
struct reference_pair {
  Key const& first;
  Item const& second;
};

class WptIteratorImpl_t;
class RteIteratorImpl_t;
class TrkIteratorImpl_t;
class KovlIteratorImpl_t;
class JovlIteratorImpl_t;

// A handle over a position in one of the keyed tables. It owns an implementation object
// that holds the position and the reference pair built on the first dereference, kept
// until the position moves. It stays valid while its entry stays in the table.
template <class Key, class Item, class Impl>
class DatabaseIterator_t {
 public:
  using Pair_t = reference_pair<Key, Item>;

  // Without an implementation object: assign before any other use.
  DatabaseIterator_t() = default;
  // Takes ownership.
  explicit DatabaseIterator_t(Impl* impl) : mImpl(impl) {}
  // A new implementation object at the same position, without the cached pair.
  DatabaseIterator_t(DatabaseIterator_t const& other);
  DatabaseIterator_t& operator=(DatabaseIterator_t const& other);
  ~DatabaseIterator_t();

  Pair_t const& operator*() const;
  Pair_t const* operator->() const { return &**this; }
  DatabaseIterator_t& operator++();
  DatabaseIterator_t& operator--();
  DatabaseIterator_t operator++(int)
    requires std::is_same_v<Impl, RteIteratorImpl_t>
  {
    DatabaseIterator_t old(*this);
    ++*this;
    return old;
  }

  // Both at the same map node.
  bool Equals(DatabaseIterator_t const& other) const;
  bool operator==(DatabaseIterator_t const& other) const { return Equals(other); }

  Impl const* Implementation() const { return mImpl; }

 private:
  Impl* mImpl = nullptr;
};

using wpt_iterator = DatabaseIterator_t<WaypointId_t, Waypoint_t, WptIteratorImpl_t>;
using rte_iterator = DatabaseIterator_t<RouteId_t, Route_t, RteIteratorImpl_t>;
using trk_iterator = DatabaseIterator_t<TrackId_t, Track_t, TrkIteratorImpl_t>;
using kovl_iterator = DatabaseIterator_t<KmlOverlayDataId_t, KmlOverlayData_t, KovlIteratorImpl_t>;
using jovl_iterator = DatabaseIterator_t<JnxOverlayDataId_t, JnxOverlayData_t, JovlIteratorImpl_t>;

// Orders waypoint types by number.
struct WaypointTypeLess_t {
  bool operator()(WaypointType_t const& a, WaypointType_t const& b) const;
};
using WaypointTypes_t = std::set<WaypointType_t, WaypointTypeLess_t>;

// The shortest waypoint name length a database accepts.
inline constexpr unsigned int gcMinWaypointNameLength = 3;

using GeocacheVisits_t = std::map<std::int64_t, GeocacheVisit_t>;
using Vehicles_t = std::map<std::int64_t, glo::SmartPtr_t<VehicleIntf_t>>;
using GroundOverlays_t = std::map<KmlGroundOverlayId_t, KmlGroundOverlay_t>;
using JnxTiles_t = std::map<JnxTileId_t, JnxTile_t>;

class Database_t : public journal::Database_t, public glo::RefCounter_t, public RecordingDatabaseIntf_t {
  // The importer of older record files fills the tables directly, without notifications.
  friend class Import100to143_t;

 public:
  using DatabaseList_t = std::vector<Database_t const*>;

  // An empty database with one volume (empty label, automatic label on) and the stacked
  // waypoint types 14 and 16. A waypoint name length below 3 is a failed assertion.
  Database_t(Name_t const& name, unsigned int waypointNameLength);
  // Copies the tables, their side tables, the name, the name length and the stacked
  // types; not the journals, observers, changed tables, key counters or stacks.
  Database_t(Database_t const& other);
  Database_t& operator=(Database_t const&) = delete;
  // Announces nothing and records nothing: observers detach before.
  ~Database_t() override;

  // ---- Transactions and notifications ---------------------------------------------------
  Broadcaster_t& Broadcaster() const;
  // Delivers start_transaction; when recording into a journal that is empty or ends with
  // a completed transaction, appends an opening marker.
  void StartTransaction();
  // Delivers transaction_complete with the changed tables, appends a completing marker to
  // an open transaction of the recording journal and clears the bits.
  void transaction_complete() override;
  // Sets the table's bit; 12 or more throws std::out_of_range and changes nothing.
  void TableChanges(tables table);
  TableChanges_t const& ChangedTables() const;

  // ---- Clearing ---------------------------------------------------------------------------
  // The clears below record no undo actions for what they remove.
  void clear();
  void ClearRoutesAndWaypoints();
  void trk_clear();
  void kovl_clear();
  void jovl_clear();
  void visit_clear();
  void stk_clear();
  void rte_clear();
  void rt0_clear();
  void vehicle_clear();
  void map_clear();
  void vol_clear();
  // Empties the item tables without transaction, notification (but vol_clear's) or undo
  // action, then empties the recording journal.
  void fast_clear();
  // With a recording journal: deletes the disk files of every overlay and waypoint.
  void Cleanup();

  // ---- Iteration and lookup ---------------------------------------------------------------
  wpt_iterator wpt_begin() const;
  wpt_iterator wpt_end() const;
  rte_iterator rte_begin() const;
  rte_iterator rte_end() const;
  trk_iterator trk_begin() const;
  trk_iterator trk_end() const;
  kovl_iterator kovl_begin() const;
  kovl_iterator kovl_end() const;
  jovl_iterator jovl_begin() const;
  jovl_iterator jovl_end() const;
  wpt_iterator wpt_find(WaypointId_t const& key) const;
  rte_iterator rte_find(RouteId_t const& key) const;
  trk_iterator trk_find(TrackId_t const& key) const;
  kovl_iterator kovl_find(KmlOverlayDataId_t const& key) const;
  jovl_iterator jovl_find(JnxOverlayDataId_t const& key) const;
  // The owners of a ground overlay or of a raster tile.
  std::set<KmlOverlayDataId_t> kovl_find(KmlGroundOverlayId_t const& key) const;
  std::set<JnxOverlayDataId_t> jovl_find(JnxTileId_t const& key) const;
  // The routes whose via points name the waypoint.
  std::set<RouteId_t> rte_find(WaypointId_t const& waypoint) const;
  // No map record, route, waypoint, track or overlay.
  bool empty() const;

  // The tables without iterators of their own, read only.
  GeocacheVisits_t const& Visits() const;
  Vehicles_t const& Vehicles() const;
  std::set<Map_t> const& Maps() const;
  Volume_t const& Volume() const;
  // The route-0 record, or null.
  Route0_t const* Route0() const;
  Extensions_t const& Extensions() const;
  Extensions_t& Extensions();
  Name_t const& DatabaseName() const;
  unsigned int WaypointNameLength() const;
  WaypointTypes_t const& StackedWaypointTypes() const;
  // The ground overlays of a KML overlay and the tiles of a raster-tile overlay; a key
  // missing from its table throws KeyNotFound_t.
  void GovlsFromKovl(KmlOverlayData_t const& overlay, GroundOverlays_t& groundOverlays) const;
  void JdtsFromJovl(JnxOverlayData_t const& overlay, JnxTiles_t& tiles) const;

  // ---- Keys -------------------------------------------------------------------------------
  // The database name's first (name length - 3) characters and the next waypoint number
  // with at least three digits; the number advances on every try until a free name.
  void wpt_new_key(WaypointId_t& key) const;
  // wpt_new_key with the name length set to `length` for that one call (at least 3).
  void wpt_new_autoroutenode_key(unsigned int length, WaypointId_t& key) const;
  virtual void wpt_unique_key(WaypointId_t& key) const;
  static void GloballyUniqueWptKey(WaypointId_t& key, DatabaseList_t const& databases);
  void rte_new_key(RouteId_t& key) const;
  void rte_unique_key(RouteId_t& key) const;
  static void GloballyUniqueRteKey(RouteId_t& key, DatabaseList_t const& databases);
  void trk_new_key(TrackId_t& key) const;
  void trk_unique_key(TrackId_t& key) const;
  TrackId_t trk_unique_key(std::wstring const& text) const;
  static void GloballyUniqueTrkKey(TrackId_t& key, DatabaseList_t const& databases);
  void kovl_new_key(KmlOverlayDataId_t& key) const;
  virtual void kovl_unique_key(KmlOverlayDataId_t& key) const;
  static void GloballyUniqueKovlKey(KmlOverlayDataId_t& key, DatabaseList_t const& databases);
  void jovl_new_key(JnxOverlayDataId_t& key) const;
  virtual void jovl_unique_key(JnxOverlayDataId_t& key) const;
  static void GloballyUniqueJovlKey(JnxOverlayDataId_t& key, DatabaseList_t const& databases);
  std::int64_t visit_new_key() const;

  // ---- Read-only marks and route names ----------------------------------------------------
  void SetReadOnly();
  void ClearReadOnly();
  RouteId_t MakeAutoName(Route_t const& route, RouteId_t const* present) const;
  static RouteId_t MakeGloballyUniqueAutoName(Route_t const& route, DatabaseList_t databases,
                                              RouteId_t const* present);
  void InsertIntoWptToRouteTable(WaypointId_t const& waypoint, RouteId_t const& route);

  // ---- Waypoints --------------------------------------------------------------------------
  virtual wpt_iterator wpt_insert(WaypointId_t const& key, Waypoint_t const& waypoint);
  // Stamps the waypoint's times first.
  wpt_iterator wpt_insert_new(WaypointId_t const& key, Waypoint_t& waypoint);
  virtual wpt_iterator wpt_update(WaypointId_t const& key, Waypoint_t const& waypoint, bool recordUndo);
  virtual std::size_t wpt_erase(WaypointId_t const& key);
  // Renames the waypoint and the route points that name it.
  virtual void wpt_change_key(WaypointId_t oldKey, WaypointId_t const& newKey);
  void wpt_change_key_noAutoname(WaypointId_t oldKey, WaypointId_t const& newKey);
  void wpt_change_key_helper(WaypointId_t const& oldKey, WaypointId_t const& newKey, bool updateRoutes);
  void UpdateRouteWaypointName(WaypointId_t oldKey, WaypointId_t const& newKey);
  void RemoveWptFromRtes(wpt_iterator& position);
  std::size_t PerformWaypointErase(WaypointId_t const& key);
  bool GeoTaggedPhotoIsUsed(std::wstring const& path) const;
  // Whether a stored waypoint names the thumbnail side file, or the geocache logs side
  // file, of that GUID (an empty GUID names none). A stored item never shares one: an
  // item inserted, updated or read with a side file that another names is stored as a
  // copy detached from it.
  bool ThumbnailFileIsUsed(std::string const& guid) const;
  bool LogsFileIsUsed(std::string const& guid) const;
  // Erases every writable waypoint that no route uses, in key order.
  void ClearNonRouteWaypoints();

  // Area finds. By box: the waypoints whose position lies in the box. By proximity: the
  // waypoints with a proximity distance whose proximity circle meets the box. By circle:
  // the waypoints strictly inside the circle and, with an inner circle, not strictly
  // inside that one; an inner radius above the outer one throws base::except::OutOfRange_t.
  std::set<WaypointId_t> wpt_find(geo::Box_t const& box, FilterIntf_t const& filter) const;
  std::set<WaypointId_t> wpt_findprox(geo::Box_t const& box, FilterIntf_t const& filter) const;
  std::set<WaypointId_t> wpt_find(geo::Circle_t const& circle, glo::Optional_t<geo::Circle_t> const& inner,
                                  FilterIntf_t const& filter) const;
  // The waypoints indexed in the box; when there are more than `limit`, only those the
  // index's structure keeps at the minimum distance, and `thinned` becomes true (it is
  // never set to false).
  std::set<WaypointId_t> wpt_find_distfiltered(geo::Box_t const& box, geo::Semicircle_t minDistance,
                                               unsigned int limit, bool& thinned) const;
  // As above over the waypoints in the box that the filter accepts; when thinned, the
  // result starts with up to preferredLimit + 1 of the preferred keys found, and the
  // thinning runs over the user-type waypoints indexed in the box.
  std::set<WaypointId_t> wpt_find_distfiltered(geo::Box_t const& box, geo::Semicircle_t minDistance,
                                               unsigned int limit, std::set<WaypointId_t> const& preferred,
                                               unsigned int preferredLimit, bool& thinned,
                                               FilterIntf_t const& filter) const;
  // The user-type and type-13 waypoints in the circle whose name, description, links or
  // geocache texts contain the text (case-insensitive); all of them for an empty text.
  std::set<WaypointId_t> wpt_search_for(std::wstring const& text, geo::Circle_t const& circle,
                                        glo::Optional_t<geo::Circle_t> const& inner) const;
  std::set<WaypointId_t> WaypointsOfType(int type) const;
  // Some waypoint has type 14 (made from a geotagged photo).
  bool HasGeoTaggedPhotos() const;
  // Some via point of the route names a stored waypoint of a user type.
  bool RouteContainsUserWaypoints(RouteId_t const& key) const;

  // ---- Waypoint stacks (derived data: neither journaled, announced nor stored) -------------
  // Builds the stacks for the distance, or switches to the stacks already built for it.
  void WptStackDist(geo::Semicircle_t distance);
  bool HasWptStacksForStackDist(geo::Semicircle_t distance) const;
  void UpdateWptsForBuiltStackDist(geo::Semicircle_t distance);
  std::size_t RunQueuedWptStackChecks(geo::Semicircle_t distance);
  // 0 for no stack, else the largest stack number + 1.
  unsigned int NextWptStackId() const;
  // No proximity distance and a stacked type.
  bool WptIsStackedType(WaypointId_t const& key, Waypoint_t const& waypoint) const;
  // Places the waypoint in a near stack or starts one with its free neighbours; the
  // number of its stack, unknown when it stays alone.
  glo::Optional_t<unsigned int> StackForWaypoint(wpt_iterator const& entry, geo::Semicircle_t distance);
  void CombineWptStacks(geo::Semicircle_t distance);
  void StackUnstackedWpts(geo::Semicircle_t distance);
  // Takes the waypoint out of every stack; a stack left with one member goes, and that
  // member's stack marks are cleared.
  void RemoveWaypointFromStacks(WaypointId_t const& key);
  // The stack table. A taken number on insert throws KeyExists_t, an absent one on update
  // KeyNotFound_t ("Waypoint stack does not exist.").
  WaypointStack_t const& stk_insert(std::uint32_t number, WaypointStack_t const& stack);
  WaypointStack_t const& stk_update(std::uint32_t number, WaypointStack_t const& stack);
  std::size_t stk_erase(std::uint32_t number);
  // The stored stack, or null.
  WaypointStack_t const* stk_find(std::uint32_t number) const;
  // The stacks of that distance whose box centre lies strictly inside the circle.
  std::set<std::uint32_t> stk_find(geo::Circle_t const& circle, geo::Semicircle_t distance) const;
  glo::Optional_t<geo::Semicircle_t> const& BuiltStackDistance() const;

  // ---- Routes and the route-0 record ------------------------------------------------------
  rte_iterator rte_insert(RouteId_t& key, Route_t const& route);
  rte_iterator rte_insert_noAutoname(RouteId_t const& key, Route_t const& route);
  rte_iterator rte_update(RouteId_t& key, Route_t const& route);
  rte_iterator rte_update_noAutoname(RouteId_t const& key, Route_t const& route);
  rte_iterator rte_update_helper(RouteId_t& key, Route_t const& route, bool automatic);
  void rte_change_key(RouteId_t const& oldKey, RouteId_t& newKey);
  void rte_change_key_noAutoname(RouteId_t const& oldKey, RouteId_t const& newKey);
  void rte_change_key_helper(RouteId_t const& oldKey, RouteId_t& newKey, bool automatic);
  std::size_t rte_erase(RouteId_t const& key);
  void ValidateRoute(RouteId_t const& key, Route_t const& route) const;
  rte_iterator RouteInsert(RouteId_t& key, Route_t const& route);
  rte_iterator RouteInsertNoAutoname(RouteId_t const& key, Route_t const& route);
  std::size_t RouteErase(RouteId_t const& key);
  std::size_t PerformRouteErase(RouteId_t& key, Route_t const& route, std::set<WaypointId_t>& owned);
  wpt_iterator WaypointInsert(WaypointId_t const& key, Waypoint_t const& waypoint);
  Route0_t const* rt0_insert(Route0_t const& record);
  Route0_t const* rt0_update(Route0_t const& record);
  void rt0_erase();
  void ValidateRoute0();
  // The routes that pass through the area (through one of their leg segments) and that
  // the filter accepts.
  std::set<RouteId_t> rte_find(geo::Box_t const& box, FilterIntf_t const& filter) const;
  std::set<RouteId_t> rte_find(geo::Circle_t const& circle, FilterIntf_t const& filter) const;

  // ---- Tracks -----------------------------------------------------------------------------
  trk_iterator trk_insert(TrackId_t const& key, Track_t const& track);
  // As above, taking the track's points over instead of copying them.
  trk_iterator trk_insert(TrackId_t const& key, Track_t&& track);
  trk_iterator trk_update(TrackId_t const& key, Track_t const& track);
  void trk_change_key(TrackId_t const& oldKey, TrackId_t const& newKey);
  std::size_t trk_erase(TrackId_t const& key);
  std::size_t PerformTrackErase(TrackId_t& key);
  bool SonarFileIsUsed(std::wstring const& path) const;
  // Whether a stored track names the points side file of that GUID (see
  // ThumbnailFileIsUsed).
  bool SegmentsFileIsUsed(std::string const& guid) const;
  // The points files that track records kept for undo name (shared with the undo actions
  // that keep them; a copy of the database starts with none).
  std::shared_ptr<KeptSegmentFiles_t> const& KeptSegmentFiles() const;
  // The tracks that pass through the area and that the filter accepts.
  std::set<TrackId_t> trk_find(geo::Box_t const& box, FilterIntf_t const& filter) const;
  std::set<TrackId_t> trk_find(geo::Circle_t const& circle, FilterIntf_t const& filter) const;
  // The tracks in the area (the whole world when none is given) whose name, description
  // or links contain the text (case-insensitive); all of them for an empty text.
  std::set<TrackId_t> trk_search_for(std::wstring const& text, glo::Optional_t<geo::Box_t> const& area) const;

  // ---- KML overlays and their ground overlays ---------------------------------------------
  virtual kovl_iterator kovl_insert(KmlOverlayDataId_t const& key, KmlOverlayData_t const& overlay,
                                    GroundOverlays_t const& groundOverlays);
  virtual kovl_iterator kovl_update(KmlOverlayDataId_t const& key, KmlOverlayData_t const& overlay, bool record);
  kovl_iterator kovl_update_path(KmlOverlayDataId_t const& key, std::wstring const& folder, bool transaction);
  virtual void kovl_change_key(KmlOverlayDataId_t const& oldKey, KmlOverlayDataId_t const& newKey);
  std::size_t kovl_erase(KmlOverlayDataId_t const& key);
  std::size_t PerformKovlErase(KmlOverlayDataId_t& key, KmlOverlayData_t& overlay, GroundOverlays_t& groundOverlays,
                               std::set<KmlGroundOverlayId_t>& erased);
  // The stored ground overlay, or null.
  KmlGroundOverlay_t const* govl_find(KmlGroundOverlayId_t const& key) const;
  KmlGroundOverlay_t const& govl_update(KmlGroundOverlayId_t const& key, KmlGroundOverlay_t const& groundOverlay,
                                        bool transaction);
  KmlGroundOverlay_t const& govl_update_file_path(KmlGroundOverlayId_t const& key, std::wstring const& path,
                                                  bool transaction);
  KmlGroundOverlay_t const& govl_update_image_path(KmlGroundOverlayId_t const& key, std::wstring const& path,
                                                   bool relative, bool transaction);

  // ---- Raster-tile overlays ---------------------------------------------------------------
  virtual jovl_iterator jovl_insert(JnxOverlayDataId_t const& key, JnxOverlayData_t const& overlay);
  virtual jovl_iterator jovl_update(JnxOverlayDataId_t const& key, JnxOverlayData_t const& overlay, bool record);
  jovl_iterator jovl_update_with_compact_version(JnxOverlayDataId_t const& key, JnxOverlayData_t const& overlay);
  jovl_iterator jovl_update_path(JnxOverlayDataId_t const& key, std::wstring const& path);
  virtual void jovl_change_key(JnxOverlayDataId_t const& oldKey, JnxOverlayDataId_t const& newKey);
  std::size_t jovl_erase(JnxOverlayDataId_t const& key, bool record);
  std::size_t PerformJovlErase(JnxOverlayDataId_t& key, JnxOverlayData_t& overlay, bool record);
  void RemoveJnxTiles(JnxOverlayDataId_t& key, JnxOverlayData_t& overlay, bool clearImages);
  bool JnxFileIsUsed(std::wstring const& path) const;

  // ---- Overlay inserts with a creation time, area queries and text searches ---------------
  // Stamps the overlay with the current time, then kovl_insert.
  kovl_iterator kovl_insert_new(KmlOverlayDataId_t const& key, KmlOverlayData_t& overlay,
                                GroundOverlays_t const& groundOverlays);
  // The KML overlays of which a stored ground overlay's box overlaps the area.
  std::set<KmlOverlayDataId_t> kovl_find(geo::Box_t const& box) const;
  // The raster-tile overlays whose coverage box meets the area.
  std::set<JnxOverlayDataId_t> jovl_find(geo::Box_t const& box) const;
  // The overlays in the area (the whole world when none is given) whose name, or the key
  // of one of their stored ground overlays or tiles, contains the text (case-insensitive);
  // all of them for an empty text.
  std::set<KmlOverlayDataId_t> kovl_search_for(std::wstring const& text,
                                               glo::Optional_t<geo::Box_t> const& area) const;
  std::set<JnxOverlayDataId_t> jovl_search_for(std::wstring const& text,
                                               glo::Optional_t<geo::Box_t> const& area) const;

  // ---- Geocache visits, vehicles, map records, volume ---------------------------------------
  GeocacheVisits_t::const_iterator visit_insert(std::int64_t const& key, GeocacheVisit_t const& visit);
  GeocacheVisits_t::const_iterator visit_update(std::int64_t const& key, GeocacheVisit_t const& visit);
  std::size_t visit_erase(std::int64_t const& key);
  void visit_unique_key(std::int64_t& key) const;
  // The key, raised by 1 until none of the databases holds it; an empty list is a failed
  // assertion.
  static void GloballyUniqueGeocacheVisitKey(std::int64_t& key, DatabaseList_t const& databases);
  // Visits belong to one geocache when their geocache names are identical (case counts).
  // A stored visit of the geocache and type whose time is not earlier than the visit's.
  bool newer_visit_of_same_type_exists(GeocacheVisit_t const& visit) const;
  // The first stored visit (key order) of the geocache and type that is earlier.
  GeocacheVisits_t::const_iterator visit_needs_update(GeocacheVisit_t const& visit) const;
  // The visit of the geocache with the latest time, visits of type 3 aside; of equal times
  // the smallest key.
  GeocacheVisits_t::const_iterator visit_find_latest_for_geocache(std::wstring const& geocacheName) const;
  GeocacheVisits_t::const_iterator visit_find_latest_for_geocache(WaypointId_t const& waypoint) const;
  // The visit of that type with the greatest key for the waypoint's geocache.
  GeocacheVisits_t::const_iterator visit_find_for_status(WaypointId_t const& waypoint, std::int32_t type) const;
  // A find turns the geocache waypoint's plain symbol (117) into the found one (118); any
  // other visit turns a found one back. Whether the waypoint changed.
  bool update_geocache_symbol(GeocacheVisit_t const& visit);

  // The first vehicle marked default, else the first; the end for an empty table.
  Vehicles_t::const_iterator DefaultVehicle() const;
  void vehicle_unique_key(std::int64_t& key) const;
  static void GloballyUniqueVehicleKey(std::int64_t& key, DatabaseList_t const& databases);
  Vehicles_t::const_iterator vehicle_insert(std::int64_t const& key, glo::SmartPtr_t<VehicleIntf_t> const& vehicle);
  Vehicles_t::const_iterator vehicle_update(std::int64_t const& key, glo::SmartPtr_t<VehicleIntf_t> const& vehicle);
  std::size_t vehicle_erase(std::int64_t const& key);
  // Routes planned for the vehicle move to the default vehicle (another one when that is
  // the vehicle itself), or lose their vehicle when the table is empty.
  void UpdateInvalidVehicleIdsInRoutes(std::int64_t vehicle);
  std::set<Map_t>::const_iterator map_insert(Map_t const& map);
  std::size_t map_erase(Map_t const& map);
  std::size_t PerformMapErase(Map_t const& map);
  // The number of map records per product id.
  std::map<std::uint32_t, std::size_t> map_counts() const;
  Volume_t const& vol_update(Volume_t const& volume);

  // ---- Whole-database queries ---------------------------------------------------------------
  // The box around every route, every track (statistics brought up to date first), every
  // waypoint's position, every KML overlay and every raster-tile overlay's coverage;
  // empty for a database without any of them.
  geo::Box_t Extents() const;
  // No waypoint of a user type.
  bool wpt_UserEmpty() const;
  // No waypoint with a proximity distance.
  bool prx_empty() const;

  // ---- Bulk operations --------------------------------------------------------------------
  // Erases the items named (absent ones skipped) as one change: one bulk_erase
  // notification listing everything erased (with the waypoints a route owned and the
  // ground overlays of erased overlays) and the undo actions appended to the journal
  // together. Whether anything was erased.
  bool bulk_erase(std::set<WaypointId_t> const& waypoints, std::set<RouteId_t> const& routes,
                  std::set<TrackId_t> const& tracks, std::set<KmlOverlayDataId_t> const& kmlOverlays,
                  std::set<JnxOverlayDataId_t> const& jnxOverlays);
  // Copies the items named under new keys (geocaches are not copied; routes get copies of
  // their waypoints, of user waypoints only when asked) and gives the new keys.
  void bulk_duplicate(std::set<WaypointId_t> const& waypoints, std::set<RouteId_t> const& routes,
                      std::set<TrackId_t> const& tracks, std::set<WaypointId_t>& newWaypoints,
                      std::set<RouteId_t>& newRoutes, std::set<TrackId_t>& newTracks,
                      bool duplicateUserWaypointsOfRoutes);

  // ---- Merging another database into this one -------------------------------------------
  // Each member takes over one kind of item of the source through this database's ordinary
  // operations (so every change is journaled and announced) and gives the keys whose
  // clash the caller must settle. gdb::MergeDatabase drives them.
  //
  // Source waypoint key -> the key that waypoint lives under here, unset when it is not
  // taken over.
  using WaypointRemap_t = std::map<WaypointId_t, glo::Optional_t<WaypointId_t>>;
  // Source route key -> the key the route was stored under here.
  using RouteRemap_t = std::map<RouteId_t, RouteId_t>;
  std::set<TrackId_t> merge_trks(Database_t const& source);
  std::set<WaypointId_t> merge_usr_wpts(Database_t const& source, WaypointRemap_t& remap);
  void MergeUserWaypointsInsert(wpt_iterator const& sourceEntry);
  std::set<WaypointId_t> MergeUserWaypointsConflict(Database_t const& source, wpt_iterator const& sourceEntry,
                                                    wpt_iterator& destinationEntry, WaypointRemap_t& remap);
  // The geocache symbol (found or not) from this database's latest visit of the geocache
  // named like the source key; stamps the waypoint's time.
  void geocache_merge_manage_symbol(wpt_iterator const& sourceEntry, Waypoint_t& waypoint) const;
  std::set<RouteId_t> merge_rtes(Database_t const& source, WaypointRemap_t& waypointRemap, RouteRemap_t& routeRemap);
  // Brings the waypoints the route visits over from the source and points the route's
  // via points at the keys they live under here.
  void MergeRoutePoints(Database_t const& source, Route_t& route, WaypointRemap_t& remap, bool autoNamed);
  static bool RouteWaypointChanged(WaypointRemap_t const& remap, Route_t const& route);
  std::set<KmlOverlayDataId_t> merge_kovls(Database_t const& source);
  std::set<JnxOverlayDataId_t> merge_jovls(Database_t const& source);
  void merge_maps(Database_t const& source);
  // Copy the overlay files and the waypoint photos that lie outside the workspace into
  // its side-file folders and point the items at the copies.
  void MergeOverlayImagesFromTemp();
  void MergeGeoTaggedPhotosFromTemp();

  // ---- Record file body ---------------------------------------------------------------------
  // Writes every item as a typed record after the header the output has written; the
  // side-file folders are made below the output's folder when it has one. An output of
  // data version 100 to 143 gets the older layout (Export100to143_t, GDB_Export100to143.h);
  // below 100 throws doc::InvalidVersionException_t.
  void write(doc::Output_t& out) const;
  // Adds the records of the body after the header the input has read. A body that cannot
  // be loaded whole throws BadStream_t and leaves the database as it was.
  void read(doc::Input_t& in);

 private:
  // The older layout (data versions 100 to 143), imported aside and then taken over.
  void ReadOldLayout(doc::Input_t& in);
  void Record(journal::Action_t const& action);
  // Inserts a copy of the track, or the track itself when given as an rvalue.
  template <class Track>
  trk_iterator InsertTrack(TrackId_t const& key, Track&& track);
  void MakeWritableWaypointCopies(Route_t& route, bool& copied);

  std::unique_ptr<DatabaseTables_t> mTables;
};

}  // namespace gdb
