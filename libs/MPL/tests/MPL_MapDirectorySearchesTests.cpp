// The name searches of a map directory over the index's spell-finds: cities with their
// restrictions and address-search flag, streets of the whole index and of a city, postal
// codes, postal-code finder entries and features with their types, the labels of what they
// find, and the country/state/city restriction record.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "GLO_LookupTables.h"
#include "MDB_HostPort.h"
#include "MPL_DirectorySearch.h"
#include "MPL_Exception.h"
#include "MPL_MapDirectory.h"
#include "MPL_MapDirectoryFixture.h"
#include "SQL_Database.h"
#include "SQL_Query.h"
#include "TLX_FeatureSearch.h"
#include "TLX_SearchIndexPlaces.h"
#include "TLX_StreetIndex.h"
#include "WIN_Encoding.h"

namespace mpl_map_directory_searches_tests {

using mpl_map_directory_fixture::Family_t;
namespace mdr = tlx::mapbuild::mdr;

// The index alone, without a sort file: names compare as bytes, the order the builders use.
Family_t IndexOnly(uint16_t id, mdr::Bytes const& index) { return Family_t(id, {{"FAMILY.MDR", index}}); }

win::StringEncoding_t Enc(mpl::MapDirectory_t const& d) { return static_cast<win::StringEncoding_t>(d.Encoding()); }
win::StringEncoding_t Loc(mpl::MapDirectory_t const& d) { return static_cast<win::StringEncoding_t>(d.Locale()); }

struct CityStep_t {
  uint32_t record;
  std::wstring name;
  bool suitable;
};

TEST(MplMapDirectorySearches, CitiesByTypedNameCarryTheirAddressSearchFlagOnEveryStep) {
  mpl_product_fixture::Products_t products{{}};
  Family_t family = IndexOnly(0x4B01, mdr::Build(mdr::PlacesProduct(MDB_get_language())));
  mpl::MapDirectoryPtr_t const directory = mpl::MapDirectory(family.productId);
  ASSERT_TRUE(directory->IsOpen());
  struct Case_t {
    std::wstring typed;
    mpl::CscFilterInfo_t filter;
    bool streetsOnly;
    std::vector<CityStep_t> expected;
  } const cases[] = {
      // A place held by several maps is listed once; BROOK of the other state is another place.
      {L"b", {}, false, {{2, L"Brook", true}, {7, L"Brook", true}}},
      // CEDARVILLE has no streets: listed, but not for address searches; left out with the
      // streets-only flag.
      {L"CEDAR", {}, false, {{8, L"Cedar", true}, {9, L"Cedarville", false}}},
      {L"CEDAR", {}, true, {{8, L"Cedar", true}}},
      // By the country's name: the product's one country, or one it does not have.
      {L"CEDAR", mpl::CscFilterInfo_t(std::string("ATLANTIS")), false, {{8, L"Cedar", true}, {9, L"Cedarville", false}}},
      {L"CEDAR", mpl::CscFilterInfo_t(std::string("NOWHERE")), false, {}},
      {L"ZZ", {}, false, {}},
  };
  for (Case_t const& c : cases) {
    mpl::CityCriteria_t const criteria(c.typed, c.filter, Loc(*directory), Enc(*directory), {}, mpl::eSearchPrefix,
                                       c.streetsOnly);
    mpl::MapDirectory_t::CityItems_t const found = directory->FindCities(criteria);
    EXPECT_EQ(found.empty(), c.expected.empty());
    std::vector<CityStep_t> steps;
    for (auto i = found.begin(); i != found.end(); ++i) {
      steps.push_back({i->record, i->DisplayName(*directory), i->suitableForAddressSearch});
    }
    ASSERT_EQ(steps.size(), c.expected.size()) << std::string(c.typed.begin(), c.typed.end());
    for (std::size_t k = 0; k < steps.size(); ++k) {
      EXPECT_EQ(steps[k].record, c.expected[k].record);
      EXPECT_EQ(steps[k].name, c.expected[k].name);
      EXPECT_EQ(steps[k].suitable, c.expected[k].suitable) << k;
    }
  }
  // The city label by record number reads the record first (the label itself is the map's).
  EXPECT_THROW(directory->CityLabel(9999, 0), mpl::MdbException_t);
  EXPECT_EQ(directory->GetCityNumMatches(2), 5u);
}

// A city record with its label in one engine call gives what the record read and the label
// read give apart: in order, backwards and in order again, under the options the lists use
// (title case, the abbreviation, which the engine reads by its general path), and a record
// past the table throws as the record read does.
TEST(MplMapDirectorySearches, CityRecordWithItsLabelAsTheSeparateReads) {
  mpl_product_fixture::Products_t products{{}};
  Family_t family = IndexOnly(0x4B02, mdr::Build(mdr::PlacesProduct(MDB_get_language())));
  mpl::MapDirectoryPtr_t const directory = mpl::MapDirectory(family.productId);
  ASSERT_TRUE(directory->IsOpen());
  uint32_t const count = directory->WorkArea().city.cnt;
  ASSERT_GT(count, 5u);
  ASSERT_NE(directory->WorkArea().city.flags & 0x8, 0u) << "the cities carry index labels";
  std::vector<uint32_t> order;
  for (uint32_t n = 1; n <= count; ++n) order.push_back(n);
  for (uint32_t n = count; n >= 1; --n) order.push_back(n);
  for (uint32_t n = 1; n <= count; ++n) order.push_back(n);
  std::size_t named = 0;
  for (unsigned flags : {0u, 0x800u, 0x10080u}) {
    for (uint32_t n : order) {
      MDB_mdr_ucity_type together, apart;
      std::wstring const name = directory->GetCityInfoAndLabel(n, together, flags);
      directory->GetCityInfo(n, apart);
      std::wstring const expected = apart.lbl == kMdbMdrNoLabel ? std::wstring() : directory->GetLabel(apart.lbl, flags);
      EXPECT_EQ(name, expected) << n << " " << flags;
      EXPECT_EQ(together.lbl, apart.lbl) << n;
      EXPECT_EQ(together.map, apart.map) << n;
      EXPECT_EQ(together.number, apart.number) << n;
      EXPECT_EQ(together.map_lbl, apart.map_lbl) << n;
      EXPECT_EQ(together.region, apart.region) << n;
      EXPECT_EQ(together.is_base, apart.is_base) << n;
      named += name.empty() ? 0 : 1;
    }
  }
  EXPECT_GT(named, order.size());
  MDB_mdr_ucity_type past;
  EXPECT_THROW(directory->GetCityInfoAndLabel(count + 1, past, 0), mpl::MdbException_t);
}

TEST(MplMapDirectorySearches, PostalCodesAndFinderEntriesAreListedOncePerNameWithTheirTexts) {
  mpl_product_fixture::Products_t products{{}};
  Family_t family = IndexOnly(0x4B02, mdr::Build(mdr::PlacesProduct(MDB_get_language())));
  mpl::MapDirectoryPtr_t const directory = mpl::MapDirectory(family.productId);
  ASSERT_TRUE(directory->IsOpen());
  mpl::PostalCodeCriteria_t const all(L"", Loc(*directory), Enc(*directory), {}, mpl::eSearchFirstNotLess);
  std::vector<std::wstring> codes;
  for (mpl::FoundPostalCode_t const& code : directory->FindPostalCodes(all)) {
    codes.push_back(code.Name(*directory, 0));
    EXPECT_EQ(directory->PostalCodeLabel(code.info), codes.back());
  }
  EXPECT_EQ(codes, (std::vector<std::wstring>{L"10115", L"20095", L"30159", L"40210"}));
  mpl::PostalCodeCriteria_t const three(L"3", Loc(*directory), Enc(*directory), {}, mpl::eSearchPrefix);
  auto const found = directory->FindPostalCodes(three);
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found.begin()->DisplayName(*directory), L"30159");
  EXPECT_TRUE(directory->FindPostalCodes({L"9", Loc(*directory), Enc(*directory), {}, mpl::eSearchPrefix}).empty());
  // A record whose text cannot be read gives an empty text, not an exception.
  MDB_mdr_upcode_type bad;
  bad.map = 1, bad.number = 1, bad.lbl = 0x7FFFFF;
  EXPECT_EQ(directory->PostalCodeLabel(bad), L"");

  mpl::EuroPostalCodeCriteria_t const finders(L"", Loc(*directory), Enc(*directory), {}, mpl::eSearchFirstNotLess);
  std::vector<std::wstring> names;
  for (mpl::FoundEuroPostalCode_t const& f : directory->FindEuroPostalCodes(finders)) {
    names.push_back(f.Name(*directory, 0));
  }
  EXPECT_EQ(names, (std::vector<std::wstring>{L"AMBER", L"BAY", L"CEDAR", L"HAVEN"}));
}

TEST(MplMapDirectorySearches, StreetsOfTheIndexAndOfOneCity) {
  mpl_product_fixture::Products_t products{{}};
  mdr::Product_t product = mdr::PlacesProduct(MDB_get_language());
  mdr::StreetLayout_t const layout;
  mdr::StreetTables_t const tables = mdr::AddStreets(
      product,
      {{"MAIN STREET", 0, 1, 0, 0, 1}, {"MILL LANE", 0, 1, 0, 0, 1}, {"MAIN STREET", 0, 2, 0, 0, 7},
       {"MARKET SQUARE", 0, 2, 0, 0, 7}, {"HIGH STREET", 0, 1, 0, 0, 1}},
      layout);
  Family_t family = IndexOnly(0x4B03, mdr::BuildStreets(product, tables, layout));
  mpl::MapDirectoryPtr_t const directory = mpl::MapDirectory(family.productId);
  ASSERT_TRUE(directory->IsOpen());
  auto names = [&](mpl::StreetCriteria_t const& criteria) {
    std::vector<std::wstring> out;
    for (mpl::FoundStreet_t const& s : directory->FindStreets(criteria)) out.push_back(s.Name(*directory, 0));
    return out;
  };
  // Over the whole index a name held by two maps is one run, listed on its first entry.
  EXPECT_EQ(names({L"m", Loc(*directory), Enc(*directory), {}, mpl::eSearchPrefix}),
            (std::vector<std::wstring>{L"MAIN STREET", L"MARKET SQUARE", L"MILL LANE"}));
  // A city restriction searches that city's list only; a state and country one is not used.
  EXPECT_EQ(names({L"m", Loc(*directory), Enc(*directory), {}, mpl::eSearchPrefix,
                   mpl::CscFilterInfo_t(mpl::CscFilterInfo_t::eCity, 7)}),
            (std::vector<std::wstring>{L"MAIN STREET", L"MARKET SQUARE"}));
  EXPECT_EQ(names({L"m", Loc(*directory), Enc(*directory), {}, mpl::eSearchPrefix, mpl::CscFilterInfo_t(1, 1)}),
            (std::vector<std::wstring>{L"MAIN STREET", L"MARKET SQUARE", L"MILL LANE"}));
}

TEST(MplMapDirectorySearches, FeaturesTakeTheirTypeFromTheMatchingFilterElementOnEveryWalk) {
  mpl_product_fixture::Products_t products{{}};
  mdr::FeatureProduct_t const product = mdr::FeatureProduct(mdr::SampleFeatures(MDB_get_language()));
  Family_t family = IndexOnly(0x4B04, mdr::Build(product.file));
  mpl::MapDirectoryPtr_t const directory = mpl::MapDirectory(family.productId);
  ASSERT_TRUE(directory->IsOpen());
  // Every group of the sample in one filter, listed out of order: the criteria sort it.
  mpl::MdrFilter_t types;
  types.insert(20);
  types.insert(3);
  types.insert(5);
  mpl::FeatureCriteria_t const criteria(L"", Loc(*directory), Enc(*directory), types, {}, {},
                                        mpl::eSearchFirstNotLess);
  ASSERT_EQ(criteria.elements.size(), 3u);
  EXPECT_EQ(criteria.elements[0].Type(), 3);
  EXPECT_EQ(criteria.elements[2].Type(), 20);
  std::size_t count = 0;
  for (mpl::FoundFeature_t const& f : directory->FindFeatures(criteria)) {
    ASSERT_GE(f.record, 1u);
    ASSERT_LE(f.record, product.sorted.size());
    mdr::FeatureSpec_t const& spec = product.sorted[f.record - 1];
    EXPECT_EQ(f.type, spec.group) << spec.name;
    EXPECT_EQ(f.subtype, spec.subtype) << spec.name;
    EXPECT_EQ(f.Name(*directory, 0), std::wstring(spec.name.begin(), spec.name.end()));
    ++count;
  }
  EXPECT_GT(count, 0u);
  // The index keeps its place in each group in the search's group elements: the results
  // walked a second time, an iterator copied in the middle of a walk, and a second walk of
  // the same criteria all give the same items as one walk.
  auto records = [](auto from, auto const& end) {
    std::vector<uint32_t> out;
    for (; from != end; ++from) out.push_back(from->record);
    return out;
  };
  auto const items = directory->FindFeatures(criteria);
  std::vector<uint32_t> const once = records(items.begin(), items.end());
  ASSERT_EQ(once.size(), count);
  EXPECT_EQ(records(items.begin(), items.end()), once);
  auto middle = items.begin();
  for (int k = 0; k < 3; ++k) ++middle;
  auto const copy = middle;
  std::vector<uint32_t> const rest(once.begin() + 3, once.end());
  EXPECT_EQ(records(middle, items.end()), rest);
  EXPECT_EQ(records(copy, items.end()), rest);
  auto const again = directory->FindFeatures(criteria);
  EXPECT_EQ(records(again.begin(), again.end()), once);
  EXPECT_EQ(records(items.begin(), items.end()), once);
  // Only one group: every result is of it.
  mpl::FeatureCriteria_t const five(L"", Loc(*directory), Enc(*directory), mpl::MdrFilter_t(mpl::MdrFilterElement_t(5, uint32_t{0xFFFFFFFF})), {}, {},
                                    mpl::eSearchFirstNotLess);
  for (mpl::FoundFeature_t const& f : directory->FindFeatures(five)) EXPECT_EQ(f.type, 5);
  // No group of the index's city features: nothing found, group record 0.
  EXPECT_EQ(directory->CityGroupIndexForString(L"ANYWHERE"), 0u);
}

// The oracle of the prefix searches: the same names in SQLite, every distinct name that
// begins with the prefix.
class Oracle_t {
 public:
  Oracle_t() : mDatabase(L":memory:") { mDatabase.ExecuteBatch("CREATE TABLE names(name TEXT);"); }
  void Add(std::string const& name) {
    sql::Query_t insert(mDatabase, "INSERT INTO names(name) VALUES(@NAME)");
    insert.SetParameter("@NAME", name);
    insert.Execute();
  }
  std::set<std::wstring> Begin(std::string const& prefix) {
    sql::Query_t query(mDatabase, "SELECT DISTINCT name FROM names WHERE substr(name, 1, length(@P)) = @P");
    query.SetParameter("@P", prefix);
    query.Execute();
    std::set<std::wstring> out;
    while (query.GotoNextRow()) {
      std::string const name = query.GetNarrowString(0);
      out.insert(std::wstring(name.begin(), name.end()));
    }
    return out;
  }

 private:
  sql::Database_t mDatabase;
};

// Twenty prefixes of one to four letters of names spread over the list.
std::vector<std::string> Prefixes(std::vector<std::string> const& names) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < 20; ++i) {
    std::string const& name = names[(names.size() * i) / 20];
    out.push_back(name.substr(0, std::min<std::size_t>(name.size(), 1 + i % 4)));
  }
  return out;
}

TEST(MplMapDirectorySearches, StreetAndFeaturePrefixSearchesAgreeWithAnSqliteOracle) {
  mpl_product_fixture::Products_t products{{}};
  {
    mdr::StreetLayout_t const layout;
    mdr::StreetTables_t tables;
    mdr::Product_t const product = mdr::GeneratedStreetProduct(3000, 3, 7, layout, &tables);
    Family_t family = IndexOnly(0x4B05, mdr::BuildStreets(product, tables, layout));
    mpl::MapDirectoryPtr_t const directory = mpl::MapDirectory(family.productId);
    ASSERT_TRUE(directory->IsOpen());
    Oracle_t oracle;
    std::vector<std::string> names;
    for (mdr::StreetEntry_t const& e : tables.streets) oracle.Add(e.name), names.push_back(e.name);
    for (std::string const& prefix : Prefixes(names)) {
      std::set<std::wstring> found;
      mpl::StreetCriteria_t const criteria(std::wstring(prefix.begin(), prefix.end()), Loc(*directory),
                                           Enc(*directory), {}, mpl::eSearchPrefix);
      for (mpl::FoundStreet_t const& s : directory->FindStreets(criteria)) found.insert(s.Name(*directory, 0));
      EXPECT_EQ(found, oracle.Begin(prefix)) << prefix;
    }
  }
  {
    uint8_t const user = MDB_get_language();
    std::vector<mdr::FeatureSpec_t> const features = mdr::SampleFeatures(user);
    mdr::FeatureProduct_t const product = mdr::FeatureProduct(features);
    Family_t family = IndexOnly(0x4B06, mdr::Build(product.file));
    mpl::MapDirectoryPtr_t const directory = mpl::MapDirectory(family.productId);
    ASSERT_TRUE(directory->IsOpen());
    Oracle_t oracle;
    std::vector<std::string> names;
    for (mdr::FeatureSpec_t const& f : product.sorted) {
      names.push_back(f.name);
      // Features of another language are found only when marked for any language.
      if (f.anyLanguage || f.language == 0 || f.language == user) oracle.Add(f.name);
    }
    mpl::MdrFilter_t groups;
    for (uint8_t group : {3, 5, 20}) groups.insert(group);
    for (std::string const& prefix : Prefixes(names)) {
      std::set<std::wstring> found;
      mpl::FeatureCriteria_t const criteria(std::wstring(prefix.begin(), prefix.end()), Loc(*directory),
                                            Enc(*directory), groups, {}, {}, mpl::eSearchPrefix);
      for (mpl::FoundFeature_t const& f : directory->FindFeatures(criteria)) found.insert(f.Name(*directory, 0));
      EXPECT_EQ(found, oracle.Begin(prefix)) << prefix;
    }
  }
}

TEST(MplMapDirectorySearches, RestrictionRecordsCopyTheirNamesAndCompareByKind) {
  mpl::CscFilterInfo_t const both(std::string("ATLANTIS"), std::string("NORTH"));
  mpl::CscFilterInfo_t copy = both;
  EXPECT_TRUE(copy.Equals(both));
  EXPECT_NE(copy.FirstName(), both.FirstName());  // the copy points at its own buffers
  EXPECT_STREQ(copy.SecondName(), "NORTH");
  copy = mpl::CscFilterInfo_t(std::string("ATLANTIS"), std::string("SOUTH"));
  EXPECT_FALSE(copy.Equals(both));
  EXPECT_TRUE(mpl::CscFilterInfo_t(3, 4).Equals(mpl::CscFilterInfo_t(3, 4)));
  EXPECT_FALSE(mpl::CscFilterInfo_t(3, 4).Equals(mpl::CscFilterInfo_t(3, 5)));
  EXPECT_TRUE(mpl::CscFilterInfo_t(mpl::CscFilterInfo_t::eCountry, 2)
                  .Equals(mpl::CscFilterInfo_t(mpl::CscFilterInfo_t::eCountry, 2)));
  EXPECT_EQ(mpl::CscFilterInfo_t(mpl::CscFilterInfo_t::eCountry, 2).SecondNumber(), 2u);
  EXPECT_EQ(mpl::CscFilterInfo_t(mpl::CscFilterInfo_t::eCity, 2).FirstNumber(), 2u);
  // A name longer than the buffer is cut to 150 bytes, or before a character it would split.
  mpl::CscFilterInfo_t const longName(std::string(300, 'A'));
  EXPECT_EQ(std::string(longName.FirstName()).size(), 150u);
  std::string utf8 = std::string(149, 'A');
  for (int i = 0; i < 10; ++i) utf8 += "\xC3\xA9";  // e with acute, two bytes each
  mpl::CscFilterInfo_t const cut(utf8, win::Utf8Encoding());
  EXPECT_EQ(std::string(cut.FirstName()), std::string(149, 'A'));
  mpl::CscFilterInfo_t const latin(utf8);  // one byte a character: cut at 150
  EXPECT_EQ(std::string(latin.FirstName()).size(), 150u);
  EXPECT_DEATH(mpl::CscFilterInfo_t(mpl::CscFilterInfo_t::eStateCountry, 1), "");
  EXPECT_DEATH((void)both.Equals(mpl::CscFilterInfo_t(std::string("ATLANTIS"))), "");
  EXPECT_DEATH((void)mpl::CscFilterInfo_t().Equals(mpl::CscFilterInfo_t()), "");
}

}  // namespace mpl_map_directory_searches_tests
