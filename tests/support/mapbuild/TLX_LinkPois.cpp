#include "TLX_LinkPois.h"

#include <cstdlib>
#include <stdexcept>

#include "TLX_BitWriter.h"

namespace tlx::mapbuild::lpl {

namespace link_pois {

// Bits in order, least significant first within each value.
struct Bits_t {
  std::vector<bool> v;
  void Put(uint32_t value, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) v.push_back(((value >> i) & 1) != 0);
  }
  uint32_t Get(size_t at, uint32_t n) const {
    uint32_t out = 0;
    for (uint32_t i = 0; i < n && at + i < v.size(); ++i)
      if (v[at + i]) out |= 1u << i;
    return out;
  }
};

Bits_t Attributes(Point_t const& p, uint32_t word) {
  Bits_t a;
  if (p.segment) a.Put(*p.segment, ((word >> 17) & 3) * 2 + 4);
  a.Put(p.odd, 1);
  if (((word >> 19) & 3) == 3) a.Put(p.cls, 2);
  if ((word >> 21) & 1) a.Put(p.nMore, 3);
  static constexpr uint32_t kBits[4] = {8, 12, 16, 22};
  a.Put((1u << p.numberKind) - 1, p.numberKind);  // the prefix's one-bits
  if (p.numberKind != Point_t::kNone) {
    a.Put(0, 1);
    a.Put(p.number, kBits[p.numberKind]);
  }
  if ((word >> 22) & 1) {
    a.Put(p.lbl2 ? 1 : 0, 1);
    if (p.lbl2) a.Put(*p.lbl2, 22);
  }
  a.Put(0, 1);  // no phone number
  if (p.brand) {
    a.Put(1, 1);
    a.Put(*p.brand, p.brandBits);
  }
  return a;
}

Bytes Block(Point_t const& p, uint32_t word) {
  Bits_t const a = Attributes(p, word);
  for (uint8_t form = 0; form < 3; ++form) {
    if (p.lengthForm != 0xFF && form != p.lengthForm) continue;
    uint32_t const spare = form == 0 ? 0 : form == 1 ? 4 : 8;
    uint32_t const flags = (p.segment ? 2u : 0u);
    uint32_t const sp = a.Get(0, spare);
    BitWriter_t d;
    d.Put(p.label, 22);
    d.Put(a.Get(spare, 2), 2);
    for (size_t i = spare + 2; i < a.v.size(); ++i) d.Put(a.v[i] ? 1 : 0, 1);
    uint32_t const size = static_cast<uint32_t>(d.bytes.size());
    uint32_t const code = flags | sp << 2;
    Bytes out;
    if (form == 0) {
      if (size > 31) continue;
      out.push_back(static_cast<uint8_t>(size << 3 | code << 1));
    } else if (form == 1) {
      if (size > 255) continue;
      out.push_back(static_cast<uint8_t>(code << 2 | 1));
      out.push_back(static_cast<uint8_t>(size));
    } else {
      if (size > 4095) continue;
      out.push_back(static_cast<uint8_t>((code & 0x3F) << 2 | 3));
      uint32_t const u = (code >> 6) | size << 4;
      out.push_back(static_cast<uint8_t>(u));
      out.push_back(static_cast<uint8_t>(u >> 8));
    }
    out.insert(out.end(), d.bytes.begin(), d.bytes.end());
    return out;
  }
  throw std::invalid_argument("point block does not fit its length field");
}

// Bits most significant first.
struct MsbWriter_t {
  Bytes bytes;
  uint64_t bits = 0;
  void Put(uint32_t value, uint32_t n) {
    for (uint32_t i = n; i-- > 0; ++bits) {
      if (bits % 8 == 0) bytes.push_back(0);
      if ((value >> i) & 1) bytes.back() = static_cast<uint8_t>(bytes.back() | 0x80u >> (bits % 8));
    }
  }
};

void Delta(MsbWriter_t& w, Huffman_t const& t, int32_t d, int8_t sign) {
  auto const m = static_cast<uint32_t>(std::abs(d));
  if (sign != 0 && d != 0 && (d < 0) != (sign < 0)) throw std::invalid_argument("delta against the fixed sign");
  w.Put(t.Code(m), t.CodeLength(m));
  if (sign == 0 && m != 0) w.Put(d < 0 ? 1 : 0, 1);
}

}  // namespace link_pois

uint8_t GroupSubtype(Group_t const& g) {
  uint32_t const n = g.announced ? *g.announced : static_cast<uint32_t>(std::min<size_t>(g.points.size(), 32));
  return static_cast<uint8_t>(n - 1);
}

Bytes EncodeGroup(Group_t const& g, Huffman_t const& table) {
  if (g.points.empty() || g.points.size() > 256) throw std::invalid_argument("group of 1 to 256 points");
  uint32_t const word = ((g.roadRef + 1u) & 0x1FFFF) | (g.ext ? uint32_t{*g.ext} << 17 : 0);
  Bytes body;
  body.push_back(static_cast<uint8_t>(g.roadRef));
  if (g.wideRef) body.push_back(static_cast<uint8_t>(g.roadRef >> 8));
  if (GroupSubtype(g) == 31) body.push_back(static_cast<uint8_t>(g.points.size() - 1));
  if (g.ext) body.push_back(*g.ext);
  for (Point_t const& p : g.points) {
    Bytes const b = link_pois::Block(p, word);
    body.insert(body.end(), b.begin(), b.end());
  }
  for (Point_t const& p : g.points) body.push_back(p.typeByte);
  if (g.points.size() > 1) {
    link_pois::MsbWriter_t w;
    for (int8_t s : {g.lonSign, g.latSign}) {
      w.Put(s != 0 ? 1 : 0, 1);
      if (s != 0) w.Put(s < 0 ? 1 : 0, 1);
    }
    for (size_t i = 1; i < g.points.size(); ++i) {
      link_pois::Delta(w, table, g.points[i].delta.lon, g.lonSign);
      link_pois::Delta(w, table, g.points[i].delta.lat, g.latSign);
    }
    body.insert(body.end(), w.bytes.begin(), w.bytes.end());
  }
  Bytes out;
  out.push_back(static_cast<uint8_t>(0xE0 | (g.wideRef ? 2 : 0) | (g.ext ? 4 : 0)));
  Bytes const len = EncodeVarSize(static_cast<uint32_t>(body.size()));
  out.insert(out.end(), len.begin(), len.end());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace tlx::mapbuild::lpl
