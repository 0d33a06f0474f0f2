#include "MPL_SpatialIndex.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "BASE_Exception.h"
#include "BIN_Stream.h"
#include "GLO_LookupTables.h"
#include "MPL_Map.h"
#include "MPL_MapFeatures.h"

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

bin::ostream& operator<<(bin::ostream& out, mdb_ual_type_tag const& area) {
  out << area.type << area.subtype << area.lctn << area.lbl << area.bbox;
  return out << area.pnts;
}

bin::istream& operator>>(bin::istream& in, mdb_ual_type_tag& area) {
  uint16_t type = 0;
  uint8_t subtype = 0;
  uint32_t location = 0, label = 0;
  in >> type >> subtype >> location >> label >> area.bbox >> area.pnts;
  if (!in.good()) return in;
  area.type = type, area.subtype = subtype, area.lctn = location, area.lbl = label;
  // Members not kept in the stream are zeroed (not set to the local fields' defaults, which
  // mark absent fields); byte-wise, which the plain-data type allows.
  static_assert(std::is_trivially_copyable_v<MDB_lcl_field_type>);
  std::memset(static_cast<void*>(&area.lcl_flds), 0, sizeof area.lcl_flds);
  area.tz_ref = 0;
  area.pnt_data = 0;
  return in;
}

namespace mpl {

void SpatialAreaIndex_t::insert(std::vector<mdb_ual_type_tag> const& records) {
  for (mdb_ual_type_tag const& record : records) emplace(record.lctn, record);
}

void SpatialAreaIndex_t::insert(glo::FoundItems_t<Area_t, int, Criteria_t, mpl::Map_t>& found) {
  for (Area_t const& area : found) emplace(area.record.lctn, area.record);
}

}  // namespace mpl
