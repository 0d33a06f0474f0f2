// Seeds of the node access target: the hand-packed first-format graph in its variants
// (nibble and byte headings, every extra-field width, a list without its last mark) and the
// routing graphs of a 2 x 1 road product with their edge-node tables, and small graphs with
// transit access records at nodes and along links (byte and no offsets from the road, two
// links between one pair of nodes, a count past 31), whole and cut.
#include <string>

#include "FUZZ_Seeds.h"
#include "TLX_RoadGraph.h"
#include "TLX_RoadGraphF1.h"
#include "TLX_RoadProduct.h"

namespace tlx::fuzz {

Seeds_t RteNodeAccessSeeds() {
  namespace road = mapbuild::road;
  Seeds_t seeds;
  auto add = [&seeds](std::string const& name, std::vector<uint8_t> const& bytes) {
    seeds.emplace_back(name, SeedBytes_t(bytes.begin(), bytes.end()));
    seeds.emplace_back(name + "-cut",
                       SeedBytes_t(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() * 2 / 3)));
  };
  for (uint8_t extra = 0; extra < 4; ++extra) {
    for (int mode = 0; mode < 3; ++mode) {
      road::F1Graph_t g;
      g.extraField = extra;
      g.byteHeadings = mode == 1;
      g.neverLast = mode == 2;
      add("f1-x" + std::to_string(extra) + "-m" + std::to_string(mode), road::BuildF1Nod(g));
    }
  }
  road::F1Graph_t rush;
  rush.rushHour = {0x21, 0x2A, 0x33};
  add("f1-rush", road::BuildF1Nod(rush));
  road::RoadProduct_t const product = road::GridRoadProduct(2, 1, 3, 7, 0x0102, 1, 0x30);
  for (auto const& t : product.tiles) add("tile" + std::to_string(t.mapId), t.built.SubFile(".NOD"));
  // Transit accesses: a row of four nodes (links 0-1, 2-3, 1-2) and a pair joined twice.
  for (int variant = 0; variant < 3; ++variant) {
    road::Graph_t g;
    uint32_t const nodes = variant == 1 ? 2 : 4;
    for (uint32_t i = 0; i < nodes; ++i) {
      road::Node_t n;
      n.lat = 0x10000000, n.lon = static_cast<int32_t>(0x08000000 + i * 0x4000);
      g.nodes.push_back(n);
    }
    std::vector<std::pair<uint32_t, uint32_t>> const ends =
        variant == 1 ? std::vector<std::pair<uint32_t, uint32_t>>{{0, 1}, {0, 1}}
                     : std::vector<std::pair<uint32_t, uint32_t>>{{0, 1}, {2, 3}, {1, 2}};
    for (auto [from, to] : ends) {
      road::Link_t k;
      k.from = from, k.to = to, k.netId = 10 * (static_cast<uint32_t>(g.links.size()) + 1);
      k.fromHeading = road::ModelHeading(g.nodes[from], g.nodes[to]);
      k.toHeading = road::ModelHeading(g.nodes[to], g.nodes[from]);
      auto const stretch = static_cast<uint32_t>(g.links.size()) + 1;
      k.length = stretch * road::ModelLength(g.nodes[from], g.nodes[to]) / 256 * 256;
      g.links.push_back(k);
    }
    g.accessRecords = {{0x04, 1, 0, 7, 30, 0x10000100, 0x08004000}, {0x03, 0, 1, 5, 40, 0x10000100, 0x08002000}};
    if (variant == 2) {
      g.accessLayout = 0x4;  // offsets 2^exponent, one byte along
      g.accessRecords.push_back({0x21, 1, 2, 0, 9, 0x10000200, 0x08006000});
      for (int i = 0; i < 33; ++i) g.accessRecords.push_back(g.accessRecords[0]);
    }
    for (uint32_t i = 0; i < g.accessRecords.size(); ++i) g.nodeAccesses[1].push_back(i);
    g.nodeAccesses[0] = {1};
    add("transit-" + std::to_string(variant), road::BuildNod(g).nod);
  }
  return seeds;
}

}  // namespace tlx::fuzz
