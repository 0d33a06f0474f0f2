// fil::CachedReadFile_t: a read-only random-access file whose reads are served from a
// cache of 4096-byte pages, for files read in many small parts at scattered offsets
// (map files). The page in use last is remembered apart from the cache, so repeated
// reads within one page need no lookup.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "FIL_FileIntf.h"
#include "GLO_MRUCache.h"

namespace fil {

// One page of a file: count valid bytes from the page's start.
class Page_t : public glo::RefCounter_t {
 public:
  static constexpr unsigned long kSize = 4096;

  // Fills the page with up to kSize bytes from offset. Errors: BadFilePosition_t when the
  // offset cannot be reached, base::file::Exception_t when fewer bytes arrive before the
  // end of the file.
  void Read(std::wstring const& path, std::FILE* stream, unsigned long offset);

  unsigned long mCount = 0;
  unsigned char mData[kSize];
};

class CachedReadFile_t : public FileIntf_t {
 public:
  static constexpr unsigned long kDefaultPageCount = 12;

  // Nothing open.
  CachedReadFile_t();
  // pageCount is the cache's capacity and must be at least 1.
  CachedReadFile_t(std::wstring const& path, unsigned long pageCount);
  // Opens folder + "/" + name (no doubled separator).
  CachedReadFile_t(std::wstring const& name, std::wstring const& folder);

  // For files read at scattered offsets all over their length, again and again (a tile's
  // routing graph under route searches): a file of at most maxBytes keeps every page it
  // has read until it is closed, in a table by page number, so that no page is read from
  // the file twice. Its whole size, in pages, is reserved at open against kHeldTotal, the
  // bound of the pages held by all files of the process; a larger file, or one that finds
  // no room left, has the cache of pageCount pages instead. Pages are still read one at a
  // time when first asked for, so a read error (a file cut short, a medium gone) surfaces
  // at the read as with the cache; a page whose read failed is not kept.
  struct HoldPages_t {
    unsigned long maxBytes;
  };
  static constexpr unsigned long kHeldTotal = 128UL << 20;
  CachedReadFile_t(std::wstring const& path, unsigned long pageCount, HoldPages_t hold);
  // The bytes reserved by open files that hold their pages.
  static unsigned long HeldTotal();

  // Opens the same path again with the same capacity (and holding rule); the copy has its
  // own handle, position and cache.
  CachedReadFile_t(CachedReadFile_t const& other);
  CachedReadFile_t& operator=(CachedReadFile_t const&) = delete;
  ~CachedReadFile_t() override;

  // Any failure to open is FileNotFound_t; the file stays closed after an error.
  void Open(std::wstring const& path);
  void Close();
  bool IsOpen() const { return mStream != nullptr || mFilledElsewhere; }
  std::wstring const& Name() const { return mPath; }

  // 0 when closed.
  unsigned long Size() const override;
  // Never moves the position past the size.
  unsigned long Read(void* dst, unsigned long n) override;
  // An offset past the size throws BadFilePosition_t.
  unsigned long ReadAt(unsigned long offset, void* dst, unsigned long n) override;
  // A read-only file: a failed assertion.
  void Write(void const* src, unsigned long n) override;
  unsigned long CurrentPosition() const override;
  // Both seeks only move the tracked position; the size itself is a valid target.
  unsigned long RelativeSeek(long delta) override;
  void AbsoluteSeek(unsigned long offset) override;
  // The bytes of the position's page.
  unsigned int GetBuffer(unsigned char const** ptr, unsigned int* backCount) override;
  CachedReadFile_t* CloneForRead() const override;

  unsigned long PageCount() const { return mPageCount; }
  // Whether this open file holds its pages (then the cache below stays empty), and how many
  // it has read so far.
  bool HoldsPages() const { return mHeldReserved != 0; }
  unsigned long HeldPages() const;
  // The cache itself, for inspection.
  using Cache_t = glo::PointerMRUCache_t<unsigned long, Page_t, glo::PointerMRURemovingNoOp_t<unsigned long, Page_t>>;
  Cache_t const& Cache() const { return mCache; }

 protected:
  // A reader whose pages come from elsewhere (FillPage), not from a file of the computer:
  // open from the start with the name and size given.
  CachedReadFile_t(std::wstring const& name, unsigned long size, unsigned long pageCount);
  // Fills the page with up to Page_t::kSize bytes from start: from the file's stream here.
  virtual void FillPage(Page_t& page, unsigned long start);

 private:
  static constexpr unsigned long kNoPage = 0xFFFFFFFF;

  // The page that holds the position, loaded when it is not cached.
  Page_t* PageForPosition();
  // A page not yet held or cached: filled and kept.
  Page_t* LoadPage(unsigned long start);
  // Reserves the held pages of an opened file when its rule and the total allow; releases.
  void ReserveHeld();
  void ReleaseHeld();

  std::FILE* mStream = nullptr;
  unsigned long mSize = 0;
  unsigned long mPosition = 0;
  std::wstring mPath;
  unsigned long mPageCount;
  Cache_t mCache;
  unsigned long mCurrentStart = kNoPage;
  Page_t* mCurrentPage = nullptr;
  bool mFilledElsewhere = false;
  // The largest file that holds its pages (0: none), the bytes reserved for this open file,
  // its pages by number.
  unsigned long mHoldMax = 0;
  unsigned long mHeldReserved = 0;
  std::vector<std::unique_ptr<Page_t>> mHeld;
};

}  // namespace fil
