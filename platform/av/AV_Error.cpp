/*
 * Builds Error_t values from different kinds of failure and turns them into text. A POSIX number,
 * a media error or an exception becomes a plain cause with nothing underneath; UnknownError puts
 * such a cause under the catch-all code, and Text follows that chain from the outside in.
 */
#include "AV_Error.h"

#include <cstring>

#include "AV_ExceptionCause.h"
#include "AV_MediaError.h"
#include "BASE_Utf.h"

namespace av {

// Recurses once for each error underneath: PosixError(28) wrapped by UnknownError reads
// "<description> <reason> (AVFoundationErrorDomain -11800); underneath: <reason>
// (NSPOSIXErrorDomain 28)".
std::string Error_t::Text() const {
  std::string text = base::string::ToUtf8(localizedDescription);
  if (!localizedFailureReason.empty()) {
    text += ' ';
    text += base::string::ToUtf8(localizedFailureReason);
  }
  text += " (" + domain + " " + std::to_string(code) + ")";
  if (underlyingError != nullptr) text += "; underneath: " + underlyingError->Text();
  return text;
}

Error_t UnknownError(const std::wstring& description, Error_t cause) {
  Error_t error;
  error.domain = gcErrorDomain;
  error.code = gcErrorUnknown;
  error.localizedDescription = description;
  // Copied before the next statement moves the cause away; in the other order the reason would
  // come from a moved-from string.
  error.localizedFailureReason = cause.localizedDescription;
  error.underlyingError = std::make_shared<const Error_t>(std::move(cause));
  return error;
}

Error_t OutOfMemoryError() {
  Error_t error;
  error.domain = gcErrorDomain;
  error.code = gcErrorOutOfMemory;
  error.localizedDescription = L"There is not enough memory to write the movie.";
  return error;
}

Error_t PosixError(int number) {
  Error_t error;
  error.domain = gcPosixErrorDomain;
  error.code = number;
  char buffer[256] = {};
  // The GNU strerror_r returns the text, which may or may not be in the buffer.
  const char* text = strerror_r(number, buffer, sizeof(buffer));
  error.localizedDescription = base::string::FromUtf8(text != nullptr ? text : "");
  return error;
}

Error_t MediaErrorCause(const MediaError_t& failure) {
  Error_t error;
  error.domain = gcMediaErrorDomain;
  error.code = static_cast<long>(failure.Kind());
  error.localizedDescription = failure.Message();
  return error;
}

Error_t ExceptionCause(const std::exception& failure) {
  Error_t error;
  error.domain = gcMediaErrorDomain;
  error.code = static_cast<long>(MediaError_t::Kind_t::invalidComposition);
  error.localizedDescription = base::string::FromUtf8(failure.what());
  return error;
}

}  // namespace av
