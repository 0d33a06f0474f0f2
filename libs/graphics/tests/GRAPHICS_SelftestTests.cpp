// The self-test picture against its golden copy: every primitive must still land where it
// did, within a small tolerance for anti-aliasing and font rendering differences.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "GRAPHICS_Selftest.h"
#include "TLX_TestPaths.h"

namespace graphics_selftest_tests {

TEST(GraphicsSelftest, PictureMatchesTheGoldenCopy) {
  std::ifstream in(tlx::test::SourceDir() + "/libs/graphics/tests/data/render-selftest.png", std::ios::binary);
  ASSERT_TRUE(in) << "golden picture missing";
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const cg::Image_t golden = cg::DecodePNG(bytes.data(), bytes.size());
  ASSERT_EQ(golden.Width(), graphics::kSelftestWidth);
  ASSERT_EQ(golden.Height(), graphics::kSelftestHeight);

  cg::Image_t image(graphics::kSelftestWidth, graphics::kSelftestHeight);
  graphics::DrawSelftest(image);
  // Round through PNG as the golden copy did, so both carry the same unpremultiplied rounding.
  const std::vector<uint8_t> png = cg::EncodePNG(image);
  const cg::Image_t drawn = cg::DecodePNG(png.data(), png.size());

  int off = 0;
  int far = 0;
  for (int y = 0; y < golden.Height(); ++y) {
    for (int x = 0; x < golden.Width(); ++x) {
      const cg::Pixel_t a = cg::UnpackPixel(drawn.Row(y)[x]);
      const cg::Pixel_t b = cg::UnpackPixel(golden.Row(y)[x]);
      const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
      off += d > 8;
      far += d > 96;
    }
  }
  const int pixels = golden.Width() * golden.Height();
  EXPECT_LE(off, pixels / 200) << "pixels off by more than 8 levels";  // 0.5 %
  EXPECT_LE(far, pixels / 1000) << "pixels far off";                    // 0.1 %
}

}  // namespace graphics_selftest_tests
