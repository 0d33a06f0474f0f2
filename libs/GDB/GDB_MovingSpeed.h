// The speed below which a leg of a track counts as stopped time rather than moving time.
//
// The value belongs to the geodata settings ("MovingSpeedThreshold", metres per second).
// The settings install a source for it; the threshold is read through that source on
// first use and kept for the rest of the process, so a source installed later, or a
// setting changed while the program runs, takes effect at the next start.
#pragma once

namespace gdb {

// The threshold when no source is installed.
inline constexpr double gcDefaultMovingSpeedThreshold = 0.25;

// Gives the threshold in metres per second.
using MovingSpeedThresholdSource_t = double (*)();
// Installs the source that the first call of MovingSpeedThreshold reads.
void SetMovingSpeedThresholdSource(MovingSpeedThresholdSource_t source);

// Metres per second; read once per process (thread-safe).
double MovingSpeedThreshold();

}  // namespace gdb
