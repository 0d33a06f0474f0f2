#include "TLX_SearchIndexPlaces.h"

#include <cstdio>
#include <map>

namespace tlx_search_index_places {

using tlx::mapbuild::mdr::Product_t;

uint32_t Name(Product_t& p, std::string const& text) {
  uint32_t const at = p.Label(p.names.size());
  p.names.push_back(text);
  return at;
}

constexpr uint32_t kRunStart = 0x800000;

struct Place_t {
  char const* name;
  uint32_t map;
  uint32_t state;  // 1 north, 2 south
};

std::vector<Place_t> Places() {
  return {{"AMBER", 1, 1},  {"BROOK", 1, 1},      {"BROOK", 2, 1}, {"BROOK", 3, 1}, {"BROOK", 4, 1},
          {"BROOK", 5, 1},  {"BROOK", 2, 2},      {"CEDAR", 1, 2}, {"CEDARVILLE", 3, 1},
          {"DUNE", 2, 1},   {"ELM", 4, 1},        {"FERN", 5, 2},  {"GLEN", 1, 2},  {"GLEN", 3, 2},
          {"HARBOR", 2, 1}, {"IVY", 5, 1}};
}

std::vector<std::string> Leading(uint32_t leading) {
  std::vector<std::string> names;
  // At least three digits, more when there are more than 1,000, so that the names stay in
  // order.
  int width = 3;
  for (uint32_t n = 1000; width < 9 && leading > n; n *= 10) ++width;
  for (uint32_t i = 0; i < leading; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "AA%0*u", width, i);
    names.push_back(text);
  }
  return names;
}

}  // namespace tlx_search_index_places

namespace tlx::mapbuild::mdr {

std::vector<std::string> PlaceNames(uint32_t leading) {
  using namespace tlx_search_index_places;
  std::vector<std::string> names = Leading(leading);
  for (Place_t const& p : Places()) names.push_back(p.name);
  return names;
}

Product_t PlacesProduct(uint8_t language, uint32_t leading, bool accel) {
  using tlx_search_index_places::Name;
  using tlx_search_index_places::Place_t;
  Product_t p;
  p.mapIds = {2001, 2002, 2003, 2004, 2005};
  // Offset 0 of the label area stands for "no label" where references are resolved.
  Name(p, "");
  uint32_t const atlantis = Name(p, "ATLANTIS"), north = Name(p, "NORTH"), south = Name(p, "SOUTH");
  for (uint32_t m = 1; m <= 5; ++m) {
    p.countries.push_back({m, 1, atlantis});
    p.states.push_back({m, 1, 1, north});
    p.states.push_back({m, 2, 1, south});
  }
  std::vector<Place_t> places;
  std::vector<std::string> const leadingNames = tlx_search_index_places::Leading(leading);
  for (std::string const& n : leadingNames) places.push_back({n.c_str(), 1, 1});
  for (Place_t const& x : tlx_search_index_places::Places()) places.push_back(x);
  // Cities: 2-byte numbers, region and index label, stored runs, first locality record,
  // marks and the city byte.
  p.cityFlags = 0x1 | 0x4 | 0x8 | 0x10 | 0x100 | 0x200 | 0x1000;
  uint32_t perMap[6] = {0, 0, 0, 0, 0, 0};
  std::string previous;
  uint32_t previousState = 0;
  std::vector<uint32_t> northCities, southCities;
  std::map<std::string, uint32_t> labels;
  for (std::size_t i = 0; i < places.size(); ++i) {
    Place_t const& x = places[i];
    City_t c;
    c.map = x.map, c.number = ++perMap[x.map], c.region = x.state;
    // Cities of one name share their index label, as identical places do in an index.
    auto const known = labels.find(x.name);
    c.label = known != labels.end() ? known->second : (labels[x.name] = Name(p, x.name));
    c.mapLabel = 0x100 + static_cast<uint32_t>(i);
    if (x.name != previous || x.state != previousState) c.mapLabel |= tlx_search_index_places::kRunStart;
    previous = x.name, previousState = x.state;
    c.locality = static_cast<uint32_t>(i) + 1;
    c.value = language;
    std::string const name = x.name;
    uint32_t const number = static_cast<uint32_t>(i) + 1;
    if (name == "CEDAR") c.flagged = true;
    if (name == "CEDARVILLE") c.locality = 0;
    if (name == "DUNE") c.isBase = false, c.flag6 = false, c.value = 0, c.base = number;
    if (name == "ELM") c.isBase = false, c.flag6 = false, c.base = number;
    if (name == "HARBOR") c.value = 0;
    if (name == "FERN") c.isBase = false, c.flag6 = false, c.value = static_cast<uint8_t>(language + 1), c.base = number;
    p.cities.push_back(c);
    (x.state == 1 ? northCities : southCities).push_back(number);
  }
  // The non-base cities name themselves as their base: they have no streets of their own.
  p.stateCities = northCities;
  p.stateCities.insert(p.stateCities.end(), southCities.begin(), southCities.end());
  for (uint32_t i = 1; i <= places.size(); ++i) p.countryCities.push_back(i);
  // Spellings: state 1 NORTH, 2 SOUTH with their city and finder lists; country ATLANTIS.
  p.stateSpellingFlags = 0x1 | 0x4 | 0x80;
  Spelling_t n;
  n.list = 1, n.label = north, n.cityFirst = 1, n.finder = 1;
  Spelling_t s = n;
  s.list = 2, s.label = south, s.cityFirst = static_cast<uint32_t>(northCities.size()) + 1, s.finder = 3;
  p.stateSpellings = {n, s};
  p.countrySpellingFlags = 0x1 | 0x4 | 0x100;
  Spelling_t a;
  a.list = 1, a.label = atlantis, a.cityFirst = 1, a.finder = 1;
  p.countrySpellings = {a};
  p.countryLists = {{1, 1, 0x10}};
  p.stateLists = {{1, 1, 1, 0x20}, {1, 2, 1, 0x30}};
  // Postal codes: 2-byte numbers, index labels.
  p.postalCodeFlags = 0x1 | 0x4;
  std::vector<std::pair<uint32_t, std::string>> const codes = {{1, "10115"}, {2, "10115"}, {3, "10115"},
                                                               {4, "10115"}, {2, "20095"}, {5, "30159"},
                                                               {1, "40210"}, {3, "40210"}};
  uint32_t code = 1;
  for (auto const& [map, text] : codes) p.postalCodes.push_back({map, code++, Name(p, text)});
  // Finders over three blocks (map, value, state spelling).
  p.finderFlags = 0x1;
  p.finderBlockFlags = 0x3;
  p.finderBlocks = {{1, 1, 1}, {2, 2, 2}, {3, 3, 1}};
  p.finders = {{0, 0x11, Name(p, "AMBER"), false},
               {1, 0x22, Name(p, "BAY"), false},
               {2, 0x33, Name(p, "CEDAR"), false},
               {1, 0x44, Name(p, "HAVEN"), false}};
  p.stateFinderBits = 3;
  p.stateFinders = {1, 3, 2, 4};
  p.countryFinderBits = 3;
  p.countryFinders = {1, 2, 3, 4};
  if (accel) {
    // One-letter prefixes, each naming the first city that begins with it.
    std::vector<AccelEntry_t> entries;
    std::vector<std::string> const names = PlaceNames(leading);
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i == 0 || names[i][0] != names[i - 1][0]) entries.push_back({names[i].substr(0, 1), static_cast<uint32_t>(i) + 1});
    }
    p.accel = {{AccelHeader(1, 1), 0, entries, {}}};
    p.cityFlags |= 1u << 5;
  }
  return p;
}

}  // namespace tlx::mapbuild::mdr
