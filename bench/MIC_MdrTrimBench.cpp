// Trimming a map family's search index over 1,000 maps (the test map builder's trim schema)
// to every second map, against a plain copy of the same file's bytes in the same run. The
// trim's peak memory is measured once, from the process's resident size before the trim to
// its peak during it (the peak reset through /proc/self/clear_refs), and reported as
// counters.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "BENCH_TrimSupport.h"
#include "GLO_SmartPtr.h"
#include "MDB_MdrFile.h"
#include "MDR_Trimmer.h"
#include "TLX_MapHost.h"
#include "TLX_SearchIndex.h"

namespace mic_mdr_trim_bench {

struct Source_t {
  Source_t() {
    std::string templ = (std::filesystem::temp_directory_path() / "mdr_bench_XXXXXX").string();
    if (!mkdtemp(templ.data())) std::abort();
    folder = templ;
    tlx::mapbuild::mdr::Product_t const p = tlx::mapbuild::mdr::TrimSchema(1000, 12);
    for (std::size_t k = 0; k < p.mapIds.size(); k += 2) half.push_back(p.mapIds[k]);
    tlx::mapbuild::mdr::Bytes const bytes = tlx::mapbuild::mdr::BuildWithRecordNumbers(p);
    size = bytes.size();
    std::ofstream(folder / "SOURCE.MDR", std::ios::binary)
        .write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    host = tlx::mapbuild::BundleHost(folder);
    MDB_init_mdr_work_area(&wa);
    if (MDB_mdr_open(&wa, "SOURCE", nullptr, host.Get()) != 0) std::abort();
  }
  ~Source_t() {
    MDB_mdr_close(&wa);
    std::filesystem::remove_all(folder);
  }
  std::wstring Out() const { return base::string::FromUtf8((folder / "OUT.MDR").string()); }
  std::filesystem::path folder;
  std::size_t size = 0;
  std::vector<uint32_t> half;
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host;
  MDB_mdr_work_area_type wa;
};

Source_t& Source() {
  static Source_t source;
  return source;
}

void BM_TrimHalf(benchmark::State& state) {
  Source_t& s = Source();
  static double peak_mib = -1, base_mib = -1;
  if (peak_mib < 0) {
    bench::ResidentAround(
        [&] {
          mdr::Trimmer_t trimmer(s.wa);
          trimmer.TrimMdr(s.Out(), s.half, nullptr, nullptr);
        },
        base_mib, peak_mib);
  }
  for (auto _ : state) {
    mdr::Trimmer_t trimmer(s.wa);
    trimmer.TrimMdr(s.Out(), s.half, nullptr, nullptr);
    benchmark::DoNotOptimize(trimmer.mAllMapsKept);
  }
  bench::TrimCounters(state, s.size, s.folder / "OUT.MDR", base_mib, peak_mib);
}

// The reference: the same bytes read and written whole.
void BM_CopyBytes(benchmark::State& state) {
  Source_t& s = Source();
  bench::CopyReference(state, s.folder / "SOURCE.MDR", s.folder / "COPY.MDR", s.size);
}

BENCHMARK(BM_TrimHalf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace mic_mdr_trim_bench

BENCHMARK_MAIN();
