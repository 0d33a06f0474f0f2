// A clip's FIT logs read through the libraries' own track-log reader: the GPS log with the "fit"
// extension and the camera's FIT file. The files are made by tools/fit/make_fit_fixtures.py.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "FND_PropertyList.h"
#include "GDB_Track.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TestSupport.h"
#include "PROJECT_TrackLogReader.h"
#include "TELEMETRY_Laps.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"

// A namespace of this file's own, so that a unity build keeps its names apart.
namespace project_fit_log_test {

using project_test::Narrow;
using project_test::Wide;
namespace fs = std::filesystem;

// Writes the named fixtures into the folder.
void MakeFitFiles(const fs::path& folder, const std::vector<std::string>& names) {
  fs::create_directories(folder);
  std::vector<std::string> command = {"/usr/bin/python3", tlx::test::SourceDir() + "/tools/fit/make_fit_fixtures.py",
                                      folder.string()};
  command.insert(command.end(), names.begin(), names.end());
  ASSERT_EQ(tlx::test::Spawn(command, {}), 0);
}

size_t PointCount(const gdb::Track_t& track) {
  size_t count = 0;
  for (auto it = track.begin(); !(it == track.end()); ++it) ++count;
  return count;
}

TEST(ClipFitLog, TrackLogReaderReadsAFitActivity) {
  tlx::test::TempFolder_t folder("project_fit_");
  MakeFitFiles(folder.Path(), {"activity", "crc_flipped"});
  const auto track = app::TrackLogReader().ReadFitTrack(folder.PathOf("activity.fit"));
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(PointCount(*track), 60u);
  const auto laps = track->Extensions().GetExtension<telemetry::LapsData_t>(0);
  ASSERT_NE(laps, nullptr);
  EXPECT_EQ(laps->Laps().size(), 3u);
  EXPECT_EQ(app::TrackLogReader().ReadFitTrack(folder.PathOf("crc_flipped.fit")), nullptr);
}

TEST(ClipFitLog, ClipRecordReadsItsFitLogs) {
  tlx::test::TempFolder_t folder("project_fit_");
  project_test::Library_t library(folder.Path() / "Library");
  const fs::path clip = fs::path(Narrow(app::AppRawMovieInfosPath())) / "ride";
  MakeFitFiles(clip, {"activity"});
  fs::rename(clip / "activity.fit", clip / "track.fit");
  const fs::path camera = fs::path(Narrow(app::AppFITPath())) / "2021";
  MakeFitFiles(camera, {"indoor", "activity"});

  fnd::PlistDictionary_t d;
  d["Name"] = fnd::PlistValue_t::String("Ride");
  d["GpsFilePath"] = fnd::PlistValue_t::String("track.fit");
  d["KavoFitFilePath"] = fnd::PlistValue_t::String("2021/activity.fit");
  const std::string info = (clip / "movie.plist").string();
  ASSERT_TRUE(fnd::WritePropertyListFile(info, fnd::PlistValue_t::Dictionary(d), fnd::PlistFormat_t::kXml));
  auto record = RawMovieInfo::initWithInfoFile(Wide(info));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(PointCount(*record->track()), 60u);
  EXPECT_EQ(PointCount(*record->fitTrack()), 60u);

  // A camera file without positions gives the clip no FIT track.
  d["KavoFitFilePath"] = fnd::PlistValue_t::String("2021/indoor.fit");
  ASSERT_TRUE(fnd::WritePropertyListFile(info, fnd::PlistValue_t::Dictionary(d), fnd::PlistFormat_t::kXml));
  record = RawMovieInfo::initWithInfoFile(Wide(info));
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(record->fitTrack()->empty());
}

}  // namespace project_fit_log_test
