/*
 * Reads a card image through one C file handle while keeping its own size and position. Opening
 * measures the size once; Seek checks against that size and only records the offset, and Read
 * moves the handle there before reading and then advances the position by the bytes it got.
 */
#include "GDX_CardMedia.h"

#include <cerrno>

#include "BASE_Exception.h"
#include "BASE_Path.h"
#include "BASE_Utf.h"
#include "FIL_Exception.h"
#include "WIN_FileCopy.h"

namespace gdx::Card {

Media_t::Media_t(const std::wstring& path) : mPath(path) { Open(); }

Media_t::~Media_t() { Close(); }

void Media_t::Open() {
  if (mFile != nullptr) {
    std::fclose(mFile);
    mFile = nullptr;
  }
  mFile = std::fopen(base::string::ToUtf8(mPath).c_str(), "rb");
  if (mFile == nullptr) {
    if (errno == EBUSY) BASE_THROW(fil::FileInUse_t, mPath + L" File Busy");
    BASE_THROW(fil::FileNotFound_t, mPath);
  }
  // The value stays -1 when the seek fails, so one test below covers a failed seek and a failed
  // ftell.
  long end = -1;
  if (std::fseek(mFile, 0, SEEK_END) == 0) end = std::ftell(mFile);
  if (end < 0 || std::fseek(mFile, 0, SEEK_SET) != 0) {
    // The handle is closed here because a constructor that throws never reaches the destructor.
    std::fclose(mFile);
    mFile = nullptr;
    BASE_THROW(fil::MediaUnavailable_t, L"Drive: " + base::file::Path_t(mPath).Prefix());
  }
  mSize = static_cast<uint64_t>(end);
  mPosition = 0;
}

void Media_t::Close() {
  if (mFile == nullptr) return;
  std::fclose(mFile);
  mFile = nullptr;
  mSize = 0;
  mPosition = 0;
  mPath.clear();
}

void Media_t::Write(const void*, unsigned long) { BASE_ASSERT(false); }

uint64_t Media_t::Read(void* data, unsigned long n) {
  if (n == 0 || mPosition >= mSize) return 0;
  BASE_ASSERT(mFile != nullptr);
  if (std::fseek(mFile, static_cast<long>(mPosition), SEEK_SET) != 0) {
    BASE_THROW(fil::MediaUnavailable_t, L"Drive: " + base::file::Path_t(mPath).Prefix());
  }
  const std::size_t got = std::fread(data, 1, n, mFile);
  // A short count alone means the end of the file: with 100 bytes left, a request for 512 returns
  // 100. Only the error flag makes it a failure, and it is cleared so that it cannot spoil a later
  // read.
  if (got < n && std::ferror(mFile) != 0) {
    std::clearerr(mFile);
    BASE_THROW(fil::MediaUnavailable_t, L"Drive: " + base::file::Path_t(mPath).Prefix());
  }
  mPosition += got;
  return got;
}

void Media_t::Seek(unsigned long position) {
  if (position == mPosition) return;
  // A position equal to the size is accepted; Read then returns 0.
  if (position > mSize) BASE_THROW(fil::BadFilePosition_t, mPath, position);
  mPosition = position;
}

bool Media_t::IsBandwidthLimited() const { return win::UsbDeviceSpeed(mPath) != 2; }

}  // namespace gdx::Card
