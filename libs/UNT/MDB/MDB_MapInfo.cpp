#include "MDB_MapInfo.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "MDB_FeatureLists.h"
#include "MDB_HostPort.h"
#include "MDB_Tile.h"
#include "MTH_FixedPoint.h"

namespace mdb_map_info {

inline uint16_t U16(uint8_t const* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t U32(uint8_t const* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// A level counts as usable when it has a first subdivision and its bit in inherited_lvls is clear;
// Present asks for the second condition alone.
inline bool Qualifies(MDB_work_area_tag_type const* area, unsigned level) {
  return area->lvl_first_subdiv[level] != 0 && ((area->inherited_lvls >> level) & 1) == 0;
}

inline bool Present(MDB_work_area_tag_type const* area, unsigned level) {
  return ((area->inherited_lvls >> level) & 1) == 0;
}

// Reduces modulo 2^32, so a longitude pushed past the largest int32 value continues at the most
// negative one.
inline int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
// The unsigned difference stays right for a box across the wrap: west 0x7FFFFFF0 and east
// 0x80000010 give 0x20.
inline uint32_t Width(MDB_bbox_type const* box) { return static_cast<uint32_t>(box->east) - static_cast<uint32_t>(box->west); }

// Rereads the TRE header into a zeroed 293-byte buffer.
unsigned RereadTre(MDB_work_area_tag_type* area, uint8_t* tre) {
  std::memset(tre, 0, 293);
  if (!MDB_fopen_chk(area->tre_file)) return MDB_FAIL;
  // A longer header is cut to the buffer and a shorter one leaves zeros behind it. Callers
  // therefore still compare tre_hdr_len to tell an absent field from a zero one.
  uint32_t const n = area->tre_hdr_len < 293 ? area->tre_hdr_len : 293;
  mdb_ltoh_type const hook{mdb_ltoh_mdb_pckd_tre_hdr_type, nullptr};
  return mdb_fread(area->tre_file, area->tre_hdr_ofs, tre, n, &hook);
}

// Appends at rsltn_cnt, so the info has to be cleared beforehand, as both callers do.
void Resolutions(MDB_work_area_tag_type const* area, MDB_map_info_tag_type* info) {
  int first = -1;
  for (unsigned level = 0; level < 9; ++level) {
    if (!Qualifies(area, level)) continue;
    if (first < 0) first = static_cast<int>(level);
    info->rsltns[info->rsltn_cnt++] = area->lvl_use_bits[level];
  }
  // The three bits 11-13 are added to the bits of the first qualifying level: 2 and 22 give 24.
  // With no qualifying level they stand alone.
  info->top_bits = static_cast<uint8_t>(((area->ext_ofs_flags >> 11) & 7) + (first >= 0 ? area->lvl_bits[first] : 0));
}

inline int32_t CosFactor(int32_t lat) {
  int32_t const c = mdb_fxd_cos_s32(lat);
  // The factor is used as a divisor for longitudes, so a zero cosine at a pole is replaced by the
  // smallest positive value.
  return c == 0 ? 1 : c;
}

inline uint32_t Length(int64_t x, int64_t y) { return mdb_fxd_sqrt_u64(static_cast<uint64_t>(x * x + y * y)); }

struct TypeRange_t {
  uint16_t first, last;
};

// Whether the point-type lists of the current level hold any type of the ranges (the city
// and point-of-interest search tests): the work area's point filter is set to those types
// for the question and put back afterwards.
bool HasPointTypes(MDB_work_area_tag_type* area, std::initializer_list<TypeRange_t> ranges) {
  if (area->point_types.ofs == 0 && area->ext_point_types.ofs == 0) return false;
  mpl::Filter_t question(mpl::Filter_t::Inclusive);
  for (TypeRange_t const& range : ranges) {
    // The counter is wider than the types, since a 16-bit one could never pass a last type of
    // 0xFFFF.
    for (uint32_t type = range.first; type <= range.last; ++type) question.insert(static_cast<uint16_t>(type));
  }
  // From here until the second swap the work area carries the question's filter, so no return may
  // come between the two.
  std::swap(area->point_filter, question);
  // Every type the question lets through, the stadium rows included, fits.
  uint16_t types[64];
  uint16_t count = 0;
  MDB_get_pnt_flist(area, types, static_cast<uint16_t>(std::size(types)), &count, nullptr, nullptr, 0, nullptr);
  std::swap(area->point_filter, question);
  return count > 0;
}

}  // namespace mdb_map_info

unsigned MDB_get_map_info(MDB_work_area_tag_type* area, MDB_map_info_tag_type* info, uint16_t max_copyrights,
                          uint32_t* copyright_ids) {
  using namespace mdb_map_info;
  *info = MDB_map_info_tag_type{};
  info->family = area->map_family;
  uint8_t tre[293];
  // On failure the caller gets an info that is empty except for the family.
  if (unsigned const s = RereadTre(area, tre)) return s;
  uint16_t const len = area->tre_hdr_len;
  // Each field is taken only from a header long enough for it; otherwise it counts as 0 and the
  // capability bits derived from it stay clear.
  uint32_t const disp = len >= 64 ? U32(tre + 63) : 0;
  uint32_t const flags = len >= 71 ? U32(tre + 67) : 0;
  Resolutions(area, info);
  // Bits 8-12 move to the bottom and bit 1 becomes bit 5: a disp of 0x1702 gives 0x17 + 0x20 =
  // 0x37.
  info->disp_bits = static_cast<uint8_t>(((disp >> 8) & 0x1F) | (((disp >> 1) & 1) << 5));
  info->flags_byte = static_cast<uint8_t>(flags >> 8);
  info->series = static_cast<uint16_t>((flags >> 16) & 0xFF);
  uint32_t const scale = len >= 124 ? U32(tre + 120) : 0;
  if (scale != 0) {
    // Maps the scale to 255 - 20 * log10(scale), rounded down: 1 gives 255 and 10 gives 235. The
    // largest 32-bit scale still gives 62, so the result fits the byte; 0 is skipped because it
    // has no logarithm.
    info->scale_rsltn = static_cast<uint8_t>(static_cast<int>(std::floor(std::log10(static_cast<float>(scale)) * -20.0f + 255.0f)));
  }
  info->map_id = area->map_id;
  info->bounds = area->bounds;
  uint16_t const year = U16(tre + 14);
  // The years since 1900 sit above four bits for byte 16: 2001 with a 2 gives 101 * 16 + 2 = 1618.
  // Earlier years contribute 0.
  info->date_code = static_cast<uint16_t>((year >= 1900 ? (year - 1900) * 16 : 0) + tre[16]);
  info->map_rev = area->map_rev;

  mdb_lbl_rec_type const* lbl = area->lbl_recs;
  bool const routing = MDB_fopen_chk(area->nod.file) != 0;
  // All five conditions have to match together; they turn on bit 19 even when bits 18-25 of disp
  // are zero.
  bool const corrected = tre[16] == 2 && tre[17] == 2 && year == 2001 && U32(tre + 116) != 2125566 && U16(tre + 69) == 11;
  uint32_t caps = 0;
  // The order of the calls matters: bits 17 and 18 look at bits 0 and 4 already collected in caps,
  // and search the point types only when those are clear. Bit 14 relies on the series filled in
  // above.
  auto set = [&caps](unsigned bit, bool on) {
    if (on) caps |= 1u << bit;
  };
  set(0, (area->lbl_flags & 2) && lbl[2].cnt != 0);
  set(1, area->net.lnk_sz != 0 || area->net.blk_sz != 0);
  set(2, area->net.lctn_cnt != 0);
  set(3, area->net.nwk_sz != 0);
  set(4, lbl[3].cnt != 0);
  set(5, len >= 67 && (disp & 1));
  set(6, (disp >> 1) & 1);
  set(7, len >= 71 && (flags & 1));
  set(8, lbl[7].cnt != 0);
  set(9, lbl[6].cnt != 0);
  set(11, ((U16(lbl[10].raw + 4) >> 15) & 1) && area->lbl_coding != 6 && area->lbl_coding != 7);
  set(12, (disp >> 2) & 1);
  set(13, (disp >> 3) & 1);
  set(15, (disp >> 4) & 1);
  set(14, routing && info->series != 42);
  // City and point-of-interest search: from the label tables, else from the point types
  // the tile lists at the current level.
  set(17, (caps & 1) || HasPointTypes(area, {{0x01, 0x0D}, {0x114, 0x114}}));
  set(18, ((caps >> 4) & 1) ||
              HasPointTypes(area, {{0x2A, 0x30}, {0x10B, 0x111}, {0x135, 0x137}, {0x13E, 0x13F}, {0x141, 0x144}}));
  set(19, ((disp >> 18) & 0xFF) != 0 || corrected);
  set(21, (area->disp_flags >> 28) & 1);
  set(22, (disp >> 6) & 1);
  set(23, (disp >> 30) & 1);
  // Bits 24 to 30 live in the top byte of dem_info; the marine routing sub-file (bit 24)
  // is not read by this build.
  set(25, routing && ((area->nod.rte_flags >> 22) & 1));
  set(26, (area->disp_flags >> 29) & 1);
  set(28, area->rgn_ext.v48 != 0);
  set(30, lbl[40].sz != 0);
  info->caps = caps & 0x00FFFFFFu;
  uint32_t dem = caps & 0x75000000u;
  // The mask above leaves the low 24 bits empty, so they are all ones with an open DEM file and
  // zero without one.
  if (MDB_fopen_chk(area->dem.file)) dem |= 0xFFFFFF;
  dem |= ((area->dem.dem_flags >> 1) & 1) << 27;
  dem |= ((area->nod.rte_flags >> 28) & 1) << 29;
  dem |= ((area->nod.rte_flags >> 29) & 1) << 31;
  info->dem_info = dem;
  info->caps2 = (lbl[43].sz != 0 ? 1u : 0u) | (((area->nod.restr_flags >> 3) & 1u) << 1);

  if (len > 62 && max_copyrights > 0 && copyright_ids != nullptr) {
    uint32_t const ofs = U32(tre + 49), size = U32(tre + 53), rec = U16(tre + 57);
    uint32_t count = rec ? size / rec : 0;
    if (count > max_copyrights) count = max_copyrights;
    uint32_t const file_size = mdb_fseek(area->tre_file, 0, 2);
    for (uint32_t i = 0; i < count; ++i) {
      uint8_t id[3];
      // Computed in 64 bits so that a large offset cannot wrap round and slip under the file size.
      // A record past the end fails the call, though the info is complete by then.
      uint64_t const at = uint64_t{ofs} + uint64_t{i} * rec;
      if (at + 3 > file_size) return MDB_FAIL;
      if (unsigned const s = mdb_fread(area->tre_file, static_cast<int32_t>(at), id, 3, nullptr)) return s;
      copyright_ids[i] = uint32_t{id[0]} | uint32_t{id[1]} << 8 | uint32_t{id[2]} << 16;
    }
  }
  return MDB_OK;
}

unsigned MDB_get_map_fam_ser_rsltn(MDB_work_area_tag_type* area, MDB_map_info_tag_type* info) {
  using namespace mdb_map_info;
  *info = MDB_map_info_tag_type{};
  uint8_t tre[293];
  if (unsigned const s = RereadTre(area, tre)) return s;
  // The same byte that MDB_get_map_info takes from bits 16-23 of its flags word at offset 67.
  if (area->tre_hdr_len > 70) info->series = static_cast<uint16_t>(tre[69]);
  Resolutions(area, info);
  info->family = area->map_family;
  return MDB_OK;
}

// Picks the first qualifying level whose bits do not exceed the wanted ones, moves it by step
// levels, stores it as the current level and returns its bits. If all qualifying levels have more
// bits, the last of them is the start; if none qualifies, min_lvl is. The steps are bounded by
// levels 0 and 8, not by min_lvl and max_lvl.
uint8_t MDB_set_rsltn(MDB_work_area_tag_type* area, uint8_t bits, int8_t step) {
  using namespace mdb_map_info;
  int cur = -1;
  int last = -1;
  for (unsigned level = area->min_lvl; level < area->max_lvl && level < 9; ++level) {
    if (!Qualifies(area, level)) continue;
    if (area->lvl_use_bits[level] <= bits) {
      cur = static_cast<int>(level);
      break;
    }
    last = static_cast<int>(level);
  }
  if (cur < 0) cur = last >= 0 ? last : (area->min_lvl < 9 ? area->min_lvl : 0);
  auto present_from = [area](int from) {
    for (int l = from; l < 9; ++l)
      if (Present(area, static_cast<unsigned>(l))) return true;
    return false;
  };
  auto present_below = [area](int below) {
    for (int l = 0; l < below; ++l)
      if (Present(area, static_cast<unsigned>(l))) return true;
    return false;
  };
  int remaining = step;
  while (remaining > 0 && cur + 1 < 9 && present_from(cur + 1)) {
    ++cur;
    // Levels that do not qualify are passed without using up a step: with 0, 2 and 3 qualifying,
    // two steps from 0 end at 3. The walk stops early when no level further on is present.
    if (Qualifies(area, static_cast<unsigned>(cur))) --remaining;
  }
  while (remaining < 0 && cur > 0 && present_below(cur)) {
    --cur;
    if (Qualifies(area, static_cast<unsigned>(cur))) ++remaining;
  }
  area->cur_lvl = static_cast<uint8_t>(cur);
  return area->lvl_use_bits[cur];
}

void MDB_calc_srch_bbox(scposn_type const* centre, int32_t radius, int32_t cos_factor, MDB_bbox_type* box) {
  using namespace mdb_map_info;
  // Worked out in 64 bits so that the sum cannot overflow before it is clamped. Latitudes stop at
  // the poles, while the longitudes below wrap.
  int64_t const south = int64_t{centre->lat} - radius;
  int64_t const north = int64_t{centre->lat} + radius;
  box->south = south < -(1 << 30) ? -(1 << 30) : static_cast<int32_t>(south);
  box->north = north > (1 << 30) ? (1 << 30) : static_cast<int32_t>(north);
  // Meridians draw together towards the poles, so the half width in longitude is the radius
  // divided by the cosine; a factor worth one half doubles it. The comparison limits the quotient
  // to less than 2^30.
  int32_t const half = radius < mdb_fxd_mul_s32(cos_factor, (1 << 30) - 1) ? mdb_fxd_div_s32(radius, cos_factor) : radius;
  box->west = Wrap(int64_t{centre->lon} - half);
  box->east = Wrap(int64_t{centre->lon} + half);
}

void MDB_set_srch_bbox(MDB_work_area_tag_type* area, scposn_type const* centre, int32_t radius, int32_t inner_radius) {
  int32_t const factor = mdb_map_info::CosFactor(centre->lat);
  MDB_calc_srch_bbox(centre, radius, factor, &area->srch_bbox);
  if (inner_radius > 0) {
    MDB_calc_srch_bbox(centre, inner_radius, factor, &area->excl_bbox);
  } else {
    // Replaces the box of an earlier search, which would otherwise go on excluding its area.
    area->excl_bbox = kMdbEmptyBbox;
  }
}

void MDB_tighten_bbx(MDB_bbox_type* box, scposn_type const* centre, int32_t cos_factor, int32_t radius) {
  // So close to a pole, or with so large a radius, the search box gives no usable longitude
  // limits, and the box stays as it is.
  if (radius >= mdb_fxd_mul_s32(cos_factor, (1 << 30) - 1)) return;
  MDB_bbox_type search;
  MDB_calc_srch_bbox(centre, radius, cos_factor, &search);
  MDB_bbox_type const old = *box;
  MDB_combine_bbxs(box, &search, &old);
}

// Boxes the ellipse with a and b as foci, that is, the points whose distances to a and b add up to
// at most width. If width is not positive or the points lie at least that far apart, the box just
// spans the two points.
void MDB_calc_rough_bbox(scposn_type const* a, scposn_type const* b, int32_t width, MDB_bbox_type* box) {
  using namespace mdb_map_info;
  int32_t const mid_lat = a->lat / 2 + b->lat / 2;
  int32_t const c = CosFactor(mid_lat);
  // The wrapped difference goes the shorter way round, so its sign tells whether b lies east of a
  // even across the wrap.
  auto const dlon = static_cast<int32_t>(static_cast<uint32_t>(b->lon) - static_cast<uint32_t>(a->lon));
  int32_t const dx = mdb_fxd_mul_s32(dlon, c);
  int64_t const dy = int64_t{b->lat} - a->lat;
  uint32_t const l = Length(dx, dy);
  if (width <= 0 || l >= static_cast<uint32_t>(width)) {
    bool const b_east = dlon >= 0;
    box->east = b_east ? b->lon : a->lon;
    box->west = b_east ? a->lon : b->lon;
    box->north = a->lat > b->lat ? a->lat : b->lat;
    box->south = a->lat > b->lat ? b->lat : a->lat;
    return;
  }
  int64_t h_lat = width / 2;
  int64_t h_lon = width / 2;
  // Closer points are treated as one, and the ellipse becomes a circle of radius width / 2.
  // Otherwise l is below width, so it and dy both fit a signed 32-bit value.
  if (l >= 256) {
    auto const len = static_cast<int32_t>(l);
    int32_t const ux = mdb_fxd_div_s32(dx, len);
    int32_t const uy = mdb_fxd_div_s32(static_cast<int32_t>(dy), len);
    // Half the short axis. For a width of 1000 and points 600 apart on one parallel, the half axes
    // are 500 and 400, giving 500 east-west (before the cosine) and 400 north-south.
    int32_t const s = static_cast<int32_t>(mdb_calc_alen(width, len) / 2);
    h_lon = Length(mdb_fxd_mul_s32(width / 2, ux), mdb_fxd_mul_s32(s, uy));
    h_lat = Length(mdb_fxd_mul_s32(width / 2, uy), mdb_fxd_mul_s32(s, ux));
  }
  h_lon = mdb_fxd_div_s32(static_cast<int32_t>(h_lon), c);
  // Half the wrapped difference is added to a, because averaging two longitudes on either side of
  // the wrap would land on the opposite side of the globe.
  int32_t const mid_lon = Wrap(int64_t{a->lon} + dlon / 2);
  box->north = Wrap(mid_lat + h_lat + 512);
  box->south = Wrap(mid_lat - h_lat - 512);
  box->east = Wrap(mid_lon + h_lon + 512);
  box->west = Wrap(mid_lon - h_lon - 512);
}

// Intersects two boxes. Disjoint latitudes are not caught here and come out with north below
// south.
void MDB_combine_bbxs(MDB_bbox_type* out, MDB_bbox_type const* a, MDB_bbox_type const* b) {
  using namespace mdb_map_info;
  MDB_bbox_type const* wide = Width(b) > Width(a) ? b : a;
  MDB_bbox_type const* narrow = wide == a ? b : a;
  // Longitudes as unsigned offsets east of the wider box's west edge: the wider box covers
  // the offsets from 0 to its width, and a west edge of the narrower box that lies west of
  // it wraps to a large offset, past the wider box's east edge.
  uint32_t const ref = static_cast<uint32_t>(wide->west);
  auto offset = [ref](int32_t lon) { return static_cast<uint32_t>(lon) - ref; };
  MDB_bbox_type r;
  r.north = a->north < b->north ? a->north : b->north;
  r.south = a->south > b->south ? a->south : b->south;
  // With a wide box from 100 to 200 and a narrow one from 90 to 150, the east offsets are 100 and
  // 50, so 150 wins; the west edge 90 wraps to a huge offset, so 100 is kept.
  r.east = offset(a->east) <= offset(b->east) ? a->east : b->east;
  r.west = offset(narrow->west) > offset(wide->east) ? wide->west : narrow->west;
  *out = r;
}

// Gives a box around both. The result is built in a local, so out may be a or b.
void MDB_add_bbxs(MDB_bbox_type* out, MDB_bbox_type const* a, MDB_bbox_type const* b) {
  MDB_bbox_type r;
  r.north = a->north > b->north ? a->north : b->north;
  r.south = a->south < b->south ? a->south : b->south;
  // The sign of the wrapped difference tells which edge lies further east, provided they are less
  // than half a turn apart: 0x80000010 beats 0x7FFFFFF0 by 0x20, although it is negative as a
  // signed number.
  r.east = static_cast<int32_t>(static_cast<uint32_t>(b->east) - static_cast<uint32_t>(a->east)) > 0 ? b->east : a->east;
  r.west = static_cast<int32_t>(static_cast<uint32_t>(b->west) - static_cast<uint32_t>(a->west)) < 0 ? b->west : a->west;
  *out = r;
}

// The remaining side of a right triangle with hypotenuse a and side b: 5 and 3 give 4. It is 0
// when b is at least as long as a.
uint32_t mdb_calc_alen(int32_t a, int32_t b) {
  int64_t const d = int64_t{a} * a - int64_t{b} * b;
  return d <= 0 ? 0 : mdb_fxd_sqrt_u64(static_cast<uint64_t>(d));
}
