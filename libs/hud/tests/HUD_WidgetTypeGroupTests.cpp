// The gauge catalogue's category trees: their shape, the order of their types, and the
// group's own operations.
#include <gtest/gtest.h>

#include <vector>

#include "BASE_String.h"
#include "HUD_WidgetTypeGroup.h"

namespace hud_widgettypegroup_tests {

using hud::NonDataWidgetType_t;
using hud::WidgetType_t;
using hud::WidgetTypeGroup_t;

// The catalogue keys of the types: "ValueDataType:<n>" or "NonValueDataType:<n>".
std::vector<std::wstring> Keys(const WidgetTypeGroup_t::Types_t& types) {
  // Turns types into their key strings in the given order and with duplicates kept, so that
  // comparisons cover order and count, and a failure prints readable keys.
  std::vector<std::wstring> keys;
  for (const WidgetType_t& type : types) keys.push_back(type.KeyString());
  return keys;
}

// Makes keys of value types alone: 2 becomes "ValueDataType:2". Keys of non-data types have to be
// added by hand.
std::vector<std::wstring> Data(std::initializer_list<int> numbers) {
  std::vector<std::wstring> keys;
  for (int n : numbers) keys.push_back(L"ValueDataType:" + std::to_wstring(n));
  return keys;
}

// Expected names come from the string table itself, so rewording an entry there does not break the
// tests.
std::wstring Crl(const wchar_t* key) { return base::string::Resource(L"crl", key, __FILE__, __LINE__); }

TEST(HudWidgetTypeGroups, AllGaugesTree) {
  const auto& groups = hud::WidgetTypeDisplayGroups();
  const std::wstring track = L"NonValueDataType:1";
  const std::wstring logo = L"NonValueDataType:2";
  struct Case_t {
    const wchar_t* key;
    size_t children;
    std::vector<std::wstring> types;  // Types(): depth first, parent before children
  };
  // The sequence is part of the expectation and is not numeric: 32 comes before 20, and the track
  // stands last. It is appended separately because `Data` cannot make its key.
  std::vector<std::wstring> position = Data({32, 20, 27, 26, 28, 29});
  position.push_back(track);
  const Case_t expected[] = {
      {L"IDS_CRL_36", 6, position},
      {L"IDS_CRL_MOTION", 6, Data({2, 3, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19})},
      {L"IDS_CRL_57", 2, Data({31, 21, 22, 24, 25})},
      {L"laps_title", 2, Data({34, 35, 37, 36, 38, 39, 40})},
      {L"IDS_CRL_SENSORS", 4, Data({6, 4, 5, 30})},
      {L"IDS_CRL_LOGO", 0, {logo}},
  };
  // This has to be an ASSERT: the loop below advances `group` once per expected row and would run
  // past the end of a shorter list.
  ASSERT_EQ(groups.size(), std::size(expected));
  auto group = groups.begin();
  for (const Case_t& c : expected) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(group->Name(), Crl(c.key));
    EXPECT_EQ(group->ChildGroups().size(), c.children);
    // The list spans the whole subtree, not just the group's direct types: IDS_CRL_MOTION has six
    // child groups but fifteen types.
    EXPECT_EQ(Keys(group->Types()), c.types);
    ++group;
  }
  // Sub-category names, spot-checked where a key is easily mistaken.
  EXPECT_EQ(groups.front().ChildGroups().back().Name(), Crl(L"IDS_CRL_84"));
  // Index 3 is the laps group, the fourth row of the table above.
  EXPECT_EQ(std::next(groups.begin(), 3)->ChildGroups().front().Name(), Crl(L"lap_times_title"));
  // Built once: the same object and no second fill.
  EXPECT_EQ(&hud::WidgetTypeDisplayGroups(), &groups);
  EXPECT_EQ(hud::WidgetTypeDisplayGroups().size(), 6u);
}

TEST(HudWidgetTypeGroups, GraphTree) {
  const auto& groups = hud::GraphWidgetTypeDisplayGroups();
  ASSERT_EQ(groups.size(), 8u);
  EXPECT_EQ(groups.front().Name(), base::string::Resource(L"hud", L"category_all", __FILE__, __LINE__));
  // The first group gathers the types that the seven groups after it offer one by one, in the same
  // order.
  EXPECT_EQ(Keys(groups.front().Types()), Data({20, 2, 3, 6, 4, 5, 30}));
  const std::pair<int, const wchar_t*> singles[] = {{20, L"IDS_CRL_65"}, {2, L"IDS_CRL_308"}, {3, L"IDS_CRL_PACE"},
                                                    {6, L"IDS_CRL_322"}, {4, L"IDS_CRL_323"}, {5, L"IDS_CRL_POWER"},
                                                    {30, L"IDS_CRL_262"}};
  // Starts behind the first group. The eight groups checked above are that one plus the seven rows
  // of `singles`, so the loop ends exactly at the end of the list.
  auto group = std::next(groups.begin());
  for (const auto& [type, key] : singles) {
    EXPECT_EQ(group->Name(), Crl(key));
    EXPECT_EQ(Keys(group->Types()), Data({type}));
    EXPECT_TRUE(group->ChildGroups().empty());
    ++group;
  }
  EXPECT_EQ(&hud::GraphWidgetTypeDisplayGroups(), &groups);
}

TEST(HudWidgetTypeGroups, ChildGroupsCopiesAndIgnoresItsOwnList) {
  // The parent has a type of its own, which must come first in its types, ahead of those of its
  // children.
  WidgetTypeGroup_t parent(L"parent", WidgetType_t(hud::ValueDataType_t::speed));
  WidgetTypeGroup_t::Groups_t children{{L"a", WidgetType_t(hud::ValueDataType_t::pace)},
                                       {L"b", WidgetTypeGroup_t::Types_t{WidgetType_t(NonDataWidgetType_t::logo),
                                                                         WidgetType_t(hud::ValueDataType_t::pace)}}};
  parent.ChildGroups(children);
  children.clear();  // a copy was taken
  // Setting the group's own list must leave both children in place; clearing the list before
  // copying from it would lose them.
  parent.ChildGroups(parent.ChildGroups());
  // Traced through the tree: speed (2) from the parent, pace (3) from a, then logo and pace again
  // from b, which makes four keys with 3 appearing twice.
  ASSERT_EQ(parent.ChildGroups().size(), 2u);
  // Duplicates are kept.
  EXPECT_EQ(Keys(parent.Types()), (std::vector<std::wstring>{L"ValueDataType:2", L"ValueDataType:3",
                                                             L"NonValueDataType:2", L"ValueDataType:3"}));
}

}  // namespace hud_widgettypegroup_tests
