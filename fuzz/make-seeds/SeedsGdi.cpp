// Seeds of the drawing layer's image readers: the length-prefixed PNG and JPEG streams
// its own writers make (whole, and one cut short), a bare JPEG, and picture files with
// the first byte choosing the maximum size (a photo turned by its orientation tag among
// them).
#include <cstdint>
#include <vector>

#include "BIN_StringStream.h"
#include "CG_Image.h"
#include "FUZZ_Seeds.h"
#include "GDI_CoreGraphicsImage.h"
#include "TLX_ExifFixture.h"
#include "TLX_JpegFixture.h"
#include "TLX_PictureFixtures.h"
#include "TLX_PngFixture.h"

namespace tlx::fuzz {

namespace seeds_gdi {

gdi::CoreGraphicsImage_t Picture(int width, int height) {
  cg::Image_t image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.Row(y)[x] = cg::PackPixel({uint8_t(x * 20), uint8_t(y * 30), 90, 255});
  }
  image.Row(0)[0] = 0;  // one transparent pixel
  return gdi::CoreGraphicsImage_t(std::move(image));
}

SeedBytes_t Stream(const gdi::CoreGraphicsImage_t& image, gdi::ImageType_t type, bool withLength) {
  bin::stringstream out;
  image.ImageToStream(out, withLength, type);
  return out.Buffer();
}

SeedBytes_t WithFirst(uint8_t first, const SeedBytes_t& bytes) {
  return tlx::fuzz::Prefixed({first}, bytes);
}

}  // namespace seeds_gdi

Seeds_t GdiImageStreamSeeds() {
  using namespace seeds_gdi;
  const gdi::CoreGraphicsImage_t picture = Picture(6, 4);
  Seeds_t seeds;
  seeds.emplace_back("png.stream", Stream(picture, gdi::ImageType_t::png, true));
  seeds.emplace_back("jpeg.stream", Stream(picture, gdi::ImageType_t::jpeg, true));
  SeedBytes_t cut = Stream(picture, gdi::ImageType_t::png, true);
  cut.resize(cut.size() / 2);
  seeds.emplace_back("cut.stream", cut);
  seeds.emplace_back("bare.jpg", Stream(picture, gdi::ImageType_t::jpeg, false));
  return seeds;
}

Seeds_t GdiImageFileSeeds() {
  using namespace seeds_gdi;
  const gdi::CoreGraphicsImage_t picture = Picture(9, 5);
  std::vector<uint8_t> row(20 * 3, 150);
  const SeedBytes_t photo = tlx::test::WithOrientation(tlx::test::MakeJpeg(20, 10, row), 6);
  tlx::test::PngFixture_t palette{3, 1, tlx::test::PngFixture_t::Kind_t::palette, {0, 1, 0}, {255, 0, 0, 0, 0, 255}, {128}};
  Seeds_t seeds;
  seeds.emplace_back("whole.png", WithFirst(0, Stream(picture, gdi::ImageType_t::png, false)));
  seeds.emplace_back("small.png", WithFirst(129, Stream(picture, gdi::ImageType_t::png, false)));
  seeds.emplace_back("turned.jpg", WithFirst(130, photo));
  seeds.emplace_back("whole-turned.jpg", WithFirst(0, photo));
  seeds.emplace_back("palette.png", WithFirst(0, palette.Bytes()));
  // BMP and TIFF, told by their signatures (the file has no extension here).
  std::vector<uint8_t> rgba;
  for (int i = 0; i < 7 * 4; ++i) rgba.insert(rgba.end(), {static_cast<uint8_t>(i * 9), 60, 200, static_cast<uint8_t>(255 - i)});
  seeds.emplace_back("bitmap.bmp", WithFirst(129, tlx::test::MakeBmp(7, 4, rgba, 32)));
  seeds.emplace_back("whole.tif", WithFirst(0, tlx::test::MakeTiff(7, 4, rgba)));
  // As stored, so that the header's size is compared with the picture's; TGA is read as
  // such under the target's ".tga" name.
  seeds.emplace_back("whole.bmp", WithFirst(0, tlx::test::MakeBmp(7, 4, rgba, 24)));
  seeds.emplace_back("whole-big-endian.tif", WithFirst(0, tlx::test::MakeTiff(7, 4, rgba, false, true)));
  seeds.emplace_back("whole.tga", WithFirst(0, tlx::test::MakeTga(7, 4, rgba)));
  seeds.emplace_back("small.tga", WithFirst(128, tlx::test::MakeTga(7, 4, rgba)));
  return seeds;
}

}  // namespace tlx::fuzz
