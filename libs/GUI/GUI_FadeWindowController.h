// A window controller whose window fades in when shown and fades out when closed, and a
// transparent borderless window whose ability to become key is decided by a delegate.
// Main thread only.
#pragma once

#include <memory>
#include <optional>

class QWidget;

class GUIFadeWindowController {
 public:
  static constexpr int kFadeInMs = 250;
  static constexpr int kFadeOutMs = 400;
  // The window is closed for real this long after a fading close began.
  static constexpr int kCloseDelayMs = 500;

  GUIFadeWindowController();
  virtual ~GUIFadeWindowController();
  GUIFadeWindowController(const GUIFadeWindowController&) = delete;
  GUIFadeWindowController& operator=(const GUIFadeWindowController&) = delete;

  // The window, made (and awoken) on first access; owned by the controller.
  QWidget* window();
  bool isWindowLoaded() const;
  bool awakeFromNibCalled() const { return mAwakeFromNibCalled; }

  // Shows the window, fading it in from transparent when it is not visible yet.
  virtual void showWindow();
  virtual void showWindowWithoutAnimation();
  // Fades the window out and closes it once the fade is over; closes at once when no fade
  // is possible (window hidden, or the base class's awakeFromNib was never run).
  virtual void close();
  virtual void closeWithoutAnimation();
  // A close request to the window (its close button, a close event): fades it out and
  // answers false, so the request itself never closes the window abruptly. Subclasses may
  // decide otherwise.
  virtual bool windowShouldClose();

 protected:
  // Makes the window and its contents; the default is an empty top-level window.
  virtual QWidget* makeWindow();
  // Called once the window is made; overrides must call the base class to get the fades.
  virtual void awakeFromNib();
  // The window stopped being the active window.
  virtual void windowDidResignKey() {}
  // The window is about to close (for real, after any fade).
  virtual void windowWillClose() {}

 private:
  friend class GUIFadeWindowFilter;
  void LogNotAwoken() const;
  // A fading close has begun and the window is not closed yet.
  bool ClosingWithFade() const;

  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  bool mAwakeFromNibCalled = false;
};

class GUIGlassWindowDelegate {
 public:
  virtual ~GUIGlassWindowDelegate() = default;
  virtual bool canBecomeKeyWindow() = 0;
};

class GUIGlassWindow {
 public:
  // A borderless, transparent window with the content rectangle (screen coordinates, y up)
  // that tracks the mouse.
  explicit GUIGlassWindow(double x = 0, double y = 0, double width = 0, double height = 0);
  ~GUIGlassWindow();
  GUIGlassWindow(const GUIGlassWindow&) = delete;
  GUIGlassWindow& operator=(const GUIGlassWindow&) = delete;

  QWidget* window() const;
  // The level applied by awakeFromNib; none means the dock level.
  void setWindowLevel(std::optional<int> level) { mWindowLevel = level; }
  std::optional<int> windowLevel() const { return mWindowLevel; }
  void awakeFromNib();

  void setGlassWindowDelegate(GUIGlassWindowDelegate* delegate) { mDelegate = delegate; }
  GUIGlassWindowDelegate* glassWindowDelegate() const { return mDelegate; }
  // The delegate's answer, or true without a delegate.
  bool canBecomeKeyWindow() const;
  // Shows the window; one that cannot become key is shown without taking the focus.
  void orderFront();
  void orderOut();

 private:
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  std::optional<int> mWindowLevel;
  GUIGlassWindowDelegate* mDelegate = nullptr;
};
