// A growable image list whose items are shared, reference-counted image holders, guarded
// by the list's own reader-writer lock, so that threads share one list: Add and ImageItem
// take the lock themselves; subclasses that look up and then add hold it around AddImpl
// and ShrinkImpl.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GDI_CoreGraphicsImage.h"
#include "GDI_Rect.h"
#include "GLO_AutoPtr.h"
#include "GLO_SmartPtr.h"
#include "WIN_Lock.h"

namespace gdi {

// One image of a dynamic list, shared between the list and its users across threads.
class DynamicImageListItem_t : public glo::ThreadSafeRefCounter_t {
 public:
  // Takes the image from the caller's pointer, which becomes empty.
  explicit DynamicImageListItem_t(glo::AutoPtr<CoreGraphicsImage_t>& image);
  explicit DynamicImageListItem_t(CoreGraphicsImage_t&& image);
  ~DynamicImageListItem_t() override;

  // base::except::Assert_t when the item holds no image.
  const CoreGraphicsImage_t& Image() const;
  const gdi::Size_t& ImageSize() const { return mImageSize; }
  const Rect_t& ImageRect() const { return mImageRect; }

 private:
  void Measure();

  gdi::Size_t mSize;
  gdi::Size_t mImageSize;
  Rect_t mImageRect;
  glo::AutoPtr<CoreGraphicsImage_t> mImage;
};

class DynamicImageList_t {
 public:
  // An empty list of type "png".
  DynamicImageList_t();
  // Stores the type; with `names` adds the `count` resource images names[0..count) at
  // once, in order, a missing one as a transparent 16 by 16 image.
  DynamicImageList_t(const std::wstring* names, unsigned long count, const std::wstring& type);
  virtual ~DynamicImageList_t();
  DynamicImageList_t(const DynamicImageList_t&) = delete;
  DynamicImageList_t& operator=(const DynamicImageList_t&) = delete;

  // Appends the image under the write lock and returns its index. With a maximum size it
  // is first shrunk to fit, keeping its shape, when it is larger; the caller's pointer
  // then holds the shrunk image until the item takes it.
  uint32_t Add(glo::AutoPtr<CoreGraphicsImage_t>& image, const gdi::Size_t* maximum = nullptr);
  // A new reference to the item; empty for an empty slot or an index beyond the end.
  glo::SmartPtr_t<DynamicImageListItem_t> ImageItem(unsigned long index) const;
  unsigned long Count() const;
  const std::wstring& Type() const { return mType; }

 protected:
  // Without locking: the caller holds mMutex for writing.
  unsigned long AddImpl(glo::AutoPtr<CoreGraphicsImage_t>& image, const gdi::Size_t* maximum);
  void ShrinkImpl(unsigned long count);

  mutable win::ReadWriteMutex_t mMutex;
  mutable std::vector<glo::SmartPtr_t<DynamicImageListItem_t>> mItems;

 private:
  std::wstring mType;
};

}  // namespace gdi
