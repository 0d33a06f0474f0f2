// The traffic and type files of a map image. TrafficBuilder_t trims each selected family's
// traffic file to the selected maps into the private temporary folder and deletes what it
// wrote when it goes; TypeBuilder_t lists each selected family's installed type file, which
// goes onto the image unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MIC_TempFiles.h"

namespace gdb {
class Database_t;
}
namespace thr {
class CancelRequested_t;
class Progress_t;
}  // namespace thr

namespace mic {

class TrafficBuilder_t {
 public:
  TrafficBuilder_t(thr::Progress_t& progress, thr::CancelRequested_t const& cancel, gdb::Database_t const& selection);
  TrafficBuilder_t(TrafficBuilder_t const&) = delete;
  TrafficBuilder_t& operator=(TrafficBuilder_t const&) = delete;

  // The trimmer's progress: passes a changed percent on, then throws glo::Terminate_t on a
  // cancel request. data points to the builder's (progress, cancel) pair.
  static bool TrimProgressCallback(uint8_t percent, void* data);

  // The trimmed files, in ascending family id.
  std::vector<std::wstring> const& Files() const { return mFiles.files; }

 private:
  void Build(thr::Progress_t& progress, thr::CancelRequested_t const& cancel, gdb::Database_t const& selection);

  OwnedFiles_t mFiles;
};

class TypeBuilder_t {
 public:
  TypeBuilder_t(thr::CancelRequested_t const& cancel, gdb::Database_t const& selection);
  // The installed type files, in ascending family id.
  std::vector<std::wstring> const& Files() const { return mFiles; }

 private:
  std::vector<std::wstring> mFiles;
};

// The (progress, cancel) pair a builder hands to a trimmer's callback.
struct CallbackData_t {
  thr::Progress_t* progress;
  thr::CancelRequested_t const* cancel;
};

// What the builders' trimmer callbacks do with the pair: a value that differs from the last
// one reported is passed on (and becomes the last), then a cancel request throws
// glo::Terminate_t. Null data is a broken precondition. Never false.
bool PassProgress(void* data, uint8_t value, uint8_t& last);

}  // namespace mic
