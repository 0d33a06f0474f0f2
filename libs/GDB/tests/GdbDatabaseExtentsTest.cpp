// The box around a database's items.
#include <gtest/gtest.h>

#include "GDB_Database.h"
#include "GDB_Name.h"
#include "GDB_Route.h"
#include "GDB_RouteId.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GEO_Box.h"

namespace gdb_databaseextentstest {

geo::Position_t At(double lat, double lon) {
  geo::Position_t p;
  p.LatDegrees(lat);
  p.LonDegrees(lon);
  return p;
}

TEST(GdbDatabaseExtents, UnitesWaypointsTracksAndRoutes) {
  gdb::Database_t database(gdb::Name_t(L"Extents"), 32);
  EXPECT_TRUE(database.Extents().IsEmpty());

  database.wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"A")), gdb::Waypoint_t(At(10, 20)));
  // With a single waypoint the box has no size, so both corners must be that point.
  const geo::Box_t single = database.Extents();
  ASSERT_FALSE(single.IsEmpty());
  EXPECT_TRUE(single.NE().Equals(At(10, 20)));
  EXPECT_TRUE(single.SW().Equals(At(10, 20)));

  gdb::Track_t track;
  gdb::Trackpoint_t point;
  point.Position = At(-5, 25);
  track.push_back(point);
  point.Position = At(0, 30);
  track.push_back(point);
  database.trk_insert(gdb::TrackId_t(gdb::Name_t(L"T"), gdb::TrackType_t::Type_t(0)), track);

  database.wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"B")), gdb::Waypoint_t(At(12, 19)));
  gdb::Route_t route;
  // The empty paths must add nothing. Were they counted as a point at 0/0, the west edge of the
  // final box would be 0 instead of 18.
  route.push_back(gdb::RouteWaypoint_t(gdb::WaypointId_t(gdb::Name_t(L"A")), gdb::Path_t()), gdb::Path_t(), false);
  // This leg reaches 15/18, beyond both of its waypoints, so the box has to follow the path and
  // not only the via points.
  route.push_back(gdb::RouteWaypoint_t(gdb::WaypointId_t(gdb::Name_t(L"B")), gdb::Path_t()),
                  gdb::Path_t(At(10, 20), At(15, 18)), true);
  database.rte_insert_noAutoname(gdb::RouteId_t(gdb::Name_t(L"R")), route);

  // The south edge -5 and the east edge 30 come from the track, the north edge 15 and the west
  // edge 18 from the route's leg. With the waypoints and the track alone the box would run from
  // -5/19 to 12/30.
  const geo::Box_t all = database.Extents();
  EXPECT_TRUE(all.SW().Equals(At(-5, 18)));
  EXPECT_TRUE(all.NE().Equals(At(15, 30)));
}

}  // namespace gdb_databaseextentstest
