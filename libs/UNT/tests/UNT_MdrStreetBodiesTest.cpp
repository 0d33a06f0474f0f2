// Body browsing, the prefixes and suffixes of a body group and the street match lists of
// the search index, over the street sample of the street list tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "MDB_MdrFile.h"
#include "MDB_MdrStreetBodies.h"
#include "MDB_MdrStreetMatches.h"
#include "TLX_SortFile.h"
#include "TLX_StreetIndex.h"
#include "UNT_MdrFolder.h"
#include "UNT_MdrStreetSample.h"

namespace unt_mdr_street_bodies_test {

namespace mdr = tlx::mapbuild::mdr;
using namespace unt_mdr_street_sample;

struct Parts_t {
  char name[151] = {};
  MDB_mdr_prefix_suffix_sws_type ps;
  Parts_t() { ps.name = name, ps.name_size = sizeof(name); }
  ~Parts_t() { std::free(ps.codes_memory); }
};

TEST(MdbMdrStreetBodies, BrowsingByBody) {
  for (Variant_t const& v : Variants()) {
    Streets_t x(v.layout);
    MDB_mdr_work_area_type* wa = x.Area();
    Search_t s;
    ASSERT_EQ(0u, s.Nearest(wa, "MARIEN"));
    // Forward from a body group's first entry lands on the next group's first entry.
    ASSERT_EQ(0u, MDB_mdr_splfnd_nxt_body(wa, &s.sws)) << v.name;
    EXPECT_EQ(std::string("MUEHLWEG"), s.name);
    EXPECT_EQ(x.Number("ALTER MUEHLWEG"), s.sws.current);
    ASSERT_EQ(0u, MDB_mdr_splfnd_nxt_body(wa, &s.sws));
    EXPECT_EQ(std::string("NEUHAUSER STRASSE"), s.name);
    ASSERT_EQ(0u, MDB_mdr_splfnd_prev_body(wa, &s.sws));
    EXPECT_EQ(std::string("MUEHLWEG"), s.name);
    ASSERT_EQ(0u, MDB_mdr_splfnd_prev_body(wa, &s.sws));
    EXPECT_EQ(std::string("MARIENPLATZ"), s.name);
    // A city's list: forward from its last body group, backward from its first, give 3.
    Search_t city(0, kMunich, MDB_MDR_RESTRICT_CITY);
    ASSERT_EQ(0u, city.Nearest(wa, "SCHILLER"));
    EXPECT_EQ(3u, MDB_mdr_splfnd_nxt_body(wa, &city.sws));
    Search_t first(0, kMunich, MDB_MDR_RESTRICT_CITY);
    ASSERT_EQ(0u, first.Nearest(wa, "BAHN"));
    EXPECT_EQ(3u, MDB_mdr_splfnd_prev_body(wa, &first.sws));
    ASSERT_EQ(0u, MDB_mdr_splfnd_nxt_body(wa, &first.sws));
    EXPECT_EQ(std::string("GARTENWEG"), first.name);
    // The map filter skips body groups of other maps.
    uint32_t const map3[] = {3};
    Search_t filtered;
    ASSERT_EQ(0u, filtered.Nearest(wa, "MARIEN"));
    filtered.sws.maps = map3, filtered.sws.map_count = 1;
    ASSERT_EQ(0u, MDB_mdr_splfnd_nxt_body(wa, &filtered.sws));
    EXPECT_EQ(std::string("QUAI D'ORSAY"), filtered.name);
  }
}

TEST(MdbMdrStreetBodies, TheProgressCallbackCancels) {
  Streets_t x(mdr::StreetLayout_t{});
  MDB_mdr_work_area_type* wa = x.Area();
  Search_t s;
  ASSERT_EQ(0u, s.Nearest(wa, "A"));
  // Asked whenever a move ends on an entry number that is a multiple of 16.
  MDB_mdr_set_srch_prg_cb(wa, [](uint8_t, uint8_t, void*) -> uint8_t { return 0; }, nullptr);
  unsigned code = 0;
  for (int i = 0; i < 40 && code == 0; ++i) code = MDB_mdr_splfnd_nxt_body(wa, &s.sws);
  EXPECT_EQ(4u, code);
  EXPECT_EQ(0u, s.sws.current % 16);
  Search_t t;
  EXPECT_EQ(4u, t.Nearest(wa, "A"));
  MDB_mdr_set_srch_prg_cb(wa, nullptr, nullptr);
}

TEST(MdbMdrStreetBodies, BrowsingWithoutBodyMarks) {
  // Locality entries without combined field: the city's groups by binary search of bodies;
  // the street table without it cannot be browsed.
  mdr::StreetLayout_t layout;
  layout.combinedBytes = 0;
  Streets_t x(layout);
  MDB_mdr_work_area_type* wa = x.Area();
  Search_t city(0, kMunich, MDB_MDR_RESTRICT_CITY);
  ASSERT_EQ(0u, city.Nearest(wa, "MARIEN"));
  ASSERT_EQ(0u, MDB_mdr_splfnd_nxt_body(wa, &city.sws));
  EXPECT_EQ(std::string("MUEHLWEG"), city.name);
  ASSERT_EQ(0u, MDB_mdr_splfnd_nxt_body(wa, &city.sws));
  EXPECT_EQ(std::string("NEUHAUSER STRASSE"), city.name);
  ASSERT_EQ(0u, MDB_mdr_splfnd_prev_body(wa, &city.sws));
  EXPECT_EQ(std::string("MUEHLWEG"), city.name);
  ASSERT_EQ(0u, MDB_mdr_splfnd_nxt_body(wa, &city.sws));
  ASSERT_EQ(0u, MDB_mdr_splfnd_nxt_body(wa, &city.sws));
  EXPECT_EQ(std::string("SCHILLERSTRASSE"), city.name);
  EXPECT_EQ(3u, MDB_mdr_splfnd_nxt_body(wa, &city.sws));
  Search_t all;
  ASSERT_EQ(0u, all.Nearest(wa, "MARIEN"));
  EXPECT_EQ(1u, MDB_mdr_splfnd_nxt_body(wa, &all.sws));
}

TEST(MdbMdrStreetBodies, BodyGroupsBoundedByCollationElements) {
  // A sort table in which the letter 0xE6 weighs as two (a, then e): a body with it has more
  // collation elements than characters, and the body that goes on from it is another group.
  namespace srt = tlx::mapbuild::srt;
  mdr::StreetLayout_t layout;
  layout.combinedBytes = 0;
  mdr::Product_t p = mdr::SampleProduct();
  p.mapIds = {1001};
  mdr::StreetTables_t const t = mdr::AddStreets(
      p, {In("BACH", 1, kMunich), In("G\xE6RDE", 1, kMunich), In("G\xE6RDEN", 1, kMunich), In("HOF", 1, kMunich)},
      layout);
  std::vector<uint8_t> bytes = mdr::BuildStreets(p, t, layout);
  bytes[23] = 4, bytes[24] = 0, bytes[25] = 1, bytes[26] = 0;  // the sort file's table
  srt::File_t sort;
  sort.primary = {srt::LatinTableWithExpansionsAndContractions(4, 1)};
  unt_test::MdrFolder_t folder;
  ASSERT_EQ(0u, folder.Open(bytes, srt::Build(sort), true));
  MDB_mdr_work_area_type* wa = &folder.Area();
  Search_t city(0, kMunich, MDB_MDR_RESTRICT_CITY);
  ASSERT_EQ(0u, city.Nearest(wa, "BACH"));
  ASSERT_EQ(0u, MDB_mdr_splfnd_nxt_body(wa, &city.sws));
  EXPECT_EQ(std::string("G\xE6RDE"), city.name);
  ASSERT_EQ(0u, MDB_mdr_splfnd_nxt_body(wa, &city.sws));
  EXPECT_EQ(std::string("G\xE6RDEN"), city.name);
  ASSERT_EQ(0u, MDB_mdr_splfnd_nxt_body(wa, &city.sws));
  EXPECT_EQ(std::string("HOF"), city.name);
  ASSERT_EQ(0u, MDB_mdr_splfnd_prev_body(wa, &city.sws));
  EXPECT_EQ(std::string("G\xE6RDEN"), city.name);
  ASSERT_EQ(0u, MDB_mdr_splfnd_prev_body(wa, &city.sws));
  EXPECT_EQ(std::string("G\xE6RDE"), city.name);
}

TEST(MdbMdrStreetBodies, PrefixesAndSuffixesOfABodyGroup) {
  Streets_t x(mdr::StreetLayout_t{});
  MDB_mdr_work_area_type* wa = x.Area();
  uint32_t const e1 = x.Number("ALTER MUEHLWEG");  // the group: codes 2, 0, 2, 1, 0
  struct Case_t {
    uint32_t flags;
    std::vector<uint32_t> maps;
    bool prefix;
    unsigned code;
    std::vector<uint32_t> entries;  // the group's entries listed, from e1
  };
  for (Case_t const& c : std::vector<Case_t>{
           {0, {}, true, 0, {1, 3, 0}},     // codes 0, 1, 2 each from its first entry
           {MDB_MDR_PS_SAME_OTHER_PART, {}, true, 0, {3, 0}},  // only entries of suffix code 0
           {0, {3}, true, 0, {4}},          // only map 3
           {0, {5}, true, 1, {}},           // no entry passes
           {0, {}, false, 0, {0, 1}},       // suffix codes 0 and 1
       }) {
    Parts_t p;
    p.ps.flags = c.flags;
    p.ps.maps = c.maps.data(), p.ps.map_count = static_cast<uint32_t>(c.maps.size());
    unsigned const code = c.prefix ? MDB_mdr_splfnd_first_prefix(wa, e1, &p.ps) : MDB_mdr_splfnd_first_suffix(wa, e1, &p.ps);
    ASSERT_EQ(c.code, code);
    if (code != 0) continue;
    EXPECT_EQ(e1, p.ps.group_first);
    EXPECT_EQ(e1 + 4, p.ps.group_last);
    std::vector<uint32_t> listed{p.ps.current - e1};
    while ((c.prefix ? MDB_mdr_splfnd_nxt_prefix(wa, &p.ps) : MDB_mdr_splfnd_nxt_suffix(wa, &p.ps)) == 0)
      listed.push_back(p.ps.current - e1);
    EXPECT_EQ(c.entries, listed) << c.flags;
    EXPECT_EQ(c.entries.size(), p.ps.code_count);
    EXPECT_EQ(nullptr, p.ps.codes);
  }
  // The prefix texts, next after the last with and without wrap, previous.
  Parts_t p;
  ASSERT_EQ(0u, MDB_mdr_splfnd_first_prefix(wa, e1 + 2, &p.ps));
  EXPECT_EQ(std::string(""), p.name);
  ASSERT_EQ(0u, MDB_mdr_splfnd_nxt_prefix_suffix(wa, &p.ps, 1));
  EXPECT_EQ(std::string("AM "), p.name);
  ASSERT_EQ(0u, MDB_mdr_splfnd_nxt_prefix(wa, &p.ps));
  EXPECT_EQ(std::string("ALTER "), p.name);
  EXPECT_EQ(3u, MDB_mdr_splfnd_nxt_prefix(wa, &p.ps));
  ASSERT_EQ(0u, MDB_mdr_splfnd_prev_prefix(wa, &p.ps));
  EXPECT_EQ(std::string("AM "), p.name);
  p.ps.flags = MDB_MDR_PS_WRAP;
  ASSERT_EQ(0u, MDB_mdr_splfnd_nxt_prefix(wa, &p.ps));
  ASSERT_EQ(0u, MDB_mdr_splfnd_nxt_prefix(wa, &p.ps));
  EXPECT_EQ(e1 + 1, p.ps.current);  // back at the first
  EXPECT_EQ(1u, MDB_mdr_splfnd_first_prefix(wa, 0xFFFFFFFFu, &p.ps));
  // A city's list.
  Parts_t c;
  c.ps.restriction = kFrankfurt, c.ps.restriction_kind = MDB_MDR_RESTRICT_CITY;
  uint32_t first = 0, last = 0;
  ASSERT_EQ(0u, MDB_mdr_get_csc_lloc_range(wa, kFrankfurt, 1, &first, &last));
  ASSERT_EQ(0u, MDB_mdr_splfnd_first_prefix(wa, first + 6, &c.ps));  // Frankfurt's ALTER MUEHLWEG
  EXPECT_EQ(1u, c.ps.list_kind);
  EXPECT_EQ(2u, c.ps.code_count);
  EXPECT_EQ(std::string("AM "), c.name);
}

TEST(MdbMdrStreetMatches, MatchListsOfAStreet) {
  for (Variant_t const& v : Variants()) {
    Streets_t x(v.layout);
    MDB_mdr_work_area_type* wa = x.Area();
    MDB_mdr_strt_mtch_type m[8];
    uint32_t count = 0;
    MDB_mdr_locality_type const none;
    auto maps = [&]() {
      std::vector<uint32_t> out;
      for (uint32_t i = 0; i < count; ++i) out.push_back(m[i].map);
      return out;
    };
    // A street in three maps: three matches in run order, exact with whole names.
    uint32_t const schiller = x.Number("SCHILLERSTRASSE");
    ASSERT_EQ(0u, MDB_mdr_get_street_mtch_list(wa, schiller + 1, m, &count, 8, nullptr, 0, 1, none, 1, nullptr)) << v.name;
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 6}), maps());
    EXPECT_EQ(1u, m[0].exact);
    EXPECT_EQ(0x100u, m[0].street & 0xFFFFFF00u);
    EXPECT_EQ(2u, MDB_mdr_get_street_mtch_list(wa, schiller, m, &count, 2, nullptr, 0, 1, none, 1, nullptr));
    EXPECT_EQ(2u, count);
    uint32_t const only[] = {2, 6};
    ASSERT_EQ(0u, MDB_mdr_get_street_mtch_list(wa, schiller, m, &count, 8, only, 2, 1, none, 1, nullptr));
    EXPECT_EQ((std::vector<uint32_t>{2, 6}), maps());
    // The body group: the run, then the entries before it, then those after it; with whole
    // names the prefixed ones are left out.
    uint32_t const muehl = x.Number("MUEHLWEG");
    ASSERT_EQ(0u, MDB_mdr_get_street_mtch_list(wa, muehl, m, &count, 8, nullptr, 0, 0, none, 0, nullptr));
    EXPECT_EQ((std::vector<uint32_t>{1, 1, 2, 2, 3}), maps());
    EXPECT_EQ(0u, m[0].prefixed);
    EXPECT_EQ(1u, m[1].prefixed);
    EXPECT_EQ(1u, m[1].prefixed_too);
    ASSERT_EQ(0u, MDB_mdr_get_street_mtch_list(wa, muehl, m, &count, 8, nullptr, 0, 0, none, 1, nullptr));
    EXPECT_EQ((std::vector<uint32_t>{1, 3}), maps());
    // An alphabet of one character adds nothing.
    ASSERT_EQ(0u, MDB_mdr_get_street_mtch_list(wa, schiller, m, &count, 8, nullptr, 0, 1, none, 1, "A"));
    EXPECT_EQ(3u, count);
    // In a city's list: Frankfurt's SCHILLERSTRASSE is its only occurrence there.
    MDB_mdr_locality_type frankfurt;
    frankfurt.id = kFrankfurt, frankfurt.kind = 1;
    uint32_t first = 0, last = 0;
    ASSERT_EQ(0u, MDB_mdr_get_csc_lloc_range(wa, kFrankfurt, 1, &first, &last));
    ASSERT_EQ(0u, MDB_mdr_get_street_mtch_list(wa, first + 8, m, &count, 8, nullptr, 0, 1, frankfurt, 1, nullptr));
    EXPECT_EQ((std::vector<uint32_t>{2}), maps());
    // The body group and run of an entry.
    uint32_t bf = 0, bc = 0, rf = 0, rc = 0;
    ASSERT_EQ(0u, mdb_mdr_find_street_matches(wa, muehl, 0, 0, &bf, &bc, &rf, &rc, 1, nullptr, nullptr));
    EXPECT_EQ(muehl - 2, bf);
    EXPECT_EQ(5u, bc);
    EXPECT_EQ(muehl - 1, rf);
    EXPECT_EQ(1u, rc);
    // Without the sort file the largest count is the map count.
    ASSERT_EQ(0u, MDB_mdr_get_max_street_mtch_cnt(wa, muehl, 0, none, 0, &count));
    EXPECT_EQ(6u, count);
  }
}

TEST(MdbMdrStreetMatches, VariantAlphabetAddsNeighbouringNames) {
  // MAIERWEG counted through "AEY" reaches MEIERWEG (maps 1 and 2) but no other name.
  mdr::Product_t p;
  p.mapIds = {1001, 1002, 1003};
  mdr::StreetLayout_t layout;
  mdr::StreetTables_t const t = mdr::AddStreets(
      p, {In("MAIERWEG", 3, 0), In("MEIERWEG", 1, 0), In("MEIERWEG", 2, 0), In("MUELLERWEG", 1, 0)}, layout);
  unt_test::MdrFolder_t folder;
  ASSERT_EQ(0u, folder.Open(mdr::BuildStreets(p, t, layout)));
  MDB_mdr_work_area_type* wa = &folder.Area();
  MDB_mdr_strt_mtch_type m[8];
  uint32_t count = 0;
  MDB_mdr_locality_type const none;
  ASSERT_EQ(0u, MDB_mdr_get_street_mtch_list(wa, 1, m, &count, 8, nullptr, 0, 1, none, 1, "AEY"));
  ASSERT_EQ(3u, count);
  EXPECT_EQ(3u, m[0].map);
  EXPECT_EQ(1u, m[1].map);
  EXPECT_EQ(2u, m[2].map);
  // The output fills up in the second round.
  EXPECT_EQ(2u, MDB_mdr_get_street_mtch_list(wa, 1, m, &count, 2, nullptr, 0, 1, none, 1, "AEY"));
  EXPECT_EQ(2u, count);
  // Without the alphabet, or with one character: the entry's own matches.
  ASSERT_EQ(0u, MDB_mdr_get_street_mtch_list(wa, 1, m, &count, 8, nullptr, 0, 1, none, 1, "E"));
  EXPECT_EQ(1u, count);
}

}  // namespace unt_mdr_street_bodies_test
