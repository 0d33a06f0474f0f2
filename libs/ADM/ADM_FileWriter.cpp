/*
 * Turns the waypoints, routes or tracks of a database into one complete file: file header, list
 * header, descriptor tables, records, footer. The records of a list are first gathered in memory,
 * because the text widths in the tables depend on all of them and the tables stand ahead of the
 * records. The file header is written twice, first with footer offset 0 and at the end with the
 * real offset. The current position of the file carries the state from step to step, so each
 * helper must leave it where the next one starts. FileWriter_t only forwards to FileWriterImpl_t.
 */
#include "ADM_FileWriter.h"

#include <vector>

#include "ADM_FileLayout.h"
#include "ADM_Route.h"
#include "ADM_Track.h"
#include "ADM_Waypoint.h"
#include "BASE_Exception.h"
#include "FIL_FileIntf.h"
#include "GDB_Database.h"
#include "GDB_Route.h"
#include "GDB_RouteId.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "THR_Progress.h"

namespace adm {

namespace adm_file_writer {

constexpr const char* gcSource = "libs/ADM/impl/ADM_FileWriterImpl";

// Throws when the condition holds, so callers pass the failing case. The checks stand ahead of the
// narrowing casts that they guard; the line number only labels the exception.
void Refuse(bool condition, uint16_t line) {
  if (condition) throw base::except::OutOfRange_t(gcSource, line, L"the file grows beyond its fields");
}

// The source lines of the checks of a route or track list.
struct ListLines_t {
  uint16_t start, count, total, end;
};

}  // namespace adm_file_writer

class FileWriterImpl_t {
 public:
  explicit FileWriterImpl_t(gdb::Database_t const& database) : mDatabase(database) {}

  void WriteUserWaypoints(fil::FileIntf_t& file, thr::Progress_t& progress);
  void WriteProxWaypoints(fil::FileIntf_t& file, thr::Progress_t& progress);
  void WriteRoutes(fil::FileIntf_t& file, thr::Progress_t& progress);
  void WriteTracks(fil::FileIntf_t& file, thr::Progress_t& progress);
  void WriteFileHeader(fil::FileIntf_t& file, uint64_t footerOffset, uint8_t listType);
  void WriteWaypointList(fil::FileIntf_t& file, DescriptorTable_t& table, std::vector<Waypoint_t> const& waypoints,
                         thr::Progress_t& progress);
  void WriteFileFooter(fil::FileIntf_t& file);

 private:
  void WriteWaypoints(fil::FileIntf_t& file, thr::Progress_t& progress, bool proximity);
  // A route or track list: records made first (widening both tables), then written.
  template <class Record_t, class Header_t>
  void WriteTwoTableList(fil::FileIntf_t& file, DescriptorTable_t& headerTable, DescriptorTable_t& elementTable,
                         std::vector<Record_t> const& records, thr::Progress_t& progress,
                         adm_file_writer::ListLines_t const& lines);
  // The footer at the current position and the header that points at it.
  void Finish(fil::FileIntf_t& file, uint8_t listType);

  gdb::Database_t const& mDatabase;
};

// Seeks to offset 0 itself and leaves the position just behind the header, which is where the list
// begins after the first call.
void FileWriterImpl_t::WriteFileHeader(fil::FileIntf_t& file, uint64_t footerOffset, uint8_t listType) {
  file.AbsoluteSeek(0);
  // The field has 32 bits: offset 4294967295 still fits, 4294967296 throws.
  adm_file_writer::Refuse(footerOffset >= (uint64_t(1) << 32), 250);
  FileHeaderRecord_t header;
  header.FooterOffset = static_cast<uint32_t>(footerOffset);
  header.ListType = listType;
  header.Write(file);
}

// Has to come last, with the position at the end of the list and the final file header already in
// place. A later change to the summed bytes would no longer match the checksum.
void FileWriterImpl_t::WriteFileFooter(fil::FileIntf_t& file) {
  const uint64_t end = file.CurrentPosition();
  FileFooterRecord_t footer;
  footer.Checksum = ByteSum(file, end);
  // Reading the bytes back for the sum moves the position, and the footer belongs at the old end.
  file.AbsoluteSeek(end);
  footer.Write(file);
}

// The header is completed before the footer is written, so that the checksum is taken over the
// real footer offset and not over the provisional 0. If the list ends at 5000, the header receives
// 5000, the position returns to 5000 and the footer goes there.
void FileWriterImpl_t::Finish(fil::FileIntf_t& file, uint8_t listType) {
  const uint64_t footerOffset = file.CurrentPosition();
  WriteFileHeader(file, footerOffset, listType);
  file.AbsoluteSeek(footerOffset);
  WriteFileFooter(file);
}

void FileWriterImpl_t::WriteWaypointList(fil::FileIntf_t& file, DescriptorTable_t& table,
                                         std::vector<Waypoint_t> const& waypoints, thr::Progress_t& progress) {
  // The texts of all waypoints are measured before anything of the list is written, since the same
  // table is stored ahead of the records and then sets the width of each text in them.
  for (Waypoint_t const& waypoint : waypoints) waypoint.UpdateDTableStringSizes(table);
  const uint64_t start = file.CurrentPosition();
  // The list header takes the start as an int, so 2147483647 is the largest value that survives
  // the cast.
  adm_file_writer::Refuse(start >= (uint64_t(1) << 31), 313);
  adm_file_writer::Refuse(waypoints.size() >= (uint64_t(1) << 31), 315);
  const WptListHeaderRecord_t header(static_cast<int>(start), table, static_cast<uint32_t>(waypoints.size()));
  header.Write(file);
  table.Write(file);
  // An empty list sets a total of 0 and still gets its list header and table.
  progress.Total(static_cast<unsigned int>(waypoints.size()));
  for (Waypoint_t const& waypoint : waypoints) {
    waypoint.Write(file, table);
    progress.Increment(1);
  }
}

// Both waypoint lists take this path; they differ in list type, descriptor table and choice of
// waypoints.
void FileWriterImpl_t::WriteWaypoints(fil::FileIntf_t& file, thr::Progress_t& progress, bool proximity) {
  const uint8_t listType = proximity ? eProximityWaypoints : eUserWaypoints;
  // The offset 0 stands until Finish replaces it, so it remains in the file if anything in between
  // throws.
  WriteFileHeader(file, 0, listType);
  DescriptorTable_t table = GetDescriptorTable(proximity ? theProximityWaypointTable : theUserWaypointTable);
  std::vector<Waypoint_t> waypoints;
  for (gdb::wpt_iterator it = mDatabase.wpt_begin(); it != mDatabase.wpt_end(); ++it) {
    // The proximity list takes waypoints of any type with a known proximity distance, the user
    // list those of user type. A user waypoint with a proximity distance is therefore chosen for
    // both files.
    const bool chosen = proximity ? it->second.Proximity().IsKnown() : it->first.Type().IsUser();
    if (chosen) waypoints.emplace_back(it->first, it->second);
  }
  WriteWaypointList(file, table, waypoints, progress);
  Finish(file, listType);
}

void FileWriterImpl_t::WriteUserWaypoints(fil::FileIntf_t& file, thr::Progress_t& progress) {
  WriteWaypoints(file, progress, false);
}

void FileWriterImpl_t::WriteProxWaypoints(fil::FileIntf_t& file, thr::Progress_t& progress) {
  WriteWaypoints(file, progress, true);
}

// The length of the list is known only after its last record, so the list header is written twice.
// Both tables must already have their final widths on entry.
template <class Record_t, class Header_t>
void FileWriterImpl_t::WriteTwoTableList(fil::FileIntf_t& file, DescriptorTable_t& headerTable,
                                         DescriptorTable_t& elementTable, std::vector<Record_t> const& records,
                                         thr::Progress_t& progress, adm_file_writer::ListLines_t const& lines) {
  using adm_file_writer::Refuse;
  const uint64_t start = file.CurrentPosition();
  Refuse(start >= (uint64_t(1) << 31), lines.start);
  Refuse(records.size() >= (uint64_t(1) << 32), lines.count);
  const auto count = static_cast<uint32_t>(records.size());
  // The length 0 is provisional; this first write takes up the room so that tables and records
  // land at their final offsets.
  Header_t(static_cast<int>(start), 0, headerTable, elementTable, count).Write(file);
  headerTable.Write(file);
  elementTable.Write(file);
  Refuse(records.size() > 0xFFFFFFFFull, lines.total);
  progress.Total(count);
  // Records store absolute offsets derived from the position at which they are written, so they
  // must go straight to their final place.
  for (Record_t const& record : records) {
    record.Write(file, headerTable, elementTable);
    progress.Increment(1);
  }
  const uint64_t end = file.CurrentPosition();
  // If the end fits 32 bits, the length does too, since it is never larger than the end.
  Refuse(end > 0xFFFFFFFFull, lines.end);
  file.AbsoluteSeek(start);
  // Overwrites the provisional list header in place. With start 50 and end 1050 the length is
  // 1000, which counts the list header and both tables as well as the records.
  Header_t(static_cast<int>(start), static_cast<uint32_t>(end - start), headerTable, elementTable, count).Write(file);
  // Finish takes the current position as the footer offset, so it has to be behind the last record
  // again.
  file.AbsoluteSeek(end);
}

void FileWriterImpl_t::WriteRoutes(fil::FileIntf_t& file, thr::Progress_t& progress) {
  WriteFileHeader(file, 0, eRoutes);
  DescriptorTable_t headerTable = GetDescriptorTable(theRouteHeaderTable);
  DescriptorTable_t waypointTable = GetDescriptorTable(theRouteWaypointTable);
  std::vector<Route_t> routes;
  for (gdb::rte_iterator it = mDatabase.rte_begin(); it != mDatabase.rte_end(); ++it) {
    // Throws if a via's waypoint is not in the database; at that point only the provisional file
    // header has been written.
    routes.emplace_back(mDatabase, it->first, it->second);
    routes.back().UpdateDTableStringSizes(headerTable, waypointTable);
  }
  // The numbers fill ListLines_t in the order start, count, total, end.
  WriteTwoTableList<Route_t, RteListHeaderRecord_t>(file, headerTable, waypointTable, routes, progress,
                                                     {132, 137, 144, 159});
  Finish(file, eRoutes);
}

void FileWriterImpl_t::WriteTracks(fil::FileIntf_t& file, thr::Progress_t& progress) {
  WriteFileHeader(file, 0, eTracks);
  DescriptorTable_t headerTable = GetDescriptorTable(theTrackHeaderTable);
  DescriptorTable_t pointTable = GetDescriptorTable(theTrackPointTable);
  std::vector<Track_t> tracks;
  for (gdb::trk_iterator it = mDatabase.trk_begin(); it != mDatabase.trk_end(); ++it) {
    tracks.emplace_back(it->first, it->second);
    tracks.back().UpdateDTableStringSizes(headerTable, pointTable);
  }
  WriteTwoTableList<Track_t, TrkListHeaderRecord_t>(file, headerTable, pointTable, tracks, progress,
                                                     {200, 205, 212, 227});
  Finish(file, eTracks);
}

FileWriter_t::FileWriter_t(gdb::Database_t const& database) : mImpl(std::make_unique<FileWriterImpl_t>(database)) {}

// Defined here because the unique_ptr can delete the implementation only where FileWriterImpl_t is
// a complete type.
FileWriter_t::~FileWriter_t() = default;

void FileWriter_t::WriteUserWaypoints(fil::FileIntf_t& file, thr::Progress_t& progress) {
  mImpl->WriteUserWaypoints(file, progress);
}
void FileWriter_t::WriteProxWaypoints(fil::FileIntf_t& file, thr::Progress_t& progress) {
  mImpl->WriteProxWaypoints(file, progress);
}
void FileWriter_t::WriteRoutes(fil::FileIntf_t& file, thr::Progress_t& progress) { mImpl->WriteRoutes(file, progress); }
void FileWriter_t::WriteTracks(fil::FileIntf_t& file, thr::Progress_t& progress) { mImpl->WriteTracks(file, progress); }

}  // namespace adm
