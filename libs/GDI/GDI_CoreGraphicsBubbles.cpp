// Callout bubbles: a rounded box for a short text with a pointed tail to an anchor,
// placed where it stays inside an area and covers none of the boxes placed before.
#include <algorithm>
#include <cmath>
#include <functional>

#include "CG_Context.h"
#include "GDI_CoreGraphicsContext.h"
#include "GDI_Font.h"

namespace gdi {

namespace gdi_core_graphics_bubbles {

constexpr double gcPi = 3.14159265358979;
constexpr double gcMargin = 4;
// The distance from the box to the anchor.
constexpr double gcDistance = 20;
// The tail's base in the preferred place: this far from the box's left edge, this wide.
constexpr double gcTailOffset = 25;
constexpr double gcTailBase = 10;
// Half the angle between the tail's two edges.
constexpr double gcTailHalfAngle = 0.12;
// Below this slope a tail that leaves by the top or bottom may leave by a side instead.
constexpr double gcSideSlope = 0.4;
constexpr int gcPlacements = 24;
// 0.707 as a 32-bit float: the tip of the preferred place lies down and left of the
// box at 45 degrees.
constexpr double gcTipFactor = static_cast<double>(0.707f);
constexpr double gcShadowBlur = 10;
constexpr double gcShadowOffset = 10;

bool Acceptable(const Rect_t& box, const Rect_t& area, const std::vector<Rect_t>& occupied) {
  return box.GetLeft() >= area.GetLeft() && box.GetTop() >= area.GetTop() && box.GetRight() <= area.GetRight() &&
         box.GetBottom() <= area.GetBottom() && !box.IntersectsAny(occupied);
}

// Moves the span [lo, hi] into [low, high], keeping its length where it fits.
void ShiftInto(double& lo, double& hi, double low, double high) {
  if (lo < low) {
    hi = hi - lo + low;
    lo = low;
  }
  if (hi > high) {
    lo = high - (hi - lo);
    hi = high;
  }
}

// Whether the direction at the angle points up the screen (y down). Asked of the sine
// rather than of the angle's half-turn, so that the last full turn (the angle reduced to
// exactly 2 pi of the layer's pi, whose tangent is a tiny negative number) still puts the
// box to the left of the anchor instead of repeating the place to the right.
bool PointsUp(double theta) { return std::sin(theta) < 0; }

}  // namespace gdi_core_graphics_bubbles

template <class Build>
void CoreGraphicsContext_t::FillAndStrokeBubble(Build build, const Rect_t& area, const Color_t& fill,
                                                const Color_t& gradientEnd, const Color_t& outline, bool shadow,
                                                double shadowOffset) {
  RenderIntf_t& render = *this;
  if (shadow) {
    render.PushGraphicsState();
    // The offset is given y-up, as the y-up drawing model takes shadow offsets; the
    // native context takes them y-down.
    mContext->SetShadow(cg::Size_t{0, -shadowOffset}, gdi_core_graphics_bubbles::gcShadowBlur,
                        cg::Rgba_t{0, 0, 0, 1.0 / 3});
  }
  render.SetBrush(area, fill, gradientEnd);
  render.SetPen(outline, 1.0);
  mContext->NewPath();
  build();
  mContext->FillPath(cg::FillRule_t::nonZero);
  mContext->NewPath();
  build();
  StrokeCurrentPath();
  if (shadow) render.PopGraphicsState();
}

Rect_t CoreGraphicsContext_t::DrawBubble(const Point_t& anchor, const Size_t& textSize, const Rect_t& area,
                                         std::vector<Rect_t>& occupied, int64_t tipGap, const Color_t& fill,
                                         const Color_t& gradientEnd, const Color_t& outline, double cornerRadius,
                                         bool shadow) {
  namespace b = gdi_core_graphics_bubbles;
  const double w = textSize.width;
  const double h = textSize.height;
  const double r = cornerRadius;
  const double g = static_cast<double>(tipGap);
  const Point_t& P = anchor;
  cg::Context_t& c = *mContext;
  const auto line = [&c](double x, double y) { c.LineTo(cg::Point_t{x, y}); };

  const Rect_t preferred(P.x, P.y - b::gcDistance - 2 * b::gcMargin - h, w + 2 * b::gcMargin, h + 2 * b::gcMargin);
  if (b::Acceptable(preferred, area, occupied)) {
    const Rect_t& B = preferred;
    const double xa = std::min(B.GetRight() - r, B.GetLeft() + b::gcTailOffset);
    const double xb = std::max(B.GetLeft() + r, xa - b::gcTailBase);
    const Point_t T(P.x + b::gcTipFactor * g, P.y - b::gcTipFactor * g);
    FillAndStrokeBubble(
        [&] {
          AddRoundRectangleTopLeftCorner(B, r);
          AddRoundRectangleTopRightCorner(B, r);
          AddRoundRectangleBottomRightCorner(B, r);
          line(xa, B.GetBottom());
          line(T.x, T.y);
          line(xb, B.GetBottom());
          AddRoundRectangleBottomLeftCorner(B, r);
          c.ClosePath();
        },
        area, fill, gradientEnd, outline, shadow, mNormalized ? -b::gcShadowOffset : b::gcShadowOffset);
    occupied.push_back(B);
    return Rect_t(B.GetLeft() + b::gcMargin, B.GetTop() + b::gcMargin, w, h);
  }

  // The box centres lie on the ellipse through the box's corners, grown so that a corner
  // in the diagonal direction lies the distance further out.
  const double a = w / 2 + b::gcMargin;
  const double bh = h / 2 + b::gcMargin;
  const double R = std::sqrt(a * a + bh * bh);
  const double k = (R + b::gcDistance) / R;
  const double X = std::sqrt(2.0) * a * k;
  const double Y = std::sqrt(2.0) * bh * k;
  double theta = b::gcPi / 4;
  Rect_t B;
  Point_t M;
  bool found = false;
  for (int i = 0; i < b::gcPlacements; ++i) {
    if (i > 0) theta += b::gcPi / 12;
    while (theta > 2 * b::gcPi) theta -= 2 * b::gcPi;
    // theta is the direction from the box's centre to the anchor, y down.
    const double t = std::tan(theta);
    double y = std::sqrt(1 / (1 / (X * X * t * t) + 1 / (Y * Y)));
    if (b::PointsUp(theta)) y = -y;
    const double x = y / t;
    M = Point_t(P.x - x, P.y - y);
    const Rect_t box(Point_t(M.x - w / 2 - b::gcMargin, M.y - h / 2 - b::gcMargin),
                     Point_t(M.x + w / 2 + b::gcMargin, M.y + h / 2 + b::gcMargin));
    if (b::Acceptable(box, area, occupied)) {
      B = box;
      found = true;
      break;
    }
  }
  if (!found) return Rect_t(0, 0, 0, 0);

  Point_t T = P;
  const double tanTheta = std::tan(theta);
  if (tipGap != 0) {
    double d = std::sqrt(g * g / (1 / (tanTheta * tanTheta) + 1));
    if (b::PointsUp(theta)) d = -d;
    T = Point_t(P.x - d / tanTheta, P.y - d);
  }
  const double tanMinus = std::tan(theta - b::gcTailHalfAngle);
  const double tanPlus = std::tan(theta + b::gcTailHalfAngle);

  bool side = B.GetTop() <= P.y && P.y <= B.GetBottom();
  if (!side && std::fabs(tanTheta) < b::gcSideSlope) {
    const double xs = (theta >= b::gcPi / 2 && theta < 3 * b::gcPi / 2) ? B.GetLeft() : B.GetRight();
    const double u1 = tanMinus * (xs - P.x);
    const double u2 = tanPlus * (xs - P.x);
    const double u = std::fabs(u1) < std::fabs(u2) ? u1 : u2;
    side = (u < 0 && std::fabs(u) >= std::fabs(B.GetBottom() - P.y)) || u >= std::fabs(B.GetTop() - P.y);
  }

  const auto TL = [&] { AddRoundRectangleTopLeftCorner(B, r); };
  const auto TR = [&] { AddRoundRectangleTopRightCorner(B, r); };
  const auto BR = [&] { AddRoundRectangleBottomRightCorner(B, r); };
  const auto BL = [&] { AddRoundRectangleBottomLeftCorner(B, r); };
  const auto tip = [&] { line(T.x, T.y); };

  std::function<void()> build;
  if (side) {
    const bool right = theta < b::gcPi / 2 || theta >= 3 * b::gcPi / 2;
    const double xe = right ? B.GetRight() : B.GetLeft();
    const double y1 = P.y + tanMinus * (xe - P.x);
    const double y2 = P.y + tanPlus * (xe - P.x);
    double lo = std::min(y1, y2);
    double hi = std::max(y1, y2);
    b::ShiftInto(lo, hi, B.GetTop() + r, B.GetBottom() - r);
    lo = std::max(lo, B.GetTop() + r);
    hi = std::min(hi, B.GetBottom() - r);
    if (right) {
      build = [=] { TL(), TR(), line(xe, lo), tip(), line(xe, hi), BR(), BL(); };
    } else {
      build = [=] { TL(), TR(), BR(), BL(), line(xe, hi), tip(), line(xe, lo); };
    }
  } else {
    const bool bottom = theta >= 0 && theta < b::gcPi;
    const double ye = bottom ? B.GetBottom() : B.GetTop();
    const double xPlus = P.x + (ye - P.y) / tanPlus;
    const double xMinus = P.x + (ye - P.y) / tanMinus;
    double lo = std::min(xPlus, xMinus);
    double hi = std::max(xPlus, xMinus);
    const double elo = xPlus < xMinus ? b::gcTailHalfAngle : -b::gcTailHalfAngle;
    const double tanLo = std::tan(theta + elo);
    const double tanHi = std::tan(theta - elo);
    const auto Ylo = [=](double x) { return P.y + tanLo * (x - P.x); };
    const auto Yhi = [=](double x) { return P.y + tanHi * (x - P.x); };
    const double left = B.GetLeft();
    const double rightEdge = B.GetRight();
    if (bottom) {
      if (lo < left) {
        const double y1 = Ylo(left);
        if (hi < left) {
          const Point_t E(left, Yhi(left));
          build = [=] { TL(), TR(), BR(), BL(), line(E.x, E.y), tip(), line(left, y1); };
        } else {
          build = [=] { TL(), TR(), BR(), line(hi, ye), tip(), line(left, y1); };
        }
      } else if (hi > rightEdge) {
        const double y1 = Yhi(rightEdge);
        Point_t E(lo, ye);
        bool drawBR = false;
        if (lo > rightEdge) {
          E = Point_t(rightEdge, Ylo(rightEdge));
          drawBR = true;
          if (E.y > B.GetBottom() - r) {
            E = Point_t(rightEdge - r, B.GetBottom());
            drawBR = false;
          }
        }
        build = [=] {
          TL(), TR(), line(rightEdge, y1), tip(), line(E.x, E.y);
          if (drawBR) BR();
          BL();
        };
      } else {
        b::ShiftInto(lo, hi, left + r, rightEdge - r);
        build = [=] { TL(), TR(), BR(), line(hi, ye), tip(), line(lo, ye), BL(); };
      }
    } else {
      const auto move = [&c](double x, double y) { c.MoveTo(cg::Point_t{x, y}); };
      if (lo < left) {
        const double y1 = Ylo(left);
        if (hi < left) {
          const double y2 = Yhi(left);
          build = [=] { move(left, y1), tip(), line(left, y2), TL(), TR(), BR(), BL(); };
        } else {
          build = [=] { move(left, y1), tip(), line(hi, ye), TR(), BR(), BL(); };
        }
      } else if (hi > rightEdge) {
        const double y1 = Yhi(rightEdge);
        if (lo > rightEdge) {
          const double y2 = Ylo(rightEdge);
          build = [=] { TL(), TR(), line(rightEdge, y2), tip(), line(rightEdge, y1), BR(), BL(); };
        } else {
          build = [=] { TL(), line(lo, ye), tip(), line(rightEdge, y1), BR(), BL(); };
        }
      } else {
        b::ShiftInto(lo, hi, left + r, rightEdge - r);
        build = [=] { TL(), line(lo, ye), tip(), line(hi, ye), TR(), BR(), BL(); };
      }
    }
  }
  FillAndStrokeBubble(
      [&] {
        build();
        c.ClosePath();
      },
      area, fill, gradientEnd, outline, shadow, -b::gcShadowOffset);
  occupied.push_back(B);
  return Rect_t(M.x - w / 2, M.y - h / 2, w, h);
}

bool CoreGraphicsContext_t::DrawBubbleString(const Point_t& anchor, const std::wstring& text, const Rect_t& area,
                                             std::vector<Rect_t>& occupied, int64_t tipGap, const Color_t& fill,
                                             const Color_t& gradientEnd, const Color_t& outline,
                                             const Color_t& textColor, const FontDescription_t& font,
                                             double cornerRadius, bool shadow) {
  RenderIntf_t& render = *this;
  render.SetFont(font);
  const Size_t size = render.MeasureString(text, sbTypographic);
  const Rect_t rect = render.DrawBubble(anchor, size, area, occupied, tipGap, fill, gradientEnd, outline,
                                        cornerRadius, shadow);
  if (rect.IsEmptyArea()) return false;
  render.SetBrush(textColor);
  render.DrawString(rect.TopLeft(), text, false);
  return true;
}

}  // namespace gdi
