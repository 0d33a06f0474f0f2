// Seeds of the custom-symbol scan (target gdb_custom_symbols): symbol images as the tests
// make them (a small PNG with a keyed pixel, a wide PNG that is narrowed, a JPEG), an
// unreadable file and a file of an extension the scan ignores.
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "FUZZ_Seeds.h"
#include "TLX_JpegFixture.h"

namespace seeds_gdb_custom_symbols {

tlx::fuzz::SeedBytes_t Png(int width, int height) {
  cg::Image_t image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.Row(y)[x] = (x + y) % 3 == 0 ? 0xFFFF00FFu : 0xFF2040A0u;
  }
  const auto bytes = cg::EncodePNG(image);
  return tlx::fuzz::SeedBytes_t(bytes.begin(), bytes.end());
}

}  // namespace seeds_gdb_custom_symbols

namespace tlx::fuzz {

Seeds_t GdbCustomSymbolsSeeds() {
  using seeds_gdb_custom_symbols::Png;
  Seeds_t seeds;
  seeds.emplace_back("small-3.png", WithOptions(3, Png(12, 12)));
  seeds.emplace_back("wide-63.png", WithOptions(63, Png(40, 24)));
  const auto jpeg = tlx::test::MakeJpeg(20, 10, std::vector<uint8_t>(20 * 3, 128));
  seeds.emplace_back("photo-5.jpg", WithOptions(64 | 5, SeedBytes_t(jpeg.begin(), jpeg.end())));
  seeds.emplace_back("unreadable-12.bmp", WithOptions(128 | 12, SeedBytes_t{'B', 'M', 0, 0}));
  seeds.emplace_back("ignored-7.gif", WithOptions(192 | 7, Png(4, 4)));
  return seeds;
}

}  // namespace tlx::fuzz
