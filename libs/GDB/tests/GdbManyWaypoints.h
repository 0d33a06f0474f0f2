// Numbered waypoints for the tests that save many of them at once (enough for a save to
// cut them into many pieces): names whose upper-cased order differs from their numbers'
// and texts beyond ASCII. Header-only.
#pragma once

#include <string>

#include "GDB_Name.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GEO_Position.h"
#include "GLO_Time.h"

namespace gdb_many_waypoints {

inline gdb::WaypointId_t Key(int n) {
  std::wstring name = (n % 2 ? L"punkt " : L"Punkt ") + std::to_wstring((n * 7919) % 10007);
  if (n % 5 == 0) name += L" \u00e4";
  return gdb::WaypointId_t(gdb::Name_t(name));
}

inline gdb::Waypoint_t Sample(int n) {
  gdb::Waypoint_t waypoint(geo::Position_t(45 * 11930465 + n * 1001, 7 * 11930465 - n * 997));
  waypoint.Description(L"Weg " + std::to_wstring(n) + L" \u00fcber die Br\u00fccke");
  if (n % 3 == 0) waypoint.CreationTime(glo::Time_t(1600000000L + n));
  if (n % 4 == 0) waypoint.City(L"M\u00fcnchen");
  return waypoint;
}

}  // namespace gdb_many_waypoints
