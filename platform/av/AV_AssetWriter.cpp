/*
 * Writes appended pictures and sound to a movie file as H.264 and AAC. Each video input has
 * converter threads that turn frames into 4:2:0 and one thread that encodes them in append order;
 * each sound input has one encoding thread, and all packets go to one muxer. The writer's lock
 * guards the status and the inputs' queues, and a pump runs the callers' request blocks whenever
 * an input has room. The file grows under a temporary name beside the target and is renamed only
 * when finishing succeeds; otherwise it is removed. Inputs are added before writing starts, and
 * samples are accepted only while the writer is writing.
 */
#include "AV_AssetWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libavutil/rational.h>
#include <libswscale/swscale.h>
}

#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "AV_AacEncoder.h"
#include "AV_ExceptionCause.h"
#include "AV_FFmpegInput.h"
#include "AV_MediaError.h"
#include "AV_MovieMuxer.h"
#include "AV_RgbToYuv.h"
#include "BASE_Utf.h"
#include "CG_Image.h"

namespace av {

namespace av_asset_writer {

// How far (in seconds of movie time) one input may run ahead of another unfinished one.
constexpr double kInterleaveSeconds = 1.0;
// Runs of sound that may wait for the sound encoder.
constexpr std::size_t kAudioQueueLength = 8;
// The frame rate of a video input that never got a frame.
constexpr AVRational kDefaultFrameRate{30, 1};

[[noreturn]] void Refuse(const std::string& what) {
  BASE_THROW(MediaError_t, MediaError_t::Kind_t::invalidComposition, base::string::FromUtf8(what));
}

unsigned UsableCores() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  // The affinity mask counts the cores this process may run on, which can be fewer than the
  // machine has.
  if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&allowed));
  }
  // The standard library may answer 0 when it does not know; the count is then taken as 1.
  return std::max(1u, std::thread::hardware_concurrency());
}

// Threads converting frames to 4:2:0: about 1 ms a 1080p frame each, so two keep ahead of
// x264 on eight cores; one on a small machine.
int ConverterCount() { return static_cast<int>(std::clamp(UsableCores() / 4, 1u, 4u)); }

// A size the encoder takes: rounded to an even number of pixels, at least 2.
int EvenSize(double size) { return std::max(2, 2 * static_cast<int>(std::lround(size / 2))); }

// The frame rate that a frame duration stands for: the broadcast rates exactly (a duration
// of 1/29.97 s at a nanosecond time scale is 30000/1001), others as close as a fraction of
// six digits gets.
AVRational RateOf(Time_t duration) {
  const double seconds = GetSeconds(duration);
  // Written as a negation so that a duration that is not a number also takes the default.
  if (!(seconds > 0) || !std::isfinite(seconds)) return kDefaultFrameRate;
  const double fps = 1.0 / seconds;
  static constexpr AVRational kKnown[] = {{24000, 1001}, {24, 1}, {25, 1}, {30000, 1001}, {30, 1},
                                          {48, 1},       {50, 1}, {60000, 1001}, {60, 1}, {120, 1}};
  for (const AVRational& known : kKnown) {
    // The tolerance is relative: 33366667 ns lies within about one part in a hundred million of
    // 30000/1001, while 30 is a thousandth away, a hundred times the tolerance. So neighbouring
    // broadcast rates are not mixed up.
    if (std::fabs(av_q2d(known) - fps) < 1e-5 * fps) return known;
  }
  const AVRational rate = av_d2q(fps, 1000000);
  return rate.num > 0 && rate.den > 0 ? rate : kDefaultFrameRate;
}

// The empty text marks a file type that cannot be written; Make refuses such a writer, so
// startWriting finds a format here.
std::string MuxerFormatFor(const std::string& fileType) {
  if (fileType == gcFileTypeQuickTimeMovie) return "mov";
  if (fileType == gcFileTypeMPEG4) return "mp4";
  if (fileType == gcFileTypeAppleM4A) return "ipod";
  return std::string();
}

// The muxer's metadata key of a common or iTunes key; "artwork" for the cover picture, and
// the empty text for an item of another key space, which is not written.
std::string MetadataKeyFor(const std::string& keySpace, const std::string& key) {
  if (keySpace == gcMetadataKeySpaceiTunes) {
    if (key == gcMetadataiTunesKeySongName) return "title";
    if (key == gcMetadataiTunesKeyArtist) return "artist";
    if (key == gcMetadataiTunesKeyAlbum) return "album";
    if (key == gcMetadataiTunesKeyCoverArt) return gcMetadataCommonKeyArtwork;
    return std::string();
  }
  if (keySpace != gcMetadataKeySpaceCommon) return std::string();
  if (key == gcMetadataCommonKeyCreationDate) return "creation_time";
  if (key == gcMetadataCommonKeyAlbumName) return "album";
  // Other common keys, the artwork key among them, go through under their own names.
  return key;
}

// H.264 through libx264 with its frame threads.
class H264Encoder_t {
 public:
  // Opens the encoder at once, with its settings fixed from here on. The frame rate must therefore
  // be known first, which is why EncodeVideo makes this object only at its first frame.
  H264Encoder_t(int width, int height, AVRational rate, const VideoOutputSettings_t& settings, bool globalHeader) {
    const AVCodec* encoder = avcodec_find_encoder_by_name("libx264");
    if (encoder == nullptr) ffmpeg::ThrowCode(AVERROR_ENCODER_NOT_FOUND, L"No H.264 encoder is available.");
    mCodec = avcodec_alloc_context3(encoder);
    mPacket = av_packet_alloc();
    if (mCodec == nullptr || mPacket == nullptr) ffmpeg::ThrowCode(AVERROR(ENOMEM), L"The video encoder could not be made.");
    mCodec->width = width;
    mCodec->height = height;
    mCodec->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one frame, so a frame's timestamp is simply its index: at 30000/1001, index 30
    // stands for 1.001 s.
    mCodec->time_base = av_inv_q(rate);
    mCodec->framerate = rate;
    mCodec->sample_aspect_ratio = AVRational{1, 1};
    mCodec->thread_count = 0;  // x264 picks its frame threads from the cores
    // Puts the parameter sets in the codec's extra data instead of before key frames, as MP4 and
    // QuickTime files need them in the header.
    if (globalHeader) mCodec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "preset", gcH264Preset, 0);
    // A positive bit rate is aimed at; without one the encoder works at constant quality and the
    // size follows from the pictures.
    if (settings.averageBitRate && *settings.averageBitRate > 0) {
      mCodec->bit_rate = static_cast<int64_t>(*settings.averageBitRate);
    } else {
      av_dict_set(&options, "crf", std::to_string(gcH264Crf).c_str(), 0);
    }
    const int opened = avcodec_open2(mCodec, encoder, &options);
    av_dict_free(&options);
    if (opened < 0) ffmpeg::ThrowCode(opened, L"The video encoder could not be opened.");
  }
  ~H264Encoder_t() {
    av_packet_free(&mPacket);
    avcodec_free_context(&mCodec);
  }
  H264Encoder_t(const H264Encoder_t&) = delete;
  H264Encoder_t& operator=(const H264Encoder_t&) = delete;

  const AVCodecContext* Codec() const { return mCodec; }

  // Sends one frame, or nullptr to flush, and passes on every packet that is ready. The encoder
  // looks ahead, so early frames may give no packet and the flush many.
  void Send(const AVFrame* frame, const ffmpeg::AacEncoder_t::Sink_t& sink) {
    const int sent = avcodec_send_frame(mCodec, frame);
    // Flushing an encoder that is flushed already reports the end of the stream, which is no error
    // here.
    if (sent < 0 && !(frame == nullptr && sent == AVERROR_EOF)) ffmpeg::ThrowCode(sent, L"The video could not be encoded.");
    for (;;) {
      const int got = avcodec_receive_packet(mCodec, mPacket);
      // Either the encoder wants another frame before it gives more, or it has been drained after
      // a flush.
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
      if (got < 0) ffmpeg::ThrowCode(got, L"The video could not be encoded.");
      sink(mPacket);
      av_packet_unref(mPacket);
    }
  }

 private:
  AVCodecContext* mCodec = nullptr;
  AVPacket* mPacket = nullptr;
};

// A frame waiting for conversion, and one converted.
struct PendingFrame_t {
  // Counts the appended samples from 0 without gaps. The encoder waits for these numbers in turn,
  // whereas index is a place in time and may skip.
  int64_t sequence = 0;
  int64_t index = 0;  // in frames of the rate, from the session's start
  SampleBufferPtr_t sample;
};

// A picture ready for the encoder, either made by a converter or borrowed from the sample that was
// appended.
struct ConvertedFrame_t {
  // Owned here: EncodeVideo frees it after sending, and the writer's destructor frees those that
  // were never sent.
  AVFrame* frame = nullptr;
  // A sample read in 4:2:0, whose own frame the encoder takes: kept until the encoder has
  // taken it, so the reader does not reuse its memory before.
  SampleBufferPtr_t keep;
};

// All that the writer knows of one input. The threads and the callers share it under the writer's
// lock.
struct InputState_t {
  std::shared_ptr<AssetWriterInput_t> input;
  MediaType_t type = MediaType_t::video;
  int stream = -1;
  // Appended samples not yet taken by a converter (video) or the sound encoder.
  std::deque<PendingFrame_t> pending;
  // Keyed by sequence, because several converters work at once and may finish out of order.
  std::map<int64_t, ConvertedFrame_t> converted;
  int64_t appended = 0;  // samples appended
  // The difference between appended and handed is what the writer still holds, including samples
  // that a thread is working on.
  int64_t handed = 0;    // samples the encoder has taken
  bool finished = false;
  // The furthest end of any sample appended so far; Ready compares it between inputs to keep them
  // close together.
  double appendedEnd = 0;  // seconds of movie time
  // Video: the frame rate (from the first frame's duration), the last frame's index, the
  // encoder's size.
  AVRational rate{0, 1};
  // Starts one below zero so that a first frame at index 0 is taken as it is.
  int64_t lastIndex = -1;
  int width = 0;
  int height = 0;
  std::unique_ptr<ffmpeg::AacEncoder_t> sound;
  // The caller's request.
  Executor_t executor;
  std::function<void()> block;
  // A run of the block is on its way or under way; no second one is started until it has ended.
  bool posted = false;
  // Keeps a failed writer from calling the block over and over, since Ready stays true after a
  // failure.
  bool toldOfFailure = false;
  // Each change wakes only the threads it concerns: `work` the converters (or the sound
  // encoder) waiting for appended samples, `ready` the video encoder waiting for its next
  // converted frame. (Held apart so the state stays movable.)
  std::unique_ptr<std::condition_variable> work = std::make_unique<std::condition_variable>();
  std::unique_ptr<std::condition_variable> ready = std::make_unique<std::condition_variable>();
};

}  // namespace av_asset_writer

using av_asset_writer::InputState_t;

// The state behind a writer, shared with its finishing thread, which may outlast the writer. The
// state lock must not be held when joining threads, because they need it to leave. Where closeLock
// and the state lock are both needed, closeLock comes first.
struct AssetWriterImpl_t : std::enable_shared_from_this<AssetWriterImpl_t> {
  std::string path;
  std::string fileType;
  std::string temporaryPath;
  bool optimizeForNetwork = false;
  std::vector<MetadataItem_t> metadata;
  // Runs parallel to the states below: an input's index is its place in both.
  std::vector<std::shared_ptr<AssetWriterInput_t>> inputs;

  mutable std::mutex lock;
  AssetWriterStatus_t status = AssetWriterStatus_t::unknown;
  std::optional<Error_t> error;
  bool stopping = false;  // the threads leave at once
  // Once set, nothing is unlinked any more, so closing a second time does no harm to the finished
  // movie.
  bool ended = false;     // the file was renamed or removed
  Time_t sessionStart = gcTimeZero;
  std::vector<InputState_t> states;
  std::unique_ptr<ffmpeg::MovieMuxer_t> muxer;

  // Guards the joining of the threads and the making of the finisher, so that two callers do not
  // join the same thread.
  std::mutex joinLock;
  std::vector<std::thread> threads;
  std::thread finisher;
  std::mutex closeLock;  // held while the file is finished or closed

  // Destroying a thread object that is still joinable would end the process, so leftovers are let
  // go first.
  ~AssetWriterImpl_t() {
    for (std::thread& thread : threads) {
      if (thread.joinable()) thread.detach();
    }
    if (finisher.joinable()) finisher.detach();
    for (InputState_t& state : states) {
      for (auto& entry : state.converted) av_frame_free(&entry.second.frame);
    }
  }

  // ---- readiness (with the lock held) ----

  // Wakes every waiting thread: the writer stops, fails or takes no more samples.
  void WakeAll() {
    for (InputState_t& state : states) {
      state.work->notify_all();
      state.ready->notify_all();
    }
  }

  bool Ready(std::size_t i) const {
    const InputState_t& state = states[i];
    if (state.finished) return false;
    // A failed writer counts as ready so that a waiting caller is run once more, tries to append
    // and learns of the failure.
    if (status == AssetWriterStatus_t::failed) return true;
    if (status != AssetWriterStatus_t::writing) return false;
    const int64_t inside = state.appended - state.handed;
    // On eight usable cores two converters run, and a video input may hold six frames. The limit
    // bounds memory, as each frame may keep a full picture alive.
    const int64_t room = state.type == MediaType_t::video ? AssetWriter_t::VideoQueueLength()
                                                          : static_cast<int64_t>(av_asset_writer::kAudioQueueLength);
    if (inside >= room) return false;
    for (std::size_t j = 0; j < states.size(); ++j) {
      // A finished input gets no more samples, so waiting for it to catch up would never end.
      if (j == i || states[j].finished) continue;
      // With video appended up to 5.0 s and sound up to 3.9 s, video must wait; once sound reaches
      // 4.0 s it may go on. This keeps the streams close enough to be interleaved in the file.
      if (state.appendedEnd > states[j].appendedEnd + av_asset_writer::kInterleaveSeconds) return false;
    }
    return true;
  }

  // Runs each waiting request whose input is ready, through its executor.
  void Pump() {
    // Collected under the lock but started after it is released: an executor may run the block on
    // the spot, and the block appends, which takes the same lock.
    std::vector<std::pair<Executor_t, std::function<void()>>> runs;
    {
      std::lock_guard<std::mutex> guard(lock);
      for (std::size_t i = 0; i < states.size(); ++i) {
        InputState_t& state = states[i];
        if (!state.block || state.posted || !Ready(i)) continue;
        if (status == AssetWriterStatus_t::failed) {
          // Once: the caller's append then fails and it ends its loop.
          if (state.toldOfFailure) continue;
          state.toldOfFailure = true;
        }
        state.posted = true;
        // A run waiting in the caller's queue must not keep the writer alive, so it holds the
        // writer weakly.
        std::weak_ptr<AssetWriterImpl_t> weak = weak_from_this();
        std::function<void()> block = state.block;
        runs.emplace_back(state.executor, [weak, i, block] {
          block();
          if (auto self = weak.lock()) {
            {
              std::lock_guard<std::mutex> guard(self->lock);
              // Pumps that came while the block ran passed over this input. Clearing the mark and
              // pumping again makes up for them, and calls the block again if there is still room.
              self->states[i].posted = false;
            }
            self->Pump();
          }
        });
      }
    }
    for (auto& [executor, run] : runs) executor(std::move(run));
  }

  // ---- failures and the end ----

  void Fail(Error_t failure) {
    {
      std::lock_guard<std::mutex> guard(lock);
      // Only the first failure is kept, and neither a cancelled nor a completed writer becomes a
      // failed one.
      if (status != AssetWriterStatus_t::writing) return;
      status = AssetWriterStatus_t::failed;
      error = std::move(failure);
      // Tells the threads to leave but does not join them, since this often runs on one of them
      // and a thread cannot join itself. Close does that later, on another thread.
      stopping = true;
      WakeAll();
    }
    // Readiness has changed with the failure, so waiting callers get their last run now.
    Pump();
  }

  void JoinThreads() {
    std::lock_guard<std::mutex> guard(joinLock);
    for (std::thread& thread : threads) {
      // A thread is no longer joinable after its first join, so later calls pass over it.
      if (thread.joinable()) thread.join();
    }
  }

  // Stops the threads, closes the file and removes it, unless it has its name already.
  // Never on a thread of the writer's own but the finisher.
  void Close() {
    {
      std::lock_guard<std::mutex> guard(lock);
      stopping = true;
      WakeAll();
    }
    // Must come before the muxer goes, because the encoders' sinks hold a bare pointer to it.
    JoinThreads();
    std::lock_guard<std::mutex> guard(closeLock);
    RemoveFile();
  }

  // With closeLock held.
  void RemoveFile() {
    // Closes the file before its temporary name is removed.
    muxer.reset();
    std::lock_guard<std::mutex> guard(lock);
    if (!ended && !temporaryPath.empty()) ::unlink(temporaryPath.c_str());
    ended = true;
  }

  // ---- the threads ----

  template <typename Work_t>
  void Guarded(Work_t work) {
    // An exception that left a thread's function would end the process. Here it becomes the
    // writer's error instead.
    try {
      work();
    } catch (const ffmpeg::Failure_t& failure) {
      Fail(failure.Error());
    } catch (const std::bad_alloc&) {
      Fail(OutOfMemoryError());
    } catch (const std::exception& failure) {
      Fail(UnknownError(L"The movie could not be written.", ExceptionCause(failure)));
    }
  }

  ffmpeg::AacEncoder_t::Sink_t SinkFor(int stream) {
    // The pointer stays good for as long as the encoding threads run, because the muxer is reset
    // only after they are joined.
    ffmpeg::MovieMuxer_t* target = muxer.get();
    return [target, stream](AVPacket* packet) { target->Write(stream, packet); };
  }

  // One of several equal workers on an input: takes the oldest pending sample, converts it with
  // the lock released, and files the result under its sequence.
  void Convert(std::size_t i) {
    // Declared outside the guarded work so that it is freed after a failure too. It is kept
    // between frames, and made anew only when the sizes or the format change.
    SwsContext* scaler = nullptr;
    Guarded([&] {
      for (;;) {
        av_asset_writer::PendingFrame_t job;
        int width = 0, height = 0;
        {
          std::unique_lock<std::mutex> guard(lock);
          InputState_t& state = states[i];
          state.work->wait(guard, [&] { return stopping || !state.pending.empty() || state.finished; });
          // An input marked as finished still has its queue worked off, while a stopping writer
          // drops what is left.
          if (stopping || state.pending.empty()) break;
          job = std::move(state.pending.front());
          state.pending.pop_front();
          width = state.width;
          height = state.height;
        }
        const cg::Image_t& image = job.sample->image;
        AVFrame* frame = ffmpeg::NewYuv420Frame(width, height);
        if (const AVFrame* yuv = job.sample->yuv.get(); yuv != nullptr) {
          // A 4:2:0 frame of another size than the encoder's (an odd render size rounded up).
          scaler = sws_getCachedContext(scaler, yuv->width, yuv->height, static_cast<AVPixelFormat>(yuv->format), width,
                                        height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
          if (scaler == nullptr) {
            // The frame is a bare pointer, so it must be freed before throwing.
            av_frame_free(&frame);
            ffmpeg::ThrowCode(AVERROR(EINVAL), L"The frame could not be converted.");
          }
          sws_scale(scaler, yuv->data, yuv->linesize, 0, yuv->height, frame->data, frame->linesize);
        } else if (image.Width() == width && image.Height() == height) {
          av::ffmpeg::ConvertRgb32ToYuv420(image.Data(), image.Stride(), width, height, frame->data, frame->linesize);
        } else if (!image.Empty()) {
          // A frame of another size than the encoder's (an odd render size rounded up) is
          // scaled as it is converted.
          scaler = sws_getCachedContext(scaler, image.Width(), image.Height(), AV_PIX_FMT_BGRA, width, height,
                                        AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
          if (scaler == nullptr) {
            av_frame_free(&frame);
            ffmpeg::ThrowCode(AVERROR(EINVAL), L"The frame could not be converted.");
          }
          const uint8_t* planes[1] = {image.Data()};
          const int strides[1] = {image.Stride()};
          sws_scale(scaler, planes, strides, 0, image.Height(), frame->data, frame->linesize);
        } else {
          // An empty frame is written black.
          std::fill_n(frame->data[0], static_cast<std::size_t>(frame->linesize[0]) * height, uint8_t{16});
          // In video range, luma 16 is black and chroma 128 has no colour. The colour planes have
          // half the lines, exactly, because the encoder's height is even.
          std::fill_n(frame->data[1], static_cast<std::size_t>(frame->linesize[1]) * (height / 2), uint8_t{128});
          std::fill_n(frame->data[2], static_cast<std::size_t>(frame->linesize[2]) * (height / 2), uint8_t{128});
        }
        frame->pts = job.index;
        job.sample.reset();  // the frame goes back to its reader now
        std::lock_guard<std::mutex> guard(lock);
        states[i].converted.emplace(job.sequence, av_asset_writer::ConvertedFrame_t{frame, nullptr});
        // One is enough, as each input has a single encoding thread waiting for it.
        states[i].ready->notify_one();
      }
    });
    sws_freeContext(scaler);
  }

  // Feeds the encoder strictly in append order: next is the only sequence it will take, even if
  // later frames are converted already.
  void EncodeVideo(std::size_t i) {
    std::unique_ptr<av_asset_writer::H264Encoder_t> encoder;
    const int stream = states[i].stream;
    auto sink = SinkFor(stream);
    // Opening is put off until the first frame, whose duration gives the rate. The muxer learns of
    // the codec here, before the stream's first packet is sent.
    auto open = [&](AVRational rate) {
      const InputState_t& state = states[i];
      encoder = std::make_unique<av_asset_writer::H264Encoder_t>(state.width, state.height, rate, *state.input->videoSettings(),
                                                                 true);
      muxer->SetStreamCodec(stream, encoder->Codec());
    };
    Guarded([&] {
      for (int64_t next = 0;;) {
        AVFrame* frame = nullptr;
        SampleBufferPtr_t keep;
        AVRational rate{0, 1};
        {
          std::unique_lock<std::mutex> guard(lock);
          InputState_t& state = states[i];
          state.ready->wait(guard, [&] {
            // The end is reached only when the input is finished and all its appended frames have
            // been encoded. A frame still with a converter keeps next below appended, so the wait
            // goes on.
            return stopping || state.converted.count(next) != 0 || (state.finished && next == state.appended);
          });
          if (stopping) return;
          auto found = state.converted.find(next);
          if (found != state.converted.end()) {
            frame = found->second.frame;
            keep = std::move(found->second.keep);
            state.converted.erase(found);
          }
          rate = state.rate;
        }
        if (frame == nullptr) {
          // An input that never got a frame still opens an encoder, so its stream has a codec when
          // the file is finished.
          if (encoder == nullptr) open(av_asset_writer::kDefaultFrameRate);
          encoder->Send(nullptr, sink);
          return;
        }
        try {
          if (encoder == nullptr) open(rate);
          encoder->Send(frame, sink);
        } catch (...) {
          av_frame_free(&frame);
          throw;
        }
        // The borrowed reference goes first, and only then the sample that owns the picture
        // memory.
        av_frame_free(&frame);
        keep.reset();  // its frame goes back to the reader now
        {
          std::lock_guard<std::mutex> guard(lock);
          // Counted only after the encoder took the frame, so a slow encoder holds the caller
          // back. The pump below then offers the freed place.
          ++states[i].handed;
          ++next;
        }
        Pump();
      }
    });
  }

  // The only thread that takes from this input, so the queue's own order is enough and no sequence
  // numbers are needed.
  void EncodeAudio(std::size_t i) {
    const auto sink = SinkFor(states[i].stream);
    Guarded([&] {
      for (;;) {
        SampleBufferPtr_t sample;
        {
          std::unique_lock<std::mutex> guard(lock);
          InputState_t& state = states[i];
          state.work->wait(guard, [&] { return stopping || !state.pending.empty() || state.finished; });
          // A stopping writer leaves without flushing, as its file will be removed.
          if (stopping) return;
          if (!state.pending.empty()) {
            sample = std::move(state.pending.front().sample);
            state.pending.pop_front();
          }
        }
        // Used without the lock: the encoder was made before the threads started, and no input is
        // added after that.
        ffmpeg::AacEncoder_t& encoder = *states[i].sound;
        // Append takes no null samples, so an empty pointer can only mean that the input is
        // finished and its queue empty. The encoder is then flushed.
        if (sample == nullptr) {
          encoder.Finish(sink);
          return;
        }
        encoder.Encode(sample->samples.data(), sample->frameCount(), sample->sampleRate, sample->channels, sink);
        sample.reset();
        {
          std::lock_guard<std::mutex> guard(lock);
          ++states[i].handed;
        }
        Pump();
      }
    });
  }

  // ---- appending ----

  bool Append(std::size_t i, const SampleBufferPtr_t& sample) {
    {
      std::lock_guard<std::mutex> guard(lock);
      InputState_t& state = states[i];
      // A refused sample changes nothing. The media type must match the input's, and a time that
      // is not a number could not be placed in the movie.
      if (status != AssetWriterStatus_t::writing || state.finished || sample == nullptr ||
          sample->mediaType != state.type || !sample->presentationTime.IsNumeric()) {
        return false;
      }
      // Movie time runs from the session's start, so a sample at 12 s in a session begun at 10 s
      // lands at 2 s.
      const double start = GetSeconds(sample->presentationTime) - GetSeconds(sessionStart);
      const double length = sample->duration.IsNumeric() ? std::max(0.0, GetSeconds(sample->duration)) : 0.0;
      av_asset_writer::PendingFrame_t entry;
      entry.sequence = state.appended;
      if (state.type == MediaType_t::video) {
        // The first frame fixes the rate for the whole stream; later durations no longer change
        // it.
        if (state.rate.num == 0) state.rate = av_asset_writer::RateOf(sample->duration);
        // The nearest frame of the rate: at 30 a second, times 0.10 and 0.11 s both give 3, and
        // the second is moved to 4. A time before the session's start gives a negative index,
        // which is raised to 0 for a first frame.
        entry.index = std::llround(start * av_q2d(state.rate));
        // Frames keep their order even where times round to one frame.
        if (entry.index <= state.lastIndex) entry.index = state.lastIndex + 1;
        state.lastIndex = entry.index;
      } else if (sample->channels <= 0 || sample->sampleRate <= 0) {
        return false;
      }
      entry.sample = sample;
      const AVFrame* yuv = sample->yuv.get();
      AVFrame* frame = nullptr;
      // Size and format must match exactly, because this path skips the converters, the only place
      // where a frame is scaled.
      if (state.type == MediaType_t::video && yuv != nullptr && yuv->width == state.width &&
          yuv->height == state.height && yuv->format == AV_PIX_FMT_YUV420P) {
        // Already in the encoder's form: handed to the encoder by reference, neither
        // converted nor copied, and without a converter's turn between (without memory for
        // the reference, a converter copies it).
        frame = av_frame_clone(yuv);
      }
      if (frame != nullptr) {
        // The clone has its own timestamp while sharing the picture memory, so the caller's sample
        // is left as it was.
        frame->pts = entry.index;
        state.converted.emplace(entry.sequence, av_asset_writer::ConvertedFrame_t{frame, sample});
        state.ready->notify_one();
      } else {
        state.pending.push_back(std::move(entry));
        state.work->notify_one();  // one sample: one converter
      }
      // Counted once the sample is in one of the queues, so each sequence number below this count
      // has a frame that will reach the encoder.
      ++state.appended;
      // The maximum keeps the mark from moving back when a sample ends earlier than one before it.
      state.appendedEnd = std::max(state.appendedEnd, start + length);
    }
    // Progress here may free another input that was too far ahead of this one.
    Pump();
    return true;
  }

  void MarkFinished(std::size_t i) {
    {
      std::lock_guard<std::mutex> guard(lock);
      // What is queued is still encoded. All converters are woken, as each must see the mark to
      // leave, and the pump runs because other inputs no longer wait for this one.
      states[i].finished = true;
      states[i].work->notify_all();
      states[i].ready->notify_all();
    }
    Pump();
  }

  bool FailedOrStopped() const {
    std::lock_guard<std::mutex> guard(lock);
    return status == AssetWriterStatus_t::failed || status == AssetWriterStatus_t::cancelled;
  }
};

// ---- inputs ----

std::shared_ptr<AssetWriterInput_t> AssetWriterInput_t::MakeVideo(const VideoOutputSettings_t& settings) {
  if (settings.codec != gcVideoCodecH264) av_asset_writer::Refuse("Video is written as H.264 only");
  // The negated test refuses sizes that are not numbers as well as those out of range.
  if (!(settings.width >= 1 && settings.height >= 1 && settings.width <= cg::Image_t::MaxDimension &&
        settings.height <= cg::Image_t::MaxDimension)) {
    av_asset_writer::Refuse("The video size is not a picture size");
  }
  std::shared_ptr<AssetWriterInput_t> input(new AssetWriterInput_t());
  input->mMediaType = MediaType_t::video;
  input->mVideo = settings;
  return input;
}

std::shared_ptr<AssetWriterInput_t> AssetWriterInput_t::MakeAudio(const AudioOutputSettings_t& settings) {
  if (settings.formatID != gcAudioFormatMPEG4AAC) av_asset_writer::Refuse("Sound is written as AAC only");
  if (!(settings.sampleRate >= 8000 && settings.sampleRate <= 96000) || settings.numberOfChannels < 1 ||
      settings.numberOfChannels > 8 || settings.encoderBitRate <= 0) {
    av_asset_writer::Refuse("The sound settings are out of range");
  }
  std::shared_ptr<AssetWriterInput_t> input(new AssetWriterInput_t());
  input->mMediaType = MediaType_t::audio;
  input->mAudio = settings;
  return input;
}

AssetWriterInput_t::~AssetWriterInput_t() = default;

bool AssetWriterInput_t::isReadyForMoreMediaData() const {
  // The writer is held weakly: an input that was never added, or whose writer is gone, is never
  // ready.
  auto writer = mWriter.lock();
  if (writer == nullptr) return false;
  std::lock_guard<std::mutex> guard(writer->lock);
  return writer->Ready(static_cast<std::size_t>(mIndex));
}

// Stores the block and runs it whenever the input has room; a later request replaces an earlier
// one. Made before writing starts, it waits for the pump in startWriting.
void AssetWriterInput_t::requestMediaDataWhenReadyOnQueue(Executor_t queue, std::function<void()> block) {
  auto writer = mWriter.lock();
  if (writer == nullptr || !queue || !block) return;
  {
    std::lock_guard<std::mutex> guard(writer->lock);
    InputState_t& state = writer->states[static_cast<std::size_t>(mIndex)];
    state.executor = std::move(queue);
    state.block = std::move(block);
  }
  writer->Pump();
}

bool AssetWriterInput_t::appendSampleBuffer(const SampleBufferPtr_t& sample) {
  auto writer = mWriter.lock();
  if (writer == nullptr) return false;
  if (writer->Append(static_cast<std::size_t>(mIndex), sample)) return true;
  // A failure found by the writer's threads: the file goes now, on the caller's thread.
  if (writer->FailedOrStopped()) writer->Close();
  return false;
}

void AssetWriterInput_t::markAsFinished() {
  if (auto writer = mWriter.lock()) writer->MarkFinished(static_cast<std::size_t>(mIndex));
}

// ---- the writer ----

AssetWriter_t::AssetWriter_t() : mImpl(std::make_shared<AssetWriterImpl_t>()) {}

// Checks only the name and the type; the disk is not touched before startWriting. A null result
// comes with the reason in error, if the caller passed one.
std::unique_ptr<AssetWriter_t> AssetWriter_t::Make(const std::string& utf8Path, const std::string& fileType,
                                                   Error_t* error) {
  if (utf8Path.empty() || av_asset_writer::MuxerFormatFor(fileType).empty()) {
    if (error != nullptr) {
      Error_t cause;
      cause.domain = gcMediaErrorDomain;
      cause.code = static_cast<long>(MediaError_t::Kind_t::invalidComposition);
      cause.localizedDescription =
          utf8Path.empty() ? L"The movie has no file name." : L"The file type cannot be written: " + base::string::FromUtf8(fileType);
      *error = UnknownError(L"The movie could not be written.", std::move(cause));
    }
    return nullptr;
  }
  std::unique_ptr<AssetWriter_t> writer(new AssetWriter_t());
  writer->mImpl->path = utf8Path;
  writer->mImpl->fileType = fileType;
  return writer;
}

AssetWriter_t::~AssetWriter_t() {
  // Leaves a completed or failed status as it is, and waits until the writer's threads have been
  // joined.
  cancelWriting();
  AssetWriterImpl_t& impl = *mImpl;
  // A writer dropped by its own completion leaves its finishing thread to end by itself.
  if (impl.finisher.joinable()) {
    // A thread that joined itself would wait for its own end. It keeps the shared state alive
    // until it is done.
    if (impl.finisher.get_id() == std::this_thread::get_id()) {
      impl.finisher.detach();
    } else {
      impl.finisher.join();
    }
  }
  // Inputs that outlive the writer stop.
  for (auto& input : impl.inputs) input->mWriter.reset();
}

const std::string& AssetWriter_t::outputPath() const { return mImpl->path; }
const std::string& AssetWriter_t::outputFileType() const { return mImpl->fileType; }

std::vector<std::string> AssetWriter_t::availableMediaTypes() const {
  if (mImpl->fileType == gcFileTypeAppleM4A) return {gcMediaTypeAudio};
  return {gcMediaTypeVideo, gcMediaTypeAudio};
}

bool AssetWriter_t::shouldOptimizeForNetworkUse() const { return mImpl->optimizeForNetwork; }

void AssetWriter_t::setShouldOptimizeForNetworkUse(bool value) {
  if (status() == AssetWriterStatus_t::unknown) mImpl->optimizeForNetwork = value;
}

const std::vector<MetadataItem_t>& AssetWriter_t::metadata() const { return mImpl->metadata; }

void AssetWriter_t::setMetadata(std::vector<MetadataItem_t> items) {
  if (status() == AssetWriterStatus_t::unknown) mImpl->metadata = std::move(items);
}

bool AssetWriter_t::canAddInput(const AssetWriterInput_t& input) const {
  // The index is never reset, so an input that once belonged to a writer is refused even after
  // that writer is gone.
  if (status() != AssetWriterStatus_t::unknown || !input.mWriter.expired() || input.mIndex >= 0) return false;
  const auto types = availableMediaTypes();
  return std::find(types.begin(), types.end(), std::string(MediaTypeText(input.mediaType()))) != types.end();
}

void AssetWriter_t::addInput(std::shared_ptr<AssetWriterInput_t> input) {
  if (input == nullptr || !canAddInput(*input)) return;
  AssetWriterImpl_t& impl = *mImpl;
  input->mWriter = mImpl;
  // The index must be the place that the input gets in both lists, so the two are appended to
  // together below.
  input->mIndex = static_cast<int>(impl.inputs.size());
  InputState_t state;
  state.input = input;
  state.type = input->mediaType();
  if (input->videoSettings()) {
    // 4:2:0 stores colour for blocks of two by two pixels, so a width of 853 becomes 854 and the
    // converters scale the frames to it.
    state.width = av_asset_writer::EvenSize(input->videoSettings()->width);
    state.height = av_asset_writer::EvenSize(input->videoSettings()->height);
  }
  std::lock_guard<std::mutex> guard(impl.lock);
  impl.states.push_back(std::move(state));
  impl.inputs.push_back(std::move(input));
}

const std::vector<std::shared_ptr<AssetWriterInput_t>>& AssetWriter_t::inputs() const { return mImpl->inputs; }

// Room for two frames per converter and two more: 4 on a small machine, 6 on eight cores, 10 on
// sixteen or more.
int AssetWriter_t::VideoQueueLength() { return 2 * av_asset_writer::ConverterCount() + 2; }

bool AssetWriter_t::startWriting() {
  AssetWriterImpl_t& impl = *mImpl;
  {
    std::lock_guard<std::mutex> guard(impl.lock);
    // A second call changes nothing: it gives true while writing and false after any end.
    if (impl.status != AssetWriterStatus_t::unknown) return impl.status == AssetWriterStatus_t::writing;
    // Set before the work below, because Fail acts only on a writer that is writing.
    impl.status = AssetWriterStatus_t::writing;
  }
  try {
    // The temporary file beside the movie, made so that no other file is taken over.
    const std::filesystem::path target = std::filesystem::u8path(impl.path);
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    // For movie.mp4 this gives .movie.mp4.XXXXXX in the same folder, so the later rename stays on
    // one file system and does not copy.
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    // Replaces the six letters in place and creates the file, so from here on pattern holds the
    // real name. The descriptor is not needed, as the muxer opens the file by name.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) throw ffmpeg::Failure_t(UnknownError(L"The movie file could not be created.", PosixError(errno)));
    ::close(fd);
    {
      std::lock_guard<std::mutex> guard(impl.lock);
      impl.temporaryPath = pattern;
    }
    ffmpeg::MuxerOptions_t options;
    options.formatName = av_asset_writer::MuxerFormatFor(impl.fileType);
    options.fastStart = impl.optimizeForNetwork;
    for (const MetadataItem_t& item : impl.metadata) {
      const std::string key = av_asset_writer::MetadataKeyFor(item.keySpace, item.key);
      if (key.empty()) continue;
      if (key == gcMetadataCommonKeyArtwork) {
        // Only the first cover picture is kept.
        if (options.coverArt.empty()) options.coverArt = item.dataValue;
        continue;
      }
      if (item.stringValue.empty()) continue;
      options.metadata.emplace_back(key, base::string::ToUtf8(item.stringValue));
    }
    impl.muxer = std::make_unique<ffmpeg::MovieMuxer_t>(pattern, options);
    // Streams are numbered in the order in which the inputs were added.
    for (InputState_t& state : impl.states) state.stream = impl.muxer->AddStream();
    for (InputState_t& state : impl.states) {
      if (state.type != MediaType_t::audio) continue;
      const AudioOutputSettings_t& settings = *state.input->audioSettings();
      // The sound encoder can be opened now because the settings fix its format, whereas a video
      // encoder waits for its rate.
      state.sound = std::make_unique<ffmpeg::AacEncoder_t>(static_cast<int>(std::lround(settings.sampleRate)),
                                                           settings.numberOfChannels, settings.encoderBitRate, true);
      impl.muxer->SetStreamCodec(state.stream, state.sound->Codec());
    }
    // The threads take a bare pointer and do not keep the state alive; Close joins them while the
    // writer still owns it.
    AssetWriterImpl_t* self = mImpl.get();
    for (std::size_t i = 0; i < impl.states.size(); ++i) {
      if (impl.states[i].type == MediaType_t::video) {
        for (int c = 0; c < av_asset_writer::ConverterCount(); ++c) impl.threads.emplace_back([self, i] { self->Convert(i); });
        impl.threads.emplace_back([self, i] { self->EncodeVideo(i); });
      } else {
        impl.threads.emplace_back([self, i] { self->EncodeAudio(i); });
      }
    }
  } catch (const ffmpeg::Failure_t& failure) {
    impl.Fail(failure.Error());
  } catch (const std::bad_alloc&) {
    impl.Fail(OutOfMemoryError());
  } catch (const std::system_error& failure) {
    impl.Fail(UnknownError(L"The movie could not be written.", PosixError(failure.code().value())));
  } catch (const std::exception& failure) {
    impl.Fail(UnknownError(L"The movie could not be written.", ExceptionCause(failure)));
  }
  if (status() == AssetWriterStatus_t::failed) {
    // Some threads may be running already when a later step fails. Close joins them and removes
    // the temporary file.
    impl.Close();
    return false;
  }
  // Runs the requests that were made before the writer was started.
  impl.Pump();
  return true;
}

void AssetWriter_t::startSessionAtSourceTime(Time_t time) {
  std::lock_guard<std::mutex> guard(mImpl->lock);
  // Taken into account as each sample is appended, so samples appended before this call keep their
  // places.
  if (time.IsNumeric()) mImpl->sessionStart = time;
}

void AssetWriter_t::finishWriting(std::function<void()> completion) {
  // The finishing thread holds its own share of the state, so the writer may be destroyed from
  // within the completion.
  std::shared_ptr<AssetWriterImpl_t> impl = mImpl;
  {
    std::lock_guard<std::mutex> guard(impl->lock);
    // Marked as finished and not as stopping: the encoders work off their queues and flush before
    // they leave.
    for (InputState_t& state : impl->states) state.finished = true;
    impl->WakeAll();
  }
  std::lock_guard<std::mutex> guard(impl->joinLock);
  // The first call's completion is the one that runs; the completion of a later call is dropped.
  if (impl->finisher.joinable()) return;  // finishing already
  impl->finisher = std::thread([impl, completion = std::move(completion)] {
    // After this no thread writes packets any more, so the muxer can finish the file.
    impl->JoinThreads();
    {
      std::lock_guard<std::mutex> close(impl->closeLock);
      bool writing;
      {
        std::lock_guard<std::mutex> state(impl->lock);
        // A writer that failed or was cancelled skips to the removal of its file, and the
        // completion still runs.
        writing = impl->status == AssetWriterStatus_t::writing && !impl->ended;
      }
      if (writing) {
        try {
          impl->muxer->Finish();
          // The file is closed before it takes its final name.
          impl->muxer.reset();
          std::lock_guard<std::mutex> state(impl->lock);
          // A cancel that came while the file was finished wins; else the movie takes its name.
          if (impl->status == AssetWriterStatus_t::writing) {
            // The rename replaces a movie of the same name in one step. It is done under the lock,
            // so a cancel comes either before it and wins, or after it and finds the movie
            // completed.
            if (std::rename(impl->temporaryPath.c_str(), impl->path.c_str()) == 0) {
              impl->status = AssetWriterStatus_t::completed;
              impl->ended = true;
            } else {
              impl->status = AssetWriterStatus_t::failed;
              impl->error = UnknownError(L"The movie could not be given its name.", PosixError(errno));
            }
          }
        } catch (const ffmpeg::Failure_t& failure) {
          impl->Fail(failure.Error());
        } catch (const std::bad_alloc&) {
          impl->Fail(OutOfMemoryError());
        }
      }
      // After a successful rename nothing is unlinked; in the other cases the temporary file goes
      // here.
      impl->RemoveFile();
    }
    // Runs with no lock held, because it may drop the writer, whose destructor takes these locks
    // again.
    if (completion) completion();
  });
}

void AssetWriter_t::cancelWriting() {
  AssetWriterImpl_t& impl = *mImpl;
  {
    std::lock_guard<std::mutex> guard(impl.lock);
    if (impl.status == AssetWriterStatus_t::writing || impl.status == AssetWriterStatus_t::unknown) {
      // A writer that was never started becomes cancelled as well, so it cannot be started
      // afterwards.
      impl.status = AssetWriterStatus_t::cancelled;
    }
    impl.stopping = true;
    impl.WakeAll();
  }
  // Waits for the threads and for a finisher at work on the file, so when this returns the
  // temporary file has been renamed or removed.
  impl.Close();
}

AssetWriterStatus_t AssetWriter_t::status() const {
  std::lock_guard<std::mutex> guard(mImpl->lock);
  return mImpl->status;
}

std::optional<Error_t> AssetWriter_t::error() const {
  std::lock_guard<std::mutex> guard(mImpl->lock);
  return mImpl->error;
}

}  // namespace av
