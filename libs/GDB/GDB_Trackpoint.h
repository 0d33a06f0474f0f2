// One timed sample of a track: a position and the optional values a logger, camera or
// fitness device recorded at that moment.
//
// Stream form by data version (all little-endian; "opt" is a presence byte and the value,
// with a zero placeholder after an absent value when the header version is 101 or lower):
//   up to 143  i32 latitude, i32 longitude, opt double altitude
//   from 144   opt double altitude (the track stores the positions apart from the points)
//   all        opt time (i32 seconds), opt double depth
//   from 106   opt double temperature
//   from 119   opt double water and ambient temperature, opt u8 heart rate and cadence
//   from 155   bool NewSegment
//   from 157   opt double ambient and barometric pressure
//   from 181   u32 count, then i16 key and f32 x, y, z per acceleration sample
//   from 182   opt u16 power
//   from 186   opt double speed
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "GEO_Position.h"
#include "GLO_Optional.h"
#include "GLO_Time.h"

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

class Trackpoint_t {
 public:
  // One acceleration sample, in the unit of the source.
  struct AccelerationVector_t {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    bool operator==(AccelerationVector_t const&) const = default;
  };
  // Keyed by the sample's offset in milliseconds from the point's time; ascending order.
  using Accelerations_t = std::map<int16_t, AccelerationVector_t>;

  // Latitude and longitude 0, every optional unset, no accelerations.
  Trackpoint_t() = default;
  // NewSegment starts false; callers set it afterwards.
  Trackpoint_t(geo::Position_t const& position, glo::Optional_t<glo::Time_t> const& time,
               glo::Optional_t<double> altitude, glo::Optional_t<double> const& depth,
               glo::Optional_t<double> const& temperature, glo::Optional_t<double> const& waterTemperature,
               glo::Optional_t<double> const& ambientTemperature, glo::Optional_t<unsigned char> const& heartRate,
               glo::Optional_t<unsigned char> const& cadence, glo::Optional_t<double> const& ambientPressure,
               glo::Optional_t<double> const& barometricPressure, Accelerations_t const& accelerations,
               glo::Optional_t<unsigned short> const& power, glo::Optional_t<double> const& speed);

  // The temperature that stands for the point: the device's, else the air's, else the
  // water's (set or not).
  glo::Optional_t<double> const& DisplayTemperature() const;
  glo::Optional_t<double>& DisplayTemperature();

  // Positions identical; altitudes and pressures within 1.0; the other values equal.
  // NewSegment and the accelerations take no part.
  bool operator==(Trackpoint_t const& other) const;
  // As operator==, with latitude and longitude each allowed to differ by 325 semicircles.
  bool FuzzyEquals(Trackpoint_t const& other) const;

  // From data version 144 on the record holds no position: the point keeps the Position
  // set before the call. A short or damaged record fails the stream and leaves the point
  // as it was.
  void Read(doc::Input_t& in);
  // Handles every data version from 100 on. Throws base::except::OutOfRange_t for a time
  // outside 32 bits or more samples than a u32 counts; the bytes before stay written.
  void Write(doc::Output_t& out) const;

  // The most bytes a point's form takes at data versions up to 143.
  static constexpr std::size_t mcMostOldBytes = 62;
  // Stores the point's form at `dataVersion` (at most 143; a broken precondition
  // otherwise) at `at`, which moves past it, without a stream: what Write writes at that
  // version, where `placeholders` tells whether the header version carries them. Write
  // itself uses it for those versions. On a time out of range the bytes before the time's
  // value are stored, `at` is past them, and base::except::OutOfRange_t is thrown.
  void EncodeOld(unsigned char*& at, unsigned short dataVersion, bool placeholders) const;

  geo::Position_t Position;
  glo::Optional_t<double> Altitude;  // metres
  glo::Optional_t<glo::Time_t> Time;
  glo::Optional_t<double> Depth;               // metres
  glo::Optional_t<double> Temperature;         // degrees Celsius, the device's sensor
  glo::Optional_t<double> WaterTemperature;    // degrees Celsius
  glo::Optional_t<double> AmbientTemperature;  // degrees Celsius, the air's
  glo::Optional_t<unsigned char> HeartRate;    // beats per minute
  glo::Optional_t<unsigned char> Cadence;      // revolutions per minute
  // Recording was interrupted before this point, which begins a new segment.
  bool NewSegment = false;
  glo::Optional_t<double> AmbientPressure;     // the source's unit
  glo::Optional_t<double> BarometricPressure;  // the source's unit
  Accelerations_t Accelerations;
  glo::Optional_t<unsigned short> Power;  // watts
  // Metres per second as the device recorded it; preferred over derived speeds.
  glo::Optional_t<double> Speed;

 private:
  bool ValuesEqual(Trackpoint_t const& other) const;
  // Every field before the accelerations at `dataVersion`, in the form Write writes.
  void EncodeHead(unsigned char*& at, unsigned short dataVersion, bool placeholders) const;
};

}  // namespace gdb
