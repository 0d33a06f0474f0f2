// Loading a stored track of 100,000 points: the record is read (summary and display line),
// then the points come from the side file "TrackSegments/<GUID>".
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BASE_FsPath.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "GDB_DocInfo.h"
#include "GDB_Track.h"
#include "GDB_TrackStream.h"

namespace {

namespace fs = std::filesystem;

// Stored_t writes one synthetic track into its own temporary folder, keeping the record bytes in
// memory and leaving the points on disk. Both benchmarks build it before their timed loop, then
// read a fresh track from the same bytes in each pass, giving doc::Input_t the folder text that
// was used for writing. One goes on to LoadSegments and the other stops after Read, so the gap
// between their times is the cost of fetching the points.
constexpr int kPoints = 100000;

doc::Info_t const& Info() { return gdb::DatabaseInfo(); }

// A recorded track: one point a second, altitude, heart rate and cadence.
gdb::Track_t MakeTrack() {
  gdb::Track_t track;
  for (int i = 0; i < kPoints; ++i) {
    gdb::Trackpoint_t p;
    // The largest products are 99,999 * 300 = 29,999,700 and 99,999 * 170 = 16,999,830, so both
    // sums stay well inside a 32-bit int.
    p.Position = geo::Position_t(500000000 + i * 300, 100000000 + i * 170);
    p.Time.Value(glo::Time_t(1600000000 + i));
    // A saw-tooth: the altitude climbs from 200.0 to 249.9 over 500 points, then drops back.
    p.Altitude.Value(200.0 + (i % 500) * 0.1);
    p.HeartRate.Value(static_cast<unsigned char>(100 + i % 60));
    p.Cadence.Value(static_cast<unsigned char>(80 + i % 20));
    track.push_back(p);
  }
  track.RecalcStats();
  return track;
}

struct Stored_t {
  fs::path folder;
  std::wstring folderText;
  std::vector<unsigned char> record;
  Stored_t() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/gdbbenchXXXXXX";
    // mkdtemp replaces the X characters in place, which is why the pattern is a writable string.
    folder = ::mkdtemp(pattern.data());
    fs::create_directory(folder / "TrackSegments");
    folderText = base::file::WidePath(folder) + L"/";
    bin::stringstream stream;
    doc::Output_t out(stream, Info(), folderText);
    MakeTrack().Write(out);
    record = stream.Buffer();
  }
  ~Stored_t() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing, as a destructor must not throw
    // here.
    fs::remove_all(folder, ignored);
  }
};

void BM_LoadStoredTrack100k(benchmark::State& state) {
  Stored_t stored;
  std::size_t heapHeld = 0;
  for (auto _ : state) {
    const std::size_t before = mallinfo2().uordblks;
    gdb::Track_t track;
    bin::stringstream stream(stored.record);
    doc::Input_t in(stream, Info(), false, stored.folderText);
    track.Read(in);
    // A failed or short load ends the run as an error; otherwise it would show up as a very fast
    // time.
    if (gdb::LoadSegments(track) != gdb::SegmentsLoad_t::Loaded || track.PointCount() != kPoints) {
      state.SkipWithError("the track did not load");
      break;
    }
    // Taken while the track and its stream are still alive; the counter shows the last pass.
    heapHeld = mallinfo2().uordblks - before;
    benchmark::DoNotOptimize(track.Segments().size());
  }
  std::error_code error;
  uintmax_t fileSize = 0;
  for (auto const& entry : fs::directory_iterator(stored.folder / "TrackSegments")) fileSize += entry.file_size(error);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["record_KB"] = static_cast<double>(stored.record.size()) / 1e3;
  state.counters["side_file_MB"] = static_cast<double>(fileSize) / 1e6;
  state.counters["track_heap_MB"] = static_cast<double>(heapHeld) / 1e6;
  // Linux gives ru_maxrss in kilobytes. It is the peak of the whole process, so building the track
  // counts too.
  state.counters["max_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1e3;
}
BENCHMARK(BM_LoadStoredTrack100k)->Unit(benchmark::kMillisecond);

// The record alone: what opening a record file costs per track before any point is read.
void BM_ReadRecordOnly100k(benchmark::State& state) {
  Stored_t stored;
  for (auto _ : state) {
    gdb::Track_t track;
    bin::stringstream stream(stored.record);
    doc::Input_t in(stream, Info(), false, stored.folderText);
    track.Read(in);
    benchmark::DoNotOptimize(track.PointCount());
  }
}
BENCHMARK(BM_ReadRecordOnly100k)->Unit(benchmark::kMillisecond);

}  // namespace
