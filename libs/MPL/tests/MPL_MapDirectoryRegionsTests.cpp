// The country and state lists of a family's search index: the tables read from the old
// country and state tables and from the spelling tables, the searches by typed name over
// names, abbreviations and both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GLO_LookupTables.h"
#include "MPL_MapDirectory.h"
#include "MPL_MapDirectoryFixture.h"

namespace mpl_map_directory_regions_tests {

using mpl_map_directory_fixture::Family_t;
using mpl_map_directory_fixture::IndexFile;
using mpl_map_directory_fixture::SortFile;
namespace mdr = tlx::mapbuild::mdr;

uint32_t Name(mdr::Product_t& p, std::string const& text) {
  uint32_t const at = p.Label(p.names.size());
  p.names.push_back(text);
  return at;
}

// A spelling of every language on the list record; an alias (base not 0) resolves to its base.
mdr::Spelling_t Spelling(mdr::Product_t& p, uint32_t list, std::string const& name, uint32_t base) {
  mdr::Spelling_t s;
  s.list = list, s.label = Name(p, name), s.base = base, s.isBase = base == 0;
  return s;
}

// Old tables: labels "NAME\x1D" "ABBREVIATION"; Germany twice (two maps), and a country
// named like Denmark's abbreviation.
mdr::Product_t OldTables() {
  mdr::Product_t p;
  p.mapIds = {1001, 1002};
  uint32_t const germany = Name(p, "GERMANY\x1D" "DE");
  uint32_t const france = Name(p, "FRANCE\x1D" "FR"), austria = Name(p, "AUSTRIA");
  uint32_t const denmark = Name(p, "DENMARK\x1D" "DK"), dk = Name(p, "DK");
  // In the index's order of map and number.
  p.countries = {{1, 1, germany}, {1, 2, denmark}, {1, 3, dk}, {2, 1, france}, {2, 2, austria}, {2, 3, germany}};
  p.states = {{1, 1, 1, Name(p, "HESSE\x1D" "HE")}, {1, 2, 1, Name(p, "BAVARIA\x1D" "BY")},
              {2, 1, 2, Name(p, "ALSACE")}};
  return p;
}

// A country spelling table listed in an order of its own: France, Austria, Germany three
// times, then an alias resolving to the first Germany. Every label has its
// abbreviation: without one the list falls back to the map's label, and this family has
// no maps to read.
mdr::Product_t SpellingTables() {
  mdr::Product_t p;
  p.mapIds = {1001, 1002};
  p.countryLists = {{1, 1, 0}, {2, 1, 0}, {2, 2, 0}};
  p.countrySpellingFlags = 0x1 | 0x2 | 0x80;  // label, locality or base, language byte
  auto spelling = [&p](uint32_t list, std::string const& name, uint32_t base) { return Spelling(p, list, name, base); };
  p.countrySpellings = {spelling(2, "FRANCE\x1D" "FR", 0),  spelling(3, "AUSTRIA\x1D" "AT", 0),
                        spelling(1, "GERMANY\x1D" "DE", 0), spelling(1, "GERMANY\x1D" "DE", 0),
                        spelling(1, "GERMANY\x1D" "DE", 0), spelling(1, "DEUTSCHLAND\x1D" "DE", 3)};
  return p;
}

struct Expected_t {
  std::wstring name;
  bool abbreviation;
};

template <class Found>
std::vector<Expected_t> Names(std::vector<Found> const& found) {
  std::vector<Expected_t> names;
  for (Found const& f : found) names.push_back({f.name, f.isAbbreviation});
  return names;
}

void ExpectNames(std::vector<Expected_t> const& actual, std::vector<Expected_t> const& expected,
                 std::string const& what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actual[i].name, expected[i].name) << what << " #" << i;
    EXPECT_EQ(actual[i].abbreviation, expected[i].abbreviation) << what << " #" << i;
  }
}

// Steps a country search through a found-items range as a caller does.
std::vector<Expected_t> Walk(mpl::MapDirectory_t& directory, mpl::CountryCriteria_t const& criteria) {
  mpl::MapDirectory_t::CountryItems_t const items(criteria, &directory, &mpl::MapDirectory_t::FindFirstCountry,
                                                  &mpl::MapDirectory_t::FindNextCountry);
  std::vector<Expected_t> names;
  for (auto i = items.begin(); i != items.end(); ++i) names.push_back({i->name, i->isAbbreviation});
  return names;
}

TEST(MplMapDirectoryRegions, OldTablesAreSortedWithoutRepeatsAndSearchedByTypedName) {
  mpl_product_fixture::Products_t products{{}};
  Family_t family(0x4A01, {{"FAMILY.MDR", IndexFile(OldTables())}, {"FAMILY.SRT", mpl_map_directory_fixture::SortFile()}});
  mpl::MapDirectoryPtr_t const directory = mpl::MapDirectory(family.productId);
  ASSERT_TRUE(directory->IsOpen());
  unsigned const locale = directory->Locale();
  struct Case_t {
    std::wstring typed;
    uint32_t kind;
    mpl::SearchType_t type;
    std::vector<Expected_t> expected;
  } const cases[] = {
      {L"", 0, mpl::eSearchFirstNotLess,
       {{L"AUSTRIA", false}, {L"DENMARK", false}, {L"DK", false}, {L"FRANCE", false}, {L"GERMANY", false}}},
      {L"", 128, mpl::eSearchFirstNotLess, {{L"DE", true}, {L"DK", true}, {L"FR", true}}},
      // Merged: on equal names the name entry comes first.
      {L"",
       16,
       mpl::eSearchFirstNotLess,
       {{L"AUSTRIA", false},
        {L"DE", true},
        {L"DENMARK", false},
        {L"DK", false},
        {L"DK", true},
        {L"FR", true},
        {L"FRANCE", false},
        {L"GERMANY", false}}},
      // Nearest: from the first entry not less than the name to the end.
      {L"E", 0, mpl::eSearchFirstNotLess, {{L"FRANCE", false}, {L"GERMANY", false}}},
      {L"DENMARKS", 0, mpl::eSearchFirstNotLess, {{L"DK", false}, {L"FRANCE", false}, {L"GERMANY", false}}},
      {L"ZAMBIA", 16, mpl::eSearchFirstNotLess, {}},
      // Exact, the typed name upper-cased.
      {L"france", 0, mpl::eSearchEqual, {{L"FRANCE", false}}},
      {L"dk", 16, mpl::eSearchEqual, {{L"DK", false}, {L"DK", true}}},
      {L"FRANC", 0, mpl::eSearchEqual, {}},
  };
  for (Case_t const& c : cases) {
    std::string const what = std::string(c.typed.begin(), c.typed.end()) + " kind " + std::to_string(c.kind);
    ExpectNames(Names(directory->FindCountries(mpl::CountryCriteria_t(c.typed, locale, c.kind, c.type))), c.expected,
                what);
  }
  // The entries carry the label they came from; an abbreviation keeps its case for display.
  std::vector<mpl::FoundCountry_t> const both =
      directory->FindCountries(mpl::CountryCriteria_t(L"DE", locale, 16, mpl::eSearchEqual));
  ASSERT_EQ(both.size(), 1u);
  EXPECT_EQ(directory->GetLabel(both[0].labelId, 0), L"GERMANY");
  EXPECT_EQ(both[0].spellRecord, 0u);
  EXPECT_EQ(both[0].alphaRecord, 0u);
  EXPECT_EQ(both[0].DisplayName(*directory), L"DE");
  std::vector<mpl::FoundCountry_t> const france =
      directory->FindCountries(mpl::CountryCriteria_t(L"FRANCE", locale, 0, mpl::eSearchEqual));
  ASSERT_EQ(france.size(), 1u);
  EXPECT_EQ(france[0].DisplayName(*directory), L"France");

  ExpectNames(Names(directory->FindStates(mpl::StateCriteria_t(L"", locale, 16, mpl::eSearchFirstNotLess))),
              {{L"ALSACE", false}, {L"BAVARIA", false}, {L"BY", true}, {L"HE", true}, {L"HESSE", false}}, "states");
  ExpectNames(Names(directory->FindStates(mpl::StateCriteria_t(L"hesse", locale, 0, mpl::eSearchEqual))),
              {{L"HESSE", false}}, "state by name");
  ExpectNames(Names(directory->FindStates(mpl::StateCriteria_t(L"by", locale, 128, mpl::eSearchEqual))),
              {{L"BY", true}}, "state by abbreviation");

  // The labels of a map's state and of its country, and of a map's country by number.
  unsigned int city = 7, state = 7, country = 7;
  directory->GetContainerLabelIds(1, 2, city, state, country);
  EXPECT_EQ(city, 0u);
  EXPECT_EQ(directory->GetLabel(state, 0), L"BAVARIA");
  EXPECT_EQ(directory->GetLabel(country, 0), L"GERMANY");
  EXPECT_EQ(directory->GetLabel(directory->GetCountryLabelId(2, 1), 0), L"FRANCE");
  EXPECT_EQ(directory->GetLabel(directory->GetCountryLabelId(1, 2), 0), L"DENMARK");

  // Close empties the tables; they are read again after reopening.
  mpl::MapsDatabase_t const database = directory->Database();
  directory->Close();
  directory->Open(family.familyId, database, L"FAMILY");
  mpl::CountrySearch_t search;
  search.searchType = mpl::eSearchFirstNotLess;
  EXPECT_EQ(directory->SplfndNearestCountry(search), 3u) << "the tables are empty until the next list";
  EXPECT_EQ(directory->FindCountries(mpl::CountryCriteria_t(L"", locale, 0, mpl::eSearchFirstNotLess)).size(), 5u);
}

TEST(MplMapDirectoryRegions, ASpellingTableKeepsItsOrderAndItsRepeats) {
  mpl_product_fixture::Products_t products{{}};
  Family_t family(0x4A02, {{"FAMILY.MDR", IndexFile(SpellingTables())}, {"FAMILY.SRT", mpl_map_directory_fixture::SortFile()}});
  mpl::MapDirectoryPtr_t const directory = mpl::MapDirectory(family.productId);
  ASSERT_TRUE(directory->IsOpen());
  ASSERT_TRUE(directory->HasCountrySpellTable());
  unsigned const locale = directory->Locale();
  // Building the tables takes the first search; the walk then runs in the table's order.
  directory->BuildCountryTables();
  ExpectNames(Walk(*directory, mpl::CountryCriteria_t(L"", locale, 0, mpl::eSearchFirstNotLess)),
              {{L"FRANCE", false},
               {L"AUSTRIA", false},
               {L"GERMANY", false},
               {L"GERMANY", false},
               {L"GERMANY", false},
               {L"DEUTSCHLAND", false}},
              "table order");
  // Nearest runs on in table order from the first entry not less than the name, to the
  // table's end whatever the later names.
  ExpectNames(Walk(*directory, mpl::CountryCriteria_t(L"G", locale, 0, mpl::eSearchFirstNotLess)),
              {{L"GERMANY", false}, {L"GERMANY", false}, {L"GERMANY", false}, {L"DEUTSCHLAND", false}},
              "nearest in table order");
  ExpectNames(Names(directory->FindCountries(mpl::CountryCriteria_t(L"", locale, 0, mpl::eSearchFirstNotLess))),
              {{L"AUSTRIA", false},
               {L"DEUTSCHLAND", false},
               {L"FRANCE", false},
               {L"GERMANY", false},
               {L"GERMANY", false},
               {L"GERMANY", false}},
              "sorted, repeats kept");
  // An exact name three times in a row: three results, then the end.
  mpl::MapDirectory_t::CountryItems_t const items(
      mpl::CountryCriteria_t(L"Germany", locale, 0, mpl::eSearchEqual), directory.get(),
      &mpl::MapDirectory_t::FindFirstCountry, &mpl::MapDirectory_t::FindNextCountry);
  auto step = items.begin();
  std::vector<uint32_t> spellings;
  for (; step != items.end() && spellings.size() < 4; ++step) spellings.push_back(step->spellRecord);
  EXPECT_EQ(spellings, (std::vector<uint32_t>{3, 4, 5})) << "the first run of equal names, own spelling numbers";
  ++step;
  EXPECT_TRUE(step == items.end()) << "a further step stays at the end";
  // An alias resolves to its base spelling; the alphabetical record is the list field.
  std::vector<mpl::FoundCountry_t> const alias =
      directory->FindCountries(mpl::CountryCriteria_t(L"DEUTSCHLAND", locale, 0, mpl::eSearchEqual));
  ASSERT_EQ(alias.size(), 1u);
  EXPECT_EQ(alias[0].spellRecord, 3u);
  EXPECT_EQ(alias[0].alphaRecord, 1u);
  EXPECT_EQ(directory->GetLabel(alias[0].labelId, 0), L"DEUTSCHLAND");
  ExpectNames(Names(directory->FindCountries(mpl::CountryCriteria_t(L"", locale, 128, mpl::eSearchFirstNotLess))),
              {{L"AT", true}, {L"DE", true}, {L"DE", true}, {L"DE", true}, {L"DE", true}, {L"FR", true}},
              "abbreviations sorted, repeats kept");
}

// A state spelling table: Hesse and Bavaria of Germany, and Bayern, an alias of Bavaria.
mdr::Product_t StateSpellings() {
  mdr::Product_t p;
  p.mapIds = {1001};
  p.countries = {{1, 1, Name(p, "GERMANY\x1D" "DE")}};
  p.stateLists = {{1, 1, 1, 0}, {1, 2, 1, 0}};
  p.stateSpellingFlags = 0x1 | 0x2 | 0x40;  // label, locality or base, language byte
  auto spelling = [&p](uint32_t list, std::string const& name, uint32_t base) { return Spelling(p, list, name, base); };
  p.stateSpellings = {spelling(1, "HESSE\x1D" "HE", 0), spelling(2, "BAVARIA\x1D" "BY", 0),
                      spelling(2, "BAYERN\x1D" "BY", 2)};
  return p;
}

TEST(MplMapDirectoryRegions, AStateSpellingTableListsStatesOfEveryCountry) {
  mpl_product_fixture::Products_t products{{}};
  Family_t family(0x4A05, {{"FAMILY.MDR", IndexFile(StateSpellings())}, {"FAMILY.SRT", SortFile()}});
  mpl::MapDirectoryPtr_t const directory = mpl::MapDirectory(family.productId);
  ASSERT_TRUE(directory->IsOpen());
  ASSERT_TRUE(directory->HasStateSpellTable());
  unsigned const locale = directory->Locale();
  ExpectNames(Names(directory->FindStates(mpl::StateCriteria_t(L"", locale, 16, mpl::eSearchFirstNotLess))),
              {{L"BAVARIA", false}, {L"BAYERN", false}, {L"BY", true}, {L"BY", true}, {L"HE", true}, {L"HESSE", false}},
              "states");
  std::vector<mpl::FoundState_t> const bayern =
      directory->FindStates(mpl::StateCriteria_t(L"bayern", locale, 0, mpl::eSearchEqual));
  ASSERT_EQ(bayern.size(), 1u);
  EXPECT_EQ(bayern[0].spellRecord, 2u) << "resolves to Bavaria";
  EXPECT_EQ(bayern[0].alphaRecord, 2u);
  // Stepping a state search by hand: the nearest entry, then the rest of the table.
  mpl::StateSearch_t search;
  mpl::FoundState_t* found = directory->FindFirstState(search, mpl::StateCriteria_t(L"H", locale, 0, mpl::eSearchFirstNotLess));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->name, L"HESSE") << "the table keeps the spelled order";
  for (std::wstring const name : {L"BAVARIA", L"BAYERN"}) {
    directory->FindNextState(found, search);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, name);
  }
  directory->FindNextState(found, search);
  EXPECT_EQ(found, nullptr);
}

TEST(MplMapDirectoryRegions, IndexesWithoutCountriesOrLabels) {
  mpl_product_fixture::Products_t products{{}};
  mdr::Product_t none;
  none.mapIds = {1};
  Name(none, "SOMETHING");
  Family_t empty(0x4A03, {{"FAMILY.MDR", IndexFile(none)}, {"FAMILY.SRT", mpl_map_directory_fixture::SortFile()}});
  mpl::MapDirectoryPtr_t const directory = mpl::MapDirectory(empty.productId);
  ASSERT_TRUE(directory->IsOpen());
  ASSERT_FALSE(directory->HasCountryTable());
  for (uint32_t const kind : {0u, 16u, 128u}) {
    EXPECT_TRUE(directory->FindCountries(mpl::CountryCriteria_t(L"", directory->Locale(), kind, mpl::eSearchFirstNotLess))
                    .empty())
        << kind;
    EXPECT_TRUE(
        directory->FindStates(mpl::StateCriteria_t(L"", directory->Locale(), kind, mpl::eSearchFirstNotLess)).empty())
        << kind;
  }
  // Old tables without a label table: every name reads empty, so one empty entry remains.
  mdr::Product_t unlabelled;
  unlabelled.mapIds = {1, 2};
  unlabelled.countries = {{1, 1, 0}, {2, 1, 0}, {2, 2, 0}};
  Family_t bare(0x4A04, {{"FAMILY.MDR", IndexFile(unlabelled)}, {"FAMILY.SRT", mpl_map_directory_fixture::SortFile()}});
  mpl::MapDirectoryPtr_t const plain = mpl::MapDirectory(bare.productId);
  ASSERT_TRUE(plain->IsOpen());
  ASSERT_FALSE(plain->HasLabelTable());
  ExpectNames(Names(plain->FindCountries(mpl::CountryCriteria_t(L"", plain->Locale(), 16, mpl::eSearchFirstNotLess))),
              {{L"", false}}, "unlabelled");
}

TEST(MplMapDirectoryRegionsDeathTest, AClosedDirectoryOrAnUnknownNameKindIsABrokenPrecondition) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  mpl::MapDirectory_t closed;
  mpl::CountrySearch_t search;
  EXPECT_DEATH(closed.FindFirstCountry(search, mpl::CountryCriteria_t(L"", 0x0500, 0, mpl::eSearchFirstNotLess)), "");
  EXPECT_DEATH(closed.FindCountries(mpl::CountryCriteria_t(L"", 0x0500, 1, mpl::eSearchFirstNotLess)), "");
}

}  // namespace mpl_map_directory_regions_tests
