/*
 * Stores images in reference-counted items that are addressed by their position in the list.
 * Adding goes through AddImpl, which may first redraw an oversized image into a smaller bitmap and
 * then hands it to a new item that records its size. Public access takes the list's lock,
 * exclusive for adding and shared for reading, and readers leave with a reference of their own.
 */
#include "GDI_DynamicImageList.h"

#include <utility>

#include "BASE_Exception.h"
#include "GDI_Bitmap.h"
#include "GDI_CoreGraphicsContext.h"
#include "GDI_ImageFromResource.h"

namespace gdi {

DynamicImageListItem_t::DynamicImageListItem_t(glo::AutoPtr<CoreGraphicsImage_t>& image) : mImage(image) {
  Measure();
}

DynamicImageListItem_t::DynamicImageListItem_t(CoreGraphicsImage_t&& image)
    : mImage(new CoreGraphicsImage_t(std::move(image))) {
  Measure();
}

DynamicImageListItem_t::~DynamicImageListItem_t() = default;

// Records the size once, when the item is made. Without an image the size and rectangle keep their
// defaults.
void DynamicImageListItem_t::Measure() {
  if (!mImage.get()) return;
  mImageSize = Size_t(mImage->Width(), mImage->Height());
  mImageRect = Rect_t(0, 0, mImageSize.width, mImageSize.height);
}

const CoreGraphicsImage_t& DynamicImageListItem_t::Image() const {
  BASE_ASSERT(mImage.get());
  return *mImage;
}

DynamicImageList_t::DynamicImageList_t() : mType(gcPngResourceType) {}

DynamicImageList_t::DynamicImageList_t(const std::wstring* names, unsigned long count, const std::wstring& type)
    : mType(type) {
  // Null names leave the list empty whatever the count. Otherwise names[i] ends up at index i,
  // because each is appended in turn.
  if (!names) return;
  for (unsigned long i = 0; i < count; ++i) {
    glo::AutoPtr<CoreGraphicsImage_t> image = ImageFromResource(L"map", names[i], type);
    Add(image);
  }
}

DynamicImageList_t::~DynamicImageList_t() = default;

uint32_t DynamicImageList_t::Add(glo::AutoPtr<CoreGraphicsImage_t>& image, const gdi::Size_t* maximum) {
  win::SmartReadWriteMutex_t lock(&mMutex, win::SmartReadWriteMutex_t::kExclusive);
  return static_cast<uint32_t>(AddImpl(image, maximum));
}

// The image pointer must not be null, as its size is read at once. An image within both limits is
// stored as it came and is not enlarged.
unsigned long DynamicImageList_t::AddImpl(glo::AutoPtr<CoreGraphicsImage_t>& image, const gdi::Size_t* maximum) {
  const double w = image->Width();
  const double h = image->Height();
  if (maximum && (w > maximum->width || h > maximum->height)) {
    const double ratio = w / h;
    unsigned long newWidth = 0;
    unsigned long newHeight = 0;
    if (ratio > 1) {
      newWidth = static_cast<unsigned long>(maximum->width);
      newHeight = static_cast<unsigned long>(newWidth / ratio);
    } else {
      newHeight = static_cast<unsigned long>(maximum->height);
      newWidth = static_cast<unsigned long>(ratio * newHeight);
    }
    Bitmap_t bitmap(newWidth, newHeight);
    {
      // The inner block destroys the context before the bitmap is made into an image.
      glo::AutoPtr<RenderIntf_t> context = NativeContext(bitmap);
      // Flips the vertical axis for the drawing: with a height of 25, y = 0 goes to 25 and y = 25
      // goes to 0.
      context->Translate(0, static_cast<double>(newHeight));
      context->Scale(1, -1);
      context->DrawImage(Rect_t(0, 0, static_cast<double>(newWidth), static_cast<double>(newHeight)), *image);
    }
    image.reset(new CoreGraphicsImage_t(bitmap));
  }
  mItems.push_back(glo::SmartPtr_t<DynamicImageListItem_t>(new DynamicImageListItem_t(image)));
  return static_cast<unsigned long>(mItems.size() - 1);
}

// Removes items from the end only, so the remaining indexes keep their meaning. A removed item
// lives on while someone holds a reference to it.
void DynamicImageList_t::ShrinkImpl(unsigned long count) {
  if (count < mItems.size()) mItems.resize(count);
}

glo::SmartPtr_t<DynamicImageListItem_t> DynamicImageList_t::ImageItem(unsigned long index) const {
  win::SmartReadWriteMutex_t lock(&mMutex, win::SmartReadWriteMutex_t::kShared);
  if (index >= mItems.size()) return {};
  // The reference is copied while the lock is held, so the item outlives a later shrink of the
  // list.
  return mItems[index];
}

unsigned long DynamicImageList_t::Count() const {
  win::SmartReadWriteMutex_t lock(&mMutex, win::SmartReadWriteMutex_t::kShared);
  return static_cast<unsigned long>(mItems.size());
}

}  // namespace gdi
