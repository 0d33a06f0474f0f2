/*
 * Encodes a Family_t model into the bytes of one file and generates such models from a seed.
 * BuildFamily lays out the label texts first, because their offsets and bit width go into the info
 * records, then writes the point, road and area infos and keeps their offsets per country in
 * CountryLayout_t. The location section, the map table and the country table are built from those
 * offsets, and the header from the section sizes. Context_t carries the text offsets and shared
 * widths to the record writers. MakeFamily fills a model from one seeded generator, SampleFamilies
 * builds three variants of it, and ReadHexFile reads bytes from a hex text file.
 */
#include "TLX_TrfFamily.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <tuple>

#include "TLX_BitWriter.h"

namespace tlx::mapbuild::trf {

namespace tlx_trf_family {

constexpr uint32_t kNoStart = 0xFFFFFFFFu;

// Smallest number of bits that holds v, but at least 1, so 0 still takes a bit: 1 gives 1, 255
// gives 8, 256 gives 9. The n < 32 test also keeps the shift inside the width of the type.
uint32_t BitsFor(uint32_t v) {
  uint32_t n = 1;
  while (n < 32 && (v >> n) != 0) ++n;
  return n;
}

uint32_t BytesFor(uint32_t v) { return v < 0x100u ? 1 : v < 0x10000u ? 2 : v < 0x1000000u ? 3 : 4; }

// Aligns first, so a byte-wise value can follow a bit field directly; the callers depend on this
// after writing flags or boxes.
void PutLe(BitWriter_t& w, uint64_t v, unsigned bytes) {
  w.Align();
  for (unsigned i = 0; i < bytes; ++i) w.Put((v >> (8 * i)) & 0xFFu, 8);
}

// Overwrites bytes in place, lowest first; b must already reach at + bytes.
void PutAt(FamilyBytes& b, std::size_t at, uint64_t v, unsigned bytes) {
  for (unsigned i = 0; i < bytes; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Holds the model by reference, so the model has to outlive it. textAt[i] is the offset of text i
// in the label section, and mapCount includes the extra row for map id 0 when there is one.
struct Context_t {
  Family_t const& f;
  std::vector<uint32_t> textAt;
  uint32_t labelBits = 1;
  uint32_t mapCount = 0;
};

// Writes the 2-bit code, then per entry a language of 2 * code bits (none for code 0), the text
// offset and a bit that is 1 on the last entry. That bit is the list's sole end mark, so a present
// label needs at least one entry.
void PutLabels(BitWriter_t& w, Context_t const& x, FamilyLabels_t const& l, bool align) {
  w.Put(l.code, 2);
  for (std::size_t i = 0; i < l.entries.size(); ++i) {
    if (l.code != 0) w.Put(l.entries[i].lang, 2u * l.code);
    w.Put(x.textAt[l.entries[i].text], x.labelBits);
    w.Put(i + 1 == l.entries.size() ? 1 : 0, 1);
  }
  // Labels inside a larger bit run, such as the road extension, pass false so that the next field
  // follows without a gap.
  if (align) w.Align();
}

FamilyBytes PointInfo(Context_t const& x, FamilyCountry_t const& c, FamilyPoint_t const& p) {
  Family_t const& f = x.f;
  BitWriter_t w;
  // A negative reference means absent. Bits 0 to 5 must match the blocks written below, in both
  // condition and meaning, while bits 6 and 7 are passed through from the model.
  uint32_t const flags = (p.highFlags & 0xC0u) | (p.labels.present ? 1u : 0u) | (p.maps.empty() ? 0u : 2u) |
                         (p.area >= 0 ? 4u : 0u) | (p.road >= 0 ? 8u : 0u) | (p.pos >= 0 ? 16u : 0u) |
                         (p.neg >= 0 ? 32u : 0u);
  w.Put(flags, 8);
  // The width comes from the number of areas in the country, not from the value, so it is the same
  // for all points of that country.
  if (p.area >= 0) PutLe(w, static_cast<uint32_t>(p.area), BytesFor(static_cast<uint32_t>(c.areas.size())));
  if (p.road >= 0) PutLe(w, static_cast<uint32_t>(p.road), BytesFor(static_cast<uint32_t>(c.roads.size())));
  uint32_t const points = static_cast<uint32_t>(c.points.size());
  if (p.pos >= 0) PutLe(w, static_cast<uint32_t>(p.pos), BytesFor(points));
  if (p.neg >= 0) PutLe(w, static_cast<uint32_t>(p.neg), BytesFor(points));
  if (p.labels.present) PutLabels(w, x, p.labels, true);
  if (!p.maps.empty()) {
    uint32_t const indexBits = p.explicitIndex ? BitsFor(x.mapCount) : 0;
    // The 2 counts the last-entry bit and the direction bit. With 10 link bits, 4-bit asegs, 8-bit
    // boxes and no index this is 2 + 10 + 8 + 32 = 52 bits, which rounds up to 7 bytes before
    // padding.
    uint32_t const fields = 2 + indexBits + f.linkIdBits + 2u * f.asegBits + 4u * f.boxBits;
    uint32_t const size = (fields + 7) / 8 + p.padding;
    // Bit 0 tells whether entries carry a map index, bits 1-5 hold asegBits - 1, bits 6-10 hold
    // boxBits - 1, bits 11-14 get the size code below, and bit 15 comes from the model.
    uint32_t word = (p.explicitIndex ? 1u : 0u) | uint32_t{f.asegBits - 1u} << 1 | uint32_t{f.boxBits - 1u} << 6 |
                    (p.flag15 & 0x8000u);
    bool extra = false;
    bool const explicitCoding = (f.flags & 2u) != 0;
    // With flag bit 1 set, code 15 is reserved for "an extra byte follows": size 15 is code 14,
    // and size 16 is code 15 plus an extra byte of 0. With the bit clear, size 16 is code 15 with
    // no extra byte.
    if (size <= (explicitCoding ? 15u : 16u)) {
      word |= (size - 1) << 11;
    } else {
      word |= 15u << 11;
      extra = true;
    }
    PutLe(w, word, 2);
    if (extra) PutLe(w, size - 16, 1);
    for (std::size_t i = 0; i < p.maps.size(); ++i) {
      FamilyMapInfo_t const& m = p.maps[i];
      std::size_t const start = w.bytes.size();
      w.Put(i + 1 == p.maps.size() ? 1 : 0, 1);
      // When the map table starts with the row for map id 0, the model's indices move up by one to
      // match the rows.
      if (p.explicitIndex) w.Put(m.map + (f.zeroMapFirst ? 1u : 0u), indexBits);
      w.Put(m.direction, 1);
      w.Put(m.link, f.linkIdBits);
      w.Put(m.startAseg, f.asegBits);
      w.Put(m.endAseg, f.asegBits);
      for (uint32_t b : m.box) w.Put(b, f.boxBits);
      // The entry is then filled with zeros up to size, which takes in the padding, so that all
      // entries of this point have the length announced in the word.
      w.Align();
      while (w.bytes.size() < start + size) PutLe(w, 0, 1);
    }
  }
  return w.bytes;
}

FamilyBytes RoadInfo(Context_t const& x, FamilyCountry_t const& c, FamilyRoad_t const& r) {
  Family_t const& f = x.f;
  BitWriter_t w;
  uint32_t const flags = (r.main.present ? 1u : 0u) | (r.second.present ? 2u : 0u) | (r.third.present ? 4u : 0u) |
                         (r.pos >= 0 ? 8u : 0u) | (r.neg >= 0 ? 16u : 0u) | (r.loc >= 0 ? 32u : 0u) |
                         (r.ext ? 64u : 0u) | (r.ex2 ? 128u : 0u);
  w.Put(flags, 8);
  // With flag bit 0 clear, the three references below are stored 2 higher than the index: road 0
  // is written as 2. The parent in the extension block takes no such shift.
  uint32_t const bias = (f.flags & 1u) ? 0 : 2;
  uint32_t const roads = static_cast<uint32_t>(c.roads.size());
  if (r.pos >= 0) PutLe(w, static_cast<uint32_t>(r.pos) + bias, BytesFor(roads));
  if (r.neg >= 0) PutLe(w, static_cast<uint32_t>(r.neg) + bias, BytesFor(roads));
  if (r.loc >= 0) PutLe(w, static_cast<uint32_t>(r.loc) + bias, BytesFor(static_cast<uint32_t>(c.points.size())));
  if (r.main.present) PutLabels(w, x, r.main, true);
  if (r.second.present) PutLabels(w, x, r.second, true);
  if (r.third.present) PutLabels(w, x, r.third, true);
  // The extension is one continuous bit run, aligned just once at its end. The ex2 flags live
  // inside it, so a road that sets ex2 must set ext as well; their width is taken from bits 2-6 of
  // the family flags.
  if (r.ext) {
    uint32_t const ext = (r.parent >= 0 ? 1u : 0u) | (r.fourth.present ? 2u : 0u) | (r.fifth.present ? 4u : 0u);
    w.Put(ext, 3);
    if (r.parent >= 0) w.Put(static_cast<uint32_t>(r.parent), BitsFor(roads - 1));
    if (r.fourth.present) PutLabels(w, x, r.fourth, false);
    if (r.fifth.present) PutLabels(w, x, r.fifth, false);
    if (r.ex2) w.Put(r.ex2Flags, (f.flags >> 2) & 0x1Fu);
    w.Align();
  }
  return w.bytes;
}

FamilyBytes AreaInfo(Context_t const& x, FamilyCountry_t const& c, FamilyArea_t const& a) {
  BitWriter_t w;
  w.Put((a.labels.present ? 1u : 0u) | (a.parent >= 0 ? 2u : 0u), 8);
  for (uint32_t v : a.corner) w.Put(v, c.coordBits);
  w.Align();
  if (a.labels.present) PutLabels(w, x, a.labels, true);
  if (a.parent >= 0) {
    // The parent is an index, so the bits for the highest one, count - 1, are enough: 5 areas need
    // BitsFor(4) = 3 bits.
    w.Put(static_cast<uint32_t>(a.parent), BitsFor(static_cast<uint32_t>(c.areas.size()) - 1));
    w.Align();
  }
  return w.bytes;
}

// The info offsets are absolute within the info table. The file stores them relative to the
// country's table start, which lets a width of fewer bytes do.
struct CountryLayout_t {
  std::vector<uint32_t> pointInfo, roadInfo, areaInfo;  // offsets within the info table
  uint32_t pointTable = 0, roadTable = 0, areaTable = 0;
  uint32_t pointWidth = 1, roadWidth = 1, areaWidth = 1;
  uint32_t pointAt = 0, roadAt = 0, areaAt = 0;  // within the location section
};

// Bytes needed for the largest offset relative to table. The subtraction is unsigned, so table
// must not lie above any of the offsets; an empty list gives 1.
uint32_t WidthOver(std::vector<uint32_t> const& offsets, uint32_t table) {
  uint32_t widest = 0;
  for (uint32_t o : offsets) widest = std::max(widest, o - table);
  return BytesFor(widest);
}

}  // namespace tlx_trf_family

namespace ttf = tlx_trf_family;

FamilyBytes BuildFamily(Family_t const& f) {
  ttf::Context_t x{f, {}, 1, static_cast<uint32_t>(f.mapIds.size()) + (f.zeroMapFirst ? 1u : 0u)};
  FamilyBytes labels;
  for (auto const& t : f.texts) {
    // Records the start of each text before its bytes are added. Texts end with a zero byte, and a
    // second string follows directly, reached through the same offset.
    x.textAt.push_back(static_cast<uint32_t>(labels.size()));
    labels.insert(labels.end(), t.first.begin(), t.first.end());
    labels.push_back(0);
    if (t.two) {
      labels.insert(labels.end(), t.second.begin(), t.second.end());
      labels.push_back(0);
    }
  }
  // Has to be known before the first info record is written, as label entries store text offsets
  // in this many bits.
  x.labelBits = ttf::BitsFor(static_cast<uint32_t>(labels.size()));

  // Location infos ordered by the map whose range holds them (-1: map id 0), then country and
  // index; then each country's road infos, then each country's area infos.
  std::vector<ttf::CountryLayout_t> lay(f.countries.size());
  std::vector<std::tuple<int64_t, std::size_t, std::size_t>> order;
  for (std::size_t c = 0; c < f.countries.size(); ++c) {
    auto const& points = f.countries[c].points;
    lay[c].pointInfo.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      // A point with several maps is placed by the first one alone; the explicit index in its
      // entries names the others.
      order.emplace_back(points[i].maps.empty() ? -1 : int64_t{points[i].maps.front().map}, c, i);
    }
  }
  // Sorting by map first makes the infos of one map contiguous, so a start offset per map is
  // enough to describe its range.
  std::stable_sort(order.begin(), order.end());
  FamilyBytes info;
  std::vector<uint32_t> mapStart(f.mapIds.size(), ttf::kNoStart);
  // If records exist for maps 0 and 3 only, the first record for map 3 also becomes the start of
  // maps 2 and 1. Their ranges are then empty, since each ends where the next begins.
  for (auto const& [home, c, i] : order) {
    // This record starts its map's range and those of the empty maps before it.
    for (int64_t k = home; k >= 0 && mapStart[static_cast<std::size_t>(k)] == ttf::kNoStart; --k) {
      mapStart[static_cast<std::size_t>(k)] = static_cast<uint32_t>(info.size());
    }
    // Stored under the point's own index, although the records are written in map order; the
    // location section needs them by index.
    lay[c].pointInfo[i] = static_cast<uint32_t>(info.size());
    FamilyBytes const r = ttf::PointInfo(x, f.countries[c], f.countries[c].points[i]);
    info.insert(info.end(), r.begin(), r.end());
  }
  uint32_t const pointEnd = static_cast<uint32_t>(info.size());
  for (auto& s : mapStart) {
    // Maps after the last one with a record start at the end of the point infos, which makes their
    // ranges empty too.
    if (s == ttf::kNoStart) s = pointEnd;
  }
  for (std::size_t c = 0; c < f.countries.size(); ++c) {
    // The base is the first road info of this country, so the relative offsets start at 0; the
    // areas below work the same way.
    lay[c].roadTable = static_cast<uint32_t>(info.size());
    for (auto const& r : f.countries[c].roads) {
      lay[c].roadInfo.push_back(static_cast<uint32_t>(info.size()));
      FamilyBytes const b = ttf::RoadInfo(x, f.countries[c], r);
      info.insert(info.end(), b.begin(), b.end());
    }
  }
  for (std::size_t c = 0; c < f.countries.size(); ++c) {
    lay[c].areaTable = static_cast<uint32_t>(info.size());
    for (auto const& a : f.countries[c].areas) {
      lay[c].areaInfo.push_back(static_cast<uint32_t>(info.size()));
      FamilyBytes const b = ttf::AreaInfo(x, f.countries[c], a);
      info.insert(info.end(), b.begin(), b.end());
    }
  }

  // The location section.
  tlx::mapbuild::BitWriter_t loc;
  for (std::size_t c = 0; c < f.countries.size(); ++c) {
    auto const& country = f.countries[c];
    auto& l = lay[c];
    // The points of a country are spread over the map ranges, so the first point need not have the
    // lowest offset. The minimum is the base that keeps all differences from going below zero.
    l.pointTable = l.pointInfo.empty() ? 0 : *std::min_element(l.pointInfo.begin(), l.pointInfo.end());
    if (country.roads.empty()) l.roadTable = 0;
    if (country.areas.empty()) l.areaTable = 0;
    l.pointWidth = ttf::WidthOver(l.pointInfo, l.pointTable);
    l.roadWidth = ttf::WidthOver(l.roadInfo, l.roadTable);
    l.areaWidth = ttf::WidthOver(l.areaInfo, l.areaTable);
    l.pointAt = static_cast<uint32_t>(loc.bytes.size());
    for (std::size_t i = 0; i < country.points.size(); ++i) {
      loc.Put(country.points[i].id, 16);
      loc.Put(l.pointInfo[i] - l.pointTable, 8 * l.pointWidth);
      loc.Put(country.points[i].coord[0], country.coordBits);
      loc.Put(country.points[i].coord[1], country.coordBits);
      // Coordinates may end inside a byte. Aligning each point gives records of one fixed size,
      // which the country table announces.
      loc.Align();
    }
    l.roadAt = static_cast<uint32_t>(loc.bytes.size());
    for (std::size_t i = 0; i < country.roads.size(); ++i) {
      loc.Put(country.roads[i].id, 16);
      // A 16-bit id and a whole number of offset bytes end on a byte boundary, so road and area
      // records need no alignment.
      loc.Put(l.roadInfo[i] - l.roadTable, 8 * l.roadWidth);
    }
    l.areaAt = static_cast<uint32_t>(loc.bytes.size());
    for (std::size_t i = 0; i < country.areas.size(); ++i) {
      loc.Put(country.areas[i].id, 16);
      loc.Put(l.areaInfo[i] - l.areaTable, 8 * l.areaWidth);
    }
  }
  uint32_t const infoSize = static_cast<uint32_t>(info.size());
  uint32_t const locSize = static_cast<uint32_t>(loc.bytes.size());

  // The map table and the country table.
  uint32_t const infoWidth = ttf::BytesFor(infoSize);
  tlx::mapbuild::BitWriter_t maps;
  // The row for map id 0 starts at offset 0 and so covers the points without maps, which sort in
  // front of all others.
  if (f.zeroMapFirst) ttf::PutLe(maps, 0, infoWidth), ttf::PutLe(maps, 0, 4);
  for (std::size_t k = 0; k < f.mapIds.size(); ++k) ttf::PutLe(maps, mapStart[k], infoWidth), ttf::PutLe(maps, f.mapIds[k], 4);
  tlx::mapbuild::BitWriter_t countries;
  uint32_t const locWidth = ttf::BytesFor(locSize);
  uint32_t recordSize = 0;
  for (std::size_t c = 0; c < f.countries.size(); ++c) {
    auto const& country = f.countries[c];
    auto const& l = lay[c];
    std::size_t const start = countries.bytes.size();
    // Packs the codes into bits 0-7, 8-13 and 14-17 and coordBits - 1 into bits 18-22. Codes 0xA0,
    // 1 and 3 with 23 coordinate bits give 0x58C1A0.
    countries.Put(country.code8 | uint32_t{country.code6 & 0x3Fu} << 8 | uint32_t{country.code4 & 0xFu} << 14 |
                      uint32_t{(country.coordBits - 1u) & 0x1Fu} << 18,
                  24);
    for (uint32_t b : country.box) countries.Put(b, f.bboxBits);
    // Must match what the location loop writes for a point: a 2-byte offset and 23-bit coordinates
    // take 16 + 16 + 46 = 78 bits, so 10 bytes.
    uint32_t const pointSize = (16 + 8 * l.pointWidth + 2u * country.coordBits + 7) / 8;
    ttf::PutLe(countries, l.pointAt, locWidth), ttf::PutLe(countries, pointSize, 2);
    ttf::PutLe(countries, l.roadAt, locWidth), ttf::PutLe(countries, 2 + l.roadWidth, 2);
    ttf::PutLe(countries, l.areaAt, locWidth), ttf::PutLe(countries, 2 + l.areaWidth, 2);
    // Three widths of 1 to 4 bytes, each stored minus one in two bits: widths 2, 1 and 1 give the
    // byte 1.
    ttf::PutLe(countries, (l.pointWidth - 1) | (l.roadWidth - 1) << 2 | (l.areaWidth - 1) << 4, 1);
    ttf::PutLe(countries, l.pointTable, infoWidth);
    ttf::PutLe(countries, l.roadTable, infoWidth);
    ttf::PutLe(countries, l.areaTable, infoWidth);
    // The field widths are shared by the whole file, so the countries have equal record sizes and
    // the last one measured serves for the header. It stays 0 without countries.
    recordSize = static_cast<uint32_t>(countries.bytes.size() - start);
  }

  FamilyBytes out(73, 0);
  // The sections lie back to back after the 73 header bytes, so each offset is the previous one
  // plus that section's size. The sequence of labels, infos, locations, maps and countries must
  // stay the same in the loop that appends them.
  uint32_t const lblOff = 73, infoOff = lblOff + static_cast<uint32_t>(labels.size());
  uint32_t const locOff = infoOff + infoSize, mapOff = locOff + locSize;
  uint32_t const cntryOff = mapOff + static_cast<uint32_t>(maps.bytes.size());
  ttf::PutAt(out, 0, 73, 2);
  std::memcpy(out.data() + 2, "TALVEX TRF", 10);
  ttf::PutAt(out, 12, f.version, 2);
  std::memcpy(out.data() + 14, f.header14, 7);
  out[21] = f.bboxBits;
  out[22] = f.linkIdBits;
  ttf::PutAt(out, 23, locOff, 4), ttf::PutAt(out, 27, locSize, 4);
  ttf::PutAt(out, 31, lblOff, 4), ttf::PutAt(out, 35, labels.size(), 4);
  std::memcpy(out.data() + 39, f.header39, 2);
  ttf::PutAt(out, 41, infoOff, 4), ttf::PutAt(out, 45, infoSize, 4);
  ttf::PutAt(out, 49, cntryOff, 4), ttf::PutAt(out, 53, recordSize, 2), ttf::PutAt(out, 55, countries.bytes.size(), 4);
  ttf::PutAt(out, 59, mapOff, 4), ttf::PutAt(out, 63, infoWidth + 4, 2), ttf::PutAt(out, 65, maps.bytes.size(), 4);
  ttf::PutAt(out, 69, f.flags, 4);
  for (FamilyBytes const* part : {&labels, &info, &loc.bytes, &maps.bytes, &countries.bytes}) {
    out.insert(out.end(), part->begin(), part->end());
  }
  return out;
}

Family_t MakeFamily(FamilyCounts_t const& counts) {
  Family_t f;
  std::mt19937 rng(counts.seed);
  // Masks a draw down to the given number of bits; the full-width case is separate because
  // shifting a 32-bit value by 32 is undefined. Values come from one running sequence, so adding
  // or moving a draw changes all data generated after it for the same seed.
  auto random = [&](uint32_t bits) { return bits >= 32 ? static_cast<uint32_t>(rng()) : static_cast<uint32_t>(rng()) & ((1u << bits) - 1u); };
  for (uint32_t k = 0; k < counts.maps; ++k) f.mapIds.push_back(1000 + 7 * k);
  uint32_t const ex2Width = (f.flags >> 2) & 0x1Fu;
  auto text = [&](std::string first, bool two = false, std::string second = {}) {
    f.texts.push_back({std::move(first), two, std::move(second)});
    return static_cast<uint32_t>(f.texts.size() - 1);
  };
  auto labels = [&](uint8_t code, std::vector<std::string> const& names) {
    FamilyLabels_t l;
    l.present = true;
    l.code = code;
    // Code 0 has no language field, so no number is drawn for it.
    for (auto const& n : names) l.entries.push_back({static_cast<uint8_t>(code == 0 ? 0 : random(2u * code)), text(n)});
    return l;
  };
  for (uint32_t c = 0; c < counts.countries; ++c) {
    FamilyCountry_t country;
    country.code4 = 3;
    country.code6 = static_cast<uint8_t>(1 + 2 * c);
    country.code8 = static_cast<uint8_t>(0xA0 - c);
    country.coordBits = c % 2 == 0 ? 23 : 18;
    for (uint32_t& b : country.box) b = random(f.bboxBits);
    // The last country takes the remainder: 11 locations in 2 countries give 5 and 6.
    uint32_t const n = counts.locations / counts.countries + (c + 1 == counts.countries ? counts.locations % counts.countries : 0);
    uint32_t const roads = counts.roads != 0 ? counts.roads : std::max(1u, n / 4);
    // At least two areas, so that area 1 exists and can name area 0 as its parent.
    uint32_t const areas = std::max(2u, counts.areas != 0 ? counts.areas : n / 5);
    std::string const tag = std::to_string(c) + "-";
    for (uint32_t i = 0; i < n; ++i) {
      FamilyPoint_t p;
      p.id = static_cast<uint16_t>(i + 1);
      p.coord[0] = random(country.coordBits), p.coord[1] = random(country.coordBits);
      p.highFlags = i % 7 == 6 ? 0x40 : 0;
      if (i % 5 == 4) {
        // Copies the text indices as well, so both points refer to the same text instead of
        // storing it twice. The first such i is 4, hence a previous point exists.
        p.labels = country.points.back().labels;  // the same labels as the point before
      } else {
        std::vector<std::string> names{"Point " + tag + std::to_string(i)};
        if (i % 2 == 1) names.push_back("Punkt " + tag + std::to_string(i));
        p.labels = labels(static_cast<uint8_t>(i % 3), names);
      }
      // Spreads the points over the maps in rising order: with 12 points on 3 maps, point 5 gets 5
      // * 3 / 12 = 1. The product is formed in 64 bits so that it cannot overflow.
      uint32_t const home = static_cast<uint32_t>(uint64_t{i} * counts.maps / n);
      std::vector<uint32_t> on{home};
      if (counts.secondMapEvery != 0 && i % counts.secondMapEvery == 1 && home + 1 < counts.maps) on.push_back(home + 1);
      for (uint32_t m : on) {
        FamilyMapInfo_t info;
        info.map = m;
        info.direction = static_cast<uint8_t>(random(1));
        info.link = random(f.linkIdBits);
        info.startAseg = random(f.asegBits), info.endAseg = random(f.asegBits);
        for (uint32_t& b : info.box) b = random(f.boxBits);
        p.maps.push_back(info);
      }
      // An info record stands in the range of its home map alone, so entries for a second map need
      // an index to say which map they mean.
      p.explicitIndex = on.size() > 1;
      p.flag15 = i % 4 == 0 ? 0x8000 : 0;
      if (i % 2 == 1) p.pos = static_cast<int32_t>(i - 1);
      if (i % 4 == 3) p.neg = static_cast<int32_t>(i - 2);
      // Scaling by areas - 1 leaves the last area without any point referring to it.
      if (i % 3 == 0) p.area = static_cast<int32_t>(uint64_t{i} * (areas - 1) / n);
      if (i % 2 == 0) p.road = static_cast<int32_t>(uint64_t{i} * roads / n);
      country.points.push_back(p);
    }
    for (uint32_t k = 0; k < roads; ++k) {
      FamilyRoad_t r;
      r.id = static_cast<uint16_t>(k + 1);
      for (uint32_t i = 0; i < n; i += 2) {
        // Uses the same formula as the points above, so loc is the first even point that refers to
        // this road. With 12 points and 3 roads, points 4 and 6 give road 1, and its loc is 4.
        if (uint64_t{i} * roads / n == k) {
          r.loc = static_cast<int32_t>(i);
          break;
        }
      }
      if (k % 2 == 1) r.pos = static_cast<int32_t>(k - 1);
      if (k % 3 == 2) r.neg = static_cast<int32_t>(k - 2);
      r.ext = k % 4 == 3;
      r.ex2 = r.ext && ex2Width > 0;
      // Road 3 gets 4 and road 7 gets 5; bit 0 marks a road whose main name has an "Alt" text as
      // second string.
      r.ex2Flags = r.ex2 ? (k % 8 == 7 ? 1u : 0u) | 4u : 0u;
      bool const pair = (r.ex2Flags & 1u) != 0;
      r.main.present = true;
      r.main.code = 1;
      r.main.entries.push_back({static_cast<uint8_t>(random(2)),
                                text("Road " + tag + std::to_string(k), ex2Width > 0, pair ? "Alt " + std::to_string(k) : "")});
      if (k % 3 == 0) r.second = labels(0, {"Way " + tag + std::to_string(k)});
      if (k % 5 == 4) r.third = labels(2, {"Third " + tag + std::to_string(k)});
      if (r.ext) {
        r.parent = static_cast<int32_t>(k - 1);
        // An extended road has k % 4 == 3, so k % 8 is 7 or 3 and it gets exactly one of the two
        // labels.
        if (k % 8 == 7) r.fourth = labels(1, {"Fourth " + tag + std::to_string(k)});
        if (k % 8 == 3) r.fifth = labels(3, {"Fifth " + tag + std::to_string(k)});
      }
      country.roads.push_back(r);
    }
    for (uint32_t j = 0; j < areas; ++j) {
      FamilyArea_t a;
      a.id = static_cast<uint16_t>(j + 1);
      for (uint32_t& v : a.corner) v = random(country.coordBits);
      a.labels = labels(0, {"Area " + tag + std::to_string(j)});
      if (j % 2 == 1) a.parent = static_cast<int32_t>(j - 1);
      country.areas.push_back(a);
    }
    f.countries.push_back(std::move(country));
  }
  return f;
}

FamilyBytes ReadHexFile(std::string const& path) {
  std::ifstream in(path);
  FamilyBytes out;
  std::string line;
  while (std::getline(in, line)) {
    // Text from a # to the end of the line is ignored; without one, find returns npos and the
    // whole line is kept. The words are read as hex numbers cut to their low byte, and std::stoul
    // throws on a word that doesn't start with one. A file that cannot be opened yields an empty
    // result.
    std::istringstream words(line.substr(0, line.find('#')));
    std::string word;
    while (words >> word) out.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
  }
  return out;
}

std::vector<FamilyBytes> SampleFamilies() {
  std::vector<FamilyBytes> files{BuildFamily(MakeFamily({}))};
  Family_t old = MakeFamily({1, 12, 3, 5});
  // Changed after generation, so the model keeps the values drawn under the default flags while
  // BuildFamily takes the other branches, such as adding 2 to road references.
  old.flags = 0;
  files.push_back(BuildFamily(old));
  Family_t zero = MakeFamily({2, 10, 2, 6});
  zero.zeroMapFirst = true;
  // Without maps this point sorts before the others and falls into the range of the added map id 0
  // row.
  zero.countries[1].points[0].maps.clear();
  zero.countries[1].points[0].explicitIndex = false;
  files.push_back(BuildFamily(zero));
  return files;
}

}  // namespace tlx::mapbuild::trf
