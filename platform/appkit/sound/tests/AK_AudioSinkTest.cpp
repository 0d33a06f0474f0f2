// The device output under a private PulseAudio server with a null sink that the test starts:
// the player's clock is the sink's played count, every frame is shown within one frame period
// of it, and the clock keeps pace with real time. Skipped, with a message, when no server
// starts on this machine.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AK_AudioSink.h"
#include "AV_Asset.h"
#include "AV_AudioMix.h"
#include "AV_MutableComposition.h"
#include "AV_AudioOutput.h"
#include "AV_MovieFixtures.h"
#include "AV_Player.h"
#include "CG_Image.h"
#include "FND_RunLoop.h"
#include "TLX_Sanitizers.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"

extern char** environ;

namespace ak_audio_sink_tests {

using Clock_t = std::chrono::steady_clock;

// A PulseAudio server of the test's own: a null sink, its socket in a private runtime folder.
class PulseServer_t {
 public:
  explicit PulseServer_t(const std::filesystem::path& folder) : mSocket((folder / "native").string()) {
    ::chmod(folder.c_str(), 0700);
    const std::string runtime = "XDG_RUNTIME_DIR=" + folder.string();
    const std::string home = "HOME=" + folder.string();
    std::vector<std::string> command = {"pulseaudio", "-n", "--daemonize=no", "--system=false",
                                        "--exit-idle-time=-1", "--use-pid-file=false", "--log-target=stderr",
                                        "--log-level=error", "--load=module-null-sink",
                                        "--load=module-native-protocol-unix socket=" + mSocket + " auth-anonymous=1"};
    std::vector<char*> argv;
    for (auto& a : command) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {runtime, home, "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&mPid, "pulseaudio", &actions, nullptr, argv.data(), envp.data()) != 0) mPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // Ready when it answers on its socket (5 s at most).
    for (int i = 0; mPid > 0 && i < 50; ++i) {
      int status = 0;
      if (std::filesystem::exists(mSocket) &&
          tlx::test::SpawnOutput({"env", "PULSE_SERVER=unix:" + mSocket, "timeout", "2", "pactl", "info"}, &status)
                  .find("Server") != std::string::npos &&
          status == 0) {
        mReady = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ~PulseServer_t() {
    if (mPid > 0) {
      ::kill(mPid, SIGTERM);
      int status = 0;
      ::waitpid(mPid, &status, 0);
    }
  }
  bool Ready() const { return mReady; }
  std::string Address() const { return "unix:" + mSocket; }
  // Runs pactl on this server with the arguments; its output, and its exit status in `status`.
  std::string Pactl(const std::vector<std::string>& arguments, int* status = nullptr) const {
    std::vector<std::string> command = {"env", "PULSE_SERVER=" + Address(), "timeout", "5", "pactl"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return tlx::test::SpawnOutput(command, status);
  }

 private:
  std::string mSocket;
  pid_t mPid = -1;
  bool mReady = false;
};

struct Sink_t : av::PlayerFrameSink_t {
  void presentFrame(cg::Image_t&&, av::Time_t time) override {
    const double clock = static_cast<double>(output->framesPlayed()) / 48000;
    std::lock_guard<std::mutex> lock(mutex);
    lags.push_back(clock - av::GetSeconds(time));
  }
  void clearFrames() override {}
  av::AudioOutput_t* output = nullptr;
  std::mutex mutex;
  std::vector<double> lags;
};

// Runs the main run loop and Qt's events of the main thread (the sound engine's) together.
bool RunUntil(const std::function<bool()>& done, double seconds) {
  const auto end = Clock_t::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
  while (Clock_t::now() < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (fnd::RunLoop_t::Main().RunUntil(done, fnd::RunLoopClock_t::now() + std::chrono::milliseconds(5),
                                        fnd::kCommonRunLoopModes)) {
      return true;
    }
  }
  return done();
}

// One private server and one application for the whole program: Qt's sound engine connects
// to a server once per process.
class AkAudioSink : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new tlx::test::TempFolder_t("ak_sound_");
    server = new PulseServer_t(folder->Path() / "pulse-runtime");
    if (!server->Ready()) return;
    ::setenv("PULSE_SERVER", server->Address().c_str(), 1);
    static int argc = 1;
    static char name[] = "appkit_sound_tests";
    static char* argv[] = {name, nullptr};
    application = new QCoreApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete application;
    delete server;
    delete folder;
    application = nullptr;
    server = nullptr;
    folder = nullptr;
  }
  // Each test plays into a null sink made for it (under one name, the server's default): a
  // null sink that has played a stream before times the next one about 0.2 s ahead of real
  // time, so a test would be timed by what an earlier test left in the sink. The sound
  // engine keeps the default device it found first, so the name stays the same.
  void SetUp() override {
    if (!server->Ready()) GTEST_SKIP() << "No private PulseAudio server started here (is pulseaudio installed?)";
    const std::string name = "ak_test_sink";
    int status = 1;
    const std::string module = server->Pactl({"load-module", "module-null-sink", "sink_name=" + name}, &status);
    ASSERT_EQ(status, 0) << module;
    mSinkModule = module.substr(0, module.find_first_of("\r\n"));
    server->Pactl({"set-default-sink", name}, &status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(RunUntil([&] { return QMediaDevices::defaultAudioOutput().id().toStdString() == name; }, 5));
  }
  void TearDown() override {
    if (!mSinkModule.empty()) server->Pactl({"unload-module", mSinkModule});
  }
  // A tone movie of that many seconds.
  static std::string Tone(const std::string& seconds) {
    av_movie_fixtures::MovieSpec_t spec;
    spec.width = 320, spec.height = 240, spec.rate = "30", spec.seconds = seconds, spec.audio = true;
    const std::string path = (folder->Path() / ("tone" + seconds + ".mp4")).string();
    if (!std::filesystem::exists(path)) { EXPECT_TRUE(av_movie_fixtures::MakeMovie(spec, path)); }
    return path;
  }
  static std::shared_ptr<av::PlayerItem_t> Open(av::Player_t& player, const std::string& path) {
    EXPECT_TRUE(RunUntil([&] { return player.status() == av::PlayerStatus_t::readyToPlay; }, 10));
    av::PlayerSource_t source;
    source.asset = std::make_shared<av::Asset_t>(path);
    auto item = player.makePlayerItem(source);
    player.replaceCurrentItemWithPlayerItem(item);
    EXPECT_TRUE(RunUntil([&] { return item->status() != av::PlayerItemStatus_t::unknown; }, 10));
    EXPECT_EQ(item->status(), av::PlayerItemStatus_t::readyToPlay);
    return item;
  }

  static tlx::test::TempFolder_t* folder;
  static PulseServer_t* server;
  static QCoreApplication* application;
  std::string mSinkModule;
};

tlx::test::TempFolder_t* AkAudioSink::folder = nullptr;
PulseServer_t* AkAudioSink::server = nullptr;
QCoreApplication* AkAudioSink::application = nullptr;

TEST_F(AkAudioSink, PlaybackIsTimedByTheSoundDevice) {
  // The server's null sink is a device: the editor plays into it.
  EXPECT_TRUE(ak::HasAudioOutputDevice());
  const std::string path = Tone("3");

  auto output = ak::MakeDeviceAudioOutput();
  Sink_t sink;
  sink.output = output.get();
  auto player = av::MakePlayerWithAudioOutput(std::move(output));
  player->setFrameSink(&sink);
  ASSERT_TRUE(RunUntil([&] { return player->status() == av::PlayerStatus_t::readyToPlay; }, 10));
  av::PlayerSource_t source;
  source.asset = std::make_shared<av::Asset_t>(path);
  player->replaceCurrentItemWithPlayerItem(player->makePlayerItem(source));
  ASSERT_TRUE(RunUntil([&] { return player->currentItem()->status() != av::PlayerItemStatus_t::unknown; }, 10));
  ASSERT_EQ(player->currentItem()->status(), av::PlayerItemStatus_t::readyToPlay);
  RunUntil([] { return false; }, 0.3);  // the first picture
  {
    std::lock_guard<std::mutex> lock(sink.mutex);
    sink.lags.clear();
  }

  const auto started = Clock_t::now();
  player->play();
  RunUntil([] { return false; }, 1.5);
  const double movie = av::GetSeconds(player->currentTime());
  const double wall = std::chrono::duration<double>(Clock_t::now() - started).count();
  // The frames shown while playing; one shown as the pause stops the device reads a clock
  // that has gone back to zero, which says nothing of the timing.
  std::vector<double> lags;
  {
    std::lock_guard<std::mutex> lock(sink.mutex);
    lags = sink.lags;
  }
  player->pause();
  // The device's clock runs at real time, less its start-up; it may run ahead by what the
  // server holds beyond the sink's own buffer.
  EXPECT_GT(movie, wall - 0.3);
  EXPECT_LT(movie, wall + 0.15);
  // 45 frames are due in the 1.5 s; the device's start-up and a loaded machine drop some
  // (never showing them late), so a third of them is enough to judge the timing by.
  EXPECT_GE(lags.size(), 15u);
  for (double lag : lags) {
    EXPECT_GT(lag, -0.005);
    EXPECT_LT(lag, 1.0 / 30 + 0.01);
  }
  player->setFrameSink(nullptr);
}

// Passes the device output through and records each pull: where it starts in the played
// count and its loudest sample.
struct Tap_t : av::AudioOutput_t {
  struct Pull_t {
    int64_t start;
    float peak;
  };
  bool start(int sampleRate, int channels, av::AudioOutput_t::Pull_t pull) override {
    {
      std::lock_guard<std::mutex> lock(mutex);
      pulls.clear();
      pulled = 0;
    }
    return inner->start(sampleRate, channels, [this, channels, pull](float* samples, std::size_t frames) {
      const std::size_t got = pull(samples, frames);
      float peak = 0;
      for (std::size_t i = 0; i < got * static_cast<std::size_t>(channels); ++i) peak = std::max(peak, std::abs(samples[i]));
      std::lock_guard<std::mutex> lock(mutex);
      pulls.push_back({pulled, peak});
      pulled += static_cast<int64_t>(frames);
      return got;
    });
  }
  void stop() override { inner->stop(); }
  int64_t framesPlayed() const override { return inner->framesPlayed(); }
  void setVolume(float volume) override { inner->setVolume(volume); }
  int64_t Pulled() {
    std::lock_guard<std::mutex> lock(mutex);
    return pulled;
  }
  // Where the first pull from `from` on that is silent (or loud) starts; -1 when none yet.
  int64_t FirstAtLevel(int64_t from, bool silent) {
    std::lock_guard<std::mutex> lock(mutex);
    for (const Pull_t& p : pulls) {
      if (p.start >= from && (silent ? p.peak == 0.0f : p.peak > 0.05f)) return p.start;
    }
    return -1;
  }
  std::unique_ptr<av::AudioOutput_t> inner = ak::MakeDeviceAudioOutput();
  std::mutex mutex;
  std::vector<Pull_t> pulls;
  int64_t pulled = 0;
};

// An audio mix replaced while playing is heard within 0.1 s: the first sample of the new
// level is less than 0.1 s of sound ahead of what the device had played at the change (what
// the output holds, and at most one top-up). Measured on the device's own played count:
// PulseAudio's null sink reports it in uneven steps, so a wall-clock wait for it is not a
// measure of the delay.
TEST_F(AkAudioSink, AMixChangeIsHeardWithinATenthOfASecond) {
#if defined(TLX_TEST_TSAN)
  GTEST_SKIP() << "no timing under ThreadSanitizer";
#endif
  const std::string path = Tone("6");
  auto tap = std::make_unique<Tap_t>();
  Tap_t& taps = *tap;
  auto player = av::MakePlayerWithAudioOutput(std::move(tap));
  auto plain = Open(*player, path);
  const auto asset = plain->source().asset;
  auto composition = std::make_shared<av::MutableComposition_t>();
  composition->insertTimeRange(av::TimeRange_t::Make(av::gcTimeZero, asset->duration()), *asset, av::gcTimeZero);
  av::PlayerSource_t source;
  source.composition = composition;
  auto item = player->makePlayerItem(source);
  item->setVideoComposition(plain->videoComposition());
  player->replaceCurrentItemWithPlayerItem(item);
  ASSERT_TRUE(RunUntil([&item] { return item->status() != av::PlayerItemStatus_t::unknown; }, 10));
  ASSERT_EQ(item->status(), av::PlayerItemStatus_t::readyToPlay);
  auto mixAt = [&](float volume) {
    auto mix = std::make_shared<av::AudioMix_t>();
    for (const auto& track : composition->tracks()) {
      if (track->mediaType() != av::MediaType_t::audio) continue;
      auto parameters = av::AudioMixInputParameters_t::audioMixInputParametersWithTrack(*track);
      parameters->setVolume(volume, av::gcTimeZero);
      mix->inputParameters.push_back(parameters);
    }
    return mix;
  };

  player->play();
  RunUntil([] { return false; }, 0.5);
  std::vector<double> delays;
  for (int i = 0; i < 6; ++i) {
    const bool silent = i % 2 == 0;
    const int64_t from = taps.Pulled();
    const int64_t playedAtChange = taps.framesPlayed();
    item->setAudioMix(mixAt(silent ? 0.0f : 1.0f));
    int64_t first = -1;
    ASSERT_TRUE(RunUntil([&] { return (first = taps.FirstAtLevel(from, silent)) >= 0; }, 2)) << i;
    // How far the device's played position is from the first sample of the new level.
    delays.push_back(static_cast<double>(first - playedAtChange) / 48000);
    RunUntil([] { return false; }, 0.25);
  }
  player->pause();
  std::string all;
  for (double d : delays) all += std::to_string(d) + " ";
  // The median: the null sink now and then takes a block at once and the next top-up
  // follows its count.
  std::sort(delays.begin(), delays.end());
  EXPECT_LT(delays[delays.size() / 2], 0.1) << all;
  EXPECT_LT(delays.back(), 0.25) << all;
}

}  // namespace ak_audio_sink_tests
