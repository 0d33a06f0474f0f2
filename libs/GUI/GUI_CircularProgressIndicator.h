// Progress drawn as a pie wedge growing clockwise from twelve o'clock over a translucent grey
// disc. The owner's timer calls timerDidFire to keep an active indicator redrawn. Main
// thread only.
#pragma once

#include <memory>

#include "AK_Geometry.h"

class QWidget;

class GUICircularProgressIndicator {
 public:
  explicit GUICircularProgressIndicator(const ak::Rect_t& frame, QWidget* parent = nullptr);
  ~GUICircularProgressIndicator();
  GUICircularProgressIndicator(const GUICircularProgressIndicator&) = delete;
  GUICircularProgressIndicator& operator=(const GUICircularProgressIndicator&) = delete;

  // Deleted with this object unless its parent deleted it first.
  QWidget* view() const;

  // The wedge's angle becomes fraction × 360 (truncated); an angle above 0 also makes the
  // indicator active. Redraws.
  void setPercentage(float fraction);
  // Sets the flag without redrawing.
  void setActive(bool active) { mIsActive = active; }
  bool isActive() const { return mIsActive; }
  int degrees() const { return mDegrees; }
  // Redraws while there is partial progress or the indicator is active; true when it did.
  bool timerDidFire();

 private:
  friend class GUICircularProgressWidget;
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  int mDegrees = 0;
  bool mIsActive = false;
};
