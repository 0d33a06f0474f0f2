// A reader of the compiled time-zone files of the system's zone database (the TZif format
// of /usr/share/zoneinfo, versions 1 to 4): the transitions, the local time types and the
// footer rule, and the offset from UTC at an instant. Also a writer of the same format, for
// the tests and the fuzz seeds. Outside data: every count is checked against the bytes left.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tzm {

struct TzifType_t {
  int32_t utoff = 0;  // seconds east of UTC
  bool isdst = false;
  uint8_t abbreviation = 0;  // index into the abbreviation characters
};

struct Tzif_t {
  int version = 0;                   // 0 for the first version, else 2, 3 or 4
  std::vector<int64_t> transitions;  // UTC seconds, ascending
  std::vector<uint8_t> typeOf;       // the local time type from each transition on
  std::vector<TzifType_t> types;
  std::string abbreviations;
  std::string footer;  // the rule for times after the last transition (version 2 on)

  // The offset in force at the UTC instant (type 0 before the first transition, the last
  // transition's type after it).
  int32_t OffsetAt(int64_t utc) const;
};

struct BadTzif_t : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws BadTzif_t for anything that is not a whole, consistent TZif file.
Tzif_t ReadTzif(uint8_t const* bytes, std::size_t size);
Tzif_t ReadTzifFile(std::string const& path);  // at most 1 MB

// A version-2 file of the data (64-bit block, with an empty 32-bit block before it).
std::vector<uint8_t> WriteTzif(Tzif_t const& tzif);

}  // namespace tzm
