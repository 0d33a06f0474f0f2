/*
 * Hands out the image lists and turns a map point into its symbol image. A Symbol_t asks the list
 * for a made image first, falls back to the fixed symbol tables, and then holds a counted
 * reference to the item, so its image outlives the list's own hold on it.
 */
#include "MAP_ImageBroadcaster.h"

#include "BASE_Exception.h"
#include "GDI_Geometry.h"
#include "GLO_Singleton.h"
#include "MAP_ImageListImpl.h"
#include "MAP_Symbol.h"

namespace map {

ImageList_t::ImageList_t() : mImpl(new ImageListImpl_t()) {}

// Copying is deleted, so this handle is the sole owner and the list is freed once.
ImageList_t::~ImageList_t() { delete mImpl; }

glo::Optional_t<int> ImageList_t::DynamicSymbolIndex(mpl::Map_t const& map, mpl::Point_t const& point) {
  return mImpl->DynamicSymbolIndex(map, point);
}

glo::SmartPtr_t<gdi::DynamicImageListItem_t> ImageList_t::ImageItem(unsigned long index) const {
  return mImpl->ImageItem(index);
}

gdi::DynamicImageList_t const& ImageList_t::List() const { return *mImpl; }

RoadShieldImages_t::RoadShieldImages_t() : gdi::ImageList_t(L"", L"Shields", kShieldCount, gdi::gcPngResourceType) {}

RoadShieldImages_t::~RoadShieldImages_t() = default;

ImageBroadcaster_t::ImageBroadcaster_t() = default;

ImageBroadcaster_t::~ImageBroadcaster_t() = default;

ImageList_t& ImageBroadcaster_t::GetMapImageList() { return mMapImages.GetInstance(); }

ImageList_t const& ImageBroadcaster_t::GetMapImageList() const { return mMapImages.GetInstance(); }

RoadShieldImages_t const& ImageBroadcaster_t::GetRoadIconImageList() const { return mRoadIcons.GetInstance(); }

TrailImageList_t& ImageBroadcaster_t::GetTrailImageList() { return mTrailImages; }

gdi::ImageList_t& ImageBroadcaster_t::GetTopmarkImageList() {
  ::base::except::Assert_t(__FILE__, static_cast<uint16_t>(__LINE__));
}

gdi::ImageList_t const& ImageBroadcaster_t::GetTopmarkImageList() const {
  ::base::except::Assert_t(__FILE__, static_cast<uint16_t>(__LINE__));
}

ImageBroadcaster_t& ImageBroadcaster() { return glo::Singleton<ImageBroadcaster_t>(); }

}  // namespace map

namespace map {

int LookupSymbolImage(mpl::Map_t const& map, mpl::Point_t const& point, ImageList_t& imageList) {
  // Asked first even when the fixed tables will decide, since this call also switches the list to
  // the map's product. Both answers are indexes into the same list, fixed images first and made
  // ones behind them.
  glo::Optional_t<int> const dynamic = imageList.DynamicSymbolIndex(map, point);
  if (dynamic.IsKnown()) return dynamic.Value();
  return LookupStaticSymbolImage(map, point);
}

// The initializer of mImage reads mIndex, so mIndex must stay declared before mImage in the class.
Symbol_t::Symbol_t(mpl::Map_t const& map, mpl::Point_t const& point, ImageList_t& imageList)
    : mImageList(imageList),
      mIndex(LookupSymbolImage(map, point, imageList)),
      mImage(imageList.ImageItem(static_cast<unsigned long>(mIndex))) {}

Symbol_t::~Symbol_t() = default;

Symbol_t::Symbol_t(Symbol_t const& other) = default;

gdi::Size_t Symbol_t::Size() const {
  // ImageItem gives an empty reference for an index beyond the list, which would otherwise be
  // dereferenced below.
  BASE_ASSERT(mImage.Get());
  return mImage->ImageSize();
}

}  // namespace map
