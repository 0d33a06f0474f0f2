// The sign fields of a road link (TLX_RoadSigns.h).
#include "TLX_RoadSigns.h"

#include <stdexcept>

#include "TLX_MapBuilder.h"

namespace tlx::mapbuild::signs {

namespace tlx_road_signs {

void PutLe(Bytes& out, uint64_t v, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

Bytes TextRecord(SignTextRecord_t const& r) {
  Bytes out;
  // Bits 0 to 3 mark the groups that have values and bit 4 the languages: groups 0, 1 and 3 with
  // languages give 0x1B. An empty group writes no bytes, so its clear bit alone shows that it is
  // absent.
  uint8_t flags = r.languages ? 0x10 : 0;
  for (uint32_t g = 0; g < 4; ++g) {
    if (!r.groups[g].empty()) flags |= static_cast<uint8_t>(1u << g);
  }
  out.push_back(flags);
  for (auto const& group : r.groups) {
    for (size_t i = 0; i < group.size(); ++i) {
      uint32_t v = group[i].value & 0x3FFFFF;
      if (group[i].second) v |= 0x400000;
      // Bit 23 closes the group, as no count is written: 0x12A and then 0x55 of the second kind
      // become 2A 01 00 and 55 00 C0.
      if (i + 1 == group.size()) v |= 0x800000;
      PutLe(out, v, 3);
    }
  }
  if (r.languages) {
    for (size_t i = 0; i < r.languages->size(); ++i) {
      // Six bits of each language are kept and 0x40 marks the last, so 1, 2 is written as 01 42.
      // The count is not checked against the number of values.
      out.push_back(static_cast<uint8_t>(((*r.languages)[i] & 0x3F) | (i + 1 == r.languages->size() ? 0x40 : 0)));
    }
  }
  return out;
}

}  // namespace tlx_road_signs

Bytes EncodeSignRecords(SignRecordField_t const& f) {
  using namespace tlx_road_signs;
  // Codes 0 to 3 give widths of 2, 4, 8 and 16 bits, and the header has two bits for each code.
  // Codes 1 and 2 with the high text bits need 4 + 8 + 2 = 14 bits, so k is 2 bytes.
  uint32_t const dw = 2u << f.destCode, sw = 2u << f.signCode, tw = f.textHigh ? 2 : 0;
  uint32_t const k = (dw + sw + tw + 7) / 8;
  Bytes recs;
  for (SignRecord_t const& r : f.records) {
    uint64_t v = (uint64_t{r.destPoint} & ((1u << dw) - 1)) | (uint64_t{r.signPoint} & ((1u << sw) - 1)) << dw;
    if (tw) v |= uint64_t{static_cast<uint32_t>(r.text >> 2) & 3} << (dw + sw);
    PutLe(recs, v, k);
    // The low two bits of the text index sit above the 22-bit link: text 13 puts 1 here and its
    // high part 3 in the packed bytes, where it is written only with textHigh.
    PutLe(recs, (r.signLink & 0x3FFFFF) | uint32_t{r.text & 3u} << 22, 3);
  }
  // The tail joins before the length is taken, so the default length counts it.
  recs.insert(recs.end(), f.tail.begin(), f.tail.end());
  Bytes out;
  out.push_back(static_cast<uint8_t>((f.destCode & 3) | (f.signCode & 3) << 2 | (f.textHigh ? 0x10 : 0) |
                                     (f.explicitLength ? 0x20 : 0)));
  if (f.explicitLength) {
    uint32_t const len = f.lengthOverride ? *f.lengthOverride : static_cast<uint32_t>(recs.size());
    if (len >= (1u << 15)) throw std::invalid_argument("an explicit sign length holds 15 bits");
    if (len < 128) {
      out.push_back(static_cast<uint8_t>(len << 1));
    } else {
      // The set low bit announces a second byte: 300 is written as 59 02.
      out.push_back(static_cast<uint8_t>((len & 0x7F) << 1 | 1));
      out.push_back(static_cast<uint8_t>(len >> 7));
    }
  }
  out.insert(out.end(), recs.begin(), recs.end());
  return out;
}

Bytes EncodeSignTexts(SignTextField_t const& f) {
  using namespace tlx_road_signs;
  uint32_t const kw = 2u << f.keyCode, vw = 2u << f.valueCode;
  uint32_t const e = (kw + vw + 7) / 8;
  Bytes data, table;
  for (SignTextEntry_t const& entry : f.entries) {
    uint64_t const at = data.size();
    // Positions count from the start of the text data, and only the start of an entry has to fit:
    // 8 bits allow up to 255.
    if (vw < 32 && at >= (uint64_t{1} << vw)) throw std::invalid_argument("a text position beyond the value width");
    PutLe(table, (uint64_t{entry.key} & ((uint64_t{1} << kw) - 1)) | at << kw, e);
    for (SignTextRecord_t const& r : entry.records) {
      Bytes const rec = TextRecord(r);
      Bytes const len = EncodeVarSize(static_cast<uint32_t>(rec.size()));
      data.insert(data.end(), len.begin(), len.end());
      data.insert(data.end(), rec.begin(), rec.end());
    }
  }
  Bytes out;
  out.push_back(static_cast<uint8_t>((f.keyCode & 3) | (f.valueCode & 3) << 2 | (f.wideCount ? 0x10 : 0)));
  // Without wideCount just the low byte of the count is written, so 256 entries or more need it.
  PutLe(out, f.entries.size(), f.wideCount ? 2 : 1);
  out.insert(out.end(), table.begin(), table.end());
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

}  // namespace tlx::mapbuild::signs

#include "TLX_RoadNetFile.h"

namespace tlx::mapbuild::signs {

net::Net_t SampleSignNet() {
  net::Net_t n;
  n.netFlags = 0x8000;
  auto link = [](std::optional<Bytes> records, std::optional<Bytes> texts) {
    net::F2Link_t l;
    l.names = {{0x10, false}};
    l.signRecords = std::move(records);
    l.signTexts = std::move(texts);
    return l;
  };
  SignTextField_t t;
  t.keyCode = 2, t.valueCode = 2;
  SignTextRecord_t r0;
  r0.groups[0] = {{0x12A, false}, {0x55, true}};
  r0.groups[1] = {{0x20, false}};
  r0.groups[3] = {{0x30, false}, {0x31, true}};
  SignTextRecord_t r1 = r0;
  r1.languages = std::vector<uint8_t>{1, 2, 3, 1, 2};
  t.entries = {{1, {r0, r1}}, {4, {r1}}};
  SignTextField_t wide = t;
  wide.wideCount = true, wide.keyCode = 3, wide.valueCode = 3;
  // The two codes run in opposite directions, so each width occurs in both fields, and the four
  // passes cover the four pairings of textHigh and explicitLength.
  for (uint8_t dc = 0; dc < 4; ++dc) {
    SignRecordField_t f;
    f.destCode = dc, f.signCode = static_cast<uint8_t>(3 - dc), f.textHigh = dc % 2 == 1;
    f.explicitLength = dc >= 2;
    for (uint16_t d = 0; d < 3; ++d) {
      f.records.push_back({static_cast<uint16_t>(d + 1), static_cast<uint16_t>(d % 2 ? 4 : 1),
                           static_cast<uint8_t>(d % 2), 0});
    }
    // Signs that stand along the first link (offset 0), whose texts they name.
    n.f2.push_back(link(EncodeSignRecords(f), EncodeSignTexts(dc % 2 ? wide : t)));
  }
  n.f2.push_back(link(std::nullopt, EncodeSignTexts(t)));
  n.f2.emplace_back();
  return n;
}

Built_t NetTile(Bytes const& net) {
  Built_t built = Build(FullTile("ROADS", {{0, false, 24, 1}, {1, false, 22, 1}}));
  // Emptied first, so that no bytes of the built sub-file remain behind a shorter replacement.
  built.Truncate(".NET", 0);
  built.Patch(".NET", 0, net);
  return built;
}

}  // namespace tlx::mapbuild::signs
