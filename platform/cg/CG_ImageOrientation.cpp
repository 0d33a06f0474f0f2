#include "CG_ImageOrientation.h"

#include <climits>
#include <exception>

// Exiv2 0.27 still hands out std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include "CG_Image.h"

namespace cg {

namespace cg_image_orientation {

// Exiv2 writes warnings about odd metadata to standard error; a photo with odd metadata
// is still a photo.
void MuteExiv2() {
  static const bool muted = [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    return true;
  }();
  (void)muted;
}

}  // namespace cg_image_orientation

int ImageOrientation(const uint8_t* bytes, size_t size) {
  if (bytes == nullptr || size == 0 || size > static_cast<size_t>(LONG_MAX)) return gcUprightOrientation;
  cg_image_orientation::MuteExiv2();
  try {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(bytes, static_cast<long>(size));
#pragma GCC diagnostic pop
    if (image.get() == nullptr) return gcUprightOrientation;
    image->readMetadata();
    const Exiv2::ExifData& exif = image->exifData();
    const auto entry = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (entry == exif.end() || entry->count() == 0) return gcUprightOrientation;
    const long value = entry->toLong(0);
    return value >= 1 && value <= 8 ? static_cast<int>(value) : gcUprightOrientation;
  } catch (const std::exception&) {
    // Damaged or unknown metadata: the pixels are shown as stored.
    return gcUprightOrientation;
  }
}

Image_t Oriented(const Image_t& image, int orientation) {
  if (orientation < 2 || orientation > 8 || image.Empty()) return image.Copy();
  const int w = image.Width();
  const int h = image.Height();
  const bool turned = orientation >= 5;  // a quarter turn swaps the sides
  Image_t out(turned ? h : w, turned ? w : h);
  for (int y = 0; y < out.Height(); ++y) {
    uint32_t* row = out.Row(y);
    for (int x = 0; x < out.Width(); ++x) {
      // The stored pixel that shows at (x, y).
      int sx = x;
      int sy = y;
      switch (orientation) {
        case 2: sx = w - 1 - x; break;
        case 3: sx = w - 1 - x; sy = h - 1 - y; break;
        case 4: sy = h - 1 - y; break;
        case 5: sx = y; sy = x; break;
        case 6: sx = y; sy = h - 1 - x; break;
        case 7: sx = w - 1 - y; sy = h - 1 - x; break;
        default: sx = w - 1 - y; sy = x; break;  // 8
      }
      row[x] = image.Row(sy)[sx];
    }
  }
  return out;
}

}  // namespace cg
