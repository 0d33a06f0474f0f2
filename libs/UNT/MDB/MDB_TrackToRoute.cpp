#include "MDB_TrackToRoute.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "MDB_Lines.h"
#include "MDB_MapInfo.h"
#include "MTH_FixedPoint.h"
#include "RTE_CalcRoute.h"
#include "RTE_EndMaps.h"

namespace mdb_track_to_route {

constexpr uint8_t kKindRoad = 0;
constexpr uint8_t kKindUTurn = 4;
constexpr uint8_t kKindStart = 22;
constexpr uint8_t kKindRaw = 23;
constexpr uint32_t kSemicirclesPerMetre = 107;
// The simplification keeps splitting while a sub-leg deviates by more than this (units of
// 128 semicircles, about 1.2 metres).
constexpr uint32_t kMaxDeviation = 5;
// Longest stretch whose U-turn runs are counted.
constexpr uint32_t kUTurnRunNodes = 19;
// Length up to which a U-turn counts as a short back and forth (metres).
constexpr uint32_t kShortUTurn = 9;

uint8_t Kind(MDB_rte_node_id_type const& n) { return n.mnvr & kMdbRteKindMask; }

bool IsPlainKind(uint8_t kind) {
  return kind == kKindRoad || kind == kKindUTurn || kind == kKindStart || kind == kKindRaw;
}

bool SameLink(MDB_rte_node_id_type const& a, MDB_rte_node_id_type const& b) {
  return a.map_id == b.map_id && mdb_rte_node_link(a) == mdb_rte_node_link(b);
}

uint64_t LengthSum(MDB_rte_node_id_type const* nodes, uint32_t cnt) {
  uint64_t sum = 0;
  for (uint32_t i = 0; i < cnt; ++i) sum += nodes[i].dist;
  return sum;
}

uint64_t TimeSum(MDB_rte_node_id_type const* nodes, uint32_t cnt) {
  uint64_t sum = 0;
  for (uint32_t i = 0; i < cnt; ++i) sum += nodes[i].time;
  return sum;
}

// Merges every node that adds nothing of its own (a road node, or one of no length that is
// neither a start nor a raw position; with road_only, road nodes alone) into the node kept
// before it on the same map and link: the first two values and the correction time are added.
// Gives the nodes left.
uint32_t MergePlain(MDB_rte_node_id_type* nodes, uint32_t cnt, bool road_only) {
  if (cnt == 0) return 0;
  uint32_t kept = 0;
  for (uint32_t i = 1; i < cnt; ++i) {
    MDB_rte_node_id_type const& n = nodes[i];
    uint8_t const kind = Kind(n);
    bool const plain = kind == 0 || (!road_only && n.dist == 0 && kind != kKindStart && kind != kKindRaw);
    if (plain && SameLink(n, nodes[kept])) {
      nodes[kept].dist += n.dist;
      nodes[kept].time += n.time;
      nodes[kept].corr_time += n.corr_time;
      continue;
    }
    ++kept;
    if (kept != i) nodes[kept] = n;
  }
  return kept + 1;
}

void ClearValues(MDB_rte_node_id_type* n) {
  n->dist = 0;
  n->time = 0;
  n->fuel = 0;
}

void ClearKind(MDB_rte_node_id_type* n) { n->mnvr = static_cast<uint8_t>(n->mnvr & ~kMdbRteKindMask); }

unsigned AppendRaw(trk_wa_t* wa, scposn_type const& posn) {
  MDB_rte_type* const rte = wa->out_rte;
  if (wa->out_left < sizeof(MDB_rte_node_id_type)) return 2;
  MDB_rte_node_id_type node;
  node.map_id = 0;
  mdb_rte_set_node_link(&node, kMdbRteNoLink);
  mdb_rte_set_node_node(&node, kMdbRteNoLink);
  node.mnvr = kKindRaw;
  node.posn = posn;
  new (static_cast<void*>(wa->out_cursor)) MDB_rte_node_id_type(node);
  ++rte->link_cnt;
  ++wa->out_cursor;
  wa->out_left -= sizeof(MDB_rte_node_id_type);
  return 0;
}

// Shrinks the route to cnt nodes, handing the room of the removed ones back.
void Truncate(trk_wa_t* wa, uint32_t cnt) {
  MDB_rte_type* const rte = wa->out_rte;
  if (cnt >= rte->link_cnt) return;
  uint32_t const removed = rte->link_cnt - cnt;
  // The header's length and time totals are the sums over the nodes: the removed ones leave them.
  rte->dist -= static_cast<uint32_t>(LengthSum(rte->links + cnt, removed));
  rte->time -= static_cast<uint32_t>(TimeSum(rte->links + cnt, removed));
  rte->link_cnt = cnt;
  wa->out_cursor = rte->links + cnt;
  wa->out_left += removed * static_cast<uint32_t>(sizeof(MDB_rte_node_id_type));
}

// Map records that may be searched (the enumeration's routable bit).
constexpr uint32_t kMapSearch = 1u << 14;
constexpr uint8_t kProgressEvent = 7;

// One conversion's state beside the work area in the buffer.
struct Run_t {
  MDB_rte_srch_wa_type* search;
  trk_wa_t* wa;
  MDB_trk_2_arte_steps_type const* steps;
  scposn_type const* points;
  uint32_t cnt;
  uint32_t scale;
};

// Two points count as one place while the first road is looked for when each coordinate
// differs only in its low eight bits.
bool SamePlace(scposn_type const& a, scposn_type const& b) {
  return (static_cast<uint32_t>(a.lat ^ b.lat) | static_cast<uint32_t>(a.lon ^ b.lon)) <= 0xFF;
}

// Progress after point i; false when the callback asks to stop.
bool Progress(Run_t const& run, uint32_t i) {
  MDB_rte_srch_wa_type* const search = run.search;
  if (search->progress_cb == nullptr) return true;
  auto const percent = static_cast<uint8_t>(uint64_t{i} * run.scale / run.cnt);
  return search->progress_cb(kProgressEvent, 0, 0, percent, search->progress_ud) != 0;
}

}  // namespace mdb_track_to_route

void MDB_trk_2_arte_init_opts(MDB_rte_trk_2_arte_opts_type* opts) { opts->flags = 0; }

unsigned find_nrst_road_alternatives(MDB_rte_srch_wa_type* search, MDB_trk_2_arte_steps_type const* steps,
                                     uint8_t* free, uint32_t left, scposn_type const& posn, uint8_t heading,
                                     uint32_t index, uint32_t* found) {
  *found = 0;
  MDB_bbox_type box{};
  MDB_calc_srch_bbox(&posn, static_cast<int32_t>(search->start_radius * mdb_track_to_route::kSemicirclesPerMetre),
                     mdb_fxd_cos_factor(posn.lat), &box);
  auto* const maps = reinterpret_cast<MDB_rte_map_info_type*>(free);
  uint32_t const cap = left / static_cast<uint32_t>(sizeof(MDB_rte_map_info_type));
  uint32_t cnt = 0;
  if (search->map_enum_cb == nullptr) return 3;
  for (uint8_t first = 1;; first = 0) {
    if (cnt >= cap) return 2;
    MDB_rte_map_info_type* const m = new (static_cast<void*>(maps + cnt)) MDB_rte_map_info_type;
    MDB_init_rte_map_info(m);
    if (search->map_enum_cb(first, m, &box, &box, search->cfg, search->map_enum_ud) != 0) break;
    if (!(m->map_flags & mdb_track_to_route::kMapSearch)) continue;
    bool seen = false;
    for (uint32_t i = 0; i < cnt && !seen; ++i) seen = maps[i].map_id == m->map_id;
    uint8_t overlap = 0;
    MDB_bbxs_ovrlp(&m->bbox, &box, &overlap);
    if (seen || !overlap) continue;
    m->sort_posn = nullptr;
    m->sort_product = nullptr;
    ++cnt;
  }
  if (cnt == 0) return 3;
  // Sorted in place by swapping neighbours: maps that rank alike keep the order they were offered
  // in (cmp_maps breaks their tie by the records' addresses, which only holds for records that
  // stay in the array; a sort that compares a record held in a temporary against the array
  // can walk off its front).
  for (uint32_t i = 1; i < cnt; ++i)
    for (uint32_t j = i; j > 0 && cmp_maps(&maps[j], &maps[j - 1]) < 0; --j) std::swap(maps[j], maps[j - 1]);
  if (steps == nullptr || steps->search_map == nullptr) return kRteStartNotFound;
  for (uint32_t i = 0; i < cnt; ++i) {
    if (maps[i].is_base && *found > 0) continue;
    unsigned const rc = steps->search_map(&maps[i], &posn, heading, index, found, steps->ud);
    if (rc != 0) return rc;
  }
  return 0;
}

uint8_t mdb_cmpt_angle(int32_t a, int32_t b, int32_t c) {
  int32_t const east = mdb_fxd_mul_s32(c, a);
  int32_t const angle = mdb_fxd_atan2_s32(east, b);
  return static_cast<uint8_t>(64 - ((angle >> 23) + 1) / 2);
}

uint8_t calc_back_angle(scposn_type const* points, uint32_t i, uint32_t n, int32_t* cosine) {
  scposn_type const& from = points[i - n];
  scposn_type const& to = points[i + 1];
  *cosine = mdb_fxd_cos_factor(to.lat);
  return mdb_cmpt_angle(mdb_fxd_wrap_sub(to.lon, from.lon), mdb_fxd_wrap_sub(to.lat, from.lat), *cosine);
}

uint8_t mdb_trk_heading_diff(uint8_t a, uint8_t b) {
  auto const d = static_cast<uint8_t>(a - b);
  return d > 128 ? static_cast<uint8_t>(256 - d) : d;
}

uint8_t mdb_trk_line_heading_diff(uint8_t line, uint8_t track) {
  uint8_t const d = mdb_trk_heading_diff(line, track);
  return d > 64 ? static_cast<uint8_t>(128 - d) : d;
}

scposn_type mdb_trk_leg_midpoint(scposn_type p, scposn_type q) {
  auto mid = [](int32_t a, int32_t b) {
    auto const ua = static_cast<uint32_t>(a) & ~0xFFu;
    auto const ub = static_cast<uint32_t>(b) & ~0xFFu;
    auto const half = static_cast<int32_t>(ub - ua) / 2;
    return static_cast<int32_t>(ua + static_cast<uint32_t>(half));
  };
  return {mid(p.lat, q.lat), mid(p.lon, q.lon)};
}

uint32_t mdb_trk_deviation(scposn_type const& s, scposn_type const& e, scposn_type const& x) {
  int64_t const slat = s.lat >> 7;
  int64_t const slon = s.lon >> 7;
  int64_t const dlat = (e.lat >> 7) - slat;
  int64_t const dlon = (e.lon >> 7) - slon;
  // At most 2^50 for the square sum of two 25-bit differences.
  uint32_t const chord = mdb_fxd_sqrt_u64(static_cast<uint64_t>(dlat * dlat + dlon * dlon));
  if (chord == 0) return 0;
  int64_t const cross = std::llabs(((x.lon >> 7) - slon) * dlat - ((x.lat >> 7) - slat) * dlon);
  return static_cast<uint32_t>(cross / chord);
}

void find_max_dev_pnts(scposn_type const* points, uint32_t cnt, uint8_t* keep) {
  if (cnt < 3) return;
  // Open sub-legs with their most deviating point; each pass splits the one that deviates
  // most, so the kept points come out the same whatever order the legs are met in.
  struct Leg_t {
    uint32_t s, e, at, dev;
  };
  auto measure = [points](uint32_t s, uint32_t e) {
    Leg_t leg{s, e, s, 0};
    for (uint32_t i = s + 1; i < e; ++i) {
      uint32_t const d = mdb_trk_deviation(points[s], points[e], points[i]);
      if (d > leg.dev) {
        leg.dev = d;
        leg.at = i;
      }
    }
    return leg;
  };
  std::vector<Leg_t> legs{measure(0, cnt - 1)};
  while (!legs.empty()) {
    std::size_t worst = 0;
    for (std::size_t k = 1; k < legs.size(); ++k)
      if (legs[k].dev > legs[worst].dev) worst = k;
    Leg_t const leg = legs[worst];
    if (leg.dev <= mdb_track_to_route::kMaxDeviation) break;
    keep[leg.at] = 1;
    legs[worst] = measure(leg.s, leg.at);
    legs.push_back(measure(leg.at, leg.e));
    // Legs without an inner point above the limit are final.
    std::erase_if(legs, [](Leg_t const& l) { return l.dev <= mdb_track_to_route::kMaxDeviation; });
  }
}

unsigned build_off_road_segment(trk_wa_t* wa, scposn_type const* points, uint32_t cnt, bool with_first) {
  if (cnt == 0) return 0;
  std::vector<uint8_t> keep(cnt, 0);
  keep.front() = 1;
  keep.back() = 1;
  find_max_dev_pnts(points, cnt, keep.data());
  for (uint32_t i = with_first ? 0 : 1; i < cnt; ++i) {
    if (!keep[i]) continue;
    if (mdb_track_to_route::AppendRaw(wa, points[i]) != 0) return 2;
  }
  return 0;
}

unsigned save_off_road_segments(trk_wa_t* wa, scposn_type const* points, uint32_t cnt) {
  if (cnt == 0) return 0;
  std::vector<scposn_type> const scratch(points, points + cnt);
  unsigned rc = 0;
  uint32_t start = 0;
  bool first = true;
  for (uint32_t i = 0; i < cnt; ++i) {
    bool const last = i + 1 == cnt;
    if (!last && (scratch[i].lat & kTrkMarkMask) != kTrkMarkBreak) continue;
    if (i > start || first) {
      if (build_off_road_segment(wa, scratch.data() + start, i - start + 1, first) != 0) rc = 2;
      first = false;
    }
    start = i;
  }
  return rc;
}

uint32_t mdb_trk_off_road_length(MDB_rte_type const* rte, uint32_t first) {
  uint64_t sum = 0;
  for (uint32_t i = first; i >= 2; --i) {
    MDB_rte_node_id_type const& a = rte->links[i - 2];
    MDB_rte_node_id_type const& b = rte->links[i - 1];
    if (mdb_track_to_route::Kind(a) != mdb_track_to_route::kKindRaw ||
        mdb_track_to_route::Kind(b) != mdb_track_to_route::kKindRaw)
      break;
    sum += MDB_flat_dist(&a.posn, &b.posn);
  }
  return static_cast<uint32_t>(sum / mdb_track_to_route::kSemicirclesPerMetre);
}

bool mdb_trk_discard_stretch(MDB_rte_type const* rte, uint32_t first, bool via_used) {
  if (first >= rte->link_cnt) return false;
  MDB_rte_node_id_type const* const nodes = rte->links + first;
  uint32_t const cnt = rte->link_cnt - first;
  uint32_t run = 0, longest = 0, other = 0;
  for (uint32_t i = 0; i < cnt; ++i) {
    uint8_t const kind = mdb_track_to_route::Kind(nodes[i]);
    if (!mdb_track_to_route::IsPlainKind(kind)) ++other;
    run = kind == mdb_track_to_route::kKindUTurn ? run + 1 : 0;
    if (cnt <= mdb_track_to_route::kUTurnRunNodes && run > longest) longest = run;
  }
  uint64_t const length = mdb_track_to_route::LengthSum(nodes, cnt);
  uint64_t const off_road = mdb_trk_off_road_length(rte, first);
  if (longest > 2) return true;
  if (!via_used && other == 0 && 2 * length < off_road) return true;
  return longest >= 2 && 8 * length < off_road;
}

void mdb_trk_drop_stretch(trk_wa_t* wa, uint32_t first) { mdb_track_to_route::Truncate(wa, first); }

void mdb_trk_clean_stretch(trk_wa_t* wa, uint32_t first) {
  using mdb_track_to_route::Kind;
  MDB_rte_type* const rte = wa->out_rte;
  if (first >= rte->link_cnt) return;
  MDB_rte_node_id_type* const nodes = rte->links + first;
  uint32_t const cnt = rte->link_cnt - first;
  uint64_t const before = mdb_track_to_route::LengthSum(nodes, cnt);
  uint64_t const time_before = mdb_track_to_route::TimeSum(nodes, cnt);
  constexpr uint8_t kUTurn = mdb_track_to_route::kKindUTurn;
  // The steps along one link come as one node each; they are merged first, so that a detour
  // up a side street and back reads as its three nodes however many steps it took.
  uint32_t n = mdb_track_to_route::MergePlain(nodes, cnt, true);
  // The triples are read over the nodes that hold something: a road node of no length (a
  // junction passed on a crossing street) stands between no two nodes.
  std::vector<uint32_t> held;
  for (uint32_t i = 0; i < n; ++i)
    if (Kind(nodes[i]) != 0 || nodes[i].dist != 0) held.push_back(i);
  for (std::size_t k = 0; k + 2 < held.size(); ++k) {
    MDB_rte_node_id_type* const a = nodes + held[k];
    MDB_rte_node_id_type* const m = nodes + held[k + 1];
    MDB_rte_node_id_type* const c = nodes + held[k + 2];
    // The way back is short, and so is the way out, or the detour leaves and rejoins the
    // route at one junction (the way out then holds the to and fro of a noisy track's
    // matches along the side street). The two need not be equal.
    bool const one_junction = mdb_rte_node_node(*a) != kMdbRteNoLink && mdb_rte_node_node(*a) == mdb_rte_node_node(*c);
    if (Kind(*m) == kUTurn && Kind(*a) == Kind(*c) && (a->dist <= mdb_track_to_route::kShortUTurn || one_junction) &&
        m->dist <= mdb_track_to_route::kShortUTurn) {
      // Out and straight back over a few metres: the detour vanishes.
      mdb_track_to_route::ClearKind(a);
      mdb_track_to_route::ClearKind(m);
      mdb_track_to_route::ClearKind(c);
      mdb_track_to_route::ClearValues(a);
      mdb_track_to_route::ClearValues(m);
    } else if (Kind(*m) == kUTurn && m->dist <= mdb_track_to_route::kShortUTurn && Kind(*c) == kUTurn) {
      // Two U-turns in a row a few metres apart cancel.
      mdb_track_to_route::ClearKind(m);
      mdb_track_to_route::ClearKind(c);
      mdb_track_to_route::ClearValues(m);
      mdb_track_to_route::ClearValues(c);
    }
  }
  n = mdb_track_to_route::MergePlain(nodes, n, false);
  uint64_t const after = mdb_track_to_route::LengthSum(nodes, n);
  rte->dist = static_cast<uint32_t>(rte->dist - before + after);
  // The folded detours' times leave the route's time total as their lengths leave its length.
  rte->time = static_cast<uint32_t>(rte->time - time_before + mdb_track_to_route::TimeSum(nodes, n));
  uint32_t const removed = cnt - n;
  rte->link_cnt -= removed;
  wa->out_cursor = rte->links + rte->link_cnt;
  wa->out_left += removed * static_cast<uint32_t>(sizeof(MDB_rte_node_id_type));
}

unsigned mdb_trk_2_arte_run(MDB_rte_srch_wa_type* search, scposn_type* points, uint32_t count,
                            MDB_rte_trk_2_arte_opts_type const* opts, MDB_trk_2_arte_steps_type const* steps) {
  (void)opts;  // the option byte is read by the steps that test it
  uint32_t const cnt = count & ~kTrkCountScale25;
  if (cnt < 2) return 1;
  // Work area, then the output route's header, then its nodes and the scratch behind them.
  constexpr uint32_t kWa = (sizeof(trk_wa_t) + 7) & ~7u;
  constexpr uint32_t kHead = sizeof(MDB_rte_type);
  if (search->buf == nullptr || search->buf_size < kWa + kHead || search->buf_size > 0xFFFFFFFFu) return 2;
  auto* const base = static_cast<uint8_t*>(search->buf);
  auto* const wa = new (base) trk_wa_t{};
  trk_path_store_reset(wa);
  wa->out_rte = new (base + kWa) MDB_rte_type{};
  wa->out_rte->links = reinterpret_cast<MDB_rte_node_id_type*>(base + kWa + kHead);
  wa->out_cursor = wa->out_rte->links;
  wa->out_left = static_cast<uint32_t>(search->buf_size) - kWa - kHead;

  mdb_track_to_route::Run_t const run{search, wa, steps, points, cnt, (count & kTrkCountScale25) ? 25u : 100u};
  uint32_t off_start = 0;  // first point of the current off-road stretch
  uint32_t i = 0;
  while (i + 1 < cnt) {
    uint32_t j = i + 1;
    while (j < cnt && mdb_track_to_route::SamePlace(points[i], points[j])) ++j;
    if (j >= cnt) break;
    // A via point is looked for where it lies: the stretch then starts on the road nearest it.
    scposn_type const mid = (points[i].lat & kTrkMarkMask) == kTrkMarkVia
                                ? scposn_type{points[i].lat & ~kTrkMarkBits, points[i].lon}
                                : mdb_trk_leg_midpoint(points[i], points[j]);
    int32_t const cosine = mdb_fxd_cos_factor(points[j].lat);
    uint8_t const heading = mdb_cmpt_angle(mdb_fxd_wrap_sub(points[j].lon, points[i].lon),
                                           mdb_fxd_wrap_sub(points[j].lat, points[i].lat), cosine);
    uint32_t found = 0;
    unsigned rc = find_nrst_road_alternatives(search, steps, reinterpret_cast<uint8_t*>(wa->out_cursor), wa->out_left,
                                              mid, heading, i, &found);
    if (rc != 0) return rc;
    if (found == 0) {
      for (uint32_t k = i; k < j; ++k)
        if (!mdb_track_to_route::Progress(run, k)) return 1;
      i = j;
      continue;
    }
    // The raw nodes of the off-road stretch before the match, kept apart so that a dropped
    // stretch can join them again.
    if (steps->stretch_start != nullptr) i = std::max(off_start, std::min(i, steps->stretch_start(i, steps->ud)));
    uint32_t const raw_mark = wa->out_rte->link_cnt;
    uint32_t const raw_from = off_start;
    if (off_start < i) save_off_road_segments(wa, points + off_start, i - off_start);
    if (off_start < i) off_start = i;
    uint32_t last = i;
    uint8_t discarded = 0;
    rc = steps->follow == nullptr ? kRteStartNotFound
                                  : steps->follow(wa, points, cnt, i, &last, &discarded, steps->ud);
    if (rc != 0) return rc;
    if (!mdb_track_to_route::Progress(run, last)) return 1;
    i = std::max(last + 1, i + 1);
    // A dropped stretch's points join the off-road stretch before it, which is simplified again
    // as one with what follows.
    if (discarded) {
      mdb_track_to_route::Truncate(wa, raw_mark);
      off_start = raw_from;
    } else {
      off_start = i;
    }
  }
  if (off_start < cnt) save_off_road_segments(wa, points + off_start, cnt - off_start);

  // The route moves to the start of the buffer, its nodes just behind the header.
  MDB_rte_type const head = *wa->out_rte;
  MDB_rte_node_id_type* const nodes = head.links;
  auto* const rte = new (base) MDB_rte_type(head);
  rte->links = reinterpret_cast<MDB_rte_node_id_type*>(base + kHead);
  std::memmove(static_cast<void*>(rte->links), nodes, head.link_cnt * sizeof(MDB_rte_node_id_type));
  search->rte = rte;
  search->rte_size = kHead + head.link_cnt * static_cast<uint32_t>(sizeof(MDB_rte_node_id_type));
  return 0;
}
