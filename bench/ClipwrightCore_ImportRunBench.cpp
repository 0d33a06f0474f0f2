// The clip import run over a camera of 200 short clips with their GPS logs, against the
// plain copy of the same movies and one ffmpeg thumbnail command per clip.
//
// The camera folder: 200 copies of one 2-second 1280x720 H.264 movie made by ffmpeg
// ("DCIM/100KAVO/CLIPnnnn.MP4") and 200 GPS logs ("GPX/TRACKnnnn.gpx", one track of 300
// one-second points each, linking its movie), made once per process. Each iteration of
// BM_ImportRun200 empties the library and the clip-record folder (untimed) and imports all
// 200 clips from the camera as Import All does: the copy, the camera log lookup, the record
// with its thumbnail and both log copies, the record file and the notifications. The
// references, in the same process: BM_PlainCopy200 copies the 200 movies with a plain 1 MiB
// read and write loop onto the same volume, and BM_FfmpegThumbnail20 runs
// `ffmpeg -ss 0.2 -i <clip> -frames:v 1 <png>` for 20 of the clips.
//
// The scan of the same camera by the import page (BM_CameraScan200): the library empty,
// `ImportViewController::updateWithDevice` on a newly made camera object, timed until it
// returns with the 200 new clips listed (the camera's movie list, a clip record and its
// fingerprint for each movie, sorted newest first); the thumbnails it then makes in the
// background are waited for untimed. Its reference in the same process, BM_AssetProbe200,
// probes each of the 200 movies once with av::Asset_t. Counter ms_per_clip as above.
//
// The program works in a private folder under $TMPDIR (or /tmp): the data, settings and
// library folders are set there before anything else runs.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BENCH_Sandbox.h"
#include "AK_Application.h"
#include "AV_Asset.h"
#include "BASE_Utf.h"
#include "CW_ApplicationTermination.h"
#include "CW_CameraVolumes.h"
#include "CW_ClipImportRun.h"
#include "CW_Device.h"
#include "CW_ImportViewController.h"
#include "FND_Bundle.h"
#include "FND_PropertyList.h"
#include "FND_RunLoop.h"
#include "FND_UserDefaults.h"
#include "NOTIFICATION_Center.h"
#include "PROJECT_AppDelegate.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_RawMovieInfo.h"

extern char** environ;

namespace clipwrightcore_importrunbench {

namespace fs = std::filesystem;
constexpr int kClips = 200;

// The private folder, with the data and settings folders pointed into it before main.
// The import page's scan needs the window system's application object, off screen.
const bench::Sandbox_t gSandbox("import", bench::kSandboxOffscreen);

bool Run(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return started && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Number(int i) {
  char number[16];
  std::snprintf(number, sizeof number, "%04d", i);
  return number;
}

// The camera, made once.
const std::vector<std::string>& CameraMovies() {
  static const std::vector<std::string> movies = [] {
    const fs::path camera = gSandbox.root / "CAM";
    cw_camera_volumes::WriteText(camera / "Talvex" / "TalvexDevice.xml",
                                 cw_camera_volumes::Description(cw_camera_volumes::UsualDataTypes()));
    const fs::path model = gSandbox.root / "model.mp4";
    Run({"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30:duration=2",
         "-c:v", "libx264", "-preset", "ultrafast", "-g", "15", "-pix_fmt", "yuv420p", "-metadata",
         "creation_time=2024-05-01T10:00:00Z", model.string()});
    std::vector<std::string> made;
    for (int i = 0; i < kClips; ++i) {
      const fs::path movie = camera / "DCIM" / "100KAVO" / ("CLIP" + Number(i) + ".MP4");
      fs::create_directories(movie.parent_path());
      fs::copy_file(model, movie, fs::copy_options::overwrite_existing);
      char start[64];
      std::snprintf(start, sizeof start, "2024-05-01T%02d:%02d:00Z", 8 + i / 60, i % 60);
      cw_camera_volumes::Track_t track{"Track " + Number(i), "DCIM\\100KAVO\\CLIP" + Number(i) + ".MP4", start, 300};
      cw_camera_volumes::WriteText(camera / "GPX" / ("TRACK" + Number(i) + ".gpx"), cw_camera_volumes::Gpx({track}));
      made.push_back(movie.string());
    }
    return made;
  }();
  return movies;
}

struct Page_t : ImportPageIntf_t {
  void showMessageState(const std::wstring&) override {}
  void showProgressState() override {}
  void setProgressBar(bool, bool, double) override {}
  void setProgressStatusText(const std::wstring&) override {}
  void setProgressCountText(const std::wstring&) override {}
  void setRemoveButtonHidden(bool) override {}
  void setCancelButtonEnabled(bool) override {}
  void setCancelButtonTitle(const std::wstring&) override {}
  uint64_t byteSizeAvailableInLibrary() override { return UINT64_MAX / 2; }
  void didCancel() override {}
  void setAppIsModal(bool) override {}
  void beginSheet(const std::shared_ptr<ak::Alert_t>&, std::function<void(long)>) override {}
};

struct AppDelegate_t : AppDelegateTermination {
  void addApplicationTerminateDelegate(ApplicationTerminationDelegate*) override {}
  void removeApplicationTerminateDelegate(ApplicationTerminationDelegate*) override {}
  void delegateReadyForApplicationTerminate(ApplicationTerminationDelegate*) override {}
};

// Saves the records as the program's action manager does.
struct Actions_t : app::ActionManagerIntf_t {
  void didUpdateRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info) override { info->serialize(); }
  void didUpdateRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info, const std::wstring&, const std::wstring&, double,
                             const std::string&) override {
    info->serialize();
  }
  void didUpdateTitlesForProject(const std::shared_ptr<ProjectInfo>&) override {}
};

// A FIT match sheet with no FIT files: every clip is matched and none is found.
struct FitSheet_t : app::FitMatchSheetControllerIntf_t {
  void matchRawMovieInfo(const std::shared_ptr<RawMovieInfo>&) override {}
  void addMetadataForFitFileAtPath(const std::wstring&) override {}
};

fs::path Library() { return gSandbox.root / "Library"; }

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void EmptyLibrary() {
  std::error_code ignored;
  fs::remove_all(Library(), ignored);
  fs::create_directories(Library());
  fs::remove_all(base::string::ToUtf8(app::AppRawMovieInfosPath()), ignored);
  fs::create_directories(base::string::ToUtf8(app::AppRawMovieInfosPath()));
}

void BM_ImportRun200(benchmark::State& state) {
  fnd::Bundle_t::ResetMainForTesting(std::string(TLX_SOURCE_DIR) + "/resources");
  const std::vector<std::string>& movies = CameraMovies();
  fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String(Library().string()), "LibraryPath");
  Page_t page;
  AppDelegate_t appDelegate;
  Actions_t actions;
  FitSheet_t sheet;
  app::SetActionManager(&actions);
  app::SetFitMatchSheetController(&sheet);
  int completed = 0;
  double elapsed = 0;
  notification::DefaultCenter().AddObserver(cVideoImportComplete, &completed,
                                            [&completed](const notification::Center_t::InfoPtr_t&) { ++completed; });
  std::vector<std::wstring> urls;
  for (const std::string& movie : movies) urls.push_back(base::string::FromUtf8(movie));
  {
    ClipImportRun run(page, appDelegate);
    run.setDevice(std::make_shared<Device>((gSandbox.root / "CAM").string()));
    for (auto _ : state) {
      state.PauseTiming();
      EmptyLibrary();
      const int before = completed;
      state.ResumeTiming();
      const auto start = std::chrono::steady_clock::now();
      run.importMovieUrls(urls, false);
      fnd::RunLoop_t::Main().RunUntil([&] { return completed > before; },
                                      fnd::RunLoopClock_t::now() + std::chrono::minutes(30));
      elapsed += MillisecondsSince(start);
    }
  }
  notification::DefaultCenter().RemoveObserver(&completed);
  app::SetActionManager(nullptr);
  app::SetFitMatchSheetController(nullptr);
  state.counters["ms_per_clip"] = elapsed / kClips / static_cast<double>(state.iterations());
}

void BM_PlainCopy200(benchmark::State& state) {
  const std::vector<std::string>& movies = CameraMovies();
  std::vector<char> buffer(1 << 20);
  double elapsed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    EmptyLibrary();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& movie : movies) {
      const int in = ::open(movie.c_str(), O_RDONLY | O_CLOEXEC);
      const int out = ::open((Library() / fs::path(movie).filename()).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got <= 0 || ::write(out, buffer.data(), static_cast<size_t>(got)) != got) break;
      }
      ::close(out);
      ::close(in);
    }
    elapsed += MillisecondsSince(start);
  }
  state.counters["ms_per_clip"] = elapsed / kClips / static_cast<double>(state.iterations());
}

void BM_FfmpegThumbnail20(benchmark::State& state) {
  const std::vector<std::string>& movies = CameraMovies();
  const fs::path picture = gSandbox.root / "thumb.png";
  double elapsed = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) {
      Run({"ffmpeg", "-v", "error", "-nostdin", "-y", "-ss", "0.2", "-i", movies[i], "-frames:v", "1", picture.string()});
    }
    elapsed += MillisecondsSince(start);
  }
  state.counters["ms_per_clip"] = elapsed / 20.0 / static_cast<double>(state.iterations());
}

// The window system's application object, made once for the import page.
void MakeApplication() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  // Never destroyed: a Qt application object torn down among the static destructors after
  // main crashes inside Qt, and the private folder would be left behind.
  [[maybe_unused]] static ak::Application_t& application = *new ak::Application_t(argc, argv);
}

struct Host_t : ImportPageHostIntf_t {
  void setAppIsModal(bool) override {}
  void closeImportPage() override {}
};

void BM_CameraScan200(benchmark::State& state) {
  fnd::Bundle_t::ResetMainForTesting(std::string(TLX_SOURCE_DIR) + "/resources");
  const std::vector<std::string>& movies = CameraMovies();
  MakeApplication();
  fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String(Library().string()), "LibraryPath");
  EmptyLibrary();
  Host_t host;
  AppDelegate_t appDelegate;
  ImportViewController::Settings_t settings;
  settings.libraryRecords = [] { return std::vector<std::shared_ptr<RawMovieInfo>>(); };
  settings.freeSpace = [] { return UINT64_MAX / 2; };
  ImportViewController page(host, appDelegate, settings);
  double elapsed = 0;
  size_t listed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The device controller makes the camera object before the page is told.
    auto camera = std::make_shared<Device>((gSandbox.root / "CAM").string());
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    page.updateWithDevice(camera);
    elapsed += MillisecondsSince(start);
    state.PauseTiming();
    listed = page.movieUrls().size();
    fnd::RunLoop_t::Main().RunUntil([&] { return !page.isScanning(); },
                                    fnd::RunLoopClock_t::now() + std::chrono::minutes(30));
    state.ResumeTiming();
  }
  if (listed != movies.size()) state.SkipWithError("the scan did not list every clip");
  state.counters["ms_per_clip"] = elapsed / kClips / static_cast<double>(state.iterations());
}

void BM_AssetProbe200(benchmark::State& state) {
  const std::vector<std::string>& movies = CameraMovies();
  double elapsed = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& movie : movies) {
      av::Asset_t asset(movie);
      benchmark::DoNotOptimize(asset.duration());
    }
    elapsed += MillisecondsSince(start);
  }
  state.counters["ms_per_clip"] = elapsed / kClips / static_cast<double>(state.iterations());
}

BENCHMARK(BM_AssetProbe200)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_CameraScan200)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_PlainCopy200)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_FfmpegThumbnail20)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ImportRun200)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace clipwrightcore_importrunbench
