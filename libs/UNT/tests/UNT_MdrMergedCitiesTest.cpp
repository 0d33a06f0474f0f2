// The merged listing of the index's cities and postal-code finders over a product whose
// name order is fixed by construction (TLX_SearchIndexPlaces.h): one ascending order
// forward with the city first on an equal name, one descending order backward with the
// finder first, cities only under mark selection 2 or without a finder list, and the
// change of direction in the middle of the list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MDB_MdrMergedCities.h"
#include "UNT_MdrPlaces.h"

namespace unt_mdr_merged_cities_test {

namespace mdr = tlx::mapbuild::mdr;
using Names = std::vector<std::string>;

struct Merged_t {
  char city[151] = {}, state[151] = {}, country[151] = {}, finder[151] = {};
  MDB_mdr_merged_city_sws_type m;
  Merged_t(char const* text, uint32_t flags) {
    m.city_search.name = city, m.city_search.state_name = state, m.city_search.country_name = country;
    m.city_search.name_len = static_cast<uint8_t>(std::strlen(text)), m.city_search.flags = flags;
    m.finder_search.name = finder, m.finder_search.name_len = m.city_search.name_len;
    m.finder_search.flags = flags & 3;
  }
  // "c<city number> NAME" or "f NAME" for the current entry.
  std::string Entry() const {
    if (m.finder_current) return std::string("f ") + finder;
    return std::string("c").append(std::to_string(m.city_search.current)).append(" ").append(city);
  }
};

// The nearest search and one step per letter of moves; "3" for code 3.
Names Walk(MDB_mdr_work_area_type* wa, Merged_t& q, char const* text, char const* moves) {
  Names out;
  auto take = [&](unsigned code) { out.push_back(code == 0 ? q.Entry() : std::to_string(code)); };
  take(MDB_mdr_splfnd_nrst_merged_city(wa, text, &q.m, 1));
  for (char const* p = moves; *p != 0; ++p) {
    take(*p == 'n' ? MDB_mdr_splfnd_nxt_merged_city(wa, &q.m, nullptr) : MDB_mdr_splfnd_prev_merged_city(wa, &q.m, nullptr));
  }
  return out;
}

using MdbMdrMergedCities = unt_test::PlacesIndexTest_t;

TEST_F(MdbMdrMergedCities, ForwardAscendingCityFirst) {
  Merged_t q("A", 0);
  EXPECT_EQ((Names{"c1 AMBER", "f AMBER", "f BAY", "c2 BROOK", "c7 BROOK", "c8 CEDAR", "f CEDAR", "c9 CEDARVILLE",
                   "c11 ELM", "c13 GLEN", "c15 HARBOR", "f HAVEN", "c16 IVY", "3", "3"}),
            Walk(Wa(), q, "A", "nnnnnnnnnnnnnn"));
}

TEST_F(MdbMdrMergedCities, BackwardDescendingFinderFirst) {
  Merged_t q("IVY", 0);
  EXPECT_EQ((Names{"c16 IVY", "f HAVEN", "c15 HARBOR", "c13 GLEN", "c11 ELM", "c9 CEDARVILLE", "f CEDAR", "c8 CEDAR",
                   "c7 BROOK", "c2 BROOK", "f BAY", "f AMBER", "c1 AMBER", "3"}),
            Walk(Wa(), q, "IVY", "ppppppppppppp"));
}

TEST_F(MdbMdrMergedCities, ChangesOfDirection) {
  Merged_t q("BR", 0);
  EXPECT_EQ((Names{"c2 BROOK", "c7 BROOK", "c8 CEDAR", "c7 BROOK", "c2 BROOK", "f BAY", "c2 BROOK", "c7 BROOK"}),
            Walk(Wa(), q, "BR", "nnpppnn"));
}

TEST_F(MdbMdrMergedCities, MarkSelectionTwoListsCitiesOnly) {
  Merged_t q("A", MDB_MDR_CITY_UNMARKED);
  EXPECT_EQ((Names{"c1 AMBER", "c2 BROOK", "c7 BROOK", "c9 CEDARVILLE", "c11 ELM", "c13 GLEN", "c15 HARBOR",
                   "c16 IVY", "3"}),
            Walk(Wa(), q, "A", "nnnnnnnn"));
  Merged_t back("GLEN", MDB_MDR_CITY_UNMARKED);
  EXPECT_EQ((Names{"c13 GLEN", "c11 ELM", "c13 GLEN"}), Walk(Wa(), back, "GLEN", "pn"));
}

TEST_F(MdbMdrMergedCities, PrefixModeStopsAfterTheText) {
  Merged_t q("CE", 3);
  EXPECT_EQ((Names{"c8 CEDAR", "f CEDAR", "c9 CEDARVILLE", "3"}), Walk(Wa(), q, "CE", "nnn"));
}

TEST_F(MdbMdrMergedCities, TextAfterEveryName) {
  // Both searches land on their last entry; IVY sorts after HAVEN, so the finders are
  // marked exhausted and the city is current.
  Merged_t q("ZZ", 0);
  EXPECT_EQ((Names{"c16 IVY", "3"}), Walk(Wa(), q, "ZZ", "n"));
  Merged_t back("ZZ", 0);
  EXPECT_EQ((Names{"c16 IVY", "f HAVEN", "c15 HARBOR"}), Walk(Wa(), back, "ZZ", "pp"));
}

TEST_F(MdbMdrMergedCities, RestrictionWithoutFinderList) {
  mdr::Product_t p = mProduct;
  p.stateSpellings[1].finder = 0;  // south has no finder list
  unt_test::MdrFolder_t other;
  ASSERT_EQ(0u, other.Open(mdr::Build(p)));
  Merged_t q("A", 0);
  q.m.city_search.restriction = 2, q.m.city_search.restriction_kind = 9;
  q.m.finder_search.restriction = 2, q.m.finder_search.restriction_kind = 9;
  EXPECT_EQ((Names{"c7 BROOK", "c8 CEDAR", "c7 BROOK", "c8 CEDAR"}), Walk(&other.Area(), q, "A", "npn"));
  // With its list: south's finders BAY and HAVEN among its cities.
  Merged_t r("A", 0);
  r.m.city_search.restriction = 2, r.m.city_search.restriction_kind = 9;
  r.m.finder_search.restriction = 2, r.m.finder_search.restriction_kind = 9;
  EXPECT_EQ((Names{"f BAY", "c7 BROOK", "c8 CEDAR", "c13 GLEN", "c13 GLEN", "f HAVEN", "3"}),
            Walk(Wa(), r, "A", "nnnnnn"));
}

TEST_F(MdbMdrMergedCities, Arguments) {
  Merged_t q("A", 0);
  EXPECT_EQ(1u, MDB_mdr_splfnd_nrst_merged_city(nullptr, "A", &q.m, 0));
  EXPECT_EQ(1u, MDB_mdr_splfnd_nrst_merged_city(Wa(), nullptr, &q.m, 0));
  EXPECT_EQ(1u, MDB_mdr_splfnd_nxt_merged_city(Wa(), nullptr, nullptr));
  q.m.city_search.restriction = 1, q.m.city_search.restriction_kind = 3;
  EXPECT_EQ(1u, MDB_mdr_splfnd_nrst_merged_city(Wa(), "A", &q.m, 0));
}

}  // namespace unt_mdr_merged_cities_test
