/*
 * Locates places on a road link, by distance along it, by nearest position, by node or by the
 * ordinal of a marked point, and describes the stretch between two of them by line and point
 * indices, length and box. The position and distance searches go through one walker that visits
 * the link's lines and records the best place for each request; a caller's line cache lets it skip
 * lines. The node and ordinal searches instead read the lines with marks, carried in the lowest
 * latitude bit, and count them. That bit has to be cleared before a point is measured or handed
 * out as a plain position.
 */
#include "MDB_Sublinks.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>
#include <vector>

#include "MDB_Frame.h"
#include "MDB_LinkLines.h"
#include "MDB_LinkRouting.h"
#include "MDB_LinkXref.h"
#include "MDB_Lines.h"
#include "MDB_MapInfo.h"
#include "MDB_Nearest.h"
#include "MDB_NetLinks.h"
#include "MDB_RoadGraph.h"
#include "MTH_FixedPoint.h"

namespace mdb_sublinks {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint16_t kNone16 = 0xFFFF;
// Starting value of the distance bound, above any distance found, so the first box examined
// replaces it.
constexpr uint32_t kNoMetric = INT_MAX;
// A place farther from its position than this lies off the road.
constexpr uint32_t kOffRoad = 50;
// Read option that leaves a mark in the lowest latitude bit of points. In mdb_get_link_points it
// asks for the loop handling instead and is not passed on to the line reads.
constexpr uint16_t kMarks = 0x8000;

bool Same(scposn_type const& a, scposn_type const& b) { return a.lat == b.lat && a.lon == b.lon; }

uint32_t SegLen(scposn_type const& a, scposn_type const& b, int32_t k) {
  // The differences wrap in 32 bits, so a segment across the 180th meridian keeps its short
  // length.
  return mdb_seglen(mdb_fxd_wrap_sub(b.lon, a.lon), mdb_fxd_wrap_sub(b.lat, a.lat), k);
}

// The heading of the segment a to b: north 0, east a quarter turn, clockwise.
int32_t Heading(scposn_type const& a, scposn_type const& b, int32_t k) {
  int32_t const dx = mdb_fxd_mul_s32(k, mdb_fxd_wrap_sub(b.lon, a.lon));
  int32_t const dy = mdb_fxd_wrap_sub(b.lat, a.lat);
  // Negating dx makes the angle grow clockwise, and the quarter turn taken off below puts 0 at
  // north: due east is half a turn less a quarter, 0x40000000. INT32_MIN has no negative in 32
  // bits, so it is replaced first.
  auto const angle = static_cast<uint32_t>(mdb_fxd_atan2_s32(dx == INT32_MIN ? INT32_MAX : -dx, dy));
  return static_cast<int32_t>(angle - 0x40000000u);
}

// Reads the link's header at the area's current level, forwards, with the second-format
// lookups done.
unsigned Header(MDB_work_area_tag_type* area, uint32_t link, uint8_t rev, MDB_ulnk_hdr_type* hdr) {
  *hdr = MDB_ulnk_hdr_type{};
  // The header is cleared and the link id set before the read, which finds the link by it. The
  // line count is filled in separately, and the last-line tests of the callers depend on it.
  hdr->lnk_ofs = link;
  if (unsigned const s = MDB_get_lnk_hdr(area, hdr, rev, nullptr, 0)) return s;
  return mdb_lnk_line_count(area, hdr, &hdr->n_lines);
}

// Line i of the link in stored order.
unsigned StoredLine(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, uint32_t i, MDB_uline_type* line,
                    uint16_t opts) {
  uint32_t const index = hdr->rev ? hdr->n_lines - 1u - i : i;
  return MDB_get_line_from_lnk_feat_ndx(area, hdr, index, line, opts);
}

// Packs the length into the upper 28 bits and the level into the lower 4: length 1000 at level 2
// gives 16002. A longer length is clamped so that it does not lose its top bits in the shift.
uint32_t LenLvl(uint64_t len, uint8_t lvl) {
  uint64_t const l = std::min<uint64_t>(len, 0x0FFFFFFF);
  return static_cast<uint32_t>(l << 4 | (lvl & 0xFu));
}

// The walk of mdb_get_link_points.
class Places_t {
 public:
  // Keeps the caller's pointers, which must outlive the walk. The entries of out must be freshly
  // reset, because Visit compares against them. Marks are taken out of the options so that
  // latitudes arrive plain.
  Places_t(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, MDB_uline_type* line, uint16_t opts, uint32_t count,
           uint32_t const* targets, scposn_type const* positions, uint32_t const* hints,
           mdb_link_pnt_info_tag_type* out)
      : mArea(area), mHdr(hdr), mLine(line), mOpts(static_cast<uint16_t>(opts & ~kMarks)), mCount(count),
        mTargets(targets), mPositions(positions), mHints(hints), mOut(out) {}

  // Reads line i (walked: the link's length before it) and examines it; *len its length.
  unsigned Visit(uint32_t i, uint64_t walked, uint64_t* len, mdb_line_cache_type* entry) {
    if (unsigned const s = StoredLine(mArea, mHdr, i, mLine, mOpts)) return s;
    std::vector<scposn_type> const& v = mLine->ual.pnts;
    *len = 0;
    if (v.empty()) return MDB_OK;
    // One longitude scale serves the whole line, taken at the middle latitude of its ends; halving
    // before adding avoids overflow.
    int32_t const k = mdb_fxd_cos_factor(v.front().lat / 2 + v.back().lat / 2);
    bool const last_line = i + 1 >= mHdr->n_lines;
    uint64_t w = walked;
    for (size_t j = 0; j + 1 < v.size(); ++j) {
      uint32_t const seg = SegLen(v[j], v[j + 1], k);
      if (mPositions) {
        for (uint32_t p = 0; p < mCount; ++p) {
          // A hint ties a position to a single line; all ones means no hint.
          if (mHints && mHints[p] != kNone && mHints[p] != i) continue;
          scposn_type nearest;
          uint32_t const d = mdb_nearest_segpnt(&v[j], &v[j + 1], &mPositions[p], &nearest, k);
          mdb_link_pnt_info_tag_type& o = mOut[p];
          // Equal distances go on. Without targets the later place then wins.
          if (d > o.dist) continue;
          uint64_t const ofs = w + SegLen(v[j], nearest, k);
          if (d == o.dist && mTargets) {
            // Among equally near places the one closer to the target along the link stays: with
            // target 500, a place at 700 (gap 200) replaces one at 200 (gap 300). Subtracting the
            // smaller from the larger keeps the unsigned gap from wrapping.
            auto gap = [t = mTargets[p]](uint64_t x) { return x > t ? x - t : t - x; };
            if (gap(ofs) > gap(o.ofs)) continue;
          }
          Place(&o, i, j, nearest, !Same(nearest, v[j + 1]), d, ofs, k);
          // Remembers the first position's place on a last line of a loop type, for the loop
          // correction made after the walk.
          if (p == 0 && last_line && IsLoopType()) mLoop = o;
        }
      } else {
        for (uint32_t p = 0; p < mCount; ++p) {
          mdb_link_pnt_info_tag_type& o = mOut[p];
          if (o.line_ndx >= 0) continue;
          uint64_t const t = mTargets[p];
          bool const link_end = last_line && j + 2 == v.size();
          // A target beyond the link's length would never be reached, so the last segment of the
          // last line takes it and puts it on the final point.
          if (w + seg < t && !link_end) continue;
          scposn_type at = v[j + 1];
          uint8_t on = 0;
          // A segment of length 0 is excluded, as it would divide by zero below.
          if (t < w + seg && seg > 0) {
            // Back from the segment's end by the part of it beyond the target.
            auto const back = static_cast<int64_t>(w + seg - t);
            // With 200 walked, a segment of 100 and target 230, back is 70, so the place lies
            // 70/100 of the way back from the segment's end. The products are made in 64 bits,
            // since a 32-bit difference times a length can overflow.
            at.lat = static_cast<int32_t>(v[j + 1].lat - int64_t{mdb_fxd_wrap_sub(v[j + 1].lat, v[j].lat)} * back / seg);
            at.lon = static_cast<int32_t>(static_cast<uint32_t>(v[j + 1].lon) -
                                          static_cast<uint32_t>(int64_t{mdb_fxd_wrap_sub(v[j + 1].lon, v[j].lon)} * back / seg));
            on = Same(at, v[j]) ? 0 : 1;
          }
          Place(&o, i, j, at, on, 0, t, k);
        }
      }
      w += seg;
    }
    *len = w - walked;
    if (entry) {
      entry->bbox = mLine->ual.bbox;
      // An index other than 0xFFFF is what later marks the entry as filled.
      entry->line_ndx = static_cast<uint16_t>(i);
      entry->len = static_cast<uint32_t>(std::min<uint64_t>(*len, 0xFFFFFFFFu));
    }
    return MDB_OK;
  }

  // Every place placed by distance.
  bool AllPlaced() const {
    for (uint32_t p = 0; p < mCount; ++p)
      if (mOut[p].line_ndx < 0) return false;
    return true;
  }
  mdb_link_pnt_info_tag_type const& Loop() const { return mLoop; }

 private:
  // Records a place on segment j of the line held in mLine, so it must run before the next line is
  // read. The heading is that of the whole segment.
  void Place(mdb_link_pnt_info_tag_type* o, uint32_t i, size_t j, scposn_type const& at, uint8_t on, uint32_t d,
             uint64_t ofs, int32_t k) {
    std::vector<scposn_type> const& v = mLine->ual.pnts;
    o->dist = d;
    o->posn = at;
    o->line_ndx = static_cast<int16_t>(i);
    o->pnt_ndx = static_cast<uint16_t>(j);
    o->on_seg = on;
    o->ofs = static_cast<uint32_t>(std::min<uint64_t>(ofs, 0xFFFFFFFFu));
    o->heading = Heading(v[j], v[j + 1], k);
    // 10 is the direction given for a line that is not one-way.
    o->dir = mLine->oneway ? mdb_determine_1way_dir(&v[j], &v[j + 1]) : 10;
  }
  bool IsLoopType() const {
    return mLine->ual.type == 12 || (mLine->ual.type == 72 && mLine->ual.subtype == 11);
  }

  MDB_work_area_tag_type* mArea;
  MDB_ulnk_hdr_type* mHdr;
  MDB_uline_type* mLine;
  uint16_t mOpts;
  uint32_t mCount;
  uint32_t const* mTargets;
  scposn_type const* mPositions;
  uint32_t const* mHints;
  mdb_link_pnt_info_tag_type* mOut;
  // Keeps its initial state when the first position was never placed on such a line; a line index
  // below 0 shows that.
  mdb_link_pnt_info_tag_type mLoop;
};

// The whole link.
unsigned GetLink(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t opts, uint32_t link,
                 scposn_type const positions[2], uint32_t flags, MDB_sublink_type* sub) {
  *sub = MDB_sublink_type{};
  // -1 in the box and points stands for not set; a missing link returns with these values.
  sub->bbox = MDB_bbox_type{-1, -1, -1, -1};
  sub->in_pnt = scposn_type{-1, -1};
  sub->out_pnt = scposn_type{-1, -1};
  if (link == kNone) return MDB_NONE;
  MDB_KeepLevel_t keep(area);
  area->cur_lvl = area->min_lvl;
  MDB_ulnk_hdr_type hdr;
  // Read in reverse, the first line delivered is the link's last one, so a single line read gives
  // the index of the link's final point.
  if (unsigned const s = Header(area, link, 1, &hdr)) return s;
  if (unsigned const s = MDB_get_lnk_1st_line(area, &hdr, line, opts)) return s;
  uint16_t const last_line = static_cast<uint16_t>(hdr.n_lines > 0 ? hdr.n_lines - 1 : 0);
  uint16_t const last_pnt = static_cast<uint16_t>(line->ual.pnts.empty() ? 0 : line->ual.pnts.size() - 1);
  // Bit 0x40 selects the stretch from the link's start to its end; without it the indices run from
  // the end back to the start.
  if (flags & 0x40) {
    sub->first_line = 0, sub->first_pnt = 0;
    sub->last_line = last_line, sub->last_pnt = last_pnt;
  } else {
    sub->first_line = last_line, sub->first_pnt = last_pnt;
    sub->last_line = 0, sub->last_pnt = 0;
  }
  sub->len_lvl = LenLvl(hdr.rd_len, area->min_lvl);
  MDB_calc_rough_bbox(&positions[0], &positions[1], hdr.rd_len, &sub->bbox);
  return MDB_OK;
}

// The stretch between the places nearest the two positions.
unsigned GetSublink(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t opts, uint32_t link,
                    scposn_type const positions[2], MDB_sublink_type* sub) {
  // The caller's in_pnt and out_pnt survive the reset and are replaced by the place on the road
  // only when the position lies off it.
  scposn_type const in = sub->in_pnt, out = sub->out_pnt;
  *sub = MDB_sublink_type{};
  sub->bbox = MDB_bbox_type{-1, -1, -1, -1};
  sub->in_pnt = in;
  sub->out_pnt = out;
  MDB_KeepLevel_t keep(area);
  area->cur_lvl = area->min_lvl;
  mdb_link_pnt_info_tag_type places[2];
  if (unsigned const s = mdb_get_link_points(area, line, opts, link, 2, nullptr, positions, nullptr, places, nullptr))
    return s;
  if (places[0].line_ndx < 0 || places[1].line_ndx < 0) return MDB_NONE;
  if (places[0].dist > kOffRoad) sub->in_pnt = places[0].posn;
  if (places[1].dist > kOffRoad) sub->out_pnt = places[1].posn;
  sub->first_line = static_cast<uint16_t>(places[0].line_ndx);
  sub->first_pnt = places[0].pnt_ndx;
  sub->last_line = static_cast<uint16_t>(places[1].line_ndx);
  sub->last_pnt = places[1].pnt_ndx;
  // On one segment no stored point lies between the places. An all-ones first_line says so, and
  // the common line is then found in last_line.
  if (places[0].line_ndx == places[1].line_ndx && places[0].pnt_ndx == places[1].pnt_ndx) {
    sub->first_line = kNone16;
  } else if (places[0].ofs < places[1].ofs) {
    // pnt_ndx names the start of a segment, so the end with the smaller offset moves on by one to
    // the first point inside the stretch. From segment 2 to segment 5 this gives points 3 to 5;
    // the other way round, 5 to 3.
    if (places[0].on_seg) ++sub->first_pnt;
  } else if (places[1].ofs < places[0].ofs) {
    if (places[1].on_seg) ++sub->last_pnt;
  }
  uint32_t const a = places[0].ofs, b = places[1].ofs;
  sub->len_lvl = LenLvl(a > b ? a - b : b - a, area->min_lvl);
  MDB_calc_rough_bbox(&places[0].posn, &places[1].posn, a > b ? a - b : b - a, &sub->bbox);
  return MDB_OK;
}

}  // namespace mdb_sublinks

unsigned mdb_get_link_points(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t opts, uint32_t link,
                             uint32_t count, uint32_t const* targets, scposn_type const* positions,
                             uint32_t const* line_hints, mdb_link_pnt_info_tag_type* out, mdb_line_cache_type* cache) {
  using namespace mdb_sublinks;
  if (area == nullptr || line == nullptr || out == nullptr || count == 0) return MDB_FAIL;
  if (positions == nullptr && targets == nullptr) return MDB_FAIL;
  // Reset before any later return, so that after an error each entry reads as not placed.
  for (uint32_t p = 0; p < count; ++p) out[p] = mdb_link_pnt_info_tag_type{};
  if (link == kNone) return MDB_NONE;
  MDB_ulnk_hdr_type hdr;
  if (unsigned const s = Header(area, link, 0, &hdr)) return s;
  if (hdr.n_lines == 0) return MDB_NONE;
  // Preset because the status of the read below is ignored; a value of 0 turns the loop handling
  // off.
  uint8_t c_flag = 0;
  (void)MDB_get_lnk_rte_info(area, &hdr, nullptr, nullptr, nullptr, nullptr, &c_flag);
  Places_t walk(area, &hdr, line, opts, count, targets, positions, line_hints, out);
  uint32_t const n = hdr.n_lines;
  // The cache needs one entry per line, with line_ndx 0xFFFF in those not yet filled. It counts as
  // filled when its first and last entries are.
  bool const filled = cache != nullptr && cache[0].line_ndx != kNone16 && cache[n - 1].line_ndx != kNone16;
  uint64_t len = 0;
  if (filled && count == 1 && positions) {
    // Pass 0: the lines whose box holds the position; pass 1: the others whose box meets a
    // box around it as wide as the best distance so far (or the bound the skipped boxes give).
    std::vector<uint64_t> before(n + 1, 0);
    // Offsets of the line starts, needed because the two passes visit lines out of order: lengths
    // 30 and 50 give 0, 30 and 80.
    for (uint32_t i = 0; i < n; ++i) before[i + 1] = before[i] + cache[i].len;
    std::vector<bool> seen(n, false);
    uint32_t bound = kNoMetric;
    for (uint32_t i = 0; i < n; ++i) {
      uint8_t inside = 0;
      MDB_pnt_in_bbx(&cache[i].bbox, &positions[0], &inside);
      if (!inside) {
        // When no box holds the position, the smallest of these farthest distances still limits
        // the search, as some line must come at least that near.
        if (out[0].line_ndx < 0) bound = std::min(bound, MDB_max_dst_to_bbx(&positions[0], &cache[i].bbox));
        continue;
      }
      seen[i] = true;
      if (unsigned const s = walk.Visit(i, before[i], &len, nullptr)) return s;
    }
    uint32_t const radius = (out[0].line_ndx >= 0 ? out[0].dist : bound);
    MDB_bbox_type box;
    // The radius gets a margin of 255, added in 64 bits and clamped because the bound may still be
    // INT_MAX.
    MDB_calc_srch_bbox(&positions[0], static_cast<int32_t>(std::min<uint64_t>(uint64_t{radius} + 255, INT32_MAX)),
                       mdb_fxd_cos_factor(positions[0].lat), &box);
    for (uint32_t i = 0; i < n; ++i) {
      if (seen[i]) continue;
      uint8_t meets = 0;
      MDB_bbxs_ovrlp(&cache[i].bbox, &box, &meets);
      if (!meets) continue;
      if (unsigned const s = walk.Visit(i, before[i], &len, nullptr)) return s;
    }
  } else {
    uint64_t walked = 0;
    for (uint32_t i = 0; i < n; ++i) {
      if (filled && !positions && count == 1 && i + 1 < n && out[0].line_ndx < 0 &&
          walked + cache[i].len < targets[0]) {
        walked += cache[i].len;
        continue;
      }
      mdb_line_cache_type* entry = cache != nullptr && !filled ? &cache[i] : nullptr;
      unsigned const s = walk.Visit(i, walked, &len, entry);
      // No more lines ends the walk normally; places found so far stand.
      if (s == MDB_NONE) break;
      if (s != MDB_OK) return s;
      walked += len;
      // Stopping early is left out when there is a cache, because a cache being filled needs its
      // last entry to count as filled.
      if (!positions && walk.AllPlaced() && cache == nullptr) break;
    }
  }
  // A loop road: the end found before the start along the link takes the start from the
  // link's last line when that line is of a loop type.
  if (positions && count == 2 && (opts & kMarks) && c_flag && out[0].dist == 0 && out[1].dist == 0 &&
      out[1].ofs < out[0].ofs) {
    mdb_link_pnt_info_tag_type const& loop = walk.Loop();
    if (loop.line_ndx >= 0) out[0] = loop;
    // Both distances were 0; 2 is still within the off-road limit, so GetSublink leaves in_pnt and
    // out_pnt alone.
    out[0].dist = 2;
    out[1].dist = 2;
  }
  return MDB_OK;
}

unsigned MDB_get_sublink(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t opts, uint32_t link,
                         scposn_type const positions[2], uint32_t* flags, MDB_sublink_type* sub) {
  using namespace mdb_sublinks;
  if (area == nullptr || line == nullptr || positions == nullptr || flags == nullptr || sub == nullptr) return MDB_FAIL;
  // Bit 0x80 asks for the whole link, where the positions serve only for the box; otherwise they
  // are searched for on the link.
  if (*flags & 0x80) return GetLink(area, line, opts, link, positions, *flags, sub);
  return GetSublink(area, line, opts, link, positions, sub);
}

unsigned MDB_get_sublink_nodes(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t opts, uint32_t link,
                               scposn_type const positions[2], uint32_t const nodes[2], MDB_sublink_type* sub) {
  using namespace mdb_sublinks;
  if (area == nullptr || line == nullptr || positions == nullptr || nodes == nullptr || sub == nullptr) return MDB_FAIL;
  MDB_KeepLevel_t keep(area);
  area->cur_lvl = area->min_lvl;
  MDB_sublink_type near;
  // An end without a node falls back on its position, which requires the nearest-place search
  // first. With neither node given, that result is the answer.
  bool const by_position = nodes[0] == kNone || nodes[1] == kNone;
  if (by_position) {
    if (unsigned const s = GetSublink(area, line, static_cast<uint16_t>(opts | kMarks), link, positions, &near))
      return s;
    if (nodes[0] == kNone && nodes[1] == kNone) {
      *sub = near;
      return MDB_OK;
    }
  }
  MDB_sublink_type found;
  found.first_line = found.last_line = found.first_pnt = found.last_pnt = 0;
  MDB_ulnk_hdr_type hdr;
  if (unsigned const s = Header(area, link, 0, &hdr)) return s;
  mdb_lnk_node_sws_type it;
  it.hdr = hdr;
  uint32_t node = kNone;
  // The nodes are walked in step with the points: the first belongs to the link's first point,
  // each further one to the next marked point or the link's end.
  unsigned ws = mdb_get_1st_lnk_node(area, &it, &node);
  // The place of each end: by its node as the walk meets it, or by get_sublink's place.
  uint16_t near_line[2] = {near.first_line == kNone16 ? near.last_line : near.first_line, near.last_line};
  uint16_t near_pnt[2] = {near.first_pnt, near.last_pnt};
  bool met[2] = {false, false};
  uint64_t sum = 0;
  uint32_t second_line = kNone;
  // Offers one point to the ends still open: a known node matches by value, an unknown one by the
  // line and point of its nearest place. The first match stays, so a node that occurs twice counts
  // where it is first met.
  auto meet = [&](uint32_t value, uint16_t li, uint16_t pi) {
    for (int e = 0; e < 2; ++e) {
      if (met[e]) continue;
      bool const hit = nodes[e] == kNone ? (near_line[e] == li && near_pnt[e] == pi) : (value != kNone && value == nodes[e]);
      if (!hit) continue;
      met[e] = true;
      (e == 0 ? found.first_line : found.last_line) = li;
      (e == 0 ? found.first_pnt : found.last_pnt) = pi;
      if (met[0] && met[1]) second_line = li;
    }
  };
  bool done = false;
  std::vector<bool> marks;
  for (uint32_t li = 0; li < hdr.n_lines && !done; ++li) {
    unsigned const s = StoredLine(area, &hdr, li, line, static_cast<uint16_t>(opts | kMarks));
    if (s == MDB_NONE) break;
    if (s != MDB_OK) return s;
    std::vector<scposn_type>& v = line->ual.pnts;
    marks.assign(v.size(), false);
    // Marks are set aside and cleared for the whole line first, because measuring from a point
    // also uses the latitude of the next one.
    for (size_t j = 0; j < v.size(); ++j) {
      marks[j] = v[j].lat & 1;
      v[j].lat &= ~1;
    }
    for (size_t j = 0; j < v.size(); ++j) {
      bool const marked = marks[j];
      bool const link_end = li + 1 == hdr.n_lines && j + 1 == v.size();
      if (li == 0 && j == 0) {
        meet(ws == MDB_OK ? node : kNone, 0, 0);
      } else if (j > 0 && (marked || link_end)) {
        // The first point of a later line does not get here: it repeats the end of the line
        // before, and would advance the nodes twice. Once the nodes run out, kNone is offered,
        // which can still match an end sought by position.
        if (ws == MDB_OK) ws = mdb_get_nxt_lnk_node(area, &it, &node);
        meet(ws == MDB_OK ? node : kNone, static_cast<uint16_t>(li), static_cast<uint16_t>(j));
      } else if (nodes[0] == kNone || nodes[1] == kNone) {
        meet(kNone, static_cast<uint16_t>(li), static_cast<uint16_t>(j));
      }
      if ((met[0] || met[1]) && j + 1 < v.size()) {
        if (!(met[0] && met[1]) || second_line == li) sum += MDB_flat_dist(&v[j], &v[j + 1]);
      }
    }
    if (met[0] && met[1]) done = true;
  }
  *sub = found;
  sub->in_pnt = scposn_type{kMdbNoPlaceLat, 0};
  sub->out_pnt = scposn_type{kMdbNoPlaceLat, 0};
  // Length and box are filled in only when both ends were met; the status is MDB_OK either way.
  if (met[0] && met[1]) {
    sub->len_lvl = LenLvl(sum, area->min_lvl);
    MDB_calc_rough_bbox(&positions[0], &positions[1], static_cast<uint32_t>(std::min<uint64_t>(sum, 0xFFFFFFFFu)),
                        &sub->bbox);
  }
  // Both places share a segment, and the points met are the same or neighbours, such as 4 and 5:
  // the nearest-place result describes this better than two point indices.
  if (by_position && near.first_line == kNone16) {
    int const gap = int{found.first_pnt} - int{found.last_pnt};
    if (gap < 2 && gap > -2) *sub = near;
  }
  return MDB_OK;
}

unsigned MDB_get_sublink_aseg_idxs(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t opts, uint32_t link,
                                   uint16_t const ordinals[2], scposn_type out[2], MDB_sublink_type* sub) {
  using namespace mdb_sublinks;
  if (area == nullptr || line == nullptr || ordinals == nullptr || out == nullptr || sub == nullptr) return MDB_FAIL;
  *sub = MDB_sublink_type{};
  MDB_ulnk_hdr_type hdr;
  if (unsigned const s = Header(area, link, 0, &hdr)) return s;
  uint16_t const o2 = static_cast<uint16_t>(opts | kMarks);
  bool found[2] = {false, false};
  uint32_t count = 0;
  uint64_t len = 0;
  bool carry = false;
  scposn_type prev{};
  // Records an end together with its point; found then switches the length sum on at the first end
  // and off at the second.
  auto set = [&](int e, uint32_t li, uint32_t pi, scposn_type const& p) {
    found[e] = true;
    (e == 0 ? sub->first_line : sub->last_line) = static_cast<uint16_t>(li);
    (e == 0 ? sub->first_pnt : sub->last_pnt) = static_cast<uint16_t>(pi);
    out[e] = p;
  };
  uint32_t li = 0;
  unsigned s = MDB_get_lnk_1st_line(area, &hdr, line, o2);
  uint32_t last_li = 0, last_pi = 0;
  scposn_type last_p{};
  for (; s == MDB_OK; s = MDB_get_lnk_next_line(area, &hdr, line, o2), ++li) {
    std::vector<scposn_type>& v = line->ual.pnts;
    for (size_t j = 0; j < v.size(); ++j) {
      bool marked = v[j].lat & 1;
      v[j].lat &= ~1;
      if (j == 0 && carry) marked = true;
      if (li == 0 && j == 0) {
        for (int e = 0; e < 2; ++e)
          if (ordinals[e] == 0) set(e, 0, 0, v[0]);
      } else if (found[0] != found[1]) {
        // Only the way between the two ends is summed. prev carries over from line to line, so a
        // repeated first point adds nothing.
        len += MDB_flat_dist(&prev, &v[j]);
      }
      prev = v[j];
      if (marked && j + 1 < v.size()) {
        ++count;
        for (int e = 0; e < 2; ++e)
          if (!found[e] && ordinals[e] == count) set(e, li, j, v[j]);
      }
      carry = marked && j + 1 == v.size();
      // Kept across lines because the link's end is known only once the reads run out.
      last_li = li, last_pi = static_cast<uint32_t>(j), last_p = v[j];
    }
  }
  if (s != MDB_NONE && s != MDB_OK) return s;
  for (int e = 0; e < 2; ++e)
    if (!found[e] && ordinals[e] == count + 1) set(e, last_li, last_pi, last_p);
  // An ordinal beyond the link's end fails here, after sub and out may already have been written
  // in part.
  if (!(found[0] && found[1])) return MDB_FAIL;
  out[0].lat &= ~1;
  out[1].lat &= ~1;
  MDB_calc_rough_bbox(&out[0], &out[1], static_cast<uint32_t>(std::min<uint64_t>(len, 0xFFFFFFFFu)), &sub->bbox);
  sub->len_lvl = LenLvl(len, area->min_lvl);
  return MDB_OK;
}

// Takes a list made by MDB_get_link_aseg_line, or null. The points come from malloc and the list
// from new, so each is released its own way.
void MDB_free_link_aseg_line(void* points) {
  auto* list = static_cast<MDB_link_aseg_line_type*>(points);
  if (list == nullptr) return;
  std::free(list->pnts);
  delete list;
}

// Collects the points from ordinal a to ordinal b, both included, into a list the caller must
// release with MDB_free_link_aseg_line. Ordinal 0 is the link's first point; marked points and the
// link's end count on from 1. With marks on points 2 and 5 of a line, 1 and 2 give points 2 to 5,
// and 2 and 1 the same points backwards.
unsigned MDB_get_link_aseg_line(MDB_work_area_tag_type* area, uint32_t link, uint16_t a, uint16_t b,
                                uint8_t keep_marks, void** points) {
  using namespace mdb_sublinks;
  MDB_utl_assert_impl(points != nullptr, "libs/UNT/mdb_pub_lib_eplt", 185);
  if (points == nullptr) return MDB_FAIL;
  // *points must be null or a list from an earlier call, never uninitialised: an old list is
  // released, the pointer cleared and the call fails, so a second call is needed to get the new
  // one.
  if (*points != nullptr) {
    MDB_free_link_aseg_line(*points);
    *points = nullptr;
    return MDB_FAIL;
  }
  if (area == nullptr || a == b) return MDB_FAIL;
  uint16_t const lo = std::min(a, b), hi = std::max(a, b);
  MDB_ulnk_hdr_type hdr;
  if (unsigned const s = Header(area, link, 0, &hdr)) return s;
  std::vector<scposn_type> taken;
  MDB_uline_type line;
  uint32_t count = 0;
  bool reached = false;
  uint32_t li = 0;
  unsigned s = MDB_get_lnk_1st_line(area, &hdr, &line, 0x8101);
  for (; s == MDB_OK && !reached; s = MDB_get_lnk_next_line(area, &hdr, &line, 0x8101), ++li) {
    std::vector<scposn_type> const& v = line.ual.pnts;
    bool const last_line = li + 1 >= hdr.n_lines;
    for (size_t j = 0; j < v.size() && !reached; ++j) {
      scposn_type p = v[j];
      if (li == 0 && j == 0) {
        if (lo == 0) {
          if (!keep_marks) p.lat &= ~1;
          taken.push_back(p);
        }
        continue;
      }
      if (j == 0) continue;  // a later line's first point repeats the one before
      bool const marked = p.lat & 1;
      // The link's end counts even without a mark, and just once when it has one.
      if (marked || (last_line && j + 1 == v.size())) ++count;
      if (count >= lo) {
        if (!keep_marks) p.lat &= ~1;
        taken.push_back(p);
      }
      if (count == hi) reached = true;
    }
  }
  // A link with fewer ordinals than asked for returns MDB_OK with *points still null, so callers
  // must test the pointer. The status of the reads matters only here, as the loop reads one line
  // further after reaching the end.
  if (!reached) {
    if (s != MDB_OK && s != MDB_NONE) return s;
    return MDB_OK;
  }
  if (a > b) std::reverse(taken.begin(), taken.end());
  auto* list = new (std::nothrow) MDB_link_aseg_line_type;
  if (list == nullptr) return MDB_FAIL;
  // Room for at least one point is requested, since malloc may answer null for size 0 and that
  // would pass for a failure.
  list->pnts = static_cast<scposn_type*>(std::malloc(sizeof(scposn_type) * std::max<size_t>(taken.size(), 1)));
  if (list->pnts == nullptr) {
    delete list;
    return MDB_FAIL;
  }
  std::copy(taken.begin(), taken.end(), list->pnts);
  list->count = static_cast<uint32_t>(taken.size());
  *points = list;
  return MDB_OK;
}
