// The export's writing path without its page: projects of clips made by ffmpeg exported to
// a folder, the movie read back with ffprobe and python3, the frames decoded by ffmpeg, the
// GPX checked with xmllint, and the preparation's checks with injected volumes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AK_Error.h"
#include "AV_ExportMovies.h"
#include "AV_MovieFixtures.h"
#include "AV_MutableComposition.h"
#include "AV_Time.h"
#include "CW_ExportDebugLog.h"
#include "CW_ExportViewController.h"
#include "FND_RunLoop.h"
#include "FND_UserDefaults.h"
#include "GDB_Track.h"
#include "GPXEX_TestSupport.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_Manipulation.h"
#include "HUD_ValueDataType.h"
#include "HUD_TitleDescription.h"
#include "HUD_TitleWidget.h"
#include "HUD_TitlesManager.h"
#include "HUD_WidgetDock.h"
#include "HUD_WidgetDockFile.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TelemetryTestSupport.h"
#include "PROJECT_TestSupport.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"
#include "WIN_SystemInfo.h"

namespace cw_export_view_controller_test {

namespace fs = std::filesystem;
using project_test::Narrow;
using project_test::Wide;

constexpr double kRate30 = 30000.0 / 1001;

// Waits for the one outcome of a run.
struct Outcome_t {
  std::mutex lock;
  std::condition_variable done;
  int calls = 0;
  std::shared_ptr<const ak::Error_t> error;

  ExportViewController::FinishedHandler_t Handler() {
    return [this](std::shared_ptr<const ak::Error_t> e) {
      std::lock_guard<std::mutex> guard(lock);
      ++calls;
      error = std::move(e);
      done.notify_all();
    };
  }
  bool Wait(std::chrono::seconds limit = std::chrono::seconds(300)) {
    std::unique_lock<std::mutex> guard(lock);
    return done.wait_for(guard, limit, [&] { return calls > 0; });
  }
};

struct ExportTest : ::testing::Test {
  tlx::test::TempFolder_t folder{"cw_export_"};
  project_test::Library_t library{folder.Path() / "Library"};
  std::string exports = (folder.Path() / "Exports").string();

  void SetUp() override {
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    fs::create_directories(Narrow(app::AppProjectInfosPath()));
    fs::create_directories(exports);
    fnd::UserDefaults_t::Standard().RemoveObject(cExportOverlaysDefaultsKey);
  }
  void TearDown() override { fnd::UserDefaults_t::Standard().RemoveObject(cExportOverlaysDefaultsKey); }

  std::shared_ptr<RawMovieInfo> Record(const std::string& name, av_movie_fixtures::MovieSpec_t spec) {
    auto record = RawMovieInfo::initWithMovieFile(
        Wide(project_test::MakeMovie(folder.Path() / "clips" / (name + ".mp4"), spec)));
    EXPECT_TRUE(record);
    if (record) record->serialize();
    return record;
  }
  static av_movie_fixtures::MovieSpec_t Spec(int width, int height, const std::string& seconds, bool audio) {
    av_movie_fixtures::MovieSpec_t spec;
    spec.width = width, spec.height = height, spec.rate = "30", spec.seconds = seconds, spec.audio = audio;
    return spec;
  }
  // Exports the project into "<Exports>/<base>" at the size and rate.
  std::unique_ptr<ExportViewController> Controller(std::shared_ptr<ProjectInfo> project, const std::string& base,
                                                   cg::Size_t size, double rate, Outcome_t& outcome) {
    auto controller = std::make_unique<ExportViewController>(std::move(project));
    controller->setDestinationURL((fs::path(exports) / base).string());
    controller->setExportResolution(size);
    controller->setSelectedFrameRate(rate);
    controller->setDebugLogFolder(Wide((folder.Path() / "data").string() + "/"));
    controller->setFreeSpaceReader([](const std::string&) { return uint64_t{1} << 50; });
    controller->setExportFinishedHandler(outcome.Handler());
    return controller;
  }
  // The default template as the project's gauges.
  static void UseDefaultTemplate(ProjectInfo& project) {
    std::wstringstream errors;
    project.setWidgetDock(hud::FindAndMakeWidgetDock(hud::cDefaultTemplateFilename, errors), std::nullopt);
    ASSERT_TRUE(project.widgetDock() && !project.widgetDock()->Widgets().empty());
  }
  // A project of one clip of that many seconds over a log of `points` seconds, under the
  // default template, with the overlay images asked for.
  static std::shared_ptr<ProjectInfo> OverlayImagesProject(project_telemetry_support::TelemetryProjects_t& projects,
                                                           int seconds, int points, const std::string& name) {
    auto log = project_telemetry_support::Log(1600000000, points);
    auto project = ProjectInfo::initWithRawMovieInfos({projects.Record(seconds, *log, 0.5, name)});
    EXPECT_TRUE(project);
    if (!project) return nullptr;
    UseDefaultTemplate(*project);
    fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::Boolean(true), cExportOverlaysDefaultsKey);
    return project;
  }
  // The frame at the time, as packed RGB at the movie's size.
  // With a scale ("320:240"), scaled to it first.
  static std::vector<unsigned char> FrameRgb(const std::string& movie, double seconds, const std::string& scale = {}) {
    const std::string out = movie + ".frame.rgb";
    std::vector<std::string> command = {"ffmpeg", "-v", "error", "-nostdin", "-y", "-ss", std::to_string(seconds),
                                        "-i", movie, "-frames:v", "1"};
    if (!scale.empty()) command.insert(command.end(), {"-vf", "scale=" + scale + ":flags=area"});
    command.insert(command.end(), {"-f", "rawvideo", "-pix_fmt", "rgb24", out});
    EXPECT_EQ(tlx::test::Spawn(command), 0);
    std::ifstream in(out, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(out);
    return bytes;
  }
};

// A two-clip project with sound written to "<base>.mp4": one H.264 stream at the export
// size and rate holding the movie's frames, AAC stereo at 44.1 kHz, a QuickTime file with
// its index first, the three metadata items, and the steps of the debug record.
TEST_F(ExportTest, WritesTwoClipProjectWithSound) {
  auto project = ProjectInfo::initWithRawMovieInfos({Record("a", Spec(320, 240, "2", true)),
                                                     Record("b", Spec(320, 240, "3", true))});
  ASSERT_TRUE(project);
  Outcome_t outcome;
  auto controller = Controller(project, "My Ride", cg::Size_t{320, 240}, kRate30, outcome);
  controller->writeFiles();
  ASSERT_TRUE(outcome.Wait());
  ASSERT_EQ(outcome.error, nullptr) << (outcome.error ? Narrow(ak::ErrorDescription(*outcome.error)) : "");
  const std::string movie = (fs::path(exports) / "My Ride" / "My Ride.mp4").string();
  EXPECT_EQ(controller->exportedMovieUrl(), movie);
  auto probe = av_export_movies::Probe(movie);
  EXPECT_EQ(probe["streams.stream.0.codec_name"], "h264");
  EXPECT_EQ(probe["streams.stream.0.width"], "320");
  EXPECT_EQ(probe["streams.stream.0.height"], "240");
  EXPECT_EQ(probe["streams.stream.0.pix_fmt"], "yuv420p");
  EXPECT_EQ(probe["streams.stream.0.r_frame_rate"], "30000/1001");
  EXPECT_EQ(probe["streams.stream.0.nb_read_frames"], "150");  // 5 s at 29.97, rounded up
  EXPECT_EQ(probe["streams.stream.1.codec_name"], "aac");
  EXPECT_EQ(probe["streams.stream.1.sample_rate"], "44100");
  EXPECT_EQ(probe["streams.stream.1.channels"], "2");
  EXPECT_EQ(probe["format.tags.major_brand"], "qt  ");
  EXPECT_EQ(probe["format.tags.title"], Narrow(project->name()));
  EXPECT_EQ(probe["format.tags.publisher"], "Talvex");
  EXPECT_EQ(probe["format.tags.software"].rfind("Linux ", 0), 0u) << probe["format.tags.software"];
  EXPECT_NEAR(std::stod(probe["format.duration"]), 5.0, 1.0 / kRate30);
  const auto boxes = av_export_movies::TopLevelBoxes(movie);
  const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
  const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
  ASSERT_NE(moov, boxes.end());
  ASSERT_NE(mdat, boxes.end());
  EXPECT_LT(moov, mdat);
  // Nothing but the movie: no track, no GPX; no temporary files left.
  EXPECT_EQ(av_export_movies::FolderNames(fs::path(exports) / "My Ride"), std::vector<std::string>{"My Ride.mp4"});
  EXPECT_EQ(controller->exportDebugLog()->exportStep(), export_step::cFinishWriting);
  EXPECT_FALSE(controller->isExporting());
  // Progress reaches the page on the main thread.
  fnd::RunLoop_t::Main().RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(200));
  EXPECT_GT(controller->progressValue(), 90.0);
  EXPECT_EQ(controller->progressTitle(), "exporting_video_to_mp4");
}

// Sizes and rates as the page sets them; a project without sound gives video alone.
TEST_F(ExportTest, SizesRatesAndSilentProjects) {
  struct Case_t {
    cg::Size_t size;
    double rate;
    std::string width, height, frameRate;
    bool audio;
  };
  const std::vector<Case_t> cases = {
      {{1272, 720}, 25, "1272", "720", "25/1", true},
      {{640, 360}, 60000.0 / 1001, "640", "360", "60000/1001", false},
      {{213.33, 160}, 50, "214", "160", "50/1", false},  // an unrounded width goes even
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.frameRate);
    auto project = ProjectInfo::initWithRawMovieInfos({Record("s" + c.width, Spec(320, 240, "1", c.audio))});
    Outcome_t outcome;
    auto controller = Controller(project, "Rate" + c.width, c.size, c.rate, outcome);
    controller->writeFiles();
    ASSERT_TRUE(outcome.Wait());
    ASSERT_EQ(outcome.error, nullptr);
    auto probe = av_export_movies::Probe(controller->exportedMovieUrl());
    EXPECT_EQ(probe["streams.stream.0.width"], c.width);
    EXPECT_EQ(probe["streams.stream.0.height"], c.height);
    EXPECT_EQ(probe["streams.stream.0.r_frame_rate"], c.frameRate);
    EXPECT_EQ(probe.count("streams.stream.1.codec_name"), c.audio ? 1u : 0u);
    // With or without sound the bar ends near its end: a movie of video alone is measured
    // by its one input.
    fnd::RunLoop_t::Main().RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(200));
    EXPECT_GT(controller->progressValue(), 90.0);
  }
}

// The project's gauges are drawn into the frames (a black clip under the default template),
// every frame's value map is asked at its own time, and a clip that hides its overlays gets
// no gauges.
TEST_F(ExportTest, DrawsGaugesIntoFramesAndAsksEveryFrame) {
  project_telemetry_support::TelemetryProjects_t projects("cw_export_gauges_");
  auto log = project_telemetry_support::Log(1600000000, 40);
  auto record = projects.Record(3, *log, 0.5, "gauges");
  ASSERT_TRUE(record);
  auto project = ProjectInfo::initWithRawMovieInfos({record});
  ASSERT_TRUE(project);
  UseDefaultTemplate(*project);
  std::vector<double> asked;
  std::mutex askedLock;
  auto exportOnce = [&](const std::string& base, bool show, cg::Size_t size = cg::Size_t{320, 240}) {
    project->clips()[0]->setShowAllOverlays(show);
    Outcome_t outcome;
    auto controller = Controller(project, base, size, 10, outcome);
    controller->setFrameObserverForTesting([&](double seconds) {
      std::lock_guard<std::mutex> guard(askedLock);
      asked.push_back(seconds);
    });
    controller->writeFiles();
    EXPECT_TRUE(outcome.Wait());
    EXPECT_EQ(outcome.error, nullptr);
    return controller->exportedMovieUrl();
  };
  const std::string shown = exportOnce("Shown", true);
  ASSERT_EQ(asked.size(), 30u);
  for (std::size_t i = 0; i < asked.size(); ++i) EXPECT_NEAR(asked[i], i / 10.0, 1e-6);
  const std::string hidden = exportOnce("Hidden", false);
  const auto withGauges = FrameRgb(shown, 1.5);
  const auto without = FrameRgb(hidden, 1.5);
  ASSERT_EQ(withGauges.size(), 320u * 240 * 3);
  ASSERT_EQ(without.size(), withGauges.size());
  long differing = 0;
  for (std::size_t i = 0; i < withGauges.size(); ++i) differing += std::abs(int(withGauges[i]) - int(without[i])) > 40;
  EXPECT_GT(differing, 500) << "the gauges changed no pixel";
  // At twice the lines the gauges sit at the same relative places, twice as large: scaled
  // down, that frame is far closer to the small one than the small one is to its undrawn
  // twin.
  const std::string large = exportOnce("Large", true, cg::Size_t{640, 480});
  const auto scaled = FrameRgb(large, 1.5, "320:240");
  ASSERT_EQ(scaled.size(), withGauges.size());
  double toScaled = 0, toUndrawn = 0;
  for (std::size_t i = 0; i < withGauges.size(); ++i) {
    toScaled += std::abs(int(withGauges[i]) - int(scaled[i]));
    toUndrawn += std::abs(int(withGauges[i]) - int(without[i]));
  }
  EXPECT_LT(toScaled, toUndrawn / 3) << toScaled / withGauges.size() << " " << toUndrawn / withGauges.size();
  // The GPX beside the movie names the movie and validates against the schemas.
  const fs::path gpx = fs::path(shown).parent_path() / "Shown.gpx";
  ASSERT_TRUE(fs::exists(gpx));
  std::ifstream in(gpx);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Shown.mp4"), std::string::npos);
}

// A clip that hides its gauges still gets the project's titles; where it shows them, the
// gauges come on top of the same frame.
TEST_F(ExportTest, TitlesAreDrawnOverAClipThatHidesItsGauges) {
  project_telemetry_support::TelemetryProjects_t projects("cw_export_titles_");
  auto log = project_telemetry_support::Log(1600000000, 40);
  auto project = ProjectInfo::initWithRawMovieInfos({projects.Record(3, *log, 0.5, "titles")});
  ASSERT_TRUE(project);
  UseDefaultTemplate(*project);
  auto exportOnce = [&](const std::string& base, bool showGauges, bool withTitle) {
    project->clips()[0]->setShowAllOverlays(showGauges);
    auto titles = std::make_shared<hud::WidgetDock_t>();
    if (withTitle) {
      hud::TitlesManager_t manager;
      manager.AddTitleWidget(*titles, std::make_shared<hud::TitleWidget_t>(hud::TitleDescription_t(
                                          L"Col du Galibier", L"sans-serif", 120.0,
                                          base::graphics::Color_t(255, 220, 0, 255),
                                          base::graphics::HorizontalAlignment_t::center, {0.0, 100.0, 0.0})));
    }
    project->titlesDock() = titles;
    Outcome_t outcome;
    auto controller = Controller(project, base, cg::Size_t{320, 240}, 10, outcome);
    controller->writeFiles();
    EXPECT_TRUE(outcome.Wait());
    EXPECT_EQ(outcome.error, nullptr);
    return FrameRgb(controller->exportedMovieUrl(), 1.5);
  };
  const auto bare = exportOnce("Bare", false, false);
  const auto titled = exportOnce("Titled", false, true);
  const auto both = exportOnce("Both", true, true);
  ASSERT_EQ(bare.size(), 320u * 240 * 3);
  ASSERT_EQ(titled.size(), bare.size());
  ASSERT_EQ(both.size(), bare.size());
  auto differing = [](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    long count = 0;
    for (std::size_t i = 0; i < a.size(); ++i) count += std::abs(int(a[i]) - int(b[i])) > 40;
    return count;
  };
  EXPECT_GT(differing(bare, titled), 200) << "no title over the clip that hides its gauges";
  EXPECT_GT(differing(titled, both), 500) << "no gauges where the clip shows them";
}

// In one export, a clip that hides its gauges after one that shows them gets none: nothing
// drawn for the frames before it stays in its frames.
TEST_F(ExportTest, GaugesStopWhereTheNextClipHidesThem) {
  project_telemetry_support::TelemetryProjects_t projects("cw_export_mixed_");
  auto log = project_telemetry_support::Log(1600000000, 40);
  auto project = ProjectInfo::initWithRawMovieInfos(
      {projects.Record(3, *log, 0.5, "first"), projects.Record(3, *log, 10.5, "second")});
  ASSERT_TRUE(project);
  ASSERT_EQ(project->clips().size(), 2u);
  UseDefaultTemplate(*project);
  auto exportOnce = [&](const std::string& base, bool showFirst) {
    project->clips()[0]->setShowAllOverlays(showFirst);
    project->clips()[1]->setShowAllOverlays(false);
    Outcome_t outcome;
    auto controller = Controller(project, base, cg::Size_t{320, 240}, 10, outcome);
    controller->writeFiles();
    EXPECT_TRUE(outcome.Wait());
    EXPECT_EQ(outcome.error, nullptr);
    return controller->exportedMovieUrl();
  };
  const std::string mixed = exportOnce("Mixed", true);
  const std::string hidden = exportOnce("Hidden", false);
  auto differing = [](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    EXPECT_EQ(a.size(), b.size());
    long count = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) count += std::abs(int(a[i]) - int(b[i])) > 40;
    return count;
  };
  EXPECT_GT(differing(FrameRgb(mixed, 1.5), FrameRgb(hidden, 1.5)), 500);
  for (double seconds : {3.0, 3.5, 5.5}) {
    EXPECT_LT(differing(FrameRgb(mixed, seconds), FrameRgb(hidden, seconds)), 50) << seconds;
  }
}

// A cancel from another thread part-way stops the run as a cancel; nothing of it stays in
// the folder and an earlier export's movie is unchanged.
TEST_F(ExportTest, CancelKeepsEarlierExport) {
  auto project = ProjectInfo::initWithRawMovieInfos({Record("long", Spec(320, 240, "10", true))});
  Outcome_t first;
  auto controller = Controller(project, "Again", cg::Size_t{320, 240}, kRate30, first);
  controller->writeFiles();
  ASSERT_TRUE(first.Wait());
  ASSERT_EQ(first.error, nullptr);
  const std::string movie = controller->exportedMovieUrl();
  const auto before = fs::file_size(movie);
  const auto names = av_export_movies::FolderNames(fs::path(movie).parent_path());

  Outcome_t second;
  std::atomic<int> frames{0};
  controller->setExportFinishedHandler(second.Handler());
  controller->setFrameObserverForTesting([&](double) {
    if (++frames == 100) {
      std::thread([&] { controller->setUserInitiatedCancel(true); }).join();
    }
  });
  controller->writeFiles();
  ASSERT_TRUE(second.Wait());
  EXPECT_EQ(second.error, nullptr);
  EXPECT_LT(frames.load(), 120);
  EXPECT_EQ(second.calls, 1);
  EXPECT_EQ(fs::file_size(movie), before);
  EXPECT_EQ(av_export_movies::FolderNames(fs::path(movie).parent_path()), names);
}

// A cancel raised while the fifth frame is made ends the run there: no later frame is
// made or written, and nothing of the run is left in the export folder, also a while after
// the run has ended.
TEST_F(ExportTest, NothingIsWrittenAfterACancel) {
  auto project = ProjectInfo::initWithRawMovieInfos({Record("cut", Spec(320, 240, "10", true))});
  Outcome_t outcome;
  auto controller = Controller(project, "Cut", cg::Size_t{320, 240}, kRate30, outcome);
  std::atomic<int> frames{0};
  controller->setFrameObserverForTesting([&](double) {
    if (++frames == 5) std::thread([&] { controller->setUserInitiatedCancel(true); }).join();
  });
  controller->writeFiles();
  ASSERT_TRUE(outcome.Wait());
  EXPECT_EQ(outcome.error, nullptr);
  const fs::path folder = fs::path(exports) / "Cut";
  for (int look = 0; look < 2; ++look) {
    EXPECT_EQ(frames.load(), 5);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(av_export_movies::FolderNames(folder).empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
}

// The cancel button, pressed while full-HD frames are being written into a folder that was
// there before (the encoder is then behind, and the frame loops are mostly waiting for it):
// the run ends as a cancel, exactly once, and nothing of it (movie, GPX file, temporary
// folder) stays in that folder, whose own file does.
TEST_F(ExportTest, TheCancelButtonLeavesNothingOfTheRunBehind) {
  auto project = ProjectInfo::initWithRawMovieInfos({Record("big", Spec(1920, 1080, "10", true))});
  const fs::path folder = fs::path(exports) / "Kept";
  fs::create_directories(folder);
  std::ofstream(folder / "notes.txt") << "mine";
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Outcome_t outcome;
    auto controller = Controller(project, "Kept", cg::Size_t{1920, 1080}, kRate30, outcome);
    std::atomic<int> frames{0};
    controller->setFrameObserverForTesting([&](double) { ++frames; });
    controller->writeFiles();
    while (frames.load() < 10 + 10 * round) {
      fnd::RunLoop_t::Main().RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(1));
    }
    controller->progressCancelButtonClicked(nullptr);
    ASSERT_TRUE(outcome.Wait(std::chrono::seconds(60)));
    EXPECT_EQ(outcome.error, nullptr);
    fnd::RunLoop_t::Main().RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(200));
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(controller->isExporting());
    EXPECT_EQ(av_export_movies::FolderNames(folder), std::vector<std::string>{"notes.txt"});
  }
}

// Failures before anything is written and at injected points end the run once with the
// right code and leave nothing behind.
TEST_F(ExportTest, FailuresEndTheRunOnce) {
  auto project = ProjectInfo::initWithRawMovieInfos({Record("fail", Spec(160, 120, "1", true))});
  struct Case_t {
    std::string injected;
    long code;
  };
  for (const Case_t& c : std::vector<Case_t>{{"counts", cExportErrorReaderWriterInputOutputCounts},
                                             {"append", cExportErrorAppendBufferFailed}}) {
    SCOPED_TRACE(c.injected);
    Outcome_t outcome;
    auto controller = Controller(project, "Fail" + c.injected, cg::Size_t{160, 120}, kRate30, outcome);
    controller->setInjectedFailureForTesting(c.injected);
    controller->writeFiles();
    ASSERT_TRUE(outcome.Wait());
    ASSERT_NE(outcome.error, nullptr);
    EXPECT_EQ(outcome.error->code, c.code);
    EXPECT_TRUE(av_export_movies::FolderNames(fs::path(exports) / ("Fail" + c.injected)).empty());
  }
  {
    Outcome_t outcome;
    auto controller = Controller(project, "Nil", cg::Size_t{160, 120}, kRate30, outcome);
    controller->writeMp4Movie((fs::path(exports) / "nil.mp4").string(), nullptr, true);
    ASSERT_TRUE(outcome.Wait());
    ASSERT_NE(outcome.error, nullptr);
    EXPECT_EQ(outcome.error->code, cExportErrorMovieNil);
  }
  {
    // A source clip cut short after the project was built: the reader's error, no movie,
    // never a hang.
    auto record = Record("cut", Spec(160, 120, "4", true));
    auto cut = ProjectInfo::initWithRawMovieInfos({record});
    (void)cut->movie();
    const fs::path clip = folder.Path() / "clips" / "cut.mp4";
    fs::resize_file(clip, fs::file_size(clip) / 2);
    Outcome_t outcome;
    auto controller = Controller(cut, "Cut", cg::Size_t{160, 120}, kRate30, outcome);
    controller->writeFiles();
    ASSERT_TRUE(outcome.Wait(std::chrono::seconds(120)));
    EXPECT_NE(outcome.error, nullptr);
    EXPECT_TRUE(av_export_movies::FolderNames(fs::path(exports) / "Cut").empty());
  }
  {
    // A missing parent folder.
    Outcome_t outcome;
    auto controller = Controller(project, "missing/Deeper", cg::Size_t{160, 120}, kRate30, outcome);
    controller->writeFiles();
    ASSERT_TRUE(outcome.Wait());
    ASSERT_NE(outcome.error, nullptr);
    EXPECT_EQ(outcome.error->code, cExportErrorFailedCreateDirectory);
  }
}

// The destination checks: free space first, then the FAT file size limit, read from an
// injected mount table; "continue" writes and marks the warning ignored, "cancel" writes
// nothing.
TEST_F(ExportTest, DestinationChecks) {
  auto project = ProjectInfo::initWithRawMovieInfos({Record("check", Spec(160, 120, "1", false))});
  const std::string table = (folder.Path() / "mountinfo").string();
  {
    std::ofstream out(table);
    out << "22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n";
    out << "40 22 8:17 / " << exports << " rw,relatime - vfat /dev/sdb1 rw\n";
  }
  Outcome_t outcome;
  auto controller = Controller(project, "Check", cg::Size_t{160, 120}, kRate30, outcome);
  controller->setMountTablePath(table);
  const double need = project->estimatedDiskSpaceRequiredForResolution(cg::Size_t{160, 120}, kRate30);
  ASSERT_GT(need, 0);
  controller->setFreeSpaceReader([&](const std::string&) { return uint64_t(need / 2); });
  std::shared_ptr<const ak::Error_t> warning;
  EXPECT_FALSE(controller->verifyDestinationDiskWithError(&warning));
  ASSERT_NE(warning, nullptr);
  EXPECT_EQ(warning->code, cExportErrorDestinationDiskTooSmall);
  EXPECT_NE(warning->localizedFailureReason.find(L"MB"), std::wstring::npos);
  ASSERT_EQ(warning->localizedRecoveryOptions.size(), 2u);
  // Unreadable free space counts as nothing free.
  controller->setFreeSpaceReader([](const std::string&) -> uint64_t { throw std::runtime_error("unreadable"); });
  warning.reset();
  EXPECT_FALSE(controller->verifyDestinationDiskSpaceWithError(&warning));
  // Enough space on a small movie passes the FAT check; an unreadable table passes too.
  controller->setFreeSpaceReader([](const std::string&) { return uint64_t{1} << 50; });
  EXPECT_TRUE(controller->verifyDestinationDiskWithError(&warning));
  controller->setMountTablePath((folder.Path() / "none").string());
  EXPECT_TRUE(controller->verifyDestinationVolumeTypeWithError(&warning));

  // The FAT limit: 4294967295 bytes pass, one more warns; with too little space as well
  // only the free-space warning shows.
  controller->setMountTablePath(table);
  double size = 4294967295.0;
  controller->setEstimatesForTesting([&](bool diskSpace) { return diskSpace ? 2097152.0 : size; });
  controller->setFreeSpaceReader([](const std::string&) { return uint64_t{1} << 40; });
  warning.reset();
  EXPECT_TRUE(controller->verifyDestinationDiskWithError(&warning));
  size += 1;
  EXPECT_FALSE(controller->verifyDestinationDiskWithError(&warning));
  ASSERT_NE(warning, nullptr);
  EXPECT_NE(warning->localizedDescription.find(L"msdos"), std::wstring::npos);
  controller->setFreeSpaceReader([](const std::string&) { return uint64_t{1048576}; });
  warning.reset();
  EXPECT_FALSE(controller->verifyDestinationDiskWithError(&warning));
  ASSERT_NE(warning, nullptr);
  EXPECT_NE(warning->localizedFailureReason.find(L"2.00"), std::wstring::npos);
  EXPECT_NE(warning->localizedFailureReason.find(L"1.00"), std::wstring::npos);
  controller->setEstimatesForTesting(nullptr);

  // The user declines: nothing is written, the run flag is cleared.
  controller->setMountTablePath(table);
  controller->setFreeSpaceReader([](const std::string&) { return uint64_t{0}; });
  controller->setDestinationWarningHandler([](const ak::Error_t&, std::function<void(bool)> answer) { answer(false); });
  controller->writeFiles();
  EXPECT_FALSE(controller->isExporting());
  EXPECT_EQ(outcome.calls, 0);
  EXPECT_FALSE(fs::exists(controller->exportedMovieUrl()));
  // The user goes on.
  controller->setDestinationWarningHandler([](const ak::Error_t&, std::function<void(bool)> answer) { answer(true); });
  controller->writeFiles();
  ASSERT_TRUE(outcome.Wait());
  EXPECT_EQ(outcome.error, nullptr);
  EXPECT_TRUE(controller->isDestinationDiskWarningIgnored());
  EXPECT_TRUE(fs::exists(controller->exportedMovieUrl()));
}

// The GPX beside the movie: the file names and the movie time index of the two-clip
// project of the telemetry tests, valid against the GPX schema and its extensions.
TEST_F(ExportTest, GpxWithMovieTimeIndex) {
  project_telemetry_support::TelemetryProjects_t projects("cw_export_gpx_");
  auto project = ProjectInfo::initWithRawMovieInfos(
      {projects.Record(10, *project_telemetry_support::Log(1600000000, 12), 0.5, "a"),
       projects.Record(20, *project_telemetry_support::Log(1600001000, 22), 0.5, "b")});
  ASSERT_TRUE(project);
  Outcome_t outcome;
  auto controller = Controller(project, "My Ride", cg::Size_t{80, 60}, 10, outcome);
  struct Entry_t {
    uint32_t movie;
    std::optional<uint32_t> offset;
    uint32_t segment;
  };
  auto expectIndex = [](ExportViewController& c, const ProjectInfo& p, const std::vector<Entry_t>& expected) {
    gdb::Track_t copy(*const_cast<ProjectInfo&>(p).track());
    c.addMovieTimeIndexToTrack(copy);
    const auto& index = copy.MovieTimeIndex();
    ASSERT_EQ(index.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(index[i].MovieTime, expected[i].movie);
      EXPECT_EQ(index[i].TrackTime.IsKnown() ? std::optional<uint32_t>(index[i].TrackTime.Value()) : std::nullopt,
                expected[i].offset);
      EXPECT_EQ(index[i].TrackSegmentIndex, expected[i].segment);
    }
  };
  expectIndex(*controller, *project, {{0, 500, 0}, {10000, 10500, 0}, {10000, 500, 1}, {30000, 20500, 1}});
  {
    // An empty clip first.
    auto empty = RawMovieInfo::initWithMovieFile(projects.Movie(5));
    auto withEmpty = ProjectInfo::initWithRawMovieInfos(
        {empty, projects.Record(20, *project_telemetry_support::Log(1600002000, 22), 0.5, "c")});
    Outcome_t unused;
    auto other = Controller(withEmpty, "Empty", cg::Size_t{80, 60}, 10, unused);
    expectIndex(*other, *withEmpty,
                {{0, std::nullopt, 0}, {5000, std::nullopt, 0}, {5000, 500, 0}, {25000, 20500, 0}});
  }
  {
    // A clip trimmed to end before its track starts (the track starts 8 s into the movie,
    // the clip keeps its first 5 s): its one trackpoint lies after the clip's end, its
    // offset would be negative, so the clip's entries carry none, like an empty clip's.
    auto late = projects.Record(10, *project_telemetry_support::Log(1600003000, 12), -8, "late");
    auto lateProject = ProjectInfo::initWithRawMovieInfos(
        {late, projects.Record(20, *project_telemetry_support::Log(1600004000, 22), 0.5, "d")});
    ASSERT_TRUE(lateProject);
    lateProject->clips()[0]->trimRightAtPercentage(0.5);
    lateProject->clipsChanged();
    Outcome_t unused;
    auto other = Controller(lateProject, "Late", cg::Size_t{80, 60}, 10, unused);
    expectIndex(*other, *lateProject,
                {{0, std::nullopt, 0}, {5000, std::nullopt, 0}, {5000, 500, 1}, {25000, 20500, 1}});
  }

  controller->writeFiles();
  ASSERT_TRUE(outcome.Wait());
  ASSERT_EQ(outcome.error, nullptr);
  const fs::path folderPath = fs::path(exports) / "My Ride";
  auto names = av_export_movies::FolderNames(folderPath);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"My Ride.gpx", "My Ride.mp4"}));
  const std::string gpx = (folderPath / "My Ride.gpx").string();
  gpxtest::Folder_t schemas;
  std::string messages;
  EXPECT_TRUE(gpxtest::XmllintValid(gpxtest::AllSchemas(schemas), gpx, &messages)) << messages;
  const std::string text = gpxtest::ReadFile(gpx);
  EXPECT_NE(text.find("My Ride.mp4"), std::string::npos);
  EXPECT_NE(text.find("20500"), std::string::npos);
}

// With "ExportOverlays" on, one transparent RGBA PNG per frame beside the movie.
TEST_F(ExportTest, OverlayImageSequence) {
  project_telemetry_support::TelemetryProjects_t projects("cw_export_png_");
  auto project = OverlayImagesProject(projects, 1, 10, "png");
  ASSERT_TRUE(project);
  Outcome_t outcome;
  auto controller = Controller(project, "Overlay", cg::Size_t{160, 120}, kRate30, outcome);
  controller->writeFiles();
  ASSERT_TRUE(outcome.Wait());
  ASSERT_EQ(outcome.error, nullptr);
  const fs::path pngs = fs::path(exports) / "Overlay" / "PNG sequence";
  auto names = av_export_movies::FolderNames(pngs);
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 30u);
  EXPECT_EQ(names.front(), "frame_000001.png");
  EXPECT_EQ(names.back(), "frame_000030.png");
  const std::string header = tlx::test::SpawnOutput(
      {"python3", "-c",
       "import struct,sys\nd=open(sys.argv[1],'rb').read(33)\nw,h,b,c=struct.unpack('>IIBB',d[16:26])\nprint(w,h,b,c)",
       (pngs / "frame_000001.png").string()});
  EXPECT_EQ(header, "160 120 8 6\n");
}

// A cancel while the overlay images are written stops them and ends the run as a cancel:
// the earlier export's movie and images stay as they were, nothing of the run is left.
TEST_F(ExportTest, CancelDuringTheOverlayImagesKeepsTheEarlierExport) {
  project_telemetry_support::TelemetryProjects_t projects("cw_export_png_cancel_");
  auto project = OverlayImagesProject(projects, 5, 40, "pngcancel");
  ASSERT_TRUE(project);
  Outcome_t first;
  auto controller = Controller(project, "Images", cg::Size_t{320, 240}, kRate30, first);
  controller->writeFiles();
  ASSERT_TRUE(first.Wait());
  ASSERT_EQ(first.error, nullptr);
  const fs::path exportFolder = fs::path(exports) / "Images";
  const std::string movie = controller->exportedMovieUrl();
  const auto movieSize = fs::file_size(movie);
  const auto movieTime = fs::last_write_time(movie);
  const auto names = av_export_movies::FolderNames(exportFolder);
  const auto images = av_export_movies::FolderNames(exportFolder / "PNG sequence");
  ASSERT_GT(images.size(), 140u);

  Outcome_t second;
  controller->setExportFinishedHandler(second.Handler());
  controller->writeFiles();
  bool cancelled = false;
  while (!cancelled && second.calls == 0) {
    if (controller->progressTitle() == "exporting_overlay") {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      controller->setUserInitiatedCancel(true);
      cancelled = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(cancelled) << "the run ended before its overlay images";
  ASSERT_TRUE(second.Wait());
  EXPECT_EQ(second.error, nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(second.calls, 1);
  // The movie was never finished: its writing ended at the images.
  EXPECT_EQ(controller->exportDebugLog()->exportStep(), export_step::cReadingCompleteFailedOrCanceled);
  EXPECT_EQ(fs::file_size(movie), movieSize);
  EXPECT_EQ(fs::last_write_time(movie), movieTime);
  EXPECT_EQ(av_export_movies::FolderNames(exportFolder), names);
  EXPECT_EQ(av_export_movies::FolderNames(exportFolder / "PNG sequence"), images);
}

// The debug record's step follows the export from its setup to the end of the writing, in
// the order of the steps; the per-sample steps come between setup and the end.
TEST_F(ExportTest, DebugRecordStepsInOrder) {
  auto project = ProjectInfo::initWithRawMovieInfos({Record("steps", Spec(160, 120, "1", true))});
  ASSERT_TRUE(project);
  Outcome_t outcome;
  auto controller = Controller(project, "Steps", cg::Size_t{160, 120}, kRate30, outcome);
  std::mutex stepsLock;
  std::vector<std::string> steps;
  controller->setStepObserverForTesting([&](const std::string& step) {
    std::lock_guard<std::mutex> guard(stepsLock);
    if (steps.empty() || steps.back() != step) steps.push_back(step);
  });
  controller->writeFiles();
  ASSERT_TRUE(outcome.Wait());
  ASSERT_EQ(outcome.error, nullptr);
  std::lock_guard<std::mutex> guard(stepsLock);
  const std::vector<std::string> setup = {
      "Starting Export Setup",        "Creating Export Directory",     "Building Asset",
      "Building Asset Reader",        "Building Asset Writer",         "Building Video Reader Output",
      "Building Video Writer Input",  "Building Audio Reader Output",  "Building Audio Writer Input",
      "Starting Asset Reader",        "Starting Asset Writer",         "Setup Complete.  Starting Export"};
  ASSERT_GT(steps.size(), setup.size() + 3);
  EXPECT_EQ(std::vector<std::string>(steps.begin(), steps.begin() + setup.size()), setup);
  EXPECT_EQ(steps.back(), "Finish Writing");
  EXPECT_EQ(steps[steps.size() - 2], "Reading Complete, Failed, or Canceled");
  // Between them only the two per-sample steps and the end of the first input's samples.
  int reads = 0, writes = 0;
  for (std::size_t i = setup.size(); i + 1 < steps.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string& step = steps[i];
    EXPECT_TRUE(step == "Reading Next Buffer" || step == "Writing Buffer" ||
                step == "Reading Complete, Failed, or Canceled")
        << step;
    reads += step == "Reading Next Buffer";
    writes += step == "Writing Buffer";
    if (step == "Writing Buffer") { EXPECT_EQ(steps[i - 1], "Reading Next Buffer"); }
  }
  EXPECT_GE(writes, 30);  // every video frame at least
  EXPECT_GE(reads, writes);
}

// The export's own copies of the docks receive each frame's values at that frame's own
// presentation time, the same values the project gives for that time.
TEST_F(ExportTest, DocksReceiveEachFramesValues) {
  project_telemetry_support::TelemetryProjects_t projects("cw_export_docks_");
  auto project = ProjectInfo::initWithRawMovieInfos(
      {projects.Record(2, *project_telemetry_support::Log(1600000000, 10), 0.5, "docks")});
  ASSERT_TRUE(project);
  UseDefaultTemplate(*project);
  struct Seen_t {
    double seconds;
    const hud::WidgetDock_t* gauges;
    std::optional<double> movieTime;
    hud::ValueDataMap_t values;
  };
  std::vector<Seen_t> seen;
  std::mutex seenLock;
  Outcome_t outcome;
  auto controller = Controller(project, "Docks", cg::Size_t{160, 120}, 10, outcome);
  controller->setDockObserverForTesting([&](double seconds, const hud::WidgetDock_t* gauges, const hud::WidgetDock_t*) {
    Seen_t entry{seconds, gauges, std::nullopt, {}};
    if (gauges) {
      entry.values = gauges->ValueDataMap();
      const auto found = entry.values.find(hud::ValueDataType_t::movieTime);
      if (found != entry.values.end() && found->second.value) entry.movieTime = found->second.value.value();
    }
    std::lock_guard<std::mutex> guard(seenLock);
    seen.push_back(std::move(entry));
  });
  controller->writeFiles();
  ASSERT_TRUE(outcome.Wait());
  ASSERT_EQ(outcome.error, nullptr);
  ASSERT_EQ(seen.size(), 20u);
  std::set<const hud::WidgetDock_t*> docks;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(seen[i].seconds, i / 10.0, 1e-6);
    ASSERT_NE(seen[i].gauges, nullptr);
    EXPECT_NE(seen[i].gauges, project->widgetDock().get()) << "the project's own dock was drawn";
    docks.insert(seen[i].gauges);
    ASSERT_TRUE(seen[i].movieTime);
    EXPECT_NEAR(*seen[i].movieTime, seen[i].seconds, 1e-6);
    // Every value the dock received is the project's own value at that frame's time.
    const av::Time_t time = av::Time_t::MakeWithSeconds(seen[i].seconds, 1000000000);
    auto expected = project->getValueDataMapAtTime(&time);
    ASSERT_NE(expected.get(), nullptr);
    for (const auto& [type, value] : *expected) {
      const auto got = seen[i].values.find(type);
      ASSERT_NE(got, seen[i].values.end()) << static_cast<int>(type);
      EXPECT_EQ(got->second.value.has_value(), value.value.has_value()) << static_cast<int>(type);
      if (value.value && got->second.value) { EXPECT_DOUBLE_EQ(got->second.value.value(), value.value.value()); }
    }
  }
  EXPECT_EQ(docks.size(), 1u) << "one pair of dock copies per export";
}

// Failures found before the reader and the writer exist end the run with their own codes
// and create nothing: no movie (110), no video track (111), an empty composition (104),
// and the project's own composition error passed through unchanged.
TEST_F(ExportTest, FailuresBeforeAnythingIsCreated) {
  auto project = ProjectInfo::initWithRawMovieInfos({Record("early", Spec(160, 120, "1", true))});
  ASSERT_TRUE(project);
  auto expectNothingMade = [&](ExportViewController& controller, const fs::path& target) {
    EXPECT_FALSE(fs::exists(target));
    auto log = controller.exportDebugLog();
    ASSERT_TRUE(log);
    EXPECT_FALSE(log->assetReader());
    EXPECT_FALSE(log->assetWriter());
    EXPECT_FALSE(controller.isExporting());
  };
  {
    // No composition at all, and one with sound but no pictures.
    auto sound = std::make_shared<av::MutableComposition_t>();
    sound->addMutableTrackWithMediaType(av::MediaType_t::audio);
    struct Case_t {
      std::shared_ptr<const av::MutableComposition_t> movie;
      long code;
    };
    for (const Case_t& c : std::vector<Case_t>{{nullptr, cExportErrorMovieNil}, {sound, cExportErrorNoVideoTracks}}) {
      SCOPED_TRACE(c.code);
      Outcome_t outcome;
      auto controller = Controller(project, "Early", cg::Size_t{160, 120}, kRate30, outcome);
      const fs::path target = fs::path(exports) / ("early" + std::to_string(c.code) + ".mp4");
      controller->writeMp4Movie(target.string(), c.movie, true);
      ASSERT_TRUE(outcome.Wait());
      EXPECT_EQ(outcome.calls, 1);
      ASSERT_NE(outcome.error, nullptr);
      EXPECT_EQ(outcome.error->code, c.code);
      EXPECT_EQ(Narrow(outcome.error->domain), cExportErrorDomain);
      EXPECT_FALSE(outcome.error->localizedFailureReason.empty());
      expectNothingMade(*controller, target);
      EXPECT_EQ(controller->exportDebugLog()->exportStep(), "");
    }
  }
  {
    // A project without clips: its composition is empty.
    auto empty = ProjectInfo::initWithRawMovieInfos({});
    ASSERT_TRUE(empty);
    Outcome_t outcome;
    auto controller = Controller(empty, "Empty", cg::Size_t{160, 120}, kRate30, outcome);
    controller->writeFiles();
    ASSERT_TRUE(outcome.Wait());
    ASSERT_NE(outcome.error, nullptr);
    EXPECT_EQ(outcome.error->code, cExportErrorZeroDurationComposition);
    expectNothingMade(*controller, controller->exportedMovieUrl());
    EXPECT_EQ(controller->exportDebugLog()->exportStep(), export_step::cBuildingAsset);
  }
  {
    // A clip whose movie is gone: the project's error reaches the page as it is.
    auto record = Record("gone", Spec(160, 120, "1", false));
    auto broken = ProjectInfo::initWithRawMovieInfos({record});
    const std::string path = Narrow(record->moviePath());
    fs::rename(path, path + ".gone");
    Outcome_t outcome;
    auto controller = Controller(broken, "Gone", cg::Size_t{160, 120}, kRate30, outcome);
    controller->writeFiles();
    ASSERT_TRUE(outcome.Wait());
    ASSERT_NE(outcome.error, nullptr);
    ASSERT_TRUE(broken->movieError());
    EXPECT_EQ(Narrow(outcome.error->domain), broken->movieError()->domain);
    EXPECT_EQ(outcome.error->code, broken->movieError()->code);
    EXPECT_EQ(outcome.error->localizedDescription, broken->movieError()->localizedDescription);
    EXPECT_EQ(outcome.error->localizedFailureReason, broken->movieError()->localizedFailureReason);
    EXPECT_EQ(outcome.error->localizedRecoverySuggestion, broken->movieError()->localizedRecoverySuggestion);
    expectNothingMade(*controller, controller->exportedMovieUrl());
    fs::rename(path + ".gone", path);
  }
}

// On the systems before Mountain Lion the writer gets the project's highest clip bit rate;
// a project without a usable rate records warning 107 and exports with the encoder's own
// settings.
TEST_F(ExportTest, OlderSystemsUseTheProjectsBitRate) {
  struct Restore_t {
    ~Restore_t() { win::SetOsVersionOlderThanMountainLionForTesting(false); }
  } restore;
  win::SetOsVersionOlderThanMountainLionForTesting(true);
  ASSERT_FALSE(win::OsVersionIsMountainLionOrGreater());
  {
    auto project = ProjectInfo::initWithRawMovieInfos({Record("rate", Spec(320, 240, "2", false))});
    ASSERT_TRUE(project);
    const double bitRate = project->highestVideoBitRateForResolution(cg::Size_t{320, 240}, kRate30);
    ASSERT_GT(bitRate, 0);
    Outcome_t outcome;
    auto controller = Controller(project, "Rate", cg::Size_t{320, 240}, kRate30, outcome);
    controller->writeFiles();
    ASSERT_TRUE(outcome.Wait());
    ASSERT_EQ(outcome.error, nullptr);
    EXPECT_EQ(controller->exportDebugLog()->exportError(), nullptr);
    // The encoder held the average rate: the stream's rate is near it, far from what the
    // quality setting alone gives this busy test pattern.
    auto probe = av_export_movies::Probe(controller->exportedMovieUrl());
    const double written = std::stod(probe["streams.stream.0.bit_rate"]);
    EXPECT_GT(written, bitRate * 0.5) << bitRate;
    EXPECT_LT(written, bitRate * 2.0) << bitRate;
  }
  {
    // A project whose bit rate cannot be told (none of its clips reports one).
    auto project = ProjectInfo::initWithRawMovieInfos({Record("norate", Spec(160, 120, "1", false))});
    ASSERT_TRUE(project);
    Outcome_t outcome;
    auto controller = Controller(project, "NoRate", cg::Size_t{160, 120}, kRate30, outcome);
    controller->setVideoBitRateForTesting([] { return 0.0; });
    controller->writeFiles();
    ASSERT_TRUE(outcome.Wait());
    ASSERT_EQ(outcome.error, nullptr);
    auto warning = controller->exportDebugLog()->exportError();
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->code, cExportErrorInvalidBitrateVideoSettings);
    EXPECT_EQ(warning->localizedDescription, L"Export Warning.");
    EXPECT_NE(warning->localizedFailureReason.find(L"Invalid bitrate of 0.000000 for project."), std::wstring::npos);
    EXPECT_TRUE(fs::exists(controller->exportedMovieUrl()));
  }
}

}  // namespace cw_export_view_controller_test
