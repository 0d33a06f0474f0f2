#include "TLX_SearchIndex.h"

#include <algorithm>
#include <stdexcept>

namespace tlx::mapbuild::mdr {

namespace tlx_search_index {

// What a header field holds, and its bytes.
enum class Kind_t { Table, Group, Labels, Accel, Token, Wide, Short, Bloom };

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

void Put(Bytes& out, std::size_t at, uint64_t value, unsigned width) {
  if (out.size() < at + width) out.resize(at + width, 0);
  for (unsigned i = 0; i < width; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
void Append(Bytes& out, uint64_t value, unsigned width) { Put(out, out.size(), value, width); }

// A little-endian bit writer: bits fill each byte from its least significant bit up.
class Bits_t {
 public:
  void Add(uint64_t value, unsigned bits) {
    for (unsigned i = 0; i < bits; ++i, ++mCount) {
      if (mCount % 8 == 0) mBytes.push_back(0);
      if ((value >> i) & 1) mBytes.back() |= static_cast<uint8_t>(1u << (mCount % 8));
    }
  }
  // Pads the record to its size in bits.
  void PadTo(uint64_t bits) {
    while (mCount < bits) Add(0, 1);
  }
  uint64_t Count() const { return mCount; }
  Bytes const& Data() const { return mBytes; }

 private:
  Bytes mBytes;
  uint64_t mCount = 0;
};

unsigned BitLength(uint64_t v) {
  unsigned n = 0;
  while (v != 0) ++n, v >>= 1;
  return n;
}
unsigned OffsetBits(uint32_t n) { return n <= 1 ? n : BitLength(n - 1); }

// Record of fixed size from the fields appended to it.
Table_t Records(std::vector<Bytes> const& records, uint32_t flags) {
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
  unsigned map = 1, label = 3;
  uint32_t cities = 0, cityLocalities = 0, cityLocalityBytes = 0, stateSpellings = 0, countrySpellings = 0;
  uint32_t countryLists = 0, stateLists = 0, countryLocalities = 0, stateLocalities = 0, finders = 0;
  uint32_t addressFormats = 0;
};

unsigned SpellingRefWidth(uint32_t localities, uint32_t spellings, bool byteFlag) {
  return RnumWidth(byteFlag && spellings > localities ? spellings : localities);
}

Bytes Spelling(Spelling_t const& s, uint32_t f, bool country, Widths_t const& w, Product_t const& p) {
  Bytes r;
  uint32_t const lists = country ? w.countryLists : w.stateLists;
  uint32_t const localities = country ? w.countryLocalities : w.stateLocalities;
  uint32_t const spellings = country ? w.countrySpellings : w.stateSpellings;
  uint32_t const byteBit = country ? 0x80 : 0x40;
  Append(r, s.list, RnumWidth(lists));
  if (f & 0x1) Append(r, s.label, w.label);
  if (f & 0x2) {
    bool const alias = (f & byteBit) && !s.isBase;
    Append(r, alias ? s.base : s.locality, SpellingRefWidth(localities, spellings, (f & byteBit) != 0));
  }
  if (f & 0x4) Append(r, s.cityFirst, country ? p.countryCitySize : p.stateCitySize);
  if (country && (f & 0x8)) Append(r, s.stateFirst, p.countryStateSize);
  unsigned const accBytes = country ? (f >> 4) & 3 : (f >> 3) & 3;
  Append(r, s.accPos, accBytes);
  if (f & (country ? 0x40u : 0x20u)) Append(r, s.accHeader, 2);
  if (f & byteBit) Append(r, (s.isBase ? 0x80u : 0) | (s.everyLanguage ? 0x40u : 0) | (s.language & 0x3Fu), 1);
  if (f & (country ? 0x100u : 0x80u)) Append(r, s.finder, RnumWidth(w.finders));
  if (country && (f & 0x200)) Append(r, s.locality2, RnumWidth(w.countryLocalities));
  if (!country && (f & 0x100) && w.addressFormats > 1) Append(r, s.addressFormat, RnumWidth(w.addressFormats));
  unsigned const contentBytes = country ? (f >> 10) & 7 : (f >> 9) & 7;
  Append(r, s.content, contentBytes);
  return r;
}

Bytes Combined(Street_t const& s, unsigned bytes, unsigned k) {
  uint64_t v = (s.flag ? 1u : 0u) | (uint64_t{s.low} << 1) | (uint64_t{s.high} << (1 + k));
  Bytes r;
  Append(r, v, bytes);
  return r;
}

Bytes Street(Street_t const& s, uint32_t f, Widths_t const& w, bool locality) {
  Bytes r;
  Append(r, s.map, w.map);
  Append(r, s.mapLabel, 3);
  if (f & 0x1) Append(r, s.label, w.label);
  if (f & (locality ? 0x4u : 0x20u)) Append(r, s.byte, 1);
  unsigned const bytes = locality ? (f >> 3) & 7 : (f >> 6) & 7;
  unsigned const k = locality ? (f >> 6) & 0x1F : (f >> 9) & 0x1F;
  if (bytes != 0) {
    Bytes const c = Combined(s, bytes, k);
    r.insert(r.end(), c.begin(), c.end());
  }
  return r;
}

Table_t Localities(std::vector<Street_t> const& full, std::vector<CompactLocality_t> const& compact, uint32_t f,
                   unsigned compactSize, unsigned flagBits, Widths_t const& w) {
  std::vector<Bytes> records;
  if (!compact.empty()) {
    for (CompactLocality_t const& c : compact) {
      Bytes r;
      Append(r, (uint64_t{c.street} << flagBits) | (c.flags & ((1u << flagBits) - 1)), compactSize);
      records.push_back(r);
    }
  } else {
    for (Street_t const& s : full) records.push_back(Street(s, f, w, true));
  }
  return Records(records, f);
}

Bytes City(City_t const& c, uint32_t t, Widths_t const& w) {
  Bytes r;
  Append(r, c.map, w.map);
  unsigned const numberBytes = (t & 3) + 1;
  uint64_t number = c.number;
  if ((t & 0x200) && c.flagged) number |= uint64_t{1} << (8 * numberBytes - 1);
  Append(r, number, numberBytes);
  Append(r, c.mapLabel, 3);
  if (t & 0x4) Append(r, c.region, 2);
  if (t & 0x8) Append(r, c.label, w.label);
  bool const alias = (t & 0x1000) && !c.isBase;
  if (t & 0x100) {
    Append(r, alias ? c.base : c.locality, RnumWidth(std::max(w.cities, w.cityLocalities)));
  } else if (t & 0x800) {
    Append(r, alias ? c.base : c.localityPos, RnumWidth(w.cityLocalityBytes));
  }
  if (t & 0x400) Append(r, c.regionSpelling, RnumWidth(w.stateSpellings != 0 ? w.stateSpellings : w.countrySpellings));
  if (t & 0x1000) Append(r, (c.isBase ? 0x80u : 0) | (c.flag6 ? 0x40u : 0) | (c.value & 0x3Fu), 1);
  if ((t & 0x2000) && w.addressFormats > 1) Append(r, c.addressFormat, RnumWidth(w.addressFormats));
  return r;
}

// A feature's label field: 3 or 4 bytes; in the 3-byte form bit 31 is stored as bit 23.
uint64_t LabelField(uint32_t label, unsigned bytes) {
  if (bytes == 3) return (label & 0x7FFFFFu) | ((label & 0x80000000u) ? 0x800000u : 0);
  return label;
}

uint8_t FeatureByte(bool flag7, bool flag6, uint8_t value) {
  return static_cast<uint8_t>((flag7 ? 0x80 : 0) | (flag6 ? 0x40 : 0) | (value & 0x3F));
}

Bytes Feature(Feature_t const& x, uint32_t f, Widths_t const& w) {
  Bytes r;
  Append(r, x.map, w.map);
  if (f & 0x100) {
    // Point index in the low 12 bits, subdivision in the upper half (stored from bit 12),
    // bit 15 stored as bit 31.
    uint32_t const v = (x.point & 0xFFFu) | ((x.point >> 4) & 0x0FFFF000u) | ((x.point & 0x8000u) << 16);
    Append(r, v, 4);
  } else {
    Append(r, (x.point & 0xFFu) | (((x.point >> 16) & 0xFFFFu) << 8), 3);
  }
  unsigned const labelBytes = (f & 0x200) ? 4 : 3;
  if ((f & 0x800) && x.indirect != 0) {
    Append(r, x.indirect | (uint64_t{1} << (8 * labelBytes - 2)), labelBytes);
  } else {
    Append(r, LabelField(x.mapLabel, labelBytes), labelBytes);
  }
  if (f & 0x1) Append(r, x.city, ((f >> 2) & 3) + 2);
  if (f & 0x2) Append(r, x.label, w.label);
  if (f & 0x400) Append(r, FeatureByte(x.flag7, x.flag6, x.value), 1);
  Append(r, x.next, (f >> 14) & 7);
  Append(r, x.further, (f >> 17) & 7);
  return r;
}

unsigned BytesOf(uint64_t v) {
  unsigned n = 1;
  while (n < 8 && (v >> (8 * n)) != 0) ++n;
  return n;
}

}  // namespace tlx_search_index

unsigned RnumWidth(uint64_t count) { return tlx_search_index::BytesOf(count); }

uint32_t Product_t::Label(std::size_t n) const {
  uint32_t ofs = 0;
  for (std::size_t i = 0; i < n; ++i) ofs += static_cast<uint32_t>(names.at(i).size() + 1);
  return ofs;
}

Bytes Build(File_t const& file) {
  using namespace tlx_search_index;
  uint32_t const length = file.headerLength;
  Bytes out;
  Put(out, 0, length, 2);
  for (std::size_t i = 0; i < 10; ++i) out.push_back(i < file.tag.size() ? static_cast<uint8_t>(file.tag[i]) : 0);
  Put(out, 12, file.version, 2);
  // The header's own bytes, whatever its length says (at least the common part), then the
  // strings and tables.
  std::size_t const headerBytes = std::max<std::size_t>(14, std::min<std::size_t>(length, 772));
  out.resize(std::max<std::size_t>(headerBytes, 21), 0);
  auto header = [&](uint32_t ofs, uint64_t v, unsigned width) {
    if (ofs + width <= headerBytes) Put(out, ofs, v, width);
  };
  header(21, file.codePage, 2);
  header(23, file.sortId1, 2);
  header(25, file.sortId2, 2);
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
    for (Survey_t const& s : file.survey) {
      Append(body, s.ofs, 4), Append(body, s.count, 4), Append(body, s.recBits, 2), Append(body, s.flags, 4);
    }
    body.resize(80, 0);
    out.insert(out.end(), body.begin(), body.end());
    header(660, dir, 4);
    header(664, 2 + 80, 4);
  }
  for (Slot_t const& slot : kSlots) {
    auto const it = file.tables.find(slot.ofs);
    if (it == file.tables.end()) continue;
    Table_t const& t = it->second;
    uint32_t const at = static_cast<uint32_t>(out.size());
    out.insert(out.end(), t.data.begin(), t.data.end());
    uint32_t const size = t.size != 0 ? t.size : static_cast<uint32_t>(t.data.size());
    uint32_t const o = slot.ofs;
    header(o, at, 4);
    header(o + 4, size, 4);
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

File_t Layout(Product_t const& p) {
  using namespace tlx_search_index;
  File_t file;
  file.headerLength = p.headerLength;
  Widths_t w;
  Bytes labels;
  for (std::string const& name : p.names) {
    labels.insert(labels.end(), name.begin(), name.end());
    labels.push_back(0);
  }
  w.map = RnumWidth(p.mapIds.size());
  w.label = labels.size() < 0x1000000u ? 3 : 4;
  w.cities = static_cast<uint32_t>(p.cities.size());
  w.stateSpellings = static_cast<uint32_t>(p.stateSpellings.size());
  w.countrySpellings = static_cast<uint32_t>(p.countrySpellings.size());
  w.countryLists = static_cast<uint32_t>(p.countryLists.size());
  w.stateLists = static_cast<uint32_t>(p.stateLists.size());
  w.finders = static_cast<uint32_t>(p.finders.size());
  w.addressFormats = p.addressFormats;

  auto put = [&file](uint32_t ofs, Table_t t) {
    if (!t.data.empty()) file.tables[ofs] = std::move(t);
  };
  // Localities first: their counts size the fields of cities and spellings.
  Table_t const cityLoc = Localities(p.cityLocalities, p.compactCityLocalities, p.cityLocalityFlags, p.compactSize,
                                     ((p.cityLocalityFlags >> 15) & 1) + ((p.cityLocalityFlags >> 16) & 1), w);
  Table_t const stateLoc = Localities(p.stateLocalities, p.compactStateLocalities, p.stateLocalityFlags, p.compactSize,
                                      ((p.stateLocalityFlags >> 16) & 1) + ((p.stateLocalityFlags >> 17) & 1), w);
  Table_t const cntryLoc = Localities(p.countryLocalities, p.compactCountryLocalities, p.countryLocalityFlags,
                                      p.compactSize,
                                      ((p.countryLocalityFlags >> 16) & 1) + ((p.countryLocalityFlags >> 17) & 1), w);
  auto count = [](Table_t const& t) { return t.recSize != 0 ? static_cast<uint32_t>(t.data.size() / t.recSize) : 0; };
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
      Append(r, t.firstGroup, p.featureTypeSize - 1);
      records.push_back(r);
    }
    put(141, Records(records, 0));
  }
  {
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
    put(223, t);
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
    if (t.recSize == 0 && !records.empty()) t.recSize = 1, t.data.assign(records.size(), 0);
    put(644, t);
  }
  return file;
}

Bytes Build(Product_t const& product) { return Build(Layout(product)); }

}  // namespace tlx::mapbuild::mdr
