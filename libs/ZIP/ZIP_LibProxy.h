// The one door to the zip library: one call per library function. Wide paths, names and
// passwords become narrow text in the system encoding (UTF-8); a failure the library
// reports becomes zip::InvalidZipFileFormatException_t. The library's own types stay in
// the .cpp file: handles are opaque pointers here.
#pragma once

#include <cstdint>
#include <string>

namespace zip {

// The narrow form of text; an empty password or comment is no text at all (null).
class ConvertString {
 public:
  explicit ConvertString(std::wstring const& text);
  char const* get() const { return mEmpty ? nullptr : mText.c_str(); }
  std::string const& str() const { return mText; }

 private:
  std::string mText;
  bool mEmpty;
};

namespace ZipLibProxy {

using ZipHandle_t = void*;
using UnzHandle_t = void*;

// What the central directory records of one entry.
struct FileInfo_t {
  unsigned long dosDate = 0;
  unsigned long crc = 0;
  unsigned long long compressedSize = 0;
  unsigned long long uncompressedSize = 0;
  unsigned long externalAttributes = 0;
};

// The library's end-of-list code.
constexpr int cEndOfListOfFile = -100;

// False: the system's zip library cannot use passwords. Its traditional encryption
// reads the checksum table of zlib with the wrong element size on 64-bit systems, so the
// entries it would encrypt open with no password, and its reader is built without
// decryption. Archives with a password are refused instead of written unreadable.
bool PasswordsSupported();

// append: 0 creates (replacing any file), 1 appends past the end, 2 adds to the archive.
ZipHandle_t PzipOpen(std::wstring const& path, int append);
// Opens a new entry. dosDate is the date × 65536 + the time in the zip format's DOS form.
void PzipOpenNewFileInZip3(ZipHandle_t handle, std::wstring const& name, unsigned long dosDate,
                           int method, int level, int raw, int windowBits, int memLevel,
                           int strategy, std::wstring const& password, unsigned long crc);
void PzipWriteInFileInZip(ZipHandle_t handle, void const* data, unsigned int n);
void PzipCloseFileInZip(ZipHandle_t handle);
int PzipClose(ZipHandle_t handle, char const* comment);

UnzHandle_t PunzOpen(std::wstring const& path);
// The entry count the archive records.
unsigned long long PunzGetGlobalInfo(UnzHandle_t handle);
// 0, or cEndOfListOfFile after the last entry; throws on anything else.
int PunzGoToNextFile(UnzHandle_t handle);
int PunzClose(UnzHandle_t handle);
void PunzOpenCurrentFilePassword(UnzHandle_t handle, std::wstring const& password);
int PunzCloseCurrentFile(UnzHandle_t handle);
// The count of bytes read; 0 at the end of the entry.
int PunzReadCurrentFile(UnzHandle_t handle, void* buffer, unsigned int n);
// Where the current entry's data begins in the archive file; valid once the entry is open.
unsigned long long PunzGetCurrentFileZStreamPos64(UnzHandle_t handle);
// The entry's header and its name (read into a 1024-byte buffer, converted from UTF-8).
void PunzGetCurrentFileInfo(UnzHandle_t handle, FileInfo_t& info, std::wstring& name);
// Copies at most size bytes of the archive comment; returns the count copied.
int PunzGetGlobalComment(UnzHandle_t handle, char* buffer, unsigned long size);

// The library's crc-32 of the bytes, continuing from crc (0 to start).
unsigned long Crc32(unsigned long crc, void const* data, unsigned int n);

}  // namespace ZipLibProxy

// Closes the archive being written with the comment "Decode Filenames" unless it was
// closed already.
class ZipHandleGuard_t {
 public:
  explicit ZipHandleGuard_t(ZipLibProxy::ZipHandle_t handle) : mHandle(handle) {}
  ~ZipHandleGuard_t();
  ZipHandleGuard_t(ZipHandleGuard_t const&) = delete;
  ZipHandleGuard_t& operator=(ZipHandleGuard_t const&) = delete;
  ZipLibProxy::ZipHandle_t get() const { return mHandle; }
  // Closes now and returns the library's result.
  int Close();

 private:
  ZipLibProxy::ZipHandle_t mHandle;
};

// Closes the current entry and then the archive being read.
class UnzHandleGuard_t {
 public:
  explicit UnzHandleGuard_t(ZipLibProxy::UnzHandle_t handle) : mHandle(handle) {}
  ~UnzHandleGuard_t();
  UnzHandleGuard_t(UnzHandleGuard_t const&) = delete;
  UnzHandleGuard_t& operator=(UnzHandleGuard_t const&) = delete;
  ZipLibProxy::UnzHandle_t get() const { return mHandle; }

 private:
  ZipLibProxy::UnzHandle_t mHandle;
};

}  // namespace zip
