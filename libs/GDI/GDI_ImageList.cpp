/*
 * Keeps one slot per image and fills it on demand. GetImage, FullSize and both Draw methods go
 * through Load, which checks the index, so they may throw and may change the mutable slots and
 * cell size although they are const.
 */
#include "GDI_ImageList.h"

#include <utility>

#include "BASE_Exception.h"
#include "GDI_CoreGraphicsImage.h"
#include "GDI_Rect.h"
#include "GDI_RenderIntf.h"

namespace gdi {

ImageList_t::ImageList_t(std::wstring prefix, std::wstring subdirectory, unsigned long count, std::wstring type)
    : mPrefix(std::move(prefix)), mSubdirectory(std::move(subdirectory)), mType(std::move(type)), mImages(count) {}

ImageList_t::~ImageList_t() = default;

CoreGraphicsImage_t* ImageList_t::GetImage(uint32_t index) const { return NativeImage(index); }

CoreGraphicsImage_t* ImageList_t::NativeImage(unsigned long index) const {
  Load(index);
  return mImages[index].Get();
}

Size_t ImageList_t::FullSize() const {
  Load(0);
  return Size_t(static_cast<double>(mCellWidth), static_cast<double>(mCellHeight));
}

// Loads nothing: until some image has been loaded the offset is (0, 0). The division is integral,
// so a cell 15 wide gives 7.
Size_t ImageList_t::LabelOffset(unsigned long) const {
  return Size_t(static_cast<double>(mCellWidth / 2), static_cast<double>(mCellHeight / 2));
}

void ImageList_t::Draw(RenderIntf_t& context, unsigned long index, const Point_t& point) const {
  Load(index);
  const CoreGraphicsImage_t& image = *mImages[index];
  context.DrawImage(Rect_t(point.x, point.y, image.Width(), image.Height()), image);
}

void ImageList_t::Draw(RenderIntf_t& context, unsigned long index, const Point_t& point, float size) const {
  BASE_ASSERT(size > 0);
  Load(index);
  context.DrawImage(Rect_t(point.x, point.y, size, size), *mImages[index]);
}

void ImageList_t::Shrink(unsigned long count) {
  if (count < mImages.size()) mImages.resize(count);
}

void ImageList_t::Load(unsigned long index) const {
  if (index >= mImages.size()) BASE_THROW(base::except::OutOfRange_t, std::wstring());
  if (mImages[index]) return;
  glo::SmartPtr_t<CoreGraphicsImage_t> image(new CoreGraphicsImage_t());
  image->Load(mPrefix + std::to_wstring(index), mType, mSubdirectory, 0);
  // Stored only after loading succeeded; if that throws, the slot stays empty and the next request
  // tries again.
  mImages[index] = image;
  // Zero means not yet measured. Whichever index loads first sets the cell size, with fractions
  // cut off.
  if (mCellWidth == 0) {
    mCellWidth = static_cast<unsigned long>(image->Width());
    mCellHeight = static_cast<unsigned long>(image->Height());
  }
}

}  // namespace gdi
