#include "MDB_LineCrossings.h"

#include <algorithm>
#include <cstdlib>

#include "MDB_Frame.h"
#include "MDB_Lines.h"
#include "MDB_MapInfo.h"
#include "MDB_Nearest.h"
#include "MDB_NearestLines.h"
#include "MPL_Filter.h"
#include "MTH_FixedPoint.h"

namespace mdb_line_crossings {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint8_t kTwoWay = 10;
constexpr uint8_t kOneWayUnset = 1;

int32_t LongitudeScale(int32_t lat) {
  int32_t const k = mdb_fxd_cos_s32(lat);
  return k == 0 ? 1 : k;
}

bool Same(scposn_type const& a, scposn_type const& b) { return a.lat == b.lat && a.lon == b.lon; }
bool Absent(scposn_type const& p) { return p.lat == kMdbNoPosnLat; }

// A segment's box from its smaller and larger coordinates (y without its lowest bit).
MDB_bbox_type Box(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  return {static_cast<int32_t>(std::max(y0, y1)), static_cast<int32_t>(std::max(x0, x1)),
          static_cast<int32_t>(std::min(y0, y1)), static_cast<int32_t>(std::min(x0, x1))};
}

int Sign(__int128 v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Both orientations on one side of the other segment, or both on it.
bool SameSide(__int128 u, __int128 v) { return Sign(u) == Sign(v); }

// The work area's query settings that a pass changes, put back when it ends.
class KeepQuery_t {
 public:
  explicit KeepQuery_t(MDB_work_area_tag_type* area)
      : mArea(area), mLevel(area->cur_lvl), mFilter(area->line_filter), mBox(area->srch_bbox) {}
  ~KeepQuery_t() {
    mArea->cur_lvl = mLevel;
    mArea->line_filter = mFilter;
    mArea->srch_bbox = mBox;
  }
  KeepQuery_t(KeepQuery_t const&) = delete;
  KeepQuery_t& operator=(KeepQuery_t const&) = delete;

 private:
  MDB_work_area_tag_type* mArea;
  uint8_t mLevel;
  mpl::Filter_t mFilter;
  MDB_bbox_type mBox;
};

// Fills an entry from line at vertex v; the label reference only when asked.
void Describe(MDB_uline_type const& line, uint16_t v, scposn_type const& position, bool label, MDB_nrst_xline_type* e) {
  auto const& p = line.ual.pnts;
  e->line_id = line.ual.lctn;
  e->lnk_ofs = line.net_off;
  if (label) e->line_val = line.ual.lbl;
  e->vtx_ndx = v;
  e->line_type = line.ual.type;
  e->prev = v >= 1 ? p[v - 1u] : scposn_type{kMdbNoPosnLat, 0};
  e->next = v + 1u < p.size() ? p[v + 1u] : scposn_type{kMdbNoPosnLat, 0};
  e->dir = line.oneway ? kOneWayUnset : kTwoWay;
  // At a line's end one neighbour is missing: the side is taken from the segment that the
  // line has there, which is the line's direction through the crossing all the same.
  scposn_type const& a = Absent(e->prev) ? p[v] : e->prev;
  scposn_type const& b = Absent(e->next) ? p[v] : e->next;
  e->side = mdb_get_side(&a, &b, &position);
}

uint16_t VertexCount(MDB_uline_type const& line) {
  return static_cast<uint16_t>(std::min<std::size_t>(line.ual.pnts.size(), 0xFFFF));
}

// Whether the link is one of the first n entries' remembered links (their label fields).
bool Remembered(MDB_nrst_xinfo_type const& info, uint16_t n, uint32_t link) {
  for (uint16_t i = 0; i < n; ++i)
    if (info.lines[i].line_val == link) return true;
  return false;
}

}  // namespace mdb_line_crossings

uint8_t mdb_segx_chk(scposn_type const* a, scposn_type const* b, scposn_type* crossing) {
  using namespace mdb_line_crossings;
  crossing->lat = kMdbNoPosnLat;
  auto y = [](scposn_type const& p) { return int64_t{p.lat & ~1}; };
  int64_t const ax0 = a[0].lon, ay0 = y(a[0]), ax1 = a[1].lon, ay1 = y(a[1]);
  int64_t const bx0 = b[0].lon, by0 = y(b[0]), bx1 = b[1].lon, by1 = y(b[1]);
  MDB_bbox_type const boxA = Box(ax0, ay0, ax1, ay1), boxB = Box(bx0, by0, bx1, by1);
  uint8_t overlap = 0;
  MDB_bbxs_ovrlp(&boxA, &boxB, &overlap);
  if (!overlap) return 0;
  // Segments that merely touch at these ends do not cross.
  auto touch = [](int64_t x0, int64_t y0, int64_t x1, int64_t y1) { return x0 == x1 && y0 == y1; };
  if (touch(ax0, ay0, bx0, by0) || touch(ax0, ay0, bx1, by1) || touch(ax1, ay1, bx0, by0)) return 0;
  // Orientations; the differences span 33 bits, so the products are kept in 128 bits.
  auto orient = [](int64_t px, int64_t py, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    return static_cast<__int128>(px - x0) * (y1 - y0) - static_cast<__int128>(py - y0) * (x1 - x0);
  };
  __int128 const d0 = orient(ax0, ay0, bx0, by0, bx1, by1), d1 = orient(ax1, ay1, bx0, by0, bx1, by1);
  if (SameSide(d0, d1)) return 0;
  __int128 const e0 = orient(bx0, by0, ax0, ay0, ax1, ay1), e1 = orient(bx1, by1, ax0, ay0, ax1, ay1);
  if (SameSide(e0, e1)) return 0;
  __int128 const m0 = e0 < 0 ? -e0 : e0, m1 = e1 < 0 ? -e1 : e1;
  // The crossing's fraction of b in 1.31 fixed point, truncated.
  __int128 t = (m0 << 31) / (m0 + m1);
  if (t > 0x7FFFFFFF) t = 0x7FFFFFFF;
  auto at = [t](int64_t v0, int64_t v1) {
    int64_t const v = v0 + static_cast<int64_t>((static_cast<__int128>(v1 - v0) * t) / (__int128{1} << 31));
    return static_cast<int32_t>(static_cast<uint32_t>(v + 128) & ~0xFFu);
  };
  crossing->lon = at(bx0, bx1);
  crossing->lat = at(by0, by1);
  return 1;
}

int cmp_xlines(MDB_nrst_xline_type const* a, MDB_nrst_xline_type const* b) {
  if (a->line_type != b->line_type) return a->line_type < b->line_type ? -1 : 1;
  if (a->line_id != b->line_id) return a->line_id < b->line_id ? -1 : 1;
  return 0;
}

unsigned get_nrst_xlines(MDB_work_area_tag_type* area, scposn_type const* position, MDB_uline_type* nearest,
                         MDB_uline_type* other, uint16_t options, MDB_nrst_xinfo_type* info, uint16_t capacity,
                         uint8_t mode, uint8_t pass) {
  using namespace mdb_line_crossings;
  if (capacity < 2 || info->lines == nullptr) return MDB_NONE;
  int32_t const k = LongitudeScale(position->lat);
  KeepQuery_t const keep(area);
  bool const refine = pass == 1;
  uint16_t const entered = std::min(info->count, capacity);
  info->metric = kNone;
  info->count = 0;
  if (refine) {
    // The links to find again are kept in the label fields, which this pass leaves alone.
    for (uint16_t i = 0; i < entered; ++i) info->lines[i].line_val = info->lines[i].lnk_ofs;
    area->cur_lvl = area->min_lvl;
    area->line_filter = mpl::Filter_t(mpl::Filter_t::Exclusive);
  }

  // The nearest line L.
  MDB_nrst_linfo_type found;
  if (!refine && (mode & kMdbXlinesGivenLine)) {
    if (!MDB_get_nrst_linfo(position, k, nullptr, nearest, &found)) return MDB_NONE;
  } else {
    // The refinement looks for the road of the first pass's nearest line, which the line
    // record still holds.
    mdb_dsrd_id_info_type selector;
    selector.kind = 1;
    selector.id = nearest->net_off;
    if (unsigned const s = mdb_get_nrst_lines(area, position, nearest, options, &found, 1, refine ? &selector : nullptr))
      return s;
    MDB_bbox_type narrowed;
    MDB_combine_bbxs(&narrowed, &area->srch_bbox, &nearest->ual.bbox);
    area->srch_bbox = narrowed;
  }
  bool const segments = !refine && (mode & kMdbXlinesSegments) != 0;
  auto const& L = nearest->ual.pnts;
  uint16_t const nL = VertexCount(*nearest);

  uint16_t count = 0;
  uint16_t at_vertex = 0;  // L's vertex of the crossing kept
  unsigned status = MDB_OK;
  for (bool first = true;; first = false) {
    if (area->srch_prg_cb != nullptr && area->srch_prg_cb(0, 0, area->srch_prg_ctx) == 0) {
      status = MDB_STOPPED;
      break;
    }
    status = first ? MDB_get_1st_line(area, other, options, nullptr) : MDB_get_nxt_line(area, other, options, nullptr);
    if (status != MDB_OK) break;
    if (other->ual.lctn == nearest->ual.lctn) continue;
    if (refine && !Remembered(*info, entered, other->net_off)) continue;
    auto const& O = other->ual.pnts;
    uint16_t const nO = VertexCount(*other);
    for (uint16_t i = 0; i < nL; ++i) {
      // The first vertex (or segment) of O that meets L at vertex i.
      bool matched = false;
      uint16_t j = 0;
      scposn_type point;
      for (; j < nO && !matched; ++j) {
        if (Same(O[j], L[i])) {
          point = L[i];
          matched = true;
        } else if (segments && i >= 1 && j >= 1) {
          scposn_type const a[2] = {L[i - 1u], L[i]}, b[2] = {O[j - 1u], O[j]};
          matched = mdb_segx_chk(a, b, &point) == 1;
        }
        if (matched) break;
      }
      if (!matched) continue;
      uint8_t inside = 0;
      MDB_pnt_in_bbx(&area->srch_bbox, &point, &inside);
      if (!inside) continue;
      uint32_t const d = mdb_seglen(static_cast<int32_t>(static_cast<uint32_t>(point.lon) - static_cast<uint32_t>(position->lon)),
                                    static_cast<int32_t>(static_cast<uint32_t>(point.lat) - static_cast<uint32_t>(position->lat)), k);
      if (d < info->metric) {
        auto const r = static_cast<int32_t>(std::min<uint32_t>(d, INT32_MAX - 2) + 2);
        MDB_tighten_bbx(&area->srch_bbox, position, k, r);
        info->posn = point;
        info->metric = d;
        Describe(*nearest, i, *position, !refine, &info->lines[0]);
        count = 1;
        at_vertex = i;
      }
      if (d == info->metric && i == at_vertex && count < capacity) {
        Describe(*other, j, *position, !refine, &info->lines[count]);
        ++count;
      }
    }
  }
  if (status != MDB_NONE) return status;
  if (count == 0) return MDB_NONE;
  uint32_t const link = info->lines[0].lnk_ofs;
  bool const one_road = link != kNone && std::all_of(info->lines, info->lines + count,
                                                     [link](MDB_nrst_xline_type const& e) { return e.lnk_ofs == link; });
  if (one_road) return MDB_NONE;
  info->count = count;
  if (refine)
    for (uint16_t i = 0; i < count; ++i) info->lines[i].line_val = kNone;
  std::sort(info->lines, info->lines + count,
            [](MDB_nrst_xline_type const& a, MDB_nrst_xline_type const& b) { return cmp_xlines(&a, &b) < 0; });
  return MDB_OK;
}

unsigned MDB_get_nrst_xlines(MDB_work_area_tag_type* area, scposn_type const* position, MDB_uline_type* nearest,
                             MDB_uline_type* other, uint16_t options, MDB_nrst_xinfo_type* info, uint16_t capacity,
                             uint8_t mode) {
  using namespace mdb_line_crossings;
  bool const refinement = mode == kMdbXlinesRefine;
  unsigned status = get_nrst_xlines(area, position, nearest, other, options, info, capacity, refinement ? 0 : mode, 0);
  if (refinement && status == MDB_OK && area->cur_lvl != area->min_lvl && info->count > 0 && info->lines[0].lnk_ofs != kNone)
    status = get_nrst_xlines(area, position, nearest, other, options, info, capacity, 0, 1);
  if (status != MDB_OK) return status;
  for (uint16_t i = 0; i < info->count; ++i) {
    MDB_nrst_xline_type& e = info->lines[i];
    if (e.dir != kOneWayUnset) continue;
    e.dir = Absent(e.prev) ? mdb_nrst_seg_dir(&info->posn, &e.next) : mdb_nrst_seg_dir(&e.prev, &info->posn);
  }
  return MDB_OK;
}
