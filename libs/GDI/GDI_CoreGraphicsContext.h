// The drawing interface over a native drawing context (cg::Context_t): over a bitmap,
// whose pixels it keeps alive, or over a caller's context, which must outlive it. The
// native context starts y-up with the origin at the bottom-left corner unless told it is
// already normalised; NormalizeOrientation turns it y-down with the origin top-left.
// Not thread-safe: one thread at a time.
#pragma once

#include <deque>

#include "GDI_RenderIntf.h"
#include "GLO_AutoPtr.h"
#include "GLO_NonCopyable.h"
#include "GLO_SmartPtr.h"

namespace cg {
class Context_t;
}

namespace gdi {

class Bitmap_t;
class CocoaView_t;
class CoreGraphicsBitmap_t;
class CoreGraphicsGradientIntf_t;

class CoreGraphicsContext_t : public RenderIntf_t, public glo::NonCopyable_t {
 public:
  // Degrees to radians, with pi taken as 3.14159265358979 throughout the layer.
  static constexpr double scDegreesToRadians = 0.017453292519943278;

  // Over the caller's context, drawing an area of the size; `normalized` when its y axis
  // already points down.
  CoreGraphicsContext_t(cg::Context_t& context, const Size_t& size, bool normalized);
  // Over the bitmap's context, the size of its pixels, not normalised.
  explicit CoreGraphicsContext_t(Bitmap_t& bitmap);
  // Over the view's drawing surface, the size of the view (0 by 0 without one), not
  // normalised. Part of the view glue: a program that uses it links GDI_ui.
  explicit CoreGraphicsContext_t(CocoaView_t* view);
  ~CoreGraphicsContext_t() override;

  cg::Context_t& NativeContext() const { return *mContext; }
  const glo::SmartPtr_t<CoreGraphicsBrush_t>& CurrentBrush() const { return mBrush; }
  const glo::SmartPtr_t<CoreGraphicsPen_t>& CurrentPen() const { return mPen; }
  const glo::SmartPtr_t<Font_t>& CurrentFont() const { return mFont; }
  const glo::SmartPtr_t<CoreGraphicsGradientIntf_t>& CurrentGradient() const { return mGradient; }
  bool Normalized() const { return mNormalized; }

  bool AntiAlias() const override { return mAntiAlias; }
  void AntiAlias(bool antiAlias) override;
  bool Composite() const override { return mComposite.back(); }
  void Composite(bool composite) override;
  // Always on; switching it does nothing.
  bool Clip() const override { return true; }
  void Clip(bool) override {}
  void Clear(const Color_t& color) override;

  void DrawLine(const Point_t& a, const Point_t& b) override;
  void DrawBlendedLine(const Point_t& a, const Point_t& b) override;
  void DrawBlendedGradientLine(const Point_t& a, const Point_t& b) override;
  void DrawBlendedGradientLines(const PointBuffer_t& points) override;
  void DrawDashLine(const Point_t& a, const Point_t& b) override;
  void DrawDashPolyLine(const PointBuffer_t& points) override;
  void DrawDotLine(const Point_t& a, const Point_t& b) override;
  void DrawDotPolyLine(const PointBuffer_t& points) override;
  // Stroked in batches of 100 segments, or segment by segment with a pattern pen; a
  // segment with a coordinate that is not a number is skipped and logged.
  void DrawPolyLine(const PointBuffer_t& points) override;
  void DrawPolyPolyline(const PointBufferList_t& lines) override;
  // The same as DrawPolyLine.
  void DrawSmoothLine(PointBuffer_t& points) override;
  void DrawEllipse(const Rect_t& rect) override;
  void FillEllipse(const Rect_t& rect) override;
  void DrawArc(const Point_t& center, double radius, double startAngle, double endAngle, bool clockwise) override;
  // An elliptical arc whose radii are half the size's width and height.
  void DrawArc(const Point_t& center, const Size_t& size, double startAngle, double endAngle,
               bool clockwise) override;
  void DrawCircle(const Point_t& center, int radius) override;
  void DrawCircles(const PointBuffer_t& centers, int radius) override;
  void FillCircle(const Point_t& center, int radius) override;
  void FillCircles(const PointBuffer_t& centers, int radius) override;
  void DrawPolygon(const PointBuffer_t& points) override;
  void DrawPolyPolygon(const PointBufferList_t& polygons) override;
  // Draws the current gradient inside the polygon when there is one.
  void FillPolygon(const PointBuffer_t& points) override;
  void FillPolyPolygon(const PointBufferList_t& polygons) override;
  void DrawAndFillPolyPolygon(const PointBufferList_t& polygons) override;
  void DrawRegion(const Region_t& region) override;
  // Even-odd, so that the region's holes stay empty.
  void FillRegion(const Region_t& region) override;
  void DrawRectangle(const Rect_t& rect) override;
  // Draws the current gradient inside the rectangle when there is one.
  void FillRectangle(const Rect_t& rect) override;
  void DrawRoundedRectangle(const Rect_t& rect, int radius) override;
  void FillRoundedRectangle(const Rect_t& rect, int radius, bool shadow) override;

  void DrawString(const Point_t& point, const std::wstring& text, bool halo) override;
  void DrawString(const Point_t& point, const std::wstring& text, HorizontalAlignment_t horizontal,
                  VerticalAlignment_t vertical) override;
  void DrawRotatedString(const Point_t& point, const std::wstring& text, double degrees, bool halo) override;
  // The bounds type does not change the result.
  Rect_t StringFrame(const Point_t& point, const std::wstring& text, HorizontalAlignment_t horizontal,
                     VerticalAlignment_t vertical, StringBoundsType_t type) override;

  void PushGraphicsState() override;
  void PopGraphicsState() override;
  void SetClip(const Region_t& region) override;
  void SetClip(const Rect_t& rect) override;
  void SetBrush(const CoreGraphicsBrush_t& brush) override;
  void SetBrush(const Color_t& color) override;
  void SetBrush(const Rect_t& rect, const Color_t& first, const Color_t& second) override;
  void SetBrush(HatchStyle_t style, const Color_t& lineColor, const Color_t& backgroundColor) override;
  void SetBrush(const CoreGraphicsPattern_t& pattern) override;
  void SetPen(const CoreGraphicsPen_t& pen) override;
  void SetPen(const Color_t& color, double width) override;
  // The same as SetPen(first, width).
  void SetPen(const Rect_t& rect, const Color_t& first, const Color_t& second, double width) override;
  void SetPen(const CoreGraphicsPattern_t& pattern, double width) override;
  void SetFont(const FontDescription_t& description) override;
  void SetFont(const Font_t& font) override;
  // The typographic height of "YBby", truncated to a whole number.
  int GetFontHeight() override;
  Size_t MeasureString(const std::wstring& text, StringBoundsType_t type) override;

  void Rotate(double degrees) override;
  void Scale(double sx, double sy) override;
  // Points (x, y) map to (x + second * y, first * x + y).
  void Shear(double first, double second) override;
  void Translate(double dx, double dy) override;
  // The resolution drawing units are laid out at: 72 dots per inch both ways.
  Size_t GetDpi() override;
  void NormalizeOrientation() override;
  // Drawing lands in the pixels at once; nothing to do.
  void Flush() override {}
  double Height() const override { return mHeight; }
  double Width() const override { return mWidth; }
  Size_t MeasureString(const std::wstring& text, const Rect_t& rect) override;

  void DrawImage(const Point_t& point, const CoreGraphicsImage_t& image) override;
  void DrawImage(const Rect_t& rect, const CoreGraphicsImage_t& image) override;
  void DrawBitmap(const Point_t& point, const Bitmap_t& bitmap) override;
  void DrawBitmap(const Rect_t& rect, const Bitmap_t& bitmap) override;
  void DrawBitmap(const Point_t& point, const Rect_t& source, const Bitmap_t& bitmap) override;
  void DrawBitmap(const Rect_t& destination, const Rect_t& source, const Bitmap_t& bitmap) override;
  glo::AutoPtr<LayerIntf_t> CreateLayer(const Size_t& size) override;
  // A layer not made by CreateLayer of a context of this kind is a broken precondition
  // (base::except::Assert_t, the state restored first).
  void DrawLayer(LayerIntf_t& layer, const Point_t& point) override;
  void DrawLayer(const Rect_t& destination, LayerIntf_t& layer) override;
  void DrawLayer(const Point_t& point, const Rect_t& source, LayerIntf_t& layer) override;

  // The box is the text's size and a margin of 4 all round, with its bottom 20 above the
  // anchor and its left edge at the anchor's x when there is room there, else the first
  // of 24 places around the anchor, from 45 degrees on in steps of 15, that has room.
  Rect_t DrawBubble(const Point_t& anchor, const Size_t& textSize, const Rect_t& area, std::vector<Rect_t>& occupied,
                    int64_t tipGap, const Color_t& fill, const Color_t& gradientEnd, const Color_t& outline,
                    double cornerRadius, bool shadow) override;
  bool DrawBubbleString(const Point_t& anchor, const std::wstring& text, const Rect_t& area,
                        std::vector<Rect_t>& occupied, int64_t tipGap, const Color_t& fill, const Color_t& gradientEnd,
                        const Color_t& outline, const Color_t& textColor, const FontDescription_t& font,
                        double cornerRadius, bool shadow) override;

  // Path building without beginning a new path: each buffer a closed subpath, or an open
  // one.
  void AddPolyPolygonToPath(const PointBufferList_t& polygons);
  void AddPolyPolylineToPath(const PointBufferList_t& lines);
  // Quarter arcs of a rounded rectangle in a y-down space, each joined to the current
  // point by a straight line.
  void AddRoundRectangleTopLeftCorner(const Rect_t& rect, double radius);
  void AddRoundRectangleTopRightCorner(const Rect_t& rect, double radius);
  void AddRoundRectangleBottomRightCorner(const Rect_t& rect, double radius);
  void AddRoundRectangleBottomLeftCorner(const Rect_t& rect, double radius);

 protected:
  // Strokes the native context's current path; every stroke of the lines and shapes
  // goes through here.
  virtual void StrokeCurrentPath();

 private:
  // Runs the drawing between a push and a pop of the state, the pop also when it raises.
  template <class Draw>
  void InPushedState(Draw draw) {
    PushGraphicsState();
    try {
      draw();
    } catch (...) {
      PopGraphicsState();
      throw;
    }
    PopGraphicsState();
  }
  void ApplyBrush(glo::SmartPtr_t<CoreGraphicsBrush_t> brush);
  void AddRoundedRectangleToPath(const Rect_t& rect, double radius);
  // Fills the path that `build` makes (non-zero rule) and strokes it, as a bubble is drawn.
  template <class Build>
  void FillAndStrokeBubble(Build build, const Rect_t& area, const Color_t& fill, const Color_t& gradientEnd,
                           const Color_t& outline, bool shadow, double shadowOffset);
  void DrawWithTemporaryPen(const CoreGraphicsPen_t& pen, const PointBuffer_t* points, const Point_t& a,
                            const Point_t& b);

  cg::Context_t* mContext;
  glo::SmartPtr_t<CoreGraphicsBitmap_t> mBitmap;
  double mWidth;
  double mHeight;
  bool mAntiAlias = true;
  bool mNormalized;
  std::deque<bool> mComposite{true};
  std::deque<glo::SmartPtr_t<CoreGraphicsBrush_t>> mBrushStack;
  std::deque<glo::SmartPtr_t<CoreGraphicsPen_t>> mPenStack;
  std::deque<glo::SmartPtr_t<Font_t>> mFontStack;
  glo::SmartPtr_t<CoreGraphicsBrush_t> mBrush;
  glo::SmartPtr_t<CoreGraphicsPen_t> mPen;
  glo::SmartPtr_t<Font_t> mFont;
  glo::SmartPtr_t<CoreGraphicsGradientIntf_t> mGradient;
};

// A new context over the bitmap, owned by the caller.
glo::AutoPtr<RenderIntf_t> NativeContext(Bitmap_t& bitmap);

}  // namespace gdi
