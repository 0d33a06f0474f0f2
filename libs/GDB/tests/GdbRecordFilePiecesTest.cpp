// The waypoint, route and track records of the current record-file layout: encoded in
// pieces on several threads and written in the database's order, byte for byte what
// writing each item in turn gives; tracks written on the workers keep their side files and
// the database's account of them right; an error while encoding an item stops the write at
// that item's record, and a save that fails so leaves the file it was to replace as it was.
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
#include "GDB_Path.h"
#include "GDB_RecordFile.h"
#include "GDB_Route.h"
#include "GDB_RouteId.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_TrackStream.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GdbFakeProfileManager.h"
#include "GdbManyWaypoints.h"
#include "GdbOldRecordSamples.h"
#include "GdbSamplePoints.h"
#include "TLX_TestFolder.h"

namespace gdb::recordfilepiecestest {

using Bytes = std::vector<unsigned char>;
constexpr unsigned short kVersion = gcCurrentDataVersion;

// Enough items for many pieces of each kind.
constexpr int kWaypoints = 3000;
constexpr int kRoutes = 700;

using gdb_many_waypoints::Key;
using gdb_many_waypoints::Sample;

RouteId_t RouteKey(int r) { return RouteId_t(Name_t(L"Route " + std::to_wstring((r * 389) % 1009))); }

// A time beyond the stored 32 bits fails the record of waypoint `badWaypoint` or of the
// route at `badRoute`.
void Fill(Database_t& db, int badWaypoint, int badRoute) {
  for (int n = 0; n < kWaypoints; ++n) {
    Waypoint_t waypoint = Sample(n);
    if (n == badWaypoint) waypoint.CreationTime(glo::Time_t(static_cast<long>(1) << 40));
    db.wpt_insert(Key(n), waypoint);
  }
  for (int r = 0; r < kRoutes; ++r) {
    Route_t route;
    for (int k = 0; k < 2; ++k) {
      WaypointId_t const key = Key((r * 7 + k * 13) % kWaypoints);
      geo::Position_t const at = (*db.wpt_find(key)).second.Position();
      route.push_back(RouteWaypoint_t(key, Path_t(at, at)), Path_t(at, at), true);
    }
    if (r == badRoute) route.DefaultStartTime(glo::Time_t(static_cast<long>(1) << 40));
    route.Description(L"Tour " + std::to_wstring(r) + L" \u00fcber Land");
    db.rte_insert_noAutoname(RouteKey(r), route);
  }
  Track_t track;
  for (int i = 0; i < 150; ++i) track.push_back(gdb_sample_points::Point(i));
  db.trk_insert(TrackId_t(Name_t(L"Track"), TrackType_t::Type_t(0)), track);
}

// The records that writing the database's first `waypoints` waypoints and then its first
// `routes` routes one after the other gives.
Bytes Expected(Database_t const& db, std::size_t waypoints, std::size_t routes) {
  auto const pair = [](auto const& item, doc::Output_t& body) {
    item.first.Write(body);
    item.second.Write(body);
  };
  Bytes bytes = gdb_old_samples::RecordsInTurn(kVersion, 'W', db.wpt_begin(), db.wpt_end(), waypoints, pair);
  Bytes const routeRecords = gdb_old_samples::RecordsInTurn(kVersion, 'R', db.rte_begin(), db.rte_end(), routes, pair);
  bytes.insert(bytes.end(), routeRecords.begin(), routeRecords.end());
  return bytes;
}

template <class Key>
bool Same(Key const& a, Key const& b) {
  return !(a < b) && !(b < a);
}

// The place of the item of `key` in the database's order.
template <class It, class Key>
int PlaceOf(It it, It end, Key const& key) {
  int place = 0;
  for (; it != end && !Same((*it).first, key); ++it) ++place;
  return place;
}

TEST(GdbRecordFilePieces, ManyWaypointsAndRoutesComeOutInOrderByteForByte) {
  Database_t db(Name_t(L"Pieces"), 10);
  Fill(db, -1, -1);
  Bytes const expected = Expected(db, kWaypoints, kRoutes);
  // Written several times to meet different interleavings of the pieces; the track's
  // record follows the routes'.
  Bytes first;
  for (int round = 0; round < 4; ++round) {
    Bytes const body = gdb_old_samples::Body(db, kVersion);
    ASSERT_GT(body.size(), expected.size() + 4);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), body.begin())) << "round " << round;
    EXPECT_EQ(body[expected.size() + 4], 'T');
    if (round == 0) first = body;
    EXPECT_EQ(body, first);
  }
}

TEST(GdbRecordFilePieces, AnErrorInAnItemStopsTheWriteAtItsRecord) {
  Database_t probe(Name_t(L"Pieces"), 10);
  Fill(probe, -1, -1);
  // The failing waypoint's or route's place: the first, one inside a later piece, the
  // last; whichever thread encodes it, only the records before it are written.
  for (int place : {0, 1700, kWaypoints - 1}) {
    SCOPED_TRACE(place);
    auto it = probe.wpt_begin();
    for (int i = 0; i < place; ++i) ++it;
    int bad = 0;
    while (!Same(Key(bad), (*it).first)) ++bad;
    Database_t db(Name_t(L"Pieces"), 10);
    Fill(db, bad, -1);
    ASSERT_EQ(PlaceOf(db.wpt_begin(), db.wpt_end(), Key(bad)), place);
    gdbtest::Writer_t writer(kVersion);
    EXPECT_THROW(db.write(writer.Out()), base::except::OutOfRange_t);
    EXPECT_EQ(writer.Data(), Expected(db, static_cast<std::size_t>(place), 0));
  }
  for (int place : {0, 450, kRoutes - 1}) {
    SCOPED_TRACE(place);
    auto it = probe.rte_begin();
    for (int i = 0; i < place; ++i) ++it;
    int bad = 0;
    while (!Same(RouteKey(bad), (*it).first)) ++bad;
    Database_t db(Name_t(L"Pieces"), 10);
    Fill(db, -1, bad);
    gdbtest::Writer_t writer(kVersion);
    EXPECT_THROW(db.write(writer.Out()), base::except::OutOfRange_t);
    EXPECT_EQ(writer.Data(), Expected(db, kWaypoints, static_cast<std::size_t>(place)));
  }
}

TEST(GdbRecordFilePieces, AFailedSaveLeavesTheFileItReplaces) {
  tlx::test::TempFolder_t folder("gdbpieces");
  std::wstring const path = base::string::FromUtf8((folder.Path() / "Daten \u00e4.gdb").string());
  Database_t good(Name_t(L"Pieces"), 10);
  Fill(good, -1, -1);
  SaveRecordFile(good, path, DatabaseInfo());
  auto const read = [&] { return folder.ReadFile("Daten \u00e4.gdb"); };
  Bytes const before = read();
  ASSERT_FALSE(before.empty());
  Database_t bad(Name_t(L"Pieces"), 10);
  Fill(bad, 2100, -1);
  EXPECT_THROW(SaveRecordFile(bad, path, DatabaseInfo()), base::except::OutOfRange_t);
  EXPECT_EQ(read(), before);
  // No temporary is left beside it.
  std::size_t files = 0;
  for (auto const& entry : std::filesystem::directory_iterator(folder.Path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u);
}

TEST(GdbRecordFilePieces, AFileOfManyMegabytesHoldsTheRecordsWrittenInTurn) {
  // Long enough for the disk write of what is written so far to be started several times
  // while the save goes on (from a worker, while the saving thread writes): after the
  // header the file holds exactly the records that writing each waypoint in turn gives,
  // and it loads back whole.
  constexpr int kMany = 12000;
  tlx::test::TempFolder_t folder("gdbpieces");
  std::filesystem::path const file = folder.Path() / "gro\u00df.gdb";
  Database_t db(Name_t(L"Pieces"), 10);
  for (int n = 0; n < kMany; ++n) {
    Waypoint_t waypoint = Sample(n);
    waypoint.StreetAddress(std::wstring(1000, static_cast<wchar_t>(L'a' + n % 26)) + L" \u00e4");
    db.wpt_insert(WaypointId_t(Name_t(L"Punkt " + std::to_wstring(n))), waypoint);
  }
  bin::stringstream expected;
  expected << DatabaseInfo();
  Bytes const records = Expected(db, kMany, 0);
  expected.write(records.data(), records.size());
  ASSERT_GT(expected.Buffer().size(), std::size_t{8} << 20);
  SaveRecordFile(db, base::string::FromUtf8(file.string()), DatabaseInfo());
  Bytes const saved = folder.ReadFile("gro\u00df.gdb");
  ASSERT_GT(saved.size(), expected.Buffer().size());
  EXPECT_TRUE(std::equal(expected.Buffer().begin(), expected.Buffer().end(), saved.begin()));
  Database_t loaded(Name_t(L"Loaded"), 10);
  LoadRecordFile(loaded, base::string::FromUtf8(file.string()));
  int count = 0;
  for (auto it = loaded.wpt_begin(); it != loaded.wpt_end(); ++it) ++count;
  EXPECT_EQ(count, kMany);
}

Track_t TrackSample(int n) {
  Track_t track;
  for (int i = 0; i < 20 + n % 7; ++i) track.push_back(gdb_sample_points::Point(n * 3 + i));
  track.Description(L"Fahrt " + std::to_wstring(n));
  return track;
}

TEST(GdbRecordFilePieces, TracksWrittenOnTheWorkersKeepTheirSideFiles) {
  // Reading routes asks the activity profiles.
  gdbtest::FakeProfileManager_t profiles;
  gdbtest::FakeProfileManager_t::Installed_t installed{profiles};
  constexpr int kTracks = 300;
  tlx::test::TempFolder_t folder("gdbpieces");
  std::wstring const path = base::string::FromUtf8((folder.Path() / "data.gdb").string());
  std::wstring const side = base::string::FromUtf8(folder.Path().string()) + L"/";
  Database_t db(Name_t(L"Pieces"), 10);
  Fill(db, -1, -1);
  auto const id = [](int n) { return TrackId_t(Name_t(L"Fahrt " + std::to_wstring(n)), TrackType_t::Type_t(0)); };
  for (int n = 0; n < kTracks; ++n) db.trk_insert(id(n), TrackSample(n));
  auto const segmentFiles = [&] {
    std::size_t files = 0;
    for (auto const& entry : std::filesystem::directory_iterator(folder.Path() / "TrackSegments"))
      files += entry.is_regular_file();
    return files;
  };
  auto const read = [&] { return folder.ReadFile("data.gdb"); };
  // The first save writes every track's side file from the workers.
  SaveRecordFile(db, path, DatabaseInfo());
  EXPECT_EQ(segmentFiles(), static_cast<std::size_t>(kTracks + 1));
  // Saved again unchanged: the records that writing each item in turn into the folder
  // gives, after the header.
  for (int round = 0; round < 3; ++round) {
    SaveRecordFile(db, path, DatabaseInfo());
    bin::stringstream expected;
    expected << DatabaseInfo();
    {
      doc::Output_t out(expected, DatabaseInfo(), side);
      auto const records = [&](char type, auto it, auto end) {
        for (; it != end; ++it) {
          bin::record_t record(type);
          doc::Output_t body(record, out.Info(), out.Folder());
          (*it).first.Write(body);
          (*it).second.Write(body);
          out.Stream() << record;
        }
      };
      records('W', db.wpt_begin(), db.wpt_end());
      records('R', db.rte_begin(), db.rte_end());
      records('T', db.trk_begin(), db.trk_end());
    }
    Bytes const file = read();
    ASSERT_GT(file.size(), expected.Buffer().size());
    EXPECT_TRUE(std::equal(expected.Buffer().begin(), expected.Buffer().end(), file.begin())) << "round " << round;
    EXPECT_EQ(segmentFiles(), static_cast<std::size_t>(kTracks + 1));
  }
  // Every third track changed (no undo record keeps the old points): its points go to a
  // new side file, the one it replaces is deleted once the new record file is in place,
  // and the file loads back whole.
  db.record_to(nullptr);
  for (int n = 0; n < kTracks; n += 3) {
    Track_t track = (*db.trk_find(id(n))).second;
    track.push_back(gdb_sample_points::Point(1000 + n));
    track.RecalcStats();
    db.trk_update(id(n), track);
  }
  SaveRecordFile(db, path, DatabaseInfo());
  EXPECT_EQ(segmentFiles(), static_cast<std::size_t>(kTracks + 1));
  Database_t loaded(Name_t(L"Loaded"), 10);
  LoadRecordFile(loaded, path);
  int tracks = 0;
  for (auto it = loaded.trk_begin(); it != loaded.trk_end(); ++it) ++tracks;
  ASSERT_EQ(tracks, kTracks + 1);
  auto const points = [](Track_t const& track) { return Track_t::distance(track.begin(), track.end()); };
  for (int n = 0; n < kTracks; ++n) {
    Track_t const& track = (*loaded.trk_find(id(n))).second;
    ASSERT_EQ(LoadSegments(track), SegmentsLoad_t::Loaded) << n;
    EXPECT_EQ(points(track), points(TrackSample(n)) + (n % 3 == 0 ? 1 : 0)) << n;
  }
}

}  // namespace gdb::recordfilepiecestest
