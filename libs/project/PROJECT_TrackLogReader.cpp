/*
 * Keeps one replaceable slot for a log reader and falls back to a built-in one that forwards to
 * the GPX and FIT libraries.
 */
#include "PROJECT_TrackLogReader.h"

#include "FITEX_ReadFitFiles.h"
#include "GDB_Track.h"
#include "KAV_TrackUtilities.h"
#include "THR_Cancel.h"

namespace project_track_log_reader {

class LibraryReaders_t : public app::TrackLogReaderIntf_t {
 public:
  std::unique_ptr<gdb::Track_t> ReadGpxTrack(const std::wstring& path) override {
    // The reader takes a cancel check; this one is never set, so a read runs to its end.
    const thr::CancelRequestedFunctor_t neverCancelled;
    return kav::ReadGpxTrack(path, neverCancelled);
  }
  std::unique_ptr<gdb::Track_t> ReadFitTrack(const std::wstring& path) override {
    fitex::ReadFitFiles_t reader;
    return reader.ReadTrackFromRecordFitFile(path);
  }
};

std::unique_ptr<app::TrackLogReaderIntf_t>& Installed() {
  static std::unique_ptr<app::TrackLogReaderIntf_t> reader;
  return reader;
}

}  // namespace project_track_log_reader

namespace app {

TrackLogReaderIntf_t::~TrackLogReaderIntf_t() = default;

// The slot is looked up on each call, so a reference kept from an installed reader dangles once
// SetTrackLogReader replaces it.
TrackLogReaderIntf_t& TrackLogReader() {
  static project_track_log_reader::LibraryReaders_t libraries;
  auto& installed = project_track_log_reader::Installed();
  return installed ? *installed : libraries;
}

void SetTrackLogReader(std::unique_ptr<TrackLogReaderIntf_t> reader) {
  project_track_log_reader::Installed() = std::move(reader);
}

}  // namespace app
