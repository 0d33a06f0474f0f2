// Errors of JNX raster-map files. Each carries the source position of the throw and, in
// most cases, an empty text; the file errors also carry the path of the file.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_Exception.h"

namespace jnx {

class Exception_t : public glo::Exception_t {
 public:
  Exception_t(const char* file, uint16_t line, const std::wstring& text = std::wstring());
};

// An error about one JNX file; the path may be filled in by a caller that knows it.
class FileException_t : public Exception_t {
 public:
  FileException_t(const char* file, uint16_t line, const std::wstring& path, const std::wstring& text = std::wstring());
  const std::wstring& Path() const { return mPath; }
  void Path(const std::wstring& path) { mPath = path; }

 private:
  std::wstring mPath;
};

// The file cannot be opened.
class FileOpenException_t : public FileException_t {
 public:
  using FileException_t::FileException_t;
};

// A write left the stream failed.
class FileWriteException_t : public FileException_t {
 public:
  using FileException_t::FileException_t;
};

// Malformed or truncated content.
class InvalidFileException_t : public FileException_t {
 public:
  using FileException_t::FileException_t;
};

// A file or block of a newer version than this program reads.
class FutureFileException_t : public InvalidFileException_t {
 public:
  using InvalidFileException_t::InvalidFileException_t;
};

}  // namespace jnx
