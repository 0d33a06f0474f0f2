// Two threads, each with its own index work area, run spell-finds over two different
// products at the same time with the remembered narrowing allowed; each must get its own
// product's answers. The products share the typed text's names but at other positions, so
// a narrowing taken from the other index lands on the wrong cities.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "MDB_HostPort.h"
#include "MDB_MdrCitySpellFind.h"
#include "TLX_SearchIndexPlaces.h"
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
