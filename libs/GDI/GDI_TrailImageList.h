// The icons of named trails, cached by product and icon number and shared by all
// threads: a missing icon is fetched once from the trail database (through the installed
// trail icon search) and kept for the life of the list.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "GDI_CoreGraphicsImage.h"
#include "WIN_Lock.h"

namespace map {

// Delivers the PNG bytes of a trail icon; false when the database has none. The product
// id's upper 16 bits name the map family whose named-trail database holds it.
using TrailIconSearch_t = std::function<bool(uint32_t productId, uint32_t iconNumber, std::vector<uint8_t>& bytes)>;

// Installs the search the trail icon lists fetch from (none: no icon is found). The map
// layer installs its named-trail search here.
void SetTrailIconSearch(TrailIconSearch_t search);

class TrailImageList_t {
 public:
  // Product id, then icon number.
  using IconSortType_t = std::pair<uint32_t, uint32_t>;

  TrailImageList_t();
  TrailImageList_t(const TrailImageList_t&) = delete;
  TrailImageList_t& operator=(const TrailImageList_t&) = delete;

  // Whether the icon is (now) in the list, fetching and decoding it when it is not; an
  // icon the database lacks or that does not decode is not kept, so the next call asks
  // again.
  bool HasImage(uint32_t productId, uint32_t iconNumber);
  // The cached icon; base::except::Assert_t when it is not cached (ask HasImage first).
  // The reference stays valid: entries are never removed.
  const gdi::CoreGraphicsImage_t& ImageItem(uint32_t productId, uint32_t iconNumber) const;

 private:
  std::map<IconSortType_t, gdi::CoreGraphicsImage_t> mImages;
  mutable win::ReadWriteMutex_t mMutex;
};

}  // namespace map
