#include "AK_Autoresizing.h"

#include <QEvent>
#include <QObject>
#include <QResizeEvent>
#include <QVariant>
#include <QWidget>

#include <cmath>

namespace ak {
namespace ak_autoresizing {

constexpr char kMaskProperty[] = "akAutoresizingMask";
constexpr char kFilterName[] = "akAutoresizingFilter";

// Shares `delta` among the flexible parts of one axis: the low margin, the size and the
// high margin.
void Share(double delta, bool lowFlexible, bool sizeFlexible, bool highFlexible, double& origin, double& size) {
  const int parts = (lowFlexible ? 1 : 0) + (sizeFlexible ? 1 : 0) + (highFlexible ? 1 : 0);
  if (parts == 0) return;
  const double share = delta / parts;
  if (lowFlexible) origin += share;
  if (sizeFlexible) size += share;
}

// Lays out the masked subviews of `parent` for its change from `from` to `to`.
void LayoutChildren(QWidget* parent, const Size_t& from, const Size_t& to) {
  for (QObject* child : parent->children()) {
    auto* view = qobject_cast<QWidget*>(child);
    if (!view || view->isWindow()) continue;
    // Views that never got a mask (toolkit layouts, views not added as subviews) are left
    // to whoever placed them.
    if (!view->property(kMaskProperty).isValid()) continue;
    const unsigned mask = AutoresizingMask(view);
    if (mask == kViewNotSizable && from.height == to.height) continue;
    const QRect g = view->geometry();
    const Rect_t frame = FlipRect(MakeRect(g.x(), g.y(), g.width(), g.height()), from.height);
    const Rect_t next = FlipRect(ResizeWithOldSuperviewSize(frame, mask, from, to), to.height);
    view->setGeometry(QRect(static_cast<int>(std::lround(next.origin.x)), static_cast<int>(std::lround(next.origin.y)),
                            static_cast<int>(std::lround(next.size.width)),
                            static_cast<int>(std::lround(next.size.height))));
  }
}

Size_t SizeOf(const QSize& size) { return Size_t{static_cast<double>(size.width()), static_cast<double>(size.height())}; }

// Sits on a superview and lays out its masked subviews whenever it changes size. It keeps
// the size it last laid out for: the toolkit delivers the resize of a hidden widget only
// when it is shown, after SetFrame has laid it out already.
class Filter_t : public QObject {
 public:
  explicit Filter_t(QWidget* parent) : QObject(parent), mLast(parent->size()) {
    setObjectName(QLatin1String(kFilterName));
  }

  void Resized(QWidget* parent, const QSize& size) {
    if (size == mLast) return;
    const QSize from = mLast;
    mLast = size;
    LayoutChildren(parent, SizeOf(from), SizeOf(size));
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize && watched == parent()) {
      Resized(static_cast<QWidget*>(watched), static_cast<QResizeEvent*>(event)->size());
    }
    return false;
  }

 private:
  QSize mLast;
};

}  // namespace ak_autoresizing

using namespace ak_autoresizing;

Rect_t ResizeWithOldSuperviewSize(const Rect_t& frame, unsigned mask, const Size_t& oldSize, const Size_t& newSize) {
  Rect_t result = frame;
  Share(newSize.width - oldSize.width, mask & kViewMinXMargin, mask & kViewWidthSizable, mask & kViewMaxXMargin,
        result.origin.x, result.size.width);
  Share(newSize.height - oldSize.height, mask & kViewMinYMargin, mask & kViewHeightSizable, mask & kViewMaxYMargin,
        result.origin.y, result.size.height);
  return result;
}

void SetAutoresizingMask(QWidget* view, unsigned mask) {
  if (!view) return;
  view->setProperty(kMaskProperty, QVariant::fromValue(mask));
  QWidget* parent = view->parentWidget();
  if (!parent || view->isWindow()) return;
  if (!parent->findChild<Filter_t*>(QLatin1String(kFilterName), Qt::FindDirectChildrenOnly)) {
    parent->installEventFilter(new Filter_t(parent));
  }
}

void SubviewsFollowSize(QWidget* view) {
  if (!view) return;
  if (auto* filter = view->findChild<Filter_t*>(QLatin1String(kFilterName), Qt::FindDirectChildrenOnly)) {
    filter->Resized(view, view->size());
  }
}

unsigned AutoresizingMask(const QWidget* view) {
  if (!view) return kViewNotSizable;
  const QVariant value = view->property(kMaskProperty);
  return value.isValid() ? value.toUInt() : kViewNotSizable;
}

}  // namespace ak
