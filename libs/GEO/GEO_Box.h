// A latitude and longitude box that may be empty: an empty flag, the north-east and the
// south-west corner. The longitude range runs eastwards from the west edge to the east
// edge, so a box whose east edge is below its west edge crosses the 180-degree meridian.
// A box of width 2^32 - 1 holds every longitude.
#pragma once

#include <cstdint>
#include <utility>

#include "GEO_Position.h"

namespace geo {

class BoxWithAlt_t;
class Polyline_t;
class Semidiff_t;

class Box_t {
 public:
  // The empty box.
  Box_t() = default;
  // The corners are taken as given (see Minimize).
  Box_t(Position_t const& northEast, Position_t const& southWest)
      : mEmpty(false), mNorthEast(northEast), mSouthWest(southWest) {}
  // The box without its altitudes.
  explicit Box_t(BoxWithAlt_t const& box);
  // The smallest box holding every position of the polyline (the longitude range that
  // leaves out the widest gap between them); empty for an empty polyline.
  explicit Box_t(Polyline_t const& polyline);

  bool IsEmpty() const { return mEmpty; }

  // The corners, the edges, the extents (unsigned 32-bit differences east - west and
  // north - south) and the centre. Each throws base::except::OutOfRange_t on an empty box.
  Position_t const& NE() const;
  Position_t const& SW() const;
  Semicircle_t North() const { return NE().Lat(); }
  Semicircle_t East() const { return NE().Lon(); }
  Semicircle_t South() const { return SW().Lat(); }
  Semicircle_t West() const { return SW().Lon(); }
  std::uint32_t Width() const { return Size().second; }
  std::uint32_t Height() const { return Size().first; }
  // (Height(), Width()).
  std::pair<std::uint32_t, std::uint32_t> Size() const;
  // The south-west corner plus half the extents.
  Position_t Center() const;

  // False for an empty box; otherwise whether the latitude lies from south to north and
  // the longitude on the range from west eastwards to east, edges included.
  bool Contains(Position_t const& position) const;
  // False when either box is empty; otherwise whether both corners of the other lie in
  // this box.
  bool Contains(Box_t const& other) const;
  // False when either box is empty; otherwise whether the latitude ranges and the
  // longitude ranges meet, edges included.
  bool Overlaps(Box_t const& other) const;
  // False when either box is empty; otherwise whether an east or west edge of either box
  // lies on the other's longitude range.
  bool LonOverlaps(Box_t const& other) const;
  // False when either box is empty; otherwise whether all four edges are equal.
  bool Equals(Box_t const& other) const;
  // Two empty boxes are equal as well.
  bool operator==(Box_t const& other) const { return (mEmpty && other.mEmpty) || Equals(other); }

  // The smallest box holding both; an empty box adds nothing. Boxes apart in longitude
  // are joined across the shorter gap between them.
  Box_t Union(Box_t const& other) const;
  // The common part, empty when there is none. Two ranges that each reach round to the
  // other's west edge meet in two pieces: the result then holds both.
  Box_t Intersect(Box_t const& other) const;

  // On a non-empty box: the northern latitude to the first corner and, of the two ways
  // round in longitude, the shorter one (the longitudes swapped when needed). An empty
  // box is left alone.
  void Minimize();
  // The box around the centre extending the half-extents north and south (clamped to
  // the poles) and east and west; half-extents reaching round the earth give every
  // longitude.
  void InitBox(Position_t const& centre, Semidiff_t const& latitudeHalfExtent, Semidiff_t const& longitudeHalfExtent);
  // Widens a non-empty box by the amounts on every side, as InitBox does; an empty box is
  // left alone.
  void Expand(Semidiff_t const& latitudeAmount, Semidiff_t const& longitudeAmount);

 private:
  bool mEmpty = true;
  Position_t mNorthEast;
  Position_t mSouthWest;
};

// Stream form: a bool "empty", then, only when the box is not empty, the north-east and
// the south-west corner. Reading a flag other than 0 or 1, a latitude beyond a pole, a
// north edge below the south edge or a short stream fails the stream and leaves the
// target unchanged.
doc::Output_t& operator<<(doc::Output_t& out, Box_t const& box);
doc::Input_t& operator>>(doc::Input_t& in, Box_t& box);

}  // namespace geo
