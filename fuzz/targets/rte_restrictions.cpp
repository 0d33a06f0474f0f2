// Restrictions evaluated by the route calculation: the bytes as a tile's ".NOD" sub-file,
// and for the nodes of its first blocks every restriction record of all three levels judged
// against fixed configurations (a car at a fixed departure, a truck with dimensions,
// hazardous goods and a tunnel category, the car with timed restrictions always holding):
// lane connections and markings, transport information, whether the record concerns the
// vehicle, its date and time modifiers, its cost and speeds; every adjacency's speed and
// zone lookups and the free-toll-booth test. Only status codes may come out; lanes stay
// inside their arrays, speed pairs and zones within their ranges.
#include <cstddef>
#include <cstdint>

#include "GLO_SmartPtr.h"
#include "MDB_HostPort.h"
#include "MDB_NodeAccess.h"
#include "MDB_RestrictionCosts.h"
#include "MDB_RestrictionData.h"
#include "MDB_RoadGraph.h"
#include "MDB_RouteConfig.h"
#include "MDB_SpeedLimits.h"
#include "MDB_SpeedRestrictions.h"
#include "MDB_Tile.h"
#include "MDB_TollBooths.h"
#include "MDB_VehicleChecks.h"
#include "MPL_Exception.h"
#include "MPL_HostPort.h"
#include "RTE_util.h"
#include "TLX_FuzzSupport.h"
#include "TLX_MapHost.h"

namespace rte_restrictions_fuzz {

// Success, a failed or missing read, or the end of a list.
bool Status(unsigned s) { return s <= MDB_NONE; }

// Each configuration points at the date and times stored beside it in the same object, so the
// object has to outlive every use of cfg and stay in place: the pointers of a copy would still
// lead into the object it was copied from.
struct Configs_t {
  date_type date{3, 3, 2027};
  time_type time{8, 0, 0};
  time_type sunrise{6, 30, 0}, sunset{19, 0, 0};
  MDB_rte_cfg_type cfg[3];
  Configs_t() {
    // All three start from the library's defaults and the same clock; cfg[0] stays as this loop
    // leaves it, the other two are changed below.
    for (MDB_rte_cfg_type& c : cfg) {
      MDB_init_route_config(&c);
      c.date = &date;
      c.time = &time;
      c.sunrise = &sunrise;
      c.sunset = &sunset;
      c.timed_restr_always = 0;
      c.toll_factor = 2;
      c.local_access_dist = 500;
    }
    MDB_rte_cfg_type& truck = cfg[1];
    truck.is_truck = 1;
    truck.vehicle_kind = 6;
    truck.height_cm = 400;
    truck.weight_100kg = 120;
    truck.axle_weight_100kg = 80;
    truck.length_cm = 1600;
    truck.width_cm = 250;
    truck.trailers = 1;
    truck.hazmat = 2;
    truck.tunnel_cat = 10;
    truck.tunnel_sub1 = 2;
    cfg[2].timed_restr_always = 1;
    cfg[2].avoid_carpool = 0;
    // Without a date but with a time still set, the calls in Record that take cfg.date get a null
    // pointer for this configuration.
    cfg[2].date = nullptr;
  }
};

// Puts one restriction record through the evaluation calls under one configuration. adj is null
// when the node has no adjacencies, and the calls that take it must cope with that.
void Record(MDB_rte_nod_wa_type& wa, MDB_rte_cfg_type const& cfg, MDB_rte_restriction_type const& r,
            MDB_adj_node_info_type const* adj, scposn_type const& posn) {
  MDB_rte_lane_con_type lanes[4];
  // Starts out of range: the count is checked whatever the status, so a call that returned without
  // setting it would fail the check.
  uint32_t cnt = 99;
  unsigned s = MDB_get_lane_cons_from_restriction(&wa.nod, &r, lanes, 4, &cnt);
  tlx::fuzz::Check(Status(s) && cnt <= 4, "lane connections");
  // 63 is the largest count the mask 0x3F lets through, so the count asked for always fits the
  // array.
  uint8_t marks[63];
  s = MDB_get_lane_markings_from_restriction(&wa.nod, &r, marks, r.t29_byte & 0x3Fu);
  tlx::fuzz::Check(Status(s), "lane markings");
  MDB_rte_transport_type trans;
  uint32_t end = 0;
  s = mdb_rte_get_transport_info_with_end_location(wa.nod.file, &r, &trans, &end);
  tlx::fuzz::Check(Status(s), "transport information");
  // The calls below get the transport information only when it was read, and null otherwise.
  MDB_rte_transport_type const* tp = s == MDB_OK ? &trans : nullptr;
  if (tp) {
    tlx::fuzz::Check(end >= r.trans_info_ofst, "the data end after their start");
    tlx::fuzz::Check(MDB_get_transport_value_type(tp) <= MDB_TRANS_VALUE_PERCENT, "value type");
  }
  uint8_t const ignored = rte_ignore_restriction(&cfg, &r, tp, adj, &wa, &posn);
  tlx::fuzz::Check(ignored <= 1, "ignore answer");
  // 7 is no valid answer, so a success that left it unset would be caught; after a failure the
  // value is not looked at.
  uint8_t applies = 7;
  s = RTE_restr_applies_to_cfg(&cfg, &wa, &r, tp, &posn, &applies);
  tlx::fuzz::Check(s <= MDB_FAIL && (s != MDB_OK || applies <= 1), "applicability");
  if (r.dtm_ofst != 0) {
    for (uint8_t windowed = 0; windowed < 2; ++windowed) {
      uint8_t holds = 0;
      s = rte_restriction_check_date_time_mods(nullptr, &wa, cfg.date, cfg.time, cfg.sunrise, cfg.sunset, &posn,
                                               r.dtm_ofst, windowed, &holds);
      tlx::fuzz::Check(Status(s) && holds <= 1, "modifier test");
    }
  }
  uint8_t zone = 0;
  get_restriction_time_cost(&cfg, 0, &posn, &r, tp, &wa, adj, &posn, wa.min_truck_lvl, &zone);
  tlx::fuzz::Check(zone <= 2, "zone answer");
  uint8_t cat = 0, lim = 0, mph = 0;
  // The outputs are judged only when the call reports a conversion; both speeds must then fit in
  // three bits, 0 to 7.
  if (cnvrt_speed(&r, &cfg, &wa, &cat, &lim, &mph, 1)) tlx::fuzz::Check(cat <= 7 && lim <= 7 && mph <= 1, "speed pair");
  if (cnvrt_admin_speed(&r, &cfg, &wa, &cat, &lim, 1)) tlx::fuzz::Check(cat <= 7 && lim <= 7, "area speed pair");
  if (r.restr_type == 0 && r.path_node_cnt > 1) {
    uint8_t free_booth = 7;
    s = rte_is_non_costed_toll_booth(nullptr, &cfg, &wa, &r, &free_booth);
    tlx::fuzz::Check(Status(s) && (s != MDB_OK || free_booth <= 1), "toll booth");
  }
}

// Reads one node and its adjacency list, then walks the node's restrictions once per
// configuration. The restriction walk and the speed lookup both start from end, the position the
// list read hands back, so a node whose list fails is left out.
void Node(MDB_rte_nod_wa_type& wa, Configs_t const& configs, uint32_t node_id) {
  MDB_rte_node_block_type blk;
  MDB_rte_node_info_type node;
  node.node_id = node_id;
  if (RTE_get_node_info(&wa, &blk, &node, nullptr) != MDB_OK) return;
  MDB_adj_node_info_type adjs[8];
  uint8_t cnt = 0;
  uint32_t end = 0;
  MDB_rte_adj_filter_type filter;
  filter.all_levels = 1;
  unsigned const s = MDB_rte_get_node_adj_list(&wa, nullptr, nullptr, &node, &blk, adjs, 8, &cnt, &end, &filter);
  tlx::fuzz::Check(Status(s) && cnt <= 8, "adjacencies");
  if (s != MDB_OK) return;
  for (uint32_t c = 0; c < 3; ++c) {
    MDB_rte_cfg_type const& cfg = configs.cfg[c];
    MDB_rte_restr_all_iter_type it;
    MDB_rte_restriction_type r;
    unsigned rs = MDB_rte_get_first_restr_all_levels(&wa, end, &blk, &it, &r, nullptr, 0xFFFFFFFF,
                                                     (node.node_flags & 0x10) ? 1 : 0);
    // The bytes decide how many records follow, so the walk stops after 24; rs is then still
    // MDB_OK, which the status check after the loop accepts.
    for (uint32_t k = 0; rs == MDB_OK && k < 24; ++k) {
      // Pairs the records with the adjacencies in turn: with cnt 3, records 0 to 4 get adjacencies
      // 0, 1, 2, 0, 1. With cnt 0 the remainder is never taken.
      Record(wa, cfg, r, cnt ? &adjs[k % cnt] : nullptr, node.posn);
      rs = MDB_rte_get_next_restr_all_levels(&wa, &it, &blk, &r, 0xFFFFFFFF);
    }
    tlx::fuzz::Check(Status(rs), "restriction walk");
    for (uint8_t i = 0; i < cnt && i < 4; ++i) {
      // The speed lookup gets a copy it may change; the zone and speed limit lookups below, and
      // the next configuration, read the untouched entry.
      MDB_adj_node_info_type adj = adjs[i];
      uint8_t link = 0, area = 0;
      unsigned const fs = RTE_find_speed_restr(&wa, nullptr, &cfg, &node, &blk, end, i % 2, 1, 1, &adj, &link, &area);
      tlx::fuzz::Check(Status(fs), "speed lookup");
      tlx::fuzz::Check(((adj.adj_flags >> 14) & 7) <= 7 && (link & 0x7F) <= 0x7F, "speed pairs");
      uint8_t zone = 9;
      unsigned const zs = RTE_find_env_zone_restr(&wa, &cfg, node.node_id, adjs[i].adj_node, adjs[i].adj_link, &zone);
      tlx::fuzz::Check(Status(zs) && (zs != MDB_OK || zone <= 2), "zone lookup");
      MDB_speed_lmt_info_type info;
      tlx::fuzz::Check(Status(MDB_get_speed_lmt_info(nullptr, &wa, &cfg, &adjs[i], &blk, &node, adjs[i].adj_link,
                                                      nullptr, &info)),
                       "speed limits");
    }
  }
}

}  // namespace rte_restrictions_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace rte_restrictions_fuzz;
  // Inputs above 256 KiB (262144 bytes) are dropped before anything is written.
  if (size > (1u << 18)) return 0;
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  // Empties the directory shared between runs, so no file of an earlier input is left beside this
  // one.
  scratch.Clear();
  tlx::fuzz::WriteFile(scratch / "ROADS.NOD", data, size);
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host = tlx::mapbuild::BundleHost(scratch.Path());
  // Built on the first run that gets here and shared by the later ones, which only read it.
  static Configs_t const configs;
  MDB_rte_nod_wa_type wa;
  wa.map_id = 1;
  try {
    if (MDB_open_nod_file(&wa.nod, "ROADS", host.Get(), nullptr, 0) == MDB_OK && mdb_nod_is_frmt2(&wa.nod)) {
      MDB_nod_wa_type* nod = &wa.nod;
      // Whole records only: a table of 100 bytes with records of 12 gives 8. A record size of zero
      // gives no blocks instead of a division by zero.
      uint32_t const blocks = nod->blk_tbl_rec_size ? nod->blk_tbl_len / nod->blk_tbl_rec_size : 0;
      for (uint32_t i = 0; i < blocks && i < 8; ++i) {
        MDB_rte_blk_lctn_type l;
        if (mdb_get_blk_lctn_type_frmt2(nod, &l, i) != MDB_OK) continue;
        uint32_t tried = 0;
        // Offsets advance by one node unit: with a shift of 4, 0x100 and 0x110 give the ids 0x10
        // and 0x11. The 64-bit offset matters near the top of the range, where 0xFFFFFFF0 plus
        // 0x10 passes the end instead of wrapping to 0. At most 24 nodes are tried per block, so
        // 192 in a run.
        for (uint64_t off = l.lctn_start; off < l.lctn_end && tried < 24; off += uint64_t{1} << nod->node_shift)
          Node(wa, configs, static_cast<uint32_t>(off >> nod->node_shift)), ++tried;
      }
    }
  } catch (mpl::Exception_t const&) {
  }
  // Placed after the handler so that both files are closed on each way out of the block above, a
  // map-layer exception included.
  mdb_fclose(&wa.nod.file);
  mdb_fclose(&wa.nod.file2);
  return 0;
}
