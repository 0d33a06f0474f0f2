// The read-only queries of the waypoint table: area finds by box, proximity and circle,
// the distance-thinned finds of the map views, the text search and the type queries.
#include "BASE_Exception.h"
#include "GDB_CircleQueryBox.h"
#include "GDB_DatabaseTables.h"
#include "GDB_Filter.h"
#include "GDB_KeysInBox.h"
#include "GEO_Circle.h"
#include "GEO_Line.h"
#include "GEO_Vector.h"
#include "GLO_WString.h"
#include "WIN_Encoding.h"

namespace gdb {

namespace gdb_database_waypoint_finds {

// Metres per semicircle on the equator: 2 pi 6378137 / 2^32.
constexpr double gcMetersPerSemicircle = 0.009330691929342794;

// The result is compared with radii multiplied by gcMetersPerSemicircle, so both sides of those
// tests have to stay in metres.
double MetersBetween(geo::Position_t const& a, geo::Position_t const& b) {
  return geo::Vector_t(geo::Line_t(a, b)).Distance();
}

bool IsUserOrType13(WaypointType_t const& type) { return type.IsUser() || type.Type() == 13; }

// Only the haystack is upper-cased here, so the needle must arrive upper-cased: "LAKE" is found in
// "Blue Lake", while "Lake" would never match. An empty needle matches every text.
bool Contains(std::wstring const& haystack, std::wstring const& upperNeedle) {
  return glo::toupperstr(haystack, win::SystemEncoding()).find(upperNeedle) != std::wstring::npos;
}

// Whether one of the waypoint's texts contains the upper-cased needle, tested in the
// order name, description, links, then the geocache texts.
bool TextMatches(WaypointId_t const& key, Waypoint_t const& waypoint, std::wstring const& needle) {
  auto const& geocache = waypoint.GeocacheData();
  // A non-empty geocache name takes the place of the key's name in the search: the key's own name
  // is then not tested at all.
  bool const named = geocache.IsKnown() && !geocache.Value().Name().empty();
  if (Contains(named ? geocache.Value().Name() : key.Name().Str(), needle)) return true;
  if (Contains(waypoint.Description(), needle)) return true;
  for (std::wstring const& link : waypoint.Links().Links()) {
    if (Contains(link, needle)) return true;
  }
  // The texts below live in the geocache data, and its value may be read only once it is known to
  // be there.
  if (!geocache.IsKnown()) return false;
  GeocacheData_t const& data = geocache.Value();
  if (!data.EncodedHints().empty() && Contains(data.EncodedHints(), needle)) return true;
  if (!data.PlacedBy().empty() && Contains(data.PlacedBy(), needle)) return true;
  for (auto const& description : data.ShortDescriptions()) {
    if (Contains(description.text, needle)) return true;
  }
  for (auto const& description : data.LongDescriptions()) {
    if (Contains(description.text, needle)) return true;
  }
  return false;
}

using PositionMap_t = geo::SpatialMap_t<WaypointId_t, geo::Position_t, PositionBoundingBoxFunctor_t>;

}  // namespace gdb_database_waypoint_finds

// The index box of a waypoint also covers its proximity distance, so the box query can offer a
// waypoint that itself lies outside. The position test drops those.
std::set<WaypointId_t> Database_t::wpt_find(geo::Box_t const& box, FilterIntf_t const& filter) const {
  return KeysInBox(mTables->waypoints, box, [&](WaypointId_t const& key, Waypoint_t const& waypoint) {
    return filter.HasWaypoint(key) && box.Contains(waypoint.Position());
  });
}

// Unlike wpt_find, this makes no position test: a waypoint outside the box still counts when its
// proximity area reaches into it.
std::set<WaypointId_t> Database_t::wpt_findprox(geo::Box_t const& box, FilterIntf_t const& filter) const {
  return KeysInBox(mTables->waypoints, box, [&](WaypointId_t const& key, Waypoint_t const& waypoint) {
    return filter.HasWaypoint(key) && waypoint.Proximity().IsKnown();
  });
}

std::set<WaypointId_t> Database_t::wpt_find(geo::Circle_t const& circle, glo::Optional_t<geo::Circle_t> const& inner,
                                            FilterIntf_t const& filter) const {
  using namespace gdb_database_waypoint_finds;
  // Only the radii are compared, not the centres. Equal radii pass, and with a shared centre they
  // give an empty result.
  if (inner.IsKnown() && inner.Value().Radius.Value() > circle.Radius.Value())
    throw base::except::OutOfRange_t(gcDatabaseSource, 5440, L"");
  // A radius of 100000 semicircles becomes about 933 m.
  double const radius = circle.Radius.Value() * gcMetersPerSemicircle;
  // The box only narrows the candidates; the distance tests in the lambda decide.
  return KeysInBox(mTables->waypoints, CircleQueryBox(circle), [&](WaypointId_t const& key, Waypoint_t const& waypoint) {
    if (!filter.HasWaypoint(key)) return false;
    if (!(radius > MetersBetween(circle.Center, waypoint.Position()))) return false;
    if (!inner.IsKnown()) return true;
    double const innerRadius = inner.Value().Radius.Value() * gcMetersPerSemicircle;
    // Both comparisons are strict, so with radii of 500 m and 1000 m around one centre a waypoint
    // at exactly 500 m is found and one at exactly 1000 m is not.
    return !(innerRadius > MetersBetween(inner.Value().Center, waypoint.Position()));
  });
}

// The limit decides whether thinning happens, not how many keys come back afterwards. thinned is
// written only when it does happen, so the caller must set it to false beforehand.
std::set<WaypointId_t> Database_t::wpt_find_distfiltered(geo::Box_t const& box, geo::Semicircle_t minDistance,
                                                         unsigned int limit, bool& thinned) const {
  std::set<WaypointId_t> const candidates =
      KeysInBox(mTables->waypoints, box, [](WaypointId_t const&, Waypoint_t const&) { return true; });
  if (candidates.size() <= limit) return candidates;
  // The thinning follows the structure of an index over the candidates alone.
  WaypointTable_t candidateTable;
  // The keys come from this same table, which nothing changes in between, so each find succeeds.
  for (WaypointId_t const& key : candidates) candidateTable.insert(*mTables->waypoints.find(key));
  std::set<WaypointId_t> kept;
  auto const filtered = candidateTable.FilterByMinDistance(minDistance);
  for (auto const& entry : *filtered) kept.insert(entry->first);
  thinned = true;
  return kept;
}

std::set<WaypointId_t> Database_t::wpt_find_distfiltered(geo::Box_t const& box, geo::Semicircle_t minDistance,
                                                         unsigned int limit, std::set<WaypointId_t> const& preferred,
                                                         unsigned int preferredLimit, bool& thinned,
                                                         FilterIntf_t const& filter) const {
  using namespace gdb_database_waypoint_finds;
  // This overload takes its candidates by position, so a waypoint that merely reaches into the box
  // with its proximity area does not count towards the limit.
  std::set<WaypointId_t> const candidates = wpt_find(box, filter);
  if (candidates.size() <= limit) return candidates;
  std::set<WaypointId_t> kept;
  // Preferred candidates are kept whatever their distance from each other, taken in key order.
  for (WaypointId_t const& key : candidates) {
    if (kept.size() > preferredLimit) break;
    if (preferred.count(key) != 0) kept.insert(key);
  }
  PositionMap_t positions;
  // KeysInBox serves purely as a walk here: the lambda collects positions as a side effect and
  // returns false, so the returned set stays empty. Waypoints of non-user types can get into the
  // result only through preferred.
  KeysInBox(mTables->waypoints, box, [&](WaypointId_t const& key, Waypoint_t const& waypoint) {
    if (key.Type().IsUser()) positions.insert({key, waypoint.Position()});
    return false;
  });
  auto const filtered = positions.FilterByMinDistance(minDistance);
  // A key that was already kept as preferred is simply merged by the set.
  for (auto const& entry : *filtered) kept.insert(entry->first);
  thinned = true;
  return kept;
}

std::set<WaypointId_t> Database_t::wpt_search_for(std::wstring const& text, geo::Circle_t const& circle,
                                                  glo::Optional_t<geo::Circle_t> const& inner) const {
  using namespace gdb_database_waypoint_finds;
  // Upper-cased once for the whole search, as Contains expects.
  std::wstring const needle = glo::toupperstr(text, win::SystemEncoding());
  std::set<WaypointId_t> found;
  for (WaypointId_t const& key : wpt_find(circle, inner, Filter_t())) {
    auto entry = mTables->waypoints.find(key);
    if (entry == mTables->waypoints.end() || !IsUserOrType13(entry->first.Type())) continue;
    // An empty search text accepts every waypoint that passed the area and type tests.
    if (text.empty() || TextMatches(entry->first, entry->second, needle)) found.insert(entry->first);
  }
  return found;
}

std::set<WaypointId_t> Database_t::WaypointsOfType(int type) const {
  std::set<WaypointId_t> keys;
  for (auto const& entry : mTables->waypoints) {
    if (entry.first.Type().Type() == type) keys.insert(entry.first);
  }
  return keys;
}

bool Database_t::HasGeoTaggedPhotos() const {
  for (auto const& entry : mTables->waypoints) {
    if (entry.first.Type().Type() == 14) return true;
  }
  return false;
}

// An unknown route gives false, just like a route without user waypoints.
bool Database_t::RouteContainsUserWaypoints(RouteId_t const& key) const {
  auto route = mTables->routes.find(key);
  if (route == mTables->routes.end()) return false;
  for (auto via = route->second.via_begin(); via != route->second.via_end(); ++via) {
    auto waypoint = mTables->waypoints.find(via->via.WaypointId());
    // The type is read from the table's entry, not from the route point's own id, and a point
    // whose waypoint is not in the table is passed over.
    if (waypoint != mTables->waypoints.end() && waypoint->first.Type().IsUser()) return true;
  }
  return false;
}

}  // namespace gdb
