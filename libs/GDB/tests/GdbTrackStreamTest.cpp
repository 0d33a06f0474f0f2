// The track's record payload, its side file "TrackSegments/<GUID>", lazy loading and the
// device statistics.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BASE_FsPath.h"
#include "BASE_Utf.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "GDB_DeviceTrackStats.h"
#include "GDB_DocInfo.h"
#include "GDB_SegmentHandling.h"
#include "GDB_Track.h"
#include "GDB_TrackSegmentsFile.h"
#include "GDB_TrackStream.h"
#include "GdbTestStreams.h"
#include "TLX_TestFolder.h"
#include "WIN_FileOps.h"
#include "WIN_Workspace.h"
#include "GdbSamplePoints.h"

namespace fs = std::filesystem;
using geo::Position_t;
using gdb::SegmentsLoad_t;
using gdb::Track_t;
using gdb::Trackpoint_t;
using gdbtest::Bytes;
using gdbtest::I32;
using gdbtest::F64;

namespace gdbtrackstreamtest {

using gdb_sample_points::At;
using gdb_sample_points::kLat;
using gdb_sample_points::kLon;
using gdb_sample_points::kT0;
using gdb_sample_points::MakeTrack;
using gdb_sample_points::Point;



// A fresh folder (with "TrackSegments/" made as the database writer does), removed at the end.
class Folder_t : public tlx::test::TempFolder_t {
 public:
  Folder_t() : TempFolder_t("gdbtrack") { fs::create_directory(mFolder / "TrackSegments"); }
  // The folder text as documents carry it: ending in "/".
  std::wstring Text() const { return base::file::WidePath(mFolder) + L"/"; }
  fs::path SideFile(std::string const& guid) const { return mFolder / "TrackSegments" / guid; }
};

Bytes FileBytes(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(fs::path const& path, Bytes const& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The record of a track in a document that has the folder (empty: a memory document).
Bytes Record(Track_t const& track, std::wstring const& folder, unsigned short dataVersion = 188,
             unsigned short headerVersion = 102) {
  bin::stringstream stream;
  doc::Output_t out(stream, gdbtest::Info(dataVersion, headerVersion), folder);
  track.Write(out);
  return stream.Buffer();
}

// Reads a record; false when the stream failed.
bool ReadRecord(Track_t& track, Bytes const& bytes, std::wstring const& folder, unsigned short dataVersion = 188,
                unsigned short headerVersion = 102, bool recompute = false) {
  bin::stringstream stream(bytes);
  doc::Input_t in(stream, gdbtest::Info(dataVersion, headerVersion), recompute, folder);
  track.Read(in);
  return stream.good();
}

// The bytes of the header that begins every side file.
Bytes SideFileHeader() {
  bin::stringstream stream;
  doc::Output_t out(gdb::DatabaseInfo(), stream);
  return stream.Buffer();
}

std::vector<Trackpoint_t> PointsOf(Track_t const& track) { return std::vector<Trackpoint_t>(track.begin(), track.end()); }

void ExpectSamePoints(Track_t const& a, std::vector<Trackpoint_t> const& expected) {
  const std::vector<Trackpoint_t> points = PointsOf(a);
  ASSERT_EQ(points.size(), expected.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_TRUE(points[i] == expected[i]) << "point " << i;
  }
}

void Append(Bytes& bytes, Bytes const& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }

// ---- Device statistics ----------------------------------------------------------

TEST(GdbDeviceTrackStats, StreamForm) {
  gdb::DeviceTrackStats_t stats;
  EXPECT_EQ(gdbtest::Written(stats, 188), Bytes(18, 0x00));
  // Header version 101: each absent value carries its zero placeholder.
  EXPECT_EQ(gdbtest::Written(stats, 188, 101).size(), 18u + 13 * 8 + 5 * 4);

  stats.Distance.Value(1.5);
  stats.TimerTime.Value(7);
  stats.Calories.Value(300);
  stats.AvgCadence.Value(2.0);
  Bytes expected = {0x01};
  Append(expected, F64(1.5));
  Append(expected, {0x01, 0x07, 0x00, 0x00, 0x00});
  Append(expected, Bytes(13, 0x00));
  Append(expected, {0x01, 0x2C, 0x01, 0x00, 0x00, 0x00});
  expected.push_back(0x01);
  Append(expected, F64(2.0));
  EXPECT_EQ(gdbtest::Written(stats, 188), expected);

  gdb::DeviceTrackStats_t read;
  gdbtest::Reader_t r(expected, 188);
  read.Read(r.In());
  ASSERT_TRUE(r.Good());
  EXPECT_EQ(gdbtest::Written(read, 188), expected);

  // A truncated record leaves the target as it was.
  gdb::DeviceTrackStats_t kept;
  kept.MaxSpeed.Value(9.0);
  gdbtest::Reader_t t(Bytes(expected.begin(), expected.end() - 3), 188);
  kept.Read(t.In());
  EXPECT_FALSE(t.Good());
  EXPECT_TRUE(kept.MaxSpeed.Equal(9.0));
  EXPECT_FALSE(kept.Distance.IsKnown());
}

// ---- Payload --------------------------------------------------------------------

TEST(GdbTrackStream, GoldenBytesOfASmallTrackInline) {
  const Position_t p(0x01000000, 0x02000000);
  Track_t track;
  Trackpoint_t a;
  a.Position = p;
  a.Time.Value(glo::Time_t(kT0));
  a.Altitude.Value(100.0);
  Trackpoint_t b;
  b.Position = p;
  b.Time.Value(glo::Time_t(kT0 + 10));
  b.HeartRate.Value(120);
  track.push_back(a);
  track.push_back(b);
  track.Description(L"\u00e9");
  gdb::DeviceTrackStats_t device;
  device.Ascent.Value(5.0);
  device.Descent.Value(3.0);
  track.DeviceStats(device);
  track.RecalcStats();
  track.RecalcMetaData();

  const Bytes pos = {0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02};
  Bytes e;
  e.push_back(0x01);                         // Display
  Append(e, {0x09, 0x00, 0x00, 0x00});       // Color 9
  Append(e, {0x00, 0x00, 0x00, 0x00});       // no links
  Append(e, {0xC3, 0xA9, 0x00});             // Description in UTF-8
  Append(e, F64(0.0));                       // Area
  e.push_back(0x01);                         // AverageSpeed 0 m/s
  Append(e, F64(0.0));
  e.push_back(0x00);                         // Bounds: a point box
  Append(e, pos);
  Append(e, pos);
  e.push_back(0x01);                         // TotalElapsedTime 10 s
  Append(e, F64(10.0));
  Append(e, F64(0.0));                       // Distance
  e.push_back(0x01);                         // StartTime
  Append(e, I32(kT0));
  Append(e, {0x01, 0, 0, 0, 0x01, 0, 0, 0, 0x00});  // TrackLine: 1 segment, 1 block, box
  Append(e, pos);
  Append(e, pos);
  Append(e, {0x02, 0, 0, 0});
  Append(e, pos);
  Append(e, pos);
  Append(e, {0x02, 0, 0, 0});                // PointCount
  Append(e, {0x02, 0, 0, 0});                // points block: count, then the records
  e.push_back(0x01);                         //   altitude
  Append(e, F64(100.0));
  e.push_back(0x01);                         //   time
  Append(e, I32(kT0));
  Append(e, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  Append(e, {0x00, 0x01});                   //   no altitude, time
  Append(e, I32(kT0 + 10));
  Append(e, {0, 0, 0, 0, 0x01, 0x78, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  Append(e, {0x00, 0x00});                   // Text1, Text2
  Append(e, {0x00, 0x01, 0x01, 0x00, 0x01, 0x00});  // has-any: depth .. cadence
  Append(e, {0x00, 0x00});                   // has-any: pressures
  e.push_back(0x00);                         // Text3
  e.push_back(0x01);                         // DeviceStats
  Append(e, Bytes(9, 0x00));
  e.push_back(0x01);
  Append(e, F64(5.0));
  e.push_back(0x01);
  Append(e, F64(3.0));
  Append(e, Bytes(7, 0x00));
  e.push_back(0x00);                         // SonarFileName
  e.push_back(0x00);                         // StartingLine
  e.push_back(0x01);                         // Ascent
  Append(e, F64(5.0));
  e.push_back(0x01);                         // Descent
  Append(e, F64(3.0));
  Append(e, {0x00, 0x00, 0x00, 0x00});       // no extensions

  const Bytes written = Record(track, L"");
  EXPECT_EQ(written, e);

  Track_t read;
  ASSERT_TRUE(ReadRecord(read, e, L""));
  EXPECT_TRUE(read.equal(track));
  EXPECT_EQ(read.Description(), L"\u00e9");
  EXPECT_EQ(read.PointCount(), 2u);
  EXPECT_FALSE(read.SegmentsNotLoaded());
  EXPECT_TRUE(read.MetaDataValid());
  EXPECT_FALSE(read.SummaryValid());
  EXPECT_EQ(Record(read, L""), e);
}

TEST(GdbTrackStream, VersionGatesOfTheFields) {
  Track_t track = MakeTrack(5);
  track.Text1(std::wstring(L"one"));
  track.Text2(std::wstring(L"two"));
  track.Text3(std::wstring(L"three"));
  track.SonarFileName(L"/nowhere/sonar.dat");
  track.StartingLine({At(0), At(1)});
  gdb::DeviceTrackStats_t device;
  device.Calories.Value(12);
  track.DeviceStats(device);
  track.RecalcStats();

  // Each version against the one before: the bytes its new fields add.
  struct Gate {
    unsigned short version;
    std::size_t added;  // over the previous row
  };
  const Gate gates[] = {
      {155, 0},
      {156, 1 + 4 + 1 + 4},        // Text1, Text2
      {157, 0},                    // nothing new: the record stops after field 14
      {158, 6},                    // six has-any flags
      {159, 2},                    // two more
      {163, 1 + 6},                // Text3
      {164, 1 + 17 + 5},           // DeviceStats with Calories
      {165, 1 + 19},               // SonarFileName
      {168, 1 + 16},               // StartingLine
      {169, 0},                    // Ascent, Descent: added below, set or not
      {188, 4},                    // Extensions
  };
  std::size_t previous = 0;
  for (Gate const& g : gates) {
    const Bytes bytes = Record(track, L"", g.version);
    // The trackpoint records grow with the version as well; take them out.
    const std::size_t points = [&] {
      bin::stringstream s;
      doc::Output_t out(s, gdbtest::Info(g.version), L"");
      gdb::WritePointsBlock(out, track.Segments());
      return s.Buffer().size();
    }();
    const std::size_t payload = bytes.size() - points;
    const std::size_t ascent = track.Ascent().IsKnown() ? 9 : 1;
    const std::size_t extra = g.version == 169 ? 2 * ascent : 0;
    if (previous != 0) {
      EXPECT_EQ(payload - previous, g.added + extra) << g.version;
    }
    previous = payload;

    Track_t read;
    ASSERT_TRUE(ReadRecord(read, bytes, L"", g.version)) << g.version;
    EXPECT_EQ(read.Text1().IsKnown(), g.version >= 156) << g.version;
    EXPECT_EQ(read.Text3().IsKnown(), g.version >= 163) << g.version;
    EXPECT_EQ(read.DeviceStats().IsKnown(), g.version >= 164) << g.version;
    EXPECT_EQ(read.SonarFileName().IsKnown(), g.version >= 165) << g.version;
    EXPECT_EQ(read.StartingLine().IsKnown(), g.version >= 168) << g.version;
    EXPECT_EQ(read.MetaDataValid(), g.version >= 159) << g.version;
    ExpectSamePoints(read, PointsOf(track));
  }
  // The recompute flag of the input distrusts the stored has-any flags.
  Track_t read;
  ASSERT_TRUE(ReadRecord(read, Record(track, L""), L"", 188, 102, true));
  EXPECT_FALSE(read.MetaDataValid());
  EXPECT_TRUE(read.ContainsAnyTimeInfo());
}

TEST(GdbTrackStream, HeaderVersion101CarriesPlaceholders) {
  Track_t track = MakeTrack(3);
  const Bytes h102 = Record(track, L"", 188, 102);
  const Bytes h101 = Record(track, L"", 188, 101);
  EXPECT_GT(h101.size(), h102.size());
  Track_t read;
  ASSERT_TRUE(ReadRecord(read, h101, L"", 188, 101));
  ExpectSamePoints(read, PointsOf(track));
  EXPECT_FALSE(read.Text1().IsKnown());
  EXPECT_FALSE(read.DeviceStats().IsKnown());
  EXPECT_FALSE(read.StartingLine().IsKnown());
  EXPECT_EQ(Record(read, L"", 188, 101), h101);
}

TEST(GdbTrackStream, DamagedRecordsFailTheStreamAndKeepTheTrack) {
  const Bytes full = Record(MakeTrack(120), L"");
  const Track_t original = MakeTrack(7);
  for (std::size_t n = 0; n < full.size(); n += 97) {
    Track_t track = original;
    EXPECT_FALSE(ReadRecord(track, Bytes(full.begin(), full.begin() + n), L"")) << n;
    EXPECT_EQ(PointsOf(track).size(), 7u) << n;
    EXPECT_EQ(track.PointCount(), 7u) << n;
  }
  // A record of a version the track code does not read fails the stream; no process end.
  Track_t track = original;
  EXPECT_FALSE(ReadRecord(track, full, L"", 143));
  EXPECT_EQ(track.PointCount(), 7u);
}

TEST(GdbTrackStream, InlineCountMismatchRebuildsFromTheLine) {
  const Track_t track = MakeTrack(5);
  Bytes bytes = Record(track, L"");
  // Field 12 (PointCount) sits right before the points block's own count of 5.
  Bytes five = gdbtest::U32(5);
  Append(five, gdbtest::U32(5));
  auto at = std::search(bytes.begin(), bytes.end(), five.begin(), five.end());
  ASSERT_NE(at, bytes.end());
  // The stored count says 6: the points read (5) disagree.
  const Bytes six = gdbtest::U32(6);
  std::copy(six.begin(), six.end(), at);
  Track_t read;
  ASSERT_TRUE(ReadRecord(read, bytes, L""));
  const std::vector<Trackpoint_t> points = PointsOf(read);
  ASSERT_EQ(points.size(), 5u);
  EXPECT_TRUE(points[2].Position.Equals(At(2)));
  EXPECT_FALSE(points[2].Time.IsKnown());
  EXPECT_EQ(read.PointCount(), 5u);
}

// ---- Side files -----------------------------------------------------------------

TEST(GdbTrackSegmentsFile, GuidNamesOnly) {
  EXPECT_TRUE(gdb::IsWellFormedGuid("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"));
  EXPECT_TRUE(gdb::IsWellFormedGuid("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9"));
  for (char const* bad : {"", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F90",
                          "../../../../../../../../etc/passwd/xx", "0A1B2C3D/4E5F-6071-8293-A4B5C6D7E8F9",
                          "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8.."}) {
    EXPECT_FALSE(gdb::IsWellFormedGuid(bad)) << bad;
    EXPECT_EQ(gdb::SegmentsFilePath(L"/data/", bad), L"") << bad;
  }
  EXPECT_EQ(gdb::SegmentsFolder(L"/data/"), L"/data/TrackSegments/");
  EXPECT_EQ(gdb::SegmentsFilePath(L"/data/", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"),
            L"/data/TrackSegments/0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
  EXPECT_EQ(gdb::SegmentsFilePath(L"", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"), L"");
}

TEST(GdbTrackSegmentsFile, FileTrackWritesItsPointsBesideTheRecord) {
  Folder_t folder;
  const Track_t track = MakeTrack(250);
  const Bytes record = Record(track, folder.Text());
  const std::string guid = track.SegmentsGuid();
  ASSERT_TRUE(gdb::IsWellFormedGuid(guid));
  // The record carries the GUID instead of the points.
  const Bytes inlineRecord = Record(MakeTrack(250), L"");
  EXPECT_LT(record.size(), inlineRecord.size() / 2);
  EXPECT_NE(std::search(record.begin(), record.end(), guid.begin(), guid.end()), record.end());

  // The side file: the header, then the same points block a memory document holds inline.
  const Bytes file = FileBytes(folder.SideFile(guid));
  const Bytes header = SideFileHeader();
  ASSERT_GT(file.size(), header.size());
  EXPECT_TRUE(std::equal(header.begin(), header.end(), file.begin()));
  const Bytes body(file.begin() + static_cast<long>(header.size()), file.end());
  EXPECT_EQ(Bytes(body.begin(), body.begin() + 4), gdbtest::U32(250));
  EXPECT_NE(std::search(inlineRecord.begin(), inlineRecord.end(), body.begin(), body.end()), inlineRecord.end());
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path() / "TrackSegments"), fs::directory_iterator()), 1);

  // Reading leaves the points in the side file until first touched.
  Track_t read;
  ASSERT_TRUE(ReadRecord(read, record, folder.Text()));
  EXPECT_TRUE(read.SegmentsNotLoaded());
  EXPECT_EQ(read.PointCount(), 250u);
  EXPECT_EQ(read.SegmentsPath(), gdb::SegmentsFilePath(folder.Text(), guid));
  EXPECT_EQ(read.TrackLine().PositionCount(), 250u);  // from the record
  EXPECT_TRUE(read.SegmentsNotLoaded());
  EXPECT_EQ(gdb::LoadSegments(read), SegmentsLoad_t::Loaded);
  EXPECT_FALSE(read.SegmentsNotLoaded());
  EXPECT_FALSE(read.SegmentsModified());
  ExpectSamePoints(read, PointsOf(track));
  EXPECT_TRUE(read.equal(track));
}

TEST(GdbTrackSegmentsFile, UnchangedTracksKeepTheirFileChangedOnesMoveToANewOne) {
  Folder_t folder;
  Track_t track = MakeTrack(30);
  Record(track, folder.Text());
  const fs::path side = folder.SideFile(track.SegmentsGuid());
  // A marker at the end shows whether the file was written again.
  Bytes marked = FileBytes(side);
  marked.push_back(0xEE);
  WriteBytes(side, marked);

  Record(track, folder.Text());
  EXPECT_EQ(FileBytes(side), marked);

  // A record read back and saved without touching its points leaves the file alone too,
  // and stays unloaded.
  Track_t read;
  ASSERT_TRUE(ReadRecord(read, Record(track, folder.Text()), folder.Text()));
  Record(read, folder.Text());
  EXPECT_EQ(FileBytes(side), marked);
  EXPECT_TRUE(read.SegmentsNotLoaded());

  // A change goes to a file of its own; the old one stays, listed, until the record
  // naming the new one is stored.
  const std::string oldGuid = track.SegmentsGuid();
  Trackpoint_t changed = Point(4);
  changed.HeartRate.Value(177);
  track.update(track.begin() + 4, changed);
  const Bytes changedRecord = Record(track, folder.Text());
  ASSERT_NE(track.SegmentsGuid(), oldGuid);
  EXPECT_EQ(FileBytes(side), marked);
  EXPECT_EQ(track.SupersededSegments(), std::vector<std::wstring>{base::file::WidePath(side)});
  EXPECT_EQ(track.SegmentsPath(), gdb::SegmentsFilePath(folder.Text(), track.SegmentsGuid()));
  track.DropSupersededSegments();
  EXPECT_FALSE(fs::exists(side));
  EXPECT_TRUE(track.SupersededSegments().empty());
  EXPECT_TRUE(fs::exists(folder.SideFile(track.SegmentsGuid())));
  ASSERT_TRUE(ReadRecord(read, changedRecord, folder.Text()));
  EXPECT_TRUE(read[4].HeartRate.Equal(177));
}

TEST(GdbTrackSegmentsFile, EmptiedTracks) {
  Folder_t folder;
  // clear(): the old side file goes, the GUID is still written.
  Track_t cleared = MakeTrack(10);
  Record(cleared, folder.Text());
  const std::string guid = cleared.SegmentsGuid();
  ASSERT_TRUE(fs::exists(folder.SideFile(guid)));
  cleared.clear();
  const Bytes record = Record(cleared, folder.Text());
  EXPECT_NE(std::search(record.begin(), record.end(), guid.begin(), guid.end()), record.end());
  EXPECT_EQ(cleared.SegmentsPath(), L"");
  EXPECT_TRUE(fs::exists(folder.SideFile(guid)));  // until the record is stored
  cleared.DropSupersededSegments();
  EXPECT_FALSE(fs::exists(folder.SideFile(guid)));

  // erase of every point keeps an empty storage segment: the file is rewritten, count 0.
  Track_t erased = MakeTrack(10);
  Record(erased, folder.Text());
  erased.erase(erased.begin(), erased.end());
  Record(erased, folder.Text());
  const Bytes file = FileBytes(folder.SideFile(erased.SegmentsGuid()));
  const Bytes header = SideFileHeader();
  EXPECT_EQ(Bytes(file.begin() + static_cast<long>(header.size()), file.end()), gdbtest::U32(0));
}

TEST(GdbTrackSegmentsFile, MissingSideFileIsReportedAndPositionsSurvive) {
  Folder_t folder;
  const Track_t track = MakeTrack(150);
  const Bytes record = Record(track, folder.Text());
  fs::remove(folder.SideFile(track.SegmentsGuid()));

  std::vector<std::pair<std::wstring, SegmentsLoad_t>> reports;
  gdb::SetSegmentsLossReporter([&](Track_t const&, std::wstring const& path, SegmentsLoad_t outcome) {
    reports.emplace_back(path, outcome);
  });
  Track_t read;
  ASSERT_TRUE(ReadRecord(read, record, folder.Text()));
  // The stored summary is there before the points are touched.
  EXPECT_DOUBLE_EQ(read.Distance(), track.Distance());
  EXPECT_EQ(gdb::LoadSegments(read), SegmentsLoad_t::Missing);
  gdb::SetSegmentsLossReporter(nullptr);

  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, gdb::SegmentsFilePath(folder.Text(), track.SegmentsGuid()));
  EXPECT_EQ(reports[0].second, SegmentsLoad_t::Missing);
  EXPECT_TRUE(read.SegmentsModified());
  const std::vector<Trackpoint_t> points = PointsOf(read);
  ASSERT_EQ(points.size(), 150u);
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_TRUE(points[i].Position.Equals(At(static_cast<int>(i)))) << i;
    EXPECT_FALSE(points[i].Time.IsKnown()) << i;
  }
  EXPECT_FALSE(read.ContainsAnyTimeInfo());

  // The next save writes the positions to a new side file.
  Record(read, folder.Text());
  EXPECT_TRUE(fs::exists(folder.SideFile(read.SegmentsGuid())));
}

TEST(GdbTrackSegmentsFile, DamagedOrInconsistentSideFilesAreReported) {
  Folder_t folder;
  const Track_t track = MakeTrack(40);
  const Bytes record = Record(track, folder.Text());
  const fs::path side = folder.SideFile(track.SegmentsGuid());
  const Bytes good = FileBytes(side);
  const Bytes header = SideFileHeader();

  struct Case {
    char const* name;
    Bytes bytes;
    SegmentsLoad_t expected;
  };
  Bytes fewer = header;  // a well-formed block of 39 points
  {
    Track_t shorter = MakeTrack(39);
    bin::stringstream s;
    doc::Output_t out(s, gdb::DatabaseInfo(), L"");
    gdb::WritePointsBlock(out, shorter.Segments());
    Append(fewer, s.Buffer());
  }
  Bytes notADocument = good;
  notADocument[0] = 'X';
  const Case cases[] = {
      {"truncated", Bytes(good.begin(), good.end() - 5), SegmentsLoad_t::Unreadable},
      {"empty", Bytes(), SegmentsLoad_t::Unreadable},
      {"another type", notADocument, SegmentsLoad_t::Unreadable},
      {"fewer points", fewer, SegmentsLoad_t::Inconsistent},
  };
  for (Case const& c : cases) {
    WriteBytes(side, c.bytes);
    Track_t read;
    ASSERT_TRUE(ReadRecord(read, record, folder.Text())) << c.name;
    EXPECT_EQ(gdb::LoadSegments(read), c.expected) << c.name;
    EXPECT_EQ(PointsOf(read).size(), 40u) << c.name;
    EXPECT_TRUE(read.SegmentsModified()) << c.name;
  }
  // Implicit loading (any point access) rebuilds in the same way.
  WriteBytes(side, Bytes(good.begin(), good.begin() + 30));
  Track_t read;
  ASSERT_TRUE(ReadRecord(read, record, folder.Text()));
  EXPECT_EQ(read.begin()->Time.IsKnown(), false);
  EXPECT_EQ(gdb::LoadSegments(read), SegmentsLoad_t::Loaded);  // nothing left to load
}

TEST(GdbTrackSegmentsFile, SavingAnUnloadedTrackIntoAnotherFolderKeepsItsPoints) {
  Folder_t first;
  Folder_t second;
  const Track_t track = MakeTrack(130);
  Track_t read;
  ASSERT_TRUE(ReadRecord(read, Record(track, first.Text()), first.Text()));
  ASSERT_TRUE(read.SegmentsNotLoaded());

  const Bytes moved = Record(read, second.Text());
  EXPECT_TRUE(fs::exists(second.SideFile(track.SegmentsGuid())));
  // Saved without a change, the points are dropped again and now live in the second folder.
  EXPECT_TRUE(read.SegmentsNotLoaded());
  EXPECT_EQ(read.SegmentsPath(), gdb::SegmentsFilePath(second.Text(), track.SegmentsGuid()));

  // The first folder goes away; the second holds everything.
  fs::remove_all(first.Path() / "TrackSegments");
  Track_t again;
  ASSERT_TRUE(ReadRecord(again, moved, second.Text()));
  EXPECT_EQ(gdb::LoadSegments(again), SegmentsLoad_t::Loaded);
  ExpectSamePoints(again, PointsOf(track));
}

TEST(GdbTrackSegmentsFile, RecordNamesOutsideTheFolderAreRefused) {
  Folder_t folder;
  const Track_t track = MakeTrack(20);
  Bytes record = Record(track, folder.Text());
  const std::string guid = track.SegmentsGuid();
  // A crafted name of the same length that would lead out of "TrackSegments/".
  const std::string crafted = "../victim-0000000000000000000000000X";
  ASSERT_EQ(crafted.size(), guid.size());
  auto at = std::search(record.begin(), record.end(), guid.begin(), guid.end());
  ASSERT_NE(at, record.end());
  std::copy(crafted.begin(), crafted.end(), at);
  // The file it would name: a valid side file, so reading it would succeed.
  const fs::path victim = folder.Path() / "victim-0000000000000000000000000X";
  fs::copy_file(folder.SideFile(guid), victim);

  Track_t read;
  ASSERT_TRUE(ReadRecord(read, record, folder.Text()));
  EXPECT_EQ(read.SegmentsPath(), L"");
  EXPECT_EQ(read.SegmentsGuid(), "");
  read.Cleanup();
  EXPECT_TRUE(fs::exists(victim));
  EXPECT_EQ(gdb::LoadSegments(read), SegmentsLoad_t::Missing);
  EXPECT_EQ(PointsOf(read).size(), 20u);
  // Saving gives the track a name of its own; the victim stays untouched.
  const Bytes victimBytes = FileBytes(victim);
  Record(read, folder.Text());
  EXPECT_TRUE(gdb::IsWellFormedGuid(read.SegmentsGuid()));
  EXPECT_EQ(FileBytes(victim), victimBytes);
}

TEST(GdbTrackSegmentsFile, AFailedSideFileWriteIsAnError) {
  Folder_t folder;
  fs::remove(folder.Path() / "TrackSegments");
  const Track_t track = MakeTrack(5);
  EXPECT_THROW(Record(track, folder.Text()), base::file::Exception_t);
}

TEST(GdbTrackSegmentsFile, DuplicateAndCleanup) {
  Folder_t folder;
  Track_t track = MakeTrack(12);
  Record(track, folder.Text());
  const std::string guid = track.SegmentsGuid();
  Track_t copy = track;
  copy.Duplicate();
  EXPECT_NE(copy.SegmentsGuid(), guid);
  Record(copy, folder.Text());
  EXPECT_TRUE(fs::exists(folder.SideFile(copy.SegmentsGuid())));
  EXPECT_TRUE(fs::exists(folder.SideFile(guid)));
  copy.Cleanup();
  EXPECT_FALSE(fs::exists(folder.SideFile(copy.SegmentsGuid())));
  EXPECT_TRUE(fs::exists(folder.SideFile(guid)));
  EXPECT_EQ(copy.SegmentsPath(), L"");

  // The path is forgotten also when its file is already gone.
  Track_t read;
  ASSERT_TRUE(ReadRecord(read, Record(track, folder.Text()), folder.Text()));
  fs::remove(folder.SideFile(guid));
  ASSERT_NE(read.SegmentsPath(), L"");
  read.Cleanup();
  EXPECT_EQ(read.SegmentsPath(), L"");
}

TEST(GdbTrackSegmentsFile, SonarFilesAreDeletedOnlyFromTheirOwnFolder) {
  // A workspace of this test's own (the settings are private to the test process).
  Folder_t outside;
  Folder_t own;
  win::SetAppWorkspace(own.Text());
  const fs::path workspace = fs::path(base::string::ToUtf8(win::AppWorkspace()));
  ASSERT_EQ(workspace, own.Path() / "");
  const fs::path sonar = workspace / "SonarRecordings";
  fs::create_directories(sonar / "sub");
  fs::create_directories(workspace / "Database" / "1.0");
  // What else the workspace holds, and a file outside it.
  const fs::path database = workspace / "Database" / "1.0" / "Geodata.db";
  const fs::path sideFile = workspace / "TrackSegments" / "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";
  const fs::path nested = sonar / "sub" / "nested.rsd";
  const fs::path foreign = outside.Path() / "sonar.dat";
  for (fs::path const& file : {database, sideFile, nested, foreign}) WriteBytes(file, {1, 2, 3});
  const fs::path link = sonar / "link.rsd";
  fs::create_symlink(database, link);

  struct Case {
    char const* name;
    std::wstring named;
    fs::path kept;
  };
  const Case cases[] = {
      {"outside the workspace", base::file::WidePath(foreign), foreign},
      {"a database", base::file::WidePath(database), database},
      {"a side file", base::file::WidePath(sideFile), sideFile},
      {"up from the sonar folder", base::file::WidePath(sonar / ".." / "Database" / "1.0" / "Geodata.db"), database},
      {"a sub-folder", base::file::WidePath(nested), nested},
      {"a link to a database", base::file::WidePath(link), database},
      {"a relative name", L"SonarRecordings/../Database/1.0/Geodata.db", database},
      {"the folder itself", base::file::WidePath(sonar), sonar / "sub"},
  };
  for (Case const& c : cases) {
    Track_t track;
    track.SonarFileName(c.named);
    track.CleanupSonarFile();
    EXPECT_TRUE(fs::exists(c.kept)) << c.name;
  }
  EXPECT_TRUE(fs::is_symlink(link));

  const fs::path recording = sonar / "track-sonar.rsd";
  WriteBytes(recording, {1, 2, 3});
  Track_t track;
  track.SonarFileName(base::file::WidePath(recording));
  track.CleanupSonarFile();
  EXPECT_FALSE(fs::exists(recording));
  track.CleanupSonarFile();  // a missing file is no error
  win::UseDefaultAppWorkspace();
}

// ---- Saving without losing points -------------------------------------------------

namespace {

// Runs body in a forked child, which ends with _exit(0) after it (or 3 on an exception)
// unless a signal ends it first; returns the child's wait status. The parent waits at
// most 20 s: a child still running then is killed and the test fails.
int RunChild(std::function<void()> const& body) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    try {
      body();
    } catch (...) {
      ::_exit(3);
    }
    ::_exit(0);
  }
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return -1;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return status;
    if (done < 0) {
      ADD_FAILURE() << "waitpid failed";
      return -1;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ADD_FAILURE() << "the child hung";
      return -1;
    }
    ::usleep(1000);
  }
}

bool KilledBy(int status, int signal) { return status >= 0 && WIFSIGNALED(status) && WTERMSIG(status) == signal; }

// A record file with one track, standing in for the database: the record is stored (the
// file replaced) only after Track_t::Write returned, and DropSupersededSegments runs only
// after it was stored.
struct Store_t {
  Folder_t folder;
  fs::path file = folder.Path() / "track.record";

  void Save(Track_t const& track) const {
    const Bytes record = Record(track, folder.Text());
    WriteBytes(file, record);
    track.DropSupersededSegments();
  }
  Track_t Open() const {
    Track_t track;
    EXPECT_TRUE(ReadRecord(track, FileBytes(file), folder.Text()));
    return track;
  }
  std::vector<std::string> SideFiles() const {
    std::vector<std::string> names;
    for (auto const& entry : fs::directory_iterator(folder.Path() / "TrackSegments")) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

// An edit that changes the number of points, so a record and a side file of different
// saves can never pass for each other.
void Edit(Track_t& track) {
  track.erase(track.begin() + 10, track.begin() + 20, true);
  Trackpoint_t changed = Point(3);
  changed.HeartRate.Value(171);
  track.update(track.begin() + 3, changed);
}

}  // namespace

TEST(GdbTrackSave, AProcessKilledBetweenSideFileAndRecordLosesNothing) {
  Store_t store;
  const Track_t original = MakeTrack(300);
  store.Save(original);
  const std::string firstGuid = original.SegmentsGuid();
  const Bytes firstSideFile = FileBytes(store.folder.SideFile(firstGuid));

  // The child changes the track and writes it; it dies before the record is stored.
  const int status = RunChild([&] {
    Track_t track = store.Open();
    if (gdb::LoadSegments(track) != SegmentsLoad_t::Loaded) ::_exit(4);
    Edit(track);
    Record(track, store.folder.Text());
    ::raise(SIGKILL);
  });
  ASSERT_TRUE(KilledBy(status, SIGKILL)) << status;
  EXPECT_EQ(store.SideFiles().size(), 2u);  // the stored one and the child's new one
  EXPECT_EQ(FileBytes(store.folder.SideFile(firstGuid)), firstSideFile);

  // The next start reads the stored record beside its own, untouched side file.
  Track_t track = store.Open();
  EXPECT_EQ(gdb::LoadSegments(track), SegmentsLoad_t::Loaded);
  ExpectSamePoints(track, PointsOf(original));

  // A save that completes moves to a new file and drops the first one afterwards.
  Edit(track);
  const std::vector<Trackpoint_t> edited = PointsOf(track);
  store.Save(track);
  EXPECT_FALSE(fs::exists(store.folder.SideFile(firstGuid)));
  Track_t again = store.Open();
  EXPECT_EQ(gdb::LoadSegments(again), SegmentsLoad_t::Loaded);
  ExpectSamePoints(again, edited);
}

TEST(GdbTrackSave, ASaveKilledWhileWritingLeavesTheStoredTrackAndNoTemporary) {
  Store_t store;
  const Track_t original = MakeTrack(2000);
  store.Save(original);

  // The file size limit ends the child with SIGXFSZ half-way through the new side file.
  const int status = RunChild([&] {
    Track_t track = store.Open();
    if (gdb::LoadSegments(track) != SegmentsLoad_t::Loaded) ::_exit(4);
    Edit(track);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    const rlimit small{8192, 8192};
    ::setrlimit(RLIMIT_FSIZE, &small);
    Record(track, store.folder.Text());
    ::_exit(5);
  });
  ASSERT_TRUE(KilledBy(status, SIGXFSZ)) << status;
  const auto temporaries = [&] {
    const std::vector<std::string> names = store.SideFiles();
    return std::count_if(names.begin(), names.end(),
                         [](std::string const& name) { return name.find(".tmp-") != std::string::npos; });
  };
  EXPECT_EQ(temporaries(), 1);

  Track_t track = store.Open();
  EXPECT_EQ(gdb::LoadSegments(track), SegmentsLoad_t::Loaded);
  ExpectSamePoints(track, PointsOf(original));
  // The next save in the folder removes the killed save's temporary.
  Edit(track);
  store.Save(track);
  EXPECT_EQ(temporaries(), 0);
  EXPECT_EQ(store.SideFiles(), std::vector<std::string>{track.SegmentsGuid()});
}

TEST(GdbTrackSave, ASideFileOutOfReachIsNeverOverwritten) {
  // The file goes missing, or reads damaged, while the track is opened; then comes back.
  struct Case {
    char const* name;
    SegmentsLoad_t outcome;
  };
  for (Case const& c : {Case{"missing", SegmentsLoad_t::Missing}, Case{"unreadable", SegmentsLoad_t::Unreadable}}) {
    Store_t store;
    const Track_t original = MakeTrack(150);
    store.Save(original);
    const fs::path side = store.folder.SideFile(original.SegmentsGuid());
    const Bytes good = FileBytes(side);
    const Bytes stored = FileBytes(store.file);
    if (c.outcome == SegmentsLoad_t::Missing) {
      fs::rename(side, store.folder.Path() / "away");
    } else {
      WriteBytes(side, Bytes(good.begin(), good.begin() + 40));
    }

    Track_t track = store.Open();
    EXPECT_EQ(gdb::LoadSegments(track), c.outcome) << c.name;
    EXPECT_FALSE(track.ContainsAnyTimeInfo()) << c.name;  // rebuilt: positions only
    if (c.outcome == SegmentsLoad_t::Missing) {
      fs::rename(store.folder.Path() / "away", side);
    } else {
      WriteBytes(side, good);
    }
    // Saving the rebuilt points neither replaces nor deletes the file that failed.
    store.Save(track);
    EXPECT_NE(track.SegmentsGuid(), original.SegmentsGuid()) << c.name;
    EXPECT_EQ(FileBytes(side), good) << c.name;
    track.Cleanup();
    EXPECT_EQ(FileBytes(side), good) << c.name;

    // The points are still there for the record that names them.
    Track_t old;
    ASSERT_TRUE(ReadRecord(old, stored, store.folder.Text())) << c.name;
    EXPECT_EQ(gdb::LoadSegments(old), SegmentsLoad_t::Loaded) << c.name;
    ExpectSamePoints(old, PointsOf(original));
  }
}

TEST(GdbTrackSave, ReplacedSideFilesGoOnlyOnceTheRecordIsStored) {
  Store_t store;
  Track_t track = MakeTrack(50);
  store.Save(track);
  const fs::path first = store.folder.SideFile(track.SegmentsGuid());

  // Storing the record failed: the first file stays listed; the next save that is stored
  // writes no new file (the points did not change again) and drops the first one.
  Edit(track);
  Record(track, store.folder.Text());
  const std::string second = track.SegmentsGuid();
  ASSERT_EQ(track.SupersededSegments(), std::vector<std::wstring>{base::file::WidePath(first)});
  EXPECT_TRUE(fs::exists(first));
  store.Save(track);
  EXPECT_EQ(track.SegmentsGuid(), second);
  EXPECT_EQ(store.SideFiles(), std::vector<std::string>{second});

  // Storing failed and the caller went back to the stored record: the file it names is
  // listed but never dropped. Copies carry no list.
  Edit(track);
  Record(track, store.folder.Text());
  const std::wstring listed = track.SupersededSegments().at(0);
  EXPECT_TRUE(Track_t(track).SupersededSegments().empty());
  track = store.Open();
  ASSERT_EQ(track.SegmentsPath(), listed);
  track.DropSupersededSegments();
  EXPECT_TRUE(fs::exists(base::string::ToUtf8(listed)));
  EXPECT_TRUE(track.SupersededSegments().empty());
  EXPECT_EQ(gdb::LoadSegments(track), SegmentsLoad_t::Loaded);
}

TEST(GdbTrackSave, AReplacedSideFileThatAnotherRecordNamesStays) {
  Store_t store;
  Track_t track = MakeTrack(50);
  store.Save(track);
  const std::wstring first = track.SegmentsPath();
  Edit(track);
  Record(track, store.folder.Text());
  ASSERT_EQ(track.SupersededSegments(), std::vector<std::wstring>{first});
  // Another stored record names the replaced file: it stays, and leaves the list.
  track.DropSupersededSegments({L"/a/other", first, L"/z/other"});
  EXPECT_TRUE(fs::exists(base::string::ToUtf8(first)));
  EXPECT_TRUE(track.SupersededSegments().empty());
}

TEST(GdbTrackStream, AStalePointCountDoesNotCostThePoints) {
  // insert without recomputation leaves PointCount behind the points.
  Track_t track = MakeTrack(5);
  track.insert(track.begin() + 2, Point(40), false);
  ASSERT_EQ(PointsOf(track).size(), 6u);
  const std::vector<Trackpoint_t> expected = PointsOf(track);

  Track_t read;
  ASSERT_TRUE(ReadRecord(read, Record(track, L""), L""));
  EXPECT_EQ(read.PointCount(), 6u);
  ExpectSamePoints(read, expected);

  Folder_t folder;
  Track_t stale = MakeTrack(5);
  stale.insert(stale.begin() + 2, Point(40), false);
  const Bytes record = Record(stale, folder.Text());
  Track_t fromFile;
  ASSERT_TRUE(ReadRecord(fromFile, record, folder.Text()));
  EXPECT_EQ(gdb::LoadSegments(fromFile), SegmentsLoad_t::Loaded);
  ExpectSamePoints(fromFile, expected);
}


// Two recordings 1000 points apart in place and 600 s apart in time, the second one (150
// points) starting a storage segment of its own.
Track_t TwoRecordings() {
  Track_t track;
  for (int i = 0; i < 30; ++i) track.push_back(Point(i));
  for (int i = 1000; i < 1150; ++i) {
    Trackpoint_t p = Point(i);
    p.Time.Value(glo::Time_t(kT0 + i - 1000 + 630));
    p.NewSegment = i == 1000;
    track.push_back(p);
  }
  return track;
}

TEST(GdbTrackStream, RecordingBreaksReadBackAsTheyWereWritten) {
  // The gap between the two recordings is no leg of the track.
  Track_t track = TwoRecordings();
  track.RecalcStats();
  const std::vector<Trackpoint_t> expected = PointsOf(track);
  const double distance = track.Stats().Distance;
  const double elapsed = track.Stats().ElapsedTime.Value().Seconds();
  ASSERT_EQ(track.PerformanceSegmentsCount(), 2u);
  ASSERT_EQ(elapsed, 29.0 + 149.0);

  Folder_t folder;
  for (std::wstring const& where : {std::wstring(), folder.Text()}) {
    Track_t read;
    ASSERT_TRUE(ReadRecord(read, Record(track, where), where));
    ExpectSamePoints(read, expected);
    EXPECT_EQ(read.PerformanceSegmentsCount(), 2u);
    EXPECT_EQ(read.PointCount(), 180u);
    EXPECT_DOUBLE_EQ(read.Stats().Distance, distance);
    EXPECT_EQ(read.Stats().ElapsedTime.Value().Seconds(), elapsed);
    EXPECT_TRUE((read.begin() + 30)->NewSegment);
  }
}

glo::Optional_t<uint32_t> KeepRecordingSegments() { return glo::Optional_t<uint32_t>(2u); }

TEST(GdbTrackStream, EditsAroundRecordingBreaksReadBackAsTheyWere) {
  // A recording break made or kept by an edit (a range erased across it, a point that
  // begins a recording inserted or marked in the middle) leaves the gap out of the
  // track's distance and times at once, as it is left out once the track is read back.
  gdb::SetSegmentHandlingSource(&KeepRecordingSegments);
  struct Case_t {
    char const* name;
    std::function<void(Track_t&)> edit;
  };
  const std::vector<Case_t> cases = {
      {"erase across the break", [](Track_t& t) { t.erase(t.begin() + 25, t.begin() + 30, true); }},
      {"splice out a range across the break", [](Track_t& t) {
         Track_t other;
         other.push_back(Point(3000));
         other.splice(other.end(), t, t.begin() + 25, t.begin() + 30);
       }},
      {"insert a break", [](Track_t& t) {
         Trackpoint_t p = Point(2000);
         p.Time.Value(glo::Time_t(kT0 + 2000));
         p.NewSegment = true;
         t.insert(t.begin() + 100, p, true);
       }},
      {"mark a break", [](Track_t& t) {
         Trackpoint_t p = *(t.begin() + 10);
         p.NewSegment = true;
         t.update(t.begin() + 10, p);
       }},
      {"mark a break after an overlap copy", [](Track_t& t) {
         // The 131st point follows the overlap copy that leads the third storage segment.
         Trackpoint_t p = *(t.begin() + 130);
         p.NewSegment = true;
         t.update(t.begin() + 130, p);
       }},
  };
  Folder_t folder;
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.name);
    Track_t track = TwoRecordings();
    c.edit(track);
    track.RecalcStats();
    const std::vector<Trackpoint_t> expected = PointsOf(track);
    for (std::wstring const& where : {std::wstring(), folder.Text()}) {
      Track_t read;
      ASSERT_TRUE(ReadRecord(read, Record(track, where), where));
      ExpectSamePoints(read, expected);
      EXPECT_DOUBLE_EQ(read.Stats().Distance, track.Stats().Distance);
      EXPECT_EQ(read.Stats().ElapsedTime.Value().Seconds(), track.Stats().ElapsedTime.Value().Seconds());
    }
  }
  gdb::SetSegmentHandlingSource(nullptr);
}

}  // namespace gdbtrackstreamtest
