// The category menu of searches in a map family's search index: the point entries and groups
// of the outdoor menu with the same ids and labels, their categories as the index's one-byte
// feature groups and subtypes, and the criteria of a feature search made from a choice.
#pragma once

#include <set>
#include <string>

#include "MPL_DirectorySearch.h"
#include "MPL_SearchParameters.h"

namespace mpl {

class MdrSearchParameters_t : public SearchParameters_t {
 public:
  // Fills the root with the 18 first-level entries; their static nodes are built on the first
  // construction and shared by every later one.
  MdrSearchParameters_t();
  ~MdrSearchParameters_t() override;

  // Cities (201) and all points of interest (202) are valid with any subtype; the rest as the
  // base menu says.
  bool ValidateTypes(Items_t type, Items_t subtype, ItemFilterFunctorIntf_t const& accept) const override;
  // The feature search for the choice, over the given maps; all points of interest search
  // groups 0 to 15 and 64 to 67.
  FeatureCriteria_t GenerateFindCriteria(std::wstring const& name, unsigned int locale, unsigned int encoding,
                                         Items_t type, Items_t subtype, std::set<unsigned int> const& maps,
                                         SearchType_t searchType) const;
};

}  // namespace mpl
