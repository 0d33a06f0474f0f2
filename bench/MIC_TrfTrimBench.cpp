// Trimming a map family's traffic file of 100,000 locations over 1,000 maps (2 countries,
// written by the test map builder) to every second map, against a plain copy of the same
// file's bytes in the same run. The trim's peak memory is measured once, from the process's
// resident size before the trim to its peak during it (the peak reset through
// /proc/self/clear_refs), and reported as counters.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "BENCH_TrimSupport.h"
#include "MPL_TrafficMessaging.h"
#include "TLX_TrfFamily.h"
#include "TRF_Trimmer.h"

namespace mic_trf_trim_bench {

struct Source_t {
  Source_t() {
    std::string templ = (std::filesystem::temp_directory_path() / "trf_bench_XXXXXX").string();
    if (!mkdtemp(templ.data())) std::abort();
    folder = templ;
    {
      tlx::mapbuild::trf::Family_t const family = tlx::mapbuild::trf::MakeFamily({2, 100000, 1000, 22});
      for (std::size_t k = 0; k < family.mapIds.size(); k += 2) half.push_back(family.mapIds[k]);
      tlx::mapbuild::trf::FamilyBytes const bytes = tlx::mapbuild::trf::BuildFamily(family);
      size = bytes.size();
      std::ofstream(folder / "SOURCE.TRF", std::ios::binary)
          .write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    traffic.Open(base::string::FromUtf8((folder / "SOURCE.TRF").string()));
  }
  ~Source_t() {
    traffic.Close();
    std::filesystem::remove_all(folder);
  }
  std::wstring Out() const { return base::string::FromUtf8((folder / "OUT.TRF").string()); }
  std::filesystem::path folder;
  std::size_t size = 0;
  std::vector<uint32_t> half;
  mpl::TrafficMessaging_t traffic;
};

Source_t& Source() {
  static Source_t source;
  return source;
}

void BM_TrimHalf(benchmark::State& state) {
  Source_t& s = Source();
  trf::Trimmer_t trimmer(&s.traffic.WorkArea());
  static double peak_mib = -1, base_mib = -1;
  if (peak_mib < 0) {
    bench::ResidentAround(
        [&] {
          trimmer.TrimTrf(s.Out(), s.half, nullptr, nullptr);
        },
        base_mib, peak_mib);
  }
  for (auto _ : state) {
    trimmer.TrimTrf(s.Out(), s.half, nullptr, nullptr);
    benchmark::DoNotOptimize(trimmer.is_empty);
  }
  bench::TrimCounters(state, s.size, s.folder / "OUT.TRF", base_mib, peak_mib);
}

// The reference: the same bytes read and written whole.
void BM_CopyBytes(benchmark::State& state) {
  Source_t& s = Source();
  bench::CopyReference(state, s.folder / "SOURCE.TRF", s.folder / "COPY.TRF", s.size);
}

BENCHMARK(BM_TrimHalf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace mic_trf_trim_bench

BENCHMARK_MAIN();
