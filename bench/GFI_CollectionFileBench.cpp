// The collection file and the data store. A collection of 300 lists (30 of them smart),
// 60 folders and 100,000 membership pairs over 50,000 waypoints, 5,000 routes and 5,000
// tracks of 20 points. Measured in the same run against plain references in the same
// folder: writing and reading "FolderData.gfi" against a plain write (flushed) and read of
// as many bytes; the store's whole save against a plain copy (flushed) of its two files
// and against the record file's own save, with each file's part of the save alone; the
// store's load against the record file's load alone.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "BASE_Utf.h"
#include "BENCH_Sandbox.h"
#include "BIN_FileStream.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "DOC_Info.h"
#include "GDB_Database.h"
#include "GDB_DocInfo.h"
#include "GDB_Path.h"
#include "GDB_RecordFile.h"
#include "GDB_Route.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_Track.h"
#include "GDB_Waypoint.h"
#include "GFI_AppDatabase.h"
#include "GFI_CollectionFile.h"
#include "GFI_Database.h"
#include "GFI_ListCriteria.h"
#include "WIN_Workspace.h"
// The fourteen built-in activity profiles, which routes read from a file look up.
#include "../fuzz/TLX_FuzzGdbProfiles.h"

namespace {

namespace fs = std::filesystem;

bench::Sandbox_t& Sandbox() {
  static bench::Sandbox_t sandbox("gfi-collection", 0, TLX_SOURCE_DIR "/resources");
  return sandbox;
}

constexpr int kWaypoints = 50000;
constexpr int kRoutes = 5000;
constexpr int kTracks = 5000;
constexpr int kLists = 300;
constexpr int kSmart = 30;
constexpr int kFolders = 60;
constexpr int kPairs = 100000;

gdb::WaypointId_t Wpt(int i) { return gdb::WaypointId_t(gdb::Name_t(L"WP" + std::to_wstring(i))); }

// Fills the collection's geodata database without undo records.
void FillGeodata(gfi::Database_t& db) {
  db.JournalingEnabled(false);
  gdb::Database_t& geodata = db.GeoDatabase();
  geodata.record_to(nullptr);
  std::mt19937 random(11);
  std::uniform_int_distribution<int32_t> place(0, 100000000);
  for (int i = 0; i < kWaypoints; ++i) geodata.wpt_insert(Wpt(i), gdb::Waypoint_t(geo::Position_t(place(random), place(random))));
  for (int r = 0; r < kRoutes; ++r) {
    gdb::Route_t route;
    for (int k = 0; k < 2; ++k) {
      gdb::WaypointId_t const key = Wpt((r * 7 + k * 13) % kWaypoints);
      geo::Position_t const at = (*geodata.wpt_find(key)).second.Position();
      route.push_back(gdb::RouteWaypoint_t(key, gdb::Path_t(at, at)), gdb::Path_t(at, at), true);
    }
    geodata.rte_insert_noAutoname(gdb::RouteId_t(gdb::Name_t(L"R" + std::to_wstring(r))), route);
  }
  for (int t = 0; t < kTracks; ++t) {
    gdb::Track_t track;
    for (int i = 0; i < 20; ++i) {
      gdb::Trackpoint_t point;
      point.Position = geo::Position_t(place(random), place(random));
      track.push_back(point);
    }
    geodata.trk_insert(gdb::TrackId_t(gdb::Name_t(L"T" + std::to_wstring(t)), gdb::TrackType_t::Type_t(0)), track);
  }
  geodata.transaction_complete();
}

// Fills the collection (and its geodata database) without undo records.
void Fill(gfi::Database_t& db) {
  FillGeodata(db);
  std::vector<int> folders;
  for (int f = 0; f < kFolders; ++f) folders.push_back(db.AddUniqueNewFolder(L"Folder"));
  std::vector<int> plain;
  for (int l = 0; l < kLists; ++l) {
    if (l < kSmart) {
      int const id = db.AddList(gfi::List_t(gdb::Name_t(db.UniqueNewListName(L"Smart")), gfi::List_t::UserSmartList));
      db.UpdateListCriterias(id, {gfi::CreateListCriteriaForUserDataType(gfi::UserRoutes)}, true);
    } else {
      int const id = db.AddUniqueNewList(L"List");
      db.MoveListToIndexInFolder(id, folders[static_cast<std::size_t>(l) % folders.size()], -1);
      plain.push_back(id);
    }
  }
  for (int p = 0; p < kPairs; ++p) {
    int const list = plain[static_cast<std::size_t>(p) % plain.size()];
    switch (p % 10) {
      case 0:
        db.AddRouteToListNoRecord(gdb::RouteId_t(gdb::Name_t(L"R" + std::to_wstring(p % kRoutes))), list);
        break;
      case 1:
        db.AddTrackToListNoRecord(
            gdb::TrackId_t(gdb::Name_t(L"T" + std::to_wstring(p % kTracks)), gdb::TrackType_t::Type_t(0)), list);
        break;
      default:
        db.AddWaypointToListNoRecord(Wpt(p % kWaypoints), list);
    }
  }
  db.TransactionComplete();
}

// The fill frees many small blocks, which the allocator gathers and sorts at the next
// large allocation, whatever makes it. The fill's own leftovers are gathered here, so that
// the first timed write does not sort them (the store's benchmarks save once after the
// fill, which does the same).
void SettleFreedBlocks() {
  void* const large = std::malloc(std::size_t(1) << 20);
  benchmark::DoNotOptimize(large);
  std::free(large);
}

gfi::Database_t& Collection() {
  static gfi::Database_t* const db = [] {
    Sandbox();
    auto* made = new gfi::Database_t();
    Fill(*made);
    SettleFreedBlocks();
    return made;
  }();
  return *db;
}

fs::path Folder() {
  static fs::path const folder = [] {
    fs::path made = Sandbox().root / "files";
    fs::create_directories(made);
    return made;
  }();
  return folder;
}

// Writes the collection file's bytes into the stream, as the store does before it writes
// the stream's buffer to the file.
void WriteCollection(gfi::Database_t const& db, bin::stringstream& stream) {
  stream << gfi::ListInfo();
  doc::Output_t out(stream, gfi::ListInfo(), L"");
  db.WriteListTablesToStream(out);
}

std::vector<unsigned char> CollectionBytes(gfi::Database_t const& db) {
  bin::stringstream stream;
  WriteCollection(db, stream);
  return std::move(stream.Buffer());
}

void WriteFlushed(fs::path const& path, void const* data, std::size_t size) {
  int const fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
  ::fsync(fd);
  ::close(fd);
}

// A file read whole into a buffer of its size, as a plain copy reads it. (Reading it
// through a stream iterator instead grows the text one character at a time, whose cost
// then depends on how the allocator's thresholds stand after what the process did before.)
std::vector<char> ReadSized(fs::path const& path) {
  int const fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) std::abort();
  std::vector<char> bytes(static_cast<std::size_t>(fs::file_size(path)));
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t const n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return bytes;
}

// The collection file written (flushed to disk), as the store writes its temporary: into
// a stream in memory, whose buffer is then written to the file (no copy of the bytes).
void BM_WriteCollectionFile(benchmark::State& state) {
  gfi::Database_t& db = Collection();
  std::size_t size = 0;
  for (auto _ : state) {
    bin::stringstream stream;
    WriteCollection(db, stream);
    std::vector<unsigned char> const& bytes = stream.Buffer();
    WriteFlushed(Folder() / "FolderData.gfi", bytes.data(), bytes.size());
    size = bytes.size();
  }
  state.counters["file_MB"] = static_cast<double>(size) / 1e6;
}
BENCHMARK(BM_WriteCollectionFile)->Unit(benchmark::kMillisecond)->Iterations(5);

// Reference: as many bytes written and flushed in the same folder.
void BM_PlainWrite(benchmark::State& state) {
  std::vector<unsigned char> const bytes = CollectionBytes(Collection());
  for (auto _ : state) WriteFlushed(Folder() / "plain.bin", bytes.data(), bytes.size());
}
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->Iterations(5);

// The file read whole into one buffer, as the store reads it.
std::vector<unsigned char> ReadAsTheStore(fs::path const& path) {
  bin::ifstream file(base::string::FromUtf8(path.string()));
  std::vector<unsigned char> bytes(file.size());
  if (!bytes.empty()) file.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
  if (!file.good()) std::abort();
  return bytes;
}

// The collection file read back over the same geodata database: the file read whole into
// one buffer, as the store reads it, and the collection read from it.
void BM_ReadCollectionFile(benchmark::State& state) {
  gfi::Database_t& db = Collection();
  std::vector<unsigned char> const bytes = CollectionBytes(db);
  WriteFlushed(Folder() / "FolderData.gfi", bytes.data(), bytes.size());
  for (auto _ : state) {
    bin::stringstream stream(ReadAsTheStore(Folder() / "FolderData.gfi"));
    doc::Info_t info(0, doc::ApplicationDataVersion_t(), doc::AppBuildInfo_t(), glo::Optional_t<doc::AppName_t>(),
                     doc::Version_t(102));
    stream >> info;
    doc::Input_t in(stream, info, false, L"");
    db.ReadListTablesFromStream(in);
  }
}
BENCHMARK(BM_ReadCollectionFile)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same file read into a new collection whose membership tables hold nothing yet, as
// the store's load reads it (after emptying everything); the read above refills tables
// that held the same keys before.
void BM_ReadCollectionFileFresh(benchmark::State& state) {
  std::vector<unsigned char> const bytes = CollectionBytes(Collection());
  WriteFlushed(Folder() / "FolderData.gfi", bytes.data(), bytes.size());
  for (auto _ : state) {
    state.PauseTiming();
    auto db = std::make_unique<gfi::Database_t>();
    FillGeodata(*db);
    state.ResumeTiming();
    bin::stringstream stream(ReadAsTheStore(Folder() / "FolderData.gfi"));
    doc::Info_t info(0, doc::ApplicationDataVersion_t(), doc::AppBuildInfo_t(), glo::Optional_t<doc::AppName_t>(),
                     doc::Version_t(102));
    stream >> info;
    doc::Input_t in(stream, info, false, L"");
    db->ReadListTablesFromStream(in);
    state.PauseTiming();
    db.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ReadCollectionFileFresh)->Unit(benchmark::kMillisecond)->Iterations(5);

// Reference: as many bytes read whole into a buffer of their size, as the plain copy reads.
void BM_PlainRead(benchmark::State& state) {
  std::vector<unsigned char> const bytes = CollectionBytes(Collection());
  WriteFlushed(Folder() / "plain.bin", bytes.data(), bytes.size());
  for (auto _ : state) benchmark::DoNotOptimize(ReadSized(Folder() / "plain.bin").size());
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->Iterations(5);

// The data store over the sandbox's workspace, filled and saved once.
gfi::AppDatabase_t& Store() {
  static gfi::AppDatabase_t* const store = [] {
    Sandbox();
    tlx::fuzz::gdb_profiles::InstallProfiles();
    win::SetAppWorkspace(base::string::FromUtf8((Sandbox().root / "workspace").string()) + L"/");
    gfi::AppDatabase_t& made = gfi::AppDatabase();
    Fill(made);
    made.SaveData();
    return &made;
  }();
  return *store;
}

fs::path VersionFolder() { return fs::path(base::string::ToUtf8(gfi::CurrentVersionPath())); }

// The store's whole save: both files as temporaries, the marker, the replacements.
void BM_StoreSave(benchmark::State& state) {
  gfi::AppDatabase_t& store = Store();
  for (auto _ : state) {
    store.IsDirty(true);
    store.SaveData();
  }
  state.counters["gdb_MB"] = static_cast<double>(fs::file_size(VersionFolder() / "AllData.gdb")) / 1e6;
  state.counters["gfi_MB"] = static_cast<double>(fs::file_size(VersionFolder() / "FolderData.gfi")) / 1e6;
}
BENCHMARK(BM_StoreSave)->Unit(benchmark::kMillisecond)->Iterations(5);

// The store's save in its parts, each with the marker and the replacement of its file:
// the record file alone, and the collection file alone.
void BM_StoreSaveGeodataPart(benchmark::State& state) {
  gfi::AppDatabase_t& store = Store();
  for (auto _ : state) store.SaveDatabase();
}
BENCHMARK(BM_StoreSaveGeodataPart)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StoreSaveCollectionPart(benchmark::State& state) {
  gfi::AppDatabase_t& store = Store();
  for (auto _ : state) store.SaveListData();
}
BENCHMARK(BM_StoreSaveCollectionPart)->Unit(benchmark::kMillisecond)->Iterations(5);

// Reference: the record file's own save of the store's geodata database, as the store
// makes it (the whole file written to a temporary beside the store's file and flushed; the
// track side files already beside it are kept), without the marker and the replacement.
void BM_RecordFileSave(benchmark::State& state) {
  gfi::AppDatabase_t& store = Store();
  std::wstring const temporary = base::string::FromUtf8((VersionFolder() / "bench-record.tmp").string());
  for (auto _ : state) {
    gdb::WriteRecordFileTemporary(store.GeoDatabase(), gfi::GdbFilePath(), temporary, gdb::DatabaseInfo());
    state.PauseTiming();
    fs::remove(VersionFolder() / "bench-record.tmp");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RecordFileSave)->Unit(benchmark::kMillisecond)->Iterations(5);

// Reference: the store's two files read whole and written to new files, flushed.
void BM_PlainCopyOfTheTwoFiles(benchmark::State& state) {
  Store();
  for (auto _ : state) {
    for (char const* name : {"AllData.gdb", "FolderData.gfi"}) {
      std::vector<char> const bytes = ReadSized(VersionFolder() / name);
      WriteFlushed(VersionFolder() / (std::string(name) + ".copy"), bytes.data(), bytes.size());
    }
  }
}
BENCHMARK(BM_PlainCopyOfTheTwoFiles)->Unit(benchmark::kMillisecond)->Iterations(5);

// The store's load: both files, the key-list tables, Unlisted Data.
void BM_StoreLoad(benchmark::State& state) {
  gfi::AppDatabase_t& store = Store();
  for (auto _ : state) store.LoadData();
}
BENCHMARK(BM_StoreLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

// Reference: the record file's load alone.
void BM_RecordFileLoad(benchmark::State& state) {
  Store();
  for (auto _ : state) {
    gdb::Database_t db(gdb::Name_t(L"Bench"), 10);
    gdb::LoadRecordFile(db, base::string::FromUtf8((VersionFolder() / "AllData.gdb").string()));
    benchmark::DoNotOptimize(db.empty());
  }
}
BENCHMARK(BM_RecordFileLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
