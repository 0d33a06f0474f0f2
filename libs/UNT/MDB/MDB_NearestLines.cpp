#include "MDB_NearestLines.h"

#include <algorithm>
#include <cwchar>
#include <utility>
#include <vector>

#include "MDB_Areas.h"
#include "MDB_FeatureLists.h"
#include "MDB_Frame.h"
#include "MDB_HostPort.h"
#include "MDB_Labels.h"
#include "MDB_Lines.h"
#include "MDB_LinkXref.h"
#include "MDB_MapInfo.h"
#include "MDB_Nearest.h"
#include "MDB_NearestAddress.h"
#include "MDB_NodeAccess.h"
#include "MDB_NetLinks.h"
#include "MDB_NetSpans.h"
#include "MDB_RoadGraph.h"
#include "MDB_Text.h"
#include "MTH_FixedPoint.h"
#include "MPL_Filter.h"

namespace mdb_nearest_lines {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint8_t kTwoWay = 10;
constexpr uint8_t kOneWayUnset = 1;
constexpr int32_t kBearingLimit = 0x60000000;  // 135 degrees
// Label reads of the name test: a bare label id, its buffer and options (the text in the
// map's code page, body only).
constexpr uint8_t kLabelKind = 5;
constexpr uint32_t kLabelBytes = 151;
constexpr uint32_t kLabelOptions = 0x880006;
// A chain of continuation links longer than this is taken as a loop in damaged data.
constexpr unsigned kMaxChainedLinks = 4096;

// The road network's own link headers: the names of a link, the next link of its chain
// (second network format) and its address-data flag.
unsigned NetLinkHeader(MDB_work_area_tag_type* area, uint32_t link, MDB_nrst_lnk_src_type::Header_t* header) {
  MDB_ulnk_hdr_type hdr;
  hdr.lnk_ofs = link;
  if (unsigned const s = MDB_get_lnk_hdr(area, &hdr, 0, nullptr, 0)) return s;
  for (unsigned i = 0; i < 4; ++i) header->labels[i] = hdr.names[i].lbl_ofs;
  header->next = mdb_nod_is_frmt2(&area->nod) ? hdr.more_lnk : kNone;
  header->has_address = hdr.has_adr;
  return MDB_OK;
}

unsigned NetLinkCarries(MDB_work_area_tag_type* area, uint32_t link, uint32_t label) {
  MDB_ulnk_hdr_type hdr;
  hdr.lnk_ofs = link;
  if (unsigned const s = MDB_get_lnk_hdr(area, &hdr, 0, nullptr, 0)) return s;
  for (auto const& name : hdr.names) {
    if (name.lbl_ofs == label) return MDB_OK;
  }
  return MDB_NONE;
}

constexpr MDB_nrst_lnk_src_type kNetLinkSource{&NetLinkHeader, &NetLinkCarries};
MDB_nrst_lnk_src_type const* gLinkSource = &kNetLinkSource;

inline int32_t Sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

int32_t LongitudeScale(int32_t lat) {
  int32_t const k = mdb_fxd_cos_s32(lat);
  return k == 0 ? 1 : k;
}

// The box of the segment a -> b, a's longitude west unless b lies west of it.
MDB_bbox_type SegmentBox(scposn_type const& a, scposn_type const& b) {
  MDB_bbox_type box;
  box.north = std::max(a.lat, b.lat);
  box.south = std::min(a.lat, b.lat);
  bool const eastward = Sub(b.lon, a.lon) >= 0;
  box.west = eastward ? a.lon : b.lon;
  box.east = eastward ? b.lon : a.lon;
  return box;
}

bool Overlaps(MDB_bbox_type const& a, MDB_bbox_type const& b) {
  uint8_t result = 0;
  MDB_bbxs_ovrlp(&a, &b, &result);
  return result != 0;
}

bool Same(scposn_type const& a, scposn_type const& b) { return a.lat == b.lat && a.lon == b.lon; }

void Identify(MDB_uline_type const& line, MDB_nrst_linfo_type* info) {
  info->line_id = line.ual.lctn;
  info->lnk_ofs = line.net_off;
  info->line_val = line.ual.lbl;
  info->line_type = line.ual.type;
  info->subtype = line.ual.subtype;
  info->metric = kNone;
}

// Records segment i as the nearest one.
void Record(MDB_uline_type const& line, uint16_t i, uint32_t distance, scposn_type const& nearest,
            MDB_nrst_linfo_type* info) {
  auto const& v = line.ual.pnts;
  info->metric = distance;
  info->seg_a = v[i];
  info->seg_b = v[i + 1u];
  info->seg_ndx = i;
  info->posn = nearest;
  std::size_t const last = v.size() - 1;
  if (i == 0 && Same(nearest, v[0])) {
    info->seg_pos = 0;
  } else if (i + 1u == last && Same(nearest, v[last])) {
    info->seg_pos = 2;
  } else {
    info->seg_pos = 1;
  }
}

uint16_t VertexCount(MDB_uline_type const& line) {
  return static_cast<uint16_t>(std::min<std::size_t>(line.ual.pnts.size(), 0xFFFF));
}

// The heading sector 0-7 (north, clockwise) of a segment as the bearing test counts it.
uint32_t BearingSector(scposn_type const& a, scposn_type const& b, int32_t k) {
  int64_t const dy = Sub(b.lat, a.lat);
  int64_t const dx = mdb_fxd_mul_s32(Sub(b.lon, a.lon), k);
  int64_t const ax = dx < 0 ? -dx : dx;
  int64_t const ay = dy < 0 ? -dy : dy;
  if (2 * ax <= ay) return dy < 0 ? 4 : 0;
  if (2 * ay <= ax) return dx < 0 ? 6 : 2;
  if (dx > 0) return dy > 0 ? 1 : 3;
  return dy > 0 ? 7 : 5;
}

// |bearing - sector| on the circle, as a signed 32-bit magnitude.
int32_t BearingDifference(uint32_t bearing, uint32_t sector) {
  auto const d = static_cast<int32_t>(bearing - (sector << 29));
  return d >= 0 ? d : -(d | 1);
}

MDB_nrst_linfo_type EmptySlot() {
  MDB_nrst_linfo_type slot{};
  slot.line_id = slot.lnk_ofs = slot.line_val = slot.metric = kNone;
  return slot;
}

// Whether a kept result ranks at or after the candidate.
bool RanksAtOrAfter(MDB_nrst_linfo_type const& slot, MDB_nrst_linfo_type const& c) {
  if (slot.access != c.access) return slot.access > c.access;
  if (slot.name_mismatch != c.name_mismatch) return slot.name_mismatch > c.name_mismatch;
  return slot.metric >= c.metric;
}

// Inserts the candidate into the sorted results, of which filled are in use: its slot, or n
// when it was dropped.
uint16_t Insert(MDB_nrst_linfo_type* results, uint16_t n, uint16_t* filled, MDB_nrst_linfo_type const& c) {
  uint16_t at = 0;
  while (at < *filled && !RanksAtOrAfter(results[at], c)) ++at;
  if (at >= n) return n;  // behind a full array
  uint16_t const kept = std::min<uint16_t>(*filled, static_cast<uint16_t>(n - 1));
  for (uint16_t j = kept; j > at; --j) results[j] = results[j - 1];
  results[at] = c;
  *filled = static_cast<uint16_t>(kept + 1);
  return at;
}

// Whether the wanted name contains one of the label texts of the road's links: mismatch
// 0 when it does, 1 when not. 0 or the code of a failed read.
unsigned NameMismatch(MDB_work_area_tag_type* area, uint32_t link, wchar_t const* name, uint8_t* mismatch) {
  *mismatch = 1;
  if (link == kNone) return MDB_OK;
  if (gLinkSource == nullptr || gLinkSource->lnk_hdr == nullptr) return MDB_FAIL;
  for (unsigned chained = 0; link != kNone && chained < kMaxChainedLinks; ++chained) {
    MDB_nrst_lnk_src_type::Header_t header;
    unsigned const s = gLinkSource->lnk_hdr(area, link, &header);
    if (s != MDB_OK) return s;
    for (uint32_t label : header.labels) {
      if (label == 0 || label == kNone) continue;
      char text[kLabelBytes] = {};
      unsigned const r = MDB_get_lbl_id_ex(area, &label, kLabelKind, text, kLabelBytes, kLabelOptions, nullptr);
      if (r != MDB_OK) return r;
      wchar_t wide[kLabelBytes] = {};
      int32_t written = 0;
      if (UNI_cnvrt_to_sys(text, area->code_page, static_cast<int32_t>(sizeof wide), wide, &written) == 0) return MDB_FAIL;
      wide[kLabelBytes - 1] = 0;
      if (ustrstr_ignorecase(name, wide) != nullptr) {
        *mismatch = 0;
        return MDB_OK;
      }
    }
    link = header.next;
  }
  return MDB_OK;
}

// Whether the line passes a selector of kinds 1 to 3: 0 with the answer, else a read code.
unsigned Selected(MDB_work_area_tag_type* area, MDB_uline_type const& line, mdb_dsrd_id_info_type const* selector,
                  bool* selected) {
  *selected = true;
  if (selector == nullptr) return MDB_OK;
  uint32_t const link = line.net_off;
  switch (selector->kind) {
    case 1: *selected = link == selector->id; return MDB_OK;
    case 2: {
      *selected = false;
      if (link == kNone) return MDB_OK;
      if (gLinkSource == nullptr || gLinkSource->lnk2lbl_id == nullptr) return MDB_FAIL;
      unsigned const s = gLinkSource->lnk2lbl_id(area, link, selector->id);
      if (s != MDB_OK && s != MDB_NONE) return s;
      *selected = s == MDB_OK;
      return MDB_OK;
    }
    case 3: {
      *selected = false;
      if (link == kNone) return MDB_OK;
      if (gLinkSource == nullptr || gLinkSource->lnk_hdr == nullptr) return MDB_FAIL;
      MDB_nrst_lnk_src_type::Header_t header;
      unsigned const s = gLinkSource->lnk_hdr(area, link, &header);
      if (s != MDB_OK) return s;
      *selected = header.has_address != 0;
      return MDB_OK;
    }
    default: return MDB_OK;
  }
}


// The access class of a candidate for vehicle kind v: 2 when both directions along its link
// segment are closed to v and to every road vehicle, 1 when closed to v only, 0 when open.
// 0 or the code of a failed read (the class then stays 2).
unsigned AccessClass(MDB_work_area_tag_type* area, uint16_t options, MDB_nrst_linfo_type const& c, uint8_t v,
                     uint8_t* access) {
  *access = 2;
  if (c.lnk_ofs == kNone) return MDB_OK;  // no road: no way through for any vehicle
  // A pure function of the tile's bytes, the link, the nearest point, the options and the
  // kind: the start search of a leg meets the goal search's candidates of the leg before.
  if (mdb_kept_access_class(area, c.lnk_ofs, c.posn, options, v, access)) return MDB_OK;
  MDB_rte_goal_type goal;
  mdb_initialize_goal_type(&goal, area->map_id);
  MDB_uline_type scratch;
  MDB_ulnk_hdr_type hdr;
  if (unsigned const s = mdb_fill_goal_from_linfo(area, nullptr, &scratch, options, &c, &goal, nullptr, &hdr)) return s;
  unsigned const f = mdb_fill_goal_nodes_from_address_segment(area, &hdr, &scratch, options, &goal, nullptr);
  if (f != MDB_OK) return f;
  MDB_rte_nod_wa_type nodes;
  if (unsigned const s = MDB_open_rte_nod_work_area(area, &nodes, 0, 0)) return s;
  static constexpr uint8_t kRoad[4] = {0, 3, 6, 8};
  bool const road_kind = v == 0 || v == 3 || v == 6 || v == 8;
  bool any_all = false, any_full = false;
  unsigned status = MDB_OK;
  for (int pass = 0; pass < 2 && status == MDB_OK; ++pass) {
    MDB_adj_node_info_type adjs[30];
    uint8_t cnt = 0;
    unsigned s = MDB_OK;
    if (goal.node_a != kNone && goal.node_b != kNone) {
      uint32_t const from = pass == 0 ? goal.node_a : goal.node_b, to = pass == 0 ? goal.node_b : goal.node_a;
      s = RTE_get_node_adjacency(&nodes, from, to, &adjs[0]);
      if (s == MDB_OK) cnt = 1;
    } else if (goal.node_a != kNone || goal.node_b != kNone) {
      s = mdb_get_nrst_node_adjs(&nodes, goal.node_a != kNone ? goal.node_a : goal.node_b, adjs, 30, &cnt);
    }
    if (s == MDB_NONE) {
      cnt = 0;
    } else if (s != MDB_OK) {
      status = s;
      break;
    }
    bool const all = mdb_adjs_access_set(adjs, cnt, &v, 1, nodes.nod.access_mask);
    bool const full = !road_kind || mdb_adjs_access_set(adjs, cnt, kRoad, 4, nodes.nod.access_mask);
    any_all = any_all || all;
    any_full = any_full || full;
  }
  MDB_close_rte_nod_work_area(&nodes);
  if (status != MDB_OK) return status;
  *access = !any_all ? 0 : !any_full ? 1 : 2;
  mdb_keep_access_class(area, c.lnk_ofs, c.posn, options, v, *access);
  return MDB_OK;
}

}  // namespace mdb_nearest_lines

MDB_nrst_lnk_src_type const* mdb_set_nrst_lnk_src(MDB_nrst_lnk_src_type const* source) {
  return std::exchange(mdb_nearest_lines::gLinkSource, source);
}

unsigned mdb_nrst_lnk_hdr(MDB_work_area_tag_type* area, uint32_t link, MDB_nrst_lnk_src_type::Header_t* header) {
  using mdb_nearest_lines::gLinkSource;
  if (gLinkSource == nullptr || gLinkSource->lnk_hdr == nullptr) return MDB_FAIL;
  return gLinkSource->lnk_hdr(area, link, header);
}

uint8_t MDB_get_nrst_linfo(scposn_type const* position, int32_t k, MDB_bbox_type const* box, MDB_uline_type const* line,
                           MDB_nrst_linfo_type* info) {
  using namespace mdb_nearest_lines;
  Identify(*line, info);
  info->access = 0;
  info->dir = line->oneway ? kOneWayUnset : kTwoWay;
  uint16_t const count = VertexCount(*line);
  if (count < 2) return 0;
  auto const& v = line->ual.pnts;
  for (uint16_t i = 0; i + 1 < count; ++i) {
    if (box != nullptr && !Overlaps(SegmentBox(v[i], v[i + 1u]), *box)) continue;
    scposn_type nearest;
    uint32_t const d = mdb_nearest_segpnt(&v[i], &v[i + 1u], position, &nearest, k);
    if (d < info->metric) Record(*line, i, d, nearest, info);
  }
  if (info->metric == kNone) return 0;
  if (line->oneway) info->dir = mdb_determine_1way_dir(&info->seg_a, &info->seg_b);
  info->side = mdb_get_side(&info->seg_a, &info->seg_b, position);
  return 1;
}

uint8_t MDB_get_nrst_linfo_brg_lmt(scposn_type const* position, uint32_t bearing, int32_t k, uint32_t radius,
                                   MDB_uline_type const* line, MDB_nrst_linfo_type* info, int32_t limit) {
  using namespace mdb_nearest_lines;
  MDB_bbox_type box;
  auto const r = static_cast<int32_t>(std::min<uint32_t>(radius, INT32_MAX));
  MDB_calc_srch_bbox(position, r, k, &box);
  Identify(*line, info);
  info->dir = line->oneway ? kOneWayUnset : kTwoWay;
  uint16_t const count = VertexCount(*line);
  struct Best_t {
    bool found = false;
    uint16_t index = 0;
    uint32_t distance = kNone;
    scposn_type nearest;
  } nearest_overall, matched;
  auto const& v = line->ual.pnts;
  for (uint16_t i = 0; i + 1 < count; ++i) {
    if (!Overlaps(SegmentBox(v[i], v[i + 1u]), box)) continue;
    scposn_type nearest;
    uint32_t const d = mdb_nearest_segpnt(&v[i], &v[i + 1u], position, &nearest, k);
    if (d > radius) continue;
    if (!nearest_overall.found || d < nearest_overall.distance) nearest_overall = {true, i, d, nearest};
    if (line->oneway && (!matched.found || d < matched.distance) &&
        BearingDifference(bearing, BearingSector(v[i], v[i + 1u], k)) < limit) {
      matched = {true, i, d, nearest};
    }
  }
  Best_t const& best = matched.found ? matched : nearest_overall;
  if (!best.found) return 0;
  Record(*line, best.index, best.distance, best.nearest, info);
  info->side = mdb_get_side(&info->seg_a, &info->seg_b, position);
  return 1;
}

uint8_t MDB_get_nrst_linfo_brg(scposn_type const* position, uint32_t bearing, int32_t k, uint32_t radius,
                               MDB_uline_type const* line, MDB_nrst_linfo_type* info) {
  return MDB_get_nrst_linfo_brg_lmt(position, bearing, k, radius, line, info, mdb_nearest_lines::kBearingLimit);
}

unsigned mdb_get_nrst_lines_ex(MDB_work_area_tag_type* area, scposn_type const* position, MDB_uline_type* line,
                               uint16_t options, MDB_nrst_linfo_type* results, uint16_t n,
                               mdb_dsrd_id_info_type const* selector, uint8_t const* vehicle, wchar_t const* name) {
  using namespace mdb_nearest_lines;
  int32_t const k = LongitudeScale(position->lat);
  MDB_KeepSearchBox_t const keep(area);
  for (uint16_t i = 0; i < n; ++i) results[i] = EmptySlot();
  uint8_t inside = 0;
  MDB_pnt_in_bbx(&keep.Saved(), position, &inside);
  if (!inside) return MDB_NONE;
  // The road lines of a link descriptor come whole from the road network's line iteration;
  // their records carry no line id to read them again by, so the nearest is kept aside.
  bool const net = selector != nullptr && selector->kind == 0;
  if (net && selector->lnk == nullptr) return MDB_FAIL;
  MDB_netline_ws_type walk;
  walk.untrimmed = 1;
  walk.clip = 1;
  MDB_uline_type nearest_line;
  bool const named = name != nullptr && name[0] != 0;
  uint16_t filled = 0;
  for (bool first = true;; first = false) {
    if (area->srch_prg_cb != nullptr && area->srch_prg_cb(0, 0, area->srch_prg_ctx) == 0) return MDB_STOPPED;
    unsigned s;
    if (net) {
      auto const opts = static_cast<uint16_t>(options & 0x7FFF);
      s = first ? MDB_get_1st_net_line(area, line, opts, selector->lnk, &walk)
                : MDB_get_nxt_net_line(area, line, opts, selector->lnk, &walk);
    } else {
      s = first ? MDB_get_1st_line(area, line, options, nullptr) : MDB_get_nxt_line(area, line, options, nullptr);
    }
    if (s == MDB_NONE) break;
    if (s != MDB_OK) return s;
    bool selected = true;
    if (unsigned const e = Selected(area, *line, selector, &selected); e != MDB_OK) return e;
    if (!selected) continue;
    MDB_nrst_linfo_type c;
    if (!MDB_get_nrst_linfo(position, k, &area->srch_bbox, line, &c)) continue;
    unsigned pending = MDB_OK;
    if (vehicle != nullptr) pending = AccessClass(area, options, c, *vehicle, &c.access);
    if (named && pending == MDB_OK) pending = NameMismatch(area, c.lnk_ofs, name, &c.name_mismatch);
    if (Insert(results, n, &filled, c) == 0 && net) nearest_line = *line;
    if (n > 0 && filled == n && results[n - 1].access == 0 && results[n - 1].name_mismatch == 0) {
      auto const r = static_cast<int32_t>(std::min<uint32_t>(results[n - 1].metric, INT32_MAX));
      MDB_tighten_bbx(&area->srch_bbox, position, k, r);
    }
    if (pending != MDB_OK) return pending;
  }
  if (filled == 0) return MDB_NONE;
  if (net) {
    *line = nearest_line;
    return MDB_OK;
  }
  if (line->ual.lctn == results[0].line_id) return MDB_OK;
  MDB_init_line(line, results[0].line_id);
  return MDB_get_line(area, line, options, nullptr);
}

unsigned MDB_get_nrst_lines(MDB_work_area_tag_type* area, scposn_type const* position, MDB_uline_type* line,
                            uint16_t options, MDB_nrst_linfo_type* results, uint16_t n, MDB_nrst_adr_tag_type* address) {
  unsigned const s = mdb_get_nrst_lines_ex(area, position, line, options, results, n, nullptr, nullptr, nullptr);
  if (s != MDB_OK || address == nullptr || n == 0) return s;
  // The address of the first result, from a copy (the cross-reference rewrites it); the
  // line record then holds that result's line again.
  MDB_nrst_linfo_type first = results[0];
  unsigned const a = MDB_get_nrst_adr(area, line, options, &first, address);
  if (a != MDB_OK && a != MDB_NONE) return a;
  MDB_init_line(line, results[0].line_id);
  return MDB_get_line(area, line, options, nullptr);
}

unsigned mdb_get_nrst_lines(MDB_work_area_tag_type* area, scposn_type const* position, MDB_uline_type* line,
                            uint16_t options, MDB_nrst_linfo_type* results, uint16_t n,
                            mdb_dsrd_id_info_type const* selector) {
  return mdb_get_nrst_lines_ex(area, position, line, options, results, n, selector, nullptr, nullptr);
}

struct mdb_nrst_lines_hint_type {
  int32_t margin = 0;
  bool valid = false;
  // What the held lines were walked under.
  mdb_tile_walk_key_type key;
  MDB_bbox_type box{}, excl{};
  uint32_t clusivity = 0;
  std::vector<std::pair<uint16_t, uint32_t>> filter;  // the line filter's types and subtype masks
  struct Held_t {
    uint16_t subdivision = 0;
    MDB_uline_type line;
  };
  std::vector<Held_t> lines;  // in walk order
  uint64_t replays = 0, walks = 0;
};

namespace mdb_nearest_lines {

bool HintSameBox(MDB_bbox_type const& a, MDB_bbox_type const& b) {
  return a.north == b.north && a.south == b.south && a.east == b.east && a.west == b.west;
}

bool HintSameFilter(mdb_nrst_lines_hint_type const& h, mpl::Filter_t const& f) {
  if (h.clusivity != f.Clusivity() || h.filter.size() != f.size()) return false;
  std::size_t i = 0;
  for (mpl::FilterElement_t const& e : f) {
    if (h.filter[i].first != e.Type() || h.filter[i].second != e.Subtypes()) return false;
    ++i;
  }
  return true;
}

// A box across the 180-degree meridian (east below west) is never held, and its signed edges
// say nothing about whether the held box covers it: it is walked afresh.
bool HintFits(mdb_nrst_lines_hint_type const& h, MDB_work_area_tag_type const* area, uint16_t options,
              MDB_bbox_type const& box) {
  return h.valid && box.west <= box.east && mdb_tile_walk_key_matches(h.key, area, options, area->cur_lvl) && HintSameBox(h.excl, area->excl_bbox) && box.south >= h.box.south &&
         box.north <= h.box.north && box.west >= h.box.west && box.east <= h.box.east &&
         HintSameFilter(h, area->line_filter);
}

void HintKey(mdb_nrst_lines_hint_type* h, MDB_work_area_tag_type const* area, uint16_t options) {
  mdb_tile_walk_key_take(&h->key, area, options, area->cur_lvl);
  h->excl = area->excl_bbox;
  h->clusivity = area->line_filter.Clusivity();
  h->filter.clear();
  for (mpl::FilterElement_t const& e : area->line_filter) h->filter.emplace_back(e.Type(), e.Subtypes());
}

// The box widened by the margin (the longitude margin scaled by the cosine factor k), when it
// and the widened box neither wrap round the longitude circle nor leave the coordinates' range.
bool HintWiden(MDB_bbox_type const& box, int32_t margin, int32_t k, MDB_bbox_type* wide) {
  if (box.west > box.east || box.south > box.north || margin <= 0) return false;
  int64_t const scale = std::max<int64_t>(k, int64_t{1} << 28);  // at most 8 times the margin
  int64_t const lon = (int64_t{margin} << 31) / scale;
  int64_t const n = int64_t{box.north} + margin, s = int64_t{box.south} - margin;
  int64_t const e = int64_t{box.east} + lon, w = int64_t{box.west} - lon;
  if (n > INT32_MAX || s < INT32_MIN || e > INT32_MAX || w < INT32_MIN) return false;
  wide->north = static_cast<int32_t>(n), wide->south = static_cast<int32_t>(s);
  wide->east = static_cast<int32_t>(e), wide->west = static_cast<int32_t>(w);
  return true;
}

}  // namespace mdb_nearest_lines

mdb_nrst_lines_hint_type* mdb_new_nrst_lines_hint(int32_t margin) {
  auto* hint = new mdb_nrst_lines_hint_type;
  hint->margin = margin;
  return hint;
}

void mdb_free_nrst_lines_hint(mdb_nrst_lines_hint_type* hint) { delete hint; }

uint64_t mdb_nrst_lines_hint_replays(mdb_nrst_lines_hint_type const* hint) { return hint ? hint->replays : 0; }
uint64_t mdb_nrst_lines_hint_walks(mdb_nrst_lines_hint_type const* hint) { return hint ? hint->walks : 0; }

unsigned mdb_get_nrst_lines_hinted(MDB_work_area_tag_type* area, scposn_type const* position, MDB_uline_type* line,
                                   uint16_t options, MDB_nrst_linfo_type* results, uint16_t n,
                                   mdb_nrst_lines_hint_type* hint) {
  using namespace mdb_nearest_lines;
  // Without a record of the caller's, the walks run on one of their own.
  MDB_uline_type own;
  bool const wants_line = line != nullptr;
  if (!wants_line) line = &own;
  auto full = [&] { return mdb_get_nrst_lines_ex(area, position, line, options, results, n, nullptr, nullptr, nullptr); };
  if (hint == nullptr || area->srch_prg_cb != nullptr || n == 0) return full();
  int32_t const k = LongitudeScale(position->lat);
  MDB_bbox_type const box = area->srch_bbox;
  uint8_t inside = 0;
  MDB_pnt_in_bbx(&box, position, &inside);
  if (!inside) return full();
  if (!HintFits(*hint, area, options, box)) {
    // Walk the wider box and keep every line it finds; a walk that fails is left to the full
    // walk, which meets what it meets.
    hint->valid = false;
    hint->lines.clear();
    MDB_bbox_type wide;
    if (!HintWiden(box, hint->margin, k, &wide)) return full();
    ++hint->walks;
    area->srch_bbox = wide;
    for (bool first = true;; first = false) {
      unsigned const s =
          first ? MDB_get_1st_line(area, line, options, nullptr) : MDB_get_nxt_line(area, line, options, nullptr);
      if (s == MDB_NONE) break;
      if (s != MDB_OK) {
        hint->lines.clear();
        area->srch_bbox = box;
        return full();
      }
      hint->lines.push_back({static_cast<uint16_t>(line->ual.lctn >> 16), *line});
    }
    area->srch_bbox = box;
    HintKey(hint, area, options);
    hint->box = wide;
    hint->valid = true;
  }
  ++hint->replays;
  MDB_KeepSearchBox_t const keep(area);
  for (uint16_t i = 0; i < n; ++i) results[i] = EmptySlot();
  // The full walk's steps: the query set up as the first line's walk sets it up, then each
  // subdivision the walk reaches (against the search box as it narrows), and in it the held
  // lines the walk's box test lets through, in order.
  if (unsigned const s = mdb_start_feature_query(area, &area->line_filter, &area->line_types, &area->ext_line_types,
                                                 &area->line_flist))
    return s;
  auto const level = static_cast<int8_t>(area->cur_lvl);
  std::vector<mdb_nrst_lines_hint_type::Held_t> const& held = hint->lines;
  std::size_t at = 0;
  uint16_t filled = 0;
  for (;;) {
    unsigned const st = mdb_get_nxt_rgn(area, level);
    if (st == MDB_NONE) break;
    if (st != MDB_OK) return st;
    uint16_t const subdivision = area->rgn_num;
    std::size_t j = at;
    while (j < held.size() && held[j].subdivision != subdivision) ++j;
    if (j == held.size()) continue;  // no line of it meets the wider box
    for (at = j; at < held.size() && held[at].subdivision == subdivision; ++at) {
      MDB_uline_type const& l = held[at].line;
      MDB_dbl_bbox_type const search{area->srch_bbox, area->excl_bbox};
      if (!mdb_bbox_in_search_bbox(&l.ual.bbox, &search)) continue;
      MDB_nrst_linfo_type c;
      if (!MDB_get_nrst_linfo(position, k, &area->srch_bbox, &l, &c)) continue;
      Insert(results, n, &filled, c);
      if (filled == n && results[n - 1].access == 0 && results[n - 1].name_mismatch == 0) {
        auto const r = static_cast<int32_t>(std::min<uint32_t>(results[n - 1].metric, INT32_MAX));
        MDB_tighten_bbx(&area->srch_bbox, position, k, r);
      }
    }
  }
  if (filled == 0) return MDB_NONE;
  // The full walk ends holding the first result's line, read again unless the walk's last
  // step left it there; either way the record MDB_get_line reads for it. A caller that takes
  // no record has no use for that read: besides the record, it only leaves the work area's
  // loaded subdivision, road-reference cursor and drawing position at that line, and every
  // reader loads the subdivision it reads from and sets the cursor and the drawing position
  // before it uses them.
  if (!wants_line) return MDB_OK;
  MDB_init_line(line, results[0].line_id);
  return MDB_get_line(area, line, options, nullptr);
}

unsigned MDB_get_nrst_net_line(MDB_work_area_tag_type* area, scposn_type const* position, MDB_uline_type* line,
                               uint16_t options, MDB_nrst_linfo_type* result, MDB_lnk_dscrptr_type const* link) {
  mdb_dsrd_id_info_type selector;
  selector.kind = 0;
  selector.lnk = link;
  return mdb_get_nrst_lines_ex(area, position, line, options, result, 1, &selector, nullptr, nullptr);
}

uint8_t mdb_nrst_seg_dir(scposn_type const* a, scposn_type const* b) { return mdb_determine_1way_dir(a, b); }

void mdb_initialize_goal_type(MDB_rte_goal_type* goal, uint32_t map_id) {
  *goal = MDB_rte_goal_type{};
  goal->map_id = map_id;
}

uint8_t mdb_rte_calc_seg_angle(scposn_type const* from, scposn_type const* to) {
  using mdb_nearest_lines::Sub;
  auto const mean = static_cast<int32_t>((int64_t{from->lat} + to->lat) / 2);
  int32_t const dx = mdb_fxd_mul_s32(mdb_fxd_cos_s32(mean), Sub(to->lon, from->lon));
  int32_t const dy = Sub(to->lat, from->lat);
  if (dx == 0 && dy == 0) return 0;
  return static_cast<uint8_t>(64 - (mdb_fxd_atan2_s32(dx, dy) >> 24));
}
