// dsk::Geometry_t: the disk geometry of an image (sectors per track, heads, cylinders) and
// the ladder of geometries that sizes a new image. A sector is always 512 bytes.
#pragma once

#include <cstdint>

namespace dsk {

// The sector size of every image.
constexpr uint32_t gcSectorSize = 512;

class Geometry_t {
 public:
  // 1 sector, 1 head, 1 cylinder.
  Geometry_t() = default;
  // A zero sector or head count is a broken precondition.
  Geometry_t(uint8_t sectors, uint16_t heads, uint16_t cylinders);

  uint8_t Sectors() const { return mSectors; }
  uint16_t Heads() const { return mHeads; }
  uint16_t Cylinders() const { return mCylinders; }
  // Sectors per cylinder: sectors x heads, taken as 16 bits.
  uint16_t SectorsPerCylinder() const { return static_cast<uint16_t>(mSectors * mHeads); }
  // cylinders x sectors per cylinder.
  uint32_t Capacity() const { return static_cast<uint32_t>(mCylinders) * SectorsPerCylinder(); }

  // The next larger and smaller geometry of the ladder; base::except::OutOfRange_t at its ends.
  Geometry_t& operator++();
  Geometry_t& operator--();

  friend bool operator==(const Geometry_t&, const Geometry_t&) = default;

 private:
  uint8_t mSectors = 1;
  uint16_t mHeads = 1;
  uint16_t mCylinders = 1;
};

// The largest geometry of the ladder whose capacity does not exceed the byte size
// (base::except::OutOfRange_t below 512 bytes).
Geometry_t LargestGeometryFittingIn(uint32_t bytes);
// The first geometry of the standard table holding at least the sector count (a broken
// precondition above 4,194,304 sectors).
Geometry_t BestGeometry(uint32_t sectors);

}  // namespace dsk
