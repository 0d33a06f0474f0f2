// The route search's node access on a routing graph from outside: the bytes as a tile's
// ".NOD" sub-file, opened; on a first-format graph the byte-packed adjacency lists of the
// nodes at the first 64 ids, read with every filter and with room for 2 and 8 records (and
// with both rush-hour choices of a route configuration, which read the link records' rush-hour
// categories), and
// each node's highest routing level; on either format the edge-node tables searched at the
// positions of their first records (exact, and moved by one unit) at levels 0 and 7, and the
// transit access records of the first 32 indices: each record, the road nodes its access stands
// on, and the accesses of the record's node (through the route search's node access, the
// transit node query and the access test). Only status codes may come out, counts stay inside
// their arrays, a list ends inside the file.
#include <cstddef>
#include <cstdint>

#include "GLO_SmartPtr.h"
#include "MDB_HostPort.h"
#include "MDB_NodeAccess.h"
#include "MDB_RouteConfig.h"
#include "MDB_Tile.h"
#include "MDB_TransitQueries.h"
#include "MPL_Exception.h"
#include "MPL_HostPort.h"
#include "RTE_EdgeNodes.h"
#include "RTE_TransitAdjacencies.h"
#include "RTE_util.h"
#include "TLX_FuzzSupport.h"
#include "TLX_MapHost.h"
#include "rte_nod_frame.h"

namespace rte_node_access_fuzz {

bool Status(unsigned s) { return s <= MDB_NONE; }

void Lists(MDB_rte_nod_wa_type& wa, uint32_t file_size) {
  uint32_t const node = 0x0ABCDE;
  uint32_t const link = 0x222;
  uint8_t const fwd = 1, mark = 0;
  for (uint32_t id = 0; id < 64; ++id) {
    MDB_rte_node_info_type info;
    info.node_id = id;
    MDB_rte_node_block_type blk;
    if (MDB_get_node_info(&wa, &blk, &info) != MDB_OK) continue;
    for (uint32_t variant = 0; variant < 8; ++variant) {
      MDB_rte_adj_filter_type f;
      f.min_level = static_cast<uint8_t>(variant % 3);
      f.all_levels = static_cast<uint8_t>(variant == 1);
      if (variant == 2) f.want_node = &node;
      if (variant == 3) f.want_link = &link;
      if (variant == 4) f.want_dir = &fwd;
      if (variant == 5) f.want_mark = &mark;
      MDB_rte_cfg_type cfg{};
      cfg.vehicle_subkind = 255;
      cfg.rush_hour_mode = static_cast<uint8_t>(variant - 5);
      MDB_rte_cfg_type const* const with = variant >= 6 ? &cfg : nullptr;
      MDB_adj_node_info_type out[8];
      uint8_t cnt = 0;
      uint32_t end = 0;
      uint8_t const max = variant % 2 ? 8 : 2;
      unsigned const s = MDB_rte_get_node_adj_list(&wa, nullptr, with, &info, &blk, out, max, &cnt, &end, &f);
      tlx::fuzz::Check(Status(s), "adjacency status code");
      tlx::fuzz::Check(cnt <= max, "records inside the array");
      if (s == MDB_OK && info.hdr_len != 0) tlx::fuzz::Check(end <= file_size, "a list ends inside the file");
    }
    MDB_rte_node_access_type accesses[4];
    uint8_t acc_cnt = 0;
    unsigned const sa = MDB_get_node_access_adjs(&wa, id, accesses, 4, &acc_cnt);
    tlx::fuzz::Check(Status(sa), "access status code");
    tlx::fuzz::Check(acc_cnt <= 4, "accesses inside the array");
    uint8_t level = 0;
    unsigned const s = RTE_get_node_max_rte_lvl(&wa, nullptr, &blk, &info, &level);
    tlx::fuzz::Check(Status(s), "level status code");
    tlx::fuzz::Check(level <= 7, "a level of three bits");
  }
}

void EdgeTables(MDB_rte_nod_wa_type& wa) {
  MDB_nod_wa_type* nod = &wa.nod;
  uint32_t const tables[2] = {nod->edge_tbl_ofst, nod->edge_tbl2_ofst};
  for (uint32_t t : tables) {
    if (t == 0 || nod->edge_rec_size == 0) continue;
    for (uint32_t i = 0; i < 8; ++i) {
      uint8_t rec[9] = {};
      if (mdb_fread(nod->file, static_cast<int32_t>(t + i * nod->edge_rec_size), rec, 9, nullptr) != MDB_OK) break;
      scposn_type p;
      p.lon = static_cast<int32_t>((rec[0] | rec[1] << 8 | uint32_t{rec[2]} << 16) << 8);
      p.lat = static_cast<int32_t>((rec[3] | rec[4] << 8 | uint32_t{rec[5]} << 16) << 8);
      for (int32_t d = 0; d < 2; ++d) {
        scposn_type q = p;
        q.lat += d;
        for (uint8_t level : {uint8_t{0}, uint8_t{7}}) {
          uint32_t id = 0;
          tlx::fuzz::Check(Status(RTE_find_edge_node(&wa, &q, &id, level)), "edge node status code");
        }
      }
    }
  }
}

void Accesses(MDB_rte_nod_wa_type& wa) {
  MDB_nod_wa_type const* nod = &wa.nod;
  if (nod->ext_val_sum == 0 || nod->ext_val_cnt == 0) return;
  uint32_t const records = nod->ext_val_sum / nod->ext_val_cnt;
  for (uint32_t i = 0; i < records && i < 32; ++i) {
    _rte_entrance_record_type record;
    unsigned const r = read_nod_access_record(nod, i, &record);
    tlx::fuzz::Check(Status(r), "access record status code");
    // The road nodes of the access.
    RTE_multimodal_adj_req_type req;
    req.nodWa = &wa;
    uint32_t const cosine = 1u << 30;
    req.cosine = &cosine;
    RTE_multimodal_adj_filter_type filter;
    filter.useSegments = filter.useEntrances = filter.useAccessStop = 0;
    _RTE_multimodal_adj_type out[4];
    uint8_t count = 0;
    unsigned const a = RTE_get_multimodal_adjs(&req, i + 1, &filter, nullptr, out, 4, &count);
    tlx::fuzz::Check(Status(a) && count <= 2, "road nodes of an access");
    if (r != MDB_OK) continue;
    // The accesses standing on the record's node.
    MDB_rte_node_access_type accesses[4];
    uint8_t acc_cnt = 0;
    tlx::fuzz::Check(Status(MDB_get_node_access_adjs(&wa, record.nodeId, accesses, 4, &acc_cnt)), "access status code");
    tlx::fuzz::Check(acc_cnt <= 4, "accesses inside the array");
    auto* entrances = new MDB_adj_node_info_type[128];
    uint8_t n = 0;
    tlx::fuzz::Check(Status(MDB_get_multi_node_entrances(&wa, record.nodeId, entrances, nullptr, &n)), "entrances");
    tlx::fuzz::Check(n <= 128, "entrances inside the array");
    delete[] entrances;
    MDB_rte_node_info_type info;
    info.node_id = record.nodeId;
    MDB_rte_node_block_type blk;
    if (MDB_get_node_info(&wa, &blk, &info) == MDB_OK) rte_is_access_available(&wa, &blk, &info, nullptr);
  }
}

}  // namespace rte_node_access_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace rte_node_access_fuzz;
  if (size > (1u << 20)) return 0;
  rte_nod_frame_fuzz::WithNod(data, size, [size](MDB_rte_nod_wa_type& wa) {
    if (!mdb_nod_is_frmt2(&wa.nod)) Lists(wa, static_cast<uint32_t>(size));
    EdgeTables(wa);
    Accesses(wa);
  });
  return 0;
}
