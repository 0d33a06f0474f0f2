// The device output: a thread of its own runs a Qt event loop with the audio sink in push
// mode. The sink's processed time is taken as what the device has played; what was written
// beyond it is what the sink still holds. Every 10 ms the output pulls samples from the player
// to keep 80 ms held (short, so a new mix or volume is heard soon) and marks the played count,
// which the steady clock carries forward between marks, never backwards and never past what
// was written.
#include "AK_AudioSink.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

#include "AV_AudioOutput.h"

namespace ak {

namespace ak_audio_sink {

using Clock_t = std::chrono::steady_clock;
constexpr int kBufferMilliseconds = 80;
constexpr int kTickMilliseconds = 10;

class DeviceAudioOutput_t : public av::AudioOutput_t {
 public:
  ~DeviceAudioOutput_t() override { stop(); }

  bool start(int sampleRate, int channels, Pull_t pull) override {
    stop();
    if (sampleRate <= 0 || channels <= 0 || !pull) return false;
    mRate = sampleRate;
    mChannels = channels;
    mPull = std::move(pull);
    mWritten = 0;
    mPendingOffset = 0;
    mPendingFrames = 0;
    mPlayedAtMark.store(0);
    mMarkNanos.store(0);
    mShown.store(0);
    mWrittenShared.store(0);
    mThread = std::make_unique<QThread>();
    mThread->start();
    bool started = false;
    // The sink and its timer live on the output's thread.
    mContext = std::make_unique<QObject>();
    mContext->moveToThread(mThread.get());
    QMetaObject::invokeMethod(
        mContext.get(), [this, &started] { started = open(); }, Qt::BlockingQueuedConnection);
    if (!started) {
      stop();
      return false;
    }
    mRunning.store(true);
    return true;
  }

  void stop() override {
    if (!mThread) return;
    if (mContext) {
      QMetaObject::invokeMethod(
          mContext.get(), [this] { close(); }, Qt::BlockingQueuedConnection);
    }
    mThread->quit();
    mThread->wait();
    mContext.reset();
    mThread.reset();
    mRunning.store(false);
    mPull = nullptr;
  }

  int64_t framesPlayed() const override {
    if (!mRunning.load()) return 0;
    const int64_t mark = mMarkNanos.load();
    const int64_t played = mPlayedAtMark.load();
    if (mark == 0) return 0;
    const int64_t now = Clock_t::now().time_since_epoch().count();
    const double since = std::chrono::duration<double>(Clock_t::duration(now - mark)).count();
    const int64_t carried = played + static_cast<int64_t>(since * mRate);
    // Never backwards: a mark below what was carried forward holds the clock until it passes.
    const int64_t value = std::min(carried, mWrittenShared.load());
    int64_t shown = mShown.load();
    while (value > shown && !mShown.compare_exchange_weak(shown, value)) {
    }
    return std::max(value, shown);
  }

  void setVolume(float volume) override { mVolume.store(std::clamp(volume, 0.0f, 1.0f)); }

 private:
  // On the output's thread.
  bool open() {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return false;
    QAudioFormat format;
    format.setSampleRate(mRate);
    format.setChannelCount(mChannels);
    format.setSampleFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(format)) return false;
    mSink = new QAudioSink(device, format, mContext.get());
    mSink->setVolume(mVolume.load());
    mPush = mSink->start();
    if (mPush == nullptr || mSink->error() != QAudio::NoError) return false;
    mTimer = new QTimer(mContext.get());
    mTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(mTimer, &QTimer::timeout, mContext.get(), [this] {
      mSink->setVolume(mVolume.load());
      push();
    });
    mTimer->start(kTickMilliseconds);
    return true;
  }

  void close() {
    if (mTimer) mTimer->stop();
    if (mSink) mSink->stop();
    delete mTimer;
    delete mSink;
    mTimer = nullptr;
    mSink = nullptr;
    mPush = nullptr;
  }

  // On the output's thread, every 10 ms: tops the sink up to the buffer's length beyond what
  // it has played.
  void push() {
    const int frameBytes = mChannels * static_cast<int>(sizeof(float));
    const int64_t played = std::min<int64_t>(mWritten, mSink->processedUSecs() * mRate / 1000000);
    const int64_t room = static_cast<int64_t>(mRate) * kBufferMilliseconds / 1000 - (mWritten - played);
    // Samples the sink did not take last time go first: pulled samples are never dropped,
    // or the sound would skip ahead of the player's position.
    if (mPendingFrames == 0 && room > 0) {
      mSamples.resize(static_cast<std::size_t>(room * mChannels));
      mPull(mSamples.data(), static_cast<std::size_t>(room));
      mPendingOffset = 0;
      mPendingFrames = room;
    }
    if (mPendingFrames > 0) {
      const char* from = reinterpret_cast<const char*>(mSamples.data() + mPendingOffset * mChannels);
      const qint64 wrote = mPush->write(from, mPendingFrames * frameBytes);
      if (wrote > 0) {
        const int64_t frames = wrote / frameBytes;
        mWritten += frames;
        mPendingOffset += frames;
        mPendingFrames -= frames;
      }
    }
    mark();
  }

  // The sink's processed time is what the device has played: the clock's mark.
  void mark() {
    if (mSink == nullptr) return;
    const int64_t played = std::min<int64_t>(mWritten, mSink->processedUSecs() * mRate / 1000000);
    mWrittenShared.store(mWritten);
    mPlayedAtMark.store(played);
    mMarkNanos.store(Clock_t::now().time_since_epoch().count());
  }

  int mRate = 48000;
  int mChannels = 2;
  Pull_t mPull;
  std::unique_ptr<QThread> mThread;
  std::unique_ptr<QObject> mContext;
  QAudioSink* mSink = nullptr;
  QIODevice* mPush = nullptr;
  QTimer* mTimer = nullptr;
  std::vector<float> mSamples;
  int64_t mPendingOffset = 0;  // in mSamples, in sample frames
  int64_t mPendingFrames = 0;  // pulled, not yet taken by the sink
  int64_t mWritten = 0;
  std::atomic<int64_t> mWrittenShared{0};
  std::atomic<int64_t> mPlayedAtMark{0};
  std::atomic<int64_t> mMarkNanos{0};
  std::atomic<bool> mRunning{false};
  mutable std::atomic<int64_t> mShown{0};
  std::atomic<float> mVolume{1.0f};
};

}  // namespace ak_audio_sink

std::unique_ptr<av::AudioOutput_t> MakeDeviceAudioOutput() {
  return std::make_unique<ak_audio_sink::DeviceAudioOutput_t>();
}

bool HasAudioOutputDevice() { return !QMediaDevices::defaultAudioOutput().isNull(); }

std::unique_ptr<av::AudioOutput_t> MakeEditorAudioOutput() {
  if (HasAudioOutputDevice()) return MakeDeviceAudioOutput();
  return av::MakeNullAudioOutput();
}

}  // namespace ak
