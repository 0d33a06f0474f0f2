// The trip planner: a trip is a trip folder holding, in travel order, hub folders (a stay
// at one destination) and travel-day folders (the days on the road between two), each
// holding one trip-day list per day; days are numbered through the whole trip and may be
// dated, and a day's itinerary is a route of the geodata database that its list names.
//
// Every operation works on the application data store (gfi::AppDatabase()) and the
// geodata database it wraps, on the main thread. Changes start the collection transaction
// through the database operations they call; the caller ends it with
// gfi::Database_t::TransactionComplete once the operation has returned.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GDB_Route.h"
#include "GDB_RouteId.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_WaypointId.h"
#include "GFI_Items.h"
#include "GLO_Optional.h"
#include "GLO_Time.h"

namespace adv {
class Adventure_t;
}

namespace gdb {
class Database_t;
}

namespace usg {
class AnalyticsCollectorIntf_t;
}

namespace gfi {

// The layover a stop gets where the planner gives one.
inline constexpr double cDefaultLayoverDuration = 1800.0;

// The name a trip-day list carries while it is being removed.
extern std::wstring const gcTemporaryDayName;

// ---- Trips and days ---------------------------------------------------------------------

// A new top-level trip folder named after `name`, with its trip data (a start date is
// kept as its local midnight); records "trip_created" with a recorder. The folder's id.
int CreateTrip(std::wstring const& name, unsigned dayCount, glo::TimeSpan_t const& dailyTravelTime,
               bool returnTrip, glo::Optional_t<glo::Time_t> const& startDate,
               usg::AnalyticsCollectorIntf_t* recorder);
// `count` days after the folder's last day; later folders of the trip move on by as many.
// A folder without a day changes nothing.
void AddDays(int trip, int folder, unsigned count);
// One new day after (before) the given day of the hub; later days move on one. The new
// list's id, or -1 when the given list is no trip day.
int AddDayAfterDay(int trip, int hub, int day);
int AddDayBeforeDay(int trip, int hub, int day);
// Removes the day; a hub or travel-day folder left empty goes too.
void RemoveDayFromHub(int folder, int day);
void RemoveHub(int trip, int hub);
// Closes the gap the list leaves before it is removed: the later days of the trip move
// back one. Called by the collection's list removal.
void RemoveTripDayListHelper(int list);
// Gives the day the date and dates every day of the trip consecutively around it.
void SetListDateAndPropagate(int day, glo::Time_t const& date, int trip);
// The trip's last hub or travel-day folder, else its first child folder.
glo::Optional_t<int> GetLastHubOrTravelFolder(int trip);
// Whether a day of the folder holds more or other than one route and two waypoints.
bool HubOrTravelFolderModified(int folder);
// Whether no day of the folder has a route.
bool IsHubEmpty(int folder);

// ---- Day contents and day routes ----------------------------------------------------------

// A waypoint into a day: lodging by the lodging rules, anything else as a stop at the
// itinerary index (index form) or at the end of the day (type form).
void AddWaypointToDay(gdb::WaypointId_t const& waypoint, int day, unsigned long long index,
                      glo::Optional_t<int> const& profile);
void AddWaypointToDay(gdb::WaypointId_t const& waypoint, int day, glo::Optional_t<int> const& profile,
                      gdb::RouteWaypoint_t::Type_t type);
// A waypoint into a day's route (and, as a via point, its list). `append`: at the very end
// rather than before a last point the day shares with the next day.
void AddStandardWaypointToDay(gdb::WaypointId_t const& waypoint, int day, glo::Optional_t<int> const& profile,
                              gdb::RouteWaypoint_t::Type_t type, bool append);
void AddStandardWaypointToDay(gdb::WaypointId_t const& waypoint, int day, unsigned long long index,
                              glo::Optional_t<int> const& profile, bool append);
// A lodging at the index of the day, and at the start of the following days of a hub
// (asked once) or at the end of the day before a travel day. Whether the rules placed it.
bool AddLodgingWaypointToDay(gdb::WaypointId_t const& waypoint, int day, unsigned long long index,
                             glo::Optional_t<int> const& profile);
// Route waypoints into the day's route (made when missing), via points into its list too.
void AddRouteWaypointsToDay(std::vector<gdb::RouteWaypoint_t> const& waypoints, int day,
                            glo::Optional_t<unsigned long long> const& index, bool append);
// An adventure's main track, simplified, as a start point, shaping points and an end
// point of the day's route.
void AddAdventureToDay(adv::Adventure_t const& adventure, int day);
void AddAdventureToDay(adv::Adventure_t const& adventure, int day, int index);
// Erases the route waypoint at the position; a route left empty leaves the database.
void RemoveWaypointFromRoute(gdb::Route_t::via_iterator position, gdb::RouteId_t const& key, gdb::Route_t& route,
                             gdb::Database_t& database, bool recalculate);
// An adventure's start point takes its shaping points and end point with it.
void RemoveAdventureFromDay(gdb::Route_t::via_iterator position, gdb::RouteId_t const& key, gdb::Route_t& route,
                            int day, gdb::Database_t& database, bool recalculate);
bool IsStartOfCompleteAdventure(gdb::Route_t::const_via_iterator position, gdb::Route_t const& route);
gdb::Route_t::via_iterator ViaFromItineraryIndex(unsigned long long index, TripDayList_t::Itinerary_t const& itinerary,
                                                 gdb::Route_t& route);
// 09:00 local time at the waypoint on the day's date (an undated day n: n days from today).
glo::Time_t GetDailyStartTime(gdb::WaypointId_t const& waypoint, int day);
// Every route waypoint after the first without a layover gets the default one.
void CorrectDefaultLayoverTimes(gdb::Route_t& route);
glo::Optional_t<gdb::RouteId_t> GetRouteIdForDay(int day);

// ---- Hubs ---------------------------------------------------------------------------------

// A destination reached by road: its days, and travel-day folders with days that end
// where the daily travel time runs out; records "hub_added".
void AddHub(int trip, int profile, gdb::WaypointId_t const& hub, glo::Optional_t<gdb::WaypointId_t> const& start,
            unsigned days, glo::Optional_t<unsigned> const& firstDayNumber, usg::AnalyticsCollectorIntf_t* recorder);
// A destination reached by air: airports with their times on its first and last days;
// records "flying_hub_added".
void AddFlyingHub(std::wstring const& name, int trip, std::vector<gdb::RouteWaypoint_t> const& outbound,
                  std::vector<gdb::RouteWaypoint_t> const& inbound, glo::Optional_t<glo::Time_t> const& date,
                  usg::AnalyticsCollectorIntf_t* recorder);

}  // namespace gfi
