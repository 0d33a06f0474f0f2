#include "GUI_ContainerView.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPropertyAnimation>
#include <QVariant>
#include <QWidget>

#include "AK_Autoresizing.h"
#include "AK_Geometry.h"
#include "BASE_System.h"
#include "GUI_Utilities.h"

namespace gui_container_view {

// Marks a view that is fading out of its container: it stays a subview until its fade ends,
// but it is no longer the view shown.
constexpr const char* kLeavingProperty = "gui_crossFadeLeaving";

bool IsLeaving(const QWidget* view) { return view && view->property(kLeavingProperty).toBool(); }
void SetLeaving(QWidget* view, bool leaving) {
  if (view) view->setProperty(kLeavingProperty, leaving ? QVariant(true) : QVariant());
}

}  // namespace gui_container_view

void GUICrossFadeReplace(QWidget* parent, QWidget* old, QWidget* incoming, int ms) {
  using namespace gui_container_view;
  // A view brought back while it was still fading out stays.
  SetLeaving(incoming, false);
  incoming->setParent(parent);
  ak::SetFrame(incoming, ak::Bounds(parent));
  ak::AddSubview(parent, incoming);
  if (!old) return;
  if (!GUIUtilities::canFadeWithEffect(incoming)) {
    ak::RemoveFromSuperview(old);
    return;
  }
  SetLeaving(old, true);
  // The fade needs an effect (a layer) on the new view only while it runs.
  auto* effect = new QGraphicsOpacityEffect(incoming);
  effect->setOpacity(0);
  incoming->setGraphicsEffect(effect);
  auto* animation = new QPropertyAnimation(effect, "opacity", incoming);
  animation->setDuration(ms);
  animation->setStartValue(0.0);
  animation->setEndValue(1.0);
  QPointer<QWidget> gone(old);
  QPointer<QWidget> shown(incoming);
  QPointer<QGraphicsOpacityEffect> fading(effect);
  // At the end of the fade, or when it stops early (a view switched back to during its own
  // fade-out gets a new effect, which ends the fade on its old one).
  auto stopped = [gone, shown, fading](QAbstractAnimation::State state) {
    if (state != QAbstractAnimation::Stopped) return;
    if (shown && fading && shown->graphicsEffect() == fading) shown->setGraphicsEffect(nullptr);
    // Taken out unless it was switched back to during the fade.
    if (gone && IsLeaving(gone)) {
      SetLeaving(gone, false);
      gone->setGraphicsEffect(nullptr);
      ak::RemoveFromSuperview(gone);
    }
  };
  QObject::connect(animation, &QAbstractAnimation::stateChanged, incoming, stopped);
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

struct GUIContainerView::Impl_t {
  QPointer<QWidget> view;
};

GUIContainerView::GUIContainerView(QWidget* parent) : mImpl(std::make_unique<Impl_t>()) {
  mImpl->view = new QWidget(parent);
}

GUIContainerView::~GUIContainerView() { delete mImpl->view.data(); }

QWidget* GUIContainerView::view() const { return mImpl->view.data(); }

QWidget* GUIContainerView::currentView() const {
  QWidget* container = view();
  if (!container) return nullptr;
  for (QObject* child : container->children()) {
    // A view still fading out is not the one shown any more.
    if (auto* widget = qobject_cast<QWidget*>(child);
        widget && !widget->isWindow() && !gui_container_view::IsLeaving(widget)) {
      return widget;
    }
  }
  return nullptr;
}

void GUIContainerView::switchToView(QWidget* view) { switchToView(view, true); }

void GUIContainerView::switchToView(QWidget* view, bool animates) {
  if (!view) {
    base::system::Log(1, "%s WARNING: aView was nil", "-[GUIContainerView switchToView:animates:]");
    return;
  }
  QWidget* current = currentView();
  QWidget* mView = this->view();
  if (current == view || !mView) return;
  ak::SetAutoresizingMask(view, ak::AutoresizingMask(view));
  gui_container_view::SetLeaving(view, false);
  if (!current) {
    view->setParent(mView);
    ak::SetFrame(view, ak::Bounds(mView));
    ak::AddSubview(mView, view);
  } else if (animates) {
    GUICrossFadeReplace(mView, current, view, kFadeMs);
  } else {
    view->setParent(mView);
    ak::SetFrame(view, ak::Bounds(mView));
    ak::AddSubview(mView, view);
    ak::RemoveFromSuperview(current);
  }
}

struct GUIContainerViewController::Impl_t {
  QPointer<QWidget> view;
  QPointer<QWidget> subview;
};

GUIContainerViewController::GUIContainerViewController(QWidget* parent) : mImpl(std::make_unique<Impl_t>()) {
  mImpl->view = new QWidget(parent);
}

GUIContainerViewController::~GUIContainerViewController() { delete mImpl->view.data(); }

QWidget* GUIContainerViewController::view() const { return mImpl->view.data(); }

QWidget* GUIContainerViewController::subview() const { return mImpl->subview.data(); }

void GUIContainerViewController::switchToView(QWidget* view) {
  if (!view) return;
  QWidget* old = mImpl->subview.data();
  QWidget* mView = this->view();
  if (old == view || !mView) return;
  view->setParent(mView);
  if (old && old->parentWidget() == mView) {
    GUICrossFadeReplace(mView, old, view, GUIContainerView::kFadeMs);
  } else {
    ak::SetFrame(view, ak::Bounds(mView));
    ak::AddSubview(mView, view);
  }
  mImpl->subview = view;
}
