#include "RTE_TransitAdjacencies.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "MDB_FileBuffers.h"
#include "MDB_HostPort.h"
#include "MDB_NodeAccess.h"
#include "MDB_NodeElevation.h"
#include "MDB_RouteConfig.h"
#include "MDB_TransitFile.h"
#include "MDB_TransitRecordCache.h"
#include "RTE_TransitSchedules.h"
#include "RTE_util.h"

namespace rte_transit_adjacencies {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kMaxNodeAdjs = 32;

uint32_t Width(uint32_t layout, unsigned shift) { return ((layout >> shift) & 3u) + 1; }

uint32_t CeilMinutes(uint32_t seconds) { return (seconds + 59) / 60; }

// The direction code seen from the link's other end: 0 becomes 1, 1 and 3 become 0.
uint8_t Mirror(uint8_t dir) { return dir == 0 ? 1 : dir == 2 ? 2 : 0; }

// The cosine of a latitude in semicircles, 2^31 = 1.
uint32_t Cosine(int32_t lat) {
  double const c = std::cos(static_cast<double>(lat) * (M_PI / 2147483648.0));
  return static_cast<uint32_t>(std::max(0.0, c) * 2147483648.0);
}

// The node's adjacency list without any route-configuration filtering.
unsigned NodeAdjs(MDB_rte_nod_wa_type* nod_wa, MDB_rte_node_block_type* block, MDB_rte_node_info_type const* node,
                  MDB_adj_node_info_type* out, uint8_t* count, uint32_t const* want_link) {
  MDB_rte_cfg_type cfg{};
  MDB_rte_adj_filter_type filter;
  filter.all_levels = 1;
  filter.want_link = want_link;
  unsigned const s = MDB_rte_get_node_adj_list(nod_wa, nullptr, &cfg, node, block, out, kMaxNodeAdjs, count, nullptr,
                                               &filter);
  return s == MDB_NO_ROOM ? MDB_OK : s;
}

// A position moved from `from` by `metres` in `heading` (256 steps a turn, clockwise from
// north), longitudes stretched by the cosine.
scposn_type Estimate(scposn_type from, uint8_t heading, uint32_t metres, uint32_t cosine) {
  double const angle = heading * (2 * M_PI / 256.0);
  double const units = metres * (2147483648.0 / 20038297.0);
  double const c = cosine / 2147483648.0;
  scposn_type p = from;
  p.lat = static_cast<int32_t>(from.lat + std::lround(units * std::cos(angle)));
  if (c > 0) p.lon = static_cast<int32_t>(from.lon + std::lround(units * std::sin(angle) / c));
  return p;
}

// The id of the link an access record names at its node: the record's link number is the
// index of that link in the node's block (all ones for 255 or a link that cannot be read).
uint32_t AccessLink(MDB_rte_nod_wa_type* nod_wa, uint32_t node_id, uint8_t blk_delta, uint8_t link_number) {
  return RTE_get_link_id_from_node(nullptr, nod_wa, node_id, link_number, blk_delta, true);
}

// The line, system and company of a strand, for the transfer allowances.
struct StrandLine_t {
  bool known = false;
  uint32_t line = kNone;
  uint32_t system = kNone;
  uint32_t company = kNone;
};

unsigned ReadStrandLine(_MDB_multi_nod_wa_type const* wa, uint32_t strand_id, StrandLine_t* out) {
  *out = StrandLine_t();
  MDB_multi_record_cache_type::StrandLine_t* slot = nullptr;
  if (wa->recordCache != nullptr) {
    slot = &wa->recordCache->StrandSlot(strand_id);
    if (slot->strand == strand_id) {
      out->known = true;
      out->line = slot->line, out->system = slot->system, out->company = slot->company;
      return MDB_OK;
    }
  }
  uint32_t line_id = 0;
  unsigned s = rte_get_strand_line(strand_id, wa, &line_id);
  if (s != MDB_OK) return s;
  MDB_multi_line_info_type line;
  if ((s = MDB_get_multi_line_info(line_id, wa, &line)) != MDB_OK) return s;
  out->known = true;
  out->line = line_id;
  out->system = line.systemRef;
  out->company = line.companyRef;
  if (slot != nullptr) {
    slot->strand = strand_id, slot->line = line_id;
    slot->system = line.systemRef, slot->company = line.companyRef;
  }
  return MDB_OK;
}

// Segment records decoded together into the cache: after a missed record, the records that
// follow it in its list, read by the same reader, since a list is read whole.
constexpr uint32_t kSegmentRun = 16;

// Reads one segment record's fields; `target` 0 ends the list (3).
unsigned ReadSegment(mdb_mmr_record_reader& r, uint32_t layout, uint32_t* fields) {
  if (unsigned const s = r.Get(1, &fields[0])) return s;
  if (unsigned const s = r.Get(Width(layout, 0), &fields[1])) return s;
  if (fields[1] == 0) return MDB_NONE;
  if (unsigned const s = r.Get(Width(layout, 7), &fields[2])) return s;
  if (unsigned const s = r.Get(1, &fields[3])) return s;
  if (unsigned const s = r.Get(Width(layout, 2), &fields[4])) return s;
  return r.Get(Width(layout, 5), &fields[5]);
}

// The system or company allowance between two strands' lines, in minutes.
uint32_t ChangeMinutes(StrandLine_t const& a, StrandLine_t const& b, RTE_multimodal_ride_ctx_type const* ctx) {
  if (a.company == b.company) return a.system != b.system ? ctx->systemChangeMin : 0;
  return ctx->companyChangeMin;
}

uint16_t AdjFlags(_rte_prv_multimodal_adj const& a) {
  uint32_t const f = a.accessFlags;
  uint32_t flags = (a.sideFlag & 1u) | ((f >> 6) & 7u) << 1 | ((f >> 5) & 1u) << 4 | ((f >> 1) & 1u) << 6 |
                   (f & 1u) << 7 | (a.travelDir & 3u) << 8;
  return static_cast<uint16_t>(flags);
}

bool SameKey(_RTE_multimodal_adj_type const& a, _RTE_multimodal_adj_type const& b) {
  return a.targetId == b.targetId && a.strandId == b.strandId && a.adjMode == b.adjMode;
}

// The state of one merge.
struct Merge_t {
  RTE_multimodal_adj_req_type const* req = nullptr;
  RTE_multimodal_adj_filter_type const* filter = nullptr;
  RTE_multimodal_ride_ctx_type const* ctx = nullptr;
  uint32_t place = 0;
  uint32_t map = 0;
  bool segments_on = false;
  StrandLine_t current;
  // Sources in their order: segments, road nodes of an access, road accesses, access to stop.
  int source = 0;
  bool first = true;
  scposn_type origin{};
  uint32_t next = 0;
  _rte_prv_transit_adj_wa entrance;
  int road_node_step = 0;
  _rte_entrance_record_type road_record;
};

unsigned RoadNodeOfAccess(Merge_t& m, _rte_prv_multimodal_adj* adj) {
  RTE_multimodal_adj_req_type const* req = m.req;
  if (req->nodWa == nullptr || m.place == 0) return MDB_NONE;
  if (m.road_node_step == 0) {
    if (unsigned const s = read_nod_access_record(&req->nodWa->nod, m.place - 1, &m.road_record)) return s;
  }
  _rte_entrance_record_type const& r = m.road_record;
  if (m.road_node_step >= 2 || (m.road_node_step == 1 && (r.accFlags & 1u) == 0)) return MDB_NONE;
  *adj = _rte_prv_multimodal_adj();
  adj->kind = kRteMultiKindRoadNode;
  adj->targetMapId = req->nodWa->map_id;
  adj->mode = kRteMultiModeWalk;
  adj->walkFlag = 1;
  adj->roadOffset = r.offRoad;
  MDB_rte_node_block_type block;
  MDB_rte_node_info_type node;
  node.node_id = r.nodeId;
  if (unsigned const s = MDB_get_node_info(req->nodWa, &block, &node)) return s;
  uint32_t const link = AccessLink(req->nodWa, r.nodeId, node.blk_delta, r.linkNumber);
  uint8_t const dir = static_cast<uint8_t>((r.accFlags >> 2) & 3u);
  if (m.road_node_step++ == 0) {
    adj->targetId = r.nodeId;
    adj->position = node.posn;
    adj->strandId = link;
    adj->sideFlag = static_cast<uint8_t>((r.accFlags >> 1) & 1u);
    adj->travelDir = dir;
    adj->cost = r.offRoad + r.along;
    return MDB_OK;
  }
  // The far end of the link that carries an access lying along it.
  MDB_adj_node_info_type along[kMaxNodeAdjs];
  uint8_t k = 0;
  if (unsigned const s = NodeAdjs(req->nodWa, &block, &node, along, &k, &link)) return s;
  if (k == 0 || link == kNone) return MDB_NONE;
  MDB_adj_node_info_type const& a = along[0];
  adj->targetId = a.adj_node;
  adj->strandId = link;
  adj->sideFlag = static_cast<uint8_t>(((r.accFlags >> 1) & 1u) ^ 1u);
  adj->travelDir = Mirror(dir);
  adj->cost = (a.dist_m > r.along ? a.dist_m - r.along : 0) + r.offRoad;
  if (req->cosine != nullptr) {
    uint32_t d = a.dist_m;
    if (a.adj_flags & 0x80000000u) d = d * a.straightness / 256;
    adj->position = Estimate(node.posn, a.end_heading, d, *req->cosine);
  }
  return MDB_OK;
}

unsigned AccessStop(Merge_t& m, _rte_prv_multimodal_adj* adj) {
  if (!m.first || m.req->transit == nullptr) return MDB_NONE;
  m.first = false;
  return get_adjacency_access(m.req->transit, m.place, m.map, adj);
}

unsigned Produce(Merge_t& m, _rte_prv_multimodal_adj* adj) {
  RTE_multimodal_adj_filter_type const* f = m.filter;
  switch (m.source) {
    case 0:
      if ((f != nullptr && !f->useSegments) || m.req->transit == nullptr) return MDB_NONE;
      {
        unsigned const s = get_next_adjacency_segment(m.first, m.req->transit, m.place, m.map,
                                                      f != nullptr && f->reverse, m.req->cosine ? *m.req->cosine : 0,
                                                      &m.origin, adj, &m.next);
        m.first = false;
        return s;
      }
    case 1:
      if (f != nullptr && !f->useRoadNodes) return MDB_NONE;
      return RoadNodeOfAccess(m, adj);
    case 2: {
      if ((f != nullptr && !f->useEntrances) || m.req->nodWa == nullptr) return MDB_NONE;
      unsigned const s = get_next_adjacency_entrance(m.first, m.req, m.place, adj, &m.entrance);
      m.first = false;
      return s;
    }
    default:
      if (f != nullptr && !f->useAccessStop) return MDB_NONE;
      return AccessStop(m, adj);
  }
}

// Times a scheduled ride to a stop: 0 with the result's times filled, 3 when it is dropped,
// or a read failure.
unsigned Time(Merge_t& m, _rte_prv_multimodal_adj const& adj, _RTE_multimodal_adj_type* out) {
  RTE_multimodal_adj_filter_type const* f = m.filter;
  RTE_multimodal_ride_ctx_type const* ctx = m.ctx;
  bool const reverse = f->reverse != 0;
  int32_t const tod = f->timeOfDay;
  int32_t t = tod;
  int32_t const ride_min = static_cast<int32_t>(CeilMinutes(adj.cost));
  bool const ride = adj.walkFlag == 0;
  if (reverse && ride) {
    if (ride_min > t) return MDB_NONE;
    t -= ride_min;
  }
  if (ctx != nullptr && ctx->curStrand != kNone && ctx->transferMin != 0 && m.segments_on &&
      adj.strandId != ctx->curStrand) {
    StrandLine_t other;
    if (unsigned const s = ReadStrandLine(m.req->transit, adj.strandId, &other)) return s;
    t += static_cast<int32_t>(ChangeMinutes(m.current, other, ctx));
    if (other.line != m.current.line) {
      int32_t const tr = ctx->transferMin;
      if (!reverse) {
        t += tr;
      } else if (t > tr) {
        t -= tr;
      } else {
        // Left open: a reverse query this close to midnight adds the allowance.
        t += tr;
      }
    }
  }
  if (t < 0 || t >= kRteSchedNone) return MDB_NONE;
  auto const day_bit = static_cast<uint8_t>(1u << ((f->dayOfWeek - 1) & 7));
  RTE_multi_interval_room room;
  _rte_interval_frequency* const intervals = room.get();
  uint16_t times[kRteSchedMaxEntries];
  uint8_t ni = 0, nt = 0;
  unsigned s = read_adjacency_schedules(m.req->transit, adj.scheduleRef, reverse, day_bit, static_cast<uint16_t>(t),
                                        intervals, &ni, times, &nt);
  if (s != MDB_OK) return s;
  if (ni == 0 && nt == 0) return MDB_NONE;
  uint16_t departure = 0, wait = 0;
  if ((s = rte_sched_get_best_time(intervals, ni, times, nt, reverse, static_cast<uint16_t>(t), &departure, &wait)) !=
      MDB_OK) {
    return s;
  }
  int32_t const reported = reverse ? tod - t - ride_min + wait : wait + (t - tod);
  uint16_t next = kRteSchedNone;
  if (departure + 1 < kRteSchedNone && !reverse) {
    // Forward, the lists valid at t hold every departure after it: the next one is among them.
    uint16_t w = 0;
    if (rte_sched_get_best_time(intervals, ni, times, nt, false, static_cast<uint16_t>(departure + 1), &next, &w) !=
        MDB_OK) {
      next = kRteSchedNone;
    }
  } else if (departure + 1 < kRteSchedNone) {
    uint16_t w = 0;
    if ((s = read_adjacency_schedules(m.req->transit, adj.scheduleRef, false, day_bit,
                                      static_cast<uint16_t>(departure + 1), intervals, &ni, times, &nt)) == MDB_OK) {
      if (rte_sched_get_best_time(intervals, ni, times, nt, false, static_cast<uint16_t>(departure + 1), &next, &w) !=
          MDB_OK) {
        next = kRteSchedNone;
      }
    } else if (s != MDB_NONE && s != MDB_NO_ROOM) {
      return s;
    }
  }
  out->adjCost = adj.cost;
  out->waitSec = static_cast<uint32_t>(reported < 0 ? 0 : reported) * 60;
  out->departSec = uint32_t{departure} * 60;
  out->nextDepartSec = next >= kRteSchedNone ? kNone : uint32_t{next} * 60;
  return MDB_OK;
}

uint32_t WalkOrRideCost(_rte_prv_multimodal_adj const& adj, RTE_multimodal_ride_ctx_type const* ctx) {
  if (!adj.walkFlag) return adj.cost;
  if (ctx == nullptr) return adj.cost;
  RTE_multimodal_speed_type const& p = ctx->speeds[adj.mode <= 10 ? adj.mode : 2];
  if (p.speed == 0) return 0;
  return static_cast<uint32_t>((2ull * p.unitsPerMetre * adj.cost + 1) / (2ull * p.speed));
}

// The allowance of an unscheduled ride, in seconds.
unsigned Allowance(Merge_t& m, _rte_prv_multimodal_adj const& adj, uint32_t* wait) {
  RTE_multimodal_ride_ctx_type const* ctx = m.ctx;
  *wait = 0;
  if (ctx->curStrand == kNone) {
    *wait = uint32_t{ctx->boardMin} * 60;
  } else if (adj.strandId == ctx->curStrand) {
    *wait = uint32_t{ctx->sameLineMin} * 60;
  } else if (adj.strandId != kNone && m.req->transit != nullptr) {
    StrandLine_t cur, other;
    if (unsigned const s = ReadStrandLine(m.req->transit, ctx->curStrand, &cur)) return s;
    if (unsigned const s = ReadStrandLine(m.req->transit, adj.strandId, &other)) return s;
    uint32_t minutes = ctx->transferMin;
    if (cur.line == other.line) minutes += ctx->sameLineMin;
    minutes += ChangeMinutes(cur, other, ctx);
    *wait = minutes * 60;
  }
  return MDB_OK;
}

}  // namespace rte_transit_adjacencies

namespace rtadj = rte_transit_adjacencies;

unsigned rte_get_pedestrian_adjs(MDB_rte_nod_wa_type* nod_wa, MDB_rte_node_info_type const* node,
                                 MDB_rte_node_block_type* block, MDB_adj_node_info_type* out, uint8_t room,
                                 uint8_t* count) {
  MDB_rte_cfg_type cfg{};
  MDB_rte_adj_filter_type filter;
  filter.all_levels = 1;
  unsigned const s = MDB_rte_get_node_adj_list(nod_wa, nullptr, &cfg, node, block, out, room, count, nullptr, &filter);
  return s == MDB_NO_ROOM ? MDB_OK : s;
}

scposn_type rte_estimate_position(scposn_type from, uint8_t heading, uint32_t metres, uint32_t cosine) {
  return rtadj::Estimate(from, heading, metres, cosine);
}

uint32_t rte_multi_cosine(int32_t lat) { return rtadj::Cosine(lat); }

uint32_t rte_node_access_index_bits(uint32_t records) {
  if (records > 0xFFFFFFu) return 32;
  if (records > 0xFFFFu) return 24;
  if (records < 0x100u) return 8;
  return 16;
}

uint32_t rte_node_access_count(uint8_t count_byte, uint8_t next_byte) {
  uint32_t const count = count_byte & 0x1Fu;
  return count == 31 ? (count + next_byte) & 0xFFu : count;
}

unsigned read_nod_access_record(MDB_nod_wa_type const* nod, uint32_t index, _rte_entrance_record_type* record) {
  *record = _rte_entrance_record_type();
  if (nod->ext_val_sum == 0 || nod->ext_val_cnt == 0 || index >= nod->ext_val_sum / nod->ext_val_cnt) return MDB_NONE;
  mdb_file_type const file = nod->file2 != nullptr ? nod->file2 : nod->file;
  uint64_t const at = nod->acc_ofst + uint64_t{index} * nod->ext_val_cnt;
  if (file == nullptr || at > 0x7FFFFFFFu) return MDB_FAIL;
  mdb_fbitbuf_tag_type fb;
  if (unsigned const s = mdb_fbitbuf_init(file, static_cast<uint32_t>(at), 0, &fb)) return s;
  uint32_t flags = 0, node = 0, link = 0, lat = 0, lon = 0;
  if (unsigned const s = mdb_fbitbuf_fetch(&fb, &flags, 8)) return s;
  if (unsigned const s = mdb_fbitbuf_fetch(&fb, &node, 24)) return s;
  if (unsigned const s = mdb_fbitbuf_fetch(&fb, &link, 8)) return s;
  record->accFlags = static_cast<uint8_t>(flags);
  record->nodeId = node;
  record->linkNumber = static_cast<uint8_t>(link);
  uint32_t const off_width = nod->acc_layout & 3u;
  if (off_width == 0) {
    record->offRoad = 1u << ((flags >> 4) & 3u);
  } else if (unsigned const s = mdb_fbitbuf_fetch(&fb, &record->offRoad, 8 * off_width)) {
    return s;
  }
  if (unsigned const s = mdb_fbitbuf_fetch(&fb, &record->along, 8 * rtadj::Width(nod->acc_layout, 2))) return s;
  if (unsigned const s = mdb_fbitbuf_fetch(&fb, &lat, 24)) return s;
  if (unsigned const s = mdb_fbitbuf_fetch(&fb, &lon, 24)) return s;
  record->position.lat = static_cast<int32_t>(lat << 8);
  record->position.lon = static_cast<int32_t>(lon << 8);
  return MDB_OK;
}

unsigned get_next_adjacency_segment(bool first, _MDB_multi_nod_wa_type const* wa, uint32_t stop_id, uint32_t map_id,
                                    bool reverse, uint32_t cosine, scposn_type* origin, _rte_prv_multimodal_adj* adj,
                                    uint32_t* next) {
  uint32_t base = reverse ? wa->revSegmentOffset : wa->fwdSegmentOffset;
  if (first) {
    _MDB_multi_stop_node_type stop;
    if (unsigned const s = RTE_get_stop_info(wa, stop_id, map_id, &stop)) return s;
    uint32_t const offset = reverse ? stop.revSegmentOffset : stop.fwdSegmentOffset;
    if (offset == rtadj::kNone || (reverse && wa->revSegmentSize == 0)) return MDB_NONE;
    origin->lat = stop.lat, origin->lon = stop.lon;
    *next = offset;
  } else if (*next == 0) {
    return MDB_NONE;
  }
  uint64_t const at = uint64_t{base} + *next;
  uint32_t fields[6] = {};
  uint32_t bytes = 0;
  MDB_multi_record_cache_type* const cache = wa->recordCache;
  MDB_multi_record_cache_type::Segment_t* slot = cache != nullptr ? &cache->SegmentSlot(at) : nullptr;
  if (slot != nullptr && slot->at == at) {
    for (int i = 0; i < 6; ++i) fields[i] = slot->fields[i];
    bytes = slot->bytes;
  } else {
    mdb_mmr_record_reader r;
    if (unsigned const s = r.Start(wa, at)) return s;
    if (unsigned const s = rtadj::ReadSegment(r, wa->segmentLayout, fields)) return s;
    bytes = r.bytes;
    if (slot != nullptr) {
      slot->at = at;
      for (int i = 0; i < 6; ++i) slot->fields[i] = fields[i];
      slot->bytes = bytes;
      // The rest of the list while the reader is at it; a record that fails, or one that ends
      // past the file's end, is left to the call that asks for it.
      uint64_t follow = at + bytes;
      uint32_t more[6] = {fields[0]};
      for (uint32_t k = 1; k < rtadj::kSegmentRun && (more[0] & 8u) == 0; ++k) {
        uint32_t const before = r.bytes;
        if (rtadj::ReadSegment(r, wa->segmentLayout, more) != MDB_OK) break;
        // Near the file's end a reader started at the record itself may see other bytes.
        if (follow + (r.bytes - before) > wa->fileSize) break;
        MDB_multi_record_cache_type::Segment_t& s = cache->SegmentSlot(follow);
        s.at = follow;
        for (int i = 0; i < 6; ++i) s.fields[i] = more[i];
        s.bytes = r.bytes - before;
        follow += s.bytes;
      }
    }
  }
  uint32_t const flags = fields[0], target = fields[1], strand = fields[2], mode = fields[3], value = fields[4],
                 schedule = fields[5];
  *next = (flags & 8u) ? 0 : *next + bytes;
  *adj = _rte_prv_multimodal_adj();
  if (flags & 1u) {
    RTE_multi_access_node_type access;
    uint64_t const offset = uint64_t{target - 1} * wa->accessRecordSize;
    if (offset > 0xFFFFFFFFu) return MDB_FAIL;
    if (unsigned const s = rte_get_access_info_by_offset(wa, static_cast<uint32_t>(offset), &access)) return s;
    adj->kind = kRteMultiKindAccess;
    adj->targetId = access.accessId;
    adj->targetMapId = access.mapId;
    adj->position = scposn_type{access.lat, access.lon};
    adj->accessFlags = access.accessFlags;
  } else {
    _MDB_multi_stop_node_type stop;
    if (unsigned const s = RTE_get_stop_info(wa, target, map_id, &stop)) return s;
    adj->kind = kRteMultiKindStop;
    adj->targetId = stop.stopId;
    adj->targetMapId = stop.mapId;
    adj->position = scposn_type{stop.lat, stop.lon};
    adj->strandId = strand;
  }
  adj->strandRef = strand;
  adj->mode = static_cast<uint8_t>(mode);
  adj->walkFlag = static_cast<uint8_t>((flags >> 1) & 1u);
  adj->scheduleRef = (flags & 4u) ? schedule : rtadj::kNone;
  adj->cost = (flags & 0x12u) == 0 ? value * 60 : value;
  if ((flags & 2u) && (flags & 0x20u) == 0 && cosine != 0) {
    adj->cost = rte_multi_straight_distance(origin->lat, origin->lon, adj->position.lat, adj->position.lon, cosine);
  }
  return MDB_OK;
}

bool rte_is_access_available(MDB_rte_nod_wa_type* nod_wa, MDB_rte_node_block_type const* block,
                             MDB_rte_node_info_type const* node, uint32_t const* adj_end) {
  MDB_nod_wa_type const* nod = &nod_wa->nod;
  if (nod->ext_val_sum == 0 || nod->ext_val_cnt == 0) return false;
  uint32_t pos = 0;
  if (adj_end != nullptr) {
    pos = *adj_end;
  } else if (mdb_move_past_adjacencies(nod_wa, block, node, &pos) != MDB_OK) {
    return false;
  }
  if ((node->node_flags & 0x10u) && mdb_move_past_restrictions(nod_wa, block, &pos) != MDB_OK) return false;
  uint8_t b[2] = {};
  if (mdb_fread(nod->file2 != nullptr ? nod->file2 : nod->file, static_cast<int32_t>(pos), b, 1, nullptr) != MDB_OK) {
    return false;
  }
  return (b[0] & 0x1Fu) != 0;
}

unsigned get_next_adjacency_entrance(bool first, RTE_multimodal_adj_req_type const* req, uint32_t node_id,
                                     _rte_prv_multimodal_adj* adj, _rte_prv_transit_adj_wa* state) {
  MDB_rte_nod_wa_type* nod_wa = req->nodWa;
  MDB_nod_wa_type const* nod = &nod_wa->nod;
  if (nod->ext_val_sum == 0 || nod->ext_val_cnt == 0 || req->node == nullptr || req->block == nullptr) return MDB_NONE;
  if ((req->node->node_flags & 0x80u) == 0) return MDB_NONE;
  mdb_file_type const file = nod->file2 != nullptr ? nod->file2 : nod->file;
  if (first) {
    uint32_t pos = 0;
    if (req->adjEnd != nullptr) {
      pos = *req->adjEnd;
    } else if (unsigned const s = mdb_move_past_adjacencies(nod_wa, req->block, req->node, &pos)) {
      return s;
    }
    if (req->node->node_flags & 0x10u) {
      if (unsigned const s = mdb_move_past_restrictions(nod_wa, req->block, &pos)) return s;
    }
    uint8_t b[2] = {};
    if (unsigned const s = mdb_fread(file, static_cast<int32_t>(pos), b, 1, nullptr)) return s;
    uint32_t used = 1;
    if ((b[0] & 0x1Fu) == 31) {
      if (unsigned const s = mdb_fread(file, static_cast<int32_t>(pos + 1), b + 1, 1, nullptr)) return s;
      used = 2;
    }
    state->left = rte_node_access_count(b[0], b[1]);
    state->width = rte_node_access_index_bits(nod->ext_val_sum / nod->ext_val_cnt) / 8;
    state->pos = pos + used;
  }
  if (state->left == 0) return MDB_NONE;
  uint8_t v[4] = {};
  if (unsigned const s = mdb_fread(file, static_cast<int32_t>(state->pos), v, state->width, nullptr)) return s;
  state->pos += state->width;
  --state->left;
  uint32_t index = 0;
  for (uint32_t i = 0; i < state->width; ++i) index |= uint32_t{v[i]} << (8 * i);
  _rte_entrance_record_type r;
  if (unsigned const s = read_nod_access_record(nod, index, &r)) return s == MDB_NONE ? MDB_FAIL : s;
  *adj = _rte_prv_multimodal_adj();
  adj->kind = kRteMultiKindRoadAccess;
  adj->targetId = index + 1;
  adj->targetMapId = nod_wa->map_id;
  adj->position = r.position;
  adj->mode = kRteMultiModeWalk;
  adj->walkFlag = 1;
  adj->roadOffset = r.offRoad;
  uint8_t const dir = static_cast<uint8_t>((r.accFlags >> 2) & 3u);
  if (r.nodeId == node_id) {
    adj->strandId = rtadj::AccessLink(nod_wa, node_id, req->node->blk_delta, r.linkNumber);
    adj->sideFlag = static_cast<uint8_t>(((r.accFlags >> 1) & 1u) ^ 1u);
    adj->cost = r.offRoad + r.along;
    adj->travelDir = dir;
    return MDB_OK;
  }
  // The access lies along a link from the record's node to this one: the link the record's
  // link number names at its node (two nodes may be joined by more than one link).
  MDB_adj_node_info_type along;
  uint32_t length = 0;
  unsigned const s = RTE_get_node_adjacency(nullptr, nod_wa, r.nodeId, node_id, r.linkNumber, true, &along);
  if (s == MDB_OK) {
    adj->strandId = along.adj_link;
    length = along.dist_m;
  } else if (s != MDB_FAIL && s != MDB_NONE) {
    return s;
  }
  adj->sideFlag = static_cast<uint8_t>((r.accFlags >> 1) & 1u);
  adj->cost = (length > r.along ? length - r.along : 0) + r.offRoad;
  adj->travelDir = rtadj::Mirror(dir);
  return MDB_OK;
}

unsigned get_adjacency_access(_MDB_multi_nod_wa_type const* wa, uint32_t access_id, uint32_t map_id,
                              _rte_prv_multimodal_adj* adj) {
  RTE_multi_access_node_type access;
  if (unsigned const s = RTE_get_access_info(wa, access_id, map_id, &access)) return s;
  _MDB_multi_stop_node_type stop;
  if (unsigned const s = RTE_get_stop_info_by_offset(wa, access.stopOffset, &stop)) return s;
  *adj = _rte_prv_multimodal_adj();
  adj->kind = kRteMultiKindStop;
  adj->targetId = stop.stopId;
  adj->targetMapId = stop.mapId;
  adj->position = scposn_type{stop.lat, stop.lon};
  adj->cost = access.accessCost;
  adj->accessFlags = access.accessFlags;
  adj->mode = kRteMultiModeWalk;
  adj->walkFlag = 1;
  return MDB_OK;
}

int cmp_RTE_multimodal_adj(void const* a, void const* b) {
  auto const& x = *static_cast<_RTE_multimodal_adj_type const*>(a);
  auto const& y = *static_cast<_RTE_multimodal_adj_type const*>(b);
  if (x.targetId != y.targetId) return x.targetId < y.targetId ? -1 : 1;
  if (x.strandId != y.strandId) return x.strandId < y.strandId ? -1 : 1;
  if (x.adjMode != y.adjMode) return x.adjMode < y.adjMode ? -1 : 1;
  uint64_t const cx = uint64_t{x.adjCost} + x.waitSec, cy = uint64_t{y.adjCost} + y.waitSec;
  return cx < cy ? -1 : cx > cy ? 1 : 0;
}

unsigned RTE_get_multimodal_adjs(RTE_multimodal_adj_req_type const* req, uint32_t place_id,
                                 RTE_multimodal_adj_filter_type const* filter, RTE_multimodal_ride_ctx_type const* ctx,
                                 _RTE_multimodal_adj_type* out, uint8_t room, uint8_t* count) {
  *count = 0;
  if (room == 0) return MDB_NO_ROOM;
  rtadj::Merge_t m;
  m.req = req, m.filter = filter, m.ctx = ctx, m.place = place_id;
  m.map = req->nodWa != nullptr ? req->nodWa->map_id : req->mapId;
  m.segments_on = filter == nullptr || filter->useSegments;
  if (ctx != nullptr && ctx->curStrand != rtadj::kNone && ctx->transferMin != 0 && m.segments_on &&
      req->transit != nullptr) {
    if (unsigned const s = rtadj::ReadStrandLine(req->transit, ctx->curStrand, &m.current)) return s;
  }
  for (;;) {
    _rte_prv_multimodal_adj adj;
    unsigned const s = rtadj::Produce(m, &adj);
    if (s == MDB_NONE) {
      if (++m.source > 3) break;
      m.first = true;
      continue;
    }
    if (s != MDB_OK) return s;
    if (filter != nullptr) {
      if (((filter->modeMask >> (adj.mode & 15)) & 1u) == 0 || adj.mode > 15) continue;
      if (filter->strandFilter != nullptr && adj.strandId != *filter->strandFilter) continue;
      if (filter->targetFilter != nullptr && adj.targetId != *filter->targetFilter) continue;
    }
    _RTE_multimodal_adj_type r;
    r.targetId = adj.targetId;
    r.strandId = adj.strandId;
    r.targetMapId = adj.targetMapId;
    r.position = adj.position;
    r.adjMode = adj.mode;
    r.adjDay = filter != nullptr ? filter->dayOfWeek : 0;
    r.adjKind = adj.kind;
    r.adjFlags = rtadj::AdjFlags(adj);
    if (adj.kind == kRteMultiKindStop && adj.scheduleRef != rtadj::kNone && filter != nullptr && filter->wantSchedules &&
        req->transit != nullptr) {
      unsigned const t = rtadj::Time(m, adj, &r);
      if (t == MDB_NONE) continue;
      if (t != MDB_OK) return t;
    } else if (adj.kind == kRteMultiKindStop) {
      if (ctx != nullptr) {
        if (unsigned const a = rtadj::Allowance(m, adj, &r.waitSec)) {
          if (a == MDB_NONE) continue;
          return a;
        }
        r.adjCost = rtadj::WalkOrRideCost(adj, ctx);
      }
    } else {
      r.adjCost = rtadj::WalkOrRideCost(adj, ctx);
    }
    // Every walk, to a stop too, reports its metres: the search's walking limit counts them.
    if (adj.walkFlag) {
      r.offRoad = adj.roadOffset;
      r.alongRoad = adj.cost > adj.roadOffset ? adj.cost - adj.roadOffset : 0;
    }
    if (*count >= room) {
      std::qsort(out, *count, sizeof *out, cmp_RTE_multimodal_adj);
      uint8_t kept = 0;
      for (uint8_t i = 0; i < *count; ++i) {
        if (kept == 0 || !rtadj::SameKey(out[kept - 1], out[i])) out[kept++] = out[i];
      }
      *count = kept;
      if (*count >= room) return MDB_NO_ROOM;
    }
    out[(*count)++] = r;
  }
  return *count > 0 ? MDB_OK : MDB_NONE;
}

unsigned RTE_get_nearest_stop(RTE_multimodal_adj_req_type const* req, scposn_type const* position,
                              _RTE_multimodal_adj_type* result, uint32_t* distance) {
  if (req->nodWa == nullptr || req->transit == nullptr || req->node == nullptr) return MDB_FAIL;
  uint32_t const cosine = rtadj::Cosine(position->lat);
  _rte_prv_transit_adj_wa state;
  bool found = false;
  unsigned s = MDB_OK;
  uint32_t best = rtadj::kNone;
  for (bool first = true;; first = false) {
    _rte_prv_multimodal_adj access;
    if ((s = get_next_adjacency_entrance(first, req, req->node->node_id, &access, &state)) != MDB_OK) break;
    _rte_prv_multimodal_adj stop;
    unsigned const a = get_adjacency_access(req->transit, access.targetId, access.targetMapId, &stop);
    if (a == MDB_NONE) continue;
    if (a != MDB_OK) return a;
    uint32_t const d = rte_multi_straight_distance(position->lat, position->lon, stop.position.lat, stop.position.lon,
                                                   cosine);
    if (d < best) {
      best = d;
      found = true;
      *result = _RTE_multimodal_adj_type();
      result->targetId = stop.targetId;
      result->strandId = rtadj::kNone;
      result->adjMode = stop.mode;
      result->targetMapId = stop.targetMapId;
      result->position = stop.position;
      *distance = d;
    }
  }
  if (s == MDB_NONE && found) return MDB_OK;
  return s;
}
