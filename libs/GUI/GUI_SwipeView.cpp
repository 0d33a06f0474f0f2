#include "GUI_SwipeView.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QParallelAnimationGroup>
#include <QPixmap>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QWidget>

#include "AK_Autoresizing.h"
#include "BASE_System.h"

namespace gui_swipe_view {

// A picture view that scales its picture proportionally to fit.
class ImageView : public QWidget {
 public:
  using QWidget::QWidget;
  std::shared_ptr<const QImage> image;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!image || image->isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize fitted = image->size().scaled(size(), Qt::KeepAspectRatio);
    painter.drawImage(QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted), *image);
  }
};

class SwipeWidget : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
  }
};

}  // namespace gui_swipe_view

struct GUISwipeView::Impl_t {
  QPointer<gui_swipe_view::SwipeWidget> widget;
  QPointer<gui_swipe_view::ImageView> images[2];
};

GUISwipeView::GUISwipeView(const ak::Rect_t& frame, QWidget* parent) : mImpl(std::make_unique<Impl_t>()) {
  mImpl->widget = new gui_swipe_view::SwipeWidget(parent);
  for (auto& image : mImpl->images) image = new gui_swipe_view::ImageView(mImpl->widget);
  setFrame(frame);
  mImpl->images[1]->hide();  // only the first is a subview
  if (parent) ak::SetAutoresizingMask(mImpl->widget, ak::kViewWidthSizable | ak::kViewHeightSizable);
  mImpl->widget->hide();
}

GUISwipeView::~GUISwipeView() { delete mImpl->widget.data(); }

QWidget* GUISwipeView::view() const { return mImpl->widget.data(); }
QWidget* GUISwipeView::imageView(int index) const { return mImpl->images[index].data(); }
std::shared_ptr<const QImage> GUISwipeView::imageOf(int index) const { return mImpl->images[index]->image; }

void GUISwipeView::setFrame(const ak::Rect_t& frame) {
  ak::SetFrame(mImpl->widget, frame);
  for (auto& image : mImpl->images) ak::SetFrame(image, ak::MakeRect(0, 0, frame.size.width, frame.size.height));
}

void GUISwipeView::swipeImage(std::shared_ptr<const QImage> from, std::shared_ptr<const QImage> to, int direction) {
  if (mSwipeInProgress) return;
  if (direction == eNoSwipe) {
    base::system::Log(1, "%s", "swipeImage:(NSImage*)to:(NSImage*)direction:(SwipeDirection_t) called with eNoSwipe");
    return;
  }
  gui_swipe_view::ImageView* current = mImpl->images[mCurrent];
  gui_swipe_view::ImageView* next = mImpl->images[1 - mCurrent];
  current->image = std::move(from);
  next->image = std::move(to);
  const QRect s = current->geometry();
  const int target = direction == eSwipeRight ? s.x() + s.width() : s.x() - s.width();
  const int start = direction == eSwipeRight ? s.x() - s.width() : s.x() + s.width();
  next->setGeometry(QRect(start, s.y(), s.width(), s.height()));
  next->show();
  next->raise();
  mImpl->widget->show();
  mImpl->widget->repaint();

  auto* group = new QParallelAnimationGroup(mImpl->widget);
  auto* in = new QPropertyAnimation(next, "pos", group);
  in->setDuration(kAnimDurationMs);
  in->setEndValue(s.topLeft());
  auto* out = new QPropertyAnimation(current, "pos", group);
  out->setDuration(kAnimDurationMs);
  out->setEndValue(QPoint(target, s.y()));
  group->addAnimation(in);
  group->addAnimation(out);
  group->start(QAbstractAnimation::DeleteWhenStopped);
  QPointer<QParallelAnimationGroup> running(group);

  mSwipeInProgress = true;
  mCurrent = 1 - mCurrent;
  QPointer<gui_swipe_view::ImageView> leaving(current);
  QTimer::singleShot(kAnimDurationMs, mImpl->widget, [this, leaving, s, running] {
    // The slide ends where it was going even when the timer comes before its last frame.
    if (running) running->setCurrentTime(running->totalDuration());
    mImpl->widget->hide();
    if (leaving) {
      leaving->hide();
      leaving->setGeometry(s);
    }
    mSwipeInProgress = false;
  });
}

// ---- Skewed view ----

class GUISkewedWidget : public QWidget {
 public:
  GUISkewedWidget(GUISkewedMaskedView* owner, QWidget* parent) : QWidget(parent), mOwner(owner) {
    setAttribute(Qt::WA_TranslucentBackground);
  }
  GUISkewedMaskedView* mOwner;
  QImage masked;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (mOwner && !mOwner->mHasMasked) Freeze();
    QPainter painter(this);
    painter.drawImage(rect(), masked);
  }
  void contextMenuEvent(QContextMenuEvent* event) override {
    if (QWidget* container = parentWidget()) {
      QContextMenuEvent forwarded(event->reason(), container->mapFromGlobal(event->globalPos()), event->globalPos(),
                                  event->modifiers());
      QCoreApplication::sendEvent(container, &forwarded);
    }
  }

 private:
  // Draws every subview into a picture, removes the subviews and keeps only the slanted band
  // (0, 0), (20, H), (W, H), (W - 20, 0) of the picture (y up).
  void Freeze() {
    masked = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    masked.fill(Qt::transparent);
    {
      QPainter painter(&masked);
      for (QObject* child : children()) {
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow()) {
          widget->render(&painter, widget->pos(), QRegion(), QWidget::DrawChildren);
        }
      }
    }
    const QObjectList frozen = children();  // a copy: the loop takes them out of the list
    for (QObject* child : frozen) {
      if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow()) {
        widget->hide();
        widget->setParent(nullptr);
        widget->deleteLater();
      }
    }
    const double w = width(), h = height();
    const double slant = GUISkewedMaskedView::kSlant;
    QPainterPath band;  // top-down: y' = h - y
    band.moveTo(0, h);
    band.lineTo(slant, 0);
    band.lineTo(w, 0);
    band.lineTo(w - slant, h);
    band.closeSubpath();
    QPainter painter(&masked);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    QImage shape(size(), QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
      QPainter shapePainter(&shape);
      shapePainter.setRenderHint(QPainter::Antialiasing);
      shapePainter.fillPath(band, Qt::white);
    }
    painter.drawImage(0, 0, shape);
    mOwner->mHasMasked = true;
  }
};

struct GUISkewedMaskedView::Impl_t {
  QPointer<GUISkewedWidget> widget;
};

GUISkewedMaskedView::GUISkewedMaskedView(QWidget* parent) : mImpl(std::make_unique<Impl_t>()) {
  mImpl->widget = new GUISkewedWidget(this, parent);
}

GUISkewedMaskedView::~GUISkewedMaskedView() {
  if (mImpl->widget) {
    mImpl->widget->mOwner = nullptr;
    delete mImpl->widget.data();
  }
}

QWidget* GUISkewedMaskedView::view() const { return mImpl->widget.data(); }
