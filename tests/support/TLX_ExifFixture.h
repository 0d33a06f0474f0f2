// Photos for tests that carry an orientation in their EXIF metadata, tagged with Exiv2.
// Header-only; the user links Exiv2.
#pragma once

#include <cstdint>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace tlx::test {

// The image data (a JPEG, say) with the EXIF tag Orientation set to the value.
inline std::vector<uint8_t> WithOrientation(const std::vector<uint8_t>& image, int orientation) {
  Exiv2::Image::AutoPtr tagged = Exiv2::ImageFactory::open(image.data(), static_cast<long>(image.size()));
  tagged->readMetadata();
  Exiv2::ExifData exif = tagged->exifData();
  exif["Exif.Image.Orientation"] = static_cast<uint16_t>(orientation);
  tagged->setExifData(exif);
  tagged->writeMetadata();
  Exiv2::BasicIo& io = tagged->io();
  io.open();
  std::vector<uint8_t> out(static_cast<size_t>(io.size()));
  io.seek(0, Exiv2::BasicIo::beg);
  io.read(out.data(), static_cast<long>(out.size()));
  io.close();
  return out;
}

}  // namespace tlx::test

#pragma GCC diagnostic pop
