// Seeds of the link geometry target: the network sub-file of the builder's road tile (mode
// byte 0), whole and cut inside its link geometry, and auxiliary geometry streams (odd mode
// bytes) of deltas, sign modes and extra values coded with the tile's delta table.
#include <string>

#include "FUZZ_Seeds.h"
#include "TLX_LinkGeometry.h"

namespace tlx::fuzz {

namespace seeds_rte_link_geometry {

std::string Code(mapbuild::Huffman_t const& t, uint32_t symbol) {
  std::string s;
  for (uint32_t i = t.CodeLength(symbol); i-- > 0;) s += ((t.Code(symbol) >> i) & 1) ? '1' : '0';
  return s;
}

SeedBytes_t Stream(uint8_t mode, std::string const& bits) {
  SeedBytes_t out(1 + (bits.size() + 7) / 8, 0);
  out[0] = mode;
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') out[1 + i / 8] = static_cast<uint8_t>(out[1 + i / 8] | 0x80u >> (i % 8));
  return out;
}

}  // namespace seeds_rte_link_geometry

Seeds_t RteLinkGeometrySeeds() {
  using namespace seeds_rte_link_geometry;
  Seeds_t seeds;
  std::vector<mapbuild::road::Node_t> nodes;
  std::vector<mapbuild::linkgeo::Link_t> links;
  mapbuild::linkgeo::SampleRoad(&nodes, &links);
  mapbuild::Bytes const net = mapbuild::linkgeo::BuildRoadTile(nodes, links).net;
  SeedBytes_t whole{0};
  whole.insert(whole.end(), net.begin(), net.end());
  seeds.emplace_back("road-net", whole);
  seeds.emplace_back("road-net-cut", SeedBytes_t(whole.begin(), whole.begin() + static_cast<long>(whole.size() * 2 / 3)));
  mapbuild::Huffman_t const d = mapbuild::linkgeo::DeltaTable();
  std::string const deltas = Code(d, 3) + "0" + Code(d, 5) + "1" + Code(d, 7) + "1" + Code(d, 1) + "0";
  seeds.emplace_back("aux-plain", Stream(1, "000" + deltas + Code(d, 0) + Code(d, 0)));
  seeds.emplace_back("aux-signs", Stream(1, "1011" "0" + Code(d, 3) + Code(d, 5) + Code(d, 0) + Code(d, 0)));
  seeds.emplace_back("aux-extra", Stream(7, "00" "1" "0" "1" "0" "010" + Code(d, 1) + Code(d, 2) + Code(d, 1) + "1" "101" +
                                                deltas + "0"));
  return seeds;
}

}  // namespace tlx::fuzz
