#include "GUI_NavigationViewController.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QPointF>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVariant>
#include <QWidget>

#include "AK_Autoresizing.h"
#include "AK_Geometry.h"
#include "AK_Qt.h"
#include "BASE_ObjectConveniences.h"
#include "GUI_ControlAdditions.h"
#include "GUI_Utilities.h"

namespace gui_navigation_view_controller {

constexpr int kFadeMs = 250;          // the platform's default animation duration
constexpr double kSettleSeconds = 0.3;  // back button and new base page
constexpr double kTitleOffset = 300;

// The opacity effect of a widget, made on first use.
QGraphicsOpacityEffect* Opacity(QWidget* widget) {
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
  if (!effect) {
    effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(1);
    widget->setGraphicsEffect(effect);
  }
  return effect;
}

// Fades the widget from one opacity to another; shown at once where its window cannot
// paint an effect (it holds a web view).
void AnimateAlpha(QWidget* widget, double from, double to, int ms) {
  if (!GUIUtilities::canFadeWithEffect(widget)) {
    if (QGraphicsOpacityEffect* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect())) {
      effect->setOpacity(to);
    }
    return;
  }
  QGraphicsOpacityEffect* effect = Opacity(widget);
  effect->setOpacity(from);
  auto* animation = new QPropertyAnimation(effect, "opacity", widget);
  animation->setDuration(ms);
  animation->setStartValue(from);
  animation->setEndValue(to);
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// The property that holds the y-up origin a sliding view moves to.
constexpr const char* kSlideTarget = "guiNavigationSlideTarget";

// The view's origin as a page that moves is placed: the end of a slide that is running (the
// view is already there for the layout; only its picture is on the way), else its frame's.
// A push or pop that comes while the previous slide runs lines up with where the page
// comes to rest, not with where it is passing.
ak::Point_t CurrentOrigin(QWidget* widget) {
  const QVariant target = widget->property(kSlideTarget);
  if (target.isValid()) return ak::Point_t{target.toPointF().x(), target.toPointF().y()};
  return ak::Frame(widget).origin;
}

// Moves the view to the y-up origin in its parent over `ms`, in place of a slide of it that
// still runs.
void AnimateOrigin(QWidget* widget, const ak::Point_t& origin, int ms) {
  for (QPropertyAnimation* running : widget->findChildren<QPropertyAnimation*>(Qt::FindDirectChildrenOnly)) {
    if (running->targetObject() == widget && running->propertyName() == "pos") running->stop();
  }
  const double parentHeight = widget->parentWidget() ? widget->parentWidget()->height() : 0;
  const ak::Rect_t down = ak::FlipRect(ak::Rect_t{origin, ak::Frame(widget).size}, parentHeight);
  auto* animation = new QPropertyAnimation(widget, "pos", widget);
  animation->setDuration(ms);
  animation->setStartValue(widget->pos());
  animation->setEndValue(QPoint(static_cast<int>(down.origin.x), static_cast<int>(down.origin.y)));
  widget->setProperty(kSlideTarget, QPointF(origin.x, origin.y));
  QObject::connect(animation, &QAbstractAnimation::finished, widget,
                   [widget] { widget->setProperty(kSlideTarget, QVariant()); });
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

int SlideMs() { return static_cast<int>(GUINavigationViewController::slideAnimationDuration() * 1000 + 0.5); }

}  // namespace gui_navigation_view_controller

using namespace gui_navigation_view_controller;

struct GUIStackItem::Impl_t {
  QPointer<QWidget> view;
  QPointer<QWidget> actionView;
};

GUIStackItem::GUIStackItem(QWidget* view, std::wstring title, QWidget* actionView)
    : mImpl(std::make_unique<Impl_t>()), mTitle(std::move(title)) {
  mImpl->view = view;
  mImpl->actionView = actionView;
}

GUIStackItem::~GUIStackItem() {
  // Views on screen belong to their parents; views off screen belong to the item.
  if (mImpl->view && !mImpl->view->parentWidget()) delete mImpl->view.data();
  if (mImpl->actionView && !mImpl->actionView->parentWidget()) delete mImpl->actionView.data();
}

QWidget* GUIStackItem::view() const { return mImpl->view.data(); }
QWidget* GUIStackItem::actionView() const { return mImpl->actionView.data(); }

struct GUINavigationViewController::Impl_t {
  QPointer<QWidget> view;
  QPointer<QWidget> titleBar;
  // Tells delayed steps whether the controller still exists.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

GUINavigationViewController::GUINavigationViewController(QWidget* parent) : mImpl(std::make_unique<Impl_t>()) {
  mImpl->view = new QWidget(parent);
  mImpl->titleBar = new QWidget(parent);
  mImpl->titleBar->resize(400, kTitleBarHeight);
  mBackButton = new QPushButton(mImpl->titleBar);
  mBackButton->setGeometry(4, 4, 80, kTitleBarHeight - 8);
  mBackButton->hide();
  Opacity(mBackButton)->setOpacity(0);
  QObject::connect(mBackButton, &QPushButton::clicked, mBackButton, [this] { backClicked(); });
  mTitleLabel = new QLabel(mImpl->titleBar);
  mTitleLabel->setAlignment(Qt::AlignCenter);
  mTitleLabel->setGeometry(90, 0, 220, kTitleBarHeight);
  ak::SetAutoresizingMask(mTitleLabel, ak::kViewWidthSizable);
}

GUINavigationViewController::~GUINavigationViewController() {
  *mImpl->alive = false;
  delete mImpl->view.data();
  delete mImpl->titleBar.data();
  mStack.clear();
}

QWidget* GUINavigationViewController::view() const { return mImpl->view.data(); }
QWidget* GUINavigationViewController::titleBar() const { return mImpl->titleBar.data(); }

QWidget* GUINavigationViewController::currentView() const { return mStack.empty() ? nullptr : mStack.back()->view(); }
QWidget* GUINavigationViewController::baseView() const { return mStack.empty() ? nullptr : mStack.front()->view(); }

double GUINavigationViewController::backButtonAlpha() const { return Opacity(mBackButton)->opacity(); }

void GUINavigationViewController::After(double seconds, std::function<void()> block) {
  std::weak_ptr<bool> alive = mImpl->alive;
  NSObjectAdditions::performBlock(
      [alive, block = std::move(block)] {
        if (auto token = alive.lock(); token && *token) block();
      },
      seconds);
}

void GUINavigationViewController::push(QWidget* view, const std::wstring& title) { push(view, title, nullptr); }

void GUINavigationViewController::push(QWidget* view, const std::wstring& title, QWidget* actionView) {
  QWidget* container = this->view();
  if (mIsModal || !view || !container) return;
  if (!mStack.empty() && mStack.back()->view() == view) return;
  auto item = std::make_shared<GUIStackItem>(view, title, actionView);
  if (!mStack.empty()) {
    std::shared_ptr<GUIStackItem> old = mStack.back();
    QWidget* oldView = old->view();
    if (mDelegate) mDelegate->navigationViewWillSwitchFromTo(oldView, view);
    const ak::Rect_t F = ak::Frame(container);
    view->setParent(container);
    ak::SetFrame(view, ak::MakeRect(F.origin.x + F.size.width, 0, F.size.width, F.size.height));
    ak::AddSubview(container, view);
    view->repaint();
    if (oldView) {
      AnimateOrigin(view, CurrentOrigin(oldView), SlideMs());
      AnimateOrigin(oldView, ak::Point_t{-(F.origin.x + F.size.width), 0}, SlideMs());
    }
    AnimateTitle(kTitleOffset);
    if (old->actionView()) ak::RemoveFromSuperview(old->actionView());
    After(slideAnimationDuration(), [this, old, item] {
      // A pop during the slide may have brought the old page back on top: it stays.
      if (old->view() && old->view() != currentView()) ak::RemoveFromSuperview(old->view());
      if (mDelegate) mDelegate->navigationViewDidSwitchFromTo(old->view(), item->view());
    });
  } else {
    view->setParent(container);
    ak::SetFrame(view, ak::Bounds(container));
    ak::AddSubview(container, view);
  }
  if (actionView) AddActionView(actionView);
  mStack.push_back(item);
  mTitleLabel->setText(ak::ToQString(title));
  RefreshBackButton();
}

std::shared_ptr<GUIStackItem> GUINavigationViewController::pop() {
  QWidget* container = view();
  if (mIsModal || mStack.size() < 2 || !container) return nullptr;
  std::shared_ptr<GUIStackItem> popped = mStack.back();
  mStack.pop_back();
  std::shared_ptr<GUIStackItem> back = mStack.back();
  QWidget* poppedView = popped->view();
  QWidget* backView = back->view();
  const unsigned poppedMask = ak::AutoresizingMask(poppedView);
  const unsigned backMask = ak::AutoresizingMask(backView);
  ak::SetAutoresizingMask(poppedView, ak::kViewNotSizable);
  ak::SetAutoresizingMask(backView, ak::kViewNotSizable);
  if (mDelegate) mDelegate->navigationViewWillSwitchFromTo(poppedView, backView);
  const ak::Rect_t F = ak::Frame(container);
  if (backView) {
    backView->setParent(container);
    ak::SetFrame(backView, ak::MakeRect(-(F.origin.x + F.size.width), 0, F.size.width, F.size.height));
    ak::AddSubview(container, backView);
    backView->repaint();
    if (poppedView) AnimateOrigin(backView, CurrentOrigin(poppedView), SlideMs());
  }
  if (poppedView) AnimateOrigin(poppedView, ak::Point_t{F.origin.x + F.size.width, 0}, SlideMs());
  if (popped->actionView()) ak::RemoveFromSuperview(popped->actionView());
  if (back->actionView()) AddActionView(back->actionView());
  mTitleLabel->setText(ak::ToQString(back->title()));
  AnimateTitle(-kTitleOffset);
  After(slideAnimationDuration(), [this, popped, back, poppedMask, backMask] {
    // Pushed again during the slide, the page is on top: it stays (and is not deleted with
    // the popped item).
    if (popped->view() && popped->view() != currentView()) ak::RemoveFromSuperview(popped->view());
    ak::SetAutoresizingMask(popped->view(), poppedMask);
    ak::SetAutoresizingMask(back->view(), backMask);
    if (mDelegate) mDelegate->navigationViewDidSwitchFromTo(popped->view(), back->view());
  });
  RefreshBackButton();
  return popped;
}

void GUINavigationViewController::showNewBaseView(QWidget* view, const std::wstring& title, QWidget* actionView) {
  QWidget* container = this->view();
  if (mIsModal || !view || !container) return;
  if (!mStack.empty()) {
    if (mStack.back()->view() && mStack.back()->view() != view) ak::RemoveFromSuperview(mStack.back()->view());
    if (mStack.back()->actionView() && mStack.back()->actionView() != actionView) {
      ak::RemoveFromSuperview(mStack.back()->actionView());
    }
  }
  // Told once the old page is off screen and before its item goes, so that the delegate
  // can keep a view it owns from being deleted with the item.
  if (mDelegate) mDelegate->willShowNewBaseView(view);
  // The new page is on screen before the old items go, so that an item that held the
  // same view does not delete it.
  view->setParent(container);
  ak::SetFrame(view, ak::Bounds(container));
  ak::AddSubview(container, view);
  AnimateAlpha(view, 0, 1, kFadeMs);
  view->repaint();
  if (actionView) AddActionView(actionView);
  std::vector<std::shared_ptr<GUIStackItem>> old;
  old.swap(mStack);
  mStack.push_back(std::make_shared<GUIStackItem>(view, title, actionView));
  old.clear();
  mTitleLabel->setText(ak::ToQString(title));
  RefreshBackButton();
  QPointer<QWidget> shown(view);
  After(kSettleSeconds, [this, shown] {
    if (mDelegate) mDelegate->didShowNewBaseView(shown.data());
  });
}

void GUINavigationViewController::backClicked() { pop(); }

void GUINavigationViewController::AddActionView(QWidget* actionView) {
  QWidget* bar = titleBar();
  if (!bar) return;
  const ak::Rect_t frame = ak::Frame(actionView);
  actionView->setParent(bar);
  ak::SetFrame(actionView, ak::MakeRect(bar->width() - frame.size.width, 0, frame.size.width, bar->height()));
  ak::AddSubview(bar, actionView);
  ak::SetAutoresizingMask(actionView, ak::kViewMinXMargin);
  AnimateAlpha(actionView, 0, 1, kFadeMs);
}

void GUINavigationViewController::AnimateTitle(double offset) {
  AnimateAlpha(mTitleLabel, 0, 1, SlideMs());
  // Where the title rests: while an earlier slide of it runs, its frame is on the way there.
  const ak::Point_t home = CurrentOrigin(mTitleLabel);
  ak::SetFrameOrigin(mTitleLabel, ak::Point_t{home.x + offset, home.y});
  AnimateOrigin(mTitleLabel, home, SlideMs());
}

void GUINavigationViewController::RefreshBackButton() {
  const double target = mStack.size() >= 2 ? 1 : 0;
  if (!mStack.empty()) {
    mBackButton->show();
    AnimateAlpha(mBackButton, backButtonAlpha(), target, kFadeMs);
    if (target == 0) {
      After(kSettleSeconds, [this] {
        // A push in the meantime brought the button back: it stays.
        if (mStack.size() < 2) mBackButton->hide();
      });
    }
  }
  if (mStack.size() >= 2) {
    mBackButton->setText(ak::ToQString(mStack[mStack.size() - 2]->title()));
    NSControlTalvexAdditions::sizeToFit(mBackButton);
  }
}

void GUINavigationViewController::setIsModal(bool modal) {
  mIsModal = modal;
  mBackButton->setHidden(modal);
  if (!mStack.empty() && mStack.back()->actionView()) mStack.back()->actionView()->setHidden(modal);
}

void GUINavigationViewController::setTitleHidden(bool hidden) { mTitleLabel->setHidden(hidden); }

void GUINavigationViewController::setBackButtonHidden(bool hidden) { mBackButton->setHidden(hidden); }

void GUINavigationViewController::setActionViewHidden(bool hidden) {
  if (!mStack.empty() && mStack.back()->actionView()) mStack.back()->actionView()->setHidden(hidden);
}
