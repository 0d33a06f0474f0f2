// An image pattern: the picture repeated as tiles of its own size, optionally drawn
// upside down in each tile, for pens and brushes.
#pragma once

#include <memory>

#include "GDI_Geometry.h"
#include "GLO_AutoPtr.h"
#include "GLO_SmartPtr.h"

namespace cg {
class Pattern_t;
}

namespace gdi {

class CoreGraphicsImage_t;

class CoreGraphicsPattern_t : public glo::RefCounter_t {
 public:
  // Keeps the image (an owning pointer is taken over) and makes the platform pattern.
  CoreGraphicsPattern_t(glo::AutoPtr<CoreGraphicsImage_t> image, bool flip);
  CoreGraphicsPattern_t(glo::SmartPtr_t<CoreGraphicsImage_t> image, bool flip);
  // Copies share the platform pattern and the image.
  CoreGraphicsPattern_t(const CoreGraphicsPattern_t& other);
  CoreGraphicsPattern_t& operator=(const CoreGraphicsPattern_t& other);
  ~CoreGraphicsPattern_t() override;

  const std::shared_ptr<const cg::Pattern_t>& CGPattern() const { return mPattern; }
  const glo::SmartPtr_t<CoreGraphicsImage_t>& Image() const { return mImage; }
  bool Flip() const { return mFlip; }

  // A new platform pattern of the same image whose tiles run centred along the line
  // through the point in the direction of the angle (radians): tile space shifted by
  // minus half the image height, turned by the angle, moved to the point.
  std::shared_ptr<const cg::Pattern_t> GetRotatedPattern(double angle, const Point_t& point) const;

 private:
  void CreateCGPattern();

  std::shared_ptr<const cg::Pattern_t> mPattern;
  glo::SmartPtr_t<CoreGraphicsImage_t> mImage;
  bool mFlip;
};

}  // namespace gdi
