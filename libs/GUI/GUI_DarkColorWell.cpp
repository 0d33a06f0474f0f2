/*
 * Paints the well through a private widget that keeps no state of its own: each paint asks the
 * owner for the pressed state, the colour and the swatch rectangle. Owner and widget may go in
 * either order. The QPointer turns null when a Qt parent deletes the widget first, and the
 * destructor clears the widget's back pointer before deleting it.
 */
#include "GUI_DarkColorWell.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include "GUI_ViewAdditions.h"

class GUIDarkColorWellWidget : public QWidget {
 public:
  GUIDarkColorWellWidget(GUIDarkColorWell* owner, QWidget* parent) : QWidget(parent), mOwner(owner) {}
  GUIDarkColorWell* mOwner;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!mOwner) return;
    QPainter painter(this);
    const QColor fill = QColor::fromRgbF(0.3f, 0.3f, 0.3f), pressed = QColor::fromRgbF(0.2f, 0.2f, 0.2f);
    const QColor outline = QColor::fromRgbF(0.1f, 0.1f, 0.1f);
    painter.fillRect(rect(), mOwner->isPressed() ? pressed : fill);
    painter.setPen(QPen(Qt::black, 1));
    // The half-unit offset centres the one-unit pen inside the outermost pixels: at 44 by 23 the
    // edge runs from 0.5 to 43.5 and from 0.5 to 22.5.
    painter.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
    const ak::Rect_t s = mOwner->swatchRect();
    const QRectF swatch(s.origin.x, s.origin.y, s.size.width, s.size.height);
    const auto& c = mOwner->color();
    painter.fillRect(swatch, QColor(c.r, c.g, c.b, c.a));
    painter.setPen(QPen(outline, 1));
    painter.drawRect(swatch.adjusted(0.5, 0.5, -0.5, -0.5));
  }
  void mousePressEvent(QMouseEvent*) override { update(); }
  void mouseReleaseEvent(QMouseEvent*) override { update(); }
};

struct GUIDarkColorWell::Impl_t {
  QPointer<GUIDarkColorWellWidget> widget;
};

GUIDarkColorWell::GUIDarkColorWell(QWidget* parent) : mImpl(std::make_unique<Impl_t>()) {
  mImpl->widget = new GUIDarkColorWellWidget(this, parent);
  mImpl->widget->resize(44, 23);
}

GUIDarkColorWell::~GUIDarkColorWell() {
  if (mImpl->widget) {
    mImpl->widget->mOwner = nullptr;
    delete mImpl->widget.data();
  }
}

QWidget* GUIDarkColorWell::view() const { return mImpl->widget.data(); }

void GUIDarkColorWell::setColor(const base::graphics::Color_t& color) {
  mColor = color;
  if (view()) view()->update();
}

bool GUIDarkColorWell::isPressed() const {
  return QApplication::mouseButtons() == Qt::LeftButton && NSViewTalvexAdditions::isMouseInView(view());
}

ak::Rect_t GUIDarkColorWell::swatchRect() const {
  const QWidget* widget = view();
  // At the initial 44 by 23 this gives 36 by 15 at (4, 4).
  return ak::MakeRect(4, 4, widget->width() - 8, widget->height() - 8);
}
