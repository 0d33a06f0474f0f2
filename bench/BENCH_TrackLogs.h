// What the project benchmarks share: a log reader that hands out tracks kept in memory by
// path and reads every other log with the libraries' GPX and FIT readers.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "FITEX_ReadFitFiles.h"
#include "GDB_Track.h"
#include "KAV_TrackUtilities.h"
#include "PROJECT_TrackLogReader.h"
#include "THR_Cancel.h"

namespace bench_track_logs {

class Reader_t : public app::TrackLogReaderIntf_t {
 public:
  std::map<std::wstring, std::shared_ptr<const gdb::Track_t>> logs;
  std::unique_ptr<gdb::Track_t> ReadGpxTrack(const std::wstring& path) override {
    if (auto it = logs.find(path); it != logs.end()) return std::make_unique<gdb::Track_t>(*it->second);
    return kav::ReadGpxTrack(path, thr::CancelRequestedFunctor_t());
  }
  std::unique_ptr<gdb::Track_t> ReadFitTrack(const std::wstring& path) override {
    if (auto it = logs.find(path); it != logs.end()) return std::make_unique<gdb::Track_t>(*it->second);
    fitex::ReadFitFiles_t reader;
    return reader.ReadTrackFromRecordFitFile(path);
  }
};

}  // namespace bench_track_logs
