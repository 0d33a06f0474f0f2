// The line and shape operations of the drawing context.
#include <cmath>

#include "CG_Context.h"
#include "GDI_CoreGraphicsContext.h"
#include "GDI_Gradient.h"
#include "GDI_Pen.h"
#include "GDI_Region.h"
#include "GLO_Blackbox.h"
#include "WIN_SystemInfo.h"

namespace gdi {

namespace gdi_core_graphics_shapes {

constexpr double gcPi = 3.14159265358979;
constexpr double gcFullCircle = 6.28318530717958;
// Long polylines are stroked in batches of this many segments, which bounds the path.
constexpr size_t gcSegmentsPerStroke = 100;

// Only NaN counts here: infinite coordinates pass, so DrawPolyLine logs and skips a segment for a
// NaN alone.
bool HasNaN(const Point_t& a, const Point_t& b) {
  return std::isnan(a.x) || std::isnan(a.y) || std::isnan(b.x) || std::isnan(b.y);
}

cg::Point_t Cg(const Point_t& p) { return cg::Point_t{p.x, p.y}; }

// Adds one closed outline to the path that is already being built, so the caller starts the path
// and may add several outlines before drawing. An empty buffer adds nothing, which also keeps
// points[0] valid.
void AddClosed(cg::Context_t& native, const PointBuffer_t& points) {
  if (points.empty()) return;
  native.MoveTo(Cg(points[0]));
  for (size_t i = 1; i < points.size(); ++i) native.LineTo(Cg(points[i]));
  native.ClosePath();
}

// A new path of the ellipse inscribed in the rectangle: the unit circle scaled into it,
// the scale undone before drawing so that a stroke keeps the pen's width. False for an
// empty rectangle.
bool AddEllipse(cg::Context_t& native, const Rect_t& rect) {
  Rect_t r = rect;
  r.NormalizeRect();
  // The test comes after NormalizeRect and before Save, so the early return leaves neither a
  // pushed state nor a changed path behind. A zero side would otherwise scale the circle by 0 and
  // flatten the coordinate system.
  if (r.width == 0 || r.height == 0) return false;
  native.Save();
  native.NewPath();
  // Moving before scaling puts the unit circle's centre at the rectangle's centre. For x 10, y 20,
  // width 100, height 40 the origin goes to (60, 40) and the scale is (50, 20), so the circle's
  // point (1, 0) lands on (110, 40), the middle of the right edge.
  native.Translate(r.x + r.width / 2, r.y + r.height / 2);
  native.Scale(r.width / 2, r.height / 2);
  native.AddArc(cg::Point_t{0, 0}, 1, 0, gcFullCircle, false);
  native.ClosePath();
  native.Restore();
  return true;
}

}  // namespace gdi_core_graphics_shapes

namespace shapes = gdi_core_graphics_shapes;

// The outline operations end here. Stroking uses up the current path, so each of them builds a
// fresh one first.
void CoreGraphicsContext_t::StrokeCurrentPath() { mContext->StrokePath(); }

void CoreGraphicsContext_t::DrawLine(const Point_t& a, const Point_t& b) {
  mContext->NewPath();
  mContext->MoveTo(shapes::Cg(a));
  mContext->LineTo(shapes::Cg(b));
  // Stays set for the strokes that follow.
  mContext->SetLineCap(cg::LineCap_t::round);
  StrokeCurrentPath();
}

// The blended, gradient and smooth variants have no drawing of their own: they end in the plain
// line or polyline, so the current pen alone decides their look. DrawSmoothLine leaves its points
// unchanged although it takes them by non-const reference.
void CoreGraphicsContext_t::DrawBlendedLine(const Point_t& a, const Point_t& b) { DrawLine(a, b); }
void CoreGraphicsContext_t::DrawBlendedGradientLine(const Point_t& a, const Point_t& b) { DrawLine(a, b); }
void CoreGraphicsContext_t::DrawBlendedGradientLines(const PointBuffer_t& points) { DrawPolyLine(points); }
void CoreGraphicsContext_t::DrawSmoothLine(PointBuffer_t& points) { DrawPolyLine(points); }

// Draws the polyline when points is given and the line from a to b otherwise; with points set, a
// and b are ignored. The pen goes straight to the native context inside a pushed state and mPen is
// not replaced, so DrawPolyLine still asks mPen whether there is a pattern.
void CoreGraphicsContext_t::DrawWithTemporaryPen(const CoreGraphicsPen_t& pen, const PointBuffer_t* points,
                                                 const Point_t& a, const Point_t& b) {
  InPushedState([&] {
    pen.SetForContext(*mContext);
    if (points != nullptr) {
      DrawPolyLine(*points);
    } else {
      DrawLine(a, b);
    }
  });
}

// The four dash and dot operations need a current pen, since they read its width and colour to
// build the temporary one.
void CoreGraphicsContext_t::DrawDashLine(const Point_t& a, const Point_t& b) {
  DrawWithTemporaryPen(CoreGraphicsPen_t(CoreGraphicsLineDash_t::Dash(), mPen->Width(), mPen->Color()), nullptr, a, b);
}

void CoreGraphicsContext_t::DrawDotLine(const Point_t& a, const Point_t& b) {
  DrawWithTemporaryPen(CoreGraphicsPen_t(CoreGraphicsLineDash_t::Dot(), mPen->Width(), mPen->Color()), nullptr, a, b);
}

void CoreGraphicsContext_t::DrawDashPolyLine(const PointBuffer_t& points) {
  DrawWithTemporaryPen(CoreGraphicsPen_t(CoreGraphicsLineDash_t::Dash(), mPen->Width(), mPen->Color()), &points, {},
                       {});
}

void CoreGraphicsContext_t::DrawDotPolyLine(const PointBuffer_t& points) {
  DrawWithTemporaryPen(CoreGraphicsPen_t(CoreGraphicsLineDash_t::Dot(), mPen->Width(), mPen->Color()), &points, {},
                       {});
}

// Works in one of two ways. A pattern pen strokes each segment as its own path, because the
// pattern has to be turned to that segment's direction; other pens gather segments into batches.
// Fewer than two points make no segment and draw nothing.
void CoreGraphicsContext_t::DrawPolyLine(const PointBuffer_t& points) {
  if (points.size() < 2) return;
  const bool patternPen = mPen && mPen->Pattern();
  bool pathOpen = false;  // the batch's path has begun
  bool unstroked = false;  // it holds lines not yet stroked
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const Point_t& from = points[i];
    const Point_t& to = points[i + 1];
    if (shapes::HasNaN(from, to)) {
      win::Log(L"WARNING: Attempted to draw polyline with NaN point value");
      glo::Blackbox().Add("Attempted to draw polyline with NaN point value");
    } else if (patternPen) {
      mContext->NewPath();
      mContext->MoveTo(shapes::Cg(from));
      mContext->LineTo(shapes::Cg(to));
      // A pattern of a pen whose colour is not opaque is stroked fully transparent, that
      // is not at all.
      if (mPen->Color().GetAlpha() == 255) {
        // The angle is the segment's direction: from (2, 3) to (2, 8) it is atan2(5, 0), a quarter
        // turn. The start point goes along with it, so the pattern is made anew for each segment.
        mContext->SetStrokePattern(mPen->GetRotatedPattern(std::atan2(to.y - from.y, to.x - from.x), from));
        StrokeCurrentPath();
      } else {
        // Discards the segment just built, so that it cannot be stroked by a later call that works
        // on the current path.
        mContext->NewPath();
      }
    } else {
      // After a batch has been stroked the next one starts at this segment's own first point,
      // which is the last point of the batch before, so the line continues across the seam.
      if (!pathOpen) {
        mContext->NewPath();
        mContext->MoveTo(shapes::Cg(from));
        pathOpen = true;
      }
      mContext->LineTo(shapes::Cg(to));
      unstroked = true;
    }
    // Batches end by segment index, at i = 99, 199 and so on. With 250 segments the loop strokes
    // twice and the remaining 50 are left to the stroke after the loop; with exactly 100,
    // unstroked is false again by then and nothing is stroked twice.
    if (!patternPen && i % shapes::gcSegmentsPerStroke == shapes::gcSegmentsPerStroke - 1) {
      if (pathOpen) StrokeCurrentPath();
      pathOpen = false;
      unstroked = false;
    }
  }
  if (!patternPen && unstroked) StrokeCurrentPath();
  // The pen's own pattern, unrotated, for what follows.
  if (patternPen) mContext->SetStrokePattern(mPen->Pattern()->CGPattern());
}

// Each line gets its own paths and batches. The list's pointers are dereferenced without a test,
// so it must hold no null entry.
void CoreGraphicsContext_t::DrawPolyPolyline(const PointBufferList_t& lines) {
  for (const PointBuffer_t* line : lines) DrawPolyLine(*line);
}

void CoreGraphicsContext_t::DrawEllipse(const Rect_t& rect) {
  if (shapes::AddEllipse(*mContext, rect)) StrokeCurrentPath();
}

void CoreGraphicsContext_t::FillEllipse(const Rect_t& rect) {
  if (shapes::AddEllipse(*mContext, rect)) mContext->FillPath();
}

// Angles are in degrees counted from the top: 0 becomes -90, which points up in a y-down space,
// and 90 becomes 0, which points right. A clockwise arc from 0 to 90 is therefore the upper right
// quarter.
void CoreGraphicsContext_t::DrawArc(const Point_t& center, double radius, double startAngle, double endAngle,
                                    bool clockwise) {
  mContext->NewPath();
  // In a y-down space increasing angles turn clockwise on the screen.
  mContext->AddArc(shapes::Cg(center), radius, (startAngle - 90) * scDegreesToRadians,
                   (endAngle - 90) * scDegreesToRadians, !clockwise);
  StrokeCurrentPath();
}

void CoreGraphicsContext_t::DrawArc(const Point_t& center, const Size_t& size, double startAngle, double endAngle,
                                    bool clockwise) {
  // Radii half the size's width and height: the unit arc scaled by both about the centre.
  const double sx = size.width / 2;
  const double sy = size.height / 2;
  // A zero radius leaves nothing to draw, and going on would divide the pen width by zero below.
  if (sx == 0 || sy == 0) return;
  InPushedState([&] {
    Translate(center.x, center.y);
    Scale(sx, sy);
    // The scale enlarges the stroke as well as the arc, so a copy of the pen is thinned
    // beforehand. For a size of 60 by 60 and a width of 3 the copy gets 3 / 30 = 0.1, which the
    // scale brings back to 3. The absolute value keeps the width positive when the size is
    // negative.
    if (mPen) {
      CoreGraphicsPen_t thinner(*mPen);
      thinner.SetWidth(mPen->Width() / std::fabs(sx));
      SetPen(thinner);
    }
    mContext->NewPath();
    mContext->AddArc(cg::Point_t{0, 0}, 1, (startAngle - 90) * scDegreesToRadians,
                     (endAngle - 90) * scDegreesToRadians, !clockwise);
    StrokeCurrentPath();
  });
}

void CoreGraphicsContext_t::DrawCircle(const Point_t& center, int radius) {
  mContext->NewPath();
  mContext->AddArc(shapes::Cg(center), static_cast<double>(radius), 0, shapes::gcFullCircle, false);
  // Closing joins the stroke where the arc's end meets its start, instead of leaving two line caps
  // there.
  mContext->ClosePath();
  StrokeCurrentPath();
}

void CoreGraphicsContext_t::FillCircle(const Point_t& center, int radius) {
  mContext->NewPath();
  mContext->AddArc(shapes::Cg(center), static_cast<double>(radius), 0, shapes::gcFullCircle, false);
  mContext->ClosePath();
  mContext->FillPath();
}

void CoreGraphicsContext_t::DrawCircles(const PointBuffer_t& centers, int radius) {
  for (const Point_t& c : centers) DrawCircle(c, radius);
}

void CoreGraphicsContext_t::FillCircles(const PointBuffer_t& centers, int radius) {
  for (const Point_t& c : centers) FillCircle(c, radius);
}

// Starts no path of its own: the caller calls NewPath first, or the polygons are added to whatever
// the path already holds. Since all polygons share one path, the fill rule decides which nested
// areas stay empty.
void CoreGraphicsContext_t::AddPolyPolygonToPath(const PointBufferList_t& polygons) {
  for (const PointBuffer_t* polygon : polygons) shapes::AddClosed(*mContext, *polygon);
}

// Like AddPolyPolygonToPath, but the lines stay open: no segment leads back from the last point to
// the first.
void CoreGraphicsContext_t::AddPolyPolylineToPath(const PointBufferList_t& lines) {
  for (const PointBuffer_t* line : lines) {
    if (line->empty()) continue;
    mContext->MoveTo(shapes::Cg((*line)[0]));
    for (size_t i = 1; i < line->size(); ++i) mContext->LineTo(shapes::Cg((*line)[i]));
  }
}

void CoreGraphicsContext_t::DrawPolygon(const PointBuffer_t& points) {
  mContext->NewPath();
  shapes::AddClosed(*mContext, points);
  StrokeCurrentPath();
}

void CoreGraphicsContext_t::FillPolygon(const PointBuffer_t& points) {
  mContext->NewPath();
  shapes::AddClosed(*mContext, points);
  if (mGradient) {
    // This counted reference keeps the gradient alive until it has been drawn, even if mGradient
    // changes in the meantime.
    const glo::SmartPtr_t<CoreGraphicsGradientIntf_t> gradient = mGradient;
    // With a gradient the polygon serves as a clip and the gradient paints through it. The pushed
    // state confines the clip to this call; otherwise it would cut off later drawing.
    InPushedState([&] {
      mContext->ClipToPath();
      gradient->Draw(*mContext);
    });
  } else {
    mContext->FillPath();
  }
}

void CoreGraphicsContext_t::DrawPolyPolygon(const PointBufferList_t& polygons) {
  mContext->NewPath();
  AddPolyPolygonToPath(polygons);
  StrokeCurrentPath();
}

// Uses FillPath's default rule, unlike FillRegion, and does not consult mGradient.
void CoreGraphicsContext_t::FillPolyPolygon(const PointBufferList_t& polygons) {
  mContext->NewPath();
  AddPolyPolygonToPath(polygons);
  mContext->FillPath();
}

void CoreGraphicsContext_t::DrawAndFillPolyPolygon(const PointBufferList_t& polygons) {
  // The native context consumes the path with each drawing, so the path is built twice.
  mContext->NewPath();
  AddPolyPolygonToPath(polygons);
  // The fill comes first so that the outline, half of whose width lies inside the shape, is
  // painted over it and not covered.
  mContext->FillPath();
  mContext->NewPath();
  AddPolyPolygonToPath(polygons);
  StrokeCurrentPath();
}

void CoreGraphicsContext_t::DrawRegion(const Region_t& region) {
  const glo::AutoPtr<PointBufferList_t> outline = region.CreatePointBufferList();
  if (!outline.get() || outline->empty()) return;
  mContext->NewPath();
  AddPolyPolygonToPath(*outline);
  StrokeCurrentPath();
}

void CoreGraphicsContext_t::FillRegion(const Region_t& region) {
  const glo::AutoPtr<PointBufferList_t> outline = region.CreatePointBufferList();
  if (!outline.get() || outline->empty()) return;
  mContext->NewPath();
  AddPolyPolygonToPath(*outline);
  // With the even-odd rule an outline nested in another one is a hole whichever way its points
  // run, so the result does not depend on the direction of the region's outlines.
  mContext->FillPath(cg::FillRule_t::evenOdd);
}

void CoreGraphicsContext_t::DrawRectangle(const Rect_t& rect) {
  mContext->NewPath();
  mContext->AddRect(rect);
  StrokeCurrentPath();
}

void CoreGraphicsContext_t::FillRectangle(const Rect_t& rect) {
  if (mGradient) {
    const glo::SmartPtr_t<CoreGraphicsGradientIntf_t> gradient = mGradient;
    InPushedState([&] {
      SetClip(rect);
      gradient->Draw(*mContext);
    });
  } else {
    mContext->NewPath();
    mContext->AddRect(rect);
    mContext->FillPath();
  }
}

// In the y-down space angle pi points left and 3 pi / 2 points up, so this quarter runs from the
// left edge to the top edge. The other three corners continue in the same direction.
void CoreGraphicsContext_t::AddRoundRectangleTopLeftCorner(const Rect_t& rect, double radius) {
  mContext->AddArc(cg::Point_t{rect.GetLeft() + radius, rect.GetTop() + radius}, radius, shapes::gcPi,
                   3 * shapes::gcPi / 2, false);
}

void CoreGraphicsContext_t::AddRoundRectangleTopRightCorner(const Rect_t& rect, double radius) {
  // The end angle 0 is smaller than the start. As the arc runs towards increasing angles it ends
  // at the full turn, which is the same direction, and so covers just a quarter.
  mContext->AddArc(cg::Point_t{rect.GetRight() - radius, rect.GetTop() + radius}, radius, 3 * shapes::gcPi / 2, 0,
                   false);
}

void CoreGraphicsContext_t::AddRoundRectangleBottomRightCorner(const Rect_t& rect, double radius) {
  mContext->AddArc(cg::Point_t{rect.GetRight() - radius, rect.GetBottom() - radius}, radius, 0, shapes::gcPi / 2,
                   false);
}

void CoreGraphicsContext_t::AddRoundRectangleBottomLeftCorner(const Rect_t& rect, double radius) {
  mContext->AddArc(cg::Point_t{rect.GetLeft() + radius, rect.GetBottom() - radius}, radius, shapes::gcPi / 2,
                   shapes::gcPi, false);
}

// The order of the corners matters, because AddArc joins the current point to the arc's start and
// so supplies the straight edges. For a 100 by 50 rectangle at the origin with radius 10, the
// first arc ends at (10, 0) and the second starts at (90, 0). ClosePath adds the left edge. The
// radius is used as given and must be at most half the shorter side if the corners are not to
// overlap.
void CoreGraphicsContext_t::AddRoundedRectangleToPath(const Rect_t& rect, double radius) {
  AddRoundRectangleTopLeftCorner(rect, radius);
  AddRoundRectangleTopRightCorner(rect, radius);
  AddRoundRectangleBottomRightCorner(rect, radius);
  AddRoundRectangleBottomLeftCorner(rect, radius);
  mContext->ClosePath();
}

void CoreGraphicsContext_t::DrawRoundedRectangle(const Rect_t& rect, int radius) {
  mContext->NewPath();
  AddRoundedRectangleToPath(rect, static_cast<double>(radius));
  StrokeCurrentPath();
}

void CoreGraphicsContext_t::FillRoundedRectangle(const Rect_t& rect, int radius, bool shadow) {
  const auto fill = [&] {
    mContext->NewPath();
    AddRoundedRectangleToPath(rect, static_cast<double>(radius));
    mContext->FillPath();
  };
  if (!shadow) {
    fill();
    return;
  }
  // The shadow is part of the graphics state, so it is set in a pushed state to keep it off
  // whatever is drawn later.
  InPushedState([&] {
    // Ten units below the shape on the screen, blurred over ten, in a third of black.
    mContext->SetShadow(cg::Size_t{0, 10}, 10, cg::Rgba_t{0, 0, 0, 1.0 / 3});
    fill();
  });
}

}  // namespace gdi
