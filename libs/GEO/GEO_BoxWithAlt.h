// A box whose corners carry optional altitudes (the box form of older geodata payloads).
#pragma once

#include "GEO_PositionWithAlt.h"

namespace geo {

class Box_t;

class BoxWithAlt_t {
 public:
  // The empty box.
  BoxWithAlt_t() = default;
  BoxWithAlt_t(PositionWithAlt_t const& northEast, PositionWithAlt_t const& southWest)
      : mEmpty(false), mNorthEast(northEast), mSouthWest(southWest) {}
  // The box with no altitudes.
  explicit BoxWithAlt_t(Box_t const& box);

  bool IsEmpty() const { return mEmpty; }
  // The corners; meaningless (default positions) on an empty box.
  PositionWithAlt_t const& NE() const { return mNorthEast; }
  PositionWithAlt_t const& SW() const { return mSouthWest; }

  bool operator==(BoxWithAlt_t const& other) const;

 private:
  bool mEmpty = true;
  PositionWithAlt_t mNorthEast;
  PositionWithAlt_t mSouthWest;
};

// Stream form: one byte, 1 for an empty box (nothing follows) and 0 otherwise, then the
// north-east and the south-west corner, each a geo::PositionWithAlt_t. Reading a flag
// other than 0 or 1, a damaged corner, a north edge below the south edge or a short
// stream fails the stream and leaves the target unchanged.
doc::Output_t& operator<<(doc::Output_t& out, BoxWithAlt_t const& box);
doc::Input_t& operator>>(doc::Input_t& in, BoxWithAlt_t& box);

}  // namespace geo
