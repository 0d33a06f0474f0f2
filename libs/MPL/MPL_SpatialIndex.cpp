#include "MPL_SpatialIndex.h"

#include <cstdint>
#include <limits>

#include "BASE_Exception.h"
#include "BIN_Stream.h"

bin::ostream& operator<<(bin::ostream& out, scposn_type const& point) { return out << point.lat << point.lon; }

bin::istream& operator>>(bin::istream& in, scposn_type& point) { return in >> point.lat >> point.lon; }

bin::ostream& operator<<(bin::ostream& out, MDB_bbox_type const& box) {
  return out << box.north << box.east << box.south << box.west;
}

bin::istream& operator>>(bin::istream& in, MDB_bbox_type& box) {
  return in >> box.north >> box.east >> box.south >> box.west;
}

bin::ostream& operator<<(bin::ostream& out, std::vector<scposn_type> const& points) {
  if (points.size() > std::numeric_limits<uint32_t>::max()) BASE_THROW(base::except::OutOfRange_t, std::wstring());
  out << static_cast<uint32_t>(points.size());
  for (scposn_type const& point : points) out << point;
  return out;
}

bin::istream& operator>>(bin::istream& in, std::vector<scposn_type>& points) {
  uint32_t count = 0;
  in >> count;
  if (!in.good()) return in;
  // A damaged cache file must not make the reader ask for gigabytes: a count the stream
  // cannot hold is refused at once (a stream that does not know its size reads on until
  // it runs dry).
  unsigned long const remaining = in.RemainingSize();
  bool const known = remaining != std::numeric_limits<unsigned long>::max();
  if (known && count > remaining / 8) {
    in.setstate(bin::ios::overrunbit);
    return in;
  }
  if (known) points.reserve(points.size() + count);
  for (uint32_t i = 0; i < count; ++i) {
    scposn_type point;
    in >> point;
    if (!in.good()) break;
    points.push_back(point);
  }
  return in;
}
