// Two threads, each with its own index work area, run city and street spell-finds over two
// different products at the same time; each must get its own product's answers. The city
// products share the typed text's names but at other positions, so a narrowing taken from
// the other index lands on the wrong cities; the street products are generated from two
// seeds and each thread's answers are those of its index searched alone.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "MDB_HostPort.h"
#include "MDB_MdrCitySpellFind.h"
#include "MDB_MdrStreetSpellFind.h"
#include "TLX_SearchIndexPlaces.h"
#include "TLX_StreetIndex.h"
#include "../UNT_MdrFolder.h"

namespace unt_mdr_spell_find_thread_test {

namespace mdr = tlx::mapbuild::mdr;

// Repeats a city spell-find "BR" (prefix mode) with one next: the places' first cities and
// counts, or the first wrong answer.
bool Cities(MDB_mdr_work_area_type* wa, uint32_t first, std::atomic<bool> const* go, int rounds) {
  while (!go->load()) std::this_thread::yield();
  for (int i = 0; i < rounds; ++i) {
    char name[151] = {}, state[151] = {}, country[151] = {};
    MDB_mdr_city_sws_type s;
    s.name = name, s.state_name = state, s.country_name = country;
    s.name_len = 2, s.flags = 3;
    if (MDB_mdr_splfnd_nrst_city(wa, "BR", &s, 1) != 0 || s.current != first || s.match_count != 5) return false;
    if (MDB_mdr_splfnd_nxt_city(wa, &s) != 0 || s.current != first + 5 || std::strcmp(name, "BROOK") != 0) return false;
    if (MDB_mdr_splfnd_nxt_city(wa, &s) != 3) return false;
  }
  return true;
}

// A street spell-find walk: the nearest search for each prefix and 20 nexts, as (code,
// current, match count) triples.
std::vector<uint32_t> Streets(MDB_mdr_work_area_type* wa, std::vector<std::string> const& prefixes) {
  std::vector<uint32_t> out;
  for (std::string const& prefix : prefixes) {
    char name[151] = {};
    MDB_mdr_street_sws_type s;
    s.name = name, s.name_size = sizeof name, s.flags = 3;
    s.name_len = static_cast<uint8_t>(prefix.size());
    unsigned code = MDB_mdr_splfnd_nrst_street(wa, prefix.c_str(), &s, 0);
    for (int i = 0; i <= 20; ++i) {
      out.insert(out.end(), {code, s.current, s.match_count});
      if (code != 0) break;
      code = MDB_mdr_splfnd_nxt_street(wa, &s);
    }
  }
  return out;
}

// A generated street product and prefixes of some of its names.
struct StreetIndex_t {
  unt_test::MdrFolder_t folder;
  std::vector<std::string> prefixes;
  explicit StreetIndex_t(uint32_t seed) {
    mdr::StreetLayout_t layout;
    mdr::StreetTables_t tables;
    mdr::Product_t const p = mdr::GeneratedStreetProduct(3000, 3, seed, layout, &tables);
    EXPECT_EQ(0u, folder.Open(mdr::BuildStreets(p, tables, layout)));
    for (std::size_t i = 0; i < tables.streets.size(); i += tables.streets.size() / 25) {
      prefixes.push_back(tables.streets[i].name.substr(0, 2 + i % 3));
    }
  }
};

// Each thread's street answers equal those its index gives on one thread alone.
TEST(MdbMdrSpellFindThreads, StreetsOfTwoIndexesAtOnce) {
  StreetIndex_t a(11), b(12);
  std::vector<uint32_t> const expectA = Streets(&a.folder.Area(), a.prefixes);
  std::vector<uint32_t> const expectB = Streets(&b.folder.Area(), b.prefixes);
  ASSERT_NE(expectA, expectB);
  std::atomic<bool> go{false};
  bool okA = true, okB = true;
  auto run = [&go](StreetIndex_t& x, std::vector<uint32_t> const& expect, bool* ok) {
    while (!go.load()) std::this_thread::yield();
    for (int i = 0; i < 20 && *ok; ++i) *ok = Streets(&x.folder.Area(), x.prefixes) == expect;
  };
  std::thread ta(run, std::ref(a), std::cref(expectA), &okA);
  std::thread tb(run, std::ref(b), std::cref(expectB), &okB);
  go = true;
  ta.join();
  tb.join();
  EXPECT_TRUE(okA);
  EXPECT_TRUE(okB);
}

TEST(MdbMdrSpellFindThreads, TwoIndexesAtOnce) {
  uint8_t const language = MDB_get_language();
  unt_test::MdrFolder_t a, b;
  ASSERT_EQ(0u, a.Open(mdr::Build(mdr::PlacesProduct(language))));
  ASSERT_EQ(0u, b.Open(mdr::Build(mdr::PlacesProduct(language, 40))));
  std::atomic<bool> go{false};
  bool okA = false, okB = false;
  std::thread ta([&] { okA = Cities(&a.Area(), 2, &go, 300); });
  std::thread tb([&] { okB = Cities(&b.Area(), 42, &go, 300); });
  go = true;
  ta.join();
  tb.join();
  EXPECT_TRUE(okA);
  EXPECT_TRUE(okB);
}

}  // namespace unt_mdr_spell_find_thread_test
