/*
 * Scales the four colour bytes to fractions: 255 gives 1.0, 51 gives 0.2.
 */
#include "GDI_Color.h"

namespace gdi {

void Color_t::CreateCGColor() {
  mNative = cg::Rgba_t{GetRed() / 255.0, GetGreen() / 255.0, GetBlue() / 255.0, GetAlpha() / 255.0};
}

}  // namespace gdi
