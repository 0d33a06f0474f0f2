// Search indexes whose maps carry record-number blocks, as a map family's index does: the
// trimmer finds each map's records through them.
#include <algorithm>
#include <map>
#include <string>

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
  localities(p.stateLocalities, p.compactStateLocalities, owner[6]);
  localities(p.countryLocalities, p.compactCountryLocalities, owner[7]);
  if ((p.cityLocalityFlags & 0x20000) != 0 && !p.compactCityLocalities.empty()) {
    // Compact city localities of the second layout name state (or, without states, country)
    // localities: theirs is the map of that locality.
    std::vector<uint32_t> const& regional = !p.compactStateLocalities.empty() ? owner[6] : owner[7];
    for (CompactLocality_t const& c : p.compactCityLocalities)
      owner[5].push_back(c.street >= 1 && c.street <= regional.size() ? regional[c.street - 1] : 0);
  } else {
    localities(p.cityLocalities, p.compactCityLocalities, owner[5]);
  }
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
    // The second feature list: the group-table positions of the map's features.
    L::Set(block, 10, 70 + lists.size(), 4);
    if (width[0] != 0) {
      std::vector<uint32_t> positions;
      for (std::size_t q = 0; q < p.featureGroups.size(); ++q) {
        uint32_t const feature = p.featureGroups[q].feature;
        if (feature >= 1 && feature <= p.features.size() && p.features[feature - 1].map == m)
          positions.push_back(static_cast<uint32_t>(q + 1));
      }
      for (uint32_t q : positions) L::Add(lists, q, width[0]);
    }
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

namespace tlx::mapbuild::mdr {

namespace tlx_search_index_rnums {

std::string Numbered(char const* stem, uint32_t n) {
  std::string s = stem;
  std::string digits = std::to_string(n);
  s += std::string(5 - std::min<std::size_t>(5, digits.size()), '0') + digits;
  return s;
}

}  // namespace tlx_search_index_rnums

std::string TrimSchemaStreetName(uint32_t k) { return tlx_search_index_rnums::Numbered(k % 2 ? "MAIN ST" : "HIGH ST", k); }

Product_t TrimSchema(uint32_t maps, uint32_t states) {
  namespace L = tlx_search_index_rnums;
  Product_t p;
  states = std::max<uint32_t>(1, std::min(states, maps));
  for (uint32_t m = 1; m <= maps; ++m) p.mapIds.push_back(70000 + m);
  auto name = [&p](std::string const& text) {
    uint32_t const at = p.Label(p.names.size());
    p.names.push_back(text);
    return at;
  };
  auto stateOf = [&](uint32_t m) { return (m - 1) * states / maps; };  // 0-based
  // The label area starts with an empty label: offset 0 names no place.
  name("");
  uint32_t const landia = name("LANDIA");
  std::vector<uint32_t> stateLabels;
  for (uint32_t s = 0; s < states; ++s) stateLabels.push_back(name(L::Numbered("STATE", s)));
  for (uint32_t m = 1; m <= maps; ++m) {
    p.countries.push_back({m, 1, landia});
    p.states.push_back({m, 1, 1, stateLabels[stateOf(m)]});
    p.countryLists.push_back({m, 1, 0x10});
  }
  // State alpha records by state name, then map; one spelling per state and one country
  // spelling, each pointing at its first alpha record.
  for (uint32_t s = 0; s < states; ++s) {
    Spelling_t sp;
    sp.list = static_cast<uint32_t>(p.stateLists.size() + 1);
    sp.label = stateLabels[s];
    for (uint32_t m = 1; m <= maps; ++m)
      if (stateOf(m) == s) p.stateLists.push_back({m, 1, 1, 0x20});
    p.stateSpellings.push_back(sp);
  }
  p.stateSpellingFlags = 0x1 | 0x2 | 0x4;
  Spelling_t country;
  country.list = 1, country.label = landia;
  p.countrySpellings = {country};
  p.countrySpellingFlags = 0x1 | 0x2 | 0x4 | 0x8;

  // Cities: the map's own, and on every odd map one that the next map shares.
  struct CityAt_t { std::string name; uint32_t map, number; };
  std::vector<CityAt_t> cities;
  std::vector<uint32_t> perMap(maps + 1, 0);
  uint32_t const citiesPerMap = maps <= 4 ? 1 : 2;
  for (uint32_t m = 1; m <= maps; ++m)
    for (uint32_t k = 0; k < citiesPerMap; ++k) cities.push_back({L::Numbered("TOWN", m * 8 + k), m, ++perMap[m]});
  for (uint32_t m = 1; m + 1 <= maps; m += maps <= 4 ? maps : 2) {
    std::string const shared = L::Numbered("BORDERTOWN", m);
    cities.push_back({shared, m, ++perMap[m]});
    if (stateOf(m + 1) == stateOf(m)) cities.push_back({shared, m + 1, ++perMap[m + 1]});
  }
  std::stable_sort(cities.begin(), cities.end(), [](CityAt_t const& a, CityAt_t const& b) {
    return a.name != b.name ? a.name < b.name : a.map < b.map;
  });
  p.cityFlags = 0x4 | 0x8;
  std::map<std::string, uint32_t> cityLabels;
  for (CityAt_t const& c : cities) {
    City_t r;
    r.map = c.map, r.number = c.number, r.mapLabel = 0x100 + c.number, r.region = 1;
    auto const known = cityLabels.find(c.name);
    r.label = known != cityLabels.end() ? known->second : (cityLabels[c.name] = name(c.name));
    p.cities.push_back(r);
  }
  // The cross tables: every city of a state (of the country) by state spelling order.
  p.stateCitySize = p.countryCitySize = p.countryStateSize = 2;
  // Only the first record of a city cut by map borders is listed.
  auto leads = [&](std::size_t i) {
    return i == 0 || p.cities[i].label != p.cities[i - 1].label ||
           stateOf(p.cities[i].map) != stateOf(p.cities[i - 1].map);
  };
  for (uint32_t s = 0; s < states; ++s) {
    p.stateSpellings[s].cityFirst = static_cast<uint32_t>(p.stateCities.size() + 1);
    for (std::size_t i = 0; i < p.cities.size(); ++i)
      if (stateOf(p.cities[i].map) == s && leads(i)) p.stateCities.push_back(static_cast<uint32_t>(i + 1));
    p.countryStates.push_back(s + 1);
  }
  for (std::size_t i = 0; i < p.cities.size(); ++i)
    if (leads(i)) p.countryCities.push_back(static_cast<uint32_t>(i + 1));
  p.countrySpellings[0].cityFirst = 1;
  p.countrySpellings[0].stateFirst = 1;

  // Streets: five per map, sorted by name then map; each names its label in its map's
  // label data (the labels every map's tile carries, TrimSchemaMapLabel).
  struct StreetAt_t { std::string name; uint32_t map, k; };
  std::vector<StreetAt_t> streets;
  for (uint32_t m = 1; m <= maps; ++m)
    for (uint32_t k = 0; k < kTrimSchemaStreets; ++k) streets.push_back({TrimSchemaStreetName(k), m, k});
  std::stable_sort(streets.begin(), streets.end(), [](StreetAt_t const& a, StreetAt_t const& b) {
    return a.name != b.name ? a.name < b.name : a.map < b.map;
  });
  // A street name is one label, so the runs of one name over many maps share it.
  p.streetFlags = 0x1;
  std::map<std::string, uint32_t> streetLabels;
  for (StreetAt_t const& s : streets) {
    Street_t r;
    r.map = s.map, r.mapLabel = TrimSchemaMapLabel(s.k);
    auto const known = streetLabels.find(s.name);
    r.label = known != streetLabels.end() ? known->second : (streetLabels[s.name] = name(s.name));
    p.streets.push_back(r);
  }
  // City localities: each street of a map belongs to one of the map's cities in turn; a
  // city's block of localities follows the city order.
  {
    std::vector<std::vector<std::size_t>> citiesOn(maps + 1);
    for (std::size_t i = 0; i < p.cities.size(); ++i) citiesOn[p.cities[i].map].push_back(i);
    std::vector<std::vector<std::size_t>> block(p.cities.size());
    std::vector<uint32_t> seen(maps + 1, 0);
    for (std::size_t j = 0; j < p.streets.size(); ++j) {
      uint32_t const m = p.streets[j].map;
      if (citiesOn[m].empty()) continue;
      block[citiesOn[m][seen[m]++ % citiesOn[m].size()]].push_back(j);
    }
    p.cityFlags |= 0x100;
    p.cityLocalityFlags = 0x1;
    for (std::size_t i = 0; i < p.cities.size(); ++i) {
      p.cities[i].locality = block[i].empty() ? 0 : static_cast<uint32_t>(p.cityLocalities.size() + 1);
      for (std::size_t j : block[i]) p.cityLocalities.push_back(p.streets[j]);
    }
  }
  // Postal codes: two per map.
  p.postalCodeFlags = 0x1 | 0x4;
  for (uint32_t m = 1; m <= maps; ++m)
    for (uint32_t k = 0; k < 2; ++k) p.postalCodes.push_back({m, m * 2 + k, name(L::Numbered("PC", m * 2 + k))});
  // Points of interest: per map seven or eight, in two types; features sorted by name, groups
  // by type then feature number.
  struct PoiAt_t { std::string name; uint32_t map; uint8_t type; };
  std::vector<PoiAt_t> pois;
  for (uint32_t m = 1; m <= maps; ++m) {
    uint32_t const count = m % 2 ? 8 : 7;
    for (uint32_t k = 0; k < count; ++k)
      pois.push_back({L::Numbered(k % 3 ? "CAFE" : "MUSEUM", m * 10 + k), m, static_cast<uint8_t>(k % 3 ? 2 : 3)});
  }
  std::stable_sort(pois.begin(), pois.end(), [](PoiAt_t const& a, PoiAt_t const& b) {
    return a.name != b.name ? a.name < b.name : a.map < b.map;
  });
  p.featureFlags = 0x2;
  for (std::size_t i = 0; i < pois.size(); ++i) {
    Feature_t f;
    f.map = pois[i].map, f.point = static_cast<uint32_t>(0x00010000u * (i % 200) + (i % 250) + 1);
    f.mapLabel = 0x300 + static_cast<uint32_t>(i & 0xFFFF), f.label = name(pois[i].name);
    p.features.push_back(f);
  }
  p.featureTypeSize = 3;
  for (uint8_t const kind : {uint8_t{2}, uint8_t{3}}) {
    p.featureTypes.push_back({kind, static_cast<uint32_t>(p.featureGroups.size() + 1)});
    for (std::size_t i = 0; i < pois.size(); ++i)
      if (pois[i].type == kind) p.featureGroups.push_back({static_cast<uint8_t>(kind == 2 ? 7 : 4), static_cast<uint32_t>(i + 1), false});
  }
  return p;
}

}  // namespace tlx::mapbuild::mdr

namespace tlx::mapbuild::mdr {

Product_t SecondLayoutSchema(uint32_t maps, uint32_t states, bool countries) {
  Product_t p = TrimSchema(maps, states);
  states = std::max<uint32_t>(1, std::min(states, maps));
  auto const regionOf = [&](uint32_t m) { return countries ? 0u : (m - 1) * states / maps; };
  uint32_t const regions = countries ? 1 : states;
  std::vector<Spelling_t>& spellings = countries ? p.countrySpellings : p.stateSpellings;
  if (countries) {
    p.stateLists.clear(), p.stateSpellings.clear(), p.stateCities.clear();
  } else {
    p.countryLists.clear(), p.countrySpellings.clear(), p.countryCities.clear();
  }
  p.countryStates.clear();
  for (Spelling_t& sp : p.countrySpellings) sp.stateFirst = 0;
  p.countrySpellingFlags &= ~0x8u;
  // Streets carry a one-byte combined field (k = 2), which the regional localities' records
  // are made of.
  p.streetFlags |= (1u << 6) | (2u << 9);
  for (std::size_t j = 0; j < p.streets.size(); ++j) p.streets[j].low = static_cast<uint32_t>(j % 4), p.streets[j].high = static_cast<uint32_t>(j % 8);

  // The region's localities: its maps' streets in street order, compact, one block a
  // spelling.
  std::vector<uint32_t> regional(p.streets.size(), 0);  // street -> 1-based locality
  std::vector<CompactLocality_t>& localities = countries ? p.compactCountryLocalities : p.compactStateLocalities;
  for (uint32_t r = 0; r < regions; ++r) {
    spellings[r].locality = static_cast<uint32_t>(localities.size() + 1);
    for (std::size_t j = 0; j < p.streets.size(); ++j) {
      if (regionOf(p.streets[j].map) != r) continue;
      localities.push_back({static_cast<uint32_t>(j + 1), 0});
      regional[j] = static_cast<uint32_t>(localities.size());
    }
  }
  (countries ? p.countryLocalityFlags : p.stateLocalityFlags) = 0x1000;

  // City localities name the regional localities of their streets.
  std::map<std::pair<uint32_t, uint32_t>, std::size_t> streetAt;
  for (std::size_t j = 0; j < p.streets.size(); ++j) streetAt[{p.streets[j].map, p.streets[j].mapLabel}] = j;
  for (Street_t const& l : p.cityLocalities) p.compactCityLocalities.push_back({regional[streetAt.at({l.map, l.mapLabel})], 0});
  p.cityLocalities.clear();
  p.cityLocalityFlags = 0x20000;
  p.compactSize = 3;
  // One feature type, 1, over every point of interest in feature order: the layout keeps the
  // groups of its first feature type only.
  std::vector<FeatureGroup_t> groups = p.featureGroups;
  std::sort(groups.begin(), groups.end(), [](FeatureGroup_t const& a, FeatureGroup_t const& b) { return a.feature < b.feature; });
  p.featureGroups = groups;
  p.featureTypes = {{1, 1}};
  // A city's name starts on the first record of a run of one name in one region.
  for (std::size_t i = 0; i < p.cities.size(); ++i) {
    if (i == 0 || p.cities[i].label != p.cities[i - 1].label ||
        regionOf(p.cities[i].map) != regionOf(p.cities[i - 1].map))
      p.cities[i].mapLabel |= 0x800000;
  }
  return p;
}

Bytes BuildSecondLayout(Product_t const& p) {
  Bytes b = BuildWithRecordNumbers(p);
  b[39] |= 0x2;                                 // map-id flags: the second layout
  if (p.stateSpellings.empty()) b[311] |= 0x8;  // state locality flags 0x800: no states
  if (p.countrySpellings.empty()) b[325] |= 0x8;  // country locality flags 0x800: no countries
  return b;
}

}  // namespace tlx::mapbuild::mdr
