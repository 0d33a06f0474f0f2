/*
 * Builds binary search-index images in memory, together with sample content to fill them. The work
 * runs in two stages: Layout encodes a product description into tables keyed by their header
 * offset, and Build places those tables behind a header and writes their positions and sizes into
 * it. Field widths are not constant. They follow from the number of maps, labels, localities and
 * spellings, so Layout gathers these counts in a Widths_t before it encodes the records that refer
 * to them. SampleProduct and SampleFiles supply connected records whose cross references rest on
 * list positions, so entries cannot be moved freely.
 */
#include "TLX_SearchIndex.h"

#include <algorithm>
#include <stdexcept>

#include "TLX_MapBuilder.h"
#include "TLX_MapLabels.h"

namespace tlx::mapbuild::mdr {

namespace tlx_search_index {

// What a header field holds, and its bytes.
enum class Kind_t { Table, Group, Labels, Accel, Token, Wide, Short, Bloom };

// A descriptor's place in the header and its shape. The offset doubles as the key under which
// File_t holds the table, and the kind picks the fields Build writes behind position and size.
struct Slot_t {
  uint32_t ofs;
  Kind_t kind;
};

// Every descriptor of the header by its offset; the u32 words (616, 620, 640, 704, 728) are
// written separately.
constexpr Slot_t kSlots[] = {
    {29, Kind_t::Table},   {43, Kind_t::Table},   {57, Kind_t::Table},   {71, Kind_t::Table},   {85, Kind_t::Table},
    {99, Kind_t::Table},   {113, Kind_t::Table},  {127, Kind_t::Table},  {141, Kind_t::Table},  {155, Kind_t::Group},
    {167, Kind_t::Table},  {181, Kind_t::Table},  {195, Kind_t::Table},  {209, Kind_t::Table},  {223, Kind_t::Labels},
    {232, Kind_t::Table},  {246, Kind_t::Accel},  {258, Kind_t::Table},  {272, Kind_t::Table},  {286, Kind_t::Table},
    {300, Kind_t::Table},  {314, Kind_t::Table},  {328, Kind_t::Table},  {342, Kind_t::Table},  {356, Kind_t::Table},
    {370, Kind_t::Table},  {384, Kind_t::Table},  {398, Kind_t::Table},  {412, Kind_t::Table},  {426, Kind_t::Token},
    {448, Kind_t::Token},  {470, Kind_t::Table},  {484, Kind_t::Table},  {498, Kind_t::Table},  {512, Kind_t::Table},
    {526, Kind_t::Table},  {540, Kind_t::Table},  {554, Kind_t::Table},  {568, Kind_t::Wide},   {584, Kind_t::Wide},
    {600, Kind_t::Wide},   {624, Kind_t::Wide},   {644, Kind_t::Wide},   {660, Kind_t::Short},  {668, Kind_t::Bloom},
    {680, Kind_t::Bloom},  {692, Kind_t::Bloom},  {732, Kind_t::Short},  {740, Kind_t::Short},  {748, Kind_t::Wide},
    {764, Kind_t::Short},
};

// Writes little-endian and overwrites what is there, growing the buffer with zeros if the field
// reaches past the end. Bits of the value above the width are dropped silently: 0x1234 in two
// bytes gives 34 12, in one byte just 34.
void Put(Bytes& out, std::size_t at, uint64_t value, unsigned width) {
  if (out.size() < at + width) out.resize(at + width, 0);
  for (unsigned i = 0; i < width; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
// A width of 0 adds nothing. The record writers rely on this for fields whose width comes straight
// from flag bits, which vanish when those bits are 0.
void Append(Bytes& out, uint64_t value, unsigned width) { Put(out, out.size(), value, width); }

// A little-endian bit writer: bits fill each byte from its least significant bit up.
class Bits_t {
 public:
  // Fields run on across byte borders without alignment. Adding 5 in 3 bits and then 1 in 2 bits
  // gives the bits 1, 0, 1, 1, 0 from the bottom up, so the byte is 0x0D.
  void Add(uint64_t value, unsigned bits) {
    for (unsigned i = 0; i < bits; ++i, ++mCount) {
      // A new byte starts exactly when the previous one is full, so back() below has a byte to
      // work on even for the first bit.
      if (mCount % 8 == 0) mBytes.push_back(0);
      if ((value >> i) & 1) mBytes.back() |= static_cast<uint8_t>(1u << (mCount % 8));
    }
  }
  // Pads the record to its size in bits.
  void PadTo(uint64_t bits) {
    while (mCount < bits) Add(0, 1);
  }
  // Counted in bits, not bytes: the finder tables state this number as their size.
  uint64_t Count() const { return mCount; }
  Bytes const& Data() const { return mBytes; }

 private:
  Bytes mBytes;
  uint64_t mCount = 0;
};

// The bits needed to hold values from 0 up to and including v: 0 for 0, 2 for 3, 3 for 4. Use it
// for numbers that count from 1 up to v.
unsigned BitLength(uint64_t v) {
  unsigned n = 0;
  while (v != 0) ++n, v >>= 1;
  return n;
}
// The width of a zero-based index into n items, whose largest value is n - 1: four items need 2
// bits, five need 3. A single item still gets 1 bit, and no items get none.
unsigned OffsetBits(uint32_t n) { return n <= 1 ? n : BitLength(n - 1); }

// Record of fixed size from the fields appended to it.
Table_t Records(std::vector<Bytes> const& records, uint32_t flags) {
  // The longest record sets the common size and shorter ones are filled with zeros at their end.
  // If there are no records, or all are empty, both the record size and the data stay empty, which
  // the caller has to allow for before dividing by the size.
  Table_t t;
  t.flags = flags;
  for (Bytes const& r : records) t.recSize = std::max<uint32_t>(t.recSize, static_cast<uint32_t>(r.size()));
  for (Bytes r : records) {
    r.resize(t.recSize, 0);
    t.data.insert(t.data.end(), r.begin(), r.end());
  }
  return t;
}

// The counts that set the widths of the fields.
struct Widths_t {
  // Map and label are finished byte widths; the other members are counts that the writers turn
  // into widths where they need them. A count still 0 gives a one-byte field, so a count must be
  // set before the first record that depends on it is written.
  unsigned map = 1, label = 3;
  uint32_t cities = 0, cityLocalities = 0, cityLocalityBytes = 0, stateSpellings = 0, countrySpellings = 0;
  uint32_t countryLists = 0, stateLists = 0, countryLocalities = 0, stateLocalities = 0, finders = 0;
  uint32_t addressFormats = 0;
};

// With the flag set, the field holds either a locality number or the number of a base spelling, so
// it must fit the larger range. For 4 localities and 300 spellings it takes 2 bytes with the flag
// and 1 without.
unsigned SpellingRefWidth(uint32_t localities, uint32_t spellings, bool byteFlag) {
  return RnumWidth(byteFlag && spellings > localities ? spellings : localities);
}

// Writes both country and state spellings. The two share the field order, but from bit 3 on the
// same flag bit means different things, so each test has to pick its mask by the kind of record.
Bytes Spelling(Spelling_t const& s, uint32_t f, bool country, Widths_t const& w, Product_t const& p) {
  Bytes r;
  uint32_t const lists = country ? w.countryLists : w.stateLists;
  uint32_t const localities = country ? w.countryLocalities : w.stateLocalities;
  uint32_t const spellings = country ? w.countrySpellings : w.stateSpellings;
  uint32_t const byteBit = country ? 0x80 : 0x40;
  Append(r, s.list, RnumWidth(lists));
  if (f & 0x1) Append(r, s.label, w.label);
  if (f & 0x2) {
    // The base mark travels in the byte that this same flag turns on. Without the flag a record
    // could not show that it is an alias, so the locality is written even if a base is set.
    bool const alias = (f & byteBit) && !s.isBase;
    Append(r, alias ? s.base : s.locality, SpellingRefWidth(localities, spellings, (f & byteBit) != 0));
  }
  if (f & 0x4) Append(r, s.cityFirst, country ? p.countryCitySize : p.stateCitySize);
  // For states bit 3 belongs to the width of the next field instead, which is why this test asks
  // for a country first.
  if (country && (f & 0x8)) Append(r, s.stateFirst, p.countryStateSize);
  // Two bits give a width of 0 to 3 bytes, taken from bits 4 and 5 for countries and bits 3 and 4
  // for states. The sample flags 0x10 and 0x8 both give 1 byte.
  unsigned const accBytes = country ? (f >> 4) & 3 : (f >> 3) & 3;
  Append(r, s.accPos, accBytes);
  if (f & (country ? 0x40u : 0x20u)) Append(r, s.accHeader, 2);
  // Bit 7 marks a base, bit 6 stands for every language and the low six bits hold the language. A
  // language above 63 loses its upper bits here.
  if (f & byteBit) Append(r, (s.isBase ? 0x80u : 0) | (s.everyLanguage ? 0x40u : 0) | (s.language & 0x3Fu), 1);
  if (f & (country ? 0x100u : 0x80u)) Append(r, s.finder, RnumWidth(w.finders));
  if (country && (f & 0x200)) Append(r, s.locality2, RnumWidth(w.countryLocalities));
  // A choice among at most one format needs no field, so the flag alone is not enough. The sample
  // states set the flag with one format and write no byte.
  if (!country && (f & 0x100) && w.addressFormats > 1) Append(r, s.addressFormat, RnumWidth(w.addressFormats));
  unsigned const contentBytes = country ? (f >> 10) & 7 : (f >> 9) & 7;
  Append(r, s.content, contentBytes);
  return r;
}

// Packs the flag into bit 0, low into the k bits above it and high into the rest. With k = 3, flag
// set, low 5 and high 15 this is 1 + 10 + 240 = 0xFB. Low is not masked, so it must be below 2^k
// or it runs into high.
Bytes Combined(Street_t const& s, unsigned bytes, unsigned k) {
  uint64_t v = (s.flag ? 1u : 0u) | (uint64_t{s.low} << 1) | (uint64_t{s.high} << (1 + k));
  Bytes r;
  Append(r, v, bytes);
  return r;
}

// Serves street records and full locality records alike. The layout is the same, but past the
// label flag the two flag words place their bits differently, so `locality` selects the masks and
// shifts.
Bytes Street(Street_t const& s, uint32_t f, Widths_t const& w, bool locality) {
  Bytes r;
  Append(r, s.map, w.map);
  Append(r, s.mapLabel, 3);
  if (f & 0x1) Append(r, s.label, w.label);
  if (f & (locality ? 0x4u : 0x20u)) Append(r, s.byte, 1);
  unsigned const bytes = locality ? (f >> 3) & 7 : (f >> 6) & 7;
  // The split point comes from five flag bits right above the three that give the byte count. The
  // sample street flags (2 << 6) | (3 << 9) thus mean 2 bytes with k = 3.
  unsigned const k = locality ? (f >> 6) & 0x1F : (f >> 9) & 0x1F;
  if (bytes != 0) {
    Bytes const c = Combined(s, bytes, k);
    r.insert(r.end(), c.begin(), c.end());
  }
  return r;
}

// The compact list wins as soon as it has an entry, and the full list is then ignored. The flag
// word is stored unchanged in both cases, so the caller must pass flags that match the form used.
Table_t Localities(std::vector<Street_t> const& full, std::vector<CompactLocality_t> const& compact, uint32_t f,
                   unsigned compactSize, unsigned flagBits, Widths_t const& w) {
  std::vector<Bytes> records;
  if (!compact.empty()) {
    for (CompactLocality_t const& c : compact) {
      Bytes r;
      // The street number sits above the flag bits. Street 3 with flags 2 and two flag bits gives
      // 3 * 4 + 2 = 14, written in three bytes as 0E 00 00. With no flag bits the mask is 0 and
      // the flags are dropped.
      Append(r, (uint64_t{c.street} << flagBits) | (c.flags & ((1u << flagBits) - 1)), compactSize);
      records.push_back(r);
    }
  } else {
    for (Street_t const& s : full) records.push_back(Street(s, f, w, true));
  }
  return Records(records, f);
}

// Encodes one city in the field order of the table, leaving out what the flags turn off. The
// widths must come from finished counts, the locality counts included.
Bytes City(City_t const& c, uint32_t t, Widths_t const& w) {
  Bytes r;
  Append(r, c.map, w.map);
  unsigned const numberBytes = (t & 3) + 1;
  uint64_t number = c.number;
  // The mark takes the top bit of the number field, so the number itself must stay below it. With
  // 2 number bytes, city 6 becomes 0x8006, written 06 80.
  if ((t & 0x200) && c.flagged) number |= uint64_t{1} << (8 * numberBytes - 1);
  Append(r, number, numberBytes);
  Append(r, c.mapLabel, 3);
  if (t & 0x4) Append(r, c.region, 2);
  if (t & 0x8) Append(r, c.label, w.label);
  bool const alias = (t & 0x1000) && !c.isBase;
  if (t & 0x100) {
    // The field holds a city number for an alias and a locality number otherwise, hence the width
    // for the larger of the two counts. The byte-position form below is considered only if this
    // flag is clear.
    Append(r, alias ? c.base : c.locality, RnumWidth(std::max(w.cities, w.cityLocalities)));
  } else if (t & 0x800) {
    Append(r, alias ? c.base : c.localityPos, RnumWidth(w.cityLocalityBytes));
  }
  // The region is numbered among the state spellings if the product has them, and among the
  // country spellings if not; the width follows the list in use.
  if (t & 0x400) Append(r, c.regionSpelling, RnumWidth(w.stateSpellings != 0 ? w.stateSpellings : w.countrySpellings));
  if (t & 0x1000) Append(r, (c.isBase ? 0x80u : 0) | (c.flag6 ? 0x40u : 0) | (c.value & 0x3Fu), 1);
  if ((t & 0x2000) && w.addressFormats > 1) Append(r, c.addressFormat, RnumWidth(w.addressFormats));
  return r;
}

// A feature's label field: 3 or 4 bytes; in the 3-byte form bit 31 is stored as bit 23.
uint64_t LabelField(uint32_t label, unsigned bytes) {
  // In three bytes, bits 23 to 30 are lost and bit 31 moves down: 0x80000123 becomes 0x800123,
  // written 23 01 80. The four-byte form keeps the value as it is.
  if (bytes == 3) return (label & 0x7FFFFFu) | ((label & 0x80000000u) ? 0x800000u : 0);
  return label;
}

uint8_t FeatureByte(bool flag7, bool flag6, uint8_t value) {
  return static_cast<uint8_t>((flag7 ? 0x80 : 0) | (flag6 ? 0x40 : 0) | (value & 0x3F));
}

// Encodes one feature. Flags choose between 3 and 4 bytes separately for the point and for the
// label, so all four combinations can occur.
Bytes Feature(Feature_t const& x, uint32_t f, Widths_t const& w) {
  Bytes r;
  Append(r, x.map, w.map);
  if (f & 0x100) {
    // Point index in the low 12 bits, subdivision in the upper half (stored from bit 12),
    // bit 15 stored as bit 31.
    uint32_t const v = (x.point & 0xFFFu) | ((x.point >> 4) & 0x0FFFF000u) | ((x.point & 0x8000u) << 16);
    // Point 0x00030002 becomes 0x3002, because subdivision 3 moves from bit 16 to bit 12. Bits 12
    // to 14 of the point have no place in this form.
    Append(r, v, 4);
  } else {
    // The short form keeps 8 bits of the point index and puts the subdivision right above them:
    // 0x00030002 becomes 0x000302, written 02 03 00. Bits 8 to 15 of the point are not stored.
    Append(r, (x.point & 0xFFu) | (((x.point >> 16) & 0xFFFFu) << 8), 3);
  }
  unsigned const labelBytes = (f & 0x200) ? 4 : 3;
  // An indirect value of 0 means that there is none, so the feature's own map label is written
  // even when the flag allows indirection.
  if ((f & 0x800) && x.indirect != 0) {
    // The second-highest bit of the field marks the indirection: value 2 in three bytes is
    // 0x400002, written 02 00 40.
    Append(r, x.indirect | (uint64_t{1} << (8 * labelBytes - 2)), labelBytes);
  } else {
    Append(r, LabelField(x.mapLabel, labelBytes), labelBytes);
  }
  // Two flag bits give a width of 2 to 5 bytes, so unlike the two fields at the end this one
  // cannot shrink to nothing.
  if (f & 0x1) Append(r, x.city, ((f >> 2) & 3) + 2);
  if (f & 0x2) Append(r, x.label, w.label);
  if (f & 0x400) Append(r, FeatureByte(x.flag7, x.flag6, x.value), 1);
  Append(r, x.next, (f >> 14) & 7);
  Append(r, x.further, (f >> 17) & 7);
  return r;
}

// The answer is at least 1, even for 0, and at most 8. 255 takes 1 byte and 256 takes 2. The bound
// of 8 also keeps the shift below the 64 bits of the value.
unsigned BytesOf(uint64_t v) {
  unsigned n = 1;
  while (n < 8 && (v >> (8 * n)) != 0) ++n;
  return n;
}

}  // namespace tlx_search_index

// The width fits every number from 0 to `count` itself, which suits references that count from 1.
unsigned RnumWidth(uint64_t count) { return tlx_search_index::BytesOf(count); }

// Records follow each other at a fixed distance in bits, not at byte borders: with 41-bit records
// the second starts at bit 1 of the sixth byte. The fields of a record must not add up to more
// than recBits, since padding can only add bits.
Bytes BitRecords(std::vector<BitFields_t> const& records, unsigned recBits) {
  tlx_search_index::Bits_t bits;
  for (std::size_t i = 0; i < records.size(); ++i) {
    for (auto const& [value, width] : records[i]) bits.Add(value, width);
    // The target is the end of this record counted from the start of the whole stream, because the
    // writer's count is never reset.
    bits.PadTo(uint64_t{recBits} * (i + 1));
  }
  return bits.Data();
}

Bytes AccelEntries(uint16_t header, std::vector<AccelEntry_t> const& entries) {
  using tlx_search_index::Append;
  // The header word gives the entry size in bits 3 to 7 (plus 2), the prefix length in bits 8 to
  // 11 (plus 1) and the number width in bits 1 and 2 (plus 1). Header 0x0108 means 3-byte entries
  // with 2 and 1, so KA with record 2 is 4B 41 02.
  unsigned const size = ((header >> 3) & 0x1F) + 2, prefix = ((header >> 8) & 0xF) + 1, width = ((header >> 1) & 3) + 1;
  Bytes out;
  for (AccelEntry_t const& e : entries) {
    // A prefix shorter than the header asks for is filled with zeros, and a longer one is cut.
    for (unsigned i = 0; i < prefix; ++i) out.push_back(i < e.prefix.size() ? static_cast<uint8_t>(e.prefix[i]) : 0);
    Append(out, e.record, width);
    for (unsigned i = prefix + width; i < size; ++i) out.push_back(0);
  }
  return out;
}

// Sums the plain text form, one zero byte after each name; LabelOffsets follows the coding in use.
// After GERMANY and FRANCE, Label(2) is 8 + 7 = 15. Passing the number of names gives the end of
// the area, and a larger n throws from at().
uint32_t Product_t::Label(std::size_t n) const {
  uint32_t ofs = 0;
  for (std::size_t i = 0; i < n; ++i) ofs += static_cast<uint32_t>(names.at(i).size() + 1);
  return ofs;
}

// Writes the header first and appends strings, survey data and tables behind it. A position is
// taken from the current size just before its bytes are appended, so it counts from the start of
// the image.
Bytes Build(File_t const& file) {
  using namespace tlx_search_index;
  uint32_t const length = file.headerLength;
  Bytes out;
  Put(out, 0, length, 2);
  // The buffer holds just the two length bytes here, so the ten tag bytes land at 2 to 11 and the
  // version follows at 12.
  for (std::size_t i = 0; i < 10; ++i) out.push_back(i < file.tag.size() ? static_cast<uint8_t>(file.tag[i]) : 0);
  Put(out, 12, file.version, 2);
  // The header's own bytes, whatever its length says (at least the common part), then the
  // strings and tables.
  std::size_t const headerBytes = std::max<std::size_t>(14, std::min<std::size_t>(length, 772));
  // The upper limit of 772 is the end of the last descriptor, 764 plus 8 bytes. Data starts no
  // earlier than byte 21, even for a shorter header.
  out.resize(std::max<std::size_t>(headerBytes, 21), 0);
  auto header = [&](uint32_t ofs, uint64_t v, unsigned width) {
    // A field that would reach past the header is left out, so a short header cannot have its data
    // overwritten. With length 668 the word at 664 still fits and the descriptor at 668 does not.
    if (ofs + width <= headerBytes) Put(out, ofs, v, width);
  };
  header(21, file.codePage, 2);
  header(23, file.sortId1, 2);
  header(25, file.sortId2, 2);
  // These come first, so any position or descriptor written later to the same place replaces the
  // given word.
  for (auto const& [ofs, value] : file.words) header(ofs, value, 4);
  if (!file.delims.empty()) {
    header(620, out.size(), 4);
    for (char c : file.delims) out.push_back(static_cast<uint8_t>(c));
    out.push_back(0);
  }
  if (!file.bloomDelims.empty()) {
    header(704, out.size(), 4);
    for (char c : file.bloomDelims) out.push_back(static_cast<uint8_t>(c));
    out.push_back(0);
  }
  if (file.surveys) {
    uint32_t const dir = static_cast<uint32_t>(out.size());
    Append(out, file.surveyLength, 2);
    Bytes body;
    // The data starts behind the 2-byte length and the 80 bytes of descriptors. It is appended
    // below in list order, the same order in which this position advances.
    uint32_t at = dir + 2 + 80;
    for (std::size_t i = 0; i < 5; ++i) {
      Survey_t const& s = file.survey[i];
      bool const placed = i < file.surveyData.size() && !file.surveyData[i].empty();
      // A survey without data keeps the offset it was given, so a descriptor can be written with
      // no bytes behind it.
      Append(body, placed ? at : s.ofs, 4), Append(body, s.count, 4), Append(body, s.recBits, 2), Append(body, s.flags, 4);
      if (placed) at += static_cast<uint32_t>(file.surveyData[i].size());
    }
    // Five descriptors of 14 bytes make 70; zeros fill the rest of the 80 that the start position
    // above already counts on.
    body.resize(80, 0);
    out.insert(out.end(), body.begin(), body.end());
    for (Bytes const& data : file.surveyData) out.insert(out.end(), data.begin(), data.end());
    header(660, dir, 4);
    header(664, 2 + 80, 4);
  }
  // This list, not the order in which tables were added, sets their order in the image. A table
  // stored under an offset that is not listed is not written.
  for (Slot_t const& slot : kSlots) {
    auto const it = file.tables.find(slot.ofs);
    if (it == file.tables.end()) continue;
    Table_t const& t = it->second;
    uint32_t const at = static_cast<uint32_t>(out.size());
    out.insert(out.end(), t.data.begin(), t.data.end());
    // A stated size overrides the length of the data. Bit tables need this because their size
    // counts bits, and 0 means that the byte length is used.
    uint32_t const size = t.size != 0 ? t.size : static_cast<uint32_t>(t.data.size());
    uint32_t const o = slot.ofs;
    header(o, at, 4);
    header(o + 4, size, 4);
    // Each kind fills its descriptor exactly: 14 bytes for Table, 22 for Token, 16 for Wide, 9 for
    // Labels, 12 for Group, Accel and Bloom, and 8 for Short. A wrong width here would spill into
    // the next descriptor or leave part of this one unset.
    switch (slot.kind) {
      case Kind_t::Table:
        header(o + 8, t.recSize, 2), header(o + 10, t.flags, 4);
        break;
      case Kind_t::Token:
        header(o + 8, t.recSize, 2), header(o + 10, t.flags, 4), header(o + 14, t.extra[0], 4), header(o + 18, t.extra[1], 4);
        break;
      case Kind_t::Wide:
        header(o + 8, t.recSize, 4), header(o + 12, t.flags, 4);
        break;
      case Kind_t::Labels:
        header(o + 8, t.extra[0], 1);
        break;
      case Kind_t::Group:
      case Kind_t::Accel:
      case Kind_t::Bloom:
        header(o + 8, t.extra[0], 4);
        break;
      case Kind_t::Short:
        break;
    }
  }
  return out;
}

// Encodes in order of dependency: the label area gives the label width, the locality tables give
// their counts, and cities and spellings need both. The order of the put calls is free, since
// Build sorts out the placement.
File_t Layout(Product_t const& p) {
  using namespace tlx_search_index;
  File_t file;
  file.headerLength = p.headerLength;
  Widths_t w;
  Bytes labels;
  // Coded names need their code table in slot 232 beside them. Without names there is nothing to
  // build a code from, so the plain branch runs and leaves the area empty.
  if (p.labelCoding == 1 && !p.names.empty()) {
    Huffman_t const table = ByteHuffman(p.names);
    for (std::string const& name : p.names) {
      Bytes const coded = EncodeHuffmanLabel(name, table);
      labels.insert(labels.end(), coded.begin(), coded.end());
    }
    Table_t huffman;
    huffman.data = table.Record();
    huffman.recSize = 1;
    file.tables[232] = huffman;
  } else {
    for (std::string const& name : p.names) {
      labels.insert(labels.end(), name.begin(), name.end());
      labels.push_back(0);
    }
  }
  file.delims = p.delims;
  w.map = RnumWidth(p.mapIds.size());
  // Label offsets take 3 bytes while the area is below 0x1000000 bytes. The size is that of the
  // encoded area, so the coding has to be finished first.
  w.label = labels.size() < 0x1000000u ? 3 : 4;
  w.cities = static_cast<uint32_t>(p.cities.size());
  w.stateSpellings = static_cast<uint32_t>(p.stateSpellings.size());
  w.countrySpellings = static_cast<uint32_t>(p.countrySpellings.size());
  w.countryLists = static_cast<uint32_t>(p.countryLists.size());
  w.stateLists = static_cast<uint32_t>(p.stateLists.size());
  w.finders = static_cast<uint32_t>(p.finders.size());
  w.addressFormats = p.addressFormats;

  auto put = [&file](uint32_t ofs, Table_t t) {
    // An empty table gets no entry, so its descriptor stays zero in the header.
    if (!t.data.empty()) file.tables[ofs] = std::move(t);
  };
  // Localities first: their counts size the fields of cities and spellings.
  Table_t const cityLoc = Localities(p.cityLocalities, p.compactCityLocalities, p.cityLocalityFlags, p.compactSize,
                                     ((p.cityLocalityFlags >> 15) & 1) + ((p.cityLocalityFlags >> 16) & 1), w);
  // The two flag bits sit at 16 and 17 for states and countries, one place higher than the 15 and
  // 16 of the city flags.
  Table_t const stateLoc = Localities(p.stateLocalities, p.compactStateLocalities, p.stateLocalityFlags, p.compactSize,
                                      ((p.stateLocalityFlags >> 16) & 1) + ((p.stateLocalityFlags >> 17) & 1), w);
  Table_t const cntryLoc = Localities(p.countryLocalities, p.compactCountryLocalities, p.countryLocalityFlags,
                                      p.compactSize,
                                      ((p.countryLocalityFlags >> 16) & 1) + ((p.countryLocalityFlags >> 17) & 1), w);
  // The count is worked back from the bytes, which covers full and compact forms alike. The test
  // avoids a division by zero for an empty table.
  auto count = [](Table_t const& t) { return t.recSize != 0 ? static_cast<uint32_t>(t.data.size() / t.recSize) : 0; };
  // These can be filled this late because the locality writers read just the map and label widths,
  // which are already set.
  w.cityLocalities = count(cityLoc);
  w.cityLocalityBytes = static_cast<uint32_t>(cityLoc.data.size());
  w.stateLocalities = count(stateLoc);
  w.countryLocalities = count(cntryLoc);

  {
    std::vector<Bytes> maps;
    for (uint32_t id : p.mapIds) {
      Bytes r;
      Append(r, id, 4);
      maps.push_back(r);
    }
    put(29, Records(maps, 0));
  }
  {
    std::vector<Bytes> records;
    for (City_t const& c : p.cities) records.push_back(City(c, p.cityFlags, w));
    put(85, Records(records, p.cityFlags));
  }
  {
    std::vector<Bytes> records;
    for (PostalCode_t const& c : p.postalCodes) {
      Bytes r;
      Append(r, c.map, w.map);
      Append(r, c.number, (p.postalCodeFlags & 3) + 1);
      if (p.postalCodeFlags & 0x4) Append(r, c.label, w.label);
      records.push_back(r);
    }
    put(99, Records(records, p.postalCodeFlags));
  }
  {
    std::vector<Bytes> records;
    for (Street_t const& s : p.streets) records.push_back(Street(s, p.streetFlags, w, false));
    put(113, Records(records, p.streetFlags));
  }
  {
    std::vector<Bytes> records;
    for (FeatureType_t const& t : p.featureTypes) {
      Bytes r;
      Append(r, t.type, 1);
      // The type's one byte is part of the stated record size, so that size must be at least 1.
      // With size 3, type 0x2F and first group 4 become 2F 04 00.
      Append(r, t.firstGroup, p.featureTypeSize - 1);
      records.push_back(r);
    }
    put(141, Records(records, 0));
  }
  {
    // Doubling the count keeps the top bit free for the group's flag. 127 features still fit one
    // byte and 128 need two; with one byte, feature 5 with its flag is 0x85.
    unsigned const numberBytes = BytesOf(uint64_t{p.features.size()} * 2);
    Table_t t;
    for (FeatureGroup_t const& g : p.featureGroups) {
      Append(t.data, g.subtype, 1);
      Append(t.data, g.feature | (g.flag ? uint64_t{1} << (8 * numberBytes - 1) : 0), numberBytes);
    }
    put(155, t);
  }
  {
    std::vector<Bytes> records;
    for (Feature_t const& f : p.features) records.push_back(Feature(f, p.featureFlags, w));
    put(167, Records(records, p.featureFlags));
  }
  {
    std::vector<Bytes> records;
    for (State_t const& s : p.states) {
      Bytes r;
      Append(r, s.map, w.map), Append(r, s.number, 2), Append(r, s.country, 2), Append(r, s.label, w.label);
      records.push_back(r);
    }
    put(195, Records(records, 0));
    records.clear();
    for (Country_t const& c : p.countries) {
      Bytes r;
      Append(r, c.map, w.map), Append(r, c.number, 2), Append(r, c.label, w.label);
      records.push_back(r);
    }
    put(209, Records(records, 0));
  }
  {
    Table_t t;
    t.data = labels;
    t.extra[0] = p.labelCoding;
    put(223, t);
  }
  if (!p.accel.empty()) {
    Table_t area;
    for (AccelTable_t const& t : p.accel) {
      Bytes body;
      Append(body, t.header, 2);
      // The top bit of the header word selects the block form, whose bytes the caller has already
      // encoded. The other form has its entries encoded here from the same header word.
      if (t.header & 0x8000) {
        Append(body, t.second, 2);
        body.insert(body.end(), t.blocks.begin(), t.blocks.end());
      } else {
        Bytes const entries = AccelEntries(t.header, t.entries);
        body.insert(body.end(), entries.begin(), entries.end());
      }
      // The size covers the header word as well as what follows it and stands in front of both, so
      // the body has to be complete before it is measured.
      Bytes const size = EncodeVarSize(static_cast<uint32_t>(body.size()));
      area.data.insert(area.data.end(), size.begin(), size.end());
      area.data.insert(area.data.end(), body.begin(), body.end());
    }
    area.extra[0] = static_cast<uint32_t>(p.accel.size());
    put(246, area);
  }
  put(286, cityLoc);
  put(300, stateLoc);
  put(314, cntryLoc);
  {
    std::vector<Bytes> records;
    for (StateList_t const& s : p.stateLists) {
      Bytes r;
      Append(r, s.map, w.map), Append(r, s.number, 2), Append(r, s.country, 2), Append(r, s.mapLabel, 3);
      records.push_back(r);
    }
    put(328, Records(records, 0));
    records.clear();
    for (CountryList_t const& c : p.countryLists) {
      Bytes r;
      Append(r, c.map, w.map), Append(r, c.number, 2), Append(r, c.mapLabel, 3);
      records.push_back(r);
    }
    put(342, Records(records, 0));
  }
  auto ids = [&put](uint32_t ofs, std::vector<uint32_t> const& values, uint16_t size) {
    Table_t t;
    t.recSize = size;
    for (uint32_t v : values) Append(t.data, v, size);
    put(ofs, t);
  };
  ids(356, p.countryCities, p.countryCitySize);
  ids(370, p.countryStates, p.countryStateSize);
  ids(384, p.stateCities, p.stateCitySize);
  {
    std::vector<Bytes> records;
    for (Spelling_t const& s : p.stateSpellings) records.push_back(Spelling(s, p.stateSpellingFlags, false, w, p));
    put(398, Records(records, p.stateSpellingFlags));
    records.clear();
    for (Spelling_t const& s : p.countrySpellings) records.push_back(Spelling(s, p.countrySpellingFlags, true, w, p));
    put(412, Records(records, p.countrySpellingFlags));
  }
  {
    unsigned const labelBytes = (p.featureFlags & 0x200) ? 4 : 3;
    std::vector<Bytes> records;
    for (FeatureLabel_t const& l : p.featureLabels) {
      Bytes r;
      Append(r, LabelField(l.mapLabel, labelBytes), labelBytes);
      Append(r, FeatureByte(l.flag7, l.flag6, l.value), 1);
      records.push_back(r);
    }
    put(498, Records(records, 0));
  }
  {
    // The finder and block tables: bit records, size and record size in bits.
    unsigned const blockBits = OffsetBits(static_cast<uint32_t>(p.finderBlocks.size()));
    // Three blocks, 3-byte labels and both flags give 2 + 8 + 24 + 1 = 35 bits. Three such finders
    // take 105 bits in 14 bytes, and 105 is the size stated.
    unsigned const recBits = blockBits + 8 + ((p.finderFlags & 1) ? 8 * w.label : 0) + ((p.finderFlags & 2) ? 1 : 0);
    Bits_t bits;
    for (Finder_t const& f : p.finders) {
      bits.Add(f.block, blockBits);
      bits.Add(f.value, 8);
      if (p.finderFlags & 1) bits.Add(f.label, 8 * w.label);
      if (p.finderFlags & 2) bits.Add(f.flag ? 1 : 0, 1);
    }
    if (!p.finders.empty()) {
      Table_t t;
      t.data = bits.Data();
      t.recSize = recBits;
      t.size = static_cast<uint32_t>(bits.Count());
      t.flags = p.finderFlags;
      put(512, t);
    }
    // Map numbers run from 1 up to the count, so the count itself must fit; the block index in a
    // finder starts at 0 and needs just OffsetBits. For the sample this gives 2 + 4 + 3 = 9 bits a
    // block.
    unsigned const mapBits = BitLength(p.mapIds.size());
    unsigned const valueBits = (p.finderBlockFlags & 0x1F) + 1;
    unsigned const regionBits = BitLength((p.finderBlockFlags & 0x20) ? w.countrySpellings : w.stateSpellings);
    Bits_t blocks;
    for (FinderBlock_t const& b : p.finderBlocks) {
      blocks.Add(b.map, mapBits);
      blocks.Add(b.value, valueBits);
      blocks.Add(b.region, regionBits);
    }
    if (!p.finderBlocks.empty()) {
      Table_t t;
      t.data = blocks.Data();
      t.recSize = mapBits + valueBits + regionBits;
      t.size = static_cast<uint32_t>(blocks.Count());
      t.flags = p.finderBlockFlags;
      put(526, t);
    }
    auto finderIds = [&put](uint32_t ofs, std::vector<uint32_t> const& values, uint8_t b) {
      Bits_t v;
      for (uint32_t x : values) v.Add(x, b);
      // Returning early keeps an empty list from leaving a table. Four 5-bit ids take 3 bytes and
      // state a size of 20.
      if (values.empty()) return;
      Table_t t;
      t.data = v.Data();
      t.recSize = b;
      t.size = static_cast<uint32_t>(v.Count());
      put(ofs, t);
    };
    finderIds(540, p.stateFinders, p.stateFinderBits);
    finderIds(554, p.countryFinders, p.countryFinderBits);
  }
  if (p.addressFormats != 0) {
    Table_t t;
    t.recSize = 4;
    // The product carries just the number of formats, so each one becomes four zero bytes.
    t.data.assign(std::size_t{p.addressFormats} * 4, 0);
    put(624, t);
  }
  {
    unsigned const width = RnumWidth(w.countrySpellings);
    std::vector<Bytes> records;
    for (auto const& [first, second] : p.zones) {
      Bytes r;
      if (p.zoneFlags & 1) Append(r, first, width);
      if (p.zoneFlags & 2) Append(r, second, width);
      records.push_back(r);
    }
    Table_t t = Records(records, p.zoneFlags);
    // With neither flag set each zone encodes to nothing and the table would be dropped. One zero
    // byte per zone keeps the number of zones readable from the size.
    if (t.recSize == 0 && !records.empty()) t.recSize = 1, t.data.assign(records.size(), 0);
    put(644, t);
  }
  return file;
}

Bytes Build(Product_t const& product) { return Build(Layout(product)); }

// Follows the same two branches as the label area in Layout, and the two must change together or
// the offsets no longer point at the names. Coded names are encoded again just to learn their
// length.
std::vector<uint32_t> LabelOffsets(Product_t const& p) {
  std::vector<uint32_t> offsets;
  uint32_t at = 0;
  if (p.labelCoding == 1 && !p.names.empty()) {
    Huffman_t const table = ByteHuffman(p.names);
    for (std::string const& name : p.names) {
      offsets.push_back(at);
      at += static_cast<uint32_t>(EncodeHuffmanLabel(name, table).size());
    }
    return offsets;
  }
  for (std::string const& name : p.names) {
    offsets.push_back(at);
    at += static_cast<uint32_t>(name.size() + 1);
  }
  return offsets;
}

}  // namespace tlx::mapbuild::mdr

namespace tlx::mapbuild::mdr {

namespace tlx_search_index {

// Adds a name to the product's label area and gives its offset.
uint32_t Name(Product_t& p, std::string const& text) {
  // Taken before the name is added, so it is the end of the area so far. Equal texts are not
  // merged, and each call adds another copy.
  uint32_t const at = p.Label(p.names.size());
  p.names.push_back(text);
  return at;
}

}  // namespace tlx_search_index

// References between these records are positions counted from 1, so inserting or moving an entry
// means renumbering whatever points at it. Names are added as the records are built, so reordering
// statements also shifts label offsets.
Product_t SampleProduct() {
  using tlx_search_index::Name;
  Product_t p;
  p.mapIds = {1001, 1002, 1003};
  // Countries and states of each map: Germany in maps 1 and 2, France in map 3.
  uint32_t const germany = Name(p, "GERMANY"), france = Name(p, "FRANCE");
  // The two records of Germany share one label offset instead of adding the name twice.
  p.countries = {{1, 1, germany}, {2, 1, germany}, {3, 1, france}};
  uint32_t const bavaria = Name(p, "BAVARIA"), hesse = Name(p, "HESSE"), idf = Name(p, "ILE-DE-FRANCE");
  p.states = {{1, 1, 1, bavaria}, {2, 1, 1, hesse}, {3, 1, 1, idf}};
  // The product-wide lists, alphabetical: France (map 3), Germany (maps 1 and 2).
  p.countryLists = {{3, 1, 0x10}, {1, 1, 0x20}, {2, 1, 0x30}};
  p.stateLists = {{1, 1, 1, 0x40}, {2, 1, 1, 0x50}, {3, 1, 1, 0x60}};
  // Country spellings: two aliases of Germany first (French and German), then the bases.
  p.countrySpellingFlags = 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x80 | 0x100 | 0x200 | 0x400;
  Spelling_t allemagne;
  // Base 4 is the position of Germany's own spelling in the list assembled below.
  allemagne.list = 1, allemagne.label = Name(p, "ALLEMAGNE"), allemagne.isBase = false, allemagne.base = 4;
  allemagne.everyLanguage = false, allemagne.language = 1;
  Spelling_t deutschland = allemagne;
  deutschland.label = Name(p, "DEUTSCHLAND"), deutschland.language = 2;
  Spelling_t fr;
  fr.list = 1, fr.label = france, fr.locality = 1, fr.cityFirst = 1, fr.stateFirst = 1, fr.accPos = 7;
  fr.finder = 2, fr.content = 0x3;
  Spelling_t de;
  de.list = 2, de.label = germany, de.locality = 2, de.cityFirst = 3, de.stateFirst = 2, de.accPos = 9;
  de.finder = 1, de.content = 0x1;
  // A zone last: no first locality, a second one; its list field ends Germany's range.
  Spelling_t europe;
  europe.list = 4, europe.label = Name(p, "EUROPE"), europe.locality2 = 1, europe.content = 0x1;
  // The zones at the end also count on this order: their pairs {4, 5} and {3, 5} mean de with
  // europe and fr with europe.
  p.countrySpellings = {allemagne, deutschland, fr, de, europe};
  // State spellings: Bayern (alias of Bavaria), Bavaria, Hesse, Ile-de-France.
  p.stateSpellingFlags = 0x1 | 0x2 | 0x4 | 0x8 | 0x40 | 0x100 | 0x200;
  Spelling_t bayern;
  bayern.list = 1, bayern.label = Name(p, "BAYERN"), bayern.isBase = false, bayern.base = 2, bayern.language = 2;
  bayern.everyLanguage = false, bayern.addressFormat = 1;
  Spelling_t bav;
  bav.list = 1, bav.label = bavaria, bav.locality = 1, bav.cityFirst = 1, bav.accPos = 1, bav.content = 1;
  bav.addressFormat = 1;
  Spelling_t hes = bav;
  hes.list = 2, hes.label = hesse, hes.locality = 2, hes.cityFirst = 3, hes.accPos = 0;
  Spelling_t ile = bav;
  ile.list = 3, ile.label = idf, ile.locality = 3, ile.cityFirst = 5, ile.accPos = 0, ile.content = 3;
  // Cities refer to these by position: 2 for Bavaria, 3 for Hesse, 4 for Ile-de-France, and 1 for
  // the alias used by MUENCHEN.
  p.stateSpellings = {bayern, bav, hes, ile};
  p.addressFormats = 1;
  // Per country and state: the cities and states that belong to it.
  p.countryCities = {5, 6, 7, 1, 2, 3, 4};
  p.countryStates = {4, 2, 3};
  p.stateCities = {3, 4, 1, 2, 5, 6, 7};
  // Cities, alphabetical; two Neustadts in map 1 and one in map 2 form one locality.
  p.cityFlags = 0x1 | 0x4 | 0x8 | 0x100 | 0x200 | 0x400 | 0x1000;
  auto city = [&p](uint32_t map, uint32_t number, std::string const& name, uint32_t spelling, uint32_t locality) {
    City_t c;
    c.map = map, c.number = number, c.mapLabel = 0x100 + number, c.region = 1, c.label = Name(p, name);
    c.regionSpelling = spelling, c.locality = locality, c.value = static_cast<uint8_t>(number);
    return c;
  };
  p.cities = {city(2, 1, "FRANKFURT", 3, 1), city(2, 2, "KASSEL", 3, 2), city(1, 1, "MUNICH", 2, 3),
              city(1, 5, "NEUSTADT", 2, 4), city(1, 6, "NEUSTADT", 2, 5), city(2, 3, "NEUSTADT", 3, 6),
              city(1, 2, "NUREMBERG", 2, 7), city(3, 1, "PARIS", 4, 8), city(3, 2, "VERSAILLES", 4, 9)};
  // Index 4 is the second NEUSTADT of map 1, city number 6, so the top bit of its number field
  // gets written.
  p.cities[4].flagged = true;
  City_t muenchen = city(1, 1, "MUENCHEN", 1, 0);
  muenchen.isBase = false, muenchen.base = 3, muenchen.flag6 = false;
  // Added last so that the positions of the other cities do not move. Its base 3 is MUNICH, the
  // third city.
  p.cities.push_back(muenchen);
  // Streets: label, one byte and a 2-byte combined field with k = 3.
  p.streetFlags = 0x1 | 0x20 | (2u << 6) | (3u << 9);
  uint32_t n = 0;
  for (auto const& [map, name] : std::vector<std::pair<uint32_t, std::string>>{
           {1, "BAHNHOFSTRASSE"}, {2, "BAHNHOFSTRASSE"}, {1, "HAUPTSTRASSE"}, {2, "HAUPTSTRASSE"},
           {1, "LEOPOLDSTRASSE"}, {1, "MARIENPLATZ"}, {2, "MAINKAI"}, {2, "ZEIL"}, {3, "AVENUE FOCH"},
           {3, "RUE DE RIVOLI"}, {3, "RUE DU BAC"}, {3, "BOULEVARD\x1E" "SAINT-GERMAIN"}, {1, "KOENIGSTR"},
           {2, "KONSTABLERWACHE"}, {3, "QUAI D'ORSAY"}}) {
    Street_t s;
    s.map = map, s.mapLabel = 0x200 + n, s.label = Name(p, name), s.byte = static_cast<uint8_t>(n % 4);
    // The values stay within the combined field: low is below 2^3, and high reaches 14 * 3 = 42,
    // which is 672 after its shift by 4 and needs the second byte.
    s.flag = n % 2 == 1, s.low = n % 8, s.high = n * 3;
    p.streets.push_back(s);
    ++n;
  }
  // City localities in full form (label, byte, a 1-byte combined field with k = 2), state
  // localities compact with both flags, country localities full with their label only.
  p.cityLocalityFlags = 0x1 | 0x4 | (1u << 3) | (2u << 6);
  for (uint32_t i = 0; i < 9; ++i) {
    Street_t s = p.streets[i];
    // One byte is enough: the flag takes 1 bit, low 2 and high 4.
    s.byte = static_cast<uint8_t>(i), s.flag = i % 3 == 0, s.low = i % 4, s.high = i % 16;
    p.cityLocalities.push_back(s);
  }
  p.stateLocalityFlags = 0x1000 | 0x10000 | 0x20000;
  p.compactSize = 3;
  for (uint32_t i = 0; i < 6; ++i) p.compactStateLocalities.push_back({i + 1, static_cast<uint8_t>(i % 4)});
  p.countryLocalityFlags = 0x1;
  for (uint32_t i = 0; i < 4; ++i) {
    Street_t s = p.streets[i];
    s.byte = 0, s.flag = false, s.low = 0, s.high = 0;
    p.countryLocalities.push_back(s);
  }
  // Features: city number, index label, feature byte, indirect labels, a next-feature and a
  // further byte.
  p.featureFlags = 0x1 | 0x2 | 0x400 | 0x800 | (1u << 14) | (1u << 17);
  auto feature = [&p](uint32_t map, uint32_t point, std::string const& name, uint32_t cityNumber) {
    Feature_t f;
    f.map = map, f.point = point, f.mapLabel = 0x300 + point % 256, f.city = cityNumber, f.label = Name(p, name);
    f.flag7 = point % 2 == 0, f.flag6 = true, f.value = static_cast<uint8_t>(point % 64), f.further = point % 200;
    return f;
  };
  p.features = {feature(1, 0x00020001, "ALTE PINAKOTHEK", 3), feature(2, 0x00030002, "BAHNHOF", 1),
                feature(1, 0x00010003, "DEUTSCHES MUSEUM", 3), feature(3, 0x00040004, "EIFFEL TOWER", 8),
                feature(3, 0x00040005, "LOUVRE", 8), feature(2, 0x00050006, "ROEMER", 1),
                feature(3, 0x00060007, "TOUR EIFFEL", 8)};
  p.features[3].mapLabel = 0x80000123;  // a map label offset: bit 31 travels as bit 23
  p.features[6].next = 4;                // the French name leads to the tower's record
  p.features[5].indirect = 2;
  p.featureLabels = {{0x111, true, false, 3}, {0x222, false, true, 5}};
  // Two types (museums, sights); groups sorted by feature number within each type.
  p.featureTypeSize = 3;
  // The second number is the first group of the type, counted from 1. Groups 1 to 3 thus belong to
  // the first type and 4 to 7 to the second, and each of the seven features appears once.
  p.featureTypes = {{0x2C, 1}, {0x2F, 4}};
  p.featureGroups = {{1, 1}, {1, 3}, {2, 5, true}, {4, 2}, {5, 4}, {5, 6}, {6, 7}};
  // Postal codes with a 2-byte number and an index label.
  p.postalCodeFlags = 0x1 | 0x4;
  std::vector<std::pair<uint32_t, std::string>> const codes = {
      {2, "34117"}, {2, "60311"}, {1, "80331"}, {1, "90402"}, {3, "75001"}, {3, "78000"}};
  uint32_t number = 1;
  for (auto const& [map, name] : codes) p.postalCodes.push_back({map, number++, Name(p, name)});
  // Postal-code finders over three blocks.
  p.finderFlags = 0x1 | 0x2;
  p.finderBlockFlags = 0x3;
  p.finderBlocks = {{1, 5, 2}, {2, 9, 3}, {3, 15, 4}};
  p.finders = {{0, 0x80, Name(p, "80"), true}, {1, 0x60, Name(p, "60"), false}, {2, 0x75, Name(p, "75"), true}};
  p.stateFinderBits = 5;
  // 31 is the largest id that fits 5 bits, so it exercises the full width, as 7 does for the 3-bit
  // list below.
  p.stateFinders = {1, 2, 3, 31};
  p.countryFinderBits = 3;
  p.countryFinders = {3, 1, 2, 7, 0};
  // Country zones: (first spelling, second spelling) sorted by the second; the zone
  // Europe (spelling 5) stands for Germany and France.
  p.zoneFlags = 0x3;
  p.zones = {{4, 5}, {3, 5}};
  return p;
}

// The variants start as copies of the first product after its acceleration tables are set, so they
// all carry those tables as well.
std::vector<Bytes> SampleFiles() {
  std::vector<Bytes> files;
  Product_t p = SampleProduct();
  // Acceleration tables over the cities: an entry table, and state blocks.
  p.accel = {{AccelHeader(2, 1), 0,
              {{"FR", 1}, {"KA", 2}, {"MU", 3}, {"NE", 4}, {"NU", 7}, {"PA", 8}, {"VE", 9}}, {}},
             {0x8000, 0, {}, AccelEntries(AccelHeader(2, 1), {{"AB", 0}, {"CD", 2}, {"EF", 1}})}};
  files.push_back(Build(p));
  // 4-byte point ids and labels, compact city localities, no indirect labels.
  Product_t q = p;
  q.featureFlags = 0x2 | 0x100 | 0x200 | (2u << 14);
  q.cityLocalityFlags = 0x800 | 0x8000 | 0x10000;
  // The copied full city localities stay in place but are ignored once this list has entries. The
  // locality count drops from 9 to 3.
  q.compactCityLocalities = {{1, 1}, {2, 2}, {3, 3}};
  // Cuts the header off right after the word at 664. Build leaves out the descriptors from 668 on.
  q.headerLength = 668;
  files.push_back(Build(q));
  // Huffman-coded names with a delimiter string.
  Product_t h = p;
  h.labelCoding = 1;
  h.delims = " -";
  files.push_back(Build(h));
  // A bare layout with the strings and the land-survey sub-header.
  File_t f = Layout(p);
  f.delims = " -,.";
  f.bloomDelims = " -";
  f.surveys = true;
  // The zero offsets are replaced by real positions in Build, because each of the five gets data
  // below. The record size grows from 40 to 44 bits.
  for (uint32_t i = 0; i < 5; ++i) f.survey[i] = {0, 2, static_cast<uint16_t>(40 + i), i};
  for (uint32_t i = 0; i < 5; ++i) {
    // The fields fill 24 + 7 + 2 = 33 bits and the rest of each record is padding, so in four of
    // the five surveys the second record starts inside a byte.
    f.surveyData.push_back(BitRecords({{{0x123456, 24}, {i, 7}, {1, 2}}, {{0xABCDEF, 24}, {2, 7}, {2, 2}}}, 40 + i));
  }
  // The names here are plain, so Layout left this slot empty and nothing is replaced.
  f.tables[232] = Table_t{Bytes(12, 0x11), 4, 0, 0, {0, 0}};
  // The step of 12 is the size of a Bloom descriptor, so this fills the slots at 668, 680 and 692.
  for (uint32_t i = 0; i < 3; ++i) f.tables[668 + 12 * i] = Table_t{Bytes(64, static_cast<uint8_t>(0x31 * i)), 0, 0, 0, {i * 3, 0}};
  files.push_back(Build(f));
  return files;
}

}  // namespace tlx::mapbuild::mdr
