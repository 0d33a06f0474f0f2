#include "GDB_Export100to143.h"

#include <string>

#include "BASE_Exception.h"
#include "DOC_Document.h"
#include "GDB_Database.h"
#include "GDB_Map.h"
#include "GDB_OldTrack.h"
#include "GDB_RecordWriter.h"
#include "GDB_Route0.h"
#include "GDB_String.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_Versioned.h"
#include "GDB_Volume.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"

namespace gdb {

namespace gdb_export100to143 {
constexpr unsigned short gcFirstCurrentVersion = 144;
// Above this data version the file ends with the end record.
constexpr unsigned short gcLastVersionWithoutEnd = 128;
}  // namespace gdb_export100to143

Export100to143_t::Export100to143_t(Database_t const& database) : mDatabase(database) {}

doc::Info_t const& Export100to143_t::write(doc::Output_t& out) {
  mWaypoints.clear();
  mRoutes.clear();
  for (auto it = mDatabase.wpt_begin(); it != mDatabase.wpt_end(); ++it) {
    WaypointId_t const& key = (*it).first;
    Waypoint_t const& waypoint = (*it).second;
    WaypointId100to143_t oldKey(key, waypoint);
    if (mWaypoints.find(oldKey) != mWaypoints.end()) continue;
    mWaypoints.insert({oldKey, Waypoint100to143_t(waypoint)});
  }
  for (auto it = mDatabase.rte_begin(); it != mDatabase.rte_end(); ++it) {
    Route100to143_t route((*it).second, mWaypoints);
    mRoutes.insert({(*it).first, std::move(route)});
  }
  return Write100to143(out);
}

doc::Info_t const& Export100to143_t::Write100to143(doc::Output_t& out) const {
  using namespace gdb_export100to143;
  BASE_ASSERT(DataVersion(out) < gcFirstCurrentVersion);
  for (auto const& entry : mWaypoints) {
    WriteRecord(out, 'W', [&](doc::Output_t& body) {
      entry.first.Write(body);
      entry.second.Write(body);
    });
  }
  for (auto const& entry : mRoutes) {
    WriteRecord(out, 'R', [&](doc::Output_t& body) {
      entry.first.Write(body);
      entry.second.Write(body);
    });
  }
  for (auto it = mDatabase.trk_begin(); it != mDatabase.trk_end(); ++it) {
    // Each track in its old form, written straight from its points.
    WriteRecord(out, 'T', [&](doc::Output_t& body) {
      (*it).first.Write(body);
      Track100to143_t::Write(body, (*it).second);
    });
  }
  if (Route0_t const* route0 = mDatabase.Route0())
    WriteRecord(out, '0', [&](doc::Output_t& body) { route0->Write(body); });
  for (Map_t const& map : mDatabase.Maps()) WriteRecord(out, 'L', [&](doc::Output_t& body) { map.Write(body); });
  // The database always holds one volume; a fresh one (no label, labelled from the maps)
  // says nothing that loading does not rebuild, and is not written, so that an empty
  // database gives no records but the end record.
  Volume_t const& volume = mDatabase.Volume();
  if (!volume.Label().empty() || !volume.IsAutoLabel())
    WriteRecord(out, 'V', [&](doc::Output_t& body) { volume.Write(body); });
  if (DataVersion(out) > gcLastVersionWithoutEnd)
    WriteRecord(out, 'X', [](doc::Output_t& body) { String_t(L"EndOfFile").Write(body); });
  return out.Info();
}

}  // namespace gdb
