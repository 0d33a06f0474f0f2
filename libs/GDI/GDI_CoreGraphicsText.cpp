// The text operations of the drawing context: each lays the text out as a label in the
// current font and decides where it goes.
#include <optional>

#include "CG_Context.h"
#include "GDI_CoreGraphicsContext.h"
#include "GDI_Font.h"
#include "GDI_Label.h"

namespace gdi {

namespace gdi_core_graphics_text {

// Wide enough that the texts of this layer stay on one line unless they break it.
constexpr double gcLineWidth = 7200.0;
// The halo of DrawString: opaque white.
const Color_t scLabelHaloColor(255, 255, 255, 255);

// The distance from the box's left edge to the anchor point, which callers subtract: a box 80 wide
// gives 40 when centred and 80 when right-aligned. Other values count as left-aligned.
double HorizontalOffset(RenderIntf_t::HorizontalAlignment_t alignment, const Rect_t& box) {
  switch (static_cast<int>(alignment)) {
    case RenderIntf_t::haCenter:
      return box.width / 2;
    case RenderIntf_t::haRight:
      return box.width;
    default:
      return 0;
  }
}

// The same for the distance down from the top edge; values other than middle and bottom count as
// top-aligned.
double VerticalOffset(RenderIntf_t::VerticalAlignment_t alignment, const Rect_t& box) {
  switch (static_cast<int>(alignment)) {
    case RenderIntf_t::vaMiddle:
      return box.height / 2;
    case RenderIntf_t::vaBottom:
      return box.height;
    default:
      return 0;
  }
}

std::optional<Color_t> Halo(bool halo) {
  return halo ? std::optional<Color_t>(scLabelHaloColor) : std::nullopt;
}

}  // namespace gdi_core_graphics_text

namespace text = gdi_core_graphics_text;

void CoreGraphicsContext_t::DrawString(const Point_t& point, const std::wstring& value, bool halo) {
  InPushedState([&] {
    const Label_t label(mFont, value, text::gcLineWidth, text::Halo(halo));
    const Rect_t box = label.TypographicBounds(*this);
    // Subtracting the box's own origin puts its top left corner on the point. With a box at (2,
    // -12) and the point (100, 50) the text origin goes to (98, 62), and the corner comes out at
    // (100, 50).
    mContext->Translate(point.x - box.x, point.y - box.y);
    // The label is rendered in a y-up space. Flipping after the translation mirrors about the text
    // origin, so the position stays as computed.
    mContext->Scale(1, -1);
    label.Render(*this, Point_t(0, 0));
  });
}

void CoreGraphicsContext_t::DrawString(const Point_t& point, const std::wstring& value,
                                       HorizontalAlignment_t horizontal, VerticalAlignment_t vertical) {
  InPushedState([&] {
    const Label_t label(mFont, value, text::gcLineWidth, std::nullopt);
    const Rect_t box = label.TypographicBounds(*this);
    // The alignment offset moves the anchor inside the box. For a box at (2, -12) of 80 by 16,
    // centred and middle at (100, 50), the origin is (58, 54), so the box spans 60 to 140 across
    // and 42 to 58 down.
    mContext->Translate(point.x - box.x - text::HorizontalOffset(horizontal, box),
                        point.y - box.y - text::VerticalOffset(vertical, box));
    mContext->Scale(1, -1);
    label.Render(*this, Point_t(0, 0));
  });
}

void CoreGraphicsContext_t::DrawRotatedString(const Point_t& point, const std::wstring& value, double degrees,
                                              bool halo) {
  InPushedState([&] {
    const Label_t label(mFont, value, text::gcLineWidth, text::Halo(halo));
    const Rect_t box = label.TypographicBounds(*this);
    // The translation comes first so that the text turns about the given point. The angle is
    // negated because positive rotation is clockwise in a y-down space: positive degrees turn the
    // text counterclockwise.
    mContext->Translate(point.x, point.y);
    mContext->Rotate(-degrees * scDegreesToRadians);
    mContext->Scale(1, -1);
    // The vertical shift is given in flipped coordinates: a box.y of -12 moves the text 12 units
    // down along its own axis, as subtracting box.y does in DrawString.
    label.Render(*this, Point_t(0, box.y));
  });
}

// Tells where the aligned DrawString would put the ink, without drawing. The typographic box does
// the aligning and the ink bounds are returned relative to it. The bounds type is ignored.
Rect_t CoreGraphicsContext_t::StringFrame(const Point_t& point, const std::wstring& value,
                                          HorizontalAlignment_t horizontal, VerticalAlignment_t vertical,
                                          StringBoundsType_t) {
  const Label_t label(mFont, value, text::gcLineWidth, std::nullopt);
  const Rect_t box = label.TypographicBounds(*this);
  const Rect_t ink = label.ImageBounds(*this);
  return Rect_t(point.x + ink.x - box.x - text::HorizontalOffset(horizontal, box),
                point.y + ink.y - box.y - text::VerticalOffset(vertical, box), ink.width, ink.height);
}

Size_t CoreGraphicsContext_t::MeasureString(const std::wstring& value, StringBoundsType_t type) {
  if (type != sbTypographic && type != sbImage) return Size_t(0, 0);
  const Label_t label(mFont, value, text::gcLineWidth, std::nullopt);
  return (type == sbTypographic ? label.TypographicBounds(*this) : label.ImageBounds(*this)).Size();
}

// The rectangle is ignored, so the text is not wrapped to its width.
Size_t CoreGraphicsContext_t::MeasureString(const std::wstring& value, const Rect_t&) {
  return MeasureString(value, sbTypographic);
}

int CoreGraphicsContext_t::GetFontHeight() {
  const Label_t label(mFont, L"YBby", text::gcLineWidth, std::nullopt);
  return static_cast<int>(label.TypographicBounds(*this).height);
}

}  // namespace gdi
