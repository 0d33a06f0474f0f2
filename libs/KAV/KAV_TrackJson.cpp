/*
 * Turns track points into paired latitude and longitude texts. The per-track function cuts the
 * points into segments in a scratch track and hands each to the per-segment function, which
 * formats the values.
 */
#include "KAV_TrackJson.h"

#include <charconv>
#include <iterator>

#include "GDB_Track.h"
#include "GEO_Semicircle.h"

namespace kav_track_json {

// Degrees of a semicircle value with at most 14 significant digits, as a stream writes
// a double at precision 14 in the default format, independent of the process locale.
void AppendDegrees(std::wstring& text, geo::Semicircle_t semicircles) {
  char digits[32];
  const double degrees = static_cast<double>(semicircles) / geo::gcSemicirclesPerDegree;
  // At most 14 digits plus sign, point and exponent fit the 32 characters; no terminator is
  // written, so the end comes from written.ptr.
  const auto written = std::to_chars(digits, digits + sizeof digits, degrees, std::chars_format::general, 14);
  text.append(digits, written.ptr);
}

}  // namespace kav_track_json

namespace kav {

LatsLonsJson_t JsonFromTrackSegment(gdb::Track_t const& track, bool zeroPositions) {
  LatsLonsJson_t json;
  if (track.empty()) return json;
  json.lats = L"[ ";
  json.lons = L"[ ";
  bool first = true;
  for (gdb::Trackpoint_t const& point : track) {
    if (!first) {
      json.lats += L',';
      json.lons += L',';
    }
    first = false;
    if (zeroPositions) {
      json.lats += L'0';
      json.lons += L'0';
    } else {
      kav_track_json::AppendDegrees(json.lats, point.Position.Lat());
      kav_track_json::AppendDegrees(json.lons, point.Position.Lon());
    }
  }
  json.lats += L" ]";
  json.lons += L" ]";
  return json;
}

std::list<LatsLonsJson_t> JsonFromTrack(gdb::Track_t const& track, bool zeroPositions) {
  std::list<LatsLonsJson_t> result;
  gdb::Track_t scratch;
  for (auto point = track.begin(); point != track.end(); ++point) {
    scratch.push_back(*point);
    const auto next = std::next(point);
    // The end test must come first, since next may not be dereferenced there. The first point's
    // own flag is not read, so no empty segment arises: points A, B and C with C flagged give
    // pairs of two and one values.
    if (next == track.end() || next->NewSegment) {
      result.push_back(JsonFromTrackSegment(scratch, zeroPositions));
      scratch.clear();
    }
  }
  return result;
}

}  // namespace kav
