// Read a generated GPX 1.1 track log of 100,000 points with heart rate and cadence in the
// TrackPointExtension v1 element: validated against the GPX 1.1 schema and the extension
// schemas and built into the GPX 1.1 tree (ReadDocument11), and the same through the
// full reader with its style-sheet step (ReadDocument). The reference is the XML layer's
// validating parse of the same file alone, without the tree. Counters: the parser memory
// manager's peak and the process's peak resident size (run one benchmark per process,
// with --benchmark_filter, for a peak of its own).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "FND_Bundle.h"
#include "GPXEX_Samples.h"
#include "XML_IStream.h"
#include "XML_Lib.h"
#include "XML_MemoryManager.h"
#include "XML_Reader.h"
#include "XML_SchemaList.h"
#include "impl/GPXEX_Bindings.h"
#include "impl/GPXEX_Document11.h"
#include "impl/GPXEX_DocumentFactory.h"
#include "impl/GPXEX_Utilities.h"

namespace gpxex_readdocument {

const std::string& LogFile() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    const std::string file = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/gpx-bench-log-" +
                             std::to_string(getpid()) + ".gpx";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << gpxtest::TrackLog(100000, true);
    return file;
  }();
  return path;
}

void Counters(benchmark::State& state) {
  std::ifstream in(LogFile(), std::ios::binary | std::ios::ate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * in.tellg());
  state.counters["file_MB"] = static_cast<double>(in.tellg()) / 1e6;
  state.counters["manager_peak_MB"] =
      static_cast<double>(xml::Lib_t::ParserLibWrapper()->Manager().PeakBytes()) / 1e6;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["max_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1e3;
}

void Setup() {
  fnd::Bundle_t::ResetMainForTesting(std::string(TLX_SOURCE_DIR) + "/resources");
  (void)LogFile();
}

std::wstring WidePath() {
  const std::string& path = LogFile();
  return std::wstring(path.begin(), path.end());
}

void BM_ValidateOnly(benchmark::State& state) {
  Setup();
  xml::Lib_t lease;
  xml::SchemaList_t schemas;
  schemas.Add(gpxex::gcGpx11Namespace, {L"gpxex", L"GPXv11.xsd"});
  schemas.Add(gpxex::gcGpxTrkx1Namespace, {L"gpxex", L"TrackPointExtensionv1.xsd"});
  for (auto _ : state) {
    xml::IFileStream_t stream(WidePath(), xml::NamespaceMap_t());
    xml::Reader_t reader(stream.InputSource(), schemas);
    benchmark::DoNotOptimize(reader.Node().Get());
  }
  Counters(state);
}
BENCHMARK(BM_ValidateOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadDocument11(benchmark::State& state) {
  Setup();
  xml::Lib_t lease;
  for (auto _ : state) {
    const glo::AutoPtr<gpxex::Document11_t> document = gpxex::ReadDocument11(WidePath());
    if (document->Tree()->trk()[0].trkseg()[0].trkpt().size() != 100000) state.SkipWithError("points lost");
  }
  Counters(state);
}
BENCHMARK(BM_ReadDocument11)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadDocument(benchmark::State& state) {
  Setup();
  xml::Lib_t lease;
  for (auto _ : state) {
    const glo::AutoPtr<gpxex::DocumentIntf_t> document = gpxex::ReadDocument(WidePath());
    benchmark::DoNotOptimize(document.get());
  }
  Counters(state);
}
BENCHMARK(BM_ReadDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace gpxex_readdocument
