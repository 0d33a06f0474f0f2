/*
 * Builds the drawing layer's concrete objects and hands each to the caller as an owning pointer to
 * its interface, so callers need none of the concrete headers. Each call makes a new object;
 * nothing is cached between calls. Both label overloads end in the same Label_t constructor, the
 * second after gathering its arguments into an attribute set.
 */
#include "GRAPHICS_Factory.h"

#include "GRAPHICS_Bitmap.h"
#include "GRAPHICS_FivePartBitmap.h"
#include "GRAPHICS_Font.h"
#include "GRAPHICS_Label.h"
#include "GRAPHICS_Layer.h"
#include "GRAPHICS_Writer.h"

namespace graphics {

std::unique_ptr<BitmapIntf_t> Factory_t::CreateBitmap(const std::wstring& path) const {
  // Loading happens inside the constructor, so an unreadable file or bad PNG data leaves here as
  // std::invalid_argument, not as an empty pointer.
  return std::make_unique<Bitmap_t>(path);
}

std::unique_ptr<BitmapIntf_t> Factory_t::CreateBitmap(double width, double height) const {
  // Narrowing to float comes before the bitmap cuts the sizes to whole pixels: 20.7 gives 20, but
  // 2.9999999999 becomes 3.0f and gives 3.
  return std::make_unique<Bitmap_t>(static_cast<float>(width), static_cast<float>(height));
}

std::unique_ptr<LayerIntf_t> Factory_t::CreateLayer(RenderIntf_t& renderer, const base::graphics::Size_t& size) const {
  return std::make_unique<Layer_t>(renderer, size);
}

std::unique_ptr<LabelIntf_t> Factory_t::CreateLabel(const LabelAttributes_t& attributes) const {
  return std::make_unique<Label_t>(attributes);
}

std::unique_ptr<LabelIntf_t> Factory_t::CreateLabel(const std::wstring& text, const FontIntf_t& font,
                                                    const base::graphics::Color_t& color,
                                                    const LabelAttributes_t&) const {
  LabelAttributes_t attributes;
  attributes[scTextKey] = std::make_shared<const TextAttribute_t>(text);
  // The attribute gets a copy of the font, held by shared ownership, so the label does not depend
  // on how long the caller's font lives.
  attributes[scFontKey] = std::make_shared<const FontAttribute_t>(std::shared_ptr<const FontIntf_t>(font.Copy()));
  attributes[scTextColorKey] = std::make_shared<const TextColorAttribute_t>(color);
  return std::make_unique<Label_t>(attributes);
}

std::unique_ptr<FontIntf_t> Factory_t::CreateFont(const std::list<std::wstring>& names, float pointSize) const {
  return std::make_unique<Font_t>(names, pointSize);
}

std::unique_ptr<FivePartBitmapIntf_t> Factory_t::CreateFivePartBitmap(const std::wstring& first,
                                                                      const std::wstring& second,
                                                                      const std::wstring& third,
                                                                      const std::wstring& fourth,
                                                                      const std::wstring& fifth,
                                                                      bool horizontal) const {
  return std::make_unique<FivePartBitmap_t>(first, second, third, fourth, fifth, horizontal);
}

base::memory::chk_unique_ptr<WriterIntf_t> Factory_t::CreateWriter() const {
  return base::memory::chk_unique_ptr<WriterIntf_t>(std::make_unique<Writer_t>());
}

}  // namespace graphics
