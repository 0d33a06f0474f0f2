#include "GDI_ImageFromResource.h"

#include <filesystem>
#include <system_error>

#include "BASE_FsPath.h"
#include "BASE_System.h"
#include "GDI_CoreGraphicsImage.h"
#include "GDI_Exception.h"

namespace gdi {

namespace gdi_image_from_resource {

constexpr int gcBlankSide = 16;

bool TryFile(const std::wstring& path, CoreGraphicsImage_t& image) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(base::file::FsPath(path), error)) return false;
  try {
    image = CoreGraphicsImage_t(path);
    return !image.Image().Empty();
  } catch (const InvalidImage_t&) {
    // A resource in a format this platform cannot decode counts as absent.
    return false;
  }
}

}  // namespace gdi_image_from_resource

bool TryImageFromResource(const std::wstring& name, const std::wstring& type, CoreGraphicsImage_t& image) {
  using gdi_image_from_resource::TryFile;
  if (name.empty()) return false;
  const std::wstring resources = base::system::AppNeutralResourcesPath();
  if (TryFile(resources + L"Images/" + name + L".png", image)) return true;
  return !type.empty() && TryFile(resources + name + L"." + type, image);
}

CoreGraphicsImage_t ImageFromResource(const std::wstring& name, const std::wstring& type) {
  CoreGraphicsImage_t image;
  if (TryImageFromResource(name, type, image)) return image;
  return CoreGraphicsImage_t(cg::Image_t(gdi_image_from_resource::gcBlankSide, gdi_image_from_resource::gcBlankSide));
}

}  // namespace gdi
