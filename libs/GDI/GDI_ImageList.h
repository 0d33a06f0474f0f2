// A fixed number of resource images named by a prefix and their number, each loaded when
// it is first asked for.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace gdi {

class CoreGraphicsImage_t;

class ImageList_t {
 public:
  // Image i is the resource "<subfolder>/<prefix><i>" (no subfolder part when it is
  // empty) of the given type.
  ImageList_t(std::wstring prefix, std::wstring subfolder, unsigned long count, std::wstring type);
  virtual ~ImageList_t();
  ImageList_t(const ImageList_t&) = delete;
  ImageList_t& operator=(const ImageList_t&) = delete;

  unsigned long Count() const { return mCount; }
  // Loads image `index` on first use and returns it. base::except::OutOfRange_t for an
  // index at or beyond the count; InvalidImage_t when the resource is missing.
  const CoreGraphicsImage_t& GetImage(unsigned long index) const;

 protected:
  // Loads image `index` unless it is loaded already; errors as for GetImage.
  virtual void Load(unsigned long index) const;

 private:
  std::wstring mPrefix;
  std::wstring mSubfolder;
  unsigned long mCount;
  std::wstring mType;
  mutable std::vector<std::unique_ptr<CoreGraphicsImage_t>> mImages;
};

}  // namespace gdi
