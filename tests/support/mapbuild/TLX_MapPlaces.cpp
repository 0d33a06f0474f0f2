/*
 * Fills a tile's LBL tables with place data: countries, regions and cities, a postal-code finder,
 * Japanese address tables and photos. Each Add function packs its records into local tables, sets
 * record size and flags to match the fields it writes, and then stores the tables in the tile
 * under their numbers. Byte fields go through Put and bit-packed records through BitWriter_t,
 * whose bit order depends on the table. References are mostly 1-based or offset by one, which
 * leaves 0 free for none. SamplePlacesTile builds the labels first, because the other tables refer
 * to their offsets.
 */
#include "TLX_MapPlaces.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <stdexcept>

#include "TLX_MapLabels.h"

namespace tlx::mapbuild {
namespace places {

// Little-endian; bits above width bytes are dropped without an error, so callers mask or pick the
// width beforehand.
void Put(Bytes& out, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Bytes of a reference that counts up to n.
int WidthFor(uint64_t n) { return n <= 0xFF ? 1 : n <= 0xFFFF ? 2 : n <= 0xFFFFFF ? 3 : 4; }

// A bit stream: least significant bit first within each byte (lsb), or most significant first.
class BitWriter_t {
 public:
  explicit BitWriter_t(bool lsb) : mLsb(lsb) {}
  void Put(uint32_t value, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
      // The order covers both the value's bits and their places in the byte. Writing 5 in three
      // bits to an empty writer gives 0x05 with lsb and 0xA0 without.
      uint32_t const bit = mLsb ? (value >> i) & 1 : (value >> (n - 1 - i)) & 1;
      if (mBits % 8 == 0) mBytes.push_back(0);
      if (bit) mBytes.back() |= static_cast<uint8_t>(mLsb ? 1u << (mBits % 8) : 0x80u >> (mBits % 8));
      ++mBits;
    }
  }
  // Moves only the bit count: the unused bits of the last byte are already zero, and the next Put
  // starts a new byte. On a byte boundary nothing changes.
  void Pad() { mBits = (mBits + 7) / 8 * 8; }
  Bytes const& Data() const { return mBytes; }

 private:
  bool mLsb;
  uint64_t mBits = 0;
  Bytes mBytes;
};

// The first 8 bits say whether the count byte and language fields are there; the presence flags of
// the whole section decide on the last three values. With a count byte and presence 7 a record
// takes 73 + 50 = 123 bits, so 16 bytes. Each record has its own writer and therefore starts on a
// byte.
Bytes EncodeCountryInfo(CountryInfo_t const& c, uint8_t presence) {
  BitWriter_t w(true);
  w.Put(c.countByte ? 1 : 0, 8);
  w.Put(c.value4, 4);
  w.Put(c.value22, 22);
  w.Put(c.value3, 3);
  w.Put(c.value16, 16);
  if (c.countByte) {
    w.Put(*c.countByte, 8);
    w.Put(c.language, 8);
    w.Put(c.languageValue, 4);
  }
  if (presence & 1) w.Put(c.value24, 24);
  if (presence & 2) w.Put(c.value16b, 16);
  if (presence & 4) w.Put(c.value10, 10);
  return w.Data();
}

// The 6-bit code of a character of the label alphabet's first row.
uint32_t SixBit(char c) {
  if (c == ' ') return 0;
  if (c >= 'A' && c <= 'Z') return static_cast<uint32_t>(c - 'A' + 1);
  if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0' + 32);
  throw std::invalid_argument("a postal-code suffix takes capitals, digits and spaces");
}

// Bits needed for n, at least 1.
uint32_t BitsFor(uint32_t n) {
  // 0 and 1 need 1 bit, 255 needs 8 and 256 needs 9. The test b < 32 comes first because shifting
  // a 32-bit value by 32 is undefined.
  uint32_t b = 1;
  while (b < 32 && (n >> b) != 0) ++b;
  return b;
}

// A variable-length item size as the finder's extended block stores it.
void PutItemSize(BitWriter_t& w, uint32_t size) {
  // The lowest set bit of the first byte tells the length: bit 0 for one byte, bit 1 for two, bit
  // 2 for three and none of them for four. Size 3 is stored as 07, and size 200 as 22 03 in hex.
  if (size < 0x80) {
    w.Put(size << 1 | 1, 8);
  } else if (size < 0x4000) {
    w.Put((size & 0x3F) << 2 | 2, 8), w.Put(size >> 6, 8);
  } else if (size < (1u << 21)) {
    // The rest goes through a most-significant-first writer, so its bytes are big-endian: size
    // 0x4000 becomes 04 02 00 in hex.
    w.Put((size & 0x1F) << 3 | 4, 8), w.Put(size >> 5, 16);
  } else {
    w.Put((size & 0x1F) << 3, 8), w.Put(size >> 5, 24);
  }
}

}  // namespace places

// The country information has to be packed before the countries, whose records refer to its
// offsets and take their width from its size. The ISO codes likewise come before the cities.
PlaceLayout_t AddPlaceTables(Tile_t& tile, PlaceTables_t const& places) {
  using places::Put;
  bool const lang = places.languages;
  PlaceLayout_t layout;
  LblTable_t countries, regions, cities;
  // The country-information section (record 28): presence flags, records one after another.
  bool const infoRefs = !places.countryInfo.empty() || places.countryInfoSize > 0;
  int infoWidth = 0;
  if (infoRefs) {
    LblTable_t info;
    info.flags = places.countryInfoPresence;
    for (CountryInfo_t const& c : places.countryInfo) {
      layout.countryInfoOffsets.push_back(static_cast<uint32_t>(info.data.size()));
      Bytes const b = places::EncodeCountryInfo(c, places.countryInfoPresence);
      info.data.insert(info.data.end(), b.begin(), b.end());
    }
    // Only lengthens the section: a countryInfoSize below the packed size has no effect.
    if (info.data.size() < places.countryInfoSize) info.data.resize(places.countryInfoSize, 0);
    info.size = static_cast<uint32_t>(info.data.size());
    if (info.size == 0) throw std::invalid_argument("an empty country-information section");
    tile.lblTables[28] = info;
    // References hold offset + 1, so the width must fit size + 1: 254 bytes of information still
    // give one-byte references, 255 bytes give two.
    infoWidth = places::WidthFor(uint64_t{info.size} + 1);
  }
  // Countries: 24-bit label and chain position, then (flag bit 0) a language byte and (flag
  // bit 1) the country-information reference (offset + 1, 0 none).
  countries.recordSize = static_cast<uint16_t>(3 + (lang ? 1 : 0) + infoWidth);
  countries.flags = (lang ? 1u : 0u) | (infoRefs ? 2u : 0u);
  for (Country_t const& c : places.countries) {
    // The label has 22 bits and the chain position takes the two above, so chain 3 adds 0xC00000.
    Put(countries.data, (c.label & 0x3FFFFF) | uint32_t{c.chain & 3u} << 22, 3);
    if (lang) countries.data.push_back(c.language);
    if (infoRefs) {
      // info counts from 1 and 0 means none, so the number of records is itself still valid.
      if (c.info > layout.countryInfoOffsets.size()) throw std::invalid_argument("no such country information");
      Put(countries.data, c.info == 0 ? 0 : layout.countryInfoOffsets[c.info - 1] + 1u, infoWidth);
    }
  }
  // Regions: country number, label bits 0-15, label bits 16-21 with the chain position,
  // then (flag bit 0) a language byte.
  regions.recordSize = static_cast<uint16_t>(lang ? 6 : 5);
  regions.flags = lang ? 1 : 0;
  for (Region_t const& r : places.regions) {
    Put(regions.data, r.country, 2);
    Put(regions.data, r.label & 0xFFFF, 2);
    // Label 0x12345 with chain 2 is stored as 45 23 81 in hex: the third byte joins label bits 16
    // to 21 with the chain.
    regions.data.push_back(static_cast<uint8_t>(((r.label >> 16) & 0x3F) | (r.chain & 3u) << 6));
    if (lang) regions.data.push_back(r.language);
  }
  // Cities: three bytes of label or point, the parent word, then (flag bit 0) the language
  // word with the point index's bits 8-11, the extended-point bit and the chain position.
  // Then (flag bit 1) the region ISO-code reference, its width by the ISO record count.
  bool const isoRefs = !places.isoCodes.empty();
  int const isoWidth = isoRefs ? places::WidthFor(places.isoCodes.size()) : 0;
  if (isoRefs) {
    LblTable_t iso;
    iso.recordSize = places.isoRecordSize;
    for (uint32_t code : places.isoCodes) {
      Put(iso.data, code, 3);
      // Fills each code's three bytes up to the record size with zeros; a size of 3 or less adds
      // nothing.
      iso.data.resize(iso.data.size() + (places.isoRecordSize > 3 ? places.isoRecordSize - 3u : 0u), 0);
    }
    iso.size = static_cast<uint32_t>(iso.data.size());
    tile.lblTables[37] = iso;
    // Only ever raises the header length, so a caller's longer header stays as set.
    if (tile.lblHeaderLength < 542) tile.lblHeaderLength = 542;
  }
  cities.recordSize = static_cast<uint16_t>((lang ? 7 : 5) + isoWidth);
  cities.flags = (lang ? 1u : 0u) | (isoRefs ? 2u : 0u) | (places.pointCities ? 0u : 0x80000000u);
  for (City_t const& c : places.cities) {
    if (c.point) {
      uint32_t const p = *c.point;
      // The city's three bytes leave out bits 8 to 15 of the point. Part of them goes into the
      // language word, so without that word they must be zero.
      if (!lang && (p & 0xFF00u) != 0) throw std::invalid_argument("a point city above item 255 needs the language word");
      // Skips the second byte: point 0x00010002, item 2 of subdivision 1, gives 02 01 00 in hex.
      cities.data.push_back(static_cast<uint8_t>(p));
      cities.data.push_back(static_cast<uint8_t>(p >> 16));
      cities.data.push_back(static_cast<uint8_t>(p >> 24));
    } else {
      Put(cities.data, c.label & 0x3FFFFF, 3);
    }
    // The parent number has 14 bits; the two above tell whether it names a country and whether the
    // first three bytes are a point.
    Put(cities.data, (c.parent & 0x3FFFu) | (c.countryParent ? 0x4000u : 0u) | (c.point ? 0x8000u : 0u), 2);
    if (lang) {
      uint32_t word = (c.language & 0x3Fu) | uint32_t{c.chain & 3u} << 14;
      // Point bits 8 to 11 keep their place and bit 15 moves to bit 13, below the chain. With
      // language 2, chain 1 and a point ending in 0x8302 the word is 0x6302.
      if (c.point) word |= (*c.point & 0x0F00u) | ((*c.point & 0x8000u) ? 0x2000u : 0u);
      Put(cities.data, word, 2);
    }
    if (isoRefs) Put(cities.data, c.iso, isoWidth);
  }
  for (auto const& [number, table] : {std::pair{1, &countries}, std::pair{2, &regions}, std::pair{3, &cities}}) {
    table->size = static_cast<uint32_t>(table->data.size());
    // An empty table is not stored, so a table the tile already holds under that number stays.
    if (!table->data.empty()) tile.lblTables[number] = *table;
  }
  return layout;
}

// Works in two passes. The first counts each number that will be Huffman-coded, the second writes
// the records with the resulting table. A symbol coded in the second pass must have been counted
// in the first, so a new coded field needs a change in both.
std::vector<uint32_t> AddPostalCodeFinder(Tile_t& tile, FinderSection_t const& finder, uint8_t tableNumber) {
  using places::BitWriter_t;
  if (finder.suffixChars > 7 || tableNumber > 7) throw std::invalid_argument("finder flags out of range");
  // Bits 0 to 2 hold the table number, 3 to 5 the suffix length, and extraFlags may set only bits
  // 6 to 13.
  uint32_t const flags = tableNumber | uint32_t{finder.suffixChars} << 3 | (finder.extraFlags & 0x3FC0u);
  // Table 7: the postal codes' labels.
  LblTable_t codes;
  codes.recordSize = 3;
  for (uint32_t label : finder.postalCodes) places::Put(codes.data, label & 0x3FFFFF, 3);
  codes.size = static_cast<uint32_t>(codes.data.size());
  if (!codes.data.empty()) tile.lblTables[7] = codes;
  // Wide enough for the highest index, not the count: two postal codes need 1 bit.
  uint32_t const codeBits = places::BitsFor(finder.postalCodes.empty() ? 0 : uint32_t(finder.postalCodes.size() - 1));
  // The Huffman table over every symbol the records code: entry counts - 1 and deltas.
  std::map<uint32_t, uint64_t> weights{{0, 1}, {1, 1}};
  // Compares an entry with the one before it, so e must be at least 1.
  auto deltas = [](FinderRecord_t const& r, size_t e) {
    return std::pair{r.entries[e].lon - r.entries[e - 1].lon, r.entries[e].lat - r.entries[e - 1].lat};
  };
  for (FinderRecord_t const& r : finder.records) {
    if (r.entries.empty() || r.entries.size() > 256) throw std::invalid_argument("a finder record holds 1 to 256 entries");
    ++weights[uint32_t(r.entries.size() - 1)];
    for (size_t e = 1; e < r.entries.size(); ++e) {
      auto [dl, dt] = deltas(r, e);
      // Only magnitudes are symbols; signs are written as separate bits.
      ++weights[uint32_t(std::abs(dl))], ++weights[uint32_t(std::abs(dt))];
    }
    // Offsets are counted even when flag 0x800 leaves them out; spare symbols only affect the code
    // lengths.
    for (FinderEntry_t const& e : r.entries) ++weights[uint32_t(std::abs(e.offsetLon))], ++weights[uint32_t(std::abs(e.offsetLat))];
  }
  Huffman_t::Options_t options;
  options.symbolBits = 16;
  Huffman_t const table(weights, options);
  auto code = [&table](BitWriter_t& w, uint32_t symbol) { w.Put(table.Code(symbol), table.CodeLength(symbol)); };
  LblTable_t section;
  section.flags = flags;
  std::vector<uint32_t> offsets;
  for (FinderRecord_t const& r : finder.records) {
    // Records vary in length, so callers need these start offsets to find them.
    offsets.push_back(static_cast<uint32_t>(section.data.size()));
    BitWriter_t w(false);
    size_t const n = r.entries.size();
    w.Put(r.flag ? 1 : 0, 1);
    code(w, uint32_t(n - 1));
    // postalCode counts from 1 while the stored index counts from 0, so it must not be 0.
    w.Put(r.postalCode - 1, codeBits);
    for (FinderEntry_t const& e : r.entries) {
      // The suffixes of all entries come first, before any coordinates. Short ones are filled up
      // with spaces and longer ones cut.
      for (uint32_t i = 0; i < finder.suffixChars; ++i) w.Put(places::SixBit(i < e.suffix.size() ? e.suffix[i] : ' '), 6);
    }
    w.Pad();
    // The first entry is stored in full as 24-bit two's complement; later ones follow as
    // differences.
    w.Put(uint32_t(r.entries[0].lon) & 0xFFFFFF, 24);
    w.Put(uint32_t(r.entries[0].lat) & 0xFFFFFF, 24);
    // Sign modes: one sign for the axis when all its deltas agree (and fixed signs are asked).
    bool fixed[2] = {r.fixedSigns, r.fixedSigns};
    bool negative[2] = {false, false};
    for (int axis = 0; axis < 2; ++axis) {
      bool pos = false, neg = false;
      for (size_t e = 1; e < n; ++e) {
        auto const d = axis == 0 ? deltas(r, e).first : deltas(r, e).second;
        pos = pos || d > 0, neg = neg || d < 0;
      }
      // One shared sign is possible only if no two deltas of the axis disagree; zeros agree with
      // both. Longitudes 0, 10, 20 can share plus and latitudes 0, -3, -6 minus, while 0, 5, 2
      // cannot share.
      if (pos && neg) fixed[axis] = false;
      negative[axis] = neg;
      w.Put(fixed[axis] ? 1 : 0, 1);
      if (fixed[axis]) w.Put(negative[axis] ? 1 : 0, 1);
    }
    auto signed_code = [&](BitWriter_t& out, int32_t d, bool perDelta) {
      code(out, uint32_t(std::abs(d)));
      // A zero has no sign bit, and an axis with a fixed sign has stated it already. The condition
      // decides how many bits follow, so it must stay in step with the mode bits above.
      if (perDelta && d != 0) out.Put(d < 0 ? 1 : 0, 1);
    };
    for (size_t e = 1; e < n; ++e) {
      signed_code(w, deltas(r, e).first, !fixed[0]);
      signed_code(w, deltas(r, e).second, !fixed[1]);
    }
    w.Pad();
    if (flags & 0x100) {
      w.Put(r.extended24 & 0xFFFFFF, 24);
      bool const counts = (flags & 0x1000) != 0;
      uint32_t width = 0;
      if (counts) {
        size_t most = 0;
        for (FinderEntry_t const& e : r.entries) most = std::max(most, e.items.size());
        // One width serves the whole record and is set by its largest item count. No padding
        // follows the counts, so the items after them need not start on a byte.
        width = places::BitsFor(uint32_t(most));
        w.Put(width, (flags & 0x2000) ? 8 : 4);
      }
      for (FinderEntry_t const& e : r.entries) {
        if (counts) {
          w.Put(uint32_t(e.items.size()), width);
        } else if (e.items.size() != 1) {
          throw std::invalid_argument("without item counts every entry holds one item");
        }
        for (size_t i = 0; i < e.items.size(); ++i) {
          // A copy, because the values put in front below must not change the caller's finder.
          Bytes payload = e.items[i];
          if (i == 0) {
            // The first item starts with the entry's values and offsets.
            BitWriter_t v(false);
            if (flags & 0x200) v.Put(e.valueA & 0x3FFFFF, 22);
            if (flags & 0x400) v.Put(e.valueB & 0x3FFFFF, 22);
            if (flags & 0x800) signed_code(v, e.offsetLon, true), signed_code(v, e.offsetLat, true);
            // The values have their own writer and so fill whole bytes before the item's own data.
            // The size written next includes them. An entry without items writes no values at all.
            payload.insert(payload.begin(), v.Data().begin(), v.Data().end());
          }
          places::PutItemSize(w, uint32_t(payload.size()));
          for (uint8_t b : payload) w.Put(b, 8);
        }
      }
    }
    section.data.insert(section.data.end(), w.Data().begin(), w.Data().end());
  }
  section.size = static_cast<uint32_t>(section.data.size());
  tile.lblTables[23] = section;
  Bytes const record = table.Record();
  // Appended, so tables added to the tile earlier keep their places.
  tile.huffmanTables.insert(tile.huffmanTables.end(), record.begin(), record.end());
  if (tile.rgnHeaderLength < 125) tile.rgnHeaderLength = 125;
  return offsets;
}

namespace places {

// Flags bit 0 no label A, bit 1 no label B; parents: bits 3-5 the key offset width;
// housing areas: bits 2-3 no coordinates.
uint32_t JpnFlags(JpnLayout_t const& l, bool housing) {
  // A set bit means that a field is absent: a parent layout with both labels and a one-byte key
  // offset gives 0x08, a housing layout with labels but no coordinates gives 12.
  uint32_t f = (l.labelA ? 0u : 1u) | (l.labelB ? 0u : 2u) | l.extraFlags;
  return housing ? f | (l.coordinates ? 0u : 12u) : f | uint32_t{l.keyOffsetBytes & 7u} << 3;
}

// One parent table and the sort-key area of its blocks.
void JpnParents(std::vector<JpnParent_t> const& parents, JpnLayout_t const& layout, size_t children, LblTable_t* table,
                LblTable_t* keys) {
  // One field holds either the first child or the number of the parent whose children are shared,
  // so its width must fit both counts.
  int const n = WidthFor(std::max(parents.size(), children));
  table->recordSize = static_cast<uint16_t>((layout.labelA ? 3 : 0) + (layout.labelB ? 3 : 0) + n + layout.keyOffsetBytes);
  table->flags = JpnFlags(layout, false);
  for (size_t i = 0; i < parents.size(); ++i) {
    JpnParent_t const& p = parents[i];
    if (layout.labelA) Put(table->data, (p.labelA & 0x3FFFFF) | (p.sharesWith ? 0x800000u : 0u), 3);
    if (layout.labelB) Put(table->data, p.labelB & 0x3FFFFF, 3);
    Put(table->data, p.sharesWith ? p.sharesWith : p.firstChild, n);
    if (layout.keyOffsetBytes == 0) continue;
    // The offset is taken before this parent's keys are added. A parent without keys still gets
    // one, which equals the start of the next block.
    Put(table->data, keys->data.size(), layout.keyOffsetBytes);
    if (p.sortKeys.empty()) continue;
    // The range of the parent: up to the next parent that has children of its own.
    uint32_t last = static_cast<uint32_t>(children);
    // Parents that share have no range of their own and are skipped. This relies on the parents
    // being listed in the order of their children; if none follows, the range runs to the last
    // child.
    for (size_t j = i + 1; j < parents.size(); ++j) {
      if (!parents[j].sharesWith) {
        last = parents[j].firstChild - 1;
        break;
      }
    }
    BitWriter_t w(true);
    // Keys count within the range. With first child 1 and the next parent starting at 3, last is
    // 2, each key takes BitsFor(1) = 1 bit, and the keys {1, 0} fill one byte, 0x01.
    uint32_t const bits = BitsFor(last - p.firstChild);
    for (uint32_t v : p.sortKeys) w.Put(v, bits);
    keys->data.insert(keys->data.end(), w.Data().begin(), w.Data().end());
  }
  table->size = static_cast<uint32_t>(table->data.size());
  keys->size = static_cast<uint32_t>(keys->data.size());
}

}  // namespace places

void AddJapaneseTables(Tile_t& tile, JapanTables_t const& tables) {
  using places::Put;
  LblTable_t prefectures, cities, areas, cityKeys, areaKeys;
  // Each parent table yields the key table of the level below it: prefectures fill the city keys,
  // cities the housing-area keys.
  places::JpnParents(tables.prefectures, tables.prefectureLayout, tables.cities.size(), &prefectures, &cityKeys);
  places::JpnParents(tables.cities, tables.cityLayout, tables.areas.size(), &cities, &areaKeys);
  JpnLayout_t const& l = tables.areaLayout;
  areas.recordSize = static_cast<uint16_t>((l.labelA ? 3 : 0) + (l.labelB ? 3 : 0) + (l.coordinates ? 6 : 0));
  areas.flags = places::JpnFlags(l, true);
  for (JpnHousingArea_t const& a : tables.areas) {
    if (l.labelA) Put(areas.data, a.labelA & 0x3FFFFF, 3);
    if (l.labelB) Put(areas.data, a.labelB & 0x3FFFFF, 3);
    if (l.coordinates) Put(areas.data, a.coord1, 3), Put(areas.data, a.coord2, 3);
  }
  areas.size = static_cast<uint32_t>(areas.data.size());
  for (auto const& [number, table] : {std::pair{16, &prefectures}, std::pair{17, &cities}, std::pair{18, &areas},
                                      std::pair{24, &cityKeys}, std::pair{25, &areaKeys}}) {
    if (!table->data.empty()) tile.lblTables[number] = *table;
  }
}

void AddPhotoTable(Tile_t& tile, std::vector<Photo_t> const& photos) {
  using places::Put;
  // One photo with a second block gives that field to every record, since all records share one
  // size.
  bool const second = std::any_of(photos.begin(), photos.end(), [](Photo_t const& p) { return p.second.has_value(); });
  bool const related = std::any_of(photos.begin(), photos.end(), [](Photo_t const& p) { return p.related.has_value(); });
  LblTable_t table;
  table.flags = (second ? 1u : 0u) | (related ? 2u : 0u);
  table.recordSize = static_cast<uint16_t>(4 + (second ? 4 : 0) + (related ? 4 : 0));
  for (Photo_t const& p : photos) {
    // Takes the offset before the data is added, so it points at this photo's own first byte.
    Put(table.data, table.extraData.size(), 4);
    table.extraData.insert(table.extraData.end(), p.first.begin(), p.first.end());
    if (second) {
      Put(table.data, table.extraData.size(), 4);
      // Without a second block nothing is added, and the offset just written equals the next
      // block's start.
      if (p.second) table.extraData.insert(table.extraData.end(), p.second->begin(), p.second->end());
    }
    // All ones stand for no related photo, as 0 is a possible value.
    if (related) Put(table.data, p.related.value_or(0xFFFFFFFFu), 4);
  }
  // Covers the records only; the picture bytes stay in extraData.
  table.size = static_cast<uint32_t>(table.data.size());
  tile.lblTables[27] = table;
}

}  // namespace tlx::mapbuild

namespace tlx::mapbuild {

PlacesSample_t SamplePlacesTile() {
  PlacesSample_t s{FullTile("PLACES", {{0, false, 24, 1}}), {}};
  Subdivision_t sub;
  sub.points = {{0x2C, 1, 0, 0, 0}, {0x2D, 0x400000, 1, 1, 0}};
  s.tile.subdivisions = {sub};
  s.tile.lblTables[5] = {3, 0, 0, {1, 0, 0}};
  LabelSection_t labels(9);
  std::vector<uint32_t> l;
  // The tables below pick labels by position, such as l[3] for CITY and l[6] for AB1, so a label
  // inserted in the middle would shift them.
  for (char const* t : {"LAND", "PAYS", "REGION", "CITY", "VILLE", "TOWN", "AB1", "CD2", "OSAKA", "OS", "SAKAI", "IKEDA",
                        "AOI", "A", "BUN", "B"})
    l.push_back(labels.Add(t));
  s.tile.labelData = labels.Data();
  PlaceTables_t p;
  p.languages = true;
  p.countries = {{l[0], 1, 1, 1}, {l[1], 3, 2, 2}};
  p.regions = {{1, l[2], 0, 1}};
  City_t a, b, pt;
  a.label = l[3], a.parent = 1, a.chain = 1, a.language = 1, a.iso = 1;
  b.label = l[4], b.parent = 1, b.chain = 3, b.language = 2;
  // Item 2 of subdivision 1, placed directly under country 1: the parent word becomes 0xC001.
  pt.point = (1u << 16) | 2, pt.parent = 1, pt.countryParent = true;
  p.cities = {a, b, pt};
  CountryInfo_t info;
  // A count byte of 0 still counts as present, so the language fields are written too.
  info.countByte = 0, info.language = 2, info.value22 = 0x12345;
  p.countryInfo = {info, CountryInfo_t{}};
  p.countryInfoPresence = 7;
  p.isoCodes = {0x414243};
  AddPlaceTables(s.tile, p);
  FinderSection_t f;
  f.suffixChars = 2;
  // Turns on the extended block with valueA, the offsets and item counts. 0x2000 stays off, so the
  // count width takes 4 bits.
  f.extraFlags = 0x100 | 0x200 | 0x800 | 0x1000;
  f.postalCodes = {l[6], l[7]};
  FinderRecord_t r;
  r.postalCode = 2;
  for (int i = 0; i < 3; ++i) {
    FinderEntry_t e;
    e.suffix = std::string(1, char('A' + i)) + "1";
    // Steps of 10 and -3 keep one sign on each axis.
    e.lon = 10 * i, e.lat = -3 * i;
    e.items = {Bytes{1, 2, 3}};
    e.valueA = uint32_t(i), e.offsetLon = i;
    r.entries.push_back(e);
  }
  f.records = {r, r};
  // The second record keeps a single entry and thus has no deltas.
  f.records[1].entries.resize(1);
  s.finderRecords = AddPostalCodeFinder(s.tile, f, 0);
  JapanTables_t j;
  j.prefectureLayout.keyOffsetBytes = 1;
  j.cityLayout.keyOffsetBytes = 1;
  // The second prefecture has no children of its own and shares those of the first, so the first
  // one's range reaches both cities.
  j.prefectures = {{l[8], l[9], 1, 0, {1, 0}}, {l[8], l[9], 0, 1, {}}};
  j.cities = {{l[10], l[10], 1, 0, {1, 0}}, {l[11], l[11], 3, 0, {}}};
  j.areas = {{l[12], l[13], 1, 2}, {l[14], l[15], 3, 4}, {l[12], l[13], 5, 6}};
  AddJapaneseTables(s.tile, j);
  return s;
}

}  // namespace tlx::mapbuild
