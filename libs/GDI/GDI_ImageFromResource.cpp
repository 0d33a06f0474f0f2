/*
 * Loads bundle images by a name split at its last slash. The two functions differ in how they
 * report a failed load: one logs it and returns a blank image, the other returns false. Both catch
 * InvalidImage_t alone, so other exceptions reach the caller.
 */
#include "GDI_ImageFromResource.h"

#include "GDI_Bitmap.h"
#include "GDI_CoreGraphicsImage.h"
#include "GDI_Exception.h"
#include "WIN_SystemInfo.h"

namespace gdi {

namespace gdi_image_from_resource {

constexpr unsigned long gcBlankSide = 16;

// The subfolder before the name's last "/" and the file name after it.
void Split(const std::wstring& name, std::wstring& subdirectory, std::wstring& file) {
  // "a/b/3" splits into "a/b" and "3"; a plain "3" leaves the subfolder empty.
  const size_t slash = name.rfind(L'/');
  subdirectory = slash == std::wstring::npos ? std::wstring() : name.substr(0, slash);
  file = slash == std::wstring::npos ? name : name.substr(slash + 1);
}

}  // namespace gdi_image_from_resource

glo::AutoPtr<CoreGraphicsImage_t> ImageFromResource(const std::wstring& module, const std::wstring& name,
                                                    const std::wstring& type) {
  static_cast<void>(module);
  std::wstring subdirectory, file;
  gdi_image_from_resource::Split(name, subdirectory, file);
  glo::AutoPtr<CoreGraphicsImage_t> image(new CoreGraphicsImage_t);
  try {
    image->Load(file, type, subdirectory, 0);
  } catch (const InvalidImage_t& e) {
    win::Log(L"gdi::ImageFromResource: no image " + e.Message() + L", a transparent one stands in");
    const Bitmap_t blank(gdi_image_from_resource::gcBlankSide, gdi_image_from_resource::gcBlankSide);
    image.reset(new CoreGraphicsImage_t(blank));
  }
  return image;
}

bool TryImageFromResource(const std::wstring& name, const std::wstring& type, CoreGraphicsImage_t& image) {
  if (name.empty()) return false;
  std::wstring subdirectory, file;
  gdi_image_from_resource::Split(name, subdirectory, file);
  // Loading goes into a local image first, so a failure halfway cannot disturb the caller's.
  CoreGraphicsImage_t loaded;
  try {
    loaded.Load(file, type, subdirectory, 0);
  } catch (const InvalidImage_t&) {
    return false;
  }
  image = loaded;
  return true;
}

}  // namespace gdi
