// SQLite databases for the engine's SQL tests, written by the sqlite3 command-line tool (an
// independent writer) from an SQL script. Header-only test support.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace unt_test {

// Runs the script on the database file (made when missing): true when sqlite3 succeeded.
inline bool MakeSqliteDb(std::filesystem::path const& path, std::string const& script) {
  std::string const command = "sqlite3 -batch -bail '" + path.string() + "'";
  FILE* pipe = ::popen(command.c_str(), "w");
  if (pipe == nullptr) return false;
  std::fwrite(script.data(), 1, script.size(), pipe);
  return ::pclose(pipe) == 0;
}

// The named-trails schema with the columns the engine reads.
inline std::string TrailSchema() {
  return "CREATE TABLE talvex_metadata(database_class INTEGER, version INTEGER, schema_version INTEGER,"
         " part_number TEXT, description TEXT, copyright TEXT, create_timestamp TEXT);"
         "INSERT INTO talvex_metadata VALUES(13, 1, 1, 'P', 'Trails', 'C', '2026');"
         "CREATE TABLE trails(id INTEGER PRIMARY KEY, min_lat INTEGER, max_lat INTEGER, min_lon INTEGER,"
         " max_lon INTEGER, difficult INTEGER, color INTEGER, name TEXT, description TEXT, icon BLOB);"
         "CREATE TABLE trail_segs(trail_id INTEGER, map_id INTEGER, link_id INTEGER, org_node_id INTEGER,"
         " dst_node_id INTEGER, org_pnt_lat INTEGER, org_pnt_lon INTEGER, dst_pnt_lat INTEGER, dst_pnt_lon INTEGER);"
         "CREATE INDEX trail_segs_trail ON trail_segs(trail_id);";
}

}  // namespace unt_test
