// Pieces of the GPX 1.1 writer shared by waypoints and route points, and the packing of a
// map feature reference into the bytes of a "Subclass" element. Includes the binding
// runtime: for the GPX layer's own sources and tests.
#pragma once

#include "GDB_MapIds.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GEO_Position.h"
#include "GPX11/GPXv11.hxx"
#include "GPXX3/GpxExtensionsv3.hxx"

namespace gpxex {

// Semicircles per degree: 2^31 / 180.
inline constexpr double gcSemicirclesPerDegree = 11930464.711111112;

inline double LatitudeDegrees(const geo::Position_t& position) { return position.Lat() / gcSemicirclesPerDegree; }
inline double LongitudeDegrees(const geo::Position_t& position) { return position.Lon() / gcSemicirclesPerDegree; }

// A "wpt" element at the position, with "ele", "time", "name", "cmt" and "desc" (both
// the comment, when it is not empty) and "sym" of the waypoint. A symbol without a GPX
// name throws base::except::OutOfRange_t.
gpx11::wptType GpxPointElements(const gdb::WaypointId_t& key, const gdb::Waypoint_t& waypoint);

// The bytes of a map feature reference: the 16-bit word, the two 32-bit numbers (all
// little-endian) and the extended feature id. A second byte of the extended id of 0x1C
// or 0x5C (byte 11 of the whole) is written as 0x00. Always set.
xsd::cxx::tree::optional<gpxx3::Subclass_t> GpxxSubclass(unsigned short word, unsigned int first,
                                                         unsigned int second, const gdb::ExtFeatureId_t& feature);

}  // namespace gpxex
