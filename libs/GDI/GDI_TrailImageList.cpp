/*
 * Serves trail icons from a map guarded by one read-write mutex, while the function that finds
 * icon bytes sits in a process-wide slot with its own lock. A lookup first tries a shared hold; on
 * a miss it promotes the hold, looks again, then fetches, decodes and stores.
 */
#include "GDI_TrailImageList.h"

#include <mutex>

#include "BASE_Exception.h"

namespace map {

namespace gdi_trail_image_list {

std::mutex& SearchLock() {
  static std::mutex lock;
  return lock;
}

TrailIconSearch_t& Search() {
  static TrailIconSearch_t search;
  return search;
}

// The search is copied under its lock and called after release, so a slow search doesn't block an
// install. With no search installed the result is false.
bool FetchIcon(uint32_t productId, uint32_t iconNumber, std::vector<uint8_t>& bytes) {
  TrailIconSearch_t search;
  {
    std::lock_guard<std::mutex> hold(SearchLock());
    search = Search();
  }
  return search && search(productId, iconNumber, bytes);
}

}  // namespace gdi_trail_image_list

void SetTrailIconSearch(TrailIconSearch_t search) {
  std::lock_guard<std::mutex> hold(gdi_trail_image_list::SearchLock());
  gdi_trail_image_list::Search() = std::move(search);
}

TrailImageList_t::TrailImageList_t() = default;

bool TrailImageList_t::HasImage(uint32_t productId, uint32_t iconNumber) {
  const IconSortType_t key(productId, iconNumber);
  win::SmartReadWriteMutex_t lock(&mMutex, win::SmartReadWriteMutex_t::kShared);
  if (mImages.count(key) != 0) return true;
  lock.Promote();
  // Another thread may have fetched it between the read and the write hold.
  if (mImages.count(key) != 0) return true;
  std::vector<uint8_t> bytes;
  if (!gdi_trail_image_list::FetchIcon(productId, iconNumber, bytes)) return false;
  const glo::AutoPtr<gdi::CoreGraphicsImage_t> image = gdi::LoadPngImage(bytes);
  if (!image.get() || image->IsEmpty()) return false;
  mImages.emplace(key, *image);
  return true;
}

const gdi::CoreGraphicsImage_t& TrailImageList_t::ImageItem(uint32_t productId, uint32_t iconNumber) const {
  win::SmartReadWriteMutex_t lock(&mMutex, win::SmartReadWriteMutex_t::kShared);
  const auto found = mImages.find(IconSortType_t(productId, iconNumber));
  BASE_ASSERT(found != mImages.end());
  // The reference outlives the shared hold; later insertions don't move a std::map's elements.
  return found->second;
}

}  // namespace map
