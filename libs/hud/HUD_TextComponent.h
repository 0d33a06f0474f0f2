// The gauge component that shows one line of text: a fixed caption, or a text made from
// the current value of its kind of data (value, unit, label, combinations of them, or the
// number of one marking of an interval scale). Gauge numbers, project titles, the markings
// of interval scales and the designer's text elements are all text components.
//
// The frame's origin is the text's anchor point, where it is aligned; the frame's size is
// the box the text was designed for and only scales the drawing.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "BASE_Optional.h"
#include "HUD_Component.h"

namespace graphics {
class LabelIntf_t;
}

namespace hud {

class DrawingModifiers_t;

class TextComponent_t : public Component_t {
 public:
  // The automatic texts, numbered as in gauge files.
  enum class AutoTextType_t {
    value = 0,            // "value"
    unit = 1,             // "unit"
    label = 2,            // "label"
    labelAndValue = 3,    // "labelAndValue"
    labelAndUnit = 4,     // "labelAndUnit"
    valueAndUnit = 5,     // "valueAndUnit"
    labelValueUnit = 6,   // "labelValueUnit"
    intervalMarking = 7,  // "intervalMarking"
  };

  // Reads the base's keys, then "fontColor", "autoTextType", "fontFamily", "fontSize",
  // "textValue", "valuePrecision", "horizontalAlign", "verticalAlign" and "textPosition";
  // problems become lines in `errors` and reading goes on.
  TextComponent_t(const Json::Value& json, std::wostream& errors);
  // The frame with its origin moved to the anchor; vertically centred, no automatic text.
  TextComponent_t(const base::graphics::Rect_t& frame, const base::graphics::Point_t& anchor,
                  base::graphics::HorizontalAlignment_t horizontal);
  // Centred both ways.
  TextComponent_t(const base::graphics::Rect_t& frame, const base::containers::optional<AutoTextType_t>& kind);
  // Copies every field but the label; the drawing modifiers are shared with the source,
  // so that copy and source fade together.
  TextComponent_t(const TextComponent_t& other);
  ~TextComponent_t() override;

  // ---- View_t and Component_t ----
  void Draw(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const override;
  // The label is the only cache, and it stays.
  void UnloadDrawCaches() const override;
  std::unique_ptr<Component_t> CloneComponent() const override;
  Keys_t SupportedKeys() const override;
  std::unique_ptr<Json::Value> JsonRepresentation() const override;
  // The text box around the anchor.
  base::graphics::Rect_t SelectionFrame() const override;
  // Rebuilds an automatic text from the current value; the label is kept when the text
  // stays the same.
  void Update() override;
  // Draws the label aligned at the anchor with the shared modifiers' opacity.
  void Render(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const override;
  std::shared_ptr<DrawingModifiersIntf_t> DrawingModifiers() const override;
  // Covers the whole glyph box, not only the ink.
  void DrawForHitTesting(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const override;
  // Sets the colour and recolours a cached label.
  void Color(const base::graphics::Color_t& color) override;
  using Component_t::Color;

  // ---- Text and font ----
  // Stores the family and its font names; always drops the label.
  void FontFamily(const std::wstring& family);
  const std::wstring& FontFamily() const { return mFontFamily; }
  const std::list<std::wstring>& FontNames() const { return mFontNames; }
  // An equal size changes nothing.
  void FontSize(const double& size);
  double FontSize() const { return mFontSize; }
  // An equal text changes nothing.
  void TextValue(const std::wstring& text);
  const std::wstring& TextValue() const { return mText; }
  const base::containers::optional<AutoTextType_t>& AutoTextType() const { return mAutoTextType; }
  // Sets the kind (unset: a custom text); the text is composed anew at the next Update.
  void AutoTextType(const base::containers::optional<AutoTextType_t>& kind) { mAutoTextType = kind; }
  // The kind's string in gauge files; empty without a kind.
  std::wstring AutoTextTypeString() const;
  uint8_t ValuePrecision() const { return mValuePrecision; }
  // Which marking of the interval scale the text shows; updates the text.
  void IntervalIndex(unsigned int index);
  unsigned int IntervalIndex() const { return mIntervalIndex; }
  base::graphics::HorizontalAlignment_t HorizontalAlignment() const { return mHorizontalAlignment; }
  void HorizontalAlignment(base::graphics::HorizontalAlignment_t alignment);
  base::graphics::VerticalAlignment_t VerticalAlignment() const { return mVerticalAlignment; }
  void VerticalAlignment(base::graphics::VerticalAlignment_t alignment);

  // ---- Layout ----
  // The laid-out text, made on first use and kept until text, font or size change.
  graphics::LabelIntf_t& Label() const;
  // The top-left corner of the text box placed at the anchor by the alignments.
  base::graphics::Point_t GetTopLeftPoint() const;
  // Where the anchor would have to be for the text to stay in place under another
  // alignment: the box's left edge plus none, half or all of its width (top edge and
  // height for the vertical form).
  double PositionForHorizontalAlignment(base::graphics::HorizontalAlignment_t alignment) const;
  double PositionForVerticalAlignment(base::graphics::VerticalAlignment_t alignment) const;

  // Draw with the label's glyph box filled opaque, for hit testing.
  void DrawWithOpaqueBox(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const;

 protected:
  void RenderWithModifiers(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect,
                           const DrawingModifiers_t* pass) const override;

 private:
  void DropLabel() const;

  mutable std::unique_ptr<graphics::LabelIntf_t> mLabel;
  base::containers::optional<AutoTextType_t> mAutoTextType;
  std::wstring mText;
  std::wstring mFontFamily;
  std::list<std::wstring> mFontNames;
  double mFontSize = 22;
  uint8_t mValuePrecision = 0;
  base::graphics::HorizontalAlignment_t mHorizontalAlignment = base::graphics::HorizontalAlignment_t::center;
  base::graphics::VerticalAlignment_t mVerticalAlignment = base::graphics::VerticalAlignment_t::center;
  unsigned int mIntervalIndex = 0;
  std::shared_ptr<DrawingModifiers_t> mDrawingModifiers;
  // Set only while DrawWithOpaqueBox draws.
  mutable bool mOpaqueBox = false;
};

}  // namespace hud
