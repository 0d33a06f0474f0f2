/*
 * Shows a caller's view in a scroll area laid over a bubble, in a window of its own. makeWindow
 * builds the widgets and updatePopUp does all the layout from the stored properties; it runs once
 * from awakeFromNib, and later property changes show only after another call to it. Showing
 * attaches the window to the parent, and the will-close hook detaches it and then tells the
 * delegate. The document view changes hands on the way: it belongs to the controller until the
 * scroll area adopts it.
 */
#include "GUI_PopUpWindowController.h"

#include <QPointer>
#include <QScrollArea>
#include <QVariant>
#include <QWidget>

#include <cmath>

#include "AK_ChildWindows.h"
#include "GUI_PopUpView.h"

namespace gui_popup_window_controller {
// Marks a bubble window with its controller, so that the window can ask it about key status.
constexpr const char* kControllerProperty = "gui_popUpController";
}  // namespace gui_popup_window_controller

QWidget* GUIPopUpWindow::Make(const ak::Rect_t& contentRect, GUIPopUpWindowController* controller) {
  auto* window = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::Tool);
  window->setAttribute(Qt::WA_TranslucentBackground);
  window->setAutoFillBackground(false);
  window->setMouseTracking(true);
  // Stored as a void pointer of exactly this class, which canBecomeKeyWindow casts back to; the
  // property does not own the controller.
  window->setProperty(gui_popup_window_controller::kControllerProperty,
                      QVariant::fromValue(static_cast<void*>(controller)));
  ak::SetFrame(window, contentRect);
  ak::SetWindowLevel(window, ak::kFloatingWindowLevel);
  return window;
}

bool GUIPopUpWindow::canBecomeKeyWindow(const QWidget* window) {
  if (!window) return true;
  // A window without the property yields an invalid variant and so a null pointer, which is
  // answered with true.
  const QVariant value = window->property(gui_popup_window_controller::kControllerProperty);
  auto* controller = static_cast<GUIPopUpWindowController*>(value.value<void*>());
  return controller ? controller->canBecomeKeyWindow() : true;
}

// The QPointers turn null when Qt deletes the widgets. The bubble object is owned here, though its
// widget is also a child of the window.
struct GUIPopUpWindowController::Impl_t {
  QPointer<QWidget> documentView;
  QPointer<QScrollArea> scrollView;
  std::unique_ptr<GUIPopUpView> popUpView;
};

GUIPopUpWindowController::GUIPopUpWindowController(QWidget* view, const ak::Rect_t& rect, const ak::Point_t& point,
                                                   QWidget* parent, bool closeOnResignedKeyWindow)
    : mImpl(std::make_unique<Impl_t>()),
      mWindowRect(rect),
      mCalloutPoint(point),
      mParentWindow(parent),
      mCloseOnResignedKeyWindow(closeOnResignedKeyWindow) {
  mImpl->documentView = view;
}

GUIPopUpWindowController::~GUIPopUpWindowController() {
  // The window (deleted by the base class) holds the document view; one never shown is ours.
  if (mImpl->documentView && !mImpl->documentView->parentWidget()) delete mImpl->documentView.data();
  if (QWidget* shown = isWindowLoaded() ? window() : nullptr; shown && mParentWindow) {
    ak::RemoveChildWindow(mParentWindow, shown);
  }
  // Goes before the base class deletes the window, so the bubble takes its widget out of the
  // window itself.
  mImpl->popUpView.reset();
}

// Grows the body on the sides where the callout lies outside it; an axis whose span contains the
// callout is unchanged. A body of (100, 100, 200, 80) with a callout at (150, 60) gives a frame of
// (100, 60, 200, 120), a bubble of (0, 40, 200, 80) and a callout at (50, 0). Growth to the left
// or downward is truncated to whole units, growth to the right or upward is not.
GUIPopUpLayout_t GUIPopUpWindowController::Layout(const ak::Rect_t& w, const ak::Point_t& c) {
  ak::Rect_t f = w;
  if (c.x < w.MinX()) {
    f.origin.x = c.x;
    f.size.width += std::trunc(w.MinX() - c.x);
  } else if (c.x > w.MaxX()) {
    f.size.width += c.x - w.MaxX();
  }
  if (c.y < w.MinY()) {
    f.origin.y = c.y;
    f.size.height += std::trunc(w.MinY() - c.y);
  } else if (c.y > w.MaxY()) {
    f.size.height += c.y - w.MaxY();
  }
  const ak::Rect_t bubble = ak::MakeRect(w.origin.x - f.origin.x, w.origin.y - f.origin.y, w.size.width, w.size.height);
  return GUIPopUpLayout_t{f, bubble, ak::Point_t{c.x - f.origin.x, c.y - f.origin.y}};
}

QWidget* GUIPopUpWindowController::scrollView() const { return mImpl->scrollView.data(); }
GUIPopUpView* GUIPopUpWindowController::popUpView() const { return mImpl->popUpView.get(); }
QWidget* GUIPopUpWindowController::documentView() const { return mImpl->documentView.data(); }

QWidget* GUIPopUpWindowController::makeWindow() {
  QWidget* window = GUIPopUpWindow::Make(mWindowRect, this);
  mImpl->popUpView = std::make_unique<GUIPopUpView>(window);
  ak::AddSubview(window, mImpl->popUpView->view());
  // Created after the bubble's widget, so it is stacked over it.
  auto* scroll = new QScrollArea(window);
  scroll->setFrameShape(QFrame::NoFrame);
  // The document view keeps its own size, and scroll bars appear when it is larger than the
  // bubble.
  scroll->setWidgetResizable(false);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll->setAttribute(Qt::WA_TranslucentBackground);
  // Otherwise the viewport would paint over the bubble's colour.
  scroll->viewport()->setAutoFillBackground(false);
  ak::AddSubview(window, scroll);
  mImpl->scrollView = scroll;
  return window;
}

void GUIPopUpWindowController::awakeFromNib() {
  GUIFadeWindowController::awakeFromNib();
  updatePopUp();
}

void GUIPopUpWindowController::updatePopUp() {
  QWidget* shown = window();
  if (!shown || !mImpl->scrollView) return;
  // setWidget makes the view a child of the viewport, so it is then deleted with the window; the
  // destructor's parentWidget() test relies on this.
  if (mImpl->documentView && mImpl->scrollView->widget() != mImpl->documentView) {
    mImpl->scrollView->setWidget(mImpl->documentView);
  }
  if (mImpl->documentView) ak::SetFrameOrigin(mImpl->documentView, ak::Point_t{0, 0});
  const GUIPopUpLayout_t layout = Layout(mWindowRect, mCalloutPoint);
  // A scroll area exists only after makeWindow has set the bubble, so this pointer is not null
  // here.
  GUIPopUpView& bubble = *mImpl->popUpView;
  bubble.setBubbleRect(layout.bubbleRect);
  bubble.setCalloutPoint(layout.calloutPoint);
  bubble.setTailWidth(mCalloutWidth);
  bubble.setDrawCallout(mDrawCallout);
  // With no colour the call is skipped, and a colour set earlier stays on the bubble.
  if (mBackgroundColor) bubble.setBackgroundColor(*mBackgroundColor);
  // The window first: the children's y-up frames are measured from its bottom.
  ak::SetFrame(shown, layout.windowFrame);
  ak::SetFrame(bubble.view(), ak::Bounds(shown));
  // The scroll area covers the body only, leaving the tail's strip free.
  ak::SetFrame(mImpl->scrollView, layout.bubbleRect);
  bubble.view()->update();
  shown->update();
}

void GUIPopUpWindowController::Attach() {
  // Repeated shows must not attach the window twice.
  if (!mParentWindow || isChildOfParentWindow()) return;
  ak::AddChildWindow(mParentWindow, window());
}

void GUIPopUpWindowController::showWindow() {
  // Qt reads this attribute while showing, so it is set before the base class shows the window. A
  // bubble that cannot become key then appears without taking the focus.
  window()->setAttribute(Qt::WA_ShowWithoutActivating, !mCanBecomeKeyWindow);
  GUIFadeWindowController::showWindow();
  Attach();
}

void GUIPopUpWindowController::showWindowWithoutAnimation() {
  window()->setAttribute(Qt::WA_ShowWithoutActivating, !mCanBecomeKeyWindow);
  GUIFadeWindowController::showWindowWithoutAnimation();
  Attach();
}

void GUIPopUpWindowController::CloseChildWindows() {
  if (!isWindowLoaded()) return;
  for (QWidget* child : ak::ChildWindows(window())) child->close();
}

void GUIPopUpWindowController::close() {
  CloseChildWindows();
  GUIFadeWindowController::close();
}

void GUIPopUpWindowController::closeWithoutAnimation() {
  CloseChildWindows();
  GUIFadeWindowController::closeWithoutAnimation();
}

bool GUIPopUpWindowController::isChildOfParentWindow() const {
  if (!mParentWindow || !isWindowLoaded()) return false;
  // The cast is needed to call window() from a const method; the check above limits it to a window
  // already loaded.
  return ak::ParentWindow(const_cast<GUIPopUpWindowController*>(this)->window()) == mParentWindow;
}

void GUIPopUpWindowController::popUpDidResignKeyWindow() {
  if (mCloseOnResignedKeyWindow) close();
}

// Reached through windowWillClose, so children are closed here even when the window closes by a
// way other than close(). The delegate is told last, after the window has been removed from its
// parent.
void GUIPopUpWindowController::popUpWillClose() {
  CloseChildWindows();
  if (isChildOfParentWindow()) ak::RemoveChildWindow(mParentWindow, window());
  if (mDelegate) mDelegate->guiPopUpWillClose();
}
