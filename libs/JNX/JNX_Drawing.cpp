#include "JNX_Drawing.h"

#include "GDI_CoreGraphicsImage.h"
#include "GDI_ImageFromResource.h"
#include "GDI_Pen.h"
#include "MAP_Color.h"

namespace jnx {

// Made on first use; the function-local statics are made once even when several threads
// ask at the same time.
const gdi::CoreGraphicsPen_t& OverlayPen() {
  static const gdi::CoreGraphicsPen_t pen(map::gcOverlaySelectionStroke, 2);
  return pen;
}

const gdi::CoreGraphicsBrush_t& InProcessBrush() {
  static const gdi::CoreGraphicsBrush_t brush(map::gcOverlaySelectionFill, true);
  return brush;
}

const gdi::CoreGraphicsBrush_t& CoverageBrush() {
  static const gdi::CoreGraphicsBrush_t brush(map::gcOverlayCoverageFill, true);
  return brush;
}

const gdi::CoreGraphicsImage_t& SkyviewIcon() {
  // The file's own extension is the type, so it is found on a case-sensitive file system.
  static const glo::AutoPtr<gdi::CoreGraphicsImage_t> icon =
      gdi::ImageFromResource(L"jnx", L"jnx/JNX_SkyviewIcon", L"PNG");
  return *icon;
}

}  // namespace jnx
