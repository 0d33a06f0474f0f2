// A whole project export without any window, as a command timed against ffmpeg's plain
// transcode of the same clip with the same x264 preset and rate factor (see bench/README.md):
//   bench_ClipwrightCore_ExportBench make-clip SECONDS CLIP GPX
//       a 1920x1080 30 fps testsrc2 clip with a 440 Hz tone (x264 veryfast CRF 20, AAC) and
//       its camera log: 1 Hz GPX of 120 points with heart rate and cadence, starting 10 s
//       before the clip
//   bench_ClipwrightCore_ExportBench export CLIP GPX FOLDER [REPEAT]
//       a project of the clip REPEAT times (default 1), each with its log, under the default
//       template, exported at 1080 lines and the 30 choice into FOLDER/Ride; prints the
//       frames, the seconds and frames/s
//   bench_ClipwrightCore_ExportBench settings   the preset and rate factor ffmpeg is given
// The project's library and data folders go under FOLDER.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

#include <time.h>
#include <unistd.h>

#include "AK_Error.h"
#include "AV_AssetWriter.h"
#include "AV_MovieFixtures.h"
#include "BASE_String.h"
#include "BASE_Utf.h"
#include "CW_ExportViewController.h"
#include "FND_PropertyList.h"
#include "FND_UserDefaults.h"
#include "GDB_Name.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_WidgetDock.h"
#include "HUD_WidgetDockFile.h"
#include "KAV_TrackUtilities.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"

namespace clipwright_export_bench {

namespace fs = std::filesystem;

// Seconds since the process was started (its start time in /proc, to the clock's tick),
// so that the set-up before the first frame includes loading the program.
double SinceProcessStart() {
  std::FILE* file = std::fopen("/proc/self/stat", "r");
  if (file == nullptr) return -1;
  char text[1024] = {};
  const std::size_t length = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  text[length] = 0;
  // Field 22, counted after the command's closing parenthesis (field 2).
  const char* at = std::strrchr(text, ')');
  if (at == nullptr) return -1;
  int field = 2;
  unsigned long long ticks = 0;
  for (const char* c = at + 1; *c != 0; ++c) {
    if (*c == ' ') {
      ++field;
      if (field == 22) {
        ticks = std::strtoull(c + 1, nullptr, 10);
        break;
      }
    }
  }
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9 - static_cast<double>(ticks) / sysconf(_SC_CLK_TCK);
}

// A field of /proc/self/status in MiB: the resident peak so far (VmHWM), to tell the
// set-up's share of the peak, and the resident memory's parts (RssAnon, RssFile).
double StatusMiB(const char* field) {
  std::FILE* file = std::fopen("/proc/self/status", "r");
  if (file == nullptr) return -1;
  char line[256];
  double kib = -1;
  const std::size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (std::strncmp(line, field, length) == 0 && line[length] == ':') kib = std::strtod(line + length + 1, nullptr);
  }
  std::fclose(file);
  return kib / 1024;
}

int Usage() {
  std::fprintf(stderr,
               "usage: bench_ClipwrightCore_ExportBench make-clip SECONDS CLIP GPX | export CLIP GPX FOLDER [REPEAT] |"
               " settings\n");
  return 2;
}

int MakeClip(const std::string& seconds, const std::string& clip, const std::string& gpx) {
  av_movie_fixtures::MovieSpec_t spec;
  spec.width = 1920, spec.height = 1080, spec.rate = "30", spec.seconds = seconds;
  spec.audio = true, spec.frequency = 440;
  spec.cameraCodec = "libx264", spec.cameraPreset = "veryfast", spec.crf = 20, spec.keyInterval = 250;
  if (!av_movie_fixtures::MakeMovie(spec, clip)) return 1;
  gdb::Track_t track;
  for (int i = 0; i < 120; ++i) {
    gdb::Trackpoint_t point;
    point.Position = geo::Position_t(500000000 + i * 2000, 100000000 + i * 500);
    point.Altitude.Value(400.0 + i * 0.5);
    point.Time.Value(glo::Time_t(1600000000 + i));
    point.HeartRate.Value(static_cast<unsigned char>(120 + i % 40));
    point.Cadence.Value(static_cast<unsigned char>(80 + i % 20));
    track.push_back(point);
  }
  const gdb::TrackId_t id(gdb::Name_t(L"ride"), gdb::TrackType_t::Type_t{0});
  return kav::WriteGpxTrack(id, track, base::string::FromUtf8(gpx)) ? 0 : 1;
}

int Export(const std::string& clip, const std::string& gpx, const std::string& folder, int repeat) {
  const fs::path root = fs::absolute(folder);
  fs::create_directories(root / "Library");
  fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String((root / "Library").string()), "LibraryPath");
  fs::create_directories(base::string::StringWithWString(app::AppProjectInfosPath()));
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());

  std::vector<std::shared_ptr<RawMovieInfo>> records;
  for (int i = 0; i < repeat; ++i) {
    auto record = RawMovieInfo::initWithMovieFile(base::string::FromUtf8(clip));
    if (!record) {
      std::fprintf(stderr, "the clip could not be read\n");
      return 1;
    }
    record->setGpsFileUrl(base::string::FromUtf8(gpx));
    record->setTrackTimeOffset(10.0);  // the log starts 10 s before the clip
    records.push_back(record);
  }
  const double recordsRead = SinceProcessStart();
  auto project = ProjectInfo::initWithRawMovieInfos(records);
  std::wstringstream errors;
  const double projectOnly = SinceProcessStart();
  project->setWidgetDock(hud::FindAndMakeWidgetDock(hud::cDefaultTemplateFilename, errors), std::nullopt);

  const double projectMade = SinceProcessStart();
  std::mutex lock;
  std::condition_variable done;
  bool finished = false;
  std::shared_ptr<const ak::Error_t> error;
  int64_t frames = 0;
  ExportViewController controller(project);
  controller.setDestinationURL((root / "Ride").string());
  controller.setExportResolution(cg::Size_t{1920, 1080});
  controller.setSelectedFrameRate(30000.0 / 1001);
  controller.setDebugLogFolder(base::string::FromUtf8((root / "data").string() + "/"));
  double firstFrame = -1;
  double lastFrame = -1;
  controller.setFrameObserverForTesting([&](double) {
    lastFrame = SinceProcessStart();
    if (frames++ == 0) {
      firstFrame = lastFrame;
      std::fprintf(stderr, "first frame %.3f s\n", firstFrame);
    }
  });
  double finishedAt = -1;
  controller.setExportFinishedHandler([&](std::shared_ptr<const ak::Error_t> e) {
    finishedAt = SinceProcessStart();
    std::lock_guard<std::mutex> guard(lock);
    finished = true;
    error = std::move(e);
    done.notify_all();
  });
  const auto start = std::chrono::steady_clock::now();
  controller.writeFiles();
  const double started = SinceProcessStart();
  std::fprintf(stderr, "set-up: clips read %.3f s, project %.3f s, template %.3f s, export started %.3f s, peak %.0f MiB"
               " (now %.0f MiB allocated, %.0f MiB of files)\n",
               recordsRead, projectOnly, projectMade, started, StatusMiB("VmHWM"), StatusMiB("RssAnon"),
               StatusMiB("RssFile"));
  {
    std::unique_lock<std::mutex> guard(lock);
    done.wait(guard, [&] { return finished; });
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (error) {
    std::fprintf(stderr, "export failed: %s\n", base::string::StringWithWString(ak::ErrorDescription(*error)).c_str());
    return 1;
  }
  std::printf("frames %lld seconds %.3f frames/s %.1f first-frame %.3f\n", static_cast<long long>(frames), seconds,
              static_cast<double>(frames) / seconds, firstFrame);
  // The phases from the process's start: the last frame handed to the frame loop, the
  // movie and its GPX finished, and the return from here (the tear-down that follows ends
  // with the process).
  std::fprintf(stderr, "phases: first frame %.3f s, last frame %.3f s, finished %.3f s, leaving %.3f s\n", firstFrame,
               lastFrame, finishedAt, SinceProcessStart());
  std::fflush(stderr);
  return 0;
}

}  // namespace clipwright_export_bench

int main(int argc, char** argv) {
  using namespace clipwright_export_bench;
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "make-clip" && argc == 5) return MakeClip(argv[2], argv[3], argv[4]);
  if (command == "export" && (argc == 5 || argc == 6)) {
    return Export(argv[2], argv[3], argv[4], argc == 6 ? std::atoi(argv[5]) : 1);
  }
  if (command == "settings" && argc == 2) {
    std::printf("%s %d\n", av::gcH264Preset, av::gcH264Crf);
    return 0;
  }
  return Usage();
}
