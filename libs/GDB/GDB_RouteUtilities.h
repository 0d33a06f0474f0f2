// Queries and upkeep over routes: hit tests of a position or a circle against a route's
// legs and points, lengths and times, statistics of one route or of several, the upkeep
// of routes' routing profiles, the map engine's vehicle classes, and the suggested
// polylines of via points. Via point positions come from the database's waypoints.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "GDB_ProfileManagerIntf.h"
#include "GDB_Route.h"
#include "GDB_RouteId.h"
#include "GEO_Line.h"
#include "GEO_Polyline.h"
#include "GEO_Vector.h"
#include "GLO_Optional.h"
#include "GLO_Time.h"

namespace geo {
struct Circle_t;
}

namespace gdb {

class Database_t;
class WaypointId_t;

// The statistics of one route or of several routes together.
struct RouteStats_t {
  // Route nodes with a turn text plus via points whose waypoint was found.
  std::int64_t directions = 0;
  // Via points whose waypoint was found.
  std::int64_t viaPoints = 0;
  // Metres along the legs.
  glo::Optional_t<double> distance;
  // The route nodes' travel times.
  glo::Optional_t<glo::TimeSpan_t> travelTime;
  // Travel time plus the via points' layovers.
  glo::Optional_t<glo::TimeSpan_t> totalTime;
  glo::Optional_t<double> averageAltitude;
  glo::Optional_t<double> minimumAltitude;
  glo::Optional_t<double> maximumAltitude;
  // From the first to the last route point (single routes only).
  glo::Optional_t<geo::Vector_t> straightLine;
  glo::Optional_t<double> ascent;
  glo::Optional_t<double> descent;
};

using SharedRoutes_t = std::map<RouteId_t, std::shared_ptr<Route_t>>;

// ---- Hit tests -----------------------------------------------------------------------
// The via point of the segment whose leg line passes nearest (across the track) to the
// position, among the legs the position projects onto; the later leg on a tie. The end
// when the position projects onto no leg.
Route_t::via_iterator ClosestLeg(geo::Position_t const& position, Database_t const& database, Route_t& route);
// Metres from the position to the nearest leg line (to its nearer end where the position
// projects beyond it); 0 for an empty route.
double DistanceToClosestLeg(geo::Position_t const& position, Database_t const& database, Route_t const& route);
// The place of the route's legs nearest to the circle's centre, within the circle's box:
// the foot point, the route point whose leg holds it and the leg polyline's position that
// ends the nearest segment. The route's last via point counts when it lies nearer than
// every leg and inside the circle (then the polyline position is its leg's end). False,
// outputs untouched, for an empty route; false with `point` at the end when nothing is
// near.
bool ProjectedPosition(geo::Circle_t const& circle, Database_t const& database, Route_t& route,
                       geo::Position_t& foot, Route_t::iterator& point,
                       geo::Polyline_t::const_iterator& polylinePosition);
// The same over the via points' own legs only.
bool ProjectedViaPosition(geo::Circle_t const& circle, Database_t const& database, Route_t& route,
                          geo::Position_t& foot, Route_t::via_iterator& point,
                          geo::Polyline_t::const_iterator& polylinePosition);
// Of the two via points around the nearest place, the one nearer the centre (the first on
// a tie); the end when nothing is near.
Route_t::via_iterator ClosestViaPoint(geo::Circle_t const& circle, Database_t const& database, Route_t& route);
// Of the two route points around the nearest place, the one nearer the centre.
Route_t::iterator ClosestPoint(geo::Circle_t const& circle, Database_t const& database, Route_t& route);
// From the first via point to the last; from (0, 0) to itself for an empty route.
geo::Line_t StraightLine(Database_t const& database, Route_t const& route);

// ---- Lengths and times ---------------------------------------------------------------
// Metres along all legs.
double Length(Route_t const& route);
// The route nodes' travel times; unset when a via point is followed by another via point
// (a leg not calculated).
glo::Optional_t<glo::TimeSpan_t> TravelTime(Route_t const& route);
// The route nodes' travel times plus the via points' layovers; always set.
glo::Optional_t<glo::TimeSpan_t> TotalTime(Route_t const& route);
// Seconds spent at the via point: the stop duration when set, else departure minus
// arrival (fixed times first, calculated ones else); 0 when one is missing or the
// departure is not after the arrival.
double LayoverTime(RouteWaypoint_t const& via);
// The via points' leg distances from `from` up to (without) `to`. Throws
// base::except::OutOfRange_t when `to` is not reached.
double GetDistanceBetweenRouteWaypoints(Route_t::const_via_iterator from, Route_t::const_via_iterator to,
                                        Route_t const& route);

// ---- Statistics ------------------------------------------------------------------------
RouteStats_t CalculateRouteStats(Route_t::const_iterator const& first, Route_t::const_iterator const& last,
                                 Database_t const& database);
// The routes of the map, combined (routes as the map holds them).
RouteStats_t CalculateRouteStats(SharedRoutes_t::const_iterator const& first,
                                 SharedRoutes_t::const_iterator const& last, Database_t const& database);
// The routes stored under the keys, combined; keys the database lacks are skipped.
RouteStats_t CalculateRouteStats(std::set<RouteId_t> const& keys, Database_t const& database);

// ---- Routing profiles ------------------------------------------------------------------
// Asks the user a question: text and the message-box flags; gives the answer code (6 Yes).
class RouteQuestionIntf_t {
 public:
  virtual ~RouteQuestionIntf_t() = default;
  virtual int Ask(std::wstring const& text, unsigned int flags) = 0;
};

// Repairs the profile of every route without one (profile id 0); true when a route was
// replaced. The transaction stays open.
bool UpdateLegacyRoutes(Database_t& database, int defaultProfile);
// Gives every route that asks for another calculation mode than its profile's a profile
// of the same vehicle type with that mode (creating one where none exists), completes the
// transaction and tells the user, through `ask`, of the profiles created; with one new
// profile the user may make it the current one.
void UpdateRoutesToDesiredCalculationMode(Database_t& database, RouteQuestionIntf_t& ask);

// ---- Vehicle classes -------------------------------------------------------------------
// The map engine's vehicle class and subclass (255: none) of a route vehicle type;
// outputs untouched for a type outside 0..18.
void GetMdbVehicleType(RoutePreferencesIntf_t::VehicleType_t const& type, unsigned char& vehicleClass,
                       unsigned char& subclass);
void GetMdbVehicleType(pro::ProfileVehicleType_t const& type, unsigned char& vehicleClass, unsigned char& subclass);

// ---- Shaping points and suggested polylines --------------------------------------------
// Waypoint types 9, 10 and 12.
bool ShouldBeShapingPoint(WaypointId_t const& key);
// The last via point becomes Shaping when its waypoint should be one and the route has
// more than one via point, else Via.
void SetShapingStatusOfLastVia(Route_t& route);
// Moves each agreeing suggested polyline, reversed, to the next via point, ready for the
// via order to be reversed.
void InvertSuggestedPolylines(Route_t& route, Database_t const& database);
// A suggested polyline that does not end at the next via point's waypoint (or belongs to
// the last via point).
bool RouteHasPolylineConflicts(Route_t const& route, Database_t const& database);
void CleanUpPolylineConflicts(Route_t& route, Database_t const& database);

}  // namespace gdb
