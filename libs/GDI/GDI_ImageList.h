// A fixed number of resource images named by a prefix and their number, each loaded when
// it is first asked for. The cell size is that of the first image loaded. No lock: one
// thread uses a list at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GDI_Geometry.h"
#include "GLO_SmartPtr.h"

namespace gdi {

class CoreGraphicsImage_t;
class RenderIntf_t;

class ImageList_t {
 public:
  // Image i is the resource "<prefix><i>" of the type in the subdirectory (none when it is
  // empty).
  ImageList_t(std::wstring prefix, std::wstring subdirectory, unsigned long count, std::wstring type);
  virtual ~ImageList_t();
  ImageList_t(const ImageList_t&) = delete;
  ImageList_t& operator=(const ImageList_t&) = delete;

  unsigned long Count() const { return static_cast<unsigned long>(mImages.size()); }
  bool IsValidIndex(unsigned long index) const { return index < mImages.size(); }
  // Loads image `index` on first use and returns it, owned by the list.
  // base::except::OutOfRange_t for an index at or beyond the count; InvalidImage_t when
  // the resource is missing.
  CoreGraphicsImage_t* GetImage(uint32_t index) const;
  CoreGraphicsImage_t* NativeImage(unsigned long index) const;
  // The cell size (loads image 0 first).
  Size_t FullSize() const;
  // Half the cell size in whole units, for every index.
  Size_t LabelOffset(unsigned long index) const;
  // The image with its top-left corner at the point, in its own size or in a square of
  // the size (greater than 0, else base::except::Assert_t).
  void Draw(RenderIntf_t& context, unsigned long index, const Point_t& point) const;
  void Draw(RenderIntf_t& context, unsigned long index, const Point_t& point, float size) const;
  // Drops the images from `count` on.
  void Shrink(unsigned long count);

 protected:
  // Loads image `index` unless it is loaded already; errors as for GetImage.
  virtual void Load(unsigned long index) const;

 private:
  mutable unsigned long mCellWidth = 0;
  mutable unsigned long mCellHeight = 0;
  std::wstring mPrefix;
  std::wstring mSubdirectory;
  std::wstring mType;
  mutable std::vector<glo::SmartPtr_t<CoreGraphicsImage_t>> mImages;
};

}  // namespace gdi
