// Reading a composition's samples in time order for an export: its pictures rendered through
// a video composition at the render size and frame duration (premultiplied BGRA frames) and
// its sound mixed through an audio mix (interleaved float samples). The reader starts its
// outputs together; each output is read on its own (one caller thread at a time per
// reader); cancelReading may come from any thread and wakes a read that waits.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "AV_Asset.h"
#include "AV_AudioMix.h"
#include "AV_Error.h"
#include "AV_MutableComposition.h"
#include "AV_SampleBuffer.h"
#include "AV_Time.h"
#include "AV_TimeRange.h"
#include "AV_VideoComposition.h"

namespace av {

// The values match the platform's reader statuses (and the export log's numbers).
enum class AssetReaderStatus_t { unknown = 0, reading = 1, completed = 2, failed = 3, cancelled = 4 };

// The pixel format key's value for 32-bit BGRA ('BGRA').
inline constexpr uint32_t gcPixelFormat32BGRA = 0x42475241;
// The pixel format key's value for planar 4:2:0 YCbCr of video range ('y420'): the frames
// the encoder takes, so a frame read in this form is not converted on its way to the writer.
inline constexpr uint32_t gcPixelFormat420YpCbCr8Planar = 0x79343230;

class AssetReader_t;

class AssetReaderOutput_t {
 public:
  virtual ~AssetReaderOutput_t();
  AssetReaderOutput_t(const AssetReaderOutput_t&) = delete;
  AssetReaderOutput_t& operator=(const AssetReaderOutput_t&) = delete;

  virtual MediaType_t mediaType() const = 0;
  // The next sample in time order. nullptr after the last one, while the reader is not
  // reading, and when reading failed (the reader then holds the error and has failed).
  SampleBufferPtr_t copyNextSampleBuffer();

 protected:
  AssetReaderOutput_t() = default;

 private:
  friend class AssetReader_t;
  // Prepares reading the range of the composition; MediaError_t when it cannot.
  virtual void Start(const MutableComposition_t& composition, TimeRange_t range) = 0;
  // The next sample, nullptr at the end; MediaError_t when the source breaks.
  virtual SampleBufferPtr_t ReadNext() = 0;
  // Wakes a read that waits; from any thread.
  virtual void Cancel() {}
  // Ends reading and frees what Start made; on the reading thread or after it.
  virtual void Stop() {}

  AssetReader_t* mReader = nullptr;
  bool mEnded = false;
};

// The composition's pictures through a video composition.
class AssetReaderVideoCompositionOutput_t : public AssetReaderOutput_t {
 public:
  // Over the composition's video tracks with these identifiers, in the pixel format given
  // (32-bit BGRA in the sample's image, or planar 4:2:0 in its `yuv` frame: MediaError_t
  // invalidComposition for another).
  explicit AssetReaderVideoCompositionOutput_t(std::vector<int32_t> videoTrackIDs,
                                               uint32_t pixelFormat = gcPixelFormat32BGRA);
  ~AssetReaderVideoCompositionOutput_t() override;

  MediaType_t mediaType() const override { return MediaType_t::video; }
  const std::vector<int32_t>& videoTrackIDs() const { return mTrackIDs; }
  uint32_t pixelFormat() const { return mPixelFormat; }
  // Frames of the composition's render size, one every frame duration.
  void setVideoComposition(const VideoComposition_t& videoComposition);
  const VideoComposition_t* videoComposition() const;

 private:
  void Start(const MutableComposition_t& composition, TimeRange_t range) override;
  SampleBufferPtr_t ReadNext() override;
  void Cancel() override;
  void Stop() override;

  struct Impl_t;
  std::vector<int32_t> mTrackIDs;
  uint32_t mPixelFormat;
  std::unique_ptr<Impl_t> mImpl;
};

// The composition's sound through an audio mix.
class AssetReaderAudioMixOutput_t : public AssetReaderOutput_t {
 public:
  // Over the composition's audio tracks with these identifiers (other sound tracks are left
  // out), as interleaved float samples at the rate and channel count given.
  explicit AssetReaderAudioMixOutput_t(std::vector<int32_t> audioTrackIDs, int sampleRate = 44100, int channels = 2);
  ~AssetReaderAudioMixOutput_t() override;

  MediaType_t mediaType() const override { return MediaType_t::audio; }
  const std::vector<int32_t>& audioTrackIDs() const { return mTrackIDs; }
  int sampleRate() const { return mRate; }
  int channelCount() const { return mChannels; }
  void setAudioMix(const AudioMix_t& audioMix);
  // nullptr when none was set (every track at volume 1).
  const AudioMix_t* audioMix() const;

 private:
  void Start(const MutableComposition_t& composition, TimeRange_t range) override;
  SampleBufferPtr_t ReadNext() override;
  void Stop() override;

  struct Impl_t;
  std::vector<int32_t> mTrackIDs;
  int mRate;
  int mChannels;
  std::unique_ptr<Impl_t> mImpl;
};

class AssetReader_t {
 public:
  // A reader of a copy of the composition.
  explicit AssetReader_t(const MutableComposition_t& asset);
  ~AssetReader_t();
  AssetReader_t(const AssetReader_t&) = delete;
  AssetReader_t& operator=(const AssetReader_t&) = delete;

  const MutableComposition_t& asset() const { return mAsset; }
  // The range read; the whole composition unless set (before reading starts).
  TimeRange_t timeRange() const;
  void setTimeRange(TimeRange_t range);

  // Outputs are added before reading starts, each to one reader.
  bool canAddOutput(const AssetReaderOutput_t& output) const;
  void addOutput(std::shared_ptr<AssetReaderOutput_t> output);
  const std::vector<std::shared_ptr<AssetReaderOutput_t>>& outputs() const { return mOutputs; }

  // Starts every output; false, with the reader failed and its error set, when one cannot
  // start (a missing source, an empty composition, a second start).
  bool startReading();
  // Stops reading: outputs give no more samples. From any thread; nothing after the end.
  void cancelReading();

  AssetReaderStatus_t status() const;
  std::optional<Error_t> error() const;

 private:
  friend class AssetReaderOutput_t;
  void Fail(Error_t error);
  void OutputEnded();

  MutableComposition_t mAsset;
  TimeRange_t mTimeRange = gcTimeRangeInvalid;
  std::vector<std::shared_ptr<AssetReaderOutput_t>> mOutputs;
  mutable std::mutex mLock;
  AssetReaderStatus_t mStatus = AssetReaderStatus_t::unknown;
  std::optional<Error_t> mError;
};

}  // namespace av
