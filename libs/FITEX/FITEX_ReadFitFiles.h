// The FIT activity reader that turns a FIT file into a track with its laps.
#pragma once

#include <memory>
#include <string>

namespace gdb {
class Track_t;
}

namespace fitex {

class ReadFitFiles_t {
 public:
  ReadFitFiles_t();
  ~ReadFitFiles_t();
  ReadFitFiles_t(const ReadFitFiles_t&) = delete;
  ReadFitFiles_t& operator=(const ReadFitFiles_t&) = delete;

  // A new track of the record messages of the activity file, the laps attached; null when
  // the file fails the integrity check, has no points or cannot be decoded (logged).
  std::unique_ptr<gdb::Track_t> ReadTrackFromRecordFitFile(const std::wstring& path);
};

}  // namespace fitex
