// Named trails by box and by name over two class-13 databases of 25,000 trails each (50,000
// trails, four segments each), written by the sqlite3 tool into a temporary folder. The
// engine's functions (MDB_find_named_trail_ids, MDB_find_trails_by_name, with the work area
// opened and released per query as the map layer does) against the same SQL run directly
// through the SQLite layer of libs/SQL (sql::Database_t and sql::Query_t), with the same box
// test, distance query and sort. Counter: trails found per query.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "MDB_MapInfo.h"
#include "MDB_NamedTrails.h"
#include "MDB_SqlFileSystem.h"
#include "SQL_Database.h"
#include "SQL_Query.h"

namespace mdb_trails_bench {

// Ids restart at 1 in each database, while names and grid cells use the id plus db times this
// count. Id 1 of the second database is therefore "Trail 25001", in row 250, column 1.
constexpr int kTrailsPerDb = 25000;
constexpr int kDbs = 2;

// Trail i lies in a 100 by 100 grid of cells of 1000 semicircles; its four segment origins
// step across its cell.
std::string Script(int db) {
  std::string const n = std::to_string(kTrailsPerDb);
  std::string const base = std::to_string(db * kTrailsPerDb);
  // The 13 stored here equals the class given to the file collection in Fixture_t. In SQLite the
  // division of two integers drops the remainder, so trail 4321 gets row 43 and column 21:
  // latitudes 43000 to 43900, longitudes 21000 to 21900. Its segment origins sit 0, 200, 400 and
  // 600 past the lower corner. The index on trail_id lets the distance query reach a trail's four
  // segments without scanning all 100,000.
  return "CREATE TABLE talvex_metadata(database_class); INSERT INTO talvex_metadata VALUES(13);"
         "CREATE TABLE trails(id INTEGER PRIMARY KEY, min_lat, max_lat, min_lon, max_lon, difficult, color, name,"
         " description, icon);"
         "CREATE TABLE trail_segs(trail_id, map_id, link_id, org_node_id, dst_node_id, org_pnt_lat, org_pnt_lon,"
         " dst_pnt_lat, dst_pnt_lon);"
         "CREATE INDEX trail_segs_trail ON trail_segs(trail_id);"
         "BEGIN;"
         "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < " + n + ")"
         " INSERT INTO trails SELECT i, ((i + " + base + ") / 100) * 1000, ((i + " + base + ") / 100) * 1000 + 900,"
         " ((i + " + base + ") % 100) * 1000, ((i + " + base + ") % 100) * 1000 + 900, 1, 2,"
         " 'Trail ' || (i + " + base + ") || ' of the hills', 'about', NULL FROM k;"
         "WITH RECURSIVE s(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM s WHERE j < 3)"
         " INSERT INTO trail_segs SELECT id, 1, id * 4 + j, j, j + 1, min_lat + j * 200, min_lon + j * 200,"
         " min_lat + j * 200 + 100, min_lon + j * 200 + 100 FROM trails, s;"
         "COMMIT;";
}

struct Fixture_t {
  Fixture_t() {
    // mkdtemp writes the folder's final name into this array, so it has to be a writable copy and
    // not a pointer to the literal.
    char pattern[] = "/tmp/tlx-bench-trails-XXXXXX";
    folder = ::mkdtemp(pattern);
    for (int db = 0; db < kDbs; ++db) {
      std::string const path = folder + "/trails" + std::to_string(db) + ".db";
      // With -bail the tool stops at the first SQL error and exits with a nonzero status, which
      // the pclose check turns into an abort. pclose also waits for the tool to end, so the file
      // is complete before it is opened below.
      std::string const command = "sqlite3 -batch -bail '" + path + "'";
      FILE* pipe = ::popen(command.c_str(), "w");
      std::string const script = Script(db);
      std::fwrite(script.data(), 1, script.size(), pipe);
      if (::pclose(pipe) != 0) std::abort();
      paths.push_back(path);
    }
    registry.RegisterFileCollection(std::make_shared<mdb::SqlFileCollection_t>(13));
    for (auto const& path : paths) {
      auto file = std::make_shared<mdb::SqlFile_t>(path.c_str());
      if (!file->Open(0)) std::abort();
      registry.AddFile(file);
      // The reference has its own connection to the same file, kept in the order of paths, so that
      // its slot numbers follow the database numbers.
      references.push_back(std::make_unique<sql::Database_t>(base::string::FromUtf8(path)));
    }
    // The engine benchmarks pass no database to their queries, so this has to be set before the
    // first of them; that is why they call Data() even though they ignore its result.
    mdb::SetThreadSqlFileSystem(&registry);
  }
  // The registry pointer is withdrawn before the registry is destroyed, and the reference
  // connections are closed before their files are deleted. The error code keeps remove_all from
  // throwing out of the destructor.
  ~Fixture_t() {
    mdb::SetThreadSqlFileSystem(nullptr);
    registry.RemoveAllFiles();
    references.clear();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::string folder;
  std::vector<std::string> paths;
  mdb::SqlFileSystem_t registry;
  std::vector<std::unique_ptr<sql::Database_t>> references;
};

Fixture_t& Data() {
  static Fixture_t fixture;
  return fixture;
}

// A box of 5 by 5 cells in the middle of the grid, the position at its centre.
MDB_bbox_type SearchBox() {
  MDB_bbox_type box;
  // Covers rows 200 to 204 and columns 40 to 44, so 25 trails, all in the first database. Row 199
  // ends at 199900 and row 205 starts at 205000, so neither touches the box.
  box.south = 200000, box.north = 204999, box.west = 40000, box.east = 44999;
  return box;
}

void BM_ByBox_Engine(benchmark::State& state) {
  Data();
  MDB_bbox_type const box = SearchBox();
  scposn_type here;
  here.lat = 202500, here.lon = 42500;
  std::vector<uint32_t> keys(1000);
  uint32_t count = 0;
  for (auto _ : state) {
    MDB_named_trail_wa_type wa;
    MDB_init_named_trail(&wa);
    MDB_find_named_trail_ids(&wa, &box, &here, keys.data(), 1000, &count);
    MDB_close_named_trail(&wa);
    benchmark::DoNotOptimize(keys.data());
  }
  state.counters["trails"] = count;
}

void BM_ByBox_Reference(benchmark::State& state) {
  auto& data = Data();
  MDB_bbox_type const box = SearchBox();
  std::size_t found = 0;
  for (auto _ : state) {
    std::vector<std::pair<long long, uint32_t>> entries;
    uint32_t slot = 0;
    for (auto& db : data.references) {
      std::vector<uint32_t> candidates;
      {
        // There is no WHERE clause: every trail's box is read and tested in C++, and only the
        // overlapping ids go on to the distance query.
        sql::Query_t all(*db, "SELECT DISTINCT id, min_lat, max_lat, min_lon, max_lon     FROM trails            ");
        all.Execute();
        while (all.GotoNextRow()) {
          MDB_bbox_type trail;
          trail.south = all.GetInt(1), trail.north = all.GetInt(2), trail.west = all.GetInt(3), trail.east = all.GetInt(4);
          uint8_t overlap = 0;
          MDB_bbxs_ovrlp(&trail, &box, &overlap);
          if (overlap) candidates.push_back(static_cast<uint32_t>(all.GetInt(0)));
        }
      }
      // Prepared once per database and run again for each candidate. MIN without GROUP BY yields a
      // row even when no segment origin lies in the box; its value is then NULL, and the IsNull
      // test below drops that trail.
      sql::Query_t nearest(
          *db,
          "SELECT MIN( ( org_pnt_lon - @ORI_LON_TRAIL_DIST )*( org_pnt_lon - @ORI_LON_TRAIL_DIST ) + ( org_pnt_lat - "
          "@ORI_LAT_TRAIL_DIST )*( org_pnt_lat - @ORI_LAT_TRAIL_DIST ) )  FROM trail_segs              WHERE   "
          "trail_id = @ID       AND     org_pnt_lon BETWEEN @W AND @E    AND     org_pnt_lat BETWEEN @S AND @N ");
      for (uint32_t id : candidates) {
        // These two literals repeat the position in BM_ByBox_Engine; if only one place changes,
        // the two sides rank by different distances.
        nearest.SetParameter("@ORI_LON_TRAIL_DIST", 42500);
        nearest.SetParameter("@ORI_LAT_TRAIL_DIST", 202500);
        nearest.SetParameter("@ID", static_cast<int>(id));
        nearest.SetParameter("@W", box.west), nearest.SetParameter("@E", box.east);
        nearest.SetParameter("@S", box.south), nearest.SetParameter("@N", box.north);
        nearest.Execute();
        // The key holds the database slot above bit 24 and the trail id below it, which leaves
        // ample room for ids up to 25,000.
        if (nearest.GotoNextRow() && !nearest.IsNull(0)) entries.emplace_back(nearest.GetLong(0), slot << 24 | id);
      }
      ++slot;
    }
    // Pairs sort by squared distance, then by key. Trail 20242 comes first with 100 * 100 + 100 *
    // 100 = 20000; trails 20142 and 20241 tie at 820000, so the lower id goes first.
    std::sort(entries.begin(), entries.end());
    found = entries.size();
    benchmark::DoNotOptimize(entries.data());
  }
  state.counters["trails"] = static_cast<double>(found);
}

void BM_ByName_Engine(benchmark::State& state) {
  Data();
  // The space after the number tells trail 4321 from trails 43210 to 43219, which are in the
  // second database.
  std::string const pattern = mdb_trail_name_pattern("Trail 4321 ");
  std::vector<uint32_t> keys(100);
  uint32_t count = 0;
  for (auto _ : state) {
    MDB_named_trail_wa_type wa;
    MDB_init_named_trail(&wa);
    MDB_find_trails_by_name(&wa, pattern.c_str(), keys.data(), 100, &count);
    MDB_close_named_trail(&wa);
    benchmark::DoNotOptimize(keys.data());
  }
  state.counters["trails"] = count;
}

void BM_ByName_Reference(benchmark::State& state) {
  auto& data = Data();
  std::string const pattern = mdb_trail_name_pattern("Trail 4321 ");
  std::size_t found = 0;
  for (auto _ : state) {
    std::vector<uint32_t> keys;
    uint32_t slot = 0;
    for (auto& db : data.references) {
      // The C++ literal gives SQL a single backslash as the escape character. The script creates
      // no index on name, so the query goes through the whole trails table.
      sql::Query_t byName(*db, "SELECT DISTINCT id FROM trails WHERE name LIKE @P ESCAPE '\\' ");
      byName.SetParameter("@P", pattern);
      byName.Execute();
      while (byName.GotoNextRow()) {
        keys.push_back(slot << 24 | static_cast<uint32_t>(byName.GetInt(0)));
      }
      ++slot;
    }
    found = keys.size();
    benchmark::DoNotOptimize(keys.data());
  }
  state.counters["trails"] = static_cast<double>(found);
}

BENCHMARK(BM_ByBox_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ByBox_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ByName_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ByName_Reference)->Unit(benchmark::kMillisecond);

}  // namespace mdb_trails_bench

BENCHMARK_MAIN();
