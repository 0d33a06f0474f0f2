// The test writer of a tile's point-type index: records of type byte, extended flag,
// subtype and the run's offset, first index and count, packed as one bit string from the
// most significant bit of the first byte on in the widths of a field-width word. The bytes
// go into the point records' sub-file; the subdivisions' record ranges into the
// extended-type offsets table (Tile_t::pointTypeFirst). Test support only.
#pragma once

#include <cstdint>
#include <vector>

#include "TLX_MapBuilder.h"

namespace tlx::mapbuild {

struct PointTypeRecord_t {
  uint16_t type = 0;  // 9 bits: 0x100 and up are extended types
  uint8_t subtype = 0;
  uint32_t offset = 0, start = 0, count = 0;
};

// The field-width word of offset, start and count fields of these bit widths.
constexpr uint16_t PointTypeWidths(unsigned offsetBits, unsigned startBits, unsigned countBits) {
  return static_cast<uint16_t>((offsetBits - 1) | ((startBits - 1) << 5) | ((countBits - 1) << 9));
}

// The records, each padded to recordSize bytes.
std::vector<uint8_t> PointTypeIndex(std::vector<PointTypeRecord_t> const& records, uint16_t widths,
                                    uint16_t recordSize);

// The sample of the index tests and the fuzz seeds: a tile of two regions whose records
// 1-9 (nine: scanned) and 10-19 (ten: searched by type) are given, with their widths.
struct PointTypeSample_t {
  Tile_t tile;
  std::vector<PointTypeRecord_t> records;
  uint16_t widths = 0, recordSize = 0;
};
PointTypeSample_t SamplePointTypeIndex();
// Writes index bytes at the end of the built tile's point records' sub-file (".RGN"):
// where they start.
uint32_t AppendPointTypeIndex(Built_t& built, std::vector<uint8_t> const& index);

}  // namespace tlx::mapbuild
