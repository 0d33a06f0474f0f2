#include "GDX_MtpReaders.h"

#include <algorithm>
#include <cstring>

#include "BASE_Exception.h"
#include "BASE_Path.h"
#include "FIL_Exception.h"
#include "GDX_MtpDeviceManager.h"
#include "MTP_Controller.h"
#include "MTP_Exception.h"

namespace mtp {

namespace gdx_mtp_readers {

std::wstring Drive(const std::wstring& name) {
  const base::file::Path_t split(name);
  return split.Prefix() + split.Folder();
}

// The object of the path and its size; an unknown unit or object throws
// fil::MediaUnavailable_t.
std::pair<MtpObjectId_t, uint64_t> Open(const std::wstring& path) {
  try {
    MtpObjectId_t id = gdx::MtpDeviceManager().Id(path);
    const uint64_t size = Controller().ObjectSize(id);
    return {id, size};
  } catch (const glo::CommunicationsError_t&) {
    BASE_THROW(fil::MediaUnavailable_t, L"Device Name: " + Drive(path) + L" File: " +
                                            base::file::Path_t(path).BaseExtension());
  }
}

uint64_t SizeOf(const MtpObjectId_t& id, const std::wstring& name) {
  try {
    return Controller().ObjectSize(id);
  } catch (const glo::CommunicationsError_t&) {
    BASE_THROW(fil::MediaUnavailable_t, L"Device Name: " + Drive(name) + L" File: " +
                                            base::file::Path_t(name).BaseExtension());
  }
}

}  // namespace gdx_mtp_readers

CachedReadFile_t::CachedReadFile_t(std::pair<MtpObjectId_t, uint64_t> opened, const std::wstring& name,
                                   unsigned long pageCount)
    : fil::CachedReadFile_t(name, opened.second, std::max<unsigned long>(pageCount, 1)), mId(opened.first) {}

CachedReadFile_t::CachedReadFile_t(const std::wstring& path, unsigned long pageCount)
    : CachedReadFile_t(gdx_mtp_readers::Open(path), path, pageCount) {}

CachedReadFile_t::CachedReadFile_t(const MtpObjectId_t& id, const std::wstring& name, unsigned long pageCount)
    : CachedReadFile_t(std::make_pair(id, gdx_mtp_readers::SizeOf(id, name)), name, pageCount) {}

CachedReadFile_t::CachedReadFile_t(const CachedReadFile_t& other)
    : CachedReadFile_t(std::make_pair(other.mId, static_cast<uint64_t>(other.Size())), other.Name(),
                       other.PageCount()) {}

CachedReadFile_t::~CachedReadFile_t() = default;

void CachedReadFile_t::FillPage(fil::Page_t& page, unsigned long start) {
  page.mCount = 0;
  if (start > 0xFFFFFFFFul) return;  // the unit's offsets are 32 bits
  const uint32_t length = static_cast<uint32_t>(std::min<unsigned long>(fil::Page_t::kSize, Size() - start));
  try {
    page.mCount = Controller().Read(mId, static_cast<uint32_t>(start), length, page.mData);
  } catch (const Exception_t&) {
    BASE_THROW(fil::MediaUnavailable_t, L"Device Name: " + gdx_mtp_readers::Drive(Name()));
  }
}

unsigned int CachedReadFile_t::GetBuffer(unsigned char const** ptr, unsigned int* backCount) {
  try {
    return fil::CachedReadFile_t::GetBuffer(ptr, backCount);
  } catch (const std::exception&) {
    if (ptr) *ptr = nullptr;
    return 0;
  }
}

CachedReadFile_t* CachedReadFile_t::CloneForRead() const { return new CachedReadFile_t(*this); }

CardMedia_t::CardMedia_t(const std::wstring& path) : mName(path) {
  auto [id, size] = gdx_mtp_readers::Open(path);
  mId = id;
  mSize = size;
}

CardMedia_t::CardMedia_t(const MtpObjectId_t& id, const std::wstring& name)
    : mName(name), mId(id), mSize(gdx_mtp_readers::SizeOf(id, name)) {}

CardMedia_t::~CardMedia_t() = default;

uint64_t CardMedia_t::Size() const { return mSize; }
void CardMedia_t::Write(const void*, unsigned long) { BASE_ASSERT(false); }

uint64_t CardMedia_t::Read(void* data, unsigned long n) {
  if (n == 0) return 0;
  uint64_t got = 0;
  if (mPosition + n <= 0xFFFFFFFFull && n <= 0xFFFFFFFFul) {
    try {
      got = Controller().Read(mId, static_cast<uint32_t>(mPosition), static_cast<uint32_t>(n), data);
    } catch (const glo::CommunicationsError_t&) {
      got = 0;
    }
  }
  if (got < n) BASE_THROW(fil::MediaUnavailable_t, L"Drive: " + gdx_mtp_readers::Drive(mName));
  mPosition += n;
  return n;
}

void CardMedia_t::Seek(unsigned long position) {
  if (position == mPosition) return;
  if (position > mSize) BASE_THROW(fil::BadFilePosition_t, mName, position);
  mPosition = position;
}

const std::wstring& CardMedia_t::Name() const { return mName; }
bool CardMedia_t::IsReadOnly() const { return true; }
bool CardMedia_t::IsBandwidthLimited() const { return false; }

}  // namespace mtp
