/*
 * Finds where a photo was taken on a track, writes positions into photo files and creates photo
 * waypoints. TrackMatch does the time lookup, and GetPhotoPosition calls it only when the photo
 * lacks a position or altitude. The writing functions open an Image_t, set its tags and call
 * SaveExifData last. Photo errors end in a false result, an unset value or an untagged photo,
 * while glo::ExitThread_t is rethrown ahead of every catch-all.
 */
#include "XIF_Geotag.h"

#include <cstddef>
#include <iterator>

#include "BASE_Path.h"
#include "GDB_Database.h"
#include "GDB_Track.h"
#include "GDB_TrackTimeIndex.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GLO_Exception.h"
#include "XIF_Image.h"

namespace xif {

namespace xif_geotag {

// A half circle is 2^31 semicircles, so 2^30 of them make 90 degrees.
constexpr double cDegreesPerSemicircle = 180.0 / 2147483648.0;
constexpr double cSemicirclesPerDegree = 2147483648.0 / 180.0;

double Degrees(geo::Semicircle_t semicircles) { return semicircles * cDegreesPerSemicircle; }
// The cast drops the fraction towards zero, which costs less than one semicircle.
geo::Semicircle_t Semicircles(double degrees) { return static_cast<geo::Semicircle_t>(degrees * cSemicirclesPerDegree); }

MatchResult_t PointResult(const gdb::Trackpoint_t& point) { return {point.Position, point.Altitude}; }

}  // namespace xif_geotag

namespace xg = xif_geotag;

MatchResult_t TrackMatch(const Image_t& photo, const gdb::Track_t& track, const glo::Optional_t<glo::Time_t>& time) {
  const glo::Optional_t<glo::Time_t> lookup = time.IsKnown() ? time : photo.TimeCreated();
  if (!lookup.IsKnown()) return {};
  const long t = lookup.Value().Seconds();
  // The match is the first pair in track order. No pair ending before the first point
  // that reaches t can match, so the walk starts one storage segment before the one
  // holding that point, which the track's time index finds by a binary search; without
  // such a point nothing matches.
  gdb::TrackTimeIndex_t& index = track.TimeIndex();
  const std::size_t reaching = index.FirstSegmentReaching(t);
  if (reaching == index.Count()) return {};
  auto a = track.begin();
  const auto end = track.end();
  if (a == end) return {};
  // Stepping back one segment keeps the pair that spans the boundary. If segment 0 ends at 100 and
  // segment 1 starts at 110, t = 105 gives reaching = 1, and the match needs the last point of
  // segment 0.
  if (reaching > 0) {
    const auto segment = index.Segment(reaching - 1);
    auto first = segment->begin();
    // An overlap-led segment is entered at its second point.
    if (gdb::Track_t::IsOverlapLed(track.Segments(), segment)) ++first;
    // If that leaves no point, the walk starts at the beginning of the track, which takes more
    // steps but misses no pair.
    if (first != segment->end()) a = gdb::Track_t::const_iterator(&track, segment, first);
  }
  // With a single point b is already the end, so the result stays empty.
  for (auto b = std::next(a); b != end; a = b, ++b) {
    const gdb::Trackpoint_t& pointA = *a;
    const gdb::Trackpoint_t& pointB = *b;
    // A pair with an untimed point is skipped whole.
    if (!pointA.Time.IsKnown() || !pointB.Time.IsKnown()) continue;
    const long ta = pointA.Time.Value().Seconds();
    const long tb = pointB.Time.Value().Seconds();
    // Strict bounds keep tb - ta above zero and f between 0 and 1. With ta = 100, tb = 110 and t =
    // 103, f is 0.3, and altitudes of 200 and 210 give 203.
    if (ta < t && t < tb) {
      const double f = static_cast<double>(t - ta) / static_cast<double>(tb - ta);
      const double latA = xg::Degrees(pointA.Position.Lat());
      const double lonA = xg::Degrees(pointA.Position.Lon());
      const double lat = latA + f * (xg::Degrees(pointB.Position.Lat()) - latA);
      const double lon = lonA + f * (xg::Degrees(pointB.Position.Lon()) - lonA);
      MatchResult_t result;
      result.first = geo::Position_t(xg::Semicircles(lat), xg::Semicircles(lon));
      if (pointA.Altitude.IsKnown() && pointB.Altitude.IsKnown()) {
        result.second = pointA.Altitude.Value() + f * (pointB.Altitude.Value() - pointA.Altitude.Value());
      }
      return result;
    }
    if (t == ta) return xg::PointResult(pointA);
    // An exact hit on b normally waits for the next step, where b has become a. The last point has
    // no next step, so it is tested here.
    if (t == tb && std::next(b) == end) return xg::PointResult(pointB);
  }
  return {};
}

MatchResult_t GetPhotoPosition(const Image_t& photo, const gdb::Track_t& track,
                               const glo::Optional_t<glo::Time_t>& time) {
  MatchResult_t result{photo.Position(), photo.Altitude()};
  if (result.first.IsKnown() && result.second.IsKnown()) return result;
  const MatchResult_t match = TrackMatch(photo, track, time);
  // The two values are filled separately: a photo with a position but no altitude keeps its
  // position and takes only the track's altitude.
  if (!result.first.IsKnown()) result.first = match.first;
  if (!result.second.IsKnown()) result.second = match.second;
  return result;
}

bool UpdatePhotoExifData(const geo::Position_t& position, const glo::Optional_t<double>& altitude,
                         const std::wstring& description, const std::wstring& path) {
  try {
    Image_t photo(path);
    photo.Position(position);
    // For an unset altitude or an empty description the setter is not called, so this function
    // does not touch those tags.
    if (altitude.IsKnown()) photo.Altitude(altitude);
    if (!description.empty()) photo.Description(description);
    photo.SaveExifData();
    return true;
  } catch (const glo::ExitThread_t&) {
    // Without this handler the catch-all would turn the exception into a plain false.
    throw;
  } catch (...) {
    return false;
  }
}

bool UpdatePhotoExifData(const gdb::Waypoint_t& waypoint, const std::wstring& path) {
  return UpdatePhotoExifData(waypoint.Position(), waypoint.Elevation(), waypoint.Description(), path);
}

gdb::WaypointId_t CreateGeotaggedPhoto(const geo::Position_t& position, const glo::Optional_t<double>& altitude,
                                       const std::wstring& description, const std::wstring& path,
                                       gdb::Database_t& database) {
  gdb::WaypointId_t key(gdb::Name_t(base::file::Path_t(path).BaseName()), gdb::WaypointType_t(gcPhotoWaypointType),
                        false);
  // Every change stamps the waypoint: modified now, created now while unset.
  gdb::Waypoint_t waypoint;
  waypoint.Position(position);
  waypoint.UpdateTimeStamp();
  waypoint.Elevation(altitude);
  waypoint.UpdateTimeStamp();
  waypoint.DisplayMode(gcPhotoWaypointDisplayMode);
  waypoint.UpdateTimeStamp();
  waypoint.Symbol(gcPhotoWaypointSymbol);
  waypoint.UpdateTimeStamp();
  if (!description.empty()) waypoint.Description(description);
  try {
    Image_t photo(path);
    // Comes after the stamps so that the photo's time replaces the creation time they set. If the
    // photo cannot be opened, the stamped time stays.
    waypoint.CreationTime(photo.TimeCreated());
    photo.Position(position);
    if (altitude.IsKnown()) photo.Altitude(altitude);
    if (!description.empty()) photo.Description(description);
    photo.SaveExifData();
  } catch (const glo::ExitThread_t&) {
    throw;
  } catch (...) {
    // The waypoint is made all the same.
  }
  // Outside the try block, so the waypoint refers to the photo even when tagging failed.
  waypoint.ResetPhotoImage(path);
  // Must run before the insert: it may change key, and the same key is then inserted and returned.
  database.wpt_unique_key(key);
  database.wpt_insert(key, waypoint);
  return key;
}

glo::Optional_t<glo::Time_t> GetPhotoCreationTime(const std::wstring& path) {
  try {
    // The temporary image lives until the time has been read, then closes the photo.
    return Image_t(path).TimeCreated();
  } catch (const glo::ExitThread_t&) {
    throw;
  } catch (...) {
    return {};
  }
}

}  // namespace xif
