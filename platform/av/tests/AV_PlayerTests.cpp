// The player over the composition engine on a movie whose frames carry their number in
// their brightness (ffmpeg's geq filter on N): frame-exact seeks across key frames,
// superseded seeks completing in order, frame steps, and playback paced by the clock of the
// audio output, whose samples follow the audio mix and the volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "AV_Asset.h"
#include "AV_AudioMix.h"
#include "AV_AudioOutput.h"
#include "AV_MutableComposition.h"
#include "AV_MovieFixtures.h"
#include "AV_Player.h"
#include "AV_VideoComposition.h"
#include "CG_Image.h"
#include "FND_RunLoop.h"
#include "TLX_Sanitizers.h"
#include "TLX_TestFolder.h"

namespace av_player_tests {

// Under ThreadSanitizer decoding runs many times slower than real time, so frames come late
// and are dropped by design: there the playback test checks the threads and the end of
// playback, not the pacing.
#if defined(TLX_TEST_TSAN)
constexpr bool kRealTimeDecoding = false;
#else
constexpr bool kRealTimeDecoding = true;
#endif

// The frame number that the movie's brightness carries: luma 16 + 2 N (up to frame 109,
// where the limited range ends), shown as RGB.
int FrameNumber(const cg::Image_t& image) {
  const unsigned char* centre = image.Data() + static_cast<ptrdiff_t>(image.Height() / 2) * image.Stride() +
                                4 * (image.Width() / 2);
  const double rgb = (centre[0] + centre[1] + centre[2]) / 3.0;
  const double luma = rgb * 219.0 / 255.0 + 16.0;
  return static_cast<int>(std::lround((luma - 16.0) / 2.0));
}

// The null output with a tap: the loudest sample of each pull and when it was pulled.
struct Tap_t : av::AudioOutput_t {
  bool start(int sampleRate, int channels, Pull_t pull) override {
    return inner->start(sampleRate, channels, [this, channels, pull](float* samples, std::size_t frames) {
      const std::size_t got = pull(samples, frames);
      float peak = 0;
      for (std::size_t i = 0; i < got * static_cast<std::size_t>(channels); ++i) peak = std::max(peak, std::abs(samples[i]));
      std::lock_guard<std::mutex> lock(mutex);
      peaks.emplace_back(std::chrono::steady_clock::now(), peak);
      return got;
    });
  }
  void stop() override { inner->stop(); }
  int64_t framesPlayed() const override { return inner->framesPlayed(); }
  void setVolume(float volume) override { inner->setVolume(volume); }
  // The loudest sample pulled in [from, to).
  float Peak(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    std::lock_guard<std::mutex> lock(mutex);
    float peak = 0;
    for (const auto& [at, p] : peaks) {
      if (at >= from && at < to) peak = std::max(peak, p);
    }
    return peak;
  }
  std::unique_ptr<av::AudioOutput_t> inner = av::MakeNullAudioOutput();
  std::mutex mutex;
  std::vector<std::pair<std::chrono::steady_clock::time_point, float>> peaks;
};

struct Sink_t : av::PlayerFrameSink_t {
  void presentFrame(cg::Image_t&& frame, av::Time_t time) override {
    std::lock_guard<std::mutex> lock(mutex);
    lastNumber = FrameNumber(frame);
    lastTime = time;
    lastWidth = frame.Width();
    lastHeight = frame.Height();
    // The picture fills the frame to its last column and row: the bottom-right pixel is as
    // bright as the centre (the test clip's frames are of one brightness each).
    const unsigned char* corner =
        frame.Data() + static_cast<ptrdiff_t>(frame.Height() - 1) * frame.Stride() + 4 * (frame.Width() - 1);
    const unsigned char* centre = frame.Data() + static_cast<ptrdiff_t>(frame.Height() / 2) * frame.Stride() +
                                  4 * (frame.Width() / 2);
    lastCornerDifference = std::abs(int(corner[1]) - int(centre[1]));
    ++shown;
    // Like a picture widget: the frame shown before goes back to the player to be drawn into.
    spent = std::move(held);
    held = std::move(frame);
    // Against the audio output's clock: its played count since playback started.
    const double lag = static_cast<double>(tap->framesPlayed()) / 48000 - (av::GetSeconds(time) - startMovie);
    lags.push_back(lag);
  }
  void clearFrames() override {}
  cg::Size_t preferredFrameSize() const override { return preferred; }
  bool takeSpentFrame(cg::Image_t& frame) override {
    std::lock_guard<std::mutex> lock(mutex);
    if (!spent) return false;
    frame = std::move(*spent);
    spent.reset();
    return true;
  }
  std::mutex mutex;
  std::optional<cg::Image_t> held, spent;
  int lastCornerDifference = 0;
  cg::Size_t preferred;
  int lastWidth = 0;
  int lastHeight = 0;
  int lastNumber = -1;
  av::Time_t lastTime = av::gcTimeZero;
  int shown = 0;
  std::vector<double> lags;
  Tap_t* tap = nullptr;
  double startMovie = 0;
};

bool RunUntil(const std::function<bool()>& done, double seconds = 20) {
  return fnd::RunLoop_t::Main().RunUntil(
      done, fnd::RunLoopClock_t::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000)),
      fnd::kCommonRunLoopModes);
}

class Player : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new tlx::test::TempFolder_t("av_player_");
    av_movie_fixtures::MovieSpec_t spec;
    spec.width = 320, spec.height = 240, spec.rate = "30", spec.seconds = "4";
    spec.keyInterval = 60;  // a key frame every 2 s
    spec.crf = 1;
    spec.videoFilter = "geq=lum=16+2*N:cb=128:cr=128";
    spec.audio = true;
    path = (folder->Path() / "numbered.mp4").string();
    ASSERT_TRUE(av_movie_fixtures::MakeMovie(spec, path));
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }
  void SetUp() override {
    auto tap = std::make_unique<Tap_t>();
    sink.tap = tap.get();
    player = av::MakePlayerWithAudioOutput(std::move(tap));
    player->setFrameSink(&sink);
    ASSERT_TRUE(RunUntil([this] { return player->status() == av::PlayerStatus_t::readyToPlay; }));
    av::PlayerSource_t source;
    source.asset = std::make_shared<av::Asset_t>(path);
    player->replaceCurrentItemWithPlayerItem(player->makePlayerItem(source));
    ASSERT_TRUE(RunUntil([this] { return player->currentItem()->status() != av::PlayerItemStatus_t::unknown; }));
    ASSERT_EQ(player->currentItem()->status(), av::PlayerItemStatus_t::readyToPlay);
  }
  void TearDown() override {
    player->setFrameSink(nullptr);
    player.reset();
  }
  int Shown() {
    std::lock_guard<std::mutex> lock(sink.mutex);
    return sink.lastNumber;
  }
  // Seeks with zero tolerances and waits for the completion.
  bool SeekTo(av::Time_t t) {
    std::optional<bool> finished;
    player->seekToTime(t, av::gcTimeZero, av::gcTimeZero, [&finished](bool f) { finished = f; });
    return RunUntil([&finished] { return finished.has_value(); }) && *finished;
  }

  static tlx::test::TempFolder_t* folder;
  static std::string path;
  Sink_t sink;
  std::shared_ptr<av::Player_t> player;
};

tlx::test::TempFolder_t* Player::folder = nullptr;
std::string Player::path;

TEST_F(Player, FrameExactSeeksShowExactlyThatFrame) {
  for (int n : {0, 1, 37, 59, 60, 61, 89, 100, 105, 45, 3}) {
    ASSERT_TRUE(SeekTo(av::Time_t::Make(n, 30))) << n;
    EXPECT_EQ(Shown(), n) << n;
    EXPECT_EQ(av::Compare(player->currentTime(), av::Time_t::Make(n, 30)), 0) << n;
  }
}

TEST_F(Player, SupersededSeeksCompleteInOrderAndOnlyTheLastFinishes) {
  std::vector<std::pair<int, bool>> completions;
  for (int i = 0; i < 3; ++i) {
    player->seekToTime(av::Time_t::Make(30 + 20 * i, 30), av::gcTimeZero, av::gcTimeZero,
                       [&completions, i](bool finished) { completions.emplace_back(i, finished); });
  }
  ASSERT_TRUE(RunUntil([&completions] { return completions.size() == 3; }));
  EXPECT_EQ(completions, (std::vector<std::pair<int, bool>>{{0, false}, {1, false}, {2, true}}));
  EXPECT_EQ(Shown(), 70);
}

// A seek after the item was taken away completes at once (there is no frame to wait for),
// and the player stays responsive: its worker does not spin on the lock.
TEST_F(Player, ASeekWithoutAnItemCompletesAtOnce) {
  ASSERT_TRUE(SeekTo(av::Time_t::Make(45, 30)));
  player->replaceCurrentItemWithPlayerItem(nullptr);
  ASSERT_TRUE(SeekTo(av::Time_t::Make(30, 30)));
  const auto before = std::chrono::steady_clock::now();
  for (int i = 0; i < 200; ++i) (void)player->currentTime();
  player->setFrameSink(nullptr);
  player->setFrameSink(&sink);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
}

// An empty composition (a project without clips) is an item of no length that is ready to
// play, with or without a video composition; it shows no picture, and playing or seeking it
// stays at zero.
TEST_F(Player, AnEmptyCompositionIsReadyAndShowsNoPicture) {
  for (const bool withVideoComposition : {false, true}) {
    SCOPED_TRACE(withVideoComposition);
    av::PlayerSource_t source;
    source.composition = std::make_shared<av::MutableComposition_t>();
    auto item = player->makePlayerItem(source);
    if (withVideoComposition) item->setVideoComposition(std::make_shared<av::VideoComposition_t>());
    player->replaceCurrentItemWithPlayerItem(item);
    ASSERT_TRUE(RunUntil([&] { return item->status() != av::PlayerItemStatus_t::unknown; }));
    EXPECT_EQ(item->status(), av::PlayerItemStatus_t::readyToPlay);
    EXPECT_FALSE(item->error().has_value());
    EXPECT_EQ(av::Compare(item->duration(), av::gcTimeZero), 0);
    EXPECT_TRUE(SeekTo(av::Time_t::Make(1, 30)));
    player->play();
    player->pause();
    EXPECT_LE(av::Compare(player->currentTime(), av::gcTimeZero), 0);
  }
}

// While playing, frames are rendered to fit the size the picture is shown at (the aspect
// kept); a paused frame keeps the composition's render size.
TEST_F(Player, PlayingRendersAtTheShownSize) {
  ASSERT_TRUE(SeekTo(av::Time_t::Make(10, 30)));
  {
    std::lock_guard<std::mutex> lock(sink.mutex);
    EXPECT_EQ(sink.lastWidth, 320);
    EXPECT_EQ(sink.lastHeight, 240);
    // 320x240 fitted into 160x101 is 134.67 pixels wide: rounded up to 135.
    sink.preferred = cg::Size_t{160, 101};
    sink.shown = 0;
  }
  player->play();
  ASSERT_TRUE(RunUntil([this] {
    std::lock_guard<std::mutex> lock(sink.mutex);
    return sink.shown >= 5;
  }, 10));
  player->pause();
  std::lock_guard<std::mutex> lock(sink.mutex);
  EXPECT_EQ(sink.lastWidth, 135);
  EXPECT_EQ(sink.lastHeight, 101);
  EXPECT_LE(sink.lastCornerDifference, 2);
  // The picture is the frame of its time, only smaller.
  EXPECT_NEAR(sink.lastNumber, std::lround(av::GetSeconds(sink.lastTime) * 30), 1);
}

TEST_F(Player, StepsMoveOneFrame) {
  ASSERT_TRUE(SeekTo(av::Time_t::Make(59, 30)));
  player->currentItem()->stepByCount(1);
  ASSERT_TRUE(RunUntil([this] { return Shown() == 60; }));
  player->currentItem()->stepByCount(-1);
  ASSERT_TRUE(RunUntil([this] { return Shown() == 59; }));
  player->currentItem()->stepByCount(-1);
  ASSERT_TRUE(RunUntil([this] { return Shown() == 58; }));
}

TEST_F(Player, PlaybackShowsFramesWhenDueAndStopsAtTheEnd) {
  ASSERT_TRUE(SeekTo(av::Time_t::Make(90, 30)));
  int ticks = 0;
  player->addPeriodicTimeObserver(av::Time_t::Make(1, 30), [&ticks](av::Time_t) { ++ticks; });
  {
    std::lock_guard<std::mutex> lock(sink.mutex);
    sink.lags.clear();
    sink.startMovie = 3.0;
  }
  player->play();
  ASSERT_TRUE(RunUntil([this] { return player->rate() == 0; }, 10));
  if (!kRealTimeDecoding) GTEST_SKIP() << "pacing is not measured under ThreadSanitizer";
  {
    // The brightness saturates near the end; the last frame's time tells it.
    std::lock_guard<std::mutex> lock(sink.mutex);
    EXPECT_EQ(av::Compare(sink.lastTime, av::Time_t::Make(119, 30)), 0) << av::GetSeconds(sink.lastTime);
  }
  EXPECT_GE(ticks, 15);  // about 30 a second over one second
  std::lock_guard<std::mutex> lock(sink.mutex);
  // 30 frames are due; a loaded machine drops some (never showing them late), so a third of
  // them is enough to judge the timing by.
  EXPECT_GE(sink.lags.size(), 10u);
  // No frame is shown before it is due by the audio clock, none a whole frame late.
  for (double lag : sink.lags) {
    EXPECT_GT(lag, -0.005);
    EXPECT_LT(lag, 1.0 / 30 + 0.01);
  }
}

// The tone is heard while playing; a mix that silences its track while playing silences it
// within 0.1 s; the volume scales it, and 0 mutes it.
TEST_F(Player, TheSoundFollowsTheMixAndTheVolumeWhilePlaying) {
  using Clock_t = std::chrono::steady_clock;
  const auto asset = player->currentItem()->source().asset;
  av::PlayerSource_t source;
  auto composition = std::make_shared<av::MutableComposition_t>();
  composition->insertTimeRange(av::TimeRange_t::Make(av::gcTimeZero, asset->duration()), *asset, av::gcTimeZero);
  source.composition = composition;
  auto item = player->makePlayerItem(source);
  // The picture as recorded: the asset item's own video composition.
  item->setVideoComposition(player->currentItem()->videoComposition());
  player->replaceCurrentItemWithPlayerItem(item);
  ASSERT_TRUE(RunUntil([&item] { return item->status() != av::PlayerItemStatus_t::unknown; }));
  ASSERT_EQ(item->status(), av::PlayerItemStatus_t::readyToPlay);
  Tap_t& tap = *sink.tap;
  const auto pause = [](double seconds) {
    RunUntil([] { return false; }, seconds);
    return Clock_t::now();
  };

  player->play();
  const auto playing = pause(0.4);
  const float full = tap.Peak(playing - std::chrono::milliseconds(300), playing);
  EXPECT_GT(full, 0.05f);  // ffmpeg's sine: 1/8 of full scale

  player->setVolume(0.5f);
  const auto halved = pause(0.3);
  EXPECT_NEAR(tap.Peak(halved - std::chrono::milliseconds(150), halved), full / 2, full * 0.1);
  player->setVolume(1.0f);

  auto mix = std::make_shared<av::AudioMix_t>();
  for (const auto& track : composition->tracks()) {
    if (track->mediaType() != av::MediaType_t::audio) continue;
    auto parameters = av::AudioMixInputParameters_t::audioMixInputParametersWithTrack(*track);
    parameters->setVolume(0.0f, av::gcTimeZero);
    mix->inputParameters.push_back(parameters);
  }
  ASSERT_FALSE(mix->inputParameters.empty());
  const auto replaced = Clock_t::now();
  item->setAudioMix(mix);
  const auto later = pause(0.4);
  // What the output takes from 0.1 s on (less its own 20 ms ahead) is silent.
  EXPECT_EQ(tap.Peak(replaced + std::chrono::milliseconds(80), later), 0.0f);
  EXPECT_GT(player->rate(), 0.0);
  player->pause();
}

// Pausing keeps the playhead where the sound had got to: the position is read off the sound
// clock before the output stops, not from a stopped output that has played nothing.
TEST_F(Player, PauseKeepsThePlayheadWhereTheSoundGot) {
  ASSERT_TRUE(SeekTo(av::gcTimeZero));
  player->play();
  RunUntil([] { return false; }, 0.6);
  const auto asked = std::chrono::steady_clock::now();
  const double before = av::GetSeconds(player->currentTime());
  player->pause();
  const double paused = av::GetSeconds(player->currentTime());
  // The sound plays on while pause() is on its way to the clock: on a loaded machine (or
  // under a sanitizer) that can take longer than the tolerance, so the bound above grows
  // by it. A position read off the stopped output would fall behind instead.
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
  EXPECT_GT(before, 0.3);
  EXPECT_GE(paused, before - 0.1);
  EXPECT_LE(paused, before + 0.1 + took);
  RunUntil([] { return false; }, 0.2);
  EXPECT_DOUBLE_EQ(av::GetSeconds(player->currentTime()), paused);
}

}  // namespace av_player_tests
