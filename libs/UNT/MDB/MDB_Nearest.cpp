#include "MDB_Nearest.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "MDB_Areas.h"
#include "MDB_Fields.h"
#include "MDB_Frame.h"
#include "MDB_HostPort.h"
#include "MDB_MapInfo.h"
#include "MTH_FixedPoint.h"

namespace mdb_nearest {

// Wrapping 32-bit difference a - b.
inline int32_t Sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
inline int32_t Add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }

constexpr int32_t kUnscaled = INT32_MIN;  // 0x80000000: mdb_seglen leaves dx as it is
constexpr uint16_t kNearestMode = 0x8000;
constexpr uint32_t kNoId = 0xFFFFFFFFu;
constexpr uint32_t kNoDistance = 0x7FFFFFFFu;

uint8_t Contains(mdb_ual_type_tag const& r, scposn_type const* position) {
  return MDB_pnt_in_polygon(r.pnts.data(), static_cast<uint32_t>(r.pnts.size()), r.bbox, position);
}

// The marker of an unused result slot.
MDB_aux_info_tag_type EmptyAux() {
  MDB_aux_info_tag_type aux{};  // every byte of the class data 0
  aux.aux_class = 0xFF;
  return aux;
}

// Narrows the query to areas whose box contains the position; false when the position lies
// outside the saved search box.
bool NarrowToPosition(MDB_work_area_tag_type* area, MDB_KeepSearchBox_t const& keep, scposn_type const* position) {
  uint8_t inside = 0;
  MDB_pnt_in_bbx(&keep.Saved(), position, &inside);
  if (!inside) return false;
  area->srch_bbox = {position->lat, position->lon, position->lat, position->lon};
  return true;
}

// Asks the progress callback, when one is set, whether to go on.
bool GoOn(MDB_work_area_tag_type* area) { return area->srch_prg_cb == nullptr || area->srch_prg_cb(0, 0, area->srch_prg_ctx) != 0; }

unsigned WalkToContaining(MDB_work_area_tag_type* area, scposn_type const* position, mdb_ual_type_tag* record,
                          uint16_t options, MDB_aux_info_tag_type* aux, bool first) {
  MDB_KeepSearchBox_t const keep(area);
  if (!NarrowToPosition(area, keep, position)) return MDB_NONE;
  for (bool read_first = first;; read_first = false) {
    if (!first) GoOn(area);  // the next form asks, but does not heed the answer
    unsigned const s =
        read_first ? MDB_get_1st_area(area, record, options, aux) : MDB_get_nxt_area(area, record, options, aux);
    if (s != MDB_OK) return s;
    if (Contains(*record, position)) return MDB_OK;
  }
}

// The least distance from the position to the polygon's edges, the closing edge first;
// 0 when it contains the position.
uint32_t Distance(mdb_ual_type_tag const& r, scposn_type const* position, int32_t k) {
  if (r.pnts.empty()) return kNoDistance;
  if (Contains(r, position)) return 0;
  scposn_type nearest{};
  uint32_t best = mdb_nearest_segpnt(&r.pnts.back(), &r.pnts.front(), position, &nearest, k);
  for (std::size_t i = 0; i + 1 < r.pnts.size() && best != 0; ++i) {
    uint32_t const d = mdb_nearest_segpnt(&r.pnts[i], &r.pnts[i + 1], position, &nearest, k);
    if (d < best) best = d;
  }
  return best;
}

struct Slot_t {
  bool used = false;
  uint32_t id = kNoId;
  uint32_t distance = kNoDistance;
  MDB_aux_info_tag_type aux = EmptyAux();
};

unsigned Containing(MDB_work_area_tag_type* area, scposn_type const* position, mdb_ual_type_tag* record,
                    uint16_t options, uint32_t* ids, MDB_aux_info_tag_type* auxs, uint16_t slots) {
  MDB_KeepSearchBox_t const keep(area);
  uint16_t found = 0;
  if (NarrowToPosition(area, keep, position)) {
    for (bool first = true; found < slots; first = false) {
      if (!GoOn(area)) break;
      MDB_aux_info_tag_type* const aux = auxs != nullptr ? auxs + found : nullptr;
      unsigned const s = first ? MDB_get_1st_area(area, record, options, aux) : MDB_get_nxt_area(area, record, options, aux);
      if (s != MDB_OK) break;
      if (!Contains(*record, position)) continue;
      if (ids != nullptr) ids[found] = record->lctn;
      ++found;
    }
  }
  for (uint16_t i = found; i < slots; ++i) {
    if (ids != nullptr) ids[i] = kNoId;
    if (auxs != nullptr) auxs[i] = EmptyAux();
  }
  return found > 0 ? MDB_OK : MDB_NONE;
}

unsigned Nearest(MDB_work_area_tag_type* area, scposn_type const* position, mdb_ual_type_tag* record,
                 uint16_t options, uint32_t* ids, MDB_aux_info_tag_type* auxs, uint16_t slots) {
  MDB_KeepSearchBox_t const keep(area);
  std::vector<Slot_t> kept(slots);
  int32_t k = mdb_fxd_cos_s32(position->lat);
  if (k == 0) k = 1;
  bool any = false;
  MDB_aux_info_tag_type* const scratch = auxs;  // the first slot serves while reading
  for (bool first = true;; first = false) {
    if (!GoOn(area)) break;
    unsigned const s = first ? MDB_get_1st_area(area, record, options, scratch) : MDB_get_nxt_area(area, record, options, scratch);
    if (s != MDB_OK) break;
    any = true;
    uint32_t const d = Distance(*record, position, k);
    for (std::size_t i = 0; i < kept.size(); ++i) {
      if (kept[i].used && kept[i].distance <= d) continue;
      for (std::size_t j = kept.size() - 1; j > i; --j) kept[j] = kept[j - 1];
      kept[i].used = true;
      kept[i].id = record->lctn;
      kept[i].distance = d;
      kept[i].aux = scratch != nullptr ? *scratch : EmptyAux();
      break;
    }
  }
  for (std::size_t i = 0; i < kept.size(); ++i) {
    ids[i] = kept[i].id;
    if (auxs != nullptr) auxs[i] = kept[i].aux;
  }
  return any ? MDB_OK : MDB_NONE;
}

}  // namespace mdb_nearest

MDB_KeepSearchBox_t::MDB_KeepSearchBox_t(MDB_work_area_tag_type* area) : mArea(area), mBox(area->srch_bbox) {}
MDB_KeepSearchBox_t::~MDB_KeepSearchBox_t() { mArea->srch_bbox = mBox; }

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

unsigned MDB_get_1st_nrst_area(MDB_work_area_tag_type* area, scposn_type const* position, mdb_ual_type_tag* record,
                               uint16_t options, MDB_aux_info_tag_type* aux) {
  return mdb_nearest::WalkToContaining(area, position, record, options, aux, true);
}

unsigned MDB_get_nxt_nrst_area(MDB_work_area_tag_type* area, scposn_type const* position, mdb_ual_type_tag* record,
                               uint16_t options, MDB_aux_info_tag_type* aux) {
  return mdb_nearest::WalkToContaining(area, position, record, options, aux, false);
}

unsigned MDB_get_nrst_areas(MDB_work_area_tag_type* area, scposn_type const* position, mdb_ual_type_tag* record,
                            uint16_t options, uint32_t* ids, MDB_aux_info_tag_type* auxs, uint16_t slots) {
  auto const read = static_cast<uint16_t>(options & ~mdb_nearest::kNearestMode);
  if ((options & mdb_nearest::kNearestMode) && ids != nullptr) {
    return mdb_nearest::Nearest(area, position, record, read, ids, auxs, slots);
  }
  return mdb_nearest::Containing(area, position, record, read, ids, auxs, slots);
}

unsigned MDB_get_nrst_area(MDB_work_area_tag_type* area, scposn_type const* position, mdb_ual_type_tag* record,
                           uint16_t options, MDB_aux_info_tag_type* aux) {
  return MDB_get_nrst_areas(area, position, record, options, nullptr, aux, 1);
}

namespace mdb_nearest {

// The resolution in bits of the tile's most detailed level, which the background query asks for.
uint8_t ClipBits(MDB_work_area_tag_type const* area) {
  return area->min_lvl < 9 ? area->lvl_use_bits[area->min_lvl] : 24;
}

// The background query's settings for its walk, made by the constructor (the most detailed
// level, the square of half-size 2^(32 - bits) around the position with no exclusion box, the
// background types as the area filter, no building-height filter) and the caller's query
// settings put back by the destructor: the level with its boxes, the three type filters and the
// further restrictions (region content mask, building-height filter). The filters are kept by
// copy (the walk may change them) except the area filter, which is replaced, and all three are
// put back by moving the kept ones: the nearest-road step of a track conversion asks this for
// every track point.
class ClipSettings_t {
 public:
  ClipSettings_t(MDB_work_area_tag_type* area, scposn_type const* position)
      : mArea(area),
        mLevel(area->cur_lvl),
        mSearch(area->srch_bbox),
        mExclusion(area->excl_bbox),
        mActive(area->active_filter),
        mPoints(area->point_filter),
        mLines(area->line_filter),
        mAreas(std::move(area->area_filter)),
        mRegionMask(area->rgn_fltr_mask),
        mBuildingFilter(area->bldg_fltr_on),
        mBuildingHeight(area->bldg_min_hgt) {
    uint8_t const bits = ClipBits(area);
    MDB_set_rsltn(area, bits, 0);
    int32_t const half = bits >= 2 && bits <= 32 ? static_cast<int32_t>(std::min<int64_t>(int64_t{1} << (32 - bits), 0x3FFFFFFF))
                                                 : 0x3FFFFFFF;
    MDB_set_srch_bbox(area, position, half, 0);
    // The background polygon types, made once.
    static mpl::Filter_t const kBackground = [] {
      mpl::Filter_t f(mpl::Filter_t::Inclusive);
      for (uint16_t type : {uint16_t{0x4B}, uint16_t{0x8D}}) {
        mpl::FilterElement_t background(type, 0);
        background.All();
        f.insert(background);
      }
      return f;
    }();
    area->area_filter = kBackground;
    area->bldg_fltr_on = 0;
  }
  ~ClipSettings_t() {
    mArea->cur_lvl = mLevel;
    mArea->srch_bbox = mSearch;
    mArea->excl_bbox = mExclusion;
    mArea->active_filter = mActive;
    mArea->point_filter = std::move(mPoints);
    mArea->line_filter = std::move(mLines);
    mArea->area_filter = std::move(mAreas);
    mArea->rgn_fltr_mask = mRegionMask;
    mArea->bldg_fltr_on = mBuildingFilter;
    mArea->bldg_min_hgt = mBuildingHeight;
  }
  ClipSettings_t(ClipSettings_t const&) = delete;
  ClipSettings_t& operator=(ClipSettings_t const&) = delete;

 private:
  MDB_work_area_tag_type* mArea;
  uint8_t mLevel;
  MDB_bbox_type mSearch, mExclusion;
  mpl::Filter_t const* mActive;
  mpl::Filter_t mPoints, mLines, mAreas;
  uint32_t mRegionMask;
  uint8_t mBuildingFilter;
  uint32_t mBuildingHeight;
};

}  // namespace mdb_nearest

unsigned MDB_get_nrst_clip_poly(MDB_work_area_tag_type* area, scposn_type const* position, mdb_ual_type_tag* record,
                                uint16_t options, MDB_aux_info_tag_type* aux) {
  mdb_nearest::ClipSettings_t const settings(area, position);
  return MDB_get_nrst_areas(area, position, record, options, nullptr, aux, 1);
}

void mdb_tile_walk_key_take(mdb_tile_walk_key_type* key, MDB_work_area_tag_type const* area, uint16_t options,
                            uint8_t level) {
  key->area = area;
  key->rgn_file = area->rgn_file, key->tre_file = area->tre_file;
  key->rgn_data_ofs = area->rgn_data_ofs, key->subdiv_ofs = area->subdiv_ofs, key->subdiv_cnt = area->subdiv_cnt;
  key->map_id = area->map_id;
  key->generation = mdb_file_generation();
  key->level = level;
  key->options = options;
}

bool mdb_tile_walk_key_matches(mdb_tile_walk_key_type const& key, MDB_work_area_tag_type const* area,
                               uint16_t options, uint8_t level) {
  return key.area == area && key.rgn_file == area->rgn_file && key.tre_file == area->tre_file &&
         key.rgn_data_ofs == area->rgn_data_ofs && key.subdiv_ofs == area->subdiv_ofs &&
         key.subdiv_cnt == area->subdiv_cnt && key.map_id == area->map_id && key.generation == mdb_file_generation() &&
         key.level == level && key.options == options;
}

struct mdb_clip_poly_hint_type {
  int32_t margin = 0;
  // The key of the walk the box was walked with: the work area, its tile (files, sections and
  // the host port's open-and-close count), the level the query walks and the read options.
  bool valid = false;
  mdb_tile_walk_key_type key;
  MDB_bbox_type box{};
  // Whether the walk of the box met no background area at all.
  bool none = false;
  uint64_t skips = 0, walks = 0;
};

namespace mdb_nearest {

bool ClipHintKeyed(mdb_clip_poly_hint_type const& h, MDB_work_area_tag_type const* area, uint16_t options,
                   uint8_t level) {
  return h.valid && mdb_tile_walk_key_matches(h.key, area, options, level);
}

void ClipHintKey(mdb_clip_poly_hint_type* h, MDB_work_area_tag_type const* area, uint16_t options, uint8_t level) {
  mdb_tile_walk_key_take(&h->key, area, options, level);
}

// Whether a box neither reaches a pole's clamp nor spans the 180-degree meridian: the plain
// boxes whose containment of a point the held box answers.
bool PlainBox(MDB_bbox_type const& b, scposn_type const& centre, int32_t margin) {
  return int64_t{b.north} - b.south == 2 * int64_t{margin} && b.north < (1 << 30) && b.south > -(1 << 30) &&
         b.west < centre.lon && centre.lon < b.east;
}

}  // namespace mdb_nearest

mdb_clip_poly_hint_type* mdb_new_clip_poly_hint(int32_t margin) {
  auto* hint = new mdb_clip_poly_hint_type;
  hint->margin = margin;
  return hint;
}
void mdb_free_clip_poly_hint(mdb_clip_poly_hint_type* hint) { delete hint; }
uint64_t mdb_clip_poly_hint_skips(mdb_clip_poly_hint_type const* hint) { return hint ? hint->skips : 0; }
uint64_t mdb_clip_poly_hint_walks(mdb_clip_poly_hint_type const* hint) { return hint ? hint->walks : 0; }

unsigned mdb_get_nrst_clip_poly_hinted(MDB_work_area_tag_type* area, scposn_type const* position,
                                       mdb_ual_type_tag* record, uint16_t options, MDB_aux_info_tag_type* aux,
                                       mdb_clip_poly_hint_type* hint) {
  using namespace mdb_nearest;
  if (hint == nullptr || area == nullptr || area->srch_prg_cb != nullptr || hint->margin <= 0)
    return MDB_get_nrst_clip_poly(area, position, record, options, aux);
  // The level the query walks, as its set-up chooses it.
  uint8_t const saved_level = area->cur_lvl;
  MDB_set_rsltn(area, ClipBits(area), 0);
  uint8_t const level = area->cur_lvl;
  area->cur_lvl = saved_level;
  if (ClipHintKeyed(*hint, area, options, level)) {
    uint8_t inside = 0;
    MDB_pnt_in_bbx(&hint->box, position, &inside);
    if (inside) {
      if (!hint->none) return MDB_get_nrst_clip_poly(area, position, record, options, aux);
      // An area whose polygon holds the position has a box that holds it, so it meets the held
      // box, and its subdivision meets it too: the walk of the held box would have met it.
      ++hint->skips;
      return MDB_NONE;
    }
  }
  hint->valid = false;
  {
    // The walk of the wider box with the query's own settings and the wider box in place of
    // its square; a walk that fails leaves no box held.
    ClipSettings_t const settings(area, position);
    MDB_set_srch_bbox(area, position, hint->margin, 0);
    MDB_bbox_type const wide = area->srch_bbox;
    if (PlainBox(wide, *position, hint->margin)) {
      ++hint->walks;
      mdb_ual_type_tag scratch;
      unsigned const s = MDB_get_1st_area(area, &scratch, options, nullptr);
      if (s == MDB_OK || s == MDB_NONE) {
        ClipHintKey(hint, area, options, level);
        hint->box = wide;
        hint->none = s == MDB_NONE;
        hint->valid = true;
      }
    }
  }
  return MDB_get_nrst_clip_poly(area, position, record, options, aux);
}
