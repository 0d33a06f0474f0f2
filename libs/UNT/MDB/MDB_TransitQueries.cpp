/*
 * Answers questions about transit stops: which rides leave a stop, which lines serve it, which
 * strand or place an id stands for. The longest path starts at a POI reference, which is packed
 * into a key and looked up as a stop; the adjacency search then yields the stop's rides, which are
 * reduced to one per stop and strand, collected into a sorted set of strands, and finally turned
 * into a sorted list of lines. Calls pass a status back, with nonzero ending the chain early.
 * Callers own the output arrays, while scratch memory comes from malloc and is freed before
 * returning.
 */
#include "MDB_TransitQueries.h"

#include <cstdlib>
#include <new>

#include "MDB_LocalFields.h"
#include "MDB_NodeAccess.h"
#include "MDB_Points.h"
#include "MDB_Search.h"
#include "RTE_TransitAdjacencies.h"

namespace mdb_transit_queries {

// All ones marks an absent strand in a ride and an absent primary node in an entrance record.
constexpr uint32_t kNone = 0xFFFFFFFFu;
// Adjacency counts come back in a uint8_t, so this must not exceed 255.
constexpr uint32_t kRoom = 128;
// Sizes both the ride scratch and the strand set, so a full ride scratch cannot overflow the set
// even if every ride has its own strand.
constexpr uint32_t kLineScratch = 256;
constexpr uint8_t kDefaultSpeedsMph[11] = {50, 3, 40, 45, 80, 80, 25, 35, 45, 35, 35};

// The rides of a stop into a caller array of at most `room` records.
unsigned StopRides(_MDB_multi_nod_wa_type const* wa, MDB_rte_nod_wa_type* nod, uint32_t stop_id,
                   MDB_multi_stop_adj_type* out, uint32_t room, uint32_t* count, date_type const* date,
                   time_type const* time) {
  *count = 0;
  RTE_multimodal_adj_req_type req;
  req.transit = wa;
  req.nodWa = nod;
  RTE_multimodal_adj_filter_type filter;
  // With these three kinds switched off the search is left with rides; the kind test in the loop
  // below still drops results that are not stops.
  filter.useRoadNodes = filter.useEntrances = filter.useAccessStop = 0;
  // Date and time count only as a pair: with one of them null the query runs untimed and the rides
  // keep their default date and time.
  bool const timed = date != nullptr && time != nullptr;
  if (timed) {
    filter.wantSchedules = 1;
    // Minutes since midnight, rounded up so that a departure earlier in the same minute is not
    // offered: 08:30:15 gives 511, 08:30:00 gives 510.
    filter.timeOfDay = static_cast<uint16_t>(time->hour * 60 + time->minute + (time->second != 0 ? 1 : 0));
    filter.dayOfWeek = mdb_get_day_of_week(date);
  }
  RTE_multimodal_ride_ctx_type ctx;
  // 458/1024 is about 0.447, the factor from miles per hour to metres per second, and the integer
  // division truncates: 50 becomes 22 and 3 becomes 1. The speed table needs an entry for each of
  // the kModes modes.
  for (uint32_t m = 0; m < ctx.kModes; ++m) ctx.speeds[m] = {static_cast<uint16_t>(kDefaultSpeedsMph[m] * 458u / 1024u), 1};
  auto* adjs = static_cast<_RTE_multimodal_adj_type*>(std::malloc(sizeof(_RTE_multimodal_adj_type) * kRoom));
  if (adjs == nullptr) return MDB_FAIL;
  uint8_t n = 0;
  unsigned s = RTE_get_multimodal_adjs(&req, stop_id, &filter, &ctx, adjs, kRoom, &n);
  // A full scratch array is not an error here: the adjacencies that did fit are used. Running out
  // of the caller's room, below, is reported.
  if (s == MDB_NO_ROOM) s = MDB_OK;
  if (s == MDB_OK) {
    for (uint8_t i = 0; i < n; ++i) {
      _RTE_multimodal_adj_type const& a = adjs[i];
      if (a.adjKind != kRteMultiKindStop) continue;
      // On MDB_NO_ROOM the caller still holds `room` valid rides and a matching count.
      if (*count >= room) {
        s = MDB_NO_ROOM;
        break;
      }
      MDB_multi_stop_adj_type& r = out[(*count)++];
      r = MDB_multi_stop_adj_type();
      r.rideStopId = a.targetId;
      r.rideMapId = a.targetMapId;
      r.position = a.position;
      r.rideStrand = a.strandId;
      if (timed) {
        r.rideDate = *date;
        // The ride starts at midnight of the asked date and is moved on by its departure in whole
        // minutes, rounded up: 30610 seconds become 511 minutes, 08:31.
        r.rideTime = time_type{0, 0, 0};
        mdb_offset_date_time(&r.rideDate, &r.rideTime, (a.departSec + 59) / 60);
      }
    }
    if (s == MDB_OK && *count == 0) s = MDB_NONE;
  }
  std::free(adjs);
  return s;
}

// The line's type, flags, colour and names, from one record into another with those fields.
template <typename To, typename From>
void CopyLineFields(To& to, From const& from) {
  to.lineType = from.lineType;
  to.lineFlags = from.lineFlags;
  for (int c = 0; c < 3; ++c) to.colour[c] = from.colour[c];
  for (int k = 0; k < 4; ++k) to.names[k] = from.names[k];
  to.shortName = from.shortName;
}

// Context for line_id_bscf; `lines` must be sorted by ascending lineId.
struct LineSearch_t {
  MDB_multi_poi_line_type const* lines;
  uint32_t key;
};

// Context for strand_id_bscf; `strands` must be in ascending order.
struct StrandSearch_t {
  uint32_t const* strands;
  uint32_t key;
};

}  // namespace mdb_transit_queries

namespace mtq = mdb_transit_queries;

// Reports how the key stands to the element, not the reverse: key 5 against element 9 is
// MDB_BSCF_KEY_LESS.
mdb_bscf_rslt_type line_id_bscf(void* context, int32_t index) {
  auto const* s = static_cast<mtq::LineSearch_t const*>(context);
  uint32_t const v = s->lines[index].lineId;
  return s->key == v ? MDB_BSCF_MATCH : s->key < v ? MDB_BSCF_KEY_LESS : MDB_BSCF_KEY_GREATER;
}

mdb_bscf_rslt_type strand_id_bscf(void* context, int32_t index) {
  auto const* s = static_cast<mtq::StrandSearch_t const*>(context);
  uint32_t const v = s->strands[index];
  return s->key == v ? MDB_BSCF_MATCH : s->key < v ? MDB_BSCF_KEY_LESS : MDB_BSCF_KEY_GREATER;
}

// Packs a reference into the key stored with stops: bits 0-11 stay, bits 16-31 move down to 12-27,
// and bit 15 becomes bit 31. Bits 12-14 are dropped. For example, 0x00128034 gives 0x80012034.
uint32_t MDB_multi_poi_ref_to_key(uint32_t poi_ref) {
  return (poi_ref & 0xFFFu) | ((poi_ref >> 16) & 0xFFFFu) << 12 | ((poi_ref >> 15) & 1u) << 31;
}

// Inverse of the packing above: 0x80012034 gives back 0x00128034. Bits 12-14 of the reference come
// back as 0, and key bits 28-30 are ignored.
uint32_t MDB_multi_key_to_poi_ref(uint32_t key) {
  return (key & 0xFFFu) | ((key >> 12) & 0xFFFFu) << 16 | (key >> 31) << 15;
}

unsigned MDB_get_multi_stop_for_poi(MDB_work_area_tag_type* map, uint32_t poi_ref, _MDB_multi_nod_wa_type const* wa,
                                    MDB_multi_place_info_type* place) {
  if (map == nullptr || wa == nullptr) return MDB_FAIL;
  *place = MDB_multi_place_info_type();
  _MDB_multi_stop_node_type stop;
  if (unsigned const s = RTE_get_stop_info_by_poi(wa, MDB_multi_poi_ref_to_key(poi_ref), map->map_id, &stop)) return s;
  place->placeId = stop.stopId;
  place->position = scposn_type{stop.lat, stop.lon};
  place->placePoiRef = poi_ref;
  MDB_upnt_type point;
  MDB_init_pnt(&point, poi_ref);
  // The stop fields are already set here, so a failure to read the point or its label returns an
  // error with a partly filled place.
  if (unsigned const s = MDB_get_pnt(map, &point, nullptr)) return s;
  return mdb_get_alias_lang_idx(map, point.lcl_flds.alias_pos, point.lbl, nullptr, &place->placeLabelIdx);
}

unsigned MDB_get_multi_stop_adj(_MDB_multi_nod_wa_type const* wa, MDB_work_area_tag_type* map, uint32_t stop_id,
                                MDB_multi_stop_adj_type* out, uint32_t room, uint32_t* count, date_type const* date,
                                time_type const* time) {
  *count = 0;
  if (wa == nullptr || map == nullptr || out == nullptr) return MDB_FAIL;
  MDB_rte_nod_wa_type nod{};
  if (unsigned const s = MDB_open_rte_nod_work_area(map, &nod, 1, 1)) return s;
  // The work area owns its graph files: closed whatever the query answers.
  unsigned const s = mtq::StopRides(wa, &nod, stop_id, out, room, count, date, time);
  MDB_close_rte_nod_work_area(&nod);
  return s;
}

// Orders by stop, then strand, so rides of the same pair become neighbours, which the reduction
// below depends on.
int compare_poi_adjs(void const* a, void const* b) {
  auto const& x = *static_cast<MDB_multi_stop_adj_type const*>(a);
  auto const& y = *static_cast<MDB_multi_stop_adj_type const*>(b);
  if (x.rideStopId != y.rideStopId) return x.rideStopId < y.rideStopId ? -1 : 1;
  if (x.rideStrand != y.rideStrand) return x.rideStrand < y.rideStrand ? -1 : 1;
  // Latest departure first.
  auto const key = [](MDB_multi_stop_adj_type const& r) {
    // Year, month, day, hour, minute and second are packed from high bits to low, so comparing two
    // integers compares the moments.
    return (uint64_t{r.rideDate.year} << 40) | (uint64_t{r.rideDate.month} << 32) | (uint64_t{r.rideDate.day} << 24) |
           (static_cast<uint64_t>(static_cast<uint16_t>(r.rideTime.hour)) << 16) | (uint64_t{r.rideTime.minute} << 8) |
           r.rideTime.second;
  };
  uint64_t const kx = key(x), ky = key(y);
  return kx > ky ? -1 : kx < ky ? 1 : 0;
}

// Sorts and compacts in place, returning the new count; the write position never passes the read
// position. Departures 09:10 and 08:40 on one stop and strand leave 08:40. Untimed rides of a pair
// tie, and one of them remains.
uint32_t rte_multi_reduce_poi_adjs(MDB_multi_stop_adj_type* rides, uint32_t count) {
  std::qsort(rides, count, sizeof *rides, compare_poi_adjs);
  uint32_t kept = 0;
  for (uint32_t i = 0; i < count; ++i) {
    bool const same = kept > 0 && rides[kept - 1].rideStopId == rides[i].rideStopId &&
                      rides[kept - 1].rideStrand == rides[i].rideStrand;
    // The last of a run is the earliest departure: it replaces the one kept.
    if (same) {
      rides[kept - 1] = rides[i];
    } else {
      rides[kept++] = rides[i];
    }
  }
  return kept;
}

unsigned MDB_get_multi_stop_poi_adj(_MDB_multi_nod_wa_type const* wa, MDB_work_area_tag_type* map, uint32_t poi_ref,
                                    MDB_multi_stop_adj_type* out, uint32_t room, uint32_t* count, date_type const* date,
                                    time_type const* time) {
  *count = 0;
  MDB_multi_place_info_type place;
  if (unsigned const s = MDB_get_multi_stop_for_poi(map, poi_ref, wa, &place)) return s;
  // Any nonzero status returns before the reduction, so after MDB_NO_ROOM the rides are unsorted
  // and may repeat a stop and strand.
  if (unsigned const s = MDB_get_multi_stop_adj(wa, map, place.placeId, out, room, count, date, time)) return s;
  *count = rte_multi_reduce_poi_adjs(out, *count);
  return MDB_OK;
}

unsigned rte_multi_lines_of_rides(_MDB_multi_nod_wa_type const* wa, MDB_multi_stop_adj_type const* rides,
                                  uint32_t ride_count, MDB_multi_poi_line_type* out, uint32_t room, uint32_t* count) {
  *count = 0;
  if (room == 0) return MDB_NO_ROOM;
  // Scratch for the strand ids and one decoded strand.
  struct Scratch_t {
    uint32_t strands[mtq::kLineScratch];
    MDB_multi_strand_info_type strand;
  };
  auto* scratch = static_cast<Scratch_t*>(std::malloc(sizeof(Scratch_t)));
  if (scratch == nullptr) return MDB_FAIL;
  // malloc gives raw memory; this starts the object's lifetime and runs its member initialisers,
  // and is paired with the explicit destructor call before the free.
  new (scratch) Scratch_t;
  int32_t n = 0;
  for (uint32_t i = 0; i < ride_count && n < static_cast<int32_t>(mtq::kLineScratch); ++i) {
    if (rides[i].rideStrand == mtq::kNone) continue;
    mtq::StrandSearch_t search{scratch->strands, rides[i].rideStrand};
    int32_t at = 0;
    // A positive result means the strand is already held. Otherwise `at` is the insertion point
    // that keeps the set sorted; with an empty set it is 0.
    if (mdb_binary_search(strand_id_bscf, &search, 0, n - 1, &at) > 0) continue;
    // Shifts from the top down so that no element is overwritten before it has moved. The loop
    // condition n < kLineScratch guarantees the free slot at index n.
    for (int32_t k = n; k > at; --k) scratch->strands[k] = scratch->strands[k - 1];
    scratch->strands[at] = rides[i].rideStrand;
    ++n;
  }
  unsigned status = MDB_OK;
  for (int32_t i = 0; i < n && status == MDB_OK; ++i) {
    // A copy, because MDB_get_next_strand advances the id it is given.
    uint32_t id = scratch->strands[i];
    if ((status = MDB_get_next_strand(wa, &id, &scratch->strand)) != MDB_OK) break;
    mtq::LineSearch_t search{out, scratch->strand.strandLine};
    int32_t at = 0;
    // Several strands can belong to one line, so `out` is kept sorted by line id and a line
    // already present is skipped. Lines found before MDB_NO_ROOM stay valid.
    if (mdb_binary_search(line_id_bscf, &search, 0, static_cast<int32_t>(*count) - 1, &at) > 0) continue;
    if (*count >= room) {
      status = MDB_NO_ROOM;
      break;
    }
    for (int32_t k = static_cast<int32_t>(*count); k > at; --k) out[k] = out[k - 1];
    MDB_multi_poi_line_type& line = out[at];
    line = MDB_multi_poi_line_type();
    line.lineId = scratch->strand.strandLine;
    mtq::CopyLineFields(line, scratch->strand);
    ++*count;
  }
  scratch->~Scratch_t();
  std::free(scratch);
  return status;
}

unsigned MDB_get_multi_stop_poi_lines(_MDB_multi_nod_wa_type const* wa, MDB_work_area_tag_type* map, uint32_t poi_ref,
                                      MDB_multi_poi_line_type* out, uint32_t room, uint32_t* count,
                                      date_type const* date, time_type const* time) {
  *count = 0;
  if (room == 0) return MDB_NO_ROOM;
  auto* rides = static_cast<MDB_multi_stop_adj_type*>(std::malloc(sizeof(MDB_multi_stop_adj_type) * mtq::kLineScratch));
  if (rides == nullptr) return MDB_FAIL;
  uint32_t n = 0;
  unsigned s = MDB_get_multi_stop_poi_adj(wa, map, poi_ref, rides, mtq::kLineScratch, &n, date, time);
  // A shortened ride list is still usable: it may be unreduced, but the strand set in
  // rte_multi_lines_of_rides removes repeats itself.
  if (s == MDB_NO_ROOM) s = MDB_OK;
  if (s == MDB_OK) s = rte_multi_lines_of_rides(wa, rides, n, out, room, count);
  std::free(rides);
  return s;
}

unsigned MDB_get_multi_link_info(uint32_t strand_id, _MDB_multi_nod_wa_type const* wa, MDB_multi_strand_info_type* strand) {
  // The advanced id is discarded, making this a plain lookup of one strand.
  uint32_t id = strand_id;
  return MDB_get_next_strand(wa, &id, strand);
}

unsigned MDB_get_first_strand(_MDB_multi_nod_wa_type const* wa, uint32_t* strand_id, MDB_multi_strand_info_type* strand) {
  if (wa->strandSize == 0) return MDB_NONE;
  *strand_id = 0;
  return MDB_get_next_strand(wa, strand_id, strand);
}

// Decodes the strand at *strand_id itself, not the one after it, then moves *strand_id on to the
// following record. On failure the id stays unchanged, though `strand` may be partly filled.
unsigned MDB_get_next_strand(_MDB_multi_nod_wa_type const* wa, uint32_t* strand_id, MDB_multi_strand_info_type* strand) {
  auto* raw = static_cast<RTE_multi_strand_type*>(std::malloc(sizeof(RTE_multi_strand_type)));
  if (raw == nullptr) return MDB_FAIL;
  uint32_t next = 0;
  unsigned s = RTE_get_strand_info(*strand_id, wa, raw, &next);
  MDB_multi_line_info_type line;
  if (s == MDB_OK) s = MDB_get_multi_line_info(raw->lineId, wa, &line);
  if (s == MDB_OK) {
    strand->strandId = *strand_id;
    strand->strandLine = raw->lineId;
    strand->strandStopCount = raw->stopCount;
    mtq::CopyLineFields(*strand, line);
    strand->systemRef = line.systemRef;
    strand->companyRef = line.companyRef;
    for (uint16_t i = 0; i < raw->stopCount && s == MDB_OK; ++i) {
      _MDB_multi_stop_node_type stop;
      // The raw record holds offsets into the stop section; each is resolved by its own stop read
      // into a stop id and map id, and the first failure ends the loop.
      s = RTE_get_stop_info_by_offset(wa, raw->stops[i], &stop);
      strand->stops[i] = {stop.stopId, stop.mapId};
    }
    if (s == MDB_OK) *strand_id = next;
  }
  std::free(raw);
  return s;
}

// `out` carries no size, so the caller must provide space for up to kRoom (128) records.
unsigned MDB_get_multi_node_entrances(MDB_rte_nod_wa_type* nod_wa, uint32_t node_id, MDB_adj_node_info_type* out,
                                      void* unused, uint8_t* count) {
  (void)unused;
  *count = 0;
  MDB_rte_node_block_type block;
  MDB_rte_node_info_type node;
  node.node_id = node_id;
  // The search below works from this block and node, so both are loaded first and must outlive the
  // call.
  if (unsigned const s = MDB_get_node_info(nod_wa, &block, &node)) return s;
  RTE_multimodal_adj_req_type req;
  req.nodWa = nod_wa;
  req.block = &block;
  req.node = &node;
  RTE_multimodal_adj_filter_type filter;
  filter.useRoadNodes = filter.useSegments = filter.useAccessStop = 0;
  auto* adjs = static_cast<_RTE_multimodal_adj_type*>(std::malloc(sizeof(_RTE_multimodal_adj_type) * mtq::kRoom));
  if (adjs == nullptr) return MDB_FAIL;
  uint8_t n = 0;
  unsigned s = RTE_get_multimodal_adjs(&req, node_id, &filter, nullptr, adjs, mtq::kRoom, &n);
  if (s == MDB_NO_ROOM) s = MDB_OK;
  for (uint8_t i = 0; i < n; ++i) {
    MDB_adj_node_info_type& r = out[i];
    r = MDB_adj_node_info_type();
    r.adj_node = adjs[i].targetId;
    r.adj_link = adjs[i].strandId;
    r.dist_m = adjs[i].adjCost;
    r.primary_node = mtq::kNone;
    r.adj_link_ndx = 255;
    r.heading = 0;
    r.straightness = 0;
  }
  *count = n;
  std::free(adjs);
  return s;
}

unsigned MDB_get_multi_node_info(MDB_work_area_tag_type* map, uint32_t place_id, uint32_t map_id,
                                 _MDB_multi_nod_wa_type const* wa, MDB_multi_place_info_type* place, bool is_access) {
  (void)map;
  *place = MDB_multi_place_info_type();
  if (is_access) {
    RTE_multi_access_node_type access;
    if (unsigned const s = RTE_get_access_info(wa, place_id, map_id, &access)) return s;
    place->placeId = place_id;
    place->position = scposn_type{access.lat, access.lon};
    // Keeps the low nine flag bits as the kind: 0x0203 gives 3.
    place->placeKind = access.accessFlags & 0x1FFu;
    return MDB_OK;
  }
  _MDB_multi_stop_node_type stop;
  if (unsigned const s = RTE_get_stop_info(wa, place_id, map_id, &stop)) return s;
  place->placeId = place_id;
  place->position = scposn_type{stop.lat, stop.lon};
  // Turns the stored key back into a reference, so the result can be passed to the POI queries
  // above.
  place->placePoiRef = MDB_multi_key_to_poi_ref(stop.poiKey);
  return MDB_OK;
}
