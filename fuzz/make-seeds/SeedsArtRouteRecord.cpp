// Seeds of the route record target: route entries along the route tests' 4 x 3 grid town,
// laid out as the engine writes them (links as indices of the town's links, which the target
// maps onto the map's), with and without the two goals: a walk along the southern street
// with a turn north, one ending in a point along a link and a bare position, and one with a
// map-jump entry and its record.
#include <cstring>
#include <string>
#include <vector>

#include "FUZZ_Seeds.h"
#include "MDB_RouteRecord.h"
#include "RTE_Guidance.h"
#include "TLX_RouteGrid.h"

namespace tlx::fuzz {

namespace art_route_record_seeds {

struct Entry_t {
  uint32_t from, to;  // grid nodes
  uint8_t maneuver;
};

// The index of the town's link between two grid nodes.
uint32_t LinkIndex(mapbuild::routegrid::Grid_t const& grid, uint32_t a, uint32_t b) {
  for (uint32_t k = 0; k < grid.links.size(); ++k) {
    auto const& n = grid.links[k].nodes;
    if ((n.front() == a && n.back() == b) || (n.front() == b && n.back() == a)) return k;
  }
  return 0;
}

}  // namespace art_route_record_seeds

Seeds_t ArtRouteRecordSeeds() {
  namespace mb = mapbuild;
  using art_route_record_seeds::Entry_t;
  mb::routegrid::Grid_t const grid(0x10000000, 0x08000000, 0x4000);
  mb::linkgeo::RoadTile_t road;
  grid.Build(road, nullptr);
  std::vector<uint32_t> const ids = mb::road::BuildNod(*road.tile.roadGraph).nodeIds;
  auto record = [&](Entry_t const& e) {
    MDB_rte_node_id_type r;
    r.map_id = 1;
    mdb_rte_set_node_link(&r, art_route_record_seeds::LinkIndex(grid, e.from, e.to));
    mdb_rte_set_node_node(&r, ids[e.from]);
    r.mnvr = e.maneuver;
    r.dist = 140;
    r.time = 12;
    r.posn = {grid.nodes[e.from].lat, grid.nodes[e.from].lon};
    return r;
  };
  auto bytes = [](std::vector<MDB_rte_node_id_type> const& entries, std::vector<MDB_rte_jump_type> const& jumps,
                  uint8_t flags) {
    SeedBytes_t out{static_cast<uint8_t>(entries.size()), static_cast<uint8_t>(jumps.size()), flags};
    auto append = [&out](void const* p, std::size_t n) {
      auto const* b = static_cast<uint8_t const*>(p);
      out.insert(out.end(), b, b + n);
    };
    for (MDB_rte_jump_type const& j : jumps) append(&j, sizeof j);
    for (MDB_rte_node_id_type const& e : entries) append(&e, sizeof e);
    return out;
  };
  std::vector<MDB_rte_node_id_type> walk = {record({0, 1, 0}), record({1, 2, 0}), record({2, 6, 2}),
                                            record({6, 10, 0})};
  walk.back().mnvr = 23;
  std::vector<MDB_rte_node_id_type> ends = {record({0, 1, 0}), record({1, 5, 5})};
  MDB_rte_node_id_type along = record({5, 6, 0});
  mdb_rte_set_node_node(&along, 0xFFFFFF);
  ends.push_back(along);
  MDB_rte_node_id_type bare;
  bare.map_id = 0;
  bare.posn = {0x10000000, 0x08000000};
  ends.push_back(bare);
  std::vector<MDB_rte_node_id_type> jump = {record({0, 1, 0}), record({1, 2, 0})};
  MDB_rte_node_id_type exit = record({2, 3, 20 | 2 << 5});
  mdb_rte_set_node_node(&exit, 0xFFFFFF);
  MDB_rte_node_id_type entry = record({3, 7, 21 | 1 << 5});
  mdb_rte_set_node_node(&entry, 0xFFFFFF);
  jump.push_back(exit);
  jump.push_back(entry);
  MDB_rte_jump_type j;
  j.jump_posn = {grid.nodes[3].lat, grid.nodes[3].lon};
  Seeds_t seeds;
  for (uint8_t flags : {uint8_t{1}, uint8_t{2}, uint8_t{3 | 4 << 2}}) {
    std::string const suffix = std::string("-").append(std::to_string(flags));
    seeds.emplace_back("walk" + suffix, bytes(walk, {}, flags));
    seeds.emplace_back("ends" + suffix, bytes(ends, {}, flags));
    seeds.emplace_back("jump" + suffix, bytes(jump, {j, j}, flags));
  }
  return seeds;
}

}  // namespace tlx::fuzz
