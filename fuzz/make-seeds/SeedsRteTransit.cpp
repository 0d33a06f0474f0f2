// Seeds of the transit data file target: the transit writer's sample files, whole and cut
// inside the stop section and inside the segment lists.
#include <string>

#include "FUZZ_Seeds.h"
#include "TLX_TransitFile.h"

namespace tlx::fuzz {

Seeds_t RteTransitSeeds() {
  namespace tt = mapbuild::transit;
  Seeds_t seeds;
  std::vector<tt::Bytes> const files = tt::SampleFiles();
  tt::Layout_t layout;
  tt::Build(tt::SampleTimetable(), &layout);
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string const name = "transit" + std::to_string(i);
    seeds.emplace_back(name, SeedBytes_t(files[i].begin(), files[i].end()));
    std::size_t const in_stops = std::min<std::size_t>(files[i].size(), layout.stopOffset + 15);
    seeds.emplace_back(name + "-cut-stops", SeedBytes_t(files[i].begin(), files[i].begin() + in_stops));
    std::size_t const in_segments = std::min<std::size_t>(files[i].size(), layout.fwdSegmentOffset + 10);
    seeds.emplace_back(name + "-cut-segments", SeedBytes_t(files[i].begin(), files[i].begin() + in_segments));
  }
  return seeds;
}

}  // namespace tlx::fuzz
