// Runs the FTS5 reference program (fts5_reference, linked with the system SQLite) over names
// and typed prefixes and reads its figures: the name-search benchmarks' full-text reference,
// measured in the same run in a process of its own (the project's SQLCipher has no FTS5).
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fts5_reference_client {

struct Figures_t {
  double medianRoundMicros = 0;  // the whole list of prefixes, median of the rounds
  double minRoundMicros = 0;
  double rowsPerQuery = 0;
  std::size_t queries = 0;
};

// The number after `key ` in the program's line.
inline std::optional<double> Field(std::string_view line, std::string_view key) {
  std::string const k = std::string(key) + " ";
  std::size_t const at = line.find(k);
  if (at == std::string_view::npos) return std::nullopt;
  double value = 0;
  char const* first = line.data() + at + k.size();
  auto const [end, ec] = std::from_chars(first, line.data() + line.size(), value);
  if (ec != std::errc()) return std::nullopt;
  return value;
}

// Writes the names and prefixes to a private folder, runs the program and parses its line;
// nothing when the program is missing or fails (the benchmark then says so).
inline std::optional<Figures_t> Run(std::vector<std::string> const& names, std::vector<std::string> const& prefixes,
                                    int rounds, std::string* error = nullptr) {
#ifndef TLX_FTS5_REFERENCE
  if (error) *error = "the FTS5 reference program was not built (no system SQLite headers)";
  return std::nullopt;
#else
  std::string folder = (std::filesystem::temp_directory_path() / "fts5_reference_XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) {
    if (error) *error = "no temporary folder";
    return std::nullopt;
  }
  std::filesystem::path const dir(folder);
  {
    std::ofstream n(dir / "names.txt"), p(dir / "prefixes.txt");
    for (std::string const& s : names) n << s << '\n';
    for (std::string const& s : prefixes) p << s << '\n';
  }
  // Started without a shell, its arguments passed as they are (a folder name may hold any
  // character); its output read through a pipe.
  std::string const program = TLX_FTS5_REFERENCE, namesPath = (dir / "names.txt").string(),
                    prefixesPath = (dir / "prefixes.txt").string(), roundsText = std::to_string(rounds);
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(namesPath.c_str()),
                  const_cast<char*>(prefixesPath.c_str()), const_cast<char*>(roundsText.c_str()), nullptr};
  std::string line;
  int pipeEnds[2];
  if (pipe(pipeEnds) == 0) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t child = -1;
    int const spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    char buffer[512];
    ssize_t n;
    while (spawned == 0 && (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0) line.append(buffer, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      line.clear();
  }
  std::filesystem::remove_all(dir);
  Figures_t figures;
  auto const median = Field(line, "median_round_us");
  auto const least = Field(line, "min_round_us");
  auto const rows = Field(line, "rows_per_query");
  auto const queries = Field(line, "queries");
  if (!median || !least || !rows || !queries) {
    if (error) *error = "the FTS5 reference program failed: " + (line.empty() ? std::string("no output") : line);
    return std::nullopt;
  }
  figures.medianRoundMicros = *median;
  figures.minRoundMicros = *least;
  figures.rowsPerQuery = *rows;
  figures.queries = static_cast<std::size_t>(*queries);
  return figures;
#endif
}

}  // namespace fts5_reference_client
