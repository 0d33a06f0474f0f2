// The import page, the application delegate, the action manager, the FIT match sheet and
// the usage collector as the clip import run's tests play them, and a camera of movies
// made by ffmpeg with GPS logs that link them. Header-only.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "AK_Alert.h"
#include "AV_MovieFixtures.h"
#include "BASE_Utf.h"
#include "CW_ApplicationTermination.h"
#include "CW_CameraVolumes.h"
#include "CW_ClipImportRun.h"
#include "FND_RunLoop.h"
#include "NOTIFICATION_Center.h"
#include "PROJECT_AppDelegate.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_RawMovieInfo.h"
#include "TLX_UsageCollectorFake.h"
#include "USG_AnalyticsCollector.h"

namespace cw_import_test {

namespace fs = std::filesystem;

inline std::wstring Wide(const std::string& text) { return base::string::FromUtf8(text); }
inline std::string Narrow(const std::wstring& text) { return base::string::ToUtf8(text); }

// A sheet the run asked for. Nothing answers it by itself: the test calls the handler with a
// button's code, and may do so several times to try different answers to one question.
struct Sheet_t {
  std::shared_ptr<ak::Alert_t> alert;
  std::function<void(long)> handler;
};

// The page's views as the run sets them, and hooks the tests use to act at a given moment.
struct FakePage_t : ImportPageIntf_t {
  void showMessageState(const std::wstring& text) override {
    state = "message";
    message = text;
  }
  void showProgressState() override { state = "progress"; }
  void setProgressBar(bool indeterminate, bool animating, double value) override {
    barIndeterminate = indeterminate;
    barAnimating = animating;
    bar.push_back(value);
    // Called after the value is stored and still inside the run's own call, so a test can cancel
    // at an exact point of a copy.
    if (onBar) onBar(value);
  }
  void setProgressStatusText(const std::wstring& text) override { status = text; }
  void setProgressCountText(const std::wstring& text) override {
    counts.push_back(text);
    // The text "(2/3)" reaches the hook while the run is at the second file of three; what the
    // hook does takes effect there.
    if (onCount) onCount(text);
  }
  void setRemoveButtonHidden(bool hidden) override { removeHidden = hidden; }
  void setCancelButtonEnabled(bool enabled) override { cancelEnabled = enabled; }
  void setCancelButtonTitle(const std::wstring& title) override { cancelTitle = title; }
  uint64_t byteSizeAvailableInLibrary() override { return available; }
  void didCancel() override { ++cancels; }
  void setAppIsModal(bool value) override { modal = value; }
  void beginSheet(const std::shared_ptr<ak::Alert_t>& alert, std::function<void(long)> handler) override {
    sheets.push_back({alert, std::move(handler)});
  }

  // Empty until the run shows one of the two states, "message" or "progress".
  std::string state;
  std::wstring message, status, cancelTitle;
  std::vector<std::wstring> counts;
  // Holds each value in order, not just the last, so that a test can check that the bar does not
  // go back.
  std::vector<double> bar;
  bool barIndeterminate = false, barAnimating = false;
  // Empty until the run sets them, so that a comparison with false fails when the run never made
  // the call.
  std::optional<bool> removeHidden, cancelEnabled, modal;
  // More than a test's movies need, yet far enough below the maximum that adding file sizes to it
  // does not wrap around.
  uint64_t available = UINT64_MAX / 2;
  int cancels = 0;
  std::vector<Sheet_t> sheets;
  std::function<void(const std::wstring&)> onCount;
  std::function<void(double)> onBar;
};

struct FakeAppDelegate_t : AppDelegateTermination {
  void addApplicationTerminateDelegate(ApplicationTerminationDelegate* d) override { delegates.push_back(d); }
  // Only counted; the entry stays in `delegates`.
  void removeApplicationTerminateDelegate(ApplicationTerminationDelegate*) override { ++removed; }
  void delegateReadyForApplicationTerminate(ApplicationTerminationDelegate* d) override {
    // The FIT transfer may run on a thread of its own, but its readiness has to be reported on the
    // main thread as well.
    EXPECT_TRUE(fnd::RunLoop_t::Main().IsCurrent());
    ready.push_back(d);
  }
  std::vector<ApplicationTerminationDelegate*> delegates, ready;
  int removed = 0;
};

// Saves the records it is told about, as the program's action manager does.
struct SavingActionManager_t : app::ActionManagerIntf_t {
  // Registers itself for the whole process and clears the registration when destroyed, so only one
  // may live at a time, and it has to outlive the run that uses it.
  SavingActionManager_t() { app::SetActionManager(this); }
  ~SavingActionManager_t() override { app::SetActionManager(nullptr); }
  void didUpdateRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info) override {
    // A save that fails, as on a full disk, writes nothing.
    if (!failSaves) info->serialize();
    // Guards the counter alone; the record is written before the lock is taken. A save that was
    // made to fail is counted too.
    std::lock_guard<std::mutex> guard(lock);
    ++saves;
  }
  void didUpdateRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info, const std::wstring&, const std::wstring&,
                             double, const std::string&) override {
    didUpdateRawMovieInfo(info);
  }
  void didUpdateTitlesForProject(const std::shared_ptr<ProjectInfo>&) override {}
  std::mutex lock;
  int saves = 0;
  // Atomic because it is read outside the lock, possibly on another thread than the test's.
  std::atomic<bool> failSaves{false};
};

// Remembers what it was asked; the FIT transfer's calls can be held up by a gate.
struct FakeFitSheet_t : app::FitMatchSheetControllerIntf_t {
  FakeFitSheet_t() { app::SetFitMatchSheetController(this); }
  ~FakeFitSheet_t() override { app::SetFitMatchSheetController(nullptr); }
  void matchRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info) override {
    std::lock_guard<std::mutex> guard(lock);
    matched.push_back(info->gpsFileUrl());
    // Thrown after the log was noted, so `matched` also holds the call that failed.
    if (throwOnMatch) throw std::runtime_error("the FIT index cannot be written");
  }
  void addMetadataForFitFileAtPath(const std::wstring& path) override {
    std::unique_lock<std::mutex> guard(lock);
    indexed.push_back(path);
    // Counted and announced before the gate, so a test that waits for `calls > 0` knows that the
    // transfer is inside this call. The wait gives up the lock, which lets the test look at the
    // fields and call Open(). With the gate open, as it is by default, the wait returns at once.
    ++calls;
    changed.notify_all();
    changed.wait(guard, [this] { return open; });
    if (throwOnIndex) throw std::runtime_error("index failed");
  }
  void Open() {
    std::lock_guard<std::mutex> guard(lock);
    open = true;
    changed.notify_all();
  }
  std::mutex lock;
  // Serves both directions, a call that arrived and a gate that opened, hence notify_all in both
  // places.
  std::condition_variable changed;
  bool open = true;
  bool throwOnIndex = false;
  bool throwOnMatch = false;
  int calls = 0;
  std::vector<std::wstring> matched, indexed;
};

struct FakeUsage_t : tlx::test::UsageCollectorFake_t {
  FakeUsage_t() { usg::SetAnalyticsCollector(this); }
  ~FakeUsage_t() override { usg::SetAnalyticsCollector(nullptr); }
  void Record(const std::wstring& key, const std::optional<std::wstring>& value) override {
    // A missing value is stored as "-", so that each row stays a plain pair of texts.
    rows.emplace_back(key, value.value_or(L"-"));
  }
  std::vector<std::pair<std::wstring, std::wstring>> rows;
};

// The run's notifications in order; "VideoImported" with its record.
struct Notifications_t {
  Notifications_t() {
    for (const char* name : {cVideoImportStarted, cVideoImported, cVideoImportComplete}) {
      notification::DefaultCenter().AddObserver(name, this, [this, name](const notification::Center_t::InfoPtr_t& info) {
        names.push_back(name);
        // Only a notification that carries an imported clip adds a record, so `records` can be
        // shorter than `names`: a run of three clips gives five names and three records.
        if (auto imported = std::dynamic_pointer_cast<ImportedVideoInfo_t>(info)) records.push_back(imported->record());
      });
    }
  }
  // The center holds callbacks that capture this object, so they have to go before it does.
  ~Notifications_t() { notification::DefaultCenter().RemoveObserver(this); }
  int Count(const std::string& name) const { return static_cast<int>(std::count(names.begin(), names.end(), name)); }
  std::vector<std::string> names;
  std::vector<std::shared_ptr<RawMovieInfo>> records;
};

// Runs the main loop until the predicate holds (or a minute has passed).
inline bool RunUntil(const std::function<bool()>& done, std::chrono::seconds bound = std::chrono::seconds(60)) {
  // The bound turns a run that never ends into a failed assertion instead of a test that hangs.
  return fnd::RunLoop_t::Main().RunUntil(done, fnd::RunLoopClock_t::now() + bound);
}

// Tiny and half a second long, so that ffmpeg makes it quickly. An empty `creation` gives a movie
// without a recording date.
inline av_movie_fixtures::MovieSpec_t SmallMovie(const std::string& creation) {
  av_movie_fixtures::MovieSpec_t spec;
  spec.width = 160;
  spec.height = 120;
  spec.seconds = "0.5";
  spec.creationTime = creation;
  return spec;
}

// A camera "CAM" with movies "DCIM/100KAVO/CLIPnnnn.MP4" made by ffmpeg (recorded a minute
// apart, or without a recording date) and one log "GPX/TRACKnnnn.gpx" for each that links it.
inline std::vector<std::string> MakeCameraMovies(const fs::path& root, int count, bool dated = true,
                                                 const std::string& id = "12345") {
  cw_camera_volumes::WriteText(root / "Talvex" / "TalvexDevice.xml",
                               cw_camera_volumes::Description(cw_camera_volumes::UsualDataTypes(), "Kavo Veltra", id));
  std::vector<std::string> movies;
  for (int i = 0; i < count; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%04d", i);
    const fs::path movie = root / "DCIM" / "100KAVO" / (std::string("CLIP") + number + ".MP4");
    fs::create_directories(movie.parent_path());
    char start[64];
    // The index is the minute: clip 3 starts at 10:03:00. Beyond 60 movies the text would no
    // longer be a valid time.
    std::snprintf(start, sizeof start, "2024-05-01T10:%02d:00Z", i);
    if (!av_movie_fixtures::MakeMovie(SmallMovie(dated ? start : ""), movie.string())) {
      // Notes the failure and goes on, because a fatal assertion cannot be used in a function that
      // returns a value. The path is still added, so that index i stays clip i.
      ADD_FAILURE() << "ffmpeg could not make " << movie;
    }
    // The link is written as the camera does, with backslashes and relative to the volume's root.
    // The log has its start time even when the movie is undated; five points cover seconds 0 to 4.
    cw_camera_volumes::Track_t track{std::string("Track ") + number,
                                     "DCIM\\100KAVO\\CLIP" + std::string(number) + ".MP4", start, 5};
    cw_camera_volumes::WriteText(root / "GPX" / (std::string("TRACK") + number + ".gpx"), cw_camera_volumes::Gpx({track}));
    movies.push_back(movie.string());
  }
  return movies;
}

// The record folders under the clip-record folder.
inline std::vector<fs::path> RecordFolders() {
  std::vector<fs::path> folders;
  std::error_code ignored;
  // With the error code, a missing folder gives an empty list instead of an exception. The order
  // of the entries is unspecified.
  for (const auto& entry : fs::directory_iterator(Narrow(app::AppRawMovieInfosPath()), ignored)) {
    folders.push_back(entry.path());
  }
  return folders;
}

// The digest of a file's bytes as 32 hex digits, or an empty text when it could not be read. The
// path stands between single quotes in a shell command, so it must not contain one.
inline std::string Md5sum(const std::string& path) {
  const std::string command = "md5sum < '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  char digits[33] = {};
  if (pipe) {
    // Reading from standard input, md5sum prints the digest first, so 32 characters are enough;
    // the 33rd stays zero and ends the text. A short read is dropped whole.
    if (fread(digits, 1, 32, pipe) != 32) digits[0] = 0;
    pclose(pipe);
  }
  return digits;
}

}  // namespace cw_import_test
