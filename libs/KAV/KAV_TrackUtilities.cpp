#include "KAV_TrackUtilities.h"

#include <cstdint>

#include "FITEX_ReadFitFiles.h"
#include "GDB_Database.h"
#include "GDB_Registry.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_Trackpoint.h"
#include "THR_Cancel.h"
#include "WIN_SystemInfo.h"
#include "impl/GPXEX_DocumentFactory.h"

namespace kav {

namespace kav_trackutilities {

// Two positions are near when latitude and longitude each differ by at most this many
// semicircles (about 3 m of latitude).
constexpr std::int64_t gcNearSemicircles = 325;

// Every GPX file passes through a database of its own that lives for the call, made with
// the default waypoint name and name length of the geodata settings.
gdb::Database_t ScratchDatabase() {
  gdb::Registry_t const& settings = gdb::Registry();
  return gdb::Database_t(settings.DatabaseName(), settings.DatabaseWaypointNameLength());
}

// The difference of two semicircle values taken on 32 bits with wrap-around, so that
// longitudes either side of the 180th meridian differ by the short way round.
std::int64_t WrappedDifference(std::int32_t a, std::int32_t b) {
  const auto difference = static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
  return difference < 0 ? -static_cast<std::int64_t>(difference) : difference;
}

bool Near(geo::Position_t const& a, geo::Position_t const& b) {
  return WrappedDifference(a.Lat(), b.Lat()) <= gcNearSemicircles &&
         WrappedDifference(a.Lon(), b.Lon()) <= gcNearSemicircles;
}

// The database written as a GPX 1.1 file with every extension, through the style sheet
// that adds the usual namespace prefixes; nothing ever cancels the write.
void WriteGpx(gdb::Database_t const& database, std::wstring const& path) {
  const thr::CancelRequestedFunctor_t neverCancelled;
  gpxex::WriteDocument(path, database, neverCancelled, gpxex::eWriteBothExtensions, true, true);
}

// The record track of a FIT activity with its start and end times, or null when the file
// has none, the track has no points, or it lacks a start or an end time.
std::unique_ptr<gdb::Track_t> TimedFitTrack(std::wstring const& path) {
  std::unique_ptr<gdb::Track_t> track = fitex::ReadFitFiles_t().ReadTrackFromRecordFitFile(path);
  if (!track || track->empty()) return nullptr;
  track->RecalcStats();
  if (!track->StartTime().IsKnown() || !track->EndTime().IsKnown()) return nullptr;
  return track;
}

// Whether the activity has a point near `point` at the point's time.
bool ActivityNear(gdb::Track_t const& activity, gdb::Trackpoint_t const& point) {
  const gdb::Track_t::const_iterator found = activity.ClosestPoint(point.Position, point.Time.Value());
  return found != activity.end() && Near(found->Position, point.Position);
}

// Whether the track has a start and an end time (its statistics brought up to date first):
// a track without them cannot lie within an activity, which is then not read at all.
bool HasStartAndEndTime(gdb::Track_t const& track) {
  if (track.empty()) return false;
  track.RecalcStats();
  return track.StartTime().IsKnown() && track.EndTime().IsKnown();
}

}  // namespace kav_trackutilities

std::unique_ptr<gdb::Track_t> ReadGpxTrack(std::wstring const& path, thr::CancelRequested_t const& cancel) {
  namespace here = kav_trackutilities;
  try {
    gdb::Database_t database = here::ScratchDatabase();
    gpxex::ReadDatabaseFromDocument11(path, cancel, database);
    if (cancel()) return nullptr;
    if (database.trk_begin() == database.trk_end()) return nullptr;
    return std::make_unique<gdb::Track_t>(database.trk_begin()->second);
  } catch (...) {
    // An unreadable file, or one that is not GPX 1.1, simply has no track.
  }
  return nullptr;
}

void ReadGpxTracks(std::wstring const& path, gdb::Database_t& database, thr::CancelRequested_t const& cancel) {
  namespace here = kav_trackutilities;
  try {
    gdb::Database_t scratch = here::ScratchDatabase();
    gpxex::ReadDatabaseFromDocument11(path, cancel, scratch);
    for (gdb::trk_iterator it = scratch.trk_begin(); it != scratch.trk_end(); ++it) {
      if (cancel()) return;
      gdb::TrackId_t key = it->first;
      database.trk_unique_key(key);
      database.trk_insert(key, it->second);
    }
  } catch (...) {
    // A failed read or insert ends the reading; the tracks inserted so far stay.
  }
}

bool WriteGpxTrack(gdb::TrackId_t const& id, gdb::Track_t const& track, std::wstring const& path) {
  namespace here = kav_trackutilities;
  try {
    gdb::Database_t database = here::ScratchDatabase();
    database.trk_insert(id, track);
    here::WriteGpx(database, path);
    return true;
  } catch (...) {
    return false;
  }
}

bool FitToGpx(std::wstring const& fitPath, std::wstring const& gpxPath) {
  namespace here = kav_trackutilities;
  try {
    gdb::Database_t database = here::ScratchDatabase();
    fitex::ReadFitFiles_t().ReadRecordFitFile(fitPath, database);
    // An activity that could not be read, or has no positioned record, has nothing to
    // convert: no GPX file is written in its place.
    if (database.trk_begin() == database.trk_end()) return false;
    here::WriteGpx(database, gpxPath);
    return true;
  } catch (...) {
    return false;
  }
}

bool FitFileMetadata_t::ContainsTime(glo::Time_t const& t) const {
  if (t < mStart) return false;
  return !(mEnd < t);
}

glo::Optional_t<FitFileMetadata_t> FitFileMetadata(std::wstring const& path) {
  namespace here = kav_trackutilities;
  try {
    const std::unique_ptr<gdb::Track_t> track = here::TimedFitTrack(path);
    if (track) return FitFileMetadata_t(track->StartTime().Value(), track->EndTime().Value());
  } catch (...) {
    // A file that cannot be read has no time span.
  }
  return {};
}

bool FitFileContainsTrack(std::wstring const& path, gdb::Track_t const& track) {
  namespace here = kav_trackutilities;
  try {
    if (!here::HasStartAndEndTime(track)) return false;
    const std::unique_ptr<gdb::Track_t> activity = here::TimedFitTrack(path);
    if (!activity) return false;
    return ActivityContainsTrack(*activity, track, path);
  } catch (...) {
    win::Log(L"WARNING: FitFileContainsTrack threw for path: " + path);
  }
  return false;
}

std::unique_ptr<gdb::Track_t> ReadFitActivityTrack(std::wstring const& path) {
  namespace here = kav_trackutilities;
  try {
    return here::TimedFitTrack(path);
  } catch (...) {
    // A file that cannot be read has no activity.
  }
  return nullptr;
}

bool ActivityContainsTrack(gdb::Track_t const& activity, gdb::Track_t const& track, std::wstring const& path) {
  namespace here = kav_trackutilities;
  try {
    if (!here::HasStartAndEndTime(track)) return false;
    const glo::Optional_t<glo::Time_t> trackStart = track.StartTime();
    const glo::Optional_t<glo::Time_t> trackEnd = track.EndTime();
    if (!activity.StartTime().IsKnown() || !activity.EndTime().IsKnown()) return false;
    if (trackStart.Value() < activity.StartTime().Value()) return false;
    if (activity.EndTime().Value() < trackEnd.Value()) return false;

    // The first timed point; reaching the last point ends the search without one.
    gdb::Track_t::const_iterator last = track.end();
    --last;
    gdb::Track_t::const_iterator a = track.begin();
    while (!a->Time.IsKnown()) {
      if (a == last) return false;
      ++a;
      if (a == last) return false;
    }
    // The last timed point; reaching a ends the search without one.
    gdb::Track_t::const_iterator b = last;
    while (!b->Time.IsKnown()) {
      if (b == a) return false;
      --b;
      if (b == a) return false;
    }
    return here::ActivityNear(activity, *a) && here::ActivityNear(activity, *b);
  } catch (...) {
    win::Log(L"WARNING: FitFileContainsTrack threw for path: " + path);
  }
  return false;
}

}  // namespace kav
