/*
 * Opens a file or a block of memory as an FFmpeg format context, after checking from the content
 * that it is an accepted container. OpenFile and OpenMemory each set up mIo and then hand over to
 * Open, which probes, opens the demuxer and reads the stream information. A failure at any step
 * throws, and the destructor of the half-built Input_t releases what was acquired up to then.
 */
#include "AV_FFmpegInput.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string_view>

#include "AV_MediaError.h"
#include "BASE_Utf.h"

namespace av::ffmpeg {

namespace av_ffmpeg_input {

// The demuxers of movie and sound files. Their names as FFmpeg gives them; a demuxer whose
// name list holds one of these is accepted.
constexpr const char* kAcceptedFormats[] = {"mov", "mp4", "matroska", "avi", "mpegts", "mp3",
                                            "wav", "aiff", "flac", "ogg", "aac"};
// The same containers for libavformat's own check, with the aliases of mov and matroska. A format
// has to pass both lists, so they change together.
constexpr char kAcceptedFormatList[] = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,mpegts,mp3,wav,aiff,flac,ogg,aac";

constexpr int kIoBufferSize = 32 * 1024;

// A demuxer may carry several names, as in "matroska,webm"; one whole name that matches is enough,
// and a longer name that merely contains an accepted one does not count.
bool Accepted(const char* names) {
  if (names == nullptr) return false;
  std::string_view rest(names);
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string_view name = rest.substr(0, comma);
    for (const char* accepted : kAcceptedFormats) {
      if (name == accepted) return true;
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

[[noreturn]] void Fail(MediaError_t::Kind_t kind, const std::string& what, const std::string& name) {
  BASE_THROW(MediaError_t, kind, base::string::FromUtf8(what + ": " + name));
}

}  // namespace av_ffmpeg_input

void Initialise() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

std::unique_ptr<Input_t> Input_t::OpenFile(const std::string& utf8Path) {
  using av_ffmpeg_input::Fail;
  Initialise();
  std::unique_ptr<Input_t> input(new Input_t);
  input->mName = utf8Path;
  std::error_code error;
  // With the error code overload a path that cannot be examined gives false instead of a
  // filesystem exception, so it ends as unreadable too.
  if (!std::filesystem::is_regular_file(std::filesystem::u8path(utf8Path), error)) {
    Fail(MediaError_t::Kind_t::unreadable, "The movie file does not exist or is not a file", utf8Path);
  }
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  // The "file:" prefix keeps a path that itself contains a colon from being parsed as another
  // protocol.
  const int opened = avio_open2(&input->mIo, ("file:" + utf8Path).c_str(), AVIO_FLAG_READ, nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) {
    Fail(MediaError_t::Kind_t::unreadable, "The movie file could not be opened (" + ErrorText(opened) + ")", utf8Path);
  }
  input->Open();
  return input;
}

// The bytes are not copied: ReadMemory reads from them on demand, so they must outlive the
// returned input. A null pointer counts as zero bytes, whatever the size says.
std::unique_ptr<Input_t> Input_t::OpenMemory(const uint8_t* bytes, std::size_t size) {
  Initialise();
  std::unique_ptr<Input_t> input(new Input_t);
  input->mName = "(memory)";
  input->mMemoryIo = true;
  input->mBytes = bytes;
  input->mSize = bytes != nullptr ? size : 0;
  // Has to come from av_malloc, because libavformat may free or replace the buffer of a context.
  auto* buffer = static_cast<unsigned char*>(av_malloc(av_ffmpeg_input::kIoBufferSize));
  if (buffer == nullptr) throw std::bad_alloc();
  input->mIo = avio_alloc_context(buffer, av_ffmpeg_input::kIoBufferSize, 0, input.get(), &Input_t::ReadMemory,
                                  nullptr, &Input_t::SeekMemory);
  if (input->mIo == nullptr) {
    // Without a context nothing else owns the buffer, and the destructor would not find it.
    av_free(buffer);
    throw std::bad_alloc();
  }
  input->Open();
  return input;
}

void Input_t::Open() {
  using av_ffmpeg_input::Fail;
  const AVInputFormat* format = nullptr;
  // The content alone decides: a file name's extension would make any bytes named ".mp4"
  // count as a movie.
  const int probed = av_probe_input_buffer2(mIo, &format, nullptr, nullptr, 0, 0);
  // Invalid data or an early end says that the content is no known format, which is reported as
  // notAMovie below; any other error is a failure to read.
  if (probed < 0 && probed != AVERROR_INVALIDDATA && probed != AVERROR_EOF) {
    Fail(MediaError_t::Kind_t::unreadable, "The movie file could not be read (" + ErrorText(probed) + ")", mName);
  }
  if (probed < 0 || format == nullptr || !av_ffmpeg_input::Accepted(format->name)) {
    Fail(MediaError_t::Kind_t::notAMovie, "The file is not a movie", mName);
  }
  mFormat = avformat_alloc_context();
  if (mFormat == nullptr) throw std::bad_alloc();
  mFormat->pb = mIo;
  // Leaves mIo to the destructor: neither a failed open nor avformat_close_input closes it.
  mFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  av_dict_set(&options, "format_whitelist", av_ffmpeg_input::kAcceptedFormatList, 0);
  const int opened = avformat_open_input(&mFormat, mName.c_str(), format, &options);
  av_dict_free(&options);
  if (opened < 0) {
    // avformat_open_input has freed the context.
    mFormat = nullptr;
    Fail(MediaError_t::Kind_t::damaged, "The movie is damaged or incomplete (" + ErrorText(opened) + ")", mName);
  }
  const int found = avformat_find_stream_info(mFormat, nullptr);
  if (found < 0) {
    Fail(MediaError_t::Kind_t::damaged, "The movie is damaged or incomplete (" + ErrorText(found) + ")", mName);
  }
  if (mFormat->nb_streams == 0) Fail(MediaError_t::Kind_t::notAMovie, "The file holds no pictures or sound", mName);
}

Input_t::~Input_t() {
  // The demuxer goes first, since it may still use mIo while closing.
  if (mFormat != nullptr) avformat_close_input(&mFormat);
  if (mIo != nullptr) {
    if (mMemoryIo) {
      // Taken from the context, as the buffer may no longer be the one OpenMemory allocated;
      // avio_context_free does not release it.
      av_freep(&mIo->buffer);
      avio_context_free(&mIo);
    } else {
      avio_closep(&mIo);
    }
  }
}

// Relies on mPosition never exceeding mSize, which SeekMemory keeps, or the subtraction would
// wrap. Of 40000 bytes, requests for 32768 give 32768, then 7232, then AVERROR_EOF; the end is
// reported by that code and not by 0.
int Input_t::ReadMemory(void* opaque, uint8_t* buffer, int size) {
  auto* self = static_cast<Input_t*>(opaque);
  if (size <= 0) return 0;
  const std::size_t left = self->mSize - self->mPosition;
  if (left == 0) return AVERROR_EOF;
  const std::size_t count = std::min(left, static_cast<std::size_t>(size));
  std::memcpy(buffer, self->mBytes + self->mPosition, count);
  self->mPosition += count;
  return static_cast<int>(count);
}

int64_t Input_t::SeekMemory(void* opaque, int64_t offset, int whence) {
  auto* self = static_cast<Input_t*>(opaque);
  const auto size = static_cast<int64_t>(self->mSize);
  // A question for the size only, which must not move the position.
  if ((whence & AVSEEK_SIZE) != 0) return size;
  int64_t base = 0;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<int64_t>(self->mPosition); break;
    case SEEK_END: base = size; break;
    default: return AVERROR(EINVAL);
  }
  // Compares by subtraction so that a huge offset cannot overflow the sum. With 100 bytes and a
  // base of 90, an offset of 20 fails (90 > 80), while 10 lands on 100, a valid position where the
  // next read reports the end.
  if ((offset > 0 && base > size - offset) || base + offset < 0) return AVERROR(EINVAL);
  const int64_t target = base + offset;
  if (target > size) return AVERROR(EINVAL);
  self->mPosition = static_cast<std::size_t>(target);
  return target;
}

}  // namespace av::ffmpeg
