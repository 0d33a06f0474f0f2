#include "FITEX_ReadFitFiles.h"

#include "GDB_Track.h"
#include "WIN_SystemInfo.h"

namespace fitex {

ReadFitFiles_t::ReadFitFiles_t() = default;
ReadFitFiles_t::~ReadFitFiles_t() = default;

// The FIT activity reader that builds tracks is not part of this build yet: until it is,
// a FIT log cannot be read, and saying so beats an empty track that looks like a log
// without points.
std::unique_ptr<gdb::Track_t> ReadFitFiles_t::ReadTrackFromRecordFitFile(const std::wstring& path) {
  win::Log(L"FIT activity logs cannot be read into tracks yet (no FIT track reader in this build): " + path);
  return nullptr;
}

}  // namespace fitex
