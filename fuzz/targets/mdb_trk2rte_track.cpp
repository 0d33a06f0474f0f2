// Bytes as a recorded track for the track-to-route conversion: the first byte is the room of
// the output route in nodes, then points of 8 bytes (latitude, longitude, little-endian
// signed 32-bit semicircles, marks in the latitude's low bits). The off-road stretch is
// saved as simplified raw nodes: 0 or 2, never more nodes than room, every node a raw
// position of the track in track order, both ends kept when there is room and no break
// mark; every leg's query position and heading are formed; the raw route is judged and
// cleaned without growing. Then the whole conversion runs over a small stand-in map, one
// map over the world whose road is the band of latitudes from 0 to 2^20 (the road search and
// the matched stretch stand in for the map's): an error code or a route at the start of the
// buffer whose size matches its nodes, never a crash. Last, the first 256 points, folded
// into the area of a built 4 x 4 street grid, go through the real conversion over that tile
// (nearest roads, corridor searches, path store): an error code or a route, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "MDB_TrackToRoute.h"
#include "RTE_CalcRoute.h"
#include "MDB_RouteConfig.h"
#include "TLX_FuzzSupport.h"
#include "UNT_TrackGrid.h"

namespace mdb_trk2rte_track_fuzz {

int32_t Read(uint8_t const* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return static_cast<int32_t>(v);
}

bool Same(scposn_type const& a, scposn_type const& b) { return a.lat == b.lat && a.lon == b.lon; }

bool OnRoad(scposn_type const& p) { return p.lat >= 0 && p.lat < (1 << 20); }

uint8_t Maps(uint8_t first, MDB_rte_map_info_type* info, MDB_bbox_type const*, MDB_bbox_type const*,
             MDB_rte_cfg_type const*, void*) {
  if (!first) return 1;
  info->map_id = 1;
  info->map_flags = 1u << 14;
  info->bbox = {0x3FFFFFFF, 0x7FFFFFFF, -0x3FFFFFFF, -0x7FFFFFFF};
  return 0;
}

unsigned Search(MDB_rte_map_info_type const*, scposn_type const* posn, uint8_t, uint32_t, uint32_t* found, void*) {
  if (OnRoad(*posn)) ++*found;
  return 0;
}

// Road nodes for the points on the road from index on; the last one ends the stretch.
unsigned Follow(trk_wa_t* wa, scposn_type const* points, uint32_t cnt, uint32_t index, uint32_t* last, uint8_t*,
                void*) {
  uint32_t const first = wa->out_rte->link_cnt;
  uint32_t i = index;
  for (; i < cnt && (i == index || OnRoad(points[i])); ++i) {
    if (wa->out_left < sizeof(MDB_rte_node_id_type)) break;
    MDB_rte_node_id_type n;
    n.map_id = 1;
    mdb_rte_set_node_link(&n, i / 4);
    n.mnvr = i == index ? 22 : static_cast<uint8_t>(points[i].lon & 7);
    n.dist = static_cast<uint32_t>(points[i].lon) & 15;
    n.posn = points[i];
    *wa->out_cursor++ = n;
    wa->out_left -= sizeof(MDB_rte_node_id_type);
    ++wa->out_rte->link_cnt;
    wa->out_rte->dist += n.dist;
  }
  *last = i > index ? i - 1 : index;
  if (mdb_trk_discard_stretch(wa->out_rte, first, false)) {
    mdb_trk_drop_stretch(wa, first);
    save_off_road_segments(wa, points + index, *last - index + 1);
  } else {
    mdb_trk_clean_stretch(wa, first);
  }
  return 0;
}

// The street grid, built once.
unt_track_grid::TrackGrid_t& Grid() {
  static unt_track_grid::TrackGrid_t* grid = [] {
    auto* g = new unt_track_grid::TrackGrid_t(4, 4, 0x4000);
    if (g->Build() != 0) std::abort();
    return g;
  }();
  return *grid;
}

}  // namespace mdb_trk2rte_track_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using mdb_trk2rte_track_fuzz::Read;
  using mdb_trk2rte_track_fuzz::Same;
  if (size < 1) return 0;
  uint32_t const room = data[0];
  std::vector<scposn_type> points;
  for (std::size_t at = 1; at + 8 <= size && points.size() < 4096; at += 8)
    points.push_back({Read(data + at), Read(data + at + 4)});
  auto const cnt = static_cast<uint32_t>(points.size());

  for (uint32_t i = 0; i + 1 < cnt; ++i) {
    scposn_type const m = mdb_trk_leg_midpoint(points[i], points[i + 1]);
    tlx::fuzz::Check((m.lat & 0x7F) == 0 && (m.lon & 0x7F) == 0, "a query position lies on 128 semicircles");
    int32_t cos = 0;
    (void)calc_back_angle(points.data(), i, i == 0 ? 0 : 1, &cos);
    tlx::fuzz::Check(cos != 0, "the cosine is never 0");
  }

  std::vector<uint64_t> mem((sizeof(MDB_rte_type) + room * sizeof(MDB_rte_node_id_type)) / 8 + 1);
  auto* rte = new (mem.data()) MDB_rte_type{};
  rte->links = reinterpret_cast<MDB_rte_node_id_type*>(mem.data() + sizeof(MDB_rte_type) / 8);
  trk_wa_t wa{};
  wa.out_rte = rte;
  wa.out_cursor = rte->links;
  wa.out_left = room * static_cast<uint32_t>(sizeof(MDB_rte_node_id_type));
  unsigned const rc = save_off_road_segments(&wa, points.data(), cnt);
  tlx::fuzz::Check(rc == 0 || rc == 2, "0 or no room");
  tlx::fuzz::Check(rte->link_cnt <= room, "no node beyond the room");
  tlx::fuzz::Check(wa.out_cursor == rte->links + rte->link_cnt, "the cursor follows the nodes");
  tlx::fuzz::Check(wa.out_left == (room - rte->link_cnt) * sizeof(MDB_rte_node_id_type), "the room is counted");
  // The nodes are track points in track order (a break point may end one piece and start the
  // next, so it may stand once for both).
  uint32_t k = 0;
  for (uint32_t i = 0; i < cnt && k < rte->link_cnt; ++i)
    if (Same(points[i], rte->links[k].posn)) ++k;
  tlx::fuzz::Check(k == rte->link_cnt, "the nodes are a subsequence of the track");
  for (uint32_t i = 0; i < rte->link_cnt; ++i) {
    tlx::fuzz::Check(rte->links[i].mnvr == 23 && mdb_rte_node_link(rte->links[i]) == kMdbRteNoLink,
                     "raw nodes have no link");
  }
  if (rc == 0 && cnt > 0) {
    tlx::fuzz::Check(rte->link_cnt >= 1 && Same(rte->links[0].posn, points.front()), "the first point is kept");
    tlx::fuzz::Check(Same(rte->links[rte->link_cnt - 1].posn, points.back()), "the last point is kept");
  }

  uint32_t const before = rte->link_cnt;
  uint32_t const first = before / 2;
  (void)mdb_trk_off_road_length(rte, first);
  (void)mdb_trk_discard_stretch(rte, first, (data[0] & 1) != 0);
  mdb_trk_clean_stretch(&wa, first);
  tlx::fuzz::Check(rte->link_cnt <= before && rte->link_cnt >= (before > first ? first + 1 : before),
                   "cleaning only merges");
  tlx::fuzz::Check(wa.out_cursor == rte->links + rte->link_cnt, "the cursor follows the nodes after cleaning");
  mdb_trk_drop_stretch(&wa, first);
  tlx::fuzz::Check(rte->link_cnt == (before < first ? before : first) && rte->dist == 0, "a dropped stretch is gone");

  std::size_t const bytes = 240 + std::size_t{room} * 48;
  std::vector<uint64_t> buf(bytes / 8 + 1);
  MDB_rte_srch_wa_type search;
  MDB_init_rte_srch_wa(&search);
  search.buf = buf.data();
  search.buf_size = bytes;
  search.start_radius = 50;
  search.map_enum_cb = &mdb_trk2rte_track_fuzz::Maps;
  MDB_trk_2_arte_steps_type steps;
  steps.search_map = &mdb_trk2rte_track_fuzz::Search;
  steps.follow = &mdb_trk2rte_track_fuzz::Follow;
  uint32_t const count = cnt | ((data[0] & 0x80) ? kTrkCountScale25 : 0);
  unsigned const run = mdb_trk_2_arte_run(&search, points.data(), count, nullptr, &steps);
  tlx::fuzz::Check(run <= 3, "a route, too few points, no room, or no map (latitudes beyond the poles)");
  tlx::fuzz::Check(run != 1 || cnt < 2, "no stop without a progress callback");
  if (run == 0) {
    tlx::fuzz::Check(static_cast<void*>(search.rte) == buf.data(), "the route is at the buffer's start");
    tlx::fuzz::Check(search.rte_size == sizeof(MDB_rte_type) + search.rte->link_cnt * sizeof(MDB_rte_node_id_type) &&
                         search.rte_size <= bytes,
                     "the route's size is its nodes'");
    uint64_t sum = 0;
    for (uint32_t i = 0; i < search.rte->link_cnt; ++i) sum += search.rte->links[i].dist;
    tlx::fuzz::Check(sum == search.rte->dist, "the route's length is its nodes' lengths");
  }

  // The real conversion over the grid: the points folded into its area (marks kept as they
  // fall), a buffer of 64 KiB up to 2 MiB.
  std::vector<scposn_type> folded;
  for (uint32_t i = 0; i < cnt && i < 256; ++i)
    folded.push_back({unt_track_grid::TrackGrid_t::kLat + static_cast<int32_t>(static_cast<uint32_t>(points[i].lat) % 0xD000u),
                      unt_track_grid::TrackGrid_t::kLon + static_cast<int32_t>(static_cast<uint32_t>(points[i].lon) % 0xD000u)});
  std::vector<uint64_t> big((std::size_t{64} << 10 << (data[0] & 5)) / 8);
  MDB_rte_cfg_type cfg;
  MDB_init_route_config(&cfg);
  mdb_trk2rte_track_fuzz::Grid().Request(&search, big.data(), big.size() * 8, &cfg);
  MDB_rte_trk_2_arte_opts_type opts;
  MDB_trk_2_arte_init_opts(&opts);
  opts.flags = data[0] & 2;
  unsigned const real = MDB_trk_2_arte_opt(&search, folded.data(), static_cast<uint32_t>(folded.size()), &opts);
  if (real == 0) {
    tlx::fuzz::Check(static_cast<void*>(search.rte) == big.data(), "the route is at the buffer's start");
    uint64_t sum = 0;
    for (uint32_t i = 0; i < search.rte->link_cnt; ++i) sum += search.rte->links[i].dist;
    tlx::fuzz::Check(sum == search.rte->dist, "the route's length is its nodes' lengths");
  }
  return 0;
}
