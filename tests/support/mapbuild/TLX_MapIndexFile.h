// The map index file "Midx" of a map product family, written from its table for tests:
// a 14-byte header (magic "Midx", 16-bit version, 32-bit record size, 32-bit record count)
// and 12-byte records (family map id, product id, map id), all little-endian. The header
// fields can be set apart from the records, so that tests can write what a reader must
// refuse or must not trust.
#pragma once

#include <cstdint>
#include <vector>

#include "TLX_MapBuilder.h"

namespace tlx::mapbuild {

struct MapIndexRecord_t {
  uint32_t familyMapId = 0;
  uint32_t productId = 0;
  uint32_t mapId = 0;
};

struct MapIndexFile_t {
  uint32_t magic = 0x7864694D;
  uint16_t version = 100;
  uint32_t recordSize = 12;
  // Unset: the number of records.
  int64_t recordCount = -1;
  std::vector<MapIndexRecord_t> records;
  // Bytes after the last whole record (a record cut short).
  std::size_t trailingBytes = 0;
};

// Records are written as 12 bytes whatever the header's record size says, as readers
// read them.
Bytes BuildMapIndexFile(MapIndexFile_t const& file);

}  // namespace tlx::mapbuild
