// Side files of a map product family for tests: the tag "TALVEX SID", the packed header's
// length and the header (cut to that length), then the file description, the part number
// and the copyright text as length-prefixed strings at the positions the header names.
#pragma once

#include <cstdint>
#include <string>

#include "TLX_MapBuilder.h"

namespace tlx::mapbuild {

struct SideFile_t {
  uint16_t key = 1;
  std::string description = "Address points";
  std::string partNumber = "010-00000-00";
  std::string copyright = "\xA9 2026 Talvex";
  uint32_t headerLength = 28;   // a shorter header leaves the later values out
  bool badTag = false;          // "TALVEX SIX" in place of the tag
  // The header's kept values: the u16 at 10, the byte at 12, the u32 at 17, the u16 at 21,
  // the byte at 23 and the u32 at 24.
  uint16_t value10 = 0x0201;
  uint8_t value12 = 3;
  uint32_t value17 = 0x07060504;
  uint16_t value21 = 0x0908;
  uint8_t value23 = 10;
  uint32_t value24 = 0x0E0D0C0B;
};

Bytes BuildSideFile(SideFile_t const& file);

}  // namespace tlx::mapbuild
