// Importing a large KMZ archive completely (kml::ImportImageryAndUserData): a generated
// archive (tools/kml/make_kml_fixtures.py --bench) holding a 100,000-point line, 5,000
// placemarks and 20 ground overlays with their images. Beside it, in the same run:
//   BM_PlainRead      reading the archive's bytes (the floor);
//   BM_GpxImport      the landed GPX import of the GPX that our sheets make of the same
//                     KML (gpxex::ReadDatabaseFromDocument11 into a fresh database);
//   BM_Ogr2Ogr        GDAL's `ogr2ogr -f GPX` of the same KML (Debian gdal-bin, installed
//                     with scripts/install-bench-deps.sh; skipped when it is missing). GDAL's
//                     GPX writer takes one kind of geometry per layer, so the placemarks'
//                     points and the line are converted in two runs, timed together.
// The goal: the import's time beyond the GPX import at most twice the ogr2ogr conversion.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "BENCH_Sandbox.h"
#include "BASE_Utf.h"
#include "FND_Bundle.h"
#include "GDB_Database.h"
#include "GDB_Name.h"
#include "GDB_SideFileFolders.h"
#include "GLO_XmlTransformer.h"
#include "KML_Import.h"
#include "THR_Cancel.h"
#include "WIN_Workspace.h"
#include "XML_Lib.h"
#include "impl/GPXEX_DocumentFactory.h"

namespace kml_importbench {

namespace fs = std::filesystem;

bench::Sandbox_t& Sandbox() {
  static bench::Sandbox_t sandbox("kml", 0, std::string(TLX_SOURCE_DIR) + "/resources");
  return sandbox;
}

int Run(const std::vector<std::string>& command, bool quiet = false) {
  const pid_t child = fork();
  if (child == 0) {
    // GDAL reports every KML field the GPX schema has no place for.
    if (quiet) freopen("/dev/null", "w", stderr);
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The generated archive and its KML, made once.
const fs::path& Data() {
  static const fs::path folder = [] {
    const fs::path data = Sandbox().root / "data";
    fs::create_directories(data);
    if (Run({"/usr/bin/python3", std::string(TLX_SOURCE_DIR) + "/tools/kml/make_kml_fixtures.py", "--bench",
             data.string()}) != 0) {
      std::abort();
    }
    return data;
  }();
  return folder;
}

void Setup() {
  static const xml::Lib_t lease;
  Sandbox();
  win::SetAppWorkspace(base::string::FromUtf8((Sandbox().root / "workspace").string()) + L"/");
  Data();
}

void BM_PlainRead(benchmark::State& state) {
  Setup();
  for (auto _ : state) {
    std::ifstream in(Data() / "bench.kmz", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportImageryAndUserData(benchmark::State& state) {
  Setup();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path root = Sandbox().root / ("import" + std::to_string(round++));
    fs::create_directories(root);
    fs::copy_file(Data() / "bench.kmz", root / "Bench.kmz");
    gdb::Database_t database(gdb::Name_t(L"Bench"), 20);
    state.ResumeTiming();
    const kml::ImportFileSuccessStatus_t status = kml::ImportImageryAndUserData(
        base::string::FromUtf8((root / "Bench.kmz").string()), gdb::gcKmlOverlaysFolder, database,
        base::string::FromUtf8(root.string()) + L"/");
    state.PauseTiming();
    if (!status.entryKey.IsKnown() || !status.warnings.empty()) state.SkipWithError("import incomplete");
    fs::remove_all(root);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ImportImageryAndUserData)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_GpxImport(benchmark::State& state) {
  Setup();
  const fs::path gpx = Sandbox().root / "sheet.gpx";
  const fs::path upgraded = Sandbox().root / "upgraded.kml";
  glo::TransformXmlFile(base::string::FromUtf8((Data() / "bench.kml").string()),
                        base::string::FromUtf8(upgraded.string()), {L"kml", L"KML2xtoKML22.xsl"});
  glo::TransformXmlFile(base::string::FromUtf8(upgraded.string()), base::string::FromUtf8(gpx.string()),
                        {L"kml", L"KML22toGPX11.xsl"});
  for (auto _ : state) {
    gdb::Database_t database(gdb::Name_t(L"Bench"), 20);
    gpxex::ReadDatabaseFromDocument11(base::string::FromUtf8(gpx.string()), thr::CancelRequestedFunctor_t(),
                                      database);
  }
}
BENCHMARK(BM_GpxImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Ogr2Ogr(benchmark::State& state) {
  Setup();
  if (access("/usr/bin/ogr2ogr", X_OK) != 0) {
    state.SkipWithError("ogr2ogr is not installed (scripts/install-bench-deps.sh)");
    return;
  }
  const fs::path points = Sandbox().root / "ogr-points.gpx";
  const fs::path line = Sandbox().root / "ogr-line.gpx";
  const std::string kmlFile = (Data() / "bench.kml").string();
  for (auto _ : state) {
    fs::remove(points);
    fs::remove(line);
    const int first = Run({"/usr/bin/ogr2ogr", "-f", "GPX", "-nlt", "POINT", "-sql",
                           "SELECT * FROM Bench WHERE OGR_GEOMETRY='POINT'", points.string(), kmlFile},
                          true);
    const int second = Run({"/usr/bin/ogr2ogr", "-f", "GPX", "-nlt", "LINESTRING", "-lco", "FORCE_GPX_TRACK=YES",
                            "-sql", "SELECT * FROM Bench WHERE OGR_GEOMETRY='LINESTRING'", line.string(), kmlFile},
                           true);
    if (first != 0 || second != 0) state.SkipWithError("ogr2ogr failed");
  }
}
BENCHMARK(BM_Ogr2Ogr)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace kml_importbench

BENCHMARK_MAIN();
