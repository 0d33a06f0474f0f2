// A family's named-trail database for tests: the SQLite file with its metadata row (database
// class 13), the table "trails" (id, box, difficulty, colour, name, description, icon) and
// the table "trail_segs" (the road-network links each trail runs over, with their end
// points), written by the sqlite3 command-line tool from a script this builder makes.
// TLX_NamedTrailsFamily.h registers such a file as a family's named-trails file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tlx::mapbuild {

struct TrailSeg_t {
  uint32_t map_id = 0, link_id = 0, org_node_id = 0, dst_node_id = 0;
  int32_t org_lat = 0, org_lon = 0, dst_lat = 0, dst_lon = 0;
};

struct NamedTrail_t {
  uint32_t id = 0;
  std::string name, description;
  uint32_t difficulty = 0, colour = 0;
  std::vector<uint8_t> icon;  // empty: NULL
  std::vector<TrailSeg_t> segs;
};

// The SQL script that makes the database; each trail's box spans its segments' end points.
std::string NamedTrailsScript(std::vector<NamedTrail_t> const& trails, std::string const& partNumber = "TRAILS-1");
// Runs a script on the database file (made when missing) through sqlite3: whether it succeeded.
bool RunSqlite(std::string const& path, std::string const& script);
// Writes the named-trail database at the path: whether sqlite3 succeeded.
bool WriteNamedTrailsFile(std::string const& path, std::vector<NamedTrail_t> const& trails,
                          std::string const& partNumber = "TRAILS-1");
// What sqlite3 prints for a query on the file (one row a line, columns split by '|').
std::string QuerySqlite(std::string const& path, std::string const& query);

}  // namespace tlx::mapbuild
