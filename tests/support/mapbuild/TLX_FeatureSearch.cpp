/*
 * Builds a search index for feature searches from a list of specifications. Features are sorted by
 * name and numbered from 1, and every later table refers to those numbers. The product model is
 * completed first, with groups, acceleration tables and cities, and then laid out as a file. The
 * prefix index and the type lists are added afterwards, straight into the file's tables.
 */
#include "TLX_FeatureSearch.h"

#include <algorithm>
#include <map>

namespace tlx::mapbuild::mdr {

namespace tlx_feature_search {

void PutLe(Bytes& b, uint64_t v, unsigned n) {
  for (unsigned i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The bytes of a field that holds numbers up to n below a top mark bit.
unsigned MarkedWidth(uint64_t n) {
  // One bit of the field is kept for the mark: 127 fits one byte, 128 needs two. The width stops
  // at 4.
  unsigned w = 1;
  while (w < 4 && n >= (uint64_t{1} << (8 * w - 1))) ++w;
  return w;
}

}  // namespace tlx_feature_search

uint16_t FeatureGroupCode(uint8_t group) {
  // Indexed by group less 2, so group 3 gives 0x4560. Groups 8 and 9 share 0x4600.
  static constexpr uint16_t kCodes[13] = {0x4540, 0x4560, 0x4580, 0x45A0, 0x45C0, 0x45E0, 0x4600,
                                          0x4600, 0x4B20, 0x4C80, 0x4CA0, 0x4CC0, 0x4240};
  return group >= 2 && group <= 14 ? kCodes[group - 2] : 0;
}

std::vector<FeatureCity_t> FeatureCities() {
  return {{"ASHFORD", 1, 1}, {"ASHFORD", 2, 1}, {"ASHFORD", 3, 2}, {"BRIDGE", 1, 3}, {"CEDAR", 2, 2}};
}

uint32_t FeatureStateCountry(uint32_t state) { return state == 3 ? 2 : 1; }

std::vector<FeatureSpec_t> SampleFeatures(uint8_t user) {
  // Wraps within the six language bits, so a user language of 63 gives 0.
  auto const other = static_cast<uint8_t>((user + 1) & 0x3F);
  return {
      {"ANCHOR", 3, 1, 1},  {"APPLE", 5, 0, 2},   {"ARCADE", 3, 2, 1},  {"BAGEL", 20, 1, 1}, {"BAKERY", 3, 1, 1},
      {"BAKERY", 3, 1, 2},  {"BAKERY", 5, 0, 3},  {"BAKERY", 3, 2, 1},  {"BANK", 20, 1, 2}, {"BAR", 3, 1, 3},
      {"BEACH", 5, 2, 1},   {"CAFE", 3, 1, 1},    {"CAFE", 3, 2, 2},    {"CASTLE", 5, 1, 1}, {"CHURCH", 20, 1, 1},
      {"DELI", 3, 1, 1, other}, {"DINER", 3, 1, 1, user}, {"DOCK", 5, 3, 2, other, true}, {"EATERY", 3, 2, 1},
      {"FERRY", 5, 3, 3},   {"GARDEN", 5, 1, 1},  {"GRILL", 3, 1, 2},   {"HALL", 20, 2, 1},  {"HARBOUR", 5, 3, 1},
  };
}

FeatureProduct_t FeatureProduct(std::vector<FeatureSpec_t> features, FeatureIndexOptions_t const& options) {
  using tlx_feature_search::MarkedWidth;
  using tlx_feature_search::PutLe;
  FeatureProduct_t out;
  // Features of equal name keep their given order, which makes the numbering repeatable.
  std::stable_sort(features.begin(), features.end(),
                   [](FeatureSpec_t const& a, FeatureSpec_t const& b) { return a.name < b.name; });
  out.sorted = features;
  Product_t& p = out.product;
  p.mapIds = {100, 200, 300};
  p.featureFlags = 0x2 | 0x400 | (options.accelTable ? uint32_t{options.accelTable} << 5 : 0u);
  uint32_t label = 0;  // the offset of the next name in the label area
  for (std::size_t i = 0; i < features.size(); ++i) {
    FeatureSpec_t const& f = features[i];
    Feature_t x;
    x.map = f.map;
    x.point = 0x10000 | static_cast<uint32_t>(i + 1);
    x.label = label;
    // Counts the name and one closing byte, so offsets match only while names are appended in this
    // same order. Names added later, for cities, go behind all of these.
    label += static_cast<uint32_t>(f.name.size() + 1);
    p.names.push_back(f.name);
    x.flag7 = f.anyLanguage;
    x.flag6 = false;
    x.value = f.language;
    p.features.push_back(x);
  }
  // Groups in ascending number, entries in name order, a mark on each new name.
  std::map<uint8_t, std::vector<uint32_t>> groups;
  for (std::size_t i = 0; i < features.size(); ++i) groups[features[i].group].push_back(static_cast<uint32_t>(i + 1));
  for (auto const& [group, members] : groups) {
    p.featureTypes.push_back({group, static_cast<uint32_t>(p.featureGroups.size() + 1)});
    for (std::size_t k = 0; k < members.size(); ++k) {
      uint32_t const n = members[k];
      // Compares with the previous member of the same group, not the previous feature. In the
      // sample, group 3 holds BAKERY as features 5, 6 and 8, and only 5 is marked although 7 lies
      // in group 5.
      bool const mark = k == 0 || features[members[k - 1] - 1].name != features[n - 1].name;
      p.featureGroups.push_back({features[n - 1].subtype, n, mark});
    }
  }
  // The header's first-entry field holds every group's first entry (two bytes at least, as
  // before; more once the group table passes 65535 entries).
  p.featureTypeSize = static_cast<uint16_t>(1 + std::max(2u, RnumWidth(p.featureGroups.size() + 1)));
  if (options.accelTable) {
    AccelTable_t t;
    t.header = AccelHeader(1, 2);
    for (std::size_t i = 0; i < features.size(); ++i) {
      std::string const prefix = features[i].name.substr(0, 1);
      // One entry for each first letter, with the first feature that has it: in the sample A gives
      // 1, B gives 4 and C gives 12.
      if (t.entries.empty() || t.entries.back().prefix != prefix) t.entries.push_back({prefix, static_cast<uint32_t>(i + 1)});
    }
    p.accel.resize(options.accelTable);
    p.accel[options.accelTable - 1] = t;
    // Tables below the requested number would be empty, so they get the same content.
    for (auto& a : p.accel) {
      if (a.entries.empty() && a.blocks.empty()) a = t;
    }
  }
  if (options.cities) {
    // 2-byte city number fields that always hold index city numbers (flags bits 0 and 4,
    // width bits 0); cities with their region and index label, runs of exact matches marked.
    p.featureFlags |= 0x1 | 0x10;
    // The top bit of the two-byte field marks an index city number, which leaves 15 bits for the
    // number.
    for (std::size_t i = 0; i < features.size(); ++i) p.features[i].city = 0x8000u | features[i].city;
    auto name = [&p](std::string const& text) {
      p.names.push_back(text);
      return p.Label(p.names.size() - 1);
    };
    out.countryLabels = {0, name("ATLANTIS"), name("BOREA")};
    out.stateLabels = {0, name("NORTH"), name("SOUTH"), name("EAST")};
    // Each of the three maps has its own country and state records, which share the labels made
    // above.
    for (uint32_t m = 1; m <= 3; ++m) {
      for (uint32_t c = 1; c <= 2; ++c) p.countries.push_back({m, c, out.countryLabels[c]});
      for (uint32_t st = 1; st <= 3; ++st) p.states.push_back({m, st, FeatureStateCountry(st), out.stateLabels[st]});
    }
    p.cityFlags = 0x4 | 0x8 | 0x10;
    std::vector<FeatureCity_t> const cities = FeatureCities();
    uint32_t perMap[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < cities.size(); ++i) {
      FeatureCity_t const& x = cities[i];
      City_t c;
      // Cities count from 1 within their map: BRIDGE is the second of map 1, CEDAR the second of
      // map 2.
      c.map = x.map, c.number = ++perMap[x.map], c.region = x.state;
      c.label = name(x.name);
      c.mapLabel = 0x100 + static_cast<uint32_t>(i);
      // Only neighbours are compared, so cities of one name and state must be adjacent. The first
      // ASHFORD gets 0x800100, the second 0x101, and the third, in another state, is marked again.
      if (i == 0 || cities[i - 1].name != x.name || cities[i - 1].state != x.state) c.mapLabel |= 0x800000u;
      p.cities.push_back(c);
    }
  }
  // The model must be complete here, since later changes to it would not reach the file.
  out.file = Layout(p);
  if (options.prefixLength > 0) {
    Table_t t;
    unsigned const l = options.prefixLength;
    unsigned const width = RnumWidth(features.size() + 1);
    t.recSize = l + width;
    t.flags = l << 8;
    for (std::size_t i = 0; i < features.size(); ++i) {
      std::string const prefix = features[i].name.substr(0, l);
      // Sorted names keep equal prefixes together, so one entry with the first feature's number is
      // enough. With length 2 the sample gives AN 1, AP 2, AR 3, BA 4, BE 11.
      if (i > 0 && features[i - 1].name.substr(0, l) == prefix) continue;
      for (unsigned k = 0; k < l; ++k) t.data.push_back(k < prefix.size() ? static_cast<uint8_t>(prefix[k]) : 0);
      PutLe(t.data, i + 1, width);
    }
    if (!t.data.empty()) out.file.tables[181] = t;
  }
  if (options.typeLists) {
    std::map<uint16_t, std::vector<uint32_t>> runs;
    for (std::size_t i = 0; i < features.size(); ++i) {
      uint16_t const code = FeatureGroupCode(features[i].group);
      // The codes' low five bits are zero and take the sub-type: group 3 with sub-type 1 is
      // 0x4561. Features are visited in name order, so each run is sorted too.
      if (code != 0) runs[static_cast<uint16_t>(code | features[i].subtype)].push_back(static_cast<uint32_t>(i + 1));
    }
    Table_t index, list;
    unsigned const width = MarkedWidth(features.size() + 1);
    unsigned const first = RnumWidth(features.size() + 2);
    index.recSize = 2 + first, index.flags = first - 1;
    list.recSize = width, list.flags = width - 1;
    // Counts list records from 1 across all codes, so each index record points at the first list
    // record of its code.
    uint32_t entry = 1;
    for (auto const& [code, members] : runs) {
      PutLe(index.data, code, 2);
      PutLe(index.data, entry, first);
      for (std::size_t k = 0; k < members.size(); ++k) {
        uint32_t const n = members[k];
        bool const mark = k == 0 || features[members[k - 1] - 1].name != features[n - 1].name;
        // The mark is the field's top bit: in a one-byte field a marked feature 5 is written as
        // 0x85.
        PutLe(list.data, n | (mark ? uint64_t{1} << (8 * width - 1) : 0u), width);
        ++entry;
      }
    }
    if (!index.data.empty()) {
      out.file.tables[258] = index;
      out.file.tables[272] = list;
    }
  }
  return out;
}

}  // namespace tlx::mapbuild::mdr
