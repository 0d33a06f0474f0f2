// Frame capture on projects of real clips: the file's folder and name, the frame with or
// without its gauges, the look-back when the first decode fails, and the GPS tags read back
// from the file with Exiv2 on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include "AV_MutableComposition.h"
#include "AV_VideoComposition.h"
#include "BASE_Utf.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "CW_GaugeManagerFixtures.h"
#include "CW_PlaybackFakes.h"
#include "CW_PlaybackViewController.h"
#include "FND_RunLoop.h"
#include "GDB_Track.h"
#include "GDB_Trackpoint.h"
#include "GLO_Time.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_ValueDataType.h"
#include "HUD_Widget.h"
#include "HUD_WidgetDock.h"
#include "KAV_AssetAdditions.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TransitionInfo.h"
#include "PROJECT_TelemetryTestSupport.h"
#include "TLX_FakeTimeZone.h"
#include "TLX_TestFolder.h"
#include "WIN_FileOps.h"

namespace cw_frame_capture_test {

namespace fs = std::filesystem;
using namespace cw_playback_fakes;
using project_telemetry_support::Log;
namespace fx = cw::test::gauge_fixtures;

constexpr long cStart = 1600000000;
// A half turn is 2^31 units, so one degree is about 11930464.7 of them; 500000000 units come to
// about 41.91 degrees.
constexpr double cSemicirclesPerDegree = 2147483648.0 / 180.0;

// The fine timescale keeps the fractions used here exact: 2.5 s becomes 2500000000 units.
av::Time_t At(double seconds) { return av::Time_t::MakeWithSeconds(seconds, 1000000000); }

// Alerts arrive through the main loop, so a test has to turn it before looking at them. The
// deadline is the present moment, so a turn does not wait for new work, and several turns let a
// posted block post another.
void RunPosted() {
  for (int i = 0; i < 5; ++i) fnd::RunLoop_t::Main().RunOnce(fnd::kCommonRunLoopModes, fnd::RunLoopClock_t::now());
}

// An unset variable reads as an empty string, which TearDown relies on for XDG_CONFIG_HOME.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Directory order is unspecified, so the names are sorted before they are compared. A missing
// folder gives an empty list, because the error_code overload yields the end iterator instead of
// throwing.
std::vector<std::string> Files(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
// The tags exist only after readMetadata. They are returned by value because the image that owns
// them is destroyed on return.
Exiv2::ExifData ReadExif(const fs::path& path) {
  Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path.string());
  image->readMetadata();
  return image->exifData();
}
#pragma GCC diagnostic pop

// Degrees from the three rationals of a GPS magnitude and its reference letter.
double Degrees(const Exiv2::ExifData& exif, const char* key, const char* refKey, const char* negative) {
  const auto value = exif.findKey(Exiv2::ExifKey(key));
  const auto ref = exif.findKey(Exiv2::ExifKey(refKey));
  // NAN fails every EXPECT_NEAR, so a missing tag shows up as a failed check instead of a false
  // zero.
  if (value == exif.end() || ref == exif.end()) return NAN;
  double degrees = 0;
  for (long i = 0; i < 3; ++i) {
    const Exiv2::Rational part = value->toRational(i);
    // Part i is divided by 60 to the power i, for degrees, minutes and seconds. For example 41/1,
    // 54/1 and 3420/100 give 41 + 0.9 + 0.0095 = 41.9095.
    degrees += static_cast<double>(part.first) / part.second / std::pow(60.0, static_cast<double>(i));
  }
  // The rationals hold only the magnitude; the hemisphere letter carries the sign.
  return ref->toString() == negative ? -degrees : degrees;
}

// The result lies between 0 and 255. The top byte of a pixel is left out, and a pixel of
// 0x00ff0000 counts as 255 / 3 = 85.
double MeanBrightness(const cg::Image_t& image) {
  double sum = 0;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const uint32_t p = image.Row(y)[x];
      sum += ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff);
    }
  }
  return sum / (3.0 * image.Width() * image.Height());
}

// The loops run over the first image's size, so the second must be at least as large. The tests
// compare the widths first where the two pictures come from different sources.
double MeanDifference(const cg::Image_t& a, const cg::Image_t& b) {
  double sum = 0;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      const uint32_t p = a.Row(y)[x], q = b.Row(y)[x];
      // The channels are cast to int before subtracting; as unsigned values, 10 - 20 would wrap
      // round to a huge number.
      for (int shift : {0, 8, 16}) sum += std::abs(static_cast<int>((p >> shift) & 0xff) - static_cast<int>((q >> shift) & 0xff));
    }
  }
  return sum / (3.0 * a.Width() * a.Height());
}

cg::Image_t ReadJpeg(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return cg::DecodeJPEG(bytes.data(), bytes.size());
}

// Each test runs a real controller on projects of real clips, with a fake player, view and
// controls around it. Alerts and sounds are collected in vectors, and the photos land in a
// temporary home that goes away with the fixture.
struct FrameCapture : ::testing::Test {
  static void SetUpTestSuite() { hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>()); }
  project_telemetry_support::TelemetryProjects_t projects{"cw_capture_"};
  tlx::test::FakeTimeZone_t timeZone{0};
  // The user's home for the capture: the Pictures folder lies in it.
  tlx::test::TempFolder_t home{"cw_capture_home_"};
  // Read while the fixture is constructed, before SetUp replaces the variables, so TearDown can
  // put them back.
  std::string oldHome = Env("HOME");
  std::string oldConfig = Env("XDG_CONFIG_HOME");
  // Both paths are built from the temporary home and so have to be declared after it.
  fs::path pictures = home.Path() / "Pictures";
  fs::path kavo = pictures / "Kavo";
  // These pointers do not own the players; each one is valid only as long as its player is kept
  // alive elsewhere.
  std::vector<FakePlayer_t*> players;
  FakeMovieView_t view;
  FakeControls_t controls;
  std::vector<std::wstring> alerts;
  std::vector<std::string> sounds;
  std::unique_ptr<PlaybackViewController> controller;

  void SetUp() override {
    setenv("HOME", home.Path().c_str(), 1);
    // Points into the temporary home, so the real account's settings have no say in where the
    // Pictures folder lies.
    setenv("XDG_CONFIG_HOME", (home.Path() / "config").c_str(), 1);
    controller = std::make_unique<PlaybackViewController>(
        [this] {
          // The factory notes each player it hands out, which is how the tests reach the one the
          // controller is using.
          auto player = std::make_shared<FakePlayer_t>();
          players.push_back(player.get());
          return player;
        },
        false);
    controller->setMovieView(&view);
    controller->setControls(&controls);
    controller->setAlertPresenter([this](const std::wstring& message) { alerts.push_back(message); });
    controller->setSoundPlayer([this](const std::string& name) { sounds.push_back(name); });
  }
  void TearDown() override {
    // The controller goes first, while the environment still names the temporary home and the view
    // and controls it points to still exist.
    controller.reset();
    setenv("HOME", oldHome.c_str(), 1);
    // An empty saved value stands for a variable that was not set, so it is removed rather than
    // set to an empty string.
    oldConfig.empty() ? unsetenv("XDG_CONFIG_HOME") : setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
  }
  // This is the player made last. At least one must exist, since back() on an empty vector is
  // undefined; Show sets the movie before calling this.
  FakePlayer_t& player() { return *players.back(); }
  // A 1 Hz log heading north-east and climbing 1.5 m a second from 250 m.
  static gdb::Track_t ClimbingLog() {
    gdb::Track_t track;
    // Twenty points cover 19 s, longer than the 10 s clip, so every playhead time inside the clip
    // lies between two log points.
    for (int i = 0; i < 20; ++i) {
      gdb::Trackpoint_t point;
      point.Position = geo::Position_t(500000000 + i * 1000, 100000000 + i * 700);
      point.Time.Value(glo::Time_t(cStart + i));
      point.Altitude = 250.0 + 1.5 * i;
      track.push_back(point);
    }
    return track;
  }
  // Without a track the record gets an empty log, so the project has no position to write into a
  // photo. The name becomes the first part of the photo's file name.
  std::shared_ptr<ProjectInfo> Project(bool withTrack, const std::wstring& name = L"Ride") {
    auto record = projects.Record(10, withTrack ? ClimbingLog() : gdb::Track_t(), 0, withTrack ? "with" : "without");
    auto project = projects.Project({record});
    project->setName(name);
    return project;
  }
  // Plays the source and puts the playhead at the time.
  void Show(const std::shared_ptr<MovieInfo>& info, av::Time_t time) {
    // The order matters: the movie comes first, then the player and its item report ready, then
    // the pending seeks are answered, because the controller reacts to each of these steps.
    controller->setMovieInfo(info);
    player().setStatus(av::PlayerStatus_t::readyToPlay);
    player().setItemStatus(av::PlayerItemStatus_t::readyToPlay);
    while (!player().seeks.empty()) player().completeSeek(true);
    // Set last, after the seeks have been completed, so the capture that follows starts from
    // exactly this time.
    player().setTime(time);
  }
};

TEST_F(FrameCapture, TimeFormatKeepsAtLeastTwoDigitsPerField) {
  // The fields are hours, minutes, seconds and milliseconds. 3725.5 s is 1 h, 2 min, 5 s and 500
  // ms. The last field is also padded to two digits only, so 5 ms reads "05" and not "005", while
  // 123 ms keeps its three digits.
  const std::pair<double, const wchar_t*> cases[] = {
      {3725.5, L"01-02-05-500"}, {0.005, L"00-00-00-05"}, {0.123, L"00-00-00-123"},
      {0, L"00-00-00-00"},       {59.25, L"00-00-59-250"}, {36000 + 61.75, L"10-01-01-750"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(PlaybackViewController::formatTimeForSeconds(seconds), text) << seconds;
}

TEST_F(FrameCapture, FileNamesInTheCaptureFolder) {
  controller->setMovieInfo(Project(false));
  const av::Time_t t = At(3725.5);
  const std::wstring first = controller->frameExportUrlAtTime(&t);
  EXPECT_EQ(first, base::string::FromUtf8((kavo / "Ride-01-02-05-500.jpg").string()));
  EXPECT_TRUE(fs::is_directory(kavo));
  // Asking for a name creates the folder but not the photo, so the test puts a file there itself.
  // The same time then gets " 2" before the extension.
  std::ofstream(base::string::ToUtf8(first)) << "taken";
  EXPECT_EQ(controller->frameExportUrlAtTime(&t), base::string::FromUtf8((kavo / "Ride-01-02-05-500 2.jpg").string()));

  // A name holding "/" stays one file name inside the capture folder.
  controller->setMovieInfo(Project(false, L"../Up/Ride"));
  // Both slashes turn into underscores, so "../Up/Ride" cannot climb out of the folder; the
  // leading dots stay as ordinary characters.
  EXPECT_EQ(controller->frameExportUrlAtTime(&t), base::string::FromUtf8((kavo / ".._Up_Ride-01-02-05-500.jpg").string()));

  // A name with umlauts names the file in UTF-8.
  controller->setMovieInfo(Project(false, L"Fahrt \u00fcber den Pa\u00df"));
  EXPECT_EQ(controller->frameExportUrlAtTime(&t),
            base::string::FromUtf8((kavo / "Fahrt \u00fcber den Pa\u00df-01-02-05-500.jpg").string()));

  // A file named "Kavo" in the way: the Pictures folder itself.
  fs::remove_all(kavo);
  // A regular file now holds the folder's name, so the folder cannot be made and the photo's name
  // is formed one level up.
  std::ofstream(kavo) << "not a folder";
  controller->setMovieInfo(Project(false));
  EXPECT_EQ(controller->frameExportUrlAtTime(&t), base::string::FromUtf8((pictures / "Ride-01-02-05-500.jpg").string()));
}

TEST_F(FrameCapture, SavingNeverReplacesAFileAndLeavesNoTemporaries) {
  controller->setMovieInfo(Project(false));
  fs::create_directories(kavo);
  const fs::path taken = kavo / "taken.jpg";
  std::ofstream(taken) << "keep";
  cg::Image_t image(16, 16);
  const av::Time_t t = At(1);
  // The target already exists, so saving must fail, and the alert must name the path that was
  // refused.
  EXPECT_FALSE(controller->saveImage(&image, base::string::FromUtf8(taken.string()), &t));
  RunPosted();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].find(base::string::FromUtf8(taken.string())), std::wstring::npos);
  std::ifstream in(taken);
  // The old content is read back to show that the failed save neither replaced nor truncated the
  // file.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "keep");
  // Nothing to write (no picture decoded): the other alert, no file.
  const fs::path fresh = kavo / "fresh.jpg";
  EXPECT_FALSE(controller->saveImage(nullptr, base::string::FromUtf8(fresh.string()), &t));
  // The same path works once there is a picture, which also shows that the failed attempt left no
  // empty file in the way.
  EXPECT_TRUE(controller->saveImage(&image, base::string::FromUtf8(fresh.string()), &t));
  // The whole folder is compared, so a temporary file left by any of the three attempts would show
  // up here.
  EXPECT_EQ(Files(kavo), (std::vector<std::string>{"fresh.jpg", "taken.jpg"}));
}

TEST_F(FrameCapture, CaptureWritesATaggedPhotoAndConfirms) {
  auto project = Project(true);
  Show(project, At(2.5));
  controller->captureFrame();
  RunPosted();
  EXPECT_TRUE(alerts.empty());
  const fs::path photo = kavo / "Ride-00-00-02-500.jpg";
  // Comparing the full listing checks the name and also that nothing else was left beside the
  // photo.
  ASSERT_EQ(Files(kavo), std::vector<std::string>{photo.filename().string()});
  EXPECT_EQ(controls.lastCapture, base::string::FromUtf8(photo.string()));
  EXPECT_EQ(controls.popovers.size(), 1u);
  EXPECT_EQ(sounds, std::vector<std::string>{"shutter.m4a"});
  const cg::Image_t image = ReadJpeg(photo);
  EXPECT_EQ(image.Width(), 80);
  EXPECT_EQ(image.Height(), 60);

  // The tags are the track's statistics at that time.
  const av::Time_t t = At(2.5);
  // 2.5 s lies halfway between the log points at 2 s and 3 s. Their altitudes are 253 m and 254.5
  // m, which gives the 253.75 m expected below.
  const auto stats = project->interpolatedTrackStatsAtTime(&t);
  ASSERT_TRUE(stats.IsKnown());
  const Exiv2::ExifData exif = ReadExif(photo);
  // The track's position is in semicircles while the tags hold degrees, so it is converted before
  // the comparison.
  const double lat = stats.Value().Position.Lat() / cSemicirclesPerDegree;
  const double lon = stats.Value().Position.Lon() / cSemicirclesPerDegree;
  // The seconds are written in hundredths: within 0.01" of arc.
  EXPECT_NEAR(Degrees(exif, "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef", "S"), lat, 0.011 / 3600);
  EXPECT_NEAR(Degrees(exif, "Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef", "W"), lon, 0.011 / 3600);
  const auto altitude = exif.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSAltitude"));
  ASSERT_TRUE(stats.Value().Altitude.IsKnown());
  EXPECT_NEAR(stats.Value().Altitude.Value(), 253.75, 0.01);
  // The next check dereferences this iterator, so the test has to stop here if the tag is missing.
  ASSERT_NE(altitude, exif.end());
  EXPECT_NEAR(altitude->toFloat(0), stats.Value().Altitude.Value(), 0.011);
  // In Exif a reference of 0 means above sea level and 1 means below it.
  EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSAltitudeRef"))->toLong(0), 0);

  // A second capture at the same time gets the numbered name.
  controller->captureFrame();
  // The playhead has not moved, so both captures ask for the same name and the first photo must
  // survive.
  EXPECT_TRUE(fs::exists(kavo / "Ride-00-00-02-500 2.jpg"));
}

TEST_F(FrameCapture, WithoutTrackDataNoGpsTags) {
  Show(Project(false), At(1));
  controller->captureFrame();
  const fs::path photo = kavo / "Ride-00-00-01-00.jpg";
  // Missing track data must not stop the capture: the photo is written all the same, just without
  // a position.
  ASSERT_TRUE(fs::exists(photo));
  const Exiv2::ExifData exif = ReadExif(photo);
  EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude")), exif.end());
}

TEST_F(FrameCapture, AFailedDecodeLooksBackAtMostOneSourceFrame) {
  // Just past the movie's end there is no frame; the capture steps back by 1/240 s to the
  // end (within one 0.1 s frame of the source), and names the photo after that time.
  auto project = Project(true);
  // 2412/240 s is 10.05 s, and twelve steps back reach 2400/240 s, the end of the 10 s clip. That
  // is 0.05 s, half of the 0.1 s the search may cover.
  Show(project, av::Time_t::Make(2412, 240));  // 10.05 s
  controller->captureFrame();
  RunPosted();
  EXPECT_TRUE(alerts.empty());
  const std::vector<std::string> files = Files(kavo);
  ASSERT_EQ(files.size(), 1u);
  // The name follows the time that was decoded; the requested 10.05 s would have ended in "10-50".
  EXPECT_EQ(files[0], "Ride-00-00-10-00.jpg");

  // Far past the end nothing decodes within one frame: the alert, and nothing is saved.
  player().setTime(At(100));
  controller->captureFrame();
  RunPosted();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].find(L"could not be written"), std::wstring::npos);
  // The one file and the one popover are those of the first capture; the failed one adds neither.
  EXPECT_EQ(Files(kavo).size(), 1u);
  EXPECT_EQ(controls.popovers.size(), 1u);
}

TEST_F(FrameCapture, GaugesAreDrawnOnlyWhenTheClipShowsItsOverlays) {
  auto project = Project(true);
  Show(project, At(3));
  // One gauge over the whole picture, writing its value in large white digits.
  auto dock = std::make_shared<hud::WidgetDock_t>();
  dock->AddWidget(fx::WidgetFromText(fx::TextGauge(1920, 1080, {"speed"})), hud::ValueDataType_t::speed);
  view.gauges = dock;

  const av::Time_t t = At(3);
  auto composition = project->videoCompositionForRenderSize(project->clips()[0]->frameSize());
  // This frame is rendered straight from the composition, without the view's gauges, and serves as
  // the measure for a bare photo.
  const auto reference = kav::FrameImageAtTime(*project->movie(), *composition, t);
  ASSERT_TRUE(reference);

  project->clips()[0]->setShowAllOverlays(false);
  controller->captureFrame();
  const cg::Image_t bare = ReadJpeg(kavo / "Ride-00-00-03-00.jpg");
  // Only this flag changes between the captures. The playhead stays at 3 s, so the second photo
  // gets the numbered name.
  project->clips()[0]->setShowAllOverlays(true);
  controller->captureFrame();
  const cg::Image_t drawn = ReadJpeg(kavo / "Ride-00-00-03-00 2.jpg");
  // MeanDifference reads both pictures at the same coordinates, so their widths must agree first.
  ASSERT_EQ(bare.Width(), reference->Width());
  // The bare capture is the composition's frame (JPEG's own loss aside); the other carries
  // the white digits.
  EXPECT_LT(MeanDifference(bare, *reference), 10.0);
  // White digits can only brighten the picture; a margin of 3 on the scale of 255 keeps JPEG noise
  // from passing for a gauge.
  EXPECT_GT(MeanBrightness(drawn), MeanBrightness(bare) + 3.0);
}

// A gauge or a title the user has selected on the edit page is outlined on the picture; the
// photo shows the overlay as the movie does, without the outlines, and the selection stays.
TEST_F(FrameCapture, SelectionOutlinesStayOffThePhotoAndTheSelectionStays) {
  auto project = Project(true);
  Show(project, At(3));
  auto gauges = std::make_shared<hud::WidgetDock_t>();
  auto titles = std::make_shared<hud::WidgetDock_t>();
  std::shared_ptr<hud::Widget_t> gauge = fx::WidgetFromText(fx::TextGauge(900, 500, {"speed"}));
  std::shared_ptr<hud::Widget_t> title = fx::WidgetFromText(fx::TextGauge(600, 300, {"speed"}));
  gauges->AddWidget(gauge, hud::ValueDataType_t::speed);
  titles->AddWidget(title, hud::ValueDataType_t::speed);
  view.gauges = gauges;
  view.titles = titles;
  // Nothing is selected yet, so this photo is the baseline for both cases below.
  controller->captureFrame();
  const fs::path plain = kavo / "Ride-00-00-03-00.jpg";
  ASSERT_TRUE(fs::exists(plain));

  struct Case_t {
    const char* name;
    bool gauge, title;
  };
  const Case_t cases[] = {{"gauge", true, false}, {"title", false, true}};
  // The baseline took the plain name, so the gauge case is expected as " 2" and the title case as
  // " 3".
  int number = 2;
  for (const Case_t& c : cases) {
    // Both docks are cleared so that the gauge selected in the first case does not carry over into
    // the title case.
    gauges->DeselectAll();
    titles->DeselectAll();
    if (c.gauge) gauges->SelectAppend(std::shared_ptr<const hud::Widget_t>(gauge));
    if (c.title) titles->SelectAppend(std::shared_ptr<const hud::Widget_t>(title));
    controller->captureFrame();
    const fs::path photo = kavo / ("Ride-00-00-03-00 " + std::to_string(number++) + ".jpg");
    ASSERT_TRUE(fs::exists(photo)) << c.name;
    // Both photos are JPEGs of the same frame and overlay, so the limit is far tighter than the
    // 10.0 used against an uncompressed frame. An outline would add to the difference.
    EXPECT_LT(MeanDifference(ReadJpeg(photo), ReadJpeg(plain)), 0.5) << c.name;
    // The selection is compared after the capture: hiding the outlines must not cost the user the
    // selection, nor select something in the other dock.
    EXPECT_EQ(gauges->HasWidgetSelected(), c.gauge) << c.name;
    EXPECT_EQ(titles->HasWidgetSelected(), c.title) << c.name;
  }
}

TEST_F(FrameCapture, OnATransitionTheOutgoingClipRulesTheFirstHalf) {
  // Two clips of 10 s with a 2 s cross-fade: the overlap runs from 8 s to 10 s.
  auto project = projects.Project({projects.Record(10, *Log(cStart, 20), 0, "one"),
                                   projects.Record(10, *Log(cStart, 20), 0, "two")});
  project->setName(L"Ride");
  auto& clips = project->clips();
  auto fade = TransitionInfoFactory::sharedFactory().createWithFadeOutClip(clips[0], clips[1], 1, 2.0f);
  // Both clips refer to the same transition, one as its way out and the other as its way in.
  clips[0]->setTransitionOut(fade);
  clips[1]->setTransitionIn(fade);
  // Called once the transition is set on both clips and before the project is shown or its
  // composition is taken, so that both are based on the overlap.
  project->clipsChanged();
  // The two clips get opposite flags, so whether the gauge appears in the photo tells which clip
  // was asked.
  clips[0]->setShowAllOverlays(false);
  clips[1]->setShowAllOverlays(true);
  // The overlap's middle is at 9 s: 8.5 s falls in the first half and 9.5 s, used for the second
  // capture, in the other.
  Show(project, At(8.5));
  auto dock = std::make_shared<hud::WidgetDock_t>();
  dock->AddWidget(fx::WidgetFromText(fx::TextGauge(1920, 1080, {"speed"})), hud::ValueDataType_t::speed);
  view.gauges = dock;
  auto composition = project->videoCompositionForRenderSize(clips[0]->frameSize());

  controller->captureFrame();
  player().setTime(At(9.5));
  controller->captureFrame();
  const cg::Image_t first = ReadJpeg(kavo / "Ride-00-00-08-500.jpg");
  const cg::Image_t second = ReadJpeg(kavo / "Ride-00-00-09-500.jpg");
  // Each photo needs a reference of its own time, because the fade mixes the two clips differently
  // at 8.5 s and 9.5 s.
  const auto firstReference = kav::FrameImageAtTime(*project->movie(), *composition, At(8.5));
  const auto secondReference = kav::FrameImageAtTime(*project->movie(), *composition, At(9.5));
  ASSERT_TRUE(firstReference && secondReference);
  ASSERT_EQ(first.Width(), firstReference->Width());
  // The outgoing clip hides its overlays: a bare frame; the incoming one shows them.
  EXPECT_LT(MeanDifference(first, *firstReference), 10.0);
  EXPECT_GT(MeanBrightness(second), MeanBrightness(*secondReference) + 3.0);
}

TEST_F(FrameCapture, AClipCaptureTakesTheClipsName) {
  auto clip = projects.Record(10, gdb::Track_t(), 0, "clip");
  // The clip itself is shown here, not a project holding it, so the photo's name has to come from
  // the clip.
  Show(clip, At(4));
  controller->captureFrame();
  // The clip's name is set by the fixture, so the expected text is built from it, with characters
  // that a file name may not hold replaced by underscores.
  const std::string expected =
      base::string::ToUtf8(win::RemoveInvalidFilenameCharacters(clip->name(), L'_')) + "-00-00-04-00.jpg";
  EXPECT_EQ(Files(kavo), std::vector<std::string>{expected});
}

}  // namespace cw_frame_capture_test
