// Projects of real clips for the telemetry tests: movies made by ffmpeg, camera logs written
// by the camera library's GPX writer, FIT activities made by tools/fit/make_fit_fixtures.py.
// Header-only.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GDB_Name.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "KAV_TrackUtilities.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TestSupport.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"

namespace project_telemetry_support {

namespace fs = std::filesystem;
using project_test::Narrow;
using project_test::Wide;

// A 1 Hz log of `count` points from `start` (seconds since 1970), heading north.
inline std::unique_ptr<gdb::Track_t> Log(long start, int count) { return project_test::MakeTrack(start, count); }

class TelemetryProjects_t {
 public:
  explicit TelemetryProjects_t(const std::string& prefix)
      : mFolder(prefix), mLibrary(mFolder.Path() / "Library") {
    fs::create_directories(Narrow(app::AppProjectInfosPath()));
  }

  const fs::path& Folder() const { return mFolder.Path(); }

  // A movie of that many seconds, 80×60 at 10 frames a second, made once.
  std::wstring Movie(int seconds) {
    const fs::path path = mFolder.Path() / ("movie" + std::to_string(seconds) + ".mp4");
    if (!fs::exists(path)) {
      av_movie_fixtures::MovieSpec_t spec;
      spec.width = 80, spec.height = 60, spec.rate = "10", spec.seconds = std::to_string(seconds);
      spec.keyInterval = 50;
      project_test::MakeMovie(path, spec);
    }
    return Wide(path.string());
  }

  // A record of a movie of that many seconds whose camera log is `log` (written as GPX),
  // lined up so that movie time zero is `offset` seconds of track time.
  std::shared_ptr<RawMovieInfo> Record(int seconds, const gdb::Track_t& log, double offset, const std::string& name) {
    auto record = RawMovieInfo::initWithMovieFile(Movie(seconds));
    EXPECT_TRUE(record);
    if (!record) return nullptr;
    const fs::path gpx = mFolder.Path() / (name + ".gpx");
    const gdb::TrackId_t id(gdb::Name_t(Wide(name)), gdb::TrackType_t::Type_t{0});
    EXPECT_TRUE(kav::WriteGpxTrack(id, log, Wide(gpx.string())));
    record->setGpsFileUrl(Wide(gpx.string()));
    record->setTrackTimeOffset(offset);
    return record;
  }

  // The FIT activity of `records` one-second records from FIT time 1,000,000,000
  // (1,631,065,600 seconds since 1970), made by the project's generator.
  std::wstring Activity(int records) {
    const std::string name = "activity_" + std::to_string(records);
    const fs::path path = mFolder.Path() / "FIT" / (name + ".fit");
    if (!fs::exists(path)) {
      fs::create_directories(path.parent_path());
      const std::vector<std::string> command = {"/usr/bin/python3",
                                                tlx::test::SourceDir() + "/tools/fit/make_fit_fixtures.py",
                                                path.parent_path().string(), name};
      EXPECT_EQ(tlx::test::Spawn(command, {}), 0);
    }
    return Wide(path.string());
  }

  // A record whose camera log is the FIT activity itself (converted to GPX), linked to it.
  std::shared_ptr<RawMovieInfo> FitRecord(int seconds, const std::wstring& fit, double offset, const std::string& name) {
    auto record = RawMovieInfo::initWithMovieFile(Movie(seconds));
    EXPECT_TRUE(record);
    if (!record) return nullptr;
    const fs::path gpx = mFolder.Path() / (name + ".gpx");
    EXPECT_TRUE(kav::FitToGpx(fit, Wide(gpx.string())));
    record->setGpsFileUrl(Wide(gpx.string()));
    record->setTrackTimeOffset(offset);
    record->setKavoFitFileUrl(fit);
    return record;
  }

  static std::shared_ptr<ProjectInfo> Project(const std::vector<std::shared_ptr<RawMovieInfo>>& records) {
    return ProjectInfo::initWithRawMovieInfos(records);
  }

 private:
  tlx::test::TempFolder_t mFolder;
  project_test::Library_t mLibrary;
};

}  // namespace project_telemetry_support
