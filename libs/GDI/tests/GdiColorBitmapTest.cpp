// Colours (alpha first, the COLORREF form, pixel words with inverted alpha) and bitmaps
// (their pixel layout, bounds and the context that draws straight into their memory).
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "BASE_Exception.h"
#include "CG_Context.h"
#include "GDI_Bitmap.h"
#include "GDI_Color.h"
#include "GLO_Blackbox.h"

namespace gdi_color_bitmap_test {

TEST(GdiColor, ConstructorsPutAlphaFirst) {
  struct Case_t {
    gdi::Color_t color;
    unsigned int value;
  };
  // Each value reads as alpha, red, green, blue from the top byte down. A colour or word given
  // with a separate alpha has its own top byte replaced, so 0x12345678 with 0x9A becomes
  // 0x9A345678. A pixel word with the flag true has its alpha inverted: 0xFF - 0x40 = 0xBF.
  const Case_t cases[] = {
      {gdi::Color_t(), 0xFF000000u},
      {gdi::Color_t(10, 20, 30), 0xFF0A141Eu},
      {gdi::Color_t(128, 10, 20, 30), 0x800A141Eu},
      {gdi::Color_t(gdi::Color_t(10, 20, 30), 0), 0x000A141Eu},
      {gdi::Color_t(0x12345678u, uint8_t{0x9A}), 0x9A345678u},
      {gdi::Color_t(gdi::PixelWord_t{0x00FF0000u}, true), 0xFFFF0000u},
      {gdi::Color_t(gdi::PixelWord_t{0x00FF0000u}, false), 0x00FF0000u},
      {gdi::Color_t(gdi::PixelWord_t{0x40102030u}, true), 0xBF102030u},
  };
  for (const Case_t& c : cases) EXPECT_EQ(c.color.GetValue(), c.value) << std::hex << c.value;

  const gdi::Color_t c(128, 10, 20, 30);
  EXPECT_EQ(c.GetAlpha(), 128);
  EXPECT_EQ(c.GetRed(), 10);
  EXPECT_EQ(c.GetG(), 20);
  EXPECT_EQ(c.GetB(), 30);
  // Red takes the high byte of the three here, 10 becoming 0x0A at the top, whereas a Windows
  // COLORREF keeps red in the lowest byte.
  EXPECT_EQ(gdi::Color_t(10, 20, 30).GetCOLORREF(), 0x0A141Eu);
  EXPECT_EQ(gdi::Color_t::MakeARGB(1, 2, 3, 4), 0x01020304u);
  EXPECT_FLOAT_EQ(gdi::Color_t(128, 0, 0).Red(), 128.0f / 255.0f);
  EXPECT_EQ(static_cast<gdi::PixelWord_t>(c), 0x800A141Eu);
}

TEST(GdiColor, SettingTheValueRenewsThePlatformColour) {
  gdi::Color_t c(0x10, 0xFF, 0, 0);
  EXPECT_DOUBLE_EQ(c.CGColor().a, 0x10 / 255.0);
  // The three-byte form carries no alpha, so setting from it makes the colour opaque and drops the
  // earlier 0x10.
  c.SetFromCOLORREF(0x0000FF);
  EXPECT_EQ(c.GetValue(), 0xFF0000FFu);
  const cg::Rgba_t& native = c;
  EXPECT_DOUBLE_EQ(native.r, 0);
  EXPECT_DOUBLE_EQ(native.b, 1);
  EXPECT_DOUBLE_EQ(native.a, 1);

  gdi::Color_t copy(c);
  gdi::Color_t assigned;
  assigned = c;
  EXPECT_TRUE(copy.Equals(c));
  EXPECT_TRUE(assigned.Equals(gdi::Color_t(0xFF0000FFu)));
  EXPECT_FALSE(assigned.Equals(gdi::Color_t(0xFE0000FFu)));
}

TEST(GdiBitmap, RowsArePackedTopDownInBlueGreenRedAlphaOrder) {
  gdi::Bitmap_t bitmap(3, 2);
  EXPECT_EQ(bitmap.Width(), 3u);
  EXPECT_EQ(bitmap.Height(), 2u);
  EXPECT_EQ(bitmap.BytesPerRow(), 12u);
  glo::SmartPtr_t<gdi::CoreGraphicsBitmap_t> raster = bitmap.CoreGraphicsBitmap();
  const uint8_t* bytes = raster->RasterData();
  for (int i = 0; i < 24; ++i) EXPECT_EQ(bytes[i], 0) << i;
  // Row 1 starts after 12 bytes and column 2 adds 2 * 4, giving 20; there is no padding between
  // rows.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(bitmap.At(2, 1)) - bytes, 20);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(bitmap.At(0, 1)) - bytes, 12);

  *bitmap.At(1, 0) = 0x80402010u;
  // The word 0x80402010 is stored lowest byte first, which is why blue leads in memory although
  // alpha leads in the value.
  EXPECT_EQ(bytes[4], 0x10);  // blue
  EXPECT_EQ(bytes[5], 0x20);  // green
  EXPECT_EQ(bytes[6], 0x40);  // red
  EXPECT_EQ(bytes[7], 0x80);  // alpha
  EXPECT_EQ(raster->Image().Data(), bytes);  // the drawing layer's image borrows the memory

  // The first two pairs are exactly one past the width and one past the height, so an off-by-one
  // in either bound check shows.
  for (auto [x, y] : {std::pair{3ul, 0ul}, {0ul, 2ul}, {100ul, 100ul}}) {
    try {
      bitmap.At(x, y);
      ADD_FAILURE() << x << "," << y;
    } catch (const base::except::OutOfRange_t& e) {
      EXPECT_EQ(e.Message(), L"Requested pixel outside of bitmap.");
    }
  }
}

TEST(GdiBitmap, TheContextDrawsIntoThePixelsAndStartsYUp) {
  gdi::Bitmap_t bitmap(10, 10);
  glo::SmartPtr_t<gdi::CoreGraphicsBitmap_t> raster = bitmap.CoreGraphicsBitmap();
  cg::Context_t& context = raster->BitmapContext();
  context.SetFillColor(cg::Rgba_t{1, 0, 0, 1});
  // Before normalising, (0, 0) is the bottom-left corner.
  context.AddRect(cg::Rect_t{{0, 0}, {2, 2}});
  context.FillPath();
  EXPECT_EQ(*bitmap.At(0, 9), 0xFFFF0000u);
  EXPECT_EQ(*bitmap.At(0, 0), 0u);
  // Normalised as the drawing context does it: the origin at the top-left, y down.
  context.Translate(0, 10);
  // After the translation, this scale sends a user y to 10 - y, so the 3 by 3 square fills rows 0
  // to 2 from the top. The red pixel in row 9 is out of its reach.
  context.Scale(1, -1);
  context.SetFillColor(cg::Rgba_t{0, 0, 1, 1});
  context.AddRect(cg::Rect_t{{0, 0}, {3, 3}});
  context.FillPath();
  EXPECT_EQ(*bitmap.At(0, 0), 0xFF0000FFu);
  EXPECT_EQ(*bitmap.At(2, 2), 0xFF0000FFu);
  EXPECT_EQ(*bitmap.At(3, 3), 0u);
  EXPECT_EQ(*bitmap.At(0, 9), 0xFFFF0000u);
}

TEST(GdiBitmap, ABitmapWithoutAContextIsLoggedAndRaisesBadAlloc) {
  // Failure surfaces as an exception from the constructor, after the reason has gone to the log,
  // so no caller ever holds a bitmap that lacks a context.
  EXPECT_THROW(gdi::Bitmap_t(40000, 1), std::bad_alloc);
  EXPECT_NE(glo::Blackbox().CurrentText().find("gdi::CoreGraphicsBitmap_t failed to construct a valid bitmap context:"),
            std::string::npos);
  glo::Blackbox().Snapshot(std::string());
}

TEST(GdiBitmapDeathTest, AnEmptyBitmapIsABrokenPrecondition) {
  // The threadsafe style runs the child by starting the test program anew, which avoids forking a
  // process that may already have other threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(gdi::Bitmap_t(0, 4), "");
  EXPECT_DEATH(gdi::Bitmap_t(4, 0), "");
}

}  // namespace gdi_color_bitmap_test
