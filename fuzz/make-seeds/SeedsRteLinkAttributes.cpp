// Seeds of the link attribute target: the link data of the builder's sample tile of
// first-format links (mode byte 0), whole and cut inside its records, and the network
// sub-file of the builder's road tile of second-format links (mode byte 1), whole and cut.
#include "FUZZ_Seeds.h"
#include "TLX_LinkAttributes.h"
#include "TLX_LinkGeometry.h"

namespace tlx::fuzz {

Seeds_t RteLinkAttributesSeeds() {
  Seeds_t seeds;
  mapbuild::Bytes const data = mapbuild::linkattr::SampleF1LinkData();
  seeds.emplace_back("f1-link-data", WithOptions(0, data));
  seeds.emplace_back("f1-link-data-cut", WithOptions(0, SeedBytes_t(data.begin(), data.begin() + static_cast<long>(data.size() / 2))));
  std::vector<mapbuild::road::Node_t> nodes;
  std::vector<mapbuild::linkgeo::Link_t> links;
  mapbuild::linkgeo::SampleRoad(&nodes, &links);
  mapbuild::Bytes const net = mapbuild::linkgeo::BuildRoadTile(nodes, links).net;
  seeds.emplace_back("f2-road-net", WithOptions(1, net));
  seeds.emplace_back("f2-road-net-cut", WithOptions(1, SeedBytes_t(net.begin(), net.begin() + static_cast<long>(net.size() * 2 / 3))));
  return seeds;
}

}  // namespace tlx::fuzz
