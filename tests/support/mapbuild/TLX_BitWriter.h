// Bit fields written least significant bit first into bytes, as the engine's forward bit
// reader reads them. Header-only test support of the map builder's writers.
#pragma once

#include <cstdint>
#include <vector>

namespace tlx::mapbuild {

struct BitWriter_t {
  std::vector<uint8_t> bytes;
  uint64_t bits = 0;
  void Put(uint64_t value, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i, ++bits) {
      if (bits % 8 == 0) bytes.push_back(0);
      if ((value >> i) & 1) bytes.back() = static_cast<uint8_t>(bytes.back() | 1u << (bits % 8));
    }
  }
  // Moves on to the next byte boundary.
  void Align() { bits = (bits + 7) / 8 * 8; }
  void Append(std::vector<uint8_t> const& b) {
    Align();
    bytes.insert(bytes.end(), b.begin(), b.end());
    bits += 8 * b.size();
  }
};

}  // namespace tlx::mapbuild
