#include "GDI_DynamicImageList.h"

#include "GDI_ImageFromResource.h"

#include "GDI_CoreGraphicsImage.h"

namespace gdi {

DynamicImageList_t::DynamicImageList_t(const std::wstring* names, unsigned long count, const std::wstring& type)
    : mType(type) {
  if (!names) return;
  for (unsigned long i = 0; i < count; ++i) {
    glo::SmartPtr_t<DynamicImageListItem_t> item(new DynamicImageListItem_t(CoreGraphicsImage_t(*ImageFromResource(std::wstring(), names[i], type))));
    win::SmartReadWriteMutex_t lock(&mMutex, win::SmartReadWriteMutex_t::kExclusive);
    mItems.push_back(item);
  }
}

DynamicImageList_t::~DynamicImageList_t() = default;

glo::SmartPtr_t<DynamicImageListItem_t> DynamicImageList_t::ImageItem(unsigned long index) const {
  win::SmartReadWriteMutex_t lock(&mMutex, win::SmartReadWriteMutex_t::kShared);
  if (index >= mItems.size()) return {};
  return mItems[index];
}

unsigned long DynamicImageList_t::Count() const {
  win::SmartReadWriteMutex_t lock(&mMutex, win::SmartReadWriteMutex_t::kShared);
  return static_cast<unsigned long>(mItems.size());
}

}  // namespace gdi
