// An image stretched from five pieces: two fixed caps, a fixed centre and two stretched
// pieces between them, laid out horizontally or vertically.
#pragma once

#include <array>
#include <memory>

#include "GRAPHICS_RenderIntf.h"

namespace graphics {

class FivePartBitmap_t : public FivePartBitmapIntf_t {
 public:
  // Loads the five PNG files in order; loading errors pass through.
  FivePartBitmap_t(const std::wstring& first, const std::wstring& second, const std::wstring& third,
                   const std::wstring& fourth, const std::wstring& fifth, bool horizontal);
  ~FivePartBitmap_t() override;

  void Render(RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const override;
  double MinimumHeight() const override;
  double MinimumWidth() const override;

 private:
  std::array<std::unique_ptr<BitmapIntf_t>, 5> mBitmaps;
  std::array<base::graphics::Size_t, 5> mSizes;
  bool mHorizontal;
};

}  // namespace graphics
