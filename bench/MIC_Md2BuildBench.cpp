// Building the companion city index (".MD2") of a first-layout search index of 5,000 cities
// with 20 street-location records each and 50 states with 2,000 each (written by the test map
// builder and opened by the map engine with a Latin sort file), against a plain copy of the
// same index's bytes in the same run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../libs/MIC/tests/MdrMd2Test.h"
#include "BASE_Utf.h"
#include "MDR_Md2Builder.h"

namespace mic_md2_build_bench {

// Fixture for both cases: the constructor writes the index and its sort file into a fresh
// temporary folder and leaves the index open in `wa`. A failed folder creation or open aborts the
// run, so no case is timed on a partial setup.
struct Source_t {
  Source_t() {
    std::string templ = (std::filesystem::temp_directory_path() / "md2_bench_XXXXXX").string();
    if (!mkdtemp(templ.data())) std::abort();
    folder = templ;
    mdr_md2_test::IndexSpec_t s;
    for (uint32_t c = 0; c < 5000; ++c) {
      // The second value is the 1-based number of the city's first street record: city 0 starts at
      // 1, city 1 at 21. It has to stay in step with the 20 records pushed below.
      s.cities.push_back({"CITY" + std::to_string(100000 + c), 20 * c + 1});
      // Neighbouring cities share names: city 0 gets 1000 to 1019, city 1 gets 1007 to 1026. The
      // modulo keeps the numbers within 1000 to 4999.
      for (uint32_t k = 0; k < 20; ++k) s.cityStreets.push_back("STREET " + std::to_string(1000 + (c * 7 + k) % 4000));
    }
    for (uint32_t t = 0; t < 50; ++t) {
      s.states.push_back({"STATE" + std::to_string(100 + t), 2000 * t + 1});
      for (uint32_t k = 0; k < 2000; ++k) s.stateStreets.push_back("ROAD " + std::to_string(10000 + k));
    }
    // Integer division gives each name to two consecutive features, so 20,000 features carry
    // 10,000 names.
    for (uint32_t f = 0; f < 20000; ++f) s.features.push_back("PLACE " + std::to_string(f / 2));
    mdr_md2_test::Bytes const index = mdr_md2_test::MakeIndex(s);
    size = index.size();
    // The temporary stream closes at the end of the statement, so the bytes are on file before the
    // open below.
    std::ofstream(folder / "TEST.MDR", std::ios::binary)
        .write(reinterpret_cast<char const*>(index.data()), static_cast<std::streamsize>(index.size()));
    tlx::mapbuild::srt::File_t sort;
    sort.primary.push_back(tlx::mapbuild::srt::LatinTable(1));
    auto const srt = tlx::mapbuild::srt::Build(sort);
    std::ofstream(folder / "TEST.SRT", std::ios::binary)
        .write(reinterpret_cast<char const*>(srt.data()), static_cast<std::streamsize>(srt.size()));
    host = tlx::mapbuild::BundleHost(folder);
    MDB_init_mdr_work_area(&wa);
    if (MDB_mdr_open(&wa, "TEST", "TEST", host.Get()) != 0) std::abort();
  }
  ~Source_t() {
    // Close the index before its folder is deleted.
    MDB_mdr_close(&wa);
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path folder;
  std::size_t size = 0;
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host;
  MDB_mdr_work_area_type wa;
};

Source_t& Source() {
  // Built on the first call, which both cases make ahead of their timed loop.
  static Source_t source;
  return source;
}

void BM_Md2Build(benchmark::State& state) {
  Source_t& s = Source();
  std::wstring const out = base::string::FromUtf8((s.folder / "TEST.MD2").string());
  for (auto _ : state) {
    // A new builder each pass, writing over the same output path.
    md2::builder_t builder(s.wa);
    builder.build(out, nullptr, nullptr);
  }
  state.counters["index_bytes"] = static_cast<double>(s.size);
  // Read after the loop, once the file exists.
  state.counters["md2_bytes"] = static_cast<double>(std::filesystem::file_size(s.folder / "TEST.MD2"));
}
BENCHMARK(BM_Md2Build)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyBytes(benchmark::State& state) {
  Source_t& s = Source();
  for (auto _ : state) {
    std::ifstream in(s.folder / "TEST.MDR", std::ios::binary);
    std::vector<char> bytes(s.size);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::ofstream(s.folder / "COPY.MDR", std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
}
BENCHMARK(BM_CopyBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace mic_md2_build_bench

BENCHMARK_MAIN();
