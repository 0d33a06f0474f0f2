// The test writer of a search index's feature search tables: from a list of features
// (name, type group, sub-type, map, language) the index whose features are numbered in name
// order, with the feature header and group tables (run-start marks on the first of each run
// of equal names), a feature index of name prefixes, and the feature-type list index and
// list of the sub-classes of groups that have a type code. Names sort by byte order, which
// is the collation of an index opened without a sort file. Test support only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TLX_SearchIndex.h"

namespace tlx::mapbuild::mdr {

struct FeatureSpec_t {
  std::string name;
  uint8_t group = 0;
  uint8_t subtype = 0;
  uint32_t map = 1;          // index map number (1 to 3)
  uint8_t language = 0;      // feature byte bits 0-5
  bool anyLanguage = false;  // either top bit of the feature byte
  uint32_t city = 0;         // index city number (with FeatureIndexOptions_t::cities)
};

// An index city of the feature product: cities of one name and state form a run of exact
// matches (marked on its first city). States 1 and 2 lie in country 1, state 3 in country 2.
struct FeatureCity_t {
  std::string name;
  uint32_t map = 1;
  uint32_t state = 1;
};

struct FeatureIndexOptions_t {
  unsigned prefixLength = 2;  // 0: no feature index
  bool typeLists = true;      // the feature-type list index and list
  uint16_t accelTable = 0;    // n > 0: acceleration table n over the features (prefix 1)
  bool cities = false;        // features carry index city numbers (FeatureCities)
};

struct FeatureProduct_t {
  Product_t product;
  File_t file;
  std::vector<FeatureSpec_t> sorted;  // feature n is sorted[n - 1]
  // With cities: the index label offsets of states 1 to 3 and countries 1 and 2 (item 0
  // unused), as the locality filter resolves them.
  std::vector<uint32_t> stateLabels, countryLabels;
};

// The index cities of a product with cities, in index order: ASHFORD twice in state 1 (a
// run of two), once in state 2, BRIDGE in state 3 and CEDAR in state 2.
std::vector<FeatureCity_t> FeatureCities();
// The state's country.
uint32_t FeatureStateCountry(uint32_t state);

// The sample of the feature search tests and seeds: 24 features of groups 3 and 5 (which
// have type codes) and 20 (which has none), with repeated names, several maps and two
// features of another language than `user` (one of them marked for any language).
std::vector<FeatureSpec_t> SampleFeatures(uint8_t user = 0);

// The type code of a type group (0 for a group without one).
uint16_t FeatureGroupCode(uint8_t group);
FeatureProduct_t FeatureProduct(std::vector<FeatureSpec_t> features, FeatureIndexOptions_t const& options = {});

}  // namespace tlx::mapbuild::mdr
