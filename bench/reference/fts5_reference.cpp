// The full-text reference of the name-search benchmarks: SQLite's FTS5 prefix query over the
// same names, in a process of its own. The project's database layer links SQLCipher, whose
// build has no FTS5 module and whose symbols would clash with the system SQLite in one
// program, so the benchmarks start this program, linked with the system SQLite alone, in the
// same run and read its figures.
//
// Usage: fts5_reference NAMES QUERIES [ROUNDS]
//   NAMES    a file of names, one per line (UTF-8)
//   QUERIES  a file of typed prefixes, one per line
//   ROUNDS   how many times the whole list of prefixes is run (default 5)
// The names are loaded into an in-memory FTS5 table (not timed); each prefix then runs
//   SELECT name FROM names WHERE names MATCH '^"PREFIX" *' ORDER BY name LIMIT 21
// and its rows are read. Prints one line:
//   rounds R queries Q median_round_us M min_round_us N rows_per_query X module fts5
// and exits 0; on any failure prints the reason to stderr and exits 1.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace fts5_reference_tool {

bool ReadLines(char const* path, std::vector<std::string>& out) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) out.push_back(line);
  }
  return true;
}

int Fail(sqlite3* db, char const* what) {
  std::fprintf(stderr, "fts5_reference: %s: %s\n", what, db != nullptr ? sqlite3_errmsg(db) : "no database");
  if (db != nullptr) sqlite3_close(db);
  return 1;
}

// A typed prefix as an FTS5 initial-token prefix query: the text quoted as one string (its
// quotes doubled), so that no character of a name reads as query syntax.
std::string MatchExpression(std::string const& prefix) {
  std::string out = "^\"";
  for (char c : prefix) {
    out += c;
    if (c == '"') out += '"';
  }
  out += "\" *";
  return out;
}

int Run(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: fts5_reference NAMES QUERIES [ROUNDS]\n");
    return 2;
  }
  std::vector<std::string> names, prefixes;
  if (!ReadLines(argv[1], names) || !ReadLines(argv[2], prefixes)) {
    std::fprintf(stderr, "fts5_reference: cannot read %s or %s\n", argv[1], argv[2]);
    return 1;
  }
  int rounds = 5;
  if (argc > 3) rounds = std::max(1, std::atoi(argv[3]));

  sqlite3* db = nullptr;
  if (sqlite3_open(":memory:", &db) != SQLITE_OK) return Fail(db, "open");
  if (sqlite3_exec(db, "CREATE VIRTUAL TABLE names USING fts5(name);", nullptr, nullptr, nullptr) != SQLITE_OK)
    return Fail(db, "create the FTS5 table");
  if (sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr) != SQLITE_OK) return Fail(db, "begin");
  sqlite3_stmt* insert = nullptr;
  if (sqlite3_prepare_v2(db, "INSERT INTO names(name) VALUES(?1)", -1, &insert, nullptr) != SQLITE_OK)
    return Fail(db, "prepare the insert");
  for (std::string const& name : names) {
    sqlite3_bind_text(insert, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    if (sqlite3_step(insert) != SQLITE_DONE) return Fail(db, "insert");
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  if (sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK) return Fail(db, "commit");

  sqlite3_stmt* query = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name FROM names WHERE names MATCH ?1 ORDER BY name LIMIT 21", -1, &query,
                         nullptr) != SQLITE_OK)
    return Fail(db, "prepare the query");
  std::vector<std::string> expressions;
  for (std::string const& p : prefixes) expressions.push_back(MatchExpression(p));

  std::vector<double> times;
  uint64_t rows = 0;
  for (int r = 0; r < rounds; ++r) {
    auto const t0 = std::chrono::steady_clock::now();
    for (std::string const& e : expressions) {
      sqlite3_bind_text(query, 1, e.data(), static_cast<int>(e.size()), SQLITE_STATIC);
      int s;
      while ((s = sqlite3_step(query)) == SQLITE_ROW) {
        // Reading the row's text is part of the query's cost, as for the engine's results.
        if (sqlite3_column_text(query, 0) != nullptr) ++rows;
      }
      if (s != SQLITE_DONE) return Fail(db, "query");
      sqlite3_reset(query);
    }
    times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  sqlite3_finalize(query);
  sqlite3_close(db);
  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  double const perQuery = expressions.empty() ? 0.0 : static_cast<double>(rows) / rounds / expressions.size();
  std::printf("rounds %d queries %zu median_round_us %.1f min_round_us %.1f rows_per_query %.3f module fts5\n", rounds,
              expressions.size(), sorted[sorted.size() / 2], sorted.front(), perQuery);
  return 0;
}

}  // namespace fts5_reference_tool

int main(int argc, char** argv) { return fts5_reference_tool::Run(argc, argv); }
