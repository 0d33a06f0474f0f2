// The adventure manager's scan and the adventure's waypoint order.
//
// BM_AddFromDirectory: the manager opens 200 adventure folders (each a 2,000-point main
// track and 20 photo waypoints with their photo files): every metadata file read with
// validation, every database file loaded. Reference BM_LoadDatabasesAlone: the same 200
// "data.gdb" files loaded by the record-file loader into fresh databases.
//
// BM_UpdateWaypoints: 1,000 single-waypoint updates (a waypoint moved a little, then its
// transaction completed) on an adventure with a 100,000-point main track and 1,000
// waypoints; the adventure places each updated waypoint on its main track again.
// Reference BM_MeasureWaypointsAlone: the same 1,000 measurements with
// FindDistanceIntoTrack alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ADV_Adventure.h"
#include "ADV_Manager.h"
#include "BASE_Utf.h"
#include "GDB_Database.h"
#include "GDB_RecordFile.h"
#include "GDB_Track.h"
#include "GDB_Trackpoint.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"

namespace {

// Times two pairs of benchmarks, each pair sharing its input so that the manager or adventure can
// be read against the bare work beneath it. The scan pair uses a folder tree on disk, built once
// by whichever benchmark asks first. The waypoint pair uses an adventure in memory, which each
// benchmark builds for itself, so the moves made by one never reach the other. All of this input
// is made before the timed loops begin.
constexpr int gcAdventures = 200;

// Tracks are stored and looked up under this one key, so both sides have to build it the same way.
gdb::TrackId_t TrackKey() { return gdb::TrackId_t(gdb::Name_t(L"Main"), gdb::TrackType_t::Type_t(0)); }

gdb::Track_t Track(int points) {
  gdb::Track_t track;
  for (int i = 0; i < points; ++i) {
    gdb::Trackpoint_t point;
    // Points run in columns of 1,000: latitude grows by 200 units a point, then starts over one
    // column further in longitude. Point 1,234 lies 46,800 units of latitude and 200 of longitude
    // from the first.
    point.Position = geo::Position_t(536870912 + (i % 1000) * 200, 134217728 + (i / 1000) * 200);
    point.Time = glo::Time_t(1.0e9 + i);
    point.Altitude = 100.0 + (i % 50);
    track.push_back(point);
  }
  return track;
}

std::filesystem::path const& Folder() {
  // A static local, so the tree is written on the first call and later calls only return its path.
  static std::filesystem::path const folder = [] {
    std::filesystem::path const root = std::filesystem::temp_directory_path() / "adv_manager_bench";
    // The folder's name is fixed, so what an earlier run left is removed first; otherwise the scan
    // could count old adventures too.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "src");
    std::wstring const photo = base::string::FromUtf8((root / "src" / "photo.jpg").string());
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before an adventure refers to it. Its content is filler, not a decodable picture.
    std::ofstream(base::string::ToUtf8(photo)) << std::string(20000, 'j');
    gdb::Track_t const track = Track(2000);
    for (int a = 0; a < gcAdventures; ++a) {
      std::string const id = "adventure-" + std::to_string(a);
      // BM_LoadDatabasesAlone builds the same folder names by hand, so a change here has to be
      // made there too.
      adv::Adventure_t adventure(id, base::string::FromUtf8((root / "scan" / (id + ".adb")).string()));
      adventure.AddTrack(TrackKey(), track);
      adventure.MainTrackId(TrackKey());
      for (int p = 0; p < 20; ++p) {
        adventure.AddPhoto(L"Photo" + std::to_wstring(p), geo::Position_t(536870912 + p * 5000, 134217728), photo,
                           L"");
      }
      adventure.Write();
    }
    return root;
  }();
  return folder;
}

void BM_AddFromDirectory(benchmark::State& state) {
  std::wstring const scan = base::string::FromUtf8((Folder() / "scan").string());
  for (auto _ : state) {
    adv::Manager().AddFromDirectory(scan);
    state.PauseTiming();
    if (adv::Manager().Collection().size() != gcAdventures) state.SkipWithError("not every adventure was read");
    // The collection outlives the pass, so it is emptied, untimed, for the next scan to start from
    // nothing.
    adv::Manager().Clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AddFromDirectory)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadDatabasesAlone(benchmark::State& state) {
  // The paths are put together ahead of the loop, which then times only making, loading and
  // destroying the databases.
  std::vector<std::wstring> files;
  for (int a = 0; a < gcAdventures; ++a) {
    files.push_back(base::string::FromUtf8(
        (Folder() / "scan" / ("adventure-" + std::to_string(a) + ".adb") / "data.gdb").string()));
  }
  for (auto _ : state) {
    for (std::wstring const& file : files) {
      gdb::Database_t database(gdb::Name_t(), 32);
      gdb::LoadRecordFile(database, file);
      benchmark::DoNotOptimize(database);
    }
  }
}
BENCHMARK(BM_LoadDatabasesAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

// An adventure with its waypoints already in place, added under one completed transaction. Key
// gives the same id for the same number, so the benchmarks can find each waypoint from 0 to 999
// without checking for a miss.
struct Big_t {
  Big_t() : adventure(TrackKey(), Track(100000), L"", "big") {
    for (int w = 0; w < 1000; ++w) {
      // The extra 50 units put a waypoint's latitude a quarter of the way between two neighbouring
      // track points: waypoint 3 is at 650, between 600 and 800.
      adventure.AddWaypoint(Key(w), gdb::Waypoint_t(geo::Position_t(536870912 + (w % 1000) * 200 + 50,
                                                                    134217728 + (w % 100) * 2000)));
    }
    adventure.TransactionComplete();
  }
  static gdb::WaypointId_t Key(int w) { return gdb::WaypointId_t(gdb::Name_t(L"W" + std::to_wstring(w))); }
  adv::Adventure_t adventure;
};

void BM_UpdateWaypoints(benchmark::State& state) {
  Big_t big;
  int round = 0;
  for (auto _ : state) {
    ++round;
    for (int w = 0; w < 1000; ++w) {
      gdb::Waypoint_t waypoint = big.adventure.Database().wpt_find(Big_t::Key(w))->second;
      // Odd rounds add 10 and even rounds take it away, so an offset of 50 goes to 60, 50, 60 over
      // three rounds: every update is a real change, yet nothing drifts.
      waypoint.Position(geo::Position_t(waypoint.Position().Lat() + (round % 2 ? 10 : -10), waypoint.Position().Lon()));
      big.adventure.UpdateWaypoint(Big_t::Key(w), waypoint);
      // Completed inside the loop, so a pass costs 1,000 transactions, not one large one.
      big.adventure.TransactionComplete();
    }
  }
}
BENCHMARK(BM_UpdateWaypoints)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MeasureWaypointsAlone(benchmark::State& state) {
  Big_t big;
  gdb::Track_t const& track = big.adventure.Database().trk_find(TrackKey())->second;
  std::vector<gdb::Waypoint_t> waypoints;
  // Copied out beforehand to keep database lookups out of the timed loop.
  for (int w = 0; w < 1000; ++w) waypoints.push_back(big.adventure.Database().wpt_find(Big_t::Key(w))->second);
  for (auto _ : state) {
    for (gdb::Waypoint_t const& waypoint : waypoints) {
      // Keeps the compiler from dropping a measurement whose result nobody uses.
      benchmark::DoNotOptimize(adv::Adventure_t::FindDistanceIntoTrack(waypoint, track));
    }
  }
}
BENCHMARK(BM_MeasureWaypointsAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
