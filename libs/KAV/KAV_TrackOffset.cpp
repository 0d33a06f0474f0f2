#include "KAV_TrackOffset.h"

#include "BASE_Path.h"
#include "GDB_Track.h"
#include "GDB_TrackMovieOffset.h"
#include "GLO_Time.h"
#include "GLO_WString.h"
#include "WIN_FileCopy.h"

namespace kav_track_offset {

// The file name with extension of a path, after the separators are cleaned.
std::wstring FileName(const std::wstring& path) {
  return base::file::Path_t(win::NormalizePath(path)).BaseExtension();
}

// This computer's UTC offset at a time: its local calendar fields read back as UTC, minus
// its UTC calendar fields read back as UTC. Daylight saving is included.
double LocalOffsetAt(const glo::Time_t& time) {
  const glo::Time_t local(time.Local());
  const glo::Time_t utc(time.Utc());
  return static_cast<double>(local.Seconds()) - static_cast<double>(utc.Seconds());
}

}  // namespace kav_track_offset

namespace kav {

glo::Optional_t<double> TrackOffsetExtensionForMovie(const gdb::Track_t& track, const std::wstring& movieFileName) {
  glo::Optional_t<double> result;
  const auto offset = track.Extensions().GetExtension<gdb::TrackMovieOffset_t>(0);
  if (!offset) return result;
  const auto& links = track.Links().Links();
  if (links.empty()) return result;
  if (glo::WNoCaseEqualTo_t()(kav_track_offset::FileName(links.front()), kav_track_offset::FileName(movieFileName))) {
    result.Value(-offset->StartOffsetSeconds());
  }
  return result;
}

glo::Optional_t<double> TrackOffsetFromMovie(const glo::Time_t& movieStart, const glo::TimeSpan_t& movieDuration,
                                              const glo::Time_t& trackStart, const glo::TimeSpan_t& trackDuration,
                                              int utcOffsetSeconds) {
  const double ms = static_cast<double>(movieStart.Seconds());
  const double md = movieDuration.Seconds();
  const double ts = static_cast<double>(trackStart.Seconds());
  const double td = trackDuration.Seconds();
  // The camera clock in the local time of the track's place, in this computer's local
  // time, in UTC.
  const double shifts[] = {static_cast<double>(utcOffsetSeconds), kav_track_offset::LocalOffsetAt(trackStart), 0.0};
  glo::Optional_t<double> result;
  for (const double s : shifts) {
    if (ts + td > ms - s && ms + md - s > ts) {
      result.Value((ms - s) - ts);
      break;
    }
  }
  return result;
}

bool IsTrackPerfectlyAligned(const gdb::Track_t& track, double trackTimeOffset) {
  const auto offset = track.Extensions().GetExtension<gdb::TrackMovieOffset_t>(0);
  return offset && trackTimeOffset + offset->StartOffsetSeconds() == 0.0;
}

}  // namespace kav
