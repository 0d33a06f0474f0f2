// The feature spell-find over built indexes whose order is known by construction: name
// ranges of typed texts under each mode and end behaviour, group, sub-class and filter
// walks forward and backward against the product's features filtered by hand, one result
// per name, prefix searches that stop, the narrowing cache and the acceleration table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "MDB_HostPort.h"
#include "MDB_MdrFeatureFind.h"
#include "MDB_MdrStreets.h"
#include "TLX_FeatureSearch.h"
#include "TLX_SortFile.h"
#include "UNT_MdrFolder.h"

namespace unt_mdr_feature_find_test {

using namespace tlx::mapbuild::mdr;

// The user's language, asked for only inside the tests: the engine takes it once per
// process, and a test that sets another one runs alone.
uint8_t User() { return MDB_get_language(); }

// Groups 3 and 5 have type codes, group 20 has none; DELI and DOCK are of another
// language, DOCK marked for any language.
// Each feature names one of the index cities 1 to 5 in turn; only indexes built with
// cities carry them.
std::vector<FeatureSpec_t> Features() {
  std::vector<FeatureSpec_t> f = SampleFeatures(User());
  for (std::size_t i = 0; i < f.size(); ++i) f[i].city = static_cast<uint32_t>(i % 5) + 1;
  return f;
}

struct Run_t {
  FeatureProduct_t product;
  unt_test::MdrFolder_t folder;
  explicit Run_t(FeatureIndexOptions_t const& o = {}, std::vector<FeatureSpec_t> const& features = Features())
      : product(FeatureProduct(features, o)) {
    EXPECT_EQ(folder.Open(Build(product.file)), 0u);
  }
  MDB_mdr_work_area_type* Wa() { return &folder.Area(); }
  std::string const& Name(uint32_t n) const { return product.sorted.at(n - 1).name; }
};

struct Search_t {
  char name[151] = {};
  std::vector<MDB_mdr_feat_grp_sws_type> groups;
  MDB_mdr_feat_sws_type sws;
  Search_t(uint32_t flags, std::vector<std::pair<uint8_t, uint32_t>> const& wanted = {}) {
    for (auto const& [g, mask] : wanted) {
      MDB_mdr_feat_grp_sws_type e;
      e.group = g;
      e.subtypes = mask;
      groups.push_back(e);
    }
    sws.name = name;
    sws.name_size = sizeof name;
    sws.flags = flags;
    sws.groups = groups.empty() ? nullptr : groups.data();
    sws.group_count = static_cast<uint32_t>(groups.size());
  }
};

// One answer of a search as the trace records it: the search (its flag set, group set,
// filter and text by number), the step, and the state the step left: the status, the
// cursor's numbers and those of each group entry, and the name buffer's bytes. Kept as
// numbers and compared field by field; text only to describe a difference.
struct TracedAnswer_t {
  uint32_t flags = 0;
  std::size_t groupSet = 0;
  int filter = 0;
  std::size_t text = 0;
  int step = 0;
  bool throws = false;
  unsigned status = 0;
  std::vector<long long> numbers;
  std::string name;
  bool operator==(TracedAnswer_t const&) const = default;
};

std::string Describe(TracedAnswer_t const& a, std::vector<std::string> const& texts) {
  std::string out = std::to_string(a.flags) + "/" + std::to_string(a.groupSet) + "/" + std::to_string(a.filter) + "/" +
                    texts.at(a.text);
  if (a.throws) return out + " throws";
  out.append("/").append(std::to_string(a.step)).append(": ").append(std::to_string(a.status));
  for (long long n : a.numbers) out.append(" ").append(std::to_string(n));
  return out + " " + a.name;
}

unsigned Nearest(Run_t& r, Search_t& s, std::string const& text, uint8_t cache = 0) {
  s.sws.name_len = static_cast<uint8_t>(text.size());
  unsigned const st = MDB_mdr_splfnd_nrst_feat(r.Wa(), text.c_str(), &s.sws, cache);
  if (st == 0) {
    EXPECT_EQ(std::string(s.name), r.Name(s.sws.current)) << text;
  }
  return st;
}

// The features from the nearest one on, stepping forward (or backward) until code 3.
std::vector<uint32_t> Walk(Run_t& r, Search_t& s, std::string const& text, bool forward = true, unsigned limit = 60) {
  std::vector<uint32_t> out;
  unsigned st = Nearest(r, s, text);
  while (st == 0 && out.size() < limit) {
    out.push_back(s.sws.current);
    st = forward ? MDB_mdr_splfnd_next_feat(r.Wa(), &s.sws) : MDB_mdr_splfnd_prev_feat(r.Wa(), &s.sws);
    if (st == 0) {
      EXPECT_EQ(std::string(s.name), r.Name(s.sws.current));
    }
  }
  EXPECT_EQ(st, 3u) << text;
  return out;
}

// Whether a feature passes the language test: of any language (unless strict), of none or
// of the user's.
bool Shown(FeatureSpec_t const& f, bool strict = false) {
  return (f.anyLanguage && !strict) || f.language == 0 || f.language == User();
}

// The product's features that pass a test (and, unless told otherwise, the plain language
// test), in name order, from the first at or after from.
std::vector<uint32_t> Model(Run_t const& r, uint32_t from, std::function<bool(FeatureSpec_t const&)> const& keep,
                            bool forward = true, bool language = true) {
  std::vector<uint32_t> out;
  auto const n = static_cast<uint32_t>(r.product.sorted.size());
  for (uint32_t i = from; i >= 1 && i <= n; forward ? ++i : --i) {
    FeatureSpec_t const& f = r.product.sorted[i - 1];
    if (keep(f) && (!language || Shown(f))) out.push_back(i);
  }
  return out;
}

uint32_t First(Run_t const& r, std::string const& name) {
  auto const& s = r.product.sorted;
  return static_cast<uint32_t>(std::find_if(s.begin(), s.end(), [&](FeatureSpec_t const& f) { return f.name == name; }) -
                               s.begin()) + 1;
}

TEST(UntMdrFeatureFind, NameRangesOfTypedTexts) {
  struct Case_t {
    std::string text;
    uint32_t flags;
    unsigned status;
    std::string lands;     // the name of current
    int32_t first, last;   // the name range, -1 the whole table
  };
  Run_t r;
  int32_t const n = static_cast<int32_t>(r.product.sorted.size());
  int32_t const ba = static_cast<int32_t>(First(r, "BAGEL")) - 1, be = static_cast<int32_t>(First(r, "BEACH")) - 1;
  Case_t const cases[] = {
      {"", 0, 0, "ANCHOR", 0, n - 1},                           // empty text: the whole table, its first feature
      {"", MDB_FEAT_SWS_PREFIX, 0, "ANCHOR", 0, n - 1},
      {"ZZZ", MDB_FEAT_SWS_CLAMP, 0, "HARBOUR", 0, n - 1},      // after every name: the range's last
      {"ZZZ", MDB_FEAT_SWS_WRAP, 0, "ANCHOR", 0, n - 1},        // ... or its first under wrap
      {"ZZZ", 0, 0, "HARBOUR", 0, n - 1},                       // stop clamps as well
      {"BAK", 0, 0, "BAKERY", 0, n - 1},                        // mode 0 never narrows
      {"BAK", MDB_FEAT_SWS_AFTER, 0, "BANK", ba, be - 1},       // one after the last BAK, within BA
      {"BAK", MDB_FEAT_SWS_BEFORE, 0, "BAGEL", ba, be - 1},     // one before the first BAK
      {"BAR", MDB_FEAT_SWS_AFTER | MDB_FEAT_SWS_CLAMP, 0, "BAR", ba, be - 1},  // past the range: clamped
      {"BAR", MDB_FEAT_SWS_AFTER | MDB_FEAT_SWS_WRAP, 0, "BAGEL", ba, be - 1},  // ... or wrapped
      {"B", MDB_FEAT_SWS_AFTER, 0, "CAFE", 0, n - 1},           // one element: no narrowing in mode 1
      {"B", MDB_FEAT_SWS_PREFIX, 0, "BAGEL", ba, static_cast<int32_t>(First(r, "CAFE")) - 2},  // but in mode 3
      {"BX", MDB_FEAT_SWS_PREFIX, 3, "", 0, 0},                 // nothing begins with it
      {"QX", MDB_FEAT_SWS_AFTER, 3, "", 0, 0},                  // the narrowing finds nothing
      {std::string("CA") + '\x01', MDB_FEAT_SWS_AFTER, 0, "CAFE", static_cast<int32_t>(First(r, "CAFE")) - 1,
       static_cast<int32_t>(First(r, "CHURCH")) - 2},           // code 1 narrows but does not match
  };
  for (Case_t const& c : cases) {
    Search_t s(c.flags);
    s.sws.name_len = static_cast<uint8_t>(c.text.size());
    unsigned const st = MDB_mdr_splfnd_nrst_feat_name(r.Wa(), c.text.c_str(), &s.sws, 0);
    ASSERT_EQ(st, c.status) << c.text << " flags " << c.flags;
    if (st != 0) continue;
    EXPECT_EQ(s.sws.feature_count, static_cast<uint32_t>(n));
    EXPECT_EQ(s.sws.range_first, c.first) << c.text;
    EXPECT_EQ(s.sws.range_last, c.last) << c.text;
    // The nearest operation applies the mode's step on top of the name range.
    Search_t t(c.flags);
    ASSERT_EQ(Nearest(r, t, c.text), 0u) << c.text;
    EXPECT_EQ(r.Name(t.sws.current), c.lands) << c.text << " flags " << c.flags;
  }
}

TEST(UntMdrFeatureFind, WalksWithoutGroupsAndTheirFilters) {
  Run_t r;
  auto all = [](FeatureSpec_t const&) { return true; };
  Search_t s(0);
  EXPECT_EQ(Walk(r, s, "C"), Model(r, First(r, "CAFE"), all));
  Search_t back(MDB_FEAT_SWS_BEFORE);
  EXPECT_EQ(Walk(r, back, "C", false), Model(r, First(r, "CAFE") - 1, all, false));
  // Maps 1 and 3 only.
  uint32_t const maps[] = {1, 3};
  Search_t m(0);
  m.sws.maps = maps;
  m.sws.map_count = 2;
  EXPECT_EQ(Walk(r, m, "BAK"), Model(r, First(r, "BAKERY"), [](FeatureSpec_t const& f) { return f.map != 2; }));
  // Language: DELI is another language's; DOCK too but marked for any language, which
  // the strict flag refuses.
  auto lang = [](bool strict) { return [strict](FeatureSpec_t const& f) { return Shown(f, strict); }; };
  Search_t l(0);
  std::vector<uint32_t> const shown = Walk(r, l, "D");
  EXPECT_EQ(shown, Model(r, First(r, "DELI"), lang(false), true, false));
  EXPECT_EQ(r.Name(shown.at(0)), "DINER");  // DELI is of another language
  EXPECT_EQ(r.Name(shown.at(1)), "DOCK");   // DOCK too, but for any language
  Search_t strict(MDB_FEAT_SWS_STRICT_LANGUAGE);
  std::vector<uint32_t> const strictly = Walk(r, strict, "D");
  EXPECT_EQ(strictly, Model(r, First(r, "DELI"), lang(true), true, false));
  EXPECT_EQ(r.Name(strictly.at(1)), "EATERY");
  // Mode 3 stops where names no longer begin with the text.
  Search_t p(MDB_FEAT_SWS_PREFIX);
  EXPECT_EQ(Walk(r, p, "BA"), Model(r, First(r, "BAGEL"), [](FeatureSpec_t const& f) { return f.name.rfind("BA", 0) == 0; }));
}

TEST(UntMdrFeatureFind, GroupWalksMergeInNameOrder) {
  Run_t r;
  auto in = [](std::vector<uint8_t> g) {
    return [g](FeatureSpec_t const& f) { return std::find(g.begin(), g.end(), f.group) != g.end(); };
  };
  // Two groups: one name order, every feature once.
  Search_t two(0, {{3, 0}, {5, 0}});
  std::vector<uint32_t> const forward = Walk(r, two, "A");
  EXPECT_EQ(forward, Model(r, 1, in({3, 5})));
  // A wanted group absent from the index adds nothing; the others still give results.
  Search_t absent(0, {{7, 0}, {20, 0}});
  EXPECT_EQ(Walk(r, absent, "B"), Model(r, First(r, "BAGEL"), in({20})));
  // Backwards from the end.
  Search_t back(MDB_FEAT_SWS_CLAMP, {{3, 0}, {5, 0}});
  EXPECT_EQ(Walk(r, back, "ZZZ", false), Model(r, static_cast<uint32_t>(r.product.sorted.size()), in({3, 5}), false));
  // Sub-type masks of group elements.
  Search_t masked(0, {{3, 1u << 2}, {5, (1u << 1) | (1u << 3)}});
  EXPECT_EQ(Walk(r, masked, "A"), Model(r, 1, [](FeatureSpec_t const& f) {
              return (f.group == 3 && f.subtype == 2) || (f.group == 5 && (f.subtype == 1 || f.subtype == 3));
            }));
  // A group element over maps 2 and 3.
  uint32_t const maps[] = {2, 3};
  Search_t mapped(0, {{3, 0}, {5, 0}});
  mapped.sws.maps = maps;
  mapped.sws.map_count = 2;
  EXPECT_EQ(Walk(r, mapped, "A"), Model(r, 1, [](FeatureSpec_t const& f) { return f.map != 1 && f.group != 20; }));
  // In mode 3 the walk ends with the names that begin with the text.
  Search_t prefix(MDB_FEAT_SWS_PREFIX, {{3, 0}, {5, 0}});
  EXPECT_EQ(Walk(r, prefix, "BA"), Model(r, First(r, "BAGEL"), [](FeatureSpec_t const& f) {
              return f.name.rfind("BA", 0) == 0 && f.group != 20;
            }));
}

// More group entries than two bytes count: a group whose run starts past entry 65535 is
// found where it starts, and the group before it keeps its whole run.
TEST(UntMdrFeatureFind, GroupRunsPastTwoByteEntryNumbers) {
  std::vector<FeatureSpec_t> features;
  char text[16];
  for (uint32_t i = 0; i < 65700; ++i) {
    std::snprintf(text, sizeof text, "N%06u", static_cast<unsigned>(i));
    FeatureSpec_t f;
    f.name = text;
    f.group = i % 1000 == 0 ? 3 : 2;  // group 3's run starts at entry 65635
    features.push_back(f);
  }
  Run_t r(FeatureIndexOptions_t{}, features);
  auto prefixIn = [](std::string const& p, std::vector<uint8_t> g) {
    return [p, g](FeatureSpec_t const& f) {
      return f.name.rfind(p, 0) == 0 && std::find(g.begin(), g.end(), f.group) != g.end();
    };
  };
  struct Case_t {
    std::string text;
    std::vector<uint8_t> groups;
  } const cases[] = {{"N06543", {2}}, {"N065", {3}}, {"N06500", {2, 3}}, {"N00000", {3}}};
  for (Case_t const& c : cases) {
    std::vector<std::pair<uint8_t, uint32_t>> wanted;
    for (uint8_t g : c.groups) wanted.emplace_back(g, 0u);
    Search_t s(MDB_FEAT_SWS_PREFIX, wanted);
    std::vector<uint32_t> const model = Model(r, First(r, c.text + std::string(7 - c.text.size(), '0')),
                                              prefixIn(c.text, c.groups));
    ASSERT_FALSE(model.empty()) << c.text;
    EXPECT_EQ(Walk(r, s, c.text), model) << c.text;
  }
}

TEST(UntMdrFeatureFind, OnePerNameAndSubclasses) {
  Run_t r;
  // Group 3 holds BAKERY three times (maps 1, 2, 1) and CAFE twice.
  Search_t once(MDB_FEAT_SWS_ONE_PER_NAME, {{3, 0}});
  std::vector<std::string> names;
  for (uint32_t n : Walk(r, once, "B")) names.push_back(r.Name(n));
  EXPECT_EQ(names, (std::vector<std::string>{"BAKERY", "BAR", "CAFE", "DINER", "EATERY", "GRILL"}));
  // Backward, a run of equal names is entered at its first entry.
  Search_t back(MDB_FEAT_SWS_ONE_PER_NAME | MDB_FEAT_SWS_BEFORE, {{3, 0}});
  ASSERT_EQ(Nearest(r, back, "CB"), 0u);
  EXPECT_EQ(r.Name(back.sws.current), "CAFE");
  ASSERT_EQ(MDB_mdr_splfnd_prev_feat(r.Wa(), &back.sws), 0u);
  EXPECT_EQ(r.Name(back.sws.current), "BAR");
  ASSERT_EQ(MDB_mdr_splfnd_prev_feat(r.Wa(), &back.sws), 0u);
  EXPECT_EQ(back.sws.current, First(r, "BAKERY"));

  // One sub-class of a group with a type code runs in the feature-type list.
  Search_t sub(0, {{3, 1u << 2}});
  std::vector<uint32_t> const got = Walk(r, sub, "A");
  EXPECT_NE(sub.groups[0].type_code, -1);
  EXPECT_EQ(got, Model(r, 1, [](FeatureSpec_t const& f) { return f.group == 3 && f.subtype == 2; }));
  // A group outside the type-code table falls back to group mode, with the same results.
  Search_t fallback(0, {{20, 1u << 1}});
  std::vector<uint32_t> const grouped = Walk(r, fallback, "A");
  EXPECT_EQ(fallback.groups[0].type_code, -1);
  EXPECT_EQ(grouped, Model(r, 1, [](FeatureSpec_t const& f) { return f.group == 20 && f.subtype == 1; }));
  uint16_t code = 0;
  EXPECT_EQ(mdb_mdr_get_feat_tcs(&fallback.sws, 0, &code), 3u);
  EXPECT_EQ(mdb_mdr_get_feat_tcs(&sub.sws, 0, &code), 0u);
  EXPECT_EQ(code, 0x4560);
  // So does a sub-class whose code the list index lacks.
  Search_t missing(0, {{5, 1u << 9}});
  EXPECT_TRUE(Walk(r, missing, "A").empty());
  EXPECT_EQ(missing.groups[0].type_code, -1);
}

TEST(UntMdrFeatureFind, IndexesCachesAndTablesAgree) {
  // The same texts over an index with its feature index, without it, and with an
  // acceleration table; typing on reuses the narrowing of the shorter text.
  Run_t plain(FeatureIndexOptions_t{0, true, 0});
  Run_t indexed;
  Run_t accel(FeatureIndexOptions_t{2, true, 1});
  for (std::string const text : {"", "A", "BA", "BAK", "BAKERY", "CAFE", "D", "DO", "H", "Z", "BB"}) {
    for (uint32_t flags : {0u, uint32_t{MDB_FEAT_SWS_AFTER}, uint32_t{MDB_FEAT_SWS_BEFORE}, uint32_t{MDB_FEAT_SWS_PREFIX}}) {
      Search_t a(flags), b(flags), c(flags);
      unsigned const sa = Nearest(plain, a, text, 1);
      EXPECT_EQ(Nearest(indexed, b, text, 1), sa) << text << " " << flags;
      EXPECT_EQ(Nearest(accel, c, text, 1), sa) << text << " " << flags;
      if (sa != 0) continue;
      EXPECT_EQ(b.sws.current, a.sws.current) << text << " " << flags;
      EXPECT_EQ(c.sws.current, a.sws.current) << text << " " << flags;
      EXPECT_EQ(b.sws.match_count, a.sws.match_count) << text;
      EXPECT_EQ(c.sws.range_first, a.sws.range_first) << text;
      EXPECT_EQ(c.sws.range_last, a.sws.range_last) << text;
    }
  }
  // The narrowing of the last search stays with the work area it ran on.
  Search_t x(MDB_FEAT_SWS_PREFIX);
  ASSERT_EQ(Nearest(indexed, x, "BAK", 1), 0u);
  EXPECT_TRUE(indexed.Wa()->feat_cache.name.valid);
  EXPECT_EQ(std::string(indexed.Wa()->feat_cache.name.key), "BAK");
  EXPECT_EQ(indexed.Wa()->feat_cache.name.key_len, 3u);
  // Cancelled by the progress callback.
  MDB_mdr_set_srch_prg_cb(indexed.Wa(), [](uint8_t, uint8_t, void*) -> uint8_t { return 0; }, nullptr);
  Search_t y(0);
  EXPECT_EQ(Nearest(indexed, y, "B"), 4u);
}

TEST(UntMdrFeatureFind, LocalityFiltersOfIndexCities) {
  // Cities: 1 and 2 ASHFORD of state 1 (one run of exact matches), 3 ASHFORD of state 2,
  // 4 BRIDGE of state 3 (country 2), 5 CEDAR of state 2.
  Run_t r(FeatureIndexOptions_t{2, true, 0, true});
  std::vector<FeatureCity_t> const cities = FeatureCities();
  auto state = [&](FeatureSpec_t const& f) { return cities.at(f.city - 1).state; };
  auto same = [&](uint32_t a, uint32_t b) {
    return cities.at(a - 1).name == cities.at(b - 1).name && cities.at(a - 1).state == cities.at(b - 1).state;
  };
  struct Case_t {
    uint8_t kind;
    uint32_t first, second, last;  // the city (kind 1), state and country (3, 4), a city range (2)
    uint32_t runFirst, runLast;    // kind 1: the exact matches the search writes
  };
  Case_t const cases[] = {
      {1, 2, 0, 0, 1, 2},  // the second city of a run: both of the run
      {1, 1, 0, 0, 1, 2},
      {1, 3, 0, 0, 3, 3},  // the same name in another state is no exact match
      {1, 5, 0, 0, 5, 5},
      {3, 2, 1, 0, 0, 0},  // state 2 in country 1
      {3, 3, 1, 0, 0, 0},  // state 3 is not in country 1: nothing
      {4, 0, 2, 0, 0, 0},
      {4, 0, 1, 0, 0, 0},
      {2, 2, 0, 4, 0, 0},  // a range of index cities decides alone
  };
  for (Case_t const& c : cases) {
    std::function<bool(FeatureSpec_t const&)> keep;
    Search_t s(0);
    s.sws.locality = c.kind;
    if (c.kind == 1) {
      s.sws.k_first = c.first;
      s.sws.k_second = 7, s.sws.l_number = 9;  // stale values of an earlier search
      keep = [&, c](FeatureSpec_t const& f) { return same(f.city, c.first); };
    } else if (c.kind == 2) {
      s.sws.n_first = c.first, s.sws.n_last = c.last;
      keep = [c](FeatureSpec_t const& f) { return f.city >= c.first && f.city <= c.last; };
    } else {
      s.sws.k_first = r.product.stateLabels.at(c.first);
      s.sws.k_second = r.product.countryLabels.at(c.second);
      keep = [&, c](FeatureSpec_t const& f) {
        return (c.kind == 4 || state(f) == c.first) && FeatureStateCountry(state(f)) == c.second;
      };
    }
    SCOPED_TRACE(testing::Message() << "kind " << int{c.kind} << " values " << c.first << " " << c.second);
    std::vector<uint32_t> const want = Model(r, 1, keep);
    ASSERT_FALSE(c.kind == 1 && want.empty());
    EXPECT_EQ(Walk(r, s, "A"), want);
    if (c.kind == 1) {
      EXPECT_EQ(s.sws.k_second, c.runFirst);
      EXPECT_EQ(s.sws.l_number, c.runLast);
    }
    // Through group elements too.
    Search_t g(0, {{3, 0}, {5, 0}});
    g.sws.locality = c.kind;
    g.sws.k_first = s.sws.k_first, g.sws.k_second = s.sws.k_second, g.sws.n_first = s.sws.n_first,
    g.sws.n_last = s.sws.n_last;
    EXPECT_EQ(Walk(r, g, "A"), Model(r, 1, [&](FeatureSpec_t const& f) { return f.group != 20 && keep(f); }));
  }
  // The kinds that compare names of the city's state and country with the typed ones (at the
  // first collation level): states 1 NORTH and 2 SOUTH lie in country 1 ATLANTIS, state 3
  // EAST in country 2 BOREA.
  struct NameCase_t {
    uint8_t kind;
    char const* city;
    char const* state;
    char const* country;
    std::vector<char const*> countries;  // kind 7
    std::function<bool(uint32_t state, std::string const& city)> keep;
  };
  std::vector<NameCase_t> const named = {
      {6, nullptr, nullptr, "ATLANTIS", {}, [](uint32_t st, std::string const&) { return FeatureStateCountry(st) == 1; }},
      {6, nullptr, nullptr, "BOREA", {}, [](uint32_t st, std::string const&) { return FeatureStateCountry(st) == 2; }},
      {5, nullptr, "SOUTH", "ATLANTIS", {}, [](uint32_t st, std::string const&) { return st == 2; }},
      {5, nullptr, "EAST", "ATLANTIS", {}, [](uint32_t, std::string const&) { return false; }},
      {7, nullptr, nullptr, nullptr, {"NOWHERE", "", "BOREA"},
       [](uint32_t st, std::string const&) { return FeatureStateCountry(st) == 2; }},
      {7, nullptr, nullptr, nullptr, {}, [](uint32_t, std::string const&) { return false; }},
      {2, "ASHFORD", "NORTH", "ATLANTIS", {}, [](uint32_t st, std::string const& c) { return st == 1 && c == "ASHFORD"; }},
      {2, "CEDAR", "NORTH", "ATLANTIS", {}, [](uint32_t, std::string const&) { return false; }},
  };
  for (NameCase_t const& c : named) {
    Search_t s(0);
    s.sws.locality = c.kind;
    s.sws.k_text = c.city, s.sws.l_text = c.state, s.sws.m_text = c.country;
    s.sws.k_list = c.countries.empty() ? nullptr : c.countries.data();
    s.sws.l_number = static_cast<uint32_t>(c.countries.size());
    SCOPED_TRACE(testing::Message() << "kind " << int{c.kind} << " " << (c.country ? c.country : "list"));
    auto keep = [&](FeatureSpec_t const& f) { return f.city != 0 && c.keep(state(f), cities.at(f.city - 1).name); };
    EXPECT_EQ(Walk(r, s, "A"), Model(r, 1, keep));
  }
  // Without city number fields a city filter is a fault of the caller: code 1.
  Run_t plain;
  Search_t s(0);
  s.sws.locality = 1;
  s.sws.k_first = 1, s.sws.k_second = 1, s.sws.l_number = 2;
  unsigned code = 0;
  EXPECT_FALSE(in_csc_fltr(plain.Wa(), &s.sws, 1, &code));
  EXPECT_EQ(code, 1u);
  // And the nearest operation reports that the city cannot be looked up.
  uint32_t first = 0, count = 0;
  unsigned const lookup = MDB_mdr_find_exact_city_matches(plain.Wa(), 1, &first, &count);
  ASSERT_NE(lookup, 0u);
  EXPECT_EQ(Nearest(plain, s, "A"), lookup);
}


// The names and records the search keeps while the index is open answer as reading every name from the
// file does: a generated index of short names (many shared prefixes and repeats) and some
// too long to be kept, searched with a full name buffer and with one too small for most
// names, with and without a map filter and groups; the kept names and records serve the
// second and third rounds.
TEST(UntMdrFeatureFind, AccelerationRangePastTheTableIsRefused) {
  // A damaged acceleration table whose "D" entry starts past the 24 features makes the "C"
  // entry's range run past the feature table: the search refuses it as an unreadable record
  // instead of handing out a name range the caller would read past.
  FeatureProduct_t fp = FeatureProduct(Features(), FeatureIndexOptions_t{0, false, 1});
  std::vector<AccelEntry_t>& entries = fp.product.accel.at(0).entries;
  auto const d = std::find_if(entries.begin(), entries.end(), [](AccelEntry_t const& e) { return e.prefix == "D"; });
  ASSERT_NE(d, entries.end());
  d->record = 40;
  unt_test::MdrFolder_t folder;
  ASSERT_EQ(folder.Open(Build(Layout(fp.product))), 0u);
  MDB_mdr_work_area_type* wa = &folder.Area();
  wa->feat_mirror_off = 1;  // the table is read from the file, where the acceleration table serves
  wa->feat_names_off = 1;
  ASSERT_EQ(wa->feat.cnt, 24u);
  for (auto const& [text, status] : {std::pair<char const*, unsigned>{"C", 1u}, {"B", 0u}, {"A", 0u}}) {
    Search_t s(MDB_FEAT_SWS_PREFIX);
    s.sws.name_len = static_cast<uint8_t>(std::strlen(text));
    EXPECT_EQ(MDB_mdr_splfnd_nrst_feat(wa, text, &s.sws, 0), status) << text;
    if (status != 0) continue;
    // The sound entries still give the names beginning with the text.
    std::vector<int32_t> wanted;
    for (std::size_t i = 0; i < fp.sorted.size(); ++i) {
      if (fp.sorted[i].name.rfind(text, 0) == 0) wanted.push_back(static_cast<int32_t>(i));
    }
    ASSERT_FALSE(wanted.empty());
    EXPECT_EQ(s.sws.range_first, wanted.front()) << text;
    EXPECT_EQ(s.sws.range_last, wanted.back()) << text;
  }
}

TEST(UntMdrFeatureFind, KeptNamesAndRecordsAnswerAsTheFileDoes) {
  uint32_t seed = 7;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  std::vector<FeatureSpec_t> features;
  // More features than kept slots, so that kept names and records share slots.
  for (int i = 0; i < 20000; ++i) {
    FeatureSpec_t f;
    uint32_t const length = 1 + next() % (i % 10 == 0 ? 40 : 9);
    for (uint32_t k = 0; k < length; ++k) f.name.push_back(static_cast<char>('A' + next() % 6));
    f.group = static_cast<uint8_t>(2 + next() % 10);
    f.subtype = static_cast<uint8_t>(next() % 4);
    f.map = 1 + next() % 3;
    features.push_back(f);
  }
  FeatureProduct_t const product = FeatureProduct(features);
  unt_test::MdrFolder_t folder;
  ASSERT_EQ(folder.Open(Build(product.file)), 0u);
  MDB_mdr_work_area_type* wa = &folder.Area();
  std::vector<std::string> texts = {"ZZ", "A", "FFFFFFFFFF"};
  for (int i = 0; i < 60; ++i) texts.push_back(product.sorted[next() % product.sorted.size()].name.substr(0, 1 + next() % 4));

  // Every answer of every search, in order.
  auto trace = [&] {
    std::vector<std::string> out;
    for (uint32_t size : {151u, 5u}) {
      for (uint32_t flags : {0u, uint32_t{MDB_FEAT_SWS_PREFIX}}) {
        for (int filter = 0; filter < 3; ++filter) {
          bool const grouped = filter == 2;
          uint32_t const maps[] = {1, 3};
          for (std::string const& text : texts) {
            Search_t s(flags, grouped ? std::vector<std::pair<uint8_t, uint32_t>>{{3, 0}, {7, 0}}
                                      : std::vector<std::pair<uint8_t, uint32_t>>{});
            if (filter > 0) {
              s.sws.maps = maps;
              s.sws.map_count = 2;
            }
            s.sws.name_size = size;
            s.sws.name_len = static_cast<uint8_t>(text.size());
            unsigned st = MDB_mdr_splfnd_nrst_feat(wa, text.c_str(), &s.sws, grouped ? 1 : 0);
            for (int step = 0; step < 40 && st == 0; ++step) {
              out.push_back(std::to_string(s.sws.current) + " " + s.name);
              st = step < 30 ? MDB_mdr_splfnd_next_feat(wa, &s.sws) : MDB_mdr_splfnd_prev_feat(wa, &s.sws);
            }
            out.push_back(text + " ends " + std::to_string(st));
          }
        }
      }
    }
    return out;
  };
  // The kept names and records serve where the feature table is not copied into memory.
  wa->feat_mirror_off = 1;
  wa->feat_names_off = 1;
  std::vector<std::string> const plain = trace();
  ASSERT_EQ(wa->feat_names, nullptr);
  ASSERT_GT(plain.size(), 4000u);
  wa->feat_names_off = 0;
  for (int round = 0; round < 2; ++round) {
    std::vector<std::string> const kept = trace();
    ASSERT_NE(wa->feat_names, nullptr);
    ASSERT_EQ(kept.size(), plain.size()) << round;
    for (std::size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(kept[i], plain[i]) << "round " << round << ", answer " << i;
  }
}

// The feature table copied into memory on the first search answers as the file does: the
// same codes, positions, ranges, counts, element cursors and name buffer bytes, step by step,
// over generated indexes (a feature index, an acceleration table, none; redirected records;
// no index labels, whose names only the tiles hold; a sort file; locality filters over index
// cities; damaged ones that the copy's checks must send down the file's paths), every search mode with clamp and wrap, one result per name and the last of a name,
// strict language, groups (two, one sub-class with and without a type code, one absent),
// a map filter and a name buffer shorter than most names.
TEST(UntMdrFeatureFind, CopyInMemoryAnswersAsTheFileDoes) {
  namespace srt = tlx::mapbuild::srt;
  uint32_t seed = 31;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  std::vector<FeatureSpec_t> features;
  for (int i = 0; i < 2500; ++i) {
    FeatureSpec_t f;
    // Short names of few letters (many equal), some longer than a name slot, a few longer
    // than the 151-byte buffer the searches read names into.
    uint32_t const length = i % 97 == 0 ? 150 + next() % 20 : 1 + next() % (i % 10 == 0 ? 30 : 7);
    for (uint32_t k = 0; k < length; ++k) f.name.push_back(static_cast<char>('A' + next() % 5));
    static uint8_t const kGroups[] = {2, 3, 5, 7, 9, 11, 20};
    f.group = kGroups[next() % 7];
    f.subtype = static_cast<uint8_t>(next() % 4);
    f.map = 1 + next() % 3;
    f.city = 1 + next() % 5;
    if (i % 13 == 0) f.language = static_cast<uint8_t>(User() + 1);
    if (i % 26 == 0) f.anyLanguage = true;
    features.push_back(f);
  }
  std::vector<std::string> texts = {"", "A", "ZZ", "EEEEEEEEEEEE"};
  for (int i = 0; i < 5; ++i) texts.push_back(features[next() % features.size()].name.substr(0, 1 + next() % 4));
  texts.push_back(std::string("AB") + '\x01');

  // Damaged indexes, on which one search over the names would answer otherwise than the
  // index's narrowing through its feature index: the copy must see the damage and narrow.
  // (1) Names out of order: features 1001-1040 and 1501-1540 trade labels.
  std::vector<FeatureSpec_t> const sorted = FeatureProduct(features).sorted;
  for (std::size_t i : {1000u, 1020u, 1500u, 1530u}) texts.push_back(sorted[i].name.substr(0, 2 + i % 3));
  // (2) A feature index record that starts two features early, inside the run of the
  // record before it, whose prefix is then typed.
  File_t const plainFile = FeatureProduct(features).file;
  Table_t const& prefixes = plainFile.tables.at(181);
  uint32_t const recordSize = prefixes.recSize;
  auto firstOf = [&](std::size_t r) {
    uint32_t v = 0;
    for (uint32_t k = 2; k < recordSize; ++k) v |= uint32_t{prefixes.data[r * recordSize + k]} << (8 * (k - 2));
    return v;
  };
  std::size_t moved = 0;
  for (std::size_t r = 2; moved == 0 && (r + 1) * recordSize <= prefixes.data.size(); ++r) {
    if (firstOf(r) - firstOf(r - 1) >= 4 && prefixes.data[(r - 1) * recordSize + 1] != 0) moved = r;
  }
  ASSERT_NE(moved, 0u);
  texts.push_back(std::string(reinterpret_cast<char const*>(&prefixes.data[(moved - 1) * recordSize]), 2));
  texts.push_back(texts.back().substr(0, 1));
  // Texts longer than eight bytes that agree with names in their first eight.
  for (FeatureSpec_t const& f : sorted) {
    if (f.name.size() < 14) continue;
    texts.push_back(f.name.substr(0, 11));
    texts.push_back(f.name.substr(0, 9) + (f.name[9] == 'A' ? "B" : "A"));
    break;
  }

  // The index variants: the builder's file, optionally laid out again from a changed product
  // or with its bytes damaged; direct: whether the copy may answer by one search.
  struct Variant_t {
    char const* what;
    FeatureIndexOptions_t options;
    std::function<void(Product_t&)> change;  // none: the builder's file as it is
    bool sort = false;
    bool direct = false;
    std::function<void(File_t&)> damage = nullptr;
  };
  std::vector<Variant_t> const variants = {
      {"feature index", {}, nullptr, false, true},
      {"acceleration table, index cities", FeatureIndexOptions_t{2, true, 1, true}, nullptr},
      {"no feature index", FeatureIndexOptions_t{0, true, 0}, nullptr, false, true},
      {"redirected records, index cities",
       FeatureIndexOptions_t{2, true, 0, true},
       [](Product_t& p) {
         p.featureFlags |= 2u << 14;  // a 2-byte next-feature field
         for (std::size_t i = 5; i + 1 < p.features.size(); i += 37) p.features[i].next = static_cast<uint32_t>(i + 2);
       }},
      {"no index labels", {}, [](Product_t& p) { p.featureFlags &= ~0x2u; }},
      {"sort file", {}, nullptr, true},
      {"names out of order",
       {},
       [](Product_t& p) {
         for (std::size_t i = 1000; i < 1040; ++i) std::swap(p.features[i].label, p.features[i + 500].label);
       }},
      // Group runs out of order: every 23rd pair of group entries trades places (a feature
      // then stands before a lower one, and a run's mark of a new name moves to its second
      // entry or onto an entry of an equal name); the names still rise.
      {"group entries out of order, marks misplaced",
       {},
       [](Product_t& p) {
         for (std::size_t i = 7; i + 1 < p.featureGroups.size(); i += 23) std::swap(p.featureGroups[i], p.featureGroups[i + 1]);
       },
       false, true},
      // In each group's run the second and the last but one entries trade places: the entries
      // between them still rise, the run as a whole does not.
      {"a run's second and last but one entries traded",
       {},
       [](Product_t& p) {
         for (std::size_t t = 0; t < p.featureTypes.size(); ++t) {
           std::size_t const first = p.featureTypes[t].firstGroup - 1;
           std::size_t const end =
               t + 1 < p.featureTypes.size() ? p.featureTypes[t + 1].firstGroup - 1 : p.featureGroups.size();
           if (end >= first + 8) std::swap(p.featureGroups[first + 1], p.featureGroups[end - 2]);
         }
       },
       false, true},
      // Header records whose types do not rise: the second and third (groups 3 and 5) trade
      // places, so that the header search no longer finds group 3.
      {"header records out of order",
       {},
       [](Product_t& p) { std::swap(p.featureTypes[1], p.featureTypes[2]); },
       false, true},
      {"a feature index record starting early", {}, nullptr, false, false, [&](File_t& f) {
         Bytes& data = f.tables.at(181).data;
         uint32_t const first = firstOf(moved) - 2;
         for (uint32_t k = 2; k < recordSize; ++k) data[moved * recordSize + k] = static_cast<uint8_t>(first >> (8 * (k - 2)));
       }},
  };
  srt::File_t sortFile;
  sortFile.primary = {srt::LatinTable(7, 3)};
  Bytes const sortBytes = srt::Build(sortFile);

  for (Variant_t const& v : variants) {
    SCOPED_TRACE(v.what);
    FeatureProduct_t product = FeatureProduct(features, v.options);
    File_t file = product.file;
    if (v.change) {
      v.change(product.product);
      file = Layout(product.product);
      for (uint32_t k : {181u, 258u, 272u}) {
        if (product.file.tables.count(k) != 0) file.tables[k] = product.file.tables.at(k);
      }
    }
    if (v.sort) file.sortId1 = 7, file.sortId2 = 3;
    if (v.damage) v.damage(file);
    unt_test::MdrFolder_t folder;
    ASSERT_EQ(folder.Open(Build(file), v.sort ? sortBytes : Bytes{}, v.sort), 0u);
    MDB_mdr_work_area_type* wa = &folder.Area();
    if (v.sort) {
      ASSERT_NE(wa->srt.file, nullptr);
    }

    // Every answer of every search, in order.
    auto trace = [&] {
      std::vector<TracedAnswer_t> out;
      uint32_t const flagSets[] = {0,
                                   MDB_FEAT_SWS_AFTER | MDB_FEAT_SWS_CLAMP,
                                   MDB_FEAT_SWS_BEFORE | MDB_FEAT_SWS_WRAP,
                                   MDB_FEAT_SWS_PREFIX,
                                   MDB_FEAT_SWS_ONE_PER_NAME | MDB_FEAT_SWS_AFTER,
                                   MDB_FEAT_SWS_ONE_PER_NAME | MDB_FEAT_SWS_BEFORE | MDB_FEAT_SWS_CLAMP,
                                   MDB_FEAT_SWS_LAST | MDB_FEAT_SWS_AFTER | MDB_FEAT_SWS_WRAP,
                                   MDB_FEAT_SWS_STRICT_LANGUAGE | MDB_FEAT_SWS_PREFIX,
                                   MDB_FEAT_SWS_STRICT_LANGUAGE | MDB_FEAT_SWS_AFTER};
      std::vector<std::vector<std::pair<uint8_t, uint32_t>>> const groupSets = {
          {}, {{3, 0}, {7, 0}}, {{3, 1u << 2}}, {{20, 1u << 1}}, {{5, 0b101}, {6, 0}, {20, 0}}};
      uint32_t const maps[] = {1, 3};
      for (uint32_t flags : flagSets) {
        for (auto const& groups : groupSets) {
          for (int filter = 0; filter < 4; ++filter) {
            for (std::string const& text : texts) {
              TracedAnswer_t search;
              search.flags = flags;
              search.groupSet = static_cast<std::size_t>(&groups - groupSets.data());
              search.filter = filter;
              search.text = static_cast<std::size_t>(&text - texts.data());
              Search_t s(flags, groups);
              // Bytes past a name show what the search leaves in the buffer.
              std::memset(s.name, 'x', sizeof s.name);
              if (filter != 0) s.sws.maps = maps, s.sws.map_count = 2;
              if (filter == 2) s.sws.name_size = 5;
              if (filter == 3) {
                // A country of the index cities where the index has them.
                s.sws.locality = 4;
                s.sws.k_second = product.countryLabels.size() > 1 ? product.countryLabels[1] : 0;
              }
              s.sws.name_len = static_cast<uint8_t>(text.size());
              // A name that only a map tile holds makes the map layer throw: both paths alike.
              try {
                unsigned st = MDB_mdr_splfnd_nrst_feat(wa, text.c_str(), &s.sws, (flags & 1) ? 1 : 0);
                for (int step = 0; step < 14; ++step) {
                  TracedAnswer_t& answer = out.emplace_back(search);
                  answer.step = step;
                  answer.status = st;
                  answer.numbers = {s.sws.current,     s.sws.current_group, s.sws.nearest,      s.sws.range_first,
                                    s.sws.range_last, s.sws.match_count,   s.sws.feature_count};
                  for (MDB_mdr_feat_grp_sws_type const& e : s.groups) {
                    answer.numbers.insert(answer.numbers.end(), {e.position, e.feature, e.run_start, e.run_count,
                                                                 e.type_code, e.subtype, e.exhausted});
                  }
                  answer.name.assign(s.name, s.sws.name_size);
                  if (st != 0 && st != 3) break;
                  st = step < 9 ? MDB_mdr_splfnd_next_feat(wa, &s.sws) : MDB_mdr_splfnd_prev_feat(wa, &s.sws);
                }
              } catch (...) {
                out.push_back(search);
                out.back().throws = true;
              }
            }
          }
        }
      }
      return out;
    };
    // Against every name and record read from the file (the kept names of the file path
    // leave the buffer's bytes past a name as they were, where a label that ends the label
    // area leaves a zero).
    wa->feat_mirror_off = 1;
    wa->feat_names_off = 1;
    std::vector<TracedAnswer_t> const plain = trace();
    ASSERT_EQ(wa->feat_mirror, nullptr);
    ASSERT_EQ(wa->feat_names, nullptr);
    wa->feat_mirror_off = 0;
    std::vector<TracedAnswer_t> const kept = trace();
    ASSERT_NE(wa->feat_mirror, nullptr);
    EXPECT_GT(mdb_mdr_feat_mirror_bytes(wa), uint64_t{2500} * 16);
    EXPECT_EQ(mdb_mdr_feat_mirror_direct(wa), v.direct);
    ASSERT_EQ(kept.size(), plain.size());
    std::size_t found = 0;
    for (std::size_t i = 0; i < plain.size(); ++i) {
      found += !plain[i].throws && plain[i].status == 0;
      if (kept[i] == plain[i]) continue;
      FAIL() << "answer " << i << " differs: " << Describe(kept[i], texts) << "\n against "
             << Describe(plain[i], texts) << "\n after " << (i > 0 ? Describe(plain[i - 1], texts) : std::string());
    }
    // Most searches find something (the variant without index labels: its names are read
    // from the tiles, which these tests do not have).
    if (std::string(v.what) != "no index labels") {
      EXPECT_GT(found, plain.size() / 2);
    }
    // Turned off again, the copy is let go.
    wa->feat_names_off = 0;
    wa->feat_mirror_off = 1;
    Search_t s(0);
    s.sws.name_len = 1;
    try {
      MDB_mdr_splfnd_nrst_feat(wa, "A", &s.sws, 0);
    } catch (...) {
    }
    EXPECT_EQ(wa->feat_mirror, nullptr);
    wa->feat_mirror_off = 0;
  }
}

// Another index opened into the work area is searched in its own copy, not the first one's.
TEST(UntMdrFeatureFind, CopyInMemoryFollowsTheIndex) {
  Run_t r;
  Search_t s(MDB_FEAT_SWS_PREFIX);
  ASSERT_EQ(Nearest(r, s, "BA"), 0u);
  ASSERT_NE(r.Wa()->feat_mirror, nullptr);
  std::vector<FeatureSpec_t> other = Features();
  for (FeatureSpec_t& f : other) f.name = "Q" + f.name;
  FeatureProduct_t const q = FeatureProduct(other);
  ASSERT_EQ(r.folder.Open(Build(q.file)), 0u);
  Search_t t(MDB_FEAT_SWS_PREFIX);
  t.sws.name_len = 2;
  EXPECT_EQ(MDB_mdr_splfnd_nrst_feat(r.Wa(), "BA", &t.sws, 1), 3u);
  t.sws.name_len = 3;
  ASSERT_EQ(MDB_mdr_splfnd_nrst_feat(r.Wa(), "QBA", &t.sws, 1), 0u);
  EXPECT_EQ(std::string(t.name), q.sorted.at(t.sws.current - 1).name);
  EXPECT_EQ(std::string(t.name).rfind("QBA", 0), 0u);
}

}  // namespace unt_mdr_feature_find_test
