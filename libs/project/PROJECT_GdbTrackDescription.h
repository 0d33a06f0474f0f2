// The identity of a track by its end points, start and end times and point count. The
// project groups clips whose logs have no matching FIT file by the description text of
// their records' tracks, so that clips cut from one log share one statistics track.
//
// Equal descriptions give equal texts. There is no hash that follows the equality: the
// text, not the object, is the key to group by.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "GEO_Position.h"
#include "GLO_Optional.h"
#include "GLO_Time.h"

namespace gdb {
class Track_t;
}

class GdbTrackDescription {
 public:
  // Positions 0, 0, no times, size 0.
  GdbTrackDescription() = default;
  virtual ~GdbTrackDescription() = default;
  GdbTrackDescription(const GdbTrackDescription&) = default;
  GdbTrackDescription& operator=(const GdbTrackDescription&) = default;

  // The description of the track: its first and last trackpoints' positions, the start
  // time and point count of its statistics (brought up to date first) and the time of its
  // last trackpoint. A null or empty track gives the defaults.
  static std::shared_ptr<GdbTrackDescription> initWithGdbTrack(const gdb::Track_t* track);
  // A description with the same five fields.
  static std::shared_ptr<GdbTrackDescription> initWithGdbTrackDescription(const GdbTrackDescription& other);
  std::shared_ptr<GdbTrackDescription> copyWithZone() const { return initWithGdbTrackDescription(*this); }

  // True when the other is a description (null is not) with equal positions, sizes and
  // times; two times are equal when both are unset or both are the same second.
  bool isEqual(const GdbTrackDescription* other) const;
  // "startLat|startLon|endLat|endLon|size|startTime|endTime" in semicircles and seconds
  // since 1970; an unset time leaves its field empty.
  std::wstring description() const;

  const geo::Position_t& startPos() const { return mStartPos; }
  const geo::Position_t& endPos() const { return mEndPos; }
  const glo::Optional_t<glo::Time_t>& startTime() const { return mStartTime; }
  const glo::Optional_t<glo::Time_t>& endTime() const { return mEndTime; }
  uint64_t size() const { return mSize; }

 private:
  geo::Position_t mStartPos;
  geo::Position_t mEndPos;
  glo::Optional_t<glo::Time_t> mStartTime;
  glo::Optional_t<glo::Time_t> mEndTime;
  uint64_t mSize = 0;
};
