// FIT files read into geodata by path: activities into a track with its laps (into a database or
// returned), locations into waypoints, courses into a named track, and every failure (missing,
// damaged, cut, unsupported, unreadable stream) giving nothing but a debug-log line. The files
// are made by tools/fit/make_fit_fixtures.py, an independent writer of the file layout.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <regex>
#include <vector>

#include "../../FIT/tests/FIT_TestFixtures.h"
#include "BASE_Utf.h"
#include "FITEX_FitListener.h"
#include "FITEX_ReadFitFiles.h"
#include "FIT_Mesgs.h"
#include "GDB_Database.h"
#include "GDB_Name.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_Trackpoint.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GLO_Time.h"
#include "TELEMETRY_Laps.h"
#include "TELEMETRY_Telemetry.h"
#include "TLX_NamedPipe.h"
#include "TLX_TestFolder.h"
#include "WIN_DebugServer.h"
#include "WIN_RegValue.h"

// A namespace of this file's own, so that a unity build keeps its names apart.
namespace fitex_read_fit_files_test {

namespace fs = std::filesystem;

// 1000000000 seconds after 1989-12-31 00:00:00 UTC.
constexpr long kT0 = 1631065600;

// The fixture files, written once into a folder of this process.
const tlx::test::TempFolder_t& Folder() {
  static const tlx::test::TempFolder_t folder("fitex_read_");
  return folder;
}

std::wstring PathOf(const std::string& name) {
  static const std::map<std::string, std::string> files = [] {
    const auto made = fit_test::MakeFixtures({"activity", "indoor", "geodata_edges", "untimed_track", "locations",
                                              "course_loop", "course_unnamed", "course_without_course_mesg",
                                              "laps_only", "crc_flipped", "activity_cut", "developer_fields",
                                              "protocol_20"});
    for (const auto& [fixture, bytes] : made) {
      std::ofstream(Folder().Path() / (fixture + ".fit"), std::ios::binary) << bytes;
    }
    return made;
  }();
  if (!files.count(name)) throw std::runtime_error("no FIT fixture " + name);
  return Folder().PathOf(name + ".fit");
}

gdb::Database_t NewDatabase() { return gdb::Database_t(gdb::Name_t(L""), 32); }

std::vector<gdb::Trackpoint_t> Points(const gdb::Track_t& track) {
  std::vector<gdb::Trackpoint_t> points;
  for (const gdb::Trackpoint_t& point : track) points.push_back(point);
  return points;
}

struct Lap {
  double start;
  double end;
  friend bool operator==(const Lap&, const Lap&) = default;
};

// The laps under the laps key, checking they are of type 0; empty when there are none.
std::vector<Lap> Laps(const gdb::Track_t& track) {
  std::vector<Lap> laps;
  const auto data = track.Extensions().GetExtension<telemetry::LapsData_t>(0);
  if (!data) return laps;
  EXPECT_EQ(data->LapType(), 0u);
  for (const auto& lap : data->Laps()) laps.push_back({lap->StartTime(), lap->EndTime()});
  return laps;
}

// Track keys (their names) and tracks of the database.
std::map<std::wstring, const gdb::Track_t*> Tracks(const gdb::Database_t& database) {
  std::map<std::wstring, const gdb::Track_t*> tracks;
  for (auto it = database.trk_begin(); !it.Equals(database.trk_end()); ++it) {
    tracks[it->first.Name().Str()] = &it->second;
  }
  return tracks;
}

std::map<std::wstring, gdb::Waypoint_t> Waypoints(const gdb::Database_t& database) {
  std::map<std::wstring, gdb::Waypoint_t> waypoints;
  for (auto it = database.wpt_begin(); !it.Equals(database.wpt_end()); ++it) {
    waypoints.emplace(it->first.Name().Str(), it->second);
  }
  return waypoints;
}

std::wstring LocalName(long seconds) {
  return glo::Time_t(seconds).ToStringLocal(glo::Time_t::eShortDate, glo::Time_t::eMediumTime);
}

// The generator's ride: 60 one-second records from FIT time 1000000000, a lap every 20 records.
void ExpectRide(const gdb::Track_t& track) {
  const auto points = Points(track);
  ASSERT_EQ(points.size(), 60u);
  for (int i = 0; i < 60; ++i) {
    SCOPED_TRACE(i);
    const gdb::Trackpoint_t& p = points[i];
    EXPECT_EQ(p.Position.Lat(), 567890123 + i * 1000);
    EXPECT_EQ(p.Position.Lon(), 123456789 - i * 700);
    ASSERT_TRUE(p.Time.IsKnown());
    EXPECT_EQ(p.Time.Value().Seconds(), kT0 + i);
    ASSERT_TRUE(p.Altitude.IsKnown());
    EXPECT_NEAR(p.Altitude.Value(), (2500 + (i % 50) * 5) / 5.0 - 500.0, 1e-4);
    ASSERT_TRUE(p.Temperature.IsKnown());
    EXPECT_EQ(p.Temperature.Value(), -5 + i % 30);
    ASSERT_TRUE(p.HeartRate.IsKnown());
    EXPECT_EQ(p.HeartRate.Value(), 120 + i % 40);
    ASSERT_TRUE(p.Cadence.IsKnown());
    EXPECT_EQ(p.Cadence.Value(), 80 + i % 20);
    ASSERT_TRUE(p.Power.IsKnown());
    EXPECT_EQ(p.Power.Value(), 150 + i % 90);
    ASSERT_TRUE(p.Speed.IsKnown());
    EXPECT_NEAR(p.Speed.Value(), (5000 + (i % 11) * 100) / 1000.0, 1e-6);
    // Nothing the file does not carry, and one continuous run of points.
    EXPECT_FALSE(p.Depth.IsKnown());
    EXPECT_FALSE(p.WaterTemperature.IsKnown());
    EXPECT_FALSE(p.AmbientTemperature.IsKnown());
    EXPECT_FALSE(p.AmbientPressure.IsKnown());
    EXPECT_FALSE(p.BarometricPressure.IsKnown());
    EXPECT_TRUE(p.Accelerations.empty());
    EXPECT_FALSE(p.NewSegment);
  }
  EXPECT_EQ(Laps(track), (std::vector<Lap>{{kT0, kT0 + 19.0}, {kT0 + 19.0, kT0 + 39.0}, {kT0 + 39.0, kT0 + 59.0}}));
}

TEST(ReadFitFiles, ActivityGivesItsTrackpointsWithSensorValuesAndLaps) {
  fitex::ReadFitFiles_t reader;
  const auto track = reader.ReadTrackFromRecordFitFile(PathOf("activity"));
  ASSERT_NE(track, nullptr);
  ExpectRide(*track);
}

TEST(ReadFitFiles, ActivityIntoDatabaseIsKeyedByItsFirstTimeAndMadeUnique) {
  fitex::ReadFitFiles_t reader;
  gdb::Database_t database = NewDatabase();
  reader.ReadRecordFitFile(PathOf("activity"), database);
  reader.ReadRecordFitFile(PathOf("activity"), database);
  const auto tracks = Tracks(database);
  const std::wstring name = LocalName(kT0);
  ASSERT_EQ(tracks.size(), 2u);
  ASSERT_TRUE(tracks.count(name));
  ASSERT_TRUE(tracks.count(name + L" 001"));
  ExpectRide(*tracks.at(name));
  ExpectRide(*tracks.at(name + L" 001"));
}

TEST(ReadFitFiles, IndoorActivityGivesNoTrackButItsHeartRate) {
  fitex::ReadFitFiles_t reader;
  gdb::Database_t database = NewDatabase();
  reader.ReadRecordFitFile(PathOf("indoor"), database);
  EXPECT_TRUE(database.empty());
  EXPECT_EQ(reader.ReadTrackFromRecordFitFile(PathOf("indoor")), nullptr);

  const auto store = reader.ReadTelemetryFromRecordFitFile(PathOf("indoor"));
  ASSERT_NE(store, nullptr);
  ASSERT_NE(store->Channel<telemetry::HeartRateData_t>(), nullptr);
  EXPECT_EQ(store->Channel<telemetry::HeartRateData_t>()->size(), 30u);
  EXPECT_EQ(store->DataAtTime<telemetry::HeartRateData_t>(kT0 + 29)->value, 129);
  EXPECT_EQ(store->Channel<telemetry::PositionData_t>(), nullptr);
}

// Laps without a positioned record: no track, the laps are dropped with it.
TEST(ReadFitFiles, LapsWithoutPositionsGiveNoTrack) {
  fitex::ReadFitFiles_t reader;
  gdb::Database_t database = NewDatabase();
  reader.ReadRecordFitFile(PathOf("laps_only"), database);
  EXPECT_TRUE(database.empty());
  EXPECT_EQ(reader.ReadTrackFromRecordFitFile(PathOf("laps_only")), nullptr);
}

TEST(ReadFitFiles, RecordAndLapEdges) {
  fitex::ReadFitFiles_t reader;
  testing::internal::CaptureStderr();
  const auto track = reader.ReadTrackFromRecordFitFile(PathOf("geodata_edges"));
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_NE(track, nullptr);
  const auto points = Points(*track);
  // Latitude 2^30 + 1 and the record without longitude are skipped.
  ASSERT_EQ(points.size(), 3u);

  // Stamped 0: no time; altitude raw 2500 is 0 m; temperature -5.
  EXPECT_EQ(points[0].Position.Lat(), 1000);
  EXPECT_FALSE(points[0].Time.IsKnown());
  ASSERT_TRUE(points[0].Altitude.IsKnown());
  EXPECT_EQ(points[0].Altitude.Value(), 0.0);
  ASSERT_TRUE(points[0].Temperature.IsKnown());
  EXPECT_EQ(points[0].Temperature.Value(), -5.0);

  // Latitude exactly 2^30; altitude raw 0xFFFF and temperature 127 give none.
  EXPECT_EQ(points[1].Position.Lat(), 1 << 30);
  ASSERT_TRUE(points[1].Time.IsKnown());
  EXPECT_EQ(points[1].Time.Value().Seconds(), kT0 + 1);
  EXPECT_FALSE(points[1].Altitude.IsKnown());
  EXPECT_FALSE(points[1].Temperature.IsKnown());
  EXPECT_FALSE(points[1].HeartRate.IsKnown());

  EXPECT_EQ(points[2].Position.Lat(), -(1 << 30));
  EXPECT_EQ(points[2].Altitude.Value(), 100.0);

  // Only the lap with both times stays; a start beyond the calendar and an end beyond it are
  // warned about, the markers for no time are not.
  EXPECT_EQ(Laps(*track), (std::vector<Lap>{{double(kT0), kT0 + 4.0}}));
  EXPECT_EQ(log,
            "Log: WARNING: start time outside of glo::Time_t's bounds.\n"
            "Log: WARNING: end time outside of glo::Time_t's bounds.\n");

  // The track is named after the first record that has both a position and a time.
  gdb::Database_t database = NewDatabase();
  reader.ReadRecordFitFile(PathOf("geodata_edges"), database);
  const auto tracks = Tracks(database);
  ASSERT_EQ(tracks.size(), 1u);
  EXPECT_EQ(tracks.begin()->first, LocalName(kT0 + 1));
}

TEST(ReadFitFiles, TrackWithoutTimesGetsAGeneratedName) {
  fitex::ReadFitFiles_t reader;
  gdb::Database_t database = NewDatabase();
  // The name a fresh database generates first.
  const std::wstring generated = NewDatabase().trk_unique_key(L"").Name().Str();
  reader.ReadRecordFitFile(PathOf("untimed_track"), database);
  const auto tracks = Tracks(database);
  ASSERT_EQ(tracks.size(), 1u);
  EXPECT_FALSE(generated.empty());
  EXPECT_EQ(tracks.begin()->first, generated);
  EXPECT_EQ(Points(*tracks.begin()->second).size(), 5u);
}

TEST(ReadFitFiles, LocationsBecomeWaypoints) {
  fitex::ReadFitFiles_t reader;
  gdb::Database_t database = NewDatabase();
  const glo::Time_t before;  // now
  reader.ReadLocationFitFile(PathOf("locations"), database);
  const auto waypoints = Waypoints(database);

  // "No position" and "Too far north" are skipped; the second "Summit" and the nameless one get
  // keys of their own.
  ASSERT_EQ(waypoints.size(), 8u);
  EXPECT_FALSE(waypoints.count(L"No position"));
  EXPECT_FALSE(waypoints.count(L"Too far north"));
  ASSERT_TRUE(waypoints.count(L"Summit"));

  std::vector<std::wstring> others;
  for (const auto& [name, waypoint] : waypoints) {
    if (name == L"Summit" || name == L"Hut" || name == L"Flag 107" || name == L"Last entry" || name == L"Beyond" ||
        name == L"Berg \U0001F3D4") {
      continue;
    }
    others.push_back(name);
  }
  ASSERT_EQ(others.size(), 2u);  // the second Summit and the nameless location
  const gdb::Waypoint_t* secondSummit = nullptr;
  const gdb::Waypoint_t* nameless = nullptr;
  for (const std::wstring& name : others) {
    (waypoints.at(name).Position().Lat() == 101 ? secondSummit : nameless) = &waypoints.at(name);
    EXPECT_FALSE(name.empty());
  }
  ASSERT_NE(secondSummit, nullptr);
  ASSERT_NE(nameless, nullptr);
  EXPECT_EQ(nameless->Position().Lat(), 109);

  // Symbols through the location table: 0 is the airport (107); 31, 83, 107 and values beyond
  // 136 are the blue flag (141); 136 is the last entry (248).
  const std::map<std::wstring, int> symbols = {
      {L"Summit", 107}, {L"Hut", 141}, {L"Flag 107", 141}, {L"Last entry", 248}, {L"Beyond", 141}};
  for (const auto& [name, symbol] : symbols) EXPECT_EQ(int(waypoints.at(name).Symbol()), symbol) << name;
  EXPECT_EQ(int(secondSummit->Symbol()), 141);

  const gdb::Waypoint_t& summit = waypoints.at(L"Summit");
  EXPECT_EQ(summit.Position().Lat(), 100);
  EXPECT_EQ(summit.Position().Lon(), 200);
  EXPECT_EQ(summit.Description(), L"first one");
  ASSERT_TRUE(summit.Elevation().IsKnown());
  EXPECT_EQ(summit.Elevation().Value(), 100.0);
  ASSERT_TRUE(summit.CreationTime().IsKnown());
  EXPECT_EQ(summit.CreationTime().Value().Seconds(), kT0);

  // Text beyond U+FFFF reaches names and descriptions as one character.
  const gdb::Waypoint_t& hut = waypoints.at(L"Hut");
  EXPECT_EQ(hut.Description(), L"Gipfel \U0001F3D4");
  EXPECT_EQ(hut.Elevation().Value(), 0.0);
  EXPECT_TRUE(waypoints.count(L"Berg \U0001F3D4"));
  EXPECT_FALSE(secondSummit->Elevation().IsKnown());

  // Without a usable timestamp the creation time is the time of reading.
  for (const std::wstring name : {L"Hut", L"Flag 107"}) {
    ASSERT_TRUE(waypoints.at(name).CreationTime().IsKnown()) << name;
    EXPECT_GE(waypoints.at(name).CreationTime().Value().Seconds(), before.Seconds()) << name;
  }
}

TEST(ReadFitFiles, CourseIsKeyedByItsName) {
  fitex::ReadFitFiles_t reader;
  gdb::Database_t database = NewDatabase();
  reader.ReadCourseFitFile(PathOf("course_loop"), database);
  reader.ReadCourseFitFile(PathOf("course_loop"), database);
  reader.ReadCourseFitFile(PathOf("course_unnamed"), database);
  const auto tracks = Tracks(database);
  ASSERT_EQ(tracks.size(), 3u);
  ASSERT_TRUE(tracks.count(L"Loop"));
  ASSERT_TRUE(tracks.count(L"Loop 001"));
  // An empty course name leaves the name of the first record time.
  ASSERT_TRUE(tracks.count(LocalName(kT0)));
  const auto points = Points(*tracks.at(L"Loop"));
  ASSERT_EQ(points.size(), 10u);
  EXPECT_EQ(points[9].Position.Lat(), 400000000 + 9 * 500);
  EXPECT_TRUE(Laps(*tracks.at(L"Loop")).empty());

  gdb::Database_t other = NewDatabase();
  reader.ReadCourseFitFile(PathOf("course_without_course_mesg"), other);
  const auto named = Tracks(other);
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named.begin()->first, LocalName(kT0));
}

// Files the reader refuses: nothing inserted, null results, and the next file of an import is
// read as usual.
TEST(ReadFitFiles, RefusedFilesGiveNothingAndTheImportGoesOn) {
  fitex::ReadFitFiles_t reader;
  gdb::Database_t database = NewDatabase();
  for (const std::string name : {"crc_flipped", "activity_cut", "developer_fields", "protocol_20"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(reader.ReadTrackFromRecordFitFile(PathOf(name)), nullptr);
    EXPECT_EQ(reader.ReadTelemetryFromRecordFitFile(PathOf(name)), nullptr);
    reader.ReadRecordFitFile(PathOf(name), database);
    reader.ReadCourseFitFile(PathOf(name), database);
    reader.ReadLocationFitFile(PathOf(name), database);
    std::fstream stream;
    EXPECT_FALSE(reader.CheckFitFile(PathOf(name), stream));
  }
  const std::wstring missing = Folder().PathOf("missing.fit");
  EXPECT_EQ(reader.ReadTrackFromRecordFitFile(missing), nullptr);
  reader.ReadRecordFitFile(missing, database);
  EXPECT_TRUE(database.empty());

  // A named pipe no one writes to, a device or a folder where the file should be is refused
  // at once by every read.
  const std::string fifo = (Folder().Path() / "pipe.fit").string();
  ASSERT_TRUE(tlx::test::MakeNamedPipe(fifo));
  for (const std::wstring& path : {Folder().PathOf("pipe.fit"), std::wstring(L"/dev/zero"), Folder().PathOf("")}) {
    SCOPED_TRACE(base::string::ToUtf8(path));
    tlx::test::WithinTimeOnPipe(fifo, [&] {
      std::fstream stream;
      EXPECT_FALSE(reader.CheckFitFile(path, stream));
      EXPECT_FALSE(stream.is_open());
      EXPECT_EQ(reader.ReadTrackFromRecordFitFile(path), nullptr);
      EXPECT_EQ(reader.ReadTelemetryFromRecordFitFile(path), nullptr);
      reader.ReadRecordFitFile(path, database);
      reader.ReadCourseFitFile(path, database);
      reader.ReadLocationFitFile(path, database);
    });
  }
  EXPECT_TRUE(database.empty());

  reader.ReadRecordFitFile(PathOf("activity"), database);
  EXPECT_EQ(Tracks(database).size(), 1u);
}

TEST(ReadFitFiles, PathsWithNonAsciiCharactersOpen) {
  fs::copy_file(fs::path(base::string::ToUtf8(PathOf("activity"))),
                Folder().Path() / "Fahrt \xC3\xBC\xF0\x9F\x9A\xB4.fit", fs::copy_options::overwrite_existing);
  fitex::ReadFitFiles_t reader;
  const auto track = reader.ReadTrackFromRecordFitFile(Folder().PathOf("Fahrt \xC3\xBC\xF0\x9F\x9A\xB4.fit"));
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(Points(*track).size(), 60u);
  std::fstream stream;
  EXPECT_TRUE(reader.CheckFitFile(Folder().PathOf("Fahrt \xC3\xBC\xF0\x9F\x9A\xB4.fit"), stream));
  EXPECT_TRUE(stream.is_open());
}

// ---- The debug log --------------------------------------------------------------------------

std::string EscapeRegex(const std::string& text) {
  return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs in a fresh process with settings and Application Support of its own and the debug log
// on: reads a missing file and refused ones, then prints the log and exits with 0 when every
// expected line is in it.
void ReadFailuresWithDebugLog(const fs::path& home) {
  fs::remove_all(home);
  fs::create_directories(home / "config");
  fs::create_directories(home / "data");
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  win::Registry().ShowDebug().Set(true);

  fitex::ReadFitFiles_t reader;
  gdb::Database_t database = NewDatabase();
  const std::wstring missing = Folder().PathOf("no such file.fit");
  reader.ReadRecordFitFile(missing, database);
  reader.ReadRecordFitFile(PathOf("crc_flipped"), database);
  reader.ReadLocationFitFile(PathOf("activity_cut"), database);
  const bool nullResults = reader.ReadTrackFromRecordFitFile(PathOf("developer_fields")) == nullptr;

  // The last path ends no line, so the log still holds it unwritten: end the line.
  win::DebugServer().PrintStr("\n");
  const std::string log = ReadWhole(base::string::ToUtf8(win::DebugServer().Path()));
  std::fputs(log.c_str(), stderr);
  // Each message ends its line; the path follows after the next line's time stamp, and no line
  // feed follows the path.
  const auto logged = [&log](const std::string& message, const std::wstring& path) {
    return std::regex_search(log, std::regex(message + "\n[^\n]*: " + EscapeRegex(base::string::ToUtf8(path))));
  };
  const bool ok = nullResults && database.empty() && logged("Error opening FIT file: ", missing) &&
                  logged("FIT file integrity failed: ", PathOf("crc_flipped")) &&
                  logged("FIT file integrity failed: ", PathOf("activity_cut")) &&
                  logged("FIT file integrity failed: ", PathOf("developer_fields"));
  fs::remove_all(home);
  std::exit(ok ? 0 : 1);
}

TEST(ReadFitFiles, FailuresAreWrittenToTheDebugLog) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* tmp = std::getenv("TMPDIR");
  const fs::path home = fs::path(tmp && *tmp ? tmp : "/tmp") / ("fitex-log-" + std::to_string(getpid()));
  // The child process removes the folder it made.
  EXPECT_EXIT(ReadFailuresWithDebugLog(home), testing::ExitedWithCode(0), "");
}

// ---- The listener on its own -------------------------------------------------------------

TEST(FitListener, TrackHandOverAndCourseNames) {
  gdb::Database_t database = NewDatabase();
  fitex::FitListener_t listener(database);
  EXPECT_TRUE(listener.Track().empty());
  EXPECT_EQ(listener.ReleaseLaps(), nullptr);

  // A lap without times is dropped, but the lap list exists after it.
  fit::LapMesg lap;
  listener.OnMesg(lap);
  const auto laps = listener.ReleaseLaps();
  ASSERT_NE(laps, nullptr);
  EXPECT_TRUE(laps->Laps().empty());

  // A replaced track is a copy; records go on after its points.
  fit::RecordMesg record;
  record.SetPositionLat(10);
  record.SetPositionLong(20);
  listener.OnMesg(record);
  gdb::Track_t copy = listener.Track();
  listener.Track(copy);
  listener.OnMesg(record);
  EXPECT_EQ(Points(listener.Track()).size(), 2u);
  EXPECT_EQ(Points(copy).size(), 1u);

  // An empty course name leaves the last non-empty one.
  fit::CourseMesg course;
  EXPECT_FALSE(listener.CourseName().IsKnown());
  course.SetCourseName(L"Loop");
  listener.OnMesg(course);
  course.SetCourseName(L"");
  listener.OnMesg(course);
  ASSERT_TRUE(listener.CourseName().IsKnown());
  EXPECT_EQ(listener.CourseName().Value(), L"Loop");

  const auto track = listener.ReleaseTrack();
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(listener.ReleaseTrack(), nullptr);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(listener.Track(), "");
  EXPECT_DEATH(listener.OnMesg(record), "");
}

}  // namespace fitex_read_fit_files_test
