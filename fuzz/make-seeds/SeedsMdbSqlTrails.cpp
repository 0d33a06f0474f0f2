// Seeds of the named-trails target: small class-13 databases written through the engine's
// SQL layer, one with trails, segments and an icon, one with the tables but no rows, one
// with the metadata only.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FUZZ_Seeds.h"
#include "MDB_Sql.h"
#include "TLX_FuzzSupport.h"

namespace seeds_mdb_sql_trails {

constexpr char kMeta[] =
    "CREATE TABLE talvex_metadata(database_class, version, schema_version, part_number, description, copyright,"
    " create_timestamp); INSERT INTO talvex_metadata VALUES(13, 1, 1, 'P', 'D', 'C', 'T');";
constexpr char kTables[] =
    "CREATE TABLE trails(id INTEGER PRIMARY KEY, min_lat, max_lat, min_lon, max_lon, difficult, color, name,"
    " description, icon);"
    "CREATE TABLE trail_segs(trail_id, map_id, link_id, org_node_id, dst_node_id, org_pnt_lat, org_pnt_lon,"
    " dst_pnt_lat, dst_pnt_lon);";
constexpr char kRows[] =
    "INSERT INTO trails VALUES(1, 0, 100, 0, 100, 2, 3, 'a trail', 'about a', x'0102');"
    "INSERT INTO trails VALUES(2, -50, 50, -50, 50, 1, 1, 'another a', NULL, NULL);"
    "INSERT INTO trail_segs VALUES(1, 1, 2, 3, 4, 10, 10, 20, 20);"
    "INSERT INTO trail_segs VALUES(2, 1, 2, 3, 4, -10, -10, 0, 0);";

}  // namespace seeds_mdb_sql_trails

namespace tlx::fuzz {

SeedBytes_t SqlScriptDb(std::string const& script) {
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  std::string const path = (scratch / "seed-script.db").string();
  std::filesystem::remove(path);
  SQL_dbhndl_struct* db = nullptr;
  SQL_open_utf8_real(path.c_str(), &db, SQL_OPEN_READ_WRITE | SQL_OPEN_CREATE);
  // One statement at a time: the layer prepares the first statement of a text.
  std::size_t at = 0;
  while (at < script.size()) {
    std::size_t const end = script.find(';', at);
    std::string const one = script.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
    SQL_stmt_struct* stmt = nullptr;
    if (SQL_prepare_utf8(db, one.c_str(), &stmt) == SQL_OK) SQL_step(stmt);
    SQL_finalize(&stmt);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  SQL_close_real(&db);
  std::ifstream in(path, std::ios::binary);
  return tlx::fuzz::SeedBytes_t((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Seeds_t MdbSqlTrailsSeeds() {
  using namespace seeds_mdb_sql_trails;
  Seeds_t seeds;
  seeds.emplace_back("trails", SqlScriptDb(std::string(kMeta) + kTables + kRows));
  seeds.emplace_back("trails-empty", SqlScriptDb(std::string(kMeta) + kTables));
  seeds.emplace_back("trails-meta-only", SqlScriptDb(kMeta));
  return seeds;
}

}  // namespace tlx::fuzz
