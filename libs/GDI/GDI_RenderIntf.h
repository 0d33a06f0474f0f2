// The drawing interface of the map drawing layer: a device-context style API with a
// current pen, brush and font, a stack of saved states, transforms, and operations that
// draw lines and shapes. Coordinates are doubles in the user space of the native context;
// texts are wide strings.
#pragma once

#include <string>
#include <vector>

#include "GDI_Color.h"
#include "GDI_Geometry.h"
#include "GDI_Rect.h"
#include "GLO_AutoPtr.h"

namespace gdi {

class Bitmap_t;
class CoreGraphicsBrush_t;
class CoreGraphicsImage_t;
class LayerIntf_t;
class CoreGraphicsPattern_t;
class CoreGraphicsPen_t;
class Font_t;
class Region_t;
struct FontDescription_t;

class RenderIntf_t {
 public:
  // The tile a hatch brush repeats; any value other than these draws the background only.
  enum HatchStyle_t : int {
    hsHorizontal = 0,
    hsVertical = 1,
    hsDiagonalCross = 2,
    hsBackground = 3,
    hsVerticalToo = 4,
    hsDiagonalCrossToo = 5,
  };
  // Any other value acts as the first.
  enum HorizontalAlignment_t : int { haLeft = 0, haCenter = 1, haRight = 2 };
  enum VerticalAlignment_t : int { vaTop = 0, vaMiddle = 1, vaBottom = 2 };
  // Typographic bounds (advance and line height) or the inked pixels.
  enum StringBoundsType_t : int { sbTypographic = 0, sbImage = 1 };

  virtual ~RenderIntf_t() = default;

  virtual bool AntiAlias() const = 0;
  virtual void AntiAlias(bool antiAlias) = 0;
  virtual bool Composite() const = 0;
  virtual void Composite(bool composite) = 0;
  virtual bool Clip() const = 0;
  virtual void Clip(bool clip) = 0;
  virtual void Clear(const Color_t& color) = 0;

  virtual void DrawLine(const Point_t& a, const Point_t& b) = 0;
  virtual void DrawBlendedLine(const Point_t& a, const Point_t& b) = 0;
  virtual void DrawBlendedGradientLine(const Point_t& a, const Point_t& b) = 0;
  virtual void DrawBlendedGradientLines(const PointBuffer_t& points) = 0;
  virtual void DrawDashLine(const Point_t& a, const Point_t& b) = 0;
  virtual void DrawDashPolyLine(const PointBuffer_t& points) = 0;
  virtual void DrawDotLine(const Point_t& a, const Point_t& b) = 0;
  virtual void DrawDotPolyLine(const PointBuffer_t& points) = 0;
  virtual void DrawPolyLine(const PointBuffer_t& points) = 0;
  virtual void DrawPolyPolyline(const PointBufferList_t& lines) = 0;
  virtual void DrawSmoothLine(PointBuffer_t& points) = 0;
  virtual void DrawEllipse(const Rect_t& rect) = 0;
  virtual void FillEllipse(const Rect_t& rect) = 0;
  // Angles in degrees from 12 o'clock, clockwise on the screen of a y-down context.
  virtual void DrawArc(const Point_t& center, double radius, double startAngle, double endAngle,
                       bool clockwise) = 0;
  virtual void DrawArc(const Point_t& center, const Size_t& size, double startAngle, double endAngle,
                       bool clockwise) = 0;
  virtual void DrawCircle(const Point_t& center, int radius) = 0;
  virtual void DrawCircles(const PointBuffer_t& centers, int radius) = 0;
  virtual void FillCircle(const Point_t& center, int radius) = 0;
  virtual void FillCircles(const PointBuffer_t& centers, int radius) = 0;
  virtual void DrawPolygon(const PointBuffer_t& points) = 0;
  virtual void DrawPolyPolygon(const PointBufferList_t& polygons) = 0;
  virtual void FillPolygon(const PointBuffer_t& points) = 0;
  virtual void FillPolyPolygon(const PointBufferList_t& polygons) = 0;
  virtual void DrawAndFillPolyPolygon(const PointBufferList_t& polygons) = 0;
  virtual void DrawRegion(const Region_t& region) = 0;
  virtual void FillRegion(const Region_t& region) = 0;
  virtual void DrawRectangle(const Rect_t& rect) = 0;
  virtual void FillRectangle(const Rect_t& rect) = 0;
  virtual void DrawRoundedRectangle(const Rect_t& rect, int radius) = 0;
  virtual void FillRoundedRectangle(const Rect_t& rect, int radius, bool shadow) = 0;

  // Texts in the current font: the top-left corner of the typographic box at the point,
  // in white halo with `halo`; or the box aligned about the point.
  virtual void DrawString(const Point_t& point, const std::wstring& text, bool halo) = 0;
  virtual void DrawString(const Point_t& point, const std::wstring& text, HorizontalAlignment_t horizontal,
                          VerticalAlignment_t vertical) = 0;
  // Turned about the point, counter-clockwise on the screen of a y-down context.
  virtual void DrawRotatedString(const Point_t& point, const std::wstring& text, double degrees, bool halo) = 0;
  // The ink the aligned DrawString would put down.
  virtual Rect_t StringFrame(const Point_t& point, const std::wstring& text, HorizontalAlignment_t horizontal,
                             VerticalAlignment_t vertical, StringBoundsType_t type) = 0;

  virtual void PushGraphicsState() = 0;
  virtual void PopGraphicsState() = 0;
  virtual void SetClip(const Region_t& region) = 0;
  virtual void SetClip(const Rect_t& rect) = 0;
  virtual void SetBrush(const CoreGraphicsBrush_t& brush) = 0;
  virtual void SetBrush(const Color_t& color) = 0;
  // A vertical gradient from the rectangle's top to its bottom.
  virtual void SetBrush(const Rect_t& rect, const Color_t& first, const Color_t& second) = 0;
  virtual void SetBrush(HatchStyle_t style, const Color_t& lineColor, const Color_t& backgroundColor) = 0;
  virtual void SetBrush(const CoreGraphicsPattern_t& pattern) = 0;
  virtual void SetPen(const CoreGraphicsPen_t& pen) = 0;
  virtual void SetPen(const Color_t& color, double width) = 0;
  virtual void SetPen(const Rect_t& rect, const Color_t& first, const Color_t& second, double width) = 0;
  virtual void SetPen(const CoreGraphicsPattern_t& pattern, double width) = 0;
  virtual void SetFont(const FontDescription_t& description) = 0;
  virtual void SetFont(const Font_t& font) = 0;
  virtual int GetFontHeight() = 0;
  // The typographic or the ink size; (0, 0) for another type.
  virtual Size_t MeasureString(const std::wstring& text, StringBoundsType_t type) = 0;

  virtual void Rotate(double degrees) = 0;
  virtual void Scale(double sx, double sy) = 0;
  virtual void Shear(double first, double second) = 0;
  virtual void Translate(double dx, double dy) = 0;
  virtual Size_t GetDpi() = 0;
  virtual void NormalizeOrientation() = 0;
  virtual void Flush() = 0;
  virtual double Height() const = 0;
  virtual double Width() const = 0;
  // The typographic size; the rectangle is not used.
  virtual Size_t MeasureString(const std::wstring& text, const Rect_t& rect) = 0;

  // The image upright in a y-down space: its top-left corner at the point in its own
  // size, or scaled to fill the rectangle.
  virtual void DrawImage(const Point_t& point, const CoreGraphicsImage_t& image) = 0;
  virtual void DrawImage(const Rect_t& rect, const CoreGraphicsImage_t& image) = 0;
  // The bitmap's pixels as they are at the call, its top row at the rectangle's higher y:
  // upright in a y-up space. The source rectangle is in the bitmap's own y-up space
  // (origin bottom-left).
  virtual void DrawBitmap(const Point_t& point, const Bitmap_t& bitmap) = 0;
  virtual void DrawBitmap(const Rect_t& rect, const Bitmap_t& bitmap) = 0;
  virtual void DrawBitmap(const Point_t& point, const Rect_t& source, const Bitmap_t& bitmap) = 0;
  virtual void DrawBitmap(const Rect_t& destination, const Rect_t& source, const Bitmap_t& bitmap) = 0;
  // A new offscreen layer for drawing into this context.
  virtual glo::AutoPtr<LayerIntf_t> CreateLayer(const Size_t& size) = 0;
  // The layer with its origin at the point, scaled into the rectangle, or only its part
  // `source` with that part's origin at the point.
  virtual void DrawLayer(LayerIntf_t& layer, const Point_t& point) = 0;
  virtual void DrawLayer(const Rect_t& destination, LayerIntf_t& layer) = 0;
  virtual void DrawLayer(const Point_t& point, const Rect_t& source, LayerIntf_t& layer) = 0;

  // A callout bubble for a text of the size near the anchor, inside the area and missing
  // every occupied rectangle, which it joins; where the text goes, or the all-zero
  // rectangle (nothing drawn) when there is no room.
  virtual Rect_t DrawBubble(const Point_t& anchor, const Size_t& textSize, const Rect_t& area,
                            std::vector<Rect_t>& occupied, int64_t tipGap, const Color_t& fill,
                            const Color_t& gradientEnd, const Color_t& outline, double cornerRadius,
                            bool shadow) = 0;
  // The same for the text in the font, which it then draws; false when there was no room.
  virtual bool DrawBubbleString(const Point_t& anchor, const std::wstring& text, const Rect_t& area,
                                std::vector<Rect_t>& occupied, int64_t tipGap, const Color_t& fill,
                                const Color_t& gradientEnd, const Color_t& outline, const Color_t& textColor,
                                const FontDescription_t& font, double cornerRadius, bool shadow) = 0;
};

}  // namespace gdi
