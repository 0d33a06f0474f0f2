// A database holding every kind of item the record file stores, with side files
// (thumbnail picture, geocache logs, track points), shared by the record-file tests, the
// fuzz seed maker and the benchmark. Header-only.
#pragma once

#include <memory>
#include <string>

#include "CG_Image.h"
#include "GDB_Boat.h"
#include "GDB_Database.h"
#include "GDB_Extensions.h"
#include "GDB_GeocacheData.h"
#include "GDB_GeocacheVisit.h"
#include "GDB_JnxOverlayData.h"
#include "GDB_JnxOverlayDataId.h"
#include "GDB_KmlGroundOverlay.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_Map.h"
#include "GDB_Name.h"
#include "GDB_Route.h"
#include "GDB_Route0.h"
#include "GDB_RouteId.h"
#include "GDB_RouteTrail.h"
#include "GDB_Thumbnail.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_Volume.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GLO_AutoPtr.h"
#include "GdbSamplePoints.h"
#include "GdbTestStreams.h"

namespace gdb_record_samples {

// Builds one in-memory database from fixed values, so that two runs with the same point count give
// the same content. Small helpers make the keys, positions and individual items, and FillEveryKind
// inserts their results table by table. The order matters where items refer to each other:
// waypoints go in before the route that looks them up, and the route's key is used again for its
// route-0 record. The caller supplies the database and gets it back with its transaction
// completed.
inline gdb::WaypointId_t Key(std::wstring const& name, int type = 0) {
  return gdb::WaypointId_t(gdb::Name_t(name), gdb::WaypointType_t(gdb::WaypointType_t::Type_t(type)));
}

// Each step moves both coordinates, so different steps give different places: Pos(2) is 300080000,
// 50060000.
inline geo::Position_t Pos(int step) { return geo::Position_t(300000000 + step * 40000, 50000000 + step * 30000); }

// A waypoint carrying a small thumbnail picture (its side file goes to "Thumbnails/").
inline gdb::Waypoint_t PictureWaypoint(int step) {
  gdb::Waypoint_t waypoint(Pos(step), L"with picture", glo::Optional_t<double>(), gdb::DisplayMode_t(1),
                           gdb::Symbol_t(20));
  auto* image = new cg::Image_t(2, 2);
  // Fills row by row with a different first channel per pixel: i = 3 lands in row 1, column 1 with
  // 180, the largest value, which still fits a byte.
  for (int i = 0; i < 4; ++i) image->Row(i / 2)[i % 2] = cg::PackPixel({uint8_t(60 * i), 90, 7, 255});
  glo::AutoPtr<cg::Image_t> picture(image);
  waypoint.Thumbnail(gdb::Thumbnail_t(picture, L"/photos/p.jpg"));
  return waypoint;
}

// A geocache waypoint with one log (its logs go to "GeocacheLogs/").
inline gdb::Waypoint_t GeocacheWaypoint(int step) {
  gdb::Waypoint_t waypoint(Pos(step), L"cache", glo::Optional_t<double>(), gdb::DisplayMode_t(1), gdb::Symbol_t(117));
  gdb::GeocacheData_t cache;
  cache.Name(L"Old Mill \u00e9");
  cache.PlacedBy(L"Owner");
  gdb::GeocacheData_t::Log_t log;
  log.date = L"2020-05-01";
  log.type = L"Found it";
  log.AddText({L"TFTC", L"false"});
  // The log gets its own place, one step beyond the cache: step 2 puts the cache at Pos(2) and the
  // log at Pos(3).
  log.AddLogWpt(Pos(step + 1));
  log.id = L"17";
  cache.AddLog(log);
  waypoint.GeocacheData(cache);
  return waypoint;
}

// A route through the stored waypoints named, each leg direct.
inline gdb::Route_t RouteThrough(gdb::Database_t const& db, std::initializer_list<std::wstring> names) {
  gdb::Route_t route;
  for (std::wstring const& name : names) {
    // Every name must already be stored in db. Key gives type 0 here, while GC1234 is stored with
    // type 17, so the lookup counts on the type playing no part in the match.
    auto found = db.wpt_find(Key(name));
    geo::Position_t const at = (*found).second.Position();
    // The route takes the stored key, which carries the real type, not the one built for the
    // lookup.
    route.push_back(gdb::RouteWaypoint_t((*found).first, gdb::Path_t(at, at)), gdb::Path_t(at, at), true);
  }
  return route;
}

inline gdb::Route0_t Route0For(gdb::RouteId_t const& key) {
  // The record is made by reading back bytes: the written key, then one byte for the flag. Writing
  // and reading must use the same version, 188, or the layouts may differ.
  gdbtest::Bytes bytes = gdbtest::Written(key, 188);
  bytes.push_back(1);
  gdbtest::Reader_t reader(bytes, 188);
  gdb::Route0_t record;
  record.Read(reader.In());
  return record;
}

// One or more of every item kind; `points` track points in the track.
inline void FillEveryKind(gdb::Database_t& db, int points = 50) {
  db.wpt_insert(Key(L"Alpha"), gdb::Waypoint_t(Pos(0), L"first \u00fc", 12.5, gdb::DisplayMode_t(2), gdb::Symbol_t(18)));
  db.wpt_insert(Key(L"Bravo"), PictureWaypoint(1));
  db.wpt_insert(Key(L"GC1234", 17), GeocacheWaypoint(2));

  gdb::RouteId_t routeKey(gdb::Name_t(L"Loop"), false);
  gdb::Route_t route = RouteThrough(db, {L"Alpha", L"Bravo", L"GC1234"});
  // The same number as the key under which the boat is inserted below.
  route.VehicleId(glo::Optional_t<long long>(7));
  route.Description(L"round \u00e4");
  route.ProfileId(1);
  db.rte_insert(routeKey, route);

  gdb::Track_t track = gdb_sample_points::MakeTrack(points);
  track.Description(L"morning ride");
  db.trk_insert(gdb::TrackId_t(gdb::Name_t(L"Ride"), gdb::TrackType_t::Type_t(0)), track);

  gdb::JnxOverlayData_t jnx(L"/ws/JnxFiles/alps.jnx", L"Alps", L"C", L"", L"N", 0x0102,
                            geo::Box_t(geo::Position_t(100, 200), geo::Position_t(-100, -200)), {}, true, 10, 7, 2,
                            31);
  jnx.TileKeys() = {gdb::JnxTileId_t("T1")};
  db.jovl_insert(gdb::JnxOverlayDataId_t(gdb::Name_t(L"Alps")), jnx);

  gdb::KmlGroundOverlay_t ground;
  ground.ImagePath(L"/nowhere/i.png", false, false);
  ground.DrawOrder(glo::Optional_t<int32_t>(4));
  // This one map fills the overlay's own list and is also passed to the insert, so both hold the
  // same ground overlay keys.
  gdb::GroundOverlays_t grounds{{gdb::KmlGroundOverlayId_t("g1"), ground}};
  gdb::KmlOverlayData_t kml(gdb::KmlOverlayData_t::GroundOverlayList_t(grounds.begin(), grounds.end()), geo::Box_t(geo::Position_t(1000, 3000), geo::Position_t(-1000, 2000)),
                            L"/data/KmlOverlays/Hills/");
  kml.DrawOrder(-5);
  db.kovl_insert(gdb::KmlOverlayDataId_t(gdb::Name_t(L"Hills")), kml, grounds);

  db.visit_insert(3, gdb::GeocacheVisit_t(L"GC1234", gdb::GeocacheVisit_t::Found, glo::Time_t(1600000000L), L"nice",
                                          12.0, glo::Optional_t<double>(), glo::Optional_t<double>(), true,
                                          glo::Optional_t<std::wstring>()));
  gdb::Boat_t boat(L"Otter");
  boat.FuelCapacity(240.5);
  boat.IsDefault(true);
  // Stores a copy, so the boat's fields must be set before this line.
  db.vehicle_insert(7, glo::SmartPtr_t<gdb::VehicleIntf_t>(new gdb::Boat_t(boat)));
  // Needs the key of the route inserted above; a reader refuses a route-0 record whose route is
  // absent.
  db.rt0_insert(Route0For(routeKey));
  db.map_insert(gdb::Map_t(2, gdb::Name_t(L"Topo North"), 10, L"a", L"b"));
  db.Extensions().AddOrReplaceExtension(std::make_shared<gdb::RouteTrail_t>(L"Trail", 7, 9), 2);
  db.transaction_complete();
}

}  // namespace gdb_record_samples
