// Bytes as the network or the routing-graph sub-file of the builder's sign junction tile:
// the next sign along the road from points on and beside the arriving road, driving
// towards and away from the junction, with and without the line found beforehand. Only a
// found or not found may come out, and the texts stay terminated inside their buffers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>

#include "MDB_NextRoadSign.h"
#include "MDB_RouteConfig.h"
#include "TLX_FuzzSupport.h"
#include "TLX_MapRoads.h"
#include "mdb_tile_lbl.h"

namespace mdb_next_road_sign_fuzz {

tlx::mapbuild::SignJunction_t const& Junction() {
  static tlx::mapbuild::SignJunction_t const j = tlx::mapbuild::SignJunctionTile(0, true);
  return j;
}

bool Terminated(char const* buf, std::size_t len) {
  auto const* w = reinterpret_cast<wchar_t const*>(buf);
  for (std::size_t i = 0; i < len / sizeof(wchar_t); ++i)
    if (w[i] == 0) return true;
  return false;
}

void Reads(MDB_work_area_tag_type& area) {
  constexpr int32_t kLat = 0x10000000, kLon = 0x08000000;
  MDB_rte_cfg_type cfg;
  MDB_init_route_config(&cfg);
  scposn_type const points[] = {{kLat + 16, kLon + 0x2000}, {kLat - 16, kLon + 0x3F00}, {kLat + 0x2000, kLon + 0x4000}};
  for (scposn_type const& p : points) {
    for (uint8_t heading : {uint8_t{64}, uint8_t{192}, uint8_t{0}}) {
      auto s = std::make_unique<MDB_rte_nxt_sign_sws_type>();
      s->wa = &area;
      s->start.cfg = &cfg;
      s->start.srch_limit = 1000;
      s->start.posn = p;
      s->start.heading = heading;
      s->start.use_heading = 1;
      s->start.keep_on_link = 1;
      alignas(wchar_t) char t1[160], t2[160], t3[160];
      uint8_t ramp = 9;
      (void)MDB_get_nxt_road_sign_along_road(s.get(), t1, 150, t2, 150, t3, 150, L", ", &ramp);
      tlx::fuzz::Check(ramp <= 1, "ramp flag");
      tlx::fuzz::Check(Terminated(t1, 150) && Terminated(t2, 150) && Terminated(t3, 150), "texts terminated");
      // Again from the line the first search found, as the map's exit lookup asks.
      s->start.cand = &s->nrst_linfo;
      (void)MDB_get_nxt_road_sign_along_road(s.get(), t1, 150, t2, 150, t3, 150, L"", &ramp);
    }
  }
}

}  // namespace mdb_next_road_sign_fuzz

// The first byte chooses the sub-file the bytes replace: the network or the routing graph.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  char const* const extension = (data[0] & 1) ? ".NOD" : ".NET";
  mdb_tile_lbl_fuzz::WithSubFile(mdb_next_road_sign_fuzz::Junction().built, extension, data + 1, size - 1,
                                 [](MDB_work_area_tag_type& area) { mdb_next_road_sign_fuzz::Reads(area); });
  return 0;
}
