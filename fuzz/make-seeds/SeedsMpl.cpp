// Seeds of the item-id stream form: the item-id tests' sample sets, and one cut short.
#include <string>

#include "FUZZ_Seeds.h"
#include "MPL_ItemsStreamSamples.h"

namespace tlx::fuzz {

Seeds_t MplItemsStreamSeeds() {
  Seeds_t seeds;
  for (auto const& [bytes, ids] : mpl_items_stream_samples::SampleStreams()) {
    seeds.emplace_back("ids-" + std::to_string(ids.size()) + "-" + std::to_string(seeds.size()), bytes);
  }
  auto cut = mpl_items_stream_samples::SampleStreams().back().first;
  cut.pop_back();
  seeds.emplace_back("cut", cut);
  return seeds;
}

}  // namespace tlx::fuzz
