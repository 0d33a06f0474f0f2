// Opening a search index of 100,000 names (20,000 cities and 80,000 streets over three maps,
// plain index labels) and reading every city and street record with its name as wide text,
// as the city and street lists do (one call a record and its name). The reference, in the same run: a plain sequential read
// of the same file's bytes through the same cached file class, in 4 KiB pieces.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BENCH_ThreadClock.h"
#include "FIL_CachedReadFile.h"
#include "GLO_SmartPtr.h"
#include "MDB_MdrFile.h"
#include "MDB_MdrLabels.h"
#include "MDB_MdrRecords.h"
#include "MPL_HostPort.h"
#include "TLX_MapHost.h"
#include "TLX_SearchIndex.h"

namespace {

namespace mdr = tlx::mapbuild::mdr;

constexpr uint32_t kCities = 20000;
constexpr uint32_t kStreets = 80000;

std::string Name(char const* kind, uint32_t n) {
  std::string digits = std::to_string(n);
  return std::string(kind) + " " + std::string(6 - digits.size(), '0') + digits + " STRASSE";
}

mdr::Product_t BenchProduct() {
  mdr::Product_t p;
  p.mapIds = {101, 102, 103};
  p.cityFlags = 0x1 | 0x8;
  p.streetFlags = 0x1 | 0x20;
  uint32_t label = 0;
  for (uint32_t i = 0; i < kCities; ++i) {
    p.names.push_back(Name("CITY", i));
    mdr::City_t c;
    c.map = 1 + i % 3, c.number = i, c.mapLabel = i, c.label = label;
    label += static_cast<uint32_t>(p.names.back().size() + 1);
    p.cities.push_back(c);
  }
  for (uint32_t i = 0; i < kStreets; ++i) {
    p.names.push_back(Name("STREET", i));
    mdr::Street_t s;
    s.map = 1 + i % 3, s.mapLabel = i, s.label = label;
    label += static_cast<uint32_t>(p.names.back().size() + 1);
    p.streets.push_back(s);
  }
  return p;
}

struct Folder_t {
  Folder_t() {
    std::string templ = (std::filesystem::temp_directory_path() / "mdr_bench_XXXXXX").string();
    if (!mkdtemp(templ.data())) std::abort();
    path = templ;
    mdr::Bytes const bytes = mdr::Build(BenchProduct());
    size = bytes.size();
    std::ofstream(path / "BENCH.MDR", std::ios::binary)
        .write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    host = tlx::mapbuild::BundleHost(path);
  }
  ~Folder_t() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
  std::size_t size = 0;
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host;
};

Folder_t& Index() {
  static Folder_t folder;
  return folder;
}

// Opens the index, reads every city and street record with its name into a buffer of
// Char_t[N] under the label options and closes it: with Combined, one call a record and its
// name as the lists that read them in order do; otherwise the separate record and name calls
// (MDB_mdr_get_city or MDB_mdr_get_street, then MDB_mdr_get_lbl).
template <typename Char_t, std::size_t N, uint32_t Options, bool Combined = true>
void MdrOpenReadAll(benchmark::State& state) {
  Folder_t& folder = Index();
  MDB_mdr_work_area_type wa;
  MDB_init_mdr_work_area(&wa);
  Char_t name[N];
  for (auto _ : state) {
    if (MDB_mdr_open(&wa, "BENCH", nullptr, folder.host.Get()) != MDB_OK) state.SkipWithError("open failed");
    [[maybe_unused]] unsigned named = 0;
    for (uint32_t n = 1; n <= wa.city.cnt; ++n) {
      MDB_mdr_ucity_type city;
      if constexpr (Combined) {
        MDB_mdr_get_city_named(&wa, &city, n, name, sizeof(name), Options, &named);
      } else {
        MDB_mdr_get_city(&wa, &city, n);
        MDB_mdr_get_lbl(&wa, &city, 1, name, sizeof(name), Options);
      }
      benchmark::DoNotOptimize(name[0]);
    }
    for (uint32_t n = 1; n <= wa.street.cnt; ++n) {
      MDB_mdr_ustreet_type street;
      if constexpr (Combined) {
        MDB_mdr_get_street_named(&wa, &street, n, name, sizeof(name), Options, &named);
      } else {
        MDB_mdr_get_street(&wa, &street, n);
        MDB_mdr_get_lbl(&wa, &street, 2, name, sizeof(name), Options);
      }
      benchmark::DoNotOptimize(name[0]);
    }
    MDB_mdr_close(&wa);
  }
  state.counters["records"] = kCities + kStreets;
  state.counters["bytes"] = static_cast<double>(folder.size);
}

void BM_OpenAndReadCitiesAndStreets(benchmark::State& state) { MdrOpenReadAll<wchar_t, 64, 0>(state); }

// The same reads as the map directory makes them: each name in the index's own code page
// (the no-conversion option) into its 151-byte buffer.
void BM_OpenAndReadOwnText(benchmark::State& state) {
  MdrOpenReadAll<char, 151, MDB_MDR_LBL_NO_CONVERSION>(state);
}

// The wide case through the separate calls (MDB_mdr_get_city or MDB_mdr_get_street, then
// MDB_mdr_get_lbl), as before the combined call.
void BM_OpenAndReadSeparateCalls(benchmark::State& state) { MdrOpenReadAll<wchar_t, 64, 0, false>(state); }

void BM_SequentialRead(benchmark::State& state) {
  Folder_t& folder = Index();
  std::string const path = (folder.path / "BENCH.MDR").string();
  std::vector<unsigned char> buffer(4096);
  for (auto _ : state) {
    fil::CachedReadFile_t file(std::wstring(path.begin(), path.end()), 128);
    for (unsigned long at = 0; at < folder.size; at += buffer.size()) {
      benchmark::DoNotOptimize(file.ReadAt(at, buffer.data(), buffer.size()));
    }
  }
}

// The ratio itself, both sides in every iteration: the open-and-read of the wide case, then
// the sequential read, each timed on the thread's CPU clock. The machine's speed drifts over
// seconds (a register-only loop on one core runs at anything from 1.2 to 2.6 billion steps a
// second), so that two benchmarks run half a second apart see different machines; taken in
// turns a few milliseconds apart, the two see the same one. Counters: each side's mean time
// and the ratio of their sums.
using bench::ThreadMs;

void BM_RatioInTurns(benchmark::State& state) {
  Folder_t& folder = Index();
  std::string const path = (folder.path / "BENCH.MDR").string();
  std::vector<unsigned char> buffer(4096);
  MDB_mdr_work_area_type wa;
  MDB_init_mdr_work_area(&wa);
  wchar_t name[64];
  double read_ms = 0, sequential_ms = 0;
  for (auto _ : state) {
    double const t0 = ThreadMs();
    if (MDB_mdr_open(&wa, "BENCH", nullptr, folder.host.Get()) != MDB_OK) state.SkipWithError("open failed");
    unsigned named = 0;
    for (uint32_t n = 1; n <= wa.city.cnt; ++n) {
      MDB_mdr_ucity_type city;
      MDB_mdr_get_city_named(&wa, &city, n, name, sizeof(name), 0, &named);
      benchmark::DoNotOptimize(name[0]);
    }
    for (uint32_t n = 1; n <= wa.street.cnt; ++n) {
      MDB_mdr_ustreet_type street;
      MDB_mdr_get_street_named(&wa, &street, n, name, sizeof(name), 0, &named);
      benchmark::DoNotOptimize(name[0]);
    }
    MDB_mdr_close(&wa);
    double const t1 = ThreadMs();
    {
      fil::CachedReadFile_t file(std::wstring(path.begin(), path.end()), 128);
      for (unsigned long at = 0; at < folder.size; at += buffer.size()) {
        benchmark::DoNotOptimize(file.ReadAt(at, buffer.data(), buffer.size()));
      }
    }
    double const t2 = ThreadMs();
    read_ms += t1 - t0;
    sequential_ms += t2 - t1;
  }
  auto const iterations = static_cast<double>(state.iterations());
  state.counters["read_ms"] = read_ms / iterations;
  state.counters["sequential_ms"] = sequential_ms / iterations;
  state.counters["ratio"] = sequential_ms > 0 ? read_ms / sequential_ms : 0;
}

// Alternating, so that the shared machine's load falls on both alike.
BENCHMARK(BM_OpenAndReadCitiesAndStreets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SequentialRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndReadOwnText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndReadSeparateCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndReadCitiesAndStreets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SequentialRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndReadOwnText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndReadSeparateCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RatioInTurns)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
