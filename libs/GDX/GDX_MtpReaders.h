// Readers of files that stay on an MTP unit, over the controller's byte-range read: a
// read-only file with a small most-recently-used cache of 4096-byte pages, and a read-only
// disk medium through which a map disk image on the unit opens.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "DSK_Media.h"
#include "FIL_CachedReadFile.h"

namespace mtp {

using MtpObjectId_t = std::pair<std::wstring, std::wstring>;

// The paged reader of the file layer with its pages filled from the unit, one
// GetPartialObject per page.
class CachedReadFile_t : public fil::CachedReadFile_t {
 public:
  // The path is found through the MTP device manager; a path on no known unit, or a size
  // that cannot be read, throws fil::MediaUnavailable_t.
  CachedReadFile_t(const std::wstring& path, unsigned long pageCount);
  CachedReadFile_t(const MtpObjectId_t& id, const std::wstring& name, unsigned long pageCount);
  // The same object, position 0, an empty cache.
  CachedReadFile_t(const CachedReadFile_t& other);
  ~CachedReadFile_t() override;

  // A failure inside (the unit gone) gives 0.
  unsigned int GetBuffer(unsigned char const** ptr, unsigned int* backCount) override;
  CachedReadFile_t* CloneForRead() const override;

 protected:
  // The valid count is what the unit returned (0 when it is closed or the read fails); a
  // unit that fails throws fil::MediaUnavailable_t.
  void FillPage(fil::Page_t& page, unsigned long start) override;

 private:
  CachedReadFile_t(std::pair<MtpObjectId_t, uint64_t> opened, const std::wstring& name, unsigned long pageCount);

  MtpObjectId_t mId;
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
