/*
 * Turns reads at a file position into copies out of whole pages. Read and GetBuffer both ask
 * PageForPosition, which tries the current page, then the one store this open file uses, and on a
 * miss has LoadPage fill a page through FillPage. ReserveHeld picks the store at open: the table
 * when mHeldReserved is not zero, otherwise the cache. The size is taken once in Open and bounds
 * every later read and seek. Position and current page are plain fields without a lock, so threads
 * need a clone each.
 */
#include "FIL_CachedReadFile.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>

#include "BASE_Exception.h"
#include "FIL_Exception.h"
#include "FIL_File.h"
#include "FND_RegularFile.h"

namespace fil {

namespace fil_cachedreadfile {
// A larger offset would turn negative when cast to off_t.
constexpr unsigned long kMaxOffset = static_cast<unsigned long>(std::numeric_limits<off_t>::max());
// The bytes reserved by every open file that holds its pages.
std::atomic<unsigned long> gHeldBytes{0};
}  // namespace fil_cachedreadfile

// The count is zero until the loop has finished, so a page whose read threw holds no valid bytes.
void Page_t::Read(std::wstring const& path, std::FILE* stream, unsigned long offset) {
  mCount = 0;
  if (offset > fil_cachedreadfile::kMaxOffset) BASE_THROW(BadFilePosition_t, path, offset);
  // One positioned read of the descriptor: no seek, no stream lock and no copy through the
  // stream's own buffer (pages are filled at scattered offsets, so that buffer never helps).
  int const fd = fileno(stream);
  std::size_t got = 0;
  // pread may deliver less than asked, so only a result of 0 means the end. For a 10000-byte file
  // and offset 8192, one call may give 1808 bytes and the next 0, leaving a count of 1808.
  while (got < kSize) {
    ssize_t const n = pread(fd, mData + got, kSize - got, static_cast<off_t>(offset + got));
    if (n == 0) break;  // the end of the file
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EINVAL) BASE_THROW(BadFilePosition_t, path, offset);
      BASE_THROW(base::file::Exception_t, L"The file could not be read.", path);
    }
    got += static_cast<std::size_t>(n);
  }
  mCount = got;
}

CachedReadFile_t::CachedReadFile_t() : mPageCount(kDefaultPageCount), mCache(kDefaultPageCount) {}

CachedReadFile_t::CachedReadFile_t(std::wstring const& path, unsigned long pageCount)
    : mPageCount(pageCount), mCache(pageCount) {
  Open(path);
}

CachedReadFile_t::CachedReadFile_t(std::wstring const& name, std::wstring const& folder)
    : mPageCount(kDefaultPageCount), mCache(kDefaultPageCount) {
  Open(detail::JoinFolderAndName(folder, name));
}

CachedReadFile_t::CachedReadFile_t(std::wstring const& path, unsigned long pageCount, HoldPages_t hold)
    : mPageCount(pageCount), mCache(pageCount), mHoldMax(hold.maxBytes) {
  Open(path);
}

// The copy starts at position 0, wherever the other one stands, and makes its own reservation for
// held pages.
CachedReadFile_t::CachedReadFile_t(CachedReadFile_t const& other)
    : FileIntf_t(), mPageCount(other.mPageCount), mCache(other.mPageCount), mHoldMax(other.mHoldMax) {
  if (other.IsOpen()) Open(other.mPath);
}

// Relaxed order is enough because the counter is only a sum and publishes no other data.
unsigned long CachedReadFile_t::HeldTotal() { return fil_cachedreadfile::gHeldBytes.load(std::memory_order_relaxed); }

unsigned long CachedReadFile_t::HeldPages() const {
  unsigned long n = 0;
  for (auto const& page : mHeld) n += page ? 1 : 0;
  return n;
}

void CachedReadFile_t::ReserveHeld() {
  if (mHoldMax == 0 || mSize == 0 || mSize > mHoldMax) return;
  // Rounds up to whole pages: a size of 10000 gives 3 pages and reserves 12288 bytes.
  unsigned long const pages = (mSize + Page_t::kSize - 1) / Page_t::kSize;
  unsigned long const bytes = pages * Page_t::kSize;
  auto& total = fil_cachedreadfile::gHeldBytes;
  unsigned long now = total.load(std::memory_order_relaxed);
  do {
    // Compares with the room left, so the sum cannot overflow. A failed exchange reloads now, and
    // the room is checked again against the new total.
    if (bytes > kHeldTotal - std::min(now, kHeldTotal)) return;  // no room: the page cache
  } while (!total.compare_exchange_weak(now, now + bytes, std::memory_order_relaxed));
  mHeldReserved = bytes;
  mHeld.resize(pages);
}

// May be called repeatedly: the amount is zeroed once given back, so it is subtracted a single
// time.
void CachedReadFile_t::ReleaseHeld() {
  if (mHeldReserved != 0) fil_cachedreadfile::gHeldBytes.fetch_sub(mHeldReserved, std::memory_order_relaxed);
  mHeldReserved = 0;
  mHeld.clear();
  mHeld.shrink_to_fit();
}

// There is no stream here, so a derived class must override FillPage; the base version reads from
// mStream.
CachedReadFile_t::CachedReadFile_t(std::wstring const& name, unsigned long size, unsigned long pageCount)
    : mSize(size), mPath(name), mPageCount(pageCount), mCache(pageCount), mFilledElsewhere(true) {}

CachedReadFile_t::~CachedReadFile_t() { Close(); }

void CachedReadFile_t::FillPage(Page_t& page, unsigned long start) { page.Read(mPath, mStream, start); }

void CachedReadFile_t::Open(std::wstring const& path) {
  Close();
  std::string systemPath;
  if (!detail::ToSystemPath(path, systemPath)) BASE_THROW(FileNotFound_t, path);
  // Only a regular file: a named pipe or a device is refused without blocking.
  const int fd = fnd::OpenRegularFile(systemPath, O_RDONLY);
  std::FILE* stream = fd < 0 ? nullptr : ::fdopen(fd, "rb");
  if (!stream) {
    // Until fdopen succeeds the descriptor is not owned by a stream and has to be closed by hand.
    if (fd >= 0) ::close(fd);
    BASE_THROW(FileNotFound_t, path);
  }
  off_t end = -1;
  if (fseeko(stream, 0, SEEK_END) == 0) end = ftello(stream);
  if (end >= 0 && fseeko(stream, 0, SEEK_SET) != 0) end = -1;
  if (end < 0) {
    std::fclose(stream);
    BASE_THROW(base::file::Exception_t, L"The size of the file could not be read.", path);
  }
  // Members are set only after every check has passed, so an error above leaves the object closed.
  mStream = stream;
  mSize = static_cast<unsigned long>(end);
  mPosition = 0;
  mPath = path;
  ReserveHeld();
}

void CachedReadFile_t::Close() {
  if (mStream) {
    std::fclose(mStream);
    mStream = nullptr;
    mSize = 0;
    mPosition = 0;
    mPath.clear();
  }
  // The current page points into the cache or the table, so it is forgotten before they are
  // emptied. kNoPage is no multiple of 4096 and cannot equal a page start.
  mCurrentStart = kNoPage;
  mCurrentPage = nullptr;
  mCache.clear();
  ReleaseHeld();
}

unsigned long CachedReadFile_t::Size() const { return mSize; }

Page_t* CachedReadFile_t::PageForPosition() {
  // Position 5000 gives start 4096, which is entry 1 of the table.
  unsigned long start = mPosition - mPosition % Page_t::kSize;
  if (start == mCurrentStart) return mCurrentPage;
  Page_t* page = nullptr;
  if (mHeldReserved != 0) {
    // Positions stay below the size opened, so the page's number is inside the table.
    page = mHeld[start / Page_t::kSize].get();
  } else if (Cache_t::Node_t* node = mCache.FindImpl(start)) {
    page = node->GetValue();
  }
  if (page == nullptr) page = LoadPage(start);
  mCurrentStart = start;
  mCurrentPage = page;
  return page;
}

Page_t* CachedReadFile_t::LoadPage(unsigned long start) {
  if (mHeldReserved != 0) {
    auto fresh = std::make_unique<Page_t>();
    FillPage(*fresh, start);  // a failed read throws before the page is kept
    std::unique_ptr<Page_t>& slot = mHeld[start / Page_t::kSize];
    slot = std::move(fresh);
    return slot.get();
  }
  // The object of the page evicted last is refilled rather than a new one made.
  std::unique_ptr<Page_t> fresh(mCache.TakeSpare());
  if (!fresh) fresh = std::make_unique<Page_t>();
  FillPage(*fresh, start);
  Page_t* page = fresh.get();
  // Ownership passes to the cache only after the fill, so a failed read frees the page and caches
  // nothing.
  mCache.InsertImpl(start, fresh.release());
  return page;
}

// Crosses pages as needed: 10 bytes from position 4090 are 6 from the first page and 4 from the
// second.
unsigned long CachedReadFile_t::Read(void* dst, unsigned long n) {
  if (!IsOpen()) BASE_THROW(FileNotOpen_t, mPath);
  unsigned char* out = static_cast<unsigned char*>(dst);
  unsigned long total = 0;
  while (n > 0 && mPosition < mSize) {
    Page_t* page = PageForPosition();
    unsigned long start = mCurrentStart;
    unsigned long in = mPosition - start;
    // Only bytes below the size count, even when the file has grown since it was opened;
    // a file cut short since then yields fewer.
    unsigned long valid = std::min(page->mCount, mSize - start);
    unsigned long available = valid > in ? valid - in : 0;
    unsigned long wanted = std::min(Page_t::kSize - in, n);
    unsigned long take = std::min(wanted, available);
    std::memcpy(out + total, page->mData + in, take);
    mPosition += take;
    total += take;
    n -= take;
    // Without this stop, a file cut short would take 0 bytes in each round and never end.
    if (available < wanted) break;
  }
  return total;
}

unsigned long CachedReadFile_t::ReadAt(unsigned long offset, void* dst, unsigned long n) {
  if (!IsOpen()) BASE_THROW(FileNotOpen_t, mPath);
  // An offset equal to the size is accepted and reads 0 bytes.
  if (offset > mSize) BASE_THROW(BadFilePosition_t, mPath, offset);
  mPosition = offset;
  return Read(dst, n);
}

void CachedReadFile_t::Write(void const*, unsigned long) { BASE_ASSERT(false); }

unsigned long CachedReadFile_t::CurrentPosition() const {
  if (!IsOpen()) BASE_THROW(FileNotOpen_t, mPath);
  return mPosition;
}

unsigned long CachedReadFile_t::RelativeSeek(long delta) {
  unsigned long target = 0;
  bool valid = false;
  if (delta < 0) {
    // Negating in unsigned arithmetic also works for the lowest long, where -delta would overflow.
    unsigned long back = 0UL - static_cast<unsigned long>(delta);
    valid = back <= mPosition;
    // May wrap when back is too large, but then valid is false and the target is never stored.
    target = mPosition - back;
  } else {
    unsigned long ahead = static_cast<unsigned long>(delta);
    valid = ahead <= mSize - std::min(mPosition, mSize);
    target = mPosition + ahead;
  }
  if (!valid) BASE_THROW(base::file::Exception_t, L"The file position could not be moved.", mPath);
  mPosition = target;
  return mPosition;
}

void CachedReadFile_t::AbsoluteSeek(unsigned long offset) {
  if (offset == mPosition) return;
  if (offset > mSize) BASE_THROW(BadFilePosition_t, mPath, offset);
  mPosition = offset;
}

// Lends bytes straight from the page and does not move the position. At 5000 in a 10000-byte file
// it returns 3192 bytes ahead, with a back count of 905 that includes the byte at the position.
unsigned int CachedReadFile_t::GetBuffer(unsigned char const** ptr, unsigned int* backCount) {
  *ptr = nullptr;
  if (backCount) *backCount = 0;
  if (!IsOpen()) BASE_THROW(FileNotOpen_t, mPath);
  // Past the last byte there is nothing to look at, forwards or backwards.
  if (mPosition >= mSize) return 0;
  Page_t* page = PageForPosition();
  unsigned long in = mPosition - mCurrentStart;
  unsigned long valid = std::min(page->mCount, mSize - mCurrentStart);
  if (valid <= in) return 0;
  *ptr = page->mData + in;
  if (backCount) *backCount = static_cast<unsigned int>(in + 1);
  return static_cast<unsigned int>(valid - in);
}

// The caller owns the new object.
CachedReadFile_t* CachedReadFile_t::CloneForRead() const { return new CachedReadFile_t(*this); }

}  // namespace fil
