// The factory of the drawing layer's bitmaps, layers, labels, fonts, five-part bitmaps
// and writers. It has no state: copies are interchangeable and any thread may use it.
#pragma once

#include "GRAPHICS_RenderIntf.h"

namespace graphics {

class Factory_t : public FactoryIntf_t {
 public:
  Factory_t() = default;

  std::unique_ptr<BitmapIntf_t> CreateBitmap(const std::wstring& path) const override;
  std::unique_ptr<BitmapIntf_t> CreateBitmap(double width, double height) const override;
  std::unique_ptr<LayerIntf_t> CreateLayer(RenderIntf_t& renderer, const base::graphics::Size_t& size) const override;
  std::unique_ptr<LabelIntf_t> CreateLabel(const LabelAttributes_t& attributes) const override;
  // The fourth argument is not read: text, font and colour alone decide the label.
  std::unique_ptr<LabelIntf_t> CreateLabel(const std::wstring& text, const FontIntf_t& font,
                                           const base::graphics::Color_t& color,
                                           const LabelAttributes_t& attributes) const override;
  std::unique_ptr<FontIntf_t> CreateFont(const std::list<std::wstring>& names, float pointSize) const override;
  std::unique_ptr<FivePartBitmapIntf_t> CreateFivePartBitmap(const std::wstring& first, const std::wstring& second,
                                                             const std::wstring& third, const std::wstring& fourth,
                                                             const std::wstring& fifth,
                                                             bool horizontal) const override;
  base::memory::chk_unique_ptr<WriterIntf_t> CreateWriter() const override;
};

}  // namespace graphics
