// The errors of the file layer. Each carries the path of the file it is about;
// BadFilePosition_t also carries the offset that could not be reached.
#pragma once

#include <cstdint>
#include <string>

#include "BASE_Exception.h"
#include "GLO_Exception.h"

namespace fil {

// The general failure to open: File_t throws it for system errors other than a read-only file
// system or refused permission, and for a path with a null character in it. CachedReadFile_t
// throws it even when permission was the cause.
class FileNotFound_t : public base::file::Exception_t {
 public:
  FileNotFound_t(const char* file, uint16_t line, const std::wstring& path);
};

// File_t::Open throws this for EACCES and EPERM.
class FilePermissionError_t : public base::file::Exception_t {
 public:
  FilePermissionError_t(const char* file, uint16_t line, const std::wstring& path);
};

// Stands for a read-only file system (EROFS), not for missing rights on a file.
class FileWriteProtectError_t : public base::file::Exception_t {
 public:
  FileWriteProtectError_t(const char* file, uint16_t line, const std::wstring& path);
};

class FileInUse_t : public base::file::Exception_t {
 public:
  FileInUse_t(const char* file, uint16_t line, const std::wstring& path);
};

class BadFile_t : public base::file::Exception_t {
 public:
  BadFile_t(const char* file, uint16_t line, const std::wstring& path);
};

class BadFileName_t : public base::file::Exception_t {
 public:
  BadFileName_t(const char* file, uint16_t line, const std::wstring& path);
};

// The path is usually empty, because closing a file clears its name.
class FileNotOpen_t : public base::file::Exception_t {
 public:
  FileNotOpen_t(const char* file, uint16_t line, const std::wstring& path);
};

class FileIsOpen_t : public base::file::Exception_t {
 public:
  FileIsOpen_t(const char* file, uint16_t line, const std::wstring& path);
};

class BadFilePosition_t : public base::file::Exception_t {
 public:
  BadFilePosition_t(const char* file, uint16_t line, const std::wstring& path, uint64_t offset);
  uint64_t Offset() const { return mOffset; }

 private:
  uint64_t mOffset;
};

// Derives from glo::Exception_t, unlike the types above, and therefore stores the path itself.
class MediaUnavailable_t : public glo::Exception_t {
 public:
  MediaUnavailable_t(const char* file, uint16_t line, const std::wstring& path);
  const std::wstring& Path() const { return mPath; }

 private:
  std::wstring mPath;
};

}  // namespace fil
