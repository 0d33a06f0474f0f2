// A class-6 preferred-links database written by sqlite3 in a temporary folder and registered
// as the only file of the thread's SQL registry while the fixture lives.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "MDB_PreferredLinks.h"
#include "MDB_SqlFileSystem.h"
#include "TLX_NamedTrails.h"
#include "TLX_TestFolder.h"

namespace unt_pref_links_db {

using tlx::mapbuild::QuerySqlite;
using tlx::mapbuild::RunSqlite;

// Columns without types: a text written stays a text, as the recorders write their counts.
inline std::string Schema(bool ssid) {
  // The two schemas differ only in how route_segment names a link: low_ssid with high_ssid_dir, or
  // map, node, from-node and link ids. The rtree is a table of its own, so rows that insert a
  // segment must also insert its box there.
  return std::string(
             "CREATE TABLE talvex_metadata(database_class INTEGER, version INTEGER, schema_version INTEGER,"
             " part_number TEXT, description TEXT, copyright TEXT, create_timestamp TEXT);"
             "INSERT INTO talvex_metadata VALUES(6, 1, 1, 'PREF', 'Preferred links', 'C', '2026');"
             "CREATE TABLE route(_id, start_tod, end_tod, start_lat, start_lon, end_lat, end_lon, day_of_week,"
             " last_time, driven_count);") +
         (ssid ? "CREATE TABLE route_segment(_id, route_id, traveled_tod, traveled_time, travel_count, posn_lat,"
                 " posn_lon, low_ssid, high_ssid_dir);"
               : "CREATE TABLE route_segment(_id, route_id, traveled_tod, traveled_time, travel_count, posn_lat,"
                 " posn_lon, map_id, node_id, from_node_id, link_id);") +
         "CREATE VIRTUAL TABLE route_segment_rtree USING rtree_i32(_id, lat_min, lat_max, lon_min, lon_max);";
}

class Db_t : public tlx::test::TempFolder_t {
 public:
  Db_t(bool ssid, std::string const& rows = "") : tlx::test::TempFolder_t("unt_preflinks_") {
    path = (Path() / "pref.db").string();
    // The rows run after the schema in one script, so they can fill its tables. EXPECT is used
    // because ASSERT returns from the function, which a constructor does not allow.
    EXPECT_TRUE(RunSqlite(path, Schema(ssid) + rows));
    mdb::SetThreadSqlFileSystem(&registry);
    registry.RegisterFileCollection(std::make_shared<mdb::SqlFileCollection_t>(kMdbPreferredLinksClass));
    file = std::make_shared<mdb::SqlFile_t>(path.c_str());
    EXPECT_TRUE(file->Open(SQL_OPEN_READ_WRITE));
    registry.AddFile(file);
    db = file->DatabaseHandle();
  }
  // The body runs before the members are destroyed, so the thread lets go of the registry while it
  // still exists. The pointer becomes null, not its earlier value, so two of these must not
  // overlap on one thread.
  ~Db_t() {
    registry.RemoveAllFiles();
    mdb::SetThreadSqlFileSystem(nullptr);
  }
  // The thread holds the address of this object's registry, which a copy would not share.
  Db_t(Db_t const&) = delete;
  Db_t& operator=(Db_t const&) = delete;
  std::string Query(std::string const& sql) const { return QuerySqlite(path, sql); }

  std::string path;
  mdb::SqlFileSystem_t registry;
  std::shared_ptr<mdb::SqlFile_t> file;
  SQL_dbhndl_struct* db = nullptr;
};

}  // namespace unt_pref_links_db
