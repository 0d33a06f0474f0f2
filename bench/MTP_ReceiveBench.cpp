// Receiving a 64 MiB file from the simulated MTP unit in-process (GetObject into a local
// file, /dev/null), against a plain copy of the same 64 MiB buffer in the same packet-size
// pieces. Counters: bulk-in calls per MiB, and MiB/s.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "MTP_Device.h"
#include "MTP_FileSystem.h"
#include "MTP_SimUnit.h"

namespace {

constexpr size_t kSize = 64u << 20;

std::vector<uint8_t> Content() {
  std::vector<uint8_t> content(kSize);
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i * 131 + 7);
  return content;
}

void BM_Receive(benchmark::State& state) {
  const uint16_t packet = static_cast<uint16_t>(state.range(0));
  mtp::sim::Host_t host;
  auto unit = host.Add(std::make_shared<mtp::sim::Unit_t>("usb:1-1", packet));
  unit->AddStorage({0x00010001, 3, L"Internal Storage"});
  const uint32_t handle = unit->AddFile(0x00010001, 0, L"big.bin", Content());
  mtp::CachedDevice_t device(L"usb:1-1", host);
  if (!device.IsOpen()) state.SkipWithError("the unit did not open");
  uint64_t reads = 0;
  for (auto _ : state) {
    unit->ResetCounters();
    mtp::TransferFromDevice(device.Manager(), std::to_wstring(handle), L"/dev/null");
    reads += unit->bulkInReads;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
  state.counters["bulk_calls_per_MiB"] = static_cast<double>(reads) / state.iterations() / 64.0;
}

void BM_PlainCopy(benchmark::State& state) {
  const size_t packet = static_cast<size_t>(state.range(0));
  const std::vector<uint8_t> content = Content();
  std::vector<uint8_t> to(kSize);
  uint8_t buffer[4108];
  for (auto _ : state) {
    for (size_t at = 0; at < kSize; at += packet) {
      const size_t n = std::min(packet, kSize - at);
      std::memcpy(buffer, content.data() + at, n);
      benchmark::DoNotOptimize(buffer);
      std::memcpy(to.data() + at, buffer, n);
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}

}  // namespace

BENCHMARK(BM_PlainCopy)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
// The transaction runs on a thread of its own when asked on the main thread: wall time.
BENCHMARK(BM_Receive)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
