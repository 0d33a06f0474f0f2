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

void Page_t::Read(const std::wstring& name, const MtpObjectId_t& id, uint64_t offset, uint32_t length) {
  valid = 0;
  if (offset > 0xFFFFFFFFull) return;  // the unit's offsets are 32 bits
  try {
    valid = Controller().Read(id, static_cast<uint32_t>(offset), std::min<uint32_t>(length, kSize), bytes);
  } catch (const Exception_t&) {
    BASE_THROW(fil::MediaUnavailable_t, L"Device Name: " + gdx_mtp_readers::Drive(name));
  }
}

CachedReadFile_t::CachedReadFile_t(const std::wstring& path, std::size_t pageCount)
    : mName(path), mCapacity(std::max<std::size_t>(pageCount, 1)) {
  auto [id, size] = gdx_mtp_readers::Open(path);
  mId = id;
  mSize = size;
}

CachedReadFile_t::CachedReadFile_t(const MtpObjectId_t& id, const std::wstring& name, std::size_t pageCount)
    : mSize(gdx_mtp_readers::SizeOf(id, name)), mName(name), mId(id), mCapacity(std::max<std::size_t>(pageCount, 1)) {}

CachedReadFile_t::CachedReadFile_t(const CachedReadFile_t& other)
    : fil::FileIntf_t(), mSize(other.mSize), mName(other.mName), mId(other.mId), mCapacity(other.mCapacity) {}

CachedReadFile_t::~CachedReadFile_t() = default;

unsigned long CachedReadFile_t::Size() const { return mSize; }
unsigned long CachedReadFile_t::CurrentPosition() const { return mPosition; }

Page_t* CachedReadFile_t::PageAt(uint64_t start) {
  if (start == mLastStart && mLast) return mLast;
  if (auto found = mIndex.find(start); found != mIndex.end()) {
    mPages.splice(mPages.begin(), mPages, found->second);
  } else {
    std::unique_ptr<Page_t> page = mSpare ? std::move(mSpare) : std::make_unique<Page_t>();
    page->Read(mName, mId, start, static_cast<uint32_t>(std::min<uint64_t>(Page_t::kSize, mSize - start)));
    if (mPages.size() >= mCapacity) {
      mIndex.erase(mPages.back().first);
      mSpare = std::move(mPages.back().second);  // kept for the next load
      mPages.pop_back();
    }
    mPages.emplace_front(start, std::move(page));
    mIndex[start] = mPages.begin();
  }
  mLastStart = start;
  mLast = mPages.front().second.get();
  return mLast;
}

unsigned long CachedReadFile_t::Read(void* dst, unsigned long n) {
  auto* to = static_cast<unsigned char*>(dst);
  unsigned long copied = 0;
  while (copied < n && mPosition < mSize) {
    const uint64_t start = mPosition - mPosition % Page_t::kSize;
    Page_t* page = PageAt(start);
    const uint64_t inPage = mPosition - start;
    if (page->valid <= inPage) break;
    const uint64_t wanted = std::min<uint64_t>(Page_t::kSize - inPage, n - copied);
    const uint64_t take = std::min<uint64_t>(wanted, page->valid - inPage);
    std::memcpy(to + copied, page->bytes + inPage, take);
    copied += take;
    mPosition += take;
    if (take < wanted) break;  // the end of the file, or a short read from the unit
  }
  return copied;
}

unsigned long CachedReadFile_t::ReadAt(unsigned long offset, void* dst, unsigned long n) {
  if (offset > mSize) return 0;
  mPosition = offset;
  return Read(dst, n);
}

void CachedReadFile_t::Write(void const*, unsigned long) { BASE_ASSERT(false); }

unsigned long CachedReadFile_t::RelativeSeek(long delta) {
  const long long target = static_cast<long long>(mPosition) + delta;
  if (target < 0 || static_cast<uint64_t>(target) > mSize) BASE_THROW(base::file::Exception_t, mName);
  mPosition = static_cast<uint64_t>(target);
  return mPosition;
}

void CachedReadFile_t::AbsoluteSeek(unsigned long offset) {
  if (offset == mPosition) return;
  if (offset > mSize) BASE_THROW(fil::BadFilePosition_t, mName, offset);
  mPosition = offset;
}

unsigned int CachedReadFile_t::GetBuffer(unsigned char const** ptr, unsigned int* backCount) {
  if (ptr) *ptr = nullptr;
  try {
    if (mPosition >= mSize) return 0;
    const uint64_t start = mPosition - mPosition % Page_t::kSize;
    Page_t* page = PageAt(start);
    const uint64_t inPage = mPosition - start;
    if (page->valid <= inPage) return 0;
    if (ptr) *ptr = page->bytes + inPage;
    if (backCount) *backCount = static_cast<unsigned int>(inPage + 1);
    return static_cast<unsigned int>(page->valid - inPage);
  } catch (const std::exception&) {
    return 0;
  }
}

fil::FileIntf_t* CachedReadFile_t::CloneForRead() const { return new CachedReadFile_t(*this); }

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
