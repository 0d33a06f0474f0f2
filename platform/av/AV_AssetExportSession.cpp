/*
 * Runs one sound export on a thread of its own. Impl_t::Run measures how far the first audio
 * track's data reaches, places the wanted range at time 0 of a composition, and moves samples from
 * a reader over that composition into a writer. The writer's input asks for samples through a job
 * queue that Run drains, so a full input leaves the thread waiting instead of spinning. Callers
 * and the thread share one Impl_t: its lock covers the status, the error and the queue, while
 * progress and the cancel flag are atomics. Once an export has started, its outcome is set through
 * End, which keeps the first one it is given.
 */
#include "AV_AssetExportSession.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>

#include "AV_AssetReader.h"
#include "AV_AssetWriter.h"
#include "AV_FFmpegInput.h"
#include "AV_MediaError.h"
#include "AV_MutableComposition.h"

namespace av {

namespace av_asset_export_session {

// The same text goes into both the outer error and its cause, for failures found by the session
// itself that have no deeper error to pass on.
Error_t SessionError(const std::wstring& what) {
  Error_t cause;
  cause.domain = gcMediaErrorDomain;
  cause.code = 1;
  cause.localizedDescription = what;
  return UnknownError(what, std::move(cause));
}

// How far the stated end of the sound may lie past the end of its data before the export
// stops at the data's end (sound tracks end within a frame or two of their stated length).
constexpr double kDataSlackSeconds = 0.1;

// The end, in seconds of the asset's timeline, of the last packet of the stream: where its
// sound data really ends. A damaged header can state a length of hours for a file of a few
// frames; the export would then write hours of silence. Found by reading the packets
// without decoding them. Nothing when the stream has no packet.
std::optional<double> DataEndSeconds(const std::string& path, int streamIndex) {
  // Opens the file a second time, apart from the asset's own probe. A MediaError_t thrown here is
  // caught in Run and becomes a failed export.
  const std::unique_ptr<ffmpeg::Input_t> input = ffmpeg::Input_t::OpenFile(path);
  AVFormatContext* format = input->Format();
  // The test for a negative index comes first because the cast would turn -1, the default of an
  // unset track, into a huge unsigned number.
  if (streamIndex < 0 || static_cast<unsigned>(streamIndex) >= format->nb_streams) return std::nullopt;
  const AVRational base = format->streams[streamIndex]->time_base;
  if (base.num <= 0 || base.den <= 0) return std::nullopt;
  std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
  if (packet == nullptr) throw std::bad_alloc();
  std::optional<double> end;
  while (av_read_frame(format, packet.get()) >= 0) {
    if (packet->stream_index == streamIndex) {
      // The decoding time stands in when a packet has no presentation time; a packet with neither
      // is left out of the measure.
      const int64_t at = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
      if (at != AV_NOPTS_VALUE) {
        // The cast to double comes before the multiplication, so large timestamps cannot overflow.
        // With a time base of 1/44100, a packet at 88200 lasting 1024 ends at 89224 / 44100, about
        // 2.02 s.
        const double seconds = (static_cast<double>(at) + static_cast<double>(std::max<int64_t>(0, packet->duration))) *
                               base.num / base.den;
        // Takes the latest end and not the last one read, so the result does not depend on the
        // packets' order.
        end = end ? std::max(*end, seconds) : seconds;
      }
    }
    // Each packet read holds a reference to its data, which must be released before the next read
    // reuses the packet, also for packets of other streams.
    av_packet_unref(packet.get());
  }
  return end;
}

// The mix's ramps of the source track, moved onto the composition track that starts the
// range at time 0.
std::shared_ptr<AudioMixInputParameters_t> MovedParameters(const AudioMixInputParameters_t& source, int32_t trackID,
                                                           Time_t rangeStart) {
  auto moved = std::make_shared<AudioMixInputParameters_t>(trackID);
  for (const VolumeRamp_t& ramp : source.volumeRamps()) {
    // With a range starting at 10 s, a ramp at 12 s moves to 2 s. A ramp that began before the
    // range gets a negative start and is passed on like that, not cut.
    const Time_t start = Subtract(ramp.timeRange.start, rangeStart);
    // A ramp without length is a plain volume change at one moment, so only its start volume is
    // carried over.
    if (Compare(ramp.timeRange.duration, gcTimeZero) == 0) {
      moved->setVolume(ramp.startVolume, start);
    } else {
      moved->setVolumeRampFromStartVolume(ramp.startVolume, ramp.endVolume,
                                          TimeRange_t::Make(start, ramp.timeRange.duration));
    }
  }
  return moved;
}

}  // namespace av_asset_export_session

namespace aaes = av_asset_export_session;

// State shared by the session object and its thread. The fields from asset to metadata are read by
// Run without the lock, so they must be set before exportAsynchronously and left alone afterwards.
struct AssetExportSession_t::Impl_t {
  std::shared_ptr<const Asset_t> asset;
  std::string outputPath;
  std::string fileType = gcFileTypeAppleM4A;
  std::optional<TimeRange_t> timeRange;
  AudioMix_t audioMix;
  std::vector<MetadataItem_t> metadata;

  mutable std::mutex lock;
  // Notified by End, Post and cancelExport; Run's closing loop is the one that waits on it.
  std::condition_variable changed;
  AssetExportSessionStatus_t status = AssetExportSessionStatus_t::unknown;
  std::optional<Error_t> error;
  std::atomic<float> progress{0.0f};
  std::atomic<bool> cancelled{false};
  // Work the writer's input hands back when it is ready for more; run on the session's
  // thread.
  std::deque<std::function<void()>> work;
  // Set once and never cleared. It closes the outcome to later changes and tells Run's loop to
  // stop.
  bool ended = false;
  std::thread thread;

  // Takes the lock itself, so it must not be called with the lock held. Status and error change
  // together, and a late second call, such as a finish reported after a cancel, does nothing.
  void End(AssetExportSessionStatus_t outcome, std::optional<Error_t> failure) {
    std::lock_guard<std::mutex> guard(lock);
    if (ended) return;
    ended = true;
    status = outcome;
    error = std::move(failure);
    changed.notify_all();
  }

  // Only queues the job and wakes the thread, so the caller never runs reading or writing work
  // itself.
  void Post(std::function<void()> job) {
    std::lock_guard<std::mutex> guard(lock);
    work.push_back(std::move(job));
    changed.notify_all();
  }

  // Works in a fixed order: settle the range, build the composition and mix, start reader and
  // writer, then serve jobs until End has been called. Returns before the loop happen only after
  // End was given a failure.
  void Run() {
    const std::vector<const AssetTrack_t*> sound = asset->tracksWithMediaType(MediaType_t::audio);
    if (sound.empty()) return End(AssetExportSessionStatus_t::failed, aaes::SessionError(L"The file holds no sound."));
    const AssetTrack_t& source = *sound.front();
    TimeRange_t range = source.timeRange;
    // A track that states no length falls back to the asset's whole duration from 0. A range set
    // by the caller replaces either one below.
    if (Compare(range.duration, gcTimeZero) == 0) range = TimeRange_t::Make(gcTimeZero, asset->duration());
    if (timeRange) range = *timeRange;
    // The range ends where the sound's data ends, when that is well before its stated end.
    std::optional<double> dataEnd;
    try {
      dataEnd = aaes::DataEndSeconds(asset->path(), source.streamIndex);
    } catch (const MediaError_t& failure) {
      return End(AssetExportSessionStatus_t::failed, UnknownError(L"The sound could not be read.", MediaErrorCause(failure)));
    }
    const double rangeStart = GetSeconds(range.start);
    // Nothing can be exported when the stream has no timed packet or when the range starts at or
    // after the end of the data.
    if (!dataEnd || *dataEnd <= rangeStart) {
      return End(AssetExportSessionStatus_t::failed, aaes::SessionError(L"The sound could not be read."));
    }
    // For a range from 1 s to 3600 s over data ending at 2.5 s, the duration becomes 1.5 s. A
    // range ending at 2.55 s is within the slack and stays as it is.
    if (GetSeconds(GetEnd(range)) > *dataEnd + aaes::kDataSlackSeconds) {
      range.duration = Time_t::MakeWithSeconds(*dataEnd - rangeStart, 1000000);
    }

    MutableComposition_t composition;
    MutableCompositionTrack_t* track = composition.addMutableTrackWithMediaType(MediaType_t::audio);
    try {
      // Inserting at 0 shifts the timeline by the range's start; the moved ramps, the session's
      // start time and the progress below all count from there.
      track->insertTimeRange(range, *asset, source, gcTimeZero);
    } catch (const MediaError_t& failure) {
      return End(AssetExportSessionStatus_t::failed, UnknownError(L"The sound could not be read.", MediaErrorCause(failure)));
    }
    AudioMix_t mix;
    // The mix is looked up by the asset's track ID but handed on under the composition track's ID,
    // which is the one the reader's output is built with.
    if (const AudioMixInputParameters_t* parameters = audioMix.parametersForTrackID(source.trackID)) {
      mix.inputParameters.push_back(aaes::MovedParameters(*parameters, track->trackID(), range.start));
    }

    // The sound keeps its rate and, up to stereo, its channels, as the platform's M4A
    // preset does; AAC at 64 kb/s a channel.
    AudioOutputSettings_t settings;
    // An unknown count of 0 becomes mono and 6 channels become stereo, which also sets the bit
    // rate: 64000 or 128000 in all.
    settings.numberOfChannels = std::clamp(source.channelCount, 1, 2);
    settings.channelLayoutTag = settings.numberOfChannels == 1 ? gcAudioChannelLayoutTagMono : gcAudioChannelLayoutTagStereo;
    // Rates outside 8000 to 96000, including 0 for unknown, are replaced by 44100.
    settings.sampleRate = source.sampleRate >= 8000 && source.sampleRate <= 96000 ? source.sampleRate : 44100;
    settings.encoderBitRate = 64000 * settings.numberOfChannels;
    AssetReader_t reader(composition);
    auto output = std::make_shared<AssetReaderAudioMixOutput_t>(
        std::vector<int32_t>{track->trackID()}, static_cast<int>(settings.sampleRate), settings.numberOfChannels);
    output->setAudioMix(mix);
    reader.addOutput(output);
    Error_t made;
    std::unique_ptr<AssetWriter_t> writer = AssetWriter_t::Make(outputPath, fileType, &made);
    if (writer == nullptr) return End(AssetExportSessionStatus_t::failed, made);
    std::shared_ptr<AssetWriterInput_t> input = AssetWriterInput_t::MakeAudio(settings);
    writer->addInput(input);
    writer->setMetadata(metadata);
    if (!reader.startReading()) return End(AssetExportSessionStatus_t::failed, reader.error());
    // The reader is already running at this point, so it has to be cancelled before giving up.
    if (!writer->startWriting()) {
      reader.cancelReading();
      return End(AssetExportSessionStatus_t::failed, writer->error());
    }
    writer->startSessionAtSourceTime(gcTimeZero);
    const double total = GetSeconds(range.duration);

    // The first function is the queue that jobs are handed to, the second the block that moves
    // samples. The block holds Run's locals by reference, so it may run only while Run has not
    // returned.
    input->requestMediaDataWhenReadyOnQueue([this](std::function<void()> job) { Post(std::move(job)); }, [&] {
      if (!input->isReadyForMoreMediaData()) return;
      for (;;) {
        // The flag is looked at before each sample, so a cancel takes effect within one sample
        // even while the input keeps accepting more.
        if (cancelled.load() && reader.status() == AssetReaderStatus_t::reading) reader.cancelReading();
        if (reader.status() != AssetReaderStatus_t::reading) break;
        SampleBufferPtr_t sample = output->copyNextSampleBuffer();
        if (sample == nullptr) break;
        // A sample at 3 s of a 12 s range gives 0.25. The cap keeps a sample starting past the
        // range's end from going above 1.
        if (total > 0) progress.store(static_cast<float>(std::min(1.0, GetSeconds(sample->presentationTime) / total)));
        if (!input->appendSampleBuffer(sample)) {
          reader.cancelReading();
          writer->cancelWriting();
          std::optional<Error_t> failure = writer->error();
          return End(AssetExportSessionStatus_t::failed,
                     failure ? *failure : aaes::SessionError(L"The sound could not be written."));
        }
        // A full input ends this turn without finishing anything; the reader keeps its place and
        // the next call of the block goes on from there.
        if (!input->isReadyForMoreMediaData()) return;
      }
      if (writer->status() != AssetWriterStatus_t::cancelled) input->markAsFinished();
      // The reader's final status decides the outcome: only a completed read lets the writer
      // finish the file, the other two drop it.
      switch (reader.status()) {
        case AssetReaderStatus_t::completed:
          // The outcome is known only when the writer reports back, so Run stays in its loop until
          // then. The raw pointer holds because Run owns the writer and cancels it before
          // returning.
          writer->finishWriting([this, w = writer.get()] {
            if (w->status() == AssetWriterStatus_t::completed) {
              progress.store(1.0f);
              End(AssetExportSessionStatus_t::completed, std::nullopt);
            } else if (w->status() == AssetWriterStatus_t::cancelled) {
              End(AssetExportSessionStatus_t::cancelled, std::nullopt);
            } else {
              End(AssetExportSessionStatus_t::failed, w->error());
            }
          });
          break;
        case AssetReaderStatus_t::failed:
          writer->cancelWriting();
          End(AssetExportSessionStatus_t::failed, reader.error());
          break;
        case AssetReaderStatus_t::cancelled:
          writer->cancelWriting();
          End(AssetExportSessionStatus_t::cancelled, std::nullopt);
          break;
        default:
          break;
      }
    });

    // The session's thread runs the work handed back until the export has ended; a cancel
    // stops reading and writing here too, so that it never waits on a stalled input.
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> guard(lock);
        // The condition is checked under the lock, so a job or cancel that arrives just before the
        // wait is not missed.
        changed.wait(guard, [&] { return ended || !work.empty() || cancelled.load(); });
        if (ended) break;
        if (!work.empty()) {
          job = std::move(work.front());
          work.pop_front();
        }
      }
      // Runs after the lock is released, because a job can call End or Post, which take it. Queued
      // jobs go ahead of the cancel branch; the sample block sees the flag by itself.
      if (job) {
        job();
      } else if (cancelled.load()) {
        reader.cancelReading();
        writer->cancelWriting();
        End(AssetExportSessionStatus_t::cancelled, std::nullopt);
      }
    }
    // Stops the writer's threads (and a finish in progress) before the work goes.
    writer->cancelWriting();
    reader.cancelReading();
    // Jobs still queued may refer to Run's locals, so they are dropped before those go out of
    // scope.
    std::lock_guard<std::mutex> guard(lock);
    work.clear();
  }
};

AssetExportSession_t::AssetExportSession_t() : mImpl(std::make_shared<Impl_t>()) {}

std::unique_ptr<AssetExportSession_t> AssetExportSession_t::Make(std::shared_ptr<const Asset_t> asset,
                                                                 const std::string& presetName) {
  if (asset == nullptr || asset->path().empty() || presetName != gcAssetExportPresetAppleM4A) return nullptr;
  std::unique_ptr<AssetExportSession_t> session(new AssetExportSession_t());
  session->mImpl->asset = std::move(asset);
  return session;
}

// Joining also waits for the completion, which runs on the same thread. The join is needed after a
// finished export too, since destroying a joinable std::thread ends the program.
AssetExportSession_t::~AssetExportSession_t() {
  cancelExport();
  if (mImpl->thread.joinable()) mImpl->thread.join();
}

const Asset_t& AssetExportSession_t::asset() const { return *mImpl->asset; }
void AssetExportSession_t::setOutputURL(const std::string& utf8Path) { mImpl->outputPath = utf8Path; }
const std::string& AssetExportSession_t::outputURL() const { return mImpl->outputPath; }
void AssetExportSession_t::setOutputFileType(const std::string& fileType) { mImpl->fileType = fileType; }
const std::string& AssetExportSession_t::outputFileType() const { return mImpl->fileType; }
void AssetExportSession_t::setTimeRange(TimeRange_t range) { mImpl->timeRange = range; }
void AssetExportSession_t::setAudioMix(const AudioMix_t& mix) { mImpl->audioMix = mix; }
const std::vector<MetadataItem_t>& AssetExportSession_t::metadata() const { return mImpl->metadata; }
void AssetExportSession_t::setMetadata(std::vector<MetadataItem_t> items) { mImpl->metadata = std::move(items); }

// The step from unknown to exporting is made under the lock, so of several callers only one gets
// past it; the completion of a later call is normally dropped.
void AssetExportSession_t::exportAsynchronously(std::function<void()> completion) {
  Impl_t& impl = *mImpl;
  {
    std::lock_guard<std::mutex> guard(impl.lock);
    if (impl.status != AssetExportSessionStatus_t::unknown) {
      // Cancelled before it started: the completion still runs, once.
      if (impl.status == AssetExportSessionStatus_t::cancelled && !impl.thread.joinable() && completion) {
        // The thread exists only to run the completion away from the caller. Being joinable
        // afterwards, it also stops a further call from running another one.
        impl.thread = std::thread(std::move(completion));
      }
      return;
    }
    impl.status = AssetExportSessionStatus_t::exporting;
  }
  // Checked before a thread is made, so here the completion runs on the calling thread before this
  // call returns.
  if (impl.fileType != gcFileTypeAppleM4A || impl.outputPath.empty()) {
    impl.End(AssetExportSessionStatus_t::failed, aaes::SessionError(L"Only M4A files are written."));
    if (completion) completion();
    return;
  }
  // The thread holds its own reference to the shared state, so that state lasts as long as the
  // thread does.
  impl.thread = std::thread([self = mImpl, completion = std::move(completion)] {
    // An exception leaving a thread's function would end the program, so those caught here become
    // a failed status. End ignores them if an outcome was already set.
    try {
      self->Run();
    } catch (const std::bad_alloc&) {
      self->End(AssetExportSessionStatus_t::failed, OutOfMemoryError());
    } catch (const std::exception&) {
      self->End(AssetExportSessionStatus_t::failed, aaes::SessionError(L"The sound could not be written."));
    }
    // Runs after Run has returned, when its reader and writer are gone and the status is final.
    if (completion) completion();
  });
}

// Before a start there is no thread to report the outcome, so it is set here. During an export
// this only raises the flag and wakes the thread, and the status changes later; after the end the
// status stays as it was.
void AssetExportSession_t::cancelExport() {
  Impl_t& impl = *mImpl;
  std::lock_guard<std::mutex> guard(impl.lock);
  impl.cancelled.store(true);
  if (impl.status == AssetExportSessionStatus_t::unknown || impl.status == AssetExportSessionStatus_t::waiting) {
    impl.status = AssetExportSessionStatus_t::cancelled;
    impl.ended = true;
  }
  impl.changed.notify_all();
}

AssetExportSessionStatus_t AssetExportSession_t::status() const {
  std::lock_guard<std::mutex> guard(mImpl->lock);
  return mImpl->status;
}

std::optional<Error_t> AssetExportSession_t::error() const {
  std::lock_guard<std::mutex> guard(mImpl->lock);
  return mImpl->error;
}

float AssetExportSession_t::progress() const { return mImpl->progress.load(); }

}  // namespace av
