#include <gtest/gtest.h>

#include "GDI_Bitmap.h"
#include "GDI_CoreGraphicsImage.h"
#include "GDI_Pen.h"
#include "JNX_Drawing.h"
#include "MAP_Color.h"

namespace {

uint32_t Argb(const gdi::Color_t& c) {
  return uint32_t(c.GetAlpha()) << 24 | uint32_t(c.GetRed()) << 16 | uint32_t(c.GetGreen()) << 8 | c.GetBlue();
}

TEST(JnxDrawing, SharedPensBrushesAndIcon) {
  EXPECT_EQ(&jnx::OverlayPen(), &jnx::OverlayPen());
  EXPECT_EQ(Argb(jnx::OverlayPen().Color()), Argb(map::gcOverlaySelectionStroke));
  EXPECT_EQ(jnx::OverlayPen().Width(), 2.0);
  EXPECT_EQ(Argb(jnx::InProcessBrush().Color()), Argb(map::gcOverlaySelectionFill));
  EXPECT_TRUE(jnx::InProcessBrush().Attribute());
  EXPECT_EQ(Argb(jnx::CoverageBrush().Color()), Argb(map::gcOverlayCoverageFill));
  EXPECT_TRUE(jnx::CoverageBrush().Attribute());
  // The shipped icon, not the transparent stand-in of a missing resource.
  const gdi::CoreGraphicsImage_t& icon = jnx::SkyviewIcon();
  EXPECT_EQ(&icon, &jnx::SkyviewIcon());
  ASSERT_EQ(icon.Width(), 16);
  EXPECT_EQ(*icon.NativeBitmap().At(8, 4) >> 24, 0xFFu);
}

}  // namespace
