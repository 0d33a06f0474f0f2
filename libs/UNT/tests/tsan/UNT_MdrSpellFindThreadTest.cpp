// Two threads, each with its own index work area, run city and street spell-finds over two
// different products at the same time; each must get its own product's answers. The city
// products share the typed text's names but at other positions, so a narrowing taken from
// the other index lands on the wrong cities; the street products are generated from two
// seeds and each thread's answers are those of its index searched alone; so are the feature
// spell-find's, whose copy of the feature table each work area makes on its first search.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "MDB_HostPort.h"
#include "MDB_MdrCitySpellFind.h"
#include "MDB_MdrFeatureFind.h"
#include "MDB_MdrStreetSpellFind.h"
#include "TLX_FeatureSearch.h"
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

// A feature spell-find walk over typed texts (nearest and 20 nexts, two groups or none), as
// (code, current, name length) triples.
std::vector<uint32_t> Features(MDB_mdr_work_area_type* wa, std::vector<std::string> const& texts) {
  std::vector<uint32_t> out;
  for (std::string const& text : texts) {
    for (uint32_t groups : {0u, 2u}) {
      char name[151] = {};
      MDB_mdr_feat_grp_sws_type elements[2];
      elements[0].group = 3, elements[1].group = 7;
      MDB_mdr_feat_sws_type s;
      s.name = name, s.name_size = sizeof name, s.flags = 3;
      s.name_len = static_cast<uint8_t>(text.size());
      s.groups = groups != 0 ? elements : nullptr, s.group_count = groups;
      unsigned code = MDB_mdr_splfnd_nrst_feat(wa, text.c_str(), &s, 1);
      for (int i = 0; i <= 20; ++i) {
        out.insert(out.end(), {code, s.current, static_cast<uint32_t>(std::strlen(name))});
        if (code != 0) break;
        code = MDB_mdr_splfnd_next_feat(wa, &s);
      }
    }
  }
  return out;
}

// A generated feature product of 3,000 names and texts taken from them.
struct FeatureIndex_t {
  std::vector<uint8_t> bytes;
  std::vector<std::string> texts;
  explicit FeatureIndex_t(uint32_t seed) {
    std::vector<mdr::FeatureSpec_t> features;
    for (int i = 0; i < 3000; ++i) {
      mdr::FeatureSpec_t f;
      seed = seed * 1103515245u + 12345u;
      for (int k = 0; k < 6; ++k) f.name.push_back(static_cast<char>('A' + (seed >> (8 + 3 * k)) % 6));
      f.group = static_cast<uint8_t>(2 + (seed >> 28) % 8);
      features.push_back(f);
    }
    bytes = mdr::Build(mdr::FeatureProduct(features).file);
    for (std::size_t i = 0; i < features.size(); i += 120) texts.push_back(features[i].name.substr(0, 1 + i % 3));
  }
};

// Two threads, each making its own work area's copy of its feature table on its first
// search, get the answers their indexes give searched alone.
TEST(MdbMdrSpellFindThreads, FeaturesOfTwoIndexesAtOnce) {
  FeatureIndex_t const x(21), y(22);
  unt_test::MdrFolder_t aloneA, aloneB, a, b;
  ASSERT_EQ(0u, aloneA.Open(x.bytes));
  ASSERT_EQ(0u, aloneB.Open(y.bytes));
  ASSERT_EQ(0u, a.Open(x.bytes));
  ASSERT_EQ(0u, b.Open(y.bytes));
  // The answers of the file alone.
  aloneA.Area().feat_mirror_off = 1;
  aloneB.Area().feat_mirror_off = 1;
  std::vector<uint32_t> const expectA = Features(&aloneA.Area(), x.texts);
  std::vector<uint32_t> const expectB = Features(&aloneB.Area(), x.texts);
  ASSERT_NE(expectA, expectB);
  std::atomic<bool> go{false};
  bool okA = true, okB = true;
  auto run = [&go, &x](MDB_mdr_work_area_type* wa, std::vector<uint32_t> const& expect, bool* ok) {
    while (!go.load()) std::this_thread::yield();
    for (int i = 0; i < 10 && *ok; ++i) *ok = Features(wa, x.texts) == expect;
  };
  std::thread ta(run, &a.Area(), std::cref(expectA), &okA);
  std::thread tb(run, &b.Area(), std::cref(expectB), &okB);
  go = true;
  ta.join();
  tb.join();
  EXPECT_TRUE(okA);
  EXPECT_TRUE(okB);
  EXPECT_NE(a.Area().feat_mirror, nullptr);
  EXPECT_NE(b.Area().feat_mirror, nullptr);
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
