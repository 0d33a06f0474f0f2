#include "GDI_ImageList.h"

#include <utility>

#include "BASE_Exception.h"
#include "GDI_CoreGraphicsImage.h"
#include "GDI_Exception.h"
#include "GDI_ImageFromResource.h"

namespace gdi {

ImageList_t::ImageList_t(std::wstring prefix, std::wstring subfolder, unsigned long count, std::wstring type)
    : mPrefix(std::move(prefix)), mSubfolder(std::move(subfolder)), mCount(count), mType(std::move(type)),
      mImages(count) {}

ImageList_t::~ImageList_t() = default;

const CoreGraphicsImage_t& ImageList_t::GetImage(unsigned long index) const {
  Load(index);
  return *mImages[index];
}

void ImageList_t::Load(unsigned long index) const {
  if (index >= mCount) {
    BASE_THROW(base::except::OutOfRange_t,
               L"Image " + std::to_wstring(index) + L" of a list of " + std::to_wstring(mCount));
  }
  if (mImages[index]) return;
  std::wstring name = mPrefix + std::to_wstring(index);
  if (!mSubfolder.empty()) name = mSubfolder + L"/" + name;
  auto image = std::make_unique<CoreGraphicsImage_t>();
  if (!TryImageFromResource(name, mType, *image)) BASE_THROW(InvalidImage_t, L"Missing image resource " + name);
  mImages[index] = std::move(image);
}

}  // namespace gdi
