// How the clip records read their GPS logs into tracks: GPX logs through the camera
// library's GPX reader, FIT logs through the FIT activity reader. The readers can be
// replaced as a whole (a test reads tracks it builds in code).
#pragma once

#include <memory>
#include <string>

namespace gdb {
class Track_t;
}

namespace app {

class TrackLogReaderIntf_t {
 public:
  virtual ~TrackLogReaderIntf_t();
  // A new track of the log at the path; null when nothing could be read.
  virtual std::unique_ptr<gdb::Track_t> ReadGpxTrack(const std::wstring& path) = 0;
  virtual std::unique_ptr<gdb::Track_t> ReadFitTrack(const std::wstring& path) = 0;
};

// The installed readers; the readers of the libraries when none is installed.
TrackLogReaderIntf_t& TrackLogReader();
// Installs readers (nullptr puts the libraries' back). Done at start-up or in a test,
// never while another thread may be reading.
void SetTrackLogReader(std::unique_ptr<TrackLogReaderIntf_t> reader);

}  // namespace app
