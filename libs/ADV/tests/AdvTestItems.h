// Item keys of the adventure tests: a track key of track type 0 and a waypoint key of a
// given waypoint type. Header-only.
#pragma once

#include <string>

#include "GDB_Name.h"
#include "GDB_TrackId.h"
#include "GDB_TrackType.h"
#include "GDB_WaypointId.h"
#include "GDB_WaypointType.h"

namespace adv_test_items {

inline gdb::TrackId_t TrackKey(std::wstring const& name) {
  return gdb::TrackId_t(gdb::Name_t(name), gdb::TrackType_t::Type_t(0));
}

inline gdb::WaypointId_t Key(std::wstring const& name, int type = 0) {
  return gdb::WaypointId_t(gdb::Name_t(name), gdb::WaypointType_t(gdb::WaypointType_t::Type_t(type)));
}

}  // namespace adv_test_items
