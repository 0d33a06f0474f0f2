// The drawing layer's errors: the root of the family, an image that cannot be had, pixel
// memory or a drawing that failed, and an image file whose bytes cannot be brought into
// the form a caller needs.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_Exception.h"

namespace gdi {

class Exception_t : public glo::Exception_t {
 public:
  Exception_t(const char* file, uint16_t line, const std::wstring& message);
};

// An image could not be loaded or decoded; the message names the image.
class InvalidImage_t : public Exception_t {
 public:
  InvalidImage_t(const char* file, uint16_t line, const std::wstring& message);
};

// Pixel memory could not be had, or drawing or encoding an image failed.
class RenderFailed_t : public Exception_t {
 public:
  RenderFailed_t(const char* file, uint16_t line, const std::wstring& message = std::wstring());
};

// The image file at the path could not be read back whole or rewritten; the message is
// the path.
class BadImageStream_t : public Exception_t {
 public:
  BadImageStream_t(const char* file, uint16_t line, const std::wstring& path);
  const std::wstring& Path() const { return mPath; }

 private:
  std::wstring mPath;
};

}  // namespace gdi
