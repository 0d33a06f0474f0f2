// Writing a movie file from samples: H.264 video (x264 through libavcodec) from BGRA frames
// or 4:2:0 frames (taken by reference, unconverted) and AAC sound (FFmpeg's encoder) from
// float samples, in a QuickTime, MPEG-4 or M4A file.
//
// Each input takes samples in time order while it is ready for more; a caller asks an input
// to run a function on its own serial queue whenever it becomes ready. Behind the inputs
// the work runs on the writer's threads: frames are converted to 4:2:0 on worker threads
// and encoded by x264's frame threads; sound is encoded on a thread of its own; the muxer
// interleaves both. Every queue is bounded, and an input is not ready while it runs more
// than a second ahead of another unfinished input, so the memory does not grow with the
// movie's length.
//
// The movie is written under a temporary name beside the path and takes the path (replacing
// a file there) only when writing has finished well; a cancel or a failure removes it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AV_Asset.h"
#include "AV_Error.h"
#include "AV_SampleBuffer.h"
#include "AV_Time.h"

namespace av {

// The values match the platform's writer statuses (and the export log's numbers).
enum class AssetWriterStatus_t { unknown = 0, writing = 1, completed = 2, failed = 3, cancelled = 4 };

// File types, by their type identifiers.
inline constexpr char gcFileTypeQuickTimeMovie[] = "com.apple.quicktime-movie";
inline constexpr char gcFileTypeMPEG4[] = "public.mpeg-4";
inline constexpr char gcFileTypeAppleM4A[] = "com.apple.m4a-audio";

inline constexpr char gcVideoCodecH264[] = "avc1";
inline constexpr uint32_t gcAudioFormatMPEG4AAC = 0x61616320;      // 'aac '
inline constexpr uint32_t gcAudioChannelLayoutTagMono = 0x640001;
inline constexpr uint32_t gcAudioChannelLayoutTagStereo = 0x650002;

// The one pair of x264 settings every H.264 movie is written with when its settings name no
// bit rate: the preset and the constant rate factor (the encoder chooses the bit rate).
inline constexpr char gcH264Preset[] = "medium";
inline constexpr int gcH264Crf = 20;

struct VideoOutputSettings_t {
  std::string codec = gcVideoCodecH264;
  // The frame size; the encoder takes each rounded to an even number of pixels (4:2:0).
  double width = 0;
  double height = 0;
  // Bits per second; none: the preset and rate factor above.
  std::optional<double> averageBitRate;
};

struct AudioOutputSettings_t {
  uint32_t formatID = gcAudioFormatMPEG4AAC;
  int numberOfChannels = 2;
  double sampleRate = 44100;
  uint32_t channelLayoutTag = gcAudioChannelLayoutTagStereo;
  int64_t encoderBitRate = 192000;
};

// Runs a function on the caller's serial queue, later.
using Executor_t = std::function<void(std::function<void()>)>;

class AssetWriter_t;
struct AssetWriterImpl_t;

class AssetWriterInput_t : public std::enable_shared_from_this<AssetWriterInput_t> {
 public:
  // MediaError_t invalidComposition for a codec or format other than H.264 and AAC, or
  // sizes, rates or channel counts out of range.
  static std::shared_ptr<AssetWriterInput_t> MakeVideo(const VideoOutputSettings_t& settings);
  static std::shared_ptr<AssetWriterInput_t> MakeAudio(const AudioOutputSettings_t& settings);
  ~AssetWriterInput_t();
  AssetWriterInput_t(const AssetWriterInput_t&) = delete;
  AssetWriterInput_t& operator=(const AssetWriterInput_t&) = delete;

  MediaType_t mediaType() const { return mMediaType; }
  const std::optional<VideoOutputSettings_t>& videoSettings() const { return mVideo; }
  const std::optional<AudioOutputSettings_t>& audioSettings() const { return mAudio; }
  // Kept for the caller's description; samples are never dropped either way.
  bool expectsMediaDataInRealTime() const { return mRealTime; }
  void setExpectsMediaDataInRealTime(bool value) { mRealTime = value; }

  // True while the writer is writing, the input is not finished and it has room; also once
  // the writer has failed, so that the caller's next append learns of it.
  bool isReadyForMoreMediaData() const;
  // Runs `block` through the executor whenever the input is ready, one run at a time,
  // until the input is finished or the writer stops.
  void requestMediaDataWhenReadyOnQueue(Executor_t queue, std::function<void()> block);
  // Takes the sample (a frame, or sound, of the input's type); false when the writer has
  // failed or stopped (its error says why) or the sample does not belong to the input.
  bool appendSampleBuffer(const SampleBufferPtr_t& sample);
  // No more samples come.
  void markAsFinished();

 private:
  friend class AssetWriter_t;
  AssetWriterInput_t() = default;

  MediaType_t mMediaType = MediaType_t::video;
  std::optional<VideoOutputSettings_t> mVideo;
  std::optional<AudioOutputSettings_t> mAudio;
  bool mRealTime = false;
  // Set when the input is added; an input outliving its writer is stopped.
  std::weak_ptr<AssetWriterImpl_t> mWriter;
  int mIndex = -1;
};

class AssetWriter_t {
 public:
  // A writer of a file of the type at the UTF-8 path. nullptr with the error for an
  // unknown type or an empty path.
  static std::unique_ptr<AssetWriter_t> Make(const std::string& utf8Path, const std::string& fileType,
                                             Error_t* error = nullptr);
  // Cancels writing that has not ended.
  ~AssetWriter_t();
  AssetWriter_t(const AssetWriter_t&) = delete;
  AssetWriter_t& operator=(const AssetWriter_t&) = delete;

  const std::string& outputPath() const;
  const std::string& outputFileType() const;
  // "vide" and "soun" (only "soun" for M4A).
  std::vector<std::string> availableMediaTypes() const;
  // The movie's index before its data; set before writing starts.
  bool shouldOptimizeForNetworkUse() const;
  void setShouldOptimizeForNetworkUse(bool value);
  // Common metadata items (title, publisher, software, ...); set before writing starts.
  const std::vector<MetadataItem_t>& metadata() const;
  void setMetadata(std::vector<MetadataItem_t> items);
  // Not set here: the muxer chooses the time scale, and movies are not fragmented.
  int32_t movieTimeScale() const { return 0; }
  Time_t movieFragmentInterval() const { return gcTimeInvalid; }

  bool canAddInput(const AssetWriterInput_t& input) const;
  void addInput(std::shared_ptr<AssetWriterInput_t> input);
  const std::vector<std::shared_ptr<AssetWriterInput_t>>& inputs() const;

  // Opens the temporary file and the encoders; false with the writer failed and its error
  // set when that fails (a missing folder, no room, no encoder).
  bool startWriting();
  // Sample times are counted from this time. Sound is taken as one run without gaps from
  // the session's start, as the export's audio mix output gives it.
  void startSessionAtSourceTime(Time_t time);
  // Marks every input finished, then finishes the movie on a thread of the writer's and
  // gives it its name; `completion` runs on that thread when done (status completed, or
  // failed or cancelled).
  void finishWriting(std::function<void()> completion);
  // Stops writing and removes the temporary file. From any thread; waits for the writer's
  // threads (and for a finish in progress).
  void cancelWriting();

  AssetWriterStatus_t status() const;
  std::optional<Error_t> error() const;

  // The frames of a video input that may be in the writer at once (appended, not yet
  // handed to the encoder).
  static int VideoQueueLength();

 private:
  AssetWriter_t();

  std::shared_ptr<AssetWriterImpl_t> mImpl;
};

}  // namespace av
