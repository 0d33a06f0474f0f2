// The holder of the map's small images: each thread gets its own point-symbol image list
// and its own road-shield list, made on its first request and kept until process exit;
// the one named-trail icon list is shared by all threads. No notifications: a list
// changes only through its own questions.
#pragma once

#include <cstdint>

#include "GDI_ImageList.h"
#include "GDI_TrailImageList.h"
#include "GLO_Optional.h"
#include "GLO_SmartPtr.h"
#include "THR_ThreadLocalCache.h"

namespace gdi {
class DynamicImageList_t;
class DynamicImageListItem_t;
}  // namespace gdi

namespace mpl {
class Map_t;
struct Point_t;
}  // namespace mpl

namespace map {

class ImageListImpl_t;

// A handle that owns one point-symbol image list.
class ImageList_t {
 public:
  // Makes the list with its fixed images.
  ImageList_t();
  virtual ~ImageList_t();
  ImageList_t(const ImageList_t&) = delete;
  ImageList_t& operator=(const ImageList_t&) = delete;

  // The index of the point's made image; no value when the fixed tables decide.
  glo::Optional_t<int> DynamicSymbolIndex(mpl::Map_t const& map, mpl::Point_t const& point);
  // A counted reference to the item; empty for an index beyond the list.
  glo::SmartPtr_t<gdi::DynamicImageListItem_t> ImageItem(unsigned long index) const;
  gdi::DynamicImageList_t const& List() const;

 private:
  ImageListImpl_t* mImpl;
};

// The road shields: image i (0 to 8) is the PNG resource "i" of the folder "Shields",
// loaded when first asked for.
class RoadShieldImages_t : public gdi::ImageList_t {
 public:
  static constexpr unsigned long kShieldCount = 9;
  RoadShieldImages_t();
  ~RoadShieldImages_t() override;
};

class ImageBroadcaster_t {
 public:
  ImageBroadcaster_t();
  ~ImageBroadcaster_t();
  ImageBroadcaster_t(const ImageBroadcaster_t&) = delete;
  ImageBroadcaster_t& operator=(const ImageBroadcaster_t&) = delete;

  // The calling thread's lists, made on its first request (a failure to make one passes
  // on and leaves the thread without it, so the next request tries again).
  ImageList_t& GetMapImageList();
  ImageList_t const& GetMapImageList() const;
  RoadShieldImages_t const& GetRoadIconImageList() const;
  // The named-trail icon list all threads share; it guards itself.
  TrailImageList_t& GetTrailImageList();
  // No topmark images are provided: always base::except::Assert_t.
  gdi::ImageList_t& GetTopmarkImageList();
  gdi::ImageList_t const& GetTopmarkImageList() const;

 private:
  thr::ThreadLocalCache_t<ImageList_t> mMapImages;
  thr::ThreadLocalCache_t<RoadShieldImages_t> mRoadIcons;
  TrailImageList_t mTrailImages;
};

// The process-wide holder, made on first use.
ImageBroadcaster_t& ImageBroadcaster();

}  // namespace map
