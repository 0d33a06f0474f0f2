// The GPS log of every movie of a camera: a camera folder of 200 movies with 200 GPS logs
// (cw_camera_volumes::MakeCamera, one track of 300 one-second points per log, each linking
// its movie), and Device::gpxFileForMovieFile for every movie with a new Device; the first
// call reads all logs. The reference, in the same iteration, is the XML layer's validating
// parse of the same 200 files (GPX 1.1 schema, no binding tree, no database).
//
// Counters (milliseconds, means over the iterations): reference_ms, first_ms (the first
// lookup, which reads every log), rest_ms (the 199 lookups after it together), and the two
// ratios the goal is stated in: first_to_reference (goal ≤ 2) and rest_percent_of_reference
// (goal < 5).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CW_CameraVolumes.h"
#include "CW_Device.h"
#include "FND_Bundle.h"
#include "XML_IStream.h"
#include "XML_Lib.h"
#include "XML_Reader.h"
#include "XML_SchemaList.h"
#include "impl/GPXEX_Utilities.h"

namespace clipwrightcore_devicelogsbench {

constexpr int kMovies = 200;
constexpr int kPoints = 300;

// The camera folder, made once per process and removed when the process ends.
struct CameraFolder_t {
  CameraFolder_t() {
    const char* tmp = std::getenv("TMPDIR");
    root = std::filesystem::path(tmp != nullptr && *tmp ? tmp : "/tmp") / ("cw-bench-camera-" + std::to_string(getpid()));
    cw_camera_volumes::MakeCamera(root, kMovies, kPoints);
  }
  ~CameraFolder_t() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  std::filesystem::path root;
};

const std::filesystem::path& Camera() {
  static const CameraFolder_t folder;
  return folder.root;
}

std::string Numbered(const char* prefix, int i, const char* suffix) {
  char number[16];
  std::snprintf(number, sizeof number, "%04d", i);
  return Camera().string() + prefix + number + suffix;
}

double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

void BM_LogOfEveryMovie(benchmark::State& state) {
  fnd::Bundle_t::ResetMainForTesting(std::string(TLX_SOURCE_DIR) + "/resources");
  const std::filesystem::path& root = Camera();
  double reference = 0, first = 0, rest = 0;
  xml::Lib_t lease;  // the library stays initialised for both readers
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kMovies; ++i) {
      xml::SchemaList_t schemas;
      schemas.Add(gpxex::gcGpx11Namespace, {L"gpxex", L"GPXv11.xsd"});
      const std::string log = Numbered("/GPX/TRACK", i, ".gpx");
      xml::IFileStream_t stream(std::wstring(log.begin(), log.end()), xml::NamespaceMap_t());
      xml::Reader_t reader(stream.InputSource(), schemas);
      benchmark::DoNotOptimize(reader.Node().Get());
    }
    reference += Milliseconds(std::chrono::steady_clock::now() - start);

    Device device(root.string());
    start = std::chrono::steady_clock::now();
    std::optional<std::string> found = device.gpxFileForMovieFile(Numbered("/DCIM/100KAVO/CLIP", 0, ".MP4"), nullptr);
    const auto afterFirst = std::chrono::steady_clock::now();
    int foundCount = found ? 1 : 0;
    for (int i = 1; i < kMovies; ++i) {
      found = device.gpxFileForMovieFile(Numbered("/DCIM/100KAVO/CLIP", i, ".MP4"), nullptr);
      foundCount += found ? 1 : 0;
    }
    const auto end = std::chrono::steady_clock::now();
    first += Milliseconds(afterFirst - start);
    rest += Milliseconds(end - afterFirst);
    if (foundCount != kMovies) state.SkipWithError("a movie's log was not found");
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["reference_ms"] = reference / n;
  state.counters["first_ms"] = first / n;
  state.counters["rest_ms"] = rest / n;
  state.counters["first_to_reference"] = first / reference;
  state.counters["rest_percent_of_reference"] = 100.0 * rest / reference;
}
BENCHMARK(BM_LogOfEveryMovie)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace clipwrightcore_devicelogsbench
