// The search index's city spell-find over a product whose city order is fixed by
// construction (TLX_SearchIndexPlaces.h): typed text, mode and flags against the expected
// sequence of places, with their match counts; restrictions to a state's records, locality,
// map, language, mark and street filters; the spelling ranges; and the remembered
// narrowing, which belongs to one index.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MDB_HostPort.h"
#include "MDB_MdrCitySpellFind.h"
#include "UNT_MdrPlaces.h"

namespace unt_mdr_city_spell_find_test {

namespace mdr = tlx::mapbuild::mdr;

// A search state with its own buffers.
struct Search_t {
  char name[151] = {}, state[151] = {}, country[151] = {};
  MDB_mdr_city_sws_type s;
  Search_t(char const* text, uint32_t flags) {
    s.name = name, s.state_name = state, s.country_name = country;
    s.name_len = static_cast<uint8_t>(std::strlen(text));
    s.flags = flags;
  }
};

using Step_t = unt_test::PlaceStep_t;

// The nearest search, then one step per letter of moves ('n' next, 'p' previous).
std::vector<Step_t> Walk(MDB_mdr_work_area_type* wa, Search_t& q, char const* text, char const* moves,
                         uint8_t cache = 0) {
  std::vector<Step_t> out;
  auto take = [&](unsigned code) { out.push_back({code, q.s.current, q.s.match_count}); };
  take(MDB_mdr_splfnd_nrst_city(wa, text, &q.s, cache));
  for (char const* m = moves; *m != 0; ++m) {
    take(*m == 'n' ? MDB_mdr_splfnd_nxt_city(wa, &q.s) : MDB_mdr_splfnd_prev_city(wa, &q.s));
  }
  return out;
}

class MdbMdrCitySpellFind : public ::testing::Test {
 protected:
  void SetUp() override { Open(false); }
  // With runs found by comparison instead of the run-start marks when asked.
  void Open(bool accel, bool marks = true) {
    mProduct = mdr::PlacesProduct(MDB_get_language(), 0, accel);
    if (!marks) mProduct.cityFlags &= ~0x10u;
    ASSERT_EQ(0u, mFolder.Open(mdr::Build(mProduct)));
  }
  uint32_t Label(std::string const& name) const {
    for (std::size_t i = 0; i < mProduct.names.size(); ++i) {
      if (mProduct.names[i] == name) return mProduct.Label(i);
    }
    return 0;
  }
  MDB_mdr_work_area_type* Wa() { return &mFolder.Area(); }
  mdr::Product_t mProduct;
  unt_test::MdrFolder_t mFolder;
};

struct Case_t {
  char const* text;
  uint32_t flags;
  char const* moves;
  std::vector<Step_t> expected;
};

// Cities: 1 AMBER, 2-6 BROOK (north, five maps), 7 BROOK (south), 8 CEDAR (marked),
// 9 CEDARVILLE (no streets), 10 DUNE (language 0), 11 ELM (user's language), 12 FERN
// (another language), 13-14 GLEN, 15 HARBOR (base, language 0), 16 IVY.
std::vector<Case_t> Cases() {
  constexpr uint32_t kWrap = MDB_MDR_CITY_WRAP;
  return {
      // A place in five maps is listed once, on its first city; equal names of another state
      // are another place; language 0 and another language are never listed.
      {"BR", 0, "nnnnnnnn", {{0, 2, 5}, {0, 7, 1}, {0, 8, 1}, {0, 9, 1}, {0, 11, 1}, {0, 13, 2}, {0, 15, 1},
                             {0, 16, 1}, {3}}},
      {"IV", kWrap, "nn", {{0, 16, 1}, {0, 1, 1}, {0, 2, 5}}},
      {"AM", 0, "pn", {{0, 1, 1}, {3}, {0, 2, 5}}},
      {"GLEN", 0, "ppp", {{0, 13, 2}, {0, 11, 1}, {0, 9, 1}, {0, 8, 1}}},
      {"BROOK", 0, "p", {{0, 2, 5}, {0, 1, 1}}},
      {"C", 0, "pp", {{0, 8, 1}, {0, 7, 1}, {0, 2, 5}}},
      // A text after every name lands on the last city, or with wrap on the first.
      {"ZZ", 0, "n", {{0, 16, 1}, {3}}},
      {"ZZ", kWrap, "", {{0, 1, 1}}},
      // A rejected landing moves on in the search direction.
      {"DU", 0, "", {{0, 11, 1}}},
      {"FE", 0, "p", {{0, 13, 2}, {0, 11, 1}}},
      // Mode 3: only names that begin with the text.
      {"CE", 3, "nn", {{0, 8, 1}, {0, 9, 1}, {3}}},
      {"CEDARV", 3, "p", {{0, 9, 1}, {3}}},
      {"X", 3, "", {{3}}},
      {"DUNE", 3, "", {{3}}},  // rejected, and the narrowed range holds no other city
      // Mode 1 lands after the names beginning with the text, within the narrowed range.
      {"C", 1, "", {{0, 11, 1}}},
      {"GL", 1, "", {{0, 13, 2}}},
      // Mode 2 lands before the first match, on the first place of that name beginning.
      {"C", 2, "", {{0, 2, 5}}},
      {"GLEN", 2, "", {{0, 13, 2}}},
      // The last-of-name flag lands on the last of the equal names.
      {"BROOK", MDB_MDR_CITY_LAST, "", {{0, 7, 1}}},
      // Filters: marks, streets, strict language.
      {"A", MDB_MDR_CITY_MARKED, "nn", {{0, 8, 1}, {3}, {3}}},
      {"CE", MDB_MDR_CITY_UNMARKED, "p", {{0, 9, 1}, {0, 7, 1}}},
      {"CEDARV", MDB_MDR_CITY_STREETS, "n", {{0, 13, 2}, {0, 15, 1}}},
      {"H", MDB_MDR_CITY_STRICT_LANG, "p", {{0, 16, 1}, {0, 13, 2}}},
      {"H", 0, "", {{0, 15, 1}}},
  };
}

TEST_F(MdbMdrCitySpellFind, SequencesOfTypedText) {
  for (int variant = 0; variant < 3; ++variant) {
    Open(variant == 1, variant != 2);
    for (Case_t const& c : Cases()) {
      Search_t q(c.text, c.flags);
      EXPECT_EQ(c.expected, Walk(Wa(), q, c.text, c.moves, 1))
          << "text " << c.text << " flags " << c.flags << " moves " << c.moves << " variant " << variant;
    }
  }
}

TEST_F(MdbMdrCitySpellFind, NamesOfThePlace) {
  Search_t q("BR", 0);
  ASSERT_EQ(0u, MDB_mdr_splfnd_nrst_city(Wa(), "BR", &q.s, 0));
  EXPECT_STREQ("BROOK", q.name);
  EXPECT_STREQ("NORTH", q.state);
  EXPECT_STREQ("ATLANTIS", q.country);
  EXPECT_EQ(1, q.s.nearest);
  EXPECT_EQ(2u, q.s.base_city);
  EXPECT_EQ(16u, q.s.city_count);
  ASSERT_EQ(0u, MDB_mdr_splfnd_nxt_city(Wa(), &q.s));
  EXPECT_STREQ("BROOK", q.name);
  EXPECT_STREQ("SOUTH", q.state);
  EXPECT_EQ(6, q.s.nearest);
  // A failed step leaves the name.
  Search_t m("CEDARV", 3);
  ASSERT_EQ(0u, MDB_mdr_splfnd_nrst_city(Wa(), "CEDARV", &m.s, 0));
  EXPECT_EQ(3u, MDB_mdr_splfnd_nxt_city(Wa(), &m.s));
  EXPECT_STREQ("CEDARVILLE", m.name);
}

TEST_F(MdbMdrCitySpellFind, MapsAndLocalities) {
  uint32_t const maps[] = {3};
  Search_t q("A", 0);
  q.s.maps = maps, q.s.map_count = 1;
  // The first place with a city of map 3 is BROOK (its city 4); the place is its first city.
  EXPECT_EQ((std::vector<Step_t>{{0, 2, 5}, {0, 9, 1}, {0, 13, 2}, {3}}), Walk(Wa(), q, "A", "nnn"));
  Search_t byName("A", 0);
  byName.s.filter.kind = 5, byName.s.filter.state = "SOUTH", byName.s.filter.country = "ATLANTIS";
  EXPECT_EQ((std::vector<Step_t>{{0, 7, 1}, {0, 8, 1}, {0, 13, 2}, {3}}), Walk(Wa(), byName, "A", "nnn"));
  Search_t byRef("A", 0);
  byRef.s.filter.kind = 3, byRef.s.filter.first = Label("NORTH"), byRef.s.filter.second = Label("ATLANTIS");
  EXPECT_EQ((std::vector<Step_t>{{0, 1, 1}, {0, 2, 5}, {0, 9, 1}}), Walk(Wa(), byRef, "A", "nn"));
  Search_t otherCountry("A", 0);
  otherCountry.s.filter.kind = 6, otherCountry.s.filter.country = "LEMURIA";
  EXPECT_EQ((std::vector<Step_t>{{3}}), Walk(Wa(), otherCountry, "A", ""));
}

TEST_F(MdbMdrCitySpellFind, StateRestrictionWalksItsRecords) {
  // South: records 12-16 of the state city table, cities 7, 8, 12, 13, 14. The walk moves by
  // one record, so the two GLEN records each give the place.
  Search_t q("A", 0);
  q.s.restriction = 2, q.s.restriction_kind = 9;
  EXPECT_EQ((std::vector<Step_t>{{0, 7, 1}, {0, 8, 1}, {0, 13, 2}, {0, 13, 2}, {3}}), Walk(Wa(), q, "A", "nnnn"));
  EXPECT_EQ(12, q.s.restriction_first);
  EXPECT_EQ(16, q.s.restriction_last);
  Search_t g("GLEN", 0);
  g.s.restriction = 2, g.s.restriction_kind = 9;
  EXPECT_EQ((std::vector<Step_t>{{0, 13, 2}, {0, 8, 1}, {0, 7, 1}, {3}}), Walk(Wa(), g, "GLEN", "ppp"));
  Search_t w("CEDAR", MDB_MDR_CITY_WRAP);
  w.s.restriction = 2, w.s.restriction_kind = 9;
  EXPECT_EQ((std::vector<Step_t>{{0, 8, 1}, {0, 7, 1}, {0, 13, 2}}), Walk(Wa(), w, "CEDAR", "pp"));
  // North through the country: the whole country city table.
  Search_t c("IVY", 0);
  c.s.restriction = 1, c.s.restriction_kind = 10;
  EXPECT_EQ((std::vector<Step_t>{{0, 16, 1}, {0, 15, 1}}), Walk(Wa(), c, "IVY", "p"));
  Search_t bad("A", 0);
  bad.s.restriction = 1, bad.s.restriction_kind = 7;
  EXPECT_EQ(1u, MDB_mdr_splfnd_nrst_city(Wa(), "A", &bad.s, 0));
}

TEST_F(MdbMdrCitySpellFind, SpellingRanges) {
  uint32_t first = 0, last = 0;
  EXPECT_EQ(0u, mdb_mdr_get_state_city_range(Wa(), 1, &first, &last));
  EXPECT_EQ(1u, first);
  EXPECT_EQ(11u, last);
  EXPECT_EQ(0u, mdb_mdr_get_state_city_range(Wa(), 2, &first, &last));
  EXPECT_EQ(12u, first);
  EXPECT_EQ(16u, last);
  EXPECT_EQ(0u, mdb_mdr_get_cntry_city_range(Wa(), 1, &first, &last));
  EXPECT_EQ(1u, first);
  EXPECT_EQ(16u, last);
  EXPECT_EQ(0u, mdb_mdr_get_state_pcode_fndr_range(Wa(), 1, &first, &last));
  EXPECT_EQ(1u, first);
  EXPECT_EQ(2u, last);
  EXPECT_EQ(0u, mdb_mdr_get_state_pcode_fndr_range(Wa(), 2, &first, &last));
  EXPECT_EQ(3u, first);
  EXPECT_EQ(4u, last);
  EXPECT_EQ(0u, mdb_mdr_get_cntry_pcode_fndr_range(Wa(), 1, &first, &last));
  EXPECT_EQ(4u, last);
  EXPECT_EQ(0u, mdb_mdr_get_state_city_range(Wa(), 0xFFFFFFFFu, &first, &last));
  EXPECT_EQ(0xFFFFFFFFu, first);
  EXPECT_EQ(0xFFFFFFFFu, last);
  EXPECT_EQ(1u, mdb_mdr_get_state_city_range(nullptr, 1, &first, &last));
  EXPECT_EQ(1u, mdb_mdr_get_cntry_city_range(Wa(), 1, nullptr, &last));
  EXPECT_EQ(1u, mdb_mdr_get_state_city_range(Wa(), 3, &first, &last));  // no such spelling
  // A spelling without a list.
  mdr::Product_t p = mProduct;
  p.stateSpellings[1].cityFirst = 0;
  unt_test::MdrFolder_t other;
  ASSERT_EQ(0u, other.Open(mdr::Build(p)));
  EXPECT_EQ(3u, mdb_mdr_get_state_city_range(&other.Area(), 2, &first, &last));
  EXPECT_EQ(0u, mdb_mdr_get_state_city_range(&other.Area(), 1, &first, &last));
  EXPECT_EQ(16u, last);
}

// The remembered narrowing belongs to its index: two indexes searched in turn with the
// same text each keep their own positions.
TEST_F(MdbMdrCitySpellFind, NarrowingIsPerIndex) {
  unt_test::MdrFolder_t other;
  ASSERT_EQ(0u, other.Open(mdr::Build(mdr::PlacesProduct(MDB_get_language(), 30))));
  for (int round = 0; round < 3; ++round) {
    Search_t a("BR", 3), b("BR", 3);
    EXPECT_EQ((std::vector<Step_t>{{0, 2, 5}, {0, 7, 1}}), Walk(Wa(), a, "BR", "n", 1));
    EXPECT_EQ((std::vector<Step_t>{{0, 32, 5}, {0, 37, 1}}), Walk(&other.Area(), b, "BR", "n", 1));
  }
  // Closing forgets it.
  MDB_mdr_close(Wa());
  EXPECT_EQ(0, Wa()->city_cache.valid);
}

TEST_F(MdbMdrCitySpellFind, Arguments) {
  Search_t q("A", 0);
  EXPECT_EQ(1u, MDB_mdr_splfnd_nrst_city(nullptr, "A", &q.s, 0));
  EXPECT_EQ(1u, MDB_mdr_splfnd_nrst_city(Wa(), nullptr, &q.s, 0));
  q.s.name = nullptr;
  EXPECT_EQ(1u, MDB_mdr_splfnd_nrst_city(Wa(), "A", &q.s, 0));
  // An index without cities.
  mdr::Product_t p = mProduct;
  p.cities.clear();
  p.stateCities.clear();
  p.countryCities.clear();
  unt_test::MdrFolder_t empty;
  ASSERT_EQ(0u, empty.Open(mdr::Build(p)));
  Search_t e("A", 0);
  EXPECT_EQ(3u, MDB_mdr_splfnd_nrst_city(&empty.Area(), "A", &e.s, 0));
}

TEST_F(MdbMdrCitySpellFind, ProgressCallbackStops) {
  MDB_mdr_set_srch_prg_cb(Wa(), [](uint8_t, uint8_t, void*) -> uint8_t { return 0; }, nullptr);
  Search_t q("A", 0);
  EXPECT_EQ(4u, MDB_mdr_splfnd_nrst_city(Wa(), "A", &q.s, 0));
  MDB_mdr_set_srch_prg_cb(Wa(), nullptr, nullptr);
}

}  // namespace unt_mdr_city_spell_find_test
