#include "KAV_TrackOffset.h"

#include <time.h>

#include <cmath>

#include "BASE_Path.h"
#include "BASE_String.h"
#include "GDB_Track.h"
#include "GDB_TrackMovieOffset.h"

namespace kav_track_offset {

// The file name with extension of a path.
std::wstring FileName(const std::wstring& path) {
  const std::wstring normal = base::file::NormalizePath(path);
  const std::size_t slash = normal.find_last_of(L'/');
  return slash == std::wstring::npos ? normal : normal.substr(slash + 1);
}

// This computer's UTC offset at a UTC time: its local calendar time read as UTC, minus it.
double LocalOffsetAt(double utcSeconds) {
  const time_t t = static_cast<time_t>(std::floor(utcSeconds));
  struct tm local {};
  if (localtime_r(&t, &local) == nullptr) return 0;
  return static_cast<double>(timegm(&local) - t);
}

}  // namespace kav_track_offset

namespace kav {

glo::Optional_t<double> TrackOffsetExtensionForMovie(const gdb::Track_t& track, const std::wstring& movieFileName) {
  glo::Optional_t<double> result;
  const auto offset = track.Extensions().GetExtension<gdb::TrackMovieOffset_t>(0);
  const auto& links = track.Links().Links();
  if (!offset || links.empty()) return result;
  if (base::string::NoCaseEqual(kav_track_offset::FileName(links.front()), kav_track_offset::FileName(movieFileName))) {
    result.Value(-offset->StartOffsetSeconds());
  }
  return result;
}

glo::Optional_t<double> TrackOffsetFromMovie(double movieStart, double movieSpan, double trackStart,
                                              double trackSpan, double zoneOffsetSeconds) {
  glo::Optional_t<double> result;
  const double movieEnd = movieStart + movieSpan;
  const double trackEnd = trackStart + trackSpan;
  double start = movieStart - zoneOffsetSeconds;
  if (trackEnd > start && movieEnd - zoneOffsetSeconds > trackStart) {
    result.Value(start - trackStart);
    return result;
  }
  const double local = kav_track_offset::LocalOffsetAt(trackStart);
  start = movieStart - local;
  if (trackEnd > start && movieEnd - local > trackStart) {
    result.Value(start - trackStart);
    return result;
  }
  if (trackEnd > movieStart && movieEnd > trackStart) result.Value(movieStart - trackStart);
  return result;
}

}  // namespace kav
