// Picture views: one that animates a picture sliding out while another slides in, and one
// that freezes its subviews into a picture cut to a slanted band. Main thread only.
#pragma once

#include <memory>

#include "AK_Geometry.h"

class QImage;
class QWidget;

enum SwipeDirection_t { eNoSwipe = 0, eSwipeRight = 1, eSwipeLeft = 2 };

class GUISwipeView {
 public:
  static constexpr int kAnimDurationMs = 250;

  // Starts hidden, resizing with its container.
  explicit GUISwipeView(const ak::Rect_t& frame, QWidget* parent = nullptr);
  ~GUISwipeView();
  GUISwipeView(const GUISwipeView&) = delete;
  GUISwipeView& operator=(const GUISwipeView&) = delete;

  QWidget* view() const;
  double animDuration() const { return kAnimDurationMs / 1000.0; }
  // Sets the view's and both picture views' frames.
  void setFrame(const ak::Rect_t& frame);
  // Slides `from` out and `to` in (eSwipeRight: the old picture leaves to the right); ignored
  // while a swipe runs; eNoSwipe only logs.
  void swipeImage(std::shared_ptr<const QImage> from, std::shared_ptr<const QImage> to, int direction);
  bool swipeInProgress() const { return mSwipeInProgress; }
  // The picture view that is shown now (0 or 1), and the picture it holds.
  int currentImageView() const { return mCurrent; }
  QWidget* imageView(int index) const;
  std::shared_ptr<const QImage> imageOf(int index) const;

 private:
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  bool mSwipeInProgress = false;
  int mCurrent = 0;
};

class GUISkewedMaskedView {
 public:
  static constexpr double kSlant = 20;

  explicit GUISkewedMaskedView(QWidget* parent = nullptr);
  ~GUISkewedMaskedView();
  GUISkewedMaskedView(const GUISkewedMaskedView&) = delete;
  GUISkewedMaskedView& operator=(const GUISkewedMaskedView&) = delete;

  // Its subviews are frozen into the picture and removed on its first draw; context-menu
  // requests go to its container.
  QWidget* view() const;
  bool hasMasked() const { return mHasMasked; }

 private:
  friend class GUISkewedWidget;
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  bool mHasMasked = false;
};
