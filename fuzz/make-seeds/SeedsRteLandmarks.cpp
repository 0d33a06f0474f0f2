// Seeds of the natural-guidance target: the preposition table and preferred-label lists of
// the landmark tests, with their widths in the first eight bytes.
#include "FUZZ_Seeds.h"

namespace tlx::fuzz {

Seeds_t RteLandmarksSeeds() {
  uint32_t const fmt = 7u << 4 | 2u << 9 | 15u << 12 | 5u << 22 | 1u << 25;
  SeedBytes_t const head = {11, static_cast<uint8_t>(fmt), static_cast<uint8_t>(fmt >> 8),
                            static_cast<uint8_t>(fmt >> 16), static_cast<uint8_t>(fmt >> 24), 5, 8, 4};
  SeedBytes_t tables = head;
  for (uint8_t b : {0x00, 0x32, 0xC8, 0x01, 0x00, 0x34, 0x12, 0x43, 0x78, 0x56, 0x87, 0xBC, 0x9A, 0x03}) {
    tables.push_back(b);
  }
  SeedBytes_t lists = head;
  for (uint8_t b : {0x62, 0xB5, 0x34, 0x5B, 0x12, 0x00, 0x00}) lists.push_back(b);
  return {{"prepositions", tables}, {"labels", lists}};
}

}  // namespace tlx::fuzz
