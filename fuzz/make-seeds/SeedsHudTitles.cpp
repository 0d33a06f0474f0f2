// Seeds of the titles file reader: the titles files of the titles tests, whole and
// damaged.
#include "FUZZ_Seeds.h"
#include "HUD_TitleSamples.h"

namespace tlx::fuzz {

Seeds_t HudTitlesSeeds() {
  Seeds_t seeds;
  for (auto const& [name, text] : hud::test::SampleTitlesFiles()) seeds.emplace_back(name, BytesOf(text));
  return seeds;
}

}  // namespace tlx::fuzz
