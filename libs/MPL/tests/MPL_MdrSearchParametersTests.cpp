// The category menu of searches in a map family's search index: its first level and labels,
// the choices it accepts, the feature-search criteria a choice makes, and the one-category
// "All" entries that stand first in their groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "MPL_MdrSearchParameters.h"
#include "WIN_Encoding.h"

namespace mpl_mdr_search_parameters_tests {

using mpl::Items_t;
using mpl::ItemLabels_t;
using Elements_t = std::vector<std::pair<unsigned, uint32_t>>;

// All 32 bits of a subtype mask set: the whole feature type, whatever the subtype.
constexpr uint32_t kAll = 0xFFFFFFFF;

class AcceptAll_t : public mpl::ItemFilterFunctorIntf_t {
 public:
  bool operator()(Items_t) const override { return true; }
};
// Together with the accepting filter this shows which choices consult the filter at all: one that
// passes here cannot depend on it.
class AcceptNone_t : public mpl::ItemFilterFunctorIntf_t {
 public:
  bool operator()(Items_t) const override { return false; }
};

// Keeps the order of the labels, so a comparison of the ids also checks the order of the menu.
std::vector<int> Ids(ItemLabels_t const& labels) {
  std::vector<int> ids;
  for (auto const& label : labels) ids.push_back(label.item);
  return ids;
}

// The groups and subtype masks a choice searches for.
Elements_t Search(mpl::MdrSearchParameters_t const& params, int type, int subtype) {
  // The same encoding is given for both encoding arguments. The name and the match mode are fixed
  // too, so the results differ by type and subtype alone.
  unsigned const encoding = win::Utf8Encoding();
  mpl::FeatureCriteria_t const criteria =
      params.GenerateFindCriteria(L"name", encoding, encoding, Items_t(type), Items_t(subtype), {}, mpl::eSearchPrefix);
  // The elements stay in the order the criteria hold them, and the expected lists below have to
  // follow it.
  Elements_t out;
  for (mpl::MdrFilterElement_t const& e : criteria.elements) out.emplace_back(e.Type(), e.Subtypes());
  return out;
}

// One bit for each subtype, which must be below 32: Bits({5, 21}) is 0x20 | 0x200000 = 0x00200020.
uint32_t Bits(std::initializer_list<unsigned> subtypes) {
  uint32_t mask = 0;
  for (unsigned s : subtypes) mask |= 1u << s;
  return mask;
}

TEST(MplMdrMenu, FirstLevelLabelsAndValidChoices) {
  mpl::MdrSearchParameters_t const params;
  std::vector<int> ids;
  for (auto const& [id, child] : params.Root().Children()) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<int>{201, 202, 220, 221, 222, 223, 224, 225, 226, 227, 228, 229, 230, 231, 232, 233,
                                   234, 235}));
  ItemLabels_t fixed, sorted;
  params.GetSearchLabels(fixed, sorted);
  // Cities can be chosen but show in no menu.
  EXPECT_EQ(Ids(fixed), std::vector<int>{202});
  std::vector<int> listed = Ids(sorted);
  // Sorted by id here, so the check covers which entries are listed and not the order the menu
  // gives them.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<int>{220, 221, 222, 223, 224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 235}));
  AcceptAll_t const all;
  AcceptNone_t const none;
  // Cities pass with a made-up subtype and a filter that refuses everything, so neither is
  // considered for them.
  EXPECT_TRUE(params.ValidateTypes(Items_t(201), Items_t(12345), none));
  EXPECT_TRUE(params.ValidateTypes(Items_t(202), Items_t(0), none));
  EXPECT_TRUE(params.ValidateTypes(Items_t(229), Items_t(251), all));
  EXPECT_FALSE(params.ValidateTypes(Items_t(229), Items_t(251), none));
  // 256 belongs to group 220. An accepting filter does not make it valid under 229.
  EXPECT_FALSE(params.ValidateTypes(Items_t(229), Items_t(256), all));
  // The attractions' "All" entry is a leaf that still stands first in its group.
  fixed.clear(), sorted.clear();
  params.GetSubtypeSearchLabels(Items_t(220), fixed, sorted);
  EXPECT_EQ(Ids(fixed), std::vector<int>{256});
  EXPECT_EQ(params.GetSubtypeSelectionIndex(Items_t(229), Items_t(251), all), 0u);
  // Agrees with the search for the same choice in the next test, where the mask of type 8 includes
  // bit 3.
  EXPECT_TRUE(params.MatchTypes(8, 3, Items_t(229), Items_t(251)));
}

TEST(MplMdrMenu, ChoicesBecomeFeatureSearches) {
  mpl::MdrSearchParameters_t const params;
  // The expected list has 1 + 15 + 4 = 20 elements: type 0, types 1 to 15 and types 64 to 67, each
  // with all its subtypes.
  Elements_t everything{{0, kAll}};
  for (unsigned t = 1; t <= 15; ++t) everything.emplace_back(t, kAll);
  for (unsigned t = 64; t <= 67; ++t) everything.emplace_back(t, kAll);
  EXPECT_EQ(Search(params, 202, 0), everything);
  EXPECT_EQ(Search(params, 220, 256), (Elements_t{{4, kAll}}));
  // One menu entry can span feature types: subtype 1 of type 4 (mask 0x2) and subtype 8 of type 5
  // (mask 0x100).
  EXPECT_EQ(Search(params, 220, 280), (Elements_t{{4, Bits({1})}, {5, Bits({8})}}));
  EXPECT_EQ(Search(params, 229, 251), (Elements_t{{4, Bits({3, 5, 11, 13, 14, 15, 16, 20, 21, 23})},
                                                  {7, Bits({5, 21})},
                                                  {8, Bits({0, 1, 3, 4, 5, 6, 7, 8})},
                                                  {11, Bits({4, 15, 16})}}));
  // Subtype 0 stands for the group itself, which here comes out as one whole type.
  EXPECT_EQ(Search(params, 226, 0), (Elements_t{{14, kAll}}));
  // Type 147 lies outside the types that choice 202 lists above; it is reached through its own
  // group.
  EXPECT_EQ(Search(params, 235, 375), (Elements_t{{147, Bits({7})}}));
}

}  // namespace mpl_mdr_search_parameters_tests
