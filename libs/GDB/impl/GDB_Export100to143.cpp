#include "GDB_Export100to143.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "BASE_Exception.h"
#include "BIN_Record.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "GDB_Database.h"
#include "GDB_GeocacheData.h"
#include "GDB_Map.h"
#include "GDB_OldTrack.h"
#include "GDB_RecordPieces.h"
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
// The waypoints' "W" records are encoded in pieces of this many waypoints, on the threads
// of the record pieces.
constexpr std::size_t gcWaypointsPerPiece = 256;
using WaypointSource_t = std::pair<WaypointId_t const*, Waypoint_t const*>;

// Every track of the database with its points loaded, in the database's order. Loaded
// here, on the saving thread and before any worker runs: a failed load throws with no
// thread to stop, and the workers only read.
std::vector<std::pair<TrackId_t const*, Track_t const*>> LoadedTracks(Database_t const& database) {
  std::vector<std::pair<TrackId_t const*, Track_t const*>> tracks;
  for (auto it = database.trk_begin(); it != database.trk_end(); ++it) {
    (*it).second.LazyLoadSegments();
    tracks.emplace_back(&(*it).first, &(*it).second);
  }
  return tracks;
}
}  // namespace gdb_export100to143

// The "T" records of one save, in the database's track order, each track converted to its
// old form just for its record, encoded ahead of the saving thread by the record pieces
// (one piece a track).
class OldTrackRecords_t {
 public:
  OldTrackRecords_t(Database_t const& database, doc::Info_t const& info, std::wstring const& folder);
  OldTrackRecords_t(OldTrackRecords_t const&) = delete;
  OldTrackRecords_t& operator=(OldTrackRecords_t const&) = delete;

  // Writes the next track's record; false when every track's is written. The error that
  // encoding this record threw (on whichever thread) is thrown here, as a plain walk
  // would have thrown it; the records before it are written.
  bool WriteNext(doc::Output_t& out) { return mPieces.WriteNext(out.Stream()); }

 private:
  std::vector<std::pair<TrackId_t const*, Track_t const*>> const mTracks;
  RecordPieces_t mPieces;
};

OldTrackRecords_t::OldTrackRecords_t(Database_t const& database, doc::Info_t const& info, std::wstring const& folder)
    : mTracks(gdb_export100to143::LoadedTracks(database)), mPieces(info, folder) {
  for (auto const& source : mTracks) {
    mPieces.Add([&source](RecordBuffer_t& buffer) {
      buffer.Append('T', [&source](doc::Output_t& body) {
        source.first->Write(body);
        Track100to143_t::Write(body, *source.second);
      });
    });
  }
}

Export100to143_t::Export100to143_t(Database_t const& database) : mDatabase(database) {}

doc::Info_t const& Export100to143_t::write(doc::Output_t& out) {
  using namespace gdb_export100to143;
  BASE_ASSERT(DataVersion(out) < gcFirstCurrentVersion);
  // The tracks are encoded while the tables are filled and written.
  OldTrackRecords_t tracks(mDatabase, out.Info(), out.Folder());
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
  WriteRecords(out, tracks);
  return out.Info();
}

void Export100to143_t::WriteDatabase(Database_t const& database, doc::Output_t& out) {
  using namespace gdb_export100to143;
  BASE_ASSERT(DataVersion(out) < gcFirstCurrentVersion);
  // Routes add their nodes to the waypoint table under names the table gives them: those
  // take the table.
  if (database.rte_begin() != database.rte_end()) {
    Export100to143_t(database).write(out);
    return;
  }
  // Without routes the table holds the database's waypoints in the database's order (both
  // order by the same upper-cased name, and the database never holds two that collide), so
  // the "W" records are encoded straight from the database, each waypoint converted to its
  // old form just for its record, while the track records are encoded too. The saving
  // thread walks the waypoints and hands them to the record pieces' workers in pieces as
  // it goes, writing the pieces finished by then; after the walk it writes the rest in
  // order. A piece that stopped on an error has its records before the error written,
  // then the error is the save's, as writing them one by one would have it.
  OldTrackRecords_t tracks(database, out.Info(), out.Folder());
  RecordPieces_t waypoints(out.Info(), out.Folder());
  auto const add = [&waypoints](std::vector<WaypointSource_t> sources) {
    waypoints.Add([sources = std::move(sources)](RecordBuffer_t& buffer) {
      for (WaypointSource_t const& source : sources) {
        buffer.Append('W', [&source](doc::Output_t& body) {
          WaypointId100to143_t(*source.first, *source.second).Write(body);
          Waypoint100to143_t(*source.second).Write(body);
        });
      }
    });
  };
  std::vector<WaypointSource_t> piece;
  for (auto it = database.wpt_begin(); it != database.wpt_end(); ++it) {
    Waypoint_t const& waypoint = (*it).second;
    // A geocache's logs still lying in their side file are loaded here, on the saving
    // thread (the one lazy fill a waypoint's conversion does), so that the threads that
    // encode only read the database.
    if (waypoint.GeocacheData().IsKnown()) waypoint.GeocacheData().Value().Logs();
    piece.emplace_back(&(*it).first, &waypoint);
    if (piece.size() == gcWaypointsPerPiece) {
      add(std::exchange(piece, {}));
      piece.reserve(gcWaypointsPerPiece);
      waypoints.WriteFinished(out.Stream());
    }
  }
  if (!piece.empty()) add(std::move(piece));
  waypoints.WriteAll(out.Stream());
  WriteOtherRecords(database, out, tracks);
}

doc::Info_t const& Export100to143_t::Write100to143(doc::Output_t& out) const {
  using namespace gdb_export100to143;
  BASE_ASSERT(DataVersion(out) < gcFirstCurrentVersion);
  OldTrackRecords_t tracks(mDatabase, out.Info(), out.Folder());
  WriteRecords(out, tracks);
  return out.Info();
}

void Export100to143_t::WriteRecords(doc::Output_t& out, OldTrackRecords_t& tracks) const {
  using namespace gdb_export100to143;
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
  WriteOtherRecords(mDatabase, out, tracks);
}

void Export100to143_t::WriteOtherRecords(Database_t const& database, doc::Output_t& out, OldTrackRecords_t& tracks) {
  using namespace gdb_export100to143;
  // Each track in its old form, written straight from its points.
  while (tracks.WriteNext(out)) {
  }
  if (Route0_t const* route0 = database.Route0())
    WriteRecord(out, '0', [&](doc::Output_t& body) { route0->Write(body); });
  for (Map_t const& map : database.Maps()) WriteRecord(out, 'L', [&](doc::Output_t& body) { map.Write(body); });
  // The database always holds one volume; a fresh one (no label, labelled from the maps)
  // says nothing that loading does not rebuild, and is not written, so that an empty
  // database gives no records but the end record.
  Volume_t const& volume = database.Volume();
  if (!volume.Label().empty() || !volume.IsAutoLabel())
    WriteRecord(out, 'V', [&](doc::Output_t& body) { volume.Write(body); });
  if (DataVersion(out) > gcLastVersionWithoutEnd)
    WriteRecord(out, 'X', [](doc::Output_t& body) { String_t(L"EndOfFile").Write(body); });
}

}  // namespace gdb
