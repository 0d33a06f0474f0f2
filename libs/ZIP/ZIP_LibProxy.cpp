/*
 * Wraps minizip's C interface for writing and reading archives: wide strings go in as UTF-8, and
 * most failures come out as InvalidZipFileFormatException_t. The close calls return minizip's code
 * instead. A writer opens the archive, then opens, fills and closes one entry at a time, and
 * closes the archive last; a reader steps through the entries in a similar way. The two guards at
 * the end close a handle that is still held when they are destroyed.
 */
#include "ZIP_LibProxy.h"

#include <unzip.h>
#include <zip.h>
#include <zlib.h>

#include "BASE_Utf.h"
#include "FND_RegularFile.h"
#include "ZIP_Exception.h"
#include "ZIP_Utilities.h"

namespace zip {

ConvertString::ConvertString(std::wstring const& text)
    : mText(base::string::ToUtf8(text)), mEmpty(text.empty()) {}

namespace ZipLibProxy {

namespace zip_libproxy {
// The casts check nothing at run time, so a writing handle must go through Z and a reading handle
// through U.
zipFile Z(ZipHandle_t h) { return static_cast<zipFile>(h); }
unzFile U(UnzHandle_t h) { return static_cast<unzFile>(h); }
}  // namespace zip_libproxy
using zip_libproxy::U;
using zip_libproxy::Z;

bool PasswordsSupported() { return false; }

ZipHandle_t PzipOpen(std::wstring const& path, int append) {
  ConvertString p(path);
  // The append value is passed on as minizip's own mode for creating or extending an archive.
  zipFile h = zipOpen64(p.str().c_str(), append);
  if (h == nullptr) BASE_THROW(InvalidZipFileFormatException_t);
  return h;
}

void PzipOpenNewFileInZip3(ZipHandle_t handle, std::wstring const& name, unsigned long dosDate,
                           int method, int level, int raw, int windowBits, int memLevel,
                           int strategy, std::wstring const& password, unsigned long crc) {
  // Refused before the entry is opened, so a caller asking for encryption gets an error and not a
  // plain entry.
  if (!password.empty() && !PasswordsSupported()) BASE_THROW(InvalidZipFileFormatException_t);
  zip_fileinfo info{};
  info.dosDate = dosDate;
  // Named objects keep the converted texts alive until the call below has returned.
  ConvertString n(name);
  ConvertString pw(password);
  const int r = zipOpenNewFileInZip3(Z(handle), n.str().c_str(), &info, nullptr, 0, nullptr, 0,
                                     nullptr, method, level, raw, windowBits, memLevel, strategy,
                                     pw.get(), crc);
  if (r != ZIP_OK) BASE_THROW(InvalidZipFileFormatException_t);
}

void PzipWriteInFileInZip(ZipHandle_t handle, void const* data, unsigned int n) {
  if (zipWriteInFileInZip(Z(handle), data, n) < 0) BASE_THROW(InvalidZipFileFormatException_t);
}

void PzipCloseFileInZip(ZipHandle_t handle) {
  // Closing flushes the last compressed data and completes the entry's sizes and checksum, so an
  // entry is not whole until this succeeds.
  if (zipCloseFileInZip(Z(handle)) != ZIP_OK) BASE_THROW(InvalidZipFileFormatException_t);
}

// This writes the central directory, without which the archive cannot be read. The result is
// returned, not thrown, because the guard's destructor also gets here.
int PzipClose(ZipHandle_t handle, char const* comment) { return zipClose(Z(handle), comment); }

UnzHandle_t PunzOpen(std::wstring const& path) {
  // Only a regular file: a named pipe or a device is refused without blocking.
  const fnd::RegularFileName_t file(base::string::ToUtf8(path));
  if (!file.IsRegular()) BASE_THROW(InvalidZipFileFormatException_t);
  // Opens the name supplied by the checked object, not the original path, while that object is
  // still alive.
  unzFile h = unzOpen64(file.Name().c_str());
  if (h == nullptr) BASE_THROW(InvalidZipFileFormatException_t);
  return h;
}

unsigned long long PunzGetGlobalInfo(UnzHandle_t handle) {
  unz_global_info64 info{};
  if (unzGetGlobalInfo64(U(handle), &info) != UNZ_OK) BASE_THROW(InvalidZipFileFormatException_t);
  // This is the count the archive states about itself, not one found by walking its entries.
  return info.number_entry;
}

int PunzGoToNextFile(UnzHandle_t handle) {
  const int r = unzGoToNextFile(U(handle));
  // The end of the list is no error: its code is returned so that the caller's loop can stop.
  if (r != UNZ_OK && r != UNZ_END_OF_LIST_OF_FILE) BASE_THROW(InvalidZipFileFormatException_t);
  return r;
}

int PunzClose(UnzHandle_t handle) { return unzClose(U(handle)); }

void PunzOpenCurrentFilePassword(UnzHandle_t handle, std::wstring const& password) {
  ConvertString pw(password);
  if (unzOpenCurrentFilePassword(U(handle), pw.get()) != UNZ_OK)
    BASE_THROW(InvalidZipFileFormatException_t);
}

// minizip reports a checksum mismatch here, after the entry has been read to its end, so an
// extracting caller must look at the result.
int PunzCloseCurrentFile(UnzHandle_t handle) { return unzCloseCurrentFile(U(handle)); }

int PunzReadCurrentFile(UnzHandle_t handle, void* buffer, unsigned int n) {
  const int r = unzReadCurrentFile(U(handle), buffer, n);
  // Zero means the end of the entry; a positive count may be smaller than n.
  if (r < 0) BASE_THROW(InvalidZipFileFormatException_t);
  return r;
}

unsigned long long PunzGetCurrentFileZStreamPos64(UnzHandle_t handle) {
  return unzGetCurrentFileZStreamPos64(U(handle));
}

void PunzGetCurrentFileInfo(UnzHandle_t handle, FileInfo_t& info, std::wstring& name) {
  unz_file_info64 raw{};
  // Zero-filled and passed one byte short, so the name is terminated even when it fills the space;
  // at most 1023 bytes are kept.
  char buffer[1024] = {};
  if (unzGetCurrentFileInfo64(U(handle), &raw, buffer, sizeof buffer - 1, nullptr, 0, nullptr, 0) !=
      UNZ_OK)
    BASE_THROW(InvalidZipFileFormatException_t);
  info.dosDate = raw.dosDate;
  info.crc = raw.crc;
  info.compressedSize = raw.compressed_size;
  info.uncompressedSize = raw.uncompressed_size;
  info.externalAttributes = raw.external_fa;
  name = base::string::FromUtf8(std::string(buffer));
}

int PunzGetGlobalComment(UnzHandle_t handle, char* buffer, unsigned long size) {
  // A comment that fills the buffer gets no terminating zero, so callers must go by the returned
  // count.
  const int r = unzGetGlobalComment(U(handle), buffer, size);
  if (r < 0) BASE_THROW(InvalidZipFileFormatException_t);
  return r;
}

unsigned long Crc32(unsigned long crc, void const* data, unsigned int n) {
  // The checksum is a running value: start with 0 and pass each result to the next call.
  return ::crc32(crc, static_cast<Bytef const*>(data), n);
}

}  // namespace ZipLibProxy

ZipHandleGuard_t::~ZipHandleGuard_t() {
  // The result is lost here, so a caller that must know whether the archive was completed calls
  // Close itself first.
  if (mHandle) Close();
}

int ZipHandleGuard_t::Close() {
  ZipLibProxy::ZipHandle_t h = mHandle;
  // Cleared before closing, so a second Close or the destructor does nothing and the handle is not
  // closed twice.
  mHandle = nullptr;
  return h ? ZipLibProxy::PzipClose(h, cGlobalCommentDecodeUrls) : 0;
}

UnzHandleGuard_t::~UnzHandleGuard_t() {
  if (!mHandle) return;
  // The entry is closed before its archive. If none is open, minizip only returns an error code,
  // which is ignored.
  ZipLibProxy::PunzCloseCurrentFile(mHandle);
  ZipLibProxy::PunzClose(mHandle);
}

}  // namespace zip
