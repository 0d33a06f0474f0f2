// Time-outs and timer periods of the platform services, in whole milliseconds.
#pragma once

#include <cstdint>

namespace win {

// A span in whole milliseconds.
using Duration_t = uint64_t;

// A time-out that never runs out.
inline constexpr Duration_t gcDurationInfinite = 0xFFFFFFFF;

}  // namespace win
