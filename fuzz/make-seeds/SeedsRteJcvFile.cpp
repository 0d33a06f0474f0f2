// Seeds of the junction-view file target: the writer's sample file (plain and with resources
// at 4-byte steps), the star graph's paths file and one with an adjacency index past the
// node's list, whole and cut inside the path section.
#include <string>

#include "FUZZ_Seeds.h"
#include "TLX_JunctionViewFile.h"

namespace tlx::fuzz {

Seeds_t RteJcvFileSeeds() {
  namespace jcv = mapbuild::jcv;
  std::vector<uint32_t> const ids = mapbuild::road::BuildNod(jcv::StarGraph()).nodeIds;
  jcv::File_t shifted = jcv::SampleFile();
  shifted.resShift = 2;
  jcv::File_t bad = jcv::StarPathsFile(ids);
  bad.maps[0].links[0].kind1.push_back(jcv::StepsPath(ids[0], {{5, 3}}, 6));
  std::vector<std::pair<std::string, jcv::File_t>> const files = {
      {"sample", jcv::SampleFile()}, {"shifted", shifted}, {"star", jcv::StarPathsFile(ids)}, {"bad-index", bad}};
  Seeds_t seeds;
  for (auto const& [name, file] : files) {
    SeedBytes_t const bytes = jcv::BuildJcv(file);
    seeds.emplace_back(name, bytes);
    std::size_t const cut = 108 + (bytes.size() - 108) / 3;
    seeds.emplace_back(name + "-cut", SeedBytes_t(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
  }
  return seeds;
}

}  // namespace tlx::fuzz
