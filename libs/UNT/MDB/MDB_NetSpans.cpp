#include "MDB_NetSpans.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "MDB_Geometry.h"
#include "MDB_LinkLines.h"
#include "MDB_Lines.h"
#include "MDB_Nearest.h"
#include "MDB_NearestLines.h"
#include "MDB_RoadGraph.h"
#include "MDB_Sublinks.h"
#include "MTH_FixedPoint.h"

namespace mdb_net_spans {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint16_t kSplitsWanted = 0x8000;

int32_t Sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

// The length of a to b in the plane of cosine factor k.
uint32_t Length(scposn_type const& a, scposn_type const& b, int32_t k) {
  return mdb_seglen(Sub(b.lon, a.lon), Sub(b.lat, a.lat), k);
}

int32_t CosAt(int32_t lat) {
  int32_t const k = mdb_fxd_cos_s32(lat);
  return k == 0 ? 1 : k;
}

bool IsF2(MDB_work_area_tag_type const* area) { return mdb_nod_is_frmt2(&area->nod); }

// Puts the area's level back when it goes.
class KeepLevel_t {
 public:
  explicit KeepLevel_t(MDB_work_area_tag_type* area) : mArea(area), mLevel(area->cur_lvl) {}
  ~KeepLevel_t() { mArea->cur_lvl = mLevel; }
  KeepLevel_t(KeepLevel_t const&) = delete;
  KeepLevel_t& operator=(KeepLevel_t const&) = delete;

 private:
  MDB_work_area_tag_type* mArea;
  uint8_t mLevel;
};

// Reads the header of link lnk into the cursor's header and readies its lines: those at the
// current level, or, with fallback and none there, those of the link's top level. A
// second-format link's lines are counted by its node block.
unsigned OpenLink(MDB_work_area_tag_type* area, MDB_netline_ws_type* ws, uint32_t lnk, uint8_t rev, bool fallback) {
  ws->hdr = MDB_ulnk_hdr_type{};
  ws->hdr.lnk_ofs = lnk;
  if (unsigned const s = MDB_get_lnk_hdr(area, &ws->hdr, rev, nullptr, 0)) return s;
  if (IsF2(area)) {
    MDB_ulnk_hdr_type& h = ws->hdr;
    if (unsigned const s = mdb_find_link_node_block_ndx(area, lnk, &h.nod_blk)) return s;
    uint16_t ndx = 0, cnt = 0;
    if (unsigned const s = mdb_get_lnk_node_info_frmt2(area, lnk, h.nod_blk, &ndx, &cnt)) return s;
    h.nod_ndx = ndx;
    h.n_lines = cnt;
    h.cur_line = rev && cnt > 0 ? static_cast<uint16_t>(cnt - 1) : 0;
  } else if (ws->hdr.n_lines == 0 && fallback && ws->hdr.top_lvl != area->cur_lvl) {
    KeepLevel_t const keep(area);
    area->cur_lvl = ws->hdr.top_lvl;
    ws->hdr = MDB_ulnk_hdr_type{};
    ws->hdr.lnk_ofs = lnk;
    if (unsigned const s = MDB_get_lnk_hdr(area, &ws->hdr, rev, nullptr, 0)) return s;
  }
  ws->line_cnt = ws->hdr.n_lines;
  ws->line_ndx = 0;
  ws->ids_left = 0;
  ws->buf_ndx = 0;
  ws->walk = 0;
  ws->link_done = 0;
  return MDB_OK;
}

// The next line id of the open first-format link in walking order, fetched four at a time.
unsigned NextId(MDB_work_area_tag_type* area, MDB_netline_ws_type* ws, uint32_t* id) {
  if (ws->line_ndx >= ws->line_cnt) return MDB_NONE;
  if (ws->ids_left == 0) {
    auto const n = static_cast<uint16_t>(std::min<uint32_t>(4, ws->line_cnt - ws->line_ndx));
    if (unsigned const s = MDB_get_lnk_lines(area, &ws->hdr, ws->ids, n)) return s;
    ws->buf_ndx = 0;
    ws->ids_left = n;
  }
  *id = ws->ids[ws->buf_ndx++];
  --ws->ids_left;
  ++ws->line_ndx;
  return MDB_OK;
}

// The next line of the open link in walking order (its points as stored): 0, 3 after the
// last, or the read failure.
unsigned ReadLine(MDB_work_area_tag_type* area, MDB_netline_ws_type* ws, MDB_uline_type* line, uint16_t opts) {
  if (ws->line_ndx >= ws->line_cnt) return MDB_NONE;
  if (IsF2(area)) {
    if (unsigned const s = MDB_get_lnk_next_line(area, &ws->hdr, line, opts)) return s;
    ++ws->line_ndx;
    return MDB_OK;
  }
  uint32_t id = kNone;
  if (unsigned const s = NextId(area, ws, &id)) return s;
  MDB_init_line(line, id);
  return MDB_get_line(area, line, opts, nullptr);
}

void SetBox(MDB_uline_type* line) {
  auto const& p = line->ual.pnts;
  if (p.empty()) return;
  MDB_bbox_type b{p[0].lat, p[0].lon, p[0].lat, p[0].lon};
  for (scposn_type const& q : p) MDB_update_bbox(&b, &q);
  line->ual.bbox = b;
}

bool Overlaps(MDB_bbox_type const& a, MDB_bbox_type const& b) {
  return a.south <= b.north && b.south <= a.north && a.west <= b.east && b.west <= a.east;
}

// Distance along link lnk to the point nearest posn and the link's walked length; scaled to
// the stored road length at the tile's lowest level when scale is set and the link has one
// (a second-format link stores none: its walked length stands). With fallback a link without
// lines at the current level is measured on those of its top level.
unsigned Distances(MDB_work_area_tag_type* area, uint32_t lnk, scposn_type const* posn, MDB_uline_type* line,
                   uint16_t opts, uint32_t* dist, uint32_t* total, bool scale, bool fallback = false) {
  if (lnk == kNone) return MDB_NONE;
  MDB_netline_ws_type ws;
  if (unsigned const s = OpenLink(area, &ws, lnk, 0, fallback)) return s;
  if (ws.line_cnt == 0) return MDB_NONE;
  int32_t const k = CosAt(posn->lat);
  uint64_t walked = 0, d = 0;
  uint32_t best = kNone;
  bool measured = false;
  for (;;) {
    unsigned const s = ReadLine(area, &ws, line, static_cast<uint16_t>(opts & 0x7FFF));
    if (s == MDB_NONE) break;
    if (s != MDB_OK) return s;
    auto const& p = line->ual.pnts;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
      scposn_type q;
      uint32_t const m = mdb_nearest_segpnt(&p[i], &p[i + 1], posn, &q, k);
      if (!measured || m < best) {
        measured = true;
        best = m;
        d = walked + Length(p[i], q, k);
      }
      walked += Length(p[i], p[i + 1], k);
    }
  }
  walked = std::min<uint64_t>(walked, 0xFFFFFFFFu);
  d = std::min(d, walked);
  if (scale && area->cur_lvl == area->min_lvl && ws.hdr.rd_len != 0) {
    if (walked != 0) d = d * ws.hdr.rd_len / walked;
    walked = ws.hdr.rd_len;
  }
  *dist = static_cast<uint32_t>(d);
  *total = static_cast<uint32_t>(walked);
  return MDB_OK;
}

// The length of a link in the units of the list's offsets: its road length, or its walked
// length where it stores none.
unsigned LinkLength(MDB_work_area_tag_type* area, uint32_t lnk, MDB_uline_type* line, uint16_t opts, uint32_t* len) {
  MDB_ulnk_hdr_type h;
  h.lnk_ofs = lnk;
  if (unsigned const s = MDB_get_lnk_hdr(area, &h, 0, nullptr, 0)) return s;
  *len = h.rd_len;
  if (h.rd_len != 0) return MDB_OK;
  scposn_type const origin{};
  uint32_t d = 0;
  return Distances(area, lnk, &origin, line, opts, &d, len, false);
}

// Ends the iteration: the split buffer goes, the first flag is cleared.
unsigned End(MDB_netline_ws_type* ws, unsigned status) {
  ws->first = 0;
  std::free(ws->splits);
  ws->splits = nullptr;
  return status;
}

// Drops the points before the start position on the line of the first link where the walk
// reaches the start distance: the line then begins at the start position. false when the
// start lies beyond this line (its length is added to the walk).
bool TrimStart(MDB_netline_ws_type* ws, scposn_type const& start, std::vector<scposn_type>* p) {
  int32_t const k = CosAt(start.lat);
  uint64_t cum = ws->walk;
  for (size_t i = 0; i + 1 < p->size(); ++i) {
    uint32_t const len = Length((*p)[i], (*p)[i + 1], k);
    if (cum + len >= ws->start_dist) {
      ws->walk = static_cast<uint32_t>(std::min<uint64_t>(cum + Length((*p)[i], start, k), 0xFFFFFFFFu));
      p->erase(p->begin(), p->begin() + static_cast<std::ptrdiff_t>(i));
      (*p)[0] = start;
      return true;
    }
    cum += len;
  }
  ws->walk = static_cast<uint32_t>(std::min<uint64_t>(cum, 0xFFFFFFFFu));
  return false;
}

// Cuts the line of the last link after the segment where the walk reaches the end
// distance, or after its last segment when it is the link's last line; the end position
// becomes its last point and the link is done.
void TrimEnd(MDB_netline_ws_type* ws, scposn_type const& end, bool last_line, std::vector<scposn_type>* p) {
  int32_t const k = CosAt(end.lat);
  uint64_t walk = ws->walk;
  for (size_t i = 0; i + 1 < p->size(); ++i) {
    uint32_t const len = Length((*p)[i], (*p)[i + 1], k);
    if (walk + len >= ws->end_dist || (last_line && i + 2 == p->size())) {
      p->resize(i + 2);
      p->back() = end;
      ws->link_done = 1;
      break;
    }
    walk += len;
  }
  if (last_line && !ws->link_done) {
    // A line of one point: the end position follows it.
    p->push_back(end);
    ws->link_done = 1;
  }
  ws->walk = static_cast<uint32_t>(std::min<uint64_t>(walk, 0xFFFFFFFFu));
}

bool SamePlace(scposn_type const& a, scposn_type const& b) { return a.lat == b.lat && a.lon == b.lon; }

constexpr int32_t kNoPlace = static_cast<int32_t>(0xBFFFFFFFu);
constexpr uint16_t kNoAttr = 0xFFFF;

// The place ratio/255 of the way from a to b.
scposn_type OnSegment(scposn_type const& a, scposn_type const& b, uint8_t ratio) {
  auto at = [ratio](int32_t from, int32_t to) {
    int64_t const d = int64_t{to} - from;
    return static_cast<int32_t>(from + (d * ratio + (d >= 0 ? 127 : -127)) / 255);
  };
  return {at(a.lat, b.lat), at(a.lon, b.lon)};
}

// (old - r) / (255 - r) x 255, rounded: a ratio measured from r on instead of from 0.
uint8_t AfterRatio(uint32_t old, uint32_t r) {
  if (r >= 255 || old <= r) return 0;
  return static_cast<uint8_t>(((old - r) * 255 + (255 - r) / 2) / (255 - r));
}

void EraseSplit(MDB_2d_split_type* splits, uint8_t* count, uint8_t i) {
  std::copy(splits + i + 1, splits + *count, splits + i);
  --*count;
}

// The attribute that a trimmed line keeps when no split is left on it: that of the piece
// holding the end, which ends at the first split after the end's point. The attribute-change
// points near the cuts are not recorded: lines keep their splits' places instead.
uint16_t splits_special(MDB_2d_split_type const* splits, uint8_t count, size_t end_pnt) {
  for (uint8_t i = 0; i < count; ++i) {
    if (splits[i].pnt > end_pnt || (splits[i].pnt == end_pnt && splits[i].ratio > 0)) return splits[i].attr;
  }
  return kNoAttr;
}

// Reads the link's lines in walking order up to the one of walk index `index`.
unsigned LineAt(MDB_work_area_tag_type* area, MDB_netline_ws_type* ws, MDB_uline_type* line, uint16_t opts,
                uint16_t index) {
  for (;;) {
    if (unsigned const s = ReadLine(area, ws, line, opts)) return s;
    if (ws->line_ndx - 1 >= index) return MDB_OK;
  }
}

// Whether the stretch runs against the link's stored direction. Its two places are told by
// their lines and points in stored order; where both name the same point of one line (the
// ends lie on the segments before and after it), the start is the one nearer the point
// before (or farther from the point after, at the line's first point).
unsigned SpanReversed(MDB_work_area_tag_type* area, MDB_sublnk_list_type const& sub, MDB_uline_type* line,
                      uint16_t opts, bool* rev) {
  MDB_sublink_type const& sp = *sub.span;
  if (sp.first_line != sp.last_line || sp.first_pnt != sp.last_pnt) {
    *rev = sp.first_line > sp.last_line || (sp.first_line == sp.last_line && sp.first_pnt > sp.last_pnt);
    return MDB_OK;
  }
  MDB_netline_ws_type ws;
  if (unsigned const s = OpenLink(area, &ws, sub.lnk, 0, false)) return s;
  if (unsigned const s = LineAt(area, &ws, line, opts, sp.first_line)) return s;
  std::vector<scposn_type> const& p = line->ual.pnts;
  *rev = false;
  if (p.size() < 2 || sp.first_pnt >= p.size()) return MDB_OK;
  if (sp.first_pnt > 0) {
    scposn_type const& before = p[sp.first_pnt - 1u];
    *rev = MDB_flat_dist(&sub.start, &before) > MDB_flat_dist(&sub.end, &before);
  } else {
    *rev = MDB_flat_dist(&sub.start, &p[1]) < MDB_flat_dist(&sub.end, &p[1]);
  }
  return MDB_OK;
}

// The next line of a sublink's stretch of one link (see MDB_get_nxt_net_line).
unsigned StretchLine(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t opts, MDB_sublnk_list_type const& sub,
                     MDB_netline_ws_type* ws) {
  if (sub.span == nullptr) return End(ws, MDB_FAIL);
  MDB_sublink_type const& sp = *sub.span;
  KeepLevel_t const keep(area);
  area->cur_lvl = area->min_lvl;
  // With splits the option bits are also the most points a line may have after split points
  // were added.
  bool const with_splits = ws->splits != nullptr;
  auto const line_opts = static_cast<uint16_t>(opts & 0x7FFF);
  uint16_t const max_points = line_opts;
  bool const has_in = sp.in_pnt.lat != kMdbNoPlaceLat, has_out = sp.out_pnt.lat != kMdbNoPlaceLat;
  if (ws->first) {
    if (sp.first_line == 0xFFFF) {
      // Both places on the one line last_line: its record with the places as its points.
      if (unsigned const s = OpenLink(area, ws, sub.lnk, 0, false)) return End(ws, s);
      if (unsigned const s = LineAt(area, ws, line, line_opts, sp.last_line)) return End(ws, s);
      line->ual.pnts = {sub.start};
      if (has_in) line->ual.pnts.push_back(sp.in_pnt);
      if (has_out) line->ual.pnts.push_back(sp.out_pnt);
      line->ual.pnts.push_back(sub.end);
      MDB_calc_rough_bbox(&sub.start, &sub.end, 0, &line->ual.bbox);
      ws->first = 0;
      ws->link_done = 1;
      ws->last_posn = sub.end;
      return MDB_OK;
    }
    bool rev = false;
    if (unsigned const s = SpanReversed(area, sub, line, line_opts, &rev)) return End(ws, s);
    if (unsigned const s = OpenLink(area, ws, sub.lnk, rev ? 1 : 0, false)) return End(ws, s);
    uint16_t const n = ws->line_cnt;
    if (n == 0) return End(ws, MDB_NONE);
    if (sp.first_line >= n || sp.last_line >= n) return End(ws, MDB_FAIL);
    ws->span_first = rev ? static_cast<uint16_t>(n - 1 - sp.first_line) : sp.first_line;
    ws->span_last = rev ? static_cast<uint16_t>(n - 1 - sp.last_line) : sp.last_line;
    ws->first = 0;
  } else if (ws->link_done) {
    return End(ws, MDB_NONE);
  }
  for (;;) {
    if (unsigned const s = ReadLine(area, ws, line, line_opts)) return End(ws, s);
    auto const index = static_cast<uint16_t>(ws->line_ndx - 1);
    if (index < ws->span_first) continue;
    std::vector<scposn_type>& p = line->ual.pnts;
    bool const rev = ws->hdr.rev != 0;
    MDB_2d_split_type* const splits = ws->splits;
    uint8_t& cnt = ws->split_cnt;
    cnt = 0;
    if (with_splits) {
      if (unsigned const s = MDB_get_2d_line_splits(area, line->lnk_aux, splits, &cnt)) return End(ws, s);
    }
    if (rev) {
      std::reverse(p.begin(), p.end());
      mdb_mirror_splits(static_cast<uint16_t>(p.size()), splits, cnt);
    }
    size_t const np = p.size();
    auto walked = [rev, np](uint16_t pnt) -> size_t { return rev ? (pnt < np ? np - 1 - pnt : 0) : pnt; };
    uint16_t attr_end = kNoAttr;
    if (index == ws->span_last) {
      // The line of the end: the points after the end's point go with the splits beyond
      // them; a split on the cut segment waits as the edge; then its place off the road and
      // the end position follow.
      size_t const keep_to = std::min(walked(sp.last_pnt), np == 0 ? size_t{0} : np - 1);
      mdb_split_edge_type edge;
      if (with_splits) {
        attr_end = splits_special(splits, cnt, keep_to);
        uint8_t kept = 0;
        for (uint8_t i = 0; i < cnt; ++i) {
          MDB_2d_split_type const& x = splits[i];
          if (x.pnt < keep_to || (x.pnt == keep_to && x.ratio == 0)) {
            splits[kept++] = x;
          } else if (x.pnt == keep_to && edge.pnt.lat == kNoPlace && keep_to + 1 < np) {
            edge.pnt = OnSegment(p[keep_to], p[keep_to + 1], x.ratio);
            edge.attr = i + 1 < cnt ? splits[i + 1].attr : x.attr;
          }
        }
        cnt = kept;
      }
      if (keep_to + 1 < p.size()) p.resize(keep_to + 1);
      if (has_out) lbuf_pushback(line, sp.out_pnt, splits, &cnt, &edge);
      lbuf_pushback(line, sub.end, splits, &cnt, &edge);
      ws->link_done = 1;
    }
    if (index == ws->span_first) {
      // The line of the start: the points before the start's point go and the start takes
      // the place of the first; its place off the road becomes the second point.
      size_t const v = walked(sp.first_pnt);
      if (v >= 2 && v - 1 < p.size()) {
        auto const drop = static_cast<uint16_t>(v - 1);
        uint8_t kept = 0;
        for (uint8_t i = 0; i < cnt; ++i) {
          if (splits[i].pnt < drop) continue;
          splits[kept] = splits[i];
          splits[kept++].pnt = static_cast<uint16_t>(splits[i].pnt - drop);
        }
        cnt = kept;
        p.erase(p.begin(), p.begin() + drop);
        lbuf_front(line, sub.start, splits, &cnt);
      } else if (v == 1 && !p.empty()) {
        lbuf_front(line, sub.start, splits, &cnt);
      } else if (p.empty() || !SamePlace(p.front(), sub.start)) {
        p.insert(p.begin(), sub.start);
        for (uint8_t i = 0; i < cnt; ++i) ++splits[i].pnt;
      }
      if (has_in) lbuf_pushinsert(line, 1, sp.in_pnt, splits, &cnt);
    }
    if (with_splits) mdb_apply_splits(line, splits, &cnt, attr_end, max_points);
    if (index >= ws->span_last) ws->link_done = 1;
    if (p.empty()) {
      if (ws->link_done) return End(ws, MDB_NONE);
      continue;
    }
    ws->last_posn = p.back();
    SetBox(line);
    if (ws->clip && !Overlaps(line->ual.bbox, area->srch_bbox)) {
      if (ws->link_done) return End(ws, MDB_NONE);
      continue;
    }
    return MDB_OK;
  }
}

}  // namespace mdb_net_spans

void lbuf_pushback(MDB_uline_type* line, scposn_type const& point, MDB_2d_split_type* splits, uint8_t* count,
                   mdb_split_edge_type* edge) {
  using namespace mdb_net_spans;
  std::vector<scposn_type>& p = line->ual.pnts;
  if (!p.empty()) {
    auto const last = static_cast<uint16_t>(p.size() - 1);
    if (edge != nullptr && edge->pnt.lat != kNoPlace &&
        MDB_flat_dist(&p[last], &edge->pnt) < MDB_flat_dist(&p[last], &point)) {
      if (*count < 255) splits[(*count)++] = {last, get_splits_ratio(&p[last], &edge->pnt, &point, nullptr), edge->attr};
      edge->pnt.lat = kNoPlace;
    } else if (*count > 0 && splits[*count - 1].pnt == last && splits[*count - 1].ratio == 0) {
      splits[*count - 1].pnt = static_cast<uint16_t>(last + 1);
    }
  }
  p.push_back(point);
}

void lbuf_front(MDB_uline_type* line, scposn_type const& point, MDB_2d_split_type* splits, uint8_t* count) {
  using namespace mdb_net_spans;
  std::vector<scposn_type>& p = line->ual.pnts;
  if (p.empty()) {
    p.push_back(point);
    return;
  }
  if (p.size() >= 2) {
    uint8_t const r = get_splits_ratio(&p[0], &point, &p[1], nullptr);
    for (uint8_t i = 0; i < *count && splits[i].pnt == 0;) {
      if (r >= splits[i].ratio) {
        EraseSplit(splits, count, i);
      } else {
        splits[i].ratio = AfterRatio(splits[i].ratio, r);
        ++i;
      }
    }
  }
  p.front() = point;
}

void lbuf_pushinsert(MDB_uline_type* line, uint16_t index, scposn_type const& point, MDB_2d_split_type* splits,
                     uint8_t* count) {
  using namespace mdb_net_spans;
  std::vector<scposn_type>& p = line->ual.pnts;
  if (index > p.size()) index = static_cast<uint16_t>(p.size());
  if (index > 0 && index < p.size()) {
    auto const seg = static_cast<uint16_t>(index - 1);
    uint8_t const r = get_splits_ratio(&p[seg], &point, &p[index], nullptr);
    for (uint8_t i = 0; i < *count; ++i) {
      MDB_2d_split_type& x = splits[i];
      if (x.pnt >= index) {
        ++x.pnt;
      } else if (x.pnt == seg && x.ratio > 0) {
        if (x.ratio < r) {
          x.ratio = static_cast<uint8_t>((uint32_t{x.ratio} * 255 + r / 2) / r);
        } else if (x.ratio > r) {
          x.pnt = index;
          x.ratio = AfterRatio(x.ratio, r);
        } else {
          x.pnt = index;
          x.ratio = 0;
        }
      }
    }
  } else {
    for (uint8_t i = 0; i < *count; ++i)
      if (splits[i].pnt >= index) ++splits[i].pnt;
  }
  p.insert(p.begin() + index, point);
}

void mdb_mirror_splits(uint16_t n, MDB_2d_split_type* splits, uint8_t count) {
  if (count == 0 || n == 0) return;
  MDB_2d_split_type out[255];
  out[0] = {static_cast<uint16_t>(n - 1), 0, splits[0].attr};
  for (uint8_t i = 1; i < count; ++i) {
    MDB_2d_split_type const& before = splits[i - 1];
    auto const seg = static_cast<uint16_t>(n >= 2 && before.pnt <= n - 2 ? n - 2 - before.pnt : 0);
    out[i] = {seg, static_cast<uint8_t>(255 - before.ratio), splits[i].attr};
  }
  std::reverse_copy(out, out + count, splits);
}

void mdb_apply_splits(MDB_uline_type* line, MDB_2d_split_type* splits, uint8_t* count, uint16_t attr_end,
                      uint16_t max_points) {
  using namespace mdb_net_spans;
  std::vector<scposn_type>& p = line->ual.pnts;
  if (p.empty()) return;
  if (*count == 0 && attr_end != kNoAttr) {
    splits[0] = {static_cast<uint16_t>(p.size() - 1), 0, static_cast<uint8_t>(attr_end)};
    *count = 1;
  }
  if (*count + p.size() < max_points) {
    // From the last split to the first, each inside a segment becomes a point of its own.
    for (int i = *count - 1; i >= 0; --i) {
      MDB_2d_split_type& x = splits[i];
      if (x.ratio == 0 || size_t{x.pnt} + 1 >= p.size()) continue;
      scposn_type const at = OnSegment(p[x.pnt], p[x.pnt + 1u], x.ratio);
      p.insert(p.begin() + x.pnt + 1, at);
      for (int j = i + 1; j < *count; ++j) ++splits[j].pnt;
      ++x.pnt;
      x.ratio = 0;
    }
  }
  for (scposn_type& q : p) {
    q.lat &= ~int32_t{0xF};
    q.lon &= ~int32_t{0xF};
  }
  size_t from = 0;
  for (uint8_t i = 0; i < *count; ++i) {
    size_t const upto = std::min<size_t>(splits[i].pnt, p.size() - 1);
    for (size_t k = from; k <= upto && k < p.size(); ++k) {
      p[k].lat |= splits[i].attr >> 4;
      p[k].lon |= splits[i].attr & 0xF;
    }
    from = std::max(from, upto + 1);
  }
}

uint8_t get_splits_ratio(scposn_type const* a, scposn_type const* b, scposn_type const* c, uint8_t* complement) {
  uint64_t const ab = std::max<uint32_t>(1, MDB_flat_dist(a, b));
  uint64_t const bc = std::max<uint32_t>(1, MDB_flat_dist(b, c));
  auto r = static_cast<uint32_t>((255 * ab + (ab + bc) / 2) / (ab + bc));
  if (r == 0) r = 1;
  if (complement != nullptr) *complement = static_cast<uint8_t>(255 - r);
  return static_cast<uint8_t>(r);
}

unsigned mdb_get_distances(MDB_work_area_tag_type* area, uint32_t lnk, scposn_type const* posn, MDB_uline_type* line,
                           uint16_t opts, uint32_t* dist, uint32_t* total) {
  if (area == nullptr || posn == nullptr || line == nullptr || dist == nullptr || total == nullptr) return MDB_FAIL;
  return mdb_net_spans::Distances(area, lnk, posn, line, opts, dist, total, true);
}

unsigned MDB_get_dist_along_net(MDB_work_area_tag_type* area, scposn_type const* posn, MDB_uline_type* line,
                                uint16_t opts, MDB_lnk_dscrptr_type const* dsc, MDB_nrst_nlinfo_type* info) {
  using namespace mdb_net_spans;
  if (area == nullptr || posn == nullptr || line == nullptr || dsc == nullptr || info == nullptr) return MDB_FAIL;
  KeepLevel_t const keep(area);
  area->cur_lvl = area->min_lvl;
  if (dsc->kind() == 1) return MDB_NONE;
  MDB_lnk_list_type const& list = dsc->list;
  // The nearest of the list's road lines.
  int32_t const k = CosAt(posn->lat);
  MDB_nrst_linfo_type best;
  for (uint32_t i = 0; i < list.count; ++i) {
    MDB_netline_ws_type ws;
    uint32_t const lnk = list.links[i] & kMdbLnkListOfs;
    if (unsigned const s = OpenLink(area, &ws, lnk, 0, false)) return s;
    for (;;) {
      unsigned const s = ReadLine(area, &ws, line, static_cast<uint16_t>(opts & 0x7FFF));
      if (s == MDB_NONE) break;
      if (s != MDB_OK) return s;
      MDB_nrst_linfo_type c;
      if (MDB_get_nrst_linfo(posn, k, nullptr, line, &c) && c.metric < best.metric) {
        best = c;
        best.lnk_ofs = lnk;
      }
    }
  }
  if (best.metric == kNone) return MDB_NONE;
  info->lnk = best.lnk_ofs;
  info->posn = best.posn;
  info->metric = best.metric;
  info->total = 0;
  uint32_t d = 0, whole = 0;
  if (unsigned const s = Distances(area, best.lnk_ofs, &best.posn, line, opts, &d, &whole, true)) return s;
  uint64_t sum = 0;
  for (uint32_t i = 0; i < list.count; ++i) {
    uint32_t const lnk = list.links[i] & kMdbLnkListOfs;
    bool const fwd = (list.links[i] & kMdbLnkListRev) == 0;
    bool const first = i == 0, last = i + 1 == list.count;
    uint32_t len = 0;
    if (unsigned const s = LinkLength(area, lnk, line, opts, &len)) return s;
    if (lnk == best.lnk_ofs) {
      bool matched = true;
      uint64_t part = 0;
      if (first) {
        if (fwd && d >= list.start_ofs) part = d - list.start_ofs;
        else if (!fwd && list.start_ofs >= d) part = list.start_ofs - d;
        else matched = false;
      } else if (last) {
        if (fwd && list.end_ofs >= d) part = d;
        else if (!fwd && d >= list.end_ofs) part = len >= d ? len - d : 0;
        else matched = false;
      } else {
        part = fwd ? d : (len >= d ? len - d : 0);
      }
      if (matched) {
        info->total = static_cast<uint32_t>(std::min<uint64_t>(sum + part, 0xFFFFFFFFu));
        return MDB_OK;
      }
    }
    uint64_t whole_part = len;
    if (first) whole_part = fwd ? (len >= list.start_ofs ? len - list.start_ofs : 0) : list.start_ofs;
    else if (last) whole_part = fwd ? list.end_ofs : (len >= list.end_ofs ? len - list.end_ofs : 0);
    sum += whole_part;
  }
  info->total = static_cast<uint32_t>(std::min<uint64_t>(sum, 0xFFFFFFFFu));
  return MDB_OK;
}

unsigned MDB_get_1st_net_line(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t opts,
                              MDB_lnk_dscrptr_type const* dsc, MDB_netline_ws_type* ws) {
  if (area == nullptr || line == nullptr || dsc == nullptr || ws == nullptr) return MDB_FAIL;
  ws->first = 1;
  ws->started = 0;
  ws->lnk_ndx = 0;
  ws->line_ndx = ws->line_cnt = 0;
  ws->link_done = 0;
  ws->last_posn = dsc->kind() == 1 ? dsc->sub.start : dsc->list.start;
  std::free(ws->splits);
  ws->splits = nullptr;
  if (opts & mdb_net_spans::kSplitsWanted) {
    ws->splits = static_cast<MDB_2d_split_type*>(std::calloc(255, sizeof(MDB_2d_split_type)));
    if (ws->splits == nullptr) return MDB_FAIL;
  }
  return MDB_get_nxt_net_line(area, line, opts, dsc, ws);
}

unsigned MDB_get_nxt_net_line(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t opts,
                              MDB_lnk_dscrptr_type const* dsc, MDB_netline_ws_type* ws) {
  using namespace mdb_net_spans;
  if (area == nullptr || line == nullptr || dsc == nullptr || ws == nullptr) return MDB_FAIL;
  if (dsc->kind() == 1) {
    MDB_sublnk_list_type const& sub = dsc->sub;
    // A straight piece without a link: one line from the start through the span's places
    // off the road (when given) to the end, then nothing.
    if (sub.lnk != kNone) return StretchLine(area, line, opts, sub, ws);
    if (!ws->first) return End(ws, MDB_NONE);
    MDB_init_line(line, kNone);
    line->ual.pnts = {sub.start};
    if (sub.span != nullptr) {
      if (sub.span->in_pnt.lat != kMdbNoPlaceLat) line->ual.pnts.push_back(sub.span->in_pnt);
      if (sub.span->out_pnt.lat != kMdbNoPlaceLat) line->ual.pnts.push_back(sub.span->out_pnt);
    }
    line->ual.pnts.push_back(sub.end);
    MDB_calc_rough_bbox(&sub.start, &sub.end, 0, &line->ual.bbox);
    ws->first = 0;
    ws->last_posn = sub.end;
    return MDB_OK;
  }
  MDB_lnk_list_type const& list = dsc->list;
  // The split buffer serves the sublink form only.
  if (ws->first && ws->splits != nullptr) {
    std::free(ws->splits);
    ws->splits = nullptr;
  }
  if (ws->first == 0 && ws->lnk_ndx == 0) return MDB_NONE;
  auto const line_opts = static_cast<uint16_t>(opts & 0x7FFF);
  for (;;) {
    bool const fresh = ws->first && ws->lnk_ndx == 0;
    if (fresh || ws->link_done || ws->line_ndx >= ws->line_cnt) {
      if (ws->lnk_ndx >= list.count) return End(ws, MDB_NONE);
      uint16_t const i = ws->lnk_ndx;
      uint32_t const lnk = list.links[i] & kMdbLnkListOfs;
      uint8_t const rev = (list.links[i] & kMdbLnkListRev) ? 1 : 0;
      if (unsigned const s = OpenLink(area, ws, lnk, rev, true)) return End(ws, s);
      MDB_ulnk_hdr_type const hdr = ws->hdr;
      uint16_t const cnt = ws->line_cnt;
      uint32_t d = 0, total = 0;
      if (i == 0 && !ws->untrimmed) {
        if (unsigned const s = Distances(area, lnk, &list.start, line, line_opts, &d, &total, false, true)) return End(ws, s);
        ws->start_dist = rev ? total - d : d;
      }
      if (i + 1 == list.count && !ws->untrimmed) {
        if (unsigned const s = Distances(area, lnk, &list.end, line, line_opts, &d, &total, false, true)) return End(ws, s);
        ws->end_dist = rev ? total - d : d;
      }
      // The distance reads used the cursor's header; the link's own is put back.
      ws->hdr = hdr;
      ws->line_cnt = cnt;
      ws->line_ndx = 0;
      ws->ids_left = 0;
      ws->walk = 0;
      ws->link_done = 0;
      ++ws->lnk_ndx;
      if (cnt == 0) {
        ws->link_done = 1;
        continue;
      }
    }
    bool const on_first = ws->lnk_ndx == 1 && !ws->started;
    bool const on_last = ws->lnk_ndx == list.count;
    if (ws->clip && !on_first && !on_last && !IsF2(area) && ws->line_ndx + 1 < ws->line_cnt) {
      // A line in between whose subdivision lies outside the search box is skipped unread.
      uint32_t id = kNone;
      if (unsigned const s = NextId(area, ws, &id)) return End(ws, s);
      if (mdb_get_rlrec(area, static_cast<uint16_t>(id >> 16), 0) == MDB_OK &&
          !Overlaps(area->rgn_bbox, area->srch_bbox))
        continue;
      MDB_init_line(line, id);
      if (unsigned const s = MDB_get_line(area, line, line_opts, nullptr)) return End(ws, s);
    } else if (unsigned const s = ReadLine(area, ws, line, line_opts)) {
      return End(ws, s);
    }
    bool const last_line = ws->line_ndx >= ws->line_cnt;
    std::vector<scposn_type>& p = line->ual.pnts;
    if (ws->hdr.rev) std::reverse(p.begin(), p.end());
    if (on_first) {
      if (!ws->untrimmed && !TrimStart(ws, list.start, &p)) continue;
      ws->started = 1;
    }
    if (ws->lnk_ndx > 1) ws->started = 1;
    if (on_last && !ws->untrimmed) TrimEnd(ws, list.end, last_line, &p);
    ws->first = 0;
    if (p.empty()) continue;
    ws->last_posn = p.back();
    SetBox(line);
    if (ws->clip && !Overlaps(line->ual.bbox, area->srch_bbox)) continue;
    return MDB_OK;
  }
}
