// Writing encoded packets into a movie file with FFmpeg's muxers (QuickTime, MPEG-4, M4A),
// shared by the movie writer and the sound conversion: streams are added first, each gets
// its encoder's parameters when the encoder is open, and the file's header is written once
// every stream has them; packets that come earlier wait for it. Packets of all streams are
// interleaved by time; Write may be called from several threads. Internal to this folder:
// FFmpeg's types appear only as declarations.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AV_Error.h"

struct AVCodecContext;
struct AVPacket;

namespace av::ffmpeg {

// A failure of writing or encoding, with the error reported for it.
class Failure_t : public std::exception {
 public:
  explicit Failure_t(Error_t error) : mError(std::move(error)) {}
  const char* what() const noexcept override { return "media write failure"; }
  const Error_t& Error() const { return mError; }

 private:
  Error_t mError;
};

// The error reported for an FFmpeg error code: out of memory, else the catch-all error with
// the POSIX number underneath when the code is one (a full disk, a file too large), else
// FFmpeg's own code and text.
Error_t ErrorFromCode(int code, const std::wstring& what);
[[noreturn]] void ThrowCode(int code, const std::wstring& what);

struct MuxerOptions_t {
  std::string formatName = "mov";  // FFmpeg's muxer: "mov", "mp4" or "ipod"
  bool fastStart = false;          // the index before the media data
  // Movie metadata, key and UTF-8 value, written as the muxer's metadata tags.
  std::vector<std::pair<std::string, std::string>> metadata;
  // A cover picture (JPEG or PNG bytes), written as the file's cover art after the other
  // streams; other bytes are left out.
  std::string coverArt;
};

class MovieMuxer_t {
 public:
  // Opens the file at the UTF-8 path for writing (replacing it). Failure_t when it cannot.
  MovieMuxer_t(const std::string& utf8Path, const MuxerOptions_t& options);
  // Closes the file without finishing it.
  ~MovieMuxer_t();
  MovieMuxer_t(const MovieMuxer_t&) = delete;
  MovieMuxer_t& operator=(const MovieMuxer_t&) = delete;

  // A new stream's index; before the first SetStreamCodec.
  int AddStream();
  // The stream's parameters from its open encoder. Writes the header when every stream has
  // them. Failure_t when the header cannot be written.
  void SetStreamCodec(int stream, const AVCodecContext* codec);
  // Writes the packet (times in the codec's time base) to the stream; takes its data.
  // Failure_t when writing fails.
  void Write(int stream, AVPacket* packet);
  // Writes what waits, the trailer (and with fast start moves the index to the front), and
  // closes the file. Failure_t when that fails.
  void Finish();

 private:
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
};

}  // namespace av::ffmpeg
