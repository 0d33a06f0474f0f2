// The engine's 16-byte global map id of a map feature, as user data keeps it: bytes 0 to 3
// the map id, 4 to 7 the feature reference and flags, 8 the id kind, 9 to 15 the kind's own
// values (all little-endian). Kept alone so that the user-data records include no more of
// the engine than this.
#pragma once

#include <array>
#include <cstdint>

struct MDB_tmap_id_type {
  std::array<uint8_t, 16> bytes{};
};
