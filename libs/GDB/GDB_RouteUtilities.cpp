/*
 * Answers questions about whole routes: which leg or point lies nearest a place, how far and how
 * long a route runs, what its statistics are, and which profile, point type and suggested
 * polylines it should carry. The hit tests share ProjectLeg and LastViaIsNearer, and the
 * closest-point searches then choose between the two ends of the leg that was hit. Statistics pass
 * from RangeStats, which measures one run of points, through Combine into a result, with altitude
 * sums carried beside it until the last route is in. Routes stored in the database are changed by
 * writing a modified copy back under the same key.
 */
#include "GDB_RouteUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>
#include <vector>

#include "BASE_Exception.h"
#include "GDB_Database.h"
#include "GDB_DatabaseWaypointPosition.h"
#include "GDB_Path.h"
#include "GDB_RouteNode.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GEO_Box.h"
#include "GEO_Circle.h"
#include "GEO_Distance.h"
#include "WIN_ResourceString.h"

namespace gdb {

namespace gdb_routeutilities {

// Metres per semicircle of latitude on the equatorial radius: 6378137 m * pi / 2^31.
constexpr double gcMetresPerSemicircle = 0.009330691929342794;

// The leg line of a route point: to the next route point, or to itself for the last.
template <class It>
geo::Line_t LegLine(It point, It end, RoutePointPositionIntf_t const& positions) {
  geo::Position_t const from = point->Position(positions);
  auto const next = std::next(point);
  // For the last point both ends are the same position, so callers can treat every point alike
  // without testing for a missing successor.
  return geo::Line_t(from, next == end ? from : next->Position(positions));
}

// The polyline position that ends the segment holding the nearest place: the first
// position after the start equal to `segmentEnd`.
geo::Polyline_t::const_iterator SegmentEnd(geo::Polyline_t const& polyline, geo::Position_t const& segmentEnd) {
  // The search skips the first position because a segment cannot end there. On a closed line P0,
  // P1, P2, P0 with segment end P0 it therefore returns the fourth position, not the first. A line
  // of one position is searched from its beginning. The polyline must not be empty, since the
  // fallback steps back from its end.
  for (auto at = polyline.size() > 1 ? std::next(polyline.begin()) : polyline.begin(); at != polyline.end(); ++at) {
    if (*at == segmentEnd) return at;
  }
  return std::prev(polyline.end());
}

// Looks at one leg for ProjectedPosition; true when it is the best so far.
bool ProjectLeg(Path_t const& leg, geo::Box_t const& searchBox, geo::Position_t const& centre, double& best,
                geo::Position_t& foot, geo::Polyline_t::const_iterator& polylinePosition) {
  // Comparing boxes is cheap and spares the projection onto every segment of legs that lie far
  // away.
  if (!leg.BoundingBox().Overlaps(searchBox)) return false;
  geo::Polyline_t const& line = leg.Polyline();
  geo::Position_t legFoot, segmentEnd;
  double distance = 0.0;
  if (!line.ProjectedPosition(centre, legFoot, segmentEnd, distance)) return false;
  // Strictly smaller, so on equal distances the earlier leg keeps the hit, the reverse of
  // ClosestLeg. The three outputs are written only after all tests have passed, which keeps the
  // previous best intact when this leg is rejected.
  if (!(distance < best)) return false;
  // The last position belongs to the start of the next leg.
  if (legFoot == line.back() && segmentEnd == line.back()) return false;
  // From here on the outputs change together: foot, polyline position and best distance must
  // describe the same leg, because the caller records its point on a true result.
  best = distance;
  foot = legFoot;
  polylinePosition = SegmentEnd(line, segmentEnd);
  return true;
}

geo::Box_t SearchBox(geo::Circle_t const& circle) {
  geo::Box_t box;
  box.InitBox(circle.Center, circle.Radius, circle.Radius);
  return box;
}

// The route's last via point when it lies nearer than `best` and inside the circle.
bool LastViaIsNearer(geo::Circle_t const& circle, Route_t const& route, RoutePointPositionIntf_t const& positions,
                     double best, geo::Position_t& at) {
  // The route must have a via point; both callers return early on an empty route. The position is
  // written even when the result is false, so callers pass a separate variable and copy it to
  // their foot only on success.
  at = std::prev(route.via_end())->via.Position(positions);
  double const distance = geo::Distance(circle.Center, at);
  // The radius is in semicircles while distances are in metres, hence the factor: a radius of 1000
  // gives about 9.33 m. Both comparisons are strict, so a last via point exactly on the circle
  // does not count.
  return distance < best && distance < static_cast<double>(circle.Radius.Value()) * gcMetresPerSemicircle;
}

// Statistics of a range of route points, before they join a result.
struct Range_t {
  RouteStats_t stats;
  // Sum and count are kept instead of an average so that several routes can be averaged per point.
  // Sums of 300 over 2 points and 600 over 1 point give 900 / 3 = 300, whereas averaging the two
  // averages, 150 and 600, would give 375.
  double altitudeSum = 0.0;
  std::int64_t altitudeCount = 0;
};

// Adding to an unknown sum makes it known, so an unknown total means that nothing was ever added,
// as distinct from a total of zero.
void AddTo(glo::Optional_t<double>& sum, double value) { sum.Value(sum.IsKnown() ? sum.Value() + value : value); }
void AddTo(glo::Optional_t<glo::TimeSpan_t>& sum, glo::TimeSpan_t const& value) {
  sum.Value(sum.IsKnown() ? sum.Value() + value : value);
}

// Measures the points from first up to but not including last. Every point can add to the counts
// and altitudes, but the leg, travel time and layover of the final point are left out, because its
// leg leads out of the range. For points A, B, C the distance is leg A plus leg B.
Range_t RangeStats(Route_t::const_iterator first, Route_t::const_iterator const& last, Database_t const& database) {
  Range_t range;
  RouteStats_t& s = range.stats;
  glo::Optional_t<geo::Position_t> start, end;
  for (auto point = first; point != last; ++point) {
    glo::Optional_t<geo::Position_t> position;
    glo::Optional_t<double> altitude;
    if (point->IsRouteNode()) {
      RouteNode_t const& node = point->RouteNode();
      // A route node counts as a direction only when it has turn directions, whereas a via point
      // found in the database counts as one in any case.
      if (!node.TurnDirections().empty()) ++s.directions;
      position.Value(node.Position(DatabaseWaypointPosition_t(database)));
      altitude = node.Altitude();
    } else {
      auto const found = database.wpt_find(point->RouteWaypoint().WaypointId());
      // A via point whose waypoint is not in the database adds no count, position or altitude, yet
      // its leg and layover are still summed below.
      if (found != database.wpt_end()) {
        ++s.viaPoints;
        ++s.directions;
        position.Value((*found).second.Position());
        altitude = (*found).second.Elevation();
      }
    }
    auto const next = std::next(point);
    // Start and end take the position even if it is unknown. A missing waypoint at either end thus
    // leaves the straight line unset instead of measuring it from a neighbouring point.
    if (point == first) start = position;
    if (next == last) end = position;
    if (altitude.IsKnown()) {
      double const a = altitude.Value();
      if (!s.minimumAltitude.IsKnown() || a < s.minimumAltitude.Value()) s.minimumAltitude.Value(a);
      if (!s.maximumAltitude.IsKnown() || a > s.maximumAltitude.Value()) s.maximumAltitude.Value(a);
      range.altitudeSum += a;
      ++range.altitudeCount;
    }
    if (next != last) {
      // Adding zero makes these three totals known as soon as the range holds two points, even if
      // no time or length follows. Ascent and descent are not seeded and stay unknown until some
      // leg supplies a value.
      AddTo(s.distance, 0.0);
      AddTo(s.travelTime, glo::TimeSpan_t(0.0));
      AddTo(s.totalTime, glo::TimeSpan_t(0.0));
      // Travel time is taken from nodes alone. Route_t::UpdateViaTimesToEnd stores in a via point
      // the sum of the node times leading to it, so adding that as well would count the same
      // travel twice. Via points contribute their layover, and only to the total time.
      if (point->IsRouteNode()) {
        AddTo(s.travelTime, point->TravelTime());
        AddTo(s.totalTime, point->TravelTime());
      } else {
        AddTo(s.totalTime, glo::TimeSpan_t(LayoverTime(point->RouteWaypoint())));
      }
      Path_t const& leg = point->Path();
      AddTo(s.distance, leg.Length());
      if (leg.Ascent().IsKnown()) AddTo(s.ascent, leg.Ascent().Value());
      if (leg.Descent().IsKnown()) AddTo(s.descent, leg.Descent().Value());
    }
  }
  // A range with one point, or one that returns to its starting position, has no direction to
  // report, so its straight line stays unset.
  if (start.IsKnown() && end.IsKnown() &&
      (start.Value().Lat() != end.Value().Lat() || start.Value().Lon() != end.Value().Lon())) {
    s.straightLine.Value(geo::Vector_t(geo::Line_t(start.Value(), end.Value())));
  }
  return range;
}

// Sums (or extremes) where both have a value; the range's value where the result has
// none. A result value stays when the range has none, so the outcome does not depend on
// the order of the routes.
template <class T, class Combine>
void Join(glo::Optional_t<T>& into, glo::Optional_t<T> const& from, Combine combine) {
  // An unknown value is skipped, not treated as zero; otherwise a route without altitudes would
  // pull the combined minimum down to 0.
  if (!from.IsKnown()) return;
  into.Value(into.IsKnown() ? combine(into.Value(), from.Value()) : from.Value());
}

// Merges one measured range into a result. With `several` false the average and straight line are
// finished here and the two altitude accumulators are left alone. With `several` true the
// accumulators grow, FinishCombined divides them later, and the straight line stays unset, as
// separate routes have no common start and end.
void Combine(RouteStats_t& result, Range_t const& range, bool several, double& altitudeSum,
             std::int64_t& altitudeCount) {
  RouteStats_t const& s = range.stats;
  result.directions += s.directions;
  result.viaPoints += s.viaPoints;
  auto const plus = [](auto a, auto b) { return a + b; };
  Join(result.ascent, s.ascent, plus);
  Join(result.descent, s.descent, plus);
  Join(result.distance, s.distance, plus);
  Join(result.travelTime, s.travelTime, plus);
  Join(result.totalTime, s.totalTime, plus);
  Join(result.minimumAltitude, s.minimumAltitude, [](double a, double b) { return std::min(a, b); });
  Join(result.maximumAltitude, s.maximumAltitude, [](double a, double b) { return std::max(a, b); });
  if (several) {
    altitudeSum += range.altitudeSum;
    altitudeCount += range.altitudeCount;
  } else {
    if (range.altitudeCount > 0) result.averageAltitude.Value(range.altitudeSum / range.altitudeCount);
    result.straightLine = s.straightLine;
  }
}

// Supplies the short mode name that is appended to the name of a newly created profile; ModeText
// supplies the wording for the message to the user. In both, a mode outside the three cases falls
// through to the last return.
std::wstring ModeName(RoutePreferencesIntf_t::CalcType_t mode) {
  switch (mode) {
    case RoutePreferencesIntf_t::FasterTime: return win::ResourceString(L"pro", L"IDS_PRO_FASTEST");
    case RoutePreferencesIntf_t::ShorterDistance: return win::ResourceString(L"pro", L"IDS_PRO_SHORTEST");
    case RoutePreferencesIntf_t::CurvyRoads: return win::ResourceString(L"pro", L"IDS_PRO_CURVY");
  }
  return win::ResourceString(L"pro", L"IDS_PRO_OTHER");
}

std::wstring ModeText(RoutePreferencesIntf_t::CalcType_t mode) {
  switch (mode) {
    case RoutePreferencesIntf_t::FasterTime: return win::ResourceString(L"pro", L"IDS_PRO_FASTEST_TIME");
    case RoutePreferencesIntf_t::ShorterDistance: return win::ResourceString(L"pro", L"IDS_PRO_SHORTEST_DIST");
    case RoutePreferencesIntf_t::CurvyRoads: return win::ResourceString(L"pro", L"IDS_PRO_CURVY_ROADS");
  }
  return L"other calc mode";
}

// Whether the via point's suggested polyline disagrees with the route: it belongs to the
// last via point, or the next via point's waypoint lies elsewhere than its end.
bool PolylineConflicts(Route_t::const_via_iterator via, Route_t const& route, Database_t const& database) {
  // The caller must have checked that the suggested polyline is known. The value is read before
  // the test for the last via point.
  geo::Polyline_t const& line = via->via.SuggestedPolyline().Value();
  auto const next = std::next(via);
  if (next == route.via_end()) return true;
  auto const found = database.wpt_find(next->via.WaypointId());
  // Without the waypoint there is no position to compare with, so the line is given the benefit of
  // the doubt and kept.
  if (found == database.wpt_end()) return false;
  return line.empty() || !(line.back() == (*found).second.Position());
}

}  // namespace gdb_routeutilities

using namespace gdb_routeutilities;

// ---- Hit tests -----------------------------------------------------------------------

Route_t::via_iterator ClosestLeg(geo::Position_t const& position, Database_t const& database, Route_t& route) {
  // Considers only legs onto which the position projects between the two ends, measured on the
  // straight line between route points and not on the road polyline. When no leg qualifies the
  // result is via_end(), even if the position lies close to a route point.
  DatabaseWaypointPosition_t const positions(database);
  Route_t::iterator winner = route.end();
  double best = 0.0;
  for (auto point = route.begin(); point != route.end(); ++point) {
    double cross = 0.0;
    geo::Position_t foot;
    geo::Line_t::Relation_t relation = geo::Line_t::Before;
    LegLine(point, route.end(), positions).Project(position, cross, foot, relation);
    if (relation != geo::Line_t::On) continue;
    // Not strictly smaller: on equal distances the later leg wins.
    if (winner == route.end() || std::fabs(cross) <= best) {
      // The cross distance is compared without its sign, so both sides of the leg count alike.
      best = std::fabs(cross);
      winner = point;
    }
  }
  // The winner may be a node inside a leg; callers receive the via point that heads its segment.
  return winner == route.end() ? route.via_end() : route.PreceedingVia(winner);
}

double DistanceToClosestLeg(geo::Position_t const& position, Database_t const& database, Route_t const& route) {
  DatabaseWaypointPosition_t const positions(database);
  double best = 0.0;
  bool any = false;
  for (auto point = route.begin(); point != route.end(); ++point) {
    geo::Line_t const line = LegLine(point, route.end(), positions);
    double cross = 0.0;
    geo::Position_t foot;
    geo::Line_t::Relation_t relation = geo::Line_t::Before;
    line.Project(position, cross, foot, relation);
    // If the foot falls beyond an end of the leg, the nearer end gives the distance. A place 30 m
    // from A and 80 m from B, with its foot before A, is thus 30 m away.
    double const distance = relation == geo::Line_t::On
                                ? std::fabs(cross)
                                : std::min(geo::Distance(position, line.A()), geo::Distance(position, line.B()));
    if (!any || distance < best) best = distance;
    any = true;
  }
  // An empty route also yields 0, the same as a position lying on the route, so callers that need
  // the difference must test for emptiness first.
  return best;
}

// Finds the nearest place on the route's polylines. On an empty route no output is written. When
// nothing is hit, point is route.end() while foot and polylinePosition keep what the caller passed
// in, so they may be used only after a true result.
bool ProjectedPosition(geo::Circle_t const& circle, Database_t const& database, Route_t& route,
                       geo::Position_t& foot, Route_t::iterator& point,
                       geo::Polyline_t::const_iterator& polylinePosition) {
  if (route.empty()) return false;
  DatabaseWaypointPosition_t const positions(database);
  point = route.end();
  geo::Box_t const searchBox = SearchBox(circle);
  double best = std::numeric_limits<double>::max();
  for (auto at = route.begin(); at != route.end(); ++at) {
    if (ProjectLeg(at->Path(), searchBox, circle.Center, best, foot, polylinePosition)) point = at;
  }
  geo::Position_t last;
  // ProjectLeg refuses a foot at the very end of a line and leaves it to the start of the next
  // leg. No leg follows the last via point, so it needs this test of its own; it must run after
  // the loop, as it competes with the final best distance.
  if (LastViaIsNearer(circle, route, positions, best, last)) {
    point = std::prev(route.end());
    // The end iterator marks a hit on the last via point itself, where no polyline segment
    // follows. Callers must compare against end() before dereferencing it.
    polylinePosition = point->Path().Polyline().end();
    foot = last;
  }
  return point != route.end();
}

// Works as ProjectedPosition does, but looks only at the paths held by the via points themselves
// and not at those of the nodes between them.
bool ProjectedViaPosition(geo::Circle_t const& circle, Database_t const& database, Route_t& route,
                          geo::Position_t& foot, Route_t::via_iterator& point,
                          geo::Polyline_t::const_iterator& polylinePosition) {
  if (route.empty()) return false;
  DatabaseWaypointPosition_t const positions(database);
  point = route.via_end();
  geo::Box_t const searchBox = SearchBox(circle);
  double best = std::numeric_limits<double>::max();
  for (auto at = route.via_begin(); at != route.via_end(); ++at) {
    if (ProjectLeg(at->via.Path(), searchBox, circle.Center, best, foot, polylinePosition)) point = at;
  }
  geo::Position_t last;
  if (LastViaIsNearer(circle, route, positions, best, last)) {
    point = std::prev(route.via_end());
    polylinePosition = point->via.Path().Polyline().end();
    foot = last;
  }
  return point != route.via_end();
}

Route_t::via_iterator ClosestViaPoint(geo::Circle_t const& circle, Database_t const& database, Route_t& route) {
  geo::Position_t foot;
  Route_t::iterator point;
  geo::Polyline_t::const_iterator polylinePosition;
  if (!ProjectedPosition(circle, database, route, foot, point, polylinePosition)) return route.via_end();
  // A hit on a node's leg is first traced back to its via point; the choice is then between that
  // via point and the one after it.
  auto const via = route.PreceedingVia(point);
  auto const next = std::next(via);
  if (next == route.via_end()) return via;
  DatabaseWaypointPosition_t const positions(database);
  double const toVia = geo::Distance(circle.Center, positions.Position(via->via.WaypointId()));
  double const toNext = geo::Distance(circle.Center, positions.Position(next->via.WaypointId()));
  // The nearer end by direct distance wins, and a tie stays with the earlier one: 40 m to the via
  // point and 25 m to the next one returns the next.
  return toVia > toNext ? next : via;
}

Route_t::iterator ClosestPoint(geo::Circle_t const& circle, Database_t const& database, Route_t& route) {
  geo::Position_t foot;
  Route_t::iterator point;
  geo::Polyline_t::const_iterator polylinePosition;
  if (!ProjectedPosition(circle, database, route, foot, point, polylinePosition)) return route.end();
  // Here the two candidates are neighbouring route points, nodes included, so the result can be a
  // node where ClosestViaPoint would return a via point.
  auto const next = std::next(point);
  if (next == route.end()) return point;
  DatabaseWaypointPosition_t const positions(database);
  double const toPoint = geo::Distance(circle.Center, point->Position(positions));
  double const toNext = geo::Distance(circle.Center, next->Position(positions));
  return toPoint > toNext ? next : point;
}

geo::Line_t StraightLine(Database_t const& database, Route_t const& route) {
  // An empty route gives a line of zero length at position 0, 0, since there is no via point to
  // dereference.
  if (route.empty()) return geo::Line_t(geo::Position_t(0, 0), geo::Position_t(0, 0));
  DatabaseWaypointPosition_t const positions(database);
  return geo::Line_t(route.via_begin()->via.Position(positions),
                     std::prev(route.via_end())->via.Position(positions));
}

// ---- Lengths and times ---------------------------------------------------------------

double Length(Route_t const& route) {
  double length = 0.0;
  for (auto const& point : route) length += point.Path().Length();
  return length;
}

glo::Optional_t<glo::TimeSpan_t> TravelTime(Route_t const& route) {
  glo::TimeSpan_t sum(0.0);
  for (auto point = route.begin(); point != route.end(); ++point) {
    if (point->IsRouteNode()) {
      sum += point->TravelTime();
      continue;
    }
    auto const next = std::next(point);
    // Two via points in a row have no nodes between them, so the time of that leg is not known and
    // neither is the sum. The last via point has no leg to travel and does not trigger this; an
    // empty route gives a known zero.
    if (next != route.end() && !next->IsRouteNode()) return {};
  }
  return sum;
}

glo::Optional_t<glo::TimeSpan_t> TotalTime(Route_t const& route) {
  glo::TimeSpan_t sum(0.0);
  for (auto const& point : route) {
    // Unlike TravelTime, a leg without nodes does not make the result unknown; it merely adds no
    // travel time. The layover of the last via point is included here, whereas RangeStats leaves
    // it out.
    sum += point.IsRouteNode() ? point.TravelTime() : glo::TimeSpan_t(LayoverTime(point.RouteWaypoint()));
  }
  return sum;
}

double LayoverTime(RouteWaypoint_t const& via) {
  // A stop duration outranks all times. Otherwise fixed times are preferred to calculated ones,
  // separately for arrival and departure, so a fixed arrival can be paired with a calculated
  // departure.
  if (via.StopDuration().IsKnown()) return via.StopDuration().Value().Seconds();
  auto const arrival = via.ArrivalTime().IsKnown() ? via.ArrivalTime() : via.CalculatedArrival();
  auto const departure = via.DepartureTime().IsKnown() ? via.DepartureTime() : via.CalculatedDeparture();
  if (!arrival.IsKnown() || !departure.IsKnown()) return 0.0;
  // Keeps the result from going negative: arrival 1000 and departure 1600 give 600 seconds, while
  // the reverse order gives 0.
  if (!arrival.Value().less_than(departure.Value())) return 0.0;
  return static_cast<double>(departure.Value().Seconds() - arrival.Value().Seconds());
}

double GetDistanceBetweenRouteWaypoints(Route_t::const_via_iterator from, Route_t::const_via_iterator to,
                                        Route_t const& route) {
  double sum = 0.0;
  for (;;) {
    // The end test comes before the equality test, so passing via_end() for both throws instead of
    // returning 0. If `to` lies before `from`, the walk reaches the end and throws too.
    if (to == route.via_end() || from == route.via_end()) {
      BASE_THROW(base::except::OutOfRange_t,
                 L"Tried to get distance between two route waypoints that do not belong to the same route");
    }
    if (from == to) return sum;
    // The leg distance already includes the paths of the nodes up to the next via point. With leg
    // distances 300 and 500, going from the first via point to the third gives 800. An unknown leg
    // distance adds nothing.
    if (from->via.LegDistance().IsKnown()) sum += from->via.LegDistance().Value();
    ++from;
  }
}

// ---- Statistics ------------------------------------------------------------------------

RouteStats_t CalculateRouteStats(Route_t::const_iterator const& first, Route_t::const_iterator const& last,
                                 Database_t const& database) {
  RouteStats_t result;
  double altitudeSum = 0.0;
  std::int64_t altitudeCount = 0;
  Combine(result, RangeStats(first, last, database), false, altitudeSum, altitudeCount);
  return result;
}

namespace gdb_routeutilities {

// Adds a whole route to combined statistics.
void AddRoute(RouteStats_t& result, Route_t const& route, Database_t const& database, double& altitudeSum,
              std::int64_t& altitudeCount) {
  Combine(result, RangeStats(route.begin(), route.end(), database), true, altitudeSum, altitudeCount);
}

void FinishCombined(RouteStats_t& result, double altitudeSum, std::int64_t altitudeCount) {
  // With no altitudes at all the average stays unknown, which also avoids dividing by zero.
  if (altitudeCount > 0) result.averageAltitude.Value(altitudeSum / altitudeCount);
}

}  // namespace gdb_routeutilities

RouteStats_t CalculateRouteStats(SharedRoutes_t::const_iterator const& first,
                                 SharedRoutes_t::const_iterator const& last, Database_t const& database) {
  RouteStats_t result;
  double altitudeSum = 0.0;
  std::int64_t altitudeCount = 0;
  for (auto entry = first; entry != last; ++entry) {
    // The pointer is dereferenced without a test, so each entry in the range must hold a route.
    AddRoute(result, *entry->second, database, altitudeSum, altitudeCount);
  }
  FinishCombined(result, altitudeSum, altitudeCount);
  return result;
}

RouteStats_t CalculateRouteStats(std::set<RouteId_t> const& keys, Database_t const& database) {
  RouteStats_t result;
  double altitudeSum = 0.0;
  std::int64_t altitudeCount = 0;
  for (auto const& key : keys) {
    auto const found = database.rte_find(key);
    // Keys that no longer name a route are skipped, and the statistics cover the remaining ones.
    if (found == database.rte_end()) continue;
    AddRoute(result, (*found).second, database, altitudeSum, altitudeCount);
  }
  FinishCombined(result, altitudeSum, altitudeCount);
  return result;
}

// ---- Routing profiles ------------------------------------------------------------------

bool UpdateLegacyRoutes(Database_t& database, int defaultProfile) {
  // The keys are collected first, so that no route is updated while the loop is still iterating
  // over the database.
  std::vector<RouteId_t> legacy;
  for (auto route = database.rte_begin(); route != database.rte_end(); ++route) {
    if ((*route).second.ProfileId() == 0) legacy.push_back((*route).first);
  }
  for (RouteId_t key : legacy) {
    Route_t copy = (*database.rte_find(key)).second;
    EnsureValidProfile(copy, defaultProfile);
    database.rte_update(key, copy);
  }
  return !legacy.empty();
}

// Moves routes that ask for a calculation mode to a profile having that mode and the same
// transportation method, creating one where none exists. The user is told only about created
// profiles; a switch to an existing profile passes silently.
void UpdateRoutesToDesiredCalculationMode(Database_t& database, RouteQuestionIntf_t& ask) {
  pro::ProfileManagerIntf_t& profiles = pro::ProfileManager();
  std::vector<RouteId_t> keys;
  for (auto route = database.rte_begin(); route != database.rte_end(); ++route) {
    if ((*route).second.DesiredCalcType().IsKnown()) keys.push_back((*route).first);
  }
  int created = 0;
  int replaced = 0;
  int lastCreated = 0;
  int previousProfile = 0;
  auto lastMode = RoutePreferencesIntf_t::FasterTime;
  for (RouteId_t key : keys) {
    Route_t copy = (*database.rte_find(key)).second;
    auto const mode = copy.DesiredCalcType().Value();
    pro::ProfileIntf_t& current = profiles.Profile(copy.ProfileId());
    if (mode == current.Preferences().CalcType()) continue;
    int chosen = 0;
    // The profile list is fetched again for each route, so a profile created for one route can
    // serve the next. Three routes with the same profile and wish then give created = 1 and
    // replaced = 3. The first match wins.
    for (int id : profiles.ProfileIds()) {
      pro::ProfileIntf_t& candidate = profiles.Profile(id);
      if (candidate.TransportationMethod() == current.TransportationMethod() &&
          candidate.Preferences().CalcType() == mode) {
        chosen = id;
        break;
      }
    }
    // Zero means that no profile matched, so a real profile must never have the identifier 0.
    if (chosen == 0) {
      chosen = profiles.CreateProfile(current.ProfileName() + L" - " + ModeName(mode), current.ImageName(),
                                      current.TransportationMethod());
      profiles.Profile(chosen).Preferences().CalcType(mode);
      ++created;
      lastCreated = chosen;
      previousProfile = copy.ProfileId();
      lastMode = mode;
    }
    copy.ProfileId(chosen);
    copy.ProfileAssigned(true);
    // Clearing the wish keeps the route from being picked up again on the next call.
    copy.DesiredCalcType({});
    database.rte_update(key, copy);
    ++replaced;
  }
  database.transaction_complete();

  if (created > 1) {
    ask.Ask(win::ResourceString(L"pro", L"IDS_PRO_MULTIPLE_ACTIV_PROFS_CREATED_INFO", __FILE__, __LINE__,
                                std::to_wstring(created)),
            64);
  } else if (created == 1) {
    // With exactly one creation, lastCreated, previousProfile and lastMode all describe that
    // creation. The wording depends on how many routes changed profile, including those that moved
    // to a profile that already existed.
    std::wstring const key =
        replaced == 1 ? L"IDS_PRO_ACTIV_PROF_CREATED_INFO" : L"IDS_PRO_ACTIV_PROF_CREATED_MULTIPLE_RTS_INFO";
    std::wstring text = win::ResourceString(L"pro", key, __FILE__, __LINE__,
                                            profiles.Profile(previousProfile).ProfileName(), ModeText(lastMode));
    text += L"\n\n";
    text += win::ResourceString(L"pro", L"IDS_PRO_DEFAULT_TO_NEW_PROF", __FILE__, __LINE__,
                                profiles.Profile(lastCreated).ProfileName());
    // Only the answer 6 makes the new profile the current one; the routes themselves have already
    // been switched whatever the answer.
    if (ask.Ask(text, 36) == 6) profiles.CurrentProfile(lastCreated);
  }
}

// ---- Vehicle classes -------------------------------------------------------------------

void GetMdbVehicleType(RoutePreferencesIntf_t::VehicleType_t const& type, unsigned char& vehicleClass,
                       unsigned char& subclass) {
  // Class and subclass by route vehicle type 0..18.
  static constexpr unsigned char kClass[19] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 4, 4, 5, 5, 11, 11, 6, 11};
  // Both tables are indexed by the same type and must stay the same length and order. Type 13, for
  // example, gives class 5 and subclass 1.
  static constexpr unsigned char kSubclass[19] = {255, 255, 255, 255, 0,   0, 255, 255, 255, 255,
                                                  0,   1,   2,   1,   2,   0, 1,   255, 255};
  int const value = static_cast<int>(type);
  // Outside 0 to 18 both outputs keep their old values, so the caller should set them beforehand.
  if (value < 0 || value > 18) return;
  vehicleClass = kClass[value];
  subclass = kSubclass[value];
}

void GetMdbVehicleType(pro::ProfileVehicleType_t const& type, unsigned char& vehicleClass, unsigned char& subclass) {
  int routeType = -1;
  switch (type) {
    case pro::Automotive: routeType = 0; break;
    case pro::Motorcycling: routeType = 10; break;
    case pro::Walking: routeType = 4; break;
    case pro::Bicycling: routeType = 5; break;
    case pro::Trucking: routeType = 6; break;
    case pro::Hiking: routeType = 11; break;
    case pro::Mountaineering: routeType = 12; break;
    case pro::TourCycling: routeType = 13; break;
    case pro::MountainBiking: routeType = 14; break;
    case pro::ATV: routeType = 15; break;
    case pro::DirtBiking: routeType = 16; break;
    case pro::RV: routeType = 17; break;
    case pro::OffRoading: routeType = 18; break;
    default: break;
  }
  // A profile type without a counterpart gets class 0 and subclass 255, the same pair as
  // Automotive, so here the outputs are always set.
  if (routeType < 0) {
    vehicleClass = 0;
    subclass = 255;
    return;
  }
  GetMdbVehicleType(RoutePreferencesIntf_t::VehicleType_t(routeType), vehicleClass, subclass);
}

// ---- Shaping points and suggested polylines --------------------------------------------

bool ShouldBeShapingPoint(WaypointId_t const& key) {
  int const type = static_cast<int>(key.Type().Type());
  return type == 9 || type == 12 || type == 10;
}

void SetShapingStatusOfLastVia(Route_t& route) {
  if (route.empty()) return;
  RouteWaypoint_t& last = std::prev(route.via_end())->via;
  bool const several = std::next(route.via_begin()) != route.via_end();
  // A route with a single via point keeps it as Via whatever its waypoint type. The type is
  // written in both cases, so a last point that was Shaping earlier is turned back when it no
  // longer qualifies.
  last.Type(several && ShouldBeShapingPoint(last.WaypointId()) ? RouteWaypoint_t::Shaping : RouteWaypoint_t::Via);
}

bool RouteHasPolylineConflicts(Route_t const& route, Database_t const& database) {
  for (auto via = route.via_begin(); via != route.via_end(); ++via) {
    if (via->via.SuggestedPolyline().IsKnown() && PolylineConflicts(via, route, database)) return true;
  }
  return false;
}

void CleanUpPolylineConflicts(Route_t& route, Database_t const& database) {
  for (auto via = route.via_begin(); via != route.via_end(); ++via) {
    if (via->via.SuggestedPolyline().IsKnown() && PolylineConflicts(via, route, database)) {
      // Each test depends on this via point's line and the next waypoint's position, so clearing
      // one line cannot change the verdict on another.
      via->via.SuggestedPolyline({});
    }
  }
}

// Prepares suggested polylines for travel in the opposite direction; the order of the via points
// is not changed here. For via points A, B, C with lines on A and B, B receives the reversed line
// of A, C the reversed line of B, and A ends up with none.
void InvertSuggestedPolylines(Route_t& route, Database_t const& database) {
  std::size_t const count = route.Segments().size();
  std::vector<glo::Optional_t<geo::Polyline_t>> received(count);
  std::vector<bool> moved(count, false);
  std::size_t index = 0;
  for (auto via = route.via_begin(); via != route.via_end(); ++via, ++index) {
    auto const next = std::next(via);
    if (next == route.via_end() || !via->via.SuggestedPolyline().IsKnown()) continue;
    geo::Polyline_t const& line = via->via.SuggestedPolyline().Value();
    auto const found = database.wpt_find(next->via.WaypointId());
    // Only a line that ends exactly at the next waypoint is moved. Any other stays on its via
    // point, unless a reversed line from the previous via point replaces it.
    if (found == database.wpt_end() || line.empty() || !(line.back() == (*found).second.Position())) continue;
    geo::Polyline_t reversed = line;
    reversed.reverse();
    received[index + 1].Value(reversed);
    moved[index] = true;
  }
  // Writing waits for a second pass because each via point's own line must be read before its
  // neighbour's reversed line overwrites it.
  index = 0;
  for (auto via = route.via_begin(); via != route.via_end(); ++via, ++index) {
    // A received line takes precedence over clearing: in a chain, a middle via point both gives
    // its line away and gets a new one.
    if (received[index].IsKnown()) {
      via->via.SuggestedPolyline(received[index]);
    } else if (moved[index]) {
      via->via.SuggestedPolyline({});
    }
  }
}

}  // namespace gdb
