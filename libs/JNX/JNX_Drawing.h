// The shared pens, brushes and icon with which raster overlays are drawn, each made on
// first use and kept until the program ends.
#pragma once

namespace gdi {
class CoreGraphicsBrush_t;
class CoreGraphicsImage_t;
class CoreGraphicsPen_t;
}  // namespace gdi

namespace jnx {

// The overlay selection's outline colour, 2 wide.
const gdi::CoreGraphicsPen_t& OverlayPen();
// The fill of overlays being made.
const gdi::CoreGraphicsBrush_t& InProcessBrush();
// The fill of an overlay's coverage.
const gdi::CoreGraphicsBrush_t& CoverageBrush();
// The overlay icon (resource "jnx/JNX_SkyviewIcon", type "PNG").
const gdi::CoreGraphicsImage_t& SkyviewIcon();

}  // namespace jnx
