/*
 * Paints a button bezel in layers: the gradient fill, a border one unit wide, then a translucent
 * black shade for the disabled or pressed state. The three layers share one outline, so a back
 * arrow or rounded corner shapes them alike. Without a start colour there is no fill, and only
 * border and shade are drawn.
 */
#include "GUI_ButtonRenderer.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace gui_button_renderer {

QColor ToQColor(const GUIColor_t& c) {
  // QColor::fromRgbF rejects channels outside 0 to 1, and the gradient can produce such values:
  // White(0.9) lightened by 0.25 is 1.15, which becomes 1 here.
  auto channel = [](double value) { return static_cast<float>(std::clamp(value, 0.0, 1.0)); };
  return QColor::fromRgbF(channel(c.red), channel(c.green), channel(c.blue), channel(c.alpha));
}

// The colour's hue and saturation with the brightness moved by `delta` (clamped).
GUIColor_t Brightened(const GUIColor_t& color, double delta) {
  float h = 0, s = 0, v = 0, a = 0;
  ToQColor(color).getHsvF(&h, &s, &v, &a);
  // Qt reports a hue of -1 for a colour without one, which fromHsvF does not accept. Saturation is
  // 0 then, so hue 0 gives the same colour.
  const QColor moved = QColor::fromHsvF(h < 0 ? 0 : h, s, std::clamp(v + static_cast<float>(delta), 0.0f, 1.0f), 1.0f);
  return GUIColor_t::RGB(moved.redF(), moved.greenF(), moved.blueF(), color.alpha);
}

}  // namespace gui_button_renderer

bool operator==(const GUIColor_t& a, const GUIColor_t& b) {
  // The grey flag counts too: White(0.5) and RGB(0.5, 0.5, 0.5) are unequal although their
  // channels match.
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha && a.grey == b.grey;
}

const std::optional<GUIButtonRenderer::Stops_t>& GUIButtonRenderer::gradient(bool flipped) {
  if (!mGradient && mStartColor) {
    using gui_button_renderer::Brightened;
    const GUIColor_t start = *mStartColor;
    // Without an end colour the middle of the bezel is flat, and only the outer tenths shade off
    // to the light and dark edges. For White(0.5) those edges are about 0.75 and 0.35.
    const GUIColor_t end = mEndColor.value_or(start);
    GUIColor_t light, dark;
    if (!start.grey) {
      light = Brightened(start, 0.45f);
      dark = Brightened(end, -0.25f);
      dark.alpha = end.alpha;
    } else {
      light = GUIColor_t::White(start.whiteLevel() + 0.25);
      dark = GUIColor_t::White(start.whiteLevel() - 0.15f);
    }
    if (flipped) {
      mGradient = Stops_t{{0.0, light}, {0.1f, start}, {0.9f, end}, {1.0, dark}};
    } else {
      mGradient = Stops_t{{0.0, dark}, {0.1f, end}, {0.9f, start}, {1.0, light}};
    }
  }
  return mGradient;
}

QPainterPath GUIButtonRenderer::bezelPath(const ak::Rect_t& frame) const {
  // The half-unit inset keeps the border inside the frame: a width of 100 at x 0 gives an outline
  // from 0.5 to 99.5, and the stroke covers 0 to 100.
  const double x = frame.origin.x + 0.5, y = frame.origin.y + 0.5;
  const double w = frame.size.width - 1, height = frame.size.height - 1;
  QPainterPath path;
  if (mIsBackButton) {
    const double c = mCornerRadius.value_or(kDefaultBackCornerRadius);
    const double h = c / 2;
    path.moveTo(x, y + height / 2);
    path.lineTo(x + kBackArrowDepth, y + height);
    path.lineTo(x + w - c, y + height);
    // The control points lie on the two edges, half the radius from the corner, so the curve meets
    // both edges smoothly.
    path.cubicTo(x + w - h, y + height, x + w, y + height - h, x + w, y + height - c);
    path.lineTo(x + w, y + c);
    path.cubicTo(x + w, y + h, x + w - h, y, x + w - c, y);
    path.lineTo(x + kBackArrowDepth, y);
    path.lineTo(x, y + height / 2);
    path.closeSubpath();
  } else if (mCornerRadius) {
    path.addRoundedRect(QRectF(x, y, w, height), *mCornerRadius, *mCornerRadius);
  } else {
    path.addRect(QRectF(x, y, w, height));
  }
  return path;
}

double GUIButtonRenderer::ShadeAlpha(bool enabled, bool highlighted) {
  // Disabled is tested first, so a disabled button that is also highlighted gets the disabled
  // shade.
  if (!enabled) return kDisabledShade;
  return highlighted ? kPressedShade : 0;
}

void GUIButtonRenderer::drawBezelWithFrame(QPainter& painter, const ak::Rect_t& frame, bool flipped, bool enabled,
                                           bool highlighted) {
  using gui_button_renderer::ToQColor;
  const QRectF r(frame.origin.x + 0.5, frame.origin.y + 0.5, frame.size.width - 1, frame.size.height - 1);
  const QPainterPath shape = bezelPath(frame);
  painter.setRenderHint(QPainter::Antialiasing);
  if (const auto& stops = gradient(flipped)) {
    // At 90 degrees: the first stop at the smallest y, which is the top of a top-down view
    // and the bottom of a bottom-up one; the stops' order puts the light edge on top.
    QLinearGradient fill(0, r.top(), 0, r.bottom());
    for (const auto& [at, colour] : *stops) fill.setColorAt(at, ToQColor(colour));
    painter.fillPath(shape, fill);
  }
  const QColor border = mBorderColor ? ToQColor(*mBorderColor) : painter.pen().color();
  painter.strokePath(shape, QPen(border, 1));
  const double shade = ShadeAlpha(enabled, highlighted);
  if (shade > 0) {
    // The shade is filled as a rectangle, so without the clip it would spill past rounded corners
    // and the arrow's slopes. Intersecting keeps any clip the caller has set.
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.fillRect(r, QColor::fromRgbF(0, 0, 0, static_cast<float>(shade)));
  }
}
