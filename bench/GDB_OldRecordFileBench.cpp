// Saving the database of the record-file benchmark (100 tracks of 10,000 points, 10,000
// waypoints) as a record file of the older layout at data version 109, through the
// interchange header info. The references, in the same run: a plain write of the same
// number of bytes into the same folder (flushed, as the save is), and the save of the same
// database in the current layout. Each track is written in its old form straight from its
// points, the records encoded ahead on a few worker threads within a bounded window; the
// waypoints' records (the database has no routes) are encoded straight from the waypoints
// in a few pieces on threads of their own. A save's peak memory above the loaded database
// is a few tracks' records. The CPU time column is the saving thread's; process_cpu_ms
// counts every thread's.
//
// Loading: the same database saved at data version 109 (by a child process, so that a
// load run's peak memory is the load's own) is loaded with LoadRecordFile into an empty
// database. The references, in the same run: a plain read of the same file, and the load
// of the same database saved in the current layout (record file and track side files).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "BENCH_GdbDatabase.h"
#include "GDB_Database.h"
#include "GDB_DocInfo.h"
#include "GDB_RecordFile.h"
#include "GDB_Trackpoint.h"

namespace {

namespace fs = std::filesystem;

// The user and system CPU time of every thread of the process so far, in milliseconds.
double ProcessCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

double MaxRssMB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

fs::path Scratch() {
  static fs::path const folder = [] {
    char const* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/gdb-old-record-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return fs::path(pattern);
  }();
  return folder;
}

// The filled database and the peak memory once it was made.
struct Loaded_t {
  gdb::Database_t* db = nullptr;
  double rssMB = 0;
};

Loaded_t const& Filled() {
  static Loaded_t const loaded = [] {
    Loaded_t made;
    made.db = new gdb::Database_t(gdb::Name_t(L"Bench"), 10);
    bench_gdb_database::Fill(*made.db);
    made.rssMB = MaxRssMB();
    return made;
  }();
  return loaded;
}

std::wstring Wide(fs::path const& path) { return base::string::FromUtf8(path.string()); }

void Save(benchmark::State& state, doc::Info_t const& info, char const* name) {
  Loaded_t const& loaded = Filled();
  int round = 0;
  std::uintmax_t bytes = 0;
  double cpuMs = 0;
  for (auto _ : state) {
    fs::path const folder = Scratch() / (name + std::to_string(round++));
    fs::create_directories(folder);
    double const cpuBefore = ProcessCpuMs();
    gdb::SaveRecordFile(*loaded.db, Wide(folder / "data.gdb"), info);
    cpuMs += ProcessCpuMs() - cpuBefore;
    state.PauseTiming();
    bytes = 0;
    for (auto const& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file()) bytes += entry.file_size();
    fs::remove_all(folder);
    state.ResumeTiming();
  }
  state.counters["MB_written"] = static_cast<double>(bytes) / 1e6;
  // The CPU time column is the saving thread's; the save's track records are encoded on
  // worker threads too: this is every thread's.
  state.counters["process_cpu_ms"] = cpuMs / static_cast<double>(state.iterations());
  state.counters["db_rss_MB"] = loaded.rssMB;
  state.counters["max_rss_MB"] = MaxRssMB();
  state.counters["above_db_MB"] = MaxRssMB() - loaded.rssMB;
  // The points of one track in their old form (the segments' repeated points aside).
  state.counters["old_track_MB"] =
      static_cast<double>(bench_gdb_database::kTrackPoints * sizeof(gdb::Trackpoint_t)) / 1e6;
}

// The older layout at data version 109: one record file, the points inline.
void BM_SaveOld109(benchmark::State& state) { Save(state, gdb::DocInfo(), "old"); }
BENCHMARK(BM_SaveOld109)->Unit(benchmark::kMillisecond)->Iterations(3);

// The current layout: record file and track side files.
void BM_SaveCurrent(benchmark::State& state) { Save(state, gdb::DatabaseInfo(), "current"); }
BENCHMARK(BM_SaveCurrent)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reference: as many bytes as the old-layout save writes, written in 1 MB pieces to a new
// file in the same folder, flushed and renamed, as the save does.
void BM_PlainWrite(benchmark::State& state) {
  std::uintmax_t size = 0;
  {
    fs::path const folder = Scratch() / "size";
    fs::create_directories(folder);
    gdb::SaveRecordFile(*Filled().db, Wide(folder / "data.gdb"), gdb::DocInfo());
    size = fs::file_size(folder / "data.gdb");
    fs::remove_all(folder);
  }
  std::vector<char> const piece(1 << 20, 'x');
  int round = 0;
  for (auto _ : state) {
    fs::path const folder = Scratch() / ("plain" + std::to_string(round++));
    fs::create_directories(folder);
    fs::path const temp = folder / "data.gdb.tmp";
    int const fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) std::abort();
    for (std::uintmax_t left = size; left > 0;) {
      std::size_t const n = left < piece.size() ? static_cast<std::size_t>(left) : piece.size();
      if (::write(fd, piece.data(), n) != static_cast<ssize_t>(n)) std::abort();
      left -= n;
    }
    ::fsync(fd);
    ::close(fd);
    fs::rename(temp, folder / "data.gdb");
    state.PauseTiming();
    fs::remove_all(folder);
    state.ResumeTiming();
  }
  state.counters["MB"] = static_cast<double>(size) / 1e6;
}
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

// The database saved once in the given layout, by a child process.
fs::path SavedBy(doc::Info_t const& info, char const* name) {
  fs::path made = Scratch() / name;
  fs::create_directories(made);
  pid_t const child = ::fork();
  if (child == 0) {
    gdb::SaveRecordFile(*Filled().db, Wide(made / "data.gdb"), info);
    ::_exit(0);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || status != 0) std::abort();
  return made / "data.gdb";
}

fs::path const& SavedOld() {
  static fs::path const path = SavedBy(gdb::DocInfo(), "saved-old");
  return path;
}

fs::path const& SavedCurrent() {
  static fs::path const path = SavedBy(gdb::DatabaseInfo(), "saved-current");
  return path;
}

void Load(benchmark::State& state, fs::path const& path) {
  double const before = MaxRssMB();
  for (auto _ : state) {
    gdb::Database_t db(gdb::Name_t(L"Bench"), 10);
    gdb::LoadRecordFile(db, Wide(path));
    benchmark::DoNotOptimize(db.empty());
  }
  state.counters["record_file_MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
  state.counters["max_rss_MB"] = MaxRssMB();
  state.counters["rss_before_MB"] = before;
}

// The older layout at data version 109 loaded into an empty database.
void BM_LoadOld109(benchmark::State& state) { Load(state, SavedOld()); }
BENCHMARK(BM_LoadOld109)->Unit(benchmark::kMillisecond)->Iterations(5);

// Reference: the same database in the current layout loaded into an empty database.
void BM_LoadCurrent(benchmark::State& state) { Load(state, SavedCurrent()); }
BENCHMARK(BM_LoadCurrent)->Unit(benchmark::kMillisecond)->Iterations(5);

// Reference: the old-layout file read whole.
void BM_PlainReadOld(benchmark::State& state) {
  fs::path const& path = SavedOld();
  for (auto _ : state) {
    std::ifstream file(path, std::ios::binary);
    std::string const bytes((std::istreambuf_iterator<char>(file)), {});
    benchmark::DoNotOptimize(bytes.size());
  }
  state.counters["MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
}
BENCHMARK(BM_PlainReadOld)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

