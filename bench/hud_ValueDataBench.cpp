// The per-frame work of the gauge data kinds: the texts of one frame's values, their
// positions in their ranges and the key lookups of a gauge file being read.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "HUD_ValueData.h"

namespace {

using hud::ValueData_t;
using hud::ValueDataType_t;

// The text of one value of a kind that formats its own values.
void BM_ValueText(benchmark::State& state, ValueDataType_t type, double value) {
  const base::containers::optional<double> v(value);
  for (auto _ : state) {
    std::wstring text = ValueData_t::ValueStringForType(v, 0, 12, type, L"-");
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK_CAPTURE(BM_ValueText, lapTime, ValueDataType_t::currentLapTime, 83.25);
BENCHMARK_CAPTURE(BM_ValueText, duration, ValueDataType_t::duration, 3725);
BENCHMARK_CAPTURE(BM_ValueText, pace, ValueDataType_t::pace, 0.2);
BENCHMARK_CAPTURE(BM_ValueText, lapOfLaps, ValueDataType_t::currentLapNumberOverTotalLapCount, 3);
BENCHMARK_CAPTURE(BM_ValueText, timePrecise, ValueDataType_t::timePrecise, 1394003289);
BENCHMARK_CAPTURE(BM_ValueText, speedLeftToCaller, ValueDataType_t::speed, 42.5);

// The text of every kind that has a key, present values: one frame of a template
// showing all kinds at once.
void BM_FrameOfTexts(benchmark::State& state) {
  const base::containers::optional<double> v(1394003289.0);
  for (auto _ : state) {
    for (ValueDataType_t type : ValueData_t::Types()) {
      std::wstring text = ValueData_t::ValueStringForType(v, 0, 12, type, L"-");
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ValueData_t::Types().size()));
}
BENCHMARK(BM_FrameOfTexts);

void BM_PercentageValue(benchmark::State& state) {
  ValueData_t data;
  data.minimum = 0;
  data.maximum = 360;
  double value = -10;
  for (auto _ : state) {
    data.Value(value);
    value += 0.5;
    benchmark::DoNotOptimize(data.PercentageValue(state.range(0) != 0));
  }
}
BENCHMARK(BM_PercentageValue)->Arg(0)->Arg(1);

void BM_TypeFromString(benchmark::State& state) {
  std::wostringstream errors;
  const std::wstring key = L"currentLapNumberOverTotalLapCount";
  for (auto _ : state) benchmark::DoNotOptimize(ValueData_t::TypeFromString(key, errors));
}
BENCHMARK(BM_TypeFromString);

}  // namespace
