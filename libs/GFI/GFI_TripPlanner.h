// What the trip planner's sources share: the naming rules of days and day routes, the
// lookup of a trip day, the route of a day, the next day, and the route calculations.
// Internal to the collection library.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "GDB_Route.h"
#include "GDB_RouteId.h"
#include "GDB_WaypointId.h"
#include "GLO_Optional.h"
#include "GLO_Time.h"

namespace gfi {

class Database_t;
class Folder_t;
class TripDayList_t;

namespace trip {

// The span of `days` whole days.
glo::TimeSpan_t Days(long days);
// The time moved by `days` calendar days of the computer's zone, at the same local clock
// time, so that a day's local midnight stays one where summer time begins or ends. A
// result before 1970 throws base::except::OutOfRange_t, as adding the span does.
glo::Time_t ShiftDays(glo::Time_t const& time, long days);
// A dated day's name is its local short date, an undated day's names its number.
std::wstring CreateDayStr(std::uint32_t number, glo::Optional_t<glo::Time_t> const& date);
// The trip name and the day name joined, as a route key the geodata database does not
// hold yet.
gdb::RouteId_t DayRouteKey(std::wstring const& tripName, std::wstring const& dayName);
// The trip day of the id in the data store, else null.
TripDayList_t* FindDay(int list);
// The trip day of the id; anything else is a failed assertion.
TripDayList_t& Day(int list);
bool IsHubOrTravel(Folder_t const& folder);
// The day's stored route (key and copy); without one, with `create` a new empty one under
// a fresh key named after the trip and day, carrying the day's profile.
glo::Optional_t<std::pair<gdb::RouteId_t, gdb::Route_t>> RouteForDay(int day, bool create);
// The next day of the trip: later in the folder, else the first day of a later hub or
// travel-day folder.
glo::Optional_t<int> GetNextTripDay(int day);
// Regenerates every leg with the automatic router and waits for the legs over the roads
// (the route is read at once); an aborted calculation is swallowed.
void RecalcRoute(gdb::Route_t& route);
// The same for a copy of the route stored under `key`: the legs calculated over the roads
// are written into the stored route (see StoreCalculatedDayRoute) once they arrive.
void RecalcRoute(gdb::Route_t& route, gdb::RouteId_t const& key);
// Stores a day route whose legs have been calculated: the vias' times follow the new legs,
// the key stays.
void StoreCalculatedDayRoute(gdb::Database_t& database, gdb::RouteId_t const& key, gdb::Route_t& route);
// Puts `from` at the front of the route, takes the profile and routes the leg to `to`,
// waiting for the leg over the roads.
void CalcRoute(gdb::WaypointId_t const& from, gdb::WaypointId_t const& to, int profile, gdb::Route_t& route);
bool IsLodging(gdb::WaypointId_t const& waypoint);
bool IsCity(gdb::WaypointId_t const& waypoint);
bool DifferentVehicleTypes(int first, int second);

}  // namespace trip
}  // namespace gfi
