// The null audio output: a thread pulls 10 ms of samples at a time, a little ahead of the
// steady clock, and throws them away; the played count is the steady time since start.
#include "AV_AudioOutput.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace av {

AudioOutput_t::~AudioOutput_t() = default;

namespace av_audio_output {

using Clock_t = std::chrono::steady_clock;

class NullAudioOutput_t : public AudioOutput_t {
 public:
  ~NullAudioOutput_t() override { stop(); }

  bool start(int sampleRate, int channels, Pull_t pull) override {
    stop();
    if (sampleRate <= 0 || channels <= 0 || !pull) return false;
    mRate = sampleRate;
    mStart = Clock_t::now();
    mRunning.store(true);
    mThread = std::thread([this, channels, pull = std::move(pull)] { run(channels, pull); });
    return true;
  }

  void stop() override {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mStop = true;
    }
    mWake.notify_all();
    if (mThread.joinable()) mThread.join();
    mRunning.store(false);
    std::lock_guard<std::mutex> lock(mMutex);
    mStop = false;
  }

  int64_t framesPlayed() const override {
    if (!mRunning.load()) return 0;
    const double seconds = std::chrono::duration<double>(Clock_t::now() - mStart).count();
    return static_cast<int64_t>(seconds * mRate);
  }

  void setVolume(float) override {}

 private:
  void run(int channels, const Pull_t& pull) {
    const std::size_t chunk = static_cast<std::size_t>(mRate / 100);
    std::vector<float> samples(chunk * static_cast<std::size_t>(channels));
    int64_t pulled = 0;
    std::unique_lock<std::mutex> lock(mMutex);
    while (!mStop) {
      // Keep 20 ms taken ahead of the clock, as a device's buffer would.
      if (pulled < framesPlayed() + 2 * static_cast<int64_t>(chunk)) {
        lock.unlock();
        pull(samples.data(), chunk);
        lock.lock();
        pulled += static_cast<int64_t>(chunk);
        continue;
      }
      mWake.wait_for(lock, std::chrono::milliseconds(5), [this] { return mStop; });
    }
  }

  int mRate = 48000;
  Clock_t::time_point mStart;
  std::atomic<bool> mRunning{false};
  std::mutex mMutex;
  std::condition_variable mWake;
  bool mStop = false;
  std::thread mThread;
};

}  // namespace av_audio_output

std::unique_ptr<AudioOutput_t> MakeNullAudioOutput() {
  return std::make_unique<av_audio_output::NullAudioOutput_t>();
}

}  // namespace av
