// Child windows and window levels of top-level windows.
//
// A child window is kept above its parent window (the parent is its transient parent, so the
// window manager stacks it over the parent) and is listed by the parent until it is removed or
// destroyed. The window system here does not move a child together with its parent: callers
// that place a child relative to its parent place it again when they lay it out.
//
// A window level orders windows across applications: a window above the normal level stays
// on top of normal windows. Main thread only.
#pragma once

#include <vector>

class QWidget;

namespace ak {

inline constexpr int kNormalWindowLevel = 0;
inline constexpr int kFloatingWindowLevel = 3;
inline constexpr int kDockWindowLevel = 20;

// Adds `child` (a top-level window) to `parent`'s child windows, ordered above it. Adding a
// window twice lists it once.
void AddChildWindow(QWidget* parent, QWidget* child);
void RemoveChildWindow(QWidget* parent, QWidget* child);
// The live child windows of `parent`, in the order they were added.
std::vector<QWidget*> ChildWindows(const QWidget* parent);
// The window whose child `child` is, or nullptr.
QWidget* ParentWindow(const QWidget* child);

// Sets the window's level; a level above the normal one keeps the window on top.
void SetWindowLevel(QWidget* window, int level);
int WindowLevel(const QWidget* window);

}  // namespace ak
