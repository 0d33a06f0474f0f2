// The player over the composition engine on a movie whose frames carry their number in
// their brightness (ffmpeg's geq filter on N): frame-exact seeks across key frames,
// superseded seeks completing in order, frame steps, and playback paced by the clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "AV_Asset.h"
#include "AV_MovieFixtures.h"
#include "AV_Player.h"
#include "CG_Image.h"
#include "FND_RunLoop.h"
#include "TLX_TestFolder.h"

namespace av_player_tests {

// The frame number that the movie's brightness carries: luma 16 + 2 N (up to frame 109,
// where the limited range ends), shown as RGB.
int FrameNumber(const cg::Image_t& image) {
  const unsigned char* centre = image.Data() + static_cast<ptrdiff_t>(image.Height() / 2) * image.Stride() +
                                4 * (image.Width() / 2);
  const double rgb = (centre[0] + centre[1] + centre[2]) / 3.0;
  const double luma = rgb * 219.0 / 255.0 + 16.0;
  return static_cast<int>(std::lround((luma - 16.0) / 2.0));
}

struct Sink_t : av::PlayerFrameSink_t {
  void presentFrame(cg::Image_t&& frame, av::Time_t time) override {
    std::lock_guard<std::mutex> lock(mutex);
    lastNumber = FrameNumber(frame);
    lastTime = time;
    ++shown;
    const double lag = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() -
                       (av::GetSeconds(time) - startMovie);
    lags.push_back(lag);
  }
  void clearFrames() override {}
  std::mutex mutex;
  int lastNumber = -1;
  av::Time_t lastTime = av::gcTimeZero;
  int shown = 0;
  std::vector<double> lags;
  std::chrono::steady_clock::time_point start;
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
    path = (folder->Path() / "numbered.mp4").string();
    ASSERT_TRUE(av_movie_fixtures::MakeMovie(spec, path));
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }
  void SetUp() override {
    player = av::MakePlayer();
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
    sink.start = std::chrono::steady_clock::now();
    sink.startMovie = 3.0;
  }
  player->play();
  ASSERT_TRUE(RunUntil([this] { return player->rate() == 0; }, 10));
  {
    // The brightness saturates near the end; the last frame's time tells it.
    std::lock_guard<std::mutex> lock(sink.mutex);
    EXPECT_EQ(av::Compare(sink.lastTime, av::Time_t::Make(119, 30)), 0) << av::GetSeconds(sink.lastTime);
  }
  EXPECT_GE(ticks, 15);  // about 30 a second over one second
  std::lock_guard<std::mutex> lock(sink.mutex);
  EXPECT_GE(sink.lags.size(), 20u);
  // No frame is shown before it is due, none a whole frame late.
  for (double lag : sink.lags) {
    EXPECT_GT(lag, -0.005);
    EXPECT_LT(lag, 1.0 / 30 + 0.01);
  }
}

}  // namespace av_player_tests
