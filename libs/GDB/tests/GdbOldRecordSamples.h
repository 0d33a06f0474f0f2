// The database of the old record-file tests, shared with the fuzz seed maker: every
// waypoint field the older layout stores, routes with auto-routed nodes, a shaping point
// and preferences, tracks of 0, 1, 101 and 250 points with sensor values, maps, a
// labelled volume and a route-0 record; plus items the older layout leaves out (an
// overlay, a geocache visit, a vehicle). Texts stay within the legacy encoding, so that
// every data version keeps them. Header-only.
#pragma once

#include <cstddef>
#include <string>

#include "BIN_Record.h"
#include "CG_Image.h"
#include "GDB_Boat.h"
#include "GDB_Database.h"
#include "GDB_GeocacheData.h"
#include "GDB_GeocacheVisit.h"
#include "GDB_KmlGroundOverlay.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_Map.h"
#include "GDB_Route.h"
#include "GDB_Route0.h"
#include "GDB_RouteId.h"
#include "GDB_RouteNode.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_Thumbnail.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_Volume.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GLO_AutoPtr.h"
#include "GdbRouteSamples.h"
#include "GdbSamplePoints.h"
#include "GdbTestStreams.h"

namespace gdb_old_samples {

inline gdb::WaypointId_t Key(std::wstring const& name, int type = 0) {
  return gdb::WaypointId_t(gdb::Name_t(name), gdb::WaypointType_t(gdb::WaypointType_t::Type_t(type)));
}

inline geo::Position_t Pos(int step) { return geo::Position_t(300000000 + step * 40000, 50000000 + step * 30000); }

// A plain waypoint at a step.
inline gdb::Waypoint_t Plain(int step) {
  return gdb::Waypoint_t(Pos(step), L"plain", glo::Optional_t<double>(), gdb::DisplayMode_t(1), gdb::Symbol_t(18));
}

// Every field of the older layout set.
inline gdb::Waypoint_t Full() {
  gdb::Waypoint_t w(Pos(1), L"Gipfel \u00e9", 25.5, gdb::DisplayMode_t(2), gdb::Symbol_t(17));
  w.Temperature(-3.25);
  w.City(L"Graz");
  w.State(L"Steiermark");
  w.Elevation(1234.5);
  w.Depth(2.0);
  w.StreetAddress(L"Hauptplatz 1");
  w.Links(gdb::Links_t({L"https://example.org/a", L"file:///x"}));
  w.CategoryBits(0x8005);
  w.ContactInfos({gdb::ContactInfo_t(L"+43 316 1", std::wstring(L"phone")),
                  gdb::ContactInfo_t(L"+43 664 2", glo::Optional_t<std::wstring>())});
  w.Country(L"\u00d6sterreich");
  w.PostalCode(L"8010");
  gdb::GeocacheData_t cache;
  cache.Name(L"Old Mill");
  cache.PlacedBy(L"Owner");
  cache.AddOwner({L"o1", L"Olga"});
  cache.Type(L"Traditional");
  cache.Difficulty(1.5f);
  cache.Terrain(2.0f);
  cache.AddShortDescription({L"short", false});
  cache.AddLongDescription({L"<b>long</b>", true});
  cache.EncodedHints(L"under the stone");
  gdb::GeocacheData_t::Log_t log;
  log.date = L"2020-05-01";
  log.type = L"Found it";
  log.AddFinder({L"f1", L"Finn"});
  log.AddText({L"TFTC", L"false"});
  log.AddLogWpt(Pos(2));
  log.id = L"17";
  cache.AddLog(log);
  cache.AddTravelBug({L"Bug", L"TB1", L"R1"});
  cache.Id(L"GC1234");
  cache.Available(L"True");
  cache.Archived(L"False");
  w.GeocacheData(cache);
  auto* image = new cg::Image_t(2, 2);
  for (int i = 0; i < 4; ++i) image->Row(i / 2)[i % 2] = cg::PackPixel({uint8_t(60 * i), 90, 7, 255});
  glo::AutoPtr<cg::Image_t> picture(image);
  w.Thumbnail(gdb::Thumbnail_t(picture, L"/photos/p.jpg"));
  w.Samples(12);
  w.ExpirationTime(glo::Time_t(1700000000L));
  w.DestinationMapIds(gdb::MapIds_t(0x34, 7, 0xA1B2C3D4u, 0x01020304u, 0x0A0B0C0Du,
                                    gdb::ExtFeatureId_t(gdb::ExtFeatureId_t::Bytes_t{0x05, 1, 2, 3, 4, 5, 6, 7})));
  // The setters above stamped the times: put a fixed one back.
  w.CreationTime(glo::Time_t(1500000000L));
  return w;
}

// A waypoint on a shaping point of a map (extended id beginning with 0x0D).
inline gdb::Waypoint_t Shaping(int step) {
  gdb::Waypoint_t w = Plain(step);
  w.ShapingMapIds(gdb::MapIds_t(0x22, 3, 77u, 0xFFFFFFFFu, 99u,
                                gdb::ExtFeatureId_t(gdb::ExtFeatureId_t::Bytes_t{0x0D, 9, 9, 9, 9, 9, 9, 9})));
  return w;
}

// An auto-routed node at a step.
inline gdb::RouteNode_t Node(int step, double travelSeconds) {
  return gdb::RouteNode_t(Pos(step), 480.5 + step, gdb::WaypointType_t::Type_t(10), 0x1234u, 900u + step, 77u,
                          gdb::ExtFeatureId_t(gdb::ExtFeatureId_t::Bytes_t{0x1F, 0, 0, 0, 0, 0, 0, 1}), 3,
                          glo::TimeSpan_t(travelSeconds), L"Turn \u00e4", gdb::Maneuver_t(0x35));
}

// The leg from one step to the next.
inline gdb::Path_t Leg(int from) { return gdb::Path_t(Pos(from), Pos(from + 1)); }

inline gdb::RouteWaypoint_t Via(gdb::Database_t const& db, std::wstring const& name, int step) {
  auto found = db.wpt_find(Key(name));
  return gdb::RouteWaypoint_t((*found).first, Leg(step));
}

// Via points A, (two nodes), S (a shaping point), (one node), B; every route field set.
inline gdb::Route_t FullRoute(gdb::Database_t const& db) {
  gdb::Route_t route;
  gdb::RouteWaypoint_t a = Via(db, L"A", 10);
  a.ArrivalTime(glo::Time_t(1600000000L));
  a.DepartureTime(glo::Time_t(1600000900L));
  a.StopDuration(glo::TimeSpan_t(600.0));
  a.AuxValue1(1.5);
  a.AuxValue2(-2.25);
  a.AuxFlag(true);
  route.push_back(a, gdb::Path_t(), false);
  route.push_back(Node(11, 12.5), Leg(11));
  route.push_back(Node(12, 12.4), Leg(12));
  route.push_back(Via(db, L"S", 13), Leg(13), false);
  route.push_back(Node(14, 0.0), Leg(14));
  route.push_back(Via(db, L"B", 15), Leg(15), false);
  route.Links(gdb::Links_t({L"https://example.org/route"}));
  route.Color(gdb::Color_t(5));
  route.Description(L"Rundweg \u00e4");
  route.VehicleId(42LL);
  route.Preferences(gdb_route_samples::Preferences());
  route.UpdateBoundingBox();
  return route;
}

// Every point with a position, time, altitude and heart rate (every third), some with
// depth, temperatures and cadence.
inline gdb::Track_t SensorTrack(int count) {
  gdb::Track_t track;
  for (int i = 0; i < count; ++i) {
    gdb::Trackpoint_t p = gdb_sample_points::Point(i);
    if (i % 2 == 0) p.Temperature.Value(20.0 + i % 5);
    if (i % 5 == 0) p.Cadence.Value(static_cast<unsigned char>(80 + i % 9));
    if (i % 7 == 0) p.WaterTemperature.Value(12.5);
    if (i % 11 == 0) p.Depth.Value(1.25);
    track.push_back(p);
  }
  track.RecalcStats();
  return track;
}

// The database the version matrix writes at every data version.
inline void FillMatrix(gdb::Database_t& db) {
  db.wpt_insert(Key(L"Gipfel"), Full());
  db.wpt_insert(Key(L"A"), Plain(10));
  db.wpt_insert(Key(L"B"), Plain(15));
  db.wpt_insert(Key(L"S"), Shaping(13));
  db.wpt_insert(Key(L"bach"), Plain(3));

  gdb::RouteId_t loop(gdb::Name_t(L"Loop"), false);
  db.rte_insert(loop, FullRoute(db));

  int n = 0;
  for (int count : {0, 1, 101, 250}) {
    gdb::Track_t track = SensorTrack(count);
    track.Description(L"ride " + std::to_wstring(count));
    track.Color(gdb::Color_t(3 + n));
    track.AddLinks(gdb::Links_t({L"https://example.org/t"}));
    db.trk_insert(gdb::TrackId_t(gdb::Name_t(L"Ride " + std::to_wstring(count)), gdb::TrackType_t::Type_t(0)), track);
    ++n;
  }

  gdbtest::Bytes route0 = gdbtest::Written(loop, 143);
  route0.push_back(1);
  gdbtest::Reader_t reader(route0, 143);
  gdb::Route0_t record;
  record.Read(reader.In());
  db.rt0_insert(record);
  db.map_insert(gdb::Map_t(2, gdb::Name_t(L"Topo North"), 10, L"a", L"b"));
  db.map_insert(gdb::Map_t(3, gdb::Name_t(L"Topo South"), 10, L"a", L"c"));
  db.vol_update(gdb::Volume_t(L"My maps"));
  db.transaction_complete();
}

// Items the older layout has no records for.
inline void AddUnwritten(gdb::Database_t& db) {
  gdb::KmlGroundOverlay_t ground;
  ground.ImagePath(L"/nowhere/i.png", false, false);
  gdb::GroundOverlays_t grounds{{gdb::KmlGroundOverlayId_t("g1"), ground}};
  gdb::KmlOverlayData_t kml(gdb::KmlOverlayData_t::GroundOverlayList_t(grounds.begin(), grounds.end()),
                            geo::Box_t(geo::Position_t(1000, 3000), geo::Position_t(-1000, 2000)),
                            L"/data/KmlOverlays/Hills/");
  db.kovl_insert(gdb::KmlOverlayDataId_t(gdb::Name_t(L"Hills")), kml, grounds);
  db.visit_insert(3, gdb::GeocacheVisit_t(L"GC1234", gdb::GeocacheVisit_t::Found, glo::Time_t(1600000000L), L"nice",
                                          12.0, glo::Optional_t<double>(), glo::Optional_t<double>(), true,
                                          glo::Optional_t<std::wstring>()));
  db.vehicle_insert(7, glo::SmartPtr_t<gdb::VehicleIntf_t>(new gdb::Boat_t(L"Otter")));
  db.transaction_complete();
}

// The body a database writes into an output of the given data version, without header.
inline gdbtest::Bytes Body(gdb::Database_t const& db, unsigned short dataVersion) {
  gdbtest::Writer_t w(dataVersion);
  db.write(w.Out());
  return w.Data();
}

// The records of `type` that writing the first `count` items of [it, end) one after the
// other gives (`write(item, body)` fills one record's body), as a database writes them
// without its threads.
template <class It, class Write>
gdbtest::Bytes RecordsInTurn(unsigned short dataVersion, char type, It it, It end, std::size_t count, Write write) {
  gdbtest::Writer_t w(dataVersion);
  for (std::size_t written = 0; it != end && written < count; ++it, ++written) {
    bin::record_t record(type);
    doc::Output_t body(record, w.Out().Info(), w.Out().Folder());
    write(*it, body);
    w.Out().Stream() << record;
  }
  return w.Data();
}

}  // namespace gdb_old_samples
