// Sample route preferences and vehicles that the tests store and read back, shared with
// the fuzz seed maker so that its seeds are the inputs the tests use. Header-only.
#pragma once

#include "GDB_Boat.h"
#include "GDB_RoutePreferences.h"
#include "GDB_Vehicle.h"

namespace gdb_route_samples {

using Prefs_t = gdb::RoutePreferences_t;

// Every value set and unlike its neighbours, so that a swapped or dropped field shows.
// The road-kind flags stand for road preference -2 (interstates, major and state
// highways), so they survive the documents that store only the road preference.
inline Prefs_t Preferences() {
  return Prefs_t(true, false, true, false, true, true,    // toll, unpaved, U-turns, carpool, ferries, seasonal
                 true, true, true, false,                 // interstates, major, state, residential
                 true, false, true, true,                 // climbing paths, cable cars, roundabouts, narrow
                 true,                                    // automatic routing
                 Prefs_t::ShorterDistance, Prefs_t::VehicleType_t(6), 111.76, 156.464, 201.168, 259.2832, 1.5,
                 Prefs_t::MinimizeAscent, 4.1, 18.75, 2.55, 40000.0, 11500.0, 2, Prefs_t::HazmatType_t(3),
                 Prefs_t::TruckType_t(7));
}

// A boat with a curve of three points, given out of order.
inline gdb::Boat_t Boat() {
  gdb::Boat_t boat(L"Sea Otter \u00e9");
  boat.FuelCapacity(240.5);
  boat.IsDefault(true);
  boat.FuelFlowPoints({{8.0, 0.02}, {2.0, 0.001}, {4.0, 0.004}});
  boat.CruisingSpeed(6.5);
  return boat;
}

inline gdb::Vehicle_t Vehicle() {
  gdb::Vehicle_t car(L"Van");
  car.FuelCapacity(70.0);
  car.FuelFlowPoints({{30.0, 0.002}, {10.0, 0.0012}});
  return car;
}

}  // namespace gdb_route_samples
