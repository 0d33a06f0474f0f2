#include "TLX_MapPlaces.h"

#include <algorithm>
#include <stdexcept>

namespace tlx::mapbuild {
namespace places {

void Put(Bytes& out, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace places

void AddPlaceTables(Tile_t& tile, PlaceTables_t const& places) {
  using places::Put;
  bool const lang = places.languages;
  LblTable_t countries, regions, cities;
  // Countries: 24-bit label and chain position, then (flag bit 0) a language byte.
  countries.recordSize = static_cast<uint16_t>(lang ? 4 : 3);
  countries.flags = lang ? 1 : 0;
  for (Country_t const& c : places.countries) {
    Put(countries.data, (c.label & 0x3FFFFF) | uint32_t{c.chain & 3u} << 22, 3);
    if (lang) countries.data.push_back(c.language);
  }
  // Regions: country number, label bits 0-15, label bits 16-21 with the chain position,
  // then (flag bit 0) a language byte.
  regions.recordSize = static_cast<uint16_t>(lang ? 6 : 5);
  regions.flags = lang ? 1 : 0;
  for (Region_t const& r : places.regions) {
    Put(regions.data, r.country, 2);
    Put(regions.data, r.label & 0xFFFF, 2);
    regions.data.push_back(static_cast<uint8_t>(((r.label >> 16) & 0x3F) | (r.chain & 3u) << 6));
    if (lang) regions.data.push_back(r.language);
  }
  // Cities: three bytes of label or point, the parent word, then (flag bit 0) the language
  // word with the point index's bits 8-11, the extended-point bit and the chain position.
  cities.recordSize = static_cast<uint16_t>(lang ? 7 : 5);
  cities.flags = lang ? 1 : 0;
  for (City_t const& c : places.cities) {
    if (c.point) {
      uint32_t const p = *c.point;
      if (!lang && (p & 0xFF00u) != 0) throw std::invalid_argument("a point city above item 255 needs the language word");
      cities.data.push_back(static_cast<uint8_t>(p));
      cities.data.push_back(static_cast<uint8_t>(p >> 16));
      cities.data.push_back(static_cast<uint8_t>(p >> 24));
    } else {
      Put(cities.data, c.label & 0x3FFFFF, 3);
    }
    Put(cities.data, (c.parent & 0x3FFFu) | (c.countryParent ? 0x4000u : 0u) | (c.point ? 0x8000u : 0u), 2);
    if (lang) {
      uint32_t word = (c.language & 0x3Fu) | uint32_t{c.chain & 3u} << 14;
      if (c.point) word |= (*c.point & 0x0F00u) | ((*c.point & 0x8000u) ? 0x2000u : 0u);
      Put(cities.data, word, 2);
    }
  }
  for (auto const& [number, table] : {std::pair{1, &countries}, std::pair{2, &regions}, std::pair{3, &cities}}) {
    table->size = static_cast<uint32_t>(table->data.size());
    if (!table->data.empty()) tile.lblTables[number] = *table;
  }
}

void AddPhotoTable(Tile_t& tile, std::vector<Photo_t> const& photos) {
  using places::Put;
  bool const second = std::any_of(photos.begin(), photos.end(), [](Photo_t const& p) { return p.second.has_value(); });
  bool const related = std::any_of(photos.begin(), photos.end(), [](Photo_t const& p) { return p.related.has_value(); });
  LblTable_t table;
  table.flags = (second ? 1u : 0u) | (related ? 2u : 0u);
  table.recordSize = static_cast<uint16_t>(4 + (second ? 4 : 0) + (related ? 4 : 0));
  for (Photo_t const& p : photos) {
    Put(table.data, table.extraData.size(), 4);
    table.extraData.insert(table.extraData.end(), p.first.begin(), p.first.end());
    if (second) {
      Put(table.data, table.extraData.size(), 4);
      if (p.second) table.extraData.insert(table.extraData.end(), p.second->begin(), p.second->end());
    }
    if (related) Put(table.data, p.related.value_or(0xFFFFFFFFu), 4);
  }
  table.size = static_cast<uint32_t>(table.data.size());
  tile.lblTables[27] = table;
}

}  // namespace tlx::mapbuild
