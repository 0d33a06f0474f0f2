// Opening a movie for FFmpeg, shared by the probe and the decoders of this folder (and by
// nothing outside it: FFmpeg's headers stay out of the layer's public headers). A file is
// read through the "file" protocol only, bytes in memory through our own reader, and only
// the container formats of movies and sound files are accepted, so that a playlist or a
// concatenation script never makes FFmpeg open other files or addresses.
#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace av::ffmpeg {

// Silences FFmpeg's own console output (errors reach callers as MediaError_t); once a process.
void Initialise();

// The text of an FFmpeg error code.
std::string ErrorText(int code);

class Input_t {
 public:
  // MediaError_t: unreadable, notAMovie or damaged (see Asset_t), naming the file.
  static std::unique_ptr<Input_t> OpenFile(const std::string& utf8Path);
  static std::unique_ptr<Input_t> OpenMemory(const uint8_t* bytes, std::size_t size);
  ~Input_t();
  Input_t(const Input_t&) = delete;
  Input_t& operator=(const Input_t&) = delete;

  AVFormatContext* Format() const { return mFormat; }
  // The name used in error texts: the path, or "(memory)".
  const std::string& Name() const { return mName; }

 private:
  Input_t() = default;
  void Open();

  static int ReadMemory(void* opaque, uint8_t* buffer, int size);
  static int64_t SeekMemory(void* opaque, int64_t offset, int whence);

  std::string mName;
  AVFormatContext* mFormat = nullptr;
  AVIOContext* mIo = nullptr;
  bool mMemoryIo = false;
  const uint8_t* mBytes = nullptr;
  std::size_t mSize = 0;
  std::size_t mPosition = 0;
};

}  // namespace av::ffmpeg
