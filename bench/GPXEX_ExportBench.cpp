// Write a geodata database holding one track of 100,000 or 1,000,000 points as a GPX 1.1
// file (mode 0: every point with its TrackPointExtension v1 and GpxExtensions v3 elements
// for heart rate and cadence): BM_Export through gpxex::WriteDocument to a stream,
// BM_ExportFile through the file form (a temporary file renamed over the output), and read
// the 100,000-point file back into a new database with the program's reader (BM_Import).
// The reference, BM_PlainWalkReference, walks the same track and prints the same points
// with their extension elements as text, which is the least any writer must do. The
// argument is the number of points. Counters: the file size, the peak heap of one pass (every allocation
// counted while it runs), the XML parser library's memory manager peak (the manager refuses
// to grow past 1 GB) and the process's peak resident size (run one benchmark per process).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#define BENCH_COUNT_HEAP
#include "BASE_Utf.h"
#include "BENCH_FitSupport.h"
#include "FND_Bundle.h"
#include "GDB_Database.h"
#include "GDB_Name.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_Trackpoint.h"
#include "THR_Cancel.h"
#include "XML_Lib.h"
#include "XML_MemoryManager.h"
#include "impl/GPXEX_DocumentFactory.h"

namespace gpxex_exportbench {

size_t Points(const benchmark::State& state) { return static_cast<size_t>(state.range(0)); }

// A database with one track of `points` one-second points climbing north-east, each with
// elevation, time, heart rate and cadence.
std::unique_ptr<gdb::Database_t> MakeDatabase(size_t points) {
  auto database = std::make_unique<gdb::Database_t>(gdb::Name_t(L"Bench"), 32);
  gdb::Track_t track;
  for (size_t i = 0; i < points; ++i) {
    gdb::Trackpoint_t point;
    point.Position.LatDegrees(47.0 + 0.00001 * static_cast<double>(i));
    point.Position.LonDegrees(8.0 + 0.000015 * static_cast<double>(i));
    point.Altitude = 400.0 + static_cast<double>(i % 500) * 0.5;
    point.Time = glo::Time_t(static_cast<long>(1400000000 + i));
    point.HeartRate = static_cast<unsigned char>(100 + i % 80);
    point.Cadence = static_cast<unsigned char>(70 + i % 30);
    track.push_back(point);
  }
  database->trk_insert(gdb::TrackId_t(gdb::Name_t(L"Log"), gdb::TrackType_t::Type_t(0)), track);
  return database;
}

std::string OutPath() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/gpx-export-bench-" + std::to_string(getpid()) + ".gpx";
}

void Counters(benchmark::State& state, const std::string& path, long peakHeap) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  state.counters["file_MB"] = static_cast<double>(in.tellg()) / 1e6;
  state.counters["peak_heap_MB"] = static_cast<double>(peakHeap) / 1e6;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["max_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1e3;
  std::remove(path.c_str());
}

// Counts the heap while `work` runs; returns the peak above what was in use before.
template <class Work>
long CountedPeak(Work work) {
  bench_fit::gInUse = 0;
  bench_fit::gPeak = 0;
  bench_fit::gCounting = true;
  work();
  bench_fit::gCounting = false;
  return bench_fit::gPeak.load();
}

void BM_PlainWalkReference(benchmark::State& state) {
  const std::unique_ptr<gdb::Database_t> database = MakeDatabase(Points(state));
  const std::string path = OutPath();
  long peak = 0;
  for (auto _ : state) {
    peak = std::max(peak, CountedPeak([&] {
      std::FILE* out = std::fopen(path.c_str(), "wb");
      const gdb::Track_t& track = database->trk_begin()->second;
      for (gdb::Track_t::const_iterator it = track.begin(); it != track.end(); ++it) {
        const std::time_t seconds = static_cast<std::time_t>(it->Time.Value().Seconds());
        std::tm utc{};
        gmtime_r(&seconds, &utc);
        std::fprintf(out,
                     "<trkpt lat=\"%.15g\" lon=\"%.15g\"><ele>%g</ele><time>%04d-%02d-%02dT%02d:%02d:%02dZ</time>"
                     "<extensions><gpxtpx:TrackPointExtension xmlns:gpxtpx=\"x\"><gpxtpx:hr>%u</gpxtpx:hr>"
                     "<gpxtpx:cad>%u</gpxtpx:cad></gpxtpx:TrackPointExtension></extensions></trkpt>\n",
                     it->Position.Lat() / 11930464.711111112, it->Position.Lon() / 11930464.711111112,
                     it->Altitude.Value(), utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min,
                     utc.tm_sec, it->HeartRate.Value(), it->Cadence.Value());
      }
      std::fclose(out);
    }));
  }
  Counters(state, path, peak);
}
BENCHMARK(BM_PlainWalkReference)->Unit(benchmark::kMillisecond)->Arg(100000)->Arg(1000000)->Iterations(3);

void BM_Export(benchmark::State& state) {
  fnd::Bundle_t::ResetMainForTesting(std::string(TLX_SOURCE_DIR) + "/resources");
  const std::unique_ptr<gdb::Database_t> database = MakeDatabase(Points(state));
  const std::string path = OutPath();
  const thr::CancelRequestedFunctor_t cancel;
  long peak = 0;
  uint64_t managerPeak = 0;
  for (auto _ : state) {
    peak = std::max(peak, CountedPeak([&] {
      const xml::Lib_t lease;
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      gpxex::WriteDocument(out, *database, cancel, gpxex::eWriteBothExtensions);
      managerPeak = std::max(managerPeak, xml::Lib_t::ParserLibWrapper()->Manager().PeakBytes());
    }));
  }
  state.counters["manager_peak_MB"] = static_cast<double>(managerPeak) / 1e6;
  Counters(state, path, peak);
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->Arg(100000)->Arg(1000000)->Iterations(3);

void BM_ExportFile(benchmark::State& state) {
  fnd::Bundle_t::ResetMainForTesting(std::string(TLX_SOURCE_DIR) + "/resources");
  const std::unique_ptr<gdb::Database_t> database = MakeDatabase(Points(state));
  const std::string path = OutPath();
  const std::wstring widePath = base::string::FromUtf8(path);
  const thr::CancelRequestedFunctor_t cancel;
  long peak = 0;
  uint64_t managerPeak = 0;
  for (auto _ : state) {
    peak = std::max(peak, CountedPeak([&] {
      const xml::Lib_t lease;
      gpxex::WriteDocument(widePath, *database, cancel, gpxex::eWriteBothExtensions, false, false);
      managerPeak = std::max(managerPeak, xml::Lib_t::ParserLibWrapper()->Manager().PeakBytes());
    }));
  }
  state.counters["manager_peak_MB"] = static_cast<double>(managerPeak) / 1e6;
  Counters(state, path, peak);
}
BENCHMARK(BM_ExportFile)->Unit(benchmark::kMillisecond)->Arg(100000)->Arg(1000000)->Iterations(3);

// The file that BM_Export writes, read into a new database by the program's reader
// (gpxex::ReadDatabaseFromDocument: style-sheet step, validating parse, tree, database).
void BM_Import(benchmark::State& state) {
  fnd::Bundle_t::ResetMainForTesting(std::string(TLX_SOURCE_DIR) + "/resources");
  const std::string path = OutPath();
  const thr::CancelRequestedFunctor_t cancel;
  {
    const std::unique_ptr<gdb::Database_t> database = MakeDatabase(Points(state));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    gpxex::WriteDocument(out, *database, cancel, gpxex::eWriteBothExtensions);
  }
  const std::wstring widePath = base::string::FromUtf8(path);
  long peak = 0;
  uint64_t managerPeak = 0;
  std::size_t points = 0;
  for (auto _ : state) {
    peak = std::max(peak, CountedPeak([&] {
      const xml::Lib_t lease;
      gdb::Database_t database(gdb::Name_t(L"Read"), 32);
      gpxex::ReadDatabaseFromDocument(widePath, cancel, database);
      database.transaction_complete();
      managerPeak = std::max(managerPeak, xml::Lib_t::ParserLibWrapper()->Manager().PeakBytes());
      points = gdb::Track_t::distance(database.trk_begin()->second.begin(), database.trk_begin()->second.end());
    }));
  }
  if (points != Points(state)) state.SkipWithError("points lost on the way");
  state.counters["manager_peak_MB"] = static_cast<double>(managerPeak) / 1e6;
  Counters(state, path, peak);
}
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Arg(100000)->Iterations(3);

}  // namespace gpxex_exportbench
