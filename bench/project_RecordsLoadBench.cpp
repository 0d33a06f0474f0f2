// Loading the records of a library: app::MovieInfosAtPath over a database folder of 2,000
// clip records and 200 project records, as the start-up checks, the gallery's reload and
// the migration read them (projects without their media), against a plain parse of the
// same files.
//
// The records are written once per process by the project's own writers
// (RawMovieInfo::serialize and ProjectInfo::serialize): clip records from the tests' full
// sample record, each in its "<id>.localized" folder (with the hidden ".localized" name
// folder the writers add), and projects of three clips each. BM_MovieInfosAtPath walks the
// database folder and makes every record; the reference, BM_PlainParse, walks the same
// tree in the same way and reads and parses each property list with the foundation's
// reader, nothing more. Argument 0 walks the database folder, 1 the clip-records folder
// alone, 2 the projects folder alone. Counters: `records` found.
//
// The program works in a private folder under $TMPDIR (or /tmp), set before anything runs.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "FND_PropertyList.h"
#include "FND_RegularFile.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_AppRecords.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_SampleRecords.h"

namespace project_records_load_bench {

namespace fs = std::filesystem;
constexpr int kClips = 2000;
constexpr int kProjects = 200;

struct Library_t {
  fs::path root;
  std::wstring database;

  Library_t() {
    const char* tmp = std::getenv("TMPDIR");
    root = fs::path(tmp != nullptr && *tmp ? tmp : "/tmp") / ("cw-bench-records-" + std::to_string(getpid()));
    fs::create_directories(root);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    database = app::AppDatabasePath();
    const fs::path clips = base::string::ToUtf8(app::AppRawMovieInfosPath());
    const fs::path projects = base::string::ToUtf8(app::AppProjectInfosPath());
    fs::create_directories(clips);
    fs::create_directories(projects);
    fnd::PlistDictionary_t sample;
    for (const auto& [name, dictionary] : project_samples::SampleRecords()) {
      if (name == "full") sample = dictionary;
    }
    std::vector<std::shared_ptr<RawMovieInfo>> records;
    for (int i = 0; i < kClips; ++i) {
      const std::string id = "clip-" + std::to_string(i) + ".localized";
      fnd::PlistDictionary_t d = sample;
      d["Name"] = fnd::PlistValue_t::String("Ride " + std::to_string(i));
      auto record = RawMovieInfo::initWithInfoDictionary(d, base::string::FromUtf8((clips / id / "movie.plist").string()));
      if (!record || !record->serialize()) std::abort();
      records.push_back(record);
    }
    for (int p = 0; p < kProjects; ++p) {
      auto project = ProjectInfo::initWithRawMovieInfos({records[p * 3 % kClips], records[(p * 3 + 1) % kClips],
                                                         records[(p * 3 + 2) % kClips]});
      const fs::path folder = projects / ("project-" + std::to_string(p) + ".localized");
      std::error_code ignored;
      fs::remove(base::string::ToUtf8(project->rootPath()), ignored);
      fs::create_directories(folder);
      project->setName(L"Project " + std::to_wstring(p));
      project->setRootPath(base::string::FromUtf8(folder.string()) + L"/");
      project->setInfoPath(base::string::FromUtf8((folder / "project.plist").string()));
      if (!project->serialize()) std::abort();
    }
  }
  ~Library_t() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

Library_t& Library() {
  static Library_t library;
  return library;
}

// The same walk as the records' loader: depth first in listing order, hidden entries
// skipped, every "*.plist" read and parsed.
void PlainWalk(const std::string& folder, int64_t& parsed) {
  std::vector<std::pair<std::string, unsigned char>> entries;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      if (entry->d_name[0] != '.') entries.emplace_back(entry->d_name, entry->d_type);
    }
    closedir(dir);
  }
  for (const auto& [name, type] : entries) {
    const std::string path = folder + "/" + name;
    if (type == DT_DIR) {
      PlainWalk(path, parsed);
    } else if (name.size() > 6 && name.compare(name.size() - 6, 6, ".plist") == 0) {
      std::string bytes;
      if (!fnd::ReadRegularFile(path, bytes, 64u << 20)) continue;
      const auto value = fnd::ParsePropertyList(bytes);
      if (value && value->GetDictionary()) ++parsed;
    }
  }
}

// Arg 0: the database folder; 1: the clip-records folder alone; 2: the projects folder alone.
std::wstring Folder(int64_t which) {
  const std::wstring database = Library().database;
  return which == 0 ? database : database + (which == 1 ? L"RawMovies" : L"Projects");
}

void BM_MovieInfosAtPath(benchmark::State& state) {
  const std::wstring database = Folder(state.range(0));
  int64_t found = 0;
  for (auto _ : state) {
    const auto records = app::MovieInfosAtPath(database);
    found = static_cast<int64_t>(records.size());
    benchmark::DoNotOptimize(records.data());
  }
  const int64_t expected = state.range(0) == 0 ? kClips + kProjects : state.range(0) == 1 ? kClips : kProjects;
  if (found != expected) state.SkipWithError("wrong number of records");
  state.counters["records"] = static_cast<double>(found);
}
BENCHMARK(BM_MovieInfosAtPath)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_PlainParse(benchmark::State& state) {
  std::string database = base::string::ToUtf8(Folder(state.range(0)));
  while (database.size() > 1 && database.back() == '/') database.pop_back();
  int64_t parsed = 0;
  for (auto _ : state) {
    parsed = 0;
    PlainWalk(database, parsed);
    benchmark::DoNotOptimize(parsed);
  }
  state.counters["records"] = static_cast<double>(parsed);
}
BENCHMARK(BM_PlainParse)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace project_records_load_bench
