// The search index's postal-code and postal-code-finder spell-finds over a product whose
// order is fixed by construction (TLX_SearchIndexPlaces.h), as tables of typed text, mode,
// flags and filters against the expected sequence; and the postal-code shapes that get a
// separating space.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MDB_MdrPostalSpellFind.h"
#include "UNT_MdrPlaces.h"

namespace unt_mdr_postal_spell_find_test {

namespace mdr = tlx::mapbuild::mdr;

using Step_t = unt_test::PlaceStep_t;
using MdbMdrPostalSpellFind = unt_test::PlacesIndexTest_t;

// The nearest search, then one step per letter of moves ('n' next, 'p' previous).
template <typename State, typename Nearest, typename Next, typename Prev>
std::vector<Step_t> Walk(State* s, char const* text, char const* moves, Nearest nearest, Next next, Prev prev) {
  std::vector<Step_t> out;
  auto take = [&](unsigned code) { out.push_back({code, s->current, s->match_count}); };
  take(nearest(text));
  for (char const* m = moves; *m != 0; ++m) take(*m == 'n' ? next() : prev());
  return out;
}

struct Case_t {
  char const* text;
  uint32_t flags;
  std::vector<uint32_t> maps;
  char const* moves;
  std::vector<Step_t> expected;
};

// Postal codes: 1-4 10115 (maps 1-4), 5 20095 (map 2), 6 30159 (map 5), 7-8 40210 (maps 1, 3).
TEST_F(MdbMdrPostalSpellFind, PostalCodeSequences) {
  constexpr uint32_t kWrap = MDB_MDR_PCODE_WRAP;
  std::vector<Case_t> const cases = {
      // A code in four maps is one name with four matches; next skips all four.
      {"10", 0, {}, "nnnn", {{0, 1, 4}, {0, 5, 1}, {0, 6, 1}, {0, 7, 2}, {3}}},
      {"40210", 0, {}, "ppp", {{0, 7, 2}, {0, 6, 1}, {0, 5, 1}, {0, 1, 4}}},
      {"10115", 0, {}, "p", {{0, 1, 4}, {3}}},
      {"10115", MDB_MDR_PCODE_LAST, {}, "", {{0, 4, 4}}},  // the last record of the name
      // After every name: the last one, or with wrap the first.
      {"99", 0, {}, "n", {{0, 7, 2}, {3}}},
      {"99", kWrap, {}, "", {{0, 1, 4}}},
      // Prefix mode.
      {"40", 3, {}, "n", {{0, 7, 2}, {3}}},
      {"2", 3, {}, "n", {{0, 5, 1}, {3}}},
      {"5", 3, {}, "", {{3}}},
      // After and before the text.
      {"1", 1, {}, "", {{0, 5, 1}}},
      {"3", 2, {}, "", {{0, 5, 1}}},
      // A map filter moves on to a listed map's record; with nothing ahead and bits 3-5 clear
      // the search looks back, with them set (here: clamp) it gives up.
      {"10", 0, {5}, "p", {{0, 6, 1}, {3}}},
      {"5", 0, {1}, "p", {{0, 7, 2}, {0, 1, 4}}},
      {"5", 0x10, {1}, "", {{3}}},
      {"10", 0, {2}, "n", {{0, 1, 4}, {0, 5, 1}}},  // the place is its first record
      // The record the filter moves on to is then placed by the last-of-name flag as well.
      {"30", MDB_MDR_PCODE_LAST, {1}, "", {{0, 8, 2}}},
  };
  for (Case_t const& c : cases) {
    char name[151] = {};
    MDB_mdr_pcode_sws_type s;
    s.name = name, s.name_len = static_cast<uint8_t>(std::strlen(c.text)), s.flags = c.flags;
    s.maps = c.maps.data(), s.map_count = static_cast<uint32_t>(c.maps.size());
    MDB_mdr_work_area_type* wa = Wa();
    EXPECT_EQ(c.expected, Walk(
                              &s, c.text, c.moves, [&](char const* t) { return MDB_mdr_splfnd_nrst_pcode(wa, t, &s); },
                              [&] { return MDB_mdr_splfnd_nxt_pcode(wa, &s); },
                              [&] { return MDB_mdr_splfnd_prev_pcode(wa, &s); }))
        << "text " << c.text << " flags " << c.flags << " moves " << c.moves;
  }
}

TEST_F(MdbMdrPostalSpellFind, PostalCodeRecordAndName) {
  char name[151] = {};
  MDB_mdr_pcode_sws_type s;
  s.name = name, s.name_len = 1;
  ASSERT_EQ(0u, MDB_mdr_splfnd_nrst_pcode(Wa(), "3", &s));
  EXPECT_STREQ("30159", name);
  EXPECT_EQ(5u, s.code.map);
  EXPECT_EQ(6u, s.code.number);
  EXPECT_EQ(8u, s.pcode_count);
  EXPECT_EQ(5, s.nearest);
  EXPECT_EQ(1u, MDB_mdr_splfnd_nrst_pcode(nullptr, "3", &s));
  s.name = nullptr;
  EXPECT_EQ(1u, MDB_mdr_splfnd_nrst_pcode(Wa(), "3", &s));
  mdr::Product_t p = mProduct;
  p.postalCodes.clear();
  unt_test::MdrFolder_t empty;
  ASSERT_EQ(0u, empty.Open(mdr::Build(p)));
  s.name = name;
  EXPECT_EQ(3u, MDB_mdr_splfnd_nrst_pcode(&empty.Area(), "3", &s));
}

struct FinderCase_t {
  char const* text;
  uint32_t flags;
  uint32_t restriction;
  uint32_t kind;
  char const* moves;
  std::vector<uint32_t> expected;  // current finder records, 0 for code 3
};

// Finders: 1 AMBER, 2 BAY, 3 CEDAR, 4 HAVEN; north's list 1, 3, south's 2, 4.
TEST_F(MdbMdrPostalSpellFind, FinderSequences) {
  uint32_t const kNone = 0xFFFFFFFFu;
  std::vector<FinderCase_t> const cases = {
      {"B", 0, kNone, 0, "nnnppp", {2, 3, 4, 0, 3, 2, 1}},
      {"A", 0, kNone, 0, "p", {1, 0}},
      {"Z", 0, kNone, 0, "", {4}},
      {"CE", 3, kNone, 0, "n", {3, 0}},
      {"X", 3, kNone, 0, "", {0}},
      {"B", 1, kNone, 0, "", {3}},
      {"C", 2, kNone, 0, "", {2}},
      {"BAY", 1, kNone, 0, "", {2}},  // within the names beginning with "BA"
      // A state's finder list only; previous at its first entry gives 3.
      {"A", 0, 2, 9, "nnpp", {2, 4, 0, 2, 0}},
      {"Z", 0, 1, 9, "p", {3, 1}},
      {"B", 0, 1, 10, "nn", {2, 3, 4}},
  };
  for (FinderCase_t const& c : cases) {
    char name[151] = {};
    MDB_mdr_pcode_fndr_sws_type s;
    s.name = name, s.name_len = static_cast<uint8_t>(std::strlen(c.text)), s.flags = c.flags;
    s.restriction = c.restriction, s.restriction_kind = c.kind;
    MDB_mdr_work_area_type* wa = Wa();
    std::vector<Step_t> const steps =
        Walk(&s, c.text, c.moves, [&](char const* t) { return MDB_mdr_splfnd_nrst_pcode_fndr(wa, t, &s); },
             [&] { return MDB_mdr_splfnd_nxt_pcode_fndr(wa, &s, nullptr); },
             [&] { return MDB_mdr_splfnd_prev_pcode_fndr(wa, &s, nullptr); });
    std::vector<uint32_t> got;
    for (Step_t const& x : steps) got.push_back(x.code == 0 ? x.current : 0);
    EXPECT_EQ(c.expected, got) << "text " << c.text << " flags " << c.flags << " moves " << c.moves;
  }
}

TEST_F(MdbMdrPostalSpellFind, FinderStateAfterSteps) {
  char name[151] = {};
  MDB_mdr_pcode_fndr_sws_type s;
  s.name = name, s.name_len = 2, s.flags = 3;
  ASSERT_EQ(0u, MDB_mdr_splfnd_nrst_pcode_fndr(Wa(), "CE", &s));
  EXPECT_STREQ("CEDAR", name);
  EXPECT_EQ(1u, s.match_count);
  EXPECT_EQ(3u, s.finder.map);
  EXPECT_EQ(0x33, s.finder.value);
  EXPECT_EQ(3u, MDB_mdr_splfnd_nxt_pcode_fndr(Wa(), &s, nullptr));
  EXPECT_STREQ("CEDAR", name);
  EXPECT_EQ(3u, s.current);
  EXPECT_EQ(2, s.nearest);
  // A restriction whose spelling has no finder list gives the range's code.
  mdr::Product_t p = mProduct;
  p.stateSpellings[1].finder = 0;
  unt_test::MdrFolder_t other;
  ASSERT_EQ(0u, other.Open(mdr::Build(p)));
  MDB_mdr_pcode_fndr_sws_type r;
  r.name = name, r.restriction = 2, r.restriction_kind = 9;
  EXPECT_EQ(3u, MDB_mdr_splfnd_nrst_pcode_fndr(&other.Area(), "A", &r));
}

TEST_F(MdbMdrPostalSpellFind, PossiblePostalCodes) {
  struct Shape_t {
    char const* text;
    unsigned code;
    uint8_t found;
    char const* out;
  };
  std::vector<Shape_t> const shapes = {
      {"SW1A1AA", 0, 1, "SW1A 1AA"},   // two letters, digit, letter, digit, two letters
      {"sw1a1aa", 0, 1, "sw1a 1aa"},
      {"A12", 0, 1, "A1 2"},           // a letter and two digits
      {"12345", 0, 1, "123 45"},       // five digits
      {"1234", 0, 1, "123 4"},
      {"M1A1", 0, 1, "M1A 1"},
      {"EC1A1BB", 0, 1, "EC1A 1BB"},
      {"W1A0AX", 0, 1, "W1A 0AX"},
      {"AB-12", 3, 0, ""},             // a hyphen
      {"A 1", 3, 0, ""},
      {"ABC", 0, 0, ""},               // three letters
      {"AB12CD34", 0, 0, ""},          // longer than every shape
      {"SW1A1AAB", 0, 0, ""},
      {"M1A", 0, 0, ""},
      {"", 0, 0, ""},
  };
  for (Shape_t const& s : shapes) {
    char out[16];
    std::memset(out, 'x', sizeof out);
    uint8_t found = 9;
    EXPECT_EQ(s.code, MDB_mdr_get_poss_pcode_str(Wa(), s.text, nullptr, &found, out, sizeof out)) << s.text;
    EXPECT_EQ(s.found, found) << s.text;
    EXPECT_STREQ(s.out, out) << s.text;
  }
  char small[4];
  uint8_t found = 0;
  EXPECT_EQ(1u, MDB_mdr_get_poss_pcode_str(Wa(), "12345", nullptr, &found, small, sizeof small));
  EXPECT_EQ(0, found);
}

}  // namespace unt_mdr_postal_spell_find_test
