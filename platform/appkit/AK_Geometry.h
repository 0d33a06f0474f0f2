// Points, sizes and rectangles of views and windows with the y axis pointing up, and their
// conversion at the toolkit's boundary.
//
// A view's frame is its rectangle in its superview with the origin at the superview's
// bottom-left corner; a top-level window's frame is in screen coordinates with the origin
// at the bottom-left corner of the primary screen. The toolkit itself counts y downward
// from the top: the functions below convert, so that layout arithmetic written for y-up
// frames (keep the bottom edge, grow upward) works unchanged. Main thread only.
#pragma once

class QWidget;

namespace ak {

struct Point_t {
  double x = 0;
  double y = 0;
};

struct Size_t {
  double width = 0;
  double height = 0;
};

struct Rect_t {
  Point_t origin;
  Size_t size;

  double MinX() const { return origin.x; }
  double MaxX() const { return origin.x + size.width; }
  double MinY() const { return origin.y; }
  double MaxY() const { return origin.y + size.height; }
};

inline bool operator==(const Point_t& a, const Point_t& b) { return a.x == b.x && a.y == b.y; }
inline bool operator==(const Size_t& a, const Size_t& b) { return a.width == b.width && a.height == b.height; }
inline bool operator==(const Rect_t& a, const Rect_t& b) { return a.origin == b.origin && a.size == b.size; }

inline Rect_t MakeRect(double x, double y, double width, double height) { return Rect_t{{x, y}, {width, height}}; }

// A rectangle given with y down inside a container `containerHeight` high, as y up, and
// back (the same formula both ways).
inline Rect_t FlipRect(const Rect_t& rect, double containerHeight) {
  return MakeRect(rect.origin.x, containerHeight - rect.origin.y - rect.size.height, rect.size.width,
                  rect.size.height);
}

// The view's frame: in its parent for a child widget, on the screen for a top-level one.
Rect_t Frame(const QWidget* view);
void SetFrame(QWidget* view, const Rect_t& frame);
// Moves the view without resizing it (y-up origin of its frame).
void SetFrameOrigin(QWidget* view, const Point_t& origin);
void SetFrameSize(QWidget* view, const Size_t& size);
// (0, 0, width, height).
Rect_t Bounds(const QWidget* view);

// The height of the primary screen, the y-up screen space's reference (0 without a screen).
double PrimaryScreenHeight();

// A rectangle of the view's own space in its top-level window's space (origin at the
// window's bottom-left corner).
Rect_t ConvertRectToWindow(const QWidget* view, const Rect_t& rect);
// A rectangle of the window's space on the screen, and back.
Rect_t ConvertWindowRectToScreen(const QWidget* window, const Rect_t& rect);
Rect_t ConvertScreenRectToWindow(const QWidget* window, const Rect_t& rect);

// Adds `view` as the last subview of `parent` and shows it (AppKit's addSubview:); a mask
// set with SetAutoresizingMask applies from then on.
void AddSubview(QWidget* parent, QWidget* view);
// Takes the view out of its parent and hides it; the caller owns it afterwards.
void RemoveFromSuperview(QWidget* view);

}  // namespace ak
