#include "KAV_GpxTrack.h"

#include "GDB_Database.h"
#include "GDB_Registry.h"
#include "GDB_Track.h"
#include "THR_Cancel.h"
#include "WIN_SystemInfo.h"
#include "impl/GPXEX_DocumentFactory.h"

namespace kav {

// The file is read into a database of its own that lives for the call; the caller gets a
// copy of its first track.
std::unique_ptr<gdb::Track_t> ReadGpxTrack(const std::wstring& path, const thr::CancelRequested_t& cancel) {
  try {
    const gdb::Registry_t& settings = gdb::Registry();
    gdb::Database_t database(settings.DatabaseName(), settings.DatabaseWaypointNameLength());
    gpxex::ReadDatabaseFromDocument11(path, cancel, database);
    if (cancel()) return nullptr;
    if (database.trk_begin() == database.trk_end()) return nullptr;
    return std::make_unique<gdb::Track_t>((*database.trk_begin()).second);
  } catch (...) {
    // Any failure of the file (not GPX 1.1, invalid, unreadable) means no log.
    win::Log(L"The GPS log could not be read: " + path);
  }
  return nullptr;
}

}  // namespace kav
