#include "DSK_Geometry.h"

#include <array>

#include "BASE_Exception.h"

namespace dsk {

Geometry_t::Geometry_t(uint8_t sectors, uint16_t heads, uint16_t cylinders)
    : mSectors(sectors), mHeads(heads), mCylinders(cylinders) {
  BASE_ASSERT(sectors != 0 && heads != 0);
}

Geometry_t& Geometry_t::operator++() {
  if (mCylinders <= 1023) {
    ++mCylinders;
    return *this;
  }
  if (mSectors <= 31) {
    mSectors = static_cast<uint8_t>(mSectors * 2);
  } else if (mHeads <= 255) {
    mHeads = static_cast<uint16_t>(mHeads * 2);
  } else {
    BASE_THROW(base::except::OutOfRange_t, L"largest disk geometry");
  }
  mCylinders = 513;
  return *this;
}

Geometry_t& Geometry_t::operator--() {
  if (mCylinders >= 2) {
    --mCylinders;
    return *this;
  }
  if (mSectors >= 2) {
    mSectors = static_cast<uint8_t>(mSectors / 2);
  } else if (mHeads >= 2) {
    mHeads = static_cast<uint16_t>(mHeads / 2);
  } else {
    BASE_THROW(base::except::OutOfRange_t, L"smallest disk geometry");
  }
  mCylinders = 1024;
  return *this;
}

Geometry_t LargestGeometryFittingIn(uint32_t bytes) {
  const uint32_t wanted = bytes >> 9;
  Geometry_t geometry;
  if (bytes >= 1024) {
    while (geometry.Capacity() < wanted) ++geometry;
  }
  if (geometry.Capacity() > wanted) --geometry;
  return geometry;
}

Geometry_t BestGeometry(uint32_t sectors) {
  struct Entry_t {
    uint8_t sectors;
    uint16_t heads;
    uint16_t cylinders;
  };
  static const std::array<Entry_t, 18> table = {{{4, 16, 16},    {4, 16, 32},    {8, 16, 24},    {8, 16, 32},
                                                  {16, 16, 20},   {16, 16, 24},   {16, 16, 28},   {16, 16, 32},
                                                  {32, 16, 32},   {32, 16, 64},   {32, 16, 128},  {32, 16, 256},
                                                  {32, 16, 512},  {32, 16, 1024}, {32, 32, 1024}, {32, 64, 1024},
                                                  {32, 128, 1024}, {32, 256, 1024}}};
  // The search covers the first 17 entries (up to 4,194,304 sectors); the last one is never
  // returned.
  BASE_ASSERT(sectors <= 4194304);
  std::size_t i = 0;
  while (i + 2 < table.size() &&
         Geometry_t(table[i].sectors, table[i].heads, table[i].cylinders).Capacity() < sectors) {
    ++i;
  }
  return Geometry_t(table[i].sectors, table[i].heads, table[i].cylinders);
}

}  // namespace dsk
