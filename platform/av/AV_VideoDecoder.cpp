#include "AV_VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <limits>

#include "AV_FFmpegInput.h"
#include "AV_MediaError.h"
#include "BASE_Utf.h"

namespace av::ffmpeg {

namespace av_video_decoder {

// Decoding errors in a row after which a movie counts as damaged.
constexpr int kMaxDecodeErrors = 32;
// Seeks further back, each twice as far, when a key frame gives no picture for the target.
constexpr int kMaxSeekTries = 12;

[[noreturn]] void Fail(MediaError_t::Kind_t kind, const std::string& what, const std::string& name) {
  BASE_THROW(MediaError_t, kind, base::string::FromUtf8(what + ": " + name));
}

int64_t FramePts(const AVFrame* frame) {
  return frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
}

}  // namespace av_video_decoder

struct VideoDecoder_t::Impl_t {
  std::unique_ptr<Input_t> input;
  AVStream* stream = nullptr;
  int index = -1;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* scratch = nullptr;
  // The last frame decoded that starts at or before the last request, and the one after.
  AVFrame* current = nullptr;
  AVFrame* lookahead = nullptr;
  int64_t currentPts = 0;
  int64_t lookaheadPts = 0;
  bool hasCurrent = false;
  bool hasLookahead = false;
  bool drained = false;
  bool finished = false;
  double frameSeconds = 1.0 / 30;
  int64_t packetsSent = 0;
  // The latest time (presentation or decode) of a packet sent since the last seek: how far
  // the decoder has read.
  int64_t sentUpTo = std::numeric_limits<int64_t>::min();
  // The largest lead of a packet's presentation time over its decode time seen so far
  // (pictures stored ahead of the ones shown before them).
  int64_t reorder = 0;

  ~Impl_t() {
    av_frame_free(&lookahead);
    av_frame_free(&current);
    av_frame_free(&scratch);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
  }

  const std::string& Name() const { return input->Name(); }

  void Seek(int64_t target) {
    int sought = av_seek_frame(input->Format(), index, target, AVSEEK_FLAG_BACKWARD);
    if (sought < 0) {
      sought = avformat_seek_file(input->Format(), index, std::numeric_limits<int64_t>::min(), target, target, 0);
    }
    if (sought < 0) {
      av_video_decoder::Fail(MediaError_t::Kind_t::damaged,
                             "The movie could not be read at the time asked for (" + ErrorText(sought) + ")", Name());
    }
    avcodec_flush_buffers(codec);
    hasCurrent = hasLookahead = drained = finished = false;
    sentUpTo = std::numeric_limits<int64_t>::min();
  }

  // Seeks to the key frame before the target and decodes up to it. A key frame may be shown
  // after pictures stored behind it that need the group before it (open groups): a seek
  // to it gives no picture for a target among those. Then the seek goes further back,
  // twice as far each time, until a picture at or before the target comes out or the seek
  // reaches the start of the track.
  // False when `stop` ended the decoding early.
  bool SeekAndDecode(int64_t target, const VideoDecoder_t::Stop_t* stop) {
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const AVRational base = stream->time_base;
    int64_t back = std::max<int64_t>(1, av_rescale(1, base.den, base.num));  // one second
    int64_t from = target;
    for (int tries = 0;; ++tries) {
      Seek(from);
      if (!DecodeUntil(target, stop)) return false;
      if (hasCurrent || !hasLookahead || from <= start || tries == av_video_decoder::kMaxSeekTries) return true;
      from = std::max(start, target - back);
      back = back > std::numeric_limits<int64_t>::max() / 4 ? back : 2 * back;
    }
  }

  void NoteSent(const AVPacket* sent) {
    ++packetsSent;
    if (sent->pts != AV_NOPTS_VALUE) sentUpTo = std::max(sentUpTo, sent->pts);
    if (sent->dts != AV_NOPTS_VALUE) sentUpTo = std::max(sentUpTo, sent->dts);
    if (sent->pts != AV_NOPTS_VALUE && sent->dts != AV_NOPTS_VALUE && sent->pts > sent->dts) {
      reorder = std::max(reorder, sent->pts - sent->dts);
    }
  }

  // Decodes until the frame after `target` is known or the track ends; false when `stop`
  // ended it first (asked before each packet read).
  bool DecodeUntil(int64_t target, const VideoDecoder_t::Stop_t* stop = nullptr) {
    int errors = 0;
    for (;;) {
      if (hasLookahead) {
        if (lookaheadPts > target) return true;
        std::swap(current, lookahead);
        currentPts = lookaheadPts;
        hasCurrent = true;
        hasLookahead = false;
        av_frame_unref(lookahead);
        continue;
      }
      if (finished) return true;
      int result = avcodec_receive_frame(codec, scratch);
      if (result == 0) {
        errors = 0;
        int64_t pts = av_video_decoder::FramePts(scratch);
        if (pts == AV_NOPTS_VALUE) pts = hasCurrent ? currentPts + 1 : target;
        AVFrame* into = pts <= target ? current : lookahead;
        av_frame_unref(into);
        av_frame_move_ref(into, scratch);
        if (into == current) {
          currentPts = pts;
          hasCurrent = true;
        } else {
          lookaheadPts = pts;
          hasLookahead = true;
        }
        continue;
      }
      if (result == AVERROR_EOF) {
        finished = true;
        return true;
      }
      if (result != AVERROR(EAGAIN)) {
        if (++errors > av_video_decoder::kMaxDecodeErrors) {
          av_video_decoder::Fail(MediaError_t::Kind_t::damaged, "The movie's pictures could not be decoded", Name());
        }
        continue;
      }
      if (drained) {
        finished = true;
        return true;
      }
      if (stop != nullptr && *stop && (*stop)()) return false;
      result = av_read_frame(input->Format(), packet);
      if (result < 0) {
        // The end of the data, or a file cut short: either way the decoder gives what it holds.
        avcodec_send_packet(codec, nullptr);
        drained = true;
        continue;
      }
      if (packet->stream_index == index) {
        NoteSent(packet);
        result = avcodec_send_packet(codec, packet);
        if (result < 0 && result != AVERROR(EAGAIN) && ++errors > av_video_decoder::kMaxDecodeErrors) {
          av_packet_unref(packet);
          av_video_decoder::Fail(MediaError_t::Kind_t::damaged, "The movie's pictures could not be decoded", Name());
        }
      }
      av_packet_unref(packet);
    }
  }
};

VideoDecoder_t::VideoDecoder_t(const std::string& utf8Path, int streamIndex, Threads_t threads)
    : mImpl(std::make_unique<Impl_t>()) {
  Impl_t& impl = *mImpl;
  impl.input = Input_t::OpenFile(utf8Path);
  AVFormatContext* format = impl.input->Format();
  if (streamIndex < 0 || static_cast<unsigned>(streamIndex) >= format->nb_streams ||
      format->streams[streamIndex]->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) {
    av_video_decoder::Fail(MediaError_t::Kind_t::damaged, "The movie changed since it was read", utf8Path);
  }
  impl.index = streamIndex;
  impl.stream = format->streams[streamIndex];
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    if (static_cast<int>(i) != impl.index) format->streams[i]->discard = AVDISCARD_ALL;
  }
  const AVRational rate = impl.stream->avg_frame_rate.num > 0 ? impl.stream->avg_frame_rate : impl.stream->r_frame_rate;
  if (rate.num > 0 && rate.den > 0) impl.frameSeconds = av_q2d(av_inv_q(rate));

  const AVCodec* decoder = avcodec_find_decoder(impl.stream->codecpar->codec_id);
  if (decoder == nullptr) {
    av_video_decoder::Fail(MediaError_t::Kind_t::notAMovie, "The movie's picture format is not supported", utf8Path);
  }
  impl.codec = avcodec_alloc_context3(decoder);
  if (impl.codec == nullptr) throw std::bad_alloc();
  if (avcodec_parameters_to_context(impl.codec, impl.stream->codecpar) < 0) {
    av_video_decoder::Fail(MediaError_t::Kind_t::damaged, "The movie's picture settings are broken", utf8Path);
  }
  impl.codec->pkt_timebase = impl.stream->time_base;
  if (threads == Threads_t::frames) {
    impl.codec->thread_count = 0;  // as many as the machine has cores
    impl.codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
  } else {
    impl.codec->thread_count = 1;
  }
  const int opened = avcodec_open2(impl.codec, decoder, nullptr);
  if (opened < 0) {
    av_video_decoder::Fail(MediaError_t::Kind_t::damaged,
                           "The movie's pictures cannot be decoded (" + ErrorText(opened) + ")", utf8Path);
  }
  impl.packet = av_packet_alloc();
  impl.scratch = av_frame_alloc();
  impl.current = av_frame_alloc();
  impl.lookahead = av_frame_alloc();
  if (impl.packet == nullptr || impl.scratch == nullptr || impl.current == nullptr || impl.lookahead == nullptr) {
    throw std::bad_alloc();
  }
}

VideoDecoder_t::~VideoDecoder_t() = default;

const std::string& VideoDecoder_t::Path() const { return mImpl->Name(); }

int64_t VideoDecoder_t::PacketsSent() const { return mImpl->packetsSent; }

const AVFrame* VideoDecoder_t::FrameAt(Time_t time, Time_t* frameStart, const Stop_t* stop) {
  Impl_t& impl = *mImpl;
  if (!time.IsNumeric() || time.timescale <= 0) {
    av_video_decoder::Fail(MediaError_t::Kind_t::noFrame, "The movie has no picture at the time asked for", impl.Name());
  }
  // The time in the stream's units, rounded down.
  const AVRational base = impl.stream->time_base;
  const __int128 numerator = static_cast<__int128>(time.value) * base.den;
  const __int128 denominator = static_cast<__int128>(time.timescale) * base.num;
  __int128 quotient = numerator / denominator;
  if (numerator % denominator != 0 && (numerator < 0) != (denominator < 0)) --quotient;
  // A time that was rounded (sums of times whose timescales have no common one that fits)
  // may lie up to one unit of its timescale below the exact time: when the exact time can
  // be a stream tick, that tick is meant, not the frame before it.
  if ((time.flags & kTimeFlagHasBeenRounded) != 0) {
    const __int128 upper = (static_cast<__int128>(time.value) + 1) * base.den;
    __int128 upperQuotient = upper / denominator;
    if (upper % denominator != 0 && (upper < 0) != (denominator < 0)) --upperQuotient;
    if (upperQuotient > quotient) quotient = upperQuotient;
  }
  const auto target = static_cast<int64_t>(
      std::clamp<__int128>(quotient, std::numeric_limits<int64_t>::min() / 2, std::numeric_limits<int64_t>::max() / 2));

  bool goOn = impl.hasCurrent && impl.currentPts <= target;
  if (goOn && !(impl.hasLookahead && impl.lookaheadPts > target) && !impl.finished) {
    // Going on decodes from what the decoder has read; a seek is cheaper only when the key
    // frame shown last at or before the target has not been read yet. The index holds
    // decode times in some containers (MP4) and presentation times in others (Matroska),
    // and with pictures stored out of order a key frame is decoded before it is shown: a
    // key frame indexed at or before target - reorder is shown at or before the target in
    // both, and one indexed at or before the furthest time read has been read in both.
    const int64_t shownBy = target > std::numeric_limits<int64_t>::min() / 2 + impl.reorder ? target - impl.reorder : target;
    const AVIndexEntry* key = avformat_index_get_entry_from_timestamp(impl.stream, shownBy, AVSEEK_FLAG_BACKWARD);
    goOn = key == nullptr || key->timestamp <= impl.sentUpTo;
  }
  const bool complete = goOn ? impl.DecodeUntil(target, stop) : impl.SeekAndDecode(target, stop);
  if (!complete) return nullptr;

  const AVFrame* shown = nullptr;
  int64_t shownPts = 0;
  if (impl.hasCurrent) {
    shown = impl.current;
    shownPts = impl.currentPts;
  } else if (impl.hasLookahead) {
    shown = impl.lookahead;
    shownPts = impl.lookaheadPts;
  } else {
    av_video_decoder::Fail(MediaError_t::Kind_t::damaged,
                           "The movie breaks off or cannot be decoded at the time asked for", impl.Name());
  }
  const Time_t shownTime = Time_t::Make(shownPts * base.num, base.den);
  // A movie whose data ends well before the time asked for is cut short.
  if (impl.finished && !impl.hasLookahead &&
      GetSeconds(time) - GetSeconds(shownTime) > 2 * impl.frameSeconds + 1e-9) {
    av_video_decoder::Fail(MediaError_t::Kind_t::damaged, "The movie breaks off before the time asked for",
                           impl.Name());
  }
  if (frameStart != nullptr) *frameStart = shownTime;
  return shown;
}

}  // namespace av::ffmpeg
