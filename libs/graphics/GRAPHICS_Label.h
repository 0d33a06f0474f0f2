// A laid-out single line of text in a font and a colour, measured once when it is made.
#pragma once

#include <memory>
#include <string>

#include "GRAPHICS_RenderIntf.h"

namespace cg {
class TextLayout_t;
}

namespace graphics {

class Label_t : public LabelIntf_t {
 public:
  // "Text" (a wide string), "Font" (a font) and "TextColor" (a colour) are read from the
  // map; entries of another value type are ignored. Without a font the system font at
  // 12 points is used, without a colour opaque black.
  explicit Label_t(const LabelAttributes_t& attributes);
  // Text, font and colour directly; the attribute map stays empty.
  Label_t(const std::wstring& text, const FontIntf_t& font, const base::graphics::Color_t& color);
  ~Label_t() override;

  base::graphics::Rect_t TypographicsBounds() const override;
  base::graphics::Rect_t GlyphBounds() const override;
  const LabelAttributes_t& Attributes() const override;
  // Changes the colour only; the measurements stay.
  void Color(const base::graphics::Color_t& color) override;

  // The text of a map: its "Text" entry when that holds a wide string, else empty.
  static std::wstring TextFromAttributes(const LabelAttributes_t& attributes);
  // The installed face for the first of the font's names that is installed; the system
  // font when none is, with a warning logged once per distinct list of names.
  static std::string FaceForFont(const FontIntf_t& font);

  const std::wstring& Text() const { return mText; }
  const cg::TextLayout_t& Layout() const { return *mLayout; }
  const base::graphics::Color_t& TextColor() const { return mColor; }

 private:
  std::wstring mText;
  LabelAttributes_t mAttributes;
  base::graphics::Color_t mColor;
  std::unique_ptr<cg::TextLayout_t> mLayout;
};

}  // namespace graphics
