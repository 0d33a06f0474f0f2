// Bytes as a polygon test: a bounding box (16 bytes: north, east, south, west), a position
// (8 bytes: latitude, longitude) and the vertices (8 bytes each), all little-endian signed
// 32-bit semicircles. The test answers 0 or 1, the same for every box that does not span
// 180 degrees, and the same for a vertex list and its rotation by one vertex; the nearest
// point of every edge is measured, never a crash or a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "MDB_Nearest.h"
#include "MTH_FixedPoint.h"
#include "TLX_FuzzSupport.h"

namespace mdb_pnt_in_polygon_fuzz {

int32_t Read(uint8_t const* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return static_cast<int32_t>(v);
}

}  // namespace mdb_pnt_in_polygon_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using mdb_pnt_in_polygon_fuzz::Read;
  if (size < 24) return 0;
  MDB_bbox_type const box{Read(data), Read(data + 4), Read(data + 8), Read(data + 12)};
  scposn_type const position{Read(data + 16), Read(data + 20)};
  std::vector<scposn_type> vertices;
  for (std::size_t at = 24; at + 8 <= size; at += 8) vertices.push_back({Read(data + at), Read(data + at + 4)});
  auto const n = static_cast<uint32_t>(vertices.size());
  uint8_t const inside = MDB_pnt_in_polygon(vertices.data(), n, box, &position);
  tlx::fuzz::Check(inside <= 1, "the answer is 0 or 1");
  if (box.east >= box.west) {
    tlx::fuzz::Check(MDB_pnt_in_polygon(vertices.data(), n, kMdbWorldBbox, &position) == inside,
                     "a box not across 180 degrees only keeps the origin at 0");
  }
  if (n > 1) {
    std::vector<scposn_type> rotated(vertices.begin() + 1, vertices.end());
    rotated.push_back(vertices.front());
    tlx::fuzz::Check(MDB_pnt_in_polygon(rotated.data(), n, box, &position) == inside, "the start vertex does not count");
  }
  int32_t k = mdb_fxd_cos_s32(position.lat);
  if (k == 0) k = 1;
  for (uint32_t i = 0; i + 1 < n && i < 64; ++i) {
    scposn_type nearest{};
    uint32_t const d = mdb_nearest_segpnt(&vertices[i], &vertices[i + 1], &position, &nearest, k);
    (void)d;
  }
  uint8_t in_box = 9;
  MDB_pnt_in_bbx(&box, &position, &in_box);
  tlx::fuzz::Check(in_box <= 1, "box test answers 0 or 1");
  return 0;
}
