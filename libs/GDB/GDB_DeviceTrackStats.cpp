/*
 * Writes and reads the track statistics through one shared field walk, so both directions keep the
 * same order. Reading fills a separate object and hands it over at the end.
 */
#include "GDB_DeviceTrackStats.h"

#include <utility>

#include "DOC_Document.h"
#include "GDB_Versioned.h"

namespace gdb {

namespace gdb_devicetrackstats {

// Visits the fields in stream order.
template <class Stats, class F>
void ForEachField(Stats& s, F&& f) {
  // The order of these calls is the stream layout: swapping two would load stored values into the
  // wrong fields.
  f(s.Distance);
  f(s.TimerTime);
  f(s.TotalElapsedTime);
  f(s.MovingTime);
  f(s.StoppedTime);
  f(s.MovingSpeed);
  f(s.MaxSpeed);
  f(s.MaxElevation);
  f(s.MinElevation);
  f(s.Ascent);
  f(s.Descent);
  f(s.AvgAscentRate);
  f(s.MaxAscentRate);
  f(s.AvgDescentRate);
  f(s.MaxDescentRate);
  f(s.Calories);
  f(s.AvgHeartRate);
  f(s.AvgCadence);
}

}  // namespace gdb_devicetrackstats

void DeviceTrackStats_t::Write(doc::Output_t& out) const {
  using namespace gdb_devicetrackstats;
  ForEachField(*this, [&](auto const& field) { WriteOptional(out, field); });
}

void DeviceTrackStats_t::Read(doc::Input_t& in) {
  using namespace gdb_devicetrackstats;
  // A stream that has already failed leaves the object untouched.
  if (!in.Stream().good()) return;
  DeviceTrackStats_t fresh;
  ForEachField(fresh, [&](auto& field) { ReadOptional(in, field); });
  CommitIfGood(in, *this, std::move(fresh));
}

}  // namespace gdb
