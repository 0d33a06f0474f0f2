// How a subview follows the size of its superview: the autoresizing mask of a view.
//
// The mask's bits say which of the view's margins and sides are flexible; when the
// superview changes size, the change is shared out equally among the flexible parts of
// each axis, in y-up terms (a view with no flexible vertical part keeps its distance to
// the superview's bottom edge). Applies to views added with ak::AddSubview or given a
// mask while they already had a parent. Main thread only.
#pragma once

#include "AK_Geometry.h"

class QWidget;

namespace ak {

inline constexpr unsigned kViewNotSizable = 0;
inline constexpr unsigned kViewMinXMargin = 1;
inline constexpr unsigned kViewWidthSizable = 2;
inline constexpr unsigned kViewMaxXMargin = 4;
inline constexpr unsigned kViewMinYMargin = 8;
inline constexpr unsigned kViewHeightSizable = 16;
inline constexpr unsigned kViewMaxYMargin = 32;

void SetAutoresizingMask(QWidget* view, unsigned mask);
// Lays out the view's masked subviews for its current size now (SetFrame calls it; the
// toolkit tells of a hidden view's new size only when it is shown).
void SubviewsFollowSize(QWidget* view);
unsigned AutoresizingMask(const QWidget* view);

// The frame a view with `mask` gets when its superview goes from `oldSize` to `newSize`.
Rect_t ResizeWithOldSuperviewSize(const Rect_t& frame, unsigned mask, const Size_t& oldSize, const Size_t& newSize);

}  // namespace ak
