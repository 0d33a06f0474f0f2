// The street spell-find over generated search indexes of 10,000, 100,000 and 1,000,000
// street names over three maps (the test map builder's generated product: pronounceable
// names, some in two or three maps, with a locality index of two-letter keys), against an
// SQLite FTS5 prefix query over the same names in an in-memory database built in the same
// run (by the reference program, in a process of its own). One iteration types 1,000 prefixes (two to five letters of names spread over the
// product): the engine places the search (prefix-only mode) and steps up to 20 times to the
// next name; SQLite runs "name MATCH '^PREFIX*' ORDER BY name LIMIT 21" and reads its rows.
// Counters: "per_call" the time per typed prefix, "names" the results per prefix (the engine
// counts a run of one name in several maps once). BM_FirstSearch: the first search after the
// index opens, which reads the street bodies the spell-find keeps.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Fts5Reference.h"
#include "GLO_SmartPtr.h"
#include "MDB_MdrFile.h"
#include "MDB_MdrStreetSpellFind.h"
#include "MPL_HostPort.h"
#include "TLX_MapHost.h"
#include "TLX_StreetIndex.h"

namespace mdb_mdr_spellfind_bench {

namespace mdr = tlx::mapbuild::mdr;

constexpr int kPrefixes = 1000;
constexpr int kSteps = 20;

// Key bytes of the locality index (MDR_BENCH_KEY, default 2).
unsigned KeyBytes() {
  char const* v = std::getenv("MDR_BENCH_KEY");
  return v != nullptr && *v >= '1' && *v <= '9' ? static_cast<unsigned>(*v - '0') : 2;
}

struct Product_t {
  explicit Product_t(uint32_t count) {
    std::string templ = (std::filesystem::temp_directory_path() / "mdr_spellfind_XXXXXX").string();
    if (!mkdtemp(templ.data())) std::abort();
    path = templ;
    mdr::StreetLayout_t layout;
    layout.localityIndexKey = KeyBytes();
    mdr::StreetTables_t tables;
    mdr::Product_t const p = mdr::GeneratedStreetProduct(count, 3, 11, layout, &tables);
    mdr::Bytes const bytes = mdr::BuildStreets(p, tables, layout);
    std::ofstream(path / "BENCH.MDR", std::ios::binary)
        .write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    host = tlx::mapbuild::BundleHost(path);
    MDB_init_mdr_work_area(&wa);
    if (MDB_mdr_open(&wa, "BENCH", nullptr, host.Get()) != MDB_OK) std::abort();
    for (int i = 0; i < kPrefixes; ++i) {
      std::string const& name = tables.streets[(uint64_t{tables.streets.size()} * i) / kPrefixes].name;
      prefixes.push_back(name.substr(0, 2 + i % 4));
    }
    for (mdr::StreetEntry_t const& e : tables.streets) names.push_back(e.name);
  }
  ~Product_t() {
    MDB_mdr_close(&wa);
    std::filesystem::remove_all(path);
  }
  std::filesystem::path path;
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host;
  MDB_mdr_work_area_type wa;
  std::vector<std::string> prefixes;
  std::vector<std::string> names;
};

Product_t& Get(uint32_t count) {
  static std::map<uint32_t, std::unique_ptr<Product_t>> products;
  auto& p = products[count];
  if (!p) p = std::make_unique<Product_t>(count);
  return *p;
}

void BM_SpellFind(benchmark::State& state) {
  Product_t& p = Get(static_cast<uint32_t>(state.range(0)));
  char name[151];
  uint64_t found = 0;
  for (auto _ : state) {
    for (std::string const& prefix : p.prefixes) {
      MDB_mdr_street_sws_type sws;
      sws.name = name, sws.name_size = sizeof(name), sws.flags = 3;
      sws.name_len = static_cast<uint8_t>(prefix.size());
      unsigned s = MDB_mdr_splfnd_nrst_street(&p.wa, prefix.c_str(), &sws, 0);
      for (int i = 0; i < kSteps && s == MDB_OK; ++i) {
        ++found;
        s = MDB_mdr_splfnd_nxt_street(&p.wa, &sws);
      }
      benchmark::DoNotOptimize(name[0]);
    }
  }
  state.counters["per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * kPrefixes,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["names"] = static_cast<double>(found) / static_cast<double>(state.iterations()) / kPrefixes;
}

// The first search of an opened index: the street bodies that the spell-find keeps in the
// work area are read again (freed before each iteration), then one search as above.
void BM_FirstSearch(benchmark::State& state) {
  Product_t& p = Get(static_cast<uint32_t>(state.range(0)));
  char name[151];
  std::size_t i = 0;
  for (auto _ : state) {
    mdb_mdr_street_keys_free(&p.wa);
    std::string const& prefix = p.prefixes[i++ % p.prefixes.size()];
    MDB_mdr_street_sws_type sws;
    sws.name = name, sws.name_size = sizeof(name), sws.flags = 3;
    sws.name_len = static_cast<uint8_t>(prefix.size());
    benchmark::DoNotOptimize(MDB_mdr_splfnd_nrst_street(&p.wa, prefix.c_str(), &sws, 0));
  }
}

// The reference runs in a process of its own (the SQLite the project links has no FTS5): its
// median round over the same prefixes is this benchmark's iteration time.
void BM_Fts5(benchmark::State& state) {
  Product_t& p = Get(static_cast<uint32_t>(state.range(0)));
  fts5_reference_client::Measure(state, p.names, p.prefixes);
  state.SetLabel("fts5");
}

// Alternating, so that the shared machine's load falls on both alike.
BENCHMARK(BM_SpellFind)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fts5)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_SpellFind)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fts5)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_SpellFind)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fts5)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_FirstSearch)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace mdb_mdr_spellfind_bench

BENCHMARK_MAIN();
