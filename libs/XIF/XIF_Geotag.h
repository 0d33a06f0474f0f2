// Photos and the geodata model: where a photo was taken on a recorded track, writing a
// position into a photo, photo waypoints, and a photo's creation time in one call. Every
// operation opens its photo, uses it and closes it before returning.
#pragma once

#include <string>
#include <utility>

#include "GDB_DisplayMode.h"
#include "GDB_Symbol.h"
#include "GDB_WaypointType.h"
#include "GEO_Position.h"
#include "GLO_Optional.h"
#include "GLO_Time.h"

namespace gdb {
class Database_t;
class Track_t;
class Waypoint_t;
class WaypointId_t;
}  // namespace gdb

namespace xif {

class Image_t;

// What photo waypoints carry: waypoint type 14, the photo symbol 48 and display mode 3.
inline constexpr gdb::WaypointType_t::Type_t gcPhotoWaypointType = gdb::WaypointType_t::Type_t(14);
inline constexpr gdb::Symbol_t gcPhotoWaypointSymbol = gdb::Symbol_t(48);
inline constexpr gdb::DisplayMode_t gcPhotoWaypointDisplayMode = gdb::DisplayMode_t(3);

// A position and an altitude in metres; either may be unset.
using MatchResult_t = std::pair<glo::Optional_t<geo::Position_t>, glo::Optional_t<double>>;

// Where the track was at the lookup time (the given time, else the photo's creation time):
// interpolated between the two timed trackpoints around it, across segment boundaries; a
// point's own position at its exact time. Empty without a time, on a track of fewer than
// two points, or outside the timed points. The altitude only when both points carry one.
MatchResult_t TrackMatch(const Image_t& photo, const gdb::Track_t& track, const glo::Optional_t<glo::Time_t>& time);

// The photo's own position and altitude; what it lacks is taken from TrackMatch.
MatchResult_t GetPhotoPosition(const Image_t& photo, const gdb::Track_t& track,
                               const glo::Optional_t<glo::Time_t>& time);

// Writes the position (with the chosen datum's name), the altitude when set and the
// description when not empty into the photo. False on any failure, which leaves the file
// as it was.
bool UpdatePhotoExifData(const geo::Position_t& position, const glo::Optional_t<double>& altitude,
                         const std::wstring& description, const std::wstring& path);
// The same with the waypoint's position, altitude and description.
bool UpdatePhotoExifData(const gdb::Waypoint_t& waypoint, const std::wstring& path);

// Tags the photo in place (failures ignored) and inserts a photo waypoint named after the
// file without its extension into the database, under a key the database makes unique.
// Returns that key; errors of the database pass to the caller.
gdb::WaypointId_t CreateGeotaggedPhoto(const geo::Position_t& position, const glo::Optional_t<double>& altitude,
                                       const std::wstring& description, const std::wstring& path,
                                       gdb::Database_t& database);

// The photo's creation time; unset on any failure.
glo::Optional_t<glo::Time_t> GetPhotoCreationTime(const std::wstring& path);

}  // namespace xif
