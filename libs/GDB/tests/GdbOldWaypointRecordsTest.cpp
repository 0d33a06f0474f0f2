// The waypoint records of the older record-file layout as a database without routes
// writes them: encoded in pieces on several threads, written in the table's order, byte
// for byte what converting and writing each waypoint in turn gives (and what the exporter
// that keeps its tables writes); an error while encoding a waypoint stops the save at
// that waypoint's record, with every record before it written.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "BIN_Record.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "GDB_Database.h"
#include "GDB_DocInfo.h"
#include "GDB_Export100to143.h"
#include "GDB_OldTrack.h"
#include "GDB_OldWaypoint.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GdbManyWaypoints.h"
#include "GdbOldRecordSamples.h"
#include "GdbSamplePoints.h"

namespace gdb::oldwaypointrecordstest {

using Bytes = std::vector<unsigned char>;

// Enough waypoints for the table to be filled and written in several pieces.
constexpr int kWaypoints = 3000;

using gdb_many_waypoints::Key;
using gdb_many_waypoints::Sample;

void Fill(Database_t& db, int bad) {
  for (int n = 0; n < kWaypoints; ++n) {
    Waypoint_t waypoint = Sample(n);
    // A creation time beyond the stored 32 bits fails this waypoint's record.
    if (n == bad) waypoint.CreationTime(glo::Time_t(static_cast<long>(1) << 40));
    db.wpt_insert(Key(n), waypoint);
  }
  Track_t track;
  for (int i = 0; i < 150; ++i) track.push_back(gdb_sample_points::Point(i));
  db.trk_insert(TrackId_t(Name_t(L"Track"), TrackType_t::Type_t(0)), track);
}

// The "W" records that converting and writing the database's waypoints one after the
// other (the database holds them in the table's order) gives, up to `last` of them.
Bytes Expected(Database_t const& db, unsigned short dataVersion, std::size_t last) {
  return gdb_old_samples::RecordsInTurn(dataVersion, 'W', db.wpt_begin(), db.wpt_end(), last,
                                        [](auto const& item, doc::Output_t& body) {
                                          WaypointId100to143_t(item.first, item.second).Write(body);
                                          Waypoint100to143_t(item.second).Write(body);
                                        });
}

using gdb_old_samples::Body;
using gdbtest::Info;

TEST(GdbOldWaypointRecords, ManyWaypointsComeOutInTableOrderByteForByte) {
  Database_t db(Name_t(L"Waypoints"), 10);
  Fill(db, -1);
  for (unsigned short version : {100, 109, 143}) {
    SCOPED_TRACE(version);
    Bytes const expected = Expected(db, version, kWaypoints);
    // The exporter that keeps its tables writes the same file.
    Export100to143_t exporter(db);
    bin::stringstream tabled;
    doc::Output_t tabledOut(tabled, Info(version), L"");
    exporter.write(tabledOut);
    ASSERT_EQ(exporter.Waypoints().size(), static_cast<std::size_t>(kWaypoints));
    // Written several times to meet different interleavings of the pieces; the track's
    // record follows the waypoints'.
    for (int round = 0; round < 3; ++round) {
      Bytes const body = Body(db, version);
      ASSERT_GT(body.size(), expected.size());
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), body.begin())) << "round " << round;
      EXPECT_EQ(body[expected.size() + 4], 'T');
      EXPECT_EQ(body, tabled.Buffer());
    }
  }
}

TEST(GdbOldWaypointRecords, AnErrorInAWaypointStopsTheWriteAtItsRecord) {
  // The failing waypoint's place in the table: the first, one inside a later piece, the
  // last; whichever thread encodes it, only the records before it are written.
  for (int place : {0, 1700, kWaypoints - 1}) {
    SCOPED_TRACE(place);
    Database_t probe(Name_t(L"Waypoints"), 10);
    Fill(probe, -1);
    auto it = probe.wpt_begin();
    for (int i = 0; i < place; ++i) ++it;
    WaypointId_t const key = (*it).first;
    int bad = 0;
    while (!(Key(bad).Name() == key.Name())) ++bad;
    Database_t db(Name_t(L"Waypoints"), 10);
    Fill(db, bad);
    bin::stringstream stream;
    doc::Output_t out(stream, Info(109), L"");
    EXPECT_THROW(db.write(out), base::except::OutOfRange_t);
    EXPECT_EQ(stream.Buffer(), Expected(db, 109, static_cast<std::size_t>(place)));
  }
}

TEST(GdbOldWaypointRecords, EveryFieldAtEveryVersionAsTheTabledExporterWritesIt) {
  // Waypoints with every field (contacts, categories, thumbnail, geocache details with
  // logs and travel bugs, ...), tracks, maps, volume and route 0, but no route: written
  // straight from the database, the same bytes as through the exporter's tables.
  Database_t db(Name_t(L"Waypoint"), 10);
  gdb_old_samples::FillMatrix(db);
  db.rte_erase(RouteId_t(Name_t(L"Loop"), false));
  db.transaction_complete();
  ASSERT_TRUE(db.rte_begin() == db.rte_end());
  for (unsigned short version = 100; version <= 143; ++version) {
    SCOPED_TRACE(version);
    Export100to143_t exporter(db);
    bin::stringstream tabled;
    doc::Output_t out(tabled, Info(version), L"");
    exporter.write(out);
    EXPECT_EQ(Body(db, version), tabled.Buffer());
  }
}

}  // namespace gdb::oldwaypointrecordstest
