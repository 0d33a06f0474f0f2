// The street half of the search index: the street lists of cities, states and countries,
// the street spell-find (modes, flags, restrictions, map filter, delimiters), body browsing
// with the prefixes and suffixes of a body group, and the street match lists, over builder
// products whose name order is known by construction, in several layouts (run-start marks or
// not, a locality index, an acceleration table).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "MDB_MdrLabels.h"
#include "MDB_MdrRecords.h"
#include "MDB_MdrStreetBodies.h"
#include "MDB_MdrStreetMatches.h"
#include "MDB_MdrStreetSpellFind.h"
#include "MDB_MdrStreets.h"
#include "TLX_StreetIndex.h"
#include "UNT_MdrFolder.h"
#include "UNT_MdrStreetSample.h"

namespace unt_mdr_streets_test {

namespace mdr = tlx::mapbuild::mdr;
using namespace unt_mdr_street_sample;



TEST(MdbMdrStreets, ListRangesAndEntries) {
  for (bool const cityMarks : {false, true}) {
  SCOPED_TRACE(cityMarks ? "runs of cities marked" : "runs of cities compared");
  Streets_t x(mdr::StreetLayout_t{}, true, cityMarks);
  MDB_mdr_work_area_type* wa = x.Area();
  uint32_t first = 0, last = 0;
  ASSERT_EQ(0u, MDB_mdr_get_csc_lloc_range(wa, 0, 0, &first, &last));
  EXPECT_EQ(0u, first);
  EXPECT_EQ(x.Tables().streets.size() - 1, last);
  // Munich's list: its entries read as streets give the names of its streets in order.
  ASSERT_EQ(0u, MDB_mdr_get_csc_lloc_range(wa, kMunich, 1, &first, &last));
  Names_t munich;
  for (uint32_t n = first + 1; n <= last + 1; ++n) {
    MDB_mdr_ustreet_type s;
    ASSERT_EQ(0u, MDB_mdr_get_lloc_rec(wa, &s, n, 1, 0, nullptr));
    char name[64] = {};
    ASSERT_EQ(0u, MDB_mdr_get_lbl(wa, &s, 2, name, sizeof(name), 0x800004));
    munich.push_back(name);
  }
  EXPECT_EQ((Names_t{"BAHNHOFSTRASSE", "GARTENWEG", "HAUPTSTRASSE", "LEOPOLDSTRASSE", "MARIENPLATZ", "ALTER MUEHLWEG",
                     "MUEHLWEG", "NEUHAUSER STRASSE", "SCHILLERSTRASSE"}),
            munich);
  // Neustadt 1 is followed by Neustadt 2 of the same name, state and country: its list runs
  // on over Neustadt 2's to just before Neustadt 3's.
  uint32_t runFirst = 0, runCount = 0;
  ASSERT_EQ(0u, MDB_mdr_find_exact_city_matches(wa, kNeustadt1, &runFirst, &runCount));
  EXPECT_EQ(kNeustadt1, runFirst);
  EXPECT_EQ(2u, runCount);
  ASSERT_EQ(0u, MDB_mdr_find_exact_city_matches(wa, kNeustadt3, &runFirst, &runCount));
  EXPECT_EQ(kNeustadt3, runFirst);
  EXPECT_EQ(1u, runCount);
  uint32_t f1 = 0, l1 = 0, f2 = 0, l2 = 0, f3 = 0, l3 = 0;
  ASSERT_EQ(0u, MDB_mdr_get_csc_lloc_range(wa, kNeustadt1, 1, &f1, &l1));
  ASSERT_EQ(0u, MDB_mdr_get_csc_lloc_range(wa, kNeustadt2, 1, &f2, &l2));
  ASSERT_EQ(0u, MDB_mdr_get_csc_lloc_range(wa, kNeustadt3, 1, &f3, &l3));
  EXPECT_EQ(3u, l1 - f1 + 1);  // its two streets and Neustadt 2's one
  EXPECT_EQ(l2, l1);
  EXPECT_EQ(l1 + 1, f3);
  // State and country lists.
  ASSERT_EQ(0u, MDB_mdr_get_csc_lloc_range(wa, kHesse, 2, &first, &last));
  EXPECT_EQ(11u, last - first + 1);
  ASSERT_EQ(0u, MDB_mdr_get_csc_lloc_range(wa, kFrance, 3, &first, &last));
  EXPECT_EQ(6u, last - first + 1);
  // No list: a city without streets, an alias spelling; a bad kind.
  EXPECT_EQ(3u, MDB_mdr_get_csc_lloc_range(wa, 10, 1, &first, &last));  // the alias Muenchen
  EXPECT_EQ(3u, MDB_mdr_get_csc_lloc_range(wa, 1, 2, &first, &last));   // Bayern, an alias
  EXPECT_EQ(1u, MDB_mdr_get_csc_lloc_range(wa, kMunich, 4, &first, &last));
  MDB_mdr_ustreet_type s;
  EXPECT_EQ(1u, MDB_mdr_get_lloc_rec(wa, &s, 1, 4, 0, nullptr));
  // Runs of identical names from the marks; the acceleration table numbers.
  ASSERT_EQ(0u, mdb_mdr_find_exact_strt_mtch_msb(wa, x.Number("HAUPTSTRASSE") + 3, 0, &first, &runCount));
  EXPECT_EQ(x.Number("HAUPTSTRASSE") - 1, first);
  EXPECT_EQ(6u, runCount);
  EXPECT_EQ(0u, mdb_mdr_get_lloc_acc_tbl_num(wa, 0));
  EXPECT_EQ(0u, mdb_mdr_get_lloc_acc_tbl_num(nullptr, 0));
  EXPECT_EQ(1u, mdb_mdr_find_exact_strt_mtch_msb(wa, 1, 5, &first, &runCount));
  }
  Streets_t plain(Variants()[1].layout);
  uint32_t first = 0, runCount = 0;
  EXPECT_EQ(1u, mdb_mdr_find_exact_strt_mtch_msb(plain.Area(), 3, 0, &first, &runCount));
  EXPECT_EQ(2u, first);
  EXPECT_EQ(0u, runCount);
}

TEST(MdbMdrStreets, LocalityIndexEntries) {
  Streets_t x(Variants()[2].layout);
  MDB_mdr_work_area_type* wa = x.Area();
  ASSERT_EQ(x.Tables().localityKeys.size(), wa->lloc_ndx.cnt);
  uint32_t first = 0, next = 0;
  ASSERT_EQ(0u, mdb_mdr_get_lloc_ndx_lloc_ids(wa, 0, &first, &next));
  EXPECT_EQ(1u, first);                     // A
  EXPECT_EQ(x.Number("BAHNHOFSTRASSE"), next);  // B
  uint32_t const last = wa->lloc_ndx.cnt - 1;
  ASSERT_EQ(0u, mdb_mdr_get_lloc_ndx_lloc_ids(wa, last, &first, &next));
  EXPECT_EQ(x.Number("ZEIL"), first);
  EXPECT_EQ(wa->street.cnt, next);  // the last entry's next is the street count
  EXPECT_EQ(1u, mdb_mdr_get_lloc_ndx_lloc_ids(wa, last + 1, &first, &next));
}

struct Case_t {
  char const* text;
  uint32_t flags;
  uint32_t restriction, kind;
  Names_t expected;
};

TEST(MdbMdrStreets, SpellFindSequences) {
  std::vector<Case_t> const cases = {
      // A run of six is reached once; next lands on the next different name.
      {"HAUPT", 0, 0, 0, {"HAUPTSTRASSE x6", "HAUPTWEG x1", "HEGELWEG x1"}},
      // Nothing begins with the text: mode 0 lands on the first name after it, the others fail.
      {"HAX", 0, 0, 0, {"HEGELWEG x1", "KAISERSTRASSE x1"}},
      {"HAX", 1, 0, 0, {"code 3"}},
      {"HAX", 2, 0, 0, {"code 3"}},
      {"HAX", 3, 0, 0, {"code 3"}},
      // Mode 1 after the names that begin with the text, mode 2 before them (on its run's
      // first entry), both within the names that share the text but its last letter.
      {"HAUPTS", 1, 0, 0, {"HAUPTWEG x1", "HEGELWEG x1"}},
      {"HAUPTW", 2, 0, 0, {"HAUPTSTRASSE x6", "HAUPTWEG x1"}},
      {"HAUPTW", 0, 0, 0, {"HAUPTWEG x1", "HEGELWEG x1"}},
      // Mode 3 stops at the end of the names that begin with the text.
      {"HAUPT", 3, 0, 0, {"HAUPTSTRASSE x6", "HAUPTWEG x1", "end"}},
      {"B", 3, 0, 0, {"BAHNHOFSTRASSE x3", "BERGSTRASSE x2", "end"}},
      {"SCH", 3, 0, 0, {"SCHILLERSTRASSE x3", "SCHLOSSALLEE x1", "end"}},
      {"", 0, 0, 0, {"AVENUE DE PARIS x1", "AVENUE FOCH x1", "BAHNHOFSTRASSE x3", "BERGSTRASSE x2", "DORFSTRASSE x1",
                     "GARTENWEG x2", "HAUPTSTRASSE x6", "HAUPTWEG x1", "HEGELWEG x1", "KAISERSTRASSE x1",
                     "KIRCHWEG x1", "KOENIGSTRASSE x1", "LEOPOLDSTRASSE x1", "MAINKAI x1", "MARIENPLATZ x1",
                     "ALTER MUEHLWEG x1", "MUEHLWEG x1", "ALTER MUEHLWEG x1", "AM MUEHLWEG x1", "MUEHLWEG x1",
                     "NEUHAUSER STRASSE x1", "QUAI D'ORSAY x1", "RUE DE LA PAROISSE x1", "RUE DE RIVOLI x1",
                     "RUE DU BAC x1", "SCHILLERSTRASSE x3", "SCHLOSSALLEE x1", "ZEIL x1", "end"}},
      // Past the end: the last name, or with wrap the first; next never wraps.
      {"ZZ", 0, 0, 0, {"ZEIL x1", "end"}},
      {"ZZ", MDB_MDR_STREET_WRAP, 0, 0, {"AVENUE DE PARIS x1", "AVENUE FOCH x1"}},
      // A city's list: names that begin with M in Munich; all of Frankfurt's.
      {"M", 3, kMunich, MDB_MDR_RESTRICT_CITY, {"MARIENPLATZ x1", "ALTER MUEHLWEG x1", "MUEHLWEG x1", "end"}},
      {"", 0, kFrankfurt, MDB_MDR_RESTRICT_CITY, {"BAHNHOFSTRASSE x1", "HAUPTSTRASSE x1", "HEGELWEG x1",
                                                  "KAISERSTRASSE x1", "MAINKAI x1", "ALTER MUEHLWEG x1",
                                                  "AM MUEHLWEG x1", "SCHILLERSTRASSE x1", "ZEIL x1", "end"}},
      // A state's and a country's lists.
      {"K", 3, kHesse, MDB_MDR_RESTRICT_STATE, {"KAISERSTRASSE x1", "end"}},
      {"B", 3, kHesse, MDB_MDR_RESTRICT_STATE, {"BAHNHOFSTRASSE x1", "BERGSTRASSE x1", "end"}},
      {"RUE", 3, kFrance, MDB_MDR_RESTRICT_COUNTRY, {"RUE DE LA PAROISSE x1", "RUE DE RIVOLI x1", "RUE DU BAC x1", "end"}},
      {"SCH", 0, kGermany, MDB_MDR_RESTRICT_COUNTRY, {"SCHILLERSTRASSE x2", "SCHLOSSALLEE x1", "ZEIL x1", "end"}},
      {"X", 3, kFrance, MDB_MDR_RESTRICT_COUNTRY, {"code 3"}},
      // A city without streets; an unknown restriction kind.
      {"A", 0, 10, MDB_MDR_RESTRICT_CITY, {"code 3"}},
      {"A", 0, 1, 5, {"code 1"}},
  };
  for (Variant_t const& v : Variants()) {
    Streets_t x(v.layout);
    for (Case_t const& c : cases) {
      Search_t s(c.flags, c.restriction, c.kind);
      EXPECT_EQ(c.expected, Walk(x.Area(), s, c.text, false, 0, c.expected.size())) << v.name << ": \"" << c.text << "\" flags " << c.flags
                                                       << " restriction " << c.restriction;
    }
  }
}

TEST(MdbMdrStreets, PreviousLastOfNameAndMapFilter) {
  for (Variant_t const& v : Variants()) {
    Streets_t x(v.layout);
    MDB_mdr_work_area_type* wa = x.Area();
    Search_t back;
    EXPECT_EQ((Names_t{"HAUPTSTRASSE x6", "GARTENWEG x2", "DORFSTRASSE x1", "BERGSTRASSE x2", "BAHNHOFSTRASSE x3",
                       "AVENUE FOCH x1", "AVENUE DE PARIS x1", "end"}),
              Walk(wa, back, "HAUPTS", true))
        << v.name;
    // Previous from the first run gives 3.
    Search_t first;
    ASSERT_EQ(0u, first.Nearest(wa, "A"));
    EXPECT_EQ(3u, MDB_mdr_splfnd_prev_street(wa, &first.sws));
    // The last-of-name flag lands on the run's last entry.
    Search_t last(MDB_MDR_STREET_LAST);
    ASSERT_EQ(0u, last.Nearest(wa, "HAUPTS"));
    EXPECT_EQ(std::string("HAUPTSTRASSE"), last.name);
    EXPECT_EQ(x.Number("HAUPTSTRASSE", 6), last.sws.current) << v.name;
    EXPECT_EQ(6u, last.sws.map);
    // Without restriction the map filter moves past entries of unlisted maps.
    uint32_t const map3[] = {3};
    Search_t filtered;
    filtered.sws.maps = map3, filtered.sws.map_count = 1;
    EXPECT_EQ((Names_t{"HAUPTSTRASSE x6", "MUEHLWEG x1", "QUAI D'ORSAY x1", "RUE DE LA PAROISSE x1",
                       "RUE DE RIVOLI x1", "RUE DU BAC x1", "end"}),
              Walk(wa, filtered, "BA"))
        << v.name;
    // With a restriction it does not apply.
    Search_t restricted(0, kMunich, MDB_MDR_RESTRICT_CITY);
    restricted.sws.maps = map3, restricted.sws.map_count = 1;
    ASSERT_EQ(0u, restricted.Nearest(wa, "BA"));
    EXPECT_EQ(std::string("BAHNHOFSTRASSE"), restricted.name);
  }
}

TEST(MdbMdrStreets, CountryWithoutListsSearchesTheStreetTable) {
  Streets_t x(mdr::StreetLayout_t{}, false);
  Search_t s(3, kFrance, MDB_MDR_RESTRICT_COUNTRY);
  EXPECT_EQ((Names_t{"HAUPTSTRASSE x6", "HAUPTWEG x1", "end"}), Walk(x.Area(), s, "HAUPT"));
  EXPECT_EQ(0xFFFFFFFFu, s.sws.restriction);
}

// The state lists narrowed by an acceleration table over the state locality table: each
// state's two-letter prefixes, its first entry given by its spelling.
TEST(MdbMdrStreets, StateListsThroughAccelerationEntries) {
  mdr::Product_t p = mdr::SampleProduct();
  p.mapIds = {1001, 1002, 1003, 1004, 1005, 1006};
  mdr::StreetTables_t const t = mdr::AddStreets(p, Streets(), mdr::StreetLayout_t{});
  mdr::AccelTable_t accel;
  accel.header = mdr::AccelHeader(2, 1);
  for (std::size_t k = 0; k < p.stateSpellings.size(); ++k) {
    mdr::Spelling_t& spelling = p.stateSpellings[k];
    spelling.accPos = 0;
    if (!spelling.isBase || spelling.locality == 0) continue;
    uint32_t end = static_cast<uint32_t>(t.stateList.size()) + 1;
    for (std::size_t j = k + 1; j < p.stateSpellings.size(); ++j) {
      if (p.stateSpellings[j].isBase && p.stateSpellings[j].locality != 0) {
        end = p.stateSpellings[j].locality;
        break;
      }
    }
    std::string previous;
    for (uint32_t r = spelling.locality; r < end; ++r) {
      mdr::StreetEntry_t const& e = t.streets[t.stateList[r - 1] - 1];
      std::string const prefix = e.name.substr(e.prefix, 2);
      if (r != spelling.locality && prefix == previous) continue;
      if (r == spelling.locality) spelling.accPos = static_cast<uint32_t>(accel.entries.size() + 1);
      accel.entries.push_back({prefix, r});
      previous = prefix;
    }
  }
  p.accel.push_back(accel);
  p.stateLocalityFlags |= static_cast<uint32_t>(p.accel.size()) << 13;
  unt_test::MdrFolder_t folder;
  ASSERT_EQ(0u, folder.Open(mdr::BuildStreets(p, t, mdr::StreetLayout_t{})));
  MDB_mdr_work_area_type* wa = &folder.Area();
  ASSERT_NE(0u, mdb_mdr_get_lloc_acc_tbl_num(wa, 2));
  // A text after every name of the state lands on its last name, or with wrap on its first,
  // in a state before others as in the last one.
  struct Row_t {
    char const* text;
    uint32_t flags, state;
    Names_t expected;
  };
  for (Row_t const& c : {Row_t{"T", 0, kBavaria, {"SCHLOSSALLEE x1", "end"}},
                         {"T", MDB_MDR_STREET_WRAP, kBavaria, {"BAHNHOFSTRASSE x1", "BERGSTRASSE x1"}},
                         {"T", 0, kIdf, {"RUE DU BAC x1", "end"}},
                         {"T", MDB_MDR_STREET_WRAP, kIdf, {"AVENUE DE PARIS x1", "AVENUE FOCH x1"}},
                         {"RUE DE R", 0, kIdf, {"RUE DE RIVOLI x1", "RUE DU BAC x1"}},
                         {"K", 3, kBavaria, {"KIRCHWEG x1", "KOENIGSTRASSE x1", "end"}},
                         {"Q", 0, kIdf, {"QUAI D'ORSAY x1", "RUE DE LA PAROISSE x1"}}}) {
    Search_t s(c.flags, c.state, MDB_MDR_RESTRICT_STATE);
    EXPECT_EQ(c.expected, Walk(wa, s, c.text, false, 0, c.expected.size()))
        << "\"" << c.text << "\" flags " << c.flags << " state " << c.state;
  }
}

TEST(MdbMdrStreets, DelimiterTolerantSearch) {
  for (Variant_t const& v : Variants()) {
    Streets_t x(v.layout);
    MDB_mdr_work_area_type* wa = x.Area();
    Search_t s(3);
    s.sws.delimiters = " -";
    EXPECT_EQ((Names_t{"RUE DE RIVOLI x1", "end"}), Walk(wa, s, "RUE-DE-R", false, MDB_MDR_STREET_OPT_DELIMS)) << v.name;
    EXPECT_EQ((Names_t{"code 3"}), Walk(wa, s, "RUE-DE-R")) << v.name;  // as typed
    // A name typed without delimiters is searched as typed.
    EXPECT_EQ((Names_t{"QUAI D'ORSAY x1", "end"}), Walk(wa, s, "QUAI", false, MDB_MDR_STREET_OPT_DELIMS)) << v.name;
    // No spelling matches: the name lands by the text as typed, not by the delimiters tried.
    Search_t at(0);
    at.sws.delimiters = " -";
    EXPECT_EQ((Names_t{"RUE DU BAC x1"}), Walk(wa, at, "RUE DE Z", false, MDB_MDR_STREET_OPT_DELIMS, 1)) << v.name;
    // The name returned without its prefix.
    Search_t p(0);
    ASSERT_EQ(0u, p.Nearest(wa, "MUEHLWEG", MDB_MDR_STREET_OPT_NO_PREFIX));
    EXPECT_EQ(std::string("MUEHLWEG"), p.name);
    EXPECT_EQ(x.Number("ALTER MUEHLWEG"), p.sws.current);
  }
}

TEST(MdbMdrStreets, SearchesKeepNoSharedState) {
  // Two indexes searched in turn with their own states give each their own answers.
  Streets_t a(mdr::StreetLayout_t{});
  mdr::StreetLayout_t layout;
  mdr::Product_t p;
  p.mapIds = {1};
  mdr::StreetTables_t t = mdr::AddStreets(p, {In("HAFENSTRASSE", 1, 0), In("HAUPTALLEE", 1, 0)}, layout);
  unt_test::MdrFolder_t other;
  ASSERT_EQ(0u, other.Open(mdr::BuildStreets(p, t, layout)));
  Search_t sa(3), sb(3);
  ASSERT_EQ(0u, sa.Nearest(a.Area(), "HA"));
  ASSERT_EQ(0u, sb.Nearest(&other.Area(), "HA"));
  EXPECT_EQ(std::string("HAUPTSTRASSE"), sa.name);
  EXPECT_EQ(std::string("HAFENSTRASSE"), sb.name);
  ASSERT_EQ(0u, MDB_mdr_splfnd_nxt_street(a.Area(), &sa.sws));
  ASSERT_EQ(0u, MDB_mdr_splfnd_nxt_street(&other.Area(), &sb.sws));
  EXPECT_EQ(std::string("HAUPTWEG"), sa.name);
  EXPECT_EQ(std::string("HAUPTALLEE"), sb.name);
}

}  // namespace unt_mdr_streets_test

namespace unt_mdr_streets_test {

// The sample with city lists in block form: each city's list a block of positions in its
// state's list, bit-packed with the bits that the state's list length needs, each block
// starting on a byte; runs of identical cities marked.
class BlockStreets_t {
 public:
  BlockStreets_t() {
    mdr::Product_t p = mdr::SampleProduct();
    p.mapIds = {1001, 1002, 1003, 1004, 1005, 1006};
    mdr::StreetLayout_t layout;
    mdr::StreetTables_t const t = mdr::AddStreets(p, Streets(), layout);
    // Each state's list: its first record and length.
    auto stateOf = [&](uint32_t city) { return p.cities[city - 1].regionSpelling; };
    auto length = [&](uint32_t state) {
      uint32_t n = 0;
      for (mdr::StreetEntry_t const& e : t.streets) n += e.state == state ? 1 : 0;
      return n;
    };
    std::vector<uint8_t> bytes;
    for (uint32_t c = 1; c <= p.cities.size(); ++c) {
      mdr::City_t& city = p.cities[c - 1];
      city.localityPos = static_cast<uint32_t>(bytes.size());
      if (!city.isBase) {
        city.base = kMunich;
        continue;
      }
      uint32_t const state = stateOf(c);
      uint32_t const base = p.stateSpellings[state - 1].locality;
      uint32_t g = length(state), bits = 0;
      while ((1u << bits) < g) ++bits;
      uint64_t bit = 0;
      std::vector<uint8_t> block;
      for (uint32_t i = 0; i < t.stateList.size(); ++i) {
        if (t.streets[t.stateList[i] - 1].city != c) continue;
        uint32_t const value = i + 1 - base;
        for (uint32_t b = 0; b < bits; ++b, ++bit) {
          if (block.size() <= bit / 8) block.push_back(0);
          if ((value >> b) & 1) block[bit / 8] = static_cast<uint8_t>(block[bit / 8] | (1u << (bit % 8)));
        }
      }
      bytes.insert(bytes.end(), block.begin(), block.end());
    }
    p.cityFlags = (p.cityFlags & ~0x100u) | 0x10 | 0x800 | 0x400;
    for (uint32_t c : std::initializer_list<uint32_t>{kFrankfurt, kKassel, kMunich, kNeustadt1, kNeustadt3, kNuremberg,
                                                      kParis, kVersailles, 10})
      p.cities[c - 1].mapLabel |= 0x800000;
    p.cityLocalities.clear();
    p.compactCityLocalities.clear();
    for (uint8_t b : bytes) p.compactCityLocalities.push_back({b, 0});
    p.compactSize = 1;
    p.cityLocalityFlags = 0x20000 | 0x40000;
    EXPECT_EQ(0u, mFolder.Open(mdr::BuildStreets(p, t, layout)));
  }
  MDB_mdr_work_area_type* Area() { return &mFolder.Area(); }

 private:
  unt_test::MdrFolder_t mFolder;
};

TEST(MdbMdrStreets, CityListsInBlockForm) {
  BlockStreets_t x;
  MDB_mdr_work_area_type* wa = x.Area();
  MDB_mdr_city_lloc_blk_info_type b;
  // Frankfurt: nine positions of 4 bits (Hesse has 11 streets) in 5 bytes; the tenth,
  // a trailing zero, is not counted.
  ASSERT_EQ(0u, MDB_mdr_get_city_lloc_blk_info(wa, kFrankfurt, &b));
  EXPECT_EQ(0u, b.start);
  EXPECT_EQ(5u, b.size);
  EXPECT_EQ(4u, b.bits);
  EXPECT_EQ(9u, b.count);
  EXPECT_EQ(kHesse, b.region);
  // Neustadt 1's block runs over Neustadt 2's (one run of identical cities): 2 bytes, three
  // positions and a trailing zero.
  ASSERT_EQ(0u, MDB_mdr_get_city_lloc_blk_info(wa, kNeustadt1, &b));
  EXPECT_EQ(2u, b.size);
  EXPECT_EQ(3u, b.count);
  // The alias Muenchen reads its base city's block.
  MDB_mdr_city_lloc_blk_info_type munich, alias;
  ASSERT_EQ(0u, MDB_mdr_get_city_lloc_blk_info(wa, kMunich, &munich));
  ASSERT_EQ(0u, MDB_mdr_get_city_lloc_blk_info(wa, 10, &alias));
  EXPECT_EQ(munich.start, alias.start);
  EXPECT_EQ(munich.count, alias.count);
  EXPECT_EQ(1u, MDB_mdr_get_city_lloc_blk_info(wa, 0, &b));
  EXPECT_EQ(1u, MDB_mdr_get_city_lloc_blk_info(wa, 11, &b));
  EXPECT_EQ(0u, b.count);
  // The spell-find walks the block.
  Search_t s(0, kFrankfurt, MDB_MDR_RESTRICT_CITY);
  EXPECT_EQ((Names_t{"BAHNHOFSTRASSE x1", "HAUPTSTRASSE x1", "HEGELWEG x1", "KAISERSTRASSE x1", "MAINKAI x1",
                     "ALTER MUEHLWEG x1", "AM MUEHLWEG x1", "SCHILLERSTRASSE x1", "ZEIL x1", "end"}),
            Walk(wa, s, ""));
  Search_t m(3, kMunich, MDB_MDR_RESTRICT_CITY);
  EXPECT_EQ((Names_t{"MARIENPLATZ x1", "ALTER MUEHLWEG x1", "MUEHLWEG x1", "end"}), Walk(wa, m, "M"));
  EXPECT_EQ(1u, m.sws.block_form);
  // Match lists: a block entry becomes its state locality record; beyond the block: 1.
  MDB_mdr_strt_mtch_type matches[4];
  uint32_t count = 0;
  MDB_mdr_locality_type frankfurt;
  frankfurt.id = kFrankfurt, frankfurt.kind = 1;
  ASSERT_EQ(0u, MDB_mdr_get_street_mtch_list(wa, 8, matches, &count, 4, nullptr, 0, 1, frankfurt, 1, nullptr));
  ASSERT_EQ(1u, count);  // SCHILLERSTRASSE in Hesse: Frankfurt's only
  EXPECT_EQ(2u, matches[0].map);
  EXPECT_EQ(1u, MDB_mdr_get_street_mtch_list(wa, 10, matches, &count, 4, nullptr, 0, 1, frankfurt, 1, nullptr));
  EXPECT_EQ(0u, count);
}

}  // namespace unt_mdr_streets_test
