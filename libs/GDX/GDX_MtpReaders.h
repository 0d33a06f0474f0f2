// Readers of files that stay on an MTP unit, over the controller's byte-range read: a
// read-only file with a small most-recently-used cache of 4096-byte pages, and a read-only
// disk medium through which a map disk image on the unit opens.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "DSK_Media.h"
#include "FIL_FileIntf.h"

namespace mtp {

using MtpObjectId_t = std::pair<std::wstring, std::wstring>;

struct Page_t {
  static constexpr uint32_t kSize = 4096;
  uint64_t valid = 0;
  unsigned char bytes[kSize];
  // Fills the page from the unit; a unit that fails throws fil::MediaUnavailable_t.
  void Read(const std::wstring& name, const MtpObjectId_t& id, uint64_t offset, uint32_t length);
};

class CachedReadFile_t : public fil::FileIntf_t {
 public:
  // The path is found through the MTP device manager; a path on no known unit, or a size
  // that cannot be read, throws fil::MediaUnavailable_t.
  CachedReadFile_t(const std::wstring& path, std::size_t pageCount);
  CachedReadFile_t(const MtpObjectId_t& id, const std::wstring& name, std::size_t pageCount);
  // The same object, position 0, an empty cache.
  CachedReadFile_t(const CachedReadFile_t& other);
  ~CachedReadFile_t() override;

  unsigned long Size() const override;
  unsigned long Read(void* dst, unsigned long n) override;
  unsigned long ReadAt(unsigned long offset, void* dst, unsigned long n) override;
  // Not supported: a failed precondition.
  void Write(void const* src, unsigned long n) override;
  unsigned long CurrentPosition() const override;
  unsigned long RelativeSeek(long delta) override;
  void AbsoluteSeek(unsigned long offset) override;
  unsigned int GetBuffer(unsigned char const** ptr, unsigned int* backCount) override;
  FileIntf_t* CloneForRead() const override;

 private:
  Page_t* PageAt(uint64_t start);

  uint64_t mSize = 0;
  uint64_t mPosition = 0;
  std::wstring mName;
  MtpObjectId_t mId;
  std::size_t mCapacity;
  // Most recent first.
  std::list<std::pair<uint64_t, std::unique_ptr<Page_t>>> mPages;
  std::map<uint64_t, decltype(mPages)::iterator> mIndex;
  std::unique_ptr<Page_t> mSpare;
  uint64_t mLastStart = 0xFFFFFFFFu;
  Page_t* mLast = nullptr;
};

class CardMedia_t : public dsk::Media_t {
 public:
  // Throws fil::MediaUnavailable_t for a path on no known unit.
  explicit CardMedia_t(const std::wstring& path);
  CardMedia_t(const MtpObjectId_t& id, const std::wstring& name);
  ~CardMedia_t() override;

  uint64_t Size() const override;
  void Write(const void* data, unsigned long n) override;
  // Fewer bytes than asked throws fil::MediaUnavailable_t.
  uint64_t Read(void* data, unsigned long n) override;
  void Seek(unsigned long position) override;
  const std::wstring& Name() const override;
  bool IsReadOnly() const override;
  bool IsBandwidthLimited() const override;

 private:
  std::wstring mName;
  MtpObjectId_t mId;
  uint64_t mSize = 0;
  uint64_t mPosition = 0;
};

}  // namespace mtp
