// Search indexes whose maps carry record-number blocks, as a map family's index does: the
// trimmer finds each map's records through them.
#include <algorithm>

#include "TLX_SearchIndex.h"

namespace tlx::mapbuild::mdr {

namespace tlx_search_index_rnums {

uint32_t Get(Bytes const& b, std::size_t at, unsigned width) {
  uint32_t v = 0;
  for (unsigned i = 0; i < width; ++i) v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
  return v;
}
void Set(Bytes& b, std::size_t at, uint64_t v, unsigned width) {
  for (unsigned i = 0; i < width; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Add(Bytes& b, uint64_t v, unsigned width) {
  for (unsigned i = 0; i < width; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
unsigned BytesFor(uint32_t n) { return n == 0 ? 0 : n <= 0xFF ? 1 : n <= 0xFFFF ? 2 : n <= 0xFFFFFF ? 3 : 4; }

}  // namespace tlx_search_index_rnums

Bytes BuildWithRecordNumbers(Product_t const& p, uint16_t recordSize) {
  namespace L = tlx_search_index_rnums;
  File_t file = Layout(p);
  {
    Table_t maps;
    maps.recSize = recordSize;
    maps.flags = file.tables.count(29) ? (file.tables[29].flags | 1u) : 1u;
    for (uint32_t id : p.mapIds) {
      Bytes r(recordSize, 0);
      L::Set(r, 0, id, 4);
      maps.data.insert(maps.data.end(), r.begin(), r.end());
    }
    file.tables[29] = maps;
  }
  Bytes out = Build(file);

  // The map of every record, per list kind in block order: features, (second feature list,
  // empty), streets, cities, postal codes, city, state and country localities, finders.
  auto const nmaps = static_cast<uint32_t>(p.mapIds.size());
  std::vector<std::vector<uint32_t>> owner(9);
  for (Feature_t const& f : p.features) owner[0].push_back(f.map);
  for (Street_t const& s : p.streets) owner[2].push_back(s.map);
  for (City_t const& c : p.cities) owner[3].push_back(c.map);
  for (PostalCode_t const& c : p.postalCodes) owner[4].push_back(c.map);
  auto localities = [&p](std::vector<Street_t> const& full, std::vector<CompactLocality_t> const& compact,
                         std::vector<uint32_t>& to) {
    if (!compact.empty()) {
      for (CompactLocality_t const& c : compact)
        to.push_back(c.street >= 1 && c.street <= p.streets.size() ? p.streets[c.street - 1].map : 0);
    } else {
      for (Street_t const& s : full) to.push_back(s.map);
    }
  };
  localities(p.cityLocalities, p.compactCityLocalities, owner[5]);
  localities(p.stateLocalities, p.compactStateLocalities, owner[6]);
  localities(p.countryLocalities, p.compactCountryLocalities, owner[7]);
  for (Finder_t const& f : p.finders) owner[8].push_back(f.block < p.finderBlocks.size() ? p.finderBlocks[f.block].map : 0);
  // The header descriptor whose record count sets each kind's width.
  static constexpr unsigned kTable[9] = {167, 167, 113, 85, 99, 286, 300, 314, 512};
  unsigned width[9];
  for (unsigned k = 0; k < 9; ++k) {
    unsigned const at = kTable[k];
    uint32_t const size = L::Get(out, at + 4, 4), rs = L::Get(out, at + 8, 2);
    width[k] = size == 0 || rs == 0 ? 0 : L::BytesFor(size / rs);
  }
  uint32_t const mapTable = L::Get(out, 29, 4);
  for (uint32_t m = 1; m <= nmaps; ++m) {
    auto const blockAt = static_cast<uint32_t>(out.size());
    Bytes block(70, 0);
    L::Set(block, 0, 70, 2);
    Bytes lists;
    for (unsigned k = 0; k < 9; ++k) {
      if (k == 1) continue;
      std::vector<uint32_t> numbers;
      for (std::size_t i = 0; i < owner[k].size(); ++i)
        if (owner[k][i] == m) numbers.push_back(static_cast<uint32_t>(i + 1));
      unsigned const listAt = k == 0 ? 2 : 6 + 8 * (k - 1);
      unsigned const countAt = k == 0 ? 6 : listAt + 4;
      L::Set(block, listAt, 70 + lists.size(), 4);
      L::Set(block, countAt, width[k] == 0 ? 0 : numbers.size(), 4);
      if (width[k] != 0)
        for (uint32_t n : numbers) L::Add(lists, n, width[k]);
    }
    L::Set(block, 10, L::Get(block, 2, 4), 4);  // the second feature list is the first one
    out.insert(out.end(), block.begin(), block.end());
    out.insert(out.end(), lists.begin(), lists.end());
    std::size_t const rec = mapTable + std::size_t{m - 1} * recordSize;
    L::Set(out, rec + 4, blockAt, 4);
    if (recordSize >= 12) {
      // An extension block without a second country-locality list.
      auto const extAt = static_cast<uint32_t>(out.size());
      Bytes ext(10, 0);
      L::Set(ext, 0, 10, 2);
      L::Set(ext, 2, 10, 4);
      out.insert(out.end(), ext.begin(), ext.end());
      L::Set(out, rec + 8, extAt, 4);
    }
  }
  return out;
}

}  // namespace tlx::mapbuild::mdr
