// Read a generated GPX 1.1 track log with heart rate and cadence in the TrackPointExtension
// v1 element: validated against the GPX 1.1 schema and the extension schemas and built into
// the GPX 1.1 tree (ReadDocument11), and the same through the full reader with its
// style-sheet step (ReadDocument). The reference is the XML layer's validating parse of the
// same file alone, without the tree. The argument is the number of points.
//
// Every read starts with the parser library as the programs meet it after a large file:
// the lease of each iteration ends with it, the library is terminated (its peak passed
// 10 MB) and the next read initialises it again with empty pools. Counters: the parser
// memory manager's highest peak of the reads and the process's peak resident size (run
// one benchmark per process, with --benchmark_filter, for a peak of its own).
#include <benchmark/benchmark.h>

#include <xercesc/framework/XMLGrammarPoolImpl.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLUni.hpp>
#include <xercesc/validators/common/Grammar.hpp>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "FND_Bundle.h"
#include "GDB_Database.h"
#include "THR_Cancel.h"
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

// The log of `points` points, written once per process and size. With GPXEX_BENCH_LOG
// set, that file is the log (written when it does not exist yet), so that a timed run of
// one import can be set beside another program reading the same file.
const std::string& LogFile(size_t points) {
  static std::map<size_t, std::string> files;
  auto found = files.find(points);
  if (found != files.end()) return found->second;
  const char* named = std::getenv("GPXEX_BENCH_LOG");
  if (named != nullptr && *named != 0) {
    if (!std::ifstream(named).good()) {
      std::ofstream out(named, std::ios::binary | std::ios::trunc);
      out << gpxtest::TrackLog(points, true);
    }
    return files.emplace(points, named).first->second;
  }
  const char* tmp = std::getenv("TMPDIR");
  const std::string file = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/gpx-bench-log-" +
                           std::to_string(getpid()) + "-" + std::to_string(points) + ".gpx";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << gpxtest::TrackLog(points, true);
  }
  return files.emplace(points, file).first->second;
}

std::wstring WidePath(size_t points) {
  const std::string& path = LogFile(points);
  return std::wstring(path.begin(), path.end());
}

size_t Points(const benchmark::State& state) { return static_cast<size_t>(state.range(0)); }

void Setup(const benchmark::State& state) {
  fnd::Bundle_t::ResetMainForTesting(std::string(TLX_SOURCE_DIR) + "/resources");
  (void)LogFile(Points(state));
}

// The manager's peak so far; call it while the iteration's lease is held.
uint64_t ManagerPeak() { return xml::Lib_t::ParserLibWrapper()->Manager().PeakBytes(); }

void Counters(benchmark::State& state, uint64_t managerPeak) {
  std::ifstream in(LogFile(Points(state)), std::ios::binary | std::ios::ate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * in.tellg());
  state.counters["file_MB"] = static_cast<double>(in.tellg()) / 1e6;
  state.counters["manager_peak_MB"] = static_cast<double>(managerPeak) / 1e6;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["max_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1e3;
}

void BM_ValidateOnly(benchmark::State& state) {
  Setup(state);
  uint64_t peak = 0;
  for (auto _ : state) {
    xml::Lib_t lease;
    xml::SchemaList_t schemas;
    schemas.Add(gpxex::gcGpx11Namespace, {L"gpxex", L"GPXv11.xsd"});
    schemas.Add(gpxex::gcGpxTrkx1Namespace, {L"gpxex", L"TrackPointExtensionv1.xsd"});
    xml::IFileStream_t stream(WidePath(Points(state)), xml::NamespaceMap_t());
    xml::Reader_t reader(stream.InputSource(), schemas);
    benchmark::DoNotOptimize(reader.Node().Get());
    peak = std::max(peak, ManagerPeak());
  }
  Counters(state, peak);
}
BENCHMARK(BM_ValidateOnly)->Unit(benchmark::kMillisecond)->Arg(50000)->Arg(100000)->Iterations(3);

void BM_ReadDocument11(benchmark::State& state) {
  Setup(state);
  uint64_t peak = 0;
  for (auto _ : state) {
    xml::Lib_t lease;
    const glo::AutoPtr<gpxex::Document11_t> document = gpxex::ReadDocument11(WidePath(Points(state)));
    if (document->Tree()->trk()[0].trkseg()[0].trkpt().size() != Points(state)) state.SkipWithError("points lost");
    peak = std::max(peak, ManagerPeak());
  }
  Counters(state, peak);
}
BENCHMARK(BM_ReadDocument11)->Unit(benchmark::kMillisecond)->Arg(50000)->Arg(100000)->Iterations(3);

void BM_ReadDocument(benchmark::State& state) {
  Setup(state);
  uint64_t peak = 0;
  for (auto _ : state) {
    xml::Lib_t lease;
    const glo::AutoPtr<gpxex::DocumentIntf_t> document = gpxex::ReadDocument(WidePath(Points(state)));
    benchmark::DoNotOptimize(document.get());
    peak = std::max(peak, ManagerPeak());
  }
  Counters(state, peak);
}
BENCHMARK(BM_ReadDocument)->Unit(benchmark::kMillisecond)->Arg(50000)->Arg(100000)->Iterations(3);

}  // namespace gpxex_readdocument

namespace gpxex_readdocument {

// The import into a database (ReadDatabaseFromDocument) against the same import through
// the whole document with the style sheet, as every file was read before. One read an
// iteration; for a whole-process measurement run one of them with --benchmark_filter and
// GPXEX_BENCH_LOG, e.g. 'BM_ImportDatabase/100000$'.
template <class Read>
void Import(benchmark::State& state, Read read) {
  Setup(state);
  uint64_t peak = 0;
  for (auto _ : state) {
    xml::Lib_t lease;
    gdb::Database_t database(gdb::Name_t(L"Bench"), 20);
    const thr::CancelRequestedFunctor_t cancel;
    read(WidePath(Points(state)), cancel, database);
    if (database.trk_begin() == database.trk_end()) state.SkipWithError("no track");
    peak = std::max(peak, ManagerPeak());
  }
  Counters(state, peak);
}

// The floor of any validating import: the parser library's own validating SAX2 parse of
// the log with the grammars of the import (the same schemas, in the same order, loaded
// afresh for each read as in a new process), and a handler that does nothing but note
// errors. No DOM, no conversion, no database.
class NoteErrors_t : public xercesc::DefaultHandler {
 public:
  void error(const xercesc::SAXParseException&) override { failed = true; }
  void fatalError(const xercesc::SAXParseException&) override { failed = true; }
  bool failed = false;
};

void BM_ValidateSaxFloor(benchmark::State& state) {
  Setup(state);
  const char* const schemas[] = {
      "GPX11/GPXv11.xsd", "GPXX2/GpxExtensionsv2.xsd", "GPXX3/GpxExtensionsv3.xsd",
      "TRKX1/TrackPointExtensionv1.xsd", "TRPX1/TripExtensionsv1.xsd", "WPTX1/WaypointExtensionv1.xsd",
      "ACCX1/AccelerationExtensionv1.xsd", "PRSX1/PressureExtensionv1.xsd", "PWRX1/PowerExtensionv1.xsd",
      "TMDX1/TripMetaDataExtensionsv1.xsd", "VPTMX1/ViaPointTransportationModeExtensionsv1.xsd",
      "CTX/CreationTimeExtensionv1.xsd", "VIDX1/VideoExtensionv1.xsd", "TMOX1/TrackMovieOffsetExtensionv1.xsd",
  };
  for (auto _ : state) {
    xml::Lib_t lease;
    // The reader uses the pool without owning it: the pool goes after the reader.
    const std::unique_ptr<xercesc::XMLGrammarPool> pool(
        new xercesc::XMLGrammarPoolImpl(xercesc::XMLPlatformUtils::fgMemoryManager));
    const std::unique_ptr<xercesc::SAX2XMLReader> reader(
        xercesc::XMLReaderFactory::createXMLReader(xercesc::XMLPlatformUtils::fgMemoryManager, pool.get()));
    NoteErrors_t handler;
    reader->setContentHandler(&handler);
    reader->setErrorHandler(&handler);
    using xercesc::XMLUni;
    reader->setFeature(XMLUni::fgSAX2CoreNameSpaces, true);
    reader->setFeature(XMLUni::fgSAX2CoreValidation, true);
    reader->setFeature(XMLUni::fgXercesSchema, true);
    reader->setFeature(XMLUni::fgXercesSchemaFullChecking, true);
    reader->setFeature(XMLUni::fgXercesUseCachedGrammarInParse, true);
    reader->setFeature(XMLUni::fgXercesCacheGrammarFromParse, true);
    reader->setFeature(XMLUni::fgXercesLoadSchema, false);
    for (const char* schema : schemas) {
      const std::string path = std::string(TLX_SOURCE_DIR) + "/resources/schemas/" + schema;
      if (reader->loadGrammar(path.c_str(), xercesc::Grammar::SchemaGrammarType, true) == nullptr) {
        state.SkipWithError("a schema did not load");
      }
    }
    reader->parse(LogFile(Points(state)).c_str());
    if (handler.failed) state.SkipWithError("the log is not valid");
  }
  Counters(state, 0);
}
BENCHMARK(BM_ValidateSaxFloor)->Unit(benchmark::kMillisecond)->Arg(100000)->Arg(1000000)->Iterations(1);

void BM_ImportDatabase(benchmark::State& state) { Import(state, gpxex::ReadDatabaseFromDocument); }
BENCHMARK(BM_ImportDatabase)->Unit(benchmark::kMillisecond)->Arg(100000)->Arg(1000000)->Iterations(1);

// The same import without the quick scan of plain track points: every point validated by
// the parser and converted from its events (the import before the scan).
void BM_ImportDatabaseUnscanned(benchmark::State& state) { Import(state, gpxex::ReadDatabaseFromDocumentUnscanned); }
BENCHMARK(BM_ImportDatabaseUnscanned)->Unit(benchmark::kMillisecond)->Arg(100000)->Arg(1000000)->Iterations(1);

void BM_ImportWholeDocument(benchmark::State& state) { Import(state, gpxex::ReadDatabaseFromWholeDocument); }
BENCHMARK(BM_ImportWholeDocument)->Unit(benchmark::kMillisecond)->Arg(100000)->Iterations(1);

}  // namespace gpxex_readdocument
