// The statistics of a track as the recording device reported them (the GPX track
// statistics extension fills these fields one to one). All values are optional and
// unset by default.
//
// Stream form: the 18 fields in declared order, each an optional value (presence byte,
// then the value; after an absent value a zero placeholder when the document's header
// version is 101 or lower). No field has a data-version gate of its own.
#pragma once

#include <cstdint>

#include "GLO_Optional.h"

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

class DeviceTrackStats_t {
 public:
  DeviceTrackStats_t() = default;

  void Write(doc::Output_t& out) const;
  // Replaces every field only when the record was read whole.
  void Read(doc::Input_t& in);

  glo::Optional_t<double> Distance;            // metres
  glo::Optional_t<uint32_t> TimerTime;         // seconds
  glo::Optional_t<uint32_t> TotalElapsedTime;  // seconds
  glo::Optional_t<uint32_t> MovingTime;        // seconds
  glo::Optional_t<uint32_t> StoppedTime;       // seconds
  glo::Optional_t<double> MovingSpeed;         // metres per second
  glo::Optional_t<double> MaxSpeed;            // metres per second
  glo::Optional_t<double> MaxElevation;        // metres
  glo::Optional_t<double> MinElevation;        // metres
  glo::Optional_t<double> Ascent;              // metres
  glo::Optional_t<double> Descent;             // metres
  glo::Optional_t<double> AvgAscentRate;       // as reported
  glo::Optional_t<double> MaxAscentRate;       // as reported
  glo::Optional_t<double> AvgDescentRate;      // as reported
  glo::Optional_t<double> MaxDescentRate;      // as reported
  glo::Optional_t<uint32_t> Calories;          // as reported
  glo::Optional_t<double> AvgHeartRate;        // beats per minute
  glo::Optional_t<double> AvgCadence;          // revolutions per minute
};

}  // namespace gdb
