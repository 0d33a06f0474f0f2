// The box form of the spatial index: four signed 32-bit semicircle values.
#pragma once

#include "GEO_Semicircle.h"

namespace geo {

class Box_t;

class BoundingBox_t {
 public:
  BoundingBox_t() = default;
  BoundingBox_t(Semicircle_t north, Semicircle_t east, Semicircle_t south, Semicircle_t west)
      : mNELat(north), mNELon(east), mSWLat(south), mSWLon(west) {}
  // Throws base::except::OutOfRange_t (from Box_t::NE) for an empty box.
  explicit BoundingBox_t(Box_t const& box);

  Semicircle_t North() const { return mNELat; }
  Semicircle_t East() const { return mNELon; }
  Semicircle_t South() const { return mSWLat; }
  Semicircle_t West() const { return mSWLon; }

  bool operator==(BoundingBox_t const&) const = default;

 private:
  Semicircle_t mNELat = 0;
  Semicircle_t mNELon = 0;
  Semicircle_t mSWLat = 0;
  Semicircle_t mSWLon = 0;
};

}  // namespace geo
