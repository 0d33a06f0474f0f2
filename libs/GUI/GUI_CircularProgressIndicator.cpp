/*
 * Draws progress as a blue pie wedge on a translucent grey disc. The indicator holds the state and
 * the widget reads it back through its owner pointer when it paints, so a change of state only has
 * to request a repaint. Either object may go first: the QPointer turns null when Qt deletes the
 * widget, and the indicator's destructor deletes a widget that still exists.
 */
#include "GUI_CircularProgressIndicator.h"

#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QPointer>
#include <QWidget>

class GUICircularProgressWidget : public QWidget {
 public:
  GUICircularProgressWidget(GUICircularProgressIndicator* owner, QWidget* parent) : QWidget(parent), mOwner(owner) {}
  GUICircularProgressIndicator* mOwner;

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (!mOwner) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = event->rect();
    // The centre and radius as the indicator has always computed them (for the whole bounds
    // at origin 0 this is the middle of the view).
    const QPointF c((r.x() + r.width()) / 2, (r.y() + r.height()) / 2);
    const double radius = c.x() - r.x();
    QPainterPath disc;
    disc.addEllipse(c, radius, radius);
    painter.fillPath(disc, QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.25f));
    if (mOwner->degrees() != 0 || mOwner->isActive()) {
      // The wedge is inset by a thirtieth of the width, leaving a grey rim: a width of 60 gives a
      // disc radius of 30 and a wedge radius of 28.
      const double inner = radius - r.width() / 30;
      QPainterPath wedge;
      wedge.moveTo(c);
      // Qt's angles run counter-clockwise on the screen like the y-up angles they stand for.
      wedge.arcTo(QRectF(c.x() - inner, c.y() - inner, 2 * inner, 2 * inner), 90, -mOwner->degrees());
      wedge.closeSubpath();
      painter.fillPath(wedge, QColor::fromRgbF(0.0f, 0.486f, 0.764f, 1.0f));
    }
  }
};

struct GUICircularProgressIndicator::Impl_t {
  QPointer<GUICircularProgressWidget> widget;
};

GUICircularProgressIndicator::GUICircularProgressIndicator(const ak::Rect_t& frame, QWidget* parent)
    : mImpl(std::make_unique<Impl_t>()) {
  mImpl->widget = new GUICircularProgressWidget(this, parent);
  mImpl->widget->setAttribute(Qt::WA_TranslucentBackground);
  ak::SetFrame(mImpl->widget, frame);
}

GUICircularProgressIndicator::~GUICircularProgressIndicator() {
  if (mImpl->widget) {
    // Cleared before the delete so that the widget never holds a pointer to a destroyed indicator.
    mImpl->widget->mOwner = nullptr;
    delete mImpl->widget.data();
  }
}

QWidget* GUICircularProgressIndicator::view() const { return mImpl->widget.data(); }

void GUICircularProgressIndicator::setPercentage(float fraction) {
  // The argument is a fraction, not a percentage: 0.25 gives 90 degrees, a wedge from the top
  // clockwise to the right. The cast drops partial degrees.
  mDegrees = static_cast<int>(fraction * 360);
  if (mDegrees > 0) mIsActive = true;
  if (mImpl->widget) mImpl->widget->update();
}

bool GUICircularProgressIndicator::timerDidFire() {
  // An active indicator keeps returning true even at 0 or 360 degrees.
  if ((mDegrees != 0 && mDegrees != 360) || mIsActive) {
    if (mImpl->widget) mImpl->widget->update();
    return true;
  }
  return false;
}
