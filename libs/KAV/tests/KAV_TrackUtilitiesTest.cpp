// Track files: GPX logs read into tracks and databases and written from tracks (checked by
// xmllint against the GPX 1.1 schema and read back by python3's own XML parser), FIT
// activities converted to GPX, their time spans, and whether they cover a track. The FIT
// files are made by tools/fit/make_fit_fixtures.py.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "FITEX_ReadFitFiles.h"
#include "GDB_Database.h"
#include "GDB_Name.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_Trackpoint.h"
#include "GEO_Position.h"
#include "GPXEX_TestSupport.h"
#include "KAV_TrackUtilities.h"
#include "THR_Cancel.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"

namespace kav_trackutilitiestest {

// A track of `points` points, one a second, each with a heart rate.
std::string Trk(const std::string& name, int points) {
  std::string text = "<trk><name>" + name + "</name><trkseg>";
  for (int i = 0; i < points; ++i) {
    text += "<trkpt lat=\"47." + std::to_string(100 + i) + "\" lon=\"8.5\"><ele>400</ele><time>2024-05-01T06:00:0" +
            std::to_string(i) +
            "Z</time><extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>" + std::to_string(120 + i) +
            "</gpxtpx:hr></gpxtpx:TrackPointExtension></extensions></trkpt>";
  }
  return text + "</trkseg></trk>";
}

const std::string gcGpx11 = "http://www.topografix.com/GPX/1/1";

std::string Gpx(const std::string& ns, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx xmlns=\"" + ns +
         "\" version=\"1.1\" creator=\"test\" "
         "xmlns:gpxtpx=\"http://www.talvex.com/xmlschemas/TrackPointExtension/v1\">" +
         body + "</gpx>\n";
}

gdb::TrackId_t Key(const std::wstring& name) { return gdb::TrackId_t(gdb::Name_t(name), gdb::TrackType_t::Type_t{0}); }

gdb::Trackpoint_t Point(const geo::Position_t& position, const glo::Optional_t<glo::Time_t>& time) {
  gdb::Trackpoint_t point;
  point.Position = position;
  point.Time = time;
  return point;
}

gdb::Database_t NewDatabase() { return gdb::Database_t(gdb::Name_t(L""), 32); }

std::vector<std::wstring> TrackNames(const gdb::Database_t& database) {
  std::vector<std::wstring> names;
  for (gdb::trk_iterator it = database.trk_begin(); it != database.trk_end(); ++it) {
    names.push_back(it->first.Name().Str());
  }
  return names;
}

// A cancel test that fires once the watched database holds `limit` tracks.
class CancelAtTrackCount_t : public thr::CancelRequestedFunctor_t {
 public:
  CancelAtTrackCount_t(const gdb::Database_t& database, std::size_t limit) : mDatabase(database), mLimit(limit) {}
  bool operator()() const override { return TrackNames(mDatabase).size() >= mLimit; }

 private:
  const gdb::Database_t& mDatabase;
  std::size_t mLimit;
};

class KavTrackFiles : public ::testing::Test {
 protected:
  std::wstring Write(const std::string& name, const std::string& content) {
    gpxtest::WriteFile(mFolder.File(name), content);
    return mFolder.WFile(name);
  }

  gpxtest::Folder_t mFolder;
  thr::CancelRequestedFunctor_t mCancel;
};

TEST_F(KavTrackFiles, ReadGpxTrackGivesTheFirstTrackInTrackOrder) {
  const std::wstring path = Write("log.gpx", Gpx(gcGpx11, Trk("Beta", 3) + Trk("Alpha", 5)));
  const std::unique_ptr<gdb::Track_t> track = kav::ReadGpxTrack(path, mCancel);
  ASSERT_NE(track, nullptr);
  ASSERT_EQ(gdb::Track_t::distance(track->begin(), track->end()), 5u);
  int i = 0;
  for (const gdb::Trackpoint_t& point : *track) {
    EXPECT_EQ(point.HeartRate.Value(), 120 + i);
    EXPECT_EQ(point.Time.Value().Seconds(), glo::Time_t(2024, 5, 1, 6, 0, static_cast<uint16_t>(i)).Seconds());
    ++i;
  }
}

TEST_F(KavTrackFiles, ReadGpxTrackGivesNothingWithoutATrackOnErrorsOrWhenCancelled) {
  const std::string oneTrack = Trk("Only", 2);
  EXPECT_EQ(kav::ReadGpxTrack(Write("none.gpx", Gpx(gcGpx11, "")), mCancel), nullptr);
  // Only GPX 1.1 is taken; a GPX 1.0 file, a file that is no XML and a missing one give nothing.
  EXPECT_EQ(kav::ReadGpxTrack(Write("v10.gpx", Gpx("http://www.topografix.com/GPX/1/0", oneTrack)), mCancel),
            nullptr);
  EXPECT_EQ(kav::ReadGpxTrack(Write("broken.gpx", "<gpx"), mCancel), nullptr);
  EXPECT_EQ(kav::ReadGpxTrack(Write("plain.gpx", "just some text\n"), mCancel), nullptr);
  EXPECT_EQ(kav::ReadGpxTrack(Write("missing.gpx", "") + L".nope", mCancel), nullptr);
  const std::wstring good = Write("good.gpx", Gpx(gcGpx11, oneTrack));
  ASSERT_NE(kav::ReadGpxTrack(good, mCancel), nullptr);
  mCancel.Set();
  EXPECT_EQ(kav::ReadGpxTrack(good, mCancel), nullptr);
}

TEST_F(KavTrackFiles, ReadGpxTracksAddsEveryTrackUnderAUniqueKey) {
  gdb::Database_t database = NewDatabase();
  gdb::Track_t existing;
  existing.push_back(Point(geo::Position_t(1000, 2000), glo::Optional_t<glo::Time_t>()));
  database.trk_insert(Key(L"Ride"), existing);

  const std::wstring path = Write("three.gpx", Gpx(gcGpx11, Trk("Ride", 2) + Trk("B", 3) + Trk("C", 4)));
  kav::ReadGpxTracks(path, database, mCancel);
  EXPECT_EQ(TrackNames(database), (std::vector<std::wstring>{L"B", L"C", L"Ride", L"Ride 001"}));
  // The file's "Ride" went in under the numbered name; the database's own stays as it was.
  EXPECT_EQ(database.trk_find(Key(L"Ride 001"))->second.PointCount(), 2u);
  EXPECT_EQ(database.trk_find(Key(L"Ride"))->second.begin()->Position.Lat(), 1000);
  EXPECT_EQ(database.trk_find(Key(L"C"))->second.PointCount(), 4u);

  // Nothing is added from a file without tracks, a GPX 1.0 file or a broken one.
  gdb::Database_t other = NewDatabase();
  kav::ReadGpxTracks(Write("none.gpx", Gpx(gcGpx11, "")), other, mCancel);
  kav::ReadGpxTracks(Write("v10.gpx", Gpx("http://www.topografix.com/GPX/1/0", Trk("A", 2))), other, mCancel);
  kav::ReadGpxTracks(Write("broken.gpx", "<gpx"), other, mCancel);
  EXPECT_TRUE(TrackNames(other).empty());
}

TEST_F(KavTrackFiles, ACancelBetweenTracksKeepsThoseInsertedBefore) {
  const std::wstring path = Write("three.gpx", Gpx(gcGpx11, Trk("A", 2) + Trk("B", 2) + Trk("C", 2)));
  gdb::Database_t database = NewDatabase();
  // The cancel request rises as soon as the first track has gone in.
  const CancelAtTrackCount_t cancel(database, 1);
  kav::ReadGpxTracks(path, database, cancel);
  EXPECT_EQ(TrackNames(database), (std::vector<std::wstring>{L"A"}));
  // A request standing before the reading inserts nothing.
  gdb::Database_t untouched = NewDatabase();
  mCancel.Set();
  kav::ReadGpxTracks(path, untouched, mCancel);
  EXPECT_TRUE(TrackNames(untouched).empty());
}

// The trackpoints of the file as python3's own XML parser reads them: one line per point,
// "<lat> <lon> <seconds since 1970>", after a first line with the track's name.
std::string PythonTrackPoints(const std::string& path) {
  const std::string script =
      "import sys, datetime, xml.etree.ElementTree as ET\n"
      "ns = {'g': 'http://www.topografix.com/GPX/1/1'}\n"
      "root = ET.parse(sys.argv[1]).getroot()\n"
      "for trk in root.findall('g:trk', ns):\n"
      "    print(trk.findtext('g:name', default='', namespaces=ns))\n"
      "    for p in trk.iterfind('.//g:trkpt', ns):\n"
      "        t = p.findtext('g:time', namespaces=ns)\n"
      "        s = int(datetime.datetime.fromisoformat(t.replace('Z', '+00:00')).timestamp()) if t else -1\n"
      "        print(p.get('lat'), p.get('lon'), s)\n";
  std::string output;
  tlx::test::SpawnOptions_t options;
  options.output = &output;
  options.mergeErrors = true;
  EXPECT_EQ(tlx::test::Spawn({"/usr/bin/python3", "-c", script, path}, options), 0) << output;
  return output;
}

struct ReadPoint_t {
  double lat = 0;
  double lon = 0;
  long seconds = 0;
};

// The name line and the points of PythonTrackPoints.
std::vector<ReadPoint_t> ParsePoints(const std::string& text, std::string& name) {
  std::istringstream in(text);
  std::getline(in, name);
  std::vector<ReadPoint_t> points;
  ReadPoint_t point;
  while (in >> point.lat >> point.lon >> point.seconds) points.push_back(point);
  return points;
}

double Degrees(int32_t semicircles) { return semicircles * (180.0 / 2147483648.0); }

TEST_F(KavTrackFiles, WriteGpxTrackWritesAValidFileWithThePointsAndTimes) {
  gpxtest::UseProgramResources();
  gdb::Track_t track;
  const glo::Time_t start(2024, 5, 1, 6, 0, 0);
  for (int i = 0; i < 5; ++i) {
    gdb::Trackpoint_t point = Point(geo::Position_t(562000000 + i * 1000, 105000000 - i * 700),
                                    glo::Time_t(start.Seconds() + i * 2));
    point.Altitude = 400.0 + i;
    point.HeartRate = static_cast<unsigned char>(120 + i);
    track.push_back(point);
  }
  const std::string path = mFolder.File("out.gpx");
  ASSERT_TRUE(kav::WriteGpxTrack(Key(L"Morning ride"), track, base::string::FromUtf8(path)));

  std::string lint;
  EXPECT_TRUE(gpxtest::XmllintValid(gpxtest::AllSchemas(mFolder), path, &lint)) << lint;
  std::string name;
  const std::vector<ReadPoint_t> points = ParsePoints(PythonTrackPoints(path), name);
  EXPECT_EQ(name, "Morning ride");
  ASSERT_EQ(points.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(points[i].lat, Degrees(562000000 + i * 1000), 1e-7) << i;
    EXPECT_NEAR(points[i].lon, Degrees(105000000 - i * 700), 1e-7) << i;
    EXPECT_EQ(points[i].seconds, start.Seconds() + i * 2) << i;
  }
  // Our own reader gets the other values back as well.
  const std::unique_ptr<gdb::Track_t> back = kav::ReadGpxTrack(base::string::FromUtf8(path), mCancel);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->operator[](4).HeartRate.Value(), 124);

  // A folder that does not exist cannot take the file.
  EXPECT_FALSE(kav::WriteGpxTrack(Key(L"Morning ride"), track, mFolder.WFile("missing/out.gpx")));
}

// FIT files of the fixture script, written once into a private folder.
class KavFitFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sFolder = new tlx::test::TempFolder_t("kavfit.");
    const std::vector<std::string> command = {"/usr/bin/python3",
                                              tlx::test::SourceDir() + "/tools/fit/make_fit_fixtures.py",
                                              sFolder->Path().string(),
                                              "activity",
                                              "activity_meridian",
                                              "untimed_track",
                                              "indoor",
                                              "crc_flipped",
                                              "activity_cut"};
    ASSERT_EQ(tlx::test::Spawn(command, {}), 0);
  }
  static void TearDownTestSuite() {
    delete sFolder;
    sFolder = nullptr;
  }

  static std::wstring Fit(const std::string& name) { return sFolder->PathOf(name + ".fit"); }

  // The points of the activity as the FIT reader gives them.
  static std::vector<gdb::Trackpoint_t> ActivityPoints(const std::string& name) {
    const std::unique_ptr<gdb::Track_t> track = fitex::ReadFitFiles_t().ReadTrackFromRecordFitFile(Fit(name));
    std::vector<gdb::Trackpoint_t> points;
    if (track) points.assign(track->begin(), track->end());
    return points;
  }

  static tlx::test::TempFolder_t* sFolder;
};

tlx::test::TempFolder_t* KavFitFiles::sFolder = nullptr;

// The fixture's activity: records one a second from FIT time 1000000000 (FIT times count
// from 1989-12-31 00:00:00 UTC, 631065600 seconds after 1970).
constexpr long gcActivityStart = 631065600L + 1000000000L;

TEST(KavFitFileMetadata, ContainsTimeIncludesBothEnds) {
  const kav::FitFileMetadata_t span{glo::Time_t(1000L), glo::Time_t(2000L)};
  const struct {
    long t;
    bool inside;
  } cases[] = {{999, false}, {1000, true}, {1500, true}, {2000, true}, {2001, false}};
  for (const auto& c : cases) EXPECT_EQ(span.ContainsTime(glo::Time_t(c.t)), c.inside) << c.t;
}

TEST_F(KavFitFiles, MetadataIsTheActivitysTimeSpan) {
  const glo::Optional_t<kav::FitFileMetadata_t> metadata = kav::FitFileMetadata(Fit("activity"));
  ASSERT_TRUE(metadata.IsKnown());
  EXPECT_EQ(metadata.Value().Start().Seconds(), gcActivityStart);
  EXPECT_EQ(metadata.Value().End().Seconds(), gcActivityStart + 59);
  // Records without time, records without position, a damaged file and a missing one.
  for (const char* name : {"untimed_track", "indoor", "crc_flipped", "activity_cut", "missing"}) {
    EXPECT_FALSE(kav::FitFileMetadata(Fit(name)).IsKnown()) << name;
  }
}

TEST_F(KavFitFiles, FitToGpxWritesTheRecordTrack) {
  gpxtest::UseProgramResources();
  tlx::test::TempFolder_t out("kavfitgpx.");
  const std::string path = (out.Path() / "activity.gpx").string();
  ASSERT_TRUE(kav::FitToGpx(Fit("activity"), base::string::FromUtf8(path)));

  gpxtest::Folder_t schemas;
  std::string lint;
  EXPECT_TRUE(gpxtest::XmllintValid(gpxtest::AllSchemas(schemas), path, &lint)) << lint;
  std::string name;
  const std::vector<ReadPoint_t> points = ParsePoints(PythonTrackPoints(path), name);
  ASSERT_EQ(points.size(), 60u);
  for (int i = 0; i < 60; i += 59) {
    EXPECT_NEAR(points[i].lat, Degrees(567890123 + i * 1000), 1e-7) << i;
    EXPECT_NEAR(points[i].lon, Degrees(123456789 - i * 700), 1e-7) << i;
    EXPECT_EQ(points[i].seconds, gcActivityStart + i) << i;
  }

  // An activity that cannot be read gives no file rather than an empty one.
  const std::string damaged = (out.Path() / "damaged.gpx").string();
  EXPECT_FALSE(kav::FitToGpx(Fit("crc_flipped"), base::string::FromUtf8(damaged)));
  EXPECT_FALSE(std::filesystem::exists(damaged));
  EXPECT_FALSE(kav::FitToGpx(Fit("activity"), out.PathOf("missing/activity.gpx")));
}

// The point moved by the given semicircles, with the given time (or none).
gdb::Trackpoint_t Moved(const gdb::Trackpoint_t& point, int32_t lat, int32_t lon,
                        const glo::Optional_t<glo::Time_t>& time) {
  return Point(geo::Position_t(point.Position.Lat() + lat, point.Position.Lon() + lon), time);
}

gdb::Trackpoint_t Moved(const gdb::Trackpoint_t& point, int32_t lat = 0, int32_t lon = 0) {
  return Moved(point, lat, lon, point.Time);
}

glo::Time_t Shifted(const gdb::Trackpoint_t& point, long seconds) {
  return glo::Time_t(point.Time.Value().Seconds() + seconds);
}

gdb::Track_t TrackOf(const std::vector<gdb::Trackpoint_t>& points) {
  gdb::Track_t track;
  for (const gdb::Trackpoint_t& point : points) track.push_back(point);
  return track;
}

TEST_F(KavFitFiles, ContainsTrackWhenTheEndsLieNearTheActivity) {
  const std::vector<gdb::Trackpoint_t> p = ActivityPoints("activity");
  ASSERT_EQ(p.size(), 60u);
  const glo::Optional_t<glo::Time_t> none;
  const struct {
    const char* what;
    std::vector<gdb::Trackpoint_t> points;
    bool contained;
  } cases[] = {
      {"on the activity's points", {p[10], p[20], p[30]}, true},
      {"325 semicircles off", {Moved(p[10], 325, -325), Moved(p[30], -325, 325)}, true},
      {"326 in latitude at the first point", {Moved(p[10], 326, 0), p[30]}, false},
      {"326 in longitude at the first point", {Moved(p[10], 0, -326), p[30]}, false},
      {"326 in latitude at the last point", {p[10], Moved(p[30], -326, 0)}, false},
      {"326 in longitude at the last point", {p[10], Moved(p[30], 0, 326)}, false},
      {"the middle points do not count", {p[10], Moved(p[20], 5000, 5000), Moved(p[25], 0, 0, none), p[30]}, true},
      {"equal ends", {p[0], p[59]}, true},
      {"one second before the start", {Moved(p[0], 0, 0, Shifted(p[0], -1)), p[30]}, false},
      {"one second after the end", {p[30], Moved(p[59], 0, 0, Shifted(p[59], 1))}, false},
      {"only the last of two points timed", {Moved(p[10], 0, 0, none), p[30]}, false},
      {"only the first of two points timed", {p[10], Moved(p[30], 0, 0, none)}, false},
      {"one timed point near", {Moved(p[15], 325, 325)}, true},
      {"one timed point far", {Moved(p[15], 0, 326)}, false},
      {"no point", {}, false},
      {"one untimed point", {Moved(p[15], 0, 0, none)}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kav::FitFileContainsTrack(Fit("activity"), TrackOf(c.points)), c.contained) << c.what;
  }
}

TEST_F(KavFitFiles, ContainsTrackComparesLongitudesAcrossTheMeridian) {
  const std::vector<gdb::Trackpoint_t> p = ActivityPoints("activity_meridian");
  ASSERT_EQ(p.size(), 4u);
  ASSERT_EQ(p[1].Position.Lon(), 2147483547);
  ASSERT_EQ(p[2].Position.Lon(), -2147483549);
  const int32_t lat = p[1].Position.Lat();
  // Each of the track's points lies on the other side of the meridian from the activity's
  // point of its time: 200 semicircles apart the short way round.
  const gdb::Track_t across = TrackOf({Point(geo::Position_t(lat, -2147483549), p[1].Time),
                                       Point(geo::Position_t(lat, 2147483547), p[2].Time)});
  EXPECT_TRUE(kav::FitFileContainsTrack(Fit("activity_meridian"), across));
  // 400 semicircles the short way round is too far.
  const gdb::Track_t farther = TrackOf({Point(geo::Position_t(lat, -2147483349), p[1].Time),
                                        Point(geo::Position_t(lat, 2147483547), p[2].Time)});
  EXPECT_FALSE(kav::FitFileContainsTrack(Fit("activity_meridian"), farther));
}

// Counts the opens of one file, as the kernel reports them, from construction on.
class OpenCounter_t {
 public:
  explicit OpenCounter_t(const std::string& path) : mFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (mFd >= 0) mWatch = inotify_add_watch(mFd, path.c_str(), IN_OPEN);
  }
  ~OpenCounter_t() {
    if (mFd >= 0) ::close(mFd);
  }
  OpenCounter_t(const OpenCounter_t&) = delete;
  OpenCounter_t& operator=(const OpenCounter_t&) = delete;
  bool Watching() const { return mFd >= 0 && mWatch >= 0; }
  // The opens reported since the last call.
  int Opens() {
    int opens = 0;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(mFd, buffer, sizeof buffer);
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->mask & IN_OPEN) ++opens;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return opens;
  }

 private:
  int mFd;
  int mWatch = -1;
};

TEST_F(KavFitFiles, ContainsTrackAnswersATrackWithoutStartOrEndTimeWithoutOpeningTheFile) {
  const std::vector<gdb::Trackpoint_t> p = ActivityPoints("activity");
  ASSERT_EQ(p.size(), 60u);
  const glo::Optional_t<glo::Time_t> none;
  OpenCounter_t counter(base::string::ToUtf8(Fit("activity")));
  ASSERT_TRUE(counter.Watching());
  const struct {
    const char* what;
    std::vector<gdb::Trackpoint_t> points;
  } cases[] = {
      {"no point", {}},
      {"one untimed point", {Moved(p[15], 0, 0, none)}},
      {"the first point untimed", {Moved(p[10], 0, 0, none), p[20], p[30]}},
      {"the last point untimed", {p[10], p[20], Moved(p[30], 0, 0, none)}},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(kav::FitFileContainsTrack(Fit("activity"), TrackOf(c.points))) << c.what;
    EXPECT_EQ(counter.Opens(), 0) << c.what;
  }
  // A timed track is tested against the file, which the counter sees opened.
  EXPECT_TRUE(kav::FitFileContainsTrack(Fit("activity"), TrackOf({p[10], p[30]})));
  EXPECT_GE(counter.Opens(), 1);
}

TEST_F(KavFitFiles, ContainsTrackIsFalseForFilesWithoutATimedTrack) {
  const std::vector<gdb::Trackpoint_t> p = ActivityPoints("activity");
  ASSERT_EQ(p.size(), 60u);
  const gdb::Track_t track = TrackOf({p[10], p[30]});
  for (const char* name : {"crc_flipped", "activity_cut", "untimed_track", "indoor", "missing"}) {
    EXPECT_FALSE(kav::FitFileContainsTrack(Fit(name), track)) << name;
  }
}

}  // namespace kav_trackutilitiestest
