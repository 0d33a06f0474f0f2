// Images of the collection's user interface: drawing-layer images made into toolkit
// images, and the application's named images, looked up in the resources' "Images" folder
// and kept under their names once found or given. Main thread only.
#pragma once

#include <memory>
#include <string>

class QImage;

namespace cg {
class Image_t;
}

namespace gfi::ui {

using Image_t = std::shared_ptr<const QImage>;

// A copy of the pixels; null for an image without pixels.
Image_t ImageFromCG(const cg::Image_t& image);
// The named image: one kept under the name, else the resource image of that name (then
// kept); null when there is none.
Image_t NamedImage(const std::wstring& name);
// Keeps the image under the name, so that later requests by name find it.
void SetNamedImage(const std::wstring& name, const Image_t& image);
// Image `index` of the folder image list; gdi::InvalidImage_t when its resource is missing.
Image_t FolderListImage(unsigned long index);
// The symbol's image in the waypoint image list; null when it has none.
Image_t WaypointSymbolImage(int symbol);

}  // namespace gfi::ui
