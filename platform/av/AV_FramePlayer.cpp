// The player over the composition engine: one worker thread renders the item's frames (a
// frame source running a few frames ahead while playing, single exact frames for seeks and
// steps) and hands each to the frame sink when it is due by the clock; a frame whose
// successor is already due is dropped and counted, never shown late. While it plays at rate 1
// the item's audio mix is rendered into the audio output, and the output's played count is
// the clock; otherwise (another rate, no output, an output that cannot start) the steady clock
// is. Observers, seek completions and the periodic time callbacks run on the main run loop.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "AV_Asset.h"
#include "AV_AudioMix.h"
#include "AV_AudioOutput.h"
#include "AV_AudioRenderer.h"
#include "AV_CompositionRenderer.h"
#include "AV_MediaError.h"
#include "AV_MutableComposition.h"
#include "AV_Player.h"
#include "AV_VideoComposition.h"
#include "BASE_Exception.h"
#include "CG_Image.h"
#include "FND_RunLoop.h"

namespace av {

namespace av_frame_player {

using Clock_t = std::chrono::steady_clock;
constexpr int kSampleRate = 48000;
constexpr int kChannels = 2;

// A composition of the whole movie file, shown as it was recorded.
void CompositionOfAsset(const Asset_t& asset, std::shared_ptr<const MutableComposition_t>& composition,
                        std::shared_ptr<const VideoComposition_t>& videoComposition) {
  auto movie = std::make_shared<MutableComposition_t>();
  movie->insertTimeRange(TimeRange_t::Make(gcTimeZero, asset.duration()), asset, gcTimeZero);
  auto video = std::make_shared<VideoComposition_t>();
  const std::vector<const AssetTrack_t*> tracks = asset.tracksWithMediaType(MediaType_t::video);
  if (!tracks.empty()) {
    const AssetTrack_t& track = *tracks.front();
    const cg::AffineTransform_t& t = track.preferredTransform;
    const double w = track.naturalSize.width, h = track.naturalSize.height;
    video->renderSize = cg::Size_t{std::abs(t.a * w + t.c * h), std::abs(t.b * w + t.d * h)};
    if (track.nominalFrameRate > 0) {
      video->frameDuration = Time_t::MakeWithSeconds(1.0 / track.nominalFrameRate, 600000);
    }
    VideoCompositionInstruction_t instruction;
    instruction.timeRange = TimeRange_t::Make(gcTimeZero, movie->duration());
    for (const auto& compositionTrack : movie->tracks()) {
      if (compositionTrack->mediaType() != MediaType_t::video) continue;
      VideoCompositionLayerInstruction_t layer(compositionTrack->trackID());
      layer.setTransform(t, gcTimeZero);
      instruction.layerInstructions.push_back(layer);
      break;
    }
    video->instructions.push_back(instruction);
  }
  composition = std::move(movie);
  videoComposition = std::move(video);
}

}  // namespace av_frame_player

namespace afp = av_frame_player;

class FramePlayer_t;

class FramePlayerItem_t : public PlayerItem_t {
 public:
  FramePlayerItem_t(const PlayerSource_t& source, std::weak_ptr<FramePlayer_t> player)
      : mSource(source), mPlayer(std::move(player)) {
    if (source.composition) mComposition = source.composition;
  }
  PlayerItemStatus_t status() const override { return mStatus; }
  std::optional<std::wstring> error() const override { return mError; }
  Time_t duration() const override { return mSource.duration(); }
  const PlayerSource_t& source() const override { return mSource; }
  void stepByCount(int64_t count) override;
  void setVideoComposition(std::shared_ptr<const VideoComposition_t> composition) override;
  std::shared_ptr<const VideoComposition_t> videoComposition() const override { return mVideoComposition; }
  void setAudioMix(std::shared_ptr<const AudioMix_t> mix) override;
  std::shared_ptr<const AudioMix_t> audioMix() const override { return mAudioMix; }
  void setSeekingWaitsForVideoCompositionRendering(bool) override {}

  PlayerSource_t mSource;
  std::weak_ptr<FramePlayer_t> mPlayer;
  std::shared_ptr<const MutableComposition_t> mComposition;
  std::shared_ptr<const VideoComposition_t> mVideoComposition;
  std::shared_ptr<const AudioMix_t> mAudioMix;
  PlayerItemStatus_t mStatus = PlayerItemStatus_t::unknown;
  std::optional<std::wstring> mError;
};

class FramePlayer_t : public Player_t, public std::enable_shared_from_this<FramePlayer_t> {
 public:
  explicit FramePlayer_t(std::unique_ptr<AudioOutput_t> output) : mOutput(std::move(output)) {}
  ~FramePlayer_t() override {
    if (mOutput) mOutput->stop();
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mStop = true;
      ++mGeneration;  // ends a frame being decoded
    }
    mWake.notify_all();
    if (mWorker.joinable()) mWorker.join();
    if (mTimer) mTimer->Invalidate();
  }

  void start() {
    mWorker = std::thread([this] { run(); });
    std::weak_ptr<FramePlayer_t> weak = weak_from_this();
    fnd::RunLoop_t::Main().Post([weak] {
      if (auto self = weak.lock()) {
        self->mStatus = PlayerStatus_t::readyToPlay;
        for (auto* observer : std::vector<PlayerObserver_t*>(self->mObservers)) observer->playerStatusChanged();
      }
    });
  }

  std::shared_ptr<PlayerItem_t> makePlayerItem(const PlayerSource_t& source) override {
    return std::make_shared<FramePlayerItem_t>(source, weak_from_this());
  }

  void replaceCurrentItemWithPlayerItem(std::shared_ptr<PlayerItem_t> item) override {
    setRate(0);
    auto framed = std::dynamic_pointer_cast<FramePlayerItem_t>(item);
    endPendingSeek();
    std::shared_ptr<CompositionRenderer_t> renderer;
    if (framed) {
      try {
        if (!framed->mComposition && framed->mSource.asset) {
          std::shared_ptr<const VideoComposition_t> video;
          afp::CompositionOfAsset(*framed->mSource.asset, framed->mComposition, video);
          if (!framed->mVideoComposition) framed->mVideoComposition = video;
        }
        // An empty composition (a new project without clips) is an item of no length that
        // is ready to play and shows no picture, as a player shows an empty movie; only a
        // composition with content needs a renderer.
        const bool empty = framed->mComposition && Compare(framed->mComposition->duration(), gcTimeZero) <= 0;
        if (!empty) {
          if (!framed->mComposition || !framed->mVideoComposition) {
            throw std::runtime_error("the item has no picture to show");
          }
          renderer = std::make_shared<CompositionRenderer_t>(*framed->mComposition, *framed->mVideoComposition);
        }
        framed->mStatus = PlayerItemStatus_t::readyToPlay;
      } catch (const base::except::Exception_t& e) {
        framed->mStatus = PlayerItemStatus_t::failed;
        framed->mError = e.Message();
      } catch (const std::exception& e) {
        framed->mStatus = PlayerItemStatus_t::failed;
        framed->mError = std::wstring(e.what(), e.what() + std::strlen(e.what()));
      }
    }
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mItem = framed;
      mRenderer = std::move(renderer);
      mFrameDuration = mRenderer ? mRenderer->frameDuration() : Time_t::Make(1, 30);
      mDuration = framed ? framed->duration() : gcTimeZero;
      mAnchorMovie = gcTimeZero;
      dropSourceLocked();
      ++mGeneration;
      if (mSink) mSink->clearFrames();
      // The first picture of the item.
      if (mRenderer) mExactFrame = gcTimeZero;
    }
    {
      std::lock_guard<std::mutex> lock(mAudioMutex);
      mAudioRenderer.reset();
    }
    mWake.notify_all();
    if (framed) {
      std::weak_ptr<FramePlayer_t> weak = weak_from_this();
      fnd::RunLoop_t::Main().Post([weak, framed] {
        auto self = weak.lock();
        if (!self || self->mItem != framed) return;
        for (auto* observer : std::vector<PlayerObserver_t*>(self->mObservers)) observer->playerItemStatusChanged();
      });
    }
  }

  std::shared_ptr<PlayerItem_t> currentItem() const override { return mItem; }
  PlayerStatus_t status() const override { return mStatus; }
  std::optional<std::wstring> error() const override { return std::nullopt; }
  double rate() const override { return mRate; }

  void setRate(double rate) override {
    if (rate == mRate) return;
    {
      // The playhead is read off the clock that runs now, before the output stops: a stopped
      // output has played nothing, which would put the playhead back where the sound began.
      std::lock_guard<std::mutex> lock(mMutex);
      mAnchorMovie = currentTimeLocked();
      mAnchorWall = afp::Clock_t::now();
      mAudioClock = false;
    }
    if (mOutput) mOutput->stop();
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mAnchorMovie = currentTimeLocked();
      mAnchorWall = afp::Clock_t::now();
      mRate = rate;
      dropSourceLocked();
      ++mGeneration;
    }
    startSound();
    mWake.notify_all();
    updateTimer();
    for (auto* observer : std::vector<PlayerObserver_t*>(mObservers)) observer->playerRateChanged();
    fireTimeObservers();
  }

  float volume() const override { return mVolume.load(); }
  void setVolume(float volume) override { mVolume.store(std::clamp(volume, 0.0f, 1.0f)); }

  Time_t currentTime() const override {
    std::lock_guard<std::mutex> lock(mMutex);
    return currentTimeLocked();
  }

  void seekToTime(Time_t time, Time_t, Time_t, SeekCompletion_t completion) override {
    endPendingSeek();
    const bool sounding = mOutput && mRate == 1.0;
    if (sounding) mOutput->stop();
    SeekCompletion_t nothingToShow;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mAudioClock = false;
      if (Compare(time, gcTimeZero) < 0) time = gcTimeZero;
      if (Compare(time, mDuration) > 0) time = mDuration;
      mAnchorMovie = time;
      mAnchorWall = afp::Clock_t::now();
      dropSourceLocked();
      ++mGeneration;
      if (mRenderer) {
        mExactFrame = time;
        mPendingSeek = std::move(completion);
        mPendingSeekGeneration = mGeneration;
      } else {
        // Without an item there is no frame to wait for: the seek has arrived.
        nothingToShow = std::move(completion);
      }
    }
    if (nothingToShow) fnd::RunLoop_t::Main().Post([nothingToShow] { nothingToShow(true); });
    if (sounding) startSound();
    mWake.notify_all();
  }

  // A new audio mix for the item: the sound follows it from the next samples on.
  void audioMixChanged(const FramePlayerItem_t* item) {
    std::shared_ptr<const MutableComposition_t> composition;
    std::shared_ptr<const AudioMix_t> mix;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      if (mItem.get() != item || !mItem->mComposition) return;
      composition = mItem->mComposition;
      mix = mItem->mAudioMix;
    }
    std::unique_ptr<AudioRenderer_t> renderer;
    try {
      renderer = std::make_unique<AudioRenderer_t>(*composition, mix.get(), afp::kSampleRate, afp::kChannels);
    } catch (const std::exception&) {
      return;  // the sound stays as it was
    }
    std::lock_guard<std::mutex> lock(mAudioMutex);
    if (!mAudioRenderer) return;  // not sounding: the next start renders with the new mix
    try {
      renderer->Seek(AudioPositionLocked());
    } catch (const std::exception&) {
      return;
    }
    mAudioRenderer = std::move(renderer);
    mAudioRendererMix = mix;
  }

  void step(int64_t count) {
    Time_t target;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      target = Add(currentTimeLocked(), MultiplyByFloat64(mFrameDuration, static_cast<double>(count)));
    }
    setRate(0);
    seekToTime(target, gcTimeZero, gcTimeZero, [](bool) {});
  }

  TimeObserverToken_t addPeriodicTimeObserver(Time_t, std::function<void(Time_t)> callback) override {
    mTimeObservers[++mNextToken] = std::move(callback);
    return mNextToken;
  }
  void removeTimeObserver(TimeObserverToken_t token) override { mTimeObservers.erase(token); }
  void addObserver(PlayerObserver_t* observer) override { mObservers.push_back(observer); }
  void removeObserver(PlayerObserver_t* observer) override {
    mObservers.erase(std::remove(mObservers.begin(), mObservers.end(), observer), mObservers.end());
  }
  void setFrameSink(PlayerFrameSink_t* sink) override {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mSink = sink;
      if (mRenderer) mExactFrame = currentTimeLocked();
    }
    mWake.notify_all();
  }

  int64_t framesDropped() const override {
    std::lock_guard<std::mutex> lock(mMutex);
    return mDropped;
  }

 private:
  Time_t currentTimeLocked() const {
    if (mRate <= 0) return mAnchorMovie;
    const double elapsed =
        mAudioClock ? static_cast<double>(mOutput->framesPlayed()) / afp::kSampleRate
                    : std::chrono::duration<double>(afp::Clock_t::now() - mAnchorWall).count() * mRate;
    const Time_t t = Add(mAnchorMovie, Time_t::MakeWithSeconds(elapsed, 1000000000));
    return Compare(t, mDuration) > 0 ? mDuration : t;
  }

  // Ends the frames of playback; a worker waiting on them gets none.
  void dropSourceLocked() {
    if (mSource) mSource->Cancel();
    mSource.reset();
  }

  // The movie time of the next sample the output takes.
  Time_t AudioPositionLocked() const {
    return Add(mAudioStart, Time_t::Make(mAudioFramesRead, afp::kSampleRate));
  }

  // At rate 1 with an output: the item's sound from the playhead on, and the output's played
  // count becomes the clock. Called without mMutex, the output stopped.
  void startSound() {
    if (!mOutput || mRate != 1.0) return;
    std::shared_ptr<const MutableComposition_t> composition;
    std::shared_ptr<const AudioMix_t> mix;
    Time_t from;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      if (!mItem || !mItem->mComposition || mItem->mStatus != PlayerItemStatus_t::readyToPlay) return;
      composition = mItem->mComposition;
      mix = mItem->mAudioMix;
      from = currentTimeLocked();
    }
    {
      std::lock_guard<std::mutex> lock(mAudioMutex);
      try {
        if (!mAudioRenderer || mAudioRendererMix != mix) {
          mAudioRenderer.reset();
          mAudioRenderer = std::make_unique<AudioRenderer_t>(*composition, mix.get(), afp::kSampleRate, afp::kChannels);
          mAudioRendererMix = mix;
        }
        mAudioRenderer->Seek(from);
      } catch (const std::exception&) {
        mAudioRenderer.reset();
        return;  // no sound: the steady clock goes on
      }
      mAudioStart = from;
      mAudioFramesRead = 0;
    }
    if (!mOutput->start(afp::kSampleRate, afp::kChannels,
                        [this](float* samples, std::size_t frames) { return pullSound(samples, frames); })) {
      return;
    }
    std::lock_guard<std::mutex> lock(mMutex);
    // The output's first sample is the one at `from`.
    mAnchorMovie = from;
    mAudioClock = true;
  }

  // On the output's thread: the next samples of the mix at the player's volume.
  std::size_t pullSound(float* samples, std::size_t frames) {
    std::lock_guard<std::mutex> lock(mAudioMutex);
    std::size_t got = 0;
    if (mAudioRenderer) {
      try {
        got = mAudioRenderer->Read(samples, frames);
      } catch (const std::exception&) {
        got = 0;
      }
    }
    mAudioFramesRead += static_cast<int64_t>(got);
    const float gain = mVolume.load();
    const std::size_t values = got * afp::kChannels;
    if (gain != 1.0f) {
      for (std::size_t i = 0; i < values; ++i) samples[i] *= gain;
    }
    std::fill(samples + values, samples + frames * afp::kChannels, 0.0f);
    return frames;
  }

  // A newer seek or an item change ends the pending seek: it completes with NO, in order.
  void endPendingSeek() {
    SeekCompletion_t ended;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      ended = std::move(mPendingSeek);
      mPendingSeek = nullptr;
    }
    if (ended) fnd::RunLoop_t::Main().Post([ended] { ended(false); });
  }

  void fireTimeObservers() {
    const Time_t now = currentTime();
    auto observers = mTimeObservers;
    for (auto& [token, callback] : observers) {
      if (mTimeObservers.count(token)) callback(now);
    }
  }

  void updateTimer() {
    if (mRate > 0 && !mTimer) {
      std::weak_ptr<FramePlayer_t> weak = weak_from_this();
      mTimer = fnd::RunLoop_t::Main().AddTimer(std::chrono::milliseconds(33), true, [weak] {
        if (auto self = weak.lock()) self->fireTimeObservers();
      });
    } else if (mRate <= 0 && mTimer) {
      mTimer->Invalidate();
      mTimer.reset();
    }
  }

  // Hands the frame to the sink; `frame` is then a spent frame the sink gave back, or empty.
  void present(cg::Image_t& frame, Time_t time) {
    if (!mSink) return;
    mSink->presentFrame(std::move(frame), time);
    frame = cg::Image_t();
    mSink->takeSpentFrame(frame);
  }

  // The worker: exact frames for seeks and item changes, then the frames of playback.
  void run() {
    std::unique_lock<std::mutex> lock(mMutex);
    while (!mStop) {
      if (mExactFrame && mRenderer) {
        const Time_t at = *mExactFrame;
        mExactFrame.reset();
        const uint64_t generation = mGeneration;
        const std::shared_ptr<CompositionRenderer_t> renderer = mRenderer;
        cg::Image_t& frame = mRecycled;
        bool rendered = true;
        lock.unlock();
        try {
          // Within the item; the last frame for the end.
          Time_t t = at;
          if (Compare(t, renderer->duration()) >= 0) t = Subtract(renderer->duration(), renderer->frameDuration());
          if (Compare(t, gcTimeZero) < 0) t = gcTimeZero;
          // A newer seek, a rate or item change ends the decoding between packets, so the
          // newest target of a slider drag starts at once.
          const std::function<bool()> superseded = [this, generation] {
            return mGeneration.load(std::memory_order_relaxed) != generation;
          };
          rendered = renderer->RenderFrame(t, frame, &superseded);
        } catch (const std::exception&) {
          rendered = false;
        }
        lock.lock();
        if (generation != mGeneration) continue;  // a newer seek supersedes this one
        if (rendered) present(frame, at);
        if (mPendingSeek && mPendingSeekGeneration == generation) {
          SeekCompletion_t done = std::move(mPendingSeek);
          mPendingSeek = nullptr;
          std::weak_ptr<FramePlayer_t> weak = weak_from_this();
          fnd::RunLoop_t::Main().Post([weak, done] {
            done(true);
            if (auto self = weak.lock()) self->fireTimeObservers();
          });
        }
        continue;
      }
      if (mRate > 0 && mItem && mItem->mComposition && mItem->mVideoComposition &&
          Compare(mAnchorMovie, mDuration) < 0) {
        if (!mSource) {
          // Frames on the item's frame grid, from the first at or after the playhead.
          Time_t from = currentTimeLocked();
          if (mFrameDuration.value > 0 && mFrameDuration.timescale > 0) {
            const double frames = std::ceil(GetSeconds(from) / GetSeconds(mFrameDuration) - 1e-6);
            from = Time_t::Make(static_cast<int64_t>(frames) * mFrameDuration.value, mFrameDuration.timescale);
          }
          if (Compare(from, mDuration) >= 0) from = Subtract(mDuration, mFrameDuration);
          try {
            // Rendered at the size the picture is shown, when that is smaller.
            const cg::Size_t shown = mSink ? mSink->preferredFrameSize() : cg::Size_t{};
            const VideoComposition_t video = ScaledToFit(*mItem->mVideoComposition, shown);
            mSource = std::make_shared<CompositionFrameSource_t>(*mItem->mComposition, video,
                                                                 TimeRange_t::Make(from, Subtract(mDuration, from)));
          } catch (const std::exception&) {
            mRate = 0;
            continue;
          }
        }
        const uint64_t generation = mGeneration;
        const std::shared_ptr<CompositionFrameSource_t> source = mSource;
        // A frame shown or dropped before goes back to the source to be drawn into again.
        cg::Image_t& frame = mRecycled;
        Time_t time;
        lock.unlock();
        bool more = false;
        try {
          more = source->Next(frame, time);
        } catch (const std::exception&) {
          more = false;
        }
        lock.lock();
        if (generation != mGeneration) continue;
        if (!more) {
          // The end: playback stops there.
          mAnchorMovie = mDuration;
          dropSourceLocked();
          std::weak_ptr<FramePlayer_t> weak = weak_from_this();
          fnd::RunLoop_t::Main().Post([weak] {
            if (auto self = weak.lock()) self->setRate(0);
          });
          mWake.wait(lock, [&] { return mStop || generation != mGeneration; });
          continue;
        }
        // Wait until the frame is due; drop it when its successor is already due.
        // The clock may be the sound device's, which runs a little apart from the steady
        // clock: wait in short steps until it says the frame is due.
        bool superseded = false;
        for (double lead = GetSeconds(Subtract(time, currentTimeLocked())); lead > 0;
             lead = GetSeconds(Subtract(time, currentTimeLocked()))) {
          mWake.wait_for(lock, std::chrono::duration<double>(std::min(lead / std::max(mRate, 1e-3), 0.005)),
                         [&] { return mStop || generation != mGeneration; });
          if (mStop || generation != mGeneration) {
            superseded = true;
            break;
          }
        }
        if (superseded) continue;
        const double late = GetSeconds(Subtract(currentTimeLocked(), time));
        if (late >= GetSeconds(mFrameDuration)) {
          ++mDropped;
        } else {
          present(frame, time);
        }
        continue;
      }
      const uint64_t generation = mGeneration;
      mWake.wait(lock, [&] { return mStop || generation != mGeneration || (mExactFrame && mRenderer); });
    }
  }

  mutable std::mutex mMutex;
  std::condition_variable mWake;
  std::thread mWorker;
  bool mStop = false;
  // Bumped under mMutex by every seek, rate or item change; read without it by the decoding
  // of an exact frame to end early.
  std::atomic<uint64_t> mGeneration{0};
  std::shared_ptr<FramePlayerItem_t> mItem;
  // Shared with the worker while it renders a frame outside the lock: an item change may
  // replace it meanwhile.
  std::shared_ptr<CompositionRenderer_t> mRenderer;
  // Shared with the worker while it waits for a frame outside the lock.
  std::shared_ptr<CompositionFrameSource_t> mSource;
  Time_t mFrameDuration = Time_t::Make(1, 30);
  Time_t mDuration = gcTimeZero;
  Time_t mAnchorMovie = gcTimeZero;
  afp::Clock_t::time_point mAnchorWall = afp::Clock_t::now();
  double mRate = 0;
  std::atomic<float> mVolume{1.0f};
  // The sound: the output (null: none, the steady clock), and whether its played count is
  // the clock of the current play span (under mMutex).
  std::unique_ptr<AudioOutput_t> mOutput;
  bool mAudioClock = false;
  // The renderer the output pulls from, where it started and how much it gave.
  std::mutex mAudioMutex;
  std::unique_ptr<AudioRenderer_t> mAudioRenderer;
  std::shared_ptr<const AudioMix_t> mAudioRendererMix;
  Time_t mAudioStart = gcTimeZero;
  int64_t mAudioFramesRead = 0;
  std::optional<Time_t> mExactFrame;
  SeekCompletion_t mPendingSeek;
  uint64_t mPendingSeekGeneration = 0;
  PlayerFrameSink_t* mSink = nullptr;
  // The worker's frame: after a frame is presented, the spent one the sink handed back (if
  // any); reused for the next frame instead of a new picture.
  cg::Image_t mRecycled;
  int64_t mDropped = 0;
  PlayerStatus_t mStatus = PlayerStatus_t::unknown;
  std::map<TimeObserverToken_t, std::function<void(Time_t)>> mTimeObservers;
  TimeObserverToken_t mNextToken = 0;
  std::vector<PlayerObserver_t*> mObservers;
  std::shared_ptr<fnd::RunLoopTimer_t> mTimer;
};

void FramePlayerItem_t::stepByCount(int64_t count) {
  if (auto player = mPlayer.lock()) player->step(count);
}

void FramePlayerItem_t::setAudioMix(std::shared_ptr<const AudioMix_t> mix) {
  mAudioMix = std::move(mix);
  if (auto player = mPlayer.lock()) player->audioMixChanged(this);
}

void FramePlayerItem_t::setVideoComposition(std::shared_ptr<const VideoComposition_t> composition) {
  mVideoComposition = std::move(composition);
}

std::shared_ptr<Player_t> MakePlayer() { return MakePlayerWithAudioOutput(MakeNullAudioOutput()); }

std::shared_ptr<Player_t> MakePlayerWithAudioOutput(std::unique_ptr<AudioOutput_t> output) {
  auto player = std::make_shared<FramePlayer_t>(std::move(output));
  player->start();
  return player;
}

}  // namespace av
