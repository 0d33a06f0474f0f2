/*
 * Turns a place on a road link into an address answer: position, heading, house number, street,
 * city and postal code for both sides. A nearest query starts from a position and asks the cross
 * reference for the link (mode 1), while a search result brings its segment and offset (mode 0);
 * both meet in mdb_extract_adr. There Collect joins the link's lines into one point list, Place
 * fixes segment, offset and segment length on it, and Info reads the address streams. Place has to
 * come before Info, because the numbers are interpolated from what it sets. The work area's
 * current level is switched to the detailed one for this and put back afterwards.
 */
#include "MDB_NearestAddress.h"

#include <vector>

#include "MDB_AddrPointTable.h"
#include "MDB_AddressData.h"
#include "MDB_LinkLines.h"
#include "MDB_LinkXref.h"
#include "MDB_Lines.h"
#include "MDB_Nearest.h"
#include "MDB_NetLinks.h"
#include "MDB_PointAddresses.h"
#include "MDB_RoadLabels.h"
#include "MTH_FixedPoint.h"

namespace mdb_nearest_address {

// Marks a missing link in a request and a missing street, city or postal code in an answer.
constexpr uint32_t kNone = 0xFFFFFFFFu;
// The line option that keeps the per-point extra bit flagging address nodes.
constexpr uint16_t kAddressNodes = 0x8000;

// One shape point of the link's lines in walking order, with the cosine of its line.
struct Point_t {
  // Holds the plain coordinate: Collect clears the address flag in the latitude's lowest bit
  // before storing it.
  scposn_type p;
  bool node = false;
  // Together with index this names the point as a request does (line_ndx, seg_pnt), so Place can
  // find it again after the lines were joined.
  uint32_t line = 0;
  uint32_t index = 0;
  // Signed 1.31 fraction; the default is just below 1, so longitude differences stay practically
  // unscaled.
  int32_t cos = 0x7FFFFFFF;
};

// The sum is formed in 64 bits because two latitudes of the same sign can exceed 32; the division
// truncates toward zero.
int32_t Mean(int32_t a, int32_t b) { return static_cast<int32_t>((int64_t{a} + b) / 2); }

// Subtracts modulo 2^32, so a step across the 180 degree meridian comes out short: 0x80000010
// minus 0x7FFFFFF0 is 0x20.
int32_t Sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

// Scaled by the cosine of the start point a, so the order of the arguments matters where two lines
// with different cosines meet.
uint32_t Len(Point_t const& a, Point_t const& b) {
  return mdb_seglen(Sub(b.p.lon, a.p.lon), Sub(b.p.lat, a.p.lat), a.cos == 0 ? 1 : a.cos);
}

// The bearing of a to b (clockwise from north) minus a quarter turn.
int32_t Heading(Point_t const& a, Point_t const& b) {
  int32_t const n = Sub(b.p.lat, a.p.lat);
  int32_t const e = mdb_fxd_mul_s32(Sub(b.p.lon, a.p.lon), a.cos);
  uint32_t const bearing = static_cast<uint32_t>(mdb_fxd_atan2_s32(n, e));
  // A full turn is 2^32, so the unsigned subtraction wraps as an angle does: a bearing of 0 gives
  // -0x40000000, a bearing of 0x40000000 gives 0.
  return static_cast<int32_t>(bearing - 0x40000000u);
}

// The points of the link's lines; a line's first point equal to the previous line's last is
// dropped. With address data the flagged points are address nodes (flag bit cleared).
unsigned Collect(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* lnk, MDB_uline_type* line, uint16_t opts,
                 std::vector<Point_t>* out) {
  bool const nodes = lnk->has_adr != 0;
  // Without address data the option is masked out even if the caller set it, since the lowest
  // latitude bit is then read as part of the coordinate.
  uint16_t const request = static_cast<uint16_t>(nodes ? opts | kAddressNodes : opts & ~kAddressNodes);
  unsigned s = MDB_get_lnk_1st_line(area, lnk, line, request);
  for (uint32_t line_ndx = 0; s == MDB_OK; ++line_ndx) {
    std::vector<scposn_type> const& pts = line->ual.pnts;
    int32_t cos = 0x7FFFFFFF;
    if (!pts.empty()) {
      int32_t const first = nodes ? pts.front().lat & ~1 : pts.front().lat;
      int32_t const last = nodes ? pts.back().lat & ~1 : pts.back().lat;
      // One cosine serves the whole line, taken at the mean of its end latitudes, so lengths
      // within a line are all on the same scale.
      cos = mdb_fxd_cos_s32(Mean(first, last));
    }
    for (uint32_t k = 0; k < pts.size(); ++k) {
      Point_t pt;
      pt.p = pts[k];
      // The flag travels in bit 0 of the latitude. It has to be cleared before the comparison
      // below, or a joint flagged on one line only would not be recognised as the same point.
      if (nodes) {
        pt.node = (pt.p.lat & 1) != 0;
        pt.p.lat &= ~1;
      }
      pt.line = line_ndx, pt.index = k, pt.cos = cos;
      // The joint is kept once, so a node flagged on both lines opens one address segment and not
      // two. It takes the new line's number, index 0 and cosine, because the shape segment that
      // starts here belongs to the new line; its node flag survives if either copy had it.
      if (k == 0 && !out->empty() && out->back().p.lat == pt.p.lat && out->back().p.lon == pt.p.lon) {
        out->back().node = out->back().node || pt.node;
        out->back().line = line_ndx, out->back().index = 0, out->back().cos = cos;
        continue;
      }
      out->push_back(pt);
    }
    s = MDB_get_lnk_next_line(area, lnk, line, request);
  }
  // MDB_NONE is the normal end of the lines, so a link without lines succeeds with an empty list.
  return s == MDB_NONE ? MDB_OK : s;
}

// The address segment of each shape segment i (points i and i + 1).
std::vector<uint16_t> Segments(std::vector<Point_t> const& pts) {
  // An empty list is handled apart because size() - 1 would wrap around.
  std::vector<uint16_t> seg(pts.size() > 0 ? pts.size() - 1 : 0);
  uint16_t s = 0;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    // A node opens the next segment, except at point 0, where segment 0 starts anyway. Five points
    // with nodes at 0, 2 and 4 give 0, 0, 1, 1; the node at the last point starts nothing.
    if (i > 0 && pts[i].node) ++s;
    seg[i] = s;
  }
  return seg;
}

// Position, heading, offset and segment of the answer from the link's geometry.
void Place(std::vector<Point_t> const& pts, uint8_t mode, mdb_extract_adr_type const* req,
           MDB_nrst_adrs_type* ans) {
  if (pts.empty()) return;
  std::vector<uint16_t> const seg = Segments(pts);
  size_t at = 0;  // the shape segment of the position
  uint32_t acc = 0;
  // Mode 1 measures the offset from the position: the full shape segments of the same address
  // segment before it, plus the straight distance from the shape point to the position. With 40
  // behind it in the segment and 12 into the next shape segment, the offset is 52.
  if (mode == 1) {
    for (size_t i = 0; i < pts.size(); ++i) {
      if (pts[i].line == req->line_ndx && pts[i].index == req->seg_pnt) {
        at = i;
        break;
      }
    }
    // The last point starts no shape segment, so the one that ends there is used.
    if (at + 1 >= pts.size() && at > 0) at = pts.size() - 2;
    uint16_t const s = seg.empty() ? 0 : seg[at];
    for (size_t i = 0; i < at; ++i) {
      if (seg[i] == s) acc += Len(pts[i], pts[i + 1]);
    }
    Point_t target = pts[at];
    target.p = req->posn;
    ans->posn = req->posn;
    ans->ofs = acc + Len(pts[at], target);
    ans->seg = s;
  } else {
    // Mode 0 goes the other way, from a given segment and offset to a position; a negative offset
    // counts as 0.
    uint32_t const want = req->ofs < 0 ? 0 : static_cast<uint32_t>(req->ofs);
    ans->seg = req->seg;
    ans->ofs = want;
    bool placed = false;
    size_t last_nonzero = kNone;
    for (size_t i = 0; i < seg.size() && !placed; ++i) {
      if (seg[i] != req->seg) continue;
      uint32_t const len = Len(pts[i], pts[i + 1]);
      if (len != 0) last_nonzero = i;
      at = i;
      // The sum is widened to 64 bits so that it cannot wrap. The point is then found backward
      // from the shape segment's end: with 40 accumulated, a length of 30 and 52 wanted, the
      // excess is 18 and the point lies 18/30 of the step before the end.
      if (uint64_t{acc} + len >= want) {
        uint32_t const excess = static_cast<uint32_t>(uint64_t{acc} + len - want);
        int32_t const l = static_cast<int32_t>(len > 0x7FFFFFFFu ? 0x7FFFFFFFu : len);
        scposn_type p = pts[i + 1].p;
        // A zero-length shape segment would divide by zero; its end point is the answer as it
        // stands.
        if (len != 0) {
          p.lat = Sub(p.lat, MDB_scale_s32(static_cast<int32_t>(excess), Sub(pts[i + 1].p.lat, pts[i].p.lat), l));
          p.lon = Sub(p.lon, MDB_scale_s32(static_cast<int32_t>(excess), Sub(pts[i + 1].p.lon, pts[i].p.lon), l));
        }
        ans->posn = p;
        placed = true;
      }
      acc += len;
    }
    // An offset beyond the segment's length ends at the end point of its last shape segment.
    if (!placed) ans->posn = pts[at + 1 < pts.size() ? at + 1 : at].p;
    // Two equal points have no direction, so the heading comes from the last shape segment with a
    // length that was passed on the way.
    if (Len(pts[at], pts[at + 1 < pts.size() ? at + 1 : at]) == 0 && last_nonzero != kNone) at = last_nonzero;
  }
  if (at + 1 < pts.size()) ans->heading = Heading(pts[at], pts[at + 1]);
  // The segment's length, its start point and the shape point after it.
  uint32_t total = 0;
  // The whole address segment is summed here, not just the part up to the position, because
  // est_adr needs the offset in proportion to this length.
  bool first = true;
  for (size_t i = 0; i < seg.size(); ++i) {
    if (seg[i] != ans->seg) continue;
    if (first) {
      ans->seg_start = pts[i].p;
      ans->seg_next = pts[i + 1].p;
      first = false;
    }
    total += Len(pts[i], pts[i + 1]);
  }
  ans->seg_len = total;
  for (MDB_nrst_adr_side_type& side : ans->side) side.road_posn = side.adr_posn = ans->posn;
}

// The items are read in sequence and the list state holds the latest one, so the item of segment
// seg is reached by reading seg + 1 of them from the list's start.
unsigned AdvanceList(MDB_work_area_tag_type* area, mdb_list_state_type* list, uint32_t n) {
  mdb_fbuf_type fb;
  uint8_t buf[16];
  if (unsigned const s = mdb_adr_open_rdr(area, list->ofs, &fb, buf)) return s;
  for (uint32_t i = 0; i < n; ++i) {
    if (unsigned const s = mdb_get_nxt_list_item(list, &fb)) return s;
  }
  return MDB_OK;
}

// The test for -1 must come before the shift: shifted, it would become 0x3FFFFFFF and pass for a
// value. A flagged value loses its two lowest bits, so 41 becomes 10.
uint32_t Value(int32_t v, bool flagged) {
  if (v == -1) return kNone;
  return flagged ? static_cast<uint32_t>(v) >> 2 : static_cast<uint32_t>(v);
}

// A side's range and the mask and format it comes with.
struct SideRange_t {
  // When this stays false the parity stays 0, for which est_adr returns the number 0.
  bool has = false;
  int32_t first = 0, last = 0;
  uint8_t parity = 0, fmt = 0;
  uint32_t mask = 0;
};

// Bit n stands for name slot n, so a mask of 5 carries slots 0 and 2. The bound on slot is needed
// because shifting a 32-bit value by 32 or more is undefined.
bool Carries(uint32_t mask, uint8_t slot) { return slot < 32 && ((mask >> slot) & 1) != 0; }

// The numbers of the segment from its ranges: the main stream's, or the secondary stream's
// where it carries the side's name.
unsigned Numbers(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type const* lnk, mdb_uadr_hdr_type& h, uint8_t mode,
                 mdb_extract_adr_type const* req, MDB_nrst_adrs_type* ans) {
  uint32_t const seg = ans->seg;
  uint8_t const names = mdb_adr_name_cnt(lnk);
  // The main stream and its masks, one range a segment.
  mdb_fbuf_type fb;
  uint8_t buf[16];
  if (unsigned const s = mdb_adr_open_rdr(area, h.main.ofs, &fb, buf)) return s;
  for (uint32_t i = 0; i <= seg; ++i) {
    if (unsigned const s = mdb_get_nxt_anum_rng(area, &h.main, &fb, 0)) return s;
  }
  uint32_t main_mask = h.main.mask;
  // A mask of 0 in the main stream means the masks are in a list of their own, again one per
  // segment, so it is read to the same segment.
  if (main_mask == 0) {
    if (unsigned const s = mdb_adr_open_rdr(area, h.mask.ofs, &fb, buf)) return s;
    for (uint32_t i = 0; i <= seg; ++i) {
      if (unsigned const s = mdb_get_nxt_lbl_mask(&h.mask, &fb, names)) return s;
    }
    main_mask = h.mask.mask;
  }
  // The secondary stream through the segment: the requested sub-range, else each side's
  // first range with numbers.
  SideRange_t sec[2];
  if (h.second.left != 0) {
    if (unsigned const s = mdb_adr_open_rdr(area, h.second.ofs, &fb, buf)) return s;
    uint32_t at = 0, in_seg = 0;
    // A segment may have several ranges here, and item_end marks its last one; so at moves on only
    // then, while in_seg numbers the ranges of the wanted segment from 1. The stream may end
    // before that segment, which leaves both sides without a secondary range.
    while (at <= seg) {
      if (unsigned const s = mdb_get_nxt_anum_rng(area, &h.second, &fb, 1)) return s;
      if (h.second.eos) break;
      if (at == seg) {
        ++in_seg;
        for (int side = 0; side < 2; ++side) {
          // A requested sub-range is taken by its number alone. Otherwise each side keeps its own
          // first range with numbers, so the two sides may come from different ranges.
          bool const wanted = req->sub_rng != 0 ? in_seg == req->sub_rng : !sec[side].has;
          if (wanted && h.second.out_par[side] != 0) {
            sec[side] = {true, h.second.start[side], h.second.end[side], h.second.out_par[side], h.second.fmt[side],
                         h.second.mask};
          }
        }
      }
      if (h.second.item_end) ++at;
    }
  }
  for (int side = 0; side < 2; ++side) {
    MDB_nrst_adr_side_type& out = ans->side[side];
    SideRange_t main;
    if (h.main.out_par[side] != 0) {
      main = {true, h.main.start[side], h.main.end[side], h.main.out_par[side], h.main.fmt[side], main_mask};
    }
    bool const main_carries = Carries(main_mask, out.slot);
    // A requested sub-range wins outright. Otherwise the secondary range steps in when the main
    // one has no numbers or is not under the side's name, and the secondary one is. With slot 1, a
    // main mask of 1 and a secondary mask of 2, the secondary range is used.
    bool const use_sec = sec[side].has && (req->sub_rng != 0 || ((!main.has || !main_carries) &&
                                                                  Carries(sec[side].mask, out.slot)));
    SideRange_t const* r = nullptr;
    if (use_sec) {
      r = &sec[side];
    } else if (mode == 1 || main_carries) {
      // A position query accepts the main range even under another name; a search result does not,
      // and its side then gets no number.
      r = &main;
    }
    if (r == nullptr) continue;
    out.nmbr = est_adr(r->first, r->last, r->parity, ans->seg_len, ans->ofs);
    out.fmt = r->fmt;
    // The number belongs to another name than the side shows, so the side is switched to the first
    // name that the range carries. With slot 1 and a mask of 1 it becomes slot 0.
    if (!Carries(r->mask, out.slot)) {
      for (uint8_t i = 0; i < 4 && i < names; ++i) {
        if (!Carries(r->mask, i)) continue;
        out.slot = i;
        out.street = lnk->names[i].lbl_ofs;
        break;
      }
    }
  }
  return MDB_OK;
}

// The numbers, cities, postal codes and street names of the segment (the answer's segment,
// offset and segment length already set).
unsigned Info(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type const* lnk, MDB_uline_type* line, uint16_t line_opts,
              mdb_apt_adr_srch_wa_type* apt, uint8_t mode, mdb_extract_adr_type const* req, MDB_nrst_adrs_type* ans) {
  mdb_uadr_hdr_type h;
  if (unsigned const s = mdb_get_adr_hdr(area, lnk, &h, nullptr, apt)) return s;
  // A search result that is a point address: its number and positions are the stored point's.
  bool const point = mode == 0 && req->pnt_ndx != -1 && line != nullptr && h.pa.left != 0 && h.pa_file != nullptr;
  if (point) {
    if (unsigned const s = mdb_extract_point_addr(area, &h, line, line_opts, 0, req, ans, apt)) return s;
  }
  uint32_t const seg = ans->seg;
  if (unsigned const s = AdvanceList(area, &h.zip, seg + 1)) return s;
  if (unsigned const s = AdvanceList(area, &h.city, seg + 1)) return s;
  // The extra city lists are numbered from 1, with 0 for none; a number above the count falls back
  // to the regular city list.
  bool const xcity = req->xcity != 0 && req->xcity <= h.xcity_cnt;
  if (req->xcity != 0) {
    for (uint32_t i = 0; i < h.xcity_cnt && i < 7; ++i) {
      if (unsigned const s = AdvanceList(area, &h.xcity[i].list, seg + 1)) return s;
    }
  }
  if (!point) {
    if (unsigned const s = Numbers(area, lnk, h, mode, req, ans)) return s;
  }
  mdb_list_state_type const& cities = xcity ? h.xcity[req->xcity - 1].list : h.city;
  // Only an extra list can have values with the two low bits to drop; the regular cities and
  // postal codes are used whole.
  bool const flagged = xcity && h.xcity[req->xcity - 1].flag != 0;
  ans->side[0].city = Value(cities.first, flagged);
  ans->side[1].city = Value(cities.second, flagged);
  ans->side[0].zip = Value(h.zip.first, false);
  ans->side[1].zip = Value(h.zip.second, false);
  return MDB_OK;
}

// The most detailed level's value of the current-level field.
uint8_t DetailedLevel(MDB_work_area_tag_type const* area) {
  // Looks for the level that the map translates to 0; if there is none, the current level stays in
  // use.
  for (uint8_t l = 0; l < 9; ++l) {
    if (area->net.lvl_map[l] == 0) return l;
  }
  return area->cur_lvl;
}

void Name(MDB_ulnk_hdr_type const& lnk, uint8_t slot, MDB_nrst_adrs_type* ans) {
  for (MDB_nrst_adr_side_type& side : ans->side) {
    side.slot = slot;
    // A slot beyond the four names leaves the sides without a street.
    side.street = slot < 4 ? lnk.names[slot].lbl_ofs : kNone;
  }
}

// The street name shown at a position: the road's local name (the name in the user's
// language that is no road number, searched along the road's chain of links). When that
// name sits on another link of the chain, the answer is about that link, unless it carries
// no address data and this one does: then the local name is taken among this link's names.
unsigned LocalName(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* lnk, MDB_nrst_adrs_type* ans) {
  // The search may move at to another link of the chain, so comparing it with lnk_ofs afterwards
  // tells where the name was found.
  uint32_t at = lnk->lnk_ofs, label = kNone;
  uint8_t slot = 0;
  if (unsigned const s = mdb_get_local_name(area, &at, &label, &slot, 1, 0)) return s;
  if (at != lnk->lnk_ofs) {
    MDB_ulnk_hdr_type other;
    other.lnk_ofs = at;
    if (unsigned const s = MDB_get_lnk_hdr(area, &other, 0, nullptr, 0)) return s;
    if (!other.has_adr && lnk->has_adr) {
      at = lnk->lnk_ofs;
      // Repeats the search with the chain argument 0 and at set back, so that label and slot refer
      // to this link's names and fit its address masks.
      if (unsigned const s = mdb_get_local_name(area, &at, &label, &slot, 0, 0)) return s;
    } else {
      *lnk = other;
    }
  }
  for (MDB_nrst_adr_side_type& side : ans->side) {
    side.slot = slot;
    side.street = label;
  }
  return MDB_OK;
}

}  // namespace mdb_nearest_address

void mdb_clear_nrst_adr(MDB_nrst_adrs_type* answer) {
  if (answer != nullptr) *answer = MDB_nrst_adrs_type{};
}

int32_t est_adr(int32_t first, int32_t last, uint8_t parity, uint32_t len, uint32_t offset) {
  int64_t const step = parity == 1 || parity == 2 ? 2 : parity == 3 ? 1 : 0;
  if (step == 0) return 0;
  int64_t const lo = first < last ? first : last, hi = first < last ? last : first;
  // Without a length there is no proportion to take, so the lower number is returned.
  if (len == 0) return static_cast<int32_t>(lo);
  // A descending range is counted from its far end: for 20 to 10, length 100 and offset 30 the
  // position is 70, which gives 4 steps and the number 18.
  uint32_t const pos = last >= first ? offset : (offset > len ? 0 : len - offset);
  int64_t const n = (hi - lo) / step;
  // n x pos / len, rounded to nearest with halves upward.
  int64_t const k = (n * 2 * pos + len) / (2 * int64_t{len});
  return static_cast<int32_t>(lo + step * k);
}

unsigned mdb_extract_adr(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t line_opts, uint8_t mode,
                         mdb_extract_adr_type* request, MDB_nrst_adrs_type* answer) {
  using namespace mdb_nearest_address;
  if (area == nullptr || line == nullptr || request == nullptr || answer == nullptr) return MDB_FAIL;
  mdb_clear_nrst_adr(answer);
  mdb_apt_adr_srch_wa_type apt;
  mdb_apt_init_adr_srch_wa(&apt);
  // Failing to open this is no error: Info is then given null in its place, and the close is
  // skipped.
  bool const apt_open = mdb_apt_open_adr_srch_wa(area->map_id, &apt) == MDB_OK;
  unsigned status = MDB_OK;
  // Saved because the work area belongs to the caller; there is no return between the switch and
  // the restore below.
  uint8_t const level = area->cur_lvl;
  if (request->lnk == kNone) {
    status = MDB_NONE;
  } else {
    area->cur_lvl = DetailedLevel(area);
    MDB_ulnk_hdr_type lnk;
    lnk.lnk_ofs = request->lnk;
    status = MDB_get_lnk_hdr(area, &lnk, 0, nullptr, 0);
    // Must run before the points are collected, as it may replace the link by another of the
    // chain.
    if (status == MDB_OK && mode == 1) status = LocalName(area, &lnk, answer);
    if (status == MDB_OK) {
      // A search result names the slot it was found under.
      if (mode == 0) Name(lnk, request->slot, answer);
      // Tells the caller which link the answer is about, which may differ from the one requested.
      request->lnk = lnk.lnk_ofs;
      std::vector<Point_t> pts;
      status = Collect(area, &lnk, line, line_opts, &pts);
      if (status == MDB_OK) Place(pts, mode, request, answer);
      // A link without address data still succeeds, with the street, position and heading set so
      // far.
      if (status == MDB_OK && lnk.has_adr) status = Info(area, &lnk, line, line_opts, apt_open ? &apt : nullptr, mode, request, answer);
    }
    area->cur_lvl = level;
  }
  if (apt_open) {
    unsigned const s = mdb_apt_close_adr_srch_wa(&apt);
    // An earlier failure is kept; the result of closing counts only when everything else
    // succeeded.
    if (status == MDB_OK) status = s;
  }
  return status;
}

// Answers for the start of a link's first segment without reading its geometry. As the segment
// length is 0, est_adr gives the lower number of the range. The street starts from name slot 0,
// not from the local name.
unsigned MDB_extract_nrst_adr(MDB_work_area_tag_type* area, uint32_t lnk_ofs, MDB_nrst_adrs_type* answer) {
  using namespace mdb_nearest_address;
  if (area == nullptr || answer == nullptr) return MDB_FAIL;
  MDB_ulnk_hdr_type lnk;
  lnk.lnk_ofs = lnk_ofs;
  unsigned status = MDB_get_lnk_hdr(area, &lnk, 0, nullptr, 0);
  // A link without address data is reported as success and the answer is left as the caller passed
  // it.
  if (status == MDB_OK && !lnk.has_adr) return MDB_OK;
  if (status == MDB_OK) {
    Name(lnk, 0, answer);
    answer->seg = 0, answer->ofs = 0, answer->seg_len = 0;
    mdb_extract_adr_type req;
    req.lnk = lnk_ofs;
    status = Info(area, &lnk, nullptr, 0, nullptr, 1, &req, answer);
  }
  if (status != MDB_OK) mdb_clear_nrst_adr(answer);
  return status;
}

unsigned MDB_get_nrst_adr(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t line_opts,
                          MDB_nrst_linfo_type* info, MDB_nrst_adrs_type* answer) {
  if (area == nullptr || line == nullptr || info == nullptr || answer == nullptr) return MDB_FAIL;
  // Copied because info is handed to the same call for its results, and the query position must
  // not change while it is being used.
  scposn_type const position = info->posn;
  if (unsigned const s = MDB_get_lnk_xref(area, &position, line, line_opts, info)) {
    mdb_clear_nrst_adr(answer);
    return s;
  }
  mdb_extract_adr_type request;
  request.lnk = info->lnk_ofs;
  request.posn = info->posn;
  request.line_ndx = info->line_id;
  request.seg_pnt = info->seg_ndx;
  // Selects the regular city list.
  request.xcity = 0;
  return mdb_extract_adr(area, line, line_opts, 1, &request, answer);
}

// Gives the bare number range of one side without interpolating, and without regard to the name
// masks. The main stream goes first; if it has no numbers on that side, the segment's first
// secondary range that has some is used. MDB_FAIL also stands for a link without address data and
// for a side without numbers; city and zip may be null.
unsigned mdb_get_adr_seg_side(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type const* lnk, uint32_t seg, uint8_t side,
                              int32_t* first, int32_t* last, uint32_t* city, uint32_t* zip) {
  using namespace mdb_nearest_address;
  if (area == nullptr || lnk == nullptr || first == nullptr || last == nullptr || side > 1) return MDB_FAIL;
  if (!lnk->has_adr) return MDB_FAIL;
  mdb_uadr_hdr_type h;
  if (unsigned const s = mdb_get_adr_hdr(area, lnk, &h, nullptr, nullptr)) return s;
  if (unsigned const s = AdvanceList(area, &h.zip, seg + 1)) return s;
  if (unsigned const s = AdvanceList(area, &h.city, seg + 1)) return s;
  mdb_fbuf_type fb;
  uint8_t buf[16];
  if (unsigned const s = mdb_adr_open_rdr(area, h.main.ofs, &fb, buf)) return s;
  for (uint32_t i = 0; i <= seg; ++i) {
    if (unsigned const s = mdb_get_nxt_anum_rng(area, &h.main, &fb, 0)) return s;
  }
  bool found = h.main.out_par[side] != 0;
  if (found) {
    *first = h.main.start[side], *last = h.main.end[side];
  } else if (h.second.left != 0) {
    if (unsigned const s = mdb_adr_open_rdr(area, h.second.ofs, &fb, buf)) return s;
    for (uint32_t at = 0; at <= seg && !found;) {
      if (unsigned const s = mdb_get_nxt_anum_rng(area, &h.second, &fb, 1)) return s;
      if (h.second.eos) break;
      if (at == seg && h.second.out_par[side] != 0) {
        *first = h.second.start[side], *last = h.second.end[side];
        found = true;
      }
      // Moves to the next segment only after the last range of the current one.
      if (h.second.item_end) ++at;
    }
  }
  if (!found) return MDB_FAIL;
  if (city != nullptr) *city = Value(side == 0 ? h.city.first : h.city.second, false);
  if (zip != nullptr) *zip = Value(side == 0 ? h.zip.first : h.zip.second, false);
  return MDB_OK;
}

// The counterpart of est_adr: from a house number to its offset and position on the segment.
// Number 16 in 10 to 20 on a length of 100 gives offset 60, and est_adr turns 60 back into 16.
unsigned mdb_adr_place_nmbr(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t line_opts, uint32_t lnk_ofs,
                            uint16_t seg, int32_t nmbr, int32_t first, int32_t last, int32_t* offset,
                            scposn_type* posn) {
  using namespace mdb_nearest_address;
  if (area == nullptr || line == nullptr || offset == nullptr || posn == nullptr) return MDB_FAIL;
  uint8_t const level = area->cur_lvl;
  area->cur_lvl = DetailedLevel(area);
  MDB_ulnk_hdr_type lnk;
  lnk.lnk_ofs = lnk_ofs;
  unsigned status = MDB_get_lnk_hdr(area, &lnk, 0, nullptr, 0);
  std::vector<Point_t> pts;
  if (status == MDB_OK) status = Collect(area, &lnk, line, line_opts, &pts);
  // Restored before the status is looked at, so that a failed read leaves the caller's level
  // intact too. With no points, offset and posn are not written.
  area->cur_lvl = level;
  if (status != MDB_OK || pts.empty()) return status;
  std::vector<uint16_t> const segs = Segments(pts);
  uint32_t len = 0;
  for (size_t i = 0; i < segs.size(); ++i) {
    if (segs[i] == seg) len += Len(pts[i], pts[i + 1]);
  }
  // Capped to fit the signed scaling below. A range of a single number has no span to divide by,
  // so it is placed at the middle of the segment.
  int32_t const l = static_cast<int32_t>(len > 0x7FFFFFFFu ? 0x7FFFFFFFu : len);
  *offset = first == last ? l / 2 : MDB_scale_s32(l, Sub(nmbr, first), Sub(last, first));
  mdb_extract_adr_type req;
  req.seg = seg;
  req.ofs = *offset;
  MDB_nrst_adrs_type ans;
  // Mode 0 reads just the segment and the offset from the request, so the other fields can stay at
  // their defaults.
  Place(pts, 0, &req, &ans);
  *posn = ans.posn;
  return MDB_OK;
}
