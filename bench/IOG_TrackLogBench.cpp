// Receiving a 50,000-point track log from the simulated link unit, in-process, through the
// user-data channel, the link layer and the USB transport into a geodata database
// (BM_ReceiveTrackLog); beside it, the reference: the same 50,000 points inserted from
// memory into the same kind of database as one track (BM_InsertFromMemory). Goal: the
// reception takes at most twice the reference. Counter: points per second.
#include <benchmark/benchmark.h>

#include <vector>

#include "GDB_Database.h"
#include "GDB_Track.h"
#include "IOG_Channel.h"
#include "IOG_TrackPoint.h"
#include "IOU_SimBus.h"
#include "IOU_UsbLink.h"
#include "THR_Cancel.h"

namespace {

constexpr int kPoints = 50000;

// The log's points as the unit holds them (D301: position, time, altitude, depth, flag).
std::vector<iog::D301TrkPt_t> Records() {
  std::vector<iog::D301TrkPt_t> records(kPoints);
  for (int i = 0; i < kPoints; ++i) {
    records[i].latitude = 500000000 + 37 * i;
    records[i].longitude = 100000000 - 23 * i;
    records[i].time = static_cast<uint32_t>(1000000 + i);
    records[i].altitude = static_cast<float>(100 + i % 50);
    records[i].newSegment = i == 0;
  }
  return records;
}

void BM_ReceiveTrackLog(benchmark::State& state) {
  iou::sim::Bus_t bus;
  iou::sim::Unit_t& unit = bus.Add("usb:1-1");
  unit.protocols = std::vector<std::pair<char, uint16_t>>{{'L', 1}, {'A', 10}, {'A', 300}, {'D', 301}};
  for (const iog::D301TrkPt_t& record : Records()) {
    const iol::Frame_t frame = record.ProduceFrame();
    unit.recordSets[6].push_back({frame.Id(), iou::sim::Bytes_t(frame.Bytes().begin(), frame.Bytes().end())});
  }
  thr::CancelRequestedFunctor_t cancel;
  iou::UsbLink_t link(cancel, bus, "usb:1-1", 3000);
  iog::Channel_t channel(link);
  for (auto _ : state) {
    state.PauseTiming();
    auto database = std::make_unique<gdb::Database_t>(gdb::Name_t(L"bench"), 10);
    iog::TransferProgress_t progress;
    unit.received.clear();
    state.ResumeTiming();
    channel.GetTracks(*database, progress);
    if (database->trk_begin() == database->trk_end() || database->trk_begin()->second.PointCount() != kPoints) {
      state.SkipWithError("the log did not arrive whole");
    }
    state.PauseTiming();
    database.reset();
    state.ResumeTiming();
  }
  state.counters["points_per_s"] = benchmark::Counter(static_cast<double>(kPoints), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReceiveTrackLog)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_InsertFromMemory(benchmark::State& state) {
  // The points as the channel makes them, produced by the records once, outside the run.
  std::vector<gdb::Trackpoint_t> points;
  for (const iog::D301TrkPt_t& record : Records()) {
    gdb::Trackpoint_t point;
    bool newSegment = false;
    record.ProduceGdbTrackPoint(point, newSegment);
    points.push_back(point);
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto database = std::make_unique<gdb::Database_t>(gdb::Name_t(L"bench"), 10);
    state.ResumeTiming();
    gdb::Track_t track;
    for (const gdb::Trackpoint_t& point : points) track.push_back(point, true);
    database->trk_insert(gdb::TrackId_t(gdb::Name_t(L"Track 001"), gdb::TrackType_t::Type_t(0)), track);
    state.PauseTiming();
    database.reset();
    state.ResumeTiming();
  }
  state.counters["points_per_s"] = benchmark::Counter(static_cast<double>(kPoints), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_InsertFromMemory)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
