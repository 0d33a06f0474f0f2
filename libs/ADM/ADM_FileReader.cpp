/*
 * Loads one ADM file into a gdb::Database_t. Read takes the header, version, footer and checksum
 * in that order and changes the database only after all have passed; then the header's list type
 * picks one of the list methods. Each of these seeks to its list, checks the record count against
 * the file, and builds the records one after another from the file's moving position, so none may
 * be skipped or read out of turn.
 */
#include "ADM_FileReader.h"

#include "ADM_Exception.h"
#include "ADM_FileLayout.h"
#include "ADM_Route.h"
#include "ADM_Track.h"
#include "ADM_Waypoint.h"
#include "BASE_Exception.h"
#include "FIL_FileIntf.h"
#include "GDB_Database.h"
#include "GDB_Path.h"
#include "GDB_Route.h"
#include "GDB_RouteId.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GEO_Line.h"
#include "JNL_UndoJournal.h"
#include "THR_Progress.h"

namespace adm {

namespace adm_file_reader {
constexpr const char* gcSource = "libs/ADM/impl/ADM_FileReaderImpl";
// The activity profile of routes whose legs are not calculated.
constexpr int gcUncalculatedProfile = 6;

// The header and element tables of a route or track list, the file at its first record and
// the record count told to the progress.
struct TwoTables_t {
  DescriptorTable_t header;
  DescriptorTable_t elements;
};

TwoTables_t OpenList(fil::FileIntf_t& file, TwoTableListHeaderRecord_t const& list, thr::Progress_t& progress) {
  // Reading the tables moves the file, so the seek to the first record must come after both.
  TwoTables_t tables{DescriptorTable_t(file, static_cast<int32_t>(list.HeaderTableOffset), list.HeaderDescriptorCount),
                     DescriptorTable_t(file, static_cast<int32_t>(list.ElementTableOffset), list.ElementDescriptorCount)};
  progress.Total(list.RecordCount);
  CheckInside(file, static_cast<int32_t>(list.FirstRecordOffset), 0);
  file.AbsoluteSeek(list.FirstRecordOffset);
  // Counts only the header part of each record, since the number of elements is not known before
  // the record is read; the check is a lower bound.
  CheckRecordsFit(file, list.RecordCount, tables.header.GetDataSize());
  return tables;
}
}  // namespace adm_file_reader

class FileReaderImpl_t {
 public:
  explicit FileReaderImpl_t(gdb::Database_t& database) : mDatabase(database) {}

  void Read(fil::FileIntf_t& file, thr::Progress_t& progress);
  void ReadWaypointList(fil::FileIntf_t& file, int listOffset, thr::Progress_t& progress);
  void ReadRouteList(fil::FileIntf_t& file, int listOffset, thr::Progress_t& progress);
  void ReadTrackList(fil::FileIntf_t& file, int listOffset, thr::Progress_t& progress);
  void SaveRouteWaypoint(gdb::WaypointId_t& key, gdb::Waypoint_t const& waypoint);

 private:
  gdb::Database_t& mDatabase;
};

void FileReaderImpl_t::Read(fil::FileIntf_t& file, thr::Progress_t& progress) {
  using adm_file_reader::gcSource;
  const FileHeaderRecord_t header(file);
  // Checked before the footer, so that a file of a newer version is reported as VersionMismatch_t
  // even if its later parts are laid out differently.
  if (header.Version >= gcFirstUnreadVersion) throw VersionMismatch_t(gcSource, 62);
  const FileFooterRecord_t footer(file, static_cast<int32_t>(header.FooterOffset));
  // The sum covers every byte before the footer, the file header included. It leaves the file at
  // the footer, and the list readers then seek for themselves.
  if (ByteSum(file, header.FooterOffset) != footer.Checksum) throw InvalidFileFormat_t(gcSource, 92);

  // One guard per file, so that a failure takes back this file alone.
  journal::UndoJournal_t journal(mDatabase);
  try {
    const int listOffset = static_cast<int32_t>(header.ListOffset);
    switch (header.ListType) {
      case eUserWaypoints:
      case eProximityWaypoints: ReadWaypointList(file, listOffset, progress); break;
      case eRoutes: ReadRouteList(file, listOffset, progress); break;
      case eTracks: ReadTrackList(file, listOffset, progress); break;
      // An unknown list type adds nothing and raises no error.
      default: break;
    }
  } catch (...) {
    journal.rollback();
    mDatabase.transaction_complete();
    throw;
  }
  mDatabase.transaction_complete();
}

void FileReaderImpl_t::ReadWaypointList(fil::FileIntf_t& file, int listOffset, thr::Progress_t& progress) {
  const WptListHeaderRecord_t header(file, listOffset);
  const DescriptorTable_t table(file, static_cast<int32_t>(header.TableOffset), header.DescriptorCount);
  progress.Total(header.RecordCount);
  CheckInside(file, static_cast<int32_t>(header.FirstRecordOffset), 0);
  file.AbsoluteSeek(header.FirstRecordOffset);
  CheckRecordsFit(file, header.RecordCount, table.GetDataSize());
  for (uint32_t i = 0; i < header.RecordCount; ++i) {
    const auto [key, waypoint] = Waypoint_t(file, table).ProduceGdbWaypoint();
    // A key already in the database keeps its stored waypoint, while a route's differing waypoint
    // is stored as well, by SaveRouteWaypoint.
    if (mDatabase.wpt_find(key) == mDatabase.wpt_end()) mDatabase.wpt_insert(key, waypoint);
    progress.Increment(1);
  }
}

void FileReaderImpl_t::ReadRouteList(fil::FileIntf_t& file, int listOffset, thr::Progress_t& progress) {
  const RteListHeaderRecord_t header(file, listOffset);
  const adm_file_reader::TwoTables_t tables = adm_file_reader::OpenList(file, header, progress);
  for (uint32_t i = 0; i < header.RecordCount; ++i) {
    const Route_t record(file, tables.header, tables.elements);
    if (!record.Waypoints().empty()) {
      gdb::RouteId_t key = record.ProduceGdbRouteId();
      gdb::Route_t route;
      route.ProfileId(adm_file_reader::gcUncalculatedProfile);
      // Null for the first point, which therefore gets an empty leg: points A, B, C are pushed
      // with an empty leg, A to B, and B to C.
      const gdb::WaypointId_t* previous = nullptr;
      gdb::WaypointId_t previousKey;
      for (Waypoint_t const& point : record.Waypoints()) {
        auto [wptKey, waypoint] = point.ProduceGdbWaypoint();
        // May change wptKey, so the key goes into the route and into previousKey only after this
        // call.
        SaveRouteWaypoint(wptKey, waypoint);
        gdb::Path_t leg;
        if (previous) {
          gdb::wpt_iterator from = mDatabase.wpt_find(*previous);
          if (from == mDatabase.wpt_end()) base::except::Assert_t(adm_file_reader::gcSource, 222);
          leg.Polyline(geo::Line_t(from->second.Position(), waypoint.Position()).GreatCircle());
        }
        route.push_back(gdb::RouteWaypoint_t(wptKey, gdb::Path_t()), leg, true);
        previousKey = wptKey;
        previous = &previousKey;
      }
      if (!route.empty()) {
        if (mDatabase.rte_find(key) != mDatabase.rte_end()) mDatabase.rte_unique_key(key);
        mDatabase.rte_insert(key, route);
      }
    }
    progress.Increment(1);
  }
}

void FileReaderImpl_t::SaveRouteWaypoint(gdb::WaypointId_t& key, gdb::Waypoint_t const& waypoint) {
  gdb::wpt_iterator stored = mDatabase.wpt_find(key);
  if (stored == mDatabase.wpt_end()) {
    mDatabase.wpt_insert(key, waypoint);
    return;
  }
  // An equal waypoint is shared by the route instead of being stored twice.
  if (stored->second.Equals(waypoint)) return;
  const int storedType = stored->first.Type().Type();
  if (key.Type().IsUser() && storedType >= 8 && storedType <= 12) {
    // The map waypoint makes room for the user's waypoint of the same name.
    gdb::WaypointId_t moved = stored->first;
    // The stored waypoint moves to a free key first, which releases the old one for the insert;
    // the caller's key stays unchanged.
    mDatabase.wpt_unique_key(moved);
    mDatabase.wpt_change_key(stored->first, moved);
    mDatabase.wpt_insert(key, waypoint);
    return;
  }
  // In the remaining clashes the new waypoint takes a fresh key, which the caller sees through the
  // reference.
  mDatabase.wpt_unique_key(key);
  mDatabase.wpt_insert(key, waypoint);
}

void FileReaderImpl_t::ReadTrackList(fil::FileIntf_t& file, int listOffset, thr::Progress_t& progress) {
  const TrkListHeaderRecord_t header(file, listOffset);
  const adm_file_reader::TwoTables_t tables = adm_file_reader::OpenList(file, header, progress);
  for (uint32_t i = 0; i < header.RecordCount; ++i) {
    const Track_t record(file, tables.header, tables.elements);
    if (!record.Points().empty()) {
      // One record may give several tracks. If two share a key, the first is already in the
      // database when the second is looked up, so the second gets a new one.
      for (auto& [key, track] : record.ProduceGdbTracks()) {
        if (track.empty()) continue;
        gdb::TrackId_t unique = key;
        if (mDatabase.trk_find(unique) != mDatabase.trk_end()) mDatabase.trk_unique_key(unique);
        mDatabase.trk_insert(unique, std::move(track));
      }
    }
    progress.Increment(1);
  }
}

FileReader_t::FileReader_t(gdb::Database_t& database) : mImpl(std::make_unique<FileReaderImpl_t>(database)) {}

// Defaulted here, where FileReaderImpl_t is complete, because unique_ptr needs the full type to
// delete it.
FileReader_t::~FileReader_t() = default;

void FileReader_t::Read(fil::FileIntf_t& file, thr::Progress_t& progress) { mImpl->Read(file, progress); }

}  // namespace adm
