/*
 * Turns in-memory sort tables into the little-endian bytes of a sort file and supplies sample
 * tables. Build makes each Table_t a self-contained run of bytes, reserves both directories behind
 * the header, then appends the tables and records their absolute positions; positions inside a
 * table count from its own start. Within a table the contraction area has to be finished first,
 * because its length decides the width of the offset field and so the size of the index records.
 * Making an index record can append to the expansion area, so the order of the records fixes the
 * expansion numbers.
 */
#include "TLX_SortFile.h"

#include <algorithm>
#include <stdexcept>

namespace tlx::mapbuild::srt {
namespace {

void Put(Bytes& out, std::size_t at, uint64_t value, unsigned width) {
  if (out.size() < at + width) out.resize(at + width, 0);
  for (unsigned i = 0; i < width; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Header fields are written only where the stored header length holds them whole; a field
// cut by the length keeps the bytes inside it.
void PutHeader(Bytes& out, std::size_t base, unsigned length, unsigned offset, uint64_t value, unsigned width) {
  // Unlike Put, this does not grow out, so the buffer must already reach the end of the header.
  // With length 29, a two-byte field at 27 is written whole and one at 29 not at all.
  for (unsigned i = 0; i < width && offset + i < length; ++i) out[base + offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

unsigned WeightBytes(uint32_t flags) {
  unsigned bits = 0;
  // All five widths count, however many levels the flags declare, and the sum is rounded up to
  // whole bytes: 16+4+4+4+4 bits make 4 bytes, 16+10+6+16+16 make 8.
  for (unsigned w : Widths(flags)) bits += w;
  return (bits + 7) / 8;
}

unsigned OffsetWidth(int64_t length) {
  // An empty contraction area takes no offset field; 255 bytes need a one-byte offset, 256 bytes a
  // two-byte one.
  if (length <= 0) return 0;
  if (length < 256) return 1;
  if (length < 65536) return 2;
  return 3;
}

// One table at position base of the file (its relative positions count from there).
Bytes Table(Table_t const& t) {
  if (t.headerLength < 2) throw std::invalid_argument("sort table header shorter than its length field");
  unsigned const wrec = WeightBytes(t.flags);
  bool const utf8 = ((t.flags >> 10) & 7) == 3;

  // Contraction area: records grouped by the index of their first unit, in the order given.
  std::map<uint32_t, std::vector<Contraction_t const*>> groups;
  std::map<uint32_t, bool> seconds;
  for (auto const& c : t.contractions) {
    if (c.key.size() < 2 || c.key.size() > 9 || c.elements.empty() || c.elements.size() > 8) {
      throw std::invalid_argument("contraction key of 2 to 9 bytes with 1 to 8 elements");
    }
    // The key must reach past its first unit, because the byte at firstUnitBytes is read below to
    // mark the second unit.
    if (c.key.size() <= t.firstUnitBytes) throw std::invalid_argument("contraction key without a second unit");
    // The last byte of the first unit picks the group: with two first-unit bytes, the key 0x81
    // 0x50 a belongs to 0x50. The cast keeps bytes from 0x80 up from becoming huge map keys where
    // char is signed.
    groups[static_cast<uint8_t>(c.key[t.firstUnitBytes - 1])].push_back(&c);
    seconds[static_cast<uint8_t>(c.key[t.firstUnitBytes])] = true;
  }
  Bytes contractions;
  std::map<uint32_t, uint32_t> groupOffset;
  for (auto const& [unit, list] : groups) {
    // The map walks the units in ascending order. With Ch, CH and ch at 4-byte weights each record
    // takes 7 bytes, so the group of C starts at 0 and that of c at 14.
    groupOffset[unit] = static_cast<uint32_t>(contractions.size());
    for (Contraction_t const* c : list) {
      // Bits 0 to 2 hold the element count less 1 and bits 3 to 5 the key length less 2, hence the
      // limits of 8 and 9 above. A three-byte key with one element gives 0x08.
      contractions.push_back(static_cast<uint8_t>((c->elements.size() - 1) | ((c->key.size() - 2) << 3)));
      contractions.insert(contractions.end(), c->key.begin(), c->key.end());
      for (auto const& e : c->elements) {
        Bytes const w = WeightRecord(t.flags, e);
        contractions.insert(contractions.end(), w.begin(), w.end());
      }
    }
  }
  // Padding counts towards the area's length and can widen the offset field: a 19-byte record plus
  // 300 zero bytes makes 319, so offsets take two bytes.
  contractions.resize(contractions.size() + t.contractionPadding, 0);
  auto const contractionLength = static_cast<int64_t>(contractions.size());
  unsigned const width = OffsetWidth(contractionLength);
  unsigned const recordSize = 1 + width + wrec + t.extraIndexRecordBytes;

  Bytes expansions;
  auto record = [&](uint32_t unit, Char_t const* c) {
    Bytes r(recordSize, 0);
    // This return comes before the contraction bits are set, so the first unit of a contraction
    // has to be listed in chars for its record to carry the group offset.
    if (c == nullptr) return r;
    if (c->elements.empty() || c->elements.size() > 8) throw std::invalid_argument("a character has 1 to 8 elements");
    // Bits 4 to 6 hold the element count less 1. The steps below add 0x08 for a possible second
    // unit, 0x04 for a contraction offset and 0x80 for a lead byte.
    uint8_t flags = static_cast<uint8_t>((c->elements.size() - 1) << 4);
    if (c->second || seconds.count(unit)) flags |= 0x08;
    auto const group = groupOffset.find(unit);
    if (group != groupOffset.end()) {
      flags |= 0x04;
      Put(r, 1, group->second, width);
    }
    Element_t weights = c->elements.front();
    // A lead table takes precedence over an expansion: its number replaces the level 0 weight, and
    // the elements show only in the count bits already set.
    if (c->leadTable >= 0) {
      flags |= 0x80;
      weights = {static_cast<uint16_t>(c->leadTable), 0, 0, 0, 0};
    } else if (c->elements.size() > 1) {
      // Expansions are numbered in weight records from 1, not in bytes. If 0xC6 comes first with
      // two elements it gets 1, and 0xE6 after it gets 3.
      auto const first = static_cast<uint16_t>(expansions.size() / wrec + 1);
      for (auto const& e : c->elements) {
        Bytes const w = WeightRecord(t.flags, e);
        expansions.insert(expansions.end(), w.begin(), w.end());
      }
      weights = {first, 0, 0, 0, 0};
    }
    r[0] = flags;
    Bytes const w = WeightRecord(t.flags, weights);
    std::copy(w.begin(), w.end(), r.begin() + 1 + width);
    return r;
  };

  Bytes index;
  for (uint32_t b = 1; b <= 255; ++b) {
    auto const it = t.chars.find(b);
    // The record of byte b lies at (b - 1) * recordSize. In a UTF-8 table byte 255 stays zero
    // here, since code point 255 goes to page 0 of the extended index.
    bool const listed = it != t.chars.end() && !(utf8 && b > 254);
    Bytes const r = record(b, listed ? &it->second : nullptr);
    index.insert(index.end(), r.begin(), r.end());
  }

  // UTF-8: pages of 256 records for code points above 254.
  Bytes extended, pages;
  uint32_t firstPage = 0, lastPage = 0;
  if (utf8) {
    std::vector<uint32_t> used;
    for (auto const& [cp, c] : t.chars) {
      if (cp > 254) used.push_back(cp / 256);
    }
    if (!used.empty()) {
      firstPage = *std::min_element(used.begin(), used.end());
      lastPage = *std::max_element(used.begin(), used.end());
      // Pages without characters are written too, so the entry of page p sits at p - firstPage.
      // Code points 255, 0x101 and 0x3B1 give pages 0 to 3, with page 2 all zero.
      for (uint32_t p = firstPage; p <= lastPage; ++p) {
        Bytes entry(4, 0);
        Put(entry, 0, extended.size(), 4);
        pages.insert(pages.end(), entry.begin(), entry.end());
        for (uint32_t low = 0; low < 256; ++low) {
          uint32_t const cp = p * 256 + low;
          auto const it = t.chars.find(cp);
          // Code points up to 254 on page 0 have their record in the byte index already; making it
          // again would append their expansions twice.
          Bytes const r = record(cp, cp > 254 && it != t.chars.end() ? &it->second : nullptr);
          extended.insert(extended.end(), r.begin(), r.end());
        }
      }
    }
  }

  unsigned const hl = t.headerLength;
  Bytes out(std::max<unsigned>(hl, 2), 0);
  uint32_t const ndxAt = static_cast<uint32_t>(out.size());
  out.insert(out.end(), index.begin(), index.end());
  uint32_t const extAt = static_cast<uint32_t>(out.size());
  out.insert(out.end(), extended.begin(), extended.end());
  uint32_t const pageAt = static_cast<uint32_t>(out.size());
  out.insert(out.end(), pages.begin(), pages.end());
  uint32_t const expAt = static_cast<uint32_t>(out.size());
  out.insert(out.end(), expansions.begin(), expansions.end());
  uint32_t const cntAt = static_cast<uint32_t>(out.size());
  out.insert(out.end(), contractions.begin(), contractions.end());

  // The positions written here count from the start of this table. Bytes 24 to 27, 40 to 43, 72 to
  // 75 and 88 to 91 are not set and stay zero.
  PutHeader(out, 0, hl, 0, hl, 2);
  PutHeader(out, 0, hl, 2, t.id, 2);
  PutHeader(out, 0, hl, 4, t.version, 2);
  PutHeader(out, 0, hl, 6, t.codePage, 2);
  PutHeader(out, 0, hl, 8, t.flags, 4);
  PutHeader(out, 0, hl, 12, ndxAt, 4);
  PutHeader(out, 0, hl, 16, index.size(), 4);
  PutHeader(out, 0, hl, 20, recordSize, 4);
  PutHeader(out, 0, hl, 28, expAt, 4);
  PutHeader(out, 0, hl, 32, expansions.size(), 4);
  PutHeader(out, 0, hl, 36, wrec, 4);
  PutHeader(out, 0, hl, 44, cntAt, 4);
  PutHeader(out, 0, hl, 48, contractions.size(), 4);
  PutHeader(out, 0, hl, 52, firstPage, 4);
  PutHeader(out, 0, hl, 56, lastPage, 4);
  PutHeader(out, 0, hl, 60, pageAt, 4);
  PutHeader(out, 0, hl, 64, pages.size(), 4);
  PutHeader(out, 0, hl, 68, 4, 4);
  PutHeader(out, 0, hl, 76, extAt, 4);
  PutHeader(out, 0, hl, 80, extended.size(), 4);
  PutHeader(out, 0, hl, 84, recordSize, 4);
  return out;
}

Element_t E(uint16_t l0, uint16_t l1 = 0, uint16_t l2 = 0) { return {l0, l1, l2, 0, 0}; }

}  // namespace

std::array<unsigned, 5> Widths(uint32_t flags) {
  // Tested first, so this layout overrides both wide flags.
  if (flags & kWidths16_10_6) return {16, 10, 6, 16, 16};
  unsigned const primary = (flags & kWidePrimary) ? 16 : 8;
  unsigned const other = (flags & kWideSecondary) ? 8 : 4;
  return {primary, other, other, other, other};
}

// Packs the levels from the lowest bit up with no gap between them. At widths 16, 4, 4, 4, 4 the
// element {0x20, 1, 2, 0, 0} becomes the bytes 20 00 21 00: level 1 fills the low half of the
// third byte and level 2 the high half.
Bytes WeightRecord(uint32_t flags, Element_t const& element) {
  auto const widths = Widths(flags);
  Bytes out(WeightBytes(flags), 0);
  unsigned offset = 0;
  for (unsigned level = 0; level < 5; ++level) {
    uint32_t const value = element[level] & ((1u << widths[level]) - 1);
    for (unsigned bit = 0; bit < widths[level]; ++bit) {
      if (value & (1u << bit)) out[(offset + bit) / 8] |= static_cast<uint8_t>(1u << ((offset + bit) % 8));
    }
    offset += widths[level];
  }
  return out;
}

Bytes Build(File_t const& file) {
  unsigned const hl = file.headerLength;
  // The directories start at 37 at the earliest. A header length of 29 leaves bytes 29 to 36 zero.
  std::size_t const dataStart = std::max<unsigned>(hl, 37);
  Bytes out(dataStart, 0);
  std::vector<Bytes> primary, secondary;
  for (auto const& t : file.primary) primary.push_back(Table(t));
  for (auto const& t : file.secondary) secondary.push_back(Table(t));
  std::size_t const primaryDir = out.size();
  out.resize(out.size() + primary.size() * file.primaryRecordSize, 0);
  std::size_t const secondaryDir = out.size();
  // Both directories have their full size before a table is appended, so the positions recorded
  // later are final. With one primary table and default sizes, the directory is at 37 and the
  // table at 53.
  out.resize(out.size() + secondary.size() * file.secondaryRecordSize, 0);

  auto place = [&out](std::vector<Bytes> const& tables, std::size_t dir, uint16_t recordSize, uint32_t mark) {
    for (std::size_t i = 0; i < tables.size(); ++i) {
      auto const at = static_cast<uint32_t>(out.size());
      Bytes table = tables[i];
      // Relative positions stay relative; the directory gives the absolute position.
      out.insert(out.end(), table.begin(), table.end());
      Bytes record(16, 0);
      Put(record, 0, mark + i, 4);
      Put(record, 4, (mark << 1) + i, 4);
      Put(record, 8, at, 4);
      // Entries step by recordSize but have 16 bytes of content: a size of 20 leaves four zero
      // bytes, a smaller size cuts the entry.
      for (unsigned b = 0; b < recordSize && b < 16; ++b) out[dir + i * recordSize + b] = record[b];
    }
  };
  place(primary, primaryDir, file.primaryRecordSize, 0x11110000u);
  place(secondary, secondaryDir, file.secondaryRecordSize, 0x22220000u);

  PutHeader(out, 0, hl, 0, hl, 2);
  // The tag fills bytes 2 to 11; a longer one is cut and a shorter one leaves zeros.
  for (unsigned i = 0; i < 10 && i < file.tag.size(); ++i) PutHeader(out, 0, hl, 2 + i, static_cast<uint8_t>(file.tag[i]), 1);
  PutHeader(out, 0, hl, 12, file.format, 2);
  PutHeader(out, 0, hl, 21, file.primary.size(), 2);
  PutHeader(out, 0, hl, 23, primaryDir, 4);
  PutHeader(out, 0, hl, 27, file.primaryRecordSize, 2);
  PutHeader(out, 0, hl, 29, file.secondary.size(), 2);
  PutHeader(out, 0, hl, 31, secondaryDir, 4);
  PutHeader(out, 0, hl, 35, file.secondaryRecordSize, 2);
  return out;
}

Table_t LatinTable(uint16_t id, uint16_t version) {
  Table_t t;
  t.id = id;
  t.version = version;
  t.flags = kLevels(3) | kWidePrimary;
  // Every byte distinct at level 0 by default, after the letters.
  for (uint32_t b = 1; b <= 255; ++b) t.chars[b] = {{E(static_cast<uint16_t>(0x100 + b), 1, 1)}};
  // Blank, digits and letters replace the defaults 0x101 to 0x1FF, so these assignments must
  // follow the loop above.
  t.chars[' '] = {{E(1, 1, 1)}};
  for (uint32_t d = 0; d < 10; ++d) t.chars['0' + d] = {{E(static_cast<uint16_t>(2 + d), 1, 1)}};
  for (uint32_t l = 0; l < 26; ++l) {
    // Steps of 2 leave a free weight after each letter: c is 0x24 and d is 0x26, so ch can take
    // 0x25.
    auto const w = static_cast<uint16_t>(0x20 + 2 * l);
    t.chars['a' + l] = {{E(w, 1, 1)}};
    t.chars['A' + l] = {{E(w, 1, 2)}};
  }
  uint16_t const e = 0x20 + 2 * ('e' - 'a');
  t.chars[0xE9] = {{E(e, 2, 1)}};  // e acute
  t.chars[0xC9] = {{E(e, 2, 2)}};  // E acute
  t.chars[0xE8] = {{E(e, 3, 1)}};  // e grave
  t.chars['-'] = {{E(0, 5, 1)}};   // ignorable at level 0
  return t;
}

Table_t LatinTableWithExpansionsAndContractions(uint16_t id, uint16_t version) {
  Table_t t = LatinTable(id, version);
  auto const letter = [](char c) { return static_cast<uint16_t>(0x20 + 2 * (c - 'a')); };
  t.chars[0xE6] = {{E(letter('a'), 1, 1), E(letter('e'), 1, 1)}};  // ae ligature
  t.chars[0xC6] = {{E(letter('a'), 1, 2), E(letter('e'), 1, 2)}};
  // ch sorts as a letter of its own between c and d.
  t.contractions.push_back({"ch", {E(static_cast<uint16_t>(letter('c') + 1), 1, 1)}});
  // The three spellings share 0x25 at level 0 and differ at level 2, with 1, 2 and 3.
  t.contractions.push_back({"Ch", {E(static_cast<uint16_t>(letter('c') + 1), 1, 2)}});
  t.contractions.push_back({"CH", {E(static_cast<uint16_t>(letter('c') + 1), 1, 3)}});
  return t;
}

File_t LeadByteFile() {
  Table_t main = LatinTable(8, 1);
  main.codePage = 936;
  main.flags |= kEncodingLeadTables;
  main.chars[0x81].leadTable = 0;
  // Table marks second units only in the table that holds the contraction. This one is in the
  // trail table, so a is marked by hand here.
  main.chars['a'].second = true;
  Table_t trail;
  trail.codePage = 936;
  trail.flags = kLevels(2) | kWidePrimary;
  trail.firstUnitBytes = 2;
  for (uint32_t b = 0x40; b <= 0xFE; ++b) trail.chars[b] = {{E(static_cast<uint16_t>(0x3000 + b), 1, 0)}};
  // The literal is split because a hex escape takes in all hex digits that follow, and a is one.
  // The weight 0x2FFF falls just below the lowest trail weight, 0x3040.
  trail.contractions.push_back({"\x81\x50" "a", {E(0x2FFF, 1, 0)}});
  File_t file;
  file.primary = {main};
  file.secondary = {trail};
  return file;
}

std::vector<Bytes> SampleFiles() {
  std::vector<Bytes> files;
  File_t latin;
  latin.primary = {LatinTable()};
  files.push_back(Build(latin));

  File_t rich;
  rich.primary = {LatinTable(1, 3), LatinTableWithExpansionsAndContractions(1, 5)};
  rich.primary.back().flags |= kBackward(1);
  files.push_back(Build(rich));

  File_t dbcs;
  Table_t sjis = LatinTable(7, 1);
  sjis.codePage = 932;
  sjis.flags |= kEncodingDbcs;
  dbcs.primary = {sjis};
  files.push_back(Build(dbcs));

  files.push_back(Build(LeadByteFile()));

  File_t utf8;
  Table_t u = LatinTable(9, 1);
  u.codePage = 65001;
  u.flags = kEncodingUtf8 | kLevels(3) | kWidePrimary;
  u.chars[0x101] = {{E(0x20, 2, 1)}};  // a macron
  u.chars[0x3B1] = {{E(0x500, 1, 1)}};
  utf8.primary = {u};
  files.push_back(Build(utf8));

  File_t odd;
  odd.headerLength = 29;  // no secondary directory fields
  odd.primaryRecordSize = 20;
  Table_t wide = LatinTable(2, 2);
  // Replaces the Latin flags. Weight records now take 8 bytes, and with the flag byte and a
  // two-byte offset an index record takes 11.
  wide.flags = kLevels(5) | kWidths16_10_6 | kBackward(1);
  wide.headerLength = 60;  // no page fields
  wide.contractionPadding = 300;
  wide.contractions.push_back({"ll", {E(0x40, 1, 1), E(0x40, 1, 1)}});
  odd.primary = {wide, LatinTable(3, 0)};
  odd.primary.back().codePage = 0;
  files.push_back(Build(odd));
  return files;
}

}  // namespace tlx::mapbuild::srt
