// Fakes and fixtures of the project-model tests: tracks built in code in place of GPS logs,
// an action manager that remembers its reports, small movies made by ffmpeg, and the clip
// library folder set in the user defaults.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AV_MovieFixtures.h"
#include "BASE_String.h"
#include "FND_UserDefaults.h"
#include "GDB_Track.h"
#include "PROJECT_AppDelegate.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TrackLogReader.h"
#include "TLX_TestFolder.h"

namespace project_test {

// A preview file name of the form clips give their previews ("<GUID>.png"), the n-th of a
// fixed series.
inline std::string PreviewName(unsigned n) {
  char name[64];
  std::snprintf(name, sizeof name, "00000000-0000-4000-8000-%012X.png", n);
  return name;
}

// A 1 Hz track of `count` points starting at `start` (seconds since 1970); `timed` false
// leaves the first point without a time.
inline std::unique_ptr<gdb::Track_t> MakeTrack(long start, int count, bool firstTimed = true) {
  auto track = std::make_unique<gdb::Track_t>();
  for (int i = 0; i < count; ++i) {
    gdb::Trackpoint_t point;
    point.Position = geo::Position_t(500000000 + i * 1000, 100000000);
    if (i > 0 || firstTimed) point.Time.Value(glo::Time_t(start + i));
    track->push_back(point);
  }
  return track;
}

// Reads the tracks a test gives by file path, and counts the reads.
class FakeTrackReader_t : public app::TrackLogReaderIntf_t {
 public:
  std::map<std::wstring, std::function<std::unique_ptr<gdb::Track_t>()>> tracks;
  std::vector<std::wstring> reads;

  std::unique_ptr<gdb::Track_t> ReadGpxTrack(const std::wstring& path) override { return Read(L"gpx:" + path); }
  std::unique_ptr<gdb::Track_t> ReadFitTrack(const std::wstring& path) override { return Read(L"fit:" + path); }

 private:
  std::unique_ptr<gdb::Track_t> Read(const std::wstring& key) {
    reads.push_back(key);
    auto found = tracks.find(key);
    return found == tracks.end() ? nullptr : found->second();
  }
};

// Installs a fake reader for the life of the object.
class InstalledReader_t {
 public:
  InstalledReader_t() {
    auto reader = std::make_unique<FakeTrackReader_t>();
    mReader = reader.get();
    app::SetTrackLogReader(std::move(reader));
  }
  ~InstalledReader_t() { app::SetTrackLogReader(nullptr); }
  FakeTrackReader_t& operator*() { return *mReader; }
  FakeTrackReader_t* operator->() { return mReader; }

 private:
  FakeTrackReader_t* mReader;
};

struct Report_t {
  std::shared_ptr<RawMovieInfo> info;
  std::wstring undoText = {}, redoText = {};
  double timeout = 0;
  std::string token = {};
};

class FakeActionManager_t : public app::ActionManagerIntf_t {
 public:
  FakeActionManager_t() { app::SetActionManager(this); }
  ~FakeActionManager_t() override { app::SetActionManager(nullptr); }
  std::vector<Report_t> reports;
  void didUpdateRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info) override { reports.push_back({info}); }
  void didUpdateRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info, const std::wstring& undo,
                             const std::wstring& redo, double timeout, const std::string& token) override {
    reports.push_back({info, undo, redo, timeout, token});
  }
  void didUpdateTitlesForProject(const std::shared_ptr<ProjectInfo>&) override { ++titleReports; }
  int titleReports = 0;
};

// Sets the clip library folder for the life of the object.
class Library_t {
 public:
  explicit Library_t(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String(folder.string()), "LibraryPath");
  }
  ~Library_t() { fnd::UserDefaults_t::Standard().RemoveObject("LibraryPath"); }
};

// A small movie made by ffmpeg; fails the test when it cannot be made.
inline std::string MakeMovie(const std::filesystem::path& path, av_movie_fixtures::MovieSpec_t spec = {}) {
  std::filesystem::create_directories(path.parent_path());
  if (!av_movie_fixtures::MakeMovie(spec, path.string())) ADD_FAILURE() << "ffmpeg could not make " << path;
  return path.string();
}

inline std::wstring Wide(const std::string& text) { return base::string::FromUtf8(text); }
inline std::string Narrow(const std::wstring& text) { return base::string::StringWithWString(text); }

}  // namespace project_test
