// The errors of the zip layer. zip::Exception_t carries a message; zip::FileException_t
// adds the path it is about, which is also its message. Every failure the zip library
// reports is zip::InvalidZipFileFormatException_t, with an empty message.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_Exception.h"

namespace zip {

class Exception_t : public glo::Exception_t {
 public:
  Exception_t(const char* file, uint16_t line, const std::wstring& message);
  // The narrow message is decoded from UTF-8.
  Exception_t(const char* file, uint16_t line, const std::string& message);
  ~Exception_t() override;
};

class FileException_t : public Exception_t {
 public:
  FileException_t(const char* file, uint16_t line, const std::wstring& path);
  const std::wstring& Path() const { return mPath; }

 private:
  std::wstring mPath;
};

#define ZIP_FILE_EXCEPTION(Name)                                                 \
  class Name : public FileException_t {                                          \
   public:                                                                       \
    Name(const char* file, uint16_t line, const std::wstring& path)              \
        : FileException_t(file, line, path) {}                                   \
  }

ZIP_FILE_EXCEPTION(InvalidFileException_t);
ZIP_FILE_EXCEPTION(FileAlreadyExistsException_t);
ZIP_FILE_EXCEPTION(InvalidZipFileException_t);
ZIP_FILE_EXCEPTION(InvalidOutputDirectoryException_t);
ZIP_FILE_EXCEPTION(NotEnoughSpaceException_t);
ZIP_FILE_EXCEPTION(CreateDirectoryException_t);

#undef ZIP_FILE_EXCEPTION

// An archive whose extraction would pass one of the caller's bounds (zip::UnzipLimits_t):
// too many entries, too many bytes, or an entry compressed beyond belief. The path is the
// archive's.
class UnzipLimitExceededException_t : public InvalidZipFileException_t {
 public:
  UnzipLimitExceededException_t(const char* file, uint16_t line, const std::wstring& path)
      : InvalidZipFileException_t(file, line, path) {}
};

class InvalidZipFileFormatException_t : public Exception_t {
 public:
  InvalidZipFileFormatException_t(const char* file, uint16_t line);
};

}  // namespace zip
