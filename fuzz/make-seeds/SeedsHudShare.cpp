// Seeds of the sharing service's answer readers: the search and bundle-address answers of
// the client's tests, for both search readers.
#include "FUZZ_Seeds.h"
#include "HUD_ShareSamples.h"

namespace tlx::fuzz {

Seeds_t HudShareAnswerSeeds() {
  Seeds_t seeds;
  for (auto const& [name, text] : hud::test::SampleSearchAnswers()) {
    seeds.emplace_back("gauges-" + name, WithOptions(0, BytesOf(text)));
    seeds.emplace_back("templates-" + name, WithOptions(1, BytesOf(text)));
  }
  for (auto const& [name, text] : hud::test::SamplePayloadAnswers()) {
    seeds.emplace_back("payload-" + name, WithOptions(0, BytesOf(text)));
  }
  return seeds;
}

}  // namespace tlx::fuzz
