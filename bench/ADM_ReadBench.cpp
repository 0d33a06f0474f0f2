// Reading a 100,000-point ADM track file into a geodata database, beside the landed GPX
// import of the same tracks written as GPX 1.1.
//
// Input, made once per run: a database of two tracks of 50,000 points each (an ADM track
// record holds at most 65,535 points), with times, depths every third point and
// temperatures every fifth; written as "USERDATA.TRK" by adm::FileWriter_t and as GPX by
// gpxex::WriteDocument. BM_AdmRead reads the ADM file with adm::FileReader_t into a fresh
// database; BM_GpxImport reads the GPX file with gpxex::ReadDatabaseFromDocument11 into a
// fresh database. Goal: the ADM read at most 1.0x the GPX import.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "ADM_FileReader.h"
#include "ADM_FileWriter.h"
#include "BASE_Utf.h"
#include "BENCH_Sandbox.h"
#include "FIL_File.h"
#include "GDB_Database.h"
#include "GDB_Name.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_TrackType.h"
#include "GDB_Trackpoint.h"
#include "GLO_Time.h"
#include "THR_Cancel.h"
#include "THR_Progress.h"
#include "XML_Lib.h"
#include "impl/GPXEX_DocumentFactory.h"

namespace adm_readbench {

namespace fs = std::filesystem;

bench::Sandbox_t& Sandbox() {
  static bench::Sandbox_t sandbox("adm", 0, std::string(TLX_SOURCE_DIR) + "/resources");
  return sandbox;
}

std::wstring Wide(const fs::path& path) { return base::string::FromUtf8(path.string()); }

struct Files_t {
  fs::path adm;
  fs::path gpx;
};

const Files_t& Files() {
  static const Files_t files = [] {
    static const xml::Lib_t lease;
    Files_t f{Sandbox().root / "USERDATA.TRK", Sandbox().root / "tracks.gpx"};
    gdb::Database_t database(gdb::Name_t(L"Bench"), 20);
    for (int t = 0; t < 2; ++t) {
      gdb::Track_t track;
      for (int i = 0; i < 50000; ++i) {
        gdb::Trackpoint_t p;
        p.Position = geo::Position_t(500000000 + 1000 * i + t, -100000000 - 700 * i);
        p.Time = glo::GpsEpoch() + glo::TimeSpan_t(900000000 + 50000 * t + i);
        if (i % 3 == 0) p.Depth = 0.5 * (i % 40);
        if (i % 5 == 0) p.Temperature = 18.5;
        track.push_back(p, true);
      }
      database.trk_insert(gdb::TrackId_t(gdb::Name_t(t ? L"Evening" : L"Morning"), gdb::TrackType_t::Type_t(0)),
                          track);
    }
    database.transaction_complete();
    {
      fil::File_t file(Wide(f.adm), fil::FileIntf_t::eOpenForReadWriteCreate);
      thr::Progress_t progress;
      adm::FileWriter_t(database).WriteTracks(file, progress);
    }
    gpxex::WriteDocument(Wide(f.gpx), database, thr::CancelRequestedFunctor_t(), gpxex::eWriteBothExtensions,
                         false, false);
    return f;
  }();
  return files;
}

void Count(benchmark::State& state, const gdb::Database_t& database) {
  std::size_t points = 0;
  for (auto it = database.trk_begin(); it != database.trk_end(); ++it) points += gdb::Track_t::distance(it->second.begin(), it->second.end());
  if (points != 100000) state.SkipWithError("not all points read");
}

void BM_AdmRead(benchmark::State& state) {
  const Files_t& files = Files();
  for (auto _ : state) {
    gdb::Database_t database(gdb::Name_t(L"Bench"), 20);
    fil::File_t file(Wide(files.adm), fil::FileIntf_t::eOpenForRead);
    thr::Progress_t progress;
    adm::FileReader_t(database).Read(file, progress);
    state.PauseTiming();
    Count(state, database);
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(fs::file_size(files.adm));
}
BENCHMARK(BM_AdmRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_GpxImport(benchmark::State& state) {
  const Files_t& files = Files();
  for (auto _ : state) {
    gdb::Database_t database(gdb::Name_t(L"Bench"), 20);
    gpxex::ReadDatabaseFromDocument11(Wide(files.gpx), thr::CancelRequestedFunctor_t(), database);
    state.PauseTiming();
    Count(state, database);
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(fs::file_size(files.gpx));
}
BENCHMARK(BM_GpxImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace adm_readbench

BENCHMARK_MAIN();
