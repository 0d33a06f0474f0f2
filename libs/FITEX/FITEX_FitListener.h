// Turns the decoded messages of a FIT file into geodata: each positioned record message becomes
// one trackpoint of the listener's track, each lap message one lap of its lap list (lap type 0),
// each positioned location message one waypoint inserted at once into the database the listener
// was made with, and a course message's name is kept for the track read from a course file.
// The track is named after the local date and time of its first timed trackpoint.
//
// The file reader registers the listener on a broadcaster for the messages it needs, runs the
// decoding and then takes the results out of it. One listener serves one file.
#pragma once

#include <memory>
#include <string>

#include "FIT_MesgListeners.h"
#include "GLO_Optional.h"

namespace gdb {
class Database_t;
class Track_t;
}  // namespace gdb
namespace telemetry {
class LapsData_t;
}

namespace fitex {

class FitListener_t : public fit::LocationMesgListener,
                      public fit::RecordMesgListener,
                      public fit::CourseMesgListener,
                      public fit::LapMesgListener {
 public:
  // Waypoints go into the database, which is not owned; the track starts empty, there are no
  // laps, and the track and course names are empty and unset.
  explicit FitListener_t(gdb::Database_t& database);
  // Destroys whatever the listener still owns, never the database.
  ~FitListener_t() override;
  FitListener_t(FitListener_t const&) = delete;
  FitListener_t& operator=(FitListener_t const&) = delete;

  // One waypoint per location message with a usable position, inserted under a unique key.
  void OnMesg(fit::LocationMesg& mesg) override;
  // One lap per lap message whose start and end are usable times; the lap list is made at the
  // first lap message even when that lap is dropped.
  void OnMesg(fit::LapMesg& mesg) override;
  // One trackpoint per record with a usable position. After ReleaseTrack a record is a failed
  // assertion.
  void OnMesg(fit::RecordMesg& mesg) override;
  // Keeps the course's name when it is not empty.
  void OnMesg(fit::CourseMesg& mesg) override;

  // The track, leaving the listener without one; null when already released.
  std::unique_ptr<gdb::Track_t> ReleaseTrack();
  // The track; a failed assertion after ReleaseTrack.
  gdb::Track_t const& Track() const;
  // Replaces the track by a copy of the given one; later records are appended to the copy.
  void Track(gdb::Track_t const& track);

  // The laps gathered so far, leaving the listener without them; null when no lap message came.
  std::shared_ptr<telemetry::LapsData_t> ReleaseLaps();

  // The name for the track: set by the reader before decoding, and by the first record with a
  // usable position and time when it is still empty then.
  std::wstring const& TrackName() const { return mTrackName; }
  void TrackName(std::wstring const& name) { mTrackName = name; }
  // The last non-empty course name, unset when no course message carried one.
  glo::Optional_t<std::wstring> const& CourseName() const { return mCourseName; }

 private:
  gdb::Database_t& mDatabase;
  std::unique_ptr<gdb::Track_t> mTrack;
  std::shared_ptr<telemetry::LapsData_t> mLaps;
  std::wstring mTrackName;
  glo::Optional_t<std::wstring> mCourseName;
};

}  // namespace fitex
