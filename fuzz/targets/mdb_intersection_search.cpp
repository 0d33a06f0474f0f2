// Bytes as the network sub-file of a built tile of two crossing streets (first-format links
// or a routing graph's links): the intersection
// search of the two street labels with and without crossings between vertices, with a
// postal code and a city asked for, into arrays of one and of eight slots. Only status codes
// may come out; the kept results are sorted by key with the empty slots behind them, and
// the query level is restored.
#include <cstddef>
#include <cstdint>

#include "MDB_Intersections.h"
#include "MDB_Lines.h"
#include "TLX_FuzzSupport.h"
#include "TLX_MapRoads.h"
#include "rte_tile_net.h"

namespace mdb_intersection_search_fuzz {

tlx::mapbuild::CrossingStreets_t const& Streets() {
  static tlx::mapbuild::CrossingStreets_t const streets = tlx::mapbuild::CrossingStreetsTile();
  return streets;
}

void Search(MDB_work_area_tag_type& area) {
  uint32_t const ash = Streets().ash, main = Streets().main;
  MDB_csc_type const city{3, 1};
  MDB_dsrd_int_type const requests[] = {
      {main, ash, nullptr, 0, 0xFFFFFFFFu, 0},
      {ash, main, &city, 1, 7, 3},
      {main, main, nullptr, 0, 7, 1},
  };
  uint8_t const level = area.cur_lvl;
  for (MDB_dsrd_int_type const& d : requests) {
    for (uint32_t capacity : {1u, 8u, 0x80000001u, 0x80000008u}) {
      MDB_iinfo_type results[8];
      MDB_uline_type l1, l2;
      unsigned const s = MDB_intrsctn_srch(&area, &d, &l1, &l2, 0x7FFF, results, capacity, nullptr, 0);
      tlx::fuzz::Check(s <= MDB_STOPPED, "search status code");
      tlx::fuzz::Check(area.cur_lvl == level, "query level restored");
      uint32_t const slots = capacity & 0xFF;
      for (uint32_t i = 1; i < slots; ++i)
        tlx::fuzz::Check(results[i - 1].key <= results[i].key, "results sorted by key, empty slots last");
    }
  }
}

}  // namespace mdb_intersection_search_fuzz

// The first byte chooses the tile: the first-format links or the routing graph.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  static tlx::mapbuild::Built_t const lines = tlx::mapbuild::Build(mdb_intersection_search_fuzz::Streets().tile);
  static tlx::mapbuild::Built_t const graph = tlx::mapbuild::Build(tlx::mapbuild::CrossingStreetsGraphTile().tile);
  rte_tile_net_fuzz::WithNet(data[0] & 1 ? graph : lines, data + 1, size - 1, [](MDB_work_area_tag_type& area) {
    mdb_intersection_search_fuzz::Search(area);
  });
  return 0;
}
