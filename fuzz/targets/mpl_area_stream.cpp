// Bytes through the stream readers of map boxes and point lists, as the map containers keep
// them in their cache files: a box, then point lists until the stream ends. A failed read
// appends no point that the stream did not deliver whole and reserves no more than the
// bytes left could hold; a whole read writes back to the same bytes (seeds: boxes and point
// lists written by the writers themselves).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "BIN_StringStream.h"
#include "MPL_SpatialIndex.h"
#include "TLX_FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  std::vector<unsigned char> const bytes(data, data + size);
  bin::stringstream in(bytes);
  MDB_bbox_type box;
  in >> box;
  if (!in.good()) return 0;
  bin::stringstream out;
  out << box;
  while (in.good() && in.RemainingSize() > 0) {
    unsigned long const before = in.tellg();
    std::vector<scposn_type> points{{1, 2}};
    in >> points;
    tlx::fuzz::Check(points.front().lat == 1 && points.front().lon == 2, "reading appends");
    tlx::fuzz::Check(points.capacity() <= 1 + (size - before) / 8 + 1, "no reserve beyond the bytes left");
    if (!in.good()) {
      tlx::fuzz::Check((points.size() - 1) * 8 + 4 <= size - before, "only delivered points");
      break;
    }
    points.erase(points.begin());
    out << points;
  }
  if (in.good()) {
    tlx::fuzz::Check(out.Buffer() == bytes, "a whole read writes back the same bytes");
  }
  return 0;
}
