#include "MDB_Nearest.h"

#include "MTH_FixedPoint.h"

namespace mdb_nearest {

// Wrapping 32-bit difference a - b.
inline int32_t Sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
inline int32_t Add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }

constexpr int32_t kUnscaled = INT32_MIN;  // 0x80000000: mdb_seglen leaves dx as it is

}  // namespace mdb_nearest

uint8_t MDB_pnt_in_polygon(scposn_type const* vertices, uint32_t count, MDB_bbox_type box, scposn_type const* position) {
  using mdb_nearest::Sub;
  if (count == 0 || vertices == nullptr) return 0;
  // Longitudes are compared after subtracting the origin; with a box across 180 degrees the
  // origin puts the box's west edge at the smallest signed value, so longitudes increase
  // eastward from it without a break at the meridian.
  int32_t const origin = box.east >= box.west ? 0 : static_cast<int32_t>(static_cast<uint32_t>(box.west) ^ 0x80000000u);
  int32_t const lat = position->lat;
  int32_t const x = Sub(position->lon, origin);
  unsigned crossings = 0;
  scposn_type const* prev = vertices + (count - 1);
  bool prev_north = prev->lat >= lat;
  for (uint32_t i = 0; i < count; ++i) {
    scposn_type const* cur = vertices + i;
    bool const cur_north = cur->lat >= lat;
    if (prev_north != cur_north) {
      int32_t const xp = Sub(prev->lon, origin);
      int32_t const xc = Sub(cur->lon, origin);
      if (xp >= x && xc >= x) {
        ++crossings;
      } else if (xp >= x || xc >= x) {
        int32_t const xi = Sub(xc, MDB_scale_s32(Sub(cur->lat, lat), Sub(prev->lon, cur->lon), Sub(prev->lat, cur->lat)));
        if (xi >= x) ++crossings;
      }
    }
    prev = cur;
    prev_north = cur_north;
  }
  return static_cast<uint8_t>(crossings & 1u);
}

uint32_t mdb_seglen(int32_t dx, int32_t dy, int32_t cos) {
  uint64_t const x = dx == INT32_MIN ? 0x7FFFFFFFu : static_cast<uint64_t>(dx < 0 ? -int64_t{dx} : int64_t{dx});
  uint64_t const scaled = (x * static_cast<uint32_t>(cos)) >> 31;
  uint64_t const y = static_cast<uint64_t>(dy < 0 ? -int64_t{dy} : int64_t{dy});
  return mdb_fxd_sqrt_u64(scaled * scaled + y * y);
}

uint32_t mdb_nearest_segpnt(scposn_type const* a, scposn_type const* b, scposn_type const* position,
                            scposn_type* nearest, int32_t k) {
  using mdb_nearest::Add;
  using mdb_nearest::kUnscaled;
  using mdb_nearest::Sub;
  int32_t const dy_ab = Sub(b->lat, a->lat);
  int32_t const dx_ab = mdb_fxd_mul_s32(Sub(b->lon, a->lon), k);
  uint32_t const len_ab = mdb_seglen(dx_ab, dy_ab, kUnscaled);
  int32_t const dy_ap = Sub(position->lat, a->lat);
  int32_t const dx_ap = mdb_fxd_mul_s32(Sub(position->lon, a->lon), k);
  uint32_t const len_ap = mdb_seglen(dx_ap, dy_ap, kUnscaled);
  scposn_type q = *a;
  if (len_ap != 0 && len_ab != 0) {
    // The dot product is summed in 128 bits: each product fits 64 bits, their sum may not.
    __int128 const dot = static_cast<__int128>(int64_t{dx_ab} * dx_ap) + static_cast<__int128>(int64_t{dy_ab} * dy_ap);
    auto const t = static_cast<int64_t>(dot / len_ab);
    if (t >= int64_t{len_ab}) {
      q = *b;
    } else if (t > 0) {
      q.lat = Add(a->lat, static_cast<int32_t>((int64_t{dy_ab} * t) / len_ab));
      q.lon = Add(a->lon, mdb_fxd_div_s32(static_cast<int32_t>((int64_t{dx_ab} * t) / len_ab), k));
    }
  }
  *nearest = q;
  return mdb_seglen(Sub(q.lon, position->lon), Sub(q.lat, position->lat), k);
}

void MDB_pnt_in_bbx(MDB_bbox_type const* box, scposn_type const* position, uint8_t* inside) {
  using mdb_nearest::Sub;
  int32_t const origin = static_cast<int32_t>(static_cast<uint32_t>(box->west) ^ 0x80000000u);
  bool const in_lat = position->lat >= box->south && position->lat <= box->north;
  bool const in_lon = Sub(position->lon, origin) <= Sub(box->east, origin);
  *inside = in_lat && in_lon ? 1 : 0;
}
