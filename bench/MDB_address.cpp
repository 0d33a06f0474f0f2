// Address searches over a generated product of 10,000 streets (two links each, with
// odd/even house-number ranges, a city and a postal code), spread over 2 or 20 map tiles.
// BM_AddressSearch runs, for each of 1,000 queries (a street and a number), what the index
// address search runs for a street found in one map: the per-map search in that map's tile
// (MDB_adr_srch: the street's run of the street-sorted list, the links' address data, the
// position on the road) and the merge of its results (mdb_mdr_merge_ainfo). BM_LinearScan,
// the reference, scans the same ranges held in plain arrays for the same queries and picks
// the nearest number the same way. Both check each answer against the other's (map, link
// and number of the best result).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BENCH_MapTile.h"
#include "MDB_AddressSearch.h"
#include "MDB_Lines.h"
#include "MDB_MdrAddressSearch.h"
#include "TLX_AddressStreets.h"

namespace mdb_address_bench {

constexpr uint32_t kStreets = 10000;
constexpr uint32_t kQueries = 1000;

// One link's ranges as the reference holds them.
struct Link_t {
  uint32_t street, map, link;
  int32_t first[2], last[2];
  uint8_t parity[2];
};

struct Query_t {
  uint32_t street;
  int32_t number;
  char text[12];
};

struct Answer_t {
  uint32_t map = 0, link = 0;
  int32_t number = -1;
  bool operator==(Answer_t const& o) const { return map == o.map && link == o.link && number == o.number; }
};

std::string Name(uint32_t s) {
  char text[16];
  std::snprintf(text, sizeof text, "S%05u ST", s);
  return text;
}

// The product over the given number of maps: street s lies in map s % maps.
struct Product_t {
  explicit Product_t(uint32_t maps) {
    std::vector<tlx::mapbuild::adr::StreetTile_t> tiles(maps);
    for (uint32_t m = 0; m < maps; ++m) {
      char name[16];
      std::snprintf(name, sizeof name, "ADR%02u", m);
      tiles[m].name = name;
      tiles[m].mapNumber = m + 1;
    }
    std::vector<std::vector<uint32_t>> streetsOf(maps);
    for (uint32_t s = 0; s < kStreets; ++s) {
      uint32_t const m = s % maps;
      tlx::mapbuild::adr::StreetTile_t& t = tiles[m];
      uint32_t const local = static_cast<uint32_t>(t.streets.size());
      t.streets.push_back(Name(s));
      int32_t const n = 10 + static_cast<int32_t>(s % 40);  // numbers a side of the first link
      for (int k = 0; k < 2; ++k) {
        int32_t const a = k == 0 ? 1 : 2 * n + 1, b = k == 0 ? 2 * n - 1 : 4 * n - 1;
        tlx::mapbuild::adr::StreetLink_t l;
        l.street = local;
        l.range = tlx::mapbuild::adr::OddEven(a, b, a + 1, b + 1);
        l.city = static_cast<int32_t>(s % 19 + 1), l.zip = static_cast<int32_t>(s % 17 + 1);
        links.push_back({s, m, static_cast<uint32_t>(t.links.size()), {a, a + 1}, {b, b + 1}, {2, 1}});
        t.links.push_back(l);
      }
      streetOf.push_back({m, local});
    }
    for (uint32_t m = 0; m < maps; ++m) {
      tlx::mapbuild::adr::BuiltStreets_t const b = tlx::mapbuild::adr::BuildStreetTile(tiles[m]);
      opened.push_back(std::make_unique<BenchTile_t>(b.built, tiles[m].name.c_str(), "mdb_address_"));
      labels.push_back(b.labels);
      offsets.push_back(b.links);
    }
    std::mt19937 rng(7);
    for (uint32_t i = 0; i < kQueries; ++i) {
      Query_t q;
      q.street = rng() % kStreets;
      q.number = static_cast<int32_t>(rng() % 200) + 1;  // some beyond the street's last number
      std::snprintf(q.text, sizeof q.text, "%d", q.number);
      queries.push_back(q);
    }
  }

  // The engine's search of the query: its found addresses.
  void Search(Query_t const& q, MDB_ainfo_type* per, MDB_mdr_ainfo_type* found, MDB_uline_type* line) {
    auto const [m, local] = streetOf[q.street];
    MDB_dsrd_adr_type d;
    d.nmbr = q.text;
    d.street = labels[m][local];
    for (int i = 0; i < 4; ++i) found[i] = MDB_mdr_ainfo_type{};
    if (MDB_adr_srch(&opened[m]->area, &d, line, 257, per, 4, 0, nullptr, 0) != MDB_OK) std::abort();
    mdb_mdr_merge_ainfo(found, 4, m + 1, per, 4);
  }
  // Its best result as (map, link, number).
  Answer_t Best(Query_t const& q, MDB_ainfo_type* per, MDB_mdr_ainfo_type* found, MDB_uline_type* line) {
    Search(q, per, found, line);
    Answer_t a;
    if (found[0].map == 0) return a;
    a.map = found[0].map - 1;
    a.number = found[0].ainfo.nmbr;
    for (uint32_t i = 0; i < offsets[a.map].size(); ++i) {
      if (offsets[a.map][i] == found[0].ainfo.lnk) a.link = i;
    }
    return a;
  }

  // The reference: every link of the product scanned; the nearest number of the street's
  // ranges (an excluded parity one away), the first side and link on a tie.
  Answer_t Scan(Query_t const& q) const {
    Answer_t best;
    int64_t best_d = INT64_MAX;
    for (Link_t const& l : links) {
      if (l.street != q.street) continue;
      for (int side = 0; side < 2; ++side) {
        int32_t number = q.number;
        int64_t d = 0;
        if (q.number < l.first[side]) {
          number = l.first[side], d = l.first[side] - q.number;
        } else if (q.number > l.last[side]) {
          number = l.last[side], d = q.number - l.last[side];
        } else if ((l.parity[side] == 1) == ((q.number & 1) != 0)) {
          number = q.number - 1, d = 1;
        }
        if (d < best_d) best_d = d, best = {l.map, l.link, number};
      }
    }
    return best;
  }

  std::vector<std::unique_ptr<BenchTile_t>> opened;
  std::vector<std::vector<uint32_t>> labels, offsets;
  std::vector<std::pair<uint32_t, uint32_t>> streetOf;
  std::vector<Link_t> links;
  std::vector<Query_t> queries;
};

Product_t& ProductOf(uint32_t maps) {
  static std::map<uint32_t, Product_t*> products;
  Product_t*& p = products[maps];
  if (p == nullptr) p = new Product_t(maps);
  return *p;
}

void BM_AddressSearch(benchmark::State& state) {
  Product_t& p = ProductOf(static_cast<uint32_t>(state.range(0)));
  MDB_ainfo_type per[4];
  MDB_mdr_ainfo_type found[4];
  MDB_uline_type line;
  uint64_t mismatches = 0;
  for (Query_t const& q : p.queries) mismatches += p.Best(q, per, found, &line) == p.Scan(q) ? 0 : 1;
  for (auto _ : state) {
    for (Query_t const& q : p.queries) {
      p.Search(q, per, found, &line);
      benchmark::DoNotOptimize(found[0].ainfo.nmbr);
    }
  }
  state.counters["per_search"] =
      benchmark::Counter(static_cast<double>(kQueries), benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
  state.counters["mismatches"] = static_cast<double>(mismatches);
}

void BM_LinearScan(benchmark::State& state) {
  Product_t& p = ProductOf(static_cast<uint32_t>(state.range(0)));
  for (auto _ : state) {
    for (Query_t const& q : p.queries) benchmark::DoNotOptimize(p.Scan(q));
  }
  state.counters["per_search"] =
      benchmark::Counter(static_cast<double>(kQueries), benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}

BENCHMARK(BM_AddressSearch)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinearScan)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace mdb_address_bench

BENCHMARK_MAIN();
