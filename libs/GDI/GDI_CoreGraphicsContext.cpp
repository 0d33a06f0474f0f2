/*
 * Keeps the current brush, pen, font and gradient next to a native context and passes changes on
 * to it. Setters skip the native call where an equal brush or pen is known to be set, so these
 * members must stay in step with the native state. Pushing and popping therefore moves the native
 * state and the stacks here together. A gradient is held apart from the brush, and setting one
 * clears the other.
 */
#include "GDI_CoreGraphicsContext.h"

#include "CG_Context.h"
#include "GDI_Bitmap.h"
#include "GDI_CoreGraphicsImage.h"
#include "GDI_Font.h"
#include "GDI_Gradient.h"
#include "GDI_Pattern.h"
#include "GDI_Pen.h"
#include "GDI_Region.h"

namespace gdi {

namespace gdi_core_graphics_context {

// Degrees to radians with the layer's pi.

// Colours, flags and the held pattern object (both empty counts as the same).
bool BrushesEqual(const CoreGraphicsBrush_t& a, const CoreGraphicsBrush_t& b) {
  // Patterns are compared by address, so two separately built patterns that look alike count as
  // different and the brush is applied again.
  return a.Color().Equals(b.Color()) && a.Attribute() == b.Attribute() && a.Pattern().Get() == b.Pattern().Get();
}

// Dashes, widths and colours exactly equal, and the same pattern object.
bool PensEqual(const CoreGraphicsPen_t& a, const CoreGraphicsPen_t& b) {
  return a.Dash() == b.Dash() && a.Width() == b.Width() && a.Color().Equals(b.Color()) &&
         a.Pattern().Get() == b.Pattern().Get();
}

}  // namespace gdi_core_graphics_context

CoreGraphicsContext_t::CoreGraphicsContext_t(cg::Context_t& context, const Size_t& size, bool normalized)
    : mContext(&context),
      mWidth(size.width),
      mHeight(size.height),
      mNormalized(normalized),
      mPen(new CoreGraphicsPen_t()),
      mFont(new Font_t(FontDescription_t(BaseFontName(), 12.0))) {}

CoreGraphicsContext_t::CoreGraphicsContext_t(Bitmap_t& bitmap)
    : mContext(nullptr),
      mBitmap(bitmap.CoreGraphicsBitmap()),
      mWidth(static_cast<double>(bitmap.Width())),
      mHeight(static_cast<double>(bitmap.Height())),
      mNormalized(false),
      mPen(new CoreGraphicsPen_t()),
      mFont(new Font_t(FontDescription_t(BaseFontName(), 12.0))) {
  // The context belongs to the bitmap store, and the reference in mBitmap keeps it valid even
  // after the caller's Bitmap_t is gone.
  mContext = &mBitmap->BitmapContext();
}

CoreGraphicsContext_t::~CoreGraphicsContext_t() = default;

void CoreGraphicsContext_t::AntiAlias(bool antiAlias) {
  mAntiAlias = antiAlias;
  mContext->SetAntialias(antiAlias);
}

void CoreGraphicsContext_t::Composite(bool composite) {
  mContext->SetBlendMode(composite ? cg::BlendMode_t::normal : cg::BlendMode_t::copy);
  // Only the top entry changes, so a pop brings back the flag of the outer state just as the
  // native restore brings back its blend mode.
  mComposite.back() = composite;
}

void CoreGraphicsContext_t::Clear(const Color_t& color) {
  InPushedState([&] {
    // Copy mode replaces pixels instead of blending, so clearing with a transparent colour really
    // erases. It is set on the native context directly because the surrounding pop undoes it.
    mContext->SetBlendMode(cg::BlendMode_t::copy);
    SetBrush(color);
    FillRectangle(Rect_t(0, 0, mWidth, mHeight));
  });
}

void CoreGraphicsContext_t::PushGraphicsState() {
  mContext->Save();
  // Duplicating the top lets the new state inherit the flag; the stack starts with one entry, so
  // there is one to copy.
  mComposite.push_back(mComposite.back());
  mBrushStack.push_back(mBrush);
  mPenStack.push_back(mPen);
  mFontStack.push_back(mFont);
}

void CoreGraphicsContext_t::PopGraphicsState() {
  // Popping past the construction state is a caller error; the native context reports it.
  mContext->Restore();
  mComposite.pop_back();
  // No SetForContext is needed here: the native restore has already brought the fill and stroke
  // settings back, and only the pointers have to follow.
  mBrush = mBrushStack.back();
  mBrushStack.pop_back();
  mPen = mPenStack.back();
  mPenStack.pop_back();
  mFont = mFontStack.back();
  mFontStack.pop_back();
}

void CoreGraphicsContext_t::SetClip(const Rect_t& rect) {
  // Drops whatever an earlier operation left in the path, which would otherwise become part of the
  // clip.
  mContext->NewPath();
  mContext->AddRect(rect);
  mContext->ClipToPath();
}

void CoreGraphicsContext_t::SetClip(const Region_t& region) {
  const glo::AutoPtr<PointBufferList_t> outline = region.CreatePointBufferList();
  // A region without an outline leaves the clip as it was.
  if (!outline.get() || outline->empty()) return;
  mContext->NewPath();
  AddPolyPolygonToPath(*outline);
  mContext->ClipToPath();
}

void CoreGraphicsContext_t::ApplyBrush(glo::SmartPtr_t<CoreGraphicsBrush_t> brush) {
  if (mBrush && gdi_core_graphics_context::BrushesEqual(*mBrush, *brush)) return;
  mBrush = brush;
  mBrush->SetForContext(*mContext);
  // Rectangle and polygon fills prefer a gradient when there is one, so it has to go for the new
  // brush to show.
  mGradient = nullptr;
}

void CoreGraphicsContext_t::SetBrush(const Color_t& color) {
  ApplyBrush(glo::SmartPtr_t<CoreGraphicsBrush_t>(new CoreGraphicsBrush_t(color, true)));
}

void CoreGraphicsContext_t::SetBrush(const CoreGraphicsBrush_t& brush) {
  // Tested here as well as in ApplyBrush, to avoid copying a brush that is already set.
  if (mBrush && gdi_core_graphics_context::BrushesEqual(*mBrush, brush)) return;
  ApplyBrush(glo::SmartPtr_t<CoreGraphicsBrush_t>(new CoreGraphicsBrush_t(brush)));
}

void CoreGraphicsContext_t::SetBrush(const Rect_t& rect, const Color_t& first, const Color_t& second) {
  // With no brush on record, the next ApplyBrush cannot take its brush for the current one and
  // return early, which would leave the gradient in place.
  mBrush = nullptr;
  // Fills that do not look at the gradient use its first colour, with any earlier pattern removed.
  mContext->SetFillColor(cg::Rgba_t{first.GetRed() / 255.0, first.GetGreen() / 255.0, first.GetBlue() / 255.0,
                                    first.GetAlpha() / 255.0});
  mContext->SetFillPattern(nullptr);
  mGradient = new CoreGraphicsLinearGradient_t(rect.TopLeft(), rect.BottomLeft(), first, second);
}

void CoreGraphicsContext_t::SetBrush(HatchStyle_t style, const Color_t& lineColor, const Color_t& backgroundColor) {
  glo::AutoPtr<CoreGraphicsImage_t> tile;
  {
    Bitmap_t bitmap(16, 16);
    // The tile's context stays y-up, which makes no difference: each set of lines below is its own
    // mirror image top to bottom.
    CoreGraphicsContext_t context(bitmap);
    context.SetBrush(backgroundColor);
    context.FillRectangle(Rect_t(0, 0, 16, 16));
    context.SetPen(lineColor, 1.5);
    const auto verticals = [&context] {
      // A spacing of 4 with a margin of 2 carries on across tiles: after 14 comes 18, which is 2
      // in the next tile.
      for (const double x : {2.0, 6.0, 10.0, 14.0}) context.DrawLine(Point_t(x, 0), Point_t(x, 16));
    };
    const auto diagonals = [&context] {
      // The short lines continue the long ones across tile edges: the one leaving at (8, 16) goes
      // on from (8, 0) in the tile below.
      context.DrawLine(Point_t(0, 0), Point_t(16, 16));
      context.DrawLine(Point_t(0, 8), Point_t(8, 16));
      context.DrawLine(Point_t(8, 0), Point_t(16, 8));
      context.DrawLine(Point_t(0, 16), Point_t(16, 0));
      context.DrawLine(Point_t(0, 8), Point_t(8, 0));
      context.DrawLine(Point_t(8, 16), Point_t(16, 8));
    };
    switch (static_cast<int>(style)) {
      case hsHorizontal:
        for (const double y : {2.0, 6.0, 10.0, 14.0}) context.DrawLine(Point_t(0, y), Point_t(16, y));
        break;
      case hsVertical:
      case hsVerticalToo:
        verticals();
        break;
      case hsDiagonalCross:
      case hsDiagonalCrossToo:
        diagonals();
        break;
      default:
        // The background alone, value 3 included.
        break;
    }
    tile.reset(new CoreGraphicsImage_t(bitmap));
  }
  glo::SmartPtr_t<CoreGraphicsPattern_t> pattern(new CoreGraphicsPattern_t(tile, false));
  ApplyBrush(glo::SmartPtr_t<CoreGraphicsBrush_t>(new CoreGraphicsBrush_t(pattern)));
}

void CoreGraphicsContext_t::SetBrush(const CoreGraphicsPattern_t& pattern) {
  // The brush shares ownership of its pattern, so it gets a copy that does not depend on the
  // caller's object. The new address also means this brush never equals the current one and is
  // always applied.
  glo::SmartPtr_t<CoreGraphicsPattern_t> copy(new CoreGraphicsPattern_t(pattern));
  ApplyBrush(glo::SmartPtr_t<CoreGraphicsBrush_t>(new CoreGraphicsBrush_t(copy)));
}

void CoreGraphicsContext_t::SetPen(const CoreGraphicsPen_t& pen) {
  if (mPen && gdi_core_graphics_context::PensEqual(*mPen, pen)) return;
  mPen = new CoreGraphicsPen_t(pen);
  mPen->SetForContext(*mContext);
}

void CoreGraphicsContext_t::SetPen(const Color_t& color, double width) {
  mPen = new CoreGraphicsPen_t(color, width);
  mPen->SetForContext(*mContext);
}

void CoreGraphicsContext_t::SetPen(const Rect_t&, const Color_t& first, const Color_t&, double width) {
  SetPen(first, width);
}

void CoreGraphicsContext_t::SetPen(const CoreGraphicsPattern_t& pattern, double width) {
  mPen = new CoreGraphicsPen_t(pattern, width, Color_t());
  mPen->SetForContext(*mContext);
}

void CoreGraphicsContext_t::SetFont(const FontDescription_t& description) {
  mFont = FontCache().CreateOrRetrieveFont(description);
}

// A private copy, so the caller's font may go away; like the cached one above, it is only recorded
// here and not passed to the native context.
void CoreGraphicsContext_t::SetFont(const Font_t& font) { mFont = new Font_t(font); }

void CoreGraphicsContext_t::Rotate(double degrees) {
  mContext->Rotate(degrees * scDegreesToRadians);
}

void CoreGraphicsContext_t::Scale(double sx, double sy) { mContext->Scale(sx, sy); }

void CoreGraphicsContext_t::Shear(double first, double second) {
  cg::AffineTransform_t shear;
  // With first = 0 and second = 0.5, the point (2, 3) moves to (3.5, 3).
  shear.b = first;
  shear.c = second;
  mContext->ConcatTransform(shear);
}

void CoreGraphicsContext_t::Translate(double dx, double dy) { mContext->Translate(dx, dy); }

Size_t CoreGraphicsContext_t::GetDpi() {
  // Drawing units are points laid out at 72 per inch; there is no screen below the user
  // interface to ask.
  return Size_t(72, 72);
}

void CoreGraphicsContext_t::NormalizeOrientation() {
  // A second flip would cancel the first, so repeated calls must do nothing.
  if (mNormalized) return;
  Scale(1, -1);
  // Issued after the scale but applied to points before it: at height 100, y = 0 becomes -100 and
  // then 100, the top edge of the y-up space.
  Translate(0, -Height());
  mNormalized = true;
}

glo::AutoPtr<RenderIntf_t> NativeContext(Bitmap_t& bitmap) {
  return glo::AutoPtr<RenderIntf_t>(new CoreGraphicsContext_t(bitmap));
}

}  // namespace gdi
