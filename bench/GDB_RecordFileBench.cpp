// Saving and loading a geodata database of 100 tracks of 10,000 points and 10,000
// waypoints as a record file with its track side files. The references, in the same run,
// are plain copies of the same bytes: every file of a saved database read whole and
// written to a new file (flushed to disk like the save), and read whole alone.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "GDB_Database.h"
#include "GDB_DocInfo.h"
#include "GDB_Name.h"
#include "GDB_RecordFile.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "BENCH_GdbDatabase.h"

namespace {

namespace fs = std::filesystem;

double MaxRssMB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

fs::path Scratch() {
  static fs::path const folder = [] {
    char const* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/gdb-record-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return fs::path(pattern);
  }();
  return folder;
}

gdb::Database_t& Filled() {
  static gdb::Database_t* const db = [] {
    auto* made = new gdb::Database_t(gdb::Name_t(L"Bench"), 10);
    bench_gdb_database::Fill(*made);
    return made;
  }();
  return *db;
}

std::wstring Wide(fs::path const& path) { return base::string::FromUtf8(path.string()); }

// A saved database to load and copy, made once, by a child process: the peak memory of
// this process then is that of loading alone.
fs::path const& SavedFolder() {
  static fs::path const folder = [] {
    fs::path made = Scratch() / "saved";
    fs::create_directories(made);
    pid_t const child = ::fork();
    if (child == 0) {
      gdb::SaveRecordFile(Filled(), Wide(made / "data.gdb"), gdb::DatabaseInfo());
      ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || status != 0) std::abort();
    return made;
  }();
  return folder;
}

std::uintmax_t FolderBytes(fs::path const& folder) {
  std::uintmax_t bytes = 0;
  for (auto const& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) bytes += entry.file_size();
  }
  return bytes;
}

// Every point goes to a side file: each save lands in a new, empty folder.
void BM_SaveFull(benchmark::State& state) {
  gdb::Database_t& db = Filled();
  int round = 0;
  std::uintmax_t bytes = 0;
  for (auto _ : state) {
    fs::path const folder = Scratch() / ("full" + std::to_string(round++));
    fs::create_directories(folder);
    gdb::SaveRecordFile(db, Wide(folder / "data.gdb"), gdb::DatabaseInfo());
    state.PauseTiming();
    bytes = FolderBytes(folder);
    fs::remove_all(folder);
    state.ResumeTiming();
  }
  state.counters["MB_written"] = static_cast<double>(bytes) / 1e6;
  state.counters["max_rss_MB"] = MaxRssMB();
}
BENCHMARK(BM_SaveFull)->Unit(benchmark::kMillisecond)->Iterations(3);

// The points are already in the folder: only the record file is written again.
void BM_SaveUnchanged(benchmark::State& state) {
  gdb::Database_t& db = Filled();
  fs::path const folder = Scratch() / "again";
  fs::create_directories(folder);
  gdb::SaveRecordFile(db, Wide(folder / "data.gdb"), gdb::DatabaseInfo());
  for (auto _ : state) gdb::SaveRecordFile(db, Wide(folder / "data.gdb"), gdb::DatabaseInfo());
  state.counters["record_file_MB"] = static_cast<double>(fs::file_size(folder / "data.gdb")) / 1e6;
  state.counters["max_rss_MB"] = MaxRssMB();
}
BENCHMARK(BM_SaveUnchanged)->Unit(benchmark::kMillisecond)->Iterations(5);

// The record file alone; the points stay in their side files until asked for.
void BM_Load(benchmark::State& state) {
  fs::path const path = SavedFolder() / "data.gdb";
  for (auto _ : state) {
    gdb::Database_t db(gdb::Name_t(L"Bench"), 10);
    gdb::LoadRecordFile(db, Wide(path));
    benchmark::DoNotOptimize(db.empty());
  }
  state.counters["max_rss_MB"] = MaxRssMB();
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->Iterations(5);

// The record file and every track's points.
void BM_LoadWithPoints(benchmark::State& state) {
  fs::path const path = SavedFolder() / "data.gdb";
  for (auto _ : state) {
    gdb::Database_t db(gdb::Name_t(L"Bench"), 10);
    gdb::LoadRecordFile(db, Wide(path));
    for (auto it = db.trk_begin(); it != db.trk_end(); ++it) (*it).second.LazyLoadSegments();
    benchmark::DoNotOptimize(db.empty());
  }
  state.counters["max_rss_MB"] = MaxRssMB();
}
BENCHMARK(BM_LoadWithPoints)->Unit(benchmark::kMillisecond)->Iterations(3);

std::string ReadWhole(fs::path const& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Reference: the saved files read whole and written to new files, each flushed to disk.
void BM_PlainCopy(benchmark::State& state) {
  fs::path const& source = SavedFolder();
  int round = 0;
  for (auto _ : state) {
    fs::path const target = Scratch() / ("copy" + std::to_string(round++));
    for (auto const& entry : fs::recursive_directory_iterator(source)) {
      fs::path const to = target / fs::relative(entry.path(), source);
      if (entry.is_directory()) {
        fs::create_directories(to);
        continue;
      }
      fs::create_directories(to.parent_path());
      std::string const bytes = ReadWhole(entry.path());
      int const fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
      ::fsync(fd);
      ::close(fd);
    }
    state.PauseTiming();
    fs::remove_all(target);
    state.ResumeTiming();
  }
  state.counters["MB"] = static_cast<double>(FolderBytes(source)) / 1e6;
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reference: the saved files read whole.
void BM_PlainRead(benchmark::State& state) {
  fs::path const& source = SavedFolder();
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (auto const& entry : fs::recursive_directory_iterator(source)) {
      if (entry.is_regular_file()) bytes += ReadWhole(entry.path()).size();
    }
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
