// Seeds of the sign-record target: the sign writer's sample network sub-file, whole and cut
// inside its link section.
#include "FUZZ_Seeds.h"
#include "TLX_RoadNetFile.h"
#include "TLX_RoadSigns.h"

namespace tlx::fuzz {

Seeds_t RteSignRecordsSeeds() {
  Seeds_t seeds;
  mapbuild::net::Bytes const bytes = mapbuild::net::BuildNetFile(mapbuild::signs::SampleSignNet()).bytes;
  seeds.emplace_back("signs", SeedBytes_t(bytes.begin(), bytes.end()));
  seeds.emplace_back("signs-cut", SeedBytes_t(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() * 2 / 3)));
  return seeds;
}

}  // namespace tlx::fuzz
