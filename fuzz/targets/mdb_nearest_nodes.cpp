// Bytes as the network or the routing-graph sub-file of the builder's route-end roads tile:
// route points tied to the road network (plain, kept on the link, with heading, access and
// one-way rules, with a wanted label and name, from a given candidate), the nearest lines
// with a vehicle kind and over a link list. Only status codes may come out, and the query
// level and search box are restored.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "MDB_Lines.h"
#include "MDB_MapInfo.h"
#include "MDB_NearestLines.h"
#include "MDB_NearestNodes.h"
#include "MDB_NetSpans.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteEnds.h"
#include "TLX_FuzzSupport.h"
#include "TLX_MapRoads.h"
#include "mdb_tile_lbl.h"

namespace mdb_nearest_nodes_fuzz {

tlx::mapbuild::RouteEndRoads_t const& Roads() {
  static tlx::mapbuild::RouteEndRoads_t const roads = tlx::mapbuild::RouteEndRoadsTile();
  return roads;
}

void Same(MDB_bbox_type const& a, MDB_bbox_type const& b) {
  tlx::fuzz::Check(a.north == b.north && a.south == b.south && a.east == b.east && a.west == b.west,
                   "search box restored");
}

void Reads(MDB_work_area_tag_type& area) {
  constexpr int32_t kLat = 0x10000000, kLon = 0x08000000;
  constexpr uint16_t kRead = 0x101;
  MDB_rte_cfg_type cfg;
  MDB_init_route_config(&cfg);
  wchar_t const name[] = L"MAIN ST";
  scposn_type const points[] = {{kLat + 16, kLon + 0x3F38}, {kLat + 0x10008, kLon + 0x2000}, {kLat + 0x20100, kLon + 0x2000},
                                {kLat + 0x200, kLon + 0x2000}};
  uint8_t const level = area.cur_lvl;
  MDB_bbox_type const box = area.srch_bbox;
  for (scposn_type const& p : points) {
    for (int variant = 0; variant < 4; ++variant) {
      MDB_rte_start_info_type req;
      req.posn = p;
      req.cfg = &cfg;
      req.srch_limit = variant == 3 ? 5000 : 1000;
      req.keep_on_link = variant == 1;
      req.use_heading = req.check_access = req.opt34 = req.is_start = variant == 2;
      req.heading = 192;
      req.side_value = variant == 2 ? 0xFFFFFFFFu : 7;
      if (variant == 3) {
        req.lbl = Roads().main;
        req.name = name;
      }
      MDB_uline_type line;
      MDB_nrst_linfo_type chosen;
      MDB_rte_goal_type goal;
      unsigned const s = MDB_get_nrst_nodes(&area, &req, &line, kRead, &chosen, &goal);
      tlx::fuzz::Check(s != MDB_STOPPED, "no progress stop without a callback");
      tlx::fuzz::Check(area.cur_lvl == level, "query level restored");
      Same(area.srch_bbox, box);
      if (s == MDB_OK) {
        req.cand = &chosen;
        (void)MDB_get_nrst_nodes(&area, &req, &line, kRead, &chosen, &goal);
      }
    }
    MDB_set_srch_bbox(&area, &p, 42800, 0);
    MDB_bbox_type const ring = area.srch_bbox;
    MDB_nrst_linfo_type found[4];
    MDB_uline_type line;
    uint8_t const car = 0;
    (void)mdb_get_nrst_lines_ex(&area, &p, &line, kRead, found, 4, nullptr, &car, name);
    Same(area.srch_bbox, ring);
    auto list = std::make_unique<MDB_lnk_dscrptr_type>();
    list->list.kind = 0;
    list->list.count = static_cast<uint16_t>(Roads().road.netIds.size());
    for (std::size_t i = 0; i < Roads().road.netIds.size(); ++i) list->list.links[i] = Roads().road.netIds[i];
    (void)MDB_get_nrst_net_line(&area, &p, &line, kRead, found, list.get());
    Same(area.srch_bbox, ring);
    area.srch_bbox = box;
  }
}

}  // namespace mdb_nearest_nodes_fuzz

// The first byte chooses the sub-file the bytes replace: the network or the routing graph.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  char const* const extension = (data[0] & 1) ? ".NOD" : ".NET";
  mdb_tile_lbl_fuzz::WithSubFile(mdb_nearest_nodes_fuzz::Roads().built, extension, data + 1, size - 1,
                                 [](MDB_work_area_tag_type& area) { mdb_nearest_nodes_fuzz::Reads(area); });
  return 0;
}
