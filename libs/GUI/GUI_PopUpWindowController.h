// A pop-up bubble window: a caller's view shown inside a bubble whose tail points at a
// place on the screen, attached to a parent window, fading in and out. Main thread only.
#pragma once

#include <memory>
#include <optional>

#include "AK_Geometry.h"
#include "BASE_Geometry.h"
#include "GUI_FadeWindowController.h"

class GUIPopUpView;
class GUIPopUpWindowController;
class QWidget;

// Told when the bubble closes.
class GUIPopUpWindowViewControllerProtocol {
 public:
  virtual ~GUIPopUpWindowViewControllerProtocol() = default;
  virtual void guiPopUpWillClose() = 0;
};

// The transparent, borderless, floating window that carries a bubble.
class GUIPopUpWindow {
 public:
  // Makes the window widget (owned by the caller) at the floating level.
  static QWidget* Make(const ak::Rect_t& contentRect, GUIPopUpWindowController* controller);
  // The controller's canBecomeKeyWindow for a bubble window, true for any other window.
  static bool canBecomeKeyWindow(const QWidget* window);
};

// Where a bubble window goes for a body rectangle and a callout point (screen coordinates):
// the window frame holding both, and the body and callout point in the window's space.
struct GUIPopUpLayout_t {
  ak::Rect_t windowFrame;
  ak::Rect_t bubbleRect;
  ak::Point_t calloutPoint;
};

class GUIPopUpWindowController : public GUIFadeWindowController {
 public:
  static constexpr double kDefaultCalloutWidth = 24;

  // `view` becomes the document view (owned from now on); `rect` and `point` are in screen
  // coordinates.
  GUIPopUpWindowController(QWidget* view, const ak::Rect_t& rect, const ak::Point_t& point, QWidget* parent,
                           bool closeOnResignedKeyWindow);
  ~GUIPopUpWindowController() override;

  static GUIPopUpLayout_t Layout(const ak::Rect_t& windowRect, const ak::Point_t& calloutPoint);

  // Outlets, valid once the window is made.
  QWidget* scrollView() const;
  GUIPopUpView* popUpView() const;

  QWidget* documentView() const;
  void setDelegate(GUIPopUpWindowViewControllerProtocol* delegate) { mDelegate = delegate; }
  GUIPopUpWindowViewControllerProtocol* delegate() const { return mDelegate; }
  const ak::Rect_t& windowRect() const { return mWindowRect; }
  void setWindowRect(const ak::Rect_t& rect) { mWindowRect = rect; }
  const ak::Point_t& calloutPoint() const { return mCalloutPoint; }
  void setCalloutPoint(const ak::Point_t& point) { mCalloutPoint = point; }
  double calloutWidth() const { return mCalloutWidth; }
  void setCalloutWidth(double width) { mCalloutWidth = width; }
  bool drawCallout() const { return mDrawCallout; }
  void setDrawCallout(bool draw) { mDrawCallout = draw; }
  // None keeps the bubble's own colour.
  const std::optional<base::graphics::Color_t>& backgroundColor() const { return mBackgroundColor; }
  void setBackgroundColor(const std::optional<base::graphics::Color_t>& color) { mBackgroundColor = color; }
  QWidget* parentWindow() const { return mParentWindow; }
  void setParentWindow(QWidget* parent) { mParentWindow = parent; }
  bool closeOnResignedKeyWindow() const { return mCloseOnResignedKeyWindow; }
  void setCloseOnResignedKeyWindow(bool close) { mCloseOnResignedKeyWindow = close; }
  bool canBecomeKeyWindow() const { return mCanBecomeKeyWindow; }
  void setCanBecomeKeyWindow(bool can) { mCanBecomeKeyWindow = can; }

  // Lays the bubble window out from the properties.
  void updatePopUp();
  // Shows (fading or not) and attaches the window above the parent window.
  void showWindow() override;
  void showWindowWithoutAnimation() override;
  // Closes the bubble's own child windows, then the bubble (fading or not).
  void close() override;
  void closeWithoutAnimation() override;
  bool isChildOfParentWindow() const;

  void popUpDidResignKeyWindow();
  void popUpWillClose();

 protected:
  QWidget* makeWindow() override;
  void awakeFromNib() override;
  void windowDidResignKey() override { popUpDidResignKeyWindow(); }
  void windowWillClose() override { popUpWillClose(); }

 private:
  void CloseChildWindows();
  void Attach();

  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  GUIPopUpWindowViewControllerProtocol* mDelegate = nullptr;
  ak::Rect_t mWindowRect;
  ak::Point_t mCalloutPoint;
  double mCalloutWidth = kDefaultCalloutWidth;
  bool mDrawCallout = true;
  std::optional<base::graphics::Color_t> mBackgroundColor;
  QWidget* mParentWindow = nullptr;
  bool mCloseOnResignedKeyWindow = false;
  bool mCanBecomeKeyWindow = true;
};
