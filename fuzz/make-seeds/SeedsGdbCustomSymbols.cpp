// Seeds of the custom-symbol scan (target gdb_custom_symbols): symbol images as the tests
// make them (a small PNG with a keyed pixel, a wide PNG that is narrowed, a JPEG, BMP,
// TIFF and TGA pictures written byte by byte), an unreadable file and a file of an
// extension the scan ignores. First byte: the number in bits 0-4, the extension in 5-7.
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "FUZZ_Seeds.h"
#include "TLX_JpegFixture.h"
#include "TLX_PictureFixtures.h"

namespace seeds_gdb_custom_symbols {

tlx::fuzz::SeedBytes_t Png(int width, int height) {
  cg::Image_t image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.Row(y)[x] = (x + y) % 3 == 0 ? 0xFFFF00FFu : 0xFF2040A0u;
  }
  const auto bytes = cg::EncodePNG(image);
  return tlx::fuzz::SeedBytes_t(bytes.begin(), bytes.end());
}

// Straight RGBA samples of the same pattern.
std::vector<uint8_t> Samples(int width, int height) {
  std::vector<uint8_t> rgba;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if ((x + y) % 3 == 0) {
        rgba.insert(rgba.end(), {255, 0, 255, 255});
      } else {
        rgba.insert(rgba.end(), {0x20, 0x40, 0xA0, 0xFF});
      }
    }
  }
  return rgba;
}

tlx::fuzz::SeedBytes_t Seed(const std::vector<uint8_t>& bytes) { return tlx::fuzz::SeedBytes_t(bytes.begin(), bytes.end()); }

// The options byte of a file number and an extension's place in the target's list.
uint8_t Options(unsigned number, unsigned extension) { return static_cast<uint8_t>(extension << 5 | number); }

}  // namespace seeds_gdb_custom_symbols

namespace tlx::fuzz {

Seeds_t GdbCustomSymbolsSeeds() {
  using namespace seeds_gdb_custom_symbols;
  Seeds_t seeds;
  seeds.emplace_back("small-3.png", WithOptions(Options(3, 0), Png(12, 12)));
  seeds.emplace_back("wide-31.png", WithOptions(Options(31, 0), Png(40, 24)));
  const auto jpeg = tlx::test::MakeJpeg(20, 10, std::vector<uint8_t>(20 * 3, 128));
  seeds.emplace_back("photo-5.jpg", WithOptions(Options(5, 1), Seed(jpeg)));
  seeds.emplace_back("unreadable-12.bmp", WithOptions(Options(12, 2), SeedBytes_t{'B', 'M', 0, 0}));
  seeds.emplace_back("ignored-7.gif", WithOptions(Options(7, 3), Png(4, 4)));
  seeds.emplace_back("bitmap-1.bmp", WithOptions(Options(1, 2), Seed(tlx::test::MakeBmp(12, 5, Samples(12, 5)))));
  seeds.emplace_back("bitmap32-9.bmp", WithOptions(Options(9, 2), Seed(tlx::test::MakeBmp(20, 3, Samples(20, 3), 32))));
  seeds.emplace_back("tiff-2.tif", WithOptions(Options(2, 4), Seed(tlx::test::MakeTiff(10, 4, Samples(10, 4)))));
  seeds.emplace_back("tiff-6.tiff",
                     WithOptions(Options(6, 6), Seed(tlx::test::MakeTiff(24, 6, Samples(24, 6), false, true))));
  seeds.emplace_back("targa-4.tga", WithOptions(Options(4, 5), Seed(tlx::test::MakeTga(9, 7, Samples(9, 7)))));
  return seeds;
}

}  // namespace tlx::fuzz
