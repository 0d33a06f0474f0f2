// A 16 MiB map-region upload to the simulated link unit, in-process, through the channel,
// the link layer and the USB transport (chunks of the link's largest frame less 4, split at
// 64 KiB boundaries); beside it, the same bytes copied in the same chunk sizes into a
// region buffer, which is all a transfer must do at the least. Counters: USB transfers per
// MiB and MiB per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "BIN_StringStream.h"
#include "IOA_Channel.h"
#include "IOA_FileSender.h"
#include "IOU_SimBus.h"
#include "IOU_UsbLink.h"
#include "THR_Cancel.h"

namespace {

constexpr uint32_t kSize = 16u << 20;
constexpr uint32_t kChunk = 4080;

const std::vector<unsigned char>& Data() {
  static const std::vector<unsigned char> data = [] {
    std::vector<unsigned char> bytes(kSize);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 2654435761u >> 24);
    return bytes;
  }();
  return data;
}

void BM_RegionUpload(benchmark::State& state) {
  iou::sim::Bus_t bus;
  iou::sim::Unit_t& unit = bus.Add("usb:1-1");
  unit.packetSizeAnswer = 4096;
  unit.protocols = std::vector<std::pair<char, uint16_t>>{{'L', 1}, {'A', 10}, {'A', 900}};
  thr::CancelRequestedFunctor_t cancel;
  iou::UsbLink_t link(cancel, bus, "usb:1-1", 3000);
  ioa::Channel_t channel(link);
  uint64_t transfers = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bin::stringstream stream(Data());
    thr::PhasedProgress_t<thr::TransferPhase_t> progress;
    const uint64_t before = bus.transfers;
    state.ResumeTiming();
    channel.SetRegion(1, kSize, stream, progress);
    transfers += bus.transfers - before;
  }
  if (unit.region != Data()) state.SkipWithError("the region arrived damaged");
  const double mib = static_cast<double>(kSize) / (1 << 20);
  state.counters["transfers_per_MiB"] = static_cast<double>(transfers) / (mib * static_cast<double>(state.iterations()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}
BENCHMARK(BM_RegionUpload)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PlainCopy(benchmark::State& state) {
  std::vector<unsigned char> region;
  for (auto _ : state) {
    state.PauseTiming();
    region.clear();
    state.ResumeTiming();
    const std::vector<unsigned char>& data = Data();
    for (uint32_t offset = 0; offset < kSize;) {
      const uint32_t n = std::min(kChunk, kSize - offset);
      const uint32_t last = offset + n - 1;
      const uint32_t split = (offset >> 16) != (last >> 16) ? ((last >> 16) << 16) - offset : n;
      for (uint32_t part = 0, at = offset; part < n;) {
        const uint32_t m = part == 0 ? split : n - split;
        if (region.size() < at + m) region.resize(at + m);
        std::memcpy(region.data() + at, data.data() + at, m);
        part += m;
        at += m;
      }
      offset += n;
    }
    benchmark::DoNotOptimize(region.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
