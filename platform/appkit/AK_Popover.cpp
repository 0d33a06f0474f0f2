/*
 * Shows a content widget in a frameless popup beside a target rectangle of another widget. The
 * constructor builds the popup hidden; setting a content view moves that view into it and sizes
 * both. Showing computes a place from the popup's current size, so content and size must be set by
 * then. Closing only hides the popup, which stays ready for the next showing.
 */
#include "AK_Popover.h"

#include <QEvent>
#include <QFrame>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "AK_Autoresizing.h"

namespace ak {

namespace ak_popover {

// Tells the popover's delegate when the window closes, whoever closed it.
class CloseWatcher_t : public QObject {
 public:
  explicit CloseWatcher_t(Popover_t& popover) : mPopover(popover) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Hide is the event to watch because close() hides the popup and never closes it; a popup
    // dismissed by a click outside is hidden too.
    if (event->type() == QEvent::Hide && mPopover.delegate()) mPopover.delegate()->popoverDidClose(mPopover);
    return QObject::eventFilter(watched, event);
  }

 private:
  Popover_t& mPopover;
};

}  // namespace ak_popover

struct Popover_t::Impl_t {
  // Both pointers turn null when Qt deletes the widget first, hence the null tests in the methods
  // below.
  QPointer<QFrame> window;
  QPointer<QWidget> content;
  std::unique_ptr<ak_popover::CloseWatcher_t> watcher;
  Size_t size;
};

Popover_t::Popover_t() : mImpl(std::make_unique<Impl_t>()) {
  auto* window = new QFrame(nullptr, Qt::Popup | Qt::FramelessWindowHint);
  window->setFrameShape(QFrame::StyledPanel);
  mImpl->window = window;
  mImpl->watcher = std::make_unique<ak_popover::CloseWatcher_t>(*this);
  window->installEventFilter(mImpl->watcher.get());
}

Popover_t::~Popover_t() {
  if (mImpl->window) {
    // Deleting a visible widget hides it first; with the filter still in place the delegate would
    // be called with a popover being destroyed. The content, a child of the window, goes with it.
    mImpl->window->removeEventFilter(mImpl->watcher.get());
    delete mImpl->window.data();
  }
}

QWidget* Popover_t::contentView() const { return mImpl->content.data(); }

// Takes ownership: the former content is deleted here. Null leaves the popup empty at its last
// size.
void Popover_t::setContentView(QWidget* view) {
  if (mImpl->content == view) return;
  delete mImpl->content.data();
  mImpl->content = view;
  if (!view) return;
  view->setParent(mImpl->window);
  view->move(0, 0);
  // setParent hides a widget, so it has to be shown again.
  view->show();
  setContentSize(Size_t{static_cast<double>(view->width()), static_cast<double>(view->height())});
}

Size_t Popover_t::contentSize() const { return mImpl->size; }

void Popover_t::setContentSize(const Size_t& size) {
  // Kept unrounded for contentSize(), while the widgets get whole pixels: a width of 200.5 is
  // stored as such and shown as 201.
  mImpl->size = size;
  const int width = static_cast<int>(std::lround(size.width));
  const int height = static_cast<int>(std::lround(size.height));
  if (mImpl->content) {
    mImpl->content->resize(width, height);
    SubviewsFollowSize(mImpl->content);
  }
  if (mImpl->window) mImpl->window->resize(width, height);
}

void Popover_t::showRelativeToRect(const Rect_t& rect, QWidget* view, RectEdge_t edge) {
  if (!mImpl->window || !view) return;
  // Told before the size is read below, so a delegate may still change the content or its size.
  if (mDelegate) mDelegate->popoverWillShow(*this);
  const Rect_t down = FlipRect(rect, view->height());
  const QPoint topLeft = view->mapToGlobal(QPoint(static_cast<int>(down.origin.x), static_cast<int>(down.origin.y)));
  const QRect target(topLeft, QSize(static_cast<int>(rect.size.width), static_cast<int>(rect.size.height)));
  const QSize size = mImpl->window->size();
  const int centerX = target.x() + target.width() / 2;
  const int centerY = target.y() + target.height() / 2;
  const auto placeAt = [&](RectEdge_t side) {
    switch (side) {
      case RectEdge_t::MaxY: return QPoint(centerX - size.width() / 2, target.top() - size.height());
      // QRect::bottom() is the last row inside: a target at y 100 of height 20 ends at 119, and
      // the popup starts at 120.
      case RectEdge_t::MinY: return QPoint(centerX - size.width() / 2, target.bottom() + 1);
      case RectEdge_t::MinX: return QPoint(target.left() - size.width(), centerY - size.height() / 2);
      case RectEdge_t::MaxX: break;
    }
    return QPoint(target.right() + 1, centerY - size.height() / 2);
  };
  // The popover stays on the screen it points into: where the preferred edge has no room
  // (a control at the top of a maximised window asking for the edge above it), it opens on
  // the opposite edge; what still sticks out is moved in.
  const QScreen* screen = view->screen();
  const QRect bounds = screen ? screen->availableGeometry() : QRect();
  QPoint at = placeAt(edge);
  if (bounds.isValid() && !bounds.contains(QRect(at, size))) {
    // Room is judged across the edge only (above or below, left or right of the target).
    const bool vertical = edge == RectEdge_t::MaxY || edge == RectEdge_t::MinY;
    const auto fits = [&](const QPoint& p) {
      return vertical ? p.y() >= bounds.top() && p.y() + size.height() <= bounds.bottom() + 1
                      : p.x() >= bounds.left() && p.x() + size.width() <= bounds.right() + 1;
    };
    const RectEdge_t opposite = edge == RectEdge_t::MaxY   ? RectEdge_t::MinY
                                : edge == RectEdge_t::MinY ? RectEdge_t::MaxY
                                : edge == RectEdge_t::MinX ? RectEdge_t::MaxX
                                                           : RectEdge_t::MinX;
    const QPoint other = placeAt(opposite);
    // If neither edge has room the preferred one stays, and the clamping below may push the popup
    // over its target.
    if (!fits(at) && fits(other)) at = other;
    // The inner max keeps the upper limit from falling below the lower, which std::clamp requires;
    // a popup wider than the screen starts at its left edge.
    at.setX(std::clamp(at.x(), bounds.left(), std::max(bounds.left(), bounds.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), bounds.top(), std::max(bounds.top(), bounds.bottom() + 1 - size.height())));
  }
  mImpl->window->move(at);
  mImpl->window->show();
}

void Popover_t::close() {
  if (mImpl->window) mImpl->window->hide();
}

bool Popover_t::isShown() const { return mImpl->window && mImpl->window->isVisible(); }

QWidget* Popover_t::window() const { return mImpl->window.data(); }

}  // namespace ak
