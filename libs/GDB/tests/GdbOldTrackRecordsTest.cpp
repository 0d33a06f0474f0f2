// The track records of the older record-file layout as the exporter writes them: encoded
// ahead on worker threads and written in the tracks' order, byte for byte what writing
// each track's old form in turn gives, also for more tracks than are ever in flight at
// once; an error while encoding a track stops the save at that track's record.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "BIN_Record.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "GDB_Database.h"
#include "GDB_DocInfo.h"
#include "GDB_OldTrack.h"
#include "GDB_RecordFile.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_Trackpoint.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GdbOldRecordSamples.h"
#include "GdbSamplePoints.h"
#include "TLX_TestFolder.h"

namespace gdb::oldtrackrecordstest {

using Bytes = std::vector<unsigned char>;

TrackId_t Id(int n) { return TrackId_t(Name_t(L"Track " + std::to_wstring(1000 + n)), TrackType_t::Type_t(0)); }

// Track n: a point count that varies from track to track (none, one, across storage
// segments), a description and a colour of its own.
Track_t Sample(int n, int points) {
  Track_t track;
  for (int i = 0; i < points; ++i) {
    Trackpoint_t p = gdb_sample_points::Point(n * 7 + i);
    if (i % 3 == 0) p.Temperature.Value(18.0 + i % 4);
    track.push_back(p);
  }
  track.Description(L"Fahrt " + std::to_wstring(n) + L" \u00fcber den Pass");
  track.Color(Color_t(n % 16));
  return track;
}

int Points(int n) { return n % 9 == 0 ? 0 : (n * 37) % 260; }

// The body that writing each track's old form in database order gives (no waypoints).
Bytes Expected(Database_t const& db, unsigned short dataVersion, std::size_t tracks) {
  return gdb_old_samples::RecordsInTurn(dataVersion, 'T', db.trk_begin(), db.trk_end(), tracks,
                                        [](auto const& item, doc::Output_t& body) {
                                          item.first.Write(body);
                                          Track100to143_t(item.second).Write(body);
                                        });
}

using gdb_old_samples::Body;
using gdbtest::Info;

TEST(GdbOldTrackRecords, ManyTracksComeOutInOrderByteForByte) {
  // More tracks than the workers ever run ahead (the count and the byte bound), so the
  // window moves on many times; written several times to meet different interleavings.
  Database_t db(Name_t(L"Tracks"), 10);
  constexpr int kTracks = 90;
  for (int n = 0; n < kTracks; ++n) db.trk_insert(Id(n), Sample(n, Points(n)));
  for (unsigned short version : {109, 119, 143}) {
    SCOPED_TRACE(version);
    Bytes const expected = Expected(db, version, kTracks);
    // The file ends with the end record above 128; the tracks come first here.
    for (int round = 0; round < 5; ++round) {
      Bytes const body = Body(db, version);
      ASSERT_GE(body.size(), expected.size());
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), body.begin())) << "round " << round;
    }
  }
}

TEST(GdbOldTrackRecords, AnErrorInATrackStopsTheWriteAtItsRecord) {
  // A point time beyond the stored 32 bits fails that track's record on whichever thread
  // encodes it; the error is the write's, and only the records before it are written.
  for (int bad : {0, 1, 37, 89}) {
    SCOPED_TRACE(bad);
    Database_t db(Name_t(L"Tracks"), 10);
    for (int n = 0; n < 90; ++n) {
      Track_t track = Sample(n, 150);
      if (n == bad) {
        Trackpoint_t late = *(track.begin() + 120);
        late.Time.Value(glo::Time_t(static_cast<long>(1) << 40));
        track.update(track.begin() + 120, late);
      }
      db.trk_insert(Id(n), track);
    }
    bin::stringstream stream;
    doc::Output_t out(stream, Info(109), L"");
    EXPECT_THROW(db.write(out), base::except::OutOfRange_t);
    EXPECT_EQ(stream.Buffer(), Expected(db, 109, static_cast<std::size_t>(bad)));
  }
}

TEST(GdbOldTrackRecords, AFileOfManyMegabytesHoldsTheBytesOfTheWriteInMemory) {
  // Long enough for the disk write of what is written so far to be started several times
  // while the save goes on (from a worker, while the saving thread writes): the file
  // holds the header and exactly the body that writing into memory gives.
  Database_t db(Name_t(L"Tracks"), 10);
  for (int n = 0; n < 40; ++n) db.trk_insert(Id(n), Sample(n, 8000));
  for (int n = 0; n < 1500; ++n)
    db.wpt_insert(WaypointId_t(Name_t(L"Punkt " + std::to_wstring(n))), Waypoint_t(geo::Position_t(n * 1000, -n * 999)));
  bin::stringstream expected;
  {
    doc::Output_t out(DocInfo(), expected);
    db.write(out);
  }
  ASSERT_GT(expected.Buffer().size(), std::size_t{8} << 20);
  tlx::test::TempFolder_t folder("gdboldtracks");
  std::filesystem::path const file = folder.Path() / "gro\u00df.gdb";
  SaveRecordFile(db, base::string::FromUtf8(file.string()), DocInfo());
  Bytes const saved = folder.ReadFile("gro\u00df.gdb");
  EXPECT_TRUE(saved == expected.Buffer());
}

TEST(GdbOldTrackRecords, NoTracksAndEmptyTracks) {
  Database_t empty(Name_t(L"Tracks"), 10);
  EXPECT_EQ(Body(empty, 128), Bytes());
  Database_t db(Name_t(L"Tracks"), 10);
  db.trk_insert(Id(0), Track_t());
  db.trk_insert(Id(1), Track_t());
  EXPECT_EQ(Body(db, 128), Expected(db, 128, 2));
}

}  // namespace gdb::oldtrackrecordstest
