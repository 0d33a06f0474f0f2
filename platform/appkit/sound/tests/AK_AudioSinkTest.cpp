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

#include <QCoreApplication>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AK_AudioSink.h"
#include "AV_Asset.h"
#include "AV_AudioOutput.h"
#include "AV_MovieFixtures.h"
#include "AV_Player.h"
#include "CG_Image.h"
#include "FND_RunLoop.h"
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

TEST(AkAudioSink, PlaybackIsTimedByTheSoundDevice) {
  const tlx::test::TempFolder_t folder("ak_sound_");
  PulseServer_t server(folder.Path() / "pulse-runtime");
  if (!server.Ready()) GTEST_SKIP() << "No private PulseAudio server started here (is pulseaudio installed?)";
  ::setenv("PULSE_SERVER", server.Address().c_str(), 1);
  int argc = 1;
  char name[] = "appkit_sound_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);

  av_movie_fixtures::MovieSpec_t spec;
  spec.width = 320, spec.height = 240, spec.rate = "30", spec.seconds = "3", spec.audio = true;
  const std::string path = (folder.Path() / "tone.mp4").string();
  ASSERT_TRUE(av_movie_fixtures::MakeMovie(spec, path));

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
  player->pause();
  // The device's clock runs at real time, less its start-up; it may run ahead by what the
  // server holds beyond the sink's own buffer.
  EXPECT_GT(movie, wall - 0.3);
  EXPECT_LT(movie, wall + 0.15);
  std::lock_guard<std::mutex> lock(sink.mutex);
  // 45 frames are due in the 1.5 s; the device's start-up and a loaded machine drop some
  // (never showing them late), so a third of them is enough to judge the timing by.
  EXPECT_GE(sink.lags.size(), 15u);
  for (double lag : sink.lags) {
    EXPECT_GT(lag, -0.005);
    EXPECT_LT(lag, 1.0 / 30 + 0.01);
  }
  player->setFrameSink(nullptr);
}

}  // namespace ak_audio_sink_tests
