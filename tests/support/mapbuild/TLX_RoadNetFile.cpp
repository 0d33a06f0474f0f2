/*
 * Turns a Net_t model into the bytes of a network sub-file, and builds two sample models for it.
 * BuildNetFile appends one section after another to a single growing vector, and once a section is
 * complete it writes that section's start and size into the header at the front. F1Record and
 * F2Record encode one link each, while F1Prefix supplies the bytes that lie below an F1 record.
 * The F2 links must be written before the F2 location table, whose link field takes its width from
 * their section's final length.
 */
#include "TLX_RoadNetFile.h"

#include <cstring>
#include <stdexcept>

#include "TLX_BitWriter.h"
#include "TLX_MapBuilder.h"

namespace tlx::mapbuild::net {

namespace tlx_road_net_file {

void Put(Bytes& out, uint32_t value, uint32_t bytes) {
  for (uint32_t i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void Set(Bytes& out, size_t at, uint32_t value, uint32_t bytes) {
  for (uint32_t i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Pads out until (out.size() + ahead - start) is a multiple of 2^shift.
void AlignRecord(Bytes& out, size_t start, size_t ahead, uint8_t shift) {
  uint64_t const unit = uint64_t{1} << shift;
  while ((out.size() + ahead - start) % unit != 0) out.push_back(0);
}

// Counting stops at the first label that is 0 or 0x3FFFFF, so labels 5, 0, 7 count as one name.
// The result sizes the class and language fields; F1Record still writes every name.
uint32_t NamedCount(std::vector<F1Name_t> const& names) {
  uint32_t n = 0;
  while (n < names.size() && n < 4 && names[n].label != 0 && names[n].label != 0x3FFFFF) ++n;
  return n;
}

// The prefix bytes of an F1 link from the lowest up: languages, name classes, extension,
// name selector.
Bytes F1Prefix(F1Link_t const& l, bool* ext) {
  Bytes p;
  uint32_t const names = NamedCount(l.names);
  *ext = l.flagA || l.classes.has_value() || l.langWidth != 0;
  // A language width forces the extension byte even when no name counts; the byte then announces
  // the width and no language bytes are written.
  if (*ext) {
    if (l.langWidth && names) {
      BitWriter_t w;
      for (uint32_t i = 0; i < names; ++i) w.Put(i < l.langs.size() ? l.langs[i] : 0, l.langWidth);
      p = w.bytes;
    }
    if (l.classes) {
      auto cls = [&](uint32_t i) -> uint8_t { return i < l.classes->size() ? (*l.classes)[i] & 0x0F : 0; };
      // Two 4-bit classes share a byte, the first in the low nibble. Three or four counted names
      // take two bytes, fewer take one, even when none counts. With one name and classes 1, 2, 3,
      // 4 the byte is 0x21.
      if (names >= 3) {
        p.push_back(static_cast<uint8_t>(cls(0) | cls(1) << 4));
        p.push_back(static_cast<uint8_t>(cls(2) | cls(3) << 4));
      } else {
        p.push_back(static_cast<uint8_t>(cls(0) | cls(1) << 4));
      }
    }
    // The extension byte follows the data it describes, so a reader going down from the record
    // meets it first. The width is stored halved in bits 2-3: classes with 4-bit languages give 1
    // | 2 << 2 = 9.
    p.push_back(static_cast<uint8_t>((l.classes ? 1 : 0) | (l.flagA ? 2 : 0) | (l.langWidth / 2) << 2));
  }
  if (l.nameInfo) p.push_back(*l.nameInfo);
  return p;
}

Bytes F1Record(F1Link_t const& l, bool ext) {
  // An empty list of names or levels is refused because its end is marked on the last element, and
  // there would be none to mark.
  if (l.names.empty() || l.names.size() > 4 || l.levels.empty()) throw std::invalid_argument("F1 link shape");
  Bytes r;
  for (size_t i = 0; i < l.names.size(); ++i) {
    // Bit 23 ends the name list and bit 22 says that three bytes of network id follow. A last name
    // with label 0x41 and id 7 becomes 0xC00041, written 41 00 C0 07 00 00.
    uint32_t v = l.names[i].label & 0x3FFFFF;
    if (l.names[i].netId) v |= 0x400000;
    if (i + 1 == l.names.size()) v |= 0x800000;
    Put(r, v, 3);
    if (l.names[i].netId) Put(r, *l.names[i].netId, 3);
  }
  uint8_t flags = 0;
  if (l.wideCounts) flags |= 1;
  if (l.flagC) flags |= 2;
  // This bit is inverted: it is set when the prefix has no name-selector byte.
  if (!l.nameInfo) flags |= 4;
  if (l.flagB) flags |= 8;
  if (l.hasAdr) flags |= 0x10;
  if (l.wideAdr) flags |= 0x20;
  if (l.hasNodes) flags |= 0x40;
  if (ext) flags |= 0x80;
  r.push_back(flags);
  Put(r, l.roadLength, 3);
  // All counts come before the first line reference, and the top bit marks the last count. Levels
  // of two and one references give 02 81, then three references of three bytes.
  for (size_t e = 0; e < l.levels.size(); ++e) {
    uint32_t const count = static_cast<uint32_t>(l.levels[e].size());
    bool const last = e + 1 == l.levels.size();
    if (l.wideCounts) {
      if (count > 0x7FFF) throw std::invalid_argument("a 16-bit level count holds 15 bits");
      Put(r, count | (last ? 0x8000 : 0), 2);
    } else {
      if (count > 0x7F) throw std::invalid_argument("a level count byte holds 7 bits");
      r.push_back(static_cast<uint8_t>(count | (last ? 0x80 : 0)));
    }
  }
  for (auto const& level : l.levels) {
    for (LineRef_t const& ref : level) {
      r.push_back(ref.index);
      Put(r, ref.subdivision, 2);
    }
  }
  r.insert(r.end(), l.tail.begin(), l.tail.end());
  return r;
}

void PutBlock(BitWriter_t& w, Bytes const& block) {
  w.Append(EncodeVarSize(static_cast<uint32_t>(block.size())));
  w.Append(block);
}

Bytes F2Record(F2Link_t const& l) {
  if (l.names.size() > 4) throw std::invalid_argument("an F2 link holds at most 4 names");
  // Any of these fields brings in the second flags byte, announced by bit 5 of the first. Without
  // them the record ends after the address block.
  bool const second = l.classes.has_value() || l.langWidth != 0 || l.moreLink || l.signRecords || l.signTexts ||
                      l.guidanceKind != 0;
  uint32_t r = 0;
  if (!l.names.empty()) r |= 1;
  if (l.address) r |= 2;
  if (l.flagD) r |= 4;
  if (l.flagA) r |= 8;
  if (l.wideAdr) r |= 0x10;
  if (second) r |= 0x20;
  if (l.dirBit) r |= 0x40;
  BitWriter_t w;
  w.Put(r, 8);
  for (size_t i = 0; i < l.names.size(); ++i) {
    uint32_t v = l.names[i].label & 0x3FFFFF;
    if (l.names[i].bit22) v |= 0x400000;
    if (i + 1 == l.names.size()) v |= 0x800000;
    w.Put(v, 24);
  }
  if (l.address) PutBlock(w, *l.address);
  if (!second) return w.bytes;
  // The even language width sits unshifted in bits 1-2. Classes, width 4, a further link and
  // guidance kind 3 give 1 | 4 | 8 | 0xC0 = 0xCD.
  uint32_t s = (l.classes ? 1 : 0) | (l.langWidth & 6) | (l.moreLink ? 8 : 0) | (l.signRecords ? 0x10 : 0) |
               (l.signTexts ? 0x20 : 0) | uint32_t{l.guidanceKind} << 6;
  w.Put(s, 8);
  // An unnamed link still has one class and one language entry.
  size_t const entries = l.names.empty() ? 1 : l.names.size();
  if (l.classes) {
    for (size_t i = 0; i < entries; ++i) w.Put(i < l.classes->size() ? (*l.classes)[i] : 0, 4);
    w.Align();
  }
  if (l.langWidth & 6) {
    for (size_t i = 0; i < entries; ++i) w.Put(i < l.langs.size() ? l.langs[i] : 0, l.langWidth & 6);
    w.Align();
  }
  if (l.moreLink) w.Put(*l.moreLink, 24);
  if (l.signRecords) PutBlock(w, *l.signRecords);
  if (l.signTexts) PutBlock(w, *l.signTexts);
  // Guidance bytes carry no length, and are dropped when the kind is 0.
  if (l.guidanceKind) w.Append(l.guidance);
  return w.bytes;
}

}  // namespace tlx_road_net_file

// Zero is handled apart because __builtin_clz is undefined for it. 3 gives 2 and 5 gives 3.
uint32_t BitLength(uint32_t n) { return n == 0 ? 0 : 32 - static_cast<uint32_t>(__builtin_clz(n)); }

// No record's offset exceeds the whole section's units, so the width holds them all. 100 bytes at
// shift 2 are 25 units, hence 5 bits.
uint32_t F2LinkBits(uint32_t sectionLength, uint8_t shift) {
  uint32_t const units = sectionLength >> shift;
  return units < 2 ? 1 : BitLength(units);
}

NetFile_t BuildNetFile(Net_t const& net) {
  using namespace tlx_road_net_file;
  if (net.headerLength < 14) throw std::invalid_argument("a NET header takes at least 14 bytes");
  NetFile_t result;
  Bytes& out = result.bytes;
  out.assign(net.headerLength, 0);
  Set(out, 0, net.headerLength, 2);
  std::memcpy(out.data() + 2, "TALVEX NET", 10);
  Set(out, 12, 1, 2);
  auto header = [&](size_t at, uint32_t value, uint32_t bytes) {
    // A field that does not fit wholly into the header is left out. The check against headerLength
    // is the one that matters once sections are appended, since the vector then reaches past the
    // header and the write would land in section data.
    if (at + bytes <= out.size() && at + bytes <= net.headerLength) Set(out, at, value, bytes);
  };

  // F1 link section.
  size_t const f1Start = out.size();
  for (F1Link_t const& l : net.f1) {
    bool ext = false;
    Bytes const prefix = F1Prefix(l, &ext);
    // The record, not its prefix, must land on the unit. At the section's start with shift 1 and a
    // 3-byte prefix, one zero is added, the record starts at 4 and its offset is 2.
    AlignRecord(out, f1Start, prefix.size(), net.f1Shift);
    out.insert(out.end(), prefix.begin(), prefix.end());
    if (result.f1Offsets.empty()) result.f1RecordPos0 = static_cast<uint32_t>(out.size());
    result.f1Offsets.push_back(static_cast<uint32_t>((out.size() - f1Start) >> net.f1Shift));
    Bytes const record = F1Record(l, ext);
    out.insert(out.end(), record.begin(), record.end());
  }
  header(21, net.base + static_cast<uint32_t>(f1Start), 4);
  header(25, static_cast<uint32_t>(out.size() - f1Start), 4);
  header(29, net.f1Shift, 1);

  // F2 link-record section.
  size_t const f2Start = out.size();
  for (F2Link_t const& l : net.f2) {
    // The link's geometry record (and split lists) lie directly below its record.
    AlignRecord(out, f2Start, l.geometry.size(), net.f2Shift);
    out.insert(out.end(), l.geometry.begin(), l.geometry.end());
    result.f2Offsets.push_back(static_cast<uint32_t>((out.size() - f2Start) >> net.f2Shift));
    Bytes const record = F2Record(l);
    out.insert(out.end(), record.begin(), record.end());
  }
  // Taken before any table is appended; it counts padding and geometry too, and also sets the link
  // width below.
  uint32_t const f2Len = static_cast<uint32_t>(out.size() - f2Start);
  header(67, net.f2.empty() ? 0 : net.base + static_cast<uint32_t>(f2Start), 4);
  header(71, f2Len, 4);
  header(75, net.f2Shift, 1);

  // Location tables.
  size_t const locStart = out.size();
  for (F1Location_t const& loc : net.f1Locations) {
    BitWriter_t w;
    w.Put(loc.link, 22);
    w.Put(loc.name, 2);
    // The two fields fill 3 bytes; a larger record size adds zeros.
    w.bytes.resize(net.f1LocationRecordSize, 0);
    out.insert(out.end(), w.bytes.begin(), w.bytes.end());
  }
  header(39, net.f1Locations.empty() ? 0 : net.base + static_cast<uint32_t>(locStart), 4);
  header(43, static_cast<uint32_t>(out.size() - locStart), 4);
  header(47, net.f1Locations.empty() ? 0 : net.f1LocationRecordSize, 2);
  header(53, net.adrFormat ? 1 : 0, 1);
  header(54, net.adrFormat ? net.adrFormat - 5u : 0, 1);
  header(55, net.netFlags, 4);
  size_t const bitStart = out.size();
  uint32_t const linkBits = F2LinkBits(f2Len, net.f2Shift);
  // Must equal the bits put per record below. A postal-code count of 1 and a city count of 3 add 1
  // and 2 bits.
  uint32_t const recordBits = 2 + linkBits + BitLength(net.zipCount) + BitLength(net.cityCount);
  {
    // One writer serves the whole table, so records follow each other bit by bit without padding
    // between them, unlike the F1 table.
    BitWriter_t w;
    for (F2Location_t const& loc : net.f2Locations) {
      w.Put(loc.name, 2);
      w.Put(loc.link, linkBits);
      if (uint32_t const b = BitLength(net.zipCount)) w.Put(loc.zip, b);
      if (uint32_t const b = BitLength(net.cityCount)) w.Put(loc.city, b);
    }
    out.insert(out.end(), w.bytes.begin(), w.bytes.end());
  }
  header(76, net.f2Locations.empty() ? 0 : net.base + static_cast<uint32_t>(bitStart), 4);
  header(80, static_cast<uint32_t>(out.size() - bitStart), 4);
  header(84, net.f2Locations.empty() ? 0 : recordBits, 2);

  // Node-block index.
  size_t const blkStart = out.size();
  // Keys are written in the order given, duplicates included, so the caller has to sort them. With
  // the default sizes key 5 becomes 05 00 00 00.
  for (uint32_t key : net.blockKeys) {
    Bytes rec(net.blockRecordSize, 0);
    for (uint32_t i = 0; i < net.blockKeyBytes && i < rec.size(); ++i) rec[i] = static_cast<uint8_t>(key >> (8 * i));
    out.insert(out.end(), rec.begin(), rec.end());
  }
  header(86, net.blockKeys.empty() ? 0 : net.base + static_cast<uint32_t>(blkStart), 4);
  header(90, static_cast<uint32_t>(out.size() - blkStart), 4);
  header(94, net.blockKeys.empty() ? 0 : net.blockRecordSize, 2);
  // The key width is stored less one. This field ends at byte 100, which is why a shorter header
  // loses it.
  header(96, net.blockKeyBytes - 1u, 4);
  return result;
}

}  // namespace tlx::mapbuild::net

namespace tlx::mapbuild::net {

std::vector<Net_t> SampleNets() {
  std::vector<Net_t> nets;
  Net_t f1;
  f1.f1Shift = 1;
  f1.netFlags = 3;
  f1.adrFormat = 6;
  for (uint32_t i = 0; i < 6; ++i) {
    F1Link_t l;
    l.names.clear();
    for (uint32_t n = 0; n <= i % 4; ++n) l.names.push_back({0x40 + n, n == 1 ? std::optional<uint32_t>(7) : std::nullopt});
    if (i % 2) l.nameInfo = 1;
    l.flagA = i == 2;
    if (i % 3 == 0) l.classes = std::vector<uint8_t>{1, 2, 3, 4};
    // Widths run 0, 2, 4, 6, 0, 2. Link 4 has width 0 and no classes, flag or selector, so it is
    // the one written without prefix bytes.
    l.langWidth = static_cast<uint8_t>(2 * (i % 4));
    l.langs = {1, 2, 3, 0};
    l.wideCounts = i == 4;
    l.hasAdr = l.hasNodes = i % 2 == 0;
    l.roadLength = 10 * i;
    l.levels = {{{1, 0}, {1, 1}}, {{1, 2}}};
    l.tail = {0x01, 0x02};
    f1.f1.push_back(l);
    f1.f1Locations.push_back({i, static_cast<uint8_t>(i % 4)});
  }
  nets.push_back(f1);
  Net_t f2;
  f2.netFlags = 0x8000;
  f2.cityCount = 3, f2.zipCount = 1;
  for (uint32_t i = 0; i < 6; ++i) {
    F2Link_t l;
    // Links 0 and 4 get no names, which covers the single language entry of an unnamed link.
    for (uint32_t n = 0; n < i % 4; ++n) l.names.push_back({0x80 + n, n == 0});
    l.dirBit = i % 2;
    if (i % 3 == 1) l.address = Bytes{1, 2, 3};
    if (i % 2) l.classes = std::vector<uint8_t>{5, 6, 7, 8};
    l.langWidth = 4;
    l.langs = {1, 2, 3, 0};
    if (i == 3) l.moreLink = 2;
    if (i == 4) l.signRecords = Bytes{9}, l.signTexts = Bytes{8, 8};
    l.guidanceKind = static_cast<uint8_t>(i % 4);
    l.guidance = {0x55};
    f2.f2.push_back(l);
    // Postal codes stay within 0 to 1 and cities within 0 to 3, matching the counts set above and
    // so their field widths.
    f2.f2Locations.push_back({1, i, i % 2, i % 4});
  }
  f2.blockKeys = {2, 2, 5, 9};
  nets.push_back(f2);
  return nets;
}

}  // namespace tlx::mapbuild::net
