// The category menus of the map database: the outdoor menu that the program uses, the
// marine menu built directly, the one menu of the process under concurrent first calls,
// and the texts of every label.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "MPL_Filter.h"
#include "MPL_MarineSearchParameters.h"
#include "MPL_OutdoorSearchParameters.h"
#include "MPL_SearchParameters.h"

namespace mpl_search_parameters_tests {

using mpl::Items_t;
using mpl::ItemLabels_t;
using Contents_t = std::vector<std::pair<uint16_t, uint32_t>>;

constexpr uint32_t kAll = 0xFFFFFFFF;

class Accept_t : public mpl::ItemFilterFunctorIntf_t {
 public:
  explicit Accept_t(std::function<bool(int)> accept = [](int) { return true; }) : mAccept(std::move(accept)) {}
  bool operator()(Items_t item) const override { return mAccept(item); }

 private:
  std::function<bool(int)> mAccept;
};

std::vector<int> ChildIds(mpl::SearchParameters_t const& params) {
  std::vector<int> ids;
  for (auto const& [id, child] : params.Root().Children()) ids.push_back(id);
  return ids;
}

std::vector<int> Ids(ItemLabels_t const& labels) {
  std::vector<int> ids;
  for (auto const& label : labels) ids.push_back(label.item);
  return ids;
}

Contents_t Contents(mpl::Filter_t const& filter) {
  Contents_t contents;
  for (auto const& element : filter) contents.emplace_back(element.Type(), element.Subtypes());
  return contents;
}

// Plain case-insensitive order of texts, to check the menu rows against.
bool NoCaseLess(std::wstring const& a, std::wstring const& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](wchar_t x, wchar_t y) { return std::towlower(x) < std::towlower(y); });
}

// Every node below the root, depth first.
void Walk(mpl::ItemComponent_t const& node, std::vector<mpl::ItemComponent_t const*>& nodes) {
  if (auto const* composite = node.Composite()) {
    for (auto const& [id, child] : composite->Children()) {
      nodes.push_back(child);
      Walk(*child, nodes);
    }
  }
}

const std::vector<int> kOutdoorEntries{201, 202, 220, 221, 222, 223, 224, 225, 226, 227, 228, 229,
                                       230, 231, 232, 233, 234, 235, 237, 238, 239, 240, 241, 242};

TEST(MplOutdoorMenu, FirstLevelAndItsLabels) {
  mpl::MdbSearchParameters_t const& params = mpl::MdbSearchParameters();
  EXPECT_EQ(ChildIds(params), kOutdoorEntries);
  EXPECT_EQ(&params, &mpl::MdbSearchParameters());

  ItemLabels_t fixed, sorted;
  params.GetSearchLabels(fixed, sorted);
  EXPECT_EQ(Ids(fixed), std::vector<int>{202});
  std::vector<int> searchSorted{201};
  for (int id = 220; id <= 235; ++id) searchSorted.push_back(id);
  EXPECT_EQ(Ids(sorted), searchSorted);
  fixed.clear();
  sorted.clear();
  params.GetDisplayFilterLabels(fixed, sorted);
  EXPECT_EQ(Ids(fixed), std::vector<int>{202});
  EXPECT_EQ(sorted.size(), 23u);
  EXPECT_EQ(sorted.back().item, 242);
  EXPECT_EQ(sorted.back().itemClass, mpl::Lines);

  // The transportation lines are display filters only.
  fixed.clear();
  sorted.clear();
  params.GetSubtypeSearchLabels(Items_t(239), fixed, sorted);
  EXPECT_TRUE(fixed.empty() && sorted.empty());
  params.GetSubtypeDisplayFilterLabels(Items_t(239), fixed, sorted);
  EXPECT_EQ(Ids(fixed), std::vector<int>{267});
  EXPECT_EQ(Ids(sorted), (std::vector<int>{389, 390, 391, 392, 393}));
  // A leaf entry has no subtype labels.
  fixed.clear();
  sorted.clear();
  params.GetSubtypeSearchLabels(Items_t(201), fixed, sorted);
  EXPECT_TRUE(fixed.empty() && sorted.empty());

  EXPECT_EQ(params.FindLabel(Items_t(453)), L"");
  EXPECT_EQ(params.FindLabel(Items_t(201)), L"Cities");
  EXPECT_EQ(params.FindLabel(Items_t(352)), L"Truck Stops");
  EXPECT_EQ(params.GetFirstSubtypeIndex(Items_t(223)), 259);
  EXPECT_EQ(params.GetFirstSubtypeIndex(Items_t(231)), 0);
}

// The size of every group, its "All" entry included, as the menus list them.
TEST(MplMenus, EveryGroupHasItsEntries) {
  const std::map<int, std::size_t> outdoor{{220, 8}, {221, 10}, {222, 6}, {223, 20}, {224, 4}, {225, 6},
                                           {226, 10}, {228, 12}, {229, 13}, {230, 4}, {232, 9}, {233, 5},
                                           {234, 9}, {235, 4}, {239, 6}, {241, 3}, {242, 5}};
  const std::map<int, std::size_t> marine{{226, 10}, {234, 8}, {236, 2}, {243, 7}, {244, 4}};
  const mpl::MarineSearchParameters_t marineMenu;
  for (auto const& [menu, sizes] : {std::pair<mpl::SearchParameters_t const*, std::map<int, std::size_t> const*>{
                                        &mpl::MdbSearchParameters(), &outdoor},
                                    {&marineMenu, &marine}}) {
    for (auto const& [group, size] : *sizes) {
      auto const* composite = menu->Root().Children().at(Items_t(group))->Composite();
      ASSERT_NE(composite, nullptr) << group;
      EXPECT_EQ(composite->Children().size(), size) << group;
      // The "All" entry (or the first entry of the offshore services) holds every leaf.
      auto const* all = composite->Children().begin()->second->Composite();
      if (all != nullptr) { EXPECT_EQ(all->Children().size(), size - 1) << group; }
    }
  }
  auto const* cities = mpl::MdbSearchParameters().Root().Children().at(Items_t(201))->Leaf();
  ASSERT_NE(cities, nullptr);
  EXPECT_EQ(cities->Categories().size(), 14u);
}

TEST(MplOutdoorMenu, FiltersOfAChoice) {
  mpl::MdbSearchParameters_t const& params = mpl::MdbSearchParameters();
  const mpl::Filter_t allPoi(uint16_t{1}, uint16_t{325}, mpl::Filter_t::Inclusive);
  for (int subtype : {0, 201, 259, 999}) {
    EXPECT_TRUE(params.GenerateFindFilter(Items_t(202), Items_t(subtype)).Equals(allPoi)) << subtype;
    EXPECT_TRUE(params.GenerateDisplayFilter(Items_t(202), Items_t(subtype)).Equals(allPoi)) << subtype;
  }
  // The fuel group's "All" entry: the union of its three leaves.
  EXPECT_EQ(Contents(params.GenerateFindFilter(Items_t(230), Items_t(252))),
            (Contents_t{{46, 1u << 6}, {47, (1u << 1) | (1u << 22)}, {68, kAll}, {271, 1u << 6},
                        {272, (1u << 1) | (1u << 22)}}));
  // A subtype that is not in the group takes the group's first child, its "All" entry.
  EXPECT_TRUE(params.GenerateFindFilter(Items_t(230), Items_t(999))
                  .Equals(params.GenerateFindFilter(Items_t(230), Items_t(252))));
  EXPECT_EQ(params.GetSubtypeComponent(Items_t(230), Items_t(999)).ItemId(), 252);
  EXPECT_EQ(params.GetSubtypeComponent(Items_t(231), Items_t(999)).ItemId(), 231);
  EXPECT_EQ(Contents(params.GenerateFindFilter(Items_t(231), Items_t(0))),
            (Contents_t{{48, 1u << 2}, {75, kAll}, {100, 1u << 8}, {273, 1u << 2}}));

  // A line entry: nothing to search for (an empty filter, which passes everything), and its
  // line types on the display.
  const mpl::Filter_t lineSearch = params.GenerateFindFilter(Items_t(238), Items_t(0));
  EXPECT_TRUE(lineSearch.empty());
  EXPECT_FALSE(lineSearch.exclusive());
  EXPECT_EQ(Contents(params.GenerateDisplayFilter(Items_t(238), Items_t(0))),
            (Contents_t{{28, kAll}, {29, kAll}, {30, kAll}, {75, 0x1C}}));
  EXPECT_EQ(Contents(params.GenerateDisplayFilter(Items_t(241), Items_t(384))),
            (Contents_t{{32, kAll}, {33, kAll}, {34, kAll}, {73, kAll}}));

  EXPECT_FALSE(params.GenerateFilterMask(Items_t(230), Items_t(252)).IsKnown());
  EXPECT_FALSE(params.GenerateFilterMask(Items_t(999), Items_t(0)).IsKnown());
}

TEST(MplOutdoorMenu, ChoicesRowsAndFeatures) {
  mpl::MdbSearchParameters_t const& params = mpl::MdbSearchParameters();
  const Accept_t all;
  EXPECT_FALSE(params.ValidateTypes(Items_t(200), Items_t(201), all));
  EXPECT_FALSE(params.ValidateTypes(Items_t(-3), Items_t(0), all));
  EXPECT_TRUE(params.ValidateTypes(Items_t(223), Items_t(304), all));
  EXPECT_FALSE(params.ValidateTypes(Items_t(223), Items_t(280), all));
  EXPECT_FALSE(params.ValidateTypes(Items_t(236), Items_t(266), all));
  EXPECT_TRUE(params.ValidateTypes(Items_t(201), Items_t(12345), all));
  EXPECT_FALSE(params.ValidateTypes(Items_t(201), Items_t(12345), Accept_t([](int id) { return id != 12345; })));
  EXPECT_FALSE(params.ValidateTypes(Items_t(223), Items_t(304), Accept_t([](int id) { return id != 223; })));

  EXPECT_EQ(params.GetSubtypeSelectionIndex(Items_t(226), Items_t(262), all), 0u);
  for (int leaf : {201, 202, 227, 231}) EXPECT_EQ(params.GetSubtypeSelectionIndex(Items_t(leaf), Items_t(0), all), 0u);
  // All points of interest is the one fixed row; the others follow by text.
  EXPECT_EQ(params.GetTypeSelectionIndex(Items_t(202), all), 0u);
  ItemLabels_t fixed, sorted;
  params.GetSubtypeSearchLabels(Items_t(223), fixed, sorted);
  std::sort(sorted.begin(), sorted.end(), [](auto const& a, auto const& b) { return NoCaseLess(a.text, b.text); });
  for (std::size_t row = 0; row < sorted.size(); ++row) {
    EXPECT_EQ(params.GetSubtypeSelectionIndex(Items_t(223), sorted[row].item, all), row + 1) << sorted[row].item;
  }
  // Without the first sorted row, the next takes its place.
  const int first = sorted[0].item;
  EXPECT_EQ(params.GetSubtypeSelectionIndex(Items_t(223), sorted[1].item,
                                            Accept_t([first](int id) { return id != first; })),
            1u);

  EXPECT_TRUE(params.MatchTypes(44, 9, Items_t(222), Items_t(258)));
  EXPECT_FALSE(params.MatchTypes(44, 9, Items_t(222), Items_t(296)));
  EXPECT_TRUE(params.MatchTypes(44, 9, Items_t(222), Items_t(282)));
  EXPECT_TRUE(params.MatchTypes(5, 77, Items_t(201), Items_t(0)));

  EXPECT_EQ(params.GetSubtypeComponent(Items_t(201), Items_t(0)).GetItem(5, 0x12345).Value(), 201);
  EXPECT_EQ(params.GetSubtypeComponent(Items_t(201), Items_t(0)).GetItem(276, 0).Value(), 201);
  // Truck stops under auto services and fuel, with their "All" entries; and, since
  // categories carry no item class, the transportation lines' "other" leaf (47/*).
  EXPECT_EQ(params.GetItems(47, 1u << 22),
            (mpl::ItemSet_t{Items_t(221), Items_t(230), Items_t(239), Items_t(250), Items_t(252), Items_t(267),
                            Items_t(352), Items_t(390)}));
  EXPECT_TRUE(params.GetItems(9999, kAll).empty());
  std::wstring typeLabel, subtypeLabel;
  params.GetTypeStrings(47, 22, typeLabel, subtypeLabel);
  EXPECT_EQ(typeLabel, L"Auto Services");
  EXPECT_EQ(subtypeLabel, L"Truck Stops");
  // Type 18 is a road line type and a marine point type: the marine group (226) has the
  // lower id of the two entries.
  params.GetTypeStrings(18, 0, typeLabel, subtypeLabel);
  EXPECT_EQ(typeLabel, L"Marine");
}

TEST(MplOutdoorMenu, TheMarineFlagAfterTheFirstCallChangesNothing) {
  mpl::MdbSearchParameters_t const& first = mpl::MdbSearchParameters();
  mpl::AppUsesMarineSearchParameters();
  EXPECT_TRUE(mpl::DoesAppUseMarineSearchParameters());
  EXPECT_EQ(&mpl::MdbSearchParameters(), &first);
  EXPECT_EQ(ChildIds(mpl::MdbSearchParameters()), kOutdoorEntries);
}

TEST(MplOutdoorMenuDeathTest, UnknownChoicesAreBrokenPreconditions) {
  mpl::MdbSearchParameters_t const& params = mpl::MdbSearchParameters();
  EXPECT_DEATH(static_cast<void>(params.GenerateFilterMask(Items_t(243), Items_t(394))), "");
  EXPECT_DEATH(static_cast<void>(params.GetSubtypeComponent(Items_t(999), Items_t(0))), "");
  EXPECT_DEATH(static_cast<void>(params.GetSubtypeSelectionIndex(Items_t(223), Items_t(280), Accept_t())), "");
  ItemLabels_t fixed, sorted;
  EXPECT_DEATH(params.GetSubtypeSearchLabels(Items_t(236), fixed, sorted), "");
}

TEST(MplMarineMenu, TheMarineGroupsReplaceAndJoinTheOutdoorOnes) {
  const mpl::MarineSearchParameters_t marine;
  std::vector<int> expected = kOutdoorEntries;
  expected.insert(std::find(expected.begin(), expected.end(), 237), 236);
  expected.push_back(243);
  expected.push_back(244);
  EXPECT_EQ(ChildIds(marine), expected);
  EXPECT_EQ(expected.size(), 27u);

  EXPECT_EQ(marine.GenerateFilterMask(Items_t(243), Items_t(399)).Value(), 0x6u);
  EXPECT_EQ(marine.GenerateFilterMask(Items_t(243), Items_t(394)).Value(), 0x180u);
  EXPECT_FALSE(marine.GenerateFilterMask(Items_t(243), Items_t(271)).IsKnown());
  EXPECT_FALSE(marine.GenerateFilterMask(Items_t(243), Items_t(5)).IsKnown());
  for (int service : {271, 394, 395, 396, 397, 398, 399, 5}) {
    EXPECT_EQ(Contents(marine.GenerateFindFilter(Items_t(243), Items_t(service))), (Contents_t{{18, kAll}}))
        << service;
  }

  const Accept_t all;
  EXPECT_TRUE(marine.ValidateTypes(Items_t(244), Items_t(343), all));
  EXPECT_FALSE(marine.ValidateTypes(Items_t(234), Items_t(343), all));

  ItemLabels_t fixed, sorted;
  marine.GetSearchLabels(fixed, sorted);
  std::vector<int> searchIds = Ids(sorted);
  EXPECT_NE(std::find(searchIds.begin(), searchIds.end(), 243), searchIds.end());
  EXPECT_NE(std::find(searchIds.begin(), searchIds.end(), 244), searchIds.end());
  fixed.clear();
  sorted.clear();
  marine.GetDisplayFilterLabels(fixed, sorted);
  std::vector<int> displayIds = Ids(sorted);
  EXPECT_NE(std::find(displayIds.begin(), displayIds.end(), 243), displayIds.end());
  EXPECT_NE(std::find(displayIds.begin(), displayIds.end(), 236), displayIds.end());
  EXPECT_EQ(std::find(displayIds.begin(), displayIds.end(), 244), displayIds.end());

  // The offshore services have no fixed row: every row is by text, "All" among them.
  fixed.clear();
  sorted.clear();
  marine.GetSubtypeSearchLabels(Items_t(243), fixed, sorted);
  EXPECT_TRUE(fixed.empty());
  ASSERT_EQ(sorted.size(), 7u);
  std::sort(sorted.begin(), sorted.end(), [](auto const& a, auto const& b) { return NoCaseLess(a.text, b.text); });
  for (std::size_t row = 0; row < sorted.size(); ++row) {
    EXPECT_EQ(marine.GetSubtypeSelectionIndex(Items_t(243), sorted[row].item, all), row) << sorted[row].item;
  }
  // The inland "All" entry is a search entry sorted among the services.
  fixed.clear();
  sorted.clear();
  marine.GetSubtypeSearchLabels(Items_t(244), fixed, sorted);
  EXPECT_TRUE(fixed.empty());
  EXPECT_EQ(Ids(sorted), (std::vector<int>{272, 343, 400, 401}));
}

TEST(MplMarineMenu, TheOutdoorNodesStayAsTheyWere) {
  const mpl::MarineSearchParameters_t marine;
  const mpl::OutdoorSearchParameters_t outdoor;
  // Leaf 330 of the outdoor marine group holds 18/*, the marine one does not; 71/* moved
  // from the fishing leaf to the inland services.
  EXPECT_TRUE(outdoor.MatchTypes(18, 3, Items_t(226), Items_t(330)));
  EXPECT_FALSE(marine.MatchTypes(18, 3, Items_t(226), Items_t(330)));
  EXPECT_TRUE(outdoor.MatchTypes(71, 0, Items_t(226), Items_t(327)));
  EXPECT_FALSE(marine.MatchTypes(71, 0, Items_t(226), Items_t(327)));
  EXPECT_TRUE(marine.MatchTypes(71, 0, Items_t(244), Items_t(401)));
  EXPECT_TRUE(outdoor.ValidateTypes(Items_t(234), Items_t(343), Accept_t()));
  // Categories carry no item class: type 18 is a road line and an offshore service.
  EXPECT_EQ(marine.GetItems(18, 1),
            (mpl::ItemSet_t{Items_t(239), Items_t(243), Items_t(267), Items_t(271), Items_t(391), Items_t(394),
                            Items_t(395), Items_t(396), Items_t(397), Items_t(398), Items_t(399)}));
  EXPECT_EQ(ChildIds(outdoor), kOutdoorEntries);
}

// Each label of both menus is a text of the "mpl" table (a missing key would come back as
// the key itself).
TEST(MplMenus, EveryLabelKeyHasAText) {
  const mpl::MarineSearchParameters_t marine;
  for (mpl::SearchParameters_t const* params :
       {static_cast<mpl::SearchParameters_t const*>(&mpl::MdbSearchParameters()),
        static_cast<mpl::SearchParameters_t const*>(&marine)}) {
    std::vector<mpl::ItemComponent_t const*> nodes;
    Walk(params->Root(), nodes);
    ASSERT_GT(nodes.size(), 150u);
    for (mpl::ItemComponent_t const* node : nodes) {
      ASSERT_FALSE(node->Label().empty()) << node->ItemId();
      ASSERT_NE(node->Label().rfind(L"IDS_", 0), 0u) << node->ItemId() << ": no text for the key";
    }
  }
}

// Must make the process's first menu: CTest runs it alone (ALONE); in company it skips.
TEST(MplMenusAlone, TheMarineFlagSetFirstMakesTheMarineMenu) {
  if (::testing::UnitTest::GetInstance()->test_to_run_count() != 1) GTEST_SKIP();
  EXPECT_FALSE(mpl::DoesAppUseMarineSearchParameters());
  mpl::AppUsesMarineSearchParameters();
  mpl::MdbSearchParameters_t const& params = mpl::MdbSearchParameters();
  EXPECT_EQ(ChildIds(params).size(), 27u);
  EXPECT_EQ(params.GenerateFilterMask(Items_t(243), Items_t(399)).Value(), 0x6u);
  EXPECT_EQ(params.GenerateFilterMask(Items_t(243), Items_t(394)).Value(), 0x180u);
  EXPECT_FALSE(params.GenerateFilterMask(Items_t(243), Items_t(271)).IsKnown());
  EXPECT_EQ(Contents(params.GenerateFindFilter(Items_t(243), Items_t(397))), (Contents_t{{18, kAll}}));
  ItemLabels_t fixed, sorted;
  params.GetDisplayFilterLabels(fixed, sorted);
  const std::vector<int> displayIds = Ids(sorted);
  EXPECT_NE(std::find(displayIds.begin(), displayIds.end(), 236), displayIds.end());
  EXPECT_EQ(std::find(displayIds.begin(), displayIds.end(), 244), displayIds.end());
}

}  // namespace mpl_search_parameters_tests
