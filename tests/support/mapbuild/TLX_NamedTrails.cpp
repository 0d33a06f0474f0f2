/*
 * Builds the database by generating SQL text and piping it into the sqlite3 tool, so no SQLite
 * library is linked. NamedTrailsScript makes the text, WriteNamedTrailsFile removes the old file
 * and hands the script to RunSqlite, and QuerySqlite reads results back as plain text. Two kinds
 * of quoting are kept apart: Quote and Blob for values inside SQL, Shell for words on the command
 * line.
 */
#include "TLX_NamedTrails.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unistd.h>

namespace tlx_named_trails {

// A text as an SQL literal: quotes doubled.
std::string Quote(std::string const& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out.push_back('\'');
    out.push_back(c);
  }
  return out + "'";
}

std::string Blob(std::vector<uint8_t> const& bytes) {
  // No bytes become NULL rather than the empty blob x'', so a reader sees a missing icon.
  if (bytes.empty()) return "NULL";
  static char const kHex[] = "0123456789abcdef";
  std::string out = "x'";
  for (uint8_t b : bytes) out += {kHex[b >> 4], kHex[b & 15]};
  return out + "'";
}

// A word for the shell: in single quotes, each quote closed, escaped and reopened.
std::string Shell(std::string const& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      // A single quote can't be escaped inside single quotes, so it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out.push_back(c);
    }
  }
  return out + "'";
}

}  // namespace tlx_named_trails

namespace tlx::mapbuild {

namespace tnt = tlx_named_trails;

std::string NamedTrailsScript(std::vector<NamedTrail_t> const& trails, std::string const& partNumber) {
  std::string s =
      "CREATE TABLE talvex_metadata(database_class INTEGER, version INTEGER, schema_version INTEGER,"
      " part_number TEXT, description TEXT, copyright TEXT, create_timestamp TEXT);"
      "INSERT INTO talvex_metadata VALUES(13, 1, 1, " +
      tnt::Quote(partNumber) +
      ", 'Named trails', 'Test data', '2026-12-20');"
      "CREATE TABLE trails(id INTEGER PRIMARY KEY, min_lat INTEGER, max_lat INTEGER, min_lon INTEGER,"
      " max_lon INTEGER, difficult INTEGER, color INTEGER, name TEXT, description TEXT, icon BLOB);"
      "CREATE TABLE trail_segs(trail_id INTEGER, map_id INTEGER, link_id INTEGER, org_node_id INTEGER,"
      " dst_node_id INTEGER, org_pnt_lat INTEGER, org_pnt_lon INTEGER, dst_pnt_lat INTEGER, dst_pnt_lon INTEGER);"
      "CREATE INDEX trail_segs_trail ON trail_segs(trail_id);\n";
  for (NamedTrail_t const& t : trails) {
    // Each bound starts at the opposite extreme, so the first segment replaces all four.
    int32_t south = INT32_MAX, north = INT32_MIN, west = INT32_MAX, east = INT32_MIN;
    for (TrailSeg_t const& g : t.segs) {
      south = std::min({south, g.org_lat, g.dst_lat}), north = std::max({north, g.org_lat, g.dst_lat});
      west = std::min({west, g.org_lon, g.dst_lon}), east = std::max({east, g.org_lon, g.dst_lon});
    }
    // Without segments the extremes would remain and give a box with south above north; a zero box
    // is written instead.
    if (t.segs.empty()) south = north = west = east = 0;
    s += "INSERT INTO trails VALUES(" + std::to_string(t.id) + "," + std::to_string(south) + "," +
         std::to_string(north) + "," + std::to_string(west) + "," + std::to_string(east) + "," +
         std::to_string(t.difficulty) + "," + std::to_string(t.colour) + "," + tnt::Quote(t.name) + "," +
         tnt::Quote(t.description) + "," + tnt::Blob(t.icon) + ");\n";
    for (TrailSeg_t const& g : t.segs) {
      s += "INSERT INTO trail_segs VALUES(" + std::to_string(t.id) + "," + std::to_string(g.map_id) + "," +
           std::to_string(g.link_id) + "," + std::to_string(g.org_node_id) + "," + std::to_string(g.dst_node_id) +
           "," + std::to_string(g.org_lat) + "," + std::to_string(g.org_lon) + "," + std::to_string(g.dst_lat) +
           "," + std::to_string(g.dst_lon) + ");\n";
    }
  }
  return s;
}

bool RunSqlite(std::string const& path, std::string const& script) {
  // With -bail the tool stops at the first failing statement and exits with an error, which the
  // result below depends on. Statements already committed by then stay in the file.
  std::string const command = "sqlite3 -batch -bail " + tnt::Shell(path) + " >/dev/null";
  FILE* pipe = ::popen(command.c_str(), "w");
  if (pipe == nullptr) return false;
  std::fwrite(script.data(), 1, script.size(), pipe);
  // Closing the pipe ends the script's input and waits for the tool to exit, so the database is
  // complete when this returns.
  return ::pclose(pipe) == 0;
}

// The old file must go first, because the script's CREATE TABLE statements fail on tables that
// exist. A file that isn't there is no error.
bool WriteNamedTrailsFile(std::string const& path, std::vector<NamedTrail_t> const& trails,
                          std::string const& partNumber) {
  ::unlink(path.c_str());
  return RunSqlite(path, NamedTrailsScript(trails, partNumber));
}

// The query goes on the command line rather than through standard input, leaving the pipe free for
// reading. The tool's exit status isn't reported: an empty string can mean no rows, a failed query
// or a pipe that didn't open.
std::string QuerySqlite(std::string const& path, std::string const& query) {
  std::string const command = "sqlite3 -batch " + tnt::Shell(path) + " " + tnt::Shell(query);
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string out;
  std::array<char, 4096> buffer;
  // Appends by the count read, since the buffer has no terminating zero; a count of 0 ends the
  // loop.
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) out.append(buffer.data(), n);
  ::pclose(pipe);
  return out;
}

}  // namespace tlx::mapbuild
