// The engine's answer to a route search, from outside, read into route points and directions:
// byte 0 the number of route entries (at most 64), byte 1 the number of map-jump records (at
// most 4), byte 2 the first-leg flag and the form (bit 1: with the start and end goals of the
// grid town's first and last node), then the map-jump records (20 bytes each) and the route
// entries (48 bytes each) as the engine lays them out. The town is the route tests' 4 x 3
// grid, opened as a map of an installed product and held in a map cache. An entry's link is
// taken modulo the map's links (or kept as "none" after an entry with a link; a bare position,
// with neither link nor node nor map, has none), its map id is the map's or 0 (an arrival record
// with a link or a node has the map's), positions lie between the poles (a latitude beyond one
// is halved), and a map-jump byte carries the target its code requires, as the engine writes
// them; everything else is as given. The reading ends with a route, the map library's error or
// the routing map error, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ART_AutoRoute.h"
#include "GLO_Exception.h"
#include "MDB_NearestLines.h"
#include "MDB_RouteRecord.h"
#include "MPL_Exception.h"
#include "MPL_MapCaching.h"
#include "RTE_Guidance.h"
#include "TLX_FuzzSupport.h"
#include "TLX_RouteTownMap.h"

namespace art_route_record_fuzz {

namespace mb = tlx::mapbuild;
constexpr int32_t kLat = 0x10000000, kLon = 0x08000000, kStep = 0x4000;
using Town_t = mb::routegrid::OpenedTown_t;

Town_t& TheTown() {
  static mb::routegrid::Grid_t const grid(kLat, kLon, kStep);
  static Town_t town(grid);
  return town;
}

// A goal at a node of the town, on its first link.
MDB_rte_goal_type GoalAt(Town_t const& town, uint32_t node, scposn_type const& posn) {
  MDB_rte_goal_type goal;
  mdb_initialize_goal_type(&goal, town.map.Id());
  goal.posn = posn;
  goal.node_a = node;
  goal.lnk = town.road.netIds.empty() ? 0 : town.road.netIds[0];
  return goal;
}

}  // namespace art_route_record_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace art_route_record_fuzz;
  if (size < 3) return 0;
  Town_t& town = TheTown();
  if (!town.Ready() || town.road.netIds.empty()) return 0;
  uint32_t const count = data[0] % 65, jumps = data[1] % 5;
  bool const firstLeg = data[2] & 1, withGoals = data[2] & 2;
  std::size_t const need = 3 + jumps * kMdbRteTransSize + count * sizeof(MDB_rte_node_id_type);
  if (size < need) return 0;
  // The engine's positions lie between the poles.
  auto between_poles = [](scposn_type& p) {
    if (p.lat > 0x40000000 || p.lat < -0x40000000) p.lat /= 2;
  };
  std::vector<MDB_rte_jump_type> trans(jumps);
  if (jumps) std::memcpy(trans.data(), data + 3, jumps * kMdbRteTransSize);
  for (MDB_rte_jump_type& t : trans) between_poles(t.jump_posn);
  std::vector<MDB_rte_node_id_type> links(count);
  if (count) std::memcpy(links.data(), data + 3 + jumps * kMdbRteTransSize, count * sizeof(MDB_rte_node_id_type));
  uint32_t const linkCount = static_cast<uint32_t>(town.road.netIds.size());
  bool haveLink = false;
  for (MDB_rte_node_id_type& e : links) {
    // The engine names the map of the search or none, and a link of the map or none after one.
    e.map_id = e.map_id & 1 ? town.map.Id() : 0;
    between_poles(e.posn);
    uint32_t link = mdb_rte_node_link(e);
    if (link != kMdbRteNoLink || !haveLink) link = town.road.netIds[link % linkCount];
    mdb_rte_set_node_link(&e, link);
    // The engine writes an arrival record (byte 23) with map id 0 only as a bare position; one
    // with a link or a node names the map it lies on.
    bool const bare = link == kMdbRteNoLink && mdb_rte_node_node(e) == kMdbRteNoLink;
    if ((e.mnvr & kMdbRteKindMask) == 23 && !bare) e.map_id = town.map.Id();
    // A bare position carries no link for the entries after it.
    haveLink = !(link == kMdbRteNoLink && mdb_rte_node_node(e) == kMdbRteNoLink && e.map_id == 0);
    unsigned const turn = e.mnvr & kMdbRteKindMask;
    if (turn == 20 || turn == 21) {
      // A map jump carries its target, and only a route with map-jump records has one.
      if (jumps == 0) e.mnvr = 0;
      else e.mnvr = static_cast<uint8_t>(turn | (turn == 21 ? 1u : 2u) << 5);
    } else {
      e.mnvr &= static_cast<uint8_t>(~0x20u);  // no skipped names: they need a next point on the link
    }
  }
  MDB_rte_type route;
  route.link_cnt = count;
  route.links = links.data();
  route.trans_cnt = static_cast<uint16_t>(jumps);
  route.trans = reinterpret_cast<uint8_t*>(trans.data());
  try {
    if (withGoals) {
      MDB_rte_goal_type start = GoalAt(town, town.nodeIds.front(), {kLat, kLon});
      MDB_rte_goal_type end = GoalAt(town, town.nodeIds.back(), {kLat + 2 * kStep, kLon + 3 * kStep});
      unsigned char vehicle = data[2] >> 2;
      art::AutoRoute_t const result(firstLeg, route, vehicle, start, *town.cache, end);
      tlx::fuzz::Check(result.Nodes().Size() == count + 2u, "one point per entry and the two goals");
    } else {
      art::AutoRoute_t const result(firstLeg, route, data[2] >> 2, *town.cache);
      tlx::fuzz::Check(result.Nodes().Size() == count, "one point per entry");
      for (art::AbstNode_t const* node : result.Nodes()) {
        tlx::fuzz::Check(node->LinkId() != 0xFFFFFFu && node->NodeId() != 0xFFFFFFu, "no 24-bit none");
      }
    }
  } catch (mpl::Exception_t const&) {
  } catch (art::AutoRoutingMapException_t const&) {
  }
  return 0;
}
