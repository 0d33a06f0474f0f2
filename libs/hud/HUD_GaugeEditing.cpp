/*
 * Reads and edits the interval markings of a group as one, and computes where a new picture goes.
 * Every attribute function is a thin wrapper: the comparing ones pass a getter to
 * AllIntervalAttrsEqual, the setting ones pass a setter to SetAllIntervalAttrs. Both helpers walk
 * the direct children and let AsIntervalMarking decide which count, so that filter alone defines
 * what a marking is. The picture rectangle is plain arithmetic and touches no component.
 */
#include "HUD_GaugeEditing.h"

#include <functional>

#include "HUD_GroupComponent.h"
#include "HUD_TextComponent.h"

namespace oly {

namespace hud_gaugeediting {

using hud::TextComponent_t;

// Returns the same object seen as a text, or null for any other child. The pointer owns nothing
// and is valid only as long as the group keeps the child.
TextComponent_t* AsIntervalMarking(hud::Component_t& component) {
  auto* text = dynamic_cast<TextComponent_t*>(&component);
  // The optional is tested before value() below, which would throw on a plain text.
  if (text == nullptr || !text->AutoTextType()) return nullptr;
  return text->AutoTextType().value() == TextComponent_t::AutoTextType_t::intervalMarking ? text : nullptr;
}

// Whether every marking gives the same value; `same` decides (NaN answers false there).
template <typename Value_t>
bool AllIntervalAttrsEqual(const hud::GroupComponent_t& group,
                           const std::function<Value_t(const TextComponent_t&)>& get,
                           const std::function<bool(const Value_t&, const Value_t&)>& same) {
  // A flag rather than a special value marks the start, since whatever a getter returns may be a
  // genuine attribute.
  bool haveFirst = false;
  Value_t first{};
  for (const auto& child : group.Children()) {
    const TextComponent_t* text = AsIntervalMarking(*child);
    if (text == nullptr) continue;
    const Value_t value = get(*text);
    if (!haveFirst) {
      // Later markings are compared with the first only: sizes 12, 12, 14 stop with false at the
      // third. A lone marking is never compared, so it gives true whatever its value.
      first = value;
      haveFirst = true;
    } else if (!same(first, value)) {
      return false;
    }
  }
  return true;
}

template <typename Value_t>
bool AllIntervalAttrsEqual(const hud::GroupComponent_t& group,
                           const std::function<Value_t(const TextComponent_t&)>& get) {
  return AllIntervalAttrsEqual<Value_t>(group, get, [](const Value_t& a, const Value_t& b) { return a == b; });
}

// The setter runs at once on each marking in child order, so the callers' lambdas may capture
// their arguments by reference.
void SetAllIntervalAttrs(hud::GroupComponent_t& group, const std::function<void(TextComponent_t&)>& set) {
  for (const auto& child : group.Children()) {
    if (TextComponent_t* text = AsIntervalMarking(*child)) set(*text);
  }
}

}  // namespace hud_gaugeediting

using hud::TextComponent_t;
using hud_gaugeediting::AllIntervalAttrsEqual;
using hud_gaugeediting::SetAllIntervalAttrs;

bool AllIntervalFontSizesEqual(const hud::GroupComponent_t& group) {
  // The plain comparison: a NaN size equals nothing, not even another NaN.
  return AllIntervalAttrsEqual<double>(group, [](const TextComponent_t& t) { return t.FontSize(); });
}

bool AllIntervalFontFamiliesEqual(const hud::GroupComponent_t& group) {
  return AllIntervalAttrsEqual<std::wstring>(group, [](const TextComponent_t& t) { return t.FontFamily(); });
}

bool AllIntervalHorizontalAlignmentsEqual(const hud::GroupComponent_t& group) {
  return AllIntervalAttrsEqual<base::graphics::HorizontalAlignment_t>(
      group, [](const TextComponent_t& t) { return t.HorizontalAlignment(); });
}

bool AllIntervalVerticalAlignmentsEqual(const hud::GroupComponent_t& group) {
  return AllIntervalAttrsEqual<base::graphics::VerticalAlignment_t>(
      group, [](const TextComponent_t& t) { return t.VerticalAlignment(); });
}

bool AllIntervalColorStylesEqual(const hud::GroupComponent_t& group) {
  return AllIntervalAttrsEqual<hud::Component_t::ColorStyle_t>(
      group, [](const TextComponent_t& t) { return t.ColorStyle(); });
}

bool AllIntervalColorsEqual(const hud::GroupComponent_t& group) {
  // Compares resolved colours, not their origin: markings of different colour styles still count
  // as equal when the colours coincide.
  return AllIntervalAttrsEqual<int32_t>(group, [](const TextComponent_t& t) { return t.Color().ARGB(); });
}

bool AllIntervalTransparencyEqual(const hud::GroupComponent_t& group) {
  return AllIntervalAttrsEqual<double>(group, [](const TextComponent_t& t) { return t.Transparency(); });
}

void SetValueDataTypeOnAllIntervalAttrs(hud::GroupComponent_t& group, hud::ValueDataType_t type) {
  SetAllIntervalAttrs(group, [type](TextComponent_t& t) { t.ValueDataType(type); });
}

void SetFontFamilyOnAllIntervalAttrs(hud::GroupComponent_t& group, const std::wstring& family) {
  SetAllIntervalAttrs(group, [&family](TextComponent_t& t) { t.FontFamily(family); });
}

void SetFontSizeOnAllIntervalAttrs(hud::GroupComponent_t& group, double size) {
  SetAllIntervalAttrs(group, [size](TextComponent_t& t) { t.FontSize(size); });
}

void SetHorizontalAlignmentOnAllIntervalAttrs(hud::GroupComponent_t& group,
                                              base::graphics::HorizontalAlignment_t alignment) {
  SetAllIntervalAttrs(group, [alignment](TextComponent_t& t) {
    base::graphics::Rect_t frame = t.Frame();
    // The position is asked for while the old alignment and frame still describe where the text
    // stands. Setting the alignment first would lose that starting point and the text could jump.
    frame.x = t.PositionForHorizontalAlignment(alignment);
    t.Frame(frame);
    t.NeedsDisplay(true);
    t.HorizontalAlignment(alignment);
    t.NeedsDisplay(true);
  });
}

void SetVerticalAlignmentOnAllIntervalAttrs(hud::GroupComponent_t& group,
                                            base::graphics::VerticalAlignment_t alignment) {
  SetAllIntervalAttrs(group, [alignment](TextComponent_t& t) {
    base::graphics::Rect_t frame = t.Frame();
    // Same order as for the horizontal case, but only y moves; x and the size are kept.
    frame.y = t.PositionForVerticalAlignment(alignment);
    t.Frame(frame);
    t.NeedsDisplay(true);
    t.VerticalAlignment(alignment);
    t.NeedsDisplay(true);
  });
}

void SetColorStyleOnAllIntervalAttrs(hud::GroupComponent_t& group, hud::Component_t::ColorStyle_t style,
                                     const base::graphics::Color_t& color) {
  // The style is set before the colours because the setters below depend on it; under the old
  // style a different one would match.
  SetAllIntervalAttrs(group, [style](TextComponent_t& t) { t.ColorStyle(style); });
  // Whichever setter matches the new style makes the colour the marking's own.
  SetAllIntervalAttrs(group, [&color](TextComponent_t& t) {
    t.BackgroundColor(color);
    t.AccentColor(color);
    t.Accent2Color(color);
    t.AutoForegroundColor(color);
    t.CustomColor(color);
  });
}

void SetCustomColorOnAllIntervalAttrs(hud::GroupComponent_t& group, const base::graphics::Color_t& color) {
  SetAllIntervalAttrs(group, [&color](TextComponent_t& t) { t.CustomColor(color); });
}

void SetTransparencyOnAllIntervalAttrs(hud::GroupComponent_t& group, double transparency) {
  SetAllIntervalAttrs(group, [transparency](TextComponent_t& t) { t.Transparency(transparency); });
}

base::graphics::Rect_t DimensionsForImageCenteredAndScaledWithinFrame(const base::graphics::Rect_t& frame,
                                                                      const base::graphics::Size_t& image) {
  const double cx = frame.x + 0.5 * frame.width;
  const double cy = frame.y + 0.5 * frame.height;
  const double w = image.width;
  const double h = image.height;
  // Both sides must fit for the picture to keep its size. A 40 x 20 picture in a 100 x 50 frame at
  // (10, 20) has its centre at (60, 45) and lands at (40, 35).
  if (!(w > frame.width) && !(h > frame.height)) return base::graphics::Rect_t(cx - 0.5 * w, cy - 0.5 * h, w, h);
  // The ratios tell how far each side overshoots. Dividing both sides by the larger one keeps the
  // proportions and makes the other side fit too.
  const double rh = h / frame.height;
  const double rw = w / frame.width;
  // Height is the tighter side: 200 x 200 in a 100 x 50 frame at the origin has ratios 4 and 2,
  // giving 50 x 50 at (25, 0).
  if (rh > rw) return base::graphics::Rect_t(cx - 0.5 * w / rh, 0, w / rh, h / rh);
  // Width is the tighter side, or both are equal: 400 x 100 in that same frame has width ratio 4
  // and height ratio 2, giving 100 x 25 at (0, 12.5).
  return base::graphics::Rect_t(0, cy - 0.5 * h / rw, w / rw, h / rw);
}

}  // namespace oly
