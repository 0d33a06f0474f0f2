#include "GFI_UiImages.h"

#include <QImage>

#include <map>
#include <mutex>

#include "CG_Image.h"
#include "GDB_ImageBroadcaster.h"
#include "GDB_WaypointImages.h"
#include "GDI_CoreGraphicsImage.h"
#include "GDI_DynamicImageList.h"
#include "GDI_ImageFromResource.h"

namespace gfi::ui {

namespace gfi_ui_images {

// The images kept by name. The user interface runs on the main thread, but the lock keeps a
// stray call from elsewhere harmless.
std::mutex& NamedImagesLock() {
  static std::mutex lock;
  return lock;
}

std::map<std::wstring, Image_t>& NamedImages() {
  static auto* images = new std::map<std::wstring, Image_t>();
  return *images;
}

}  // namespace gfi_ui_images

Image_t ImageFromCG(const cg::Image_t& image) {
  if (image.Empty()) return nullptr;
  const QImage view(image.Data(), image.Width(), image.Height(), image.Stride(), QImage::Format_ARGB32_Premultiplied);
  return std::make_shared<const QImage>(view.copy());
}

Image_t NamedImage(const std::wstring& name) {
  {
    std::lock_guard<std::mutex> guard(gfi_ui_images::NamedImagesLock());
    auto found = gfi_ui_images::NamedImages().find(name);
    if (found != gfi_ui_images::NamedImages().end()) return found->second;
  }
  gdi::CoreGraphicsImage_t image;
  // Only the "Images" folder holds the application's named images; the type names no file.
  if (!gdi::TryImageFromResource(name, L"named-image", image)) return nullptr;
  Image_t made = ImageFromCG(image.Image());
  if (made) SetNamedImage(name, made);
  return made;
}

void SetNamedImage(const std::wstring& name, const Image_t& image) {
  std::lock_guard<std::mutex> guard(gfi_ui_images::NamedImagesLock());
  gfi_ui_images::NamedImages()[name] = image;
}

Image_t FolderListImage(unsigned long index) {
  return ImageFromCG(gdb::ImageBroadcaster()->GetFolderImageList().GetImage(index)->Image());
}

Image_t WaypointSymbolImage(int symbol) {
  auto list = gdb::ImageBroadcaster()->GetWaypointImageList();
  if (!list) return nullptr;
  auto item = list->ImageItem(gdb::Symbol_t(symbol));
  if (!item) return nullptr;
  return ImageFromCG(item->Image().Image());
}

}  // namespace gfi::ui
