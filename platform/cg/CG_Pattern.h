// Paints other than a plain colour: an image repeated as tiles, and a two-colour linear
// gradient. A context strokes or fills with a paint installed as its stroke or fill
// pattern (Context_t::SetStrokePattern, SetFillPattern) or paints one over its clip.
#pragma once

#include <memory>

#include "CG_AffineTransform.h"
#include "CG_Context.h"
#include "CG_Geometry.h"

namespace cg {

class Image_t;

class Pattern_t {
 public:
  // The image repeated without gaps, one tile every image width and height. The tile
  // space maps to the target's pixels through `tilesToTarget` (whatever the context's
  // transformation when it draws); `flipped` mirrors the image upside down in each tile.
  // The pattern keeps the image alive.
  static std::shared_ptr<const Pattern_t> ImageTiles(std::shared_ptr<const Image_t> image, bool flipped,
                                                     const AffineTransform_t& tilesToTarget);
  // From `first` at `start` to `second` at `end` in the space the context draws in;
  // nothing beyond either end.
  static std::shared_ptr<const Pattern_t> LinearGradient(const Point_t& start, const Point_t& end,
                                                         const Rgba_t& first, const Rgba_t& second);
  ~Pattern_t();
  Pattern_t(const Pattern_t&) = delete;
  Pattern_t& operator=(const Pattern_t&) = delete;

  struct Impl;
  Impl& Implementation() const { return *mImpl; }

 private:
  explicit Pattern_t(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> mImpl;
};

}  // namespace cg
