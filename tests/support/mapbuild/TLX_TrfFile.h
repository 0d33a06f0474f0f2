// The test writer of traffic files ("TALVEX TRF"): a header of any length, the country table
// (packed keys, extents of a given bit width, location table offsets in the width the
// location data size calls for, information offsets), a location data section of any size
// and the map table. Test support only.
#pragma once

#include <cstdint>
#include <vector>

namespace tlx::mapbuild::trf {

using Bytes = std::vector<uint8_t>;

struct Country_t {
  uint8_t extended = 0, table = 0, country = 0, infoBits = 24;
  uint32_t extent[4] = {};  // the stored bits, coordinate width each
  uint32_t pointOffset = 0, roadOffset = 0, areaOffset = 0;  // relative to the location data
  uint16_t pointSize = 0, roadSize = 0, areaSize = 0;
  uint8_t offsetWidths = 0;
  uint32_t pointInfo = 0, roadInfo = 0, areaInfo = 0;
};

struct File_t {
  uint16_t headerLength = 73;
  uint16_t version = 1;
  uint8_t coordinateBits = 24;
  uint8_t recordBits = 0;
  uint32_t locationDataSize = 64;  // the section's bytes (zeros)
  uint32_t infoDataSize = 16;
  uint32_t flags = 0;
  std::vector<Country_t> countries;
  uint16_t mapRecordSize = 0;
  std::vector<Bytes> maps;  // each mapRecordSize bytes
};

Bytes Build(File_t const& file);
std::vector<Bytes> SampleFiles();

}  // namespace tlx::mapbuild::trf
