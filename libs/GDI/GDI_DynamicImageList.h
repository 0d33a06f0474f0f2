// An image list whose slots hold shared, reference-counted image items that can be added
// after construction, guarded by the list's own reader-writer lock.
#pragma once

#include <string>
#include <vector>

#include "GDI_CoreGraphicsImage.h"
#include "GLO_SmartPtr.h"
#include "WIN_Lock.h"

namespace gdi {

// One image of a dynamic list, shared between the list and its users across threads.
class DynamicImageListItem_t : public glo::ThreadSafeRefCounter_t {
 public:
  explicit DynamicImageListItem_t(CoreGraphicsImage_t&& image) : mImage(std::move(image)) {}
  const CoreGraphicsImage_t& Image() const { return mImage; }

 private:
  CoreGraphicsImage_t mImage;
};

class DynamicImageList_t {
 public:
  // Stores the type; with `names` loads the `count` resource images names[0..count) at
  // once, in order, a missing one as a transparent 16 by 16 image.
  DynamicImageList_t(const std::wstring* names, unsigned long count, const std::wstring& type);
  virtual ~DynamicImageList_t();
  DynamicImageList_t(const DynamicImageList_t&) = delete;
  DynamicImageList_t& operator=(const DynamicImageList_t&) = delete;

  // A new reference to the slot's item; empty for an empty slot or an index beyond the end.
  glo::SmartPtr_t<DynamicImageListItem_t> ImageItem(unsigned long index) const;
  unsigned long Count() const;
  const std::wstring& Type() const { return mType; }

 protected:
  // Callers hold mMutex for the slot operations below.
  mutable win::ReadWriteMutex_t mMutex;
  mutable std::vector<glo::SmartPtr_t<DynamicImageListItem_t>> mItems;

 private:
  std::wstring mType;
};

}  // namespace gdi
