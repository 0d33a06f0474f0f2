// Bytes as a recorded track for the track-to-route conversion: the first byte is the room of
// the output route in nodes, then points of 8 bytes (latitude, longitude, little-endian
// signed 32-bit semicircles, marks in the latitude's low bits). The off-road stretch is
// saved as simplified raw nodes: 0 or 2, never more nodes than room, every node a raw
// position of the track in track order, both ends kept when there is room and no break
// mark; every leg's query position and heading are formed; the raw route is judged and
// cleaned without growing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "MDB_TrackToRoute.h"
#include "TLX_FuzzSupport.h"

namespace mdb_trk2rte_track_fuzz {

int32_t Read(uint8_t const* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return static_cast<int32_t>(v);
}

bool Same(scposn_type const& a, scposn_type const& b) { return a.lat == b.lat && a.lon == b.lon; }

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
  return 0;
}
