// The trip planner's day contents: waypoints put into a day's route and list together
// (shaping points into the route only), lodging that ends one day and starts the next,
// adventures as start, shaping and end points, removals from day routes, and the day
// routes' calculation with their start and layover times.
#include <iterator>
#include <list>
#include <memory>
#include <set>

#include "ART_Router.h"
#include "BASE_Exception.h"
#include "GDB_AdventureMetadata.h"
#include "GDB_Database.h"
#include "GDB_ProfileManagerIntf.h"
#include "GDB_Route.h"
#include "GDB_Track.h"
#include "GDB_Waypoint.h"
#include "ADV_Adventure.h"
#include "GFI_AppDatabase.h"
#include "GFI_Database.h"
#include "GFI_Identifiers.h"
#include "GFI_Question.h"
#include "GFI_TripPlanner.h"
#include "GFI_TripUtilities.h"
#include "GLO_Exception.h"
#include "MPL_MapFactory.h"
#include "MPL_TimeZone.h"
#include "THR_Cancel.h"
#include "THR_Progress.h"
#include "WIN_ResourceString.h"

namespace gfi {

namespace trip {

// Returns a copy of the day's stored route with its key, so a change reaches the database only
// when the caller writes it back. If the day has no route, or its key is no longer in the
// database, the result is empty, or with create a new empty route under a key built from the trip
// and day names. That new route is not stored here; callers tell the two cases apart with
// rte_find.
glo::Optional_t<std::pair<gdb::RouteId_t, gdb::Route_t>> RouteForDay(int dayId, bool create) {
  TripDayList_t& day = Day(dayId);
  gdb::Database_t& geo = AppDatabase().GeoDatabase();
  if (day.ItineraryRoute().IsKnown()) {
    auto found = geo.rte_find(day.ItineraryRoute().Value());
    if (found != geo.rte_end()) return std::make_pair(day.ItineraryRoute().Value(), (*found).second);
  }
  if (!create) return {};
  gdb::Route_t route;
  route.ProfileId(day.Profile());
  return std::make_pair(DayRouteKey(day.TripName().Str(), day.Name().Str()), route);
}

// Looks for the next day later in the same folder, then in the later sibling folders that are hubs
// or travel days. With days 5 and 6 in one folder and 8 in the next, 5 leads to 6, 6 to 8, and 8
// to an empty result. Lists that FindDay does not know as days are passed over.
glo::Optional_t<int> GetNextTripDay(int dayId) {
  Database_t& db = AppDatabase();
  TripDayList_t const& day = Day(dayId);
  const int parent = day.Parent();
  Folder_t const& folder = db.GetFolder(parent);
  const std::vector<int> lists = folder.ChildListIds();
  auto self = std::find(lists.begin(), lists.end(), dayId);
  if (self != lists.end()) {
    for (auto it = std::next(self); it != lists.end(); ++it) {
      if (FindDay(*it) != nullptr) return *it;
    }
  }
  // A day directly under the root has no sibling folders to go on to.
  if (parent == gcAllData) return {};
  const std::vector<int> folders = db.GetFolder(folder.Parent()).ChildFolderIds();
  auto at = std::find(folders.begin(), folders.end(), parent);
  if (at == folders.end()) return {};
  for (auto it = std::next(at); it != folders.end(); ++it) {
    if (!IsHubOrTravel(db.GetFolder(*it))) continue;
    // A folder without days does not end the search; the loop goes on to the next sibling.
    for (int list : db.GetFolder(*it).ChildListIds()) {
      if (FindDay(list) != nullptr) return list;
    }
  }
  return {};
}

// The hubs read the routes of this and of CalcRoute at once (they count travel days by
// their travel time): both wait for the legs over the roads.
void RecalcRoute(gdb::Route_t& route) {
  const mpl::MapFactory_t factory = mpl::MapFactory();
  art::AutoRouter_t router(route, factory, AppDatabase().GeoDatabase());
  // An aborted calculation is swallowed, so the caller carries on with whatever the route holds by
  // then.
  try {
    router.regenerate();
    router.WaitForCalculation();
  } catch (art::RouteAborted_t const&) {
  }
}

// Works for a route with a key: the router is given StoreCalculatedDayRoute as its way to store
// the result. There is no WaitForCalculation here, and an abort is swallowed as above.
void RecalcRoute(gdb::Route_t& route, gdb::RouteId_t const& key) {
  const mpl::MapFactory_t factory = mpl::MapFactory();
  art::StoredRouteRouter_t router(route, key, factory, AppDatabase().GeoDatabase(), StoreCalculatedDayRoute);
  try {
    router.regenerate();
  } catch (art::RouteAborted_t const&) {
  }
}

// The times are brought up to date before the write, otherwise the database would keep the old
// ones.
void StoreCalculatedDayRoute(gdb::Database_t& database, gdb::RouteId_t const& key, gdb::Route_t& route) {
  route.UpdateAllViaPointTimes();
  database.rte_update_noAutoname(key, route);
}

// Puts from at the front of the route directly and appends to through the router, which then
// calculates the leg between them. Unlike RecalcRoute it does not catch RouteAborted_t, so an
// abort would reach the caller.
void CalcRoute(gdb::WaypointId_t const& from, gdb::WaypointId_t const& to, int profile, gdb::Route_t& route) {
  route.push_front(gdb::RouteWaypoint_t(from, gdb::Path_t()), true);
  route.ProfileId(profile);
  const mpl::MapFactory_t factory = mpl::MapFactory();
  art::AutoRouter_t router(route, factory, AppDatabase().GeoDatabase());
  router.push_back(to);
  router.WaitForCalculation();
}

namespace trip_features {
// Empty for a waypoint that is not in the database, which makes IsLodging and IsCity answer false
// for it.
glo::Optional_t<std::uint16_t> FeatureClassOf(gdb::WaypointId_t const& waypoint) {
  gdb::Database_t& geo = AppDatabase().GeoDatabase();
  auto found = geo.wpt_find(waypoint);
  if (found == geo.wpt_end()) return {};
  return (*found).second.FeatureClass();
}
}  // namespace trip_features

bool IsLodging(gdb::WaypointId_t const& waypoint) {
  const glo::Optional_t<std::uint16_t> feature = trip_features::FeatureClassOf(waypoint);
  return feature.IsKnown() && (feature.Value() == 43 || feature.Value() == 268);
}

// The range includes both ends: classes 1 and 13 count, 0 and 14 do not, and 276 is accepted on
// its own.
bool IsCity(gdb::WaypointId_t const& waypoint) {
  const glo::Optional_t<std::uint16_t> feature = trip_features::FeatureClassOf(waypoint);
  return feature.IsKnown() && ((feature.Value() >= 1 && feature.Value() <= 13) || feature.Value() == 276);
}

// Compares the transportation methods, not the profile ids: two different profiles with the same
// method give false.
bool DifferentVehicleTypes(int first, int second) {
  pro::ProfileManagerIntf_t& manager = pro::ProfileManager();
  return manager.Profile(first).TransportationMethod() != manager.Profile(second).TransportationMethod();
}

}  // namespace trip

namespace gfi_trip_day_contents {

using namespace trip;

// These numbers are compared with the type inside a waypoint's key, and AddAdventure casts two of
// them back to Type_t, so they must match the values of that enumeration.
constexpr int scEndOfDayType = 19;
// Marks the first point of an adventure as well as its last one.
constexpr int scAdventureEndType = 20;
constexpr int scAdventurePointType = 8;

int TypeOf(gdb::WaypointId_t const& key) { return static_cast<int>(key.Type().Type()); }

gdb::WaypointId_t WaypointOf(gdb::Route_t::const_via_iterator via) { return via->via.WaypointId(); }

// Null if the waypoint is not in the database. Slot 0 is the one under which AddAdventure attaches
// the metadata.
std::shared_ptr<gdb::AdventureMetadata_t> MetadataOf(gdb::Database_t const& geo, gdb::WaypointId_t const& key) {
  auto found = geo.wpt_find(key);
  if (found == geo.wpt_end()) return nullptr;
  return (*found).second.Extensions().GetExtension<gdb::AdventureMetadata_t>(0);
}

glo::TimeSpan_t DefaultLayover() { return glo::TimeSpan_t(cDefaultLayoverDuration); }

void StoreRoute(gdb::RouteId_t const& key, gdb::Route_t const& route) {
  AppDatabase().GeoDatabase().rte_update_noAutoname(key, route);
}

// 0: the lodging ends the day, 1: it starts the day, 2: it replaces nothing.
int AddLodgingToOneDay(gdb::WaypointId_t const& waypoint, int dayId, unsigned long long index,
                       glo::Optional_t<int> const& profile) {
  Day(dayId);
  // On a day without a route the lodging is simply its first waypoint; the result 2 keeps a travel
  // day's neighbours unchanged.
  auto stored = RouteForDay(dayId, false);
  if (!stored.IsKnown()) {
    AddStandardWaypointToDay(waypoint, dayId, index, profile, false);
    return 2;
  }
  // The count is taken before the insertion, and the position tests below rely on that. With 4
  // segments, index 0 stays 0, 3 becomes 4 so that the lodging goes after the last point, and 2
  // stays 2.
  const unsigned long long count = stored.Value().second.Segments().size();
  unsigned long long used = index;
  if (index == 0) {
    used = 0;
  } else if (index + 1 == count) {
    used = count;
  }
  AddStandardWaypointToDay(waypoint, dayId, used, profile, false);
  stored = RouteForDay(dayId, false);
  if (!stored.IsKnown()) return 2;
  gdb::RouteId_t const key = stored.Value().first;
  gdb::Route_t route = stored.Value().second;
  if (route.empty()) return 2;
  int result = 0;
  gdb::Route_t::via_iterator candidate;
  // Only an end-of-day point or a city may give way to the lodging; other waypoints at the edge of
  // the day stay.
  auto isBoundary = [](gdb::WaypointId_t const& w) { return TypeOf(w) == scEndOfDayType || IsCity(w); };
  // With 5 segments before the insertion, used 2 or 3 lies in the middle and replaces nothing, 0
  // or 1 counts as the start of the day, and 5 or more as its end.
  if (used + 1 < count && used > 1) return 2;
  if (used + 1 < count) {
    result = 1;
    candidate = route.via_begin();
    // The outermost point may be the lodging just added; then its inner neighbour is the point it
    // could replace.
    if (!isBoundary(candidate->via.WaypointId())) ++candidate;
  } else {
    result = 0;
    candidate = std::prev(route.via_end());
    if (!isBoundary(candidate->via.WaypointId()) && candidate != route.via_begin()) --candidate;
  }
  // With at least three segments the erase still leaves the day a start and an end.
  if (route.Segments().size() < 3 || candidate == route.via_end()) return result;
  const gdb::WaypointId_t replaced = candidate->via.WaypointId();
  if (!isBoundary(replaced)) return result;
  route.erase(candidate);
  RecalcRoute(route, key);
  route.UpdateAllViaPointTimes();
  gdb::Database_t& geo = AppDatabase().GeoDatabase();
  geo.rte_update_noAutoname(key, route);
  // This has to follow the update above: until then the stored route would still contain the
  // replaced waypoint, and the test for routes using it would find one.
  if (geo.rte_find(replaced).empty() && geo.wpt_find(replaced) != geo.wpt_end()) geo.wpt_erase(replaced);
  return result;
}

// The previous day of a travel day: earlier in its folder, else the last day of the
// nearest earlier hub or travel-day folder of the trip that has one.
glo::Optional_t<int> PreviousTripDay(int dayId) {
  Database_t& db = AppDatabase();
  TripDayList_t const& day = Day(dayId);
  Folder_t const& folder = db.GetFolder(day.Parent());
  const std::vector<int> lists = folder.ChildListIds();
  auto self = std::find(lists.begin(), lists.end(), dayId);
  // A reverse iterator made from self starts at the element before it: in 5, 6, 7 with self at 6,
  // the first one read is 5.
  for (auto it = std::make_reverse_iterator(self); it != lists.rend(); ++it) {
    if (FindDay(*it) != nullptr) return *it;
  }
  if (day.Parent() == gcAllData) return {};
  const std::vector<int> folders = db.GetFolder(folder.Parent()).ChildFolderIds();
  auto at = std::find(folders.begin(), folders.end(), day.Parent());
  for (auto it = std::make_reverse_iterator(at); it != folders.rend(); ++it) {
    Folder_t const& earlier = db.GetFolder(*it);
    if (!IsHubOrTravel(earlier)) continue;
    const std::vector<int> earlierLists = earlier.ChildListIds();
    // The days of an earlier folder are read from the last to the first, so the one nearest in
    // time to the given day is found.
    for (auto l = earlierLists.rbegin(); l != earlierLists.rend(); ++l) {
      if (FindDay(*l) != nullptr) return *l;
    }
  }
  return {};
}

// Turns the adventure's main track into a few waypoints and hands them to AddRouteWaypointsToDay
// in track order. The first and last become via points carrying the adventure's metadata, the rest
// shaping points. Without a main track, or with an empty one, nothing happens.
void AddAdventure(adv::Adventure_t const& adventure, int dayId, glo::Optional_t<unsigned long long> const& index) {
  Database_t& db = AppDatabase();
  gdb::Database_t& own = adventure.Database();
  auto track = own.trk_find(adventure.Metadata().MainTrackId());
  if (track == own.trk_end() || (*track).second.PointCount() == 0) return;
  // The filter drops points, so it works on a copy and the adventure keeps its full track. The
  // check above makes std::prev of the end valid.
  gdb::Track_t simplified = (*track).second;
  try {
    thr::Progress_t progress;
    progress.Total(static_cast<unsigned int>(simplified.PointCount()));
    const thr::CancelRequestedFunctor_t cancel;
    simplified.DouglasFilter(simplified.begin(), std::prev(simplified.end()), 100, progress, cancel, 10.0);
  } catch (glo::Exception_t const&) {
    // No waypoint has been created at this stage, so a failed or cancelled filter leaves the
    // database unchanged.
    Tell(win::ResourceString(L"crl", L"IDS_CRL_ADV_FAILED_TP_IMPORT", __FILE__, __LINE__, adventure.Title()));
    return;
  }
  std::vector<geo::Position_t> points;
  for (auto it = simplified.begin(); it != simplified.end(); ++it) points.push_back(it->Position);
  if (points.empty()) return;
  glo::Optional_t<glo::TimeSpan_t> layover;
  // The duration is shared among the points between start and end. Four hours over 6 points gives
  // 14400 / 4 = 3600 seconds for each of the 4 inner ones. With fewer than three points there is
  // no inner one to carry it, and the division would have a divisor of zero or less.
  if (adventure.Duration().IsKnown() && points.size() >= 3) {
    layover = glo::TimeSpan_t(adventure.Duration().Value().Seconds() / static_cast<double>(points.size() - 2));
  }
  // Both ends share this object. Its adventure id is what RemoveAdventureFromDay and
  // IsStartOfCompleteAdventure later use to pair them.
  auto metadata = std::make_shared<gdb::AdventureMetadata_t>(adventure.Id(), adventure.Title(),
                                                               adventure.Metadata().Description(),
                                                               adventure.Metadata().Type(),
                                                               adventure.Metadata().Difficulty());
  gdb::Database_t& geo = db.GeoDatabase();
  std::vector<gdb::RouteWaypoint_t> vias;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const bool first = i == 0;
    // A lone point counts as the start only.
    const bool last = !first && i + 1 == points.size();
    gdb::Waypoint_t waypoint(points[i]);
    waypoint.UpdateTimeStamp();
    std::wstring name;
    int type = scAdventurePointType;
    if (first) {
      name = win::ResourceString(L"crl", L"IDS_CRL_ADV_START_WPT", __FILE__, __LINE__, adventure.Title());
      type = scAdventureEndType;
      waypoint.Symbol(gdb::Symbol_t(141));
      waypoint.Description(adventure.Metadata().Description());
      waypoint.Extensions().AddOrReplaceExtension(metadata, 0);
    } else if (last) {
      name = win::ResourceString(L"crl", L"IDS_CRL_ADV_END_WPT", __FILE__, __LINE__, adventure.Title());
      type = scAdventureEndType;
      waypoint.Symbol(gdb::Symbol_t(141));
      waypoint.Extensions().AddOrReplaceExtension(metadata, 0);
    } else {
      name = adventure.Title();
      waypoint.Symbol(gdb::Symbol_t(18));
    }
    gdb::WaypointId_t key{gdb::Name_t(name), gdb::WaypointType_t(static_cast<gdb::WaypointType_t::Type_t>(type))};
    // The inner points all take the adventure's title as name, so the key has to be made unique
    // before the insert, and the via below must use the adjusted key.
    geo.wpt_unique_key(key);
    geo.wpt_insert(key, waypoint);
    gdb::RouteWaypoint_t via(key, gdb::Path_t());
    if (first || last) {
      // The end point gets no profile of its own, so AddRouteWaypointsToDay can give it the one
      // used at the place of insertion; the start and the inner points keep the direct profile.
      via.Type(gdb::RouteWaypoint_t::Via);
      if (first) via.ProfileId(pro::gcDirectProfile);
      if (!layover.IsKnown()) via.StopDuration(DefaultLayover());
    } else {
      via.Type(gdb::RouteWaypoint_t::Shaping);
      via.ProfileId(pro::gcDirectProfile);
      if (layover.IsKnown()) via.StopDuration(layover);
    }
    vias.push_back(via);
  }
  AddRouteWaypointsToDay(vias, dayId, index, false);
}

// Calculates the day's route again and stores it; a calculation that was stopped stores nothing.
void RouteAgainAndStore(gdb::RouteId_t const& key, gdb::Route_t& route, gdb::Database_t& database) {
  const mpl::MapFactory_t factory = mpl::MapFactory();
  art::StoredRouteRouter_t router(route, key, factory, database, trip::StoreCalculatedDayRoute);
  try {
    router.regenerate();
  } catch (art::RouteAborted_t const&) {
    return;
  }
  database.rte_update_noAutoname(key, route);
}

}  // namespace gfi_trip_day_contents

// ---- Day contents -------------------------------------------------------------------------

glo::Optional_t<gdb::RouteId_t> GetRouteIdForDay(int day) {
  // Empty both for a list that is not a day and for a day without a route. The id is not checked
  // against the database.
  TripDayList_t const* found = trip::FindDay(day);
  if (found == nullptr) return {};
  return found->ItineraryRoute();
}

// Fills in the default stop where none is set and leaves a set one alone, even if it is zero. The
// first via point is skipped because the day starts there. The empty test is needed because
// stepping on from via_begin would otherwise pass the end.
void CorrectDefaultLayoverTimes(gdb::Route_t& route) {
  if (route.empty()) return;
  for (auto it = std::next(route.via_begin()); it != route.via_end(); ++it) {
    if (!it->via.StopDuration().IsKnown()) it->via.StopDuration(glo::TimeSpan_t(cDefaultLayoverDuration));
  }
}

// Gives nine in the morning, local time at the waypoint, on the day's date. The waypoint must
// already be in the database, as the assertion demands.
glo::Time_t GetDailyStartTime(gdb::WaypointId_t const& waypoint, int dayId) {
  TripDayList_t const& day = trip::Day(dayId);
  gdb::Database_t& geo = AppDatabase().GeoDatabase();
  auto found = geo.wpt_find(waypoint);
  BASE_ASSERT(found != geo.wpt_end());
  glo::Time_t t;
  if (day.Date().IsKnown()) {
    t = day.Date().Value();
  } else {
    // Without a date the day number is counted on from the day of a default time, so the days of a
    // trip still follow one another.
    t = t.DayUtc(t.DayUtc() + static_cast<int>(day.DayNumber()));
  }
  // The offset is asked for at this very instant, so it can follow the time of year as well as the
  // place.
  const std::int32_t offset = mpl::TimeZone().OffsetFromUtcInSeconds((*found).second.Position(), t.Seconds());
  // A day's date is the calendar day the user sees (a local midnight, named in local
  // time); east of Greenwich that instant still lies on the day before in UTC.
  tm fields = day.Date().IsKnown() ? t.Local() : t.Utc();
  fields.tm_hour = 9;
  fields.tm_min = 0;
  // Seconds outside 0 to 59 are carried over into minutes and hours. For an offset of 7200, two
  // hours east, 9:00:00 less 7200 seconds is 7:00 UTC, which is 9:00 at the waypoint.
  fields.tm_sec = -offset;
  return glo::Time_t(fields);
}

// The itinerary's second part holds positions counted along the via points. With 0, 3, 5 in it,
// index 1 leads three steps from the start, and index 9 is cut to the last entry, five steps. An
// empty itinerary gives the start, so inserting at the result never appends after the last entry
// of a filled one.
gdb::Route_t::via_iterator ViaFromItineraryIndex(unsigned long long index, TripDayList_t::Itinerary_t const& itinerary,
                                                 gdb::Route_t& route) {
  const std::size_t count = itinerary.second.size();
  if (index >= count) {
    if (count == 0) return route.via_begin();
    index = count - 1;
  }
  if (index == 0) return route.via_begin();
  auto it = route.via_begin();
  for (unsigned long long step = 0; step < itinerary.second[index] && it != route.via_end(); ++step) ++it;
  return it;
}

// Adds the waypoints to the day's route in the order given, creating the route if there is none.
// With an index they go before that itinerary entry; otherwise they go to the end, or before the
// last point if append is false and the next day starts there. The first waypoint must already be
// in the database, since a new route takes its start time from it.
void AddRouteWaypointsToDay(std::vector<gdb::RouteWaypoint_t> const& waypoints, int dayId,
                            glo::Optional_t<unsigned long long> const& index, bool append) {
  using namespace trip;
  if (waypoints.empty()) return;
  Database_t& db = AppDatabase();
  gdb::Database_t& geo = db.GeoDatabase();
  auto made = RouteForDay(dayId, true);
  gdb::RouteId_t key = made.Value().first;
  gdb::Route_t route = made.Value().second;
  const bool stored = geo.rte_find(key) != geo.rte_end();
  if (!stored) route.DefaultStartTime(GetDailyStartTime(waypoints.front().WaypointId(), dayId));
  gdb::Route_t::via_iterator position = route.via_end();
  if (index.IsKnown()) {
    position = ViaFromItineraryIndex(index.Value(), Day(dayId).Itinerary(geo), route);
  } else if (!append && stored && !route.empty()) {
    gdb::Name_t nextFirst;
    const glo::Optional_t<int> next = GetNextTripDay(dayId);
    if (next.IsKnown()) {
      auto nextRoute = RouteForDay(next.Value(), false);
      if (nextRoute.IsKnown() && !nextRoute.Value().second.empty()) {
        nextFirst = nextRoute.Value().second.via_begin()->via.WaypointId().Name();
      }
    }
    // The day ends where the next one begins, and it should keep doing so: adding X to A, B gives
    // A, X, B.
    if (std::prev(route.via_end())->via.WaypointId().Name().Equals(nextFirst)) {
      // A route of one point has no separate end to insert before, so the point is repeated first:
      // B becomes B, B and then B, X, B.
      if (route.Segments().size() == 1) route.push_back(route.via_begin()->via, gdb::Path_t(), true);
      position = std::prev(route.via_end());
    }
  }
  // The profile at the insertion point, or at the last via when appending, goes to those new
  // waypoints that bring none.
  glo::Optional_t<int> handed;
  if (position != route.via_end()) {
    handed = position->via.ProfileId();
  } else if (!route.empty()) {
    handed = std::prev(route.via_end())->via.ProfileId();
  }
  // Each via is a copy, so setting the profile does not touch the caller's vector. Inserting
  // before the same position keeps the order: X and Y before B give X, Y, B.
  for (gdb::RouteWaypoint_t via : waypoints) {
    if (!via.ProfileId().IsKnown() && handed.IsKnown()) via.ProfileId(handed);
    if (via.Type() != gdb::RouteWaypoint_t::Shaping) db.AddWaypointToList(via.WaypointId(), dayId);
    route.insert(position, via, gdb::Path_t(), true);
  }
  // Missing stops are filled in before the times are updated, so that the times can take them into
  // account.
  CorrectDefaultLayoverTimes(route);
  RecalcRoute(route, key);
  route.UpdateAllViaPointTimes();
  if (!stored) {
    // The route is inserted before the day and its list are given the key, because RouteForDay
    // looks up the day's key in the database.
    geo.rte_insert(key, route);
    db.UpdateTripDayListRouteId(dayId, key, key);
    db.AddRouteToList(key, dayId);
  } else {
    geo.rte_update(key, route);
  }
}

// Wraps one waypoint for AddRouteWaypointsToDay. An unknown profile is left unset there on purpose
// of the rule above: the neighbour's profile then applies.
void AddStandardWaypointToDay(gdb::WaypointId_t const& waypoint, int day, glo::Optional_t<int> const& profile,
                              gdb::RouteWaypoint_t::Type_t type, bool append) {
  gdb::RouteWaypoint_t via(waypoint, gdb::Path_t());
  via.ProfileId(profile);
  via.Type(type);
  if (type == gdb::RouteWaypoint_t::Via) via.StopDuration(glo::TimeSpan_t(cDefaultLayoverDuration));
  AddRouteWaypointsToDay({via}, day, glo::Optional_t<unsigned long long>(), append);
}

void AddStandardWaypointToDay(gdb::WaypointId_t const& waypoint, int dayId, unsigned long long index,
                              glo::Optional_t<int> const& profile, bool append) {
  using namespace trip;
  TripDayList_t const& day = Day(dayId);
  // A day without a route has no itinerary to index, so the index is dropped and the other
  // overload creates the route.
  if (!day.ItineraryRoute().IsKnown()) {
    AddStandardWaypointToDay(waypoint, dayId, profile, gdb::RouteWaypoint_t::Via, append);
    return;
  }
  Database_t& db = AppDatabase();
  db.AddWaypointToList(waypoint, dayId);
  gdb::Database_t& geo = db.GeoDatabase();
  gdb::RouteId_t key = day.ItineraryRoute().Value();
  auto found = geo.rte_find(key);
  if (found == geo.rte_end()) return;
  gdb::Route_t route = (*found).second;
  const TripDayList_t::Itinerary_t itinerary = day.Itinerary(geo);
  const mpl::MapFactory_t factory = mpl::MapFactory();
  art::StoredRouteRouter_t router(route, key, factory, geo, StoreCalculatedDayRoute);
  gdb::Route_t::via_iterator added;
  // Index 2 of three entries inserts before the last one, while 3 or more appends. This differs
  // from ViaFromItineraryIndex, which would cut the index to the last entry.
  if (index < itinerary.second.size()) {
    added = router.insert(ViaFromItineraryIndex(index, itinerary, route), waypoint);
  } else {
    router.push_back(waypoint);
    added = std::prev(route.via_end());
  }
  // The stop is set after the router has added the point, so the times have to be updated again
  // before the route is stored.
  added->via.StopDuration(glo::TimeSpan_t(cDefaultLayoverDuration));
  route.UpdateAllViaPointTimes();
  geo.rte_update(key, route);
}

void AddWaypointToDay(gdb::WaypointId_t const& waypoint, int day, unsigned long long index,
                      glo::Optional_t<int> const& profile) {
  // A lodging falls through to the standard way only when the day's folder is neither a hub nor a
  // travel day.
  if (trip::IsLodging(waypoint) && AddLodgingWaypointToDay(waypoint, day, index, profile)) return;
  AddStandardWaypointToDay(waypoint, day, index, profile, false);
}

void AddWaypointToDay(gdb::WaypointId_t const& waypoint, int day, glo::Optional_t<int> const& profile,
                      gdb::RouteWaypoint_t::Type_t type) {
  // The index 1000 lies past the end of an itinerary with fewer entries, so the lodging ends the
  // day.
  if (trip::IsLodging(waypoint) && AddLodgingWaypointToDay(waypoint, day, 1000, profile)) return;
  AddStandardWaypointToDay(waypoint, day, profile, type, false);
}

// Returns true if the lodging was placed. In a hub it is put on the given day and then, once the
// user agrees, at the start of the following days until the stay ends. On a travel day it is also
// placed on the one neighbour that shares the night.
bool AddLodgingWaypointToDay(gdb::WaypointId_t const& waypoint, int dayId, unsigned long long index,
                             glo::Optional_t<int> const& profile) {
  using namespace trip;
  using namespace gfi_trip_day_contents;
  Database_t& db = AppDatabase();
  Folder_t::FolderType_t const type = db.GetFolder(Day(dayId).Parent()).Type();
  if (type == Folder_t::HubFolder) {
    AddLodgingToOneDay(waypoint, dayId, index, profile);
    int day = dayId;
    // Where the new lodging stands in the day being examined; on the following days that is 0,
    // because it is put at their start.
    unsigned long long k = index;
    bool asked = false;
    gdb::Database_t& geo = db.GeoDatabase();
    while (true) {
      // The travel day after the hub has already received the lodging as its start when the loop
      // comes back here, so the stay ends with it.
      if (db.GetFolder(Day(day).Parent()).Type() == Folder_t::TravelDayFolder) break;
      auto stored = RouteForDay(day, false);
      if (stored.IsKnown()) {
        gdb::Route_t const& route = stored.Value().second;
        const TripDayList_t::Itinerary_t itinerary = Day(day).Itinerary(geo);
        bool movesOn = false;
        // Starts behind the new lodging, so that it does not find itself. A further lodging later
        // in the day means the night is spent there, and the days after it are left alone.
        for (std::size_t entry = static_cast<std::size_t>(k) + 1; entry < itinerary.second.size(); ++entry) {
          BASE_ASSERT(itinerary.second[entry] < route.Segments().size());
          if (IsLodging(route.Via(itinerary.second[entry])->via.WaypointId())) {
            movesOn = true;
            break;
          }
        }
        if (movesOn) break;
      }
      const glo::Optional_t<int> next = GetNextTripDay(day);
      if (!next.IsKnown()) break;
      day = next.Value();
      // The question comes once, before the first following day is changed; a refusal keeps the
      // lodging on the given day. Flags 0x24 offer Yes and No with Yes as default, so with no
      // interface installed the answer is 6 and the lodging is carried on.
      if (!asked) {
        asked = true;
        const std::wstring text = win::ResourceString(L"gfi", L"IDS_GFI_LODGINGWAYPOINT") + L" " +
                                  win::ResourceString(L"gfi", L"IDS_GFI_ADDLODGINGFROMDAY");
        if (Ask(text, 0x24) != 6) break;
      }
      AddLodgingToOneDay(waypoint, day, 0, profile);
      k = 0;
    }
    return true;
  }
  if (type == Folder_t::TravelDayFolder) {
    const int result = AddLodgingToOneDay(waypoint, dayId, index, profile);
    // A lodging that starts this day must end the previous one, and one that ends it must start
    // the next. With result 2 it lies inside the day, or is the first waypoint of a new route, and
    // no neighbour changes.
    if (result == 1) {
      const glo::Optional_t<int> previous = PreviousTripDay(dayId);
      if (previous.IsKnown()) AddLodgingToOneDay(waypoint, previous.Value(), 1000, profile);
    } else if (result == 0) {
      const glo::Optional_t<int> next = GetNextTripDay(dayId);
      if (next.IsKnown()) AddLodgingToOneDay(waypoint, next.Value(), 0, profile);
    }
    return true;
  }
  return false;
}

void AddAdventureToDay(adv::Adventure_t const& adventure, int day) {
  gfi_trip_day_contents::AddAdventure(adventure, day, glo::Optional_t<unsigned long long>());
}

void AddAdventureToDay(adv::Adventure_t const& adventure, int day, int index) {
  gfi_trip_day_contents::AddAdventure(adventure, day, static_cast<unsigned long long>(index));
}

// Erases the via point and, if the route becomes empty, the stored route too. With recalculate
// false the shorter route is not written to the database; storing it is then left to the caller.
void RemoveWaypointFromRoute(gdb::Route_t::via_iterator position, gdb::RouteId_t const& key, gdb::Route_t& route,
                             gdb::Database_t& database, bool recalculate) {
  if (position == route.via_end()) return;
  route.erase(position);
  if (route.empty()) {
    database.rte_erase(key);
    return;
  }
  if (!recalculate) return;
  CorrectDefaultLayoverTimes(route);
  gfi_trip_day_contents::RouteAgainAndStore(key, route, database);
}

// Removes a whole adventure: its start, its end and the shaping points between them. If the
// waypoint has no metadata, or no second point with the same adventure id exists, only the given
// waypoint goes.
void RemoveAdventureFromDay(gdb::Route_t::via_iterator position, gdb::RouteId_t const& key, gdb::Route_t& route,
                            int day, gdb::Database_t& database, bool recalculate) {
  using namespace gfi_trip_day_contents;
  Database_t& db = AppDatabase();
  if (position == route.via_end()) return;
  // The key is copied now because the list entry is removed after the erase, when position can no
  // longer be read.
  const gdb::WaypointId_t start = position->via.WaypointId();
  const std::shared_ptr<gdb::AdventureMetadata_t> metadata = MetadataOf(database, start);
  auto plain = [&] {
    RemoveWaypointFromRoute(position, key, route, database, recalculate);
    db.RemoveWaypointFromList(start, day);
  };
  if (metadata == nullptr) {
    plain();
    return;
  }
  const std::string id = metadata->AdventureId();
  bool inside = false;
  bool done = false;
  gdb::WaypointId_t end;
  std::vector<gdb::Route_t::via_iterator> noted;
  // The first point with the id opens the adventure and the second closes it. Via points the user
  // placed in between are not noted: from S, p, X, p, E with X a via, only X remains.
  for (auto it = route.via_begin(); it != route.via_end(); ++it) {
    const gdb::WaypointId_t w = it->via.WaypointId();
    std::shared_ptr<gdb::AdventureMetadata_t> own;
    if (TypeOf(w) == scAdventureEndType) own = MetadataOf(database, w);
    if (own != nullptr && own->AdventureId() == id) {
      if (inside) {
        done = true;
        end = w;
      }
      noted.push_back(it);
      inside = true;
      if (done) break;
    } else if (inside && !done && it->via.Type() == gdb::RouteWaypoint_t::Shaping) {
      noted.push_back(it);
    }
  }
  if (!done) {
    plain();
    return;
  }
  // Erasing waits until the scan is over, so the scan does not step on from an erased position.
  for (auto const& it : noted) route.erase(it);
  // Only the two ends are taken from the list, since AddRouteWaypointsToDay does not put shaping
  // points into it.
  db.RemoveWaypointFromList(start, day);
  db.RemoveWaypointFromList(end, day);
  if (route.empty()) {
    database.rte_erase(key);
    return;
  }
  // As in RemoveWaypointFromRoute, the changed route is not stored in this case.
  if (!recalculate) return;
  RouteAgainAndStore(key, route, database);
}

// True for an adventure point that is followed, later in the route, by another with the same
// adventure id. In a route with one adventure its start gives true and its end false. The position
// must belong to the given route.
bool IsStartOfCompleteAdventure(gdb::Route_t::const_via_iterator position, gdb::Route_t const& route) {
  using namespace gfi_trip_day_contents;
  if (position == route.via_end()) return false;
  gdb::Database_t const& geo = AppDatabase().GeoDatabase();
  const gdb::WaypointId_t start = position->via.WaypointId();
  if (TypeOf(start) != scAdventureEndType) return false;
  const std::shared_ptr<gdb::AdventureMetadata_t> metadata = MetadataOf(geo, start);
  if (metadata == nullptr) return false;
  for (auto it = std::next(position); it != route.via_end(); ++it) {
    const gdb::WaypointId_t w = it->via.WaypointId();
    if (TypeOf(w) != scAdventureEndType) continue;
    const std::shared_ptr<gdb::AdventureMetadata_t> other = MetadataOf(geo, w);
    if (other != nullptr && other->AdventureId() == metadata->AdventureId()) return true;
  }
  return false;
}

}  // namespace gfi
