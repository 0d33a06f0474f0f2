#include "TLX_PointTypeIndex.h"

#include <stdexcept>

namespace tlx::mapbuild {

std::vector<uint8_t> PointTypeIndex(std::vector<PointTypeRecord_t> const& records, uint16_t widths,
                                    uint16_t recordSize) {
  unsigned const wo = (widths & 0x1Fu) + 1, ws = ((widths >> 5) & 0xFu) + 1, wc = ((widths >> 9) & 0xFu) + 1;
  if (14 + wo + ws + wc > 8u * recordSize) throw std::invalid_argument("point-type record too small");
  std::vector<uint8_t> out;
  for (PointTypeRecord_t const& r : records) {
    std::vector<uint8_t> rec(recordSize, 0);
    unsigned pos = 0;
    auto put = [&](uint64_t value, unsigned bits) {
      for (unsigned i = bits; i-- > 0; ++pos) {
        if ((value >> i) & 1u) rec[pos >> 3] |= static_cast<uint8_t>(0x80u >> (pos & 7));
      }
    };
    put(r.type & 0xFFu, 8);
    put((r.type >> 8) & 1u, 1);
    put(r.subtype & 0x1Fu, 5);
    put(r.offset, wo);
    put(r.start, ws);
    put(r.count, wc);
    out.insert(out.end(), rec.begin(), rec.end());
  }
  return out;
}

}  // namespace tlx::mapbuild
