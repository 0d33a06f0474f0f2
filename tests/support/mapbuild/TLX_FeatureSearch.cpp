#include "TLX_FeatureSearch.h"

#include <algorithm>
#include <map>

namespace tlx::mapbuild::mdr {

namespace tlx_feature_search {

void PutLe(Bytes& b, uint64_t v, unsigned n) {
  for (unsigned i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace tlx_feature_search

uint16_t FeatureGroupCode(uint8_t group) {
  static constexpr uint16_t kCodes[13] = {0x4540, 0x4560, 0x4580, 0x45A0, 0x45C0, 0x45E0, 0x4600,
                                          0x4600, 0x4B20, 0x4C80, 0x4CA0, 0x4CC0, 0x4240};
  return group >= 2 && group <= 14 ? kCodes[group - 2] : 0;
}

FeatureProduct_t FeatureProduct(std::vector<FeatureSpec_t> features, FeatureIndexOptions_t const& options) {
  using tlx_feature_search::PutLe;
  FeatureProduct_t out;
  std::stable_sort(features.begin(), features.end(),
                   [](FeatureSpec_t const& a, FeatureSpec_t const& b) { return a.name < b.name; });
  out.sorted = features;
  Product_t& p = out.product;
  p.mapIds = {100, 200, 300};
  p.featureFlags = 0x2 | 0x400 | (options.accelTable ? uint32_t{options.accelTable} << 5 : 0u);
  for (std::size_t i = 0; i < features.size(); ++i) {
    FeatureSpec_t const& f = features[i];
    Feature_t x;
    x.map = f.map;
    x.point = 0x10000 | static_cast<uint32_t>(i + 1);
    x.label = p.Label(p.names.size());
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
      bool const mark = k == 0 || features[members[k - 1] - 1].name != features[n - 1].name;
      p.featureGroups.push_back({features[n - 1].subtype, n, mark});
    }
  }
  if (options.accelTable) {
    AccelTable_t t;
    t.header = AccelHeader(1, 2);
    for (std::size_t i = 0; i < features.size(); ++i) {
      std::string const prefix = features[i].name.substr(0, 1);
      if (t.entries.empty() || t.entries.back().prefix != prefix) t.entries.push_back({prefix, static_cast<uint32_t>(i + 1)});
    }
    p.accel.resize(options.accelTable);
    p.accel[options.accelTable - 1] = t;
    for (auto& a : p.accel) {
      if (a.entries.empty() && a.blocks.empty()) a = t;
    }
  }
  out.file = Layout(p);
  if (options.prefixLength > 0) {
    Table_t t;
    unsigned const l = options.prefixLength;
    t.recSize = l + 2;
    t.flags = l << 8;
    for (std::size_t i = 0; i < features.size(); ++i) {
      std::string const prefix = features[i].name.substr(0, l);
      if (i > 0 && features[i - 1].name.substr(0, l) == prefix) continue;
      for (unsigned k = 0; k < l; ++k) t.data.push_back(k < prefix.size() ? static_cast<uint8_t>(prefix[k]) : 0);
      PutLe(t.data, i + 1, 2);
    }
    if (!t.data.empty()) out.file.tables[181] = t;
  }
  if (options.typeLists) {
    std::map<uint16_t, std::vector<uint32_t>> runs;
    for (std::size_t i = 0; i < features.size(); ++i) {
      uint16_t const code = FeatureGroupCode(features[i].group);
      if (code != 0) runs[static_cast<uint16_t>(code | features[i].subtype)].push_back(static_cast<uint32_t>(i + 1));
    }
    Table_t index, list;
    index.recSize = 4, index.flags = 1;
    list.recSize = 2, list.flags = 1;
    uint32_t entry = 1;
    for (auto const& [code, members] : runs) {
      PutLe(index.data, code, 2);
      PutLe(index.data, entry, 2);
      for (std::size_t k = 0; k < members.size(); ++k) {
        uint32_t const n = members[k];
        bool const mark = k == 0 || features[members[k - 1] - 1].name != features[n - 1].name;
        PutLe(list.data, n | (mark ? 0x8000u : 0u), 2);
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
