// The land-survey walks of a family's search index: survey states, the townships of a
// state, the ranges of a township and the sections of a range, over an index of two survey
// states, three townships, two ranges, two sections and two objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GLO_LookupTables.h"
#include "MPL_Exception.h"
#include "MPL_MapDirectory.h"
#include "MPL_MapDirectoryFixture.h"

namespace mpl_map_directory_land_survey_tests {

using mpl_map_directory_fixture::Bytes;
using mpl_map_directory_fixture::Family_t;
namespace mdr = tlx::mapbuild::mdr;

// State 1 (Montana) has townships 1 and 2, state 2 (Idaho) township 3; township 1 has no
// ranges, township 2 range 1, township 3 range 2; range 1 section 1, range 2 section 2.
// Record fields: state (label 24, code 7, map 2, key 3, first township 2 bits), township
// (direction 1, qualifier 2, number 9, first range 2), range (direction 1, qualifier 2,
// extra 1, number 9, first section 2), section (number 10, first object 2), object (map 2,
// box 4 x 24, key 3).
// With a level given, that level's table lies outside the file: none of its records reads.
Bytes SurveyIndex(int outside = -1) {
  mdr::Product_t p;
  p.mapIds = {1001, 1002, 1003};
  p.names = {"MONTANA", "IDAHO"};
  mdr::File_t f = mdr::Layout(p);
  f.surveys = true;
  f.survey[0] = {0, 2, 38, 1};
  f.survey[1] = {0, 3, 14, 0};
  f.survey[2] = {0, 2, 15, 0};
  f.survey[3] = {0, 2, 12, 0};
  f.survey[4] = {0, 2, 101, 2};
  f.surveyData = {
      mdr::BitRecords({{{p.Label(0), 24}, {0x55, 7}, {1, 2}, {5, 3}, {1, 2}},
                       {{p.Label(1), 24}, {0x7F, 7}, {3, 2}, {7, 3}, {3, 2}}},
                      38),
      mdr::BitRecords({{{1, 1}, {2, 2}, {0x1FF, 9}, {1, 2}}, {{0, 1}, {3, 2}, {5, 9}, {1, 2}},
                       {{1, 1}, {0, 2}, {300, 9}, {2, 2}}},
                      14),
      mdr::BitRecords({{{1, 1}, {1, 2}, {0, 1}, {77, 9}, {1, 2}}, {{0, 1}, {2, 2}, {1, 1}, {88, 9}, {2, 2}}}, 15),
      mdr::BitRecords({{{1023, 10}, {1, 2}}, {{5, 10}, {2, 2}}}, 12),
      mdr::BitRecords({{{2, 2}, {0x800000, 24}, {0x7FFFFF, 24}, {0x000001, 24}, {0xFFFFFF, 24}, {6, 3}},
                       {{1, 2}, {0, 24}, {0, 24}, {0, 24}, {0, 24}, {0, 3}}},
                      101)};
  if (outside >= 0) {
    f.surveyData[static_cast<std::size_t>(outside)].clear();
    f.survey[outside].ofs = 0x7FFFFF00;
  }
  return mdr::Build(f);
}

// (record number, name) of every item of a walk.
template <class Items>
std::vector<std::pair<uint32_t, std::wstring>> Walk(mpl::MapDirectory_t const& directory, Items const& items) {
  std::vector<std::pair<uint32_t, std::wstring>> found;
  for (auto i = items.begin(); i != items.end(); ++i) found.emplace_back(i->record, i->Name(directory, 0));
  return found;
}

using Walk_t = std::vector<std::pair<uint32_t, std::wstring>>;

TEST(MplMapDirectoryLandSurvey, EachLevelWalksTheBlockOfItsParent) {
  mpl_product_fixture::Products_t products{{}};
  Family_t family(0x4A11, {{"FAMILY.MDR", SurveyIndex()}});
  mpl::MapDirectoryPtr_t const directory = mpl::MapDirectory(family.productId);
  ASSERT_TRUE(directory->IsOpen());
  ASSERT_TRUE(directory->HasPlsTable());
  mpl::MapDirectory_t const& d = *directory;
  EXPECT_EQ(Walk(d, d.FindPlsStates({})), (Walk_t{{1, L"MONTANA"}, {2, L"IDAHO"}}));
  auto const states = d.FindPlsStates({});
  EXPECT_EQ(states.begin()->info.code, 0x55);
  EXPECT_EQ(states.begin()->Name(d, 0x800), L"Montana") << "label flags pass through";
  struct Case_t {
    char const* level;
    uint32_t parent;
    Walk_t expected;
  } const cases[] = {
      // The first state's block ends before the next state's first township; the last
      // state's runs to the last township of the table.
      {"townships", 1, {{1, L"511"}, {2, L"5"}}},
      {"townships", 2, {{3, L"300"}}},
      {"townships", 0, {}},
      // A township without ranges lists none, not the next township's first.
      {"ranges", 1, {}},
      {"ranges", 2, {{1, L"77"}}},
      {"ranges", 3, {{2, L"88"}}},
      {"ranges", 0, {}},
      {"sections", 1, {{1, L"1023"}}},
      {"sections", 2, {{2, L"5"}}},
      {"sections", 0, {}},
  };
  for (Case_t const& c : cases) {
    std::string const level = c.level;
    Walk_t found;
    if (level == "townships") found = Walk(d, d.FindPlsTownships(mpl::PlsTownshipCriteria_t(c.parent)));
    if (level == "ranges") found = Walk(d, d.FindPlsRanges(mpl::PlsRangeCriteria_t(c.parent)));
    if (level == "sections") found = Walk(d, d.FindPlsSections(mpl::PlsSectionCriteria_t(c.parent)));
    EXPECT_EQ(found, c.expected) << c.level << " of " << c.parent;
  }
  // Display names: number, fraction, direction, a range's extra mark.
  std::vector<std::wstring> shown;
  for (auto const& state : d.FindPlsStates({})) shown.push_back(state.DisplayName(d));
  for (uint32_t state : {1u, 2u}) {
    for (auto const& township : d.FindPlsTownships(mpl::PlsTownshipCriteria_t(state))) {
      shown.push_back(township.DisplayName(d));
    }
  }
  for (uint32_t township : {2u, 3u}) {
    for (auto const& range : d.FindPlsRanges(mpl::PlsRangeCriteria_t(township))) shown.push_back(range.DisplayName(d));
  }
  for (auto const& section : d.FindPlsSections(mpl::PlsSectionCriteria_t(1))) shown.push_back(section.DisplayName(d));
  EXPECT_EQ(shown, (std::vector<std::wstring>{L"Montana, principal meridian 85", L"Idaho, principal meridian 127",
                                              L"511 1/2 S", L"5 3/4 N", L"300 S", L"77 1/4 W",
                                              L"88 1/2 E (duplicate)", L"Section 1023"}));
  // A parent the index does not hold: the index's error with the parent's number.
  try {
    d.FindPlsRanges(mpl::PlsRangeCriteria_t(9));
    ADD_FAILURE() << "a block of a missing township";
  } catch (mpl::SearchException_t const& error) {
    EXPECT_NE(error.Message().find(L"Error code: 1\n"), std::wstring::npos) << error.Message();
    EXPECT_NE(error.Message().find(L"String: 9\n"), std::wstring::npos) << error.Message();
  }
}

// A first record that cannot be read is the index's error, and the first step keeps no item
// of it (the leak check at exit sees one otherwise).
TEST(MplMapDirectoryLandSurvey, AnUnreadableFirstRecordIsAnErrorAndLeavesNoItem) {
  mpl_product_fixture::Products_t products{{}};
  Family_t states(0x4A13, {{"FAMILY.MDR", SurveyIndex(0)}});
  mpl::MapDirectoryPtr_t const first = mpl::MapDirectory(states.productId);
  ASSERT_TRUE(first->IsOpen());
  EXPECT_THROW(first->FindPlsStates({}), mpl::MdbException_t);
  Family_t townships(0x4A14, {{"FAMILY.MDR", SurveyIndex(1)}});
  mpl::MapDirectoryPtr_t const second = mpl::MapDirectory(townships.productId);
  ASSERT_TRUE(second->IsOpen());
  EXPECT_EQ(Walk(*second, second->FindPlsStates({})), (Walk_t{{1, L"MONTANA"}, {2, L"IDAHO"}}));
  EXPECT_THROW(second->FindPlsTownships(mpl::PlsTownshipCriteria_t(1)), mpl::MdbException_t);
}

TEST(MplMapDirectoryLandSurvey, AnIndexWithoutSurveyTablesFindsNoStatesAndAskNothingForParentZero) {
  mpl_product_fixture::Products_t products{{}};
  mdr::Product_t p;
  p.mapIds = {1};
  Family_t family(0x4A12, {{"FAMILY.MDR", mdr::Build(p)}});
  mpl::MapDirectoryPtr_t const directory = mpl::MapDirectory(family.productId);
  ASSERT_TRUE(directory->IsOpen());
  EXPECT_FALSE(directory->HasPlsTable());
  EXPECT_TRUE(directory->FindPlsStates({}).empty());
  // Parent 0 does not reach the index, which would refuse a block of its missing table.
  EXPECT_TRUE(directory->FindPlsTownships(mpl::PlsTownshipCriteria_t(0)).empty());
  EXPECT_THROW(directory->FindPlsTownships(mpl::PlsTownshipCriteria_t(1)), mpl::SearchException_t);
  // The surveyed areas of a section walk the same way: section 0 asks nothing, a section of
  // the missing table is the index's error.
  MDB_pls_info_input_type const description;
  EXPECT_TRUE(directory->FindPlsAreas(mpl::PlsAreaCriteria_t(0, description)).empty());
  EXPECT_THROW(directory->FindPlsAreas(mpl::PlsAreaCriteria_t(1, description)), mpl::SearchException_t);
}

TEST(MplMapDirectoryLandSurveyDeathTest, AClosedDirectoryIsABrokenPrecondition) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  mpl::MapDirectory_t closed;
  EXPECT_DEATH(closed.FindPlsStates({}), "");
  EXPECT_DEATH(closed.FindPlsSections(mpl::PlsSectionCriteria_t(1)), "");
  mpl::FoundPlsTownship_t township;
  township.info.v1 = 2;
  EXPECT_DEATH(township.DisplayName(closed), "") << "direction 2";
  mpl::FoundPlsRange_t range;
  range.info.v2 = 4;
  EXPECT_DEATH(range.DisplayName(closed), "") << "qualifier 4";
}

}  // namespace mpl_map_directory_land_survey_tests
