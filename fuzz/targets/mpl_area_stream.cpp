// Bytes through the stream readers of the map containers' cache files (first byte: 0 point
// lists, else area records): a box, then lists or area records until the stream ends. A
// failed read appends no point that the stream did not deliver whole and reserves no more
// than the bytes left could hold, and leaves an area's type, location and label as they
// were; a whole read writes back to the same bytes (seeds: forms written by the writers).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "BIN_StringStream.h"
#include "MPL_SpatialIndex.h"
#include "TLX_FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1) return 0;
  bool const areas = data[0] != 0;
  std::vector<unsigned char> const bytes(data + 1, data + size);
  bin::stringstream in(bytes);
  MDB_bbox_type box;
  in >> box;
  if (!in.good()) return 0;
  bin::stringstream out;
  out << box;
  while (in.good() && in.RemainingSize() > 0) {
    unsigned long const left = bytes.size() - in.tellg();
    if (areas) {
      mdb_ual_type_tag area;
      area.type = 7, area.lctn = 8, area.lbl = 9;
      in >> area;
      tlx::fuzz::Check(area.pnts.capacity() <= left / 8, "no reserve beyond the bytes left");
      if (!in.good()) {
        tlx::fuzz::Check(area.type == 7 && area.lctn == 8 && area.lbl == 9, "a failed read keeps the record's ids");
        break;
      }
      tlx::fuzz::Check(area.tz_ref == 0 && area.pnt_data == 0, "engine-local fields zero");
      out << area;
      continue;
    }
    std::vector<scposn_type> points{{1, 2}};
    in >> points;
    tlx::fuzz::Check(points.front().lat == 1 && points.front().lon == 2, "reading appends");
    tlx::fuzz::Check(points.capacity() <= 2 + left / 8, "no reserve beyond the bytes left");
    if (!in.good()) {
      // A count cut short delivers nothing; after a whole count, only whole points.
      tlx::fuzz::Check(points.size() == 1 || (points.size() - 1) * 8 + 4 <= left, "only delivered points");
      break;
    }
    points.erase(points.begin());
    out << points;
  }
  if (in.good()) tlx::fuzz::Check(out.Buffer() == bytes, "a whole read writes back the same bytes");
  return 0;
}
