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

class InvalidZipFileFormatException_t : public Exception_t {
 public:
  InvalidZipFileFormatException_t(const char* file, uint16_t line);
};

}  // namespace zip
