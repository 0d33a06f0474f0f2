// What a track says at any moment between two consecutive trackpoints: position, heading,
// speeds, altitude, sensor values, acceleration, time, grade and temperatures
// interpolated by a fraction, and the distance and time travelled since a reference
// moment of the track. This is the source of every gauge value of a movie frame.
#pragma once

#include "GDB_Track.h"
#include "GDB_Trackpoint.h"
#include "GLO_Optional.h"
#include "GLO_Time.h"

namespace gdb {

// A plain value record; every optional is unset when the track cannot tell it.
struct InterpolatedTrackStats_t {
  // Latitude and longitude 0 when nothing could be computed.
  geo::Position_t Position;
  // Direction of travel in degrees, in [0, 360) when blended; 0 when nothing could be
  // computed.
  double Heading = 0.0;
  glo::Optional_t<double> Speed;             // horizontal, metres per second
  glo::Optional_t<double> Speed3D;           // along the slope, metres per second
  glo::Optional_t<double> Altitude;          // metres
  glo::Optional_t<unsigned char> HeartRate;  // beats per minute
  glo::Optional_t<unsigned char> Cadence;    // revolutions per minute
  glo::Optional_t<Trackpoint_t::AccelerationVector_t> Acceleration;
  glo::Optional_t<unsigned short> Power;  // watts
  glo::Optional_t<double> Time;           // seconds since 1970-01-01 UTC, with a fractional part
  glo::Optional_t<double> Grade;          // ratio (0.05 is a 5 % climb)
  glo::Optional_t<double> Temperature;    // the device's, degrees Celsius
  glo::Optional_t<double> AmbientTemperature;
  glo::Optional_t<double> WaterTemperature;
  glo::Optional_t<double> Distance;              // metres travelled since the reference moment
  glo::Optional_t<glo::TimeSpan_t> ElapsedTime;  // since the reference moment
};

// The statistics at `fraction` of the way from `first` to the following point `second`.
// A fraction outside 0 ... 1 is clamped (one that is not a number counts as 0) and
// reported in the debug log once per run of such calls for a track (the run ends with a
// call within the range), not once per call. referenceOffset is the time offset from
// the track's start of the reference moment (where the clip starts in the track);
// Distance and ElapsedTime are measured along the track from there, and stay unset when
// that moment lies after `first` or is not inside the track's times, or when `second`
// lies before `first`.
//
// Distance and ElapsedTime are summed from the cached statistics of the whole storage
// segments between the reference moment and `first` and from the legs of the two partial
// segments at the ends, in the order of the range statistics (so the doubles are the
// same). The searches and the sums over whole storage segments use the track's time
// index (GDB_TrackTimeIndex.h): after its first frame, a clip's frame costs a binary
// search and at most a few segments' legs, whatever the length of the track.
InterpolatedTrackStats_t InterpolatedTrackStats(Track_t const& track, Track_t::const_iterator first,
                                                Track_t::const_iterator second, float fraction,
                                                glo::TimeSpan_t const& referenceOffset);

// The grade at a trackpoint: the climb to the first following point with an altitude
// that lies more than 3 metres away in a straight line, over that distance. Unset for
// end(), a point without altitude, or when no such point follows (a distance of exactly
// 3 metres gives none).
glo::Optional_t<double> CalculateGrade(Track_t const& track, Track_t::const_iterator point);

// The position at a time offset from the track's start, on the great circle between the
// two points that surround it; unset when no pair of points surrounds the offset.
glo::Optional_t<geo::Position_t> InterpolatePositionFromElapsedTime(Track_t const& track,
                                                                    glo::TimeSpan_t const& offset);

}  // namespace gdb
