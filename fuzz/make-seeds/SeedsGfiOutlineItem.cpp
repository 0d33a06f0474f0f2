// Seeds of the outline-item target (gfi_outline_item): the outline tests' archived lists,
// folders and My Collection.
#include "FUZZ_Seeds.h"
#include "GfiOutlineArchives.h"

namespace tlx::fuzz {

Seeds_t GfiOutlineItemSeeds() {
  Seeds_t seeds;
  for (auto const& [name, bytes] : gfiuitest::SampleArchives()) seeds.emplace_back(name, BytesOf(bytes));
  return seeds;
}

}  // namespace tlx::fuzz
