/*
 * Encodes modifiers one after another into a byte vector. Each is a flags word that announces what
 * follows, then range values, time bytes and the extension; the extension is built first because
 * its length goes into that word. An empty list gives no bytes.
 */
#include "TLX_TimeModifiers.h"

#include <stdexcept>

namespace tlx::mapbuild {

namespace tlx_time_modifiers {

void Put(std::vector<uint8_t>& out, uint32_t value, uint32_t bytes) {
  for (uint32_t i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Whole hours take one byte (bits 5-6 clear), other times the hour with bit 7 and a minute
// byte.
void PutTime(std::vector<uint8_t>& out, uint16_t minutes) {
  // The hour has bits 0 to 4 only. 480 minutes become 0x08, and 570 become 0x89 0x1E.
  if (minutes / 60 > 31) throw std::invalid_argument("a time byte holds hours 0 to 31");
  if (minutes % 60 == 0) {
    out.push_back(static_cast<uint8_t>(minutes / 60));
  } else {
    out.push_back(static_cast<uint8_t>(0x80 | minutes / 60));
    out.push_back(static_cast<uint8_t>(minutes % 60));
  }
}

}  // namespace tlx_time_modifiers

uint8_t DateTimeModRangeBits(uint8_t kind) {
  static constexpr uint8_t kBits[11] = {0, 24, 16, 8, 8, 16, 8, 8, 8, 16, 8};
  return kind <= 10 ? kBits[kind] : 8;
}

std::vector<uint8_t> EncodeDateTimeMods(std::vector<DateTimeMod_t> const& mods) {
  using namespace tlx_time_modifiers;
  std::vector<uint8_t> out;
  for (size_t i = 0; i < mods.size(); ++i) {
    DateTimeMod_t const& m = mods[i];
    std::vector<uint8_t> ext;
    bool const has_ext = m.ext1Size || m.ext2Size || m.extPadding;
    if (has_ext) {
      ext.push_back(static_cast<uint8_t>((m.ext1Size & 3) | (m.ext2Size & 3) << 2));
      // Size n stands for n + 1 bytes here, but for n bytes in the second value.
      if (m.ext1Size) Put(ext, m.ext1, m.ext1Size + 1u);
      if (m.ext2Size) Put(ext, m.ext2, m.ext2Size);
      ext.insert(ext.end(), m.extPadding, 0);
      // The length has to fit the low five bits of the flags word.
      if (ext.size() > 31) throw std::invalid_argument("an extension holds at most 31 bytes");
    }
    bool const start = m.window != DateTimeMod_t::kNoTime;
    bool const end = m.window == DateTimeMod_t::kTimes && m.endMin.has_value();
    // A last modifier of kind 3 with a second value and nothing else gives 0x8260.
    uint32_t f = static_cast<uint32_t>(ext.size()) | uint32_t{m.kind} << 5;
    if (m.to) f |= 1u << 9;
    if (start) f |= 1u << 10;
    if (end) f |= 1u << 11;
    if (m.exception) f |= 1u << 12;
    if (m.fromEnd) f |= 1u << 13;
    if (i + 1 == mods.size()) f |= 1u << 15;
    Put(out, f, 2);
    uint32_t const bytes = DateTimeModRangeBits(m.kind) / 8u;
    if (m.kind != 0) Put(out, m.from, bytes);
    // Kind 0 has no range width, so its second value takes one byte.
    if (m.to) Put(out, *m.to, bytes ? bytes : 1);
    switch (m.window) {
      case DateTimeMod_t::kNoTime: break;
      case DateTimeMod_t::kNight: out.push_back(0x40); break;
      case DateTimeMod_t::kDaytime: out.push_back(0x20); break;
      case DateTimeMod_t::kWholeDay: out.push_back(0x60); break;
      case DateTimeMod_t::kTimes:
        PutTime(out, m.startMin);
        if (end) PutTime(out, *m.endMin);
        break;
    }
    out.insert(out.end(), ext.begin(), ext.end());
  }
  return out;
}

}  // namespace tlx::mapbuild
