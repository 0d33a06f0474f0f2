/*
 * Blends a scaled picture into a target image, channel by channel, on premultiplied values from 0
 * to 255. CompositeImage first draws the picture through a Context_t onto a transparent layer as
 * large as the target, then walks both together, fading each layer pixel and merging it into the
 * target in place. Copy also needs a second drawing that records how much of each pixel the
 * destination covers.
 */
#include "CG_Compositing.h"

#include <algorithm>
#include <cmath>

#include "CG_Context.h"

namespace cg {

namespace cg_compositing {

// The fraction must already lie in 0..1, or the cast could wrap; 255 at 0.5 rounds to 128.
uint8_t Scaled(uint8_t channel, double fraction) {
  return static_cast<uint8_t>(std::lround(channel * fraction));
}

Pixel_t Scaled(Pixel_t p, double fraction) {
  return Pixel_t{Scaled(p.r, fraction), Scaled(p.g, fraction), Scaled(p.b, fraction), Scaled(p.a, fraction)};
}

uint8_t Add(uint8_t s, uint8_t d) { return static_cast<uint8_t>(std::min(255, int(s) + int(d))); }

// The colour channel of plus-darker given the result's alpha; premultiplied channels above
// their alpha (invalid input) count as their alpha.
uint8_t Darker(int alpha, uint8_t sa, uint8_t s, uint8_t da, uint8_t d) {
  // Two opaque channels of 200 and 100 lack 55 and 155, so the result is 255 - 55 - 155 = 45.
  const int sourceDark = int(sa) - std::min(int(s), int(sa));
  const int destinationDark = int(da) - std::min(int(d), int(da));
  return static_cast<uint8_t>(std::max(0, alpha - sourceDark - destinationDark));
}

// d = s + d × (1 − cover), cover in 0..255.
uint8_t Replace(uint8_t s, uint8_t d, int cover) {
  // The source is not weighted, as its edge pixels already carry their cover; adding 127 rounds
  // the division to nearest.
  return static_cast<uint8_t>(std::min(255, int(s) + (int(d) * (255 - cover) + 127) / 255));
}

bool Finite(const Rect_t& r) {
  return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
         std::isfinite(r.size.height);
}

}  // namespace cg_compositing

Pixel_t PlusLighter(Pixel_t s, Pixel_t d) {
  using cg_compositing::Add;
  return Pixel_t{Add(s.r, d.r), Add(s.g, d.g), Add(s.b, d.b), Add(s.a, d.a)};
}

Pixel_t PlusDarker(Pixel_t s, Pixel_t d) {
  using cg_compositing::Darker;
  const int alpha = std::min(255, int(s.a) + int(d.a));
  return Pixel_t{Darker(alpha, s.a, s.r, d.a, d.r), Darker(alpha, s.a, s.g, d.a, d.g),
                 Darker(alpha, s.a, s.b, d.a, d.b), static_cast<uint8_t>(alpha)};
}

void CompositeImage(Image_t& target, const Image_t& source, const Rect_t& destination,
                    CompositingOperation_t operation, double fraction) {
  if (target.Empty() || source.Empty() || !cg_compositing::Finite(destination) ||
      !(destination.size.width != 0) || !(destination.size.height != 0)) {
    return;
  }
  // Written as a negation so that NaN also becomes 0.
  if (!(fraction > 0)) fraction = 0;
  if (fraction > 1) fraction = 1;
  // The picture scaled into its place on a transparent layer of the target's size; its
  // edge pixels carry their cover in their alpha.
  Image_t layer(target.Width(), target.Height());
  {
    // The inner scope matters: the context's destructor flushes the drawing before the layer's
    // rows are read.
    Context_t context(layer);
    context.DrawImage(source, destination);
  }
  Image_t cover;
  if (operation == CompositingOperation_t::copy) {
    cover = Image_t(target.Width(), target.Height());
    Context_t context(cover);
    context.SetFillColor(Rgba_t{1, 1, 1, 1});
    context.AddRect(destination);
    context.FillPath();
  }
  for (int y = 0; y < target.Height(); ++y) {
    uint32_t* out = target.Row(y);
    const uint32_t* in = layer.Row(y);
    for (int x = 0; x < target.Width(); ++x) {
      const Pixel_t s = cg_compositing::Scaled(UnpackPixel(in[x]), fraction);
      const Pixel_t d = UnpackPixel(out[x]);
      switch (operation) {
        case CompositingOperation_t::copy: {
          const int c = UnpackPixel(cover.Row(y)[x]).a;
          // Cover, not source alpha, decides here, so a transparent picture or a zero fraction
          // still erases what lies under the rectangle.
          if (c == 0) break;
          using cg_compositing::Replace;
          out[x] = PackPixel(Pixel_t{Replace(s.r, d.r, c), Replace(s.g, d.g, c), Replace(s.b, d.b, c),
                                     Replace(s.a, d.a, c)});
          break;
        }
        // Neither plus operation needs the cover, since an empty layer pixel leaves the target
        // pixel unchanged.
        case CompositingOperation_t::plusLighter:
          out[x] = PackPixel(PlusLighter(s, d));
          break;
        case CompositingOperation_t::plusDarker:
          out[x] = PackPixel(PlusDarker(s, d));
          break;
      }
    }
  }
}

}  // namespace cg
