// Seeds of the manoeuvre target: builder graphs of a roundabout with an approach and exits,
// a cross with a keep restriction and a one-way arm, and a small grid; whole and cut.
#include <string>

#include "FUZZ_Seeds.h"
#include "TLX_RoadGraph.h"

namespace tlx::fuzz {

namespace rte_maneuvers_seeds {

namespace road = mapbuild::road;

void Link(road::Graph_t& g, uint32_t from, uint32_t to, uint8_t heading, uint32_t netId, bool oneWay = false) {
  road::Link_t k;
  k.from = from;
  k.to = to;
  k.netId = netId;
  k.fromHeading = heading;
  k.toHeading = static_cast<uint8_t>(heading + 128);
  k.oneWay = oneWay;
  k.length = 0x4000;
  g.links.push_back(k);
}

road::Graph_t Nodes(uint32_t n) {
  road::Graph_t g;
  for (uint32_t i = 0; i < n; ++i)
    g.nodes.push_back({0x10000000 + static_cast<int32_t>(i) * 0x1000, 0x08000000, static_cast<int16_t>(100 + 10 * i)});
  return g;
}

// Ring nodes 1-4 driven anticlockwise, an approach from 0 and exits at 2, 3 and 4.
road::Graph_t Roundabout() {
  road::Graph_t g = Nodes(8);
  Link(g, 0, 1, 0, 0x100);
  Link(g, 1, 2, 32, 0x105, true);
  Link(g, 2, 3, 224, 0x10A, true);
  Link(g, 3, 4, 160, 0x10F, true);
  Link(g, 4, 1, 96, 0x114, true);
  Link(g, 2, 5, 64, 0x120);
  Link(g, 3, 6, 0, 0x130);
  Link(g, 4, 7, 192, 0x140);
  return g;
}

// A cross at node 1 with a keep restriction over 0 - 1 - 2 and a one-way arm.
road::Graph_t Cross() {
  road::Graph_t g = Nodes(6);
  Link(g, 0, 1, 0, 0x200);
  Link(g, 1, 2, 0, 0x210);
  Link(g, 1, 3, 64, 0x220);
  Link(g, 4, 1, 64, 0x230, true);
  Link(g, 2, 5, 8, 0x240);
  road::Restriction_t keep;
  keep.type = 7;
  keep.attr = 1;
  keep.nodes = {0, 1, 2};
  keep.links = {0, 1};
  keep.alsoListedAt = {1};
  g.restrictions.push_back(keep);
  return g;
}

}  // namespace rte_maneuvers_seeds

Seeds_t RteManeuversSeeds() {
  namespace road = mapbuild::road;
  Seeds_t seeds;
  auto add = [&](std::string const& name, road::Graph_t const& g) {
    road::Bytes const bytes = road::BuildNod(g).nod;
    seeds.emplace_back(name, SeedBytes_t(bytes.begin(), bytes.end()));
    seeds.emplace_back(name + "-cut",
                       SeedBytes_t(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() * 3 / 4)));
  };
  add("roundabout", rte_maneuvers_seeds::Roundabout());
  add("cross", rte_maneuvers_seeds::Cross());
  add("grid", road::GridGraph(4, 4, 3));
  return seeds;
}

}  // namespace tlx::fuzz
