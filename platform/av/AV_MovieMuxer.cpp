/*
 * Takes encoded packets from several streams and writes them, interleaved, to one file. Streams
 * are added, then given their codec parameters; the call that completes the last stream writes the
 * header, and Finish writes the trailer and closes the file. Packets passed to Write before the
 * header exists are queued, then sent in order through the same Send as later ones, which converts
 * their times. AddStream, SetStreamCodec, Write and Finish each hold one lock for their whole
 * length, and failures are thrown as Failure_t.
 */
#include "AV_MovieMuxer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>

#include "AV_FFmpegInput.h"
#include "BASE_Utf.h"

namespace av::ffmpeg {

namespace av_movie_muxer {

// FFmpeg's codes of POSIX errors are the negated errno values, which stay small.
constexpr int kLargestPosixNumber = 4095;

// The encoder's time base is kept apart from the stream's because writing the header may change
// the latter. `ready` tells that the parameters are in place; the header waits for it on every
// stream.
struct StreamState_t {
  AVStream* stream = nullptr;
  AVRational codecTimeBase{0, 1};
  bool ready = false;
};

// The width and height of a JPEG or PNG picture from its header; false when the bytes do
// not give them.
bool PictureSize(const std::string& bytes, AVCodecID codec, int& width, int& height) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  if (codec == AV_CODEC_ID_PNG) {
    // The signature takes 8 bytes, the chunk length 4 and the name "IHDR" 4, so width and height,
    // big-endian, fill bytes 16 to 23.
    if (size < 24 || std::memcmp(b + 12, "IHDR", 4) != 0) return false;
    width = static_cast<int>((b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19]);
    height = static_cast<int>((b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23]);
    // A side with its top bit set turns negative in the int and is refused here together with
    // zero.
    return width > 0 && height > 0;
  }
  // JPEG: the markers after the start of the picture, each with its length, up to the
  // frame header (SOF0 to SOF15, leaving out DHT, JPG and DAC).
  std::size_t at = 2;
  while (at + 4 <= size) {
    if (b[at] != 0xFF) return false;
    const unsigned char marker = b[at + 1];
    // A marker may be preceded by extra 0xFF bytes; moving on by one finds the real marker.
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    const std::size_t length = (static_cast<std::size_t>(b[at + 2]) << 8) | b[at + 3];
    if (length < 2) return false;
    // The segment holds its length, one precision byte, then height before width. The bytes FF C0
    // 00 11 08 04 38 07 80 give height 0x0438 = 1080 and width 0x0780 = 1920.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (at + 9 > size) return false;
      height = (b[at + 5] << 8) | b[at + 6];
      width = (b[at + 7] << 8) | b[at + 8];
      return width > 0 && height > 0;
    }
    // The length counts its own two bytes but not the marker's two. Refusing lengths below 2 above
    // keeps each step on a segment's end.
    at += 2 + length;
  }
  return false;
}

}  // namespace av_movie_muxer

// Sorts by size of the code. A full disk is -28 and becomes POSIX error 28, while FFmpeg's own
// codes are built from four letters and far larger: invalid data, -1094995529, is reported as
// 1094996529 with FFmpeg's text.
Error_t ErrorFromCode(int code, const std::wstring& what) {
  // Has to come first, since ENOMEM is a POSIX number too and the next line would take it.
  if (code == AVERROR(ENOMEM)) return OutOfMemoryError();
  if (code < 0 && -code <= av_movie_muxer::kLargestPosixNumber) return UnknownError(what, PosixError(-code));
  Error_t cause;
  cause.domain = gcMediaErrorDomain;
  cause.code = 1000L + (code < 0 ? -static_cast<long>(code) : static_cast<long>(code));
  cause.localizedDescription = base::string::FromUtf8(ErrorText(code));
  return UnknownError(what, std::move(cause));
}

void ThrowCode(int code, const std::wstring& what) { throw Failure_t(ErrorFromCode(code, what)); }

// AddCoverStream, WriteHeader and Send expect the caller to hold `lock` and must not take it
// themselves, as the mutex is not recursive. Close runs without it, from the constructor and
// destructor, when no other thread may be using the muxer.
struct MovieMuxer_t::Impl_t {
  std::mutex lock;
  AVFormatContext* format = nullptr;
  std::vector<av_movie_muxer::StreamState_t> streams;
  // Packets written before the header, in order, with their stream.
  std::vector<std::pair<int, AVPacket*>> waiting;
  bool headerWritten = false;
  bool finished = false;
  AVDictionary* options = nullptr;
  std::string coverArt;

  // The cover picture's stream, added last so that the callers' stream numbers stay; -1
  // when there is no picture of a known kind.
  int AddCoverStream() {
    // Both signature tests below read from these bytes, the PNG one all 8 of them.
    if (coverArt.size() < 8) return -1;
    const auto* bytes = reinterpret_cast<const unsigned char*>(coverArt.data());
    AVCodecID codec = AV_CODEC_ID_NONE;
    if (bytes[0] == 0xFF && bytes[1] == 0xD8) codec = AV_CODEC_ID_MJPEG;
    if (std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) == 0) codec = AV_CODEC_ID_PNG;
    int width = 0, height = 0;
    if (codec == AV_CODEC_ID_NONE || !av_movie_muxer::PictureSize(coverArt, codec, width, height)) return -1;
    // The format context owns the stream, so nothing here frees it. Streams must be made before
    // avformat_write_header, which is why WriteHeader calls this first.
    AVStream* stream = avformat_new_stream(format, nullptr);
    if (stream == nullptr) throw Failure_t(OutOfMemoryError());
    stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    stream->codecpar->codec_id = codec;
    stream->codecpar->width = width;
    stream->codecpar->height = height;
    stream->disposition = AV_DISPOSITION_ATTACHED_PIC;
    stream->time_base = AVRational{1, 90000};
    // Marked ready at once, as no encoder will supply parameters for it.
    streams.push_back(av_movie_muxer::StreamState_t{stream, {1, 90000}, true});
    return static_cast<int>(streams.size()) - 1;
  }

  // The order matters: cover stream, header, cover picture, then the queued packets. No packet can
  // be sent before the header, because only then are the streams' time bases final.
  void WriteHeader() {
    const int cover = AddCoverStream();
    // FFmpeg takes the options it knows and leaves the rest in the dictionary, which Close frees.
    const int written = avformat_write_header(format, &options);
    if (written < 0) ThrowCode(written, L"The movie's header could not be written.");
    headerWritten = true;
    if (cover >= 0) {
      AVPacket* picture = av_packet_alloc();
      if (picture == nullptr) throw Failure_t(OutOfMemoryError());
      const int made = av_new_packet(picture, static_cast<int>(coverArt.size()));
      if (made < 0) {
        av_packet_free(&picture);
        ThrowCode(made, L"The movie could not be written.");
      }
      std::memcpy(picture->data, coverArt.data(), coverArt.size());
      picture->pts = picture->dts = 0;
      picture->flags |= AV_PKT_FLAG_KEY;
      const int result = Send(cover, picture);
      // Sending takes over the packet's data, also on failure, so only the empty packet is left to
      // free before the result is looked at.
      av_packet_free(&picture);
      if (result < 0) ThrowCode(result, L"The movie's cover picture could not be written.");
    }
    // Bound by reference, so av_packet_free nulls the queue's own pointer. If a send fails midway,
    // Close can then go over the whole queue without freeing a packet twice.
    for (auto& [stream, packet] : waiting) {
      const int result = Send(stream, packet);
      av_packet_free(&packet);
      if (result < 0) ThrowCode(result, L"The movie could not be written.");
    }
    waiting.clear();
  }

  // Converts the times from encoder to stream units: with a codec base of 1/30 and a stream base
  // of 1/15360, a time of 3 becomes 1536, both 0.1 s.
  int Send(int stream, AVPacket* packet) {
    AVStream* target = streams[stream].stream;
    packet->stream_index = stream;
    av_packet_rescale_ts(packet, streams[stream].codecTimeBase, target->time_base);
    return av_interleaved_write_frame(format, packet);
  }

  // Can be called again, since each pointer is nulled as it is released. The file is closed before
  // the context, because freeing the context does not close it; after Finish `pb` is already null
  // and is skipped.
  void Close() {
    for (auto& entry : waiting) av_packet_free(&entry.second);
    waiting.clear();
    if (format != nullptr) {
      if (format->pb != nullptr) avio_closep(&format->pb);
      avformat_free_context(format);
      format = nullptr;
    }
    av_dict_free(&options);
  }
};

MovieMuxer_t::MovieMuxer_t(const std::string& utf8Path, const MuxerOptions_t& options)
    : mImpl(std::make_unique<Impl_t>()) {
  Initialise();
  Impl_t& impl = *mImpl;
  // The file protocol alone: a name with a colon is never taken for another protocol.
  const std::string url = "file:" + utf8Path;
  const int made = avformat_alloc_output_context2(&impl.format, nullptr, options.formatName.c_str(), url.c_str());
  if (made < 0 || impl.format == nullptr) ThrowCode(made < 0 ? made : AVERROR(EINVAL), L"The movie could not be made.");
  // FFmpeg copies both strings, and a key given twice keeps its last value.
  for (const auto& [key, value] : options.metadata) av_dict_set(&impl.format->metadata, key.c_str(), value.c_str(), 0);
  impl.coverArt = options.coverArt;
  // The flags are gathered in one string, such as "+faststart+use_metadata_tags", because setting
  // "movflags" a second time would replace the first value.
  std::string flags;
  if (options.fastStart) flags += "+faststart";
  // Without it the QuickTime muxer keeps only the title of the movie's metadata. A sound
  // file ("ipod") keeps its tags as iTunes items, the only ones that carry a cover picture.
  if (!options.metadata.empty() && options.formatName != "ipod") flags += "+use_metadata_tags";
  if (!flags.empty()) av_dict_set(&impl.options, "movflags", flags.c_str(), 0);
  const int opened = avio_open(&impl.format->pb, url.c_str(), AVIO_FLAG_WRITE);
  if (opened < 0) {
    // A constructor that throws gets no destructor call, so the context and options have to be
    // released here.
    impl.Close();
    ThrowCode(opened, L"The movie file could not be created.");
  }
}

MovieMuxer_t::~MovieMuxer_t() { mImpl->Close(); }

int MovieMuxer_t::AddStream() {
  Impl_t& impl = *mImpl;
  std::lock_guard<std::mutex> guard(impl.lock);
  AVStream* stream = avformat_new_stream(impl.format, nullptr);
  if (stream == nullptr) throw Failure_t(OutOfMemoryError());
  // The entry goes in at the same position as FFmpeg's own stream, so the returned number serves
  // as the index in both. The time base 0/1 stands until SetStreamCodec replaces it.
  impl.streams.push_back(av_movie_muxer::StreamState_t{stream, {0, 1}, false});
  return static_cast<int>(impl.streams.size()) - 1;
}

void MovieMuxer_t::SetStreamCodec(int stream, const AVCodecContext* codec) {
  Impl_t& impl = *mImpl;
  std::lock_guard<std::mutex> guard(impl.lock);
  // A stream number out of range throws std::out_of_range here, before anything is changed.
  auto& state = impl.streams.at(static_cast<std::size_t>(stream));
  const int copied = avcodec_parameters_from_context(state.stream->codecpar, codec);
  if (copied < 0) ThrowCode(copied, L"The movie's stream could not be set up.");
  // A wish to the muxer, which may choose another base when it writes the header.
  state.stream->time_base = codec->time_base;
  if (codec->codec_type == AVMEDIA_TYPE_VIDEO) {
    state.stream->avg_frame_rate = codec->framerate;
    state.stream->r_frame_rate = codec->framerate;
    state.stream->sample_aspect_ratio = codec->sample_aspect_ratio;
  }
  state.codecTimeBase = codec->time_base;
  state.ready = true;
  // With picture and sound streams, the first call returns here and the second writes the header.
  // A stream added but never set up holds it back until Finish.
  for (const auto& other : impl.streams) {
    if (!other.ready) return;
  }
  if (!impl.headerWritten) impl.WriteHeader();
}

// The caller's packet is blank afterwards whether it was queued or sent, so it can be filled again
// at once. A queued packet's write error appears later, from the call that writes the header.
void MovieMuxer_t::Write(int stream, AVPacket* packet) {
  Impl_t& impl = *mImpl;
  std::lock_guard<std::mutex> guard(impl.lock);
  if (!impl.headerWritten) {
    AVPacket* kept = av_packet_alloc();
    if (kept == nullptr) throw Failure_t(OutOfMemoryError());
    // Moves the data into a packet of the queue's own instead of copying it.
    av_packet_move_ref(kept, packet);
    impl.waiting.emplace_back(stream, kept);
    return;
  }
  const int result = impl.Send(stream, packet);
  av_packet_unref(packet);
  if (result < 0) ThrowCode(result, L"The movie could not be written.");
}

// Calling it again after success does nothing.
void MovieMuxer_t::Finish() {
  Impl_t& impl = *mImpl;
  std::lock_guard<std::mutex> guard(impl.lock);
  if (impl.finished) return;
  // Reached when some stream never got its parameters; it also sends what is queued.
  if (!impl.headerWritten) impl.WriteHeader();
  // Also writes the packets FFmpeg still holds back for interleaving.
  const int trailer = av_write_trailer(impl.format);
  if (trailer < 0) ThrowCode(trailer, L"The movie could not be finished.");
  // The last buffered bytes reach the file here; a full disk shows now at the latest.
  avio_flush(impl.format->pb);
  // Read before closing, which frees `pb` and sets it to null. Write errors are remembered there,
  // so one from an earlier flush is found as well.
  const int error = impl.format->pb->error;
  const int closed = avio_closep(&impl.format->pb);
  if (error < 0) ThrowCode(error, L"The movie could not be finished.");
  if (closed < 0) ThrowCode(closed, L"The movie could not be finished.");
  impl.finished = true;
}

}  // namespace av::ffmpeg
