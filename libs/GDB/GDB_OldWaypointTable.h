// The table of old waypoints that the older record files (data versions 100 to 143) are
// read into: old keys mapped to old waypoints, ordered by the key's name alone in its
// upper-cased form, so that two keys whose names differ only in case or surrounding white
// space are one entry. Old routes name their points by key and find them here; their
// route nodes are entries of this table too.
#pragma once

#include <cstdint>
#include <map>

#include "GDB_OldWaypoint.h"

namespace gdb {

struct WaypointId100to143NameLess_t {
  bool operator()(WaypointId100to143_t const& a, WaypointId100to143_t const& b) const {
    return a.name.LessThan(b.name);
  }
};

struct WaypointTable100to143_t
    : std::map<WaypointId100to143_t, Waypoint100to143_t, WaypointId100to143NameLess_t> {
  // Renames the key so that no entry of the table has its name: a named key tries
  // "<name>-1", "<name>-2", ...; an unnamed one takes the counter's numbers with at least
  // four digits ("0001", ...), the counter growing with every candidate tried.
  void UniqueKey(WaypointId100to143_t& key) const;

  // The next number an unnamed key tries; only grows.
  mutable uint64_t unnamedCounter = 1;
};

}  // namespace gdb
