// Bytes as a map product's transit data file: opened, every map table record read and the
// one past the last, the first stops, accesses, strands (walked through their successors),
// their lines with systems, companies and labels, the strands and the distinct lines of
// their rides through the line queries, stops found by their POI keys, and one
// stop query: the timed adjacencies of the first stops forward and reverse with a ride
// context, and their next departures; the stops and the stop query again through a record
// cache, which must answer as the file does. Only status codes, counts within their room, labels
// inside their buffers, nothing open after closing (seeds: the transit writer's sample
// files, whole and cut inside the stop and segment sections).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "BASE_Utf.h"
#include "GLO_SmartPtr.h"
#include "MDB_Dates.h"
#include "MDB_HostPort.h"
#include "MDB_TransitFile.h"
#include "MDB_TransitQueries.h"
#include "MDB_TransitRecordCache.h"
#include "MPL_HostPort.h"
#include "RTE_TransitAdjacencies.h"
#include "RTE_TransitSchedules.h"
#include "TLX_FuzzSupport.h"

namespace fuzz_rte_transit_file {

void Label(_MDB_multi_nod_wa_type const* wa, uint32_t ref) {
  uint8_t text[12];
  std::memset(text, 0xCC, sizeof text);
  unsigned const s = MDB_get_multi_lbl(ref, wa, text, 8);
  tlx::fuzz::Check(s <= MDB_STOPPED, "status code");
  tlx::fuzz::Check(text[8] == 0xCC && text[11] == 0xCC, "nothing past the room");
}

void Names(_MDB_multi_nod_wa_type const* wa, MDB_multi_name_type const* names) {
  for (int i = 0; i < 4; ++i) {
    if (names[i].label != 0xFFFFFFFFu) Label(wa, names[i].label);
  }
}

}  // namespace fuzz_rte_transit_file

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  namespace ff = fuzz_rte_transit_file;
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  tlx::fuzz::WriteFile(scratch / "FUZZ.MMR", data, size);
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host(new MDB_user_hndl_type_struct);
  host->folder = base::string::FromUtf8(scratch.Path().string() + "/");
  _MDB_multi_nod_wa_type wa;
  if (standard_fopen(host.Get(), &wa.file, "FUZZ.MMR") != MDB_OK) return 0;
  MDB_multi_part_num_type part;
  tlx::fuzz::Check(MDB_get_multimodal_part_num(wa.file, &part) <= MDB_STOPPED, "status code");
  tlx::fuzz::Check(part.partNumber[12] == 0, "terminated part number");
  unsigned const s = MDB_open_multimodal_wa(&wa);
  tlx::fuzz::Check(s <= MDB_STOPPED, "status code");
  if (s == MDB_OK) {
    uint32_t map_id = 0;
    for (uint32_t i = 0; i <= wa.mapTableCount && i < 16; ++i) {
      _MDB_multi_map_table_type r;
      unsigned const m = MDB_get_multimodal_map_info(&wa, &r, i);
      if (i == wa.mapTableCount) tlx::fuzz::Check(m == MDB_NONE, "past the last map");
      if (i == 0 && m == MDB_OK) map_id = r.mapId;
    }
    uint8_t found = 0;
    MDB_is_multi_rte_map(&wa, map_id, &found);
    for (uint32_t id = 0; id < 12; ++id) {
      _MDB_multi_stop_node_type stop;
      if (RTE_get_stop_info(&wa, id, map_id, &stop) == MDB_OK) {
        tlx::fuzz::Check(stop.stopId == id, "stop id");
        tlx::fuzz::Check((stop.lat & 0xFF) == 0, "positions in 24 bits");
        _MDB_multi_stop_node_type by_poi;
        tlx::fuzz::Check(RTE_get_stop_info_by_poi(&wa, stop.poiKey, stop.mapId, &by_poi) <= MDB_STOPPED, "status");
      }
      RTE_multi_access_node_type access;
      tlx::fuzz::Check(RTE_get_access_info(&wa, id, map_id, &access) <= MDB_STOPPED, "status code");
    }
    auto* strand = new RTE_multi_strand_type;
    uint32_t strand_id = 0;
    for (int k = 0; k < 16; ++k) {
      uint32_t next = 0;
      if (RTE_get_strand_info(strand_id, &wa, strand, &next) != MDB_OK) break;
      tlx::fuzz::Check(strand->stopCount <= RTE_multi_strand_type::kMaxStops, "strand room");
      tlx::fuzz::Check(next > strand_id, "strands move on");
      MDB_multi_line_info_type line;
      if (MDB_get_multi_line_info(strand->lineId, &wa, &line) == MDB_OK) {
        ff::Names(&wa, line.names);
        MDB_multi_system_info_type system;
        if (MDB_get_multi_system_info(line.systemRef, &wa, &system) == MDB_OK) ff::Names(&wa, system.names);
        MDB_multi_company_info_type company;
        if (MDB_get_multi_company_info(line.companyRef, &wa, &company) == MDB_OK) {
          ff::Names(&wa, company.names);
          ff::Names(&wa, company.moreNames);
        }
      }
      strand_id = next;
    }
    delete strand;
    // Strands through the line query, and the lines of rides on the first of them.
    auto* info = new MDB_multi_strand_info_type;
    uint32_t id = 0;
    MDB_multi_stop_adj_type rides[16];
    uint32_t ride_count = 0;
    if (MDB_get_first_strand(&wa, &id, info) == MDB_OK) {
      for (int k = 0; k < 16; ++k) {
        tlx::fuzz::Check(info->strandStopCount <= MDB_multi_strand_info_type::kMaxStops, "strand room");
        rides[ride_count++].rideStrand = info->strandId;
        if (MDB_get_next_strand(&wa, &id, info) != MDB_OK) break;
      }
    }
    delete info;
    MDB_multi_poi_line_type lines[4];
    uint32_t line_count = 0;
    unsigned const l = rte_multi_lines_of_rides(&wa, rides, ride_count, lines, 4, &line_count);
    tlx::fuzz::Check(l <= MDB_STOPPED && line_count <= 4, "line room");
    for (uint32_t i = 1; i < line_count; ++i) tlx::fuzz::Check(lines[i - 1].lineId < lines[i].lineId, "lines sorted");
    // The stop query.
    RTE_multimodal_adj_req_type req;
    req.transit = &wa;
    req.mapId = map_id;
    uint32_t const cosine = 1u << 30;
    req.cosine = &cosine;
    RTE_multimodal_ride_ctx_type ctx;
    ctx.transferMin = 3, ctx.boardMin = 1, ctx.sameLineMin = 1, ctx.companyChangeMin = 2, ctx.systemChangeMin = 2;
    ctx.speeds[1] = {14, 10};
    _RTE_multimodal_adj_type out[8];
    for (uint32_t id = 1; id <= 4; ++id) {
      for (uint8_t reverse = 0; reverse < 2; ++reverse) {
        RTE_multimodal_adj_filter_type filter;
        filter.useRoadNodes = filter.useEntrances = 0;
        filter.wantSchedules = 1, filter.reverse = reverse, filter.timeOfDay = 370, filter.dayOfWeek = 2;
        ctx.curStrand = id == 1 ? 0xFFFFFFFFu : 0;
        uint8_t count = 0;
        unsigned const a = RTE_get_multimodal_adjs(&req, id, &filter, &ctx, out, 8, &count);
        tlx::fuzz::Check(a <= MDB_STOPPED && count <= 8, "adjacency room");
      }
      date_type date{12, 21, 2026};
      time_type time{23, 50, 0};
      RTE_get_multi_adj_next_time(&wa, &date, &time, map_id, id, nullptr, nullptr);
      tlx::fuzz::Check(time.hour < 24 && time.minute < 60, "a time of day");
    }
    // The same stop query through a record cache, as a search lends one, twice over (the
    // second time from the cache): the answers the file alone gives.
    _MDB_multi_nod_wa_type cached;
    std::vector<uint8_t> memory(mdb_mmr_record_cache_bytes(0));
    if (standard_fopen(host.Get(), &cached.file, "FUZZ.MMR") == MDB_OK && MDB_open_multimodal_wa(&cached) == MDB_OK) {
      cached.recordCache = mdb_mmr_record_cache_create(memory.data(), 0);
      req.transit = &cached;
      RTE_multimodal_adj_req_type plain = req;
      plain.transit = &wa;
      _RTE_multimodal_adj_type from_file[8];
      for (int round = 0; round < 2; ++round) {
        for (uint32_t id = 1; id <= 6; ++id) {
          _MDB_multi_stop_node_type a, b;
          unsigned const sa = RTE_get_stop_info(&wa, id, map_id, &a);
          tlx::fuzz::Check(RTE_get_stop_info(&cached, id, map_id, &b) == sa, "cached stop status");
          bool const same = a.lat == b.lat && a.mapId == b.mapId && a.fwdSegmentOffset == b.fwdSegmentOffset;
          tlx::fuzz::Check(sa != MDB_OK || same, "cached stop");
          for (uint8_t reverse = 0; reverse < 2; ++reverse) {
            RTE_multimodal_adj_filter_type filter;
            filter.useRoadNodes = filter.useEntrances = 0;
            filter.wantSchedules = 1, filter.reverse = reverse, filter.timeOfDay = 370, filter.dayOfWeek = 2;
            ctx.curStrand = id == 1 ? 0xFFFFFFFFu : 0;
            uint8_t na = 0, nb = 0;
            unsigned const x = RTE_get_multimodal_adjs(&plain, id, &filter, &ctx, from_file, 8, &na);
            unsigned const y = RTE_get_multimodal_adjs(&req, id, &filter, &ctx, out, 8, &nb);
            tlx::fuzz::Check(x == y && na == nb, "cached adjacencies");
            for (uint8_t i = 0; i < na && i < nb; ++i) {
              _RTE_multimodal_adj_type const &x = from_file[i], &y = out[i];
              tlx::fuzz::Check(x.targetId == y.targetId && x.adjCost == y.adjCost && x.waitSec == y.waitSec &&
                                   x.departSec == y.departSec && x.nextDepartSec == y.nextDepartSec,
                               "cached adjacency");
            }
          }
        }
      }
    }
    MDB_close_multimodal_wa(&cached);
  }
  MDB_close_multimodal_wa(&wa);
  tlx::fuzz::Check(wa.file == nullptr, "closed");
  return 0;
}
