// The scope guards: the native state saved and restored, and a clip pushed and popped,
// whose pop never raises out of its destructor.
#include <gtest/gtest.h>

#include "CG_Context.h"
#include "GDI_Bitmap.h"
#include "GdiPixelProbes.h"
#include "GDI_CoreGraphicsContext.h"
#include "GDI_SmartGuards.h"

namespace gdi_smart_guards_test {

using namespace gdi_pixel_probes;  // NOLINT: the probes and colours of every drawing test

TEST(GdiSmartGuards, TheClipHoldsInsideTheScopeOnly) {
  gdi::Bitmap_t bitmap(10, 10);
  gdi::CoreGraphicsContext_t context(bitmap);
  context.NormalizeOrientation();
  context.SetBrush(gdi::Color_t(gcRed));
  {
    const gdi::SmartCGState_t state(context.NativeContext());
    EXPECT_EQ(context.NativeContext().SaveDepth(), 1);
    const gdi::SmartClip_t clip(context, gdi::Rect_t(0, 0, 5, 5));
    EXPECT_EQ(context.NativeContext().SaveDepth(), 2);
    context.FillRectangle(gdi::Rect_t(0, 0, 10, 10));
  }
  EXPECT_EQ(context.NativeContext().SaveDepth(), 0);
  EXPECT_EQ(Pixel(bitmap, 2, 2), gcRed);
  EXPECT_EQ(Pixel(bitmap, 7, 7), 0u);
  context.SetBrush(gdi::Color_t(gcBlue));
  context.FillRectangle(gdi::Rect_t(0, 0, 10, 10));
  EXPECT_EQ(Pixel(bitmap, 7, 7), gcBlue);
}

TEST(GdiSmartGuards, APopThatFailsIsSwallowed) {
  gdi::Bitmap_t bitmap(4, 4);
  gdi::CoreGraphicsContext_t context(bitmap);
  {
    const gdi::SmartClip_t clip(context, gdi::Rect_t(0, 0, 2, 2));
    context.PopGraphicsState();  // the guard's own state, so its pop has none left
  }
  EXPECT_EQ(context.NativeContext().SaveDepth(), 0);
}

}  // namespace gdi_smart_guards_test
