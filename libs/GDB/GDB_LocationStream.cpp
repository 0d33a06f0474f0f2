/*
 * Moves positions, boxes and polylines between memory and a document's stream, with boxes and
 * polylines built on the position form. Each reader decodes into locals and assigns its target
 * last, behind a check of the stream state. A bad position inside a box or polyline is therefore
 * reported through the stream alone.
 */
#include "GDB_LocationStream.h"

#include <cstdint>

#include "BASE_Exception.h"
#include "DOC_Document.h"

namespace gdb {

using base::location::Box_t;
using base::location::Polyline_t;
using base::location::Position_t;

void WritePosition(doc::Output_t& out, Position_t const& position) {
  out.Stream() << position.Lat() << position.Lon();
}

void ReadPosition(doc::Input_t& in, Position_t& position) {
  bin::istream& s = in.Stream();
  int32_t lat = 0;
  int32_t lon = 0;
  s >> lat >> lon;
  if (!s.good()) return;
  // A latitude beyond the poles is a damaged record, not a position to clamp.
  if (lat > base::location::gcMaxLat || lat < base::location::gcMinLat) {
    // Failing the stream here is what makes ReadBox and ReadPolyline drop their whole result over
    // one bad position.
    s.setstate(bin::ios::errorbit);
    return;
  }
  position = Position_t(lat, lon);
}

void WriteBox(doc::Output_t& out, OptionalBox_t const& box) {
  // The flag is the reverse of has_value(): an unset box writes true and ends, a set one writes
  // false and two corners.
  out.Stream() << !box.has_value();
  if (!box.has_value()) return;
  WritePosition(out, box.value().NorthEast());
  WritePosition(out, box.value().SouthWest());
}

void ReadBox(doc::Input_t& in, OptionalBox_t& box) {
  bin::istream& s = in.Stream();
  bool empty = true;
  s >> empty;
  if (!s.good()) return;
  if (empty) {
    box = OptionalBox_t();
    return;
  }
  Position_t northEast;
  Position_t southWest;
  ReadPosition(in, northEast);
  ReadPosition(in, southWest);
  if (s.good()) box = Box_t(northEast, southWest);
}

void WritePolyline(doc::Output_t& out, Polyline_t const& polyline) {
  if (polyline.size() > UINT32_MAX) BASE_THROW(base::except::OutOfRange_t, L"Too many positions in a polyline.");
  out.Stream() << static_cast<uint32_t>(polyline.size());
  for (Position_t const& position : polyline) WritePosition(out, position);
}

void ReadPolyline(doc::Input_t& in, Polyline_t& polyline) {
  bin::istream& s = in.Stream();
  uint32_t count = 0;
  s >> count;
  if (!s.good()) return;
  // The count comes from the file: grow while positions arrive instead of reserving it.
  Polyline_t fresh;
  // Testing the stream on each pass bounds the work: with a count of 1000000 but data for three
  // positions, the fourth read fails and the loop ends.
  for (uint32_t i = 0; i < count && s.good(); ++i) {
    Position_t position;
    ReadPosition(in, position);
    if (s.good()) fresh.push_back(position);
  }
  if (s.good()) polyline = std::move(fresh);
}

}  // namespace gdb
