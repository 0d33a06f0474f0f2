// The errors the movie reader and writer report, as values: a domain, a code, texts and the
// error underneath. A failure of reading or writing is the catch-all error (code -11800 of
// the media domain) with its cause underneath: a failed write carries its POSIX number
// (28 no space left, 27 file too large), a broken source the media error's kind. Running
// out of memory is -11801.
#pragma once

#include <memory>
#include <string>

namespace av {

class MediaError_t;

inline constexpr char gcErrorDomain[] = "AVFoundationErrorDomain";
inline constexpr char gcPosixErrorDomain[] = "NSPOSIXErrorDomain";
// The causes of the media layer's own failures: the codes are MediaError_t kinds (0 to 5)
// and, from 1000 on, FFmpeg's error numbers negated (1000 + the positive number).
inline constexpr char gcMediaErrorDomain[] = "com.clipwright.media";

inline constexpr long gcErrorUnknown = -11800;
inline constexpr long gcErrorOutOfMemory = -11801;

struct Error_t {
  std::string domain;
  long code = 0;
  std::wstring localizedDescription;
  std::wstring localizedFailureReason;
  std::shared_ptr<const Error_t> underlyingError;

  // "<description> (<domain> <code>)", followed by the error underneath in the same form.
  std::string Text() const;
};

// The catch-all error over a cause.
Error_t UnknownError(const std::wstring& description, Error_t cause);
Error_t OutOfMemoryError();
// A POSIX error number (errno) as an error of its own.
Error_t PosixError(int number);
// The cause that a media error of the decoders stands for.
Error_t MediaErrorCause(const MediaError_t& error);

}  // namespace av
