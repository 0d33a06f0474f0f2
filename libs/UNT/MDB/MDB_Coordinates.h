// Engine positions and boxes: signed 32-bit semicircles (2^31 per 180 degrees). Boxes are
// north, east, south, west; a box may cross 180 degrees (west > east as signed numbers).
#pragma once

#include <cstdint>

namespace geo {
class Position_t;
class Box_t;
}  // namespace geo

struct scposn_type {
  int32_t lat = 0;
  int32_t lon = 0;

  void cvt(geo::Position_t const& position);
  operator geo::Position_t() const;  // NOLINT: the engine hands positions out as geodesy types
};

struct MDB_bbox_type {
  int32_t north = 0;
  int32_t east = 0;
  int32_t south = 0;
  int32_t west = 0;

  void cvt(geo::Box_t const& box);
  operator geo::Box_t() const;  // NOLINT: as above
};

// The box that contains no position: north and south just below the south pole, east and
// west 2^31 - 1.
constexpr MDB_bbox_type kMdbEmptyBbox{-(1 << 30) - 1, 0x7FFFFFFF, -(1 << 30) - 1, 0x7FFFFFFF};
// The whole world, as a search box.
constexpr MDB_bbox_type kMdbWorldBbox{1 << 30, 0x7FFFFFFF, -(1 << 30), INT32_MIN};
