/*
 * Paints a gradient shape with edge lines through a pair of objects: GUIGradientView holds the
 * colours and works out the geometry, and GUIGradientWidget is the Qt widget that draws them. An
 * observed setter drops the cached gradient, marks the view as needing display and asks the widget
 * to update; the paint event then pulls gradient, shape and lines from its owner. The two point at
 * each other, and either may go first, so both links are checked before use.
 */
#include "GUI_GradientView.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <cmath>

#include "GUI_Utilities.h"

namespace gui_gradient_view {

QColor ToQColor(const base::graphics::Color_t& c) { return QColor(c.r, c.g, c.b, c.a); }

// Replaces the alpha only when one is given, clamped to 0 to 1 and rounded: 0.5 gives 127.5 and so
// 128, and 1.7 gives 255.
base::graphics::Color_t WithAlpha(base::graphics::Color_t color, const std::optional<double>& alpha) {
  if (alpha) color.a = static_cast<uint8_t>(std::lround(std::clamp(*alpha, 0.0, 1.0) * 255));
  return color;
}

// A colour value wins over a text; with neither, the line is not drawn.
std::optional<base::graphics::Color_t> LineColor(const std::optional<base::graphics::Color_t>& color,
                                                 const std::optional<std::wstring>& text) {
  if (color) return color;
  if (text) return GUIUtilities::colorFromHexString(text);
  return std::nullopt;
}

}  // namespace gui_gradient_view

class GUIGradientWidget : public QWidget {
 public:
  GUIGradientWidget(GUIGradientView* owner, QWidget* parent) : QWidget(parent), mOwner(owner) {
    // Only the shape is painted: what lies outside it shows what is behind the view.
    setAttribute(Qt::WA_TranslucentBackground);
  }
  GUIGradientView* mOwner;

 protected:
  void paintEvent(QPaintEvent*) override {
    using gui_gradient_view::ToQColor;
    // The owner clears this link in its destructor before deleting the widget.
    if (!mOwner) return;
    mOwner->mNeedsDisplay = false;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // y up, as the view's geometry is given.
    painter.translate(0, height());
    // From here on y grows upward, so the geometry from shapeRect() and edgeLines() can be used
    // unchanged.
    painter.scale(1, -1);
    const ak::Rect_t r = mOwner->shapeRect();
    const QRectF rect(r.origin.x, r.origin.y, r.size.width, r.size.height);
    QPainterPath shape;
    if (mOwner->mCornerRadius) {
      shape.addRoundedRect(rect, *mOwner->mCornerRadius, *mOwner->mCornerRadius);
    } else {
      shape.addRect(rect);
    }
    if (const auto& colours = mOwner->gradient()) {
      // QRectF::bottom() is the larger y, which is the upper edge once the axis is flipped.
      QLinearGradient fill(0, rect.bottom(), 0, rect.top());  // the start colour at the top
      fill.setColorAt(0, ToQColor(colours->first));
      fill.setColorAt(1, ToQColor(colours->second));
      painter.fillPath(shape, fill);
    }
    // A 1-wide pen straddles the path; the 0.5 inset from shapeRect() keeps the whole outline
    // inside the widget.
    if (mOwner->mStrokeColor) painter.strokePath(shape, QPen(ToQColor(*mOwner->mStrokeColor), 1));
    // The bands are plain 1-unit rectangles and are drawn without edge blending. They come last,
    // over fill and outline, and are not clipped to rounded corners.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const auto& [band, colour] : mOwner->edgeLines()) {
      painter.fillRect(QRectF(band.origin.x, band.origin.y, band.size.width, band.size.height), ToQColor(colour));
    }
  }
};

// Guarded pointer: it turns null by itself if the Qt parent deletes the widget first.
struct GUIGradientView::Impl_t {
  QPointer<GUIGradientWidget> widget;
};

// The listed keys are the properties whose setters go through Observed(); keep the two in step
// when adding one.
GUIGradientView::GUIGradientView(QWidget* parent)
    : mImpl(std::make_unique<Impl_t>()),
      mPropertiesForDisplay{"startColor",          "endColor",          "topLineColor",
                            "bottomLineColor",     "cornerRadius",      "startColorString",
                            "endColorString",      "topLineColorString", "bottomLineColorString",
                            "startColorAlpha",     "endColorAlpha"} {
  mImpl->widget = new GUIGradientWidget(this, parent);
}

// Deletes the widget only if its parent has not done so already, which avoids a double delete.
GUIGradientView::~GUIGradientView() {
  if (mImpl->widget) {
    mImpl->widget->mOwner = nullptr;
    delete mImpl->widget.data();
  }
}

QWidget* GUIGradientView::view() const { return mImpl->widget.data(); }

// The flag is set even when the widget is gone; only a paint event clears it.
void GUIGradientView::SetNeedsDisplay() {
  mNeedsDisplay = true;
  if (mImpl->widget) mImpl->widget->update();
}

// Two observed changes, but Qt merges the pending updates into one paint. Colour values take
// precedence, so this also hides gradient texts set earlier.
void GUIGradientView::setFillColor(const Color_t& color) {
  setStartColor(color);
  setEndColor(color);
}

// The start decides the source. With a start colour value, the end falls back to that same colour,
// and texts and alphas are ignored. Otherwise a start text selects the text pair, and only there
// do the alphas apply. With no start at all the result stays empty, even if an end colour is set,
// and is worked out again at the next call.
const std::optional<std::pair<GUIGradientView::Color_t, GUIGradientView::Color_t>>& GUIGradientView::gradient() {
  using gui_gradient_view::WithAlpha;
  if (!mGradient) {
    if (mStartColor) {
      mGradient = std::make_pair(*mStartColor, mEndColor.value_or(*mStartColor));
    } else if (mStartColorString) {
      mGradient = std::make_pair(WithAlpha(GUIUtilities::colorFromHexString(mStartColorString), mStartColorAlpha),
                                 WithAlpha(GUIUtilities::colorFromHexString(mEndColorString), mEndColorAlpha));
    }
  }
  return mGradient;
}

ak::Rect_t GUIGradientView::shapeRect() const {
  const QWidget* widget = view();
  ak::Rect_t r = ak::MakeRect(0, 0, widget ? widget->width() : 0, widget ? widget->height() : 0);
  // A view of 100 by 50 with an outline gives origin 0.5, 0.5 and size 99 by 49.
  if (mStrokeColor) r = ak::MakeRect(0.5, 0.5, r.size.width - 1, r.size.height - 1);
  return r;
}

// With y up, the top line of a 100 by 50 view without outline is the band at y = 49 and the bottom
// line the one at y = 0. The order matters where lines meet: the left and right lines are painted
// later and cover the corner ends of the other two.
std::vector<std::pair<ak::Rect_t, GUIGradientView::Color_t>> GUIGradientView::edgeLines() const {
  using gui_gradient_view::LineColor;
  const ak::Rect_t r = shapeRect();
  const double w = r.size.width, h = r.size.height;
  std::vector<std::pair<ak::Rect_t, Color_t>> lines;
  if (auto c = LineColor(mTopLineColor, mTopLineColorString)) lines.emplace_back(ak::MakeRect(0, h - 1, w, 1), *c);
  if (auto c = LineColor(mBottomLineColor, mBottomLineColorString)) lines.emplace_back(ak::MakeRect(0, 0, w, 1), *c);
  if (auto c = LineColor(mLeftLineColor, mLeftLineColorString)) lines.emplace_back(ak::MakeRect(0, 0, 1, h), *c);
  if (auto c = LineColor(mRightLineColor, mRightLineColorString)) lines.emplace_back(ak::MakeRect(w - 1, 0, 1, h), *c);
  return lines;
}
