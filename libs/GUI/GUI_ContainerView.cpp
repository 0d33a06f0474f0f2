#include "GUI_ContainerView.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

#include "AK_Autoresizing.h"
#include "AK_Geometry.h"
#include "BASE_System.h"
#include "GUI_Utilities.h"

void GUICrossFadeReplace(QWidget* parent, QWidget* old, QWidget* incoming, int ms) {
  incoming->setParent(parent);
  ak::SetFrame(incoming, ak::Bounds(parent));
  ak::AddSubview(parent, incoming);
  if (!old) return;
  if (!GUIUtilities::canFadeWithEffect(incoming)) {
    ak::RemoveFromSuperview(old);
    return;
  }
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
  QObject::connect(animation, &QAbstractAnimation::finished, incoming, [gone, shown] {
    if (shown) shown->setGraphicsEffect(nullptr);
    if (gone) {
      gone->setGraphicsEffect(nullptr);
      ak::RemoveFromSuperview(gone);
    }
  });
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
    if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow()) return widget;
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
