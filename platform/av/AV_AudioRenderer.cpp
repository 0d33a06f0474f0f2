/*
 * Sound is pulled through this code. The constructor checks the composition and turns each audio
 * track's segments into pieces placed in whole output frames, without opening a decoder. Read
 * clears the caller's buffer and lets MixTrack add one track after another, then moves the shared
 * position on. For the piece under that position a track holds one PieceReader_t, which seeks,
 * decodes, resamples and hands out samples strictly forward. Seek changes only the position; a
 * reader whose next frame no longer matches it is replaced at the following Read.
 */
#include "AV_AudioRenderer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

#include "AV_AudioMix.h"
#include "AV_FFmpegInput.h"
#include "AV_MediaError.h"
#include "AV_MutableComposition.h"
#include "BASE_Utf.h"

namespace av {

namespace av_audio_renderer {

// Counts failures in a row, since each decoded frame sets the counter back to zero: 32 are passed
// over, the 33rd throws.
constexpr int kMaxDecodeErrors = 32;
// How far a segment may reach past its source (sound tracks end within a frame or two of
// the pictures); further is an error.
constexpr double kSourceSlackSeconds = 0.1;
constexpr double kPrerollSeconds = 0.1;

[[noreturn]] void Fail(MediaError_t::Kind_t kind, const std::string& what) {
  BASE_THROW(MediaError_t, kind, base::string::FromUtf8(what));
}

// Rounds to the nearest frame, so two segments that meet at one time get the same index there and
// neither overlap nor leave a gap.
int64_t FrameIndex(double seconds, int rate) { return static_cast<int64_t>(std::llround(seconds * rate)); }

// One segment of one track, placed in output sample frames.
struct Piece_t {
  int64_t begin = 0;  // first output frame
  int64_t end = 0;    // one past the last
  // A gap in the track: path, stream and source start keep their defaults and no reader is made
  // for it.
  bool empty = true;
  std::string path;
  int streamIndex = -1;
  double sourceStart = 0;  // seconds
  double speed = 1;        // source seconds per target second
};

struct Track_t {
  int32_t trackID = 0;
  // Points to parameters owned by Impl_t::mix, not to the caller's; null means volume 1.
  const AudioMixInputParameters_t* volume = nullptr;
  // In time order: MixTrack stops at the first piece that begins past the block it fills.
  std::vector<Piece_t> pieces;
};

// Decodes one piece from its source start and resamples it to the output's rate and
// channels; the samples come out in order, each belonging to the next output frame.
class PieceReader_t {
 public:
  PieceReader_t(const Piece_t& piece, int64_t from, int rate, int channels)
      : mChannels(channels), mNext(from), mEnd(piece.end) {
    // A movie refused half-way through opening (a damaged or changed file) throws from
    // here, and no destructor runs for an object never made: what was allocated goes now.
    try {
      Open(piece, from, rate);
    } catch (...) {
      // Only the raw FFmpeg pointers need this. mInput and the vectors are finished members by now
      // and are destroyed even when the constructor throws.
      Release();
      throw;
    }
  }

  ~PieceReader_t() { Release(); }
  PieceReader_t(const PieceReader_t&) = delete;
  PieceReader_t& operator=(const PieceReader_t&) = delete;

 private:
  void Open(const Piece_t& piece, int64_t from, int rate) {
    mInput = ffmpeg::Input_t::OpenFile(piece.path);
    AVFormatContext* format = mInput->Format();
    // The index was noted when the composition was built, so it is checked against the file as it
    // is now before it is used to index the streams.
    if (piece.streamIndex < 0 || static_cast<unsigned>(piece.streamIndex) >= format->nb_streams ||
        format->streams[piece.streamIndex]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) {
      Fail(MediaError_t::Kind_t::damaged, "The movie changed since it was read: " + piece.path);
    }
    mIndex = piece.streamIndex;
    mStream = format->streams[mIndex];
    // Packets of the other streams are dropped while reading, so pictures are not handed over just
    // to be thrown away.
    for (unsigned i = 0; i < format->nb_streams; ++i) {
      if (static_cast<int>(i) != mIndex) format->streams[i]->discard = AVDISCARD_ALL;
    }
    const AVCodec* decoder = avcodec_find_decoder(mStream->codecpar->codec_id);
    if (decoder == nullptr) Fail(MediaError_t::Kind_t::notAMovie, "The movie's sound format is not supported: " + piece.path);
    mCodec = avcodec_alloc_context3(decoder);
    if (mCodec == nullptr) throw std::bad_alloc();
    if (avcodec_parameters_to_context(mCodec, mStream->codecpar) < 0) {
      Fail(MediaError_t::Kind_t::damaged, "The movie's sound settings are broken: " + piece.path);
    }
    mCodec->pkt_timebase = mStream->time_base;
    if (avcodec_open2(mCodec, decoder, nullptr) < 0 || mCodec->sample_rate <= 0) {
      Fail(MediaError_t::Kind_t::damaged, "The movie's sound cannot be decoded: " + piece.path);
    }
    mPacket = av_packet_alloc();
    mFrame = av_frame_alloc();
    if (mPacket == nullptr || mFrame == nullptr) throw std::bad_alloc();

    // The source time of the first wanted frame; decoding starts at a packet before it.
    const double targetSeconds = static_cast<double>(from - piece.begin) / rate;
    // A reader may start in the middle of its piece, after a seek for example. One second into a
    // piece that starts at source second 3 with speed 2, the wanted source time is 3 + 1 * 2 = 5
    // seconds.
    mWantedSeconds = piece.sourceStart + targetSeconds * piece.speed;
    // Sound frames overlap their neighbours: decoding starts a little earlier so that the
    // first wanted samples come out whole.
    const auto target = static_cast<int64_t>(
        std::floor((mWantedSeconds - kPrerollSeconds) / av_q2d(mStream->time_base)));
    // Seeks to a point at or before the target; the second call is another try when the first
    // fails. Landing too early costs only decoding time, because Resample drops what ends before
    // the wanted time.
    if (av_seek_frame(format, mIndex, target, AVSEEK_FLAG_BACKWARD) < 0) {
      avformat_seek_file(format, mIndex, std::numeric_limits<int64_t>::min(), target, target, 0);
    }
    avcodec_flush_buffers(mCodec);
    mSpeed = piece.speed;
    mOutRate = rate;
    mPath = piece.path;
  }

  // Each of these calls accepts null and sets its pointer to null, so this works after an opening
  // that stopped at any step. mInput closes later, as a member, once the codec is gone.
  void Release() {
    swr_free(&mResampler);
    av_frame_free(&mFrame);
    av_packet_free(&mPacket);
    avcodec_free_context(&mCodec);
  }

 public:

  // The output frame the next sample belongs to.
  int64_t Next() const { return mNext; }
  int64_t End() const { return mEnd; }

  // Adds up to `frames` frames, from Next() on, scaled by the volumes (one per frame), into
  // `mix`; the number of frames given, less than asked when the source runs out (the rest
  // of the piece is silent).
  std::size_t AddInto(float* mix, const float* volumes, std::size_t frames) {
    std::size_t given = 0;
    while (given < frames) {
      // mPending is measured in floats but mPendingRead in frames: with two channels, 2048 floats
      // are used up when mPendingRead reaches 1024.
      if (mPendingRead == mPending.size() / mChannels) {
        if (!Refill()) break;
        continue;
      }
      const std::size_t available = mPending.size() / mChannels - mPendingRead;
      const std::size_t take = std::min(available, frames - given);
      const float* from = mPending.data() + mPendingRead * mChannels;
      for (std::size_t f = 0; f < take; ++f) {
        const float volume = volumes[given + f];
        // Adds instead of assigning, so that tracks sum up; the sum is not limited to the range -1
        // to 1 here.
        for (int c = 0; c < mChannels; ++c) mix[(given + f) * mChannels + c] += from[f * mChannels + c] * volume;
      }
      mPendingRead += take;
      given += take;
    }
    // Counts only what was delivered. The caller must Skip the rest, or Next() falls behind the
    // position.
    mNext += static_cast<int64_t>(given);
    return given;
  }

  // Moves on without mixing (the source ran out): the piece is silent from here.
  void Skip(std::size_t frames) { mNext += static_cast<int64_t>(frames); }

 private:
  // Decodes and resamples the next samples into mPending; false at the source's end.
  bool Refill() {
    // Asks the decoder for a frame first and reads a packet only when it wants input. At the end
    // of the file the decoder is drained, then the resampler, and then mFlushed is set. Passes
    // that yield no samples, such as frames before the start, simply go round again.
    mPending.clear();
    mPendingRead = 0;
    while (mPending.empty()) {
      // Looked at only while mPending is empty: the last samples out of the resampler are still
      // returned with true, and the next call gives false.
      if (mFlushed) return false;
      const int got = avcodec_receive_frame(mCodec, mFrame);
      if (got == 0) {
        mErrors = 0;
        Resample(mFrame);
        av_frame_unref(mFrame);
        continue;
      }
      if (got == AVERROR_EOF) {
        // What the resampler still holds, then the end.
        if (mResampler != nullptr) Resample(nullptr);
        mFlushed = true;
        continue;
      }
      if (got != AVERROR(EAGAIN)) {
        if (++mErrors > kMaxDecodeErrors) Fail(MediaError_t::Kind_t::damaged, "The movie's sound could not be decoded: " + mPath);
        continue;
      }
      // The decoder has been told that no more input comes, so a further request for input counts
      // as the end; otherwise this loop would not finish.
      if (mDrained) {
        mFlushed = true;
        if (mResampler != nullptr) Resample(nullptr);
        continue;
      }
      const int read = av_read_frame(mInput->Format(), mPacket);
      // A failed read ends the source, whatever its cause: the null packet makes the decoder give
      // out the frames it still holds.
      if (read < 0) {
        avcodec_send_packet(mCodec, nullptr);
        mDrained = true;
        continue;
      }
      if (mPacket->stream_index == mIndex) {
        const int sent = avcodec_send_packet(mCodec, mPacket);
        if (sent < 0 && sent != AVERROR(EAGAIN) && ++mErrors > kMaxDecodeErrors) {
          av_packet_unref(mPacket);
          Fail(MediaError_t::Kind_t::damaged, "The movie's sound could not be decoded: " + mPath);
        }
      }
      av_packet_unref(mPacket);
    }
    return true;
  }

  // Appends one frame's samples to mPending, converted; a null frame fetches what the resampler
  // holds back. It may append nothing, which Refill allows for.
  void Resample(AVFrame* frame) {
    const uint8_t** input = nullptr;
    int inputFrames = 0;
    if (frame != nullptr) {
      if (frame->nb_samples <= 0) return;
      int skip = 0;
      if (!mStarted) {
        // Samples before the wanted source time are dropped; the first frame that reaches
        // it starts the piece.
        const int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
        // A frame without a timestamp is taken to begin exactly at the wanted time, so none of it
        // is skipped.
        const double frameSeconds = pts != AV_NOPTS_VALUE ? pts * av_q2d(mStream->time_base) : mWantedSeconds;
        const double frameEnd = frameSeconds + static_cast<double>(frame->nb_samples) / frame->sample_rate;
        if (frameEnd <= mWantedSeconds) return;
        // With 5.0 s wanted, a frame of 1024 samples at 48000 Hz starting at 4.99 s ends at about
        // 5.011 s: 480 samples are skipped and 544 used.
        skip = static_cast<int>(std::max<int64_t>(0, std::llround((mWantedSeconds - frameSeconds) * frame->sample_rate)));
        // Rounding can push the skip up to the whole frame when it ends a fraction of a sample
        // past the wanted time; the next frame then starts the piece.
        if (skip >= frame->nb_samples) return;
        mStarted = true;
      }
      EnsureResampler(frame);
      const int bytesPerSample = av_get_bytes_per_sample(static_cast<AVSampleFormat>(frame->format));
      const bool planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(frame->format)) != 0;
      const int planes = planar ? frame->ch_layout.nb_channels : 1;
      mPlanes.assign(static_cast<std::size_t>(planes), nullptr);
      // Planar sound has one pointer per channel and steps by one sample; interleaved sound has
      // one pointer and steps over all channels. Skipping 480 frames of interleaved 16-bit stereo
      // moves it by 480 * 4 = 1920 bytes.
      const int step = bytesPerSample * (planar ? 1 : frame->ch_layout.nb_channels);
      for (int p = 0; p < planes; ++p) mPlanes[p] = frame->extended_data[p] + static_cast<std::ptrdiff_t>(skip) * step;
      input = mPlanes.data();
      inputFrames = frame->nb_samples - skip;
    }
    if (mResampler == nullptr) return;
    // An upper bound that includes samples held back earlier. The buffer grows to it and is cut to
    // the number really made afterwards, so no unwritten samples are played.
    const int room = swr_get_out_samples(mResampler, inputFrames);
    if (room <= 0) return;
    const std::size_t before = mPending.size();
    mPending.resize(before + static_cast<std::size_t>(room) * mChannels);
    // Taken after the resize, which may move the buffer.
    uint8_t* output = reinterpret_cast<uint8_t*>(mPending.data() + before);
    const int made = swr_convert(mResampler, &output, room, input, inputFrames);
    if (made < 0) Fail(MediaError_t::Kind_t::damaged, "The movie's sound could not be converted: " + mPath);
    mPending.resize(before + static_cast<std::size_t>(made) * mChannels);
  }

  void EnsureResampler(const AVFrame* frame) {
    if (mResampler != nullptr) return;
    AVChannelLayout in{};
    // A frame that names no usable speaker layout gets the default one for its channel count, as
    // the resampler needs a layout to mix from.
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&frame->ch_layout) == 0) {
      av_channel_layout_default(&in, std::max(1, frame->ch_layout.nb_channels));
    } else {
      av_channel_layout_copy(&in, &frame->ch_layout);
    }
    AVChannelLayout out{};
    av_channel_layout_default(&out, mChannels);
    // A piece played faster or slower reads its samples as if they were at a rate that
    // makes them last the target's length.
    const int inRate = static_cast<int>(std::lround(frame->sample_rate * mSpeed));
    const int made = swr_alloc_set_opts2(&mResampler, &out, AV_SAMPLE_FMT_FLT, mOutRate, &in,
                                         static_cast<AVSampleFormat>(frame->format), std::max(1, inRate), 0, nullptr);
    // The resampler keeps copies of its own, so both layouts are released before the result is
    // checked and the failing path leaks neither.
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    if (made < 0 || mResampler == nullptr || swr_init(mResampler) < 0) {
      Fail(MediaError_t::Kind_t::damaged, "The movie's sound could not be converted: " + mPath);
    }
  }

  std::unique_ptr<ffmpeg::Input_t> mInput;
  // Belongs to mInput's format context and is valid only as long as mInput.
  AVStream* mStream = nullptr;
  int mIndex = -1;
  AVCodecContext* mCodec = nullptr;
  AVPacket* mPacket = nullptr;
  AVFrame* mFrame = nullptr;
  SwrContext* mResampler = nullptr;
  int mChannels;
  int mOutRate = 0;
  double mSpeed = 1;
  double mWantedSeconds = 0;
  // Set by the first frame that reaches the wanted time; later frames are taken whole, without a
  // look at their timestamps.
  bool mStarted = false;
  bool mDrained = false;
  bool mFlushed = false;
  int mErrors = 0;
  std::vector<const uint8_t*> mPlanes;
  std::vector<float> mPending;
  std::size_t mPendingRead = 0;
  int64_t mNext;
  int64_t mEnd;
  std::string mPath;
};

}  // namespace av_audio_renderer

// tracks, readers and readerPiece run in parallel, one entry per track, and position stays within
// 0 to total.
struct AudioRenderer_t::Impl_t {
  int rate = 48000;
  int channels = 2;
  int64_t total = 0;
  int64_t position = 0;
  AudioMix_t mix;
  std::vector<av_audio_renderer::Track_t> tracks;
  // The reader of each track's current piece, and which piece it reads.
  std::vector<std::unique_ptr<av_audio_renderer::PieceReader_t>> readers;
  std::vector<std::size_t> readerPiece;
  std::vector<float> volumes;

  // Adds one track's share of the block that starts at position. `at` walks from piece to piece;
  // stretches without a piece, or with an empty one, are stepped over and keep the zeros Read put
  // there.
  void MixTrack(std::size_t t, float* out, std::size_t frames) {
    using namespace av_audio_renderer;
    const Track_t& track = tracks[t];
    int64_t at = position;
    const int64_t stop = position + static_cast<int64_t>(frames);
    for (std::size_t p = 0; p < track.pieces.size() && at < stop; ++p) {
      const Piece_t& piece = track.pieces[p];
      if (piece.end <= at) continue;
      if (piece.begin >= stop) break;
      at = std::max(at, piece.begin);
      if (piece.empty) {
        at = std::min(piece.end, stop);
        continue;
      }
      auto& reader = readers[t];
      // A reader only goes forward, so it is kept only if it reads this very piece and its next
      // sample belongs to `at`. Block after block this holds; after a jump a new reader is opened.
      if (reader == nullptr || readerPiece[t] != p || reader->Next() != at) {
        // The old file and decoder are closed before the new ones open, and the slot is null if
        // opening throws.
        reader.reset();
        reader = std::make_unique<PieceReader_t>(piece, at, rate, channels);
        readerPiece[t] = p;
      }
      const int64_t until = std::min(piece.end, stop);
      const auto count = static_cast<std::size_t>(until - at);
      volumes.resize(count);
      for (std::size_t i = 0; i < count; ++i) {
        // Volume is looked up by time in the composition, not in the piece or its source.
        const double seconds = static_cast<double>(at + static_cast<int64_t>(i)) / rate;
        volumes[i] = track.volume != nullptr ? track.volume->volumeAtSeconds(seconds) : 1.0f;
      }
      // With the position at 48000, a piece starting at frame 48100 is written 100 frames, or 200
      // floats in stereo, into the buffer.
      float* into = out + static_cast<std::size_t>(at - position) * channels;
      const std::size_t given = reader->AddInto(into, volumes.data(), count);
      // Keeps the reader level with the position when its source has run out; without this the
      // file would be opened again for the next block.
      if (given < count) reader->Skip(count - given);
      at = until;
    }
  }
};

AudioRenderer_t::AudioRenderer_t(const MutableComposition_t& composition, const AudioMix_t* mix, int sampleRate,
                                 int channels)
    : mImpl(std::make_unique<Impl_t>()) {
  using namespace av_audio_renderer;
  Impl_t& impl = *mImpl;
  if (sampleRate < 8000 || sampleRate > 384000 || channels < 1 || channels > 8) {
    Fail(MediaError_t::Kind_t::invalidComposition, "The sound's rate or channel count is out of range");
  }
  impl.rate = sampleRate;
  impl.channels = channels;
  // A copy of each track's parameters: the caller may go on editing its own.
  if (mix != nullptr) {
    for (const auto& parameters : mix->inputParameters) {
      if (parameters != nullptr) impl.mix.inputParameters.push_back(std::make_shared<AudioMixInputParameters_t>(*parameters));
    }
  }
  impl.total = FrameIndex(GetSeconds(composition.duration()), sampleRate);
  for (const MutableCompositionTrack_t* source : composition.tracksWithMediaType(MediaType_t::audio)) {
    Track_t track;
    track.trackID = source->trackID();
    // Looked up in the copy made above, which lives as long as the tracks, so that copy has to be
    // filled first.
    track.volume = impl.mix.parametersForTrackID(source->trackID());
    for (const CompositionTrackSegment_t& segment : source->segments()) {
      Piece_t piece;
      const TimeRange_t target = segment.timeMapping.target;
      piece.begin = FrameIndex(GetSeconds(target.start), sampleRate);
      // Both edges are rounded, never the length. At 44100 Hz, segments ending at 0.01001 s and
      // 0.02002 s end at frames 441 and 883; rounding their equal lengths would give 882 and
      // drift.
      piece.end = FrameIndex(GetSeconds(GetEnd(target)), sampleRate);
      piece.empty = segment.isEmpty();
      if (!piece.empty) {
        const TimeRange_t from = segment.timeMapping.source;
        const TimeRange_t media = segment.source.trackTimeRange;
        const double start = GetSeconds(from.start), end = GetSeconds(GetEnd(from));
        // For a source track of 0 to 10 s, a segment of 9.5 to 10.05 s passes, while 9.5 to 10.2 s
        // and 10.0 to 10.05 s are refused. Written as a negation so that a NaN is refused too.
        if (!(start >= GetSeconds(media.start) - kSourceSlackSeconds &&
              end <= GetSeconds(GetEnd(media)) + kSourceSlackSeconds && start < GetSeconds(GetEnd(media)))) {
          Fail(MediaError_t::Kind_t::invalidComposition,
               "A segment of the composition lies outside its source's sound: " + segment.source.path);
        }
        std::error_code error;
        // The error_code form does not throw on a file system error; the path then counts as not
        // being a file.
        if (!std::filesystem::is_regular_file(std::filesystem::u8path(segment.source.path), error)) {
          Fail(MediaError_t::Kind_t::unreadable,
               "The movie file does not exist or is not a file: " + segment.source.path);
        }
        piece.path = segment.source.path;
        piece.streamIndex = segment.source.streamIndex;
        piece.sourceStart = start;
        const double targetSeconds = GetSeconds(target.duration);
        // Three source seconds in a two second target give 1.5; an empty target gives 1 instead of
        // a division by zero.
        piece.speed = targetSeconds > 0 ? GetSeconds(from.duration) / targetSeconds : 1;
      }
      // A segment shorter than about a frame can round to nothing and is left out, though its
      // source was still checked.
      if (piece.end > piece.begin) track.pieces.push_back(std::move(piece));
    }
    impl.tracks.push_back(std::move(track));
  }
  impl.readers.resize(impl.tracks.size());
  impl.readerPiece.assign(impl.tracks.size(), 0);
}

AudioRenderer_t::~AudioRenderer_t() = default;

int AudioRenderer_t::sampleRate() const { return mImpl->rate; }
int AudioRenderer_t::channelCount() const { return mImpl->channels; }
int64_t AudioRenderer_t::frameCount() const { return mImpl->total; }

void AudioRenderer_t::Seek(Time_t time) {
  Impl_t& impl = *mImpl;
  const double seconds = time.IsNumeric() ? GetSeconds(time) : 0;
  // The readers are left alone: one that already stands at the new position goes on without being
  // opened again.
  impl.position = std::clamp<int64_t>(av_audio_renderer::FrameIndex(seconds, impl.rate), 0, impl.total);
}

std::size_t AudioRenderer_t::Read(float* samples, std::size_t frames) {
  Impl_t& impl = *mImpl;
  // Zero at the end, as position never passes total. Samples beyond this count are left untouched.
  const auto count = static_cast<std::size_t>(std::min<int64_t>(static_cast<int64_t>(frames), impl.total - impl.position));
  // Needed because MixTrack only adds: gaps and sources that ran out stay silent through these
  // zeros.
  std::fill_n(samples, count * impl.channels, 0.0f);
  for (std::size_t t = 0; t < impl.tracks.size(); ++t) impl.MixTrack(t, samples, count);
  // Moved only after the last track, since every track is mixed from the same position.
  impl.position += static_cast<int64_t>(count);
  return count;
}

}  // namespace av
