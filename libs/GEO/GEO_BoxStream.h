// The stream form both box kinds share: an "empty" byte, then, for a box that is not empty,
// the north-east and the south-west corner. A flag other than 0 or 1, or a north edge below
// the south edge, fails the stream and leaves the box as it was. Private to the library.
#pragma once

#include "BIN_Stream.h"
#include "DOC_Document.h"
#include "GEO_Position.h"
#include "GEO_PositionWithAlt.h"

namespace geo::box_stream {

inline Position_t const& PlainPosition(Position_t const& position) { return position; }
inline Position_t PlainPosition(PositionWithAlt_t const& position) { return position.Position(); }

template <class Box, class Corner>
doc::Output_t& Write(doc::Output_t& out, Box const& box) {
  out.Stream() << static_cast<unsigned char>(box.IsEmpty() ? 1 : 0);
  if (!box.IsEmpty()) out << box.NE() << box.SW();
  return out;
}

template <class Box, class Corner>
doc::Input_t& Read(doc::Input_t& in, Box& box) {
  bin::istream& s = in.Stream();
  unsigned char empty = 0;
  s >> empty;
  if (!s.good()) return in;
  if (empty > 1) {
    s.setstate(bin::ios::errorbit);
    return in;
  }
  if (empty == 1) {
    box = Box();
    return in;
  }
  Corner northEast;
  Corner southWest;
  in >> northEast >> southWest;
  if (!s.good()) return in;
  if (PlainPosition(northEast).Lat() < PlainPosition(southWest).Lat()) {
    s.setstate(bin::ios::errorbit);
    return in;
  }
  box = Box(northEast, southWest);
  return in;
}

}  // namespace geo::box_stream
