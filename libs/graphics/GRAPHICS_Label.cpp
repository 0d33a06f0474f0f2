/*
 * Turns text, a font and a colour into a measured line of text. Both constructors settle on one
 * installed face, with the system font as fallback, and build the layout once. The bounds are read
 * from that layout, so text and font stay fixed for the label's life, while the colour is held
 * apart and can change without laying out again.
 */
#include "GRAPHICS_Label.h"

#include <mutex>
#include <set>

#include "BASE_GeometryConversions.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "CG_Text.h"

namespace graphics {

namespace graphics_label {

constexpr float kDefaultPointSize = 12.0f;

// The lists of font names already reported as missing, one set per process.
std::mutex sLoggedFontsMutex;
// Touched only under the mutex above, since labels may be made in several threads. Entries are
// never removed.
std::set<std::wstring> sLoggedFonts;

std::unique_ptr<cg::TextLayout_t> Layout(const std::wstring& text, const std::string& face, double size) {
  return std::make_unique<cg::TextLayout_t>(base::string::ToUtf8(text), face, size);
}

}  // namespace graphics_label

std::wstring Label_t::TextFromAttributes(const LabelAttributes_t& attributes) {
  auto found = attributes.find(scTextKey);
  if (found == attributes.end()) return std::wstring();
  // The cast gives null for an entry of another type and for an empty pointer, so both end as
  // empty text.
  const auto* text = dynamic_cast<const TextAttribute_t*>(found->second.get());
  return text != nullptr ? text->Value() : std::wstring();
}

std::string Label_t::FaceForFont(const FontIntf_t& font) {
  const std::list<std::wstring> names = font.Names();
  for (const std::wstring& name : names) {
    if (auto face = cg::FindFontFace(base::string::ToUtf8(name))) return *face;
  }
  // The joined names are the key for logging once, so their order counts: "A, B" and "B, A" are
  // reported separately.
  std::wstring joined;
  for (const std::wstring& name : names) {
    if (!joined.empty()) joined += L", ";
    joined += name;
  }
  bool first = false;
  {
    // Only the insert needs the lock. Its result is true for just one caller per key, so the
    // message can be logged after the lock is released.
    std::lock_guard<std::mutex> lock(graphics_label::sLoggedFontsMutex);
    first = graphics_label::sLoggedFonts.insert(joined).second;
  }
  if (first) {
    base::system::Log(1, L"WARNING AddFontAttribute() Could not find fonts named \"" + joined +
                             L"\" in system. Using system default instead. This message will log only once "
                             L"per font family.");
  }
  return cg::SystemFontFace();
}

Label_t::Label_t(const LabelAttributes_t& attributes)
    : mText(TextFromAttributes(attributes)), mAttributes(attributes) {
  std::string face = cg::SystemFontFace();
  double size = graphics_label::kDefaultPointSize;
  auto font = attributes.find(scFontKey);
  if (font != attributes.end()) {
    if (const auto* value = dynamic_cast<const FontAttribute_t*>(font->second.get())) {
      face = FaceForFont(*value->Value());
      size = value->Value()->PointSize();
    }
  }
  auto color = attributes.find(scTextColorKey);
  if (color != attributes.end()) {
    if (const auto* value = dynamic_cast<const TextColorAttribute_t*>(color->second.get())) {
      mColor = value->Value();
    }
  }
  // Laid out last, because a font entry may have replaced the default face and size.
  mLayout = graphics_label::Layout(mText, face, size);
}

Label_t::Label_t(const std::wstring& text, const FontIntf_t& font, const base::graphics::Color_t& color)
    : mText(text), mColor(color), mLayout(graphics_label::Layout(text, FaceForFont(font), font.PointSize())) {}

Label_t::~Label_t() = default;

base::graphics::Rect_t Label_t::TypographicsBounds() const {
  return base::graphics::RectFromCGRect(mLayout->LogicalRect());
}

base::graphics::Rect_t Label_t::GlyphBounds() const { return base::graphics::RectFromCGRect(mLayout->InkRect()); }

const LabelAttributes_t& Label_t::Attributes() const { return mAttributes; }

void Label_t::Color(const base::graphics::Color_t& color) {
  mColor = color;
  // Keeps Attributes() in step with mColor. A new value is put in rather than the old one altered,
  // as other maps may share it.
  mAttributes[scTextColorKey] = std::make_shared<const TextColorAttribute_t>(color);
}

}  // namespace graphics
