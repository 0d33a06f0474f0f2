// Seeds of the image decoder: PNGs of every colour type (written byte by byte by the
// tests' fixture writer, and RGBA by the drawing layer's own encoder) and a small JPEG.
#include <cstdio>
#include <cstdlib>


#include "CG_ImageCodec.h"
#include "FUZZ_Seeds.h"
#include "TLX_JpegFixture.h"
#include "TLX_PngFixture.h"

namespace tlx::fuzz {

namespace seeds_cg {

SeedBytes_t Jpeg(int width, int height) {
  std::vector<uint8_t> row;
  for (int x = 0; x < width; ++x) row.insert(row.end(), {uint8_t(x * 16), 100, uint8_t(255 - x * 16)});
  return tlx::test::MakeJpeg(width, height, row);
}

}  // namespace seeds_cg

Seeds_t CgImageSeeds() {
  using tlx::test::PngFixture_t;
  Seeds_t seeds;
  seeds.emplace_back("grey.png", PngFixture_t{3, 2, PngFixture_t::Kind_t::grey, {0, 80, 160, 240, 255, 1}}.Bytes());
  seeds.emplace_back("rgb.png", PngFixture_t{2, 2, PngFixture_t::Kind_t::rgb, SeedBytes_t(12, 77)}.Bytes());
  seeds.emplace_back("rgba16.png",
                     PngFixture_t{2, 1, PngFixture_t::Kind_t::rgba, {0x80, 0x80, 0x40, 0x40, 0xC0, 0xC0, 0xFF, 0xFF,
                                                                     9, 9, 9, 9, 9, 9, 0, 0},
                                  {}, {}, 16}
                         .Bytes());
  seeds.emplace_back("palette.png",
                     PngFixture_t{2, 1, PngFixture_t::Kind_t::palette, {0, 1}, {255, 0, 0, 0, 0, 255}, {128}}.Bytes());
  cg::Image_t image(4, 3);
  image.Row(1)[2] = cg::PackPixel({64, 32, 0, 128});
  image.Row(0)[0] = cg::PackPixel({255, 255, 255, 255});
  seeds.emplace_back("rgba.png", cg::EncodePNG(image));
  seeds.emplace_back("small.jpg", seeds_cg::Jpeg(16, 8));
  return seeds;
}

}  // namespace tlx::fuzz
