/*
 * Hands out a composition's rendered pictures and mixed sound as samples that the caller pulls one
 * at a time. Starting the reader starts its outputs; each pull then asks the output for its next
 * sample, and an error met there fails the whole reader. The status, guarded by the reader's lock,
 * decides everything: samples are given only while it is reading, and it leaves that state once,
 * for completed, failed or cancelled. Outputs and the time range must be set before the start. The
 * memory of samples circulates through a pool held by each output.
 */
#include "AV_AssetReader.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "AV_AudioRenderer.h"
#include "AV_CompositionRenderer.h"
#include "AV_ExceptionCause.h"
#include "AV_MediaError.h"
#include "BASE_Utf.h"

namespace av {

namespace av_asset_reader {

// Sound is handed out in runs of this many sample frames.
constexpr std::size_t kAudioFramesPerSample = 4096;
// Samples kept for reuse once the writer is done with them: a frame of 1080 lines is 8 MB,
// so the memory of a frame is allocated once, not every frame.
constexpr std::size_t kPoolSize = 16;

[[noreturn]] void Fail(MediaError_t::Kind_t kind, const std::string& what) {
  BASE_THROW(MediaError_t, kind, base::string::FromUtf8(what));
}

// Samples whose last owner gives them back here.
class Pool_t : public std::enable_shared_from_this<Pool_t> {
 public:
  // A reused sample still holds the fields and buffers of its last use, so the caller must set
  // whatever its reader will look at.
  SampleBufferPtr_t Take() {
    std::unique_ptr<SampleBuffer_t> sample;
    {
      std::lock_guard<std::mutex> guard(mLock);
      if (!mSpare.empty()) {
        sample = std::move(mSpare.back());
        mSpare.pop_back();
      }
    }
    // The allocation happens outside the lock, so another thread giving a sample back does not
    // wait for it.
    if (sample == nullptr) sample = std::make_unique<SampleBuffer_t>();
    std::weak_ptr<Pool_t> pool = weak_from_this();
    // The deleter holds the pool weakly: a sample may outlive its output, and is then simply freed
    // instead of being given back.
    return SampleBufferPtr_t(sample.release(), [pool](SampleBuffer_t* given) {
      std::unique_ptr<SampleBuffer_t> owned(given);
      if (auto alive = pool.lock()) alive->Give(std::move(owned));
    });
  }

 private:
  void Give(std::unique_ptr<SampleBuffer_t> sample) {
    std::lock_guard<std::mutex> guard(mLock);
    // With 16 spares held already, the sample is not stored and is freed as the parameter goes.
    if (mSpare.size() < kPoolSize) mSpare.push_back(std::move(sample));
  }

  std::mutex mLock;
  std::vector<std::unique_ptr<SampleBuffer_t>> mSpare;
};

}  // namespace av_asset_reader

// ---- outputs ----

AssetReaderOutput_t::~AssetReaderOutput_t() = default;

// Turns what ReadNext does into a sample, a normal end or a failure of the reader. Exceptions stop
// here, so the caller sees nullptr and learns the reason from the reader's status and error.
SampleBufferPtr_t AssetReaderOutput_t::copyNextSampleBuffer() {
  AssetReader_t* reader = mReader;
  if (reader == nullptr || mEnded || reader->status() != AssetReaderStatus_t::reading) return nullptr;
  try {
    SampleBufferPtr_t sample = ReadNext();
    if (sample != nullptr) {
      // A cancel while the read waited: the sample is not handed out.
      if (reader->status() != AssetReaderStatus_t::reading) return nullptr;
      return sample;
    }
    // ReadNext also gives nothing when a cancel woke it. That is not the end of the samples, so
    // the output is not marked as ended and the reader stays cancelled.
    if (reader->status() != AssetReaderStatus_t::reading) return nullptr;
    // Set before OutputEnded, which looks at this flag on every output to decide whether the
    // reader has completed.
    mEnded = true;
    Stop();
    reader->OutputEnded();
  } catch (const MediaError_t& failure) {
    reader->Fail(UnknownError(L"The movie could not be read.", MediaErrorCause(failure)));
  } catch (const std::bad_alloc&) {
    reader->Fail(OutOfMemoryError());
  } catch (const std::exception& failure) {
    reader->Fail(UnknownError(L"The movie could not be read.", ExceptionCause(failure)));
  }
  return nullptr;
}

// What the video output holds between calls: the composition given by the caller, and the frame
// source that exists from Start to Stop.
struct AssetReaderVideoCompositionOutput_t::Impl_t {
  std::optional<VideoComposition_t> video;
  std::unique_ptr<CompositionFrameSource_t> source;
  std::shared_ptr<av_asset_reader::Pool_t> pool = std::make_shared<av_asset_reader::Pool_t>();
  std::mutex lock;  // guards `source` between the reading thread and a cancel
  // Remembers a cancel that comes while Start is still building the source; Start passes it on
  // once the source is in place.
  bool cancelled = false;
};

AssetReaderVideoCompositionOutput_t::AssetReaderVideoCompositionOutput_t(std::vector<int32_t> videoTrackIDs,
                                                                         uint32_t pixelFormat)
    : mTrackIDs(std::move(videoTrackIDs)), mPixelFormat(pixelFormat), mImpl(std::make_unique<Impl_t>()) {
  if (pixelFormat != gcPixelFormat32BGRA && pixelFormat != gcPixelFormat420YpCbCr8Planar) {
    av_asset_reader::Fail(MediaError_t::Kind_t::invalidComposition, "Frames are made in 32-bit BGRA or planar 4:2:0 only");
  }
}

AssetReaderVideoCompositionOutput_t::~AssetReaderVideoCompositionOutput_t() = default;

void AssetReaderVideoCompositionOutput_t::setVideoComposition(const VideoComposition_t& videoComposition) {
  mImpl->video = videoComposition;
}

const VideoComposition_t* AssetReaderVideoCompositionOutput_t::videoComposition() const {
  return mImpl->video ? &*mImpl->video : nullptr;
}

// Shortens the range to the frames worth making, then builds the source in the form that matches
// the pixel format.
void AssetReaderVideoCompositionOutput_t::Start(const MutableComposition_t& composition, TimeRange_t range) {
  if (!mImpl->video) {
    av_asset_reader::Fail(MediaError_t::Kind_t::invalidComposition, "The video output has no video composition");
  }
  // A frame duration given at a nanosecond time scale (1/30 s as 33333333 ns) falls a hair
  // short, so that n frames end just before a duration of n frames and a sliver of a frame
  // would start at its very end: a frame that would start within a thousandth of a frame
  // of the end is not made.
  const double frame = GetSeconds(mImpl->video->frameDuration);
  // At 33333333 ns a frame, 300 frames end at 9.9999999 s of a 10 s movie. The end becomes about
  // 9.9999667 s, so frame 299, at about 9.9667 s, is made and a frame at 9.9999999 s is not.
  const double end = std::min(GetSeconds(GetEnd(range)), GetSeconds(composition.duration())) - frame / 1000;
  // When nothing would be left after the cut, or the frame duration is not positive, the range
  // goes to the source as it came.
  if (frame > 0 && end > GetSeconds(range.start)) {
    range.duration = Time_t::MakeWithSeconds(end - GetSeconds(range.start), 1000000000);
  }
  const FramePixels_t pixels =
      mPixelFormat == gcPixelFormat420YpCbCr8Planar ? FramePixels_t::yuv420 : FramePixels_t::argb32;
  auto source = std::make_unique<CompositionFrameSource_t>(composition, *mImpl->video, range, 0, 0, pixels);
  // The source is built before the lock is taken, so a cancel from another thread does not wait
  // for the building. Storing it and looking at the flag under one lock means that no cancel falls
  // between the two.
  std::lock_guard<std::mutex> guard(mImpl->lock);
  mImpl->source = std::move(source);
  if (mImpl->cancelled) mImpl->source->Cancel();
}

SampleBufferPtr_t AssetReaderVideoCompositionOutput_t::ReadNext() {
  // Read without the lock, since holding it during Next would keep a cancel from waking that very
  // read. The pointer stays good because only Stop drops the source, on the reading thread or
  // after it.
  CompositionFrameSource_t* source = mImpl->source.get();
  if (source == nullptr) return nullptr;
  SampleBufferPtr_t sample = mImpl->pool->Take();
  sample->mediaType = MediaType_t::video;
  Time_t time;
  const bool read = mPixelFormat == gcPixelFormat420YpCbCr8Planar ? source->Next(sample->yuv, time)
                                                                   : source->Next(sample->image, time);
  // The unused sample returns to the pool as it goes out of scope.
  if (!read) return nullptr;
  sample->presentationTime = time;
  // The nominal frame duration, also for a last frame that the end of the range cuts short.
  sample->duration = mImpl->video->frameDuration;
  return sample;
}

// Leaves the source in place and only tells it to stop, because a read on another thread may be
// inside it.
void AssetReaderVideoCompositionOutput_t::Cancel() {
  std::lock_guard<std::mutex> guard(mImpl->lock);
  mImpl->cancelled = true;
  if (mImpl->source != nullptr) mImpl->source->Cancel();
}

void AssetReaderVideoCompositionOutput_t::Stop() {
  std::unique_ptr<CompositionFrameSource_t> source;
  {
    std::lock_guard<std::mutex> guard(mImpl->lock);
    source = std::move(mImpl->source);
  }
  // The threads are joined here, outside the lock a cancel takes.
  source.reset();
}

// The mixing state: the renderer lives from Start to Stop, and position counts up to total.
struct AssetReaderAudioMixOutput_t::Impl_t {
  std::optional<AudioMix_t> mix;
  std::unique_ptr<AudioRenderer_t> renderer;
  std::shared_ptr<av_asset_reader::Pool_t> pool = std::make_shared<av_asset_reader::Pool_t>();
  Time_t start = gcTimeZero;
  int64_t position = 0;  // sample frames from the range's start
  int64_t total = 0;
};

AssetReaderAudioMixOutput_t::AssetReaderAudioMixOutput_t(std::vector<int32_t> audioTrackIDs, int sampleRate,
                                                         int channels)
    : mTrackIDs(std::move(audioTrackIDs)), mRate(sampleRate), mChannels(channels), mImpl(std::make_unique<Impl_t>()) {}

AssetReaderAudioMixOutput_t::~AssetReaderAudioMixOutput_t() = default;

void AssetReaderAudioMixOutput_t::setAudioMix(const AudioMix_t& audioMix) { mImpl->mix = audioMix; }

const AudioMix_t* AssetReaderAudioMixOutput_t::audioMix() const { return mImpl->mix ? &*mImpl->mix : nullptr; }

// Builds the renderer over a trimmed copy, so the reader's own composition keeps all its tracks
// for the other outputs.
void AssetReaderAudioMixOutput_t::Start(const MutableComposition_t& composition, TimeRange_t range) {
  // Only the output's own sound tracks are mixed.
  MutableComposition_t mine(composition);
  for (MutableCompositionTrack_t* track : mine.tracksWithMediaType(MediaType_t::audio)) {
    if (std::find(mTrackIDs.begin(), mTrackIDs.end(), track->trackID()) == mTrackIDs.end()) mine.removeTrack(track);
  }
  mImpl->renderer = std::make_unique<AudioRenderer_t>(mine, mImpl->mix ? &*mImpl->mix : nullptr, mRate, mChannels);
  mImpl->renderer->Seek(range.start);
  mImpl->start = range.start;
  mImpl->position = 0;
  const double end = std::min(GetSeconds(GetEnd(range)), GetSeconds(composition.duration()));
  // Rounded to whole sample frames and never negative: 2.5 s at 44100 gives 110250, read as 26
  // runs of 4096 and a last one of 3754. A range that starts past the end gives 0, and the first
  // read ends at once.
  mImpl->total = std::max<int64_t>(0, std::llround((end - GetSeconds(range.start)) * mRate));
}

SampleBufferPtr_t AssetReaderAudioMixOutput_t::ReadNext() {
  Impl_t& impl = *mImpl;
  if (impl.renderer == nullptr || impl.position >= impl.total) return nullptr;
  const auto want = static_cast<std::size_t>(
      std::min<int64_t>(static_cast<int64_t>(av_asset_reader::kAudioFramesPerSample), impl.total - impl.position));
  SampleBufferPtr_t sample = impl.pool->Take();
  sample->mediaType = MediaType_t::audio;
  sample->sampleRate = mRate;
  sample->channels = mChannels;
  // Sized before Read, which writes through the bare pointer. A size counts single values: 4096
  // frames in two channels are 8192 floats.
  sample->samples.resize(want * static_cast<std::size_t>(mChannels));
  const std::size_t got = impl.renderer->Read(sample->samples.data(), want);
  // The renderer may run dry before the total is reached; that too is a normal end.
  if (got == 0) return nullptr;
  sample->samples.resize(got * static_cast<std::size_t>(mChannels));
  // Worked out from the running count instead of by adding durations, so rounding does not build
  // up over a long movie.
  sample->presentationTime = Add(impl.start, Time_t::Make(impl.position, mRate));
  sample->duration = Time_t::Make(static_cast<int64_t>(got), mRate);
  impl.position += static_cast<int64_t>(got);
  return sample;
}

void AssetReaderAudioMixOutput_t::Stop() { mImpl->renderer.reset(); }

// ---- the reader ----

AssetReader_t::AssetReader_t(const MutableComposition_t& asset) : mAsset(asset) {}

// Outputs are shared and may outlive the reader. The cancel wakes a waiting read, Stop frees what
// Start made, and the cleared pointer makes later reads give nullptr.
AssetReader_t::~AssetReader_t() {
  cancelReading();
  for (auto& output : mOutputs) {
    output->Stop();
    output->mReader = nullptr;
  }
}

TimeRange_t AssetReader_t::timeRange() const {
  if (mTimeRange.IsValid()) return mTimeRange;
  return TimeRange_t::Make(gcTimeZero, mAsset.duration());
}

void AssetReader_t::setTimeRange(TimeRange_t range) {
  std::lock_guard<std::mutex> guard(mLock);
  // Ignored once reading has started, since the outputs were given their range then.
  if (mStatus == AssetReaderStatus_t::unknown) mTimeRange = range;
}

bool AssetReader_t::canAddOutput(const AssetReaderOutput_t& output) const {
  std::lock_guard<std::mutex> guard(mLock);
  return mStatus == AssetReaderStatus_t::unknown && output.mReader == nullptr;
}

void AssetReader_t::addOutput(std::shared_ptr<AssetReaderOutput_t> output) {
  if (output == nullptr || !canAddOutput(*output)) return;
  // A set pointer marks the output as taken, so canAddOutput refuses it for a second reader and
  // for a second time here.
  output->mReader = this;
  mOutputs.push_back(std::move(output));
}

bool AssetReader_t::startReading() {
  {
    std::lock_guard<std::mutex> guard(mLock);
    if (mStatus != AssetReaderStatus_t::unknown) {
      if (mStatus == AssetReaderStatus_t::reading) return true;
      return false;
    }
    // Set before the outputs start, because Fail acts only on a reader that is reading. It also
    // lets a cancel from another thread take effect during the start.
    mStatus = AssetReaderStatus_t::reading;
  }
  try {
    for (auto& output : mOutputs) output->Start(mAsset, timeRange());
  } catch (const MediaError_t& failure) {
    Fail(UnknownError(L"The movie could not be read.", MediaErrorCause(failure)));
  } catch (const std::bad_alloc&) {
    Fail(OutOfMemoryError());
  } catch (const std::exception& failure) {
    Fail(UnknownError(L"The movie could not be read.", ExceptionCause(failure)));
  }
  std::lock_guard<std::mutex> guard(mLock);
  // Without outputs nobody would ever call OutputEnded, so the reader completes here.
  if (mStatus == AssetReaderStatus_t::reading && mOutputs.empty()) mStatus = AssetReaderStatus_t::completed;
  // Only a failure gives false; a start that was cancelled midway still gives true, and the status
  // tells the difference.
  return mStatus != AssetReaderStatus_t::failed;
}

void AssetReader_t::cancelReading() {
  {
    std::lock_guard<std::mutex> guard(mLock);
    if (mStatus != AssetReaderStatus_t::reading && mStatus != AssetReaderStatus_t::unknown) return;
    // The status changes before the outputs are woken, so a read that returns finds the reader
    // cancelled and hands nothing out. The lock is released first, as those reads ask for the
    // status.
    mStatus = AssetReaderStatus_t::cancelled;
  }
  for (auto& output : mOutputs) output->Cancel();
}

AssetReaderStatus_t AssetReader_t::status() const {
  std::lock_guard<std::mutex> guard(mLock);
  return mStatus;
}

std::optional<Error_t> AssetReader_t::error() const {
  std::lock_guard<std::mutex> guard(mLock);
  return mError;
}

void AssetReader_t::Fail(Error_t error) {
  {
    std::lock_guard<std::mutex> guard(mLock);
    // The first failure wins, and an error that follows a cancel does not turn it into a failure.
    if (mStatus != AssetReaderStatus_t::reading) return;
    mStatus = AssetReaderStatus_t::failed;
    mError = std::move(error);
  }
  // The other outputs are woken too: one broken output ends the reading for all.
  for (auto& output : mOutputs) output->Cancel();
}

// Completes the reader once the last output has ended; until then each call finds an output still
// open and changes nothing.
void AssetReader_t::OutputEnded() {
  std::lock_guard<std::mutex> guard(mLock);
  if (mStatus != AssetReaderStatus_t::reading) return;
  for (const auto& output : mOutputs) {
    if (!output->mEnded) return;
  }
  mStatus = AssetReaderStatus_t::completed;
}

}  // namespace av
