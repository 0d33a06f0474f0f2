// Short-lived windows: a note that glides from a start point to an end point, stays for its
// lifetime and fades out; and the one tip window that follows the mouse pointer and fades out
// after five seconds. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "AK_Geometry.h"
#include "GUI_FadeWindowController.h"

class QWidget;

class GUIPointerWindowController : public GUIFadeWindowController {
 public:
  static constexpr int kMoveDelayMs = 100;

  // Shows the note at once (fading in) at `start` (screen coordinates, the middle of its left
  // edge), glides it to `end` and closes it `seconds` + 1.1 s after creation.
  GUIPointerWindowController(const std::wstring& title, const std::wstring& info, const ak::Point_t& start,
                             const ak::Point_t& end, float seconds, QWidget* parent);
  ~GUIPointerWindowController() override;

  const std::wstring& titleText() const { return mTitleText; }
  const std::wstring& infoText() const { return mInfoText; }
  // The stored lifetime: the asked one + 0.1 s.
  float lifeSecs() const { return mLifeSecs; }
  // The window's frame with its left edge's middle at the point.
  ak::Rect_t windowFrameForPointPos(const ak::Point_t& point);
  void moveToEndPoint();
  void close() override;

 protected:
  QWidget* makeWindow() override;
  void awakeFromNib() override;

 private:
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  std::wstring mTitleText;
  std::wstring mInfoText;
  QWidget* mParentWindow;
  float mLifeSecs;
  ak::Point_t mStartPoint;
  ak::Point_t mEndPoint;
};

class GUIMouseTipWindowController : public GUIGlassWindowDelegate {
 public:
  static constexpr double kTickSeconds = 0.02;
  static constexpr double kShowSeconds = 5;

  static GUIMouseTipWindowController& sharedController();

  // Shows the text beside the mouse pointer, fully opaque, and (re)starts following the mouse.
  void showTipText(const std::wstring& text);
  // One tick: follows the mouse; after five seconds fades by the tick per tick.
  void timerFired();
  void cancelTipText();
  // Called by the code using the tip when the application resigns or regains the active state.
  void applicationDidResignActive();
  void applicationDidBecomeActive();
  bool canBecomeKeyWindow() override { return false; }

  const ak::Size_t& tipOffset() const { return mTipOffset; }
  void setTipOffset(const ak::Size_t& offset) { mTipOffset = offset; }
  bool hasTip() const { return mHasTip; }
  double elapsedTime() const { return mElapsedTime; }
  double alpha() const { return mAlpha; }
  bool isTimerRunning() const;
  QWidget* window() const;
  std::wstring text() const;

 private:
  GUIMouseTipWindowController();
  ~GUIMouseTipWindowController() override;
  void FollowMouse();

  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  bool mHasTip = false;
  double mElapsedTime = 0;
  double mAlpha = 1;
  ak::Size_t mTipOffset;
};
