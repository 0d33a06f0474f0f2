// Seeds of the modifier-list target: the modifier writer's lists of every kind, window form
// and extension, starting at bit 0 and at bit 5 (the first byte carries the start bit and the
// chunk size).
#include "FUZZ_Seeds.h"
#include "TLX_TimeModifiers.h"

namespace tlx::fuzz {

Seeds_t RteDtmListSeeds() {
  using mapbuild::DateTimeMod_t;
  std::vector<DateTimeMod_t> mods;
  uint32_t const from[11] = {0, 0x7E0305, 60, 5, 0x71, 0x0205, 1, 10, 6, 24 << 4 | 12, 0x41};
  for (uint8_t kind = 0; kind <= 10; ++kind) {
    DateTimeMod_t m;
    m.kind = kind;
    m.from = from[kind];
    if (kind % 2 == 1) m.to = from[kind];
    m.fromEnd = kind == 3 || kind == 8;
    m.exception = kind == 4;
    m.window = static_cast<DateTimeMod_t::Window_t>(kind % 5);
    m.startMin = 450;
    if (kind % 3 == 0) m.endMin = 540;
    if (kind == 6) m.ext1Size = 1, m.ext1 = 0x1234, m.ext2Size = 2, m.ext2 = 0x5678, m.extPadding = 1;
    mods.push_back(m);
  }
  std::vector<uint8_t> const list = mapbuild::EncodeDateTimeMods(mods);
  std::vector<uint8_t> const one = mapbuild::EncodeDateTimeMods({mods[1]});
  // The list shifted by five bits, for a start at bit 5.
  SeedBytes_t shifted(list.size() + 1, 0);
  for (size_t i = 0; i < list.size(); ++i) {
    shifted[i] = static_cast<uint8_t>(shifted[i] | list[i] << 5);
    shifted[i + 1] = static_cast<uint8_t>(list[i] >> 3);
  }
  Seeds_t seeds;
  seeds.emplace_back("kinds-12", WithOptions(11 << 3, SeedBytes_t(list.begin(), list.end())));
  seeds.emplace_back("kinds-3", WithOptions(2 << 3, SeedBytes_t(list.begin(), list.end())));
  seeds.emplace_back("kinds-bit5", WithOptions(5 | 11 << 3, shifted));
  seeds.emplace_back("one-date", WithOptions(0, SeedBytes_t(one.begin(), one.end())));
  return seeds;
}

}  // namespace tlx::fuzz
