// Seeds of the image decoder: PNGs of every colour type (written byte by byte by the
// tests' fixture writer, and RGBA by the drawing layer's own encoder) and a small JPEG.
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "CG_ImageCodec.h"
#include "FUZZ_Seeds.h"
#include "TLX_PngFixture.h"

namespace tlx::fuzz {

namespace seeds_cg {

SeedBytes_t Jpeg(int width, int height) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row;
  for (int x = 0; x < width; ++x) row.insert(row.end(), {uint8_t(x * 16), 100, uint8_t(255 - x * 16)});
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  SeedBytes_t bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

}  // namespace seeds_cg

Seeds_t CgImageSeeds() {
  using tlx::test::PngFixture_t;
  Seeds_t seeds;
  seeds.emplace_back("grey.png", PngFixture_t{3, 2, PngFixture_t::Kind_t::grey, {0, 80, 160, 240, 255, 1}}.Bytes());
  seeds.emplace_back("rgb.png", PngFixture_t{2, 2, PngFixture_t::Kind_t::rgb, SeedBytes_t(12, 77)}.Bytes());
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
