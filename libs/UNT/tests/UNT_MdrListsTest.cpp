// The index's country and state lists in the user's language: which spellings are listed
// (language, strict language, every language, streets only through the base spelling),
// stepping both ways and off either end, states of one country with their country's name;
// and, in a process of its own whose language is German, the German spellings.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "FND_Bundle.h"
#include "MDB_HostPort.h"
#include "MDB_MdrFile.h"
#include "MDB_MdrLists.h"
#include "MDB_MdrRecords.h"
#include "TLX_SearchIndex.h"
#include "TLX_TestFolder.h"
#include "UNT_MdrFolder.h"

namespace unt_mdr_lists_test {

namespace mdr = tlx::mapbuild::mdr;

// Country spellings in record order: ALPHA (base, streets), BETA (alias of ALPHA in the
// user's language), GAMMA (alias in another language), DELTA (base, streets), EPSILON (base,
// no streets), ZETA (alias of EPSILON in the user's language).
mdr::Product_t Countries(uint8_t language) {
  mdr::Product_t p;
  p.mapIds = {1};
  p.countryLists = {{1, 1, 0}, {1, 2, 0}, {1, 3, 0}};
  p.countrySpellingFlags = 0x1 | 0x2 | 0x80;
  p.names = {"ALPHA", "BETA", "GAMMA", "DELTA", "EPSILON", "ZETA"};
  std::vector<uint32_t> const labels = mdr::LabelOffsets(p);
  auto spelling = [&](uint32_t i, uint32_t list, bool base, uint32_t ref, uint8_t lang) {
    mdr::Spelling_t s;
    s.list = list, s.label = labels[i], s.isBase = base, s.everyLanguage = base, s.language = base ? 0 : lang;
    (base ? s.locality : s.base) = ref;
    return s;
  };
  uint8_t const other = static_cast<uint8_t>((language + 1) & 0x3F);
  p.countrySpellings = {spelling(0, 1, true, 1, 0),    spelling(1, 1, false, 1, language), spelling(2, 1, false, 1, other),
                        spelling(3, 2, true, 2, 0),    spelling(4, 3, true, 0, 0),         spelling(5, 3, false, 5, language)};
  p.countryLocalities.resize(2);
  return p;
}

std::vector<std::string> Walk(MDB_mdr_work_area_type* wa, uint32_t options, bool all, bool backward = false,
                              std::vector<uint32_t>* results = nullptr) {
  char name[32] = {};
  MDB_mdr_cntry_spell_sws_type st;
  st.name = name, st.name_sz = sizeof(name), st.options = options, st.all_langs = all ? 1 : 0;
  std::vector<std::string> out;
  unsigned s = MDB_mdr_get_first_cntry(wa, &st);
  if (backward) {
    while (s == 0) s = MDB_mdr_get_next_cntry(wa, &st);
    st.cur = wa->cntry_spl.cnt + 1;
    s = MDB_mdr_get_prev_cntry(wa, &st);
  }
  while (s == 0) {
    out.push_back(name);
    if (results != nullptr) results->push_back(st.result);
    s = backward ? MDB_mdr_get_prev_cntry(wa, &st) : MDB_mdr_get_next_cntry(wa, &st);
  }
  EXPECT_EQ(3u, s);
  return out;
}

using Names_t = std::vector<std::string>;

TEST(MdbMdrLists, CountriesListedByLanguageAndStreets) {
  uint8_t const language = MDB_get_language();
  ASSERT_NE(0, language);
  unt_test::MdrFolder_t folder;
  ASSERT_EQ(0u, folder.Open(mdr::Build(Countries(language))));
  MDB_mdr_work_area_type* wa = &folder.Area();
  std::vector<uint32_t> results;
  EXPECT_EQ((Names_t{"ALPHA", "BETA", "DELTA", "EPSILON", "ZETA"}), Walk(wa, 0, false, false, &results));
  EXPECT_EQ((std::vector<uint32_t>{1, 1, 4, 5, 5}), results);
  EXPECT_EQ((Names_t{"ZETA", "EPSILON", "DELTA", "BETA", "ALPHA"}), Walk(wa, 0, false, true));
  EXPECT_EQ((Names_t{"BETA", "ZETA"}), Walk(wa, MDB_MDR_LIST_STRICT_LANGUAGE, false));
  // The alias BETA has no localities of its own: its base's count.
  EXPECT_EQ((Names_t{"ALPHA", "BETA", "DELTA"}), Walk(wa, MDB_MDR_LIST_STREETS_ONLY, false));
  EXPECT_EQ((Names_t{"ALPHA", "BETA", "GAMMA", "DELTA", "EPSILON", "ZETA"}),
            Walk(wa, MDB_MDR_LIST_STRICT_LANGUAGE, true));
}

TEST(MdbMdrLists, SteppingOffEitherEnd) {
  unt_test::MdrFolder_t folder;
  ASSERT_EQ(0u, folder.Open(mdr::Build(Countries(MDB_get_language()))));
  MDB_mdr_work_area_type* wa = &folder.Area();
  char name[32] = {};
  MDB_mdr_cntry_spell_sws_type st;
  st.name = name, st.name_sz = sizeof(name);
  ASSERT_EQ(0u, MDB_mdr_get_first_cntry(wa, &st));
  EXPECT_EQ(3u, MDB_mdr_get_prev_cntry(wa, &st));
  EXPECT_EQ(0u, st.cur);
  EXPECT_EQ(std::string("ALPHA"), name);  // the last entry's name stays
  ASSERT_EQ(0u, MDB_mdr_get_next_cntry(wa, &st));
  EXPECT_EQ(std::string("ALPHA"), name);
  // No spelling table: nothing to list.
  mdr::Product_t empty;
  empty.mapIds = {1};
  unt_test::MdrFolder_t none;
  ASSERT_EQ(0u, none.Open(mdr::Build(empty)));
  EXPECT_EQ(3u, MDB_mdr_get_first_cntry(&none.Area(), &st));
}

std::vector<std::string> States(MDB_mdr_work_area_type* wa, uint32_t filter, unsigned* first_status = nullptr) {
  char name[32] = {}, country[32] = {};
  MDB_mdr_state_spell_sws_type st;
  st.name = name, st.name_sz = sizeof(name), st.cntry_name = country, st.cntry_name_sz = sizeof(country);
  st.cntry_filter = filter;
  std::vector<std::string> out;
  unsigned s = MDB_mdr_get_first_state(wa, &st);
  if (first_status != nullptr) *first_status = s;
  while (s == 0) {
    out.push_back(std::string(name) + "/" + country);
    s = MDB_mdr_get_next_state(wa, &st);
  }
  EXPECT_EQ(3u, s);
  return out;
}

TEST(MdbMdrLists, StatesWithTheirCountries) {
  uint8_t const language = MDB_get_language();
  mdr::Product_t p = mdr::SampleProduct();
  p.stateSpellings[0].language = language;  // BAYERN in the user's language
  unt_test::MdrFolder_t folder;
  ASSERT_EQ(0u, folder.Open(mdr::Build(p)));
  MDB_mdr_work_area_type* wa = &folder.Area();
  EXPECT_EQ((Names_t{"BAYERN/GERMANY", "BAVARIA/GERMANY", "HESSE/GERMANY", "ILE-DE-FRANCE/FRANCE"}), States(wa, 0));
  EXPECT_EQ(States(wa, 0), States(wa, 0xFFFFFFFF));
  EXPECT_EQ((Names_t{"BAVARIA/GERMANY", "HESSE/GERMANY"}), States(wa, 4));  // Germany's states
  EXPECT_EQ((Names_t{"ILE-DE-FRANCE/FRANCE"}), States(wa, 3));
  unsigned status = 0;
  EXPECT_EQ(Names_t{}, States(wa, 1, &status));  // a spelling without state records
  EXPECT_EQ(3u, status);
  // Back from the first of a country's states ends inside the range's start.
  char name[32] = {};
  MDB_mdr_state_spell_sws_type st;
  st.name = name, st.name_sz = sizeof(name), st.cntry_filter = 4;
  ASSERT_EQ(0u, MDB_mdr_get_first_state(wa, &st));
  EXPECT_EQ(2u, st.result);
  EXPECT_EQ(3u, MDB_mdr_get_prev_state(wa, &st));
  EXPECT_EQ(1u, st.pos);
  EXPECT_EQ(std::string("BAVARIA"), name);
}

// A country's states run up to the first record of the next base spelling that has one: an
// alias right after the country (FRANKREICH after FRANCE) carries its base's first record
// and ends nothing, whichever of the two spellings filters the list.
TEST(MdbMdrLists, AnAliasAfterACountryLeavesItsStates) {
  mdr::Product_t p = mdr::SampleProduct();
  mdr::Spelling_t frankreich = p.countrySpellings.at(2);
  ASSERT_EQ(1u, frankreich.stateFirst);
  frankreich.label = p.Label(p.names.size());
  p.names.push_back("FRANKREICH");
  frankreich.isBase = false, frankreich.base = 3, frankreich.everyLanguage = false, frankreich.language = 2;
  p.countrySpellings.insert(p.countrySpellings.begin() + 3, frankreich);
  // Germany is spelling 5 now, the zone Europe 6.
  for (mdr::Spelling_t& c : p.countrySpellings) {
    if (!c.isBase && c.base == 4) c.base = 5;
  }
  p.zones = {{5, 6}, {3, 6}};
  unt_test::MdrFolder_t folder;
  ASSERT_EQ(0u, folder.Open(mdr::Build(p)));
  MDB_mdr_work_area_type* wa = &folder.Area();
  EXPECT_EQ((Names_t{"ILE-DE-FRANCE/FRANCE"}), States(wa, 3));
  EXPECT_EQ((Names_t{"ILE-DE-FRANCE/FRANCE"}), States(wa, 4));
  EXPECT_EQ((Names_t{"BAVARIA/GERMANY", "HESSE/GERMANY"}), States(wa, 5));
  uint32_t first = 0, last = 0;
  ASSERT_EQ(0u, mdb_mdr_get_cntry_state_range(wa, 3, &first, &last));
  EXPECT_EQ(1u, first);
  EXPECT_EQ(1u, last);
}

// The language is taken once per process: this runs alone (ALONE in CMakeLists.txt) in a
// process whose bundle's localization is German, and skips in company.
class MdbMdrListsAlone : public tlx::test::TempFolderTest_t {
 protected:
  MdbMdrListsAlone() : TempFolderTest_t("unt_mdr_language_") {}
  ~MdbMdrListsAlone() override { fnd::Bundle_t::ResetMainForTesting(); }
};

TEST_F(MdbMdrListsAlone, GermanSpellings) {
  if (::testing::UnitTest::GetInstance()->test_to_run_count() != 1) GTEST_SKIP();
  MakeTextFile("Info.plist",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict></dict></plist>\n");
  MakeTextFile("de.lproj/mpl.strings", "");
  fnd::Bundle_t::ResetMainForTesting(mFolder.string());
  ::setenv("LANGUAGE", "de", 1);
  ASSERT_EQ(2, MDB_get_language());
  // The sample product's spellings: ALLEMAGNE (French), DEUTSCHLAND and BAYERN (German).
  unt_test::MdrFolder_t folder;
  ASSERT_EQ(0u, folder.Open(mdr::Build(mdr::SampleProduct())));
  MDB_mdr_work_area_type* wa = &folder.Area();
  EXPECT_EQ((Names_t{"DEUTSCHLAND"}), Walk(wa, MDB_MDR_LIST_STRICT_LANGUAGE, false));
  EXPECT_EQ((Names_t{"DEUTSCHLAND", "FRANCE", "GERMANY", "EUROPE"}), Walk(wa, 0, false));
  EXPECT_EQ((Names_t{"BAYERN/GERMANY", "BAVARIA/GERMANY", "HESSE/GERMANY", "ILE-DE-FRANCE/FRANCE"}), States(wa, 0));
  ::setenv("LANGUAGE", "", 1);
}

}  // namespace unt_mdr_lists_test
