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
};

struct FeatureIndexOptions_t {
  unsigned prefixLength = 2;  // 0: no feature index
  bool typeLists = true;      // the feature-type list index and list
  uint16_t accelTable = 0;    // n > 0: acceleration table n over the features (prefix 1)
};

struct FeatureProduct_t {
  Product_t product;
  File_t file;
  std::vector<FeatureSpec_t> sorted;  // feature n is sorted[n - 1]
};

// The sample of the feature search tests and seeds: 24 features of groups 3 and 5 (which
// have type codes) and 20 (which has none), with repeated names, several maps and two
// features of another language than `user` (one of them marked for any language).
std::vector<FeatureSpec_t> SampleFeatures(uint8_t user = 0);

// The type code of a type group (0 for a group without one).
uint16_t FeatureGroupCode(uint8_t group);
FeatureProduct_t FeatureProduct(std::vector<FeatureSpec_t> features, FeatureIndexOptions_t const& options = {});

}  // namespace tlx::mapbuild::mdr
