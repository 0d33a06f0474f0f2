// Editing helpers of the gauge designer: reading and setting one text attribute on all
// interval markings of a group at once (the interval panel shows a common value or a
// mixed state), and the rectangle a newly added picture is placed in.
//
// Interval markings here are the group's direct children that are text components of the
// automatic kind "intervalMarking"; nested children and other texts are never touched.
#pragma once

#include <string>

#include "BASE_Geometry.h"
#include "HUD_Component.h"

namespace hud {
class GroupComponent_t;
}

namespace oly {

// True when every interval marking of the group has the same value (NaN differs from
// everything), and for a group without markings.
bool AllIntervalFontSizesEqual(const hud::GroupComponent_t& group);
bool AllIntervalFontFamiliesEqual(const hud::GroupComponent_t& group);
bool AllIntervalHorizontalAlignmentsEqual(const hud::GroupComponent_t& group);
bool AllIntervalVerticalAlignmentsEqual(const hud::GroupComponent_t& group);
bool AllIntervalColorStylesEqual(const hud::GroupComponent_t& group);
// The colours in effect, compared as ARGB values.
bool AllIntervalColorsEqual(const hud::GroupComponent_t& group);
bool AllIntervalTransparencyEqual(const hud::GroupComponent_t& group);

void SetValueDataTypeOnAllIntervalAttrs(hud::GroupComponent_t& group, hud::ValueDataType_t type);
void SetFontFamilyOnAllIntervalAttrs(hud::GroupComponent_t& group, const std::wstring& family);
void SetFontSizeOnAllIntervalAttrs(hud::GroupComponent_t& group, double size);
// The alignment forms first move each marking's anchor so that its text stays in place.
void SetHorizontalAlignmentOnAllIntervalAttrs(hud::GroupComponent_t& group,
                                              base::graphics::HorizontalAlignment_t alignment);
void SetVerticalAlignmentOnAllIntervalAttrs(hud::GroupComponent_t& group,
                                            base::graphics::VerticalAlignment_t alignment);
// The style, then every palette colour and the custom colour, all to `color`.
void SetColorStyleOnAllIntervalAttrs(hud::GroupComponent_t& group, hud::Component_t::ColorStyle_t style,
                                     const base::graphics::Color_t& color);
void SetCustomColorOnAllIntervalAttrs(hud::GroupComponent_t& group, const base::graphics::Color_t& color);
// Stored only; no redraw is requested.
void SetTransparencyOnAllIntervalAttrs(hud::GroupComponent_t& group, double transparency);

// A picture of size `image` centred in `frame` at its own size when it fits, else scaled
// down to fill the frame along one axis (there at coordinate 0) and centred along the other.
base::graphics::Rect_t DimensionsForImageCenteredAndScaledWithinFrame(const base::graphics::Rect_t& frame,
                                                                      const base::graphics::Size_t& image);

}  // namespace oly
