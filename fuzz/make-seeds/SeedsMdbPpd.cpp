// Seeds of the partition heuristic target: the heuristic writer's files over a generated
// grid graph (explicit and implicit leaf ids, 12- and 20-bit values), one whose first tree
// node is invalid and one with a short header, whole and cut inside the blocks.
#include <string>

#include "FUZZ_Seeds.h"
#include "TLX_PpdFile.h"

namespace tlx::fuzz {

Seeds_t MdbPpdSeeds() {
  Seeds_t seeds;
  mapbuild::road::Graph_t const g = mapbuild::road::GridGraph(8, 8, 2);
  std::vector<mapbuild::ppd::Ppd_t> files;
  mapbuild::ppd::Partitioned_t p = mapbuild::ppd::PartitionGraph(g, 3, 4);
  files.push_back(p.ppd);
  p.ppd.leafIdWidth = 0;
  p.ppd.valueWidth = 12;
  p.ppd.baseBytes = 1;
  files.push_back(p.ppd);
  p.ppd.tree[0].kind = 3;
  files.push_back(p.ppd);
  p = mapbuild::ppd::PartitionGraph(g, 2, 2);
  p.ppd.headerLength = 40;
  files.push_back(p.ppd);
  for (std::size_t i = 0; i < files.size(); ++i) {
    mapbuild::ppd::Bytes const b = mapbuild::ppd::Build(files[i]);
    seeds.emplace_back("ppd" + std::to_string(i), SeedBytes_t(b.begin(), b.end()));
    seeds.emplace_back("ppd" + std::to_string(i) + "-cut", SeedBytes_t(b.begin(), b.begin() + static_cast<long>(b.size() * 3 / 4)));
  }
  return seeds;
}

}  // namespace tlx::fuzz
