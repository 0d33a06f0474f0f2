// Parse and validate a generated document of 100,000 timed track points against its
// schema; reports the parser memory manager's peak and the process's peak resident size.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "FND_Bundle.h"
#include "XML_IStream.h"
#include "XML_Lib.h"
#include "XML_MemoryManager.h"
#include "XML_Reader.h"

namespace {

// Writes the document on the first call and returns the same path afterwards. The stream closes as
// the lambda ends, so the file is complete before anyone parses it. The process id in the name
// keeps parallel runs apart.
const std::string& TrackFile() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    const std::string file = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") +
                             "/xml-bench-track-" + std::to_string(getpid()) + ".xml";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Track xmlns=\"urn:talvex:test:track\">\n";
    char line[256];
    for (int i = 0; i < 100000; ++i) {
      // Points are one second apart and the day advances after 86,400 of them: point 86,400 is
      // 2024-06-02T00:00:00Z and the last, 99,999, is 03:46:39 that day. A point takes about 126
      // bytes, well within the buffer, which makes a file of roughly 12.6 MB.
      const int second = i % 86400;
      std::snprintf(line, sizeof line,
                    "  <Point lat=\"%.7f\" lon=\"%.7f\">\n    <Time>2024-06-%02dT%02d:%02d:%02dZ</Time>\n"
                    "    <Elevation>%.2f</Elevation>\n  </Point>\n",
                    47.0 + i * 1e-5, 8.0 + i * 2e-5, 1 + i / 86400, second / 3600,
                    second / 60 % 60, second % 60, 400.0 + (i % 1000) * 0.1);
      out << line;
    }
    out << "</Track>\n";
    return file;
  }();
  return path;
}

void BM_ParseValidate100kPoints(benchmark::State& state) {
  fnd::Bundle_t::ResetMainForTesting(std::string(TLX_SOURCE_DIR) + "/libs/XML/tests/data");
  const std::string& path = TrackFile();
  xml::NamespaceMap_t map;
  map[u"urn:talvex:test:track"].schema = {L"xmltest", L"track.xsd"};
  const std::wstring wpath(path.begin(), path.end());
  xml::Lib_t lease;  // keeps the library (and the manager's peak) across iterations
  for (auto _ : state) {
    // Stream and reader live for one iteration, so building and destroying them is timed as well.
    xml::IFileStream_t stream(wpath, map);
    xml::Reader_t reader(stream.InputSource(), map);
    benchmark::DoNotOptimize(reader.Node().Get());
  }
  // Opened at its end, the file gives its size through tellg; nothing is read, so the later call
  // returns the same value.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * in.tellg());
  state.counters["manager_peak_MB"] =
      static_cast<double>(xml::Lib_t::ParserLibWrapper()->Manager().PeakBytes()) / 1e6;
  // On Linux ru_maxrss is in kilobytes, hence 1e3 where byte counts take 1e6. It is the peak of
  // the whole process so far, including the making of the document.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["max_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1e3;
  state.counters["file_MB"] = static_cast<double>(in.tellg()) / 1e6;
}
BENCHMARK(BM_ParseValidate100kPoints)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
