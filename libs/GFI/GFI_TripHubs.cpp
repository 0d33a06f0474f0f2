// The trip planner's hubs: a destination reached by road gets its days and the travel-day
// folders needed to reach it (and, on a round trip, to return), each travel day ending
// where the daily travel time runs out; a destination reached by air gets the airports of
// its flights with their times on its first and last days.
#include <cmath>
#include <exception>
#include <iterator>
#include <vector>

#include "ART_Router.h"
#include "BASE_Exception.h"
#include "GDB_Database.h"
#include "GDB_DatabaseWaypointPosition.h"
#include "GDB_ProfileManagerIntf.h"
#include "GDB_Route.h"
#include "GDB_Waypoint.h"
#include "GEO_Circle.h"
#include "GFI_AppDatabase.h"
#include "GFI_Database.h"
#include "GFI_Identifiers.h"
#include "GFI_Question.h"
#include "GFI_TripPlanner.h"
#include "GFI_TripUtilities.h"
#include "MAP_BaseMapCityName.h"
#include "MPL_MapFactory.h"
#include "USG_AnalyticsCollector.h"
#include "WIN_ResourceString.h"

namespace gfi {

namespace gfi_trip_hubs {

using namespace trip;

using Boundary_t = std::vector<std::pair<gdb::WaypointId_t, glo::Optional_t<int>>>;

// Type given to waypoints made where a day's travel time runs out. AddHub compares against it so
// that such a generated point is not taken as the origin or the target of a new leg.
constexpr int scEndOfDayType = 19;
// Radius, in the units of geo::Semidiff_t, of the circle around a day's end that is searched for a
// city name.
constexpr std::uint32_t scCityRadius = 21434637;

int TypeOf(gdb::WaypointId_t const& key) { return static_cast<int>(key.Type().Type()); }

bool WaypointExists(gdb::WaypointId_t const& key) {
  gdb::Database_t& geo = AppDatabase().GeoDatabase();
  return geo.wpt_find(key) != geo.wpt_end();
}

// Adds the waypoint to the day as a stop. A waypoint the geodata database does not hold
// (the empty start of a trip planned without one) is left out.
void AddStop(gdb::WaypointId_t const& waypoint, int day, glo::Optional_t<int> const& profile) {
  if (!WaypointExists(waypoint)) return;
  AddStandardWaypointToDay(waypoint, day, profile, gdb::RouteWaypoint_t::Via, false);
}

// The route of the folder's last day that names one: the stored route, or nothing.
glo::Optional_t<std::pair<gdb::RouteId_t, gdb::Route_t>> GetLastItineraryInFolder(int folder) {
  Database_t& db = AppDatabase();
  const std::vector<int> lists = db.GetFolder(folder).ChildListIds();
  // Walks from the back, so days without a route, and lists that FindDay does not resolve, are
  // passed over.
  for (auto it = lists.rbegin(); it != lists.rend(); ++it) {
    TripDayList_t const* day = FindDay(*it);
    if (day == nullptr || !day->ItineraryRoute().IsKnown()) continue;
    gdb::Database_t& geo = db.GeoDatabase();
    auto found = geo.rte_find(day->ItineraryRoute().Value());
    // A named route missing from the database ends the search with nothing; earlier days are not
    // tried. When it is found, the caller gets a copy, so edits reach the database only through an
    // explicit update.
    if (found == geo.rte_end()) return {};
    return std::make_pair(day->ItineraryRoute().Value(), (*found).second);
  }
  return {};
}

// Names a generated end-of-day waypoint after a city near the position, or with a localized
// generic text where the map gives none. Several days can therefore ask for the same name.
std::wstring EndOfDayName(geo::Position_t const& position) {
  std::wstring name = map::BaseMapCityName(geo::Circle_t(position, geo::Semidiff_t(scCityRadius)));
  if (name.empty()) name = win::ResourceString(L"crl", L"IDS_CRL_TP_END_OF_DAY", __FILE__, __LINE__);
  return name;
}

// The waypoints one day passes and ends at, from the position on; the position is left
// where the day ended.
Boundary_t MakeEndOfDayWaypoints(gdb::Route_t const& route, gdb::Route_t::const_iterator& position,
                                 glo::TimeSpan_t const& daily, glo::Optional_t<int>& profile) {
  Boundary_t result;
  if (route.empty()) return result;
  const gdb::Route_t::const_iterator end = route.end();
  // A via at the position is where the previous day ended, or the route's start. The caller has
  // already added it as the day's first stop, so it is skipped here.
  if (position != end && position.IsVia()) ++position;
  double sum = 0.0;
  bool lastWasVia = false;
  // Only route nodes carry travel time; vias cost nothing and are collected as they are passed.
  // The loop also stops when the sum equals the daily time exactly, and then position already
  // stands on the next, uncounted element.
  while (daily.Seconds() > sum && position != end) {
    if (position->IsRouteNode()) {
      sum += position->TravelTime().Seconds();
      lastWasVia = false;
    } else {
      // Profile is an in-out value: it keeps the profile of the last via passed, which a generated
      // end-of-day waypoint further on then takes over.
      profile = position->RouteWaypoint().ProfileId();
      result.emplace_back(position->RouteWaypoint().WaypointId(), profile);
      lastWasVia = true;
    }
    ++position;
  }
  bool steppedBack = false;
  // The node that overran the limit becomes the day's end and is counted again tomorrow. With 100
  // seconds a day and nodes of 40 each, the sum reaches 120 at the third node, so the day ends
  // there and the next one starts with its 40.
  if (sum > daily.Seconds()) {
    --position;
    steppedBack = true;
  }
  // The route ran out before the day did; position goes back to the last element so that it can be
  // dereferenced below and by the next call.
  if (position == end) {
    --position;
    steppedBack = true;
  }
  // The last element was a via that the loop has already collected, so adding it again would give
  // the day the same stop twice.
  if (steppedBack && lastWasVia) return result;
  if (position->IsRouteNode()) {
    gdb::Database_t& geo = AppDatabase().GeoDatabase();
    const geo::Position_t at = position->RouteNode().Position(gdb::DatabaseWaypointPosition_t(geo));
    gdb::Waypoint_t waypoint(at);
    waypoint.UpdateTimeStamp();
    gdb::WaypointId_t key(gdb::Name_t(EndOfDayName(at)), gdb::WaypointType_t(gdb::WaypointType_t::Type_t(scEndOfDayType)));
    // The key is adjusted before the insertion, because another day may have ended near the same
    // city. The result must carry the adjusted key, so it is added only afterwards.
    geo.wpt_unique_key(key);
    geo.wpt_insert(key, waypoint);
    result.emplace_back(key, profile);
  } else {
    // Reached when the time ran out exactly in front of a via. It is also reached when the route
    // was already used up by an earlier day: position skips the final via, steps back onto it, and
    // that via is answered once more.
    profile = position->RouteWaypoint().ProfileId();
    result.emplace_back(position->RouteWaypoint().WaypointId(), profile);
  }
  return result;
}

// Current and profile leave this function holding the day's last waypoint and its profile, which
// the caller uses as the start of the next day. An empty boundary leaves both unchanged.
void AddBoundaryWaypointsToDay(Boundary_t const& boundary, gdb::WaypointId_t& current,
                               glo::Optional_t<int>& profile, int day) {
  for (auto const& [waypoint, pairProfile] : boundary) {
    current = waypoint;
    profile = pairProfile;
    AddStop(current, day, profile);
  }
}

// Turns flight airports into stops of the day's route. Each stop is added through the trip helpers
// first, and its times are then set on the route's last via, so the entries must come in travel
// order.
void AddAirports(std::vector<gdb::RouteWaypoint_t> const& airports, int day) {
  if (airports.empty()) return;
  Database_t& db = AppDatabase();
  gdb::Database_t& geo = db.GeoDatabase();
  glo::Optional_t<gdb::WaypointId_t> previous;
  glo::Optional_t<gdb::RouteId_t> key;
  for (std::size_t i = 0; i < airports.size(); ++i) {
    gdb::RouteWaypoint_t const& airport = airports[i];
    // A connection lists the same airport twice in a row, once arriving and once departing. The
    // second entry adds no stop; its times go to the stop that is already there.
    if (!previous.IsKnown() || !previous.Value().Name().Equals(airport.WaypointId().Name())) {
      // Legs between airports use the direct profile; the final airport gets profile 1 for what
      // follows it.
      const int profile = i + 1 == airports.size() ? 1 : pro::gcDirectProfile;
      AddStandardWaypointToDay(airport.WaypointId(), day, glo::Optional_t<int>(profile), gdb::RouteWaypoint_t::Via, false);
    }
    // Asked for only after the first stop has been added, and then kept for the remaining
    // airports.
    if (!key.IsKnown()) key = GetRouteIdForDay(day);
    BASE_ASSERT(key.IsKnown());
    auto found = geo.rte_find(key.Value());
    BASE_ASSERT(found != geo.rte_end());
    // A working copy: the times set below take effect only through the update at the end of this
    // pass, which must happen before the next airport is added to the stored route.
    gdb::Route_t route = (*found).second;
    if (!route.empty()) {
      gdb::RouteWaypoint_t& last = std::prev(route.via_end())->via;
      if (airport.ArrivalTime().IsKnown()) last.ArrivalTime(airport.ArrivalTime());
      if (airport.DepartureTime().IsKnown()) {
        last.DepartureTime(airport.DepartureTime());
        // Without a known arrival, the traveller is taken to be at the airport 5400 seconds, or 90
        // minutes, before departure: a 10:00 flight gives an arrival of 08:30. An arrival set by
        // an earlier entry is kept.
        if (!last.ArrivalTime().IsKnown()) {
          last.ArrivalTime(airport.DepartureTime().Value() - glo::TimeSpan_t(5400.0));
        }
      }
    }
    previous = airport.WaypointId();
    geo.rte_update_noAutoname(key.Value(), route);
  }
}

// An undated trip stays undated: an unknown date gives an unknown next day. Otherwise the local
// day number is advanced rather than a fixed 24 hours added.
glo::Optional_t<glo::Time_t> NextLocalDay(glo::Optional_t<glo::Time_t> const& date) {
  if (!date.IsKnown()) return {};
  return date.Value().DayLocal(date.Value().DayLocal() + 1);
}

std::wstring Text(wchar_t const* table, wchar_t const* key) { return win::ResourceString(table, key); }

int AddTravelFolder(int trip, std::wstring const& from, std::wstring const& to) {
  Database_t& db = AppDatabase();
  const std::wstring base =
      win::ResourceString(L"crl", L"IDS_CRL_TP_TRAVEL_DAY_FOLDER_NAME", __FILE__, __LINE__, from, to);
  const int id = db.AddFolder(Folder_t(gdb::Name_t(db.UniqueNewFolderName(base, trip)), Folder_t::TravelDayFolder));
  db.MoveFolderToIndexInFolder(id, trip, -1);
  return id;
}

// The new list takes the trip folder's name as its trip name but is placed in no folder here; each
// caller moves it into its hub or travel folder right afterwards.
int MakeDay(int trip, std::uint32_t number, glo::Optional_t<glo::Time_t> const& date, int profile) {
  Database_t& db = AppDatabase();
  const TripDayList_t day(gdb::Name_t(CreateDayStr(number, date)), db.GetFolder(trip).Name(), number, date, profile);
  return db.AddList(day);
}

// A new hub takes the place of a travel-day folder at the trip's end: that folder is removed
// (and the hub's position moves back one). Answers the last day of the trip's last hub or
// travel folder before the new hub, if it has one.
TripDayList_t const* DropTrailingTravelFolder(int trip, int folder, int& position) {
  Database_t& db = AppDatabase();
  if (db.GetFolder(folder).Type() == Folder_t::TravelDayFolder) {
    // The folder is gone after this call, so anything needed from its days or routes must have
    // been read before. The folder list is then fetched afresh to find the new last one.
    db.RemoveFolder(folder, false);
    const std::vector<int> folders = db.GetFolder(trip).ChildFolderIds();
    folder = folders.empty() ? gcAllData : folders.back();
    --position;
  }
  // gcAllData stands for no folder being left. The caller then keeps the date and day number it
  // started with.
  if (folder == gcAllData) return nullptr;
  const std::vector<int> lists = db.GetFolder(folder).ChildListIds();
  return lists.empty() ? nullptr : FindDay(lists.back());
}

}  // namespace gfi_trip_hubs

// Plans a hub reached by road: trims unused days, finds where the new leg starts, calculates the
// routes, derives the number of travel days from them, then creates the days in order. The order
// matters, since each step reads folders and routes that later steps change. Nothing happens for a
// trip without trip data or for an unknown profile.
void AddHub(int trip, int profile, gdb::WaypointId_t const& hub, glo::Optional_t<gdb::WaypointId_t> const& start,
            unsigned days, glo::Optional_t<unsigned> const& firstDayNumber, usg::AnalyticsCollectorIntf_t* recorder) {
  using namespace gfi_trip_hubs;
  Database_t& db = AppDatabase();
  gdb::Database_t& geo = db.GeoDatabase();
  if (!db.GetFolder(trip).TripData().IsKnown() || !pro::ProfileManager().ProfileExists(profile)) return;
  const TripData_t data = db.GetFolder(trip).TripData().Value();
  const bool roundTrip = data.roundTrip;
  // Recorded before any folder is added or removed, because later decisions depend on whether the
  // trip was empty at the start.
  const bool hadFolders = !db.GetFolder(trip).ChildFolderIds().empty();

  // Step 2: the last folder's trailing days without a route make room for the new hub.
  std::uint32_t lastNumber = 0;
  unsigned removed = 0;
  if (hadFolders) {
    const int last = db.GetFolder(trip).ChildFolderIds().back();
    const std::vector<int> lists = db.GetFolder(last).ChildListIds();
    for (auto it = lists.rbegin(); it != lists.rend(); ++it) {
      if (TripDayList_t const* day = FindDay(*it)) {
        lastNumber = day->DayNumber();
        break;
      }
    }
    if (!roundTrip) {
      std::vector<int> trailing;
      // Collects days from the back up to the last one with a route. If lists 4, 5, 6 and 7 have a
      // route only on 5, then 6 and 7 are removed. A folder without any route loses all its days.
      for (auto it = lists.rbegin(); it != lists.rend(); ++it) {
        TripDayList_t const* day = FindDay(*it);
        if (day != nullptr && day->ItineraryRoute().IsKnown()) break;
        // Inserting at the front restores the folder's order, so the days are removed from first
        // to last.
        trailing.insert(trailing.begin(), *it);
      }
      for (int list : trailing) RemoveDayFromHub(last, list);
      removed = static_cast<unsigned>(trailing.size());
    }
  }

  // Step 3.
  std::uint32_t first = firstDayNumber.IsKnown() ? firstDayNumber.Value() : 1;
  glo::Optional_t<glo::Time_t> date = data.startDate;
  int position = static_cast<int>(db.GetFolder(trip).ChildFolderIds().size());

  // Step 4: where the new leg starts.
  glo::Optional_t<gdb::WaypointId_t> origin, target, handOver;
  glo::Optional_t<int> previousProfile;
  if (start.IsKnown() || !hadFolders) {
    // Start may be unknown here. The origin then becomes an empty key, which AddStop leaves out,
    // and a round trip returns by the reversed outbound route.
    target = start;
  } else {
    const glo::Optional_t<int> lastFolder = GetLastHubOrTravelFolder(trip);
    if (!lastFolder.IsKnown()) return;
    int l = lastFolder.Value();
    try {
      if (db.GetFolder(l).Type() == Folder_t::HubFolder) {
        auto itinerary = GetLastItineraryInFolder(l);
        if (itinerary.IsKnown() && !itinerary.Value().second.empty()) {
          gdb::Route_t route = itinerary.Value().second;
          auto lastVia = std::prev(route.via_end());
          target = lastVia->via.WaypointId();
          // On a round trip the last via is the place to return to, and the one before it is where
          // the new leg sets out. For vias Home, A, Home the target is Home and the origin is A.
          // One way, the last via serves as both.
          auto n = (roundTrip && route.Segments().size() > 1) ? std::prev(lastVia) : lastVia;
          origin = handOver = n->via.WaypointId();
          previousProfile = n->via.ProfileId().IsKnown() ? n->via.ProfileId().Value() : route.ProfileId();
          // The new hub now comes before the return, so the old hub's route loses its final leg.
          // The waypoint and profile are taken before the erase, as the iterator is no longer
          // usable after it.
          if (n != lastVia) {
            route.erase(lastVia);
            RecalcRoute(route, itinerary.Value().first);
            geo.rte_update_noAutoname(itinerary.Value().first, route);
          }
        }
      } else if (db.GetFolder(l).Type() == Folder_t::TravelDayFolder) {
        // This travel folder is about to be dropped, so the new leg starts where its first routed
        // day began. Only that first routed day is looked at, even when its first waypoint turns
        // out to be unusable.
        for (int list : db.GetFolder(l).ChildListIds()) {
          TripDayList_t const* day = FindDay(list);
          if (day == nullptr || !day->ItineraryRoute().IsKnown()) continue;
          auto found = geo.rte_find(day->ItineraryRoute().Value());
          if (found != geo.rte_end() && !(*found).second.empty()) {
            gdb::RouteWaypoint_t const& firstVia = (*found).second.via_begin()->via;
            if (TypeOf(firstVia.WaypointId()) != scEndOfDayType && WaypointExists(firstVia.WaypointId())) {
              origin = firstVia.WaypointId();
              if (roundTrip) {
                handOver = firstVia.WaypointId();
                previousProfile =
                    firstVia.ProfileId().IsKnown() ? firstVia.ProfileId().Value() : (*found).second.ProfileId();
              }
            }
          }
          break;
        }
        auto itinerary = GetLastItineraryInFolder(l);
        if (itinerary.IsKnown() && !itinerary.Value().second.empty()) {
          gdb::WaypointId_t const& lastWaypoint = std::prev(itinerary.Value().second.via_end())->via.WaypointId();
          if (TypeOf(lastWaypoint) != scEndOfDayType && WaypointExists(lastWaypoint)) target = lastWaypoint;
        }
        // One way, the new leg goes on from the place the dropped travel folder led to; this stays
        // unknown if no usable waypoint was found there.
        if (!roundTrip) origin = target;
      }
    } catch (std::exception const&) {
      // What was found so far stands.
    }
    // A stored route can name a profile that no longer exists. Forgetting it here switches off the
    // vehicle-change handling below.
    if (previousProfile.IsKnown() && !pro::ProfileManager().ProfileExists(previousProfile.Value())) {
      previousProfile.MakeUnknown();
    }
    // Comes after the routes above have been read, since it may remove folder l. The new days
    // continue one date and one number after the last remaining day.
    if (TripDayList_t const* day = DropTrailingTravelFolder(trip, l, position)) {
      date = NextLocalDay(day->Date());
      first = day->DayNumber() + 1;
    }
  }

  // Step 5.
  const gdb::WaypointId_t from =
      start.IsKnown() ? start.Value() : (origin.IsKnown() ? origin.Value() : gdb::WaypointId_t());

  // Step 6: the routes there and back.
  gdb::Route_t toHub;
  gdb::Route_t back;
  unsigned travelDays = 0;
  unsigned returnDays = 0;
  int outboundFolder = gcAllData;
  int returnFolder = gcAllData;
  const double daily = data.dailyTravelTime.Seconds();
  if (profile != 0) {
    CalcRoute(from, hub, profile, toHub);
    const double t1 = toHub.TravelTime().Seconds();
    if (roundTrip) {
      if (target.IsKnown() && previousProfile.IsKnown() && handOver.IsKnown() &&
          DifferentVehicleTypes(previousProfile.Value(), profile)) {
        // The vehicle changes on the way home: the new profile is used from the hub back to the
        // handover point, and the previous one from there to the target.
        CalcRoute(hub, handOver.Value(), profile, back);
        back.ProfileId(previousProfile.Value());
        const mpl::MapFactory_t factory = mpl::MapFactory();
        art::AutoRouter_t router(back, factory, geo);
        router.push_back(target.Value());
        // The travel time read below is complete only once the router has finished adding the
        // target.
        router.WaitForCalculation();
        // Two back from the end is the handover point, now followed by the target, so the change
        // of profile is marked there.
        std::prev(back.via_end(), 2)->via.ProfileId(previousProfile);
      } else if (target.IsKnown()) {
        CalcRoute(hub, target.Value(), profile, back);
      } else {
        back = toHub;
        back.reverse();
        RecalcRoute(back);
      }
      const double t2 = back.TravelTime().Seconds();
      // The check on daily avoids a division by zero. Any part day needs a day of its own on the
      // way back: 20 hours at 8 a day truncates to 2 and becomes 3 below.
      returnDays = daily > 0 ? static_cast<unsigned>(std::trunc(t2 / daily)) : 0;
      if (returnDays != 0) {
        ++returnDays;
      } else if (days < 2 && t1 + t2 > daily) {
        returnDays = 1;
      }
    }
    // No day is added for the remainder here, because it is driven on the first hub day: 20 hours
    // at 8 a day gives 2 travel days and leaves 4 hours for the third.
    travelDays = daily > 0 ? static_cast<unsigned>(std::trunc(t1 / daily)) : 0;
    if (travelDays > 0) outboundFolder = AddTravelFolder(trip, from.Name().Str(), hub.Name().Str());
    if (returnDays > 0) {
      returnFolder = AddTravelFolder(trip, hub.Name().Str(), target.IsKnown() ? target.Value().Name().Str() : from.Name().Str());
    }
  }

  // Step 7.
  unsigned count = days;
  if (travelDays + returnDays >= days) {
    // Keeps at least one day at the hub. With 2 travel and 3 return days, a request for 4 becomes
    // 6, while a request for 10 stays 10 and leaves 5 at the hub. Count is thus greater than both
    // together, so the subtraction in the day loop cannot wrap.
    count = travelDays + returnDays + 1;
    if (days >= 2 && !hadFolders) Ask(Text(L"crl", L"IDS_CRL_TRIP_EXTEND_CREATE"), 0x40);
  }

  // Steps 8 and 9.
  if (travelDays > 0) ++position;
  const int hubFolder =
      db.AddFolder(Folder_t(gdb::Name_t(db.UniqueNewFolderName(hub.Name().Str(), trip)), Folder_t::HubFolder));
  bool lodgingEverywhere = false;
  // Asked only when there is more than one day and the hub is a lodging. The answer affects just
  // those later hub days that would otherwise stay empty.
  if (count >= 2 && IsLodging(hub)) {
    lodgingEverywhere = Ask(Text(L"gfi", L"IDS_GFI_LODGINGWAYPOINT") + L" " + Text(L"gfi", L"IDS_GFI_ADDLODGINGALLDAYS"),
                            0x24) == 6;
  }

  // Steps 10 to 12: the days.
  const bool handOverDiffers = previousProfile.IsKnown() && handOver.IsKnown() &&
                               DifferentVehicleTypes(previousProfile.Value(), profile);
  // Boundary carries the place where one day ended into the next day as its first stop.
  gdb::WaypointId_t boundary = from;
  glo::Optional_t<int> boundaryProfile;
  // Both iterators keep their place across days, so toHub and back must not be modified while the
  // loop runs.
  gdb::Route_t::const_iterator onToHub = toHub.begin();
  gdb::Route_t::const_iterator onBack = back.begin();
  const glo::TimeSpan_t dailyTravel(daily);
  for (unsigned i = 0; i < count; ++i) {
    const int day = MakeDay(trip, first + i, date, profile);
    date = NextLocalDay(date);
    const unsigned d = i + 1;
    // When return days exist they bring the traveller home, so the last hub day must not add the
    // way back as well.
    const bool lastDayOfRoundTrip = d == count && roundTrip && returnDays == 0;
    if (d <= travelDays) {
      db.MoveListToIndexInFolder(day, outboundFolder, -1);
      AddStop(boundary, day, glo::Optional_t<int>());
      AddBoundaryWaypointsToDay(MakeEndOfDayWaypoints(toHub, onToHub, dailyTravel, boundaryProfile), boundary,
                                boundaryProfile, day);
    } else if (d > count - returnDays) {
      db.MoveListToIndexInFolder(day, returnFolder, -1);
      AddStop(boundary, day, boundaryProfile);
      AddBoundaryWaypointsToDay(MakeEndOfDayWaypoints(back, onBack, dailyTravel, boundaryProfile), boundary,
                                boundaryProfile, day);
    } else if (d == travelDays + 1) {
      db.MoveListToIndexInFolder(day, hubFolder, -1);
      // The first hub day covers what is left of the outbound route: from the last travel day's
      // end, or from the origin when there was no travel day, to the hub.
      AddStop(boundary, day, glo::Optional_t<int>());
      AddStop(hub, day, glo::Optional_t<int>());
      // The first return day starts from here.
      boundary = hub;
      if (lastDayOfRoundTrip) {
        // The handover stop carries the previous profile, matching the profile change made in the
        // calculated return route.
        if (handOverDiffers) AddStop(handOver.Value(), day, previousProfile);
        if (target.IsKnown()) {
          AddStop(target.Value(), day, handOverDiffers ? previousProfile : glo::Optional_t<int>());
        } else {
          AddStop(from, day, glo::Optional_t<int>());
        }
      }
    } else {
      db.MoveListToIndexInFolder(day, hubFolder, -1);
      if (lastDayOfRoundTrip) {
        AddStop(hub, day, glo::Optional_t<int>());
        AddStop(from, day, glo::Optional_t<int>());
      } else if (lodgingEverywhere) {
        AddStop(hub, day, glo::Optional_t<int>());
      }
    }
  }

  // Step 14, then step 13: the hub joins the trip, and days that the trim freed beyond the
  // new hub's continue after its last day.
  db.MoveFolderToIndexInFolder(hubFolder, trip, position);
  if (hadFolders && !roundTrip) {
    // Converted to signed before subtracting, as the difference can be negative. With 5 days
    // removed and 3 used, 2 are added back to the trip's last folder; with 2 removed and 3 used,
    // the result is -1 and only a message may follow.
    const long surplus = static_cast<long>(removed) - static_cast<long>(count);
    if (surplus > 0) {
      const std::vector<int> folders = db.GetFolder(trip).ChildFolderIds();
      if (!folders.empty()) AddDays(trip, folders.back(), static_cast<unsigned>(surplus));
    } else if (surplus < 0 && lastNumber <= data.dayCount) {
      Ask(Text(L"crl", L"IDS_CRL_TRIP_EXTEND_ADD_DESTINATION"), 0x40);
    }
  }

  if (recorder != nullptr) recorder->RecordUsageData(L"hub_added", std::to_wstring(profile));
}

// Plans a hub reached by air. No route is calculated for travel days: the outbound airports go on
// the first day and the inbound ones on the last, with the days between left empty.
void AddFlyingHub(std::wstring const& name, int trip, std::vector<gdb::RouteWaypoint_t> const& outbound,
                  std::vector<gdb::RouteWaypoint_t> const& inbound, glo::Optional_t<glo::Time_t> const& date,
                  usg::AnalyticsCollectorIntf_t* recorder) {
  using namespace gfi_trip_hubs;
  Database_t& db = AppDatabase();
  const TripData_t data = db.GetFolder(trip).TripData().Value();
  unsigned count = data.dayCount;
  std::uint32_t base = 0;
  glo::Optional_t<glo::Time_t> day = date;
  bool fromHome = true;
  int position = static_cast<int>(db.GetFolder(trip).ChildFolderIds().size());
  if (position > 0) {
    const glo::Optional_t<int> lastFolder = GetLastHubOrTravelFolder(trip);
    if (!lastFolder.IsKnown()) return;
    // New days are numbered from base + 1: after a last day numbered 7 they become 8 and 9.
    // Without such a day, base stays 0 and numbering starts at 1.
    if (TripDayList_t const* last = DropTrailingTravelFolder(trip, lastFolder.Value(), position)) {
      day = NextLocalDay(last->Date());
      base = last->DayNumber();
    }
    // A hub added to a trip that already has folders gets two days and no home stops; the first
    // hub of a trip takes the trip's whole day count.
    count = 2;
    fromHome = false;
  }
  const int hubFolder = db.AddFolder(Folder_t(gdb::Name_t(db.UniqueNewFolderName(name, trip)), Folder_t::HubFolder));
  // Home is recognised by its localized name and type 0. Where the database has no such waypoint,
  // the days simply go without it.
  const gdb::WaypointId_t home(gdb::Name_t(Text(L"gfi", L"IDS_GFI_HOME")), gdb::WaypointType_t(gdb::WaypointType_t::Type_t(0)));
  const bool homeExists = WaypointExists(home);
  for (unsigned i = 1; i <= count; ++i) {
    const int list = MakeDay(trip, base + i, day, 1);
    day = NextLocalDay(day);
    db.MoveListToIndexInFolder(list, hubFolder, -1);
    if (i == 1) {
      if (fromHome && homeExists) AddStandardWaypointToDay(home, list, glo::Optional_t<int>(1), gdb::RouteWaypoint_t::Via, false);
      AddAirports(outbound, list);
    }
    // With a count of 1 this is also the first day, so the inbound airports follow the outbound
    // ones in the same route.
    if (i == count) {
      AddAirports(inbound, list);
      // Without inbound flights there is no known way back, so home is not added at the end.
      if (fromHome && !inbound.empty() && homeExists) {
        AddStandardWaypointToDay(home, list, glo::Optional_t<int>(1), gdb::RouteWaypoint_t::Via, false);
      }
    }
  }
  db.MoveFolderToIndexInFolder(hubFolder, trip, position);
  if (recorder != nullptr) {
    recorder->RecordUsageData(L"flying_hub_added",
                              std::to_wstring(outbound.size()) + L"|" + std::to_wstring(inbound.size()) + L"|");
  }
}

}  // namespace gfi
