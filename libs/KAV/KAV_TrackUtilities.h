// Tracks moved between files and the geodata model: GPX logs read into tracks and written
// from them, FIT activities converted to GPX, and FIT activities tested against tracks.
// The functions hold no state between calls and let no error escape.
#pragma once

#include <memory>
#include <string>

#include "GLO_Optional.h"
#include "GLO_Time.h"

namespace gdb {
class Database_t;
class Track_t;
class TrackId_t;
}  // namespace gdb
namespace thr {
class CancelRequested_t;
}

namespace kav {

// A copy of the first track of the GPX 1.1 file; null when the file holds no track, when
// the cancel test answers yes after reading, or on any error (a file that is not GPX 1.1,
// not XML or unreadable).
std::unique_ptr<gdb::Track_t> ReadGpxTrack(std::wstring const& path, thr::CancelRequested_t const& cancel);

// Adds every track of the GPX 1.1 file to the database, in the file's track order, each
// under its own key made unique in the database (a taken name is numbered). The cancel
// test is asked before each track; a cancel or an error stops the reading, and the tracks
// inserted before stay.
void ReadGpxTracks(std::wstring const& path, gdb::Database_t& database, thr::CancelRequested_t const& cancel);

// Writes the track under its key as a GPX 1.1 file with every extension; true when
// written, false on any error.
bool WriteGpxTrack(gdb::TrackId_t const& id, gdb::Track_t const& track, std::wstring const& path);

// Writes the record track of the FIT activity file, with its laps, as a GPX 1.1 file as
// WriteGpxTrack does; true when written, false on any error.
bool FitToGpx(std::wstring const& fitPath, std::wstring const& gpxPath);

// The time span of a FIT activity file: the times of its first and last record points.
class FitFileMetadata_t {
 public:
  FitFileMetadata_t(glo::Time_t const& start, glo::Time_t const& end) : mStart(start), mEnd(end) {}

  glo::Time_t const& Start() const { return mStart; }
  glo::Time_t const& End() const { return mEnd; }
  // Whether t lies between start and end, both included.
  bool ContainsTime(glo::Time_t const& t) const;

 private:
  glo::Time_t mStart;
  glo::Time_t mEnd;
};

// The time span of the FIT activity file; unset when the file has no record track, the
// track has no points or lacks a start or end time, or on any error.
glo::Optional_t<FitFileMetadata_t> FitFileMetadata(std::wstring const& path);

// Whether the FIT activity file covers the track: the activity's time span holds the
// track's, and the activity's points at the times of the track's first and last timed
// points lie near those points (latitude and longitude each within 325 semicircles,
// compared across the 180th meridian). False on any error, which is logged.
// The same as ActivityContainsTrack(*ReadFitActivityTrack(path), track).
bool FitFileContainsTrack(std::wstring const& path, gdb::Track_t const& track);

// The record track of the FIT activity file with its statistics computed; null when the
// file has no record track, the track has no points or lacks a start or end time, or on
// any error. For callers that test one activity against many tracks.
std::unique_ptr<gdb::Track_t> ReadFitActivityTrack(std::wstring const& path);
// The test of FitFileContainsTrack against an activity already read (by
// ReadFitActivityTrack); path only names the activity in the log line of an error.
bool ActivityContainsTrack(gdb::Track_t const& activity, gdb::Track_t const& track, std::wstring const& path);

}  // namespace kav
