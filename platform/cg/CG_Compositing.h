// Drawing a picture onto an image with one of the compositing operations that the editor's
// previews use: copy (the picture replaces what lies under it), plus-lighter (the channels
// add, saturating at full) and plus-darker (the darkness of both adds, saturating at black).
// The picture's alpha is multiplied by a fraction first. Cairo has no plus-darker, so all
// three are blended here on the premultiplied pixels.
#pragma once

#include "CG_Geometry.h"
#include "CG_Image.h"

namespace cg {

// The numbers are the platform's own operation numbers, kept so that stored values match.
enum class CompositingOperation_t {
  copy = 1,
  plusDarker = 11,
  plusLighter = 13,
};

// One pixel of each, premultiplied. Plus-lighter: each channel min(1, S + D). Plus-darker:
// alpha min(1, Sa + Da) and each colour channel max(0, alpha - ((Sa - S) + (Da - D))), so
// that two opaque pixels give max(0, S + D - 1) and a transparent one leaves the other as
// it is.
Pixel_t PlusLighter(Pixel_t source, Pixel_t destination);
Pixel_t PlusDarker(Pixel_t source, Pixel_t destination);

// Draws `source` scaled into `destination` (y down, origin at the top-left of the target)
// with the operation, its alpha times `fraction` (clamped to 0..1). Copy replaces the pixels
// the rectangle covers (edge pixels in proportion to their cover) and leaves the others.
// Parts of the rectangle outside the target are clipped. An empty source or rectangle, or
// a rectangle that is not finite, draws nothing.
void CompositeImage(Image_t& target, const Image_t& source, const Rect_t& destination,
                    CompositingOperation_t operation, double fraction);

}  // namespace cg
