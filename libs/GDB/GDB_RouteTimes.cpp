// The derived state of a route: the calculated times and distances of its via points,
// its box, the routing-mode test, the display lines and the debug output.
#include <string>

#include "BASE_Exception.h"
#include "GDB_ProfileManagerIntf.h"
#include "GDB_Route.h"
#include "GEO_FilteredPolyline.h"
#include "WIN_DebugServer.h"

namespace gdb {

namespace gdb_route_times {
// Minimum spacing in metres of the positions of zoom levels 1 to 4.
constexpr double kSpacing[Route_t::gcLineCount] = {0.0, 10.0, 100.0, 800.0, 2000.0};
// A zoom line closes a segment once it holds this many positions.
constexpr std::size_t kSegmentPositions = 21;

bool HasFixedTime(RouteWaypoint_t const& via) { return via.ArrivalTime().IsKnown() || via.DepartureTime().IsKnown(); }

// The default layover applies only where the user fixed no time at all.
bool DefaultLayoverApplies(RouteWaypoint_t const& via) {
  return via.DefaultLayover().IsKnown() && !HasFixedTime(via);
}

bool UsesAutoroute(int profileId) { return pro::ProfileManager().Preferences(profileId).UseAutoroute(); }

// The time spent at a via point: the stop duration, or the default layover where no time
// is fixed, else none.
glo::TimeSpan_t Stay(RouteWaypoint_t const& via) {
  if (via.StopDuration().IsKnown()) return via.StopDuration().Value();
  if (DefaultLayoverApplies(via)) return via.DefaultLayover().Value();
  return glo::TimeSpan_t();
}

// The time less the span, or unset when that would lie before 1970, which
// times cannot count back past (a fixed time from a device without a set clock, say).
glo::Optional_t<glo::Time_t> Before(glo::Time_t const& time, glo::TimeSpan_t const& span) {
  if (static_cast<double>(time.Seconds()) < span.Seconds()) return glo::Optional_t<glo::Time_t>();
  return glo::Optional_t<glo::Time_t>(time - span);
}
}  // namespace gdb_route_times

void Route_t::UpdateRouteStats() {
  UpdateBoundingBox();
  UpdateViaTimesToEnd(mSegments.begin());
}

void Route_t::UpdateAllViaPointTimes() { UpdateViaTimesToEnd(mSegments.begin()); }

void Route_t::UpdateViaTimesToEnd(via_iterator start) {
  using namespace gdb_route_times;
  bool fixedTimeBefore = false;
  for (via_iterator via = mSegments.begin(); via != start; ++via) {
    if (HasFixedTime(via->via)) fixedTimeBefore = true;
  }
  glo::TimeSpan_t carried;
  for (via_iterator current = start; current != mSegments.end(); ++current) {
    RouteWaypoint_t& via = current->via;
    via.TravelTime(carried);
    carried = glo::TimeSpan_t();
    double distance = via.Path().Length();
    for (RouteNode_t const& node : current->nodes) {
      distance += node.Path().Length();
      carried += node.TravelTime();
    }
    via.LegDistance(distance);
    UpdateViaCalculatedTimes(current);
    if (!fixedTimeBefore && (HasFixedTime(via) || via.StopDuration().IsKnown())) {
      UpdateViaDepartureTimes(current);
      fixedTimeBefore = true;
    }
  }
}

void Route_t::UpdateViaCalculatedTimes(via_iterator current) {
  using namespace gdb_route_times;
  RouteWaypoint_t& via = current->via;
  if (current == mSegments.begin()) {
    const glo::Time_t start = mDefaultStartTime.IsKnown() ? mDefaultStartTime.Value() : glo::Time_t();
    via.CalculatedArrival(start);
    via.CalculatedDeparture(start);
    via.DefaultLayover(glo::Optional_t<glo::TimeSpan_t>());
    return;
  }
  RouteWaypoint_t& previous = std::prev(current)->via;
  const glo::Optional_t<glo::Time_t> departure = previous.DepartureTimeForDisplay();
  if (!departure.IsKnown()) {
    win::Log(
        "In gdb::Route_t::UpdateViaCalulatedTimes, the DepartureTimeForDisplay() is not known, which means we are not "
        "setting the DepartureTime...this could cause problems later on like when we are hovering over a route "
        "line...");
    return;
  }
  const glo::TimeSpan_t travel = via.TravelTime();
  via.CalculatedArrival(departure.Value() + travel);
  const glo::Time_t arrived = via.ArrivalTime().IsKnown() ? via.ArrivalTime().Value() : via.CalculatedArrival().Value();
  via.CalculatedDeparture(arrived + Stay(via));
  if (via.ArrivalTime().IsKnown() && !previous.StopDuration().IsKnown()) {
    const glo::Optional_t<glo::Time_t> left = Before(via.ArrivalTime().Value(), travel);
    if (left.IsKnown()) previous.CalculatedDeparture(left);
  }
}

void Route_t::UpdateViaDepartureTimes(via_iterator from) {
  using namespace gdb_route_times;
  // A time that would fall before 1970 ends the walk: the via points before keep the
  // times the forward calculation gave them.
  for (via_iterator current = from; current != mSegments.begin(); --current) {
    RouteWaypoint_t& via = current->via;
    RouteWaypoint_t& previous = std::prev(current)->via;
    glo::Optional_t<glo::Time_t> arrival = via.ArrivalTime();
    if (!arrival.IsKnown()) {
      // The departure less the time spent there, as the forward calculation added it.
      // (Leaving the default layover out would move every earlier via point, the first
      // one off its start time.)
      arrival = Before(via.DepartureTimeForDisplay().Value(), Stay(via));
      if (!arrival.IsKnown()) return;
      via.CalculatedArrival(arrival);
    }
    const glo::Optional_t<glo::Time_t> leftPrevious = Before(arrival.Value(), via.TravelTime());
    if (!leftPrevious.IsKnown()) return;
    const glo::Optional_t<glo::Time_t> reachedPrevious = Before(leftPrevious.Value(), Stay(previous));
    if (!reachedPrevious.IsKnown()) return;
    previous.CalculatedDeparture(leftPrevious);
    previous.CalculatedArrival(reachedPrevious);
  }
}

void Route_t::UpdateBoundingBox() {
  mBoundingBox = geo::Box_t();
  for (const_iterator point = std::as_const(*this).begin(); !point.IsEnd(); ++point) {
    mBoundingBox = mBoundingBox.Union(point->Path().BoundingBox());
  }
}

glo::TimeSpan_t Route_t::TravelTime() const {
  glo::TimeSpan_t total;
  for (Segment_t const& segment : mSegments) total += segment.via.TravelTime();
  return total;
}

bool Route_t::RequiresAutoRouting() const {
  const const_via_iterator last = mSegments.empty() ? mSegments.end() : std::prev(mSegments.end());
  return RequiresAutoRouting(mSegments.begin(), last);
}

bool Route_t::RequiresAutoRouting(const_via_iterator const& from, const_via_iterator const& to) const {
  using namespace gdb_route_times;
  if (mProfileId != 0) {
    if (UsesAutoroute(mProfileId)) return true;
  } else if (mPreferences.IsKnown() && mPreferences.Value().UseAutoroute()) {
    return true;
  }
  return HasRouteableWaypoints(from, to);
}

bool Route_t::HasRouteableWaypoints(const_via_iterator const& from, const_via_iterator const& to) const {
  using namespace gdb_route_times;
  for (const_via_iterator via = from; via != mSegments.end(); ++via) {
    glo::Optional_t<int> const& profile = via->via.ProfileId();
    if (profile.IsKnown() && profile.Value() != 0 && UsesAutoroute(profile.Value())) return true;
    if (via == to) break;
  }
  return false;
}

RouteFilteredLine_t const& Route_t::RouteLine() const {
  if (mRouteLines[Level0].empty()) UpdateRouteLine();
  return mRouteLines[Level0];
}

RouteFilteredLine_t const& Route_t::RouteLine(double const& scale) const {
  RouteZoomLevel_t level = Level0;
  if (scale > 20000) {
    level = Level4;
  } else if (scale > 8000) {
    level = Level3;
  } else if (scale > 2500) {
    level = Level2;
  } else if (scale > 800) {
    level = Level1;
  }
  if (mRouteLines[level].empty()) {
    if (level == Level0) {
      UpdateRouteLine();
    } else {
      UpdateZoomLine(level);
    }
  }
  return mRouteLines[level];
}

void Route_t::UpdateRouteLine() const {
  // Built afresh, so that asking twice never doubles the line.
  RouteFilteredLine_t& line = mRouteLines[Level0];
  line.Clear();
  for (const_iterator point = begin(); !point.IsEnd(); ++point) {
    line.CreateSegment(point->Path().Polyline(), point->Path().BoundingBox());
  }
}

void Route_t::UpdateZoomLine(RouteZoomLevel_t level) const {
  using namespace gdb_route_times;
  BASE_ASSERT(level >= Level1 && level <= Level4 && static_cast<std::size_t>(level) < gcLineCount);
  RouteFilteredLine_t& line = mRouteLines[level];
  line.Clear();
  geo::FilteredPolyline_t positions(kSpacing[level]);
  geo::Box_t box;
  for (const_iterator point = begin(); !point.IsEnd(); ++point) {
    positions += point->Path().Polyline();
    box = box.Union(point->Path().BoundingBox());
    if (positions.size() >= kSegmentPositions) {
      line.CreateSegment(positions, box);
      positions.clear();
      box = geo::Box_t();
    }
  }
  if (!positions.empty()) line.CreateSegment(positions, box);
}

void Route_t::InvalidateRouteLines() const {
  for (RouteFilteredLine_t& line : mRouteLines) line.Clear();
}

void Route_t::DebugPrint() const {
  win::DebugServer_t& log = win::DebugServer();
  log.PrintStr("\tRoute_t Debug Info\n");
  for (Segment_t const& segment : mSegments) {
    geo::Polyline_t const& leg = segment.via.Path().Polyline();
    if (!leg.empty()) {
      log.PrintStr((L"\t\tThe front Wpt Path Lat: " + std::to_wstring(leg.front().Lat()) + L"\tLon: " +
                    std::to_wstring(leg.front().Lon()) + L"\n")
                       .c_str());
      log.PrintStr((L"\t\tThe back Wpt Path Lat: " + std::to_wstring(leg.back().Lat()) + L"\tLon: " +
                    std::to_wstring(leg.back().Lon()) + L"\n")
                       .c_str());
    }
    log.PrintStr((L"\t\tProfileId: " + std::to_wstring(mProfileId) + L"\n").c_str());
    log.PrintStr("\t\tThe Route Nodes: \n");
    for (const_iterator point = begin(); !point.IsEnd(); ++point) point->DebugPrint();
  }
}

}  // namespace gdb
