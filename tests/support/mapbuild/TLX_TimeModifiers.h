// Writes lists of date and time modifiers of routing restrictions, the inverse of the
// engine's modifier reader: a 16-bit flags word, the range values in the kind's width, the
// time bytes and an optional extension, each modifier a whole number of bytes, the last one
// flagged.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tlx::mapbuild {

struct DateTimeMod_t {
  // How the daily window is stored: no time byte, explicit start (and end) minutes, or a
  // lone start byte whose marker bits choose the night, the daytime or the whole day.
  enum Window_t : uint8_t { kNoTime, kTimes, kNight, kDaytime, kWholeDay };
  uint8_t kind = 0;  // 0 to 10
  bool exception = false;
  bool fromEnd = false;
  uint32_t from = 0;              // in the kind's layout (ignored for kind 0)
  std::optional<uint32_t> to;     // written with the "second value" flag when set
  Window_t window = kNoTime;
  uint16_t startMin = 0;           // kTimes: minutes, hours stored alone when whole
  std::optional<uint16_t> endMin;  // kTimes: the end byte(s), else the start byte is alone
  // Extension: value 1 of 8 * n + 8 bits (n 1 to 3, 0 none), value 2 of 8 * m bits (m 0 to
  // 3), then padding bytes; written when any is set.
  uint8_t ext1Size = 0;
  uint32_t ext1 = 0;
  uint8_t ext2Size = 0;
  uint32_t ext2 = 0;
  uint8_t extPadding = 0;
};

// Bits of each range value of a kind.
uint8_t DateTimeModRangeBits(uint8_t kind);
// The list, the last modifier flagged. bad kinds are written as given (for refusal tests).
std::vector<uint8_t> EncodeDateTimeMods(std::vector<DateTimeMod_t> const& mods);

}  // namespace tlx::mapbuild
