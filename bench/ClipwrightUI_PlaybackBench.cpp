// Real-time playback in the editor, as a command (see bench/README.md):
//   bench_ClipwrightUI_PlaybackBench make-clips FOLDER
//       three 1920x1080 30 fps testsrc2 clips of 620 frames (x264 veryfast CRF 20, a key
//       frame every 2 s, AAC tone), each with a 1 Hz GPX log of heart rate and cadence
//   bench_ClipwrightUI_PlaybackBench play FOLDER
//       a project of the three clips joined by 1 s cross-fades (60 s) under the default
//       template, played once from start to end through the edit player's controller, the
//       player (null audio output), the picture widget and the movie view with its gauges,
//       on the offscreen platform; then, as the reference in the same run, ffmpeg decodes
//       each clip to nothing. Prints frames shown and dropped, and the CPU seconds of both.
// The project's library folders go under FOLDER.
#include <sys/resource.h>
#include <sys/wait.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "AK_PlayerLayer.h"
#include "AV_MovieFixtures.h"
#include "AV_MutableComposition.h"
#include "AV_Player.h"
#include "BASE_String.h"
#include "BASE_Utf.h"
#include "CW_MovieView.h"
#include "CW_PlaybackFakes.h"
#include "CW_PlaybackViewController.h"
#include "FND_PropertyList.h"
#include "FND_RunLoop.h"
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
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TransitionInfo.h"
#include "TLX_Spawn.h"

namespace clipwright_playback_bench {

namespace fs = std::filesystem;
using Clock_t = std::chrono::steady_clock;

// Both commands loop up to this count, and MakeClips holds one picture filter per clip, so a
// higher count needs as many entries in its filter list.
constexpr int kClips = 3;

// Returns 2, which keeps a mistyped command apart from a run that failed, where the commands
// return 1.
int Usage() {
  std::fprintf(stderr, "usage: bench_ClipwrightUI_PlaybackBench make-clips FOLDER | play FOLDER\n");
  return 2;
}

// Both commands build their file names here and in LogPath, so play finds what make-clips wrote:
// for i = 1, "clip1.mp4" with its log "clip1.gpx".
std::string ClipPath(const fs::path& folder, int i) { return (folder / ("clip" + std::to_string(i) + ".mp4")).string(); }
std::string LogPath(const fs::path& folder, int i) { return (folder / ("clip" + std::to_string(i) + ".gpx")).string(); }

// Stops with 1 at the first movie or log that cannot be written and leaves the files made before
// it in the folder.
int MakeClips(const fs::path& folder) {
  fs::create_directories(folder);
  const char* filters[] = {"", "hflip", "negate"};
  for (int i = 0; i < kClips; ++i) {
    av_movie_fixtures::MovieSpec_t spec;
    // 20.6667 s at 30 frames a second gives 620 frames, the number Play divides by 30 for its
    // reference. A change of length or rate here has to be made there too.
    spec.width = 1920, spec.height = 1080, spec.rate = "30", spec.seconds = "20.6667";
    spec.audio = true, spec.frequency = 440 + 110 * i;
    spec.cameraCodec = "libx264", spec.cameraPreset = "veryfast", spec.crf = 20, spec.keyInterval = 60;
    spec.videoFilter = filters[i];
    if (!av_movie_fixtures::MakeMovie(spec, ClipPath(folder, i))) return 1;
    gdb::Track_t track;
    // One point a second for 40 s, so the log outlasts the 20.67 s clip and the gauges have data
    // up to its end.
    for (int p = 0; p < 40; ++p) {
      gdb::Trackpoint_t point;
      // The first coordinate runs on from log to log: log 0 ends at 500078000 and log 1 starts one
      // step later at 500080000. The second starts afresh in each log.
      point.Position = geo::Position_t(500000000 + (i * 40 + p) * 2000, 100000000 + p * 500);
      point.Altitude.Value(400.0 + p * 0.5);
      // The logs start 100 s apart and last 39 s, so their times never overlap.
      point.Time.Value(glo::Time_t(1600000000 + i * 100 + p));
      point.HeartRate.Value(static_cast<unsigned char>(120 + p % 40));
      point.Cadence.Value(static_cast<unsigned char>(80 + p % 20));
      track.push_back(point);
    }
    const gdb::TrackId_t id(gdb::Name_t(L"ride" + std::to_wstring(i)), gdb::TrackType_t::Type_t{0});
    if (!kav::WriteGpxTrack(id, track, base::string::FromUtf8(LogPath(folder, i)))) return 1;
  }
  return 0;
}

// User plus system time. RUSAGE_SELF covers all threads of this process, RUSAGE_CHILDREN only
// children that have ended and been waited for. Both are running totals, so callers subtract an
// earlier reading.
double CpuSeconds(int who) {
  rusage usage{};
  ::getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int Play(const fs::path& folderArgument) {
  // The library path stored in the settings below is built from this, so it must not depend on the
  // working directory.
  const fs::path folder = fs::absolute(folderArgument);
  // Qt keeps references to argc and argv, so they are declared before the application and outlive
  // it.
  int argc = 1;
  char name[] = "bench_ClipwrightUI_PlaybackBench";
  char* argv[] = {name, nullptr};
  ak::Application_t application(argc, argv);
  fs::create_directories(folder / "Library");
  fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String((folder / "Library").string()), "LibraryPath");
  fs::create_directories(base::string::StringWithWString(app::AppProjectInfosPath()));
  // Set before the widget dock is made further down, and taken away only after the last figures
  // are printed.
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());

  std::vector<std::shared_ptr<RawMovieInfo>> records;
  for (int i = 0; i < kClips; ++i) {
    auto record = RawMovieInfo::initWithMovieFile(base::string::FromUtf8(ClipPath(folder, i)));
    if (!record) {
      std::fprintf(stderr, "clip %d could not be read (run make-clips first)\n", i);
      return 1;
    }
    record->setGpsFileUrl(base::string::FromUtf8(LogPath(folder, i)));
    record->setTrackTimeOffset(0);
    records.push_back(record);
  }
  auto project = ProjectInfo::initWithRawMovieInfos(records);
  const auto& clips = project->clips();
  // Writing i + 1 < size keeps an empty list from wrapping the unsigned count. Three clips get two
  // fades, each one object shared by both neighbours, and 62 s of clips become 60 s of movie.
  for (std::size_t i = 0; i + 1 < clips.size(); ++i) {
    auto fade = TransitionInfoFactory::sharedFactory().createWithFadeOutClip(clips[i], clips[i + 1], 1, 1.0f);
    clips[i]->setTransitionOut(fade);
    clips[i + 1]->setTransitionIn(fade);
  }
  project->flushMovie();
  std::wstringstream errors;
  project->setWidgetDock(hud::FindAndMakeWidgetDock(hud::cDefaultTemplateFilename, errors), std::nullopt);

  cw_playback_fakes::FakeAppDelegate_t delegate;
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  PlaybackViewController controller(&av::MakePlayer, false);
  delegate.edit = &controller;
  MovieView movieView(&window);
  layout->addWidget(movieView.view(), 1);
  controller.setMovieView(&movieView);
  // Installed before the project is handed over, so the first ready signal finds its handler. The
  // lambda holds the controller by reference.
  movieView.setReadyForDisplayHandler([&controller] { controller.readyForDisplayChanged(); });
  window.resize(1280, 720);
  window.show();

  controller.setMovieInfo(project);
  const double duration = av::GetSeconds(project->movie()->duration());
  // Ready when the first picture is shown.
  const auto loading = Clock_t::now();
  // The layer may still be null here, so it is tested before its frame count is read.
  while (!(movieView.playerLayer() && movieView.playerLayer()->framesShown() > 0) &&
         Clock_t::now() - loading < std::chrono::seconds(30)) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  }
  // Settled: the first picture's decoding and the gauges' first drawing are behind.
  QEventLoop settle;
  // A running event loop rather than a sleep, so that drawing and timers go on during the half
  // second.
  QTimer::singleShot(500, &settle, &QEventLoop::quit);
  settle.exec();
  ak::PlayerLayer_t* picture = movieView.playerLayer();
  av::Player_t* player = picture ? picture->player() : nullptr;
  if (player == nullptr) {
    std::fprintf(stderr, "the player did not get ready\n");
    return 1;
  }
  // The counters already hold the frames shown while loading, so each is read now and subtracted
  // after the run.
  const int64_t shownBefore = picture->framesShown();
  const int64_t droppedBefore = player->framesDropped();
  const int64_t replacedBefore = picture->framesReplaced();
  const int paintsBefore = movieView.overlayPaints();
  const int drawsBefore = movieView.overlayDraws();
  // CPU time and clock are read last, right before playing, which leaves the setup out of the
  // figures.
  const double cpuBefore = CpuSeconds(RUSAGE_SELF);
  const auto started = Clock_t::now();
  controller.playMovie();
  {
    // The event loop sleeps between events, as the editor's does; a timer looks for the end.
    QEventLoop loop;
    QTimer poll;
    // The lambda uses the loop and the timer by reference. The timer is declared after the loop
    // and so destroyed first, and cannot fire into a loop that is gone.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      // The end counts as reached within 0.05 s, one and a half frames at 30 a second, as the
      // reported time need not land exactly on the duration. A stalled run is given up after twice
      // the duration plus 10 s: 130 s for 60.
      if (av::GetSeconds(player->currentTime()) >= duration - 0.05 ||
          Clock_t::now() - started > std::chrono::duration<double>(duration * 2 + 10)) {
        loop.quit();
      }
    });
    poll.start(20);
    loop.exec();
  }
  const double wall = std::chrono::duration<double>(Clock_t::now() - started).count();
  const double cpu = CpuSeconds(RUSAGE_SELF) - cpuBefore;
  // Read before the stop. The rates below divide by this, not by the full duration, so they hold
  // for a run cut short too.
  const double played = av::GetSeconds(player->currentTime());
  const int64_t shown = picture->framesShown() - shownBefore;
  const int64_t dropped = player->framesDropped() - droppedBefore;
  const int64_t replaced = picture->framesReplaced() - replacedBefore;
  const int paints = movieView.overlayPaints() - paintsBefore;
  const int draws = movieView.overlayDraws() - drawsBefore;
  controller.stopMovie();

  // The reference: ffmpeg decoding the same clips to nothing, one after the other.
  const double childBefore = CpuSeconds(RUSAGE_CHILDREN);
  const auto refStarted = Clock_t::now();
  double clipSeconds = 0;
  for (int i = 0; i < kClips; ++i) {
    // Waiting for each ffmpeg to end is what brings its time into the RUSAGE_CHILDREN total.
    if (tlx::test::Spawn({"ffmpeg", "-v", "error", "-nostdin", "-i", ClipPath(folder, i), "-f", "null", "-"}) != 0) {
      std::fprintf(stderr, "ffmpeg failed\n");
      return 1;
    }
    // Adds up to 62 s, 2 s more than the project plays because the fades overlap. Both sides are
    // therefore compared per second of video.
    clipSeconds += 620.0 / 30;
  }
  const double refWall = std::chrono::duration<double>(Clock_t::now() - refStarted).count();
  const double refCpu = CpuSeconds(RUSAGE_CHILDREN) - childBefore;

  std::printf("played %.2f s of %.2f in %.2f s wall: frames shown %lld dropped %lld replaced %lld (of %.0f due)\n",
              played, duration, wall, static_cast<long long>(shown), static_cast<long long>(dropped),
              static_cast<long long>(replaced), played * 30);
  // The layer is used again after stopMovie, so it has to survive the stop.
  const base::graphics::Rect_t shownRect = picture->videoRect();
  std::printf("overlay paint passes %d, docks drawn in %d of them\n", paints, draws);
  std::printf("picture widget %dx%d, picture shown at %.1f,%.1f %.1fx%.1f\n", picture->view()->width(),
              picture->view()->height(), shownRect.x, shownRect.y, shownRect.width, shownRect.height);
  std::printf("playback CPU %.2f s = %.3f s per second played, %.2f cores on average\n", cpu, cpu / played, cpu / wall);
  std::printf("ffmpeg decode CPU %.2f s for %.2f s of video = %.3f s per second (%.2f s wall)\n", refCpu, clipSeconds,
              refCpu / clipSeconds, refWall);
  // For example, 30 s of CPU for 60 s played is 0.5, and 15.5 s for ffmpeg's 62 s is 0.25, which
  // prints 2.00.
  std::printf("ratio CPU per second: %.2f\n", (cpu / played) / (refCpu / clipSeconds));
  hud::DestroyGraphicsFactory();
  return 0;
}

}  // namespace clipwright_playback_bench

// Takes exactly a command and a folder; anything else prints the usage. The command's result
// becomes the exit code.
int main(int argc, char** argv) {
  using namespace clipwright_playback_bench;
  if (argc != 3) return Usage();
  const std::string command = argv[1];
  if (command == "make-clips") return MakeClips(argv[2]);
  if (command == "play") return Play(argv[2]);
  return Usage();
}
