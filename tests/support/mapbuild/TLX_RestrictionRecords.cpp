#include "TLX_RestrictionRecords.h"

#include <stdexcept>

#include "TLX_BitWriter.h"

namespace tlx::mapbuild::road {
namespace restriction_records {

void Le(Bytes& out, uint64_t value, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The readers exchange access bits 4 and 8 when they differ; the stored word is the
// delivered word with the same exchange.
uint16_t Exchanged(uint16_t a) {
  if (((a >> 4) & 1) != ((a >> 8) & 1)) a ^= 0x110;
  return a;
}

uint32_t TypeBits(uint8_t type, uint8_t subtype) {
  if (type == 15 || type > 31) throw std::invalid_argument("restriction type 15 or above 31");
  return type < 15 ? (type | (subtype & 0xFu) << 4) : (15u | ((type - 16u) & 0xFu) << 4);
}

// Header bits 9-11 and the access byte. alwaysExchanged: the link level exchanges bits 4
// and 8 also without an access byte.
void Access(std::optional<uint16_t> const& access, bool alwaysExchanged, uint32_t* h, std::optional<uint8_t>* byte) {
  if (!access) return;
  if (*access & ~0x3FFu) throw std::invalid_argument("access words have 10 bits");
  uint16_t stored = Exchanged(*access);
  bool need = (stored & 0xFF) != 0;
  if (!alwaysExchanged && !need && stored != *access) need = true;  // the exchange needs the byte
  if (!alwaysExchanged && !need) stored = *access;
  *h |= ((stored >> 8) & 3u) << 9;
  if (need) {
    *h |= 0x800;
    *byte = static_cast<uint8_t>(stored & 0xFF);
  }
}

// The 24-bit header (type nibbles, modifier bit, access bits 8-9, the given further bits)
// and the access byte.
Bytes Head(uint8_t type, uint8_t subtype, bool mods, uint32_t bits, std::optional<uint16_t> const& access,
           bool alwaysExchanged) {
  uint32_t h = TypeBits(type, subtype) | (mods ? 0x100u : 0u) | bits;
  std::optional<uint8_t> byte;
  Access(access, alwaysExchanged, &h, &byte);
  Bytes out;
  Le(out, h, 3);
  if (byte) out.push_back(*byte);
  return out;
}

}  // namespace restriction_records

Bytes EncodeTransportInfo(TransportInfo_t const& t) {
  BitWriter_t w;
  w.Put(t.subtype, 8);
  w.Put(static_cast<uint32_t>(t.endLat) >> 8, 24);
  w.Put(static_cast<uint32_t>(t.endLon) >> 8, 24);
  if (t.hasValue) {
    uint8_t const tt = t.transType;
    if (tt == 0 || tt == 3 || tt == 4) {
      w.Put(t.metric ? 1 : 0, 1);
      w.Put(t.value, 15);
    } else if (tt == 5 && t.subtype == 16) {
      if (t.value < 1 || t.value > 16) throw std::invalid_argument("hazard codes are 1 to 16");
      w.Put(t.value - 1, 4);
    } else if (tt == 9) {
      w.Put(t.metric ? 1 : 0, 1);
      w.Put(t.value, 7);
    } else if (tt == 10) {
      if (t.subtype == 17 || t.subtype == 18) w.Put(t.value, 8);
    } else if (tt <= 8) {
      w.Put(t.metric ? 1 : 0, 1);
      w.Put(t.value, 14);
    }
  }
  return w.bytes;
}

Bytes EncodeLaneConnections(uint8_t kind, std::vector<std::pair<uint8_t, uint8_t>> const& cons) {
  if (kind != 1 && kind != 2) throw std::invalid_argument("lane data kinds are 1 and 2");
  uint32_t const bits = kind == 1 ? 2 : 5;
  BitWriter_t w;
  for (auto const& c : cons) {
    if (c.first < 1 || c.second < 1 || c.first > (1u << bits) || c.second > (1u << bits))
      throw std::invalid_argument("lane out of range for its kind");
    w.Put(c.first - 1u, bits);
    w.Put(c.second - 1u, bits);
  }
  return w.bytes;
}

Bytes EncodeTransMods(std::vector<TransMod_t> const& mods) {
  Bytes out;
  for (size_t i = 0; i < mods.size(); ++i) {
    TransMod_t const& m = mods[i];
    if (m.valueBytes > 7) throw std::invalid_argument("at most 7 value bytes");
    out.push_back(m.kind);
    uint32_t const flags = m.valueBytes | (m.imperial ? 8u : 0u) | (i + 1 == mods.size() ? 0x10u : 0u);
    restriction_records::Le(out, flags, 2);
    restriction_records::Le(out, m.value, m.valueBytes > 4 ? 4 : m.valueBytes);
    for (uint32_t k = 4; k < m.valueBytes; ++k) out.push_back(0);
  }
  return out;
}

Bytes EncodeLinkRestrictionHead(Restriction_t const& x) {
  if (x.attr > 0x3F) throw std::invalid_argument("link-level attribute bits 4-9");
  uint32_t const bits = (x.bothWays ? 0x1000u : 0u) | static_cast<uint32_t>(x.nodes.size() - 1) << 13 |
                        uint32_t{x.attr} << 18;
  return restriction_records::Head(x.type, x.subtype, !x.mods.empty(), bits, x.access, true);
}

Bytes EncodeLinkRestrictionTail(Restriction_t const& x, bool trailingFlags) {
  // The reader walks the modifiers before the payload only for these types, or in graphs
  // with trailing flags; otherwise it would read the payload where the modifiers start.
  bool const walked = x.type == 12 || x.type == 17 || x.type == 19 || (x.type >= 25 && x.type <= 27);
  if (!x.mods.empty() && !x.payload.empty() && !walked && !trailingFlags)
    throw std::invalid_argument("a payload behind modifiers needs trailing flags");
  Bytes out = x.mods.empty() ? Bytes{} : EncodeDateTimeMods(x.mods);
  bool const afterFlags = x.type == 27 || x.type == 29;
  if (!afterFlags) out.insert(out.end(), x.payload.begin(), x.payload.end());
  // A transport record's length is known only to its own reader, so no flags byte follows.
  if (trailingFlags && x.type != 17) out.push_back(x.trailing);
  if (afterFlags) out.insert(out.end(), x.payload.begin(), x.payload.end());
  return out;
}

Bytes EncodeHighRestriction(HighRestriction_t const& x) {
  using namespace restriction_records;
  if (x.attr > 0xFFF) throw std::invalid_argument("high-level attribute bits 4-15");
  Bytes out = Head(x.type, x.subtype, !x.mods.empty(), uint32_t{x.attr} << 12, x.access, false);
  if (!x.mods.empty()) {
    Bytes const m = EncodeDateTimeMods(x.mods);
    out.insert(out.end(), m.begin(), m.end());
  }
  // Variable-size length: one byte (bit 0 set) below 128, else two (bit 1 set).
  uint32_t const len = static_cast<uint32_t>(x.payload.size());
  if (len < 128) {
    out.push_back(static_cast<uint8_t>(len << 1 | 1));
  } else if (len < (1u << 14)) {
    Le(out, len << 2 | 2, 2);
  } else {
    throw std::invalid_argument("payload too long");
  }
  out.insert(out.end(), x.payload.begin(), x.payload.end());
  return out;
}

Bytes EncodeLandmark(uint16_t flags, uint32_t poi) {
  uint16_t const f = static_cast<uint16_t>(flags & ~0x2400u);
  return {static_cast<uint8_t>(f), static_cast<uint8_t>(f >> 8), static_cast<uint8_t>(poi), static_cast<uint8_t>(poi >> 8),
          static_cast<uint8_t>(poi >> 16), static_cast<uint8_t>(poi >> 24), 0};
}

}  // namespace tlx::mapbuild::road
