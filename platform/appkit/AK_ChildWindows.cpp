/*
 * Keeps a process-wide map from parent windows to their child windows, mirrors each link into Qt's
 * transient parent, and stores a window level as a property on the widget. Adding a child first
 * takes it from its previous parent, so it stands in one list at a time. The map has no lock; like
 * the widgets themselves it belongs to the main thread.
 */
#include "AK_ChildWindows.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <map>

namespace ak_child_windows {

// Parent → children. Entries of destroyed windows turn into null pointers and are skipped.
std::map<const QWidget*, std::vector<QPointer<QWidget>>>& Children() {
  static std::map<const QWidget*, std::vector<QPointer<QWidget>>> children;
  return children;
}

// May erase the parent's whole entry, so a reference to its list must not be used after this call.
void Prune(const QWidget* parent) {
  auto& all = Children();
  auto found = all.find(parent);
  if (found == all.end()) return;
  auto& list = found->second;
  list.erase(std::remove_if(list.begin(), list.end(), [](const QPointer<QWidget>& w) { return w.isNull(); }),
             list.end());
  if (list.empty()) all.erase(found);
}

constexpr const char* kLevelProperty = "ak_windowLevel";

}  // namespace ak_child_windows

namespace ak {

void AddChildWindow(QWidget* parent, QWidget* child) {
  using namespace ak_child_windows;
  if (!parent || !child || parent == child) return;
  // Moving a child from A to B clears its link to A before the one to B is set; in the reverse
  // order the removal would wipe out the new transient parent.
  if (QWidget* previous = ParentWindow(child); previous && previous != parent) RemoveChildWindow(previous, child);
  Prune(parent);
  auto& all = Children();
  // The slot uses the parent's address only as a key. Without it, a new widget created at the same
  // address would inherit the old list.
  if (all.find(parent) == all.end()) {
    // Forget the parent's list when the parent goes.
    QObject::connect(parent, &QObject::destroyed, [parent] { Children().erase(parent); });
  }
  auto& list = all[parent];
  if (std::find(list.begin(), list.end(), child) == list.end()) list.emplace_back(child);
  // winId() forces the native window into being; before that, windowHandle() is null for a window
  // never shown and the link would be skipped.
  child->winId();
  parent->winId();
  if (child->windowHandle() && parent->windowHandle()) {
    child->windowHandle()->setTransientParent(parent->windowHandle());
  }
}

void RemoveChildWindow(QWidget* parent, QWidget* child) {
  using namespace ak_child_windows;
  auto& all = Children();
  auto found = all.find(parent);
  if (found == all.end()) return;
  auto& list = found->second;
  list.erase(std::remove(list.begin(), list.end(), child), list.end());
  if (child && child->windowHandle()) child->windowHandle()->setTransientParent(nullptr);
  Prune(parent);
}

// Gives the living children in order of adding; the plain pointers are good only as long as the
// windows exist.
std::vector<QWidget*> ChildWindows(const QWidget* parent) {
  std::vector<QWidget*> result;
  auto& all = ak_child_windows::Children();
  auto found = all.find(parent);
  if (found == all.end()) return result;
  for (const auto& child : found->second) {
    if (child) result.push_back(child.data());
  }
  return result;
}

// Searches every list, as no reverse map is kept. The cast only undoes the const of the map's key,
// since AddChildWindow() was given a non-const parent.
QWidget* ParentWindow(const QWidget* child) {
  for (const auto& [parent, list] : ak_child_windows::Children()) {
    for (const auto& entry : list) {
      if (entry.data() == child) return const_cast<QWidget*>(parent);
    }
  }
  return nullptr;
}

void SetWindowLevel(QWidget* window, int level) {
  if (!window) return;
  window->setProperty(ak_child_windows::kLevelProperty, level);
  const bool onTop = level > kNormalWindowLevel;
  // Qt knows only on top or not, so a move between two levels above normal changes just the
  // property and spares the window a hide and show.
  if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop) {
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible) window->show();  // changing the flags hides the window
  }
}

int WindowLevel(const QWidget* window) {
  if (!window) return kNormalWindowLevel;
  const QVariant level = window->property(ak_child_windows::kLevelProperty);
  // A window whose level was never set has no valid property and counts as normal.
  return level.isValid() ? level.toInt() : kNormalWindowLevel;
}

}  // namespace ak
