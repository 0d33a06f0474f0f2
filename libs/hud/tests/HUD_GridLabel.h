// A graphics factory whose labels are laid out on a grid: 10 units per character and as
// high as the font size, so that tests of text layout can state exact sizes.
#pragma once

#include <memory>
#include <string>

#include "GRAPHICS_Factory.h"
#include "GRAPHICS_RenderIntf.h"

namespace hud::test {

class GridLabel_t : public graphics::LabelIntf_t {
 public:
  GridLabel_t(size_t length, double size) : mBounds(0, 0, 10.0 * static_cast<double>(length), size) {}
  base::graphics::Rect_t TypographicsBounds() const override { return mBounds; }
  base::graphics::Rect_t GlyphBounds() const override { return mBounds; }
  const graphics::LabelAttributes_t& Attributes() const override { return mAttributes; }
  void Color(const base::graphics::Color_t&) override {}

 private:
  base::graphics::Rect_t mBounds;
  graphics::LabelAttributes_t mAttributes;
};

class GridLabelFactory_t : public graphics::Factory_t {
 public:
  std::unique_ptr<graphics::LabelIntf_t> CreateLabel(const std::wstring& text, const graphics::FontIntf_t& font,
                                                     const base::graphics::Color_t&,
                                                     const graphics::LabelAttributes_t&) const override {
    return std::make_unique<GridLabel_t>(text.size(), font.PointSize());
  }
};

}  // namespace hud::test
