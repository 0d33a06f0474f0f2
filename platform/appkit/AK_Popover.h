// A popover: a small transient window that shows a content view next to a rectangle of
// another view, pointing at one of its edges, and closes when the user clicks elsewhere.
// Main thread only.
#pragma once

#include <memory>

#include "AK_Geometry.h"

class QWidget;

namespace ak {

class Popover_t;

// The edge of the rectangle the popover is shown at (y up: MinY is the bottom edge).
enum class RectEdge_t { MinX = 0, MinY = 1, MaxX = 2, MaxY = 3 };

class PopoverDelegate_t {
 public:
  virtual ~PopoverDelegate_t() = default;
  virtual void popoverWillShow(Popover_t& /*popover*/) {}
  virtual void popoverDidClose(Popover_t& /*popover*/) {}
};

class Popover_t {
 public:
  Popover_t();
  ~Popover_t();
  Popover_t(const Popover_t&) = delete;
  Popover_t& operator=(const Popover_t&) = delete;

  // The view shown (the content view controller's view); the popover takes it over and
  // deletes it with itself. Its size becomes the content size.
  QWidget* contentView() const;
  void setContentView(QWidget* view);
  Size_t contentSize() const;
  // Sizes the popover's content, and with it the content view.
  void setContentSize(const Size_t& size);

  PopoverDelegate_t* delegate() const { return mDelegate; }
  void setDelegate(PopoverDelegate_t* delegate) { mDelegate = delegate; }

  // Tells the delegate, then shows the popover beside `rect` (in `view`'s y-up space) at
  // `edge`: above MaxY, below MinY, left of MinX, right of MaxX, centred along the edge.
  void showRelativeToRect(const Rect_t& rect, QWidget* view, RectEdge_t edge);
  void close();
  bool isShown() const;
  // The popover's own window.
  QWidget* window() const;

 private:
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  PopoverDelegate_t* mDelegate = nullptr;
};

}  // namespace ak
