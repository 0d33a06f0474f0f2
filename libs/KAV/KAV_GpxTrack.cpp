#include "KAV_GpxTrack.h"

#include "GDB_Track.h"
#include "WIN_SystemInfo.h"

namespace kav {

// The GPX reader of the geodata library is not part of this build yet: until it is, a
// GPX log cannot be read, and saying so beats an empty track that looks like a log
// without points.
std::unique_ptr<gdb::Track_t> ReadGpxTrack(const std::wstring& path, const thr::CancelRequested_t& cancel) {
  win::Log(L"GPX logs cannot be read yet (no GPX reader in this build): " + path);
  return nullptr;
}

}  // namespace kav
